// The SWDE importer run as the load runs it: in a directory of its own with
// the [Import_SWDE] settings, the credentials on standard input. What it
// stages per class and the progress it reports, the two error files of the
// error sample, and bad input refused with a Polish reason and nothing staged.
#include "platform/db/Connection.h"
#include "platform/text/Cp1250.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using sqltest::intOf;
using sqltest::valueOf;

namespace {

// The outcome of one importer run: kod is the exit code, or -1 when the process did not exit
// normally, so a crash never reads as the 0 or 1 the tests expect.
struct Wynik {
    int kod = -1;
    QString bledy; // standard error
    QStringList postep; // the progress lines on standard output
};

// Each test gets its own temporary directory for the settings file, the inputs it writes and the
// error files the importer leaves; c is an administrator connection used only to count and read
// what was staged in schema gmina.
class ImporterTest : public testsupport::DatabaseSuite<ImporterTest> {
public:
    static QString databaseName() { return QStringLiteral("rv_import_swde"); }

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        // When the base setup has skipped the test (no server), the directory and the connection
        // are left alone.
        if (IsSkipped())
            return;
        ASSERT_TRUE(katalog.isValid());
        c.setParams(admin());
        c.open();
    }

    // Runs the importer on the file under kop.
    Wynik importuj(const QString &plik, int kop, const QByteArray &wejscie = QByteArray())
    {
        // The settings file is rewritten on every run, so each run reads its own input file and
        // kop; the second arg fills %4, e.g. kop 101 gives the line "kop=101".
        testsupport::writeFile(katalog.filePath(QStringLiteral("KXVVelta.ini")),
                               QStringLiteral("[Import_SWDE]\nSerwer=%1\nBaza_Danych=%2\nNazwa_zbioru=%3\nkop=%4\n")
                                   .arg(server(), databaseName().toUpper(), plik)
                                   .arg(kop));
        QProcess p;
        p.setWorkingDirectory(katalog.path());
        // The name passed differs in case from the file written, so on a case-sensitive file
        // system the run relies on the importer matching the name without regard to case.
        p.start(QStringLiteral(RV_IMPORT_SWDE), {QStringLiteral("INI=KXVVELTA.INI")});
        EXPECT_TRUE(p.waitForStarted());
        // A null wejscie (the default) sends the administrator's login and password, one per line;
        // a non-null empty array sends nothing at all, which is how the missing-credentials case
        // is driven.
        p.write(wejscie.isNull() ? (admin().user + u'\n' + admin().password + u'\n').toUtf8() : wejscie);
        // Closing standard input lets the importer see end of input instead of waiting for more
        // credentials.
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        // Standard output is split on newlines with empty pieces dropped, so a trailing newline
        // adds no empty progress line.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardError()),
                QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)};
    }

    // Counts the rows staged in one gmina table under kop; every table name comes from the tests'
    // own lists.
    int staged(const QString &tabela, int kop)
    {
        return intOf(c, QStringLiteral("select count(*) from gmina.%1 where kop = %2").arg(tabela).arg(kop));
    }
    // Sums all eleven staging tables, so a refused run can be shown to have staged nothing in any
    // class.
    int stagedAll(int kop)
    {
        int ile = 0;
        for (const char *t : {"_jew", "_obr", "_jdr", "_dze", "_bud", "_lkl", "_osf", "_ins", "_osz", "_mlz", "_udz"})
            ile += staged(QString::fromLatin1(t), kop);
        return ile;
    }
    // Trimming drops the final newline, and an empty text gives an empty list rather than a list
    // holding one empty line.
    QStringList linie(const QString &nazwa)
    {
        const QString tekst = testsupport::readFile(katalog.filePath(nazwa)).trimmed();
        return tekst.isEmpty() ? QStringList() : tekst.split(u'\n');
    }
    // Writes raw bytes with no conversion, so a test can place exact byte sequences (an encoding
    // fault, an unclosed quote) in the input; returns the full path for importuj.
    QString plik(const QString &nazwa, const QByteArray &tresc)
    {
        const QString sciezka = katalog.filePath(nazwa);
        QFile f(sciezka);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(tresc);
        return sciezka;
    }

    QTemporaryDir katalog;
    platform::db::Connection c;
};

