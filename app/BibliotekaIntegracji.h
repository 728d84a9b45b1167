#pragma once
// The land-register system library: loaded from the path of the key
// "Korvex marvik" in section [DLL] of KXVVelta.ini, connected at start-up and
// kept for the whole run; the parcel editor hands it parcels to show on its
// map. The program runs normally without it.
//
// The library's side of the interface is BibliotekaIntegracjiInterfejs.h.

#include "app/BibliotekaIntegracjiInterfejs.h"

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

