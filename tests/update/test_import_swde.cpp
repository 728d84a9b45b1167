// The SWDE load as the clerk runs it: "Import - SWDE bazy GMINA" from the
// main menu, files in the list, "Import", offscreen, with the real importer
// in the working directory. The cases as a table (the land register each
// case starts from, what the form shows, what the land register holds after),
// then the keys kept by a reload, an update run reading what was loaded, the
// wait for the importer (its end seen elsewhere, the clerk stopping it), the
// credentials kept off the importer's command line, and the server's refusals.
#include "app/Globals.h"
#include "app/fmMenuG.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WhenModal.h"
#include "update/ImportSWDE.h"
#include "update/ModulAktualizacji.h"
#include "update/fmM_import_SWDE.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

using sqltest::exec;
using sqltest::intOf;
using sqltest::valueOf;
namespace ui = platform::ui;

namespace {

const QString kSwde = QStringLiteral(RV_SWDE_DIR);
const QString kPrzyklad = kSwde + QStringLiteral("/przyklad.swd");
const QString kBledy = kSwde + QStringLiteral("/przyklad_bledy.swd");

enum class Importer { Prawdziwy, Brak, Bledny };

class ImportSwdeTest : public testsupport::AppDatabaseSuite<ImportSwdeTest> {
public:
    static QString databaseName() { return QStringLiteral("rv_update_swde"); }
    static bool usesDMsp() { return true; }

protected:
    void SetUp() override
    {
        AppDatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(katalog.isValid());
        ZarejestrujModulAktualizacji();
        Uprawnienia = PRAWA_WSZYSTKIE;
        BazaSerwer = server();
        BazaLogin = admin().user;
        BazaHaslo = admin().password;
        KatalogRoboczy = katalog.path();
        importer(Importer::Prawdziwy);
        ui::setResponder([this](const ui::MessageRequest &r) {
            komunikaty << r.caption + ": " + r.text;
            return ui::mrOk;
        });
        exec(c(), "select GMINA_usun(false); delete from gmina.t_bledy;");
    }
    void TearDown() override
    {
        ui::setResponder({});
        BazaHaslo.clear();
        KatalogRoboczy.clear();
        AppDatabaseSuite::TearDown();
    }
    platform::db::Connection &c() { return *dm->ADO; }

    void importer(Importer jaki)
    {
        const QString program = ProgramImportuSWDE();
        QFile::remove(program);
        if (jaki == Importer::Prawdziwy) {
            ASSERT_TRUE(QFile::link(QStringLiteral(RV_IMPORT_SWDE), program));
        }
        if (jaki == Importer::Bledny)
            skrypt(QStringLiteral("#!/bin/sh\necho 'Awaria importera' >&2\nexit 3\n"));
    }
    void skrypt(const QString &tekst)
    {
        // A fresh file: never through the link to the real importer.
        const QString program = ProgramImportuSWDE();
        QFile::remove(program);
        testsupport::writeFile(program, tekst);
        QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
    }

    // The clerk's path: the menu opens the form, the files go into the list
    // as the file dialog puts them, "Import", then "Koniec". The status panel
    // as the series left it.
    QString przezMenu(const QStringList &pliki, bool usun, bool ignoruj)
    {
        QString panel;
        bool byl = false;
        testsupport::whenModal<TfmM_import_SWDE>([&](TfmM_import_SWDE *f) {
            byl = true;
            EXPECT_FALSE(f->cbUSUN->isChecked());
            EXPECT_TRUE(f->cbIgnoruj->isChecked());
            f->cbUSUN->setChecked(usun);
            f->cbIgnoruj->setChecked(ignoruj);
            f->ListBox1->addItems(pliki);
            f->Button3->click();
            panel = f->SBPanel1->text();
            f->Button2->click();
        });
        OtwieraczAkcjiMenu(QStringLiteral("ImportSWDE"))();
        EXPECT_TRUE(byl);
        return panel;
    }

