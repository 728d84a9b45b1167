// The dictionary editors and the precinct picker, driven through their
// components on the shared connection, with message boxes answered by script.
#include "app/DMsp.h"
#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "app/fmED_SLOWNIK_KCH.h"
#include "app/fmED_Slownik_RGR.h"
#include "app/fmSlownik.h"
#include "app/fmSlownik_VAT.h"
#include "app/fmMenuG.h"
#include "app/fmWybOB_formularz.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QTest>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>
#include <tuple>

using platform::db::DatasetState;
using platform::ui::ScriptedResponder;

namespace {

// Name of the database this suite runs on, handed to the base template through databaseName().
const QString kDb = QStringLiteral("t_app_slowniki");

// Fixture for the dictionary editors, passed to the base template as its own type so the base can
// read the static hooks databaseName and usesDMsp defined here.
class SlownikiTest : public testsupport::AppDatabaseSuite<SlownikiTest> {
public:
    static QString databaseName() { return kDb; }
    static bool usesDMsp() { return true; }

protected:
    // KodZmiany and EdycjaDanychEGB are globals that some tests raise (to 35, and to true around
    // one delete), so they are reset before the base set-up and every test starts from zero and
    // false.
    void SetUp() override
    {
        KodZmiany = 0;
        EdycjaDanychEGB = false;
        AppDatabaseSuite::SetUp();
    }
    // KodZmiany is cleared again after the base tear-down so a value set by the land-use test
    // cannot reach the next test.
    void TearDown() override
    {
        AppDatabaseSuite::TearDown();
        KodZmiany = 0;
    }
    // Runs the statement on dm->ADO and returns the first column of the first row, or an invalid
    // QVariant when there is no row; callers read that as an empty string or 0 through toString
    // and toInt.
    QVariant scalar(const QString &text)
    {
        platform::db::Query q(dm->ADO);
        q.setSql(text);
        q.open();
        return q.isEmpty() ? QVariant() : q.field(0).value();
    }
    // Types into a cell of the current row, as the grid's editor does.
    static bool typeInto(EditableQueryModel *model, QTableView *grid, const QString &header,
                         const QVariant &value)
    {
        // recNo counts from 1 and model rows from 0, so the current record 2 is model row 1.
        const int row = model->query()->recNo() - 1;
        // The column is found by its header caption, not its position, and the first match wins;
        // the result is setData's own, which read-only grids and refused values make false.
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == header) {
                grid->setCurrentIndex(model->index(row, c));
                return model->setData(model->index(row, c), value);
            }
        // An unknown caption fails the test but lets it continue, and reports false like a refused
        // value.
        ADD_FAILURE() << "no column " << header.toStdString();
        return false;
    }
    // Returns the pointer it was given, so a form can be created, shown and stored in one
    // expression.
    template <class Form>
    static Form *shown(Form *form)
    {
        form->show();
        return form;
    }
};

// ---- Generic editor ---------------------------------------------------------

