// The unique-name dictionary and its person multi-select: the search over a
// small register of its own, and the dictionary reached as a clerk reaches
// it, through the main menu and the parcel filter's "Słownik..." button.

#include "app/fmMenuG.h"
#include "app/fmWybOB_formularz.h"
#include "parcels/filter/fmFILTR_dzialka.h"
#include "persons/ModulOsob.h"
#include "persons/unique/SelectPersonForm.h"
#include "persons/unique/SlownikUnikForm.h"
#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/support/WhenModal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <deque>
#include <gtest/gtest.h>
#include <set>

using platform::db::Query;
using platform::ui::ScriptedResponder;
using testsupport::whenModal;

namespace {

// Collects the whole-number value of the named field from every row into a set. An inactive query
// gives an empty set, so a search that failed compares as finding nothing. Equal keys collapse
// into one, so the row count has to be checked on its own (see the "each person once" check).
std::set<int> keysOf(Query &q, const char *field)
{
    std::set<int> keys;
    if (!q.isActive())
        return keys;
    for (int row = 0; row < q.recordCount(); ++row)
        keys.insert(q.valueAt(row, q.fieldIndex(QLatin1String(field))).toInt());
    return keys;
}

// Runs a search of the multi-select as the clerk does: text, kind, "Szukaj".
void search(TSelectPersonForm &f, const QString &text, RodzajWyboru kind)
{
    // Any kind other than a natural person or a marriage checks the legal-person radio button.
    f.edOpis->setText(text);
    (kind == RodzajWyboru::OsobaFizyczna ? f.rbFizyczna
     : kind == RodzajWyboru::Malzenstwo  ? f.rbMalzenstwo
                                         : f.rbPrawna)
        ->setChecked(true);
    // The tests read the result from f.Q, f.Panel0 and f.btWybierz once this click returns.
    f.btSzukaj->click();
}

// ---- the search, on a register of its own ---------------------------------

class WyborOsob : public testsupport::AppDatabaseSuite<WyborOsob> {
public:
    static QString databaseName() { return QStringLiteral("t_persons_wybor_osob"); }
    static void prepareDatabase()
    {
        // The register built here drives the expected results: surnames (typ 16) and first names
        // (typ 17), five natural persons, and a marriage group 990010 of the first two persons. It
        // adds three legal persons whose kind is found by kodSIT. It adds one holder row per
        // object, and the only row of 990005 is closed (kz 5). Finally, one unique-name entry
        // already names 990004, so Ewa is never offered. The doubled quote in O''BRIEN is the SQL
        // escape for one apostrophe.
        sql(QStringLiteral(R"SQL(
insert into M_SLOWNIK (kod, typ, opis) values
  (990101, 16, 'KOWALSKI'), (990102, 16, 'NOWAK'), (990103, 16, 'O''BRIEN'), (990104, 16, 'ŻÓŁKOWSKA'),
  (990111, 17, 'Jan'), (990112, 17, 'Anna'), (990113, 17, 'Piotr'), (990114, 17, 'Ewa');
insert into M_OSF (kod, kn, ki1) values
  (990001, 990101, 990111), (990002, 990102, 990112), (990003, 990103, 990113),
  (990004, 990104, 990114), (990005, 990102, 990113);
insert into M_GRUPA (kgr, osoba) values (990010, 990001), (990010, 990002);
insert into M_OSP (kod, rodzaj_osoby, nazwa) values
  (990020, (select kod from M_SLOWNIK where typ = 12 and kodSIT = 40), 'Spółdzielnia "Kowal" 100%'),
  (990021, (select kod from M_SLOWNIK where typ = 12 and kodSIT = 32), 'Wspólnota Mieszkaniowa Polna 3'),
  (990022, (select kod from M_SLOWNIK where typ = 12 and kodSIT = 40), 'ZAKŁAD ŁĄKOWY SP. Z O.O.');
insert into M_PODMIOT (obiekt, osoba, rodzaj_osoby, kz)
select h.obiekt, h.osoba, (select kod from M_SLOWNIK where typ = 12 and kodSIT = h.sit), h.kz
  from (values (1, 990001, 0, null), (2, 990001, 0, null), (3, 990002, 0, null), (4, 990003, 0, null),
               (5, 990004, 0, null), (6, 990005, 0, 5), (7, 990010, 1, null), (8, 990020, 40, null),
               (9, 990021, 32, null), (10, 990022, 40, null)) as h(obiekt, osoba, sit, kz);
insert into M_SLOWNIK_UNIK (kod, opis_unikalny) values (990200, 'Rodzina Żółkowskich');
insert into M_SLOWNIK_UNIK_ELEM (kod_slownik_unik, nazwa, rodzaj_osoba, osoba, status_opis)
select 990200, 'ŻÓŁKOWSKA Ewa', kod, 990004, opis from M_SLOWNIK where typ = 12 and kodSIT = 0;
)SQL"));
    }
};

// Each case gives the typed text, the kind and the exact set of person keys expected. "kowal" must
// not match NOWAK. "%" and the injection text find nothing, so both are matched as plain text.
// "żółkowska" finds nothing because that person already has a unique name.
TEST_F(WyborOsob, findsTheTypedTextAsTypedAmongCurrentUnnamedHolders)
{
    using K = RodzajWyboru;
    const struct {
        QString text;
        K kind;
        std::set<int> found;
    } cases[] = {
        {"kowal", K::OsobaFizyczna, {990001}},
        {"KOWALSKI Jan", K::OsobaFizyczna, {990001}},
        // Empty: every current holder of the kind without a name; Ewa has one,
        // Piotr Nowak's only holder row is closed.
        {"", K::OsobaFizyczna, {990001, 990002, 990003}},
        {"o'brien", K::OsobaFizyczna, {990003}},
        {"'", K::OsobaFizyczna, {990003}},
        {"x'); drop table M_OSF; --", K::OsobaFizyczna, {}},
        {"%", K::OsobaFizyczna, {}},
        {"żółkowska", K::OsobaFizyczna, {}},
        {"nowak", K::Malzenstwo, {990010}},
        {" i ", K::Malzenstwo, {990010}},
        {"kowal", K::OsobaPrawna, {990020}},
        {"\"kowal\" 100%", K::OsobaPrawna, {990020}},
        {"łąkowy", K::OsobaPrawna, {990022}},
        {"", K::OsobaPrawna, {990020, 990021, 990022}},
    };
    TSelectPersonForm f;
    f.show();
    // Before any search the counter panel shows zero records.
    EXPECT_EQ(f.Panel0->text(), "Rekordów: 0");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        search(f, c.text, c.kind);
        // Set equality checks which persons were found; the next line checks that no person came
        // back in two rows.
        EXPECT_EQ(keysOf(*f.Q, "osoba"), c.found);
        EXPECT_EQ(f.Q->recordCount(), int(c.found.size())) << "each person once";
        EXPECT_EQ(f.Panel0->text(), QStringLiteral("Rekordów: %1").arg(c.found.size()));
        // "Wybierz" is enabled only when the search found at least one row.
        EXPECT_EQ(f.btWybierz->isEnabled(), !c.found.empty());
        EXPECT_TRUE(f.Panel1->text().isEmpty());
    }
    // The fixture survived the injection attempt.
    Query q(dm->ADO);
    // If the injection case had run as SQL, this count of the fixture's five persons would differ.
    q.setSql("select count(*) from M_OSF where kod between 990001 and 990005");
    q.open();
    EXPECT_EQ(q.field(0).toInt(), 5);

