/*
 * Links the parcel editor's current row (QD) to the lists and sub-forms that hang off it: land
 * uses, share, documents, contracts, claims, proceedings, holders, addresses, valuations, plans,
 * utilities and remarks. UtworzRelacje builds the queries and sub-forms once. On each parcel move,
 * ZmianaDzialki quiets every list, gives each sub-form the new parcel's key and caption through
 * PrzypiszDzialke, then reads them in OtworzListy; if a read fails, ZamknijListy closes them all
 * instead. The optional lists are reread only when open, or when noted in odlozone_ after being
 * closed with an empty parcel list. wZmianie_ holds back the counters in PokazLiczniki until a
 * move or close is done, and liczniki_ keeps the design action captions until the first parcel.
 */
#include "parcels/editor/RelacjeDzialki.h"

#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "app/TextFormatting.h"
#include "parcels/ListaObiektu.h"
#include "parcels/ListaPodmiotow.h"
#include "parcels/ListaWersji.h"
#include "parcels/PomocZapytan.h"
#include "parcels/details/fmED_ADRES.h"
#include "parcels/details/fmED_OPR.h"
#include "parcels/details/fmED_Wycena.h"
#include "parcels/details/fmED_dzialka_RGR.h"
#include "parcels/details/fmED_uwagi.h"
#include "parcels/details/fmED_uzbrojenie.h"
#include "parcels/plan/fmED_plan_wykorzystania.h"
#include "parcels/plan/fmPrzeglad_plan_dzialki.h"
#include "platform/db/DbError.h"
#include "platform/db/ObjectKinds.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/RelatedLists.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QWidget>

#include <algorithm>

using platform::db::Decimal;
using platform::db::Query;
using platform::db::QueryModel;
namespace ui = platform::ui;

using pomoc::liczba;

namespace {

// Runs a one-off query and returns the first column of its first row, or a null QVariant when
// there are no rows; with to_regclass that null means the table does not exist.
QVariant sqlValue(platform::db::Connection *polaczenie, const QString &sql)
{
    Query q(polaczenie);
    q.setSql(sql);
    q.open();
    return q.isEmpty() ? QVariant() : q.field(0).value();
}

// An optional list is reread for the next parcel when it is open, or was
// open when the empty parcel list closed it.
bool OtwartaLubOdlozona(Query *lista, const std::vector<Query *> &odlozone)
{
    return lista->isActive() || std::find(odlozone.begin(), odlozone.end(), lista) != odlozone.end();
}

// The hint of a grid's cell while its list is open with rows; none otherwise.
void PodpowiedzPola(ui::DBGrid *siatka, std::function<QString(int wiersz)> tekst)
{
    // The grid's current query is checked each time a hint is asked for, so a closed or empty list
    // gives an empty hint rather than reading a row that isn't there.
    siatka->CellHint = [siatka, tekst = std::move(tekst)](int wiersz, int) {
        const Query *q = siatka->query();
        return q && q->isActive() && !q->isEmpty() ? tekst(wiersz) : QString();
    };
}

// Reads the named field of row wiersz by its position in the list.
QString PoleWiersza(const Query *q, int wiersz, const QString &pole)
{
    return q->valueAt(wiersz, q->fieldIndex(pole)).toString();
}

// The holder list's caption without a parcel.
const QString kTytulWladajacych = QStringLiteral("LISTA WŁAŚCICIELI/WŁADAJĄCYCH DZIAŁKĄ/NIERUCHOMOŚCIĄ");

} // namespace

RelacjeDzialki::RelacjeDzialki() = default;

RelacjeDzialki::~RelacjeDzialki() = default;

// Leaves the font untouched when the boldness already matches, so repeated calls for the same
// parcel state cost nothing.
void RelacjeDzialki::Pogrub(QWidget *w, bool pogrubiony)
{
    if (w->font().bold() == pogrubiony)
        return;
    QFont f = w->font();
    f.setBold(pogrubiony);
    w->setFont(f);
}

// Order matters: the sub-forms must exist before the holder list's model, and dsP stays null when
// no holder list is made, which UstawRysowanieSiatek checks before using it.
void RelacjeDzialki::UtworzRelacje(platform::db::Connection *polaczenie, QWidget *wlasciciel)
{
    UtworzZapytania(polaczenie, wlasciciel);
    UtworzPodformularze(wlasciciel);
    Podmioty = UtworzListePodmiotow(wlasciciel);
    dsP = Podmioty ? new QueryModel(Podmioty->QP, wlasciciel) : nullptr;
    if (dsP)
        dsP->setColumns({{QStringLiteral("z"), QStringLiteral(".")},
                         {QStringLiteral("teczka"), QStringLiteral("Teczka")},
                         {QStringLiteral("WLADANIE"), QStringLiteral("Rodzaj wład.")},
                         {QStringLiteral("NAZWA"), QStringLiteral("Nazwa")},
                         {QStringLiteral("ADRES"), QStringLiteral("Adres")},
                         {QStringLiteral("oplata"), QStringLiteral("Opłata")},
                         {QStringLiteral("cOplataBrutto"), QStringLiteral("Opłata brutto")},
                         {QStringLiteral("cOplataBruttoDanyRok"), QStringLiteral("Czynsz dzierż.")}});
    // Cached once; PokazPowierzchnieEG skips the land-register area for every parcel when the
    // table is missing.
    tabelaGminy_ = !sqlValue(polaczenie, QStringLiteral("select to_regclass('gmina.dzialka')")).isNull();
}

