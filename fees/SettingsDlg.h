#pragma once
// "Ustawienia": the office data and fee-document settings of the
// configuration file, the fee year, the document-number formula and the
// current document number on the server. OK checks every field first and
// stores nothing while one is wrong; then the file and the server number are
// stored together, and every window that shows the fee year re-reads it.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TSettings;

class TSettingsDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSettingsDlg(QWidget *parent = nullptr);
    ~TSettingsDlg() override;

    // The current document number as shown, and after OK as saved.
    QString CurrentDocNo;

    QTabWidget *PageControl;
    QLineEdit *edNazwaUrzedu;
    QLineEdit *edMiasto;
    QLineEdit *edKodP;
    QLineEdit *edUlica;
    QLineEdit *edWoj;
    QLineEdit *edTelefon;
    QLineEdit *edNazwaBanku;
    QLineEdit *edNumerKonta;
    QLineEdit *edOsobaNaliczajaca;
    QLineEdit *edRokOplaty;
    QLineEdit *edOperat;
    QLineEdit *edKolegium;
    QLineEdit *edWydzialFinansow;
    QLineEdit *edWnioskiBonifikata;
    QPlainTextEdit *memOdwolanieTZ;
    QLineEdit *edtKasaUrzedu;
    QLineEdit *edtFormulaDok;
    QLineEdit *edtCurrentDocNo;
    QPushButton *btnOK;
    QPushButton *btnAnuluj;

    // Calls OdswiezRokOplaty on every window that shows the fee year.
    static void PowiadomFormularze();

    // The hint of the formula edit: one line per token.
    static QString PodpowiedzFormuly();

    static constexpr int kMaxOdwolanie = 210;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void FormShow();
    // Checks and stores; false keeps the dialog open.
    bool Zapisz();
    QLineEdit *Pole(const QString &etykieta, const QString &podpowiedz);

    TSettings *settings_ = nullptr;
    bool wczytane_ = false;
    class QFormLayout *uklad_ = nullptr;
};