TEST_F(SlownikiTest, GenericEditorAddsEditsAndDeletesARowOfItsType)
{
    // Type 7 is seeded beside type 5 so the single row expected at open proves the editor filters
    // by its Typ.
    sql("delete from M_SLOWNIK where typ in (5, 7); "
        "insert into M_SLOWNIK (typ, opis) values (5, 'HIPOTEKA'), (7, 'NAJEM');");
    // A QPointer lets the end of the test see that the form was deleted once it closed.
    QPointer<TfmSlownik> fm = new TfmSlownik;
    fm->Typ = 5;
    shown(fm.data());
    EXPECT_EQ(fm->windowTitle(), " RODZAJE OBCIĄŻEŃ PRAWEM RZECZOWYM");
    ASSERT_EQ(fm->Q->recordCount(), 1) << "only rows of its own type";

    fm->btNowy->click();
    ASSERT_EQ(fm->Q->state(), DatasetState::Insert);
    // After the first Nowy the count is already 2 (the seeded row plus the one being inserted),
    // and a second Nowy must leave it at 2.
    fm->btNowy->click();
    EXPECT_EQ(fm->Q->recordCount(), 2) << "Nowy does nothing while a row is being inserted";
    // The apostrophe inside the description checks the text reaches the table exactly as typed.
    EXPECT_TRUE(typeInto(fm->dsQ, fm->DBGrid1, "Opis elementu słownika", "SŁUŻEBNOŚĆ 'drogi'"));
    fm->btZapisz->click();
    EXPECT_EQ(fm->Q->state(), DatasetState::Browse);
    // The key the saved row received; every later query and locate uses it.
    const int kod = fm->Q->field("kod").toInt();
    // typ||':'||opis joins both columns so one comparison shows the row got the editor's type 5
    // and the typed text.
    EXPECT_EQ(scalar(QString("select typ||':'||opis from M_SLOWNIK where kod=%1").arg(kod)).toString(),
              "5:SŁUŻEBNOŚĆ 'drogi'");

    EXPECT_TRUE(typeInto(fm->dsQ, fm->DBGrid1, "Opis elementu słownika", "ZASTAW"));
    // Porzuc drops the unsaved "ZASTAW", so the field shows the saved description again.
    fm->btPorzuc->click();
    EXPECT_EQ(fm->Q->field("opis").toString(), "SŁUŻEBNOŚĆ 'drogi'");
    EXPECT_TRUE(typeInto(fm->dsQ, fm->DBGrid1, "Opis elementu słownika", "ZASTAW"));
    fm->btZapisz->click();
    EXPECT_EQ(scalar(QString("select opis from M_SLOWNIK where kod=%1").arg(kod)).toString(), "ZASTAW");

    {
        // The scripted No declines the confirmation, so the row must still be in the table.
        ScriptedResponder boxes({platform::ui::mrNo});
        fm->btUsun->click();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, "Czy usunąć daną pozycję ze słownika?");
        EXPECT_EQ(boxes.shown()[0].caption, "Usuwanie");
        EXPECT_EQ(boxes.shown()[0].buttons, unsigned(platform::ui::btYesNo));
        EXPECT_EQ(scalar(QString("select count(*) from M_SLOWNIK where kod=%1").arg(kod)).toInt(), 1);
    }
    {
        ScriptedResponder boxes({platform::ui::mrYes});
        // Locating by kod makes sure the delete hits the saved row, leaving only the seeded
        // HIPOTEKA row, hence a count of 1.
        ASSERT_TRUE(fm->Q->locate("kod", {kod}));
        fm->btUsun->click();
        EXPECT_EQ(scalar(QString("select count(*) from M_SLOWNIK where kod=%1").arg(kod)).toInt(), 0);
        EXPECT_EQ(fm->Q->recordCount(), 1);
    }

    fm->btKoniec->click();
    // Deferred deletions are flushed so a form that frees itself with deleteLater is gone before
    // the QPointer is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(fm.isNull()) << "the form frees itself when closed";
}

TEST_F(SlownikiTest, GenericEditorRefusesAnEntryWithoutDescription)
{
    // Typ is set only after showing, so FormActivate is called directly for the form to take type
    // 9 into account.
    QPointer<TfmSlownik> fm = shown(new TfmSlownik);
    fm->Typ = 9;
    fm->FormActivate();
    // The count spans every type, so a refused row of any type would change it.
    const int before = scalar("select count(*) from M_SLOWNIK").toInt();
    // No answers are scripted; the responder only records the box that appears.
    ScriptedResponder boxes;
    fm->btNowy->click();
    fm->btZapisz->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Podaj opis elementu słownika!");
    EXPECT_EQ(boxes.shown()[0].caption, TytulAplikacji());
    // A refused save leaves the dataset in Browse, not still in Insert.
    EXPECT_EQ(fm->Q->state(), DatasetState::Browse) << "the edit is cancelled";
    EXPECT_EQ(scalar("select count(*) from M_SLOWNIK").toInt(), before);
    fm->close();
}

TEST_F(SlownikiTest, NewKindOfPersonGetsLandRegisterCodeForty)
{
    QPointer<TfmSlownik> fm = new TfmSlownik;
    fm->Typ = 12;
    shown(fm.data());
    fm->btNowy->click();
    typeInto(fm->dsQ, fm->DBGrid1, "Opis elementu słownika", "FUNDACJA");
    fm->btZapisz->click();
    // Only the description was typed, yet the saved row of type 12 carries kodsit 40.
    EXPECT_EQ(scalar("select kodsit from M_SLOWNIK where typ=12 and opis='FUNDACJA'").toInt(), 40);
    fm->close();
}