// Every query is a child of wlasciciel and lives as long as it. Each keyed query starts with its
// key at 0; the real key is set before each open.
void RelacjeDzialki::UtworzZapytania(platform::db::Connection *ado, QObject *wlasciciel)
{
    QDG = new Query(ado, wlasciciel);
    QDG->setSql(QStringLiteral("select pow, dokl, kod from\n"
                               "gmina.dzialka where kod=:kd"));
    QDG->setParam(QStringLiteral("kd"), 0);
    QN = new Query(ado, wlasciciel);
    QN->setSql(QStringLiteral("select wartosc from M_NIE where kod=:kn"));
    QN->setParam(QStringLiteral("kn"), 0);
    QUZ = new Query(ado, wlasciciel);
    QUZ->setSql(QStringLiteral("select u.klasouzytek,du.pow from M_DZ_UZ du join M_UZYTKI u on u.kod=du.ku\n"
                               "where du.kz is null and du.kd=:kd"));
    QUZ->setParam(QStringLiteral("kd"), 0);
    // cPOW is filled by the OnCalcFields handler set in UstawRysowanieSiatek, with the parcel's
    // own precision.
    QUZ->addCalcField(QStringLiteral("cPOW"));
    dsUZ = new QueryModel(QUZ, wlasciciel);
    dsUZ->setColumns({{QStringLiteral("klasouzytek"), QStringLiteral("Użytek")},
                      {QStringLiteral("cPOW"), QStringLiteral("Pow. [ha]")}});
    QUW = new Query(ado, wlasciciel);
    QUW->setSql(QStringLiteral("select uw from M_UW where obiekt= :kd and rodzaj_obiekt=public.rodzaj_dzialka()"));
    QUW->setParam(QStringLiteral("kd"), 0);
    QWK = new Query(ado, wlasciciel);
    // Only the newest valuation of this kind counts: ordered by date, then by kod, so of two on
    // the same day the one with the higher kod wins.
    QWK->setSql(QStringLiteral("select wartosc from M_WYCENA where rodzaj_obiekt=public.rodzaj_dzialka() and obiekt=:kd and wycena=3\n"
                               "order by data desc, kod desc limit 1"));
    QWK->setParam(QStringLiteral("kd"), 0);
    // Without the land register's genesis table no parcel was divided or
    // merged there: asked once, not for every parcel.
    if (!sqlValue(ado, QStringLiteral("select to_regclass('gmina.geneza')")).isNull()) {
        // Stays null when the genesis table is missing; UstawPodzialy and ZmianaDzialki both check
        // for that.
        qrScaleniaPodzialy = new Query(ado, wlasciciel);
        qrScaleniaPodzialy->setSql(QStringLiteral(
            "select case operacja when 1 then 'Scalenie...' when 2 then 'Podział...' else '(brak)' end as Operacja\n"
            "from gmina.geneza where (obiektN =:obiektN1 or obiektS=:obiektN2) and rodzaj = 100 limit 1"));
        // The same parcel key is bound under two names, one for each side of the or; UstawPodzialy
        // sets both from kodSIT.
        qrScaleniaPodzialy->setParam(QStringLiteral("obiektN1"), 0);
        qrScaleniaPodzialy->setParam(QStringLiteral("obiektN2"), 0);
    }
}

// Fills the holder list with the value and discount its fees start from, then either shows it
// modally or rereads it in place. It needs a holder list and a current parcel row; otherwise it
// does nothing.
void RelacjeDzialki::PokazWladajacych(bool Modalnie)
{
    if (!Podmioty || !QD->isActive() || QD->isEmpty())
        return;
    ui::WaitCursor klepsydra;
    NazwijWladajacych();
    // Holders without a value of their own pay from the real estate's value,
    // or from the parcel's.
    bool zNieruchomosci = false;
    // A null kn reads as 0, so a parcel without a real estate takes the parcel branch below.
    const int kn = QD->value(QStringLiteral("kn")).toInt();
    if (kn > 0) {
        QN->close();
        QN->setParam(QStringLiteral("kn"), kn);
        QN->open();
        // If the real estate row is missing, zNieruchomosci stays false and the parcel's own value
        // and discount are used, as if kn were 0.
        if (!QN->isEmpty()) {
            Podmioty->WartoscDomyslna = liczba(QN->value(QStringLiteral("wartosc")));
            // The real estate's holders pay without the parcel's discount,
            // nor keep the one of the parcel shown before.
            Podmioty->UstawZnizkeGeneralna(QVariant());
            zNieruchomosci = true;
        }
        // Closed straight after the read; it is opened again with the next parcel's kn.
        QN->close();
    }
    if (!zNieruchomosci) {
        Podmioty->WartoscDomyslna = liczba(QD->value(QStringLiteral("wartosc")));
        Podmioty->UstawZnizkeGeneralna(QD->value(QStringLiteral("znizka_generalna")));
    }
    Podmioty->TylkoOdczyt = TylkoOdczyt;
    // The list opens on the holder row the clerk is on.
    if (Podmioty->QP->isActive() && !Podmioty->QP->isEmpty()) {
        // Taken from the current holder row before the list is shown, so the list reopens on the
        // same person and entry.
        Podmioty->KodOsoby = Podmioty->QP->value(QStringLiteral("osoba")).toInt();
        Podmioty->KodPodmiotu = Podmioty->QP->value(QStringLiteral("kod")).toInt();
    }
    // Podmioty is also published through fmED_podmiot before it is shown.
    fmED_podmiot = Podmioty;
    if (Modalnie) {
        // Modal: exec blocks until the list is closed, and the in-place reread below is skipped.
        Podmioty->exec();
        return;
    }
    // Non-modal: the list is reread only for a parcel, with the kind and key UstawPodmioty stored
    // on it.
    if (Podmioty->RodzajObiektu == platform::db::kRodzajDzialka) {
        Podmioty->QP->setParam(QStringLiteral("ro"), Podmioty->RodzajObiektu);
        Podmioty->QP->setParam(QStringLiteral("obiekt"), Podmioty->Obiekt);
        Podmioty->Odswiez();
    }
}

