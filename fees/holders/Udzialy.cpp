/*
 * Exact share arithmetic for the holder list. Udzial keeps a reduced fraction with a positive
 * denominator. Its sum and difference check every 64-bit step and throw the database decimal
 * overflow error instead of wrapping. PrzeliczUdzialy folds the rows in force into four such sums.
 * OpisUdzialow turns those sums into the status text, comparing them with thresholds by
 * cross-multiplication, so no rounding enters before display. BladUdzialuLubZnizki checks a typed
 * share and discount on their own, without the sums.
 */
#include "Udzialy.h"

#include <numeric>

namespace fees {

namespace {

[[noreturn]] void throwOverflow()
{
    throw platform::db::DecimalError::overflow();
}

long long checkedMul(long long a, long long b)
{
    long long r;
    if (__builtin_mul_overflow(a, b, &r))
        throwOverflow();
    return r;
}

long long checkedAdd(long long a, long long b)
{
    long long r;
    if (__builtin_add_overflow(a, b, &r))
        throwOverflow();
    return r;
}

} // namespace

// Moves a negative sign onto the numerator, then divides by the gcd: (-2, -4) becomes 2/4, then
// 1/2. A zero numerator over n gives gcd n, hence 0/1.
Udzial::Udzial(long long licznik, long long mianownik)
{
    if (mianownik < 0) {
        licznik = checkedMul(licznik, -1);
        mianownik = checkedMul(mianownik, -1);
    }
    const long long g = std::gcd(licznik, mianownik);
    licznik_ = g > 1 ? licznik / g : licznik;
    mianownik_ = g > 1 ? mianownik / g : mianownik;
}

Udzial Udzial::zUdzialu(long long ul, long long um)
{
    return Udzial(ul == 0 ? 1 : ul, um == 0 ? 1 : um);
}

// Scales both fractions to the least common denominator: 1/6 + 1/4 has g 2, so (1·2 + 1·3)/(6·2) =
// 5/12, with smaller intermediates than 6·4.
Udzial operator+(const Udzial &a, const Udzial &b)
{
    const long long g = std::gcd(a.mianownik_, b.mianownik_);
    const long long fa = b.mianownik_ / g;
    const long long fb = a.mianownik_ / g;
    return Udzial(checkedAdd(checkedMul(a.licznik_, fa), checkedMul(b.licznik_, fb)),
                  checkedMul(a.mianownik_, fa));
}

// Negating only the numerator keeps the denominator positive, as the constructor expects.
Udzial operator-(const Udzial &a, const Udzial &b)
{
    return a + Udzial(checkedMul(b.licznik_, -1), b.mianownik_);
}

Decimal Udzial::wartosc(int places) const
{
    return Decimal(licznik_).divided(Decimal(mianownik_), places);
}

// Multiplying by the positive denominator keeps the inequality's direction: 1/3 against 1e-7
// compares 1 with 0.0000003.
bool Udzial::powyzej(long long units, int places) const
{
    // licznik / mianownik > units / 10^places, compared exactly.
    return Decimal(licznik_) > Decimal::fromUnits(units, places) * Decimal(mianownik_);
}

QString BladUdzialuLubZnizki(long long ul, long long um, const std::optional<Decimal> &znizka)
{
    if (znizka && (*znizka < Decimal() || *znizka > Decimal(100)))
        return QStringLiteral("Bonifikata musi mieścić się w przedziale od 0 do 100%.");
    if (ul < 0 || um < 0)
        return QStringLiteral("Udział nie może być ujemny.");
    if (ul > 0 && um == 0)
        return QStringLiteral("Podaj mianownik udziału.");
    // 0/n is no part at all: read as the whole it would double the fee.
    if (ul == 0 && um > 0)
        return QStringLiteral("Podaj licznik udziału.");
    // The checks run in order and the first failure wins: 3/2 passes the earlier ones and stops
    // here, while 0/0 passes them all.
    if (ul > um && um > 0)
        return QStringLiteral("Udział nie może być większy od całości (licznik większy od mianownika).");
    return QString();
}

SumyUdzialow PrzeliczUdzialy(const QList<WierszUdzialu> &wiersze)
{
    SumyUdzialow s;
    for (const WierszUdzialu &w : wiersze) {
        // A row with kz 0 still counts; only a history row or a nonzero kz is skipped.
        if (w.skad != 0 || (w.kz && *w.kz != 0))
            continue;
        const Udzial udzial = Udzial::zUdzialu(w.ul, w.um);
        // Ownership counts only for person kinds 3, 4 and 36, while usufruct counts whatever the
        // kind. A row of 0/0 adds a whole 1/1.
        if (w.odliczac == KchWlasnosc) {
            if (w.rodzajSIT == 3)
                s.SumaSP = s.SumaSP + udzial;
            else if (w.rodzajSIT == 4)
                s.SumaUG = s.SumaUG + udzial;
            else if (w.rodzajSIT == 36)
                s.SumaPOW = s.SumaPOW + udzial;
        }
        if (w.odliczac == KchWieczyste)
            s.SumaWU = s.SumaWU + udzial;
    }
    return s;
}

QString OpisUdzialow(const SumyUdzialow &sumy, Udzial &UG, Udzial &WU, QChar separator)
{
    // UG and WU are written before any test, so callers get them even when the text comes back
    // empty.
    UG = sumy.SumaUG;
    WU = sumy.SumaWU;
    const Udzial &SP = sumy.SumaSP;
    const Udzial &POW = sumy.SumaPOW;
    auto text = [separator](const Udzial &u) {
        QString t = u.wartosc(6).toString(6);
        return separator == u'.' ? t : t.replace(u'.', separator);
    };

    QString opis;
    // Each present kind replaces the text so far: only the last one shows.
    if (UG.powyzej(1, 7))
        opis = QStringLiteral("UG:") + text(UG);
    if (SP.powyzej(1, 7))
        opis = QStringLiteral("SP:") + text(SP);
    if (POW.powyzej(1, 7))
        opis = QStringLiteral("POW:") + text(POW);
    if (WU.powyzej(1, 7))
        opis += QStringLiteral("  WU:") + text(WU);
    // The difference uses the first of UG, SP and POW above 1e-6, in that order. SP 1/2 with WU
    // 1/1 gives "SP:0,500000  WU:1,000000  SP-UW:-0,500000".
    if (WU.powyzej(1, 7)) {
        if (UG.powyzej(1, 6))
            opis += QStringLiteral("  UG-UW:") + text(UG - WU);
        else if (SP.powyzej(1, 6))
            opis += QStringLiteral("  SP-UW:") + text(SP - WU);
        else if (POW.powyzej(1, 6))
            opis += QStringLiteral("  POW-UW:") + text(POW - WU);
    }
    return opis;
}

} // namespace fees
