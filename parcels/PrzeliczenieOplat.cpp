/*
 * Recomputes the yearly fees of one parcel's holders after its value changes, and locks those
 * holder rows first. ZablokujPodmiotyDzialki takes the row locks and reports whether the open
 * holder list still matches them. PrzeliczDzialke then walks that list and computes each row's old
 * and new fee through ListaPodmiotow. It applies the value rule to decide whether an instalment
 * question is due, and notes each fee through ZapiszOplate. ZapiszNoweOplaty sends all noted fees
 * in one update and deletes the instalments of holders written without them. Across calls of one
 * save, odpowiedz_ and niePytaj_ carry the clerk's last answer, and Decyzje carries the question
 * phase's answers into the write phase.
 */
#include "parcels/PrzeliczenieOplat.h"

#include "parcels/ListaPodmiotow.h"
#include "parcels/OknoRatDzialki.h"
#include "parcels/RegulaWartosci.h"
#include "parcels/PomocZapytan.h"
#include "fees/rules/OplataZapisywana.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Connection.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalResult.h"

#include <algorithm>

using platform::db::DatasetState;
using platform::db::DbError;
using platform::db::Decimal;
using platform::db::Query;
namespace ui = platform::ui;

using pomoc::liczba;

// Every path that rewrites the fees of a parcel's holders comes here first,
// inside its transaction: the rows are held until the commit, and a list
// read after this sees what another clerk committed meanwhile.
bool ZablokujPodmiotyDzialki(Query &qp, int kodDzialki)
{
    // The lock is taken before any of the early returns below, so the rows stay locked even when
    // the list must be read again; w_liscie repeats the list's own kz/arch filter with the list's
    // parameters, so only rows the list could show are compared.
    Query blokada(qp.connection());
    blokada.setSql(QStringLiteral("select kod, xmin::text as wersja, (kz is null or kz = :kz or :arch = 1) as w_liscie\n"
                                  "from M_PODMIOT where obiekt = :obiekt and rodzaj_obiekt = public.rodzaj_dzialka() order by kod for update"));
    blokada.setParam(QStringLiteral("obiekt"), kodDzialki);
    blokada.setParam(QStringLiteral("kz"), qp.param(QStringLiteral("kz")).toInt());
    blokada.setParam(QStringLiteral("arch"), qp.param(QStringLiteral("arch")).toInt());
    blokada.open();
    // A list of another parcel or cut down by a holder's name is read again.
    if (!qp.isActive() || qp.param(QStringLiteral("ro")).toInt() != 1
        || qp.param(QStringLiteral("obiekt")).toInt() != kodDzialki
        || !qp.param(QStringLiteral("nazwa")).toString().isEmpty())
        return false;
    const int kod = qp.fieldIndex(QStringLiteral("kod")), wersja = qp.fieldIndex(QStringLiteral("wersja")),
              skad = qp.fieldIndex(QStringLiteral("skad"));
    // Without the key, version or source column no comparison can be made, so the list counts as
    // out of date.
    if (kod < 0 || wersja < 0 || skad < 0)
        return false;
    std::vector<zapis_dzialki::WersjaWiersza> lista, zablokowane;
    // A non-zero skad marks the row as historia, and ListaAktualna then rejects the whole list.
    for (int w = 0; w < qp.recordCount(); ++w)
        lista.push_back({qp.valueAt(w, kod).toInt(), qp.valueAt(w, wersja).toString(),
                         qp.valueAt(w, skad).toInt() != 0, true});
    for (blokada.first(); !blokada.eof(); blokada.next())
        zablokowane.push_back({blokada.value(QStringLiteral("kod")).toInt(),
                               blokada.value(QStringLiteral("wersja")).toString(), false,
                               blokada.field(QStringLiteral("w_liscie")).toBool()});
    // Example: the list holds kod 5 at version "100"; the lock finds kod 5 at "100" and also kod 7
    // inside the list's filter, so the two maps differ and false sends the caller to read the list
    // again.
    return zapis_dzialki::ListaAktualna(lista, zablokowane);
}

bool KodNaLiscie(int kod, const QStringList &lista)
{
    for (const QString &linia : lista) {
        bool ok = false;
        // ok is tested because a line that is no number gives 0 and must not match kod 0; trimming
        // lets " 12 " match 12.
        if (linia.trimmed().toInt(&ok) == kod && ok)
            return true;
    }
    return false;
}

QStringList WczytajRodzajeWieczyste(platform::db::Connection *polaczenie)
{
    QStringList kody;
    Query q(polaczenie);
    // The descriptions are upper case in the dictionary.
    q.setSql(QStringLiteral("select kod from M_slownik\nwhere opis ilike %1 and typ = 6\norder by kod")
                 .arg(platform::db::quote(QStringLiteral("%Wieczyst%"))));
    q.open();
    for (q.first(); !q.eof(); q.next())
        kody << q.value(QStringLiteral("kod")).toString();
    return kody;
}