// The four object lists may come back null and are checked wherever they are used; every other
// sub-form is always created.
void RelacjeDzialki::UtworzPodformularze(QWidget *wlasciciel)
{
    Roszczenia = UtworzListeObiektu(RodzajListyObiektu::Roszczenia, wlasciciel);
    PlanWykorzystania = new TfmED_plan_wykorzystania(wlasciciel);
    Umowy = UtworzListeObiektu(RodzajListyObiektu::Umowy, wlasciciel);
    Postepowania = UtworzListeObiektu(RodzajListyObiektu::Postepowania, wlasciciel);
    Dokumenty = UtworzListeObiektu(RodzajListyObiektu::Dokumenty, wlasciciel);
    PlanDzialki = new TfmPrzeglad_plan_dzialki(wlasciciel);
    GrupyRodzajowe = new TfmED_dzialka_RGR(wlasciciel);
    OgraniczonePrawa = new TfmED_OPR(wlasciciel);
    Adresy = new TfmED_ADRES(wlasciciel);
    Wyceny = new TfmED_Wycena(wlasciciel);
    Uzbrojenie = new TfmED_uzbrojenie(wlasciciel);
    Uwagi = new TfmED_uwagi(wlasciciel);
    Adresy->RodzajObiektu = platform::db::kRodzajDzialka;

    // The editor's grids show a few columns of the sub-forms' rows.
    if (Dokumenty) {
        // The documents grid model exists only when the documents list does.
        dsDOK_OBIEKT = new QueryModel(Dokumenty->Lista(), wlasciciel);
        dsDOK_OBIEKT->setColumns({{QStringLiteral("sygnatura"), QStringLiteral("Sygnatura")},
                                  {QStringLiteral("rodzaj_dokumentu"), QStringLiteral("Rodzaj")},
                                  {QStringLiteral("kz"), QStringLiteral("kz")},
                                  {QStringLiteral("cPodstawa"), QStringLiteral("Podstawa")}});
    }
    dsD_RGR = new QueryModel(GrupyRodzajowe->QD_RGR, wlasciciel);
    dsD_RGR->setColumns({{QStringLiteral("opis"), QStringLiteral("Opis")},
                         {QStringLiteral("pow"), QStringLiteral("Pow. [ha]")}});
    dsA = new QueryModel(Adresy->QA, wlasciciel);
    dsA->setColumns({{QStringLiteral("CALY"), QStringLiteral("Adres")}});
    dsPLAN_DZ = new QueryModel(PlanDzialki->QPLAN_DZ, wlasciciel);
    dsPLAN_DZ->setColumns({{QStringLiteral("symbol"), QStringLiteral("Symbol")}});
}

// Every related list, for quieting controls and for unsaved rows: the ten fixed ones, then each
// object list that exists, then the holders. QDG, QWK and the genesis query are not here;
// ZmianaDzialki adds them itself.
std::vector<Query *> RelacjeDzialki::ListyRelacji() const
{
    std::vector<Query *> listy{QUZ, QUW, PlanWykorzystania->QPLAN, PlanDzialki->QPLAN_DZ, GrupyRodzajowe->QD_RGR,
                               OgraniczonePrawa->QOPR, Adresy->QA, Wyceny->QW, Uzbrojenie->QUZ, Uwagi->QM};
    for (const auto *lista : {&Dokumenty, &Umowy, &Roszczenia, &Postepowania})
        if (*lista)
            listy.push_back((*lista)->Lista());
    if (Podmioty)
        listy.push_back(Podmioty->QP);
    return listy;
}

// Reads, in one query, the highest instalment year of each holder row with raty = 1, plus the
// server's year, for DBGrid6's fee colouring. It needs Podmioty; OtworzListy calls it only when
// the holder list is open.
void RelacjeDzialki::WczytajRaty()
{
    // The fee cells are drawn from these, never by asking the server per cell.
    MaxRataZaRok.clear();
    Query *qp = Podmioty->QP;
    QStringList kody;
    const int kod = qp->fieldIndex(QStringLiteral("kod"));
    const int raty = qp->fieldIndex(QStringLiteral("raty"));
    // If either field is missing the loop never runs and no code is asked for.
    for (int w = 0; w < qp->recordCount() && kod >= 0 && raty >= 0; ++w)
        if (qp->valueAt(w, raty).toInt() == 1)
            kody << qp->valueAt(w, kod).toString();
    Query q(dmRolvana->ADO);
    // The one-row select joined on true always yields at least one row, so RokSerwera is set even
    // when no holder pays in instalments. For codes 12 and 15 the parameter is "{12,15}"; with
    // neither in M_RATY the single row has a null kodp and the map stays empty.
    q.setSql(QStringLiteral(
        "select extract(year from GetDate())::integer as rok, m.kodp, m.rata_za_rok from (select 1) j\n"
        "left join (select kodp, max(rata_za_rok) as rata_za_rok from M_RATY\n"
        "where kodp = any(cast(:kody as integer[])) group by kodp) m on true"));
    q.setParam(QStringLiteral("kody"), QStringLiteral("{%1}").arg(kody.join(u',')));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        RokSerwera = q.value(QStringLiteral("rok")).toInt();
        if (!q.value(QStringLiteral("kodp")).isNull())
            MaxRataZaRok.insert(q.value(QStringLiteral("kodp")).toInt(),
                                q.value(QStringLiteral("rata_za_rok")).toInt());
    }
}