const QString kSwde = QStringLiteral(RV_SWDE_DIR);

TEST_F(ImporterTest, StagesTheSampleClassByClass)
{
    // A stale error file is planted so the check below proves a clean run removes it, not merely
    // that it never creates one.
    plik(QStringLiteral("bcperr.txt"), "stary błąd\n"); // left by an earlier run
    const Wynik w = importuj(kSwde + QStringLiteral("/przyklad.swd"), 101);
    ASSERT_EQ(w.kod, 0) << w.bledy.toStdString();
    // The per-class row counts the sample must yield; any class staged short or twice fails here.
    const std::pair<const char *, int> oczekiwane[] = {
        {"_jew", 1}, {"_obr", 1}, {"_jdr", 3}, {"_dze", 8}, {"_bud", 1}, {"_lkl", 1},
        {"_osf", 2}, {"_ins", 1}, {"_osz", 1}, {"_mlz", 1}, {"_udz", 4}};
    for (const auto &[tabela, ile] : oczekiwane)
        EXPECT_EQ(staged(QString::fromLatin1(tabela), 101), ile) << tabela;
    // A run with no faults leaves neither error file behind.
    EXPECT_FALSE(QFile::exists(katalog.filePath(QStringLiteral("bcperr.txt"))));
    EXPECT_FALSE(QFile::exists(katalog.filePath(QStringLiteral("err.txt"))));

    // Windows-1250 text, quotes inside quotes, numbers and references as read.
    EXPECT_EQ(valueOf(c, "select nazwisko || ' ' || imie1 || ' ' || ulica || ' ' || plec from gmina._osf "
                         "where id_ob = 'OSF1'").toString(),
              QStringLiteral("Wiśniewski Łukasz Źródlana 1"));
    EXPECT_EQ(valueOf(c, "select nazwa from gmina._ins").toString(),
              QStringLiteral("Gmina Zielonka, \"Urząd\" Gminy"));
    EXPECT_EQ(valueOf(c, "select teryt from gmina._jew").toString(), QStringLiteral("0986282"));
    EXPECT_EQ(valueOf(c, "select n1 || '/' || n2 || ' ' || pow || ' ' || dokl || ' ' || obr || ' ' || jdr "
                         "from gmina._dze where id_ob = 'DZ505-3'").toString(),
              QStringLiteral("505/3 2.0310 4 OBR1 JDR2"));
    EXPECT_EQ(valueOf(c, "select array_to_string(sklad, ';') from gmina._osz").toString(),
              QStringLiteral("OSF:OSF1;INS:INS1"));
    // Ordering by id_ob fixes the order, so each holding must carry the class of the subject it
    // names.
    EXPECT_EQ(valueOf(c, "select string_agg(podmiot_klasa, ',' order by id_ob) from gmina._udz").toString(),
              QStringLiteral("MLZ,INS,OSZ,OSF"));

    // Its progress, stage by stage, the percents rising to 100 once staged.
    QStringList etapy;
    // Starting at -1 lets a first progress line of 0 % pass the strictly rising check.
    int ostatni = -1;
    for (const QString &linia : w.postep) {
        const QStringList pola = linia.split(u' ');
        // Each line must read "POSTEP <percent> <stage>", where the stage may hold spaces and is
        // rejoined from the third field on.
        ASSERT_GE(pola.size(), 3) << linia.toStdString();
        ASSERT_EQ(pola[0], QStringLiteral("POSTEP")) << linia.toStdString();
        const int procent = pola[1].toInt();
        EXPECT_GT(procent, ostatni) << linia.toStdString();
        ostatni = procent;
        const QString etap = pola.mid(2).join(u' ');
        // Consecutive lines of one stage are collapsed, e.g. "POSTEP 5 Czytanie pliku SWDE" then
        // "POSTEP 10 Czytanie pliku SWDE" add one entry, so etapy lists the stages in the order
        // they ran.
        if (etapy.isEmpty() || etapy.last() != etap)
            etapy << etap;
    }
    EXPECT_EQ(ostatni, 100);
    EXPECT_EQ(etapy, (QStringList{QStringLiteral("Czytanie pliku SWDE"), QStringLiteral("Sprawdzanie obiektów"),
                                  QStringLiteral("Zapis do bazy danych"),
                                  QStringLiteral("Plik zapisany w bazie danych")}));
}

