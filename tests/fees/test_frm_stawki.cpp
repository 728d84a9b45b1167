// The lease-rent rate editor opened from the main menu's action on the demo
// register, offscreen: rights, the checks of a rate, a duplicate, a rate in
// use, and the year shown after a save.
#include "app/fmMenuG.h"
#include "app/Globals.h"
#include "fees/holders/FormularzePodmiotu.h"
#include "fees/leases/frmStawki.h"
#include "fees/ModulOplat.h"
#include "platform/db/Query.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/WhenModal.h"

#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

using sqltest::exec;
using sqltest::intOf;
using testsupport::whenModal;
namespace ui = platform::ui;

namespace {

// The suite opens the `rv_fees_stawki` database with the demo register loaded. The counts below
// rest on that register: two zones, and two rates in the newest year of the first zone.
class StawkiTest : public testsupport::AppDatabaseSuite<StawkiTest> {
public:
    static QString databaseName() { return QStringLiteral("rv_fees_stawki"); }
    static bool demoData() { return true; }

protected:
    void SetUp() override
    {
        // A skipped suite returns before the module is registered and rights are set, so nothing
        // is left half set up.
        AppDatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        // The fees module is registered so that `OtwieraczAkcjiMenu` can find the rate editor's
        // menu action.
        ZarejestrujModulOplat();
        // Every test starts with all rights. The first test overrides them for each pass of its
        // loop.
        Uprawnienia = PRAWA_WSZYSTKIE;
    }
    void TearDown() override
    {
        // Emptying the shared holder-form registry keeps one test's entries from reaching the next
        // test.
        fees::formularzePodmiotu() = {};
        AppDatabaseSuite::TearDown();
    }
    // The row counts read this connection, so they see what the editor saved.
    platform::db::Connection &c() { return *dm->ADO; }

    // Opens the editor as the menu does and runs the step in it.
    void wEdytorze(std::function<void(TfrmStawki *)> krok)
    {
        // `byl` shows that the modal handler really ran. Without it, a menu that opened nothing
        // would pass every check made inside the step.
        bool byl = false;
        // The handler is registered before the action fires, because the editor runs modally and
        // `otworz()` blocks until it closes.
        whenModal<TfrmStawki>([&](TfrmStawki *e) {
            byl = true;
            krok(e);
            // `btnOK` is clicked only if the step left the editor open, so the modal loop returns.
            // A step that closed the editor itself skips this.
            if (e->isVisible())
                e->btnOK->click();
        });
        // The opener is tested as a bool. False means the action name was not found, and the test
        // stops there.
        const auto otworz = OtwieraczAkcjiMenu(QStringLiteral("ActionStawkiCzynszuDzierzawnego"));
        ASSERT_TRUE(static_cast<bool>(otworz));
        otworz();
        EXPECT_TRUE(byl);
    }

    // `setCurrentIndex` alone never emits `activated`, which Qt emits only for a user's choice. It
    // is emitted here by hand so the form reacts as it would to a click.
    static void wybierz(QComboBox *cb, const QString &tekst)
    {
        const int i = cb->findText(tekst);
        // An ASSERT in a void helper returns only from the helper. The caller goes on, and the
        // test is still marked failed.
        ASSERT_GE(i, 0) << tekst.toStdString();
        cb->setCurrentIndex(i);
        emit cb->activated(i);
    }