// The lists reread only when the clerk has them open: the three fixed ones plus each contract,
// claim and proceeding list that exists.
std::vector<Query *> RelacjeDzialki::OpcjonalneListy() const
{
    std::vector<Query *> listy{PlanWykorzystania->QPLAN, Uzbrojenie->QUZ, Uwagi->QM};
    for (const auto *lista : {&Umowy, &Roszczenia, &Postepowania})
        if (*lista)
            listy.push_back((*lista)->Lista());
    return listy;
}

// With opcjonalne false the parcel is gone: its share, land-register area and labels go too, and
// each optional list that was open is noted in odlozone_ so the next parcel reopens it. With
// opcjonalne true only the related lists close and the optional ones are not noted.
void RelacjeDzialki::ZamknijListy(bool opcjonalne)
{
    const bool zmiana = wZmianie_;
    // The earlier state is saved, so that inside ZmianaDzialki the counters stay held back until
    // its own cleanup runs.
    wZmianie_ = true;
    for (Query *q : {QUZ, Adresy->QA, PlanDzialki->QPLAN_DZ, GrupyRodzajowe->QD_RGR, OgraniczonePrawa->QOPR,
                     Wyceny->QW})
        q->close();
    if (Dokumenty)
        Dokumenty->Lista()->close();
    if (Podmioty)
        Podmioty->QP->close();
    // The share and the land-register area are the parcel's own: gone only
    // with the parcel.
    if (!opcjonalne) {
        QUW->close();
        QDG->close();
        Label9->clear();
        DBText1->clear();
    }
    for (Query *q : OpcjonalneListy()) {
        // Only lists that are open are noted, so a second close of the same lists adds no
        // duplicates.
        if (!q->isActive())
            continue;
        if (!opcjonalne)
            odlozone_.push_back(q);
        q->close();
    }
    wZmianie_ = zmiana;
    // One counter refresh after all closes; it does nothing while a parcel move is still under
    // way.
    PokazLiczniki();
}

void RelacjeDzialki::BezDzialki()
{
    // The optional lists that were open are noted, so they come back when a parcel appears again.
    ZamknijListy(false);
    // QD has no row here, so every key becomes 0 and every caption loses the parcel, through the
    // null values PrzypiszDzialke reads.
    PrzypiszDzialke(*QD);
    // No parcel has a book value or a real estate.
    Pogrub(btnWartoscKsiegowa, false);
    Pogrub(btNieruchomosc, false);
}

void RelacjeDzialki::NazwijWladajacych()
{
    if (!Podmioty || !QD->isActive() || QD->isEmpty())
        return;
    // Example: obreb "0003" and parcel "12/4" give the base caption followed by " OBRĘB:0003
    // DZIAŁKA:12/4".
    Podmioty->setWindowTitle(kTytulWladajacych + QStringLiteral(" OBRĘB:") + QD->value(QStringLiteral("Cobreb")).toString()
                             + QStringLiteral(" DZIAŁKA:") + QD->value(QStringLiteral("Cnrd")).toString());
}

// Moves every related list to the parcel on q's current row. The two guards below work in reverse
// order of declaration: controls are enabled again first, then the counters are shown, including
// when an exception leaves the function.
void RelacjeDzialki::ZmianaDzialki(Query &q)
{
    // Captions and panels once, after every list has been reopened.
    struct Liczniki {
        RelacjeDzialki *f;
        ~Liczniki()
        {
            f->wZmianie_ = false;
            f->liczniki_ = true;
            f->PokazLiczniki();
        }
    } liczniki{this};
    wZmianie_ = true;
    // Each list is closed and opened again: its grids and edits hear of it
    // once, when the move is done.
    struct Cisza {
        std::vector<Query *> listy;
        ~Cisza()
        {
            for (Query *l : listy)
                l->enableControls();
        }
    } cisza{ListyRelacji()};
    for (Query *l : cisza.listy)
        l->disableControls();
    // Taken once for this move; a moved-from vector is only valid, so it is cleared before being
    // reused. The failure path below sets it again.
    const std::vector<Query *> odlozone = std::move(odlozone_);
    odlozone_.clear();

    StaraWartosc = liczba(q.value(QStringLiteral("wartosc")));
    const int dokl = q.value(QStringLiteral("dokl")).toInt();
    // Example: dokl 4 shows an area of 1.2345 as "1.2345"; any other precision shows two decimals,
    // "1.23".
    q.setDisplayFormat(QStringLiteral("pow"), dokl == 4 ? QStringLiteral("####0.0000") : QStringLiteral("####0.00"));
    DBText5->setText(q.field(QStringLiteral("data_wyceny")).displayText());
    // Bold when the parcel belongs to a real estate (kn > 0).
    Pogrub(btNieruchomosc, q.value(QStringLiteral("kn")).toInt() > 0);

    // A list that cannot be read for this parcel (a lost server) leaves every
    // list closed, none with the last parcel's rows; the optional ones that
    // were to follow it are noted for the next parcel.
    std::vector<Query *> opcjonalne;
    // Chosen before PrzypiszDzialke closes the contract, claim and proceeding lists; afterwards
    // they would read as closed and never reopen. Passed to OtworzListy as its deferred set, so
    // each chosen list counts as one to open.
    for (Query *l : OpcjonalneListy())
        if (OtwartaLubOdlozona(l, odlozone))
            opcjonalne.push_back(l);
    std::vector<Query *> listy = ListyRelacji();
    // The land-register area, book value and genesis queries follow the row too, so a failure
    // leaves them closed with the rest.
    listy.insert(listy.end(), {QDG, QWK});
    if (qrScaleniaPodzialy)
        listy.push_back(qrScaleniaPodzialy);
    // Every sub-form names and keys the new parcel before anything is read:
    // a read that fails leaves none of them on the last parcel.
    platform::db::followMasterRow(
        listy,
        [&] {
            // Keys and captions are set first, so no list is opened on the previous parcel's key.
            PrzypiszDzialke(q);
            OtworzListy(q, opcjonalne);
        },
        [&] {
            // This is the path taken when reading fails.
            ZamknijListy(false);
            // Replaces what ZamknijListy just noted with the full chosen set, so lists that were
            // to open but had not been reached yet still reopen with the next parcel.
            odlozone_ = opcjonalne;
            Pogrub(btnWartoscKsiegowa, false);
            // Set directly: UstawPodzialy is not reached on this path.
            btnPodzialyScalenia->setText(QStringLiteral("---"));
            btnPodzialyScalenia->setEnabled(false);
        });
}