// odpowiedz_ starts as mrCancel, so a row that reaches the answer test before any dialog has
// answered abandons the save.
PrzeliczenieOplat::PrzeliczenieOplat(platform::db::Connection *polaczenie, ListaPodmiotow &lista,
                                     OknoRatDzialki *okno)
    : polaczenie_(polaczenie), lista_(lista), okno_(okno), odpowiedz_(ui::mrCancel)
{
}

void PrzeliczenieOplat::PrzeliczDzialke(int kodDzialki, const Decimal &staraWartosc)
{
    // Reset first, so OplatyZapisane and oplaty_ describe only this call; an inactive list returns
    // with nothing noted or written.
    OplatyZapisane = false;
    oplaty_.clear();
    Query *qp = lista_.QP;
    if (!qp || !qp->isActive())
        return;
    // If Porzuc is unset or returns, Abort is thrown anyway, so no caller of porzuc goes on past
    // it.
    const auto porzuc = [this] {
        if (Porzuc)
            Porzuc();
        throw platform::Abort();
    };
    // Only the question phase starts a fresh map; the write phase reads the answers that phase
    // left.
    if (TrybPrzeliczenia == Tryb::Pytania)
        Decyzje.clear();
    // Set before the loop as well, so the list carries the new discount even when no row is
    // computed.
    if (ZnizkaNowa)
        lista_.UstawZnizkeGeneralna(*ZnizkaNowa);
    // Counts rows in the write phase that used an answer the clerk gave; checked against the asked
    // decisions after the loop.
    long odpowiedziUzyte = 0;
    for (qp->first(); !qp->eof(); qp->next()) {
        regula_wartosci::WierszPodmiotu w;
        w.wNieruchomosci = WNieruchomosci;
        w.oplaty = qp->value(QStringLiteral("oplaty")).toInt() == 1;
        w.wyliczana = qp->value(QStringLiteral("wyliczana")).toInt() == 1;
        w.wartosc = liczba(qp->value(QStringLiteral("wartosc")));
        w.edytowany = qp->isEditing();
        // Rows whose fee does not follow the value are left as they are and noted nowhere, neither
        // in oplaty_ nor in Decyzje.
        if (!regula_wartosci::OplataZWartosci(w))
            continue;
        // The old fee from the value before the edit, the new one from the
        // list's value; the amounts of VAT and discount of each.
        qp->edit();
        if (ZnizkaStara)
            lista_.UstawZnizkeGeneralna(*ZnizkaStara);
        // The old fee comes from staraWartosc under the old discount when one was given; the VAT
        // and discount amounts are read right after each computation, so each pair belongs to its
        // own fee.
        const Decimal stara = lista_.OplataRoczna(staraWartosc);
        PytanieORaty p;
        p.StaryVAT = liczba(qp->value(QStringLiteral("cKwotaVAT")));
        p.StaraBonifikata = liczba(qp->value(QStringLiteral("cKwotaBonifikaty")));
        if (ZnizkaNowa)
            lista_.UstawZnizkeGeneralna(*ZnizkaNowa);
        // Taken to the grosz: the fee stored, tested for doubling and split
        // into instalments is the one the clerk is shown.
        const Decimal nowaOplata = lista_.OplataRoczna(Decimal()).rounded(fees::MiejscaKwoty);
        p.NowyVAT = liczba(qp->value(QStringLiteral("cKwotaVAT")));
        p.NowaBonifikata = liczba(qp->value(QStringLiteral("cKwotaBonifikaty")));
        const int kodp = qp->value(QStringLiteral("kod")).toInt();
        const int osoba = qp->value(QStringLiteral("osoba")).toInt();
        const QString nazwa = qp->value(QStringLiteral("nazwa_osoby")).toString();
        const QString nazwaWiersza = qp->value(QStringLiteral("NAZWA")).toString();
        const int kch = qp->value(QStringLiteral("kch")).toInt();
        // The edit ends only after every field needed below has been read from the row.
        qp->cancel();

        // Strictly more than twice a positive old fee, and only for a perpetual-usufruct kind: old
        // 1000.00, new 2000.01 asks; new 2000.00 does not.
        const bool pytac = regula_wartosci::PytacORaty(nowaOplata, stara, KodNaLiscie(kch, RodzajeWieczyste));
        if (TrybPrzeliczenia == Tryb::Zapis) {
            const auto d = Decyzje.find(kodp);
            const zapis_dzialki::Decyzja *decyzja = d == Decyzje.end() ? nullptr : &d->second;
            // Refused when a row asked about earlier is no longer asked about, when a row asked
            // about now was not asked about earlier, or when the fee differs from the one the
            // clerk answered.
            if (zapis_dzialki::SprawdzPonownie(decyzja, nowaOplata, pytac) == zapis_dzialki::Ponownie::Odmow)
                throw DbError(platform::db::rowChangedMessage());
            // Written without instalments, so ZapiszNoweOplaty also deletes this holder's
            // instalments from the fee year on.
            if (!pytac) {
                ZapiszOplate(nowaOplata, false, kodp, osoba);
                continue;
            }
            ++odpowiedziUzyte;
            // Here the noted answer and its own dialog decide, not odpowiedz_; any answer other
            // than yes or no writes nothing for the row.
            if (decyzja->odpowiedz == ui::mrYes || decyzja->odpowiedz == ui::mrYesToAll) {
                // The instalments may have been stored meanwhile: asked again here.
                if (decyzja->okno->GetMaxRataZaRok() >= RokOplaty) {
                    if (OstrzezenieORatach)
                        OstrzezenieORatach(nazwaWiersza);
                    porzuc();
                }
                ZapiszOplate(nowaOplata, true, kodp, osoba);
                // The instalments are stored now, before the fee rows, which are written together
                // at the end.
                if (!decyzja->okno->SaveRaty())
                    porzuc();
            } else if (decyzja->odpowiedz == ui::mrNo && NiePrzeliczajZapisujeNowa) {
                // With NiePrzeliczajZapisujeNowa false, "no" leaves the holder's fee as it was.
                ZapiszOplate(nowaOplata, false, kodp, osoba);
            }
            continue;
        }
        if (!pytac) {
            if (TrybPrzeliczenia == Tryb::Pytania) {
                // pytany false, so the write phase must again find no question due for this row.
                Decyzje[kodp] = {nowaOplata, false, 0, {}};
                continue;
            }
            if (Postep)
                Postep(QStringLiteral("Aktualizacja opłat dla %1...").arg(nazwa));
            ZapiszOplate(nowaOplata, false, kodp, osoba);
            continue;
        }
        // Asking only, each holder's instalments stay in a dialog of their
        // own until the write stores them.
        std::shared_ptr<OknoRatDzialki> okno(okno_, [](OknoRatDzialki *) {});
        if (TrybPrzeliczenia == Tryb::Pytania && NoweOkno)
            okno = NoweOkno();
        // A question with no dialog to put it in cannot be answered, so the save stops.
        if (!okno) {
            ui::messageBox(QStringLiteral("Brak okna opłat ratalnych: opłaty nie zostaną zmienione."),
                           QStringLiteral("Uwaga"), ui::Icon::Warning);
            porzuc();
        }
        p.KodOsoby = osoba;
        p.KodDzialki = kodDzialki;
        p.KodPodmiotu = kodp;
        p.RokOplaty = RokOplaty;
        p.RatyWyliczane = w.wyliczana;
        okno->Ustaw(p);
        okno->CalcRaty(nowaOplata, stara);
        okno->SetPytanie(
            QStringLiteral("Nowa wysokość opłaty rocznej %1 przewyższa dwukrotność dotychczasowej "
                           "opłaty rocznej %2. Opłaty dla %3\n\rzostaną rozłożone na poniższe raty.\n\r"
                           "Opłatę można aktualizować nie częściej niż raz na trzy lata w przypadku "
                           "rozłożenia opłaty na raty.\n\rCzy chcesz kontynuować?")
                .arg(okno->NowaOplataBrutto(), okno->StaraOplataBrutto(), nazwa));
        if (Postep)
            Postep(QStringLiteral("%1 dla %2...").arg(QStringLiteral("Aktualizacja opłat"), nazwa));
        // Once the dialog reports NiePytaj, later rows, including those of later parcels of the
        // same save, take odpowiedz_ without a dialog being shown.
        if (!niePytaj_ && !okno->NiePytaj()) {
            odpowiedz_ = okno->Pokaz();
            niePytaj_ = okno->NiePytaj();
        }
        if (odpowiedz_ == ui::mrYes || odpowiedz_ == ui::mrYesToAll) {
            // Checked before anything is noted or written for the row, so an existing instalment
            // plan reaching the fee year abandons the save.
            if (okno->GetMaxRataZaRok() >= RokOplaty) {
                if (OstrzezenieORatach)
                    OstrzezenieORatach(nazwaWiersza);
                porzuc();
            }
            // The dialog travels in the decision, and the write phase stores its instalments.
            if (TrybPrzeliczenia == Tryb::Pytania) {
                Decyzje[kodp] = {nowaOplata, true, odpowiedz_, okno};
                continue;
            }
            ZapiszOplate(nowaOplata, true, kodp, osoba);
            if (!okno->SaveRaty())
                porzuc();
        } else if (odpowiedz_ == ui::mrNo) {
            // "No" is noted with pytany true, so the write phase still demands the same question
            // for the same fee.
            if (TrybPrzeliczenia == Tryb::Pytania)
                Decyzje[kodp] = {nowaOplata, true, odpowiedz_, okno};
            else if (NiePrzeliczajZapisujeNowa)
                ZapiszOplate(nowaOplata, false, kodp, osoba);
        } else {
            // Any answer other than yes, yes to all or no, cancel included, abandons the save.
            porzuc();
        }
    }
    if (TrybPrzeliczenia == Tryb::Zapis) {
        // An answer given to a row that is gone or no longer computed.
        const auto pytane = std::count_if(Decyzje.begin(), Decyzje.end(),
                                          [](const auto &d) { return d.second.pytany; });
        // Example: three rows were asked earlier, but one row now has its own value and is
        // skipped; only two answers are used, so the save is refused.
        if (pytane != odpowiedziUzyte)
            throw DbError(platform::db::rowChangedMessage());
    }
    // In the question phase nothing is ever noted, so this returns at once without a statement.
    ZapiszNoweOplaty(polaczenie_, oplaty_, KodZmiany, kodDzialki, RokOplaty);
}

