#include "parcels/editor/ZapisEdytoraDzialek.h"

#include "app/Globals.h"
#include "app/RokOplaty.h"
#include "app/dmRolvana.h"
#include "parcels/ListaPodmiotow.h"
#include "parcels/OknoRatDzialki.h"
#include "parcels/PomocZapytan.h"
#include "parcels/RegulaWartosci.h"
#include "parcels/ZapisDzialki.h"
#include "parcels/changes/RegulyZmian.h"
#include "parcels/editor/RelacjeDzialki.h"
#include "platform/db/DbError.h"
#include "platform/db/ObjectKinds.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WaitCursor.h"

#include <QMainWindow>
#include <QScopedValueRollback>
#include <optional>

using platform::db::Decimal;
using platform::db::Query;
using platform::db::TransactionGuard;
namespace ui = platform::ui;

using pomoc::BezKontrolek;
using pomoc::liczba;

namespace {

// The holder list's own reaction to a move (its remarks, documents and
// controls) is left out while the fee rules go through its rows; the list is
// reopened after them.
struct BezPrzewijania {
    Query *q;
    std::function<void(Query &)> zachowany;
    explicit BezPrzewijania(Query *query) : q(query), zachowany(std::move(query->AfterScroll))
    {
        q->AfterScroll = nullptr;
    }
    ~BezPrzewijania() { q->AfterScroll = std::move(zachowany); }
    BezPrzewijania(const BezPrzewijania &) = delete;
    BezPrzewijania &operator=(const BezPrzewijania &) = delete;
};

} // namespace

ZapisEdytoraDzialek::ZapisEdytoraDzialek(RelacjeDzialki &edytor) : ed_(edytor) {}

void ZapisEdytoraDzialek::WypelnijRodzajeWieczyste() { RodzajeWieczyste = WczytajRodzajeWieczyste(dmRolvana->ADO); }

void ZapisEdytoraDzialek::OstrzezenieORatach(const QString &nazwa)
{
    ui::messageBox(QStringLiteral("Nie można zmienić opłaty dla ") + nazwa
                       + QStringLiteral(" w przypadku rozłożenia na raty.\n\r"
                                        "Opłatę można aktualizować nie częściej niż raz na trzy lata.\n\r"
                                        "Operacja zostanie przerwana."),
                   QStringLiteral("Uwaga"), ui::Icon::Warning);
}

void ZapisEdytoraDzialek::QDBeforeEdit(Query &)
{
    // Browse mode edits nothing, by no way (the value buttons included).
    if (ed_.TylkoOdczyt)
        throw platform::Abort();
    WartoscPrzedEdycja = liczba(ed_.QD->value(QStringLiteral("wartosc")));
}

void ZapisEdytoraDzialek::QDBeforePost(Query &q)
{
    if (zapisWiersza_)
        return; // the post below, which writes the row itself
    if (ed_.TylkoOdczyt) {
        q.cancel();
        throw platform::Abort();
    }
    // The editor changes the parcels it lists and adds none: a row begun by
    // typing into an empty list has no parcel to go to.
    if (q.state() == platform::db::DatasetState::Insert) {
        q.cancel();
        ui::messageBox(QStringLiteral("Lista nie zawiera działki, w której można zapisać wpisane dane "
                                      "(w tym oknie nie dodaje się działek). Nic nie zapisano."),
                       QStringLiteral("Informacja"), ui::Icon::Information);
        throw platform::Abort();
    }
    // The clerk keeps what was typed and is told what to mend.
    const Decimal znizka = liczba(q.value(QStringLiteral("znizka_generalna")));
    if (znizka < Decimal() || znizka > Decimal(100)) {
        if (ZnizkaPozaZakresem)
            ZnizkaPozaZakresem();
        throw platform::Abort();
    }
    for (const char *pole : {"wartosc", "pow"})
        if (liczba(q.value(pole)) < Decimal()) {
            if (WartoscUjemna)
                WartoscUjemna(pole);
            throw platform::Abort();
        }
    reguly_zmian::StemplujZapis(q, KodZmiany);
    ListaPodmiotow *podmioty = ed_.Podmioty;
    Query *qp = podmioty ? podmioty->QP : nullptr;
    const int kodp = qp && qp->isActive() && !qp->isEmpty() ? qp->value(QStringLiteral("kod")).toInt() : 0;
    wierszZapisany_ = false;
    // The holder list computes from the saved value only once the save has
    // gone through; an abandoned or failed one leaves it as it was, its fees
    // computed again from the value and discount they stand on.
    const Decimal wartoscListy = podmioty ? podmioty->WartoscDomyslna : Decimal();
    // The general discount the holders' fees were computed with until now.
    znizkaPrzedZapisem_ = podmioty ? podmioty->ZnizkaGeneralna : QVariant();
    // The clerk is asked first, with no transaction open; then the holders'
    // fees, their instalments, the parcel row and the discount pass: all of
    // them or none.
    zapis_dzialki::Decyzje decyzje;
    try {
        const bool regula = RegulaWartosci(q, PrzeliczenieOplat::Tryb::Pytania, decyzje);
        ZapiszWTransakcji(q, regula, decyzje);
    } catch (...) {
        if (podmioty) {
            podmioty->WartoscDomyslna = wartoscListy;
            podmioty->UstawZnizkeGeneralna(znizkaPrzedZapisem_);
        }
        ed_.OtworzPodmioty(kodp);
        throw;
    }
    ed_.OtworzPodmioty(kodp);
}