// On an empty list or a parcel being typed the values are null: no key, no
// number, and every caption without a parcel.
void RelacjeDzialki::PrzypiszDzialke(Query &q)
{
    // On a null row these read 0 and an empty string, which every sub-form below takes as having
    // no parcel.
    const int kod = q.value(QStringLiteral("kod")).toInt();
    const QString cnrd = q.value(QStringLiteral("Cnrd")).toString();
    const QString id = q.value(QStringLiteral("cID")).toString();

    // Documents, contracts, claims, proceedings: closed, on the parcel.
    const std::pair<ListaObiektu *, QString> listy[] = {
        {Dokumenty.get(), QStringLiteral("Dokumenty dla działki: ")},
        {Umowy.get(), QStringLiteral("Umowy dla działki: ")},
        {Roszczenia.get(), QStringLiteral("Roszczenia dla działki: ")},
        {Postepowania.get(), QStringLiteral("Postępowania dla działki: ")}};
    for (const auto &[lista, tytul] : listy) {
        if (!lista)
            continue;
        // Without an id, chopped(2) drops the trailing ": ", giving for example "Umowy dla
        // działki".
        lista->Okno()->setWindowTitle(id.isEmpty() ? tytul.chopped(2) : tytul + id);
        // Closed first: a list open would be read again for the parcel.
        lista->Lista()->close();
        // Only the key is set here; OtworzListy and OtworzSprawy decide whether the list is read.
        lista->Ustaw(platform::db::kRodzajDzialka, kod);
    }

    // Each window names the parcel in its caption as it gets it, also while
    // it is shown: the rows it lists and writes are this parcel's.
    DaneDzialki dzialka;
    dzialka.kod = kod;
    dzialka.numer = cnrd;
    dzialka.pow = liczba(q.value(QStringLiteral("pow")));
    dzialka.dokl = q.value(QStringLiteral("dokl")).toInt();
    GrupyRodzajowe->NazwijDzialke(dzialka);

    OgraniczonePrawa->UstawObiekt(platform::db::kRodzajDzialka, kod, OpisDzialkiOkna(cnrd));

    Adresy->KodObrebu = q.value(QStringLiteral("ko")).toInt();
    Adresy->Obiekt = kod;
    Adresy->NazwijDzialke(cnrd);

    Wyceny->RodzajObiektu = platform::db::kRodzajDzialka;
    Wyceny->Obiekt = kod;
    // Deleting the valuation the parcel's value came from takes the value too.
    Wyceny->WartoscDzialki = q.value(QStringLiteral("wartosc"));
    Wyceny->RodzajWartosci = q.value(QStringLiteral("wartosc_rodzaj"));
    Wyceny->DataWyceny = q.value(QStringLiteral("data_wyceny"));
    // With no parcel number the caption is cleared, not left as a bare "DZIAŁKA:".
    Wyceny->UstawTytul(cnrd.isEmpty() ? QString() : QStringLiteral("DZIAŁKA:") + cnrd);

    const QVariant kodSIT = q.value(QStringLiteral("kodSIT"));
    // A parcel with no land-register key is given 0.
    PlanWykorzystania->KodSIT = kodSIT.isNull() ? 0 : kodSIT.toInt();
    PlanWykorzystania->NazwijDzialke(cnrd);
    PlanDzialki->KodDzialki = kod;
    PlanDzialki->NazwijDzialke(cnrd);
    Uzbrojenie->KodDzialki = kod;
    Uzbrojenie->NazwijDzialke(cnrd);
    Uwagi->UstawObiekt(kod, platform::db::kRodzajUwagaDzialki);
    Uwagi->Rodzaje = QStringLiteral("(0,1,10)");
    Uwagi->NazwijDzialke(cnrd);
    // Only prepares the holder list; it is read later, by PokazWladajacych.
    UstawPodmioty(kod);
}

