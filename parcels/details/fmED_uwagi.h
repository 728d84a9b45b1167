#pragma once
// The free-text remarks of one object, one at a time in a memo. Several
// kinds are listed; only the kinds entered here (above 1, not 236, which
// belongs to persons) may be changed or deleted. Remarks are not versioned:
// they carry the change that created and last modified them, and a deletion
// removes the row.

#include "parcels/ListaWersji.h"

#include <QDialog>
#include <array>

class QLabel;
class QStatusBar;

namespace platform::db {
class Query;
}

namespace platform::ui {
class DBNavigator;
class DbMemo;
} // namespace platform::ui

class TfmED_uwagi : public QDialog {
    Q_OBJECT
public:
    explicit TfmED_uwagi(QWidget *parent = nullptr);

    // Opened on its own for a parcel key (kinds 0, 1 and 10; new remarks of
    // kind 10), non-modal, freed when closed.
    static TfmED_uwagi *Otworz(int kodDzialki, bool tylkoOdczyt, QWidget *wlasciciel = nullptr);

    // Set by the owner.
    int Obiekt = 0;
    int RodzajObiektu = 10;
    QString Rodzaje = QStringLiteral("(0,1,10)"); // an SQL list of kinds: "(0,1,10)"
    bool TylkoOdczyt = false;
    void UstawObiekt(int obiekt, int rodzaj);
    // The parcel whose rows the window lists and writes, named in the
    // caption at once: an owner moving the window to another parcel renames it.
    void NazwijDzialke(const QString &numer);

    platform::db::Query *QM;
    platform::ui::DbMemo *DBMemo1;
    platform::ui::DBNavigator *DBNavigator1;
    QStatusBar *SB;
    std::array<QLabel *, 2> Panele{};

    // Whether a remark of this kind can be changed or deleted here.
    static bool RodzajEdytowalny(int rodzaj);

    ListaWersji &Lista() { return lista_; }

    void FormActivate();
    void QMBeforeOpen(platform::db::Query &q);
    void QMAfterOpen(platform::db::Query &q);
    void QMAfterScroll();
    void QMAfterInsert(platform::db::Query &q);
    void QMBeforePost(platform::db::Query &q);
    void QMAfterPost(platform::db::Query &q);
    void QMBeforeDelete(platform::db::Query &q);

protected:
    void showEvent(QShowEvent *event) override;

private:
    ListaWersji lista_;
};