TEST_F(ImporterTest, ErrorSampleLeavesBothErrorFiles)
{
    // Faults in the data do not fail the run: exit code 0, with each fault written to the error
    // file of its kind.
    const Wynik w = importuj(kSwde + QStringLiteral("/przyklad_bledy.swd"), 102);
    ASSERT_EQ(w.kod, 0) << w.bledy.toStdString();
    const QStringList typu = linie(QStringLiteral("bcperr.txt"));
    ASSERT_EQ(typu.size(), 1) << typu.join(u'\n').toStdString();
    EXPECT_TRUE(typu[0].contains(QStringLiteral("G5UDZ „UDZ9”: GRUPA = 200 spoza zakresu 0–153")))
        << typu[0].toStdString();
    const QStringList odwolan = linie(QStringLiteral("err.txt"));
    ASSERT_EQ(odwolan.size(), 1) << odwolan.join(u'\n').toStdString();
    EXPECT_TRUE(odwolan[0].contains(QStringLiteral("G5BUD „BUD9”: odwołanie R DZE do nieznanego obiektu „DZ999”")))
        << odwolan[0].toStdString();
    // The holding out of range is not staged; the building is, for the load
    // to reject.
    EXPECT_EQ(staged(QStringLiteral("_udz"), 102), 0);
    EXPECT_EQ(staged(QStringLiteral("_bud"), 102), 1);
    // Both parcels of the error sample are staged.
    EXPECT_EQ(staged(QStringLiteral("_dze"), 102), 2);
}