void ZapisEdytoraDzialek::ZapiszWTransakcji(Query &q, bool regula, zapis_dzialki::Decyzje &decyzje)
{
    const int kod = q.value(QStringLiteral("kod")).toInt();
    // A save another one broke off goes once more while the row is still
    // the clerk's edit, not yet posted in the list.
    platform::db::saveTriedTwice(
        q.connection(),
        [&] {
            TransactionGuard transakcja(q.connection());
            try {
                if (regula)
                    RegulaWartosci(q, PrzeliczenieOplat::Tryb::Zapis, decyzje);
                const QScopedValueRollback<bool> wTrakcie(zapisWiersza_, true);
                q.post(); // the row; AfterPost runs the discount pass
                transakcja.commit();
            } catch (...) {
                transakcja.rollback();
                // A row the list shows as posted is read again as the database has it.
                if (wierszZapisany_)
                    q.requeryAndLocate(QStringLiteral("kod"), {kod});
                throw;
            }
        },
        [&] { return !wierszZapisany_ && q.isEditing(); });
}

bool ZapisEdytoraDzialek::RegulaWartosci(Query &q, PrzeliczenieOplat::Tryb tryb, zapis_dzialki::Decyzje &decyzje)
{
    if (!ed_.Podmioty)
        return false;
    const Decimal nowa = liczba(q.value(QStringLiteral("wartosc")));
    if (!regula_wartosci::WartoscZmieniona(ed_.StaraWartosc, nowa))
        return false;
    // The holders of a parcel of a real estate pay from the real estate's
    // value: the parcel's own changes none of their fees.
    if (q.value(QStringLiteral("kn")).toInt() != 0)
        return false;

    Query *qp = ed_.Podmioty->QP;
    const int kodDzialki = q.value(QStringLiteral("kod")).toInt();
    ui::WaitCursor klepsydra;
    struct Sprzatanie {
        ZapisEdytoraDzialek *f;
        ~Sprzatanie()
        {
            f->rokOplaty_ = 0;
            f->oplaty_.clear();
        }
    } sprzatanie{this};
    BezKontrolek cisza(qp);
    BezPrzewijania bezPrzewijania(qp);
    // Without a fee year no instalment can be told apart: nothing is written.
    const int rokOplaty = PobierzRokOplaty();
    if (rokOplaty <= 0) {
        q.cancel();
        throw platform::Abort();
    }
    rokOplaty_ = rokOplaty;
    if (!qp->isActive() || !q.isEditing())
        return false;
    ed_.Podmioty->WartoscDomyslna = nowa;
    if (tryb == PrzeliczenieOplat::Tryb::Zapis) {
        // The rows the fees are computed from, as they are now, held until
        // the commit: another clerk's change in between is not overwritten.
        // The list is read again only when a row changed since it was read.
        if (!ZablokujPodmiotyDzialki(*qp, kodDzialki)) {
            qp->close();
            qp->open();
        }
    }

    PrzeliczPodmioty(q, tryb, decyzje, rokOplaty);
    return true;
}

void ZapisEdytoraDzialek::PrzeliczPodmioty(Query &q, PrzeliczenieOplat::Tryb tryb, zapis_dzialki::Decyzje &decyzje,
                                           int rokOplaty)
{
    PrzeliczenieOplat przeliczenie(dmRolvana->ADO, *ed_.Podmioty, nullptr);
    przeliczenie.TrybPrzeliczenia = tryb;
    przeliczenie.Decyzje = std::move(decyzje);
    przeliczenie.NoweOkno = [this] {
        auto okno = UtworzOknoRatDzialki(ed_.Okno);
        if (okno)
            okno->SetTytul(QStringLiteral("Aktualizacja opłat"));
        return okno;
    };
    // The old fee as it was, the new one with the discount saved with the value.
    przeliczenie.ZnizkaStara = znizkaPrzedZapisem_;
    przeliczenie.ZnizkaNowa = q.value(QStringLiteral("znizka_generalna"));
    przeliczenie.RodzajeWieczyste = RodzajeWieczyste;
    przeliczenie.RokOplaty = rokOplaty;
    przeliczenie.KodZmiany = KodZmiany;
    // The post is abandoned: nothing of it is written.
    przeliczenie.Porzuc = [&q] {
        q.cancel();
        throw platform::Abort();
    };
    przeliczenie.OstrzezenieORatach = OstrzezenieORatach;
    struct Zapisane {
        PrzeliczenieOplat &p;
        bool &flaga;
        ~Zapisane() { flaga = p.OplatyZapisane; }
    } zapisane{przeliczenie, OplatyZapisane};
    przeliczenie.PrzeliczDzialke(q.value(QStringLiteral("kod")).toInt(), WartoscPrzedEdycja);
    decyzje = std::move(przeliczenie.Decyzje);
}