TEST_F(SlownikiTest, CaptionOfTheOpenerTakesPrecedence)
{
    struct Case {
        int typ;
        const char *tytul;
        // expected is nullptr where the caption from the form's design must stay; a non-empty
        // Tytul always wins, and with an empty one types 2 and 6 get their own caption, leading
        // and trailing blanks included.
        const char *expected; // nullptr: the design caption stays
    } cases[] = {
        {24, "", nullptr},
        {24, "RODZAJE ROSZCZEŃ DO NIERUCHOMOŚCI", "RODZAJE ROSZCZEŃ DO NIERUCHOMOŚCI"},
        {2, "", " SPOSOBY USTALANIA WARTOŚCI "},
        {6, "", " RODZAJE WŁADANIA GRUNTEM "},
        {1, "MOJE", "MOJE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typ);
        auto *fm = new TfmSlownik;
        // The design caption is read before Typ or Tytul are set and before showing.
        const QString design = fm->windowTitle();
        fm->Typ = c.typ;
        fm->Tytul = QString::fromUtf8(c.tytul);
        shown(fm);
        EXPECT_EQ(fm->windowTitle(), c.expected ? QString::fromUtf8(c.expected) : design);
        fm->close();
    }
}

TEST_F(SlownikiTest, ReadOnlyEditorOnlyMoves)
{
    // Two rows of type 13 give the navigator somewhere to move, which the Next click at the end
    // needs.
    sql("insert into M_SLOWNIK (typ, opis) values (13, 'SPRZEDAŻ'), (13, 'ZAMIANA');");
    auto *fm = new TfmSlownik;
    fm->Typ = 13;
    fm->TylkoOdczyt = true;
    shown(fm);
    // Every editing button is disabled, while Koniec stays usable.
    for (QPushButton *b : {fm->btNowy, fm->btUsun, fm->btZapisz, fm->btPorzuc})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_TRUE(fm->btKoniec->isEnabled());
    // Relies on the navigator enum order: buttons from First up to Last must be visible and every
    // button after Last hidden.
    for (int b = DataNavigator::First; b < DataNavigator::ButtonCount; ++b)
        EXPECT_EQ(fm->DBNavigator1->button(DataNavigator::Button(b))->isVisibleTo(fm),
                  b <= DataNavigator::Last)
            << "button " << b;
    // The cell refuses the text, setData reports false and the dataset stays in Browse.
    EXPECT_FALSE(typeInto(fm->dsQ, fm->DBGrid1, "Opis elementu słownika", "INNE"));
    EXPECT_EQ(fm->Q->state(), DatasetState::Browse);
    fm->DBNavigator1->button(DataNavigator::Next)->click();
    // Next from the first record gives record 2, so moving still works in read-only mode.
    EXPECT_EQ(fm->Q->recNo(), 2);
    fm->close();
}

// ---- Rate editor ------------------------------------------------------------

// A rate typed into either rate dictionary, opened from the main menu as a
// clerk opens it: the editor stores what the dictionaries' one rule reads (a
// number without the blanks around it) and refuses the rest before it
// writes, so that the server's check is never what tells the clerk.
TEST_F(SlownikiTest, RateIsANumberWithAPointOrExempt)
{
    struct Case {
        const char *typed;
        // stored is nullptr for refused input; e.g. " 8 " is trimmed and stored as "8", but " zw"
        // and "ZW" are refused because only the exact lowercase "zw" is exempt, and "7,5", "23.",
        // ".5", "+23", "1e1" and "-1.5e2" fail because only digits with an optional point between
        // digits pass.
        const char *stored; // nullptr: refused
    } cases[] = {{"zw", "zw"},     {"ZW", nullptr},  {"7,5", nullptr}, {" 8 ", "8"},     {"-1.5e2", nullptr},
                 {"23", "23"},     {"abc", nullptr}, {"", nullptr},    {" zw", nullptr}, {"23.", nullptr},
                 {"+23", nullptr}, {".5", nullptr},  {"1e1", nullptr}, {"8.5", "8.5"}};
    Uprawnienia = 0xFF;
    EdycjaSlownikow = true;
    TfmMenuG menu;
    menu.FormActivate();
    // Each tuple holds the menu action name, the dictionary type it opens and the title expected
    // on the editor.
    for (const auto &[akcja, typ, tytul] : {std::tuple{"Action11", 22, " STAWKI VAT"},
                                            std::tuple{"Action10", 21, " STAWKI PROCENTOWE OPŁAT"}}) {
        SCOPED_TRACE(typ);
        sql(QStringLiteral("delete from M_SLOWNIK where typ=%1; insert into M_SLOWNIK (typ, opis) values (%1, 'STAWKA');")
                .arg(typ));
        menu.Akcja(akcja)->trigger();
        TfmSlownik_VAT *fm = nullptr;
        // Triggering the action returns no form, so the visible rate editor is looked up among the
        // top-level widgets.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TfmSlownik_VAT *>(w); f && f->isVisible())
                fm = f;
        ASSERT_NE(fm, nullptr);
        EXPECT_EQ(fm->windowTitle(), tytul);
        // The description's title shows whole beside the rate column.
        QTest::qWait(20);
        {
            QHeaderView *titles = fm->DBGrid1->horizontalHeader();
            // Titles are measured in a bold copy of the header font, and each visible section must
            // be wider than its title.
            QFont bold = titles->font();
            bold.setBold(true);
            for (int c = 0; c < titles->count(); ++c) {
                if (titles->isSectionHidden(c))
                    continue;
                const QString title = fm->dsQ->headerData(c, Qt::Horizontal).toString();
                EXPECT_GT(titles->sectionSize(c), QFontMetrics(bold).horizontalAdvance(title)) << title.toStdString();
            }
        }
        const QString stored = QStringLiteral("select procent from M_SLOWNIK where typ=%1").arg(typ);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.typed);
            // The rate goes back to '5' before each case and FormActivate reloads it, so a refused
            // value must leave exactly '5' in the table.
            sql(QStringLiteral("update M_SLOWNIK set procent='5' where typ=%1;").arg(typ));
            fm->FormActivate();
            ScriptedResponder boxes;
            // An empty string is accepted rather than refused: typeInto succeeds and the saved
            // rate becomes NULL.
            const bool accepted = c.stored || !*c.typed;
            EXPECT_EQ(typeInto(fm->dsQ, fm->DBGrid1, "Procent", QString::fromUtf8(c.typed)), accepted);
            fm->btZapisz->click();
            if (accepted) {
                EXPECT_TRUE(boxes.shown().empty());
                if (*c.typed)
                    EXPECT_EQ(scalar(stored).toString(), QString::fromUtf8(c.stored));
                else
                    EXPECT_TRUE(scalar(stored).isNull());
            } else {
                ASSERT_EQ(boxes.shown().size(), 1u);
                // The message ends with a blank, and the comparison is exact.
                EXPECT_EQ(boxes.shown()[0].text, "Wpisz liczbę lub zw ");
                EXPECT_EQ(boxes.shown()[0].caption, "BŁĄD");
                EXPECT_EQ(scalar(stored).toString(), "5");
            }
        }
        // An entry without description is accepted here, and gets the editor's type.
        fm->btNowy->click();
        // The new row gets only a rate; the count of rows with a NULL description and rate '8'
        // must be exactly 1 of the editor's type.
        typeInto(fm->dsQ, fm->DBGrid1, "Procent", "8");
        fm->btZapisz->click();
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from M_SLOWNIK where typ=%1 and opis is null and procent='8'")
                             .arg(typ))
                      .toInt(),
                  1);
        fm->close();
    }
}

