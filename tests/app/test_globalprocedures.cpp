// The global routines: numbering and the selection table against the real
// server, look-ups, SQL fragments, pick-list fillers, and the wrappers around
// the desktop and the configuration file.
#include "app/DMsp.h"
#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <thread>

using platform::ui::ScriptedResponder;

namespace {

// ---- Without a database ----------------------------------------------------

TEST(ZnacznikZmianyTest, MarkerFollowsSourceAndClosingChange)
{
    struct Case {
        int zrodlo;
        int kz;
        bool usun;
        const char *expected;
    } cases[] = {
        {0, 2, false, "X"},  {0, 57, true, "X"}, {0, 1, false, "x"}, {0, 0, false, "?"},
        {0, -3, false, "?"}, {1, 0, true, "U"},  {1, 9, false, "Z"}, {2, 9, true, "?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.zrodlo << "/" << c.kz << "/" << c.usun);
        // The expected "?" is also the starting value, so those cases pass whether the routine
        // writes "?" or leaves tekst as it was.
        QString tekst = "?";
        ZnacznikZmiany(c.zrodlo, c.kz, c.usun, tekst);
        EXPECT_EQ(tekst, QString::fromLatin1(c.expected));
    }
}

TEST(SqlFragmentTest, LandUsesAreQuotedLiterals)
{
    // A quote inside a value is doubled, the flag picks IN or NOT IN, and an empty list gives no
    // fragment at all.
    EXPECT_EQ(WarunekUzytkow({"a", "b'c"}, true), "AND u.UZYTEK IN ('a','b''c')");
    EXPECT_EQ(WarunekUzytkow({"R"}, false), "AND u.UZYTEK NOT IN ('R')");
    EXPECT_EQ(WarunekUzytkow({}, true), "");
}

// The item carries its object code in Qt::UserRole and is made checkable, the way the program's
// check lists are filled.
QListWidgetItem *addCheckItem(QListWidget &list, const QString &text, int object, bool ticked)
{
    auto *item = new QListWidgetItem(text, &list);
    item->setData(Qt::UserRole, object);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    return item;
}

TEST(SqlFragmentTest, CodesOfTickedItems)
{
    QListWidget list;
    addCheckItem(list, "trzy", 3, true);
    addCheckItem(list, "pięć", 5, false);
    addCheckItem(list, "siedem", 7, true);
    // Only ticked items count, in list order; with none ticked the result is an empty string, not
    // "()".
    EXPECT_EQ(KodyZaznaczonych(&list), "(3,7)");
    list.item(0)->setCheckState(Qt::Unchecked);
    list.item(2)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(KodyZaznaczonych(&list), "");
}

TEST(KolorujWierszeSiatkiTest, EvenRecordsGetTheLightBlueOfTheOriginal)
{
    QTableView grid;
    const QColor base = grid.palette().color(QPalette::Base);
    KolorujWierszeSiatki(&grid);
    // The routine switches on alternating row colours and sets only AlternateBase, leaving Base as
    // it was.
    EXPECT_TRUE(grid.alternatingRowColors());
    EXPECT_EQ(grid.palette().color(QPalette::Base), base);
    EXPECT_EQ(grid.palette().color(QPalette::AlternateBase), QColor(0xF0, 0xF8, 0xFB));
}

// Points the global working directory at a fresh temporary directory for each test and restores
// the previous value afterwards, so the configuration file is read from there.
class WorkingDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        saved = KatalogRoboczy;
        KatalogRoboczy = dir.path();
    }
    void TearDown() override { KatalogRoboczy = saved; }
    void writeFile(const QString &name, const QByteArray &content)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    QTemporaryDir dir;
    QString saved;
};

TEST_F(WorkingDirTest, OperatorKeyIsReadAsBoolean)
{
    struct Case {
        const char *value;
        bool expected;
    } cases[] = {{"1", true}, {"0", false}, {"2", true}, {"true", true}, {"False", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        writeFile("KXVVelta.ini", QByteArray("[Konfiguracja_Velta]\nOperator=") + c.value + "\n");
        // While boxes lives, every message box the routine shows is recorded in boxes.shown(); a
        // valid key must show none.
        ScriptedResponder boxes;
        EXPECT_EQ(CzyOperatorWspolny(), c.expected);
        EXPECT_TRUE(boxes.shown().empty());
    }
}

TEST_F(WorkingDirTest, MissingOperatorKeyIsReportedAndMeansNo)
{
    // No configuration file is written here, so the key is missing; the routine shows one
    // information box and answers no.
    ScriptedResponder boxes;
    EXPECT_FALSE(CzyOperatorWspolny());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, "Informacja");
    EXPECT_EQ(boxes.shown()[0].text,
              "Brak klucza Operator = 1 w pliku KXVVelta.ini w sekcji [Konfiguracja_Velta].\n"
              "Program nie będzie korzystał ze wspólnej bazy operatorów.");
}

