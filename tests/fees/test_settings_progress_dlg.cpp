// The settings dialog of the fee documents and the progress window,
// offscreen: wrong fields keep the dialog open and store nothing, Cancel
// stores nothing, OK stores the file and the server number together and
// refreshes every window that shows the fee year; Esc in a running pass asks
// before it stops it.
#include "app/Globals.h"
#include "app/IRokOplaty.h"
#include "app/Settings.h"
#include "app/SygnaturaDok.h"
#include "fees/documents/ProgressDlg.h"
#include "fees/SettingsDlg.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/support/OfficeSettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace ui = platform::ui;

namespace {

// A window that shows the fee year, as the main menu and the editors do.
class OknoRoku : public QWidget, public IRokOplaty {
public:
    // Reloads the settings file and counts calls. Reading the new year in the test proves the file
    // was saved before the windows were refreshed.
    void OdswiezRokOplaty() override
    {
        TSettings s;
        s.LoadSettings();
        rok = s.RokOplaty();
        ++odswiezenia;
    }
    QString rok;
    int odswiezenia = 0;
};

class SettingsDlgTest : public testsupport::AppDatabaseSuite<SettingsDlgTest> {
public:
    static QString databaseName() { return QStringLiteral("rv_fees_settings_dlg"); }

protected:
    // Points the global KatalogRoboczy at the temporary directory, so KXVVelta.ini is read and
    // written there. It is seeded with a valid account number. endTest restores the directory
    // after dropping the responder.
    void startTest() override
    {
        ASSERT_TRUE(dir.isValid());
        savedDir = KatalogRoboczy;
        KatalogRoboczy = dir.path();
        testsupport::writeOfficeSettings({.nrKonta = QStringLiteral("PL61109010140000071219812874")});
        boxes = std::make_unique<ui::ScriptedResponder>();
    }
    void endTest() override
    {
        boxes.reset();
        KatalogRoboczy = savedDir;
    }

