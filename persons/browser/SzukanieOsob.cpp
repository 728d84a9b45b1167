/*
 * Runs the person search without widgets. SzukajOsob checks the holding dates first. Only then, in
 * one transaction, it clears the selection key's rows from T_WYBOR and calls each stored procedure
 * whose criteria are given, all under the same @kop. The helpers decide what counts as given:
 * podane looks at the raw text of a page, WladaniePodane at the trimmed kinds and the parsed
 * dates. SprawdzDatyPrawa turns the four dates into ISO text or reports the first error.
 */
#include "persons/browser/SzukanieOsob.h"

#include "parcels/filter/ParcelFilter.h"
#include "platform/db/Command.h"
#include "platform/db/StoredProc.h"
#include "platform/db/TransactionGuard.h"

#include <initializer_list>
#include <utility>

using namespace platform::db;

namespace persons {

namespace {

// True as soon as one text is non-empty; texts are not trimmed, so blanks count.
bool jakikolwiek(std::initializer_list<const QString *> pola)
{
    for (const QString *p : pola)
        if (!p->isEmpty())
            return true;
    return false;
}

void uruchom(Connection *polaczenie, const QString &procedura, int kop,
             std::initializer_list<std::pair<const char *, QVariant>> parametry)
{
    StoredProc sp(polaczenie);
    sp.setProcName(procedura);
    // Every procedure gets the same timeout, and @kop is added after the caller's parameters.
    sp.setStatementTimeout(60000);
    for (const auto &[nazwa, wartosc] : parametry)
        sp.setParameter(QLatin1String(nazwa), wartosc);
    sp.setParameter(QStringLiteral("@kop"), kop);
    sp.execProc();
}

} // namespace

bool KryteriaOsobyFizycznej::podane() const
{
    return jakikolwiek({&nazwisko, &imie, &pesel, &dokument, &miasto, &kodp, &ulica, &nrd, &nrM});
}

bool KryteriaOsobyPrawnej::podane() const
{
    return jakikolwiek({&nazwa, &nip, &regon, &miasto, &ulica, &kodp, &nrd, &nrM});
}

DatyPrawa SprawdzDatyPrawa(const std::array<QString, 4> &daty)
{
    // The message index follows the order of daty: 0 start from, 1 start to, 2 end from, 3 end to.
    static const char *const komunikaty[4] = {
        "Zła data okresu początku prawa OD", "Zła data okresu początku prawa DO",
        "Zła data okresu końca prawa OD", "Zła data okresu końca prawa DO"};
    DatyPrawa wynik;
    for (int i = 0; i < 4; ++i) {
        const parcels::ParsedDate d = parcels::parseMaskDate(daty[size_t(i)]);
        if (!d.valid) {
            wynik.blad = QString::fromUtf8(komunikaty[i]);
            wynik.zlaData = i;
            // On an error the ISO texts read so far are dropped, so a caller never sees a partial
            // set.
            wynik.iso = {};
            return wynik;
        }
        wynik.iso[size_t(i)] = d.iso;
    }
    return wynik;
}

bool WladaniePodane(const KryteriaWladania &w)
{
    if (!w.kch.trimmed().isEmpty() || !w.rodzaj.trimmed().isEmpty())
        return true;
    for (const QString &d : w.daty) {
        const parcels::ParsedDate p = parcels::parseMaskDate(d);
        // A wrong date counts as given, so SzukajOsob reaches the date check and reports it; an
        // empty mask is valid with empty ISO and does not count.
        if (!p.valid || !p.iso.isEmpty())
            return true;
    }
    return false;
}

WynikSzukania SzukajOsob(Connection *polaczenie, const KryteriaOsob &k, int kop)
{
    WynikSzukania wynik;
    const bool wladanie = WladaniePodane(k.wladanie);
    DatyPrawa daty;
    // Dates are checked only when holdings are given; otherwise daty keeps four empty ISO texts
    // and none of them is passed on.
    if (wladanie) {
        daty = SprawdzDatyPrawa(k.wladanie.daty);
        if (!daty.poprawne()) {
            wynik.blad = daty.blad;
            wynik.zlaData = daty.zlaData;
            return wynik;
        }
    }
    // Nothing is written before this point, so a wrong date leaves T_WYBOR as it was.
    TransactionGuard transakcja(polaczenie);
    Command usun(polaczenie);
    // Clearing the key first leaves under kop only the rows of this search; if a later call
    // throws, the delete is not committed either.
    usun.setCommandText(QStringLiteral("delete from T_WYBOR where kop = :kop"));
    usun.setParam(QStringLiteral("kop"), kop);
    usun.execute();
    // Both pages may be given at once; each procedure adds its rows under the same key.
    if (const KryteriaOsobyFizycznej &f = k.fizyczna; f.podane()) {
        wynik.znaleziono = true;
        uruchom(polaczenie, QStringLiteral("M_LISTA_OSOBF"), kop,
                {{"@nazwisko", f.nazwisko}, {"@imie", f.imie}, {"@pesel", f.pesel},
                 {"@dokument", f.dokument}, {"@miasto", f.miasto}, {"@ulica", f.ulica},
                 {"@nrd", f.nrd}, {"@nrM", f.nrM}, {"@kodp", f.kodp}});
    }
    if (const KryteriaOsobyPrawnej &p = k.prawna; p.podane()) {
        wynik.znaleziono = true;
        uruchom(polaczenie, QStringLiteral("M_LISTA_OSOBP"), kop,
                {{"@nazwa", p.nazwa}, {"@nip", p.nip}, {"@regon", p.regon}, {"@miasto", p.miasto},
                 {"@ulica", p.ulica}, {"@nrd", p.nrd}, {"@nrM", p.nrM}, {"@kodp", p.kodp}});
    }
    if (wladanie) {
        wynik.znaleziono = true;
        wynik.wladanie = true;
        uruchom(polaczenie, QStringLiteral("M_LISTA_PODMIOT"), kop,
                {{"@kch", k.wladanie.kch.trimmed()}, {"@rodzaj", k.wladanie.rodzaj.trimmed()},
                 {"@ul", 0}, {"@um", 0}, {"@udzial", QString()},
                 {"@prawo_start_od", daty.iso[0]}, {"@prawo_start_do", daty.iso[1]},
                 {"@prawo_koniec_od", daty.iso[2]}, {"@prawo_koniec_do", daty.iso[3]}});
    }
    // Reached only when every call succeeded; an exception from any of them skips the commit.
    transakcja.commit();
    return wynik;
}

} // namespace persons