    // Enter in the edit searches; the row's person is ready for "Wybierz".
    f.edOpis->setText("o'bri");
    f.rbFizyczna->setChecked(true);
    // Return in the text edit searches with the checked kind, without a click on "Szukaj".
    QTest::keyClick(f.edOpis, Qt::Key_Return);
    ASSERT_EQ(f.Q->recordCount(), 1);
    // The current row's person is loaded into f->Osoba as soon as the search leaves it current,
    // ready for "Wybierz".
    EXPECT_EQ(f.Osoba->KodOsoby, 990003);
    EXPECT_EQ(f.Osoba->Nazwa, "O'BRIEN Piotr");
    EXPECT_EQ(f.Osoba->Status, "OSOBA FIZYCZNA");
    EXPECT_TRUE(f.isVisible()) << "Enter does not press a button of the dialog";
}

// Message boxes are captured by the ScriptedResponder rather than shown.
TEST_F(WyborOsob, aDatabaseErrorIsShownAndTheFormRecovers)
{
    ScriptedResponder boxes;
    TSelectPersonForm f;
    f.show();
    // Renaming the view makes the search query fail. It is renamed back right after the search, so
    // the second search below runs against the working view.
    sql("alter view V_OPIS_OSOBY rename to V_OPIS_OSOBY_X");
    search(f, "kowal", RodzajWyboru::OsobaFizyczna);
    sql("alter view V_OPIS_OSOBY_X rename to V_OPIS_OSOBY");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].text.startsWith("Błąd:\n"));
    EXPECT_TRUE(boxes.shown()[0].text.contains("Baza danych nie ma tabeli"));
    EXPECT_TRUE(boxes.shown()[0].text.contains(".\nKlasa "));
    // No override cursor may be left behind by the failed search.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(f.Panel1->text().isEmpty());
    EXPECT_FALSE(f.btWybierz->isEnabled());
    // The same form searches again after the error and finds the single "kowal" person.
    search(f, "kowal", RodzajWyboru::OsobaFizyczna);
    EXPECT_EQ(f.Q->recordCount(), 1);
}

