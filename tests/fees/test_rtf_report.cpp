// The program's side of the RTF library, with the real libKxRtf.so beside the
// test program: the description it builds, the checks of its calls, the
// escaping of texts, and documents read back through LibreOffice.
#include "fees/documents/RtfReport.h"

#include "platform/os/Process.h"
#include "platform/text/Cp1250.h"
#include "platform/ui/Messages.h"
#include "tests/support/TestText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using testsupport::messageOf;

namespace {

// Minimal RTF header that every template here starts with: ANSI text in code page 1250 and one
// font. The test appends bookmarks and then a closing brace itself, and leaving that brace off
// gives an unbalanced group, as in the library-error test.
const QByteArray kHead = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0 Times New Roman;}}\n";

// Bookmark start and end around the placeholder text XXX. The report finds its bookmarks and
// tables in the template by this name.
QByteArray bookmark(const char *name)
{
    return QByteArray("{\\*\\bkmkstart ") + name + "}XXX{\\*\\bkmkend " + name + "}";
}

// Each test gets its own temporary directory for templates and outputs, plus a ScriptedResponder
// for the messages the report raises. The library name is static state shared by every report, so
// it is set in SetUp and restored in TearDown. Otherwise the missing-library test would leave
// later tests unable to load libKxRtf.so.
class RtfReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        boxes_ = std::make_unique<platform::ui::ScriptedResponder>();
        TRtfReport::SetLibraryName(QStringLiteral("libKxRtf.so"));
    }
    void TearDown() override { TRtfReport::SetLibraryName(QStringLiteral("libKxRtf.so")); }

    QString dir() const { return tmp_.path(); }
    // An ASSERT inside a void helper returns only from the helper, so the test itself goes on
    // after a failed open.
    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(tmp_.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Gives an empty array when the file does not exist, so a test can check for output without a
    // separate existence check.
    QByteArray read(const QString &name) const
    {
        QFile f(tmp_.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A report on template "t.rtf" writing "wynik.rtf", both in the test's directory.
    std::unique_ptr<TRtfReport> report(const QByteArray &templateText)
    {
        // The template is written before SetTemplateFile, and the directory is set first, because
        // SetTemplateFile looks the file up under the template directory at once. The wrong-call
        // cases show the message it raises when the file is missing.
        write(QStringLiteral("t.rtf"), templateText);
        auto r = std::make_unique<TRtfReport>(QStringLiteral("wynik.rtf"));
        r->SetTemplateDir(dir());
        r->SetTemplateFile(QStringLiteral("t.rtf"));
        r->SetOutputDir(dir());
        return r;
    }

    QTemporaryDir tmp_;
    std::unique_ptr<platform::ui::ScriptedResponder> boxes_;
};

// SetCell takes a row-major index (row = index / ColCount, column = index % ColCount) but stores
// at column * RowCount + row. Example with 12 columns and 3 rows: index 13 is row 1, column 1, so
// it lands in Cells[1*3+1] = Cells[4], and CellCount is 12*3 = 36.
TEST_F(RtfReportTest, CellsAreStoredInColumnOrderAndZeroAmountsLeftEmpty)
{
    auto r = report(kHead + bookmark("a_tabela1") + bookmark("b_tabela2") + "}");
    r->BeginTable(0, QStringLiteral("a_tabela1"), 12, 3);
    for (int c = 0; c < 12; ++c)
        r->SetColumnWidth(c, 5);
    // As the expectations show, a zero amount with no format prefix is stored empty, whether
    // padded with spaces or written with a dot. A zero that has a prefix, as in the next line, is
    // kept with the prefix.
    r->SetCell(0, QString(), QStringLiteral("  0,00  "));
    r->SetCell(1, QStringLiteral("\\qr "), QStringLiteral("0,00"));
    r->SetCell(2, QString(), QStringLiteral("0.00"));
    // Prefix and suffix are copied as RTF control words around the text. The text itself is
    // converted to CP1250 bytes, so the expectation builds the same bytes.
    r->SetCell(3, QStringLiteral("\\b "), QStringLiteral("Nagłówek"), QStringLiteral("\\b0"));
    r->SetCell(13, QStringLiteral("\\ql "), QStringLiteral("t"));
    // The table count is set after each BeginTable and grows from 1 to 2. The check further down
    // that table 0 still holds its cell proves that growing the array keeps earlier tables.
    r->SetTableCount(1);
    r->BeginTable(1, QStringLiteral("b_tabela2"), 1, 2);
    r->SetColumnWidth(0, 9);
    r->SetCell(0, QString(), QStringLiteral("drugi"));
    // Braces in cell text are escaped so they do not open or close RTF groups.
    r->SetCell(1, QString(), QStringLiteral("{x}"));
    r->SetTableCount(2);

    const TRtfDataRec &d = r->Data();
    ASSERT_EQ(d.TableCount, 2);
    const TRtfTableRec &t1 = d.Tables[0];
    EXPECT_EQ(t1.ColCount, 12);
    EXPECT_EQ(t1.RowCount, 3);
    EXPECT_EQ(t1.CellCount, 36);
    EXPECT_STREQ(t1.BookmarkName, "a_tabela1");
    EXPECT_STREQ(t1.Cells[0], "");
    EXPECT_STREQ(t1.Cells[1 * 3], "\\qr 0,00");
    EXPECT_STREQ(t1.Cells[2 * 3], "");
    EXPECT_EQ(std::string(t1.Cells[3 * 3]), "\\b " + platform::text::toCp1250Std(QStringLiteral("Nagłówek")) + "\\b0");
    EXPECT_STREQ(t1.Cells[1 * 3 + 1], "\\ql t") << "row 1, column 1 of 3 rows";
    const TRtfTableRec &t2 = d.Tables[1];
    EXPECT_STREQ(t2.Cells[0], "drugi");
    EXPECT_STREQ(t2.Cells[1], "\\{x\\}");
    EXPECT_EQ(t2.ColWidths[0], 9);
    EXPECT_STREQ(d.Tables[0].Cells[1 * 3 + 1], "\\ql t") << "the first table stays intact";

    // Writes wynik.rtf into the output directory from the template, filling the tables built
    // above.
    r->MakeDocument(false);
    const QByteArray out = read(QStringLiteral("wynik.rtf"));
    EXPECT_TRUE(out.contains("\\qr 0,00")) << out.constData();
    EXPECT_TRUE(out.contains("drugi"));
}

TEST_F(RtfReportTest, BookmarkValuesAreOwnEscapedCopies)
{
    auto r = report(kHead + bookmark("a") + bookmark("b") + "}");
    r->SetBookmarkCount(2);
    {
        QString temporary = QStringLiteral("Kowal{ski}\\ \"Żółć\"");
        r->SetBookmark(0, QStringLiteral("a"), temporary);
        // Overwriting the source string after SetBookmark proves the report keeps its own escaped
        // copy and does not point into the QString.
        temporary.fill(QLatin1Char('#'));
    }
    r->SetBookmark(1, QStringLiteral("b"), QStringLiteral("ul. Długa 1\r\n00-001 Łódź\nЖ"));
    const TRtfDataRec &d = r->Data();
    ASSERT_EQ(d.BookmarkCount, 2);
    EXPECT_EQ(std::string(d.Bookmarks[0].Value),
              "Kowal\\{ski\\}\\\\ \"" + platform::text::toCp1250Std(QStringLiteral("Żółć")) + "\"");
    EXPECT_EQ(std::string(d.Bookmarks[1].Value),
              "ul. D" + platform::text::toCp1250Std(QStringLiteral("ł")) + "uga 1\\line 00-001 "
                  + platform::text::toCp1250Std(QStringLiteral("Łódź")) + "\\line {\\uc1\\u1046?}");
    EXPECT_STREQ(d.Bookmarks[1].Name, "b");
}

// The cases share one report, so their order matters. The out-of-range bookmark uses index 2 after
// a count of 2, which allows only 0 and 1. SetTemplateFile runs before any template directory is
// set, which is why that path is "/t.rtf". The 140-character name exceeds the 127-byte limit both
// as "/" plus the name and as the name plus ".rtf". A count of -1 is rejected, and 0 is not tried
// for content files.
TEST_F(RtfReportTest, WrongCallsRaiseTheirMessages)
{
    write(QStringLiteral("t.rtf"), kHead + "}");
    TRtfReport r(QStringLiteral("wynik.rtf"));
    const QString dlugi(140, QLatin1Char('k'));
    struct Case {
        const char *what;
        std::function<void()> call;
        QString message;
    } cases[] = {
        {"no bookmarks", [&] { r.SetBookmarkCount(0); },
         QStringLiteral("Liczba zakładek musi być wieksz od zera!")},
        {"bookmark past the count",
         [&] {
             r.SetBookmarkCount(2);
             r.SetBookmark(2, QStringLiteral("bkmk99"), QStringLiteral("x"));
         },
         QStringLiteral("Zakładka [bkmk99] poza zakresem. Podano błędną liczbę zakładek!")},
        {"no content files", [&] { r.SetContentFileCount(-1); },
         QStringLiteral("Liczba plików z treścią być wieksz od zera!")},
        {"content file without directory",
         [&] {
             r.SetContentFileCount(1);
             r.SetContentFile(0, QString(), QStringLiteral("1.rtf"));
         },
         QStringLiteral("Ustaw plik szablonu i jego katalog!")},
        {"template before its directory", [&] { r.SetTemplateFile(QStringLiteral("t.rtf")); },
         QStringLiteral("Nie znaleziono pliku szablonu: /t.rtf")},
        {"missing template",
         [&] {
             r.SetTemplateDir(dir());
             r.SetTemplateFile(QStringLiteral("brak.rtf"));
         },
         QStringLiteral("Nie znaleziono pliku szablonu: %1/brak.rtf").arg(dir())},
        {"directory over 127 bytes", [&] { r.SetOutputDir(QLatin1Char('/') + dlugi); },
         QStringLiteral("Ścieżka /%1 jest za długa.").arg(dlugi)},
        {"name over 127 bytes", [&] { TRtfReport t(dlugi + QStringLiteral(".rtf")); },
         QStringLiteral("Ścieżka %1.rtf jest za długa.").arg(dlugi)},
        {"opening a missing file", [&] { r.OpenDocument(dir() + QStringLiteral("/brak.rtf")); },
         QStringLiteral("Nie znaleziono pliku %1/brak.rtf").arg(dir())},
    };
    // messageOf runs the call and returns the text of the message it raised, so each case compares
    // its exact wording.
    for (const Case &c : cases)
        EXPECT_EQ(messageOf(c.call), c.message) << c.what;
}

TEST_F(RtfReportTest, ExistingOutputIsReplacedAndLibraryErrorsRaise)
{
    write(QStringLiteral("wynik.rtf"), "stary");
    {
        // The inner scope destroys the first report before its output is read. This lets the name
        // r be reused for the second report below.
        auto r = report(kHead + bookmark("a") + "}");
        r->SetBookmarkCount(1);
        r->SetBookmark(0, QStringLiteral("a"), QStringLiteral("nowy"));
        r->MakeDocument(false);
    }
    EXPECT_TRUE(read(QStringLiteral("wynik.rtf")).contains("nowy"));

    // A template with an unbalanced group: the old output is gone, no new one.
    auto r = report(kHead + bookmark("a") + "{{");
    r->SetBookmarkCount(1);
    r->SetBookmark(0, QStringLiteral("a"), QStringLiteral("x"));
    // The message carries the library's error code, which here is kxRtfTemplateMalformed. The
    // output file from the first report has already been removed when the library fails, so
    // nothing is left behind.
    EXPECT_EQ(messageOf([&] { r->MakeDocument(false); }),
              QStringLiteral("Biblioteka RTF nie utworzyła dokumentu %1/wynik.rtf (kod %2).")
                  .arg(dir())
                  .arg(int(kxRtfTemplateMalformed)));
    EXPECT_FALSE(QFileInfo::exists(dir() + QStringLiteral("/wynik.rtf")));
}

TEST_F(RtfReportTest, MissingLibraryRaisesOnCreation)
{
    TRtfReport::SetLibraryName(QStringLiteral("libBrakRtf.so"));
    // The library is looked up in the directory of the running executable, and the constructor
    // loads it, so creating the report is enough to raise the message.
    const QString path = QFileInfo(platform::os::executablePath()).absolutePath() + QStringLiteral("/libBrakRtf.so");
    EXPECT_EQ(messageOf([] { TRtfReport r(QStringLiteral("x.rtf")); }),
              QStringLiteral("Błąd ładowania biblioteki %1").arg(path));
}

TEST_F(RtfReportTest, EscapedNamesReadBackThroughLibreOffice)
{
    // LibreOffice is optional here. Without soffice on PATH the test is skipped instead of
    // failing.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "soffice is not installed";
    const QString name = QStringLiteral("Kowal{ski}\\ \"Żółć\"");
    auto r = report(kHead + "Nazwa: " + bookmark("nazwa") + "\\par Adres: " + bookmark("adres")
                    + "\\par " + bookmark("t_tabela") + "\\pard\\par Koniec}");
    r->SetBookmarkCount(2);
    r->SetBookmark(0, QStringLiteral("nazwa"), name);
    r->SetBookmark(1, QStringLiteral("adres"), QStringLiteral("ul. Ёлка 1"));
    r->BeginTable(0, QStringLiteral("t_tabela"), 2, 1);
    r->SetColumnWidth(0, 20);
    r->SetColumnWidth(1, 20);
    r->SetCell(0, QStringLiteral("\\ql "), name);
    r->SetCell(1, QStringLiteral("\\qr "), QStringLiteral("1 234,50"));
    r->SetTableCount(1);
    r->MakeDocument(false);

    // A separate LibreOffice profile inside the temporary directory, given as a file URL, so the
    // conversion does not use the user's own profile and is removed with the directory.
    const QString profile = QStringLiteral("file://") + dir() + QStringLiteral("/profil");
    // Converts wynik.rtf to UTF-8 text in dir/txt, waiting at most 180000 ms (three minutes). Exit
    // code 0 is required before the text is read.
    const int rc = platform::os::runAndWait(
        soffice,
        {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
         QStringLiteral("--convert-to"), QStringLiteral("txt:Text (encoded):UTF8"),
         QStringLiteral("--outdir"), dir() + QStringLiteral("/txt"), dir() + QStringLiteral("/wynik.rtf")},
        180000);
    ASSERT_EQ(rc, 0);
    const QString text = QString::fromUtf8(read(QStringLiteral("txt/wynik.txt")));
    EXPECT_TRUE(text.contains(QStringLiteral("Nazwa: ") + name)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Adres: ul. Ёлка 1"))) << text.toStdString();
    EXPECT_EQ(text.count(name), 2) << "the name in the table reads the same" << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1 234,50")));
    EXPECT_TRUE(text.contains(QStringLiteral("Koniec")));
}

// The shipped templates carry exactly the bookmarks the generator fills, and
// each one makes a document with all of them set.
TEST_F(RtfReportTest, ShippedTemplatesCarryTheGeneratorsBookmarks)
{
    // Bookmarks filled with text in every shipped template. Single-parcel templates add
    // jednaDzialka. Instalment templates add raty plus bkmk50_content, and multi-parcel templates
    // carry the table bookmark bkmk10_tabela_dzialki.
    const QStringList wspolne = {
        "bkmk01_data", "bkmk15_sbrutto", "bkmk16_brutto_slownie", "bkmk20_osoba_nazwa",
        "bkmk21_osoba_adres", "bkmk32_miasto", "bkmk33_nazwa_urzedu", "bkmk34_kod_pocztowy",
        "bkmk32_miasto1", "bkmk35_ulica", "bkmk36_wojewodztwo", "bkmk37_nazwa_banku",
        "bkmk38_nr_konta", "bkmk39_osoba_naliczajaca_oplate", "bkmk40_rok_oplaty",
        "bkmk41_rok_oplaty", "bkmk42_operat_do_wgladu", "bkmk43_adres_kolegium_odwolawczego",
        "bkmk44_nazwa_wydzialu_finansow", "bkmk45_rok_oplaty", "bkmk46_wnioski_bonifikata",
        "bkmk47_Odwolanie_oplaty_TZ_do", "bkmk51_sygnatura_doc", "bkmk52_adres_ulica",
        "bkmk53_adres_poczta", "bkmk54_oplata_dotychczasowa", "bkmk55_data_akt_oplaty"};
    const QStringList jednaDzialka = {
        "bkmk00_je", "bkmk02_obreb", "bkmk03_dzialka", "bkmk04_pow", "bkmk05_adres_dz",
        "bkmk06_IDdz", "bkmk07_udzial", "bkmk08_znizka", "bkmk09_procentVAT", "bkmk10_stawka",
        "bkmk11_wartosc_dz", "bkmk12_netto", "bkmk13_brutto", "bkmk14_kwotaVAT",
        "bkmk17_wszystkie_brutto", "bkmk18_wszystkie_brutto_slownie", "bkmk22_suma_wartosc_slownie",
        "bkmk23_suma_wartosc", "bkmk24_sSumaPow", "bkmk30_wartosc_udzialu", "bkmk31_arkusz"};
    const QStringList raty = {"bkmk43_stara_oplata", "bkmk44_rok1", "bkmk45_rok2", "bkmk46_rok3",
                              "bkmk47_rata1", "bkmk48_rata2", "bkmk49_rata3"};
    const QString szablony = QStringLiteral(ROLVANA_SOURCE_DIR "/fees/documents/szablony");
    // The content file is copied under the name the report is given. The library deletes that copy
    // after inserting it, so each instalment case copies it again at its end.
    QFile::copy(szablony + QStringLiteral("/uzasadnienie.rtf"), dir() + QStringLiteral("/17.rtf"));
    struct Case {
        const char *plik;
        bool wiele;
        bool zRatami;
    } cases[] = {{"1nowy.rtf", false, false}, {"1raty.rtf", false, true},
                 {"2nowy.rtf", true, false}, {"2raty.rtf", true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.plik);
        QStringList tekstowe = c.wiele ? wspolne : wspolne + jednaDzialka;
        if (c.zRatami)
            tekstowe += raty;
        QFile f(szablony + QLatin1Char('/') + QLatin1String(c.plik));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Read as Latin-1 so every byte maps to one character; the bookmark names matched below
        // are ASCII.
        const QString tresc = QString::fromLatin1(f.readAll());
        QStringList znalezione;
        static const QRegularExpression start(QStringLiteral("\\\\bkmkstart ([A-Za-z0-9_]+)"));
        for (auto m = start.globalMatch(tresc); m.hasNext();)
            znalezione << m.next().captured(1);
        QStringList oczekiwane = tekstowe;
        if (c.wiele)
            oczekiwane << QStringLiteral("bkmk10_tabela_dzialki");
        if (c.zRatami)
            oczekiwane << QStringLiteral("bkmk50_content");
        // Both lists are sorted so the comparison ignores template order. A duplicated or missing
        // bookmark still fails.
        znalezione.sort();
        oczekiwane.sort();
        EXPECT_EQ(znalezione, oczekiwane);
        // The date of the fee's last update is this parcel's: it stands with
        // the parcel's fee (one parcel) or right after the parcels' table,
        // apart from the totals over all the person's holdings.
        const QStringList akapity = tresc.split(QRegularExpression(QStringLiteral("\\\\par(?![a-z])")));
        // Index of the first paragraph holding the bookmark's start, or -1 when none does.
        const auto akapit = [&](const char *zakladka) {
            for (int i = 0; i < akapity.size(); ++i)
                if (akapity[i].contains(QStringLiteral("bkmkstart ") + QLatin1String(zakladka)))
                    return i;
            return -1;
        };
        const int data = akapit("bkmk55_data_akt_oplaty");
        if (c.wiele)
            EXPECT_EQ(data, akapit("bkmk10_tabela_dzialki") + 1);
        else
            EXPECT_EQ(data, akapit("bkmk13_brutto"));
        for (const char *suma : {"bkmk54_oplata_dotychczasowa", "bkmk15_sbrutto", "bkmk17_wszystkie_brutto"})
            EXPECT_NE(data, akapit(suma)) << suma;

        TRtfReport r(QStringLiteral("wynik.rtf"));
        r.SetTemplateDir(szablony);
        r.SetTemplateFile(QLatin1String(c.plik));
        r.SetOutputDir(dir());
        // One slot per text bookmark, plus one for bkmk50_content. That bookmark gets empty text,
        // and its content comes from the file 17.rtf.
        r.SetBookmarkCount(int(tekstowe.size()) + (c.zRatami ? 1 : 0));
        for (int i = 0; i < tekstowe.size(); ++i)
            r.SetBookmark(i, tekstowe[i], QStringLiteral("W%1").arg(i));
        if (c.zRatami) {
            r.SetBookmark(int(tekstowe.size()), QStringLiteral("bkmk50_content"), QString());
            r.SetContentFileCount(1);
            r.SetContentFile(0, dir(), QStringLiteral("17.rtf"));
        }
        if (c.wiele) {
            // 12 columns and 2 rows: index k is row 0, a bold header N0..N11, and 12+k is row 1,
            // the cells C0..C11.
            r.BeginTable(0, QStringLiteral("bkmk10_tabela_dzialki"), 12, 2);
            for (int k = 0; k < 12; ++k) {
                r.SetColumnWidth(k, 8);
                r.SetCell(k, QStringLiteral("\\b "), QStringLiteral("N%1").arg(k), QStringLiteral("\\b0"));
                r.SetCell(12 + k, QStringLiteral("\\ql "), QStringLiteral("C%1").arg(k));
            }
            r.SetTableCount(1);
        }
        r.MakeDocument(false);
        const QByteArray out = read(QStringLiteral("wynik.rtf"));
        EXPECT_TRUE(out.contains("W0") && out.contains(QStringLiteral("W%1").arg(tekstowe.size() - 1).toLatin1()));
        EXPECT_FALSE(out.contains("Brak danych"));
        if (c.wiele) {
            EXPECT_TRUE(out.contains("C11"));
        }
        if (c.zRatami) {
            // Checks that text from the inserted content file appears in the output.
            EXPECT_TRUE(out.contains("operatu szacunkowego"));
            EXPECT_FALSE(QFileInfo::exists(dir() + QStringLiteral("/17.rtf"))) << "the library deletes the copy";
            QFile::copy(szablony + QStringLiteral("/uzasadnienie.rtf"), dir() + QStringLiteral("/17.rtf"));
        }
    }
}

} // namespace
