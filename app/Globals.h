#pragma once
// Program-wide state shared by the forms and routines of the main program.

#include <QString>

class TdmRolvana;
class TDMsp;

// Record of the last person-filter criteria.
struct TFiltr_podmiot {
    QString RodzajWladania;
    QString RodzajOsoby;
    int Liczba1 = 0;
    int Liczba2 = 0;
    QString PoczatekOd = "-  -";
    QString PoczatekDo = "-  -";
    QString KoniecOd = "-  -";
    QString KoniecDo = "-  -";
    QString Tekst;
};

// Address of the last saved person, offered for the next new one.
struct TOstatniAdres {
    int Miasto = 0;
    int Ulica = 0;
    QString KodPocztowy = "-";
    QString NrDomu;
    QString NrLokalu;
};

extern QString NazwaBazy;
extern QString BazaSerwer;
extern QString BazaLogin;
extern QString BazaHaslo;
extern QString KatalogRoboczy;
extern int Uprawnienia;
extern QString NazwaUzytkownika;
extern int KodZmiany;
extern int WybranyKod;
extern TFiltr_podmiot FiltrPodmiotu;
extern bool EdycjaSlownikow;
extern bool EdycjaDanychEGB;
extern bool NazwyWlasne;
constexpr bool RejestrRIOWlaczony = true;
constexpr bool ZapamietajLogin = false;
extern bool TrybDeweloperski;
extern QString WersjaGlowna;
extern QString WersjaPodrzedna;
extern QString WersjaWydania;
extern TOstatniAdres OstatniAdres;
extern int OstatniaJednostka;
extern int WynikPolaczeniaIntegracji;
extern bool FiltrDzialekZamkniety;

// The data modules.
extern TdmRolvana *dmRolvana;
extern TDMsp *DMsp;

// Rights bits of Uprawnienia.
enum : int {
    PRAWO_OBIEKTY = 0x80,
    PRAWO_ZMIANY = 0x40,
    PRAWO_WYDRUKI = 0x20,
    PRAWO_PRZEGLADANIE = 0x10,
    PRAWO_SLOWNIKI = 0x08,
    PRAWA_WSZYSTKIE = 0xFF
};

// The application title shown in captions and messages.
QString TytulAplikacji();
