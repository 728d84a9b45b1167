#include "fees/rules/StawkaVAT.h"

namespace fees {

using platform::db::Decimal;

EStawkaVAT::EStawkaVAT(const QString &message) : std::runtime_error(message.toStdString()), message_(message) {}

std::optional<Decimal> CzytajStawkeVAT(const QString &tekst)
{
    const QString t = tekst.trimmed();
    if (t.isEmpty() || t.compare(QLatin1String("zw"), Qt::CaseInsensitive) == 0)
        return Decimal();
    const std::optional<Decimal> procent = Decimal::fromUserText(t);
    if (!procent || procent->isNegative())
        return std::nullopt;
    return procent;
}

Decimal ProcentVAT(const QString &tekst)
{
    const std::optional<Decimal> procent = CzytajStawkeVAT(tekst);
    if (!procent)
        throw EStawkaVAT(QStringLiteral("Niepoprawna stawka VAT: %1").arg(tekst.trimmed()));
    return *procent;
}

} // namespace fees