// ---- the dictionary, on the demo register ----------------------------------

class NazwyUnikalne : public testsupport::DemoRegisterSuite<NazwyUnikalne> {
public:
    static QString databaseName() { return QStringLiteral("t_persons_nazwy_unikalne"); }

protected:
    void startTest() override
    {
        // The scripted prompt stands in for the dictionary's text question. It records
        // "caption|prompt|initial text" in asked and takes the next answer from the queue. An
        // empty queue or a nullopt answer means Cancel and leaves the text alone. A value replaces
        // the text and confirms.
        ZarejestrujModulOsob();
        TSlownikUnikForm::Pytanie() = [this](QWidget *, const QString &caption, const QString &prompt,
                                             QString &text) {
            asked.push_back(caption + u'|' + prompt + u'|' + text);
            if (answers.empty())
                return false;
            const std::optional<QString> a = answers.front();
            answers.pop_front();
            if (a)
                text = *a;
            return a.has_value();
        };
        // Each test starts with an empty dictionary.
        sql("delete from M_SLOWNIK_UNIK");
    }
    // Puts back the prompt captured in saved, which was taken when the fixture was built and
    // before startTest replaced it.
    void endTest() override { TSlownikUnikForm::Pytanie() = saved; }

    // Returns the first column of the first row as an int, for count(*) statements.
    int count(const QString &statement)
    {
        Query q(dm->ADO);
        q.setSql(statement);
        q.open();
        return q.field(0).toInt();
    }
    // Opens the dictionary from the main menu, as a clerk with the
    // dictionaries right, and runs the step in it.
    void fromMenu(std::function<void(TSlownikUnikForm *)> step)
    {
        Uprawnienia = 0x08;
        TfmMenuG menu;
        // The action is checked for being enabled only after FormActivate has run.
        menu.FormActivate();
        QAction *action = menu.Akcja("SlownikUnikAction");
        ASSERT_TRUE(action && action->isEnabled());
        bool ran = false;
        // The handler must be registered before the trigger that opens the dialog modally.
        // Clicking "Zamknij" ends the modal run so trigger() returns. ran proves the dialog really
        // opened.
        whenModal<TSlownikUnikForm>([&](TSlownikUnikForm *f) {
            ran = true;
            step(f);
            f->btZamknij->click();
        });
        action->trigger();
        EXPECT_TRUE(ran);
    }
    // Adds the first n persons that the multi-select finds for the text.
    static void addPersons(TSlownikUnikForm *f, const QString &text, int n)
    {
        // Registered before the "add member" click that opens the multi-select. Each Return in the
        // grid picks the current row. The loop stops early once "Wybierz" is disabled, that is,
        // when nothing is left to pick. Escape then closes the multi-select.
        whenModal<TSelectPersonForm>([text, n](TSelectPersonForm *w) {
            search(*w, text, RodzajWyboru::OsobaFizyczna);
            for (int i = 0; i < n && w->btWybierz->isEnabled(); ++i) {
                w->DBGrid1->setFocus();
                QTest::keyClick(w->DBGrid1, Qt::Key_Return);
            }
            QTest::keyClick(w, Qt::Key_Escape);
        });
        f->btDodajElement->click();
    }