// A large file is read and checked in parts on several threads: its faults
// still name the lines of the whole file, in the order of the file, and a
// fault near its end still stops it.
TEST_F(ImporterTest, LargeFileKeepsLinesAndOrderOfFaults)
{
    QByteArray tresc = "NS,DR,\"2026\"\r\n";
    int wiersz = 1;
    QStringList typu, powtorzone, odwolan;
    const auto linia = [&](const QString &l) {
        tresc += l.toLatin1() + "\r\n";
        return ++wiersz;
    };
    constexpr int kJednostek = 30000;
    for (int j = 1; j <= kJednostek; ++j) {
        // Unit 25000 reuses the identifier R10, which gives exactly one duplicate fault, reported
        // at that unit's RO line.
        const QString id = j == 25000 ? QStringLiteral("R10") : QStringLiteral("R%1").arg(j);
        const int ro = linia(QStringLiteral("RO,G5JDR,%1").arg(id));
        linia(QStringLiteral("D,NUMER,\"G%1\"").arg(j));
        // Every 7000th unit (7000, 14000, 21000, 28000) gets TYP 4, giving four range faults.
        const bool zlyTyp = j % 7000 == 0;
        linia(QStringLiteral("D,TYP,%1").arg(zlyTyp ? 4 : 1));
        if (zlyTyp)
            typu << QStringLiteral("wiersz %1: G5JDR „R%2”: TYP = 4 spoza zakresu 1–3").arg(ro).arg(j);
        if (j == 25000)
            powtorzone << QStringLiteral("wiersz %1: G5JDR „R10”: identyfikator powtórzony w pliku").arg(ro);
        // Every 9000th unit (9000, 18000, 27000) is followed by a building whose DZE reference
        // names a parcel absent from the file.
        if (j % 9000 == 0) {
            linia(QStringLiteral("RO,G5BUD,B%1").arg(j));
            const int r = linia(QStringLiteral("R,DZE,DX%1").arg(j));
            odwolan << QStringLiteral("wiersz %1: G5BUD „B%2”: odwołanie R DZE do nieznanego obiektu „DX%2”")
                           .arg(r)
                           .arg(j);
        }
    }
    const Wynik w = importuj(plik(QStringLiteral("duzy.swd"), tresc + "X,KONIEC\r\n"), 401);
    ASSERT_EQ(w.kod, 0) << w.bledy.toStdString();
    // Expected order is all range faults in file order, then the duplicate, so the fault of unit
    // 28000 precedes the duplicate of unit 25000.
    EXPECT_EQ(linie(QStringLiteral("bcperr.txt")), typu + powtorzone);
    EXPECT_EQ(linie(QStringLiteral("err.txt")), odwolan);
    // 30000 units less the four with a bad type and one of the two R10 records: 29995 staged.
    EXPECT_EQ(staged(QStringLiteral("_jdr"), 401), kJednostek - int(typu.size()) - 1);
    // The three buildings with unknown references are staged all the same.
    EXPECT_EQ(staged(QStringLiteral("_bud"), 401), int(odwolan.size()));

    // The same file with one line holding a byte the importer must reject, placed just before
    // X,KONIEC; its line number is wiersz + 1, one past the last line appended.
    const Wynik zly = importuj(plik(QStringLiteral("duzy.swd"), tresc + "D,X,\"\x98\"\r\nX,KONIEC\r\n"), 402);
    EXPECT_EQ(zly.kod, 1);
    EXPECT_TRUE(zly.bledy.contains(QStringLiteral("Wiersz %1 pliku SWDE zawiera znak spoza kodowania "
                                                  "Windows-1250 (bajt 0x98).")
                                       .arg(wiersz + 1)))
        << zly.bledy.toStdString();
    // A fault this late still stops the whole run: nothing of any class is staged under 402.
    EXPECT_EQ(stagedAll(402), 0);
}

// Input the importer cannot read: exit 1, a Polish reason, nothing staged.
TEST_F(ImporterTest, RefusesUnreadableInputWholly)
{
    // Converted to Windows-1250 so the Polish letters are single bytes; each case below corrupts
    // or truncates this valid start.
    const QByteArray poczatek = platform::text::toCp1250(
        QStringLiteral("NS,DR,\"2026\"\r\nRO,G5JEW,J1\r\nD,TERYT,\"0986282\"\r\nRO,G5OSF,O1\r\nD,NAZWISKO,\"Żak\"\r\n"));
    const QByteArray koniec = "X,KONIEC\r\n";
    const struct {
        const char *nazwa;
        QByteArray tresc;
        QString powod;
    } przypadki[] = {
        {"obcięty", poczatek, QStringLiteral("brak rekordu X,KONIEC")},
        {"utf8", poczatek.left(40) + QStringLiteral("D,NAZWA,\"Łódź\"\r\n").toUtf8() + koniec,
         QStringLiteral("kodowaniu UTF-8")},
        {"bajt spoza cp1250", poczatek + "D,IMIE1,\"A\x98\"\r\n" + koniec, QStringLiteral("bajt 0x98")},
        {"cudzysłów", poczatek + "D,IMIE1,\"Jan\r\n" + koniec, QStringLiteral("nie jest zamknięty")},
        {"wielkie pole", poczatek + "D,IMIE1,\"" + QByteArray(70000, 'A') + "\"\r\n" + koniec,
         QStringLiteral("dłuższy niż 65536")},
        {"nieznany rekord", poczatek + "Q,COS,1\r\n" + koniec, QStringLiteral("nieznany rodzaj rekordu")},
        {"za kropką", poczatek + koniec + "RO,G5OSF,O2\r\n", QStringLiteral("za rekordem X,KONIEC")},
    };
    // Each case runs under its own kop (201 to 207), apart from the 300 to 302 used below, so
    // stagedAll checks only that case's rows.
    int kop = 200;
    for (const auto &p : przypadki) {
        ++kop;
        // Every case overwrites the same file.
        const Wynik w = importuj(plik(QStringLiteral("zly.swd"), p.tresc), kop);
        EXPECT_EQ(w.kod, 1) << p.nazwa;
        EXPECT_TRUE(w.bledy.contains(p.powod)) << p.nazwa << ": " << w.bledy.toStdString();
        EXPECT_EQ(stagedAll(kop), 0) << p.nazwa;
    }
    // The file itself missing, a wrong password, no credentials at all.
    Wynik w = importuj(katalog.filePath(QStringLiteral("brak.swd")), 300);
    EXPECT_EQ(w.kod, 1);
    EXPECT_TRUE(w.bledy.contains(QStringLiteral("Nie można otworzyć pliku SWDE"))) << w.bledy.toStdString();
    // The right login with a wrong password; the password must not appear in the error text.
    w = importuj(kSwde + QStringLiteral("/przyklad.swd"), 301, (admin().user + QStringLiteral("\nzłe-hasło\n")).toUtf8());
    EXPECT_EQ(w.kod, 1);
    EXPECT_TRUE(w.bledy.contains(QStringLiteral("Nie można połączyć się z bazą danych"))) << w.bledy.toStdString();
    EXPECT_FALSE(w.bledy.contains(QStringLiteral("złe-hasło")));
    EXPECT_EQ(stagedAll(301), 0);
    // A non-null empty array, so importuj writes nothing to standard input.
    w = importuj(kSwde + QStringLiteral("/przyklad.swd"), 302, QByteArray(""));
    EXPECT_EQ(w.kod, 1);
    EXPECT_TRUE(w.bledy.contains(QStringLiteral("Brak loginu"))) << w.bledy.toStdString();
}

} // namespace

