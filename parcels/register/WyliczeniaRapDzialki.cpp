/*
 * Pure helpers for the parcel register printout that turn query values into decimals and printout
 * texts. Udzialy applies Czesc to each of the three shares with the same area, decimals and value.
 * The same 1e-7 threshold decides both whether a share yields an area and value and whether its
 * text is printed.
 */
#include "parcels/register/WyliczeniaRapDzialki.h"

#include "app/TextFormatting.h"

namespace rap_dzialki {

namespace {
// The threshold is parsed once, on first use, as a function-local static. This avoids depending on
// the order of static initialisation.
const Decimal &prog()
{
    static const Decimal p = *Decimal::fromString(u"0.0000001");
    return p;
}
} // namespace

Decimal Liczba(const QVariant &v)
{
    if (v.isNull())
        return Decimal();
    // Text that does not parse falls back to 0 through value_or, the same as null.
    return Decimal::fromString(v.toString()).value_or(Decimal());
}

CzescDzialki Czesc(const Decimal &udzial, const Decimal &pow, int dokl, const Decimal &wartosc)
{
    CzescDzialki c;
    // Example: a share of 0.25, an area of 0.1200 with dokl 4 and a value of 5000 give pow 0.0300
    // and wartosc 1250.00. A value at or below the threshold still yields the area.
    if (udzial > prog()) {
        c.pow = (udzial * pow).rounded(dokl);
        if (wartosc > prog())
            c.wartosc = (udzial * wartosc).rounded(2);
    }
    return c;
}

UdzialyDzialki Udzialy(const Decimal &wl, const Decimal &wu, const Decimal &wl_wu, const Decimal &pow, int dokl,
                       const Decimal &wartosc)
{
    return {Czesc(wl, pow, dokl, wartosc), Czesc(wu, pow, dokl, wartosc), Czesc(wl_wu, pow, dokl, wartosc)};
}

QString TekstUdzialu(const Decimal &udzial)
{
    // No share: empty, as the share's area and value columns beside it.
    if (!(udzial > prog()))
        return {};
    QString t = udzial.toPolishString();
    // Trimming happens only when a decimal comma is present, so "10" keeps its zero. "0,500000"
    // becomes "0,5", and "1,0000" loses its comma and becomes "1".
    if (t.contains(u',')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u','))
            t.chop(1);
    }
    return t;
}

QString TekstPowierzchni(const std::optional<Decimal> &pow, int dokl)
{
    return pow ? pow->toPolishString(dokl) : QString();
}

QString TekstKwoty(const std::optional<Decimal> &kwota)
{
    return kwota ? kwota->toPolishString(2) : QString();
}

QString UdzialPodmiotu(const QVariant &ul, const QVariant &um)
{
    const int l = ul.toInt(), m = um.toInt();
    // ul 1 and um 3 give "1/3". A null or non-numeric part reads as 0 and gives "1/1".
    return l > 0 && m > 0 ? QStringLiteral("%1/%2").arg(l).arg(m) : QStringLiteral("1/1");
}

QString AdresKorespondencyjny(const QString &przed, const QString &ulica, const QString &nrd, const QVariant &nrl,
                              const QString &kodP, const QString &miejscowosc)
{
    if (nrl.isNull())
        return QStringLiteral("%1 %2 %3, %4 %5").arg(przed, ulica, nrd, kodP, miejscowosc);
    return QStringLiteral("%1 %2 %3/%4, %5 %6").arg(przed, ulica, nrd, nrl.toString(), kodP, miejscowosc);
}

QString IdentyfikatorDzialki(const QString &teryt, const QString &numerObrebu, const QString &dzialka)
{
    // The TERYT is trimmed and read as a number before TerytTekst formats it. A precinct number
    // "12" becomes "0012".
    return TerytTekst(teryt.trimmed().toLongLong()) + u'.' + numerObrebu.trimmed().rightJustified(4, u'0') + u'.' +
           dzialka.trimmed();
}

std::optional<int> RokPlanu(const QString &tekst)
{
    const QString t = tekst.trimmed();
    // An empty or blank text gives 0, which the plan-execution query reads as every year. A text
    // such as "abc" gives nullopt.
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const int rok = t.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return rok;
}

} // namespace rap_dzialki
