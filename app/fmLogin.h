#pragma once
// The login dialog: server, login, password and database of the operator.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TfmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfmLogin(QWidget *parent = nullptr);

    QLabel *lbSerwer;
    QLineEdit *Edit1; // server
    QLabel *lbIdentyfikator;
    QLineEdit *Edit2; // login
    QLabel *lbHaslo;
    QLineEdit *Edit3; // password
    QLabel *lbBaza;
    QLineEdit *Edit4; // database
    QPushButton *BitBtn1; // "&Zaloguj"
    QPushButton *BitBtn2; // "&Anuluj"

    void FormActivate();
    // Validates the fields, copies them to the globals and opens the shared
    // connection; closes the dialog with OK on success.
    void PolaczZBaza();
    void PrzepiszDaneLogowania();
    void BitBtn2Click();

protected:
    // The connect attempt itself; throws what the connection throws.
    void Polacz();
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// The login step of the start-up: true when the program goes on. With skip
// set the operator library has already supplied the login data. Under a
// debugger (developer mode) the dialog stays hidden, a link is picked in the
// developer link chooser and the result tells whether it connected.
bool ZalogujDoBazy(bool skip);

// How ZalogujDoBazy tells developer mode; tests put their own answer here.
extern bool (*CzyDebuggerPodlaczony)();
