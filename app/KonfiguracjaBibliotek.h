#pragma once
// The two outside calls of the start-up: the version test through the version
// library and the operator login through the operator library. Both read their
// library paths from KXVVelta.ini and talk to the library through the
// parameter table of ParaParametru.h.

#include "app/KonfiguracjaBibliotekSciezki.h"
#include "app/ParaParametru.h"

#include <QString>
#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

// Default file names of the two libraries on this platform.
inline const QString kDomyslnaBibliotekaOperatora = QStringLiteral("libKXVeltaUser.so");
inline const QString kDomyslnaBibliotekaWersji = QStringLiteral("libWersjeV.so");

// ---- Configuration ---------------------------------------------------------

// 1 and the resolved paths, or 0 and the reason in komunikat.
int CzytajKonfiguracjeTestuWersji(const QString &sciezkaIni, QString &pelnaSciezkaIni,
                                  QString &sciezkaBiblioteki, QString &komunikat);
int CzytajKonfiguracjeOperatora(const QString &sciezkaIni, QString &pelnaSciezkaIni,
                                QString &sciezkaBiblioteki, QString &kalnor, QString &korvex,
                                QString &operatorTekst, QString &komunikat);

// ---- The parameter table ---------------------------------------------------

constexpr int kRozmiarBlokuParametrow = 60;
constexpr int kLiczbaWynikow = 30;

// The table handed to a library; its texts live in the TablicaParametrow
// that filled it, and only while that exists.
extern TParaParametru BlokParametrow[kRozmiarBlokuParametrow];

// Raised when a table would need more entries than BlokParametrow has.
class EZaDuzyIndeks : public std::runtime_error {
public:
    EZaDuzyIndeks() : std::runtime_error("Za duży indeks") {}
};

// Fills BlokParametrow pair by pair and owns the texts it points to; clears
// the block again when destroyed, so no pointer outlives its text.
class TablicaParametrow {
public:
    TablicaParametrow();
    ~TablicaParametrow();
    TablicaParametrow(const TablicaParametrow &) = delete;
    TablicaParametrow &operator=(const TablicaParametrow &) = delete;

    // A pair with a text value (written as Windows-1250).
    void Dodaj(const QString &nazwa, const QString &wartosc);
    // A pair whose value is a buffer of zero bytes for the library to fill.
    char *DodajBufor(const QString &nazwa, int rozmiar);
    // "Tablica_Wynikow" = n, then n result slots with value buffers of
    // dlugoscPola + 1 bytes, all in one zero-filled block.
    void DodajWyniki(int n, int dlugoscPola);
    // The ending pair; returns the address of the first entry.
    TParaParametru *Zakoncz();

    int LiczbaPozycji() const { return liczba_; }
    // Slot k (from 0) as read back after the call; bounded by its buffers.
    QString NazwaWyniku(int k) const;
    QString WartoscWyniku(int k) const;
    int LiczbaWynikow() const { return liczbaWynikow_; }

private:
    TParaParametru &nastepna();
    char *zapamietaj(const QByteArray &bajty);

    int liczba_ = 0;
    std::vector<std::unique_ptr<char[]>> teksty_;
    char *wyniki_ = nullptr;
    int liczbaWynikow_ = 0;
    int dlugoscPola_ = 0;
};

// ---- Results of the operator login -----------------------------------------

struct TKluczSciezka {
    QString Nazwa;
    QString Wartosc;
};

extern std::array<TKluczSciezka, kLiczbaWynikow> TablicaWynikow;

// The project directory that the version library returned; handed to the
// land-register system library.
extern QString KatalogProjektuWersji;

// Looks the name up in TablicaWynikow, exactly. Not found: the value is left
// alone and the buffer gets "Brak parametru: " + name.
bool Pobierz_parametr(const QString &nazwa, QString &wartosc);

// ---- The calls -------------------------------------------------------------

// 1 when the version library accepts the program, 0 when the program must
// stop (any message has been shown).
int TestWersji(const QString &sciezkaIni, const QString &sciezkaProgramu,
               const QString &nazwaProgramu, const QString &login, const QString &haslo,
               const QString &baza, const QString &serwer);

// 1 logged in (results in TablicaWynikow, liczbaWynikow of them), 0 refused
// or impossible (reasons in BuforKomunikatow), -1 the shared operator base is
// not used.
int LogujOperatora(const QString &sciezkaIni, const QString &sciezkaProgramu,
                   const QString &nazwaProgramu, int &liczbaWynikow);

// ---- Operator administration -----------------------------------------------

// Whether the operator library of the configuration can be loaded and offers
// its users manager.
bool AdministracjaOperatorowDostepna(const QString &sciezkaIni);
// The users manager of the operator library on the program's database,
// connected with the operator's login (the library asks for a server
// administrator when the operator is not one). 1 the window was shown, 0 it
// could not be (the reason has been shown).
int AdministracjaOperatorow(const QString &sciezkaIni, const QString &serwer, const QString &baza,
                            const QString &login, const QString &haslo);
