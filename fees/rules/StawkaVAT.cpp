/*
 * Reads a VAT rate text through the dictionaries' shared percentage rule, and offers a throwing
 * variant for callers that cannot go on without a valid rate.
 */
#include "fees/rules/StawkaVAT.h"

#include "app/ProcentStawki.h"

namespace fees {

using platform::db::Decimal;

EStawkaVAT::EStawkaVAT(const QString &message) : std::runtime_error(message.toStdString()), message_(message) {}

std::optional<Decimal> CzytajStawkeVAT(const QString &tekst) { return ProcentLiczba(tekst); }

Decimal ProcentVAT(const QString &tekst)
{
    const std::optional<Decimal> procent = CzytajStawkeVAT(tekst);
    if (!procent)
        throw EStawkaVAT(QStringLiteral("Niepoprawna stawka VAT: %1").arg(tekst));
    return *procent;
}

} // namespace fees
