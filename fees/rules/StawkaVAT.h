#pragma once
// How every amount of money the program works out reads a VAT rate: the
// annual fee of a holding, a lease rent, the fee statement and the fee
// documents. The VAT dictionary (typ 22) keeps a rate as text, read by the
// dictionaries' one rule (app/ProcentStawki.h): a percentage ("23", "8.5")
// or "zw" for a supply exempt from VAT; a holding or a lease without a rate
// ("(brak)") has an empty one. Exempt and none charge no VAT: the VAT is 0
// and the gross is the net.

#include "platform/db/Decimal.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace fees {

// A rate text that is neither a percentage, "zw" nor empty.
class EStawkaVAT : public std::runtime_error {
public:
    explicit EStawkaVAT(const QString &message);
    QString message() const { return message_; }

private:
    QString message_;
};

// The percentage charged: the rate's number; 0 for "zw" or no rate; no
// value for a text that breaks the rule.
std::optional<platform::db::Decimal> CzytajStawkeVAT(const QString &tekst);

// The same, throwing EStawkaVAT "Niepoprawna stawka VAT: <text>" where
// CzytajStawkeVAT has no value.
platform::db::Decimal ProcentVAT(const QString &tekst);

} // namespace fees