    std::string rows(const QString &select)
    {
        return valueOf(c(), "select coalesce(string_agg(r, ' | ' order by r collate \"C\"), '') from (" + select + ") x(r)")
            .toString()
            .toStdString();
    }
    int dzialki() { return intOf(c(), "select count(*) from gmina.dzialka"); }
    QString raport() { return testsupport::readFile(katalog.filePath(QStringLiteral("rap_importSWDE.txt"))); }

    // Every object of the land register with its key.
    std::string klucze()
    {
        return rows(QStringLiteral(
            "select 'D' || d.n1 || '/' || coalesce(d.n2, 0) || '=' || d.kod || ',' || d.ko || ',' || d.kjr from gmina.dzialka d "
            "union all select 'F' || o.pesel || '=' || o.kod from gmina.osf o "
            "union all select 'P' || p.nazwa || '=' || p.kod from gmina.osp p "
            "union all select 'M' || m.osoba1 || '+' || m.osoba2 || '=' || m.kod from gmina.malz m "
            "union all select 'U' || u.dzialka || ',' || u.osoba || '=' || u.kod from gmina.udzial u "
            "union all select 'B' || b.dzialka || '=' || b.kod from gmina.budynek b "
            "union all select 'L' || l.budynek || '=' || l.kod from gmina.lokal l "
            "union all select 'J' || j.numer || '=' || j.kod from gmina.jr j"));
    }