// ---- Holding kinds ------------------------------------------------------------

TEST_F(SlownikiTest, HoldingKindsFromTheLandRegisterKeepDescriptionAndStay)
{
    // Four rows with kodsit 1, -1, 0 and NULL; the case table maps each to whether its description
    // may be edited and whether it may be deleted while EdycjaDanychEGB is false.
    sql("delete from M_SLOWNIK where typ=6; insert into M_SLOWNIK (typ, opis, kodsit, odliczac) values "
        "(6, 'WŁASNOŚĆ', 1, 2), (6, 'OBCE', -1, 0), (6, 'NASZE', 0, 0), (6, 'BEZ KODU', null, 0);");
    struct Case {
        const char *opis;
        bool opisEditable;
        bool deletableWithoutEgb;
    } cases[] = {
        {"WŁASNOŚĆ", false, false},
        {"OBCE", false, true},
        {"NASZE", true, true},
        {"BEZ KODU", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.opis);
        // Every case deletes its row before the next one starts, so at most one row of type 6
        // carries skrot 'S' and a count of 1 identifies this case's row.
        auto *fm = new TfmED_SLOWNIK_KCH;
        shown(fm);
        ASSERT_TRUE(fm->Q->locate("opis", {QString::fromUtf8(c.opis)}));
        EXPECT_EQ(typeInto(fm->dsQ, fm->DBGrid1, "Opis elementu słownika", "ZMIENIONY"),
                  c.opisEditable);
        // The abbreviation stays editable for every row, locked description or not.
        EXPECT_TRUE(typeInto(fm->dsQ, fm->DBGrid1, "Skrót", "S"));
        fm->btZapisz->click();
        EXPECT_EQ(scalar("select count(*) from M_SLOWNIK where typ=6 and skrot='S'").toInt(), 1);

        // Ok is scripted for the information box; in the deletable cases no box may appear at all,
        // since this editor deletes without asking.
        ScriptedResponder boxes({platform::ui::mrOk});
        fm->btUsun->click();
        const int left = scalar("select count(*) from M_SLOWNIK where typ=6 and skrot='S'").toInt();
        EXPECT_EQ(left, c.deletableWithoutEgb ? 0 : 1);
        if (!c.deletableWithoutEgb) {
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown()[0].text, OperacjaZabronionaEGB(QStringLiteral("Ta pozycja słownika")));
            EXPECT_EQ(boxes.shown()[0].caption, "INFO");
            // EdycjaDanychEGB is raised only around the second delete and lowered right after, so
            // the later cases run with it false.
            EdycjaDanychEGB = true;
            fm->btUsun->click();
            EdycjaDanychEGB = false;
            EXPECT_EQ(scalar("select count(*) from M_SLOWNIK where typ=6 and skrot='S'").toInt(), 0)
                << "allowed while land-register data may be edited";
        } else {
            EXPECT_TRUE(boxes.shown().empty()) << "no confirmation in this editor";
        }
        fm->close();
    }
}

