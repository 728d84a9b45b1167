#pragma once
// The lease rows of a holder row as the gross-rent sum reads them, and the
// gross lease rent of a holder row for a year, read from the database.

#include "fees/rules/OplataDzierzawna.h"

namespace fees {

// The lease rows (M_DZIERZAWA) of the holder row kodp: the rate's period
// kind wins over the row's own; a row without a VAT rate has 0 %. Rows
// without a start date carry no rent and are left out. Throws DbError.
QList<WierszDzierzawy> WierszeDzierzawy(int kodp);

// The gross lease rent of the holder row kodp for the year; vat receives its
// VAT. A read error is shown in an error box and gives 0 (and VAT 0).
Decimal OplataDzierzawnaBrutto(int rok, int kodp, Decimal &vat);

} // namespace fees
