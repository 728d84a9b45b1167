#pragma once
// The parcel editor's related lists: the sub-forms that keep their rows on
// the current parcel (documents, usage groups, addresses, valuations, use
// plan, utilities, remarks, contracts, claims, proceedings, restricted
// rights), the holder list, and the parcel's own small reads (land uses,
// share, land-register area, book value, divisions). On a change of parcel
// each list is reopened for it (the optional ones only while open); the
// captions and status panels then show their counts once.

#include "parcels/editor/UkladEdytoraDzialek.h"
#include "platform/db/Decimal.h"

#include <QHash>
#include <QVariant>
#include <memory>
#include <vector>

class QObject;
class QWidget;
class ListaObiektu;
class TfmED_ADRES;
class TfmED_OPR;
class TfmED_Wycena;
class TfmED_dzialka_RGR;
class TfmED_plan_wykorzystania;
class TfmED_uwagi;
class TfmED_uzbrojenie;
class TfmPrzeglad_plan_dzialki;

namespace platform::db {
class Connection;
} // namespace platform::db

class RelacjeDzialki : public UkladEdytoraDzialek {
public:
    using Decimal = platform::db::Decimal;

    RelacjeDzialki();
    ~RelacjeDzialki();
    RelacjeDzialki(const RelacjeDzialki &) = delete;
    RelacjeDzialki &operator=(const RelacjeDzialki &) = delete;

    platform::db::Query *QDG = nullptr; // area in the land-register database
    platform::db::Query *QN = nullptr;  // value of the parcel's real estate
    platform::db::Query *QUZ = nullptr; // land uses of the parcel (calculated cPOW)
    platform::db::QueryModel *dsUZ = nullptr;
    platform::db::Query *QUW = nullptr; // the share held in perpetual usufruct
    platform::db::Query *QWK = nullptr; // the newest book value
    // Divisions and mergers in the land-register database; null when it has
    // no genesis table.
    platform::db::Query *qrScaleniaPodzialy = nullptr;

    // The sub-forms, owned by the editor. The lists of the persons part
    // (documents, contracts, claims, proceedings) are null while the program
    // has none; their actions stay disabled.
    std::unique_ptr<ListaObiektu> Roszczenia;
    TfmED_plan_wykorzystania *PlanWykorzystania = nullptr;
    std::unique_ptr<ListaObiektu> Umowy;
    std::unique_ptr<ListaObiektu> Postepowania;
    std::unique_ptr<ListaObiektu> Dokumenty;
    TfmPrzeglad_plan_dzialki *PlanDzialki = nullptr;
    TfmED_dzialka_RGR *GrupyRodzajowe = nullptr;
    TfmED_OPR *OgraniczonePrawa = nullptr;
    TfmED_ADRES *Adresy = nullptr;
    TfmED_Wycena *Wyceny = nullptr;
    TfmED_uzbrojenie *Uzbrojenie = nullptr;
    TfmED_uwagi *Uwagi = nullptr;
    // The optional lists (use plan, contracts, claims, proceedings,
    // utilities, remarks) are open.
    bool RelacjeWlaczone = false;

    // The editor's grids over the sub-forms' rows and the holder rows.
    platform::db::QueryModel *dsDOK_OBIEKT = nullptr;
    platform::db::QueryModel *dsD_RGR = nullptr;
    platform::db::QueryModel *dsA = nullptr;
    platform::db::QueryModel *dsPLAN_DZ = nullptr;
    platform::db::QueryModel *dsP = nullptr;

    // What the holder grid draws, read once per opening of the holder list:
    // the server's year and the last instalment year of each holder row
    // with instalments.
    int RokSerwera = 0;
    QHash<int, int> MaxRataZaRok;

    // The value of the current parcel as read (the value rule compares a
    // saved value with it).
    Decimal StaraWartosc;