    // Scripted answers for the prompt, taken in order; nullopt stands for Cancel.
    std::deque<std::optional<QString>> answers;
    QStringList asked;
    // Captured when the fixture is constructed, which is before startTest swaps in the scripted
    // prompt.
    TSlownikUnikForm::PytanieOTekst saved = TSlownikUnikForm::Pytanie();
    ScriptedResponder boxes;
};

TEST_F(NazwyUnikalne, addEditCancelAndDuplicate)
{
    fromMenu([&](TSlownikUnikForm *f) {
        // With an empty dictionary, editing, deleting and adding members are all disabled.
        EXPECT_FALSE(f->btEdytuj->isEnabled());
        EXPECT_FALSE(f->btUsun->isEnabled());
        EXPECT_FALSE(f->btDodajElement->isEnabled());
        // An empty text is refused and asked for again; then the entry is added.
        answers = {QString("  "), QString("Rodzina Testowa")};
        f->btDodaj->click();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, "Unikalny opis nie może być pusty!");
        // The first question starts with an empty text.
        EXPECT_EQ(asked.value(0), "Opis słownika|Podaj opis:|");
        EXPECT_EQ(f->QS->field("opis_unikalny").toString(), "Rodzina Testowa");
        EXPECT_TRUE(f->btEdytuj->isEnabled());
        EXPECT_TRUE(f->btDodajElement->isEnabled());
        // A fresh entry has no members, so removing a member stays disabled.
        EXPECT_FALSE(f->btUsunElement->isEnabled());

        answers = {QString("Rodzina Kowalskich")};
        f->btDodaj->click();
        // Edit: pre-filled with the current description.
        asked.clear();
        answers = {QString("Rodzina Nowaków")};
        f->btEdytuj->click();
        // The newest entry is current, so the edit question is pre-filled with "Rodzina
        // Kowalskich".
        EXPECT_EQ(asked.value(0), "Opis słownika|Podaj opis:|Rodzina Kowalskich");
        EXPECT_EQ(f->QS->field("opis_unikalny").toString(), "Rodzina Nowaków");
        // Edit cancelled: nothing changes.
        answers = {std::nullopt};
        f->btEdytuj->click();
        EXPECT_EQ(f->QS->field("opis_unikalny").toString(), "Rodzina Nowaków");
        // Cancelling after an empty text too.
        boxes.clear();
        // An empty text draws the message, then Cancel on the repeated question ends the add: one
        // box, no entry. The final count of two confirms nothing was added.
        answers = {QString(), std::nullopt};
        f->btDodaj->click();
        EXPECT_EQ(boxes.shown().size(), 1u);

        // A duplicate, whatever its letter case and blanks: our message, nothing added.
        for (const char *dup : {"rodzina testowa", " RODZINA NOWAKÓW "}) {
            boxes.clear();
            answers = {QString(dup)};
            f->btDodaj->click();
            ASSERT_EQ(boxes.shown().size(), 1u) << dup;
            EXPECT_EQ(boxes.shown()[0].text,
                      "Błąd zapisu do słownika. Szczegóły błędu:\n\nTaki opis unikalny już istnieje.");
            EXPECT_FALSE(f->QS->isEditing());
        }
        // And by editing one into the other.
        boxes.clear();
        ASSERT_TRUE(f->QS->locate("opis_unikalny", {"Rodzina Nowaków"}));
        // This differs from "Rodzina Testowa" only in letter case, so the edit is refused as a
        // duplicate.
        answers = {QString("Rodzina testowa")};
        f->btEdytuj->click();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text,
                  "Błąd edycji do słownika. Szczegóły błędu:\n\nTaki opis unikalny już istnieje.");
        EXPECT_FALSE(f->QS->isEditing());
        EXPECT_EQ(f->QS->recordCount(), 2);
    });
    // Checked after the dictionary closed, straight from the database.
    EXPECT_EQ(count("select count(*) from M_SLOWNIK_UNIK"), 2);
    EXPECT_EQ(count("select count(*) from M_SLOWNIK_UNIK where opis_unikalny = 'Rodzina Nowaków'"), 1);
}

