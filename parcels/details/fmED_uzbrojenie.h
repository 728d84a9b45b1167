#pragma once
// The utilities of one parcel: each row a kind of utility (M_SLOWNIK typ 23)
// with a description. Live rows and, with the history switch, their
// superseded versions share one list, written through ListaWersji.

#include "parcels/ListaWersji.h"

#include <QDialog>

class QPushButton;
class QStatusBar;

namespace platform::db {
class Query;
class QueryModel;
} // namespace platform::db

namespace platform::ui {
class DBGrid;
class DBNavigator;
class DbLookupCombo;
class DbMemo;
} // namespace platform::ui

class TfmED_uzbrojenie : public QDialog {
    Q_OBJECT
public:
    explicit TfmED_uzbrojenie(QWidget *parent = nullptr);

    // Opened on its own for a parcel key, non-modal, freed when closed.
    static TfmED_uzbrojenie *Otworz(int kodDzialki, bool tylkoOdczyt, QWidget *wlasciciel = nullptr);

    // Set by the owner.
    int KodDzialki = 0;
    bool TylkoOdczyt = false;
    // The parcel whose rows the window lists and writes, named in the
    // caption at once: an owner moving the window to another parcel renames it.
    void NazwijDzialke(const QString &numer);

    platform::db::Query *QUZ;
    platform::db::Query *QS;
    platform::db::Query *QS1;
    platform::db::QueryModel *dsUZ;
    platform::ui::DBGrid *DBGrid1;
    platform::ui::DbLookupCombo *DBLookupComboBox1;
    platform::ui::DbMemo *DBMemo1;
    platform::ui::DBNavigator *DBN;
    QPushButton *btHistoria;
    QStatusBar *SB;

    ListaWersji &Lista() { return lista_; }

    void FormActivate();
    void QUZBeforeOpen(platform::db::Query &q);
    void QUZAfterOpen(platform::db::Query &q);
    void QUZCalcFields(platform::db::Query &q);
    void QUZAfterInsert(platform::db::Query &q);
    void QUZBeforeEdit(platform::db::Query &q);
    void QUZBeforePost(platform::db::Query &q);
    void QUZBeforeDelete(platform::db::Query &q);
    void DBGrid1CellClick(int kolumna);
    void btHistoriaClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void UstawEdycje();

    ListaWersji lista_;
};
