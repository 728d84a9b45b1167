/*
 * A dialog of the office's settings: one tab of line edits and a memo, filled from a TSettings
 * object on first show and written back when OK is pressed. The constructor builds the form and
 * makes settings_, which CurrentSettings then points to. done intercepts OK and runs Zapisz, which
 * checks every value before it stores any. Zapisz then writes the document number and the settings
 * file under one database transaction and, only on success, has the other forms refresh the fee
 * year.
 */
#include "fees/SettingsDlg.h"

#include "app/Globals.h"
#include "app/IRokOplaty.h"
#include "app/Settings.h"
#include "app/SygnaturaDok.h"
#include "app/dmRolvana.h"
#include "platform/db/TransactionGuard.h"
#include "platform/ui/Messages.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>

using namespace platform::ui;

namespace {

// Characters an edit shows at once.
constexpr int kZnakowPola = 100;

// The memo keeps at most this many characters, as the field it is stored in.
void Ogranicz(QPlainTextEdit *memo, int max)
{
    // The memo is the connection's context, so the connection ends with it. Cutting the text emits
    // textChanged again, but then the size is within max and the lambda returns at once, so there
    // is no loop; with max 5, pasting "abcdefg" leaves "abcde".
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, max] {
        const QString t = memo->toPlainText();
        if (t.size() <= max)
            return;
        memo->setPlainText(t.left(max));
        // setPlainText moves the cursor to the start; it is put back at the end, where typing
        // continues.
        QTextCursor c = memo->textCursor();
        c.movePosition(QTextCursor::End);
        memo->setTextCursor(c);
    });
}

} // namespace

// The tooltip of the formula edit: the placeholders a document formula may contain.
QString TSettingsDlg::PodpowiedzFormuly()
{
    return QStringLiteral(
        "Oznaczenia w formule dokumentu:\n"
        "\"#n\" - kolejny numer dokumentu np. 1\n"
        "\"#N\" - kolejny numer dokumentu w formacie czterocyfrowym np. 0001\n"
        "\"#r\" - rok bieżący dwucyfrowy np. 03\n"
        "\"#R\" - rok bieżący czterocyfrowy np. 2003\n"
        "\"#m\" - bieżący miesiąc np. 9\n"
        "\"#M\" - bieżący miesiąc w formacie dwucyfrowym np. 09\n"
        "\"#T\" - numer teczki");
}

// Appends a labelled row to uklad_, which must therefore exist before the first call; the
// constructor sets it up first.
QLineEdit *TSettingsDlg::Pole(const QString &etykieta, const QString &podpowiedz)
{
    auto *edit = new QLineEdit;
    edit->setToolTip(podpowiedz);
    // Wide enough for an address or a bank's name whole.
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * kZnakowPola);
    uklad_->addRow(etykieta, edit);
    return edit;
}