// Reads the lists for the parcel keyed in PrzypiszDzialke. The holder list is read before
// WczytajRaty, which draws its rates from the holder rows, and the genesis button comes last.
void RelacjeDzialki::OtworzListy(Query &q, const std::vector<Query *> &odlozone)
{
    const int kod = q.value(QStringLiteral("kod")).toInt();
    const QVariant kodSIT = q.value(QStringLiteral("kodSIT"));

    // Use plan: rows of the land-register key, reread only when open.
    const bool planOtwarty = OtwartaLubOdlozona(PlanWykorzystania->QPLAN, odlozone);
    PlanWykorzystania->UstawDzialke(kodSIT);
    if (planOtwarty && !PlanWykorzystania->QPLAN->isActive())
        PlanWykorzystania->QPLAN->open();

    QUZ->close();
    QUZ->setParam(QStringLiteral("kd"), kod);
    QUZ->open();

    OtworzSprawy(odlozone);

    QUW->close();
    QUW->setParam(QStringLiteral("kd"), kod);
    QUW->open();
    // An empty share gives a default Decimal, printed with six decimals after "UDZIAŁ:".
    const Decimal uw = QUW->isEmpty() ? Decimal() : liczba(QUW->value(QStringLiteral("uw")));
    Label9->setText(QStringLiteral("UDZIAŁ:") + TekstStaly(uw, 6));

    if (Dokumenty)
        Dokumenty->Lista()->open();

    PlanDzialki->UstawDzialke(kod);
    OtworzSzczegoly(kod);
    OtworzOpcjonalne(odlozone);
    PokazPowierzchnieEG(kodSIT);

    // The book value is asked for only while its button can be seen in the window; it is bold when
    // a value exists.
    if (btnWartoscKsiegowa->isVisibleTo(Okno))
        Pogrub(btnWartoscKsiegowa, !PobierzWartoscKsiegowa().isNull());

    // Non-modal: rereads the holder list with the key UstawPodmioty set.
    PokazWladajacych(false);
    // The holder list opened with its controls quiet: what its grid draws
    // is read here.
    if (Podmioty && Podmioty->QP->isActive())
        WczytajRaty();
    UstawPodzialy(q);
}

void RelacjeDzialki::OtworzSprawy(const std::vector<Query *> &odlozone)
{
    // Contracts, claims and proceedings: reread only when open.
    for (ListaObiektu *lista : {Umowy.get(), Roszczenia.get(), Postepowania.get()})
        if (lista && OtwartaLubOdlozona(lista->Lista(), odlozone))
            lista->Lista()->open();
}

// Rereads the detail lists, each with the parcel it was given in PrzypiszDzialke; the valuation
// list takes its key here.
void RelacjeDzialki::OtworzSzczegoly(int kod)
{
    GrupyRodzajowe->QD_RGR->close();
    GrupyRodzajowe->QD_RGR->open();

    OgraniczonePrawa->QOPR->close();
    OgraniczonePrawa->QOPR->open();

    Adresy->QA->close();
    // The address query is rebuilt while the list is closed, then read.
    Adresy->UstawZapytanieAdresow();
    Adresy->QA->open();

    Wyceny->QW->close();
    Wyceny->QW->setParam(QStringLiteral("ro"), 1);
    Wyceny->QW->setParam(QStringLiteral("obiekt"), kod);
    Wyceny->QW->open();
}

// Holders: prepared here and reopened once, by PokazWladajacych.
void RelacjeDzialki::UstawPodmioty(int kod)
{
    if (!Podmioty)
        return;
    Podmioty->RodzajObiektu = platform::db::kRodzajDzialka;
    Podmioty->Obiekt = kod;
    // Named by PokazWladajacych when it lists a parcel's holders.
    if (kod == 0)
        Podmioty->setWindowTitle(kTytulWladajacych);
    Podmioty->QP->close();
    Podmioty->QP->setParam(QStringLiteral("ro"), 1);
    Podmioty->QP->setParam(QStringLiteral("obiekt"), kod);
    Podmioty->QP->setParam(QStringLiteral("kz"), KodZmiany);
    Podmioty->QP->setParam(QStringLiteral("arch"), 0);
}

void RelacjeDzialki::OtworzOpcjonalne(const std::vector<Query *> &odlozone)
{
    // Utilities and remarks: reread only when open.
    if (OtwartaLubOdlozona(Uzbrojenie->QUZ, odlozone)) {
        Uzbrojenie->QUZ->close();
        Uzbrojenie->QUZ->open();
    }
    if (OtwartaLubOdlozona(Uwagi->QM, odlozone)) {
        Uwagi->QM->close();
        Uwagi->QM->open();
    }
}

// The label is cleared first, so an area shown for the last parcel never stays when this one has
// none. A null kodSIT is looked up as key 0.
void RelacjeDzialki::PokazPowierzchnieEG(const QVariant &kodSIT)
{
    DBText1->clear();
    if (!tabelaGminy_)
        return;
    QDG->close();
    QDG->setParam(QStringLiteral("kd"), kodSIT.toInt());
    QDG->open();
    if (!QDG->isEmpty())
        DBText1->setText(TekstLiczby(QDG->value(QStringLiteral("pow")), QDG->value(QStringLiteral("dokl")).toInt()));
}

// Null when there is no current parcel or no valuation of this kind; otherwise the newest value,
// as ordered in QWK.
QVariant RelacjeDzialki::PobierzWartoscKsiegowa()
{
    if (!QD->isActive() || QD->isEmpty())
        return {};
    QWK->close();
    QWK->setParam(QStringLiteral("kd"), QD->value(QStringLiteral("kod")).toInt());
    QWK->open();
    return QWK->isEmpty() ? QVariant() : QWK->value(QStringLiteral("wartosc"));
}

// Three outcomes: without a parcel the button is disabled and shows "---"; without the genesis
// table or any genesis row it is hidden; otherwise it shows the operation, for example
// "Podział..." for operation 2, or "(brak)" for any other.
void RelacjeDzialki::UstawPodzialy(Query &q)
{
    if (!q.isActive() || q.isEmpty()) {
        btnPodzialyScalenia->setText(QStringLiteral("---"));
        btnPodzialyScalenia->setEnabled(false);
        return;
    }
    // Without the genesis table every parcel reads a null operation.
    if (!qrScaleniaPodzialy) {
        btnPodzialyScalenia->setVisible(false);
        return;
    }
    qrScaleniaPodzialy->close();
    qrScaleniaPodzialy->setParam(QStringLiteral("obiektN1"), q.value(QStringLiteral("kodSIT")));
    qrScaleniaPodzialy->setParam(QStringLiteral("obiektN2"), q.value(QStringLiteral("kodSIT")));
    qrScaleniaPodzialy->open();
    if (qrScaleniaPodzialy->isEmpty()) {
        btnPodzialyScalenia->setVisible(false);
        btnPodzialyScalenia->setText(QStringLiteral("---"));
        btnPodzialyScalenia->setEnabled(false);
        return;
    }
    btnPodzialyScalenia->setVisible(true);
    btnPodzialyScalenia->setText(qrScaleniaPodzialy->value(QStringLiteral("Operacja")).toString());
    btnPodzialyScalenia->setEnabled(true);
}

