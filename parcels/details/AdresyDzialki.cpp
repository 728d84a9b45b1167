/*
 * Writes the links between a parcel and its addresses. Each public routine first checks that a
 * street is chosen, then runs one attempt through saveTriedTwice. Adding always inserts a new
 * M_ADRES row plus a link. Editing locks the old link, gets the matching address from
 * M_kod_adresu, then retires the old link and reuses or creates a link to that address. Deleting
 * hands the link to reguly_zmian::UsunWiersz. Every attempt commits through its own
 * TransactionGuard, so an attempt that throws commits nothing.
 */
#include "parcels/details/AdresyDzialki.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"

using platform::db::DbError;
using platform::db::Query;

namespace adresy_dzialki {

namespace {

const QString kTabelaLinkow = QStringLiteral("M_DZ_ADR");
const QString kKod = QStringLiteral("kod");

// Blank or all-space text becomes a typed null QString, so an empty house number or postal code is
// stored as NULL rather than "".
QVariant tekstLubNull(const QString &tekst)
{
    const QString t = tekst.trimmed();
    return t.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t);
}

// The null keeps the Int type so the parameter binds as an integer column even when absent.
QVariant liczbaLubNull(int liczba, bool jest)
{
    return jest ? QVariant(liczba) : QVariant(QMetaType(QMetaType::Int));
}

// Runs before any transaction is opened: a null, non-numeric or zero street key fails with the
// message and nothing is written.
void wymagajUlicy(const Adres &adres)
{
    if (adres.ku.isNull() || adres.ku.toInt() <= 0)
        throw DbError(QStringLiteral("Wybierz ulicę adresu (dla adresu bez ulicy: pozycję bez nazwy)."));
}

// One try of DodajAdres: the address insert returns its kod, which becomes the link's ka, and both
// inserts commit together or not at all.
int dodajRaz(platform::db::Connection *polaczenie, int kodDzialki, const Adres &adres, int kodZmiany)
{
    platform::db::TransactionGuard transakcja(polaczenie);
    Query zapis(polaczenie);
    zapis.setSql(QStringLiteral("insert into M_ADRES (ku, nrd, kod_p) values (:ku, :nrd, :kodp) returning kod"));
    zapis.setParam(QStringLiteral("ku"), adres.ku.toInt());
    zapis.setParam(QStringLiteral("nrd"), tekstLubNull(adres.nrd));
    zapis.setParam(QStringLiteral("kodp"), tekstLubNull(adres.kodP));
    zapis.open();
    const int ka = zapis.value(kKod).toInt();

    Query link(polaczenie);
    link.setSql(QStringLiteral("insert into M_DZ_ADR (kd, ka, kz1) values (:kd, :ka, :kz1) returning kod"));
    link.setParam(QStringLiteral("kd"), kodDzialki);
    link.setParam(QStringLiteral("ka"), ka);
    // Outside a change (kodZmiany 0 or less) the link's kz1 is NULL here, unlike zmienRaz, which
    // writes -1.
    link.setParam(QStringLiteral("kz1"), liczbaLubNull(kodZmiany, kodZmiany > 0));
    link.open();
    const int kodLinku = link.value(kKod).toInt();
    transakcja.commit();
    return kodLinku;
}

// One try of ZmienAdres; returns the parcel's link key after the edit, which may differ from
// kodLinku.
int zmienRaz(platform::db::Connection *polaczenie, int kodLinku, const Adres &adres, int kodZmiany)
{
    // Writes outside a change carry -1, telling them from rows that predate
    // the register of changes.
    const int c = kodZmiany > 0 ? kodZmiany : -1;
    // Everything below, lookups included, runs in one transaction so the locked old link cannot
    // change under the edit.
    platform::db::TransactionGuard transakcja(polaczenie);

    Query stary(polaczenie);
    // The row lock holds the old link until commit; no row means another session removed it,
    // reported as a changed row.
    stary.setSql(QStringLiteral("select kd, ka, kz from M_DZ_ADR where kod = :kod for update"));
    stary.setParam(kKod, kodLinku);
    stary.open();
    if (stary.isEmpty())
        throw DbError(platform::db::rowChangedMessage());
    const int kd = stary.value(QStringLiteral("kd")).toInt();
    const int kaStary = stary.value(QStringLiteral("ka")).toInt();
    // A link that carries kz was closed by a change; it is refused before any address is looked
    // up.
    if (!stary.value(QStringLiteral("kz")).isNull())
        throw DbError(QStringLiteral("Adres usunięty z działki nie może być zmieniany. "
                                     "Usuń go ponownie, aby go przywrócić, i dopiero wtedy zmień."));

    Query szukaj(polaczenie);
    // The stored function is passed the same NULL-for-blank values as an insert would be, so an
    // edit that only trims spaces finds the same address.
    szukaj.setSql(QStringLiteral("select return_value from M_kod_adresu(:ku, :nrd, :kodp, :kz1)"));
    szukaj.setParam(QStringLiteral("ku"), adres.ku.toInt());
    szukaj.setParam(QStringLiteral("nrd"), tekstLubNull(adres.nrd));
    szukaj.setParam(QStringLiteral("kodp"), tekstLubNull(adres.kodP));
    szukaj.setParam(QStringLiteral("kz1"), c);
    szukaj.open();
    const int ka = szukaj.value(QStringLiteral("return_value")).toInt();
    // Same address as before: nothing is written, and the untouched link is committed and
    // returned.
    if (ka == kaStary) {
        transakcja.commit();
        return kodLinku;
    }

    // The old link is retired first with the open change's key (0 outside a change), so it is
    // already closed or gone when the search below runs.
    reguly_zmian::UsunWiersz(polaczenie, kTabelaLinkow, kKod, kodLinku, kodZmiany, reguly_zmian::PozaZmiana::Usun);

    // The parcel may be linked to that address already: a current link is
    // kept, one the open change closed is current again.
    Query jest(polaczenie);
    // Ordering by kz with nulls first prefers a current link over a closed one, and the lower kod
    // breaks ties. The visibility condition reads :kz, bound here to the open change.
    jest.setSql(QStringLiteral("select kod, kz from M_DZ_ADR where kd = :kd and ka = :ka and %1 "
                               "order by kz nulls first, kod limit 1")
                    .arg(reguly_zmian::WarunekWidocznosci()));
    jest.setParam(QStringLiteral("kd"), kd);
    jest.setParam(QStringLiteral("ka"), ka);
    jest.setParam(QStringLiteral("kz"), kodZmiany);
    jest.open();
    int wynik = 0;
    if (!jest.isEmpty()) {
        wynik = jest.value(kKod).toInt();
        // The link found was closed by the open change; passing it to UsunWiersz again reopens it,
        // and its kod becomes the result.
        if (!jest.value(QStringLiteral("kz")).isNull())
            reguly_zmian::UsunWiersz(polaczenie, kTabelaLinkow, kKod, wynik, kodZmiany,
                                     reguly_zmian::PozaZmiana::Usun);
    } else {
        Query link(polaczenie);
        link.setSql(QStringLiteral("insert into M_DZ_ADR (kd, ka, kz1) values (:kd, :ka, :kz1) returning kod"));
        link.setParam(QStringLiteral("kd"), kd);
        link.setParam(QStringLiteral("ka"), ka);
        // A new link takes c, so outside a change it carries -1.
        link.setParam(QStringLiteral("kz1"), c);
        link.open();
        wynik = link.value(kKod).toInt();
    }
    transakcja.commit();
    return wynik;
}

} // namespace

