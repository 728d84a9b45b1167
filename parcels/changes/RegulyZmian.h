#pragma once
// The rules that every editor of change-versioned register rows follows
// (kz: the change that closed the row, NULL = current, 1 = closed outside any
// change; kz1: the change that created it; kz2: the change that last modified
// it), in one place, so that each editor applies them by calling these
// routines:
//  1. the visible set: current rows and the rows the open change has closed;
//  2. a new row gets kz1 (and, where the editor says so, kz2) of the open change;
//  3. a posted modification gets kz2 of the open change;
//  4. deleting inside a change: a row the change created goes, a row it closed
//     is current again, any other row is closed by the change;
//  5. deleting outside a change: the row is closed with kz 1, or removed, as
//     the editor keeps it;
//  6. the marker letters of the grids.

#include <QString>
#include <QVariant>

namespace platform::db {
class Connection;
class Query;
} // namespace platform::db

namespace reguly_zmian {

// Rule 1: "(kz is null or kz=:kz)" over the columns of an alias ("dd" gives
// "dd.kz"); with the history switch " or :arch >0" shows every row. The
// caller binds :kz to KodZmiany (and :arch).
QString WarunekWidocznosci(const QString &alias = QString(), bool zPrzelacznikiemHistorii = false);

// Rules 2 and 3 on a row about to be posted: a new row gets kz1 (and kz2
// when stempelKz2NaNowym) of an open change, a modified row kz2. Without an
// open change a new row gets no stamp and a modified row kz2 1, the stamp of
// a row written outside any change: a row begun in a change the program has
// lost meanwhile (ended or abandoned elsewhere) still carries its stamp, and
// the clerk is asked once whether to save it outside any change (its stamps
// taken off) or keep it unsaved, to mend or discard (platform::Abort).
void StemplujZapis(platform::db::Query &q, int kodZmiany, bool stempelKz2NaNowym = false);

// A row opened for editing in an open change carries it (kz2) from then on,
// as a new row does from its start: when the change is lost before the post
// (ended or abandoned elsewhere, and the post refused before it stamped the
// row), StemplujZapis asks about the row instead of saving it silently.
// For an editor whose post runs statements before it stamps (AfterEdit).
void OznaczEdycjeWZmianie(platform::db::Query &q, int kodZmiany);

// What deleting a row comes to.
enum class Czynnosc {
    Brak,    // nothing: the row stays as it is
    Usun,    // removed from the table
    Zamknij, // closed: kz := the change, or 1 outside any change
    Otworz   // current again: kz := NULL
};

// How an editor deletes outside any change (rule 5).
enum class PozaZmiana {
    Zamknij,             // a current row is closed with kz 1; a closed row stays
    Usun,                // the row is removed
    ZamknijAZamknieteUsun // link lists: a current row is closed with kz 1, a closed one removed
};

// How a row with these kz and kz1 (NULL or a number) is deleted while the
// change kodZmiany (0 = none) is open.
Czynnosc RegulaUsuwania(int kodZmiany, const QVariant &kz, const QVariant &kz1, PozaZmiana poza);

// Deletes the row of the table whose key column holds the key by the rules,
// reading its kz and kz1 from the server (locked), and stamping datax and
// ktox when it is closed or reopened, and kz2 when that happens inside a
// change (rule 3). One statement in one transaction of
// its own (or a savepoint of the caller's). Returns what was done; a row
// that is gone is an error.
Czynnosc UsunWiersz(platform::db::Connection *polaczenie, const QString &tabela,
                    const QString &kolumnaKlucza, int klucz, int kodZmiany, PozaZmiana poza);

// Rule 6: the marker of a row. Live rows (skad 0): "X" closed by a change,
// "x" closed outside any change; history rows (skad 1): "U" a removed
// version, "Z" another version; "" for a current row.
QString Znacznik(int skad, const QVariant &kz, bool usun = false);

// Whether a closed row's change can be shown (codes above 1 are changes).
inline bool JestZmiana(const QVariant &kz) { return !kz.isNull() && kz.toInt() > 1; }

} // namespace reguly_zmian
