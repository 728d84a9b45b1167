#pragma once
// The usage groups of one parcel: each row a land-use generic group with the
// area, in hectares, it covers in the parcel. The form adds up the areas and
// the estimated value of the current rows, and asks before it closes when the
// sum differs from the parcel's area. Live rows and, with the history switch,
// their superseded versions share one list, written through ListaWersji.

#include "parcels/ListaWersji.h"
#include "platform/db/Decimal.h"

#include <QDialog>
#include <array>

class QLabel;
class QPushButton;
class QStatusBar;

namespace platform::db {
class Query;
class QueryModel;
} // namespace platform::db

namespace platform::ui {
class DBGrid;
class DBNavigator;
class DbEdit;
class DbLookupCombo;
} // namespace platform::ui

// The sums of a usage-group list over its current rows (neither closed nor
// history versions): the area, and the value from the groups' unit values per
// square metre (a group missing from `grupy` adds nothing to the value).
struct SumyGrup {
    platform::db::Decimal powierzchnia;
    platform::db::Decimal wartosc;
};
SumyGrup PoliczSumyGrup(const platform::db::Query &lista, platform::db::Query &grupy);

// The question asked on closing when the parcel's area and the groups' sum
// differ by more than 0.00004 ha; empty when they agree or there are no rows.
QString PytanieOPowierzchni(const platform::db::Decimal &powierzchniaDzialki,
                            const platform::db::Decimal &suma, int dokladnosc, bool saWiersze);

class TfmED_dzialka_RGR : public QDialog {
    Q_OBJECT
public:
    explicit TfmED_dzialka_RGR(QWidget *parent = nullptr);

    // Opened on its own for a parcel key: reads the parcel, shows the form
    // non-modally, and frees it when closed.
    static TfmED_dzialka_RGR *Otworz(int kodDzialki, bool tylkoOdczyt, QWidget *wlasciciel = nullptr);
    // Sets the public fields from the parcel as stored and reopens the list
    // when it is open.
    void UstawDzialke(int kodDzialki);
    void UstawDzialke(const DaneDzialki &dzialka);
    // The same without reading: the owner reopens the list itself. The
    // caption and the area panel name the parcel at once.
    void NazwijDzialke(const DaneDzialki &dzialka);

    // Set by the owner.
    int KodDzialki = 0;
    QString OpisDzialki; // " 12/3"
    platform::db::Decimal PowierzchniaDzialki;
    int Dokladnosc = 2;
    bool TylkoOdczyt = false;

    // Read by the owner.
    platform::db::Decimal SumaPowierzchni;
    platform::db::Decimal WartoscCalkowita;

    platform::db::Query *QD_RGR;
    platform::db::Query *QS;
    platform::db::QueryModel *dsD_RGR;
    platform::ui::DBGrid *DBGrid1;
    platform::ui::DbLookupCombo *DBLsposob;
    platform::ui::DbLookupCombo *DBLkrst;
    platform::ui::DbEdit *DBEdit1;
    platform::ui::DBNavigator *DBN;
    QPushButton *BtHistoria;
    QStatusBar *SB;
    std::array<QLabel *, 4> Panele{};

    ListaWersji &Lista() { return lista_; }

    void FormActivate();
    bool FormCloseQuery();
    void PrzeliczSumy();
    void QD_RGRBeforeOpen(platform::db::Query &q);
    void QD_RGRAfterOpen(platform::db::Query &q);
    void QD_RGRCalcFields(platform::db::Query &q);
    void QD_RGRBeforeInsert(platform::db::Query &q);
    void QD_RGRAfterInsert(platform::db::Query &q);
    void QD_RGRBeforeEdit(platform::db::Query &q);
    void QD_RGRBeforePost(platform::db::Query &q);
    void QD_RGRBeforeDelete(platform::db::Query &q);
    void BtHistoriaClick();
    // Closing by the window's box or by Escape asks FormCloseQuery first.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void PokazDzialke();
    void ObliczSumy();
    void UstawEdycje();

    ListaWersji lista_;
    bool sumyAktualne_ = false;
    bool pustaPrzedWstawieniem_ = false;
};