// Fills the status panels and action captions with row counts of the open lists; a closed list
// shows nothing or its bare name.
void RelacjeDzialki::PokazLiczniki()
{
    if (wZmianie_)
        return;
    const auto otwarta = [](const Query *l) { return l && l->isActive(); };
    // Saved rows only: a row being typed counts once it is saved.
    const auto zapisane = [](const Query *l) {
        // Example: three rows with one being inserted count as 2.
        return l->recordCount() - (l->state() == platform::db::DatasetState::Insert ? 1 : 0);
    };
    const auto licznik = [&](const Query *l, const QString &tekst) {
        return otwarta(l) ? tekst + QString::number(zapisane(l)) : QString();
    };
    const Query *dok = Dokumenty ? Dokumenty->Lista() : nullptr;
    Panele[1]->setText(licznik(dok, QStringLiteral("DOK:")));
    Panele[2]->setText(licznik(GrupyRodzajowe->QD_RGR, QStringLiteral("R.UŻ.:")));
    Panele[3]->setText(licznik(Adresy->QA, QStringLiteral("ADR:")));
    Panele[4]->setText(licznik(OgraniczonePrawa->QOPR, QStringLiteral("OPR:")));
    Panele[5]->setText(licznik(Wyceny->QW, QStringLiteral("WYC:")));
    const Query *kontury = PlanDzialki->QPLAN_DZ;
    // The plan panel stays blank for a parcel with no plan rows, rather than showing "PLAN:0".
    Panele[6]->setText(otwarta(kontury) && !kontury->isEmpty() ? licznik(kontury, QStringLiteral("PLAN:"))
                                                               : QString());
    const Query *qp = Podmioty ? Podmioty->QP : nullptr;
    Panele[7]->setText(licznik(qp, QStringLiteral("OSÓB:")));
    if (otwarta(qp)) {
        // Only the text is used here; the two totals OpisUdzialow fills are not read.
        Decimal ug, wu;
        Panele[8]->setText(Podmioty->OpisUdzialow(ug, wu));
    } else {
        Panele[8]->clear();
    }

    // The design captions stay until the first parcel is current.
    if (!liczniki_)
        return;
    const auto podpis = [&](QAction *akcja, const Query *l, const QString &tekst) {
        // Example: an open list of 4 contracts reads "Umowy:4"; a closed one reads "Umowy".
        akcja->setText(otwarta(l) ? tekst + u':' + QString::number(zapisane(l)) : tekst);
    };
    ActionPlanWyk->setText(PlanWykorzystania->OpisAkcji());
    podpis(ActionUmowy, Umowy ? Umowy->Lista() : nullptr, QStringLiteral("Umowy"));
    podpis(ActionRoszczenia, Roszczenia ? Roszczenia->Lista() : nullptr, QStringLiteral("Roszczenia"));
    podpis(ActionPostepowania, Postepowania ? Postepowania->Lista() : nullptr, QStringLiteral("Postępowania"));
    podpis(ActionUzbrojenie, Uzbrojenie->QUZ, QStringLiteral("Uzbrojenie"));
    podpis(ActionOgrPrawaRzecz, OgraniczonePrawa->QOPR, QStringLiteral("Ogr.prawa rzecz."));
    podpis(ActionUwagi, Uwagi->QM, QStringLiteral("Uwagi"));
}

// Switches the related lists off and on for the current parcel; without a parcel row nothing
// changes, but the action's check mark is still set to the current state.
void RelacjeDzialki::ActionRelacjeExecute()
{
    if (QD->isActive() && !QD->isEmpty()) {
        if (RelacjeWlaczone) {
            // Closes the related lists but keeps the parcel's share and land-register area;
            // clearing odlozone_ stops the optional lists from coming back by themselves.
            ZamknijListy(true);
            odlozone_.clear();
            RelacjeWlaczone = false;
        } else {
            // Every list for the current parcel: the optional ones are opened
            // first, so that the change reads them with the rest.
            odlozone_ = OpcjonalneListy();
            ZmianaDzialki(*QD);
            RelacjeWlaczone = true;
        }
    }
    ActionRelacje->setChecked(RelacjeWlaczone);
}

// Rereads the holder list for the current parcel, dropping any unsaved holder row first. With kodp
// > 0 it settles on that holder; otherwise it is refreshed as it is.
void RelacjeDzialki::OtworzPodmioty(int kodp)
{
    if (!Podmioty || !QD->isActive() || QD->isEmpty())
        return;
    Query *qp = Podmioty->QP;
    qp->cancel();
    qp->setParam(QStringLiteral("ro"), 1);
    qp->setParam(QStringLiteral("obiekt"), QD->value(QStringLiteral("kod")).toInt());
    qp->setParam(QStringLiteral("kz"), KodZmiany);
    if (kodp > 0)
        qp->requeryAndLocate(QStringLiteral("kod"), {kodp});
    else
        Podmioty->Odswiez();
}

