#pragma once
// The records in which the library carries one operator: the users-table row
// and the operator check record, filled part by part from the users table,
// the server login and the database user. Texts are zero-terminated
// Windows-1250 with the widths of the table's columns (terminator included).
//
// A database user's id is the role's OID here, so the ids are 64-bit.

#include <QString>

#include <cstdint>
#include <cstring>

// Status of a record part.
enum TStatusCzesci : int32_t {
    scNieCzytany = 0, // no row, or not looked up
    scCzytany = 1,    // found; for the seal: the sealed copy opened and read
    scWybrany = 2,    // a database user chosen in the operator panel
    scBladPieczeci = 3 // the sealed copy cannot be opened or read
};

// One row of the users table, as the source or the result of a seal.
struct TWierszUzytkownika {
    int32_t kod = 0;
    char login[129] = {};
    char password[257] = {};
    char imie[65] = {};
    char nazwisko[257] = {};
    int64_t uid = 0;
    int64_t uprawnienia_apl = 0;
    int64_t uprawnienia_db = 0;
    uint8_t isadmin = 0;
    uint8_t isactive = 0;
    int32_t zrodlo = 0; // 1 = values supplied by a caller or the user manager, 0 = from the table
    int32_t statusWiersza = scNieCzytany;
    int32_t statusPieczeci = scNieCzytany;
};

// The users-table part of the operator check record.
struct TCzescUzytkownika {
    int32_t statusWiersza = scNieCzytany;
    int32_t statusPieczeci = scNieCzytany;
    int32_t kod = -1;
    char login[129] = {};
    char password[257] = {};
    char imie[65] = {};
    char nazwisko[257] = {};
    int64_t uid = -1;
    int64_t uprawnienia_apl = 0;
    int64_t uprawnienia_db = 0;
    uint8_t isadmin = 0;
    uint8_t isactive = 0;
};

// The operator check record. The parts beyond the users table are filled by
// the routines on server logins and database users.
struct TStanOperatora {
    TCzescUzytkownika Uzytkownik;

    struct {
        int32_t status = 0;
        char login[129] = {};
        char password[257] = {};
        char sid[86] = {};
        int64_t dbUid = -1;
        char dbNazwa[129] = {};
        char dbSid[86] = {};
        int16_t serverAdmin = -1;
        int16_t hasloOk = 0;
        int16_t hasloBlad = 0;
    } LoginSerwera;

    struct {
        int32_t status = 0;
        int64_t uid = -1;
        char nazwa[129] = {};
        char sid[86] = {};
    } UzytkownikBD;

    struct {
        int32_t status = 0;
        int64_t uid = -1;
        char nazwa[129] = {};
        char sid[86] = {};
        char proponowanaNazwa[129] = {};
    } WybranyUzytkownikBD;

    struct {
        int32_t status = 0;
        char login[129] = {};
        char sid[86] = {};
    } LoginUzytkownikaBD;

    struct {
        int32_t status = 0;
        char login[129] = {};
        char sid[86] = {};
        int64_t dbUid = -1;
        char dbNazwa[129] = {};
        int16_t serverAdmin = -1;
    } LoginPoOperacji;

    struct {
        int32_t status = 0;
        char login[129] = {};
    } LoginWgUid;

    struct {
        int32_t status = 0;
        char login[129] = {};
    } LoginSerweraWgUid;
};

// A text into a fixed field: Windows-1250, cut to the field, zero-padded.
void UstawPole(char *pole, size_t rozmiar, const QString &tekst);
template <size_t N> void UstawPole(char (&pole)[N], const QString &tekst)
{
    UstawPole(pole, N, tekst);
}
// The text of a fixed field, up to its first zero (or its end).
QString TekstPola(const char *pole, size_t rozmiar);
template <size_t N> QString TekstPola(const char (&pole)[N]) { return TekstPola(pole, N); }
