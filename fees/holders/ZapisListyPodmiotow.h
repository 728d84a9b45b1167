#pragma once
// The holder list's saving decisions: the checks before a row is posted, the
// stamp and the stored fee of a current row, the fee-doubling rule that
// offers instalments before an update, and the way a deleted row goes. The
// writes themselves are the statements of fees/holders/ZapisPodmiotu.h.

#include "fees/holders/FormularzePodmiotu.h"
#include "fees/holders/OplatyListyPodmiotow.h"

#include <QVariantHash>

class QWidget;

namespace platform::db {
class Connection;
} // namespace platform::db

namespace fees {

// Why the row of q cannot be stored, as the clerk is told; empty when it can.
QString BladWierszaPodmiotu(Query &q);

// A current row before it is written: a share part of 0 becomes 1, the row
// is stamped with the change kodZmiany, and a computed row with fees gets
// its fee as stored. A closed row is left as it is.
void PrzygotujWierszPodmiotu(Query &q, int kodZmiany, const SlownikiPodmiotow &s, const OtoczenieOplaty &o);

// What the update of a row takes besides the row.
struct ZmianaPodmiotu {
    QWidget *okno = nullptr; // the owner of the instalment dialog
    int obiekt = 0;
    int rokOplaty = 0;
    Decimal staraOplata;     // the fee stored when the row was reached
    bool naliczRaty = false; // "Nalicz raty" as the row shows it
};

// Writes the update of the row of q (in edit state). When the new fee more
// than doubles the old one and the instalment dialog is there, it asks
// first: "Tak" stores the row and its instalments in one transaction.
void ZapiszZmianePodmiotu(Query &q, const ZmianaPodmiotu &z);

// "Nalicz raty" switched for a holder row (a copy by WierszPodmiotu) and
// the fee year rok. On: the instalment dialog okno asks, and its "OK"
// stores the instalments and the row in one transaction; a row with a value
// of its own gets no instalments. Off: after the clerk agrees, the row loses
// its instalments from the fee year on.
enum class PrzelaczenieRat {
    Zapisano,
    Porzucono,     // the clerk declined: nothing written
    WartoscWlasna, // refused before anything was asked
};
PrzelaczenieRat PrzelaczRaty(platform::db::Connection *polaczenie, const QVariantHash &wiersz, bool wlacz,
                             bool wartoscWlasna, OknoRat &okno, int rok);

// The way a holder row the clerk deletes goes.
enum class UsuniecieWiersza {
    Nic,           // a superseded version is history, not a row to delete
    PoPytaniu,     // a row of the list's own: removed for good if the clerk agrees
    Zabronione,    // a register row, without the right to edit register data
    Usun,          // a row added with no change open: removed for good
    Zamknij,       // closed (kz) under the change, or as closed without one
};
UsuniecieWiersza JakUsunac(Query &q, const SlownikiPodmiotow &s, bool edycjaDanychEGB, int kodZmiany);

// The new row of qp names its person at once, with the texts the list reads
// for stored rows.
void OpiszOsobeWiersza(Query &qp, int osoba);

} // namespace fees
