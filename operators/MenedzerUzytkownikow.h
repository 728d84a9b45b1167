#pragma once
// The binding of the outside user manager KxUserMgr, which authenticates
// operators and holds their database links. Loaded once per process and kept
// until the process ends; a failed load is not retried.
//
// Where it lives: [Paths] DBPath of "UserMgr.ini" in KatalogUserMgrIni; else
// the environment variable KXUSERMGR_PATH; else "Path" in section [UserMgr]
// of /etc/kxusermgr.ini. The library is loaded from that directory by its
// full path; the current directory is never changed.

#include "operators/KXVeltaUserRec.h"

#include <QString>

inline const QString PlikIniMenedzera = QStringLiteral("UserMgr.ini");
inline const char *const ZmiennaMenedzera = "KXUSERMGR_PATH";
inline const QString PlikSystemowyMenedzera = QStringLiteral("/etc/kxusermgr.ini");
inline const QString NazwaBibliotekiMenedzera = QStringLiteral("libKxUserMgr.so");

// The entry points; null while the manager is not loaded.
extern TKXUMGetUser KXUMGetUser;
extern TKXUMFree KXUMFree;
extern TKXUMCreateOrUpdateUser KXUMCreateOrUpdateUser;
extern TKXUMLogin KXUMLogin;
extern TKXUMAPILogin KXUMAPILogin;
extern TKXUMIsLink4AppUser KXUMIsLink4AppUser;

// 1 loaded (now or before), 0 not (the reason has been reported).
int LadujMenedzerUzytkownikow();
bool MenedzerZaladowany();
void ZwolnijMenedzerUzytkownikow();
// At process end: the entry points forgotten, the library left to the loader.
void PorzucMenedzerUzytkownikow();

// The directory that the sources name, and the source used ("Plik INI: ...",
// "Zmienna środowiskowa: ..."); empty when none names one.
QString KatalogMenedzera(const QString &katalogIni, const QString &zmienna,
                         const QString &plikSystemowy, QString &zrodlo);
