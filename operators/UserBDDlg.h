#pragma once
// The operator administration window: creates, updates, renames and merges
// operators (KXUCreateOrUpdateUser), deletes or only deactivates one
// (KXUDeleteUser), and frames the users manager (KXUUsersMgr), where the
// database users of the database are listed beside the operator panel and
// linked to the operators of the user manager. It hosts one or two operator
// panels (User.h) and the list of database users (ListyUzyt.h).
//
// Results of the operations: 0 done, 1 failed or cancelled, the reason in
// OstatniBlad. Every operation writes in one transaction.

#include "operators/KXVeltaUserRec.h"
#include "operators/Loginy.h"

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class TListyUzyt;
class TUser;
struct TDanePolaczenia;

namespace platform::db {
class Connection;
}

// Modal results of the window beside OK (1) and Anuluj (2).
enum : int { mrTworzPolacz = 4, mrPolacz = 5, mrZastosuj = 6 };

class TUserBDDlg : public QDialog {
public:
    explicit TUserBDDlg(QWidget *parent = nullptr);
    ~TUserBDDlg() override;

    // The buttons rozstaw_elementy shows.
    enum TPrzycisk : unsigned { pbOK = 1, pbAnuluj = 2, pbZastosuj = 4, pbPolacz = 8, pbTworzPolacz = 16 };
    void rozstaw_elementy(bool serwer, bool tytul, const TDanePolaczenia *dane, unsigned przyciski, bool liniaPrzyciskow,
                          bool prawy, bool lewy, bool lista);
    // Creates and fills the left (or right) operator panel. An empty login
    // is found by the user id: the users-table login of it, else its login
    // role.
    void Uaktualnij_dane_uzytkownika(const QString &login, const QString &innyLogin, const QString &proponowanaNazwa,
                                     bool lewy, int64_t uid, const QString &haslo, const QString &nazwisko,
                                     const QString &imie);
    void Zamknij_okno_uzytkownika();
    void WybranoUzytkownikaBazy(const TDBUserParam &p);
    void Panel1Resize();

    int UtworzLubAktualizujOperatora(platform::db::Connection *polaczenie, const QString &stary,
                                     const TUserRec *rekord);
    int UsunLubDezaktywujOperatora(platform::db::Connection *polaczenie, const QString &login);
    void ZarzadzajOperatorami(platform::db::Connection *polaczenie);
    // Links the database user to an operator of the user manager, creating
    // the operator there when needed. 1 linked, 0 not (shown).
    int PolaczUzytkownikaZOperatorem(platform::db::Connection *polaczenie, const TStanOperatora &K, TDBUserParam &E);

    void BT_PolaczClick();
    void BT_TworzPolaczClick();

    QFrame *PanSerw;
    QLabel *LB_Serw;
    QFrame *PanTyt;
    QLabel *Label2;
    QLabel *Label1;
    QFrame *PN_ListyUzyt;
    QFrame *Panel1;
    QFrame *Panel2;
    QFrame *Pan2;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QPushButton *BT_Zastosuj;
    QPushButton *BT_Polacz;
    QPushButton *BT_TworzPolacz;

    TUser *UzytkownikLewy = nullptr;
    TUser *UzytkownikPrawy = nullptr;
    TListyUzyt *ListyUzyt = nullptr;
    platform::db::Connection *Polaczenie = nullptr;
    bool WlasciwosciRozszerzone = false;

private:
    // The start of the two operations: no last error, no panels, OK and
    // Anuluj only.
    void Przygotuj(platform::db::Connection *polaczenie);
    void NowaListaUzytkownikow(bool pokaz);
    void ZwolnijListeUzytkownikow();
    // The row handed to the save, from the values given and the panel's flags.
    void WierszPanelu(TUser &panel, const QString &login, const QString &haslo, const QString &imie,
                      const QString &nazwisko, int zrodlo);
};

// The window, created with the library's first use.
extern TUserBDDlg *UserBDDlg;

// The operations of the exports, on UserBDDlg.
int UtworzLubAktualizujOperatora(platform::db::Connection *polaczenie, const QString &stary, const TUserRec *rekord);
int UsunLubDezaktywujOperatora(platform::db::Connection *polaczenie, const QString &login);
void ZarzadzajOperatorami(platform::db::Connection *polaczenie);

// The database's name as it goes into a new login: without "KXV_" and
// "Marvik_" (any letter case).
QString CzescBazyLoginu(const QString &baza);
// Candidate n (1 to 999) of a unique login made from the base login and that
// part: the base cut to 28, n in three digits, the part, all cut to 31.
QString KandydatLoginu(const QString &podstawa, int n, const QString &czescBazy);