TEST_F(NazwyUnikalne, deletingAnEntryTakesItsMembersInOneStatement)
{
    fromMenu([&](TSlownikUnikForm *f) {
        answers = {QString("Trzy osoby")};
        f->btDodaj->click();
        // An empty text finds every offered natural person; the first three become members.
        addPersons(f, "", 3);
        EXPECT_EQ(f->QSE->recordCount(), 3);
        EXPECT_TRUE(f->btUsunElement->isEnabled());
        const int kod = f->QS->field("kod").toInt();
        const QString members = QStringLiteral("select count(*) from M_SLOWNIK_UNIK_ELEM where kod_slownik_unik = %1").arg(kod);

        // A refused delete of the third member leaves the entry and all three.
        sql(QStringLiteral("create function t_odmowa() returns trigger language plpgsql as $$ begin "
                           "if old.kod = (select max(kod) from M_SLOWNIK_UNIK_ELEM where kod_slownik_unik = %1) "
                           "then raise exception 'odmowa'; end if; return old; end $$;"
                           "create trigger t_odmowa before delete on M_SLOWNIK_UNIK_ELEM "
                           "for each row execute function t_odmowa();").arg(kod));
        // Answers Yes to the confirmation; the second box is the error from the trigger.
        boxes.push(platform::ui::mrYes);
        f->btUsun->click();
        // The trigger is dropped right after the refused delete, so the later deletes run freely.
        sql("drop trigger t_odmowa on M_SLOWNIK_UNIK_ELEM; drop function t_odmowa();");
        ASSERT_EQ(boxes.shown().size(), 2u);
        EXPECT_EQ(boxes.shown()[0].text, "Czy usunąć ten element słownika i powiązane elementy?");
        EXPECT_TRUE(boxes.shown()[1].text.startsWith("Błąd usuwania ze słownika. Szczegóły błędu:\n\n"));
        EXPECT_EQ(count(members), 3);

        // "No" keeps it; "Yes" takes the entry with its members.
        boxes.clear();
        // No on the confirmation must leave all three members.
        boxes.push(platform::ui::mrNo);
        f->btUsun->click();
        EXPECT_EQ(count(members), 3);
        boxes.push(platform::ui::mrYes);
        f->btUsun->click();
        EXPECT_EQ(count(members), 0);
        EXPECT_EQ(count("select count(*) from M_SLOWNIK_UNIK"), 0);
        // With the last entry gone, editing and member removal are disabled again.
        EXPECT_FALSE(f->btEdytuj->isEnabled());
        EXPECT_FALSE(f->btUsunElement->isEnabled());
    });
}

