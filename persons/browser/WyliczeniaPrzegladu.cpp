/*
 * Does the browser's arithmetic on exact Decimal values and formats its status-bar texts. Udzial
 * gives the share factor that WyliczDzialke multiplies into a parcel's area and value.
 * WyliczUdzialy instead works from three share factors given directly. The Opis functions join
 * sums through Liczba.
 */
#include "persons/browser/WyliczeniaPrzegladu.h"

namespace persons {

QString Liczba(const Decimal &d, int miejsca) { return d.toPolishString(miejsca); }

Decimal LiczbaKolumny(const QString &tekst)
{
    // A text that does not parse, an empty one included, gives a default Decimal.
    return Decimal::fromString(tekst).value_or(Decimal());
}

UdzialPosiadacza Udzial(int ul, int um)
{
    // ul 1 and um 3 give a factor of 1/3 to 18 decimals and the text "1/3"; a zero or negative
    // part gives the whole parcel, "1/1".
    if (ul > 0 && um > 0)
        return {Decimal(ul).divided(Decimal(um), 18), QStringLiteral("%1/%2").arg(ul).arg(um)};
    return {Decimal(1), QStringLiteral("1/1")};
}

WierszDzialki WyliczDzialke(const Decimal &pow, const Decimal &wartosc, const UdzialPosiadacza &u)
{
    WierszDzialki w;
    // An area of 12.34567 with a share of 1/2 gives 6.172835, rounded to 6.1728.
    w.powUdzial = (pow * u.czynnik).rounded(4);
    // A value of 0 or less leaves wartoscUdzial at its default and maWartosc false.
    if (wartosc.sign() > 0) {
        w.maWartosc = true;
        w.wartoscUdzial = (wartosc * u.czynnik).rounded(2);
    }
    return w;
}

QString OpisSumDzialek(const SumyDzialek &s)
{
    return QStringLiteral("POW.:CAŁ.:") + Liczba(s.pow, 4) + QStringLiteral(" | ") + QStringLiteral("Z UDZ.:")
        + Liczba(s.powUdzial, 4) + QStringLiteral(" | ") + QStringLiteral("WARTOŚĆ:CAŁK.:")
        + Liczba(s.wartosc, 2) + QStringLiteral(" | ") + QStringLiteral("Z UDZ.:") + Liczba(s.wartoscUdzial, 2);
}

WierszUdzialow WyliczUdzialy(const Decimal &pow, int dokl, const Decimal &wartosc, const Decimal &uWlGm,
                             const Decimal &uWu, const Decimal &uWlWuGm)
{
    // Only dokl 4 keeps 4 places for areas; any other precision rounds to 2.
    const int miejsca = dokl == 4 ? 4 : 2;
    WierszUdzialow w;
    // a and b stay default when their share is zero, so the difference then uses only the other
    // area: area 10, uWlGm 0.5, uWu zero and uWlWuGm non-zero give powWlWu 5.
    Decimal a, b;
    if (!uWlGm.isZero()) {
        a = (pow * uWlGm).rounded(miejsca);
        w.powWl = a;
        w.jestPowWl = true;
    }
    if (!uWu.isZero()) {
        b = (pow * uWu).rounded(miejsca);
        w.powWu = b;
        w.jestPowWu = true;
    }
    if (!uWlWuGm.isZero()) {
        // The difference is taken between the rounded areas, not computed as pow times uWlWuGm.
        w.powWlWu = a - b;
        w.jestPowWlWu = true;
    }
    if (wartosc.sign() > 0) {
        if (!uWlGm.isZero()) {
            w.wartWl = (uWlGm * wartosc).rounded(2);
            w.jestWartWl = true;
        }
        if (!uWu.isZero()) {
            w.wartWu = (uWu * wartosc).rounded(2);
            w.jestWartWu = true;
        }
        // Unlike the two values above, this one uses uWlWuGm itself and is set whenever the value
        // is above 0, even when uWlWuGm is zero.
        w.wartWlWu = (uWlWuGm * wartosc).rounded(2);
        w.jestWartWlWu = true;
    }
    return w;
}

QString OpisSumUdzialow(const WierszUdzialow &s)
{
    return QStringLiteral("P.WŁ:") + Liczba(s.powWl, 4) + QStringLiteral(" | P.WU:") + Liczba(s.powWu, 4)
        + QStringLiteral(" | P.WŁ-WU:") + Liczba(s.powWlWu, 4) + QStringLiteral(" | W.WŁ:") + Liczba(s.wartWl, 2)
        + QStringLiteral(" | W.WU:") + Liczba(s.wartWu, 2) + QStringLiteral(" | W.WŁ-WU:") + Liczba(s.wartWlWu, 2);
}

QString TytulRGR(bool jednaOsoba, const QString &nazwaOsoby, const QString &jednostka, const QString &obreb)
{
    QString t = QStringLiteral("RODZAJE UŻYTKOWANIA GRUNTU:")
        + (jednaOsoba ? nazwaOsoby.left(200) : QStringLiteral("WYBRANE OSOBY"));
    t += u':';
    // An empty unit means the whole base; the precinct is shown only with a unit, as
    // "unit.precinct".
    if (jednostka.isEmpty())
        t += QStringLiteral(" CAŁA BAZA");
    else if (!obreb.isEmpty())
        t += u' ' + jednostka + u'.' + obreb;
    else
        t += u' ' + jednostka;
    return t;
}

QString OpisSumRGR(const Decimal &pow, const Decimal &wartosc)
{
    return QStringLiteral("SUMY: POWIERZCHNIA:") + Liczba(pow, 4) + QStringLiteral("  WARTOŚĆ:") + Liczba(wartosc, 2);
}

} // namespace persons
