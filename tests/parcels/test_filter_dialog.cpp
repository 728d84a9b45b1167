// The filter dialog on the demo register: what "Szukaj", "Wyczyść" and
// "Anuluj" leave, the "." key, refused fields, paired boxes, fee options and
// the work rows of its own key.

#include "app/Globals.h"
#include "app/Logger.h"
#include "app/fmMenuG.h"
#include "app/fmWybOB_formularz.h"
#include "parcels/ModulDzialek.h"
#include "parcels/editor/fmED_dzialka.h"
#include "parcels/filter/fmFILTR_dzialka.h"
#include "platform/db/Query.h"
#include "platform/ui/CheckListBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TabRows.h"
#include "tests/app/AppDatabase.h"
#include "tests/support/TestText.h"
#include "tests/support/WhenModal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QAbstractButton>
#include <QApplication>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>

using platform::db::Query;

class FilterDialog : public testsupport::AppDatabaseSuite<FilterDialog> {
public:
    static QString databaseName() { return "t_parcels_filter_dialog"; }
    static bool demoData() { return true; }
    static bool usesDMsp() { return true; }

protected:
    void SetUp() override
    {
        // A skipped suite has no database, so nothing else is set up.
        AppDatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        // Globals the dialog reads or writes are reset so that each test starts the same whatever
        // ran before.
        OstatniaJednostka = 0;
        KodZmiany = 0;
        FiltrDzialekZamkniety = false;
        TLogger::CreateEventsLogger();
        // The events log echoes into log, so a test can check what "Szukaj" wrote.
        EventsLogger->setEchoControl(&log);
    }
    void TearDown() override
    {
        // The logger exists only when SetUp got past the skip.
        if (EventsLogger)
            TLogger::FreeEventsLogger();
        AppDatabaseSuite::TearDown();
    }

    // Returns the first column of the first row as an integer.
    int count(const QString &sql)
    {
        Query q(dm->ADO);
        q.setSql(sql);
        q.open();
        return q.field(0).toInt();
    }

    QPlainTextEdit log;
    platform::ui::ScriptedResponder answers;
};

TEST_F(FilterDialog, searchClearAndCancel)
{
    // With no criterion, "Szukaj" limits the list to the first unit by name, which is expected in
    // the condition and in OstatniaJednostka.
    const int firstUnit = count("select kod from M_JE order by nazwa limit 1");
    TfmFILTR_dzialka f;
    f.show();
    f.BitBtn1->click();
    EXPECT_EQ(f.Warunek, " d.kz is NULL  and d.ko in (select kod from M_obreby where kje="
                             + QString::number(firstUnit) + ")");
    EXPECT_EQ(f.Sortowanie, " je.nazwa, o.numer, d.n1, d.n2 ");
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(FiltrDzialekZamkniety);
    EXPECT_EQ(OstatniaJednostka, firstUnit);
    EXPECT_TRUE(log.toPlainText().contains("Filtr:" + f.Warunek));

    f.show();
    f.edn1->setText("1%");
    f.cbSort->setCurrentIndex(2);
    // After "Wyczyść" the condition no longer names a unit; only the chosen sort survives.
    f.BitBtn2->click(); // Wyczyść keeps the sort
    EXPECT_TRUE(f.edn1->text().isEmpty());
    f.BitBtn1->click();
    EXPECT_EQ(f.Warunek, " d.kz is NULL ");
    EXPECT_EQ(f.Sortowanie, " d.n1,d.n2,o.numer, je.nazwa ");

    // Deleted parcels too and no criterion: the dialog stays, the condition too.
    f.show();
    // Deleted parcels with no criterion are refused without a message. The dialog stays open and
    // the earlier condition stands until "Anuluj" empties it.
    f.cbUsuniete->setChecked(true);
    f.BitBtn1->click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.Warunek, " d.kz is NULL ");
    f.BitBtn3->click();
    EXPECT_TRUE(f.Warunek.isEmpty());
    EXPECT_FALSE(f.isVisible());
}

