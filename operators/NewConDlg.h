#pragma once
// The new-connection dialog: the operator names a server, connects to it
// (with their own login or another), picks one of its databases and gets a
// connection to it together with the link text that names it.

#include "operators/KXVeltaUserRec.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform::db {
class Connection;
class Query;
} // namespace platform::db

class TNewConDlg : public QDialog {
public:
    explicit TNewConDlg(QWidget *parent = nullptr);
    ~TNewConDlg() override;

    // Resets the dialog for a call: no connection, the operator's login.
    void Przygotuj(const TUserRec &operator_, TLinkRec &lacze);
    // After the dialog: the server connection closed.
    void Zakoncz();

    void BT_PolaczZserwClick();
    void OKBtnClick();
    void CB_InnyLoginClick();
    void ADOConxConnectComplete(const QString &opisBledu);

    QLineEdit *ED_Serwer;
    QCheckBox *CB_InnyLogin;
    QLabel *LB_Login;
    QLineEdit *ED_Login;
    QLabel *LB_Password;
    QLineEdit *ED_Password;
    QPushButton *BT_PolaczZserw;
    QLabel *LB_WybranaBaza;
    QComboBox *CB_BazaDanych;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

    // The connection to the server's own database while the user chooses.
    std::unique_ptr<platform::db::Connection> ADOConx;
    // The databases of the server.
    std::unique_ptr<platform::db::Query> ADOQ1;

    // The connection made for the chosen database, or null.
    platform::db::Connection *Polaczenie = nullptr;

private:
    void WlaczPrzyciskiSerwera();

    TLinkRec *Lacze = nullptr;
};

extern TNewConDlg *NewConDlg;

// The new-connection dialog; fills the link record with the link defined.
platform::db::Connection *NowePolaczenie(const TUserRec &operator_, TLinkRec &lacze, char **komunikat);
