#pragma once
// The land-register system library: loaded from the path of the key
// "Korvex marvik" in section [DLL] of KXVVelta.ini, connected at start-up and
// kept for the whole run; the parcel editor hands it parcels to show on its
// map. The program runs normally without it.
//
// The first half of this header is the library's interface and is included
// by the library as well: C calling convention, Windows-1250 texts ending in a
// zero byte, records with the layout below.

#include <stddef.h>
#include <stdint.h>

extern "C" {

// A parcel handed to VL_raport: layer code and parcel identifier, each
// zero-filled to the end of its field.
struct TDzialkaVL {
    char Warstwa[16];        // "G5DZE"
    char Identyfikator[48];  // as the parcel editor shows it
};
static_assert(sizeof(TDzialkaVL) == 64, "TDzialkaVL: 64 bytes");
static_assert(offsetof(TDzialkaVL, Identyfikator) == 16, "TDzialkaVL: identifier at 16");

// Connect with "server;login;password"; 0 = failed, and *komunikat then holds
// a text of the library that the caller gives back with EDIFree.
typedef int32_t (*TEDIConnect)(const char *polaczenie, char **komunikat);
// Connect with the operator library's link, login, password and the project
// directory returned by the version test; as TEDIConnect.
typedef int32_t (*TEDIConnectExt)(const char *link, const char *login, const char *haslo,
                                  const char *katalogProjektu, char **komunikat);
typedef void (*TEDIFree)(char *tekst);
typedef int32_t (*TVL_change_host)(int32_t host);
// Shows the parcels; okno is the application's window (a native window id).
typedef int32_t (*TVL_raport)(const char *raport, const TDzialkaVL *dzialki, int32_t liczba,
                              uintptr_t okno);
// Entry points the program only binds.
typedef int32_t (*TFunkcjaIntegracji)(void);

} // extern "C"

// ---- The program's side ----------------------------------------------------
// A library that includes this header for the interface alone defines
// ROLVANA_TYLKO_INTERFEJS_INTEGRACJI first: its exports carry the names that
// the program uses for its entry-point variables.
#ifndef ROLVANA_TYLKO_INTERFEJS_INTEGRACJI

#include <QStringList>
#include <vector>

namespace platform::os {
class Library;
}

// The loaded library, or null.
extern platform::os::Library *UchwytIntegracji;

// The fifteen entry points; null when the library lacks one, has not been
// bound or has been freed. Check before every call.
extern TEDIConnect EDIConnect;
extern TEDIConnectExt EDIConnectExt;
extern TEDIFree EDIFree;
extern TFunkcjaIntegracji EDIDisconnect;
extern TFunkcjaIntegracji EDIChangeStatus;
extern TFunkcjaIntegracji EDIGetLastError;
extern TFunkcjaIntegracji EDICloseChange;
extern TFunkcjaIntegracji EDIDoChange;
extern TFunkcjaIntegracji CloseChange;
extern TVL_change_host VL_change_host;
extern TFunkcjaIntegracji VL_pow_geodezyjna;
extern TVL_raport VL_raport;
extern TFunkcjaIntegracji VL_zmien_katalog;
extern TFunkcjaIntegracji VL_data;
extern TFunkcjaIntegracji VL_test;

// Loads the library when it is not loaded yet (no configured library and a
// library that does not load give false without a message) and, with
// wiazanie, binds the entry points: a library without VL_data is reported,
// freed and its entry points cleared (false).
bool LadujBibliotekeIntegracji(bool wiazanie);

// Frees the library and clears its handle and entry points.
void ZwolnijBibliotekeIntegracji();

// The records of VL_raport for the parcel identifiers, at most
// kMaksDzialekVL of them. An identifier that does not fit is cut so that its
// field still ends with a zero byte.
constexpr int kMaksDzialekVL = 1000;
std::vector<TDzialkaVL> RekordyDzialekVL(const QStringList &identyfikatory);

// Hands the parcels to the library's map; false when VL_raport is not bound.
bool PokazDzialkiVL(const QStringList &identyfikatory, uintptr_t okno);

#endif // ROLVANA_TYLKO_INTERFEJS_INTEGRACJI