    // The parcel's own reads, the sub-forms, the holder list and the models
    // of the grids, owned by the window.
    void UtworzRelacje(platform::db::Connection *polaczenie, QWidget *wlasciciel);
    // Every related list the editor keeps on its parcel.
    std::vector<platform::db::Query *> ListyRelacji() const;
    // The work on a change of the current parcel: every sub-form gets the
    // parcel and its lists are reopened (the optional ones only when open).
    // When a list cannot be read, every list is left closed and the error
    // goes on; the optional lists open then follow the next parcel.
    void ZmianaDzialki(platform::db::Query &q);
    // The switch (opcjonalne) closes every related list; a parcel list
    // without parcels closes the main ones, the share and the land-register
    // area, and notes the optional lists open to reopen them for the next parcel.
    void ZamknijListy(bool opcjonalne);
    // No parcel on the list (none found, or a new one being typed): the
    // main lists closed and every window named and keyed for no parcel, none
    // left under the last one's name.
    void BezDzialki();
    // The holder list's caption, naming the current parcel.
    void NazwijWladajacych();
    // The switch "Relacje": closes every related list, or opens them all for
    // the current parcel.
    void ActionRelacjeExecute();
    // Captions of the tool-bar actions and status panels 1 to 8 from the
    // lists as they stand.
    void PokazLiczniki();
    // Prepares the holder list of the current parcel and shows it modally
    // when asked.
    void PokazWladajacych(bool Modalnie);
    // Reopens the holder list of the current parcel on the holder row kodp.
    void OtworzPodmioty(int kodp);
    // The change the editor wrote in is no longer the program's (ended or
    // abandoned elsewhere): the parcels and their lists are read again as
    // they now are, an abandoned change's saves taken back; a parcel being
    // typed keeps what was typed.
    void PokazPoUtracieZmiany();
    // Before the parcel list moves, a row typed in one of the parcel's lists
    // and not saved is never dropped: the clerk is asked whether to save it
    // (a refused save keeps the parcel, as the parcel's own fields do),
    // discard it, or stay on the parcel (platform::Abort).
    void RozstrzygnijListyWEdycji();
    // The newest book value of the current parcel; null when it has none.
    QVariant PobierzWartoscKsiegowa();
    void UstawPodzialy(platform::db::Query &q);
    void WczytajRaty();
    // What the grids of the related lists and of the holders draw: marks,
    // hints, the land-use areas, the colour of instalments in progress.
    void UstawRysowanieSiatek();

protected:
    // A new font relays the window out: set only when the weight changes.
    static void Pogrub(QWidget *w, bool pogrubiony);

private:
    // Use plan, utilities, remarks, contracts, claims, proceedings.
    std::vector<platform::db::Query *> OpcjonalneListy() const;
    // Gives every sub-form the parcel (its key, captions and values) without
    // reading anything.
    void PrzypiszDzialke(platform::db::Query &q);
    void OtworzListy(platform::db::Query &q, const std::vector<platform::db::Query *> &odlozone);
    void UtworzZapytania(platform::db::Connection *polaczenie, QObject *wlasciciel);
    void UtworzPodformularze(QWidget *wlasciciel);
    // The lists of the current parcel's matters and its optional details:
    // reread only when open (or noted open while the list was empty).
    void OtworzSprawy(const std::vector<platform::db::Query *> &odlozone);
    void OtworzOpcjonalne(const std::vector<platform::db::Query *> &odlozone);
    // The details every parcel shows: groups, rights, addresses, valuations.
    void OtworzSzczegoly(int kod);
    void UstawPodmioty(int kod);
    void PokazPowierzchnieEG(const QVariant &kodSIT);

    bool tabelaGminy_ = false; // the land-register parcel table is there
    bool liczniki_ = false;    // a parcel was current: captions carry counts
    bool wZmianie_ = false;    // the change of parcel is reopening the lists
    // Optional lists closed because the parcel list came out empty; the
    // next parcel opens them again.
    std::vector<platform::db::Query *> odlozone_;
};
