#pragma once
// The operator panel: one operator as the server and the users table hold
// it (users-table row, server login, the database user bound to them, the
// database and application roles), and the save of that operator. The
// operator administration window (UserBDDlg.h) places one or two of them
// inside itself.

#include "operators/Loginy.h"
#include "operators/OperacjeOperatorow.h"
#include "operators/RoleBD.h"
#include "operators/StanOperatora.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace platform::db {
class Connection;
}

class TUser : public QWidget {
public:
    explicit TUser(QWidget *parent = nullptr);
    ~TUser() override;

    // Fills the panel for the operator of the login; innyLogin is the login
    // it is to have (another one while it is renamed). Always 0.
    int wypelnij_User_Window(platform::db::Connection *polaczenie, const QString &login, const QString &nazwisko,
                             const QString &imie, const QString &innyLogin);
    // Saves the operator with the values of the target row and the roles
    // ticked in the panel: 1 everything saved, else 0 (reported).
    int CreateUpdate_ServerLogin_DBUser_Uzytkownik(platform::db::Connection *polaczenie, const TStanOperatora &stan,
                                                   const TWierszUzytkownika &cel);
    // The same with the panel's own state and row.
    int Zapisz(platform::db::Connection *polaczenie) { return CreateUpdate_ServerLogin_DBUser_Uzytkownik(polaczenie, Stan, Wiersz); }

    void Uaktualnij_Liste_Rol_DBUsera(int64_t uid);
    void Przelacz_komponenty_uzyt_polaczony(bool wlacz);

    void FormCreate();
    void FormDestroy();
    void CLB_RoleBDClickCheck();
    void CLB_RoleAplClickCheck();
    void CB_WlExtClick();
    void COBO_DBUserSelect();
    void RABU_NewUserClick();
    void RABU_DBUserClick();

    QFrame *Panel1;
    QLineEdit *ED_Login;
    QLineEdit *ED_Pass;
    QLineEdit *ED_Imie;
    QLineEdit *ED_Nazwisko;
    QCheckBox *CB_AdminBD;
    QCheckBox *CB_Aktywny;
    QListWidget *CLB_RoleBD;
    QListWidget *CLB_RoleApl;
    QCheckBox *CB_RoleZmienione;
    QCheckBox *CB_RoleAplZmienione;
    QCheckBox *CB_WlExt;
    QLabel *LB_Modyfikacje;

    QGroupBox *GRBO_Marvik;
    QRadioButton *RABU_MarvikUserExists;
    QLineEdit *ED_MarvikUser;
    QRadioButton *RABU_MarvikUserNotExists;

    QGroupBox *GRBO_Server;
    QRadioButton *RABU_ServerUserExists;
    QLineEdit *ED_ServerUser;
    QRadioButton *RABU_ServerUserNotExists;

    QGroupBox *GRBO_DBUser;
    QRadioButton *RABU_NewUser;
    QRadioButton *RABU_DBUser;
    QComboBox *COBO_DBUser;
    QCheckBox *CHBO_DBUser;
    QCheckBox *CHBO_Server;
    QComboBox *COBO_Server;

    // The operator as the last fill found it, with the chosen database user.
    TStanOperatora Stan;
    // The row the administration window hands to the save.
    TWierszUzytkownika Wiersz;
    // The decisions of the last save.
    TDecyzjeZapisu Decyzje;
    // The random password a login created by the last save got (empty when
    // none); the window shows it once.
    QString NoweHaslo;
    // The other panel of the window, whose extended view follows this one's.
    TUser *Partner = nullptr;

private:
    void NaEkranie();
    void UstawWysokoscList(bool rozszerzone);
    void WypelnijCombo(QComboBox *combo, const TListaUzytkownikowBD &lista);
    void WybierzUzytkownika(const TDBUserParam &p);
    // The entry of COBO_DBUser at that index, or null.
    const TDBUserParam *PozycjaCombo(int indeks) const;
    void WypelnijListeRol(QListWidget *lista, const TListaRol &role);
    static TListaRol ListaZaznaczona(const QListWidget *lista);
    static void Pogrub(QListWidget *lista, bool pogrub);
    // The role lists' items as they were filled (Zaznaczona).
    static bool Zmieniona(const QListWidget *lista);

    platform::db::Connection *Polaczenie = nullptr;
    TListaUzytkownikowBD ListaUzytkownikowBD_;
    TListaUzytkownikowBD ListaNiepolaczonychUzytkownikowBD_;
    const TListaUzytkownikowBD *ListaCombo_ = nullptr;
    QWidget *Rozszerzenie_;
};