TEST_F(WorkingDirTest, OperatorKeyThatIsNoBooleanIsAnError)
{
    // The section name is written in lower case yet still found, since the error names the key and
    // its value; the value 'tak' is no boolean and so throws.
    writeFile("KXVVelta.ini", "[konfiguracja_velta]\nOperator=tak\n");
    try {
        CzyOperatorWspolny();
        ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument &e) {
        // The clerk is told which key of which file, and what follows.
        const QString tekst = QString::fromUtf8(e.what());
        EXPECT_TRUE(tekst.contains("Operator") && tekst.contains("[Konfiguracja_Velta]")
                    && tekst.contains(dir.filePath("KXVVelta.ini")) && tekst.contains("'tak'")
                    && tekst.endsWith("Program zostanie zamknięty."))
            << e.what();
    }
}

TEST_F(WorkingDirTest, FileVersionFromTheVersionRecord)
{
    // Put together here, so that this test program does not carry the record.
    const QByteArray marker = QByteArray("RVFILE") + "VERSION=";
    // The first marker is followed at once by a NUL and the second by a version; the result shows
    // the version comes from the second, and that the NUL ends it, so "tail" is not read.
    writeFile("lib.so", "\x7f" "ELF junk " + marker + '\0' + " " + marker + "13.4.2.68" + '\0'
                            + "tail");
    writeFile("bez.so", "no version here");
    QString major = "x", minor = "y";
    EXPECT_EQ(WersjaPliku(dir.filePath("lib.so"), major, minor), "13.4.2.68");
    EXPECT_EQ(major, "13");
    // Major and minor are the first and second dot-separated parts of the version.
    EXPECT_EQ(minor, "4");

    // A file without the marker gives an empty version and clears major and minor that held "13"
    // and "4".
    EXPECT_EQ(WersjaPliku(dir.filePath("bez.so"), major, minor), "");
    EXPECT_EQ(major, "");
    EXPECT_EQ(minor, "");

    ScriptedResponder boxes;
    // A file that does not exist shows one error box in addition to returning an empty version.
    EXPECT_EQ(WersjaPliku(dir.filePath("brak.so"), major, minor), "");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Błąd pobierania wersji pliku.");
    EXPECT_EQ(boxes.shown()[0].caption, "Błąd");
    EXPECT_EQ(boxes.shown()[0].icon, platform::ui::Icon::Error);
}

TEST(WersjaPlikuTest, TheProgramCarriesItsVersion)
{
    QString major, minor;
    // The test program's own file carries a version record, which is read like that of any other
    // file.
    EXPECT_EQ(WersjaPliku(QCoreApplication::applicationFilePath(), major, minor), "13.4.2.0");
    EXPECT_EQ(major, "13");
}

