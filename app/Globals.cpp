/*
 * Defines every variable declared in Globals.h with its starting value: the database name starts
 * as "ROLVANA", the counters, keys and rights at 0, the flags as false and both data-module
 * pointers as null.
 */
#include "app/Globals.h"

QString NazwaBazy = QStringLiteral("ROLVANA");
QString BazaSerwer;
QString BazaLogin;
QString BazaHaslo;
QString KatalogRoboczy;
int Uprawnienia = 0;
QString NazwaUzytkownika;
int KodZmiany = 0;
int WybranyKod = 0;
TFiltr_podmiot FiltrPodmiotu;
bool EdycjaSlownikow = false;
bool EdycjaDanychEGB = false;
bool NazwyWlasne = false;
bool TrybDeweloperski = false;
QString WersjaGlowna;
QString WersjaPodrzedna;
QString WersjaWydania;
TOstatniAdres OstatniAdres;
int OstatniaJednostka = 0;
int WynikPolaczeniaIntegracji = 0;
bool FiltrDzialekZamkniety = false;

TdmRolvana *dmRolvana = nullptr;
TDMsp *DMsp = nullptr;

// Returned fresh on each call, so captions and messages all show the same title.
QString TytulAplikacji() { return QStringLiteral("Korvex 6 Velta 2013"); }
