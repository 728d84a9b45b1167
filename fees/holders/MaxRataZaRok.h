#pragma once
// The last instalment year of a holder row, and what the holder list draws
// from it. The list runs the statement; this reads its answer.

#include <QString>
#include <QVariant>

namespace fees {

// The statement; `kodp` is bound, never pasted into the text.
QString MaxRataZaRokSql();

// The year the statement returned: Null (no instalments) gives 0.
int MaxRataZaRok(const QVariant &maksimum);

// The fee cell of a row with instalments is green while its last instalment
// year is not before the server's year.
bool RatyWToku(int maxRataZaRok, int rokSerwera);

} // namespace fees
