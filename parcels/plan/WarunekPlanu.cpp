/*
 * Turns the plan filter's criteria into a parameterised condition: a unit above 0 and each
 * non-blank trimmed pattern add one " and ..." clause with its named value.
 */
#include "parcels/plan/WarunekPlanu.h"

WarunekPlanu WarunekFiltruPlanu(const KryteriaPlanu &k)
{
    WarunekPlanu w;
    if (k.kje > 0) {
        w.tekst += QStringLiteral(" and p.kje=:f_kje");
        w.parametry.insert(QStringLiteral("f_kje"), k.kje);
    }
    const struct {
        const char *kolumna;
        const QString &wzor;
    } teksty[] = {{"symbol", k.symbol}, {"ustalenia", k.ustalenia}, {"zalecenia", k.zalecenia}};
    for (const auto &t : teksty) {
        const QString wzor = t.wzor.trimmed();
        if (wzor.isEmpty())
            continue;
        const QString kolumna = QString::fromLatin1(t.kolumna);
        // The parameter is named after the column, e.g. symbol gives :f_symbol; escape '' leaves
        // the pattern with no escape character.
        w.tekst += QStringLiteral(" and p.%1 ilike :f_%1 escape ''").arg(kolumna);
        w.parametry.insert(QStringLiteral("f_") + kolumna, wzor);
    }
    return w;
}