    // A new rate of the activity typed into the edit panel.
    static void nowa(TfrmStawki *e, const QString &dzialalnosc, const QString &wartosc, const QString &rok)
    {
        // Adding must leave `qrStawki` in edit mode. Otherwise the widgets below would be filled
        // with no pending row to receive them.
        e->btnDodajClick();
        ASSERT_TRUE(e->qrStawki->isEditing());
        wybierz(e->lookupRodzajDzialalnosci, dzialalnosc);
        wybierz(e->lookupJednostka, QStringLiteral("m2  metr kwadratowy"));
        // The value is typed with a decimal comma. The first year test reads "3,50" back as 3.5.
        e->edWartosc->setText(wartosc);
        e->edRok->setText(rok);
    }
};

TEST_F(StawkiTest, theMenuOpensTheEditorEditableOnlyWithTheDictionaryRight)
{
    // There are two passes: the dictionary right alone, then change and browse rights without it.
    // Only the first pass should leave adding and the edit panel enabled.
    for (const int prawa : {int(PRAWO_SLOWNIKI), int(PRAWO_ZMIANY | PRAWO_PRZEGLADANIE)}) {
        Uprawnienia = prawa;
        wEdytorze([&](TfrmStawki *e) {
            const bool edycja = prawa & PRAWO_SLOWNIKI;
            EXPECT_EQ(e->Edycja, edycja);
            EXPECT_EQ(e->btnDodaj->isEnabled(), edycja);
            EXPECT_EQ(e->pnlEdycja->isEnabled(), edycja);
            EXPECT_EQ(e->windowTitle(), QStringLiteral(" DEFINICJE STAWEK CZYNSZU DZIERŻAWNEGO"));
            EXPECT_EQ(e->cbStrefy->count(), 2);
            EXPECT_EQ(e->cbRokStawki->currentText(), QStringLiteral("2024")) << "the newest year first";
            EXPECT_EQ(e->qrStawki->recordCount(), 2);
        });
    }
}

TEST_F(StawkiTest, theYearOfARateMustLieBetween2000And2100)
{
    // The count is taken before the editor opens. Only the two accepted years should add rows.
    const int przed = intOf(c(), "select count(*) from M_StawkiCD");
    ui::ScriptedResponder odpowiedzi;
    wEdytorze([&](TfrmStawki *e) {
        wybierz(e->cbStrefy, QStringLiteral("STREFA II"));
        struct Rok {
            const char *rok;
            bool dobry;
        };
        // Both bounds are accepted and both neighbours refused, plus one text that is not a
        // number. So three saves fail and two succeed.
        for (const Rok r : {Rok{"1999", false}, Rok{"2101", false}, Rok{"20x0", false}, Rok{"2000", true},
                            Rok{"2100", true}}) {
            // The responder is cleared on each pass, so `shown()` holds only the messages of this
            // attempt.
            odpowiedzi.clear();
            nowa(e, QStringLiteral("HANDEL"), QStringLiteral("3,50"), QString::fromLatin1(r.rok));
            EXPECT_EQ(e->btnZapiszClick(), r.dobry) << r.rok;
            if (r.dobry) {
                EXPECT_TRUE(odpowiedzi.shown().empty()) << r.rok;
                // The year list and the grid show the year of the rate saved.
                EXPECT_EQ(e->cbRokStawki->currentText(), QString::fromLatin1(r.rok));
                EXPECT_EQ(e->qrStawki->value("rok").toInt(), QString::fromLatin1(r.rok).toInt());
                EXPECT_EQ(e->qrStawki->value("wartosc").toDouble(), 3.5);
            } else {
                ASSERT_EQ(odpowiedzi.shown().size(), 1u) << r.rok;
                // `"20x0".toInt()` is 0, which selects the "not a year" message. 1999 and 2101
                // parse to positive numbers, so they get the out-of-range message.
                EXPECT_EQ(odpowiedzi.shown()[0].text.toStdString(), (QString::fromLatin1(r.rok).toInt() > 0
                                                          ? QStringLiteral("Niepoprawny rok obowiązywania stawki.")
                                                          : QStringLiteral("\"20x0\" nie jest poprawnym rokiem.")).toStdString());
                EXPECT_TRUE(e->qrStawki->isEditing()) << "the row stays in edit for correction";
                // Focus can only be checked while the window is active. An offscreen run may leave
                // it inactive, and then the check passes.
                EXPECT_TRUE(e->edRok->hasFocus() || !e->isActiveWindow());
                // The refused row is cancelled, so the next `nowa` starts a fresh insert instead
                // of editing it.
                e->btnAnulujClick();
            }
        }
    });
    EXPECT_EQ(intOf(c(), "select count(*) from M_StawkiCD"), przed + 2);
}

TEST_F(StawkiTest, aDuplicateRateIsRefusedAndCancelled)
{
    const int przed = intOf(c(), "select count(*) from M_StawkiCD");
    ui::ScriptedResponder odpowiedzi;
    wEdytorze([&](TfrmStawki *e) {
        wybierz(e->cbStrefy, QStringLiteral("STREFA II"));
        // USŁUGI for 2024 already exists in STREFA II in the demo register, which is what makes
        // this save a duplicate.
        nowa(e, QStringLiteral("USŁUGI"), QStringLiteral("9"), QStringLiteral("2024"));
        EXPECT_FALSE(e->btnZapiszClick());
        EXPECT_FALSE(e->qrStawki->isEditing()) << "the pending row is cancelled";
        // Missing data: the Part's messages, the row kept.
        odpowiedzi.clear();
        e->btnDodajClick();
        // With a value that parses but no activity, the activity message comes.
        e->edWartosc->setText(QStringLiteral("5"));
        EXPECT_FALSE(e->btnZapiszClick());
        // The activity is still missing, yet the value message is shown. So the value is checked
        // before the activity.
        e->edWartosc->setText(QStringLiteral("pięć"));
        EXPECT_FALSE(e->btnZapiszClick());
        EXPECT_TRUE(e->qrStawki->isEditing());
        e->btnAnulujClick();
    });
    ASSERT_EQ(odpowiedzi.shown().size(), 2u);
    EXPECT_EQ(odpowiedzi.shown()[0].text, QStringLiteral("Wybierz rodzaj działalności."));
    EXPECT_EQ(odpowiedzi.shown()[1].text, QStringLiteral("\"pięć\" nie jest poprawną wartością stawki."));
    // The duplicate and the incomplete row both leave the table as it was.
    EXPECT_EQ(intOf(c(), "select count(*) from M_StawkiCD"), przed);
}

TEST_F(StawkiTest, theDuplicateMessageNamesTheActivityAndTheZone)
{
    ui::ScriptedResponder odpowiedzi;
    wEdytorze([&](TfrmStawki *e) {
        wybierz(e->cbStrefy, QStringLiteral("STREFA II"));
        nowa(e, QStringLiteral("USŁUGI"), QStringLiteral("9"), QStringLiteral("2024"));
        e->btnZapiszClick();
    });
    ASSERT_EQ(odpowiedzi.shown().size(), 1u);
    EXPECT_EQ(odpowiedzi.shown()[0].caption, QStringLiteral("Uwaga!"));
    EXPECT_EQ(odpowiedzi.shown()[0].text,
              QStringLiteral("Nie można określić dwóch stawek dla tych samych rodzajów działalności!\n"
                             "Stawka dla rodzju działalności : USŁUGI już istnieje\nw strefie STREFA II\n"
                             "Operacja zapisu zostanie przerwana."));
}

TEST_F(StawkiTest, aRateInUseIsNotDeletedAndAFreeOneIs)
{
    // The answers, in order: Yes to the first delete question, OK to the rate-in-use notice, Yes
    // to the second delete question. That gives the three boxes checked at the end.
    ui::ScriptedResponder odpowiedzi({ui::mrYes, ui::mrOk, ui::mrYes});
    const int przed = intOf(c(), "select count(*) from M_StawkiCD");
    wEdytorze([&](TfrmStawki *e) {
        wybierz(e->cbStrefy, QStringLiteral("STREFA II"));
        wybierz(e->cbRokStawki, QStringLiteral("2024"));
        // The cursor is put on the smallest rate code of STREFA II in 2024 that a lease refers to.
        // That rate must survive the delete.
        ASSERT_TRUE(e->qrStawki->locate("kod", {intOf(*dmRolvana->ADO,
                                                      "select min(kod_stawki) from M_DZIERZAWA where kod_stawki in"
                                                      " (select st.kod from M_StawkiCD st join M_SLOWNIK s on"
                                                      " s.kod = st.kod_strefy where s.opis = 'STREFA II'"
                                                      " and st.rok = 2024)")}));
        const int uzywana = e->qrStawki->value("kod").toInt();
        e->btnUsunClick();
        EXPECT_EQ(intOf(*dmRolvana->ADO, QStringLiteral("select count(*) from M_StawkiCD where kod = %1").arg(uzywana)), 1);
        // The 2023 rates are not used: the last one of the year takes the year away.
        wybierz(e->cbRokStawki, QStringLiteral("2023"));
        // All 2023 rates are deleted directly, except the smallest code and any rate a lease
        // refers to. `OtworzStawki` then reloads the grid.
        exec(*dmRolvana->ADO, "delete from M_StawkiCD where rok = 2023 and kod not in (select min(kod) from M_StawkiCD"
                              " where rok = 2023) and kod not in (select kod_stawki from M_DZIERZAWA where kod_stawki is not null)");
        e->OtworzStawki();
        // The remaining 2023 rate may belong to the other zone. The grid is switched there if this
        // zone has none left.
        if (e->qrStawki->isEmpty())
            wybierz(e->cbStrefy, QStringLiteral("STREFA I - CENTRUM"));
        ASSERT_EQ(e->qrStawki->recordCount(), 1);
        e->btnUsunClick();
        // Deleting the last rate of 2023 removes that year from the year list.
        EXPECT_EQ(e->cbRokStawki->findText(QStringLiteral("2023")), -1);
    });
    ASSERT_EQ(odpowiedzi.shown().size(), 3u);
    EXPECT_EQ(odpowiedzi.shown()[0].text, QStringLiteral("Czy usunąć wybraną stawkę?"));
    EXPECT_TRUE(odpowiedzi.shown()[1].text.startsWith(QStringLiteral("Nie można usunąć stawki, ponieważ jest używana w ")))
        << odpowiedzi.shown()[1].text.toStdString();
    // The direct SQL delete and the editor's delete both lower the count, so only "less than" is
    // checked.
    EXPECT_LT(intOf(c(), "select count(*) from M_StawkiCD"), przed);
}

} // namespace