void PrzeliczenieOplat::ZapiszOplate(const Decimal &oplata, bool zRatami, int kodp, int osoba)
{
    // ZapiszOplate gives raty only 0 or 1, never -1.
    oplaty_.push_back({kodp, osoba, oplata, zRatami ? 1 : 0});
    OplatyZapisane = true;
}

void ZapiszNoweOplaty(platform::db::Connection *polaczenie, std::vector<NowaOplata> &oplaty, int zmiana,
                      int kodDzialki, int rokOplaty)
{
    // An empty list sends no statement.
    if (oplaty.empty())
        return;
    // One statement for the fees and one for the instalments, whatever the
    // number of holders: arrays of numbers bound as parameters.
    QStringList kody, kwoty, raty, osobyBezRat, kodyBezRat;
    // The lists are built in step, so unnest pairs them by position. Example: holder 11 at 1500.00
    // with instalments and holder 12 at 800.00 without give {11,12}, {1500.00,800.00} and {1,0},
    // and only holder 12 goes to the delete.
    for (const NowaOplata &o : oplaty) {
        kody << QString::number(o.kodp);
        kwoty << o.oplata.toString();
        // A -1 is sent as NULL, and coalesce then keeps the row's raty.
        raty << (o.raty < 0 ? QStringLiteral("NULL") : QString::number(o.raty));
        if (o.raty == 0) {
            osobyBezRat << QString::number(o.osoba);
            kodyBezRat << QString::number(o.kodp);
        }
    }
    // Builds a PostgreSQL array literal such as {11,12} that the casts in the statement read.
    const auto tablica = [](const QStringList &l) { return QStringLiteral("{%1}").arg(l.join(u',')); };
    Query u(polaczenie);
    u.setSql(QStringLiteral(
        "update M_PODMIOT p set oplata = v.oplata, raty = coalesce(v.raty, p.raty), kz2 = coalesce(:kz2, p.kz2)\n"
        "from unnest(cast(:kody as integer[]), cast(:oplaty as numeric[]), cast(:raty as smallint[])) "
        "v(kod, oplata, raty) where p.kod = v.kod"));
    // A null kz2 leaves each row's own kz2 through coalesce.
    u.setParam(QStringLiteral("kz2"), zmiana >= 1 ? QVariant(zmiana) : QVariant(QMetaType(QMetaType::Int)));
    u.setParam(QStringLiteral("kody"), tablica(kody));
    u.setParam(QStringLiteral("oplaty"), tablica(kwoty));
    u.setParam(QStringLiteral("raty"), tablica(raty));
    u.execSql();
    if (!kodyBezRat.isEmpty()) {
        // Written without instalments: the holder's instalments from the fee year on go.
        if (rokOplaty <= 0)
            throw platform::Abort();
        Query d(polaczenie);
        d.setSql(QStringLiteral("select M_DeleteRaty(v.osoba, :kodd, :rok, v.kod) from "
                                "unnest(cast(:osoby as integer[]), cast(:kody as integer[])) v(osoba, kod)"));
        d.setParam(QStringLiteral("kodd"), kodDzialki);
        d.setParam(QStringLiteral("rok"), QString::number(rokOplaty));
        d.setParam(QStringLiteral("osoby"), tablica(osobyBezRat));
        d.setParam(QStringLiteral("kody"), tablica(kodyBezRat));
        // Opened rather than executed, because M_DeleteRaty is called from a select.
        d.open();
    }
    // Cleared so that a later call does not write the same fees again.
    oplaty.clear();
}
