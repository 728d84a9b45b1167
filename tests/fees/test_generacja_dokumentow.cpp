// The fee-document run on a small register, with the real RTF library and
// the shipped templates: the documents, their names and numbers, their text
// read back through LibreOffice, and a failed run that leaves nothing behind.
#include "fees/documents/GeneracjaDokumentow.h"

#include "app/Globals.h"
#include "app/Settings.h"
#include "app/SygnaturaDok.h"
#include "fees/documents/OplataDokumentu.h"
#include "fees/documents/RtfReport.h"
#include "platform/db/Query.h"
#include "platform/os/Process.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/FeeRows.h"
#include "tests/support/OfficeSettings.h"
#include "tests/support/TestText.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

using platform::db::Decimal;

namespace {

// Selection key of every run here: all T_WYBOR rows of the register below carry it, and parametry
// hands it to the run as kop.
constexpr int kKop = 7101;
// Templates are read from the source tree; the broken-template test copies some of them into its
// own directory instead.
const QString kSzablony = QStringLiteral(ROLVANA_SOURCE_DIR "/fees/documents/szablony");

// Each suite has its own database: prepareDatabase fills the register, startTest points the
// globals at temporary directories, and endTest restores them.
class GeneracjaDokumentowTest : public testsupport::AppDatabaseSuite<GeneracjaDokumentowTest> {
public:
    static QString databaseName() { return QStringLiteral("rv_fees_generacja_dokumentow"); }