TEST_F(FilterDialog, theDotClearsOnlyOutsideTypedFields)
{
    TfmFILTR_dzialka f;
    f.show();
    f.activateWindow();
    f.edn1->setText("7");
    f.ED_pow_DO->setFocus();
    // Inside a typed field the dot is just a character.
    QTest::keyClicks(f.ED_pow_DO, "1.5");
    EXPECT_EQ(f.ED_pow_DO->text(), "1.5");
    EXPECT_EQ(f.edn1->text(), "7");
    f.cbUmowyZ->setChecked(true);
    f.cbUsuniete->setFocus();
    // On a checkbox the dot clears every field and box, including the contracts option and its
    // group.
    QTest::keyClick(f.cbUsuniete, '.');
    EXPECT_TRUE(f.edn1->text().isEmpty());
    EXPECT_TRUE(f.ED_pow_DO->text().isEmpty());
    EXPECT_FALSE(f.cbUmowyZ->isChecked());
    EXPECT_FALSE(f.gbUmowa->isVisibleTo(&f));
}

TEST_F(FilterDialog, aBadFieldIsRefusedAndFocused)
{
    TfmFILTR_dzialka f;
    f.show();
    f.Warunek = "earlier";
    f.PageControl1->setCurrentWidget(f.tsZmiany);
    f.edOsob->setText("dwie");
    // "dwie" is not a number of persons. The refusal keeps the old condition and switches to the
    // holders' page where the field lives, so the focus lands on it.
    f.BitBtn1->click();
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].text, "Zła ilość osób");
    EXPECT_EQ(answers.shown()[0].caption, "Błąd");
    EXPECT_EQ(f.Warunek, "earlier");
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.focusWidget(), f.edOsob);
    EXPECT_EQ(f.PageControl1->currentWidget(), f.tsWladajacy);
}

// Every date of the dialog, on every tab (the holders' rights too), is
// typed the one way: ____-__-__.
TEST_F(FilterDialog, everyDateFieldHasTheOneMask)
{
    TfmFILTR_dzialka f;
    int daty = 0;
    // A field with an input mask is taken as a date field here; each one must show the dashed
    // form, never slashes.
    for (QLineEdit *e : f.findChildren<QLineEdit *>()) {
        if (e->inputMask().isEmpty())
            continue;
        EXPECT_FALSE(e->displayText().contains(u'/')) << e->objectName().toStdString();
        daty += e->displayText() == QStringLiteral("____-__-__");
    }
    EXPECT_GE(daty, 6);
    for (QLineEdit *e : {f.edOP_POCZ_OD, f.edOP_POCZ_DO, f.edOP_KON_OD, f.edOP_KON_DO})
        EXPECT_EQ(e->displayText(), QStringLiteral("____-__-__")) << e->objectName().toStdString();
}

TEST_F(FilterDialog, pairedBoxesAndFeeOptions)
{
    TfmFILTR_dzialka f;
    f.show();
    // Ticking "with contracts" shows its group and switches to its page. The "with" and "without"
    // boxes exclude each other, and with both off the group hides again.
    f.cbUmowyZ->setChecked(true);
    EXPECT_TRUE(f.gbUmowa->isVisibleTo(&f));
    EXPECT_EQ(f.PageControl1->currentWidget(), f.tsUmowy);
    f.cbUmowyBez->setChecked(true);
    EXPECT_FALSE(f.cbUmowyZ->isChecked());
    f.cbUmowyBez->setChecked(false);
    EXPECT_FALSE(f.gbUmowa->isVisibleTo(&f));

    f.CBoplaty->setChecked(true);
    EXPECT_TRUE(f.cbRaty->isEnabled());
    // Choosing "with VAT" ticks every rate. Searching with none ticked is refused and the focus
    // goes to the list of rates. With one ticked, the condition names that rate's key.
    f.rbZVAT->setChecked(true);
    ASSERT_GT(f.checkLBVAT->count(), 0);
    EXPECT_EQ(f.checkLBVAT->checkedCount(), f.checkLBVAT->count());
    f.rbBezOplat->setChecked(true);
    EXPECT_FALSE(f.cbRaty->isEnabled());
    f.rbZOplatami->setChecked(true);
    f.rbZVAT->setChecked(true);
    f.checkLBVAT->setAllChecked(false);
    f.BitBtn1->click();
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].text, "Wybierz stawki VAT dla opłat!");
    EXPECT_EQ(f.focusWidget(), f.checkLBVAT);
    f.checkLBVAT->setChecked(0, true);
    f.BitBtn1->click();
    EXPECT_TRUE(f.Warunek.contains(" and vat in (" + f.checkLBVAT->itemData(0).toString() + "))"));

    // Showing "Opłaty" lists the rates in use, unticked.
    f.show();
    // Passing through another page makes "Opłaty" show afresh, which fills its list of rates.
    f.PageControl1->setCurrentWidget(f.tsZmiany);
    f.PageControl1->setCurrentWidget(f.tsOplaty);
    ASSERT_GT(f.cklbStawkiProc->count(), 0);
    EXPECT_EQ(f.cklbStawkiProc->checkedCount(), 0);
    f.cklbStawkiProc->setChecked(0, true);
    // Ticking a rate also ticks the box that takes charges into account.
    EXPECT_TRUE(f.cbPrzypisyUwzgl->isChecked());
}