// Asks about every related list that has a row being typed: No drops it and goes on to the next
// list; Yes saves it. Cancel, or a save that leaves the row still being typed, brings the list's
// window forward and throws platform::Abort, leaving the remaining lists unasked.
void RelacjeDzialki::RozstrzygnijListyWEdycji()
{
    for (Query *lista : ListyRelacji()) {
        if (!lista || !lista->isActive() || !lista->isEditing())
            continue;
        auto *okno = qobject_cast<QWidget *>(lista->parent());
        // Named after the list's window; a list with no widget parent, or a window without a
        // title, gets a general name.
        const QString nazwa = okno ? okno->window()->windowTitle().trimmed() : QString();
        const int odpowiedz = platform::ui::messageBox(
            QStringLiteral("Wiersz wpisany w oknie „%1” nie został zapisany.\n"
                           "Tak - zapisz go, Nie - porzuć wpisane, Anuluj - zostań przy tej działce.")
                .arg(nazwa.isEmpty() ? QStringLiteral("listy działki") : nazwa),
            QStringLiteral("NIEZAPISANY WIERSZ"), platform::ui::Icon::Question, platform::ui::btYesNoCancel,
            platform::ui::mrCancel, okno);
        if (odpowiedz == platform::ui::mrNo) {
            lista->cancel();
            continue;
        }
        if (odpowiedz == platform::ui::mrYes)
            lista->post();
        if (odpowiedz != platform::ui::mrYes || lista->isEditing()) {
            if (okno && okno->isVisible())
                okno->window()->raise();
            throw platform::Abort();
        }
    }
}

// Rereads the parcel list and returns to the same parcel, but only while the parcel row is being
// browsed and no related list has a row being typed; a reread would lose those edits.
void RelacjeDzialki::PokazPoUtracieZmiany()
{
    if (!QD->isActive() || QD->isEmpty() || QD->state() != platform::db::DatasetState::Browse)
        return;
    for (Query *lista : ListyRelacji())
        if (lista && lista->isEditing())
            return;
    try {
        QD->requeryAndLocate(QStringLiteral("kod"), {QD->value(QStringLiteral("kod"))});
    } catch (const platform::db::DbError &) {
        // A server that cannot be asked tells at the clerk's next step.
    }
}

// Sets how the editor's grids draw and hint their cells. The handlers capture the sub-forms' query
// pointers, which live as long as the sub-forms do.
void RelacjeDzialki::UstawRysowanieSiatek()
{
    Query *rgr = GrupyRodzajowe->QD_RGR;
    DBGrid1->DrawColumnCell = [rgr](int wiersz, int, ui::CellStyle &styl) {
        styl.color = KolorZnacznika(PoleWiersza(rgr, wiersz, QStringLiteral("Z")));
    };
    PodpowiedzPola(DBGrid1, [rgr](int wiersz) { return PoleWiersza(rgr, wiersz, QStringLiteral("CALY")); });

    Query *qa = Adresy->QA;
    PodpowiedzPola(DBGrid3, [qa](int wiersz) { return PoleWiersza(qa, wiersz, QStringLiteral("CALY")); });

    Query *plan = PlanDzialki->QPLAN_DZ;
    PodpowiedzPola(DBGrid5, [plan](int wiersz) {
        return QStringLiteral("USTALENIA:") + PoleWiersza(plan, wiersz, QStringLiteral("ustalenia"))
               + QStringLiteral(";\rZALECENIA:") + PoleWiersza(plan, wiersz, QStringLiteral("zalecenia"));
    });

    QUZ->OnCalcFields = [this](Query &q) {
        // The area with the parcel's own precision.
        const int dokl = QD->isActive() && !QD->isEmpty() ? QD->value(QStringLiteral("dokl")).toInt() : 2;
        q.field(QStringLiteral("cPOW")).setValue(TekstStaly(liczba(q.value(QStringLiteral("pow"))), qBound(0, dokl, 18)));
    };

    // The holder grid's handlers use dsP, which exists only with a holder list.
    if (!Podmioty)
        return;
    Query *qp = Podmioty->QP;
    DBGrid6->DrawColumnCell = [this, qp](int wiersz, int kolumna, ui::CellStyle &styl) {
        styl.color = KolorZnacznika(PoleWiersza(qp, wiersz, QStringLiteral("z")));
        // Holder rows without kodSIT are drawn bold.
        styl.bold = qp->valueAt(wiersz, qp->fieldIndex(QStringLiteral("kodSIT"))).isNull();
        if (dsP->fieldIndex(kolumna) == qp->fieldIndex(QStringLiteral("cOplataBrutto"))
            && qp->valueAt(wiersz, qp->fieldIndex(QStringLiteral("raty"))).toInt() == 1) {
            const int kodp = qp->valueAt(wiersz, qp->fieldIndex(QStringLiteral("kod"))).toInt();
            // Green while the instalments reach the server's year.
            styl.color = MaxRataZaRok.value(kodp) >= RokSerwera ? QColor(Qt::darkGreen) : QColor(Qt::black);
        }
    };
    DBGrid6->CellHint = [this, qp](int, int kolumna) {
        if (dsP->fieldIndex(kolumna) != qp->fieldIndex(QStringLiteral("cOplataBruttoDanyRok")))
            return QString();
        // RokSerwera comes from the last WczytajRaty.
        return QStringLiteral("Opłata dzierżawna za bieżący rok %1").arg(RokSerwera);
    };
    // "Nazwa" sorts by the holder's name, "Opłata brutto" by the fee.
    DBGrid6->setSortField(3, QStringLiteral("nazwa_osoby"));
    DBGrid6->setSortField(6, QStringLiteral("oplata"));
}