TEST_F(SlownikiTest, NewHoldingKindIsOfTypeSix)
{
    auto *fm = new TfmED_SLOWNIK_KCH;
    shown(fm);
    fm->btNowy->click();
    typeInto(fm->dsQ, fm->DBGrid1, "Opis elementu słownika", "DZIERŻAWA");
    // The "Typ (0,1,2)" column fills odliczac while typ is fixed at 6, which the joined result
    // "6:1" shows.
    typeInto(fm->dsQ, fm->DBGrid1, "Typ (0,1,2)", "1");
    fm->btZapisz->click();
    EXPECT_EQ(scalar("select typ||':'||odliczac from M_SLOWNIK where opis='DZIERŻAWA'").toString(),
              "6:1");
    fm->close();
}

// ---- Land-use groups ----------------------------------------------------------

TEST_F(SlownikiTest, LandUseGroupsStampTheChangeAndOfferRecomputation)
{
    // 901 is a top-level group, 902 hangs under 901, 903 under 902, and 904 points at kodN 77,
    // which has no row.
    sql("delete from M_SLOWNIK_RGR;"
        "insert into M_SLOWNIK_RGR (kod, kodN, krst, wartosc, opis, sort) values"
        " (901, null, '1', null, 'ROLNE', 1), (902, 901, '1.1', 4.50, 'Orne', 2),"
        " (903, 902, '1.1.1', 1.00, 'Pod orne', 3), (904, 77, '9', 1.00, 'Sierota', 4);");

    // With KodZmiany 0 the editor hides Przelicz, and a posted change leaves kz2 unset, so
    // coalesce gives "5.25/0" for the comma-typed "5,25".
    auto *outside = new TfmED_Slownik_RGR;
    shown(outside);
    EXPECT_FALSE(outside->btPrzelicz->isVisibleTo(outside)) << "no register change open";
    ASSERT_TRUE(outside->Q->locate("kod", {902}));
    typeInto(outside->dsQ, outside->DBGrid1, "Wartość 1m2", "5,25");
    outside->DBNavigator1->button(DataNavigator::Post)->click();
    EXPECT_EQ(scalar("select wartosc::text||'/'||coalesce(kz2,0) from M_SLOWNIK_RGR where kod=902")
                  .toString(),
              "5.25/0");
    outside->close();

    // KodZmiany is set before the form is created; posts then stamp kz2 with 35 and Przelicz is
    // shown.
    KodZmiany = 35;
    auto *fm = new TfmED_Slownik_RGR;
    shown(fm);
    EXPECT_TRUE(fm->btPrzelicz->isVisibleTo(fm));
    EXPECT_FALSE(fm->btPrzelicz->isEnabled());
    QStringList superior;
    for (fm->Q->first(); !fm->Q->eof(); fm->Q->next())
        superior << fm->Q->field("OpisNadrz").toString();
    EXPECT_EQ(superior, (QStringList{"", "ROLNE", "?????", "?????"}))
        << "only top-level groups are superior groups";

    ASSERT_TRUE(fm->Q->locate("kod", {902}));
    typeInto(fm->dsQ, fm->DBGrid1, "Opis sposobu użytkowania", "Grunty orne");
    fm->DBNavigator1->button(DataNavigator::Post)->click();
    EXPECT_EQ(scalar("select kz2 from M_SLOWNIK_RGR where kod=902").toInt(), 35);
    EXPECT_FALSE(fm->btPrzelicz->isEnabled()) << "a description alone needs no recomputation";
    // Changing the value, unlike the description alone, enables Przelicz after the post.
    typeInto(fm->dsQ, fm->DBGrid1, "Wartość 1m2", "6.00");
    fm->DBNavigator1->button(DataNavigator::Post)->click();
    EXPECT_TRUE(fm->btPrzelicz->isEnabled());

    // The superior group is chosen in the look-up list below the grid.
    ASSERT_TRUE(fm->Q->locate("kod", {904}));
    const int rolne = fm->DBLookupComboBox1->findText("ROLNE");
    ASSERT_GE(rolne, 0);
    // Choosing ROLNE in the look-up list and posting must write its key 901 into kodN of row 904.
    fm->DBLookupComboBox1->setCurrentIndex(rolne);
    fm->DBNavigator1->button(DataNavigator::Post)->click();
    EXPECT_EQ(scalar("select kodN from M_SLOWNIK_RGR where kod=904").toInt(), 901);
    fm->close();
}

