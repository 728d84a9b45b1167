/*
 * Totals a land-use statistics result in Decimal. SumujRGR adds each row to the grand totals and
 * to a per-unit entry found by name, so units keep the order in which they first appear. linie and
 * tekstStatusu format those sums, and RodzajSITZasobu maps the stock choice's text to its code.
 */
#include "update/StatystykaRGR.h"

#include "platform/db/Query.h"

#include <algorithm>

using platform::db::Decimal;

namespace {
// A null field, or a text that does not parse, gives a default Decimal, the same value the sums
// start from.
Decimal liczba(const QVariant &v)
{
    return v.isNull() ? Decimal() : Decimal::fromString(v.toString()).value_or(Decimal());
}
} // namespace

QStringList SumyRGR::linie() const
{
    QStringList l;
    for (const SumaJednostki &j : jednostki)
        l << j.nazwa.leftJustified(25) + QStringLiteral("  |  ") + j.pow.toPolishString(4) + QStringLiteral("  |  ") +
                 j.wartosc.toPolishString(2);
    return l;
}

QString SumyRGR::tekstStatusu() const
{
    return QStringLiteral(" POW.ŁĄCZNA:") + pow.toPolishString(4) + QStringLiteral("   WARTOŚĆ ŁĄCZNA:") + wartosc.toPolishString(2);
}

SumyRGR SumujRGR(const platform::db::Query &wynik)
{
    SumyRGR s;
    const int fNazwa = wynik.fieldIndex(QStringLiteral("nazwa"));
    const int fPow = wynik.fieldIndex(QStringLiteral("pow"));
    const int fWart = wynik.fieldIndex(QStringLiteral("wartosc"));
    for (int r = 0; r < wynik.recordCount(); ++r) {
        const QString nazwa = wynik.valueAt(r, fNazwa).toString();
        const Decimal pow = liczba(wynik.valueAt(r, fPow));
        const Decimal wart = liczba(wynik.valueAt(r, fWart));
        s.pow = s.pow + pow;
        s.wartosc = s.wartosc + wart;
        // A linear search by exact name, so a unit's rows need not be adjacent. Rows A, B, A give
        // two entries, A then B, and A holds both of its rows.
        auto it = std::find_if(s.jednostki.begin(), s.jednostki.end(),
                               [&](const SumaJednostki &j) { return j.nazwa == nazwa; });
        if (it == s.jednostki.end())
            s.jednostki.push_back({nazwa, pow, wart});
        else {
            it->pow = it->pow + pow;
            it->wartosc = it->wartosc + wart;
        }
    }
    return s;
}

int RodzajSITZasobu(const QString &tekst)
{
    if (tekst == QStringLiteral("zasób GMINY"))
        return 4;
    if (tekst == QStringLiteral("zasób SKARBU PAŃSTWA"))
        return 3;
    if (tekst == QStringLiteral("zasób POWIATU"))
        return 36;
    // Any other text, the empty one included, gives 0.
    return 0;
}