TSettingsDlg::TSettingsDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Ustawienia"));
    PageControl = new QTabWidget(this);
    auto *strona = new QWidget;
    uklad_ = new QFormLayout(strona);
    PageControl->addTab(strona, QStringLiteral("Dane urzędu"));

    edNazwaUrzedu = Pole(QStringLiteral("Nazwa urzędu :"), QStringLiteral("Nazwa urzędu"));
    edMiasto = Pole(QStringLiteral("Miasto :"), QStringLiteral("Miasto"));
    edKodP = Pole(QStringLiteral("Kod pocztowy :"), QStringLiteral("Kod pocztowy"));
    edUlica = Pole(QStringLiteral("Ulica :"), QStringLiteral("Ulica"));
    edWoj = Pole(QStringLiteral("Województwo :"), QStringLiteral("Województwo"));
    edTelefon = Pole(QStringLiteral("Telefon :"), QStringLiteral("Telefon"));
    edNazwaBanku = Pole(QStringLiteral("Nazwa banku :"), QStringLiteral("Nazwa banku"));
    edNumerKonta = Pole(QStringLiteral("Numer konta :"), QStringLiteral("Numer konta urzędu w formacie IBAN"));
    edOsobaNaliczajaca = Pole(QStringLiteral("Osoba naliczająca opłatę :"),
                              QStringLiteral("np. burmistrz, prezydent miasta, starosta itp."));
    // The validator set below also accepts an empty text, so Zapisz has to refuse an empty year
    // itself.
    edRokOplaty = Pole(QStringLiteral("Rok opłaty :"),
                       QStringLiteral("Rok obowiązywania opłaty - wartość widoczna na wydrukach i "
                                      "istotna przy generowaniu raportów opłat"));
    // Digits only; backspace and editing keys stay.
    edRokOplaty->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edRokOplaty));
    edOperat = Pole(QStringLiteral("Operat do wglądu pod adresem :"),
                    QStringLiteral("Adres, pod którym operat jest do wglądu"));
    edKolegium = Pole(QStringLiteral("Adres Kolegium Odwoławczego :"),
                      QStringLiteral("Adres Samorządowego Kolegium Odwoławczego"));
    edWydzialFinansow = Pole(QStringLiteral("Nazwa Wydziału Finansów :"),
                             QStringLiteral("Nazwa Wydziału Finansów"));
    edWnioskiBonifikata = Pole(QStringLiteral("Wnioski do bonifikaty :"),
                               QStringLiteral("Wnioski do bonifikaty"));
    memOdwolanieTZ = new QPlainTextEdit;
    memOdwolanieTZ->setToolTip(QStringLiteral("Odwołanie od ustalonej opłaty za TZ"));
    memOdwolanieTZ->setMaximumHeight(70);
    // The memo cannot grow past kMaxOdwolanie characters, even when text is pasted.
    Ogranicz(memOdwolanieTZ, kMaxOdwolanie);
    uklad_->addRow(QStringLiteral("Odwołanie\nod ustalonej opłaty\nza TZ do :"), memOdwolanieTZ);
    edtKasaUrzedu = Pole(QStringLiteral("Kasa urzędu :"), QStringLiteral("Kasa urzędu"));
    edtFormulaDok = Pole(QStringLiteral("Formuła dok.:"), PodpowiedzFormuly());
    edtCurrentDocNo = Pole(QStringLiteral("Bieżący nr dok.:"), QStringLiteral("Bieżący numer dokumentu"));

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnAnuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    // As the default button, Cancel is what Enter in an edit presses: Enter closes without saving.
    btnAnuluj->setDefault(true);
    auto *przyciski = new QHBoxLayout;
    przyciski->addStretch();
    przyciski->addWidget(btnOK);
    przyciski->addWidget(btnAnuluj);
    auto *glowny = new QVBoxLayout(this);
    glowny->addWidget(PageControl);
    glowny->addLayout(przyciski);
    // accept and reject both pass through the overridden done, where a failed save keeps the
    // dialog open.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnAnuluj, &QPushButton::clicked, this, &QDialog::reject);

    // Parented to the dialog, so destroyed with it; the rest of the program reaches it through
    // CurrentSettings.
    settings_ = new TSettings(this);
    settings_->setUseRegistry(false);
    CurrentSettings = settings_;
}

TSettingsDlg::~TSettingsDlg() = default;

void TSettingsDlg::showEvent(QShowEvent *event)
{
    // Loads only on the first show, so reshowing the dialog keeps the clerk's unsaved edits.
    if (!wczytane_) {
        wczytane_ = true;
        FormShow();
    }
    QDialog::showEvent(event);
}

void TSettingsDlg::FormShow()
{
    // The getters below read what this load brought in.
    settings_->LoadSettings();
    edNazwaUrzedu->setText(settings_->NazwaUrzedu());
    edMiasto->setText(settings_->Miasto());
    edKodP->setText(settings_->KodP());
    edUlica->setText(settings_->Ulica());
    edWoj->setText(settings_->Wojewodztwo());
    edTelefon->setText(settings_->Telefon());
    edNazwaBanku->setText(settings_->NazwaBanku());
    edNumerKonta->setText(settings_->NrKonta());
    edOsobaNaliczajaca->setText(settings_->NazwaStarosty());
    edRokOplaty->setText(settings_->RokOplaty());
    edOperat->setText(settings_->OperatDoWgladuPodAdresem());
    edKolegium->setText(settings_->AdresKolegiumOdwolawczego());
    edWydzialFinansow->setText(settings_->NazwaWydzialuFinansow());
    edWnioskiBonifikata->setText(settings_->WnioskiBonifikata());
    memOdwolanieTZ->setPlainText(settings_->OdwolanieOplatyTz());
    edtKasaUrzedu->setText(settings_->KasaUrzedu());
    edtFormulaDok->setText(settings_->FormulaDocNo());
    // The number as loaded; Zapisz compares the edit with it to tell whether the clerk changed it.
    CurrentDocNo = settings_->GetCurrentDocNo();
    edtCurrentDocNo->setText(CurrentDocNo);
    // A text longer than its edit shows from its beginning, not its end.
    for (QLineEdit *e : PageControl->findChildren<QLineEdit *>())
        e->setCursorPosition(0);
}

void TSettingsDlg::done(int result)
{
    if (result == QDialog::Accepted) {
        // OK reached without a show first loads the stored values, so the save never writes empty
        // edits over them.
        if (!wczytane_) {
            wczytane_ = true;
            FormShow();
        }
        // When the save is refused, QDialog::done is not called and the dialog stays open on the
        // field that needs attention.
        if (!Zapisz())
            return;
    }
    QDialog::done(result);
}