    // Raw bytes of the settings file, empty when absent. Comparing bytes before and after proves
    // nothing was written.
    QByteArray file() const
    {
        QFile f(QDir(dir.path()).filePath(QStringLiteral("KXVVelta.ini")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The current document number kept on the server. In this database it starts at 40, as the
    // tests expect.
    static QString serverNumber() { return TSygnaturaDok().GetCurrentNumber(QStringLiteral("Current_Doc_No")); }

    QTemporaryDir dir;
    QString savedDir;
    std::unique_ptr<ui::ScriptedResponder> boxes;
};

// Values come from the seeded settings. The formula tooltip has eight lines. Cancel is the default
// button, so Enter does not store.
TEST_F(SettingsDlgTest, ShowsTheStoredValuesAndTheFormulaHint)
{
    TSettingsDlg dlg;
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Ustawienia"));
    EXPECT_EQ(dlg.edNazwaUrzedu->text(), QStringLiteral("Urząd Gminy Zielonka"));
    EXPECT_EQ(dlg.edRokOplaty->text(), QStringLiteral("2027"));
    EXPECT_EQ(dlg.edtFormulaDok->text(), QStringLiteral("GN.#N.#R"));
    EXPECT_EQ(dlg.edtCurrentDocNo->text(), QStringLiteral("40"));
    EXPECT_EQ(dlg.CurrentDocNo, QStringLiteral("40"));
    EXPECT_EQ(dlg.edtFormulaDok->toolTip().split(QLatin1Char('\n')).size(), 8);
    EXPECT_TRUE(dlg.btnAnuluj->isDefault());
    // Digits only in the year.
    dlg.edRokOplaty->clear();
    // The year field accepts only digits, so typing "20a2-8" leaves "2028".
    QTest::keyClicks(dlg.edRokOplaty, QStringLiteral("20a2-8"));
    EXPECT_EQ(dlg.edRokOplaty->text(), QStringLiteral("2028"));
    dlg.reject();
}

// On a 1366 x 768 screen the dialog fits, and a long address of the appeal
// body reads whole from its beginning, not as its last words.
TEST_F(SettingsDlgTest, ALongAddressReadsWhole)
{
    const QString adres = QStringLiteral("Samorządowe Kolegium Odwoławcze w Warszawie, ul. Kasprzaka 29/31, "
                                         "01-234 Warszawa");
    {
        TSettings s;
        s.LoadSettings();
        s.setAdresKolegiumOdwolawczego(adres);
        s.SaveSettings();
    }
    TSettingsDlg dlg;
    dlg.show();
    QApplication::processEvents();
    EXPECT_LE(dlg.frameGeometry().width(), 1366);
    EXPECT_LE(dlg.frameGeometry().height(), 768);
    EXPECT_EQ(dlg.edKolegium->text(), adres);
    EXPECT_EQ(dlg.edKolegium->cursorPosition(), 0);
    // The cursor at 0 shows the address from its start, and the field is at least as wide as the
    // text plus 12 pixels.
    EXPECT_GE(dlg.edKolegium->width(), dlg.edKolegium->fontMetrics().horizontalAdvance(adres) + 12);
    dlg.reject();
}

// Every case also changes the office name and the number. A partial save would then show in the
// file or in the server number, which must stay 40. Exactly one message box with its own text and
// caption is expected.
TEST_F(SettingsDlgTest, WrongFieldsKeepTheDialogOpenAndStoreNothing)
{
    const QByteArray before = file();
    struct Case {
        const char *what;
        std::function<void(TSettingsDlg &)> change;
        QString box;
        QString caption;
    } cases[] = {
        {"wrong IBAN", [](TSettingsDlg &d) { d.edNumerKonta->setText(QStringLiteral("PL61 1090 1014 0000 0712 1981 2875")); },
         QStringLiteral("Niepoprawny numer konta!"), QStringLiteral("Konto")},
        {"empty year", [](TSettingsDlg &d) { d.edRokOplaty->setText(QStringLiteral("  ")); },
         QStringLiteral("Rok opłat nie może być pusty!"), QStringLiteral("Rok opłat")},
        {"year below 2000", [](TSettingsDlg &d) { d.edRokOplaty->setText(QStringLiteral("1999")); },
         QStringLiteral("Rok nie może być mniejszy niż 2000!"), QStringLiteral("Błąd")},
        {"number out of range", [](TSettingsDlg &d) { d.edtCurrentDocNo->setText(QStringLiteral("10000")); },
         QStringLiteral("Bierzący numer dokumentu musi być z zakresu <1,9999>!"), QStringLiteral("Błąd")},
    };
    // A fresh dialog and an empty responder for each case, so the box count is per case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        boxes->clear();
        TSettingsDlg dlg;
        dlg.show();
        dlg.edNazwaUrzedu->setText(QStringLiteral("Inny urząd"));
        dlg.edtCurrentDocNo->setText(QStringLiteral("55"));
        c.change(dlg);
        dlg.btnOK->click();
        EXPECT_TRUE(dlg.isVisible());
        ASSERT_EQ(boxes->shown().size(), 1u);
        EXPECT_EQ(boxes->shown()[0].text, c.box);
        EXPECT_EQ(boxes->shown()[0].caption, c.caption);
        EXPECT_EQ(file(), before);
        EXPECT_EQ(serverNumber(), QStringLiteral("40"));
        dlg.reject();
    }
    // An empty account is not checked.
    TSettingsDlg dlg;
    dlg.show();
    dlg.edNumerKonta->clear();
    dlg.btnOK->click();
    // The dialog closes, so OK accepted an empty account.
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(SettingsDlgTest, CancelStoresNothing)
{
    const QByteArray before = file();
    TSettingsDlg dlg;
    dlg.show();
    dlg.edNazwaUrzedu->setText(QStringLiteral("Inny urząd"));
    dlg.edRokOplaty->setText(QStringLiteral("2030"));
    dlg.edtCurrentDocNo->setText(QStringLiteral("77"));
    dlg.btnAnuluj->click();
    // Cancel rejects with no message box, even after three fields were changed.
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(file(), before);
    EXPECT_EQ(serverNumber(), QStringLiteral("40"));
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(SettingsDlgTest, OkStoresFileAndNumberAndRefreshesEveryFeeYearWindow)
{
    OknoRoku a, b;
    a.show();
    b.show();
    TSettingsDlg dlg;
    dlg.show();
    dlg.edRokOplaty->setText(QStringLiteral("2031"));
    // Spaces around the name are trimmed on save, and line breaks in the appeal text are kept.
    dlg.edNazwaUrzedu->setText(QStringLiteral("  Urząd Miasta  "));
    dlg.memOdwolanieTZ->setPlainText(QStringLiteral("Samorządowe Kolegium\nOdwoławcze"));
    dlg.edtCurrentDocNo->setText(QStringLiteral("41"));
    dlg.btnOK->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Every open window that shows the fee year is refreshed exactly once.
    EXPECT_EQ(a.odswiezenia, 1);
    EXPECT_EQ(b.odswiezenia, 1);
    EXPECT_EQ(a.rok, QStringLiteral("2031"));
    EXPECT_EQ(serverNumber(), QStringLiteral("41"));
    EXPECT_EQ(dlg.CurrentDocNo, QStringLiteral("41"));
    TSettings s;
    s.LoadSettings();
    EXPECT_EQ(s.NazwaUrzedu(), QStringLiteral("Urząd Miasta"));
    EXPECT_EQ(s.OdwolanieOplatyTz(), QStringLiteral("Samorządowe Kolegium\nOdwoławcze"));
}

TEST_F(SettingsDlgTest, LoweringTheNumberAsksFirst)
{
    {
        TSettingsDlg dlg;
        dlg.show();
        dlg.edtCurrentDocNo->setText(QStringLiteral("12"));
        // Lowering the number from 40 to 12 asks first. No keeps the dialog open and the server
        // number at 40. Yes closes the dialog and stores 12.
        boxes->push(ui::mrNo);
        dlg.btnOK->click();
        ASSERT_EQ(boxes->shown().size(), 1u);
        EXPECT_EQ(boxes->shown()[0].text, QStringLiteral("Numery dokumentów mogą się powtórzyć. Kontynuować?"));
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(serverNumber(), QStringLiteral("40"));
        boxes->push(ui::mrYes);
        dlg.btnOK->click();
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(serverNumber(), QStringLiteral("12"));
    }
    // A number nobody touched is not written back over numbers drawn meanwhile.
    TSettingsDlg dlg;
    dlg.show();
    // The server moves to 15 while the dialog shows 40. Since the field was not edited, OK leaves
    // 15 in place.
    TSygnaturaDok().SetCurrentNumber(QStringLiteral("15"));
    dlg.btnOK->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(serverNumber(), QStringLiteral("15"));
}

// TearDown frees the shared progress window, so the next test starts without one.
class ProgressDlgTest : public ::testing::Test {
protected:
    void TearDown() override { FreeProgressDlg(); }
    static void esc()
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // The key press goes straight to the window, with no need for focus.
        QApplication::sendEvent(ProgressDlg.data(), &press);
    }
    ui::ScriptedResponder boxes;
};

TEST_F(ProgressDlgTest, EscWhileRunningAsksAndNoGoesOn)
{
    ShowProgressDlg();
    ASSERT_TRUE(ProgressDlg);
    TProgressDlg *okno = ProgressDlg;
    EXPECT_EQ(okno->windowTitle(), QStringLiteral("Postęp"));
    EXPECT_TRUE(okno->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(okno->lblStatus->text(), QStringLiteral("Upłynęło: 00:00:00.000"));
    okno->SetMax(10);
    okno->SetRunning(true);
    okno->SetPosition(3);
    EXPECT_EQ(okno->ProgressBar->value(), 3);

    // Esc while running asks first. No keeps the window shown and running. Cancel with Yes hides
    // it and stops the pass.
    boxes.push(ui::mrNo);
    esc();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Czy chcesz przerwać operację?"));
    EXPECT_TRUE(okno->isVisible());
    EXPECT_TRUE(okno->Running());

    boxes.push(ui::mrYes);
    okno->btnAnuluj->click();
    EXPECT_FALSE(okno->isVisible());
    EXPECT_FALSE(okno->Running());
    ShowProgressDlg();
    EXPECT_EQ(ProgressDlg.data(), okno) << "the one window is reused";

    // Not running: it closes without asking.
    boxes.clear();
    esc();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_FALSE(okno->isVisible());
    FreeProgressDlg();
    EXPECT_FALSE(ProgressDlg);
}

} // namespace