void ZapisEdytoraDzialek::ZapiszOplaty(int zmiana, int kodDzialki)
{
    ZapiszNoweOplaty(dmRolvana->ADO, oplaty_, zmiana, kodDzialki,
                     oplaty_.empty() || rokOplaty_ > 0 ? rokOplaty_ : PobierzRokOplaty());
}

void ZapisEdytoraDzialek::QDAfterPost(Query &q)
{
    wierszZapisany_ = true;
    ed_.StaraWartosc = liczba(q.value(QStringLiteral("wartosc")));
    const bool zapisane = OplatyZapisane;
    OplatyZapisane = false;
    // A discount, or one just changed (cleared too), is applied to every
    // computed fee, unless the value rule has written them with it.
    const Decimal znizka = liczba(q.value(QStringLiteral("znizka_generalna")));
    if ((znizka > Decimal() || znizka != liczba(znizkaPrzedZapisem_)) && !zapisane)
        PrzeliczZnizkeGeneralna(q);
}

void ZapisEdytoraDzialek::PrzeliczZnizkeGeneralna(Query &q)
{
    if (!ed_.Podmioty)
        return;
    Query *qp = ed_.Podmioty->QP;
    // The caller returns the list to its row once the post has ended.
    BezKontrolek cisza(qp);
    BezPrzewijania bezPrzewijania(qp);
    // From the row as written, and its real estate's value: a value another
    // clerk saved meanwhile stands unless this clerk changed it.
    Query zapisany(q.connection());
    zapisany.setSql(QStringLiteral("select d.wartosc, d.kn, d.znizka_generalna, n.kod as kod_n, n.wartosc as wartosc_n\n"
                                   "from M_DZIALKA d left join M_NIE n on n.kod = d.kn where d.kod = :kod"));
    zapisany.setParam(QStringLiteral("kod"), q.value(QStringLiteral("kod")));
    zapisany.open();
    if (zapisany.isEmpty())
        throw platform::db::DbError(platform::db::rowChangedMessage());
    ed_.Podmioty->WartoscDomyslna = zapis_dzialki::WartoscDlaPodmiotow(
        liczba(zapisany.value(QStringLiteral("wartosc"))), zapisany.value(QStringLiteral("kn")).toInt(),
        zapisany.value(QStringLiteral("kod_n")).isNull()
            ? std::nullopt
            : std::optional<Decimal>(liczba(zapisany.value(QStringLiteral("wartosc_n")))));
    ed_.Podmioty->UstawZnizkeGeneralna(zapis_dzialki::ZnizkaDlaPodmiotow(
        zapisany.value(QStringLiteral("znizka_generalna")), zapisany.value(QStringLiteral("kn")).toInt(),
        !zapisany.value(QStringLiteral("kod_n")).isNull()));
    ed_.Podmioty->RodzajObiektu = platform::db::kRodzajDzialka;
    ed_.Podmioty->Obiekt = q.value(QStringLiteral("kod")).toInt();
    qp->setParam(QStringLiteral("ro"), 1);
    qp->setParam(QStringLiteral("obiekt"), ed_.Podmioty->Obiekt);
    qp->setParam(QStringLiteral("arch"), 0);
    qp->setParam(QStringLiteral("kz"), KodZmiany);
    // The fees are computed from the holder rows as locked: a share or rate
    // another clerk saved meanwhile counts (the lock waits for that save).
    ZablokujPodmiotyDzialki(*qp, ed_.Podmioty->Obiekt);
    qp->close();
    qp->open();
    ui::WaitCursor klepsydra;
    for (qp->first(); !qp->eof(); qp->next()) {
        regula_wartosci::WierszPodmiotu w;
        w.oplaty = qp->value(QStringLiteral("oplaty")).toInt() == 1;
        w.wyliczana = qp->value(QStringLiteral("wyliczana")).toInt() == 1;
        w.wartosc = liczba(qp->value(QStringLiteral("wartosc")));
        if (!regula_wartosci::OplataZWartosci(w))
            continue;
        if (!qp->isEditing())
            qp->edit();
        const Decimal oplata = ed_.Podmioty->OplataRoczna(Decimal());
        oplaty_.push_back({qp->value(QStringLiteral("kod")).toInt(), 0, oplata, -1});
        qp->cancel();
    }
    ZapiszOplaty(KodZmiany, ed_.Podmioty->Obiekt);
}