    static void prepareDatabase()
    {
        // Four persons of kind 9001. 990002 is selected twice under code 84, yet only one
        // KotBuryAdam document is expected. 990003 and 990004 both strip to the stem NowakAnna.
        // Parcel 9105 belongs to 990002 but is not selected under 85 and pays nothing (oplaty 0).
        // Only 9101's holding has raty 1, and its instalments are in M_RATY for fee year 2027.
        sql(QStringLiteral(R"SQL(
insert into M_SLOWNIK (kod, typ, opis, procent) values
  (9001, 6, 'Użytkowanie WIECZYSTE', null),
  (9002, 21, '1 %', '1'), (9003, 21, '3 %', '3'), (9004, 22, 'VAT 23 %', '23'),
  (9011, 16, 'Żak', null), (9012, 17, 'Łukasz', null),
  (9013, 16, 'Kot"{Bury}', null), (9014, 17, 'Adam', null),
  (9015, 16, 'Nowak', null), (9016, 17, 'Anna', null), (9017, 16, 'Nowak-', null);
insert into M_JE (kod, teryt, nazwa) values (901, '1412011', 'Zielonka');
insert into M_OBREBY (kod, kje, wyr, numer, nazwa) values (901, 901, 'M', '0003', 'Centrum');
insert into M_NIE (kod, oznacz, wartosc) values (901, 'KW 1', 1000), (902, 'KW 2', 800),
  (903, 'KW 3', null), (904, 'KW 4', null);
insert into M_DZIALKA (kod, ko, n1, n2, numer, arkusz, kn, pow, dokl, wartosc) values
  (9101, 901, 12, 3, '12/3', '2', 902, 0.1234, 4, 800),
  (9102, 901, 13, null, '13', '2', 901, 0.05, 2, null),
  (9103, 901, 14, null, '14', '2', 901, 0.07, 2, 1000),
  (9105, 901, 15, null, '15', '2', 901, 0.02, 2, null),
  (9106, 901, 16, null, '16', '3', 903, 0.3, 2, null),
  (9107, 901, 17, null, '17', '3', 904, 0.4, 2, null);
insert into M_miasto (kod, nazwa) values (901, 'Zielonka');
insert into M_ULICA (kod, km, nazwa, przed) values (901, 901, 'Lipowa', 'ul.');
insert into M_ADRES (kod, ku, nrd, kod_p) values (901, 901, '12', '05-220'), (902, 901, '14', '05-220');
insert into M_OSF (kod, kn, ki1, ka) values (990001, 9011, 9012, 901), (990002, 9013, 9014, 902),
  (990003, 9015, 9016, 902), (990004, 9017, 9016, 902);
insert into M_PODMIOT (obiekt, rodzaj_obiekt, osoba, rodzaj_osoby, kch, ul, um, oplaty, cykl,
                       okres, stawka, vat, wyliczana, oplata, raty, teczka) values
  (9101, 1, 990001, 0, 9001, 1, 4, 1, 1, 0, 9002, 9004, 1, 2, 1, 'T/1'),
  (9102, 1, 990002, 0, 9001, 1, 1, 1, 1, 0, 9003, null, 0, 30, 0, 'T/2'),
  (9103, 1, 990002, 0, 9001, 1, 1, 1, 1, 0, 9003, null, 1, null, 0, 'T/2'),
  (9105, 1, 990002, 0, 9001, 1, 1, 0, null, null, null, null, 0, 0, 0, 'T/2'),
  (9106, 1, 990003, 0, 9001, 1, 1, 1, 1, 0, 9003, null, 0, 12.5, 0, 'T/3'),
  (9107, 1, 990004, 0, 9001, 1, 1, 1, 1, 0, 9003, null, 0, 20, 0, 'T/4');
insert into M_RATY (kod_osoba, kodd, kodp, kwota_brutto, rata_za_rok, rok_oplaty)
  select 990001, 9101, p.kod, v.k, v.r, 2027
    from M_PODMIOT p, (values (1.23, 2027), (1.23, 2028), (0.5, 2028)) v(k, r)
   where p.obiekt = 9101;
insert into T_WYBOR (kop, co, obiekt, obiekt1, obiekt2) values
  (7101, 83, 9001, 0, null),
  (7101, 84, 990001, 0, null), (7101, 84, 990002, 0, null), (7101, 84, 990002, 0, null),
  (7101, 84, 990003, 0, null), (7101, 84, 990004, 0, null),
  (7101, 85, 9101, 902, null), (7101, 85, 9102, 901, null), (7101, 85, 9103, 901, null),
  (7101, 85, 9106, 903, null), (7101, 85, 9107, 904, null),
  (7101, 86, 990001, 901, null), (7101, 86, 990002, 902, null),
  (7101, 86, 990003, 902, null), (7101, 86, 990004, 902, null);
)SQL"));
    }

protected:
    void startTest() override
    {
        // Both temporary directories must exist before the globals and the run are pointed at
        // them.
        ASSERT_TRUE(robocze.isValid());
        ASSERT_TRUE(cel.isValid());
        // KatalogRoboczy is a global, so its value is kept here for endTest to restore.
        zapamietany = KatalogRoboczy;
        KatalogRoboczy = robocze.path();
        // Office settings are rewritten for every test; the instalment test changes them, and the
        // next test starts from this state again.
        testsupport::writeOfficeSettings({.miasto = QStringLiteral("Zielonka")});
        // Every run loads the RTF library under this file name.
        TRtfReport::SetLibraryName(QStringLiteral("libKxRtf.so"));
        // A fresh responder per test for message boxes; endTest drops it before restoring the
        // working directory.
        boxes = std::make_unique<platform::ui::ScriptedResponder>();
    }
    void endTest() override
    {
        boxes.reset();
        KatalogRoboczy = zapamietany;
    }

    // Only the main template follows szablony; the justification always comes from the shipped
    // directory, so a copied template set needs no uzasadnienie.rtf.
    ParametryGeneracji parametry(const QString &szablony = kSzablony) const
    {
        ParametryGeneracji p;
        p.kop = kKop;
        p.plikWzorcowy = szablony + QStringLiteral("/1nowy.rtf");
        p.plikUzasadnienia = kSzablony + QStringLiteral("/uzasadnienie.rtf");
        p.katalogDocelowy = cel.path();
        return p;
    }
    // Counts selection rows that meet warunek. The condition is pasted into the SQL text, so
    // callers pass fixed literals only.
    static int wiersze(const QString &warunek)
    {
        platform::db::Query q(dmRolvana->ADO);
        q.setSql(QStringLiteral("select count(*) as n from T_WYBOR where ") + warunek);
        q.open();
        return q.value(QStringLiteral("n")).toInt();
    }
    QStringList pliki() const
    {
        // Hidden files are listed too, so the .~ files count. Sorting by name makes the list
        // comparable with fixed expectations.
        QStringList l = QDir(cel.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        return l;
    }

    QTemporaryDir robocze;
    QTemporaryDir cel;
    QString zapamietany;
    std::unique_ptr<platform::ui::ScriptedResponder> boxes;
};

TEST_F(GeneracjaDokumentowTest, StemsKeepAsciiLettersAndDigits)
{
    // Polish letters fold to their ASCII base letters, and the space is dropped.
    EXPECT_EQ(RdzenNazwyPliku(QStringLiteral("Żak Łukasz")), QStringLiteral("ZakLukasz"));
    EXPECT_EQ(RdzenNazwyPliku(QStringLiteral("Kot\"{Bury} Adam 2")), QStringLiteral("KotBuryAdam2"));
    // When no letter or digit remains, the stem falls back to osoba.
    EXPECT_EQ(RdzenNazwyPliku(QStringLiteral("\"{}\\ ")), QStringLiteral("osoba"));
}

TEST_F(GeneracjaDokumentowTest, OneDocumentPerPersonNamedNumberedAndReadable)
{
    // An older document of the same name stays and the new one takes the code.
    {
        // The old file holds Żak's plain stem name, so the run must pick ZakLukasz_990001.rtf and
        // leave this file as it is.
        QFile stary(QDir(cel.path()).filePath(QStringLiteral("ZakLukasz.rtf")));
        ASSERT_TRUE(stary.open(QIODevice::WriteOnly));
        stary.write("stary");
    }
    TGeneracjaDokumentow run(parametry());
    run.pokazPostep = false;
    const WynikGeneracji w = run.Wykonaj();
    EXPECT_TRUE(w.bledyNazw.isEmpty()) << w.bledyNazw.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(w.przerwano);
    // "Nowak- Anna" also strips to NowakAnna, the stem of 990003, so 990004's document gets its
    // code appended to stay distinct.
    EXPECT_EQ(pliki(), (QStringList{"KotBuryAdam.rtf", "NowakAnna.rtf", "NowakAnna_990004.rtf",
                                    "ZakLukasz.rtf", "ZakLukasz_990001.rtf"}));
    // Four documents drew numbers starting at 40, so the counter stands at 44 afterwards.
    EXPECT_EQ(w.biezacyNumer, QStringLiteral("44"));
    // No kind-88 rows are left in the selection once the run ends.
    EXPECT_EQ(wiersze(QStringLiteral("co = 88")), 0);

    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The file and counter checks above still count when the converters are missing; only the text
    // checks are skipped.
    if (soffice.isEmpty() || pdftotext.isEmpty())
        GTEST_SKIP() << "soffice or pdftotext is not installed";
    QTemporaryDir pdf;
    // A private LibreOffice profile inside the temporary directory keeps the headless conversion
    // separate from any other user profile.
    QStringList argumenty{QStringLiteral("-env:UserInstallation=file://") + pdf.path()
                              + QStringLiteral("/profil"),
                          QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                          QStringLiteral("pdf"), QStringLiteral("--outdir"), pdf.path()};
    for (const QString &f : w.pliki)
        argumenty << f;
    // All documents convert in one call, with a limit of 240 s for the whole batch.
    ASSERT_EQ(platform::os::runAndWait(soffice, argumenty, 240000), 0);
    // Turns one PDF into layout-preserving text. Returns an empty string when no text file was
    // written, so the checks that follow fail with the text shown.
    auto tekst = [&](const QString &stem) {
        const QString p = QDir(pdf.path()).filePath(stem + QStringLiteral(".pdf"));
        const QString t = QDir(pdf.path()).filePath(stem + QStringLiteral(".txt"));
        EXPECT_EQ(platform::os::runAndWait(pdftotext, {QStringLiteral("-layout"), p, t}, 60000), 0);
        QFile f(t);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };

    QStringList numery;
    // The first four-digit group after GN. is captured; the group after the second dot is ignored.
    const QRegularExpression znak(QStringLiteral("GN\\.(\\d{4})\\.\\d{4}"));
    for (const char *stem : {"ZakLukasz_990001", "KotBuryAdam", "NowakAnna", "NowakAnna_990004"}) {
        const QString t = tekst(QString::fromLatin1(stem));
        const auto m = znak.match(t);
        ASSERT_TRUE(m.hasMatch()) << stem << t.toStdString();
        numery << m.captured(1);
    }
    // Sorted, because the test fixes the set of numbers but not which person gets which.
    numery.sort();
    // Four numbers, zero-padded to four places, running from the counter's start at 40 to one
    // below its end at 44.
    EXPECT_EQ(numery, (QStringList{"0040", "0041", "0042", "0043"}));

    const QString zak = tekst(QStringLiteral("ZakLukasz_990001"));
    EXPECT_TRUE(zak.contains(QStringLiteral("Żak Łukasz"))) << zak.toStdString();
    EXPECT_TRUE(zak.contains(QStringLiteral("ul. Lipowa 12"))) << zak.toStdString();
    EXPECT_TRUE(zak.contains(QStringLiteral("2,46")));
    // simplified() joins the spoken amount that the layout may have split across lines. The
    // expected words come from KwotaSlownieDokumentu for 246 units at two places, that is 2.46.
    EXPECT_TRUE(zak.simplified().contains(KwotaSlownieDokumentu(Decimal::fromUnits(246, 2))))
        << zak.toStdString();
    // Instalments 1.23 and 1.73; the old fee is half of the first.
    EXPECT_TRUE(zak.contains(QStringLiteral("1,73"))) << zak.toStdString();
    EXPECT_TRUE(zak.contains(QStringLiteral("0,62"))) << zak.toStdString();
    // 2028 is the year of the second instalment row group in M_RATY for Żak's holding.
    EXPECT_TRUE(zak.contains(QStringLiteral("2028")));
    // The total of all fees reads as the other amounts: a decimal comma.
    EXPECT_TRUE(zak.simplified().contains(QStringLiteral("Suma wszystkich opłat osoby: 2,46 zł")))
        << zak.toStdString();

    // A parcel without an address and an office without the appeal body for
    // permanent management: a dash, never a gap before the full stop.
    EXPECT_TRUE(zak.simplified().contains(QStringLiteral("adres: –."))) << zak.toStdString();
    EXPECT_TRUE(zak.simplified().contains(QStringLiteral("za TZ: –."))) << zak.toStdString();
    // Catches any colon followed by a space and a full stop anywhere in the letter: a field
    // printed empty.
    EXPECT_FALSE(zak.contains(QRegularExpression(QStringLiteral(": \\.")))) << zak.toStdString();

    const QString kot = tekst(QStringLiteral("KotBuryAdam"));
    // The quote and braces in the name reach the printed text as they are, not swallowed as RTF
    // groups.
    EXPECT_TRUE(kot.contains(QStringLiteral("Kot\"{Bury} Adam"))) << kot.toStdString();
    // 60,00 is 30 from parcel 13's fixed fee plus 30 computed for parcel 14: 3 % (9003) of its
    // value 1000. Parcel 15's holding pays nothing.
    EXPECT_TRUE(kot.contains(QStringLiteral("60,00"))) << kot.toStdString();
    EXPECT_TRUE(kot.simplified().contains(KwotaSlownieDokumentu(Decimal::fromUnits(6000, 2))));
    // The two selected parcels and their real estate's third, each once.
    // Each row reads on one line, no precinct or amount broken across two.
    for (const char *nr : {"13", "14", "15"})
        EXPECT_EQ(kot.count(QRegularExpression(QStringLiteral("Zielonka +0003 +%1 +2 +0,0\\d [^\\n]* 0,00 [^\\n]*\\d,\\d\\d *\\n")
                                                   .arg(QLatin1String(nr)))),
                  1)
            << nr << kot.toStdString();
    // Parcel 14's row carries the value 1 000,00 and the computed fee 30,00, matching 3 % of 1000.
    EXPECT_TRUE(kot.contains(QRegularExpression(QStringLiteral("0003 14 .* 1 000,00 +30,00 +0,00 +1 000,00\\n"))))
        << kot.toStdString();
}

TEST_F(GeneracjaDokumentowTest, AFailedRunLeavesNoFileNoNumberAndNoMarks)
{
    // The other templates are copied unchanged; 1nowy.rtf is written below, so it is the only
    // broken one.
    QTemporaryDir szablony;
    for (const char *n : {"1raty.rtf", "2nowy.rtf", "2raty.rtf"})
        ASSERT_TRUE(QFile::copy(kSzablony + QLatin1Char('/') + QLatin1String(n),
                                szablony.filePath(QString::fromLatin1(n))));
    {
        // The third person's template (one parcel, no instalments) is broken.
        QFile f(szablony.filePath(QStringLiteral("1nowy.rtf")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Bookmarks followed by unbalanced braces: the file exists but is not complete RTF.
        f.write("{\\rtf1\\ansi {\\*\\bkmkstart bkmk20_osoba_nazwa}{\\*\\bkmkend bkmk20_osoba_nazwa}{{");
    }
    ParametryGeneracji p = parametry(szablony.path());
    // Three persons are chosen and 990003 is the third, so documents written before the failure
    // must also be gone afterwards.
    p.zaznaczone = {{990001, 0}, {990002, 0}, {990003, 0}};
    TGeneracjaDokumentow run(p);
    run.pokazPostep = false;
    const QString blad = testsupport::messageOf([&] { run.Wykonaj(); });
    EXPECT_TRUE(blad.startsWith(QStringLiteral("Biblioteka RTF nie utworzyła dokumentu"))) << blad.toStdString();
    // Not even the documents written before the broken template remain.
    EXPECT_EQ(pliki(), QStringList());
    // The counter is still at 40, as if no number had been drawn.
    EXPECT_EQ(TSygnaturaDok().GetCurrentNumber(QStringLiteral("Current_Doc_No")), QStringLiteral("40"));
    EXPECT_EQ(wiersze(QStringLiteral("co = 88")), 0);
}

TEST_F(GeneracjaDokumentowTest, AnUnwritableTargetIsRefusedBeforeAnything)
{
    ParametryGeneracji p = parametry();
    // A subdirectory that does not exist, so the target cannot be written.
    p.katalogDocelowy = cel.path() + QStringLiteral("/brak");
    TGeneracjaDokumentow run(p);
    run.pokazPostep = false;
    EXPECT_EQ(testsupport::messageOf([&] { run.Wykonaj(); }),
              QStringLiteral("Nie można zapisywać w katalogu docelowym %1.").arg(p.katalogDocelowy));
    // The refusal comes before any number is drawn.
    EXPECT_EQ(TSygnaturaDok().GetCurrentNumber(QStringLiteral("Current_Doc_No")), QStringLiteral("40"));
}

// A rate stored before the rule of the rate texts, which nothing can read:
// the run stops naming it, and no letter prints a fee read as 0.
TEST_F(GeneracjaDokumentowTest, ARateNoRuleReadsStopsTheRun)
{
    platform::db::Query q(dmRolvana->ADO);
    // A rate stored before the database refused such texts.
    q.setSql(QString::fromUtf8(testsupport::kStawkiPrzedRegula)
             + "insert into M_SLOWNIK (kod, typ, opis, procent) values (9005, 22, 'zepsuta', 'abc');"
               "update M_PODMIOT set vat = 9005 where osoba = 990003");
    // The helper text runs first in the same batch, so the insert of 'abc' is not refused and
    // 990003's holding then points at it.
    q.execSql();
    // The guard also runs when an assertion ends the test early. It clears the holding's reference
    // and the bad rate before restoring the rule.
    const auto przywroc = qScopeGuard([] {
        platform::db::Query z(dmRolvana->ADO);
        z.setSql("update M_PODMIOT set vat = null where osoba = 990003;"
                 "delete from M_SLOWNIK where kod = 9005;"
                 + QString::fromUtf8(testsupport::kRegulaStawek));
        z.execSql();
    });
    TGeneracjaDokumentow run(parametry());
    run.pokazPostep = false;
    // The server reads the register's fees and refuses the rate it cannot
    // read, naming it: no letter is written with a fee read as 0.
    EXPECT_EQ(testsupport::messageOf([&run] { run.Wykonaj(); }),
              QStringLiteral("Niepoprawna stawka \"abc\": stawka to liczba z kropką dziesiętną (np. 23 lub 8.5) albo zw."));
    // Neither Nowak Anna document is written.
    EXPECT_TRUE(pliki().filter(QStringLiteral("NowakAnna")).isEmpty());
    EXPECT_EQ(wiersze(QStringLiteral("co = 88")), 0);
}

// The instalment question comes before the person's number is drawn: "Nie"
// stops the run with the counter where the last written document left it and
// names the persons left without a document; "Tak" goes on without a gap.
TEST_F(GeneracjaDokumentowTest, TheInstalmentQuestionComesBeforeTheNumber)
{
    {
        // A fee year without Żak's instalments.
        TSettings s;
        // Settings are loaded first, so only the fee year changes when they are saved.
        s.LoadSettings();
        s.setRokOplaty(QStringLiteral("2028"));
        s.SaveSettings();
    }
    struct Przypadek {
        bool dalej;
        QStringList dokumenty;
        const char *numer;
    };
    // Answering no leaves no file and the counter at 40. Answering yes writes all four, and Żak's
    // file has no suffix because no older file exists here.
    const Przypadek przypadki[] = {
        {false, {}, "40"},
        {true, {"KotBuryAdam.rtf", "NowakAnna.rtf", "NowakAnna_990004.rtf", "ZakLukasz.rtf"}, "44"},
    };
    for (const Przypadek &p : przypadki) {
        SCOPED_TRACE(p.dalej);
        // Each case starts from 40, so the yes case does not depend on what the no case left.
        TSygnaturaDok().SetCurrentNumber(QStringLiteral("40"));
        TGeneracjaDokumentow run(parametry());
        run.pokazPostep = false;
        QStringList pytania;
        // Replaces the question box: it records each question and answers with the case's choice.
        run.pytanieORaty = [&](const QString &pytanie) {
            pytania << pytanie;
            return p.dalej;
        };
        const WynikGeneracji w = run.Wykonaj();
        // Exactly one question: only Żak's holding has raty set, and it has no instalment rows for
        // 2028.
        ASSERT_EQ(pytania.size(), 1);
        EXPECT_EQ(pytania[0], QStringLiteral("Brak danych o ratach dla osoby:\r\nŻak Łukasz\r\nw pliku\r\n"
                                             "ZakLukasz.rtf\r\nCzy kontynuować generowanie dokumentów?"));
        EXPECT_EQ(pliki(), p.dokumenty);
        EXPECT_EQ(TSygnaturaDok().GetCurrentNumber(QStringLiteral("Current_Doc_No")), QString::fromLatin1(p.numer));
        EXPECT_EQ(w.przerwano, !p.dalej);
        if (!p.dalej)
            EXPECT_EQ(w.pominieci, (QStringList{"Żak Łukasz (kod 990001): generowanie przerwano",
                                                "Kot\"{Bury} Adam (kod 990002): generowanie przerwano",
                                                "Nowak Anna (kod 990003): generowanie przerwano",
                                                "Nowak- Anna (kod 990004): generowanie przerwano"}));
        else
            EXPECT_TRUE(w.pominieci.isEmpty());
        // Files are removed between cases, so the next run's names get no suffixes from this one.
        for (const QString &f : pliki())
            QFile::remove(QDir(cel.path()).filePath(f));
    }
}

// A clerk's program that died in a run left its hidden documents (numbers
// that went back and on to other letters) and its window's selection: the
// next run removes both, while another clerk's open window keeps its own.
TEST_F(GeneracjaDokumentowTest, WhatADeadRunLeftGoesAtTheNextRun)
{
    // This clerk's window is open over the run's selection.
    ZajmijKlucz(kKop);
    // The key is released however the test ends.
    const auto zamknij = qScopeGuard([] { ZwolnijKlucz(kKop); });
    platform::db::Connection umarly, zywy;
    for (platform::db::Connection *c : {&umarly, &zywy}) {
        // Two extra connections with admin parameters, each holding its own generator key
        // independently of the application's connection.
        c->setParams(admin());
        c->open();
    }
    // The dying program holds key 5551 with one selection row; below it also leaves two hidden
    // files named after that key.
    sqltest::exec(umarly, QStringLiteral("select generator_zajmij(5551);"
                                         "insert into T_WYBOR (kop, co, obiekt, obiekt1) values (5551, 84, 990001, 0)"));
    // A live clerk holds 5552 in the same way; its row and its one hidden file must survive the
    // run.
    sqltest::exec(zywy, QStringLiteral("select generator_zajmij(5552);"
                                       "insert into T_WYBOR (kop, co, obiekt, obiekt1) values (5552, 84, 990001, 0)"));
    for (const char *n : {".~5551-1.rtf", ".~5551-2.rtf", ".~5552-1.rtf"}) {
        QFile f(QDir(cel.path()).filePath(QString::fromLatin1(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf1 GN.0041.2027}");
    }
    // The program dies: its server process goes some time after its
    // connection, and with it what it held. The next run comes after that.
    const int pid = sqltest::intOf(umarly, QStringLiteral("select pg_backend_pid()"));
    umarly.close();
    const QString zyje = QStringLiteral("select count(*) from pg_stat_activity where pid = %1").arg(pid);
    // Waits up to 1000 × 10 ms, ten seconds, for the closed connection's server process to leave
    // pg_stat_activity.
    for (int i = 0; i < 1000 && sqltest::intOf(zywy, zyje) > 0; ++i)
        QThread::msleep(10);
    ASSERT_EQ(sqltest::intOf(zywy, zyje), 0) << "the dead program's server process is still there";

    TGeneracjaDokumentow run(parametry());
    run.pokazPostep = false;
    // The run itself clears only what belonged to a key whose server process is gone: 5551's
    // hidden files and rows.
    run.Wykonaj();
    EXPECT_EQ(pliki(), (QStringList{".~5552-1.rtf", "KotBuryAdam.rtf", "NowakAnna.rtf", "NowakAnna_990004.rtf",
                                    "ZakLukasz.rtf"}));
    EXPECT_EQ(wiersze(QStringLiteral("kop = 5551")), 0);
    EXPECT_EQ(wiersze(QStringLiteral("kop = 5552")), 1);
    EXPECT_EQ(wiersze(QStringLiteral("kop = 7101 and co = 84")), 5) << "the run's own selection stays";
    // The live connection drops its row and releases 5552, so no key or selection row outlasts the
    // test.
    sqltest::exec(zywy, QStringLiteral("delete from T_WYBOR where kop = 5552; select generator_zwolnij(5552)"));
}

} // namespace