    QTemporaryDir katalog;
    QStringList komunikaty;
};

TEST_F(ImportSwdeTest, LoadCases)
{
    const QString tytul = QStringLiteral("BŁĄD IMPORTU SWDE !: ");
    const QString koniec = QStringLiteral("Import zakończony pomyślnie!");
    const QString pusty = katalog.filePath(QStringLiteral("pusty.swd"));
    testsupport::writeFile(pusty, QStringLiteral("NS,DR,\"2026-12-01\"\r\nX,KONIEC\r\n"));
    const struct {
        const char *nazwa;
        bool wstepnie; // the sample loaded before the case
        Importer importer;
        QStringList pliki;
        bool usun, ignoruj;
        QString panel;
        QStringList komunikaty; // the endings of the boxes shown, in order
        int dzialki;
        QString bledy; // rejected objects afterwards
    } przypadki[] = {
        {"próbka", false, Importer::Prawdziwy, {kPrzyklad}, false, true, kPrzyklad,
         {"plik " + kPrzyklad, koniec}, 8, ""},
        {"błędy nieignorowane", true, Importer::Prawdziwy, {kBledy}, false, false,
         QStringLiteral("Błąd importu!"), {tytul + QStringLiteral("BŁĘDY W DANYCH ŹRÓDŁOWYCH !")}, 8, ""},
        {"błędy ignorowane", true, Importer::Prawdziwy, {kBledy}, false, true, kBledy,
         {"plik " + kBledy, koniec}, 10, "BUD9:2 | BUD9:4"},
        {"brak importera, USUŃ", true, Importer::Brak, {kPrzyklad}, true, true, QStringLiteral("Błąd importu!"),
         {tytul + QStringLiteral("Program importu SWDE zakończył się błędem (kod -1).")}, 8, ""},
        {"importer z błędem, USUŃ", true, Importer::Bledny, {kPrzyklad}, true, true,
         QStringLiteral("Błąd importu!"),
         {tytul + QStringLiteral("Program importu SWDE zakończył się błędem (kod 3).\nAwaria importera")}, 8, ""},
        // Removed before the first file only: the error sample's two parcels
        // stay beside the sample loaded again.
        {"trzy pliki z USUŃ", true, Importer::Prawdziwy, {kPrzyklad, kBledy, kPrzyklad}, true, true, kPrzyklad,
         {"plik " + kPrzyklad, "plik " + kBledy, "plik " + kPrzyklad, koniec}, 10, "BUD9:2 | BUD9:4"},
        {"pusta lista", true, Importer::Prawdziwy, {}, true, true, QString(), {koniec}, 8, ""},
        // Nothing staged is an error, and the removal goes back with it.
        {"plik bez obiektów, USUŃ", true, Importer::Prawdziwy, {pusty}, true, true, QStringLiteral("Błąd importu!"),
         {QStringLiteral("BŁĄD IMPORTU SWDE: Błąd dopisywania bufora SWDE !")}, 8, ""},
    };
    for (const auto &p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        exec(c(), "select GMINA_usun(false); delete from gmina.t_bledy;");
        importer(Importer::Prawdziwy);
        if (p.wstepnie) {
            ASSERT_EQ(ImportSWDE(kPrzyklad, katalog.filePath(QStringLiteral("wstepnie.txt")), true, true), 0);
        }
        importer(p.importer);
        komunikaty.clear();
        EXPECT_EQ(przezMenu(p.pliki, p.usun, p.ignoruj), p.panel);
        ASSERT_EQ(komunikaty.size(), p.komunikaty.size()) << komunikaty.join(u'\n').toStdString();
        for (qsizetype i = 0; i < komunikaty.size(); ++i)
            EXPECT_TRUE(komunikaty[i].contains(p.komunikaty[i])) << komunikaty[i].toStdString();
        EXPECT_EQ(dzialki(), p.dzialki);
        EXPECT_EQ(rows("select linia || ':' || kod from gmina.t_bledy"), p.bledy.toStdString());
        // The series let go of its lock.
        EXPECT_EQ(intOf(c(), "select count(*) from pg_locks l join pg_database d on d.oid = l.database "
                             "where l.locktype = 'advisory' and d.datname = current_database()"),
                  0);
    }
}

TEST_F(ImportSwdeTest, SampleLoadedWithItsStatistics)
{
    przezMenu({kPrzyklad}, true, true);
    EXPECT_EQ(rows("select 'jr' || count(*) from gmina.jr union all select 'bud' || count(*) from gmina.budynek "
                   "union all select 'lok' || count(*) from gmina.lokal "
                   "union all select 'osf' || count(*) from gmina.osf "
                   "union all select 'osp' || string_agg(rodzaj::text, ',' order by rodzaj) from gmina.osp "
                   "union all select 'malz' || count(*) from gmina.malz "
                   "union all select 'sklad' || count(*) from gmina.sklad "
                   "union all select 'udzial' || count(*) from gmina.udzial "
                   "union all select 'je' || string_agg(teryt || ' ' || nazwa, ',') from gmina.je "
                   "union all select 'ark' || string_agg(tresc, ',' order by tresc) from gmina.dz_arkusz"),
              "ark3,4 | bud1 | je0986282 Zielonka - gmina | jr3 | lok1 | malz1 | osf2 | osp11,34 | sklad2 | udzial10");
    // The marriage holds unit G101's three parcels; the group and the wife
    // half each of B103's two.
    EXPECT_EQ(rows("select d.n1 || coalesce('/' || d.n2, '') || ':' || u.rodzaj || ':' || u.ul || '/' || u.um "
                   "from gmina.udzial u join gmina.dzialka d on d.kod = u.dzialka where d.n1 in (501, 506)"),
              "501:1:1/1 | 506:0:1/2 | 506:34:1/2");
    const QString r = raport();
    for (const char *linia : {"JRG:2 z 2\n", "JRB:1 z 1\n", "JRL:0 z 0\n", "DZIAŁKI:8 z 8\n", "BUDYNKI:1 z 1\n",
                              "LOKALE:1 z 1\n", "OSOBY FIZYCZNE:2 z 2\n", "OSOBY PRAWNE/INSTYTUCJE:1 z 1\n",
                              "PODMIOTY GRUPOWE:1 z 1\n", "MAŁŻEŃSTWA:1 z 1\n",
                              // This database has the base dictionary only.
                              "MAŁŻEŃSTWA:1 z 1\nRODZAJ OSOBY SPOZA SŁOWNIKA RODZAJÓW OSÓB: 11 (osób: 1)\n"
                              "RODZAJ OSOBY SPOZA SŁOWNIKA RODZAJÓW OSÓB: 34 (osób: 1)\n"})
        EXPECT_TRUE(r.contains(QString::fromUtf8(linia))) << linia << "\n" << r.toStdString();

    // The error sample's lines go into the report under their headings.
    przezMenu({kBledy}, false, true);
    const QString r2 = raport();
    EXPECT_TRUE(r2.contains(QStringLiteral("BŁEDY TYPU LUB ZAKRESY DANYCH\nwiersz"))) << r2.toStdString();
    EXPECT_TRUE(r2.contains(QStringLiteral("BŁEDY REFERNECYJNE W DANYCH\nwiersz"))) << r2.toStdString();
    EXPECT_EQ(r2.count(QStringLiteral("MAŁŻEŃSTWA:")), 2);
}

// The kinds of person the dictionary lacks are told to the clerk when the
// file is loaded, not only in the report; once the dictionary knows them,
// nothing more is said.
TEST_F(ImportSwdeTest, KindsOutsideTheDictionaryAreToldWhenTheFileIsLoaded)
{
    przezMenu({kPrzyklad}, true, true);
    ASSERT_EQ(komunikaty.size(), 2);
    EXPECT_TRUE(komunikaty[0].endsWith("Pomyślnie zaimportowano plik " + kPrzyklad
                                       + "\nRodzaje osób spoza słownika rodzajów osób: 11 (osób: 1), 34 (osób: 1)."))
        << komunikaty[0].toStdString();
    exec(c(), "insert into M_SLOWNIK (kod, typ, opis, kodSIT) values (97011, 12, 'SPÓŁKA HANDLOWA', 11), "
              "(97034, 12, 'WSPÓLNOTA', 34)");
    komunikaty.clear();
    przezMenu({kPrzyklad}, true, true);
    exec(c(), "delete from M_SLOWNIK where kod in (97011, 97034)");
    ASSERT_EQ(komunikaty.size(), 2);
    EXPECT_TRUE(komunikaty[0].endsWith("Pomyślnie zaimportowano plik " + kPrzyklad)) << komunikaty[0].toStdString();
}

// Loaded again after the land register was emptied, every object gets the
// key it had: update runs match the register by these keys.
TEST_F(ImportSwdeTest, ReloadKeepsEveryKey)
{
    przezMenu({kPrzyklad}, true, true);
    const std::string przed = klucze();
    EXPECT_EQ(std::count(przed.begin(), przed.end(), '|'), 8 + 2 + 2 + 1 + 10 + 1 + 1 + 3 - 1);
    przezMenu({kPrzyklad}, true, true);
    EXPECT_EQ(klucze(), przed);
    EXPECT_EQ(dzialki(), 8);
}

// A later file refers to objects an earlier one loaded: a parcel on the
// loaded precinct and unit, a building on a loaded parcel, a marriage with a
// loaded person holding a loaded unit (one holding for each of the unit's
// parcels, old and new), a parcel moved to another unit; a premises in an
// unknown building is rejected.
TEST_F(ImportSwdeTest, LaterFileRefersToLoadedObjects)
{
    przezMenu({kPrzyklad}, true, true);
    const QString plik = katalog.filePath(QStringLiteral("dalszy.swd"));
    testsupport::writeFile(plik, QStringLiteral(
        "NS,DR,\"2026-12-02\"\n"
        "RO,G5DZE,DZC1\nD,NUMER,\"601\"\nD,POW,0.3000\nR,OBR,OBR1\nR,JDR,JDR1\n"
        "RO,G5DZE,DZ503\nD,NUMER,\"503\"\nD,POW,0.7777\nR,OBR,OBR1\nR,JDR,JDR3\n"
        "RO,G5BUD,BUDC1\nR,DZE,DZ501\n"
        "RO,G5LKL,LKLC2\nR,BUD,BUDX\n"
        "RO,G5OSF,OSFC1\nD,NAZWISKO,\"Nowak\"\n"
        "RO,G5MLZ,MLZC1\nR,OSF,OSF1\nR,OSF,OSFC1\n"
        "RO,G5UDZ,UDZC1\nR,JDR,JDR1\nR,PODMIOT,MLZC1\nD,KCH,2\nD,UL,2\nD,UM,3\n"
        "X,KONIEC\n"));
    const std::string klucz501 = rows("select kod::text from gmina.dzialka where n1 = 501");
    EXPECT_EQ(przezMenu({plik}, false, true), plik);
    EXPECT_EQ(dzialki(), 9);
    EXPECT_EQ(rows("select d.n1 || ':' || d.pow || ':' || o.numer || ':' || j.numer from gmina.dzialka d "
                   "join gmina.obreby o on o.kod = d.ko join gmina.jr j on j.kod = d.kjr where d.n1 in (503, 601)"),
              "503:0.7777:0001:B103 | 601:0.3000:0001:G101");
    EXPECT_EQ(rows("select d.n1::text from gmina.budynek b join gmina.dzialka d on d.kod = b.dzialka"), "501 | 506");
    EXPECT_EQ(rows("select kod::text from gmina.dzialka where n1 = 501"), klucz501);
    EXPECT_EQ(rows("select d.n1 || coalesce('/' || d.n2, '') || ':' || u.rodzaj || ':' || u.ul || '/' || u.um "
                   "from gmina.udzial u join gmina.dzialka d on d.kod = u.dzialka "
                   "join gmina.malz m on m.kod = u.osoba join gmina.osf o on o.kod = m.osoba2 "
                   "where o.nazwisko = 'Nowak'"),
              "501:1:2/3 | 502/1:1:2/3 | 502/2:1:2/3 | 601:1:2/3");
    EXPECT_EQ(rows("select linia || ':' || kod from gmina.t_bledy"), "LKLC2:3");
}

TEST_F(ImportSwdeTest, UpdateRunSeesTheLoadedParcels)
{
    przezMenu({kPrzyklad}, true, true);
    const int kop = intOf(c(), "select IMP_OTWORZ('Po imporcie SWDE')");
    exec(c(), QStringLiteral("select IMP_START(%1)").arg(kop));
    EXPECT_EQ(rows(QStringLiteral("select numer from IMP_DZIALKA where kop = %1 and jest is null").arg(kop)),
              "501 | 502/1 | 502/2 | 503 | 504 | 505/3 | 506 | 507");
    EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from IMP_PODMIOT where kop = %1").arg(kop)), 10);
    EXPECT_EQ(rows(QStringLiteral("select osoba_rodzajSIT || ':' || nazwisko from IMP_OSOBA where kop = %1").arg(kop)),
              "0:Wiśniewska | 0:Wiśniewski | 11:Gmina Zielonka, \"Urząd\" Gminy | "
              "1:Wiśniewski Łukasz i Wiśniewska Małgorzata | 34:Wspólnota gruntowa wsi Zielonka Dolna");
    // The review names the kinds the dictionary lacks.
    EXPECT_EQ(rows(QStringLiteral("select distinct rodzaj_opis from IMP_PODMIOT where kop = %1").arg(kop)),
              "BRAK W SŁOWNIKU RODZAJÓW OSÓB: 11 | BRAK W SŁOWNIKU RODZAJÓW OSÓB: 34 | MAŁŻEŃSTWO | OSOBA FIZYCZNA");

    // While the run is open no load starts.
    komunikaty.clear();
    przezMenu({kPrzyklad}, true, true);
    ASSERT_EQ(komunikaty.size(), 1);
    EXPECT_TRUE(komunikaty[0].contains(QStringLiteral("import SWDE jest możliwy po jej zakończeniu")))
        << komunikaty[0].toStdString();
    EXPECT_EQ(dzialki(), 8);
    exec(c(), QStringLiteral("select IMP_PORZUC(%1)").arg(kop));
}

// A register never loaded through SWDE carries land-register keys of its
// own; loaded into an emptied land register, the file's objects get keys
// above all of them, so that a run matches none of them to an unrelated
// register person.
TEST_F(ImportSwdeTest, KeysAfterAnEmptiedLandRegisterStayAboveTheRegistersKeys)
{
    exec(c(), "select setval('gmina.seq_klucz', 1, false);"
              "insert into M_OSF (kodSIT, pesel) select g, lpad(g::text, 11, '0') from generate_series(1, 100) g;");
    przezMenu({kPrzyklad}, true, true);
    EXPECT_GT(intOf(c(), "select min(kod) from gmina.klucz"), 100);
    const int kop = intOf(c(), "select IMP_OTWORZ('Po imporcie SWDE')");
    exec(c(), QStringLiteral("select IMP_START(%1)").arg(kop));
    EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from IMP_OSOBA where kop = %1 and jest = 1").arg(kop)), 0);
    exec(c(), QStringLiteral("select IMP_PORZUC(%1)").arg(kop));
    exec(c(), "delete from M_OSF where kodSIT between 1 and 100");
}

// Whether the process has ended: gone, or a zombie its parent has not yet
// reaped.
bool Zakonczony(const QString &pid)
{
    const QString stat = testsupport::readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype nawias = stat.lastIndexOf(u')');
    return nawias < 0 || stat.mid(nawias + 2, 1) == QStringLiteral("Z");
}

// The importer's end noticed by other work of the event loop while the load
// waits (a repaint, another window's timer): the load still sees it end,
// where a wait that polled the importer's state spun for ever.
TEST_F(ImportSwdeTest, ImporterEndSeenByOtherWorkEndsTheWait)
{
    const QString pid = katalog.filePath(QStringLiteral("pid"));
    skrypt(QStringLiteral("#!/bin/sh\necho $$ > '%1'\nexec '%2' \"$@\"\n").arg(pid, QStringLiteral(RV_IMPORT_SWDE)));
    QTimer inne;
    bool zobaczyl = false;
    QObject::connect(&inne, &QTimer::timeout, [&] {
        const QString nr = testsupport::readFile(pid).trimmed();
        if (nr.isEmpty())
            return;
        inne.stop();
        QElapsedTimer czas;
        czas.start();
        while (!Zakonczony(nr) && czas.elapsed() < 60000)
            QThread::msleep(5);
        zobaczyl = Zakonczony(nr);
        QCoreApplication::processEvents();
    });
    inne.start(5);
    EXPECT_EQ(przezMenu({kPrzyklad}, true, true), kPrzyklad);
    EXPECT_TRUE(zobaczyl);
    EXPECT_EQ(dzialki(), 8);
    EXPECT_EQ(komunikaty.size(), 2) << komunikaty.join(u'\n').toStdString();
}

// An importer that does not finish (a server keeping it waiting): the clerk
// sees its progress and stops it with "Przerwij"; the land register stays
// as it was, though USUŃ was checked, the series lets go of its lock, and
// the next load runs. One importer ignores the request to end and is killed.
TEST_F(ImportSwdeTest, ClerkStopsAnImporterThatDoesNotFinish)
{
    przezMenu({kPrzyklad}, true, true);
    const QString pid = katalog.filePath(QStringLiteral("pid"));
    for (const char *pulapka : {"", "trap '' TERM\n"}) {
        SCOPED_TRACE(pulapka);
        QFile::remove(pid);
        skrypt(QStringLiteral("#!/bin/sh\n%1echo $$ > '%2'\necho 'POSTEP 37 Czytanie pliku SWDE'\nexec sleep 600\n")
                   .arg(QString::fromLatin1(pulapka), pid));
        QString widzial;
        QTimer urzednik;
        QObject::connect(&urzednik, &QTimer::timeout, [&] {
            auto *okno = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
            if (!okno || okno->value() != 37)
                return;
            urzednik.stop();
            widzial = okno->windowTitle() + u':' + okno->labelText();
            for (QPushButton *b : okno->findChildren<QPushButton *>())
                if (b->text() == QStringLiteral("Przerwij"))
                    b->click();
        });
        urzednik.start(5);
        komunikaty.clear();
        EXPECT_EQ(przezMenu({kPrzyklad}, true, true), QStringLiteral("Import przerwany!"));
        EXPECT_EQ(widzial, QStringLiteral("Import SWDE:Czytanie pliku SWDE"));
        EXPECT_EQ(komunikaty, QStringList{QStringLiteral("PRZERWANIE IMPORTU SWDE: Import SWDE został przerwany. "
                                                         "Baza GMINA pozostała bez zmian.")});
        EXPECT_TRUE(Zakonczony(testsupport::readFile(pid).trimmed()));
        EXPECT_EQ(dzialki(), 8);
        EXPECT_TRUE(raport().contains(QStringLiteral("IMPORT SWDE PRZERWANY PRZEZ OPERATORA: ") + kPrzyklad));
        EXPECT_EQ(intOf(c(), "select count(*) from pg_locks l join pg_database d on d.oid = l.database "
                             "where l.locktype = 'advisory' and d.datname = current_database()"),
                  0);
    }
    importer(Importer::Prawdziwy);
    EXPECT_EQ(przezMenu({kPrzyklad}, true, true), kPrzyklad);
    EXPECT_EQ(dzialki(), 8);
}

// The importer gets the login and password on its standard input: neither
// is on its command line nor in the settings file it reads.
TEST_F(ImportSwdeTest, CredentialsStayOffTheCommandLine)
{
    const QString argv = katalog.filePath(QStringLiteral("argv.txt"));
    skrypt(QStringLiteral("#!/bin/sh\ntr '\\0' ' ' < /proc/$$/cmdline > '%1'\nexec '%2' \"$@\"\n")
               .arg(argv, QStringLiteral(RV_IMPORT_SWDE)));
    EXPECT_EQ(ImportSWDE(kPrzyklad, katalog.filePath(QStringLiteral("r.txt")), true, true), 0);
    const QString linia = testsupport::readFile(argv);
    EXPECT_TRUE(linia.contains(QStringLiteral("INI=KXVVELTA.INI"))) << linia.toStdString();
    EXPECT_FALSE(linia.contains(u' ' + admin().user + u' ')) << linia.toStdString();
    const QString ini = testsupport::readFile(katalog.filePath(QStringLiteral("KXVVelta.ini")));
    EXPECT_TRUE(ini.contains(QStringLiteral("Nazwa_zbioru=") + kPrzyklad)) << ini.toStdString();
    if (!BazaHaslo.isEmpty()) {
        EXPECT_FALSE(linia.contains(BazaHaslo));
        EXPECT_FALSE(ini.contains(BazaHaslo));
    }
    EXPECT_EQ(dzialki(), 8);
}

// The server refuses a second workstation, and an operator without the
// administrator's right.
TEST_F(ImportSwdeTest, ServerRefusesConcurrentAndUnentitledLoads)
{
    platform::db::Connection inne;
    inne.setParams(admin());
    inne.open();
    EXPECT_EQ(intOf(inne, "select SWDEI_zablokuj()"), 0);
    komunikaty.clear();
    przezMenu({kPrzyklad}, true, true);
    ASSERT_EQ(komunikaty.size(), 1);
    EXPECT_TRUE(komunikaty[0].endsWith(QStringLiteral("Import SWDE trwa na innym stanowisku.")))
        << komunikaty[0].toStdString();
    EXPECT_EQ(dzialki(), 0);
    exec(inne, "select SWDEI_odblokuj()");

    platform::db::Connection zmiana;
    zmiana.setParams(testsupport::createOperator(databaseName(), QStringLiteral("rv_swde_zmiana"),
                                                 QStringLiteral("Haslo-zmiana"), {QStringLiteral("m_zmiana")}));
    zmiana.open();
    for (const char *sql : {"select SWDEI_zablokuj()", "select SWDEI_porzuc_wszystkie()", "select GMINA_usun(true)",
                            "select SWDEI_dopisz_OBREB_NOWY(1)"}) {
        try {
            exec(zmiana, QString::fromLatin1(sql));
            ADD_FAILURE() << sql;
        } catch (const platform::db::DbError &e) {
            EXPECT_EQ(e.sqlState(), QStringLiteral("42501")) << sql;
        }
    }
}

} // namespace
