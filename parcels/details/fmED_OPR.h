#pragma once
// The limited property rights encumbering one object (every owner passes a
// parcel, kind 1): each row a kind of right (M_SLOWNIK typ 5) with a
// description. The list reads one table, so it posts through its own query;
// the register change is stamped and deletions follow it through ListaWersji.

#include "parcels/ListaWersji.h"

#include <QDialog>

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

class TfmED_OPR : public QDialog {
    Q_OBJECT
public:
    explicit TfmED_OPR(QWidget *parent = nullptr);

    // Opened on its own for a parcel key, non-modal, freed when closed.
    static TfmED_OPR *Otworz(int kodDzialki, bool tylkoOdczyt, QWidget *wlasciciel = nullptr);

    // Set by the owner.
    int Obiekt = 0;
    int RodzajObiektu = 1;
    bool TylkoOdczyt = false;
    QString OpisObiektu;

    // The object whose rows the list shows and writes, named in the caption
    // at once: an owner moving the window to another parcel renames it.
    void UstawObiekt(int rodzaj, int obiekt, const QString &opis);

    platform::db::Query *QOPR;
    platform::db::Query *QS;
    platform::db::QueryModel *dsOPR;
    platform::ui::DBGrid *DBGrid1;
    platform::ui::DbLookupCombo *DBLprawo;
    platform::ui::DbMemo *DBMemo1;
    platform::ui::DBNavigator *DBN;

    ListaWersji &Lista() { return lista_; }

    void FormActivate();
    void QOPRBeforeOpen(platform::db::Query &q);
    void QOPRCalcFields(platform::db::Query &q);
    void QOPRAfterInsert(platform::db::Query &q);
    void QOPRBeforePost(platform::db::Query &q);
    void QOPRAfterPost(platform::db::Query &q);
    void QOPRBeforeDelete(platform::db::Query &q);

protected:
    void showEvent(QShowEvent *event) override;

private:
    ListaWersji lista_;
};