TEST_F(SlownikiTest, LandUseGroupValueKeepsThePrecisionTyped)
{
    sql("insert into M_SLOWNIK_RGR (kod, krst, wartosc, opis, sort) values"
        " (911, '7', 1.00, 'TERENY LEŚNE', 7);");
    auto *fm = new TfmED_Slownik_RGR;
    shown(fm);
    ASSERT_TRUE(fm->Q->locate("kod", {911}));
    typeInto(fm->dsQ, fm->DBGrid1, "Wartość 1m2", "0,1275");
    fm->DBNavigator1->button(DataNavigator::Post)->click();
    // "0,1275" typed with a comma and four decimals must come back as 0.1275, not rounded to two
    // places.
    EXPECT_EQ(scalar("select wartosc::text from M_SLOWNIK_RGR where kod=911").toString(), "0.1275");
    fm->close();
}

TEST_F(SlownikiTest, ReadOnlyLandUseGroups)
{
    // The seeded row gives the grid a current row to try typing into.
    sql("insert into M_SLOWNIK_RGR (kodN, krst, opis, sort) values (null, '5', 'LASY', 5);");
    auto *fm = new TfmED_Slownik_RGR;
    fm->TylkoOdczyt = true;
    shown(fm);
    EXPECT_FALSE(fm->DBNavigator1->button(DataNavigator::Insert)->isVisibleTo(fm));
    EXPECT_FALSE(fm->DBLookupComboBox1->isEnabled());
    // The Sort cell refuses edits, so typeInto reports false.
    EXPECT_FALSE(typeInto(fm->dsQ, fm->DBGrid1, "Sort", 9));
    fm->close();
}

// ---- Precinct picker ------------------------------------------------------------

