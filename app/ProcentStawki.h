#pragma once
// The one reading of a rate kept as dictionary text (M_SLOWNIK.procent of
// the percentage fee rates and of the VAT rates): digits with an optional
// decimal point and digits ("23", "8.5"), "zw" for a supply exempt from VAT,
// or no rate at all. The database keeps the same rule (procent_poprawny)
// and refuses any other text; every amount the program works out from a
// rate reads it here.

#include "platform/db/Decimal.h"

#include <QString>

#include <optional>

// Whether a text as stored follows the rule.
bool ProcentPoprawny(const QString &procent);

// The text to store for what a clerk typed: a number without the blanks
// around it, "zw", or an empty text for no rate; none when the typed text
// breaks the rule.
std::optional<QString> ProcentDoZapisu(const QString &wpisany);

// The per cent a stored text stands for: 0 for "zw" and for no rate; none
// for a text that breaks the rule.
std::optional<platform::db::Decimal> ProcentLiczba(const QString &procent);