// Reopened, the dictionary shows the first entry's members at once (the clerk
// met an empty list of members), and they follow each move.
TEST_F(NazwyUnikalne, theCurrentEntrysMembersShowAsTheDictionaryOpens)
{
    fromMenu([&](TSlownikUnikForm *f) {
        // The second btDodaj below consumes the second answer.
        answers = {QString("Albo dwie osoby"), QString("Byle jedna")};
        f->btDodaj->click();
        addPersons(f, "", 2);
        f->btDodaj->click();
        addPersons(f, "", 1);
    });
    // A second menu run opens a fresh dictionary form on the same database.
    fromMenu([&](TSlownikUnikForm *f) {
        EXPECT_EQ(f->QS->field("opis_unikalny").toString(), "Albo dwie osoby");
        // The member list must already be open for the current entry, before any move.
        ASSERT_TRUE(f->QSE->isActive());
        EXPECT_EQ(f->QSE->recordCount(), 2);
        EXPECT_TRUE(f->btUsunElement->isEnabled());
        // Moving to the next entry reloads the member list for it.
        f->QS->next();
        EXPECT_EQ(f->QSE->recordCount(), 1);
    });
}

TEST_F(NazwyUnikalne, aPersonNamedMeanwhileByAnotherClerkIsRefused)
{
    fromMenu([&](TSlownikUnikForm *f) {
        answers = {QString("Pierwsza"), QString("Druga")};
        f->btDodaj->click();
        f->btDodaj->click();
        // The key of "Druga" receives the other clerk's row. "Pierwsza" is made current, so the
        // multi-select adds to it.
        const int druga = f->QS->field("kod").toInt();
        f->QS->locate("opis_unikalny", {"Pierwsza"});
        whenModal<TSelectPersonForm>([&](TSelectPersonForm *w) {
            search(*w, "", RodzajWyboru::OsobaFizyczna);
            ASSERT_TRUE(w->btWybierz->isEnabled());
            // A copy of the current row's person, taken before the other connection changes the
            // data.
            const TOsoba o = *w->Osoba;
            // Another clerk, on a connection of his own, names the person first.
            platform::db::Connection other;
            other.setParams(admin());
            other.open();
            platform::db::Command c(&other);
            c.setCommandText(QStringLiteral("insert into M_SLOWNIK_UNIK_ELEM (kod_slownik_unik, nazwa, rodzaj_osoba, osoba) "
                                            "values (%1, 'x', %2, %3)")
                                 .arg(druga)
                                 .arg(o.RodzajOsoby)
                                 .arg(o.KodOsoby));
            c.execute();
            const int before = w->Q->recordCount();
            // "Wybierz" refuses the person with one message. It drops that row from the list, and
            // Dodano stays false.
            w->btWybierz->click();
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown()[0].text.toStdString(), "Osoba ma już nazwę unikalną.");
            EXPECT_EQ(w->Q->recordCount(), before - 1) << "the list drops the person";
            EXPECT_FALSE(w->Dodano);
            // Only the other clerk's row exists for that person.
            EXPECT_EQ(count(QStringLiteral("select count(*) from M_SLOWNIK_UNIK_ELEM where osoba = %1")
                                .arg(o.KodOsoby)),
                      1);
            // The next person is added.
            w->btWybierz->click();
            EXPECT_TRUE(w->Dodano);
            w->btZamknij->click();
        });
        // The click opens the multi-select; the handler runs inside it, and the member list of
        // "Pierwsza" then holds the one added person.
        f->btDodajElement->click();
        EXPECT_EQ(f->QSE->recordCount(), 1);
        EXPECT_FALSE(f->QSE->isEditing());
    });
}