TEST_F(FilterDialog, personWorkRowsBelongToTheDialog)
{
    auto *f = new TfmFILTR_dzialka;
    auto *g = new TfmFILTR_dzialka;
    // Each dialog has its own selection key, so two open dialogs never share work rows.
    EXPECT_NE(f->KluczWyboru(), g->KluczWyboru());
    EXPECT_GT(f->KluczWyboru(), 1);
    f->show();
    f->cbNazwisko->setEditText("Nowak");
    f->BitBtn1->click();
    // The person search writes its matches under the dialog's key, and the condition reads them as
    // co=1 rows of that key.
    const QString rows = "select count(*) from T_WYBOR where kop=" + QString::number(f->KluczWyboru());
    EXPECT_GT(count(rows), 0);
    EXPECT_TRUE(f->Warunek.contains("co=1 and kop=" + QString::number(f->KluczWyboru()) + ")"));
    // The list query of the caller finds Nowak's parcels.
    Query list(dm->ADO);
    list.setSql("select count(*) from M_DZIALKA d where " + f->Warunek);
    list.open();
    EXPECT_GT(list.field(0).toInt(), 0);
    delete f;
    // Deleting the dialog removes its work rows.
    EXPECT_EQ(count(rows), 0);
    delete g;
}

// Obiekty › Działki as a clerk opens it: on a 1366×768 screen every page's
// title shows whole, a click on it shows its page, and "Szukaj" with the
// other buttons stays in the window.
TEST_F(FilterDialog, everyPageTitleShowsOnTheClerksScreen)
{
    ZarejestrujModulDzialek();
    const OtwieraczAkcji dzialki = OtwieraczAkcjiMenu(QStringLiteral("Action24"));
    ASSERT_TRUE(bool(dzialki));
    bool seen = false;
    // The handler is set before the menu action runs because the dialog comes up as a modal
    // window. The guard presses "Anuluj" even when an assertion ends the handler early.
    testsupport::whenModal<TfmFILTR_dzialka>([&](TfmFILTR_dzialka *f) {
        seen = true;
        const auto anuluj = qScopeGuard([f] { f->BitBtn3->click(); });
        EXPECT_LE(f->width(), 1366);
        EXPECT_LE(f->frameGeometry().height(), 768);
        const QRect window = f->rect();
        const auto whole = [&](QWidget *w) {
            const QRect place(w->mapTo(f, QPoint(0, 0)), w->size());
            // A title or button counts as whole when it is visible, lies inside the dialog and is
            // at least as wide as it asks to be.
            return w->isVisible() && window.contains(place) && w->width() >= w->sizeHint().width();
        };
        ASSERT_EQ(f->PageControl1->count(), 17);
        for (int i = 0; i < f->PageControl1->count(); ++i) {
            QAbstractButton *title = f->PageControl1->tabButton(i);
            EXPECT_TRUE(whole(title)) << f->PageControl1->tabText(i).toStdString();
        }
        for (QWidget *button : {f->BitBtn1, f->BitBtn2, f->BitBtn3})
            EXPECT_TRUE(whole(button));
        f->PageControl1->tabButton(f->PageControl1->indexOf(f->tsWladajacy))->click();
        EXPECT_EQ(f->PageControl1->currentWidget(), f->tsWladajacy);
        EXPECT_TRUE(f->edOsob->isVisibleTo(f));
    });
    dzialki();
    // The editor asks for the filter once it is on the screen.
    for (int i = 0; i < 200 && !seen; ++i)
        QTest::qWait(10);
    EXPECT_TRUE(seen);
    // Open editors are closed and pending deletions processed so that no window outlives the test.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TfmED_dzialka *>(w))
            w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