namespace {

// The demo database knows every person kind the shipped sample names, so that
// the sample loads into it without persons of no kind.
class SampleKindsTest : public testsupport::DatabaseSuite<SampleKindsTest> {
public:
    // A database of its own, filled with the demo data.
    static QString databaseName() { return QStringLiteral("rv_import_swde_demo"); }
    static bool demoData() { return true; }
};

} // namespace

TEST_F(SampleKindsTest, TheDemoDictionaryHoldsTheSamplesPersonKinds)
{
    QFile plik(QStringLiteral(RV_SWDE_DIR) + QStringLiteral("/przyklad.swd"));
    ASSERT_TRUE(plik.open(QIODevice::ReadOnly));
    QStringList rodzaje;
    // The class of the current object, taken from its RO record; the RODZAJ values of G5INS and
    // G5OSZ objects are collected.
    QString klasa;
    for (const QString &linia : platform::text::decodeLocalFile(plik.readAll()).split(u'\n')) {
        // Trimming removes the carriage return of CRLF line endings before the split on commas.
        const QStringList pola = linia.trimmed().split(u',');
        if (pola.value(0) == u"RO")
            klasa = pola.value(1);
        else if ((klasa == u"G5INS" || klasa == u"G5OSZ") && pola.value(0) == u"D" && pola.value(1) == u"RODZAJ")
            rodzaje << pola.value(2);
    }
    ASSERT_FALSE(rodzaje.isEmpty());
    platform::db::Connection c;
    c.setParams(admin());
    c.open();
    // Lists, comma separated, the sample's kinds with no type 12 dictionary entry of that kodSIT;
    // coalesce turns the null of no such kinds into the expected empty text.
    EXPECT_EQ(valueOf(c, "select coalesce(string_agg(r::text, ',' order by r), '') from unnest('{" + rodzaje.join(u',')
                             + "}'::int[]) r where not exists (select 1 from M_SLOWNIK s where s.typ = 12 and s.kodSIT = r)")
                  .toString(),
              QString())
        << "kinds of the sample: " << rodzaje.join(u',').toStdString();
}