// Names and descriptions are read whole: their columns take the room that
// the short ones leave, and a longer text than the window is in the hint.
TEST_F(NazwyUnikalne, namesAndDescriptionsAreReadableWhole)
{
    // The widest text of the first column and the cell's margins fit in it.
    const auto whole = [](platform::ui::DBGrid *g) {
        // Pending events are processed so column sizing has happened before widths are read.
        // widest > 0 keeps an empty grid from passing. The 6 pixels cover the cell's margins.
        QApplication::processEvents();
        int widest = 0;
        for (int row = 0; row < g->model()->rowCount(); ++row)
            widest = std::max(widest, g->fontMetrics().horizontalAdvance(
                                          g->model()->index(row, 0).data().toString()));
        return widest > 0 && g->columnWidth(0) >= widest + 6;
    };
    fromMenu([&](TSlownikUnikForm *f) {
        answers = {QString("Spadkobiercy Jana i Marii Kowalskich z Borowic")};
        f->btDodaj->click();
        whenModal<TSelectPersonForm>([&](TSelectPersonForm *w) {
            // Marriages: the two members' names, the longest of the kinds.
            search(*w, "", RodzajWyboru::Malzenstwo);
            ASSERT_GE(w->Q->recordCount(), 2);
            EXPECT_TRUE(whole(w->DBGrid1)) << w->DBGrid1->columnWidth(0);
            // The first cell's hint holds the full name from the query's "nazwa" field.
            EXPECT_EQ(w->DBGrid1->cellHint(0, 0), w->Q->valueAt(0, w->Q->fieldIndex("nazwa")).toString());
            w->btWybierz->click();
            w->btWybierz->click();
            w->btZamknij->click();
        });
        f->btDodajElement->click();
        ASSERT_EQ(f->QSE->recordCount(), 2);
        EXPECT_TRUE(whole(f->gridSlownik)) << f->gridSlownik->columnWidth(0);
        EXPECT_TRUE(whole(f->gridElementy)) << f->gridElementy->columnWidth(0);

        // The real question of "Edytuj" shows the description whole.
        TSlownikUnikForm::Pytanie() = saved;
        int needed = 0, room = 0;
        whenModal<QInputDialog>([&](QInputDialog *d) {
            auto *edit = d->findChild<QLineEdit *>();
            if (edit) {
                needed = edit->fontMetrics().horizontalAdvance(edit->text());
                room = edit->contentsRect().width();
            }
            d->reject();
        });
        f->btEdytuj->click();
        EXPECT_GT(needed, 0);
        EXPECT_LT(needed, room);
        EXPECT_EQ(f->QS->field("opis_unikalny").toString(), "Spadkobiercy Jana i Marii Kowalskich z Borowic");
    });
}

