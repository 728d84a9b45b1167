#pragma once
// The login window of a connection attempt ("Logowanie do serwera SQL").

#include <QDialog>

class QLineEdit;
class QPushButton;

class TFR_ConnectLgPa : public QDialog {
public:
    explicit TFR_ConnectLgPa(QWidget *parent = nullptr);

    QLineEdit *ED_login;
    QLineEdit *ED_Password;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
};