// A save that another one got in the way of (a deadlock, the street's
// address lock out of its order) is tried once more.
int DodajAdres(platform::db::Connection *polaczenie, int kodDzialki, const Adres &adres, int kodZmiany)
{
    // The street check sits outside the retry, so a missing street fails once without any
    // transaction.
    wymagajUlicy(adres);
    return platform::db::saveTriedTwice(polaczenie,
                                        [&] { return dodajRaz(polaczenie, kodDzialki, adres, kodZmiany); });
}

int ZmienAdres(platform::db::Connection *polaczenie, int kodLinku, const Adres &adres, int kodZmiany)
{
    wymagajUlicy(adres);
    return platform::db::saveTriedTwice(polaczenie,
                                        [&] { return zmienRaz(polaczenie, kodLinku, adres, kodZmiany); });
}

// No street check and no retry wrapper: the caller receives UsunWiersz's result directly, and the
// M_ADRES row is not touched.
reguly_zmian::Czynnosc UsunAdres(platform::db::Connection *polaczenie, int kodLinku, int kodZmiany)
{
    return reguly_zmian::UsunWiersz(polaczenie, kTabelaLinkow, kKod, kodLinku, kodZmiany,
                                    reguly_zmian::PozaZmiana::Usun);
}

QString OpisAdresu(const QString &nrd, const QString &ulica, const QString &miasto, const QString &kodP)
{
    // The number, street and place are trimmed; the postal code is not. Empty parts still leave
    // their separating space, e.g. an empty house number gives a leading space.
    return nrd.trimmed() + u' ' + ulica.trimmed() + u' ' + miasto.trimmed() + u' ' + kodP;
}

} // namespace adresy_dzialki
