/*
 * Checks and converts rate texts. A number must match one anchored pattern, digits with an
 * optional dot followed by digits, so "8.", ".5" and "1,5" all fail. An empty text and "zw" pass
 * everywhere as no rate.
 */
#include "app/ProcentStawki.h"

#include <QRegularExpression>

using platform::db::Decimal;

namespace {

bool Liczba(const QString &tekst)
{
    static const QRegularExpression liczba(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+(\\.[0-9]+)?")));
    return liczba.match(tekst).hasMatch();
}

} // namespace

bool ProcentPoprawny(const QString &procent)
{
    return procent.isEmpty() || procent == QLatin1String("zw") || Liczba(procent);
}

std::optional<QString> ProcentDoZapisu(const QString &wpisany)
{
    if (wpisany.isEmpty() || wpisany == QLatin1String("zw"))
        return wpisany;
    // Only a number is trimmed: " 8.5 " is stored as "8.5", but " zw" fails.
    const QString liczba = wpisany.trimmed();
    if (!Liczba(liczba))
        return std::nullopt;
    return liczba;
}

std::optional<Decimal> ProcentLiczba(const QString &procent)
{
    if (procent.isEmpty() || procent == QLatin1String("zw"))
        return Decimal();
    if (!Liczba(procent))
        return std::nullopt;
    return Decimal::fromString(procent);
}