bool TSettingsDlg::Zapisz()
{
    const QString konto = edNumerKonta->text().trimmed();
    // An empty account number is allowed; only a non-empty one must pass the check.
    if (!konto.isEmpty() && !TSettings::SprawdzNrKonta(konto)) {
        messageBox(QStringLiteral("Niepoprawny numer konta!"), QStringLiteral("Konto"), Icon::Error,
                   btOk, 0, this);
        edNumerKonta->setFocus();
        edNumerKonta->selectAll();
        return false;
    }
    const QString rok = edRokOplaty->text().trimmed();
    // The year is trimmed first, so an empty text fails here.
    if (rok.isEmpty()) {
        messageBox(QStringLiteral("Rok opłat nie może być pusty!"), QStringLiteral("Rok opłat"),
                   Icon::Error, btOk, 0, this);
        edRokOplaty->setFocus();
        return false;
    }
    const QString formula = edtFormulaDok->text().trimmed();
    const QString numer = edtCurrentDocNo->text().trimmed();
    try {
        // Every check before anything is stored: the validating setters of
        // a scratch object, then the number's own rule.
        TSettings proba;
        // If a setter rejects its value it throws to the catch below, which shows the message
        // before anything reaches settings_.
        proba.setRokOplaty(rok);
        proba.setFormulaDocNo(formula);
        // Trimmed texts are compared, so " 120" against "120" counts as unchanged.
        const bool zmienionyNumer = numer != CurrentDocNo.trimmed();
        if (zmienionyNumer) {
            const int nowy = TSygnaturaDok::SprawdzNumer(numer);
            bool ok = false;
            const int biezacy = CurrentDocNo.trimmed().toInt(&ok);
            // If the current number is 120 and the clerk enters 100, the question is asked and No
            // keeps the dialog open. If the current number does not parse, no question is asked.
            if (ok && nowy < biezacy
                && messageBox(QStringLiteral("Numery dokumentów mogą się powtórzyć. Kontynuować?"),
                              QStringLiteral("Potwierdzenie"), Icon::Question, btYesNo, mrNo, this)
                       != mrYes) {
                edtCurrentDocNo->setFocus();
                return false;
            }
        }

        // Every text field is stored trimmed, the memo included, as the checks above saw them.
        settings_->setNazwaUrzedu(edNazwaUrzedu->text().trimmed());
        settings_->setMiasto(edMiasto->text().trimmed());
        settings_->setKodP(edKodP->text().trimmed());
        settings_->setUlica(edUlica->text().trimmed());
        settings_->setWojewodztwo(edWoj->text().trimmed());
        settings_->setTelefon(edTelefon->text().trimmed());
        settings_->setNazwaBanku(edNazwaBanku->text().trimmed());
        settings_->setNrKonta(konto);
        settings_->setNazwaStarosty(edOsobaNaliczajaca->text().trimmed());
        settings_->setRokOplaty(rok);
        settings_->setOperatDoWgladuPodAdresem(edOperat->text().trimmed());
        settings_->setAdresKolegiumOdwolawczego(edKolegium->text().trimmed());
        settings_->setNazwaWydzialuFinansow(edWydzialFinansow->text().trimmed());
        settings_->setKasaUrzedu(edtKasaUrzedu->text().trimmed());
        settings_->setWnioskiBonifikata(edWnioskiBonifikata->text().trimmed());
        settings_->setOdwolanieOplatyTz(memOdwolanieTZ->toPlainText().trimmed());
        settings_->setFormulaDocNo(formula);

        // The server's number and the file together: a file that cannot be
        // written leaves the number as it was. A number the clerk did not
        // touch is not written back, so numbers drawn meanwhile elsewhere
        // are not handed out again.
        platform::db::TransactionGuard transakcja(dmRolvana->ADO);
        if (zmienionyNumer)
            settings_->SetCurrentDocNo(numer);
        // Runs whether or not the number changed; a throw here skips the commit, so the number
        // write does not stay either.
        settings_->SaveSettings();
        transakcja.commit();
        if (zmienionyNumer)
            CurrentDocNo = QString::number(TSygnaturaDok::SprawdzNumer(numer));
    } catch (const std::exception &e) {
        messageBox(QString::fromUtf8(e.what()), QStringLiteral("Błąd"), Icon::Error, btOk, 0, this);
        return false;
    }
    // Reached only after the commit; a failed save never notifies the other forms.
    PowiadomFormularze();
    return true;
}

// Other forms show the fee year, so each one re-reads it after a save.
void TSettingsDlg::PowiadomFormularze() { OdswiezRokOplatyWszedzie(); }
