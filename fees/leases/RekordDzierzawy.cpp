/*
 * Checks and converts one lease row typed on the dialog. SprawdzWpisane checks that each typed
 * text is a number within the bound of its M_DZIERZAWA column. DaneCzynszuWiersza parses the texts
 * into rent inputs and drops any number past its bound. SprawdzWiersz runs SprawdzWpisane, then
 * the above-zero checks, then the inputs a computed or typed row requires, then the area against
 * the parcel's, and stops at the first failure. RekordWiersza builds the values the save writes
 * and recomputes the rent for a computed row.
 */
#include "fees/leases/RekordDzierzawy.h"

#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "fees/leases/KwotyDzierzawy.h"
#include "platform/db/Query.h"
#include "platform/db/ValueBounds.h"

#include <QRegularExpression>
#include <algorithm>

namespace fees {

namespace {

using platform::db::boundOfColumn;

// Blanks around the text are ignored; anything toInt rejects, including a value outside int range,
// gives none.
std::optional<int> Calkowita(const QString &tekst)
{
    bool ok = false;
    const int n = tekst.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

bool Pusty(const QString &tekst) { return tekst.trimmed().isEmpty(); }

// Digits only, with a sign, blanks between groups and one decimal comma or
// point: a number, though maybe longer than any number can be.
bool ZapisLiczby(const QString &tekst, bool calkowita)
{
    // The first pattern allows blanks between digit groups and one comma or point, so "1 250,5"
    // matches; the second allows only a sign and digits.
    static const QRegularExpression liczba(QStringLiteral("^\\s*[+-]?\\d[\\d ]*([.,]\\d*)?\\s*$"));
    static const QRegularExpression calkowitaLiczba(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    // Used only after parsing has failed. A match then means the text is written as a number but
    // could not be read as one, so the bound message is shown instead of "not a number".
    return (calkowita ? calkowitaLiczba : liczba).match(tekst).hasMatch();
}

// The bound of a column of M_DZIERZAWA.
const platform::db::ValueBound &Granica(const char *kolumna)
{
    return *boundOfColumn(QStringLiteral("m_dzierzawa"), QString::fromLatin1(kolumna));
}

// The period kind the number of periods counts in (0..3), -1 unknown.
int OkresWpisany(const WejscieDzierzawy &w) { return w.wyliczana ? w.okresStawki : w.okresWlasny; }

// Negative counts pass this check; SprawdzDodatnie rejects them later.
bool OkresWGranicach(int okres, int rodzaj) { return okres <= platform::db::longestLeasePeriod(rodzaj); }

} // namespace

// Numbers typed that are none, or past what the register holds: the field's
// own message.
OdmowaWiersza SprawdzWpisane(const WejscieDzierzawy &w)
{
    // Each field is checked for "not a number" first and then for its bound. The fields go area,
    // then period, then fee, and the first failure is returned.
    const auto powierzchnia = Decimal::fromUserText(w.powierzchnia);
    if (!Pusty(w.powierzchnia) && !powierzchnia && !ZapisLiczby(w.powierzchnia, false))
        return {OdmowaWiersza::Powierzchnia,
                QStringLiteral("Powierzchnia dzierżawiona \"%1\" nie jest poprawną liczbą.").arg(w.powierzchnia)};
    if (!Pusty(w.powierzchnia) && (!powierzchnia || *powierzchnia > Granica("powierzchnia").highest()))
        return {OdmowaWiersza::Powierzchnia, Granica("powierzchnia").message()};
    const auto okres = Calkowita(w.okres);
    if (!Pusty(w.okres) && !okres && !ZapisLiczby(w.okres, true))
        return {OdmowaWiersza::Okres,
                QStringLiteral("Okres dzierżawy \"%1\" nie jest poprawną liczbą całkowitą.").arg(w.okres)};
    if (!Pusty(w.okres) && (!okres || !OkresWGranicach(*okres, OkresWpisany(w))))
        return {OdmowaWiersza::Okres, platform::db::leasePeriodMessage(OkresWpisany(w))};
    // A computed row's fee is not typed, and an empty fee is left for SprawdzWiersz to require.
    if (w.wyliczana || Pusty(w.oplata))
        return {};
    const auto oplata = Decimal::fromUserText(w.oplata);
    if (!oplata && !ZapisLiczby(w.oplata, false))
        return {OdmowaWiersza::Oplata, QStringLiteral("Opłata \"%1\" nie jest poprawną kwotą.").arg(w.oplata)};
    if (!oplata || *oplata > Granica("oplata").highest())
        return {OdmowaWiersza::Oplata, Granica("oplata").message()};
    return {};
}

namespace {

// Numbers typed that are not above zero: a lease of no area, no time or no
// rent is none, and a negative one would store a negative rent.
OdmowaWiersza SprawdzDodatnie(const DaneCzynszu &d)
{
    // A missing value passes this check; SprawdzWiersz decides whether it is required. The fee is
    // skipped for a computed row because it is computed.
    if (d.powierzchnia && *d.powierzchnia <= Decimal())
        return {OdmowaWiersza::Powierzchnia, QStringLiteral("Powierzchnia dzierżawiona musi być większa od zera.")};
    if (d.okres && *d.okres <= 0)
        return {OdmowaWiersza::Okres, QStringLiteral("Okres dzierżawy musi być większy od zera.")};
    if (!d.wyliczana && d.oplata && *d.oplata <= Decimal())
        return {OdmowaWiersza::Oplata, QStringLiteral("Opłata musi być większa od zera.")};
    return {};
}

// The leased area against the parcel's, in the unit of abbreviation skrot.
OdmowaWiersza SprawdzPowierzchnieDzialki(const Decimal &powierzchnia, const QString &skrot, int kodDzialki)
{
    platform::db::Query q(dmRolvana->ADO);
    q.setSql(QStringLiteral("select pow, dokl from M_Dzialka where kod = :kod"));
    q.setParam(QStringLiteral("kod"), kodDzialki);
    q.open();
    // When the parcel is not found, no parcel area and a precision of 0 are passed to
    // SprawdzPowierzchnie.
    const QString blad =
        SprawdzPowierzchnie(powierzchnia, q.isEmpty() ? std::nullopt : Liczba(q.value(QStringLiteral("pow"))),
                            q.isEmpty() ? 0 : q.value(QStringLiteral("dokl")).toInt(), skrot);
    if (blad.isEmpty())
        return {};
    return {OdmowaWiersza::Powierzchnia, blad};
}

} // namespace

DaneCzynszu DaneCzynszuWiersza(const WejscieDzierzawy &w)
{
    DaneCzynszu d;
    d.wyliczana = w.wyliczana;
    // A number past its bound is none: nothing is computed from it (a
    // split into years of a period of millions of years would never end).
    d.okres = Calkowita(w.okres);
    // The period's bound depends on its kind: the rate's kind for a computed row, the row's own
    // kind otherwise.
    if (d.okres && !OkresWGranicach(*d.okres, OkresWpisany(w)))
        d.okres.reset();
    d.powierzchnia = Decimal::fromUserText(w.powierzchnia);
    if (d.powierzchnia && *d.powierzchnia > Granica("powierzchnia").highest())
        d.powierzchnia.reset();
    d.oplata = Decimal::fromUserText(w.oplata);
    if (d.oplata && *d.oplata > Granica("oplata").highest())
        d.oplata.reset();
    d.stawka = w.stawka;
    // A kind of -1 (none chosen) becomes 0 for the computation.
    d.rodzajOkresu = std::max(w.wyliczana ? w.okresStawki : w.okresWlasny, 0);
    d.procentVAT = w.procentVAT;
    d.oplataOd = w.oplataOd;
    return d;
}

OdmowaWiersza SprawdzWiersz(const WejscieDzierzawy &w, int kodDzialki)
{
    // SprawdzWpisane runs first because DaneCzynszuWiersza silently drops numbers that do not
    // parse or are past their bound, and the later checks would only report them as missing.
    if (OdmowaWiersza o = SprawdzWpisane(w); o.pole != OdmowaWiersza::Brak)
        return o;
    const DaneCzynszu d = DaneCzynszuWiersza(w);
    if (OdmowaWiersza o = SprawdzDodatnie(d); o.pole != OdmowaWiersza::Brak)
        return o;
    QString skrot;
    if (d.wyliczana) {
        if (!d.powierzchnia)
            return {OdmowaWiersza::Powierzchnia, QStringLiteral("Podaj powierzchnie dzierżawioną!")};
        if (!d.okres)
            return {OdmowaWiersza::Okres, QStringLiteral("Podaj okres dzierżawy!")};
        if (w.kodStawki.isNull())
            return {OdmowaWiersza::Stawka, QStringLiteral("Określ rodzaj stawki!")};
        // A rate of zero gives no rent.
        const WynikCzynszu wynik = PrzeliczCzynsz(d);
        // zaDuza marks a computed fee too large for the fee column; the message is attached to the
        // area field.
        if (wynik.zaDuza)
            return {OdmowaWiersza::Powierzchnia,
                    QStringLiteral("Opłata wyliczona jest za duża. ") + Granica("oplata").message()};
        if (wynik.oplataWyliczona <= Decimal())
            return {OdmowaWiersza::Stawka, QStringLiteral("Opłata wyliczona musi być większa od zera.")};
        skrot = w.skrotStawki;
    } else {
        if (!d.oplata)
            return {OdmowaWiersza::Oplata, QStringLiteral("Podaj wysokość opłaty!")};
        // When the own period and unit groups exist, a typed fee needs a unit.
        if (w.grupyWlasne && !w.jednostkaWlasna)
            return {OdmowaWiersza::JednostkaWlasna, QStringLiteral("Określ stawkę od!")};
        if (w.jednostkaWlasna)
            skrot = w.skrotWlasny;
    }
    // The parcel is checked only when an area is given and a unit abbreviation is known. That is
    // the rate's unit for a computed row, and the own unit for a typed fee that has one.
    if (d.powierzchnia && !skrot.isEmpty())
        return SprawdzPowierzchnieDzialki(*d.powierzchnia, skrot, kodDzialki);
    return {};
}

TDzierzawaRec RekordWiersza(const WejscieDzierzawy &w, int kod, int kodDzialki, int kodOsoby)
{
    TDzierzawaRec r;
    const DaneCzynszu d = DaneCzynszuWiersza(w);
    r.kod = kod;
    r.wyliczana = d.wyliczana;
    r.okres_dzierzawy = d.okres ? QVariant(*d.okres) : QVariant();
    r.powierzchnia = d.powierzchnia ? QVariant(d.powierzchnia->toString()) : QVariant();
    if (d.wyliczana) {
        // A computed row's stored fee is recomputed here, not taken from the edit.
        r.oplata = PrzeliczCzynsz(d).oplataWyliczona.toString();
        r.kod_stawki = w.kodStawki;
    } else {
        r.oplata = d.oplata ? QVariant(d.oplata->toString()) : QVariant();
        // The stored kind is the index plus one: kinds 0..3 become 1..4, and none (-1) becomes 1.
        r.rodzaj_okresu = std::max(w.okresWlasny, 0) + 1;
        if (w.jednostkaWlasna)
            r.kod_jednostki = *w.jednostkaWlasna;
    }
    r.uwagi = w.uwagi.isEmpty() ? QVariant() : QVariant(w.uwagi);
    // Stored as midnight of the start day.
    r.oplata_od = QDateTime(w.oplataOd, QTime(0, 0));
    r.kod_dzialka = kodDzialki;
    r.kod_osoba = kodOsoby;
    // Every record built here has status false.
    r.status = false;
    r.kod_stawki_vat = w.kodStawkiVAT;
    return r;
}

} // namespace fees
