#pragma once
// The holder list of one parcel: who holds it, by which kind of holding,
// with which share and period, and the annual perpetual-usufruct fee. The
// parcel editor and the real-estate editor own it as a sub-form (see
// parcels/ListaPodmiotow.h); it writes its rows through its own statements
// (fees/holders/ZapisPodmiotu.h), then reopens its query and finds the row
// again. Beside it: the controls and their layout (UkladListyPodmiotow), the
// rows' adding, posting and deleting (WierszeListyPodmiotow), the fee calls
// (OplatyListyPodmiotow) and the saving decisions (ZapisListyPodmiotow).

#include "fees/holders/OplatyListyPodmiotow.h"
#include "fees/holders/UkladListyPodmiotow.h"
#include "fees/holders/Udzialy.h"
#include "app/IStawkiOplat.h"
#include "parcels/ListaPodmiotow.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"

#include <QPoint>
#include <functional>
#include <map>
#include <memory>

class QAction;
class QMenu;
class QWidget;

namespace platform::db {
class Query;
class QueryModel;
} // namespace platform::db

class WierszeListyPodmiotow;

class TfmED_podmiot : public ListaPodmiotow, public UkladListyPodmiotow, public IStawkiOplat {
    Q_OBJECT
    friend class WierszeListyPodmiotow;

public:
    explicit TfmED_podmiot(QWidget *parent = nullptr);
    ~TfmED_podmiot() override;

    // ---- The owners' contract -------------------------------------------
    void Odswiez() override;
    void UstawZnizkeGeneralna(const QVariant &znizka) override;
    Decimal OplataRoczna(const Decimal &wartosc) override;
    QString OpisUdzialow(Decimal &UG, Decimal &WU) override;
    void PrzeliczUdzialy() override;
    int MaxRataZaRok(int kodp) override;
    void OdswiezStawki() override;
    // The fee-year setting (0 when it is missing or wrong, after a warning).
    static int PobierzRokOplaty();
    // The instalment viewer of a holder row.
    void PokazRaty(const QString &tytul);

    // ---- Data -------------------------------------------------------------
    // Dictionaries: kinds of holding (lookups and the combo's list), person
    // kinds, fee rates and VAT rates; remarks of the holder; the holder's
    // documents.
    platform::db::Query *QKCH;
    platform::db::Query *QKCHLista;
    platform::db::Query *QRodzajOsoby;
    platform::db::Query *QStawki;
    platform::db::Query *QVAT;
    platform::db::Query *QM;
    platform::db::Query *QDOK;
    platform::db::QueryModel *dsDOK;

    // Shows the menu of person kinds for a new holder at the given point
    // (MiejsceMenuOsob) and returns the chosen item (null: none). A test
    // replaces it to choose without a person.
    std::function<QAction *(QMenu *, const QPoint &)> PokazMenuOsob;
    // Where that menu opens: just under the navigator's "+" button.
    QPoint MiejsceMenuOsob() const;

    // ---- Handlers ------------------------------------------------------------
    void FormActivate();
    void QPAfterOpen(platform::db::Query &q);
    void QPAfterScroll(platform::db::Query &q);
    void QPCalcFields(platform::db::Query &q);
    void SpeedButton1Click();
    void btSKLADClick();
    void btHistoriaClick();
    void btDaneOsoboweClick();
    void btnCzynszeDzierzawneClick();
    void Button1Click();
    void Button2Click();
    void cbxNaliczRatyClick();
    void DBGrid1CellClick(int column);
    void DBGrid1DblClick();
    void DBGridDokDblClick();

    bool Historia() const { return Historia_; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectHandlers();
    void openLookups();
    void applyReadOnly();
    void OtworzQP();
    void ZnajdzPodmiot(int kod);
    void UstawPolaEGB(bool tylkoOdczyt);
    void UstawKontrolkiZamkniete(bool zamkniety);
    void PokazOplaty();
    void PokazBiezacy();
    void OdswiezUwagi();
    void OdswiezDokumenty();
    // The dictionaries and the parcel's value and discount, as the fee
    // calls take them.
    fees::SlownikiPodmiotow Slowniki() const;
    fees::OtoczenieOplaty Otoczenie() const;
    void ZaznaczRaty(bool zaznacz);
    void UstawStatus();

    bool Historia_ = false;
    fees::SumyUdzialow Sumy_;
    int RokSerwera_ = 0;
    // Last instalment years of the rows drawn, per opening.
    std::map<int, int> raty_;
    // Adding, posting and deleting rows, and the period's exit.
    std::unique_ptr<WierszeListyPodmiotow> wiersze_;
};