// The desktop's default program for a type comes from xdg-mime and the
// desktop entry it names; both are faked here.
class ProgramSkojarzonyTest : public WorkingDirTest {
protected:
    void SetUp() override
    {
        WorkingDirTest::SetUp();
        QDir(dir.path()).mkpath("bin");
        QDir(dir.path()).mkpath("data/applications");
        // The fake xdg-mime answers by its third argument, the type: a desktop entry for PDF and
        // CSV, nothing for any other, and always exit status 0.
        writeFile("bin/xdg-mime",
                  "#!/bin/sh\n[ \"$3\" = application/pdf ] && echo przegladarka.desktop\n"
                  "[ \"$3\" = text/csv ] && echo arkusz.desktop\nexit 0\n");
        QFile::setPermissions(dir.filePath("bin/xdg-mime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        savedPath = qgetenv("PATH");
        savedData = qgetenv("XDG_DATA_HOME");
        // The fake's directory goes first on PATH so it is found before any real xdg-mime, and
        // XDG_DATA_HOME makes the entries below the ones looked up.
        qputenv("PATH", dir.filePath("bin").toUtf8() + ":" + savedPath);
        qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    }
    // PATH and XDG_DATA_HOME are restored before the working directory, so the next test sees the
    // real desktop again.
    void TearDown() override
    {
        qputenv("PATH", savedPath);
        qputenv("XDG_DATA_HOME", savedData);
        WorkingDirTest::TearDown();
    }
    QByteArray savedPath, savedData;
};

TEST_F(ProgramSkojarzonyTest, QuotedPathOrWholeCommand)
{
    writeFile("data/applications/przegladarka.desktop",
              "[Desktop Entry]\nName=P\nExec=\"/opt/Moja Przeglądarka/bin/pdf\" --nowe %f\n"
              "[Desktop Action x]\nExec=inne\n");
    writeFile("data/applications/arkusz.desktop", "[Desktop Entry]\nExec=arkusz --calc %U\n");
    QString program;
    ProgramSkojarzony(".pdf", program);
    // A quoted program path is taken without its quotes and arguments; the Exec of the [Desktop
    // Action x] section is ignored.
    EXPECT_EQ(program, "/opt/Moja Przeglądarka/bin/pdf");
    program.clear();
    ProgramSkojarzony(".csv", program);
    // An unquoted Exec line is taken whole, arguments and field code included.
    EXPECT_EQ(program, "arkusz --calc %U");
    program = "bez zmian";
    ProgramSkojarzony(".odt", program);
    // A type with no default program leaves the argument untouched.
    EXPECT_EQ(program, "bez zmian");
}

// ---- Against the server ----------------------------------------------------

const QString kDb = QStringLiteral("t_app_globals");

class GlobalsDbTest : public testsupport::AppDatabaseSuite<GlobalsDbTest> {
public:
    static QString databaseName() { return kDb; }
    static bool usesDMsp() { return true; }
    static void prepareDatabase()
    {
        // Town 501 has a named street and one with an empty name, town 502 only a named one; the
        // dictionary gets document kinds (type 15), one VAT rate (type 22) and one other rate
        // (type 21), both with a percentage, and three kinds of holding (type 6). Land uses
        // include R twice and a null.
        sql(R"(
            insert into M_miasto (kod, nazwa) values (501, 'Łęgi'), (502, 'Bez ulic');
            insert into M_ULICA (kod, km, nazwa) values (601, 501, 'Polna'), (602, 501, ''),
                                                        (603, 502, 'Długa');
            -- The suite's own VAT rates and kinds of holding in place of the schema's.
            delete from M_SLOWNIK where typ in (6, 22);
            insert into M_SLOWNIK (kod, typ, opis) values
              (701, 15, 'AKT NOTARIALNY'), (702, 15, 'WYPIS ''A'''), (703, 15, 'DECYZJA'),
              (704, 22, 'VAT 23'), (705, 21, 'OPŁATA 1%'), (706, 6, 'WŁASNOŚĆ'),
              (707, 6, 'UŻYTKOWANIE WIECZYSTE'), (708, 6, 'ZARZĄD');
            update M_SLOWNIK set procent = '23' where kod = 704;
            update M_SLOWNIK set procent = '1' where kod = 705;
            insert into M_UZYTKI (kuf, uzytek) values (1, 'R'), (2, 'R'), (3, 'Ł'), (4, null);
            delete from M_SLOWNIK_UNIK;
            insert into M_SLOWNIK_UNIK (opis_unikalny) values ('Żwirownia'), ('Agrofarma');
            -- Holders come with the holdings part; the filler needs only these columns.
            create table if not exists M_PODMIOT (kod serial primary key, obiekt integer,
              rodzaj_obiekt integer, kch integer, kz integer, oplaty smallint,
              oplata_dzierzawna numeric(14,2));
            insert into M_PODMIOT (obiekt, rodzaj_obiekt, kch, kz, oplaty, oplata_dzierzawna) values
              (11, 1, 706, null, 1, null), (12, 1, 707, null, 0, 150),
              (12, 1, 708, 4, 1, null), (13, 1, 708, null, 0, null);)");
    }

protected:
    // Runs on the shared connection dm->ADO, so inserts made through it count as this connection's
    // rows; gives the first column of the first row, or an empty QVariant when there is no row.
    QVariant scalar(const QString &sql)
    {
        platform::db::Query q(dm->ADO);
        q.setSql(sql);
        q.open();
        return q.isEmpty() ? QVariant() : q.field(0).value();
    }
};

// Two workstations drawing keys at the same moment, each on its own
// connection, as the program's threads do.
TEST_F(GlobalsDbTest, KeysFromTwoConnectionsAtOnceNeverRepeatAndAreNeverOneOrZero)
{
    constexpr int perThread = 300;
    std::vector<int> keys[2];
    std::string errors[2];
    // Each thread opens its own connection as the superuser; an exception is kept as text, since
    // it cannot cross the thread, and is asserted on the main thread after the join.
    auto draw = [](int which, std::vector<int> *out, std::string *error) {
        try {
            platform::db::Connection connection;
            connection.setParams(admin());
            connection.open();
            platform::db::StoredProc proc(&connection);
            proc.setProcName("M_nowy_kod;1");
            for (int i = 0; i < perThread; ++i) {
                // The threads draw different kinds, 2 and 7, so the checks below show that keys
                // stay distinct even across kinds.
                proc.setParameter("@co", which == 0 ? 2 : 7);
                proc.execProc();
                out->push_back(proc.parameter("@RETURN_VALUE").toInt());
            }
        } catch (const std::exception &e) {
            *error = e.what();
        }
    };
    std::thread a(draw, 0, &keys[0], &errors[0]);
    std::thread b(draw, 1, &keys[1], &errors[1]);
    a.join();
    b.join();
    ASSERT_EQ(errors[0], "");
    ASSERT_EQ(errors[1], "");

    std::set<int> all;
    for (const auto &list : keys)
        for (int key : list) {
            EXPECT_GT(key, 1);
            EXPECT_TRUE(all.insert(key).second) << "key " << key << " handed out twice";
        }
    // 300 keys from each thread, all distinct, make 600.
    EXPECT_EQ(all.size(), 2u * perThread);
}

TEST_F(GlobalsDbTest, NowyKodKeepsGrowingAcrossARolledBackTransaction)
{
    const int first = NowyKod(2);
    EXPECT_GT(first, 1);
    dm->ADO->beginTrans();
    const int inside = NowyKod(2);
    // The key drawn inside the rolled-back transaction stays used: the next one is still larger.
    dm->ADO->rollbackTrans();
    const int after = NowyKod(2);
    EXPECT_GT(inside, first);
    EXPECT_GT(after, inside) << "a key of a rolled-back transaction may already be in use";
}

TEST_F(GlobalsDbTest, DodajDoWyboruWritesZeroNotNullForAMissingSecondValue)
{
    const int kop = NowyKod(2);
    DodajDoWyboru(41, 9, kop);
    DodajDoWyboru(42, 9, kop, 17);
    // The call without a second value must write 0, not null: with null, obiekt||':'||obiekt1
    // would be null as well, and the first row would drop out of the string below.
    EXPECT_EQ(scalar(QString("select count(*) from T_WYBOR where kop=%1 and co=9 and "
                             "obiekt1 is not null")
                         .arg(kop))
                  .toInt(),
              2);
    EXPECT_EQ(scalar(QString("select string_agg(obiekt||':'||obiekt1, ',' order by obiekt) "
                             "from T_WYBOR where kop=%1")
                         .arg(kop))
                  .toString(),
              "41:0,42:17");
}

TEST_F(GlobalsDbTest, NamesAndTheNamelessStreet)
{
    EXPECT_EQ(NazwaMiasta(501), "Łęgi");
    EXPECT_EQ(NazwaMiasta(999), "?????");
    EXPECT_EQ(NazwaUlicy(601), "Polna");
    EXPECT_EQ(NazwaUlicy(999), "?????");
    // The street without a name is the one whose name is empty: 602 in town 501.
    EXPECT_EQ(KodBezUlicy(501), 602);
    EXPECT_EQ(KodBezUlicy(502), 0) << "a place whose streets all have names";
    EXPECT_FALSE(dm->Q->isActive()) << "the scratch query is closed after each look-up";
}

TEST_F(GlobalsDbTest, AddressKeyIsFoundOrCreated)
{
    // The same street, number and postcode find the same address; a different number or street
    // creates a new one.
    const int a = KodAdresu(601, "12A", "05-120", 0);
    EXPECT_GT(a, 0);
    EXPECT_EQ(KodAdresu(601, "12A", "05-120", 0), a);
    EXPECT_NE(KodAdresu(601, "12B", "05-120", 0), a);
    EXPECT_NE(KodAdresu(602, "12A", "05-120", 0), a);
    const int withChange = KodAdresu(601, "1", "", 35);
    // The change key is stored in kz1 and an empty postcode as null, shown here as '-'.
    EXPECT_EQ(scalar(QString("select coalesce(kz1,0)||'/'||coalesce(nrd,'-')||'/'||"
                             "coalesce(kod_p,'-') from M_ADRES where kod=%1")
                         .arg(withChange))
                  .toString(),
              "35/1/-");
    // A later look-up with change 0 finds the same address, so the change key plays no part in the
    // match.
    EXPECT_EQ(KodAdresu(601, "1", "", 0), withChange);
    EXPECT_THROW(KodAdresu(999, "1", "", 0), platform::db::DbError);
}

TEST_F(GlobalsDbTest, AddressKeyIgnoresLetterCaseAndSurroundingBlanks)
{
    // Inserted directly, with blanks round a lower-case number, so the match cannot rely on how
    // KodAdresu itself stores numbers.
    const int kod = scalar("insert into M_ADRES (ku, nrd, kod_p) values (601, ' 7b ', '05-121') "
                           "returning kod")
                        .toInt();
    EXPECT_EQ(KodAdresu(601, "7B", "05-121", 0), kod);
    EXPECT_EQ(KodAdresu(601, " 7b", " 05-121", 0), kod);
    const int bezNumeru = KodAdresu(601, "", "", 0);
    // A number and postcode of blanks only find the same address as empty ones.
    EXPECT_EQ(KodAdresu(601, "  ", " ", 0), bezNumeru) << "blanks only are no number";
    const int nowy = KodAdresu(601, " 9c ", "05-121", 0);
    EXPECT_EQ(scalar(QString("select nrd from M_ADRES where kod=%1").arg(nowy)).toString(), "9c")
        << "a new address keeps the number as typed, without the blanks";
}

TEST_F(GlobalsDbTest, LastIdentityOfTheSharedConnection)
{
    // The last identity is per connection: nothing inserted through the shared connection yet
    // gives 0.
    EXPECT_EQ(OstatniIdentyfikator(), 0) << "nothing inserted yet";
    const int kod = scalar("insert into M_JE (teryt, nazwa) values ('1', 'x') returning kod").toInt();
    EXPECT_EQ(OstatniIdentyfikator(), kod);
    // A selection key drawn in between is no row of this connection.
    const int wybor = NowyKod(2);
    EXPECT_NE(wybor, kod);
    EXPECT_EQ(OstatniIdentyfikator(), kod);
    // Nor is a row another connection inserted.
    {
        platform::db::Connection other;
        other.setParams(admin());
        other.open();
        platform::db::Query q(&other);
        q.setSql("insert into M_JE (teryt, nazwa) values ('2', 'y') returning kod");
        q.open();
        // Ensures the other connection really inserted a row, with a larger key, so the check
        // after it is not passed by an insert that never happened.
        ASSERT_GT(q.valueAt(0, 0).toInt(), kod);
    }
    EXPECT_EQ(OstatniIdentyfikator(), kod);
    // The newest of several rows of one statement; a statement adding none
    // leaves the last key as it was.
    const int ostatni = scalar("with n as (insert into M_JE (teryt, nazwa) values ('3', 'a'), "
                               "('4', 'b') returning kod) select max(kod) from n").toInt();
    EXPECT_EQ(OstatniIdentyfikator(), ostatni);
    // A statement that inserts no row leaves the last key as it was.
    scalar("insert into M_JE (teryt, nazwa) select teryt, nazwa from M_JE where false returning kod");
    EXPECT_EQ(OstatniIdentyfikator(), ostatni);
    // A row that a trigger writes beside (a log) is not the one inserted.
    sql(R"(
        create table dziennik_je (kod integer generated always as identity (start 9000), je integer);
        create trigger dziennik_je_ostatni_identyfikator after insert on dziennik_je
          referencing new table as nowe_wiersze
          for each statement execute function zapamietaj_identyfikator('kod');
        create function dziennik_je() returns trigger language plpgsql as $$
          begin insert into dziennik_je (je) values (new.kod); return null; end $$;
        create trigger dziennik after insert on M_JE for each row execute function dziennik_je();)");
    const int zDziennikiem =
        scalar("insert into M_JE (teryt, nazwa) values ('5', 'c') returning kod").toInt();
    // The log's trigger, function and table are dropped before the expectation, so later tests
    // never see them.
    sql("drop trigger dziennik on M_JE; drop function dziennik_je(); drop table dziennik_je;");
    EXPECT_EQ(OstatniIdentyfikator(), zDziennikiem);
}

TEST_F(GlobalsDbTest, DocumentKindsOfTickedDescriptions)
{
    QListWidget list;
    addCheckItem(list, "AKT NOTARIALNY", 0, true);
    addCheckItem(list, "WYPIS 'A'", 0, true);
    addCheckItem(list, "DECYZJA", 0, false);
    // Ticked descriptions are mapped to dictionary keys by their text, a quote inside one
    // included; the unticked DECYZJA is left out.
    EXPECT_EQ(WarunekRodzajowDokumentow(&list, false), "(701,702)");
    const QString others = WarunekRodzajowDokumentow(&list, true);
    // The query limits itself to document kinds (type 15), so it checks only that among these the
    // complement holds DECYZJA alone.
    EXPECT_EQ(scalar("select string_agg(kod::text, ',') from M_SLOWNIK where typ = 15 and kod in "
                     + others)
                  .toString(),
              "703");

    for (int i = 0; i < list.count(); ++i)
        list.item(i)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(WarunekRodzajowDokumentow(&list, false), "");

    // A ticked description that matches nothing in the dictionary.
    addCheckItem(list, "NIE MA TAKIEGO'", 0, true);
    const QString none = WarunekRodzajowDokumentow(&list, false);
    // The empty list "()" would be invalid SQL, so the routine must give some other fragment.
    EXPECT_NE(none, "()");
    EXPECT_EQ(scalar("select count(*) from M_SLOWNIK where kod in " + none).toInt(), 0);
    EXPECT_EQ(scalar("select count(*) from M_SLOWNIK where kod not in " + none).toInt(), 0)
        << "the fragment matches no key either way";
}

TEST_F(GlobalsDbTest, FillersClearTheListAndCarryObjects)
{
    QComboBox vat;
    vat.addItem("stare");
    // The filler empties the combo before filling it: "stare" is gone, and only the type-22 rate
    // appears, its percentage shown with "%" and its key kept as item data.
    WypelnijStawkiProcentowe(&vat);
    ASSERT_EQ(vat.count(), 1);
    EXPECT_EQ(vat.itemText(0), "23%");
    EXPECT_EQ(vat.itemData(0).toInt(), 704);

    QListWidget uses;
    WypelnijUzytki(&uses);
    QStringList texts;
    for (int i = 0; i < uses.count(); ++i) {
        texts << uses.item(i)->text();
        EXPECT_EQ(uses.item(i)->checkState(), Qt::Unchecked);
    }
    texts.sort();
    // Each land use appears once, the null as empty text, and none is ticked.
    EXPECT_EQ(texts, (QStringList{"", "R", "Ł"}));

    QComboBox unique;
    WypelnijOpisyUnikalne(&unique);
    ASSERT_EQ(unique.count(), 2);
    // Sorted by text: inserted as Żwirownia then Agrofarma, they come out the other way round.
    EXPECT_EQ(unique.itemText(0), "Agrofarma");
    EXPECT_EQ(unique.itemText(1), "Żwirownia");
}

TEST_F(GlobalsDbTest, KindsOfHoldingCarryingFeesOnTheSet)
{
    // The list is emptied too, and the two fixed items with objects 0 and 1 come first even when
    // the set is empty.
    QList<PozycjaListy> rights{{"stare", 5}};
    const int kop = NowyKod(2);
    WypelnijRodzajePraw(&rights, kop);
    ASSERT_EQ(rights.size(), 2) << "an empty set still gives the two fixed items";
    EXPECT_EQ(rights[0].tekst, "(Czynsz dzierżawny)");
    EXPECT_EQ(rights[0].obiekt.toInt(), 0);
    EXPECT_EQ(rights[1].tekst, "(Wszystkie prawa)");
    EXPECT_EQ(rights[1].obiekt.toInt(), 1);

    // Holders: parcel 11 has 706 with fees; parcel 12 has 707 with only a lease fee and 708 closed
    // by change 4; parcel 13 has 708 with no fee. Only 706 and 707 are expected.
    for (int parcel : {11, 12, 13})
        DodajDoWyboru(parcel, 9, kop);
    QComboBox combo;
    WypelnijRodzajePraw(&combo, kop);
    ASSERT_EQ(combo.count(), 4);
    QList<int> kinds{combo.itemData(2).toInt(), combo.itemData(3).toInt()};
    // The order of the two kinds is not fixed, so they are sorted before comparing.
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (QList<int>{706, 707})) << "closed rows and rows without fees are left out";
}

} // namespace
