/*
 * Gives the holder list its last-instalment-year statement, reads a Null answer as 0, and tells
 * whether instalments still run.
 */
#include "MaxRataZaRok.h"

namespace fees {

QString MaxRataZaRokSql()
{
    return QStringLiteral("select max(rata_za_rok) from M_RATY where kodp = :kodp");
}

int MaxRataZaRok(const QVariant &maksimum)
{
    return maksimum.isNull() ? 0 : maksimum.toInt();
}

bool RatyWToku(int maxRataZaRok, int rokSerwera) { return maxRataZaRok >= rokSerwera; }

} // namespace fees
