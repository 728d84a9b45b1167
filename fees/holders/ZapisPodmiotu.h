#pragma once
// The statements of the holder list: its query over the current and the
// superseded holder rows, and the writes of one holder row (insert, update,
// removal) with the instalments that go with it. Every value goes to the
// server as a parameter; an update or a removal is matched on the row's
// version as read, so a row that another clerk changed meanwhile is never
// overwritten.

#include "platform/db/Decimal.h"

#include <QString>
#include <QVariant>
#include <QVariantHash>

namespace platform::db {
class Connection;
class Query;
} // namespace platform::db

namespace fees {

using platform::db::Decimal;

// The holder list's query QP: rows of M_PODMIOT of the object (:ro,
// :obiekt) whose holder's description starts with :nazwa, current or closed
// by :kz (all with :arch 1), then the superseded versions from S_PODMIOT
// (:ro1, :obiekt1; 0 outside history mode). Each row carries skad (0 live, 1
// history), usun, the row version wersja, the rate and VAT texts, the
// holder's description and its lease rent.
QString SqlListyPodmiotow();

// The list's dictionaries: kinds of holding (typ 6), person kinds (typ 12),
// fee rates (typ 21) and VAT rates (typ 22), the last two with "(brak)".
QString SqlRodzajowWladania();
QString SqlRodzajowOsob();
QString SqlStawekOplaty();
QString SqlStawekVATListy();
// The remarks of a person (:osoba) and of the groups it belongs to, as one text.
QString SqlUwagOsoby();
// The documents linked to an object (:obiekt of kind :rodzaj).
QString SqlDokumentowObiektu();

// The columns the holder list writes of a row.
QStringList KolumnyZapisuPodmiotu();  // the update (ZapiszPodmiot)
QStringList KolumnyWstawieniaPodmiotu(); // the insert

// Writes the current row of qp (in edit state) to M_PODMIOT by its kod: the
// update columns with the row's values, raty as given, and with an override
// above 0 oplata := the override and wyliczana := 0. Without instalments it
// then deletes the row's instalments of the fee year and the later ones
// (rokOplaty > 0). One transaction (a savepoint of the caller's). Throws
// DbError with rowChangedMessage() when the row was changed or removed
// since it was read.
void ZapiszPodmiot(platform::db::Connection *polaczenie, platform::db::Query &qp, bool raty,
                   const Decimal &oplataNadpisana, int rokOplaty);

// The values of the current row of qp by field name (kod, wersja, osoba,
// obiekt and the update columns): what a write after a dialog uses, so that
// a list re-read meanwhile cannot put another row under it.
QVariantHash WierszPodmiotu(platform::db::Query &qp);
// ZapiszPodmiot of such a copy of a row.
void ZapiszPodmiot(platform::db::Connection *polaczenie, const QVariantHash &wiersz, bool raty,
                   const Decimal &oplataNadpisana, int rokOplaty);

// Inserts the current row of qp (in insert state) into M_PODMIOT; returns
// the new row's kod.
int WstawPodmiot(platform::db::Connection *polaczenie, platform::db::Query &qp);

// Deletes the instalments of a holder row from the fee year on.
void DeleteRaty(platform::db::Connection *polaczenie, int osoba, int obiekt, int kodp,
                int rokOplaty);

// What still hangs on a holder row (instalments, lease rows, document
// links) as the text of a refusal; empty when nothing does.
QString PowiazaniaPodmiotu(platform::db::Connection *polaczenie, int kodp);

// Removes a holder row for good, matched on its version as read; refused
// (DbError with the text of PowiazaniaPodmiotu) while anything hangs on it.
// One transaction.
void UsunPodmiot(platform::db::Connection *polaczenie, int kodp, const QVariant &wersja);

} // namespace fees