class PickerTest : public SlownikiTest {
protected:
    // Data shared by every picker test: two units and three precincts, two of them in unit 11 with
    // different wyr values.
    static void SetUpTestSuite()
    {
        SlownikiTest::SetUpTestSuite();
        // Without a database nothing is seeded.
        if (!haveDatabase())
            return;
        sql("insert into M_JE (kod, teryt, nazwa) values (11, '0986282', 'Zielonka'), "
            "(12, '0986294', 'Borowice');"
            "insert into M_OBREBY (kod, kje, wyr, numer, nazwa) values "
            "(101, 11, 'N', '0001', 'Łęgi'), (102, 11, 'M', '0002', 'Górki'), "
            "(201, 12, 'M', '0001', 'Rynek');");
    }
    // Matches by prefix because the listed text may carry more than the name; activated is emitted
    // by hand since setCurrentIndex alone does not emit it, and the form reacts to activation.
    static void pick(LookupComboBox *list, const QString &text)
    {
        const int index = list->findText(text, Qt::MatchStartsWith);
        // A failed ASSERT here returns only from this helper.
        ASSERT_GE(index, 0) << text.toStdString();
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    // Texts of all items in list order.
    static QStringList items(const QComboBox *list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
        return texts;
    }
};

TEST_F(PickerTest, PrecinctOfTheUnitShownIsChosen)
{
    // With no remembered unit nothing is selected in dblJE, yet dblOB already lists the precinct
    // of Borowice, the first unit by name.
    OstatniaJednostka = 0;
    auto *fm = new TfmWybOB_formularz;
    fm->show();
    EXPECT_EQ(fm->dblJE->currentIndex(), -1);
    EXPECT_EQ(items(fm->dblOB), QStringList{"0001"}) << "precincts of the first unit by name";

    pick(fm->dblJE, "Zielonka");
    // Zielonka's precinct with wyr M shows its number "0002", the one with wyr N its name "Łęgi".
    EXPECT_EQ(items(fm->dblOB), (QStringList{"0002", "Łęgi"})) << "by number when wyr is M";
    pick(fm->dblOB, "Łęgi");
    pick(fm->dblJE, "Borowice");
    // Łęgi was picked under Zielonka before the switch to Borowice, so Wybierz is refused, the
    // form stays and WybranyKod remains 0.
    fm->btWybierz->click();
    EXPECT_TRUE(fm->isVisible()) << "the precinct chosen before belongs to another unit";
    EXPECT_EQ(WybranyKod, 0);

    pick(fm->dblOB, "0001");
    // The guard is taken before Wybierz because a valid choice frees the form; 201 is chosen and
    // unit 12 is remembered.
    QPointer<TfmWybOB_formularz> guard(fm);
    fm->btWybierz->click();
    EXPECT_EQ(WybranyKod, 201);
    EXPECT_EQ(OstatniaJednostka, 12);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(PickerTest, LastUnitIsOfferedAndCancellingKeepsIt)
{
    OstatniaJednostka = 11;
    // Set before construction; the constructor clears it to 0, as the next check shows.
    WybranyKod = 5;
    auto *fm = new TfmWybOB_formularz;
    EXPECT_EQ(WybranyKod, 0);
    fm->show();
    EXPECT_TRUE(fm->dblJE->currentText().startsWith("Zielonka"));
    EXPECT_EQ(items(fm->dblOB), (QStringList{"0002", "Łęgi"}));
    pick(fm->dblJE, "Borowice");
    pick(fm->dblOB, "0001");
    // Porzuc drops the choice: WybranyKod is 0 and the remembered unit stays 11 although Borowice
    // was picked.
    fm->btPorzuc->click();
    EXPECT_EQ(WybranyKod, 0);
    EXPECT_EQ(OstatniaJednostka, 11);
}

TEST_F(PickerTest, WybierzObrebReturnsThePrecinctOfTheModalPicker)
{
    OstatniaJednostka = 11;
    // WybierzObreb shows the picker modally; a zero-delay timer fires inside that modal loop,
    // picks "0002" (key 102) and confirms, and a failed ASSERT here only leaves the lambda.
    QTimer::singleShot(0, [] {
        auto *fm = qobject_cast<TfmWybOB_formularz *>(QApplication::activeModalWidget());
        ASSERT_NE(fm, nullptr);
        pick(fm->dblOB, "0002");
        fm->btWybierz->click();
    });
    EXPECT_EQ(WybierzObreb(), 102);
    EXPECT_EQ(WybranyKod, 102);
}

} // namespace
