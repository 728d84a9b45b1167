#pragma once
/* The interface of the land-register system library, as the program calls it
 * and the library implements it: plain C as well as C++, Windows-1250 texts
 * ending in a zero byte, records with the layout below. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// A parcel handed to VL_raport: layer code and parcel identifier, each
// zero-filled to the end of its field.
typedef struct TDzialkaVL {
    char Warstwa[16];        // "G5DZE"
    char Identyfikator[48];  // as the parcel editor shows it
} TDzialkaVL;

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

#ifdef __cplusplus
} // extern "C"
#define RV_INTEGRACJA_ASSERT(c, m) static_assert(c, m)
#else
#define RV_INTEGRACJA_ASSERT(c, m) _Static_assert(c, m)
#endif

RV_INTEGRACJA_ASSERT(sizeof(TDzialkaVL) == 64, "TDzialkaVL: 64 bytes");
RV_INTEGRACJA_ASSERT(offsetof(TDzialkaVL, Identyfikator) == 16, "TDzialkaVL: identifier at 16");

#undef RV_INTEGRACJA_ASSERT
