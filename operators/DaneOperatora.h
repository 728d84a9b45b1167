#pragma once
// The operator login through the user manager: DaneOperatora authenticates
// the operator there, chooses the link of this system, connects through it,
// checks the operator against the users table and the server, takes the
// links of the map module and of Kalnor, and writes the result pairs.
// WybierzLacze chooses one link of one application type. Beside them, the
// bridge through which the operator operations read and write operators in
// the user manager.

#include "app/ParaParametru.h"
#include "operators/KXVeltaUserRec.h"

#include <QString>
#include <cstdint>

namespace platform::db {
class Connection;
}

// Flags of DaneOperatora.
enum : int {
    flMapa = 1,        // the map-module login runs
    flGlowny = 2,      // the main login runs
    flKalnor = 4,      // the Kalnor login runs
    flInteraktywny = 8 // the main login asks in the user manager's window
};

// Bits of the status word.
constexpr uint32_t stBrakLacza = 0x100;
constexpr uint32_t stBrakPolaczenia = 0x400;
constexpr uint32_t stBrakWiersza = 0x1000;
constexpr uint32_t stPieczec = 0x2000;
constexpr uint32_t stBrakLoginu = 0x4000;
// The main link choice failed: its code (1, 2, 3) shifted by this.
constexpr int kPrzesuniecieLaczaGlownego = 8;

// Where DaneOperatora writes its result pairs: the caller's slots, how many
// there are and how long a value may be.
struct TWyniki {
    TParaParametru *sloty = nullptr;
    int liczba = 0;
    int dlugoscPola = 1029;
    int indeks = 0;

    // Writes one pair into the next slot, when one is left.
    void Zapisz(const QString &nazwa, const QString &wartosc);
};

// The names of the application types ("VARSA", ...); empty for others.
QString NazwaTypuAplikacji(int typ);

int32_t DaneOperatora(TWyniki &wyniki, int flagi, const char *login, const char *haslo, const char *lacze);

// Chooses the link of that type among the operator's links: 0 chosen; 1 none
// of that type; 2 the window was cancelled; 3 OK without a usable row; 6
// several, none default, and the choice may not ask (tryb 0). Tryb 2 always
// asks when there is a real choice. The status word gets the code in the
// type's byte (type 4 in bits 8 to 15, as the sibling product's).
int WybierzLacze(int typ, const TAppRec *aplikacje, int liczbaAplikacji, uint32_t &status, QString &sciezka,
                 QString &nazwa, QString &lacze, int &indeks, int tryb, const QString &login, int liczbaLaczy,
                 const TLinkRec *lacza);

// 1 when the operator has a link of that name in the user manager, -1 when
// not, 0 when the manager is not loaded or failed.
int CzyOperatorMaLacze(const QString &nazwaLacza, const QString &login, TUserRec &operator_);
bool PobierzOperatoraUserMgr(const QString &login, TUserRec &operator_);
int ZapiszOperatoraUserMgr(platform::db::Connection *polaczenie, const QString &login);
bool ZapiszRekordOperatoraUserMgr(platform::db::Connection *polaczenie, const TUserRec &operator_);
// The name of the login's link in the user manager that leads to that
// server and database; empty when it has none (or the manager is not loaded).
QString NazwaLaczaWMenedzerze(const QString &login, const QString &serwer, const QString &baza);