// The whole errand: a new name for two persons from the filter's
// "Słownik...", and the filter's tab "Nazwy unikalne" finds their parcels.
TEST_F(NazwyUnikalne, theParcelFilterFindsTheParcelsByTheNewName)
{
    // Created on the heap and deleted at the end of the test.
    auto *filtr = new TfmFILTR_dzialka;
    filtr->show();
    std::set<int> persons;
    bool ran = false;
    // Registered before the filter's "Słownik..." button opens the dictionary modally.
    whenModal<TSlownikUnikForm>([&](TSlownikUnikForm *f) {
        ran = true;
        answers = {QString("Kowalscy z Borowic")};
        f->btDodaj->click();
        addPersons(f, "", 2);
        persons = keysOf(*f->QSE, "osoba");
        f->btZamknij->click();
    });
    filtr->btnSlownikUnik->click();
    ASSERT_TRUE(ran);
    ASSERT_EQ(persons.size(), 2u);

    // Dropping the list down once refills it with the entry just added.
    filtr->cbSlownikUnik->showPopup();
    filtr->cbSlownikUnik->hidePopup();
    const int at = filtr->cbSlownikUnik->findText("Kowalscy z Borowic");
    ASSERT_GE(at, 0) << "the list is refilled at its next drop-down";
    filtr->cbSlownikUnik->setCurrentIndex(at);
    // Turns on the unique-name criterion; BitBtn1 then builds the condition into Warunek.
    filtr->ckbZnazwaUnik->setChecked(true);
    filtr->BitBtn1->click();
    ASSERT_FALSE(filtr->Warunek.isEmpty());
    QStringList keys;
    for (int k : persons)
        keys << QString::number(k);
    // Parcels currently held (kz null, object kind 1) by one of the two members.
    const QString held = "d.kod in (select obiekt from M_PODMIOT where kz is null and rodzaj_obiekt = 1 "
                         "and osoba in (" + keys.join(',') + "))";
    // Exactly the current parcels of the two persons in the cadastral unit
    // the filter starts with: as many, and none else.
    const int jednostka = filtr->cbEDje->keyValue().toInt();
    // The cadastral-unit restriction is added only when the filter starts with a unit key above
    // zero.
    const QString wJednostce = jednostka > 0
        ? QString(" and d.ko in (select kod from M_OBREBY where kje = %1)").arg(jednostka)
        : QString();
    const int found = count("select count(*) from M_DZIALKA d where " + filtr->Warunek);
    EXPECT_GT(found, 0);
    // The filter finds as many parcels as the current holdings of the two persons within the unit.
    EXPECT_EQ(found, count("select count(*) from M_DZIALKA d where d.kz is null and " + held + wJednostce))
        << filtr->Warunek.toStdString();
    // No parcel found by the filter lies outside those holdings.
    EXPECT_EQ(count("select count(*) from M_DZIALKA d where (" + filtr->Warunek + ") and not " + held), 0);
    delete filtr;
}

// The tables are dictionaries: the dictionaries right writes them, the
// browse right only reads them.
TEST_F(NazwyUnikalne, onlyTheDictionariesRightWritesThem)
{
    const QString insert = "insert into M_SLOWNIK_UNIK (opis_unikalny) values ('%1') returning kod";
    // Each login gets its rights and a flag for whether it may write the dictionary tables.
    for (const auto &[login, rights, writes] :
         {std::tuple{"rv_nu_przeglad", QStringList{"m_przeglad"}, false},
          std::tuple{"rv_nu_zmiana", QStringList{"m_przeglad", "m_zmiana"}, false},
          std::tuple{"rv_nu_slowniki", QStringList{"m_przeglad", "m_slowniki"}, true}}) {
        SCOPED_TRACE(login);
        platform::db::Connection c;
        c.setParams(testsupport::createOperator(databaseName(), login, "Haslo-" + QString(login), rights));
        c.open();
        Query q(&c);
        q.setSql("select count(*) from M_SLOWNIK_UNIK_ELEM");
        // Every login, even with browse rights only, may read the member table.
        EXPECT_NO_THROW(q.open());
        platform::db::Command add(&c);
        add.setCommandText(insert.arg(login));
        platform::db::Command member(&c);
        member.setCommandText("insert into M_SLOWNIK_UNIK_ELEM (kod_slownik_unik, osoba, rodzaj_osoba) "
                              "select kod, 1, 1 from M_SLOWNIK_UNIK");
        if (writes) {
            EXPECT_NO_THROW(add.execute());
            EXPECT_NO_THROW(member.execute());
        } else {
            EXPECT_THROW(add.execute(), platform::db::DbError);
            // For a login that cannot write, an entry is added on the admin session. The member
            // insert then has a parent row, so its failure comes from rights and not from a
            // missing entry.
            sql("insert into M_SLOWNIK_UNIK (opis_unikalny) values ('" + QString(login) + "')");
            EXPECT_THROW(member.execute(), platform::db::DbError);
        }
        // Clears the entries before the next login, so each login's inserts start from an empty
        // table.
        sql("delete from M_SLOWNIK_UNIK");
    }
}

} // namespace
