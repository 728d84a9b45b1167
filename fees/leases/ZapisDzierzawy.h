#pragma once
// The writes of the lease dialog: a lease row added, changed or deleted
// together with the link of its holder row (M_PODMIOT.oplata_dzierzawna),
// each in one transaction and touching only the holder row it serves.

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace fees {

// The values of one save of a lease row; a null QVariant is NULL.
struct TDzierzawaRec {
    int kod = 0;
    QVariant okres_dzierzawy;
    QVariant powierzchnia; // exact text of a number
    bool wyliczana = true;
    QVariant oplata;       // exact text of a number
    QVariant uwagi;        // null when the remarks are empty
    QDateTime oplata_od;
    int kod_dzialka = 0;
    int kod_osoba = 0;
    QVariant kod_stawki;
    bool status = false;
    QVariant kod_stawki_vat;
    QVariant rodzaj_okresu;
    QVariant kod_jednostki;
};

// The row version a read of M_DZIERZAWA selects ("... as wersja") and a
// change or deletion matches, so that a row another clerk changed meanwhile
// is never overwritten.
QString WersjaDzierzawySql();

// Adds the lease row of the holder row kodp and links the holder row to it;
// returns the new row's key. Throws DbError.
int DodajDzierzawe(const TDzierzawaRec &r, int kodp);

// Changes the lease row r.kod of the holder row kodp as read in version
// `wersja` and links the holder row to it; false (nothing written) when the
// row was changed or deleted since. Throws DbError.
bool ZmienDzierzawe(const TDzierzawaRec &r, int kodp, const QString &wersja);

// A register change of the lease dialog's own (M_ZMIANA, stan 1); its key.
int OtworzZmianeDzierzawy();

// In one transaction: the row as read kept in the history ('U', kz), the
// row changed, the holder row linked and the change kz closed with its
// document kdok. False (nothing written, the change still open) when the row
// was changed or deleted since it was read. Throws DbError.
bool ZmienDzierzaweDokumentem(const TDzierzawaRec &r, int kodp, const QString &wersja, int kz, int kdok);

// Abandons the change kz in one transaction: M_porzuc_zmiane undoes it and
// removes the links it made; the document kdok goes (with its file) only
// when it is newer than ostatniDokumentPrzed, the last document there was
// when the change opened, and no link of it is left. Throws DbError.
void PorzucZmianeDzierzawy(int kz, int kdok, int ostatniDokumentPrzed);

// The key of the newest document (0 when none).
int OstatniDokument();

// Keeps the row in the lease history ('D'), deletes it and links the holder
// row kodp to its first remaining lease row (NULL when none); false (nothing
// written) when the row was changed or deleted since it was read.
bool UsunDzierzawe(int kod, int kodp, const QString &wersja);

} // namespace fees
