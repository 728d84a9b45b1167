// The office and fee-document settings in KXVVelta.ini of the working
// directory: the IBAN check, the fee-year rules, the save/load round trip
// (multi-line values included) and, against the real server, the default fee
// year and the current document number.
#include "app/Globals.h"
#include "app/Settings.h"
#include "app/GlobalProcedures.h"
#include "app/dmRolvana.h"
#include "platform/db/Connection.h"
#include "platform/os/IniFile.h"
#include "tests/app/AppDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include "tests/support/TestText.h"

using platform::os::IniFile;

namespace {

using testsupport::messageOf;

TEST(SprawdzNrKontaTest, IbanCheck)
{
    // Spaces and dashes inside the account are ignored and the country letters may be lowercase.
    struct Case {
        const char *account;
        bool valid;
    } cases[] = {
        {"PL61109010140000071219812874", true},
        {"PL61 1090 1014 0000 0712 1981 2874", true},
        {"pl61-1090-1014-0000-0712-1981-2874", true},
        {"GB82 WEST 1234 5698 7654 32", true}, // letters inside the account too
        {"PL61109010140000071219812875", false},
        {"61109010140000071219812874", false}, // without the country letters
        {"", false},
        {" - / -", false},
        // Texts whose remainder is 1 but which have no IBAN shape.
        {"1", false},
        {"98", false},
        {"PL10 1090 1014 0000 0712 1981 28", false},     // too short for PL
        {"PL78 1090 1014 0000 0712 1981 2874 00", false}, // too long for PL
        {"PL18 1090 1014 0000 0712 1981 28AB", false},   // an NRB is digits only
        {"XX50 1090 1014 0000 0712 1981 2874", false},   // no such country
        {"DE89 3704 0044 0532 0130 00", true},
    };
    for (const Case &c : cases) {
        // SCOPED_TRACE names the account in any failure message of this iteration.
        SCOPED_TRACE(c.account);
        EXPECT_EQ(TSettings::SprawdzNrKonta(QString::fromUtf8(c.account)), c.valid);
    }
}

// Every test works in a working directory of its own.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The previous working directory is saved and restored in TearDown, so other tests see it
        // unchanged.
        savedDir = KatalogRoboczy;
        KatalogRoboczy = dir.path();
    }
    void TearDown() override { KatalogRoboczy = savedDir; }
    QString iniPath() const { return QDir(dir.path()).filePath("KXVVelta.ini"); }
    // Writes raw bytes, so tests control encoding and line endings exactly; the file is closed
    // when f goes out of scope.
    void writeIni(const QByteArray &content) const
    {
        QFile f(iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    QTemporaryDir dir;
    QString savedDir;
};

TEST_F(SettingsFileTest, FileIsKXVVeltaIniOfTheWorkingDirectory)
{
    EXPECT_EQ(TSettings().FileName(), iniPath());
    KatalogRoboczy.clear();
    // With KatalogRoboczy empty, the file is looked up in the process's current directory.
    EXPECT_EQ(TSettings().FileName(), QDir::current().absoluteFilePath("KXVVelta.ini"));
}

TEST_F(SettingsFileTest, FeeYearSetterRules)
{
    struct Case {
        const char *value;
        const char *stored;  // the year afterwards
        const char *message; // nullptr: accepted
    } cases[] = {
        {"999", "2030", "Rok nie może być mniejszy niż 2000!"},
        {"1999", "2030", "Rok nie może być mniejszy niż 2000!"},
        {"", "2030", "Rok opłaty nie może być pusty!"},
        {"20x6", "2030", "Rok opłaty musi być liczbą!"},
        {"02026", "2026", nullptr},
        {"2000", "2000", nullptr},
        {"10000", "10000", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        TSettings s;
        s.setRokOplaty("2030");
        if (c.message) {
            EXPECT_EQ(messageOf([&] { s.setRokOplaty(QString::fromUtf8(c.value)); }),
                      QString::fromUtf8(c.message));
        } else {
            s.setRokOplaty(QString::fromUtf8(c.value));
        }
        EXPECT_EQ(s.RokOplaty(), QString::fromUtf8(c.stored));
    }
}

TEST_F(SettingsFileTest, FeeYearGetterNamesTheFile)
{
    // Loading takes the non-numeric year as it stands; only the getter checks it and reports key,
    // section and file.
    writeIni("[Konfiguracja_Velta]\nRok_oplaty=dwa tysiące\n");
    TSettings s;
    s.LoadSettings(); // a non-empty year is taken as it stands
    EXPECT_EQ(messageOf([&] { s.RokOplaty(); }),
              "Niepoprawne dane w kluczu Rok_oplaty w sekcji [Konfiguracja_Velta] w pliku "
                  + iniPath());
    // A TSettings that never loaded has no year at all, which gives the other message.
    EXPECT_EQ(messageOf([&] { TSettings().RokOplaty(); }),
              "Wartość Rok_oplaty w sekcji [Konfiguracja_Velta] w pliku " + iniPath()
                  + " nie istnieje lub jest pusta!");
}

TEST_F(SettingsFileTest, SaveAndLoadKeepEveryValue)
{
    // The value mixes CRLF, LF, an empty line, a backslash and a leading space, all of which must
    // come back unchanged.
    const QString appeal =
        QStringLiteral("Samorządowe Kolegium Odwoławcze\r\nul. Długa 1\\2\n\n 31-000 Kraków");
    TSettings out;
    out.setNazwaUrzedu("Urząd Miasta \"Zielona\"");
    out.setMiasto("Zielona");
    out.setKodP("00-950");
    out.setUlica("Rynek 1");
    out.setWojewodztwo("lubuskie");
    out.setTelefon("68 123 45 67");
    out.setNazwaBanku("Bank Spółdzielczy");
    out.setNrKonta("PL61 1090 1014 0000 0712 1981 2874");
    out.setNazwaStarosty("Burmistrz");
    out.setRokOplaty("2027");
    out.setOperatDoWgladuPodAdresem("pok. 12");
    out.setAdresKolegiumOdwolawczego("SKO\nw Zielonej");
    out.setNazwaWydzialuFinansow("Wydział Finansów");
    out.setKasaUrzedu("Kasa, parter");
    // A single-line value that itself begins with "{wiersze}" must be read back literally, not
    // taken for an encoded multi-line one.
    out.setWnioskiBonifikata("{wiersze} dosłownie");
    out.setOdwolanieOplatyTz(appeal);
    out.setIntegracjaVarsa(true);
    out.setSzablon("C:\\nowe\\szablon.rtf");
    out.setUzasadnienie("\\\\serwer\\r\\uzasadnienie.rtf");
    out.setKatalog("/home/urzad/dokumenty");
    out.SaveSettings();

    TSettings in;
    in.LoadSettings();
    for (const char *name : {"NazwaUrzedu",
                             "Miasto",
                             "KodP",
                             "Ulica",
                             "Wojewodztwo",
                             "Telefon",
                             "NazwaBanku",
                             "NrKonta",
                             "NazwaStarosty",
                             "RokOplaty",
                             "OperatDoWgladuPodAdresem",
                             "AdresKolegiumOdwolawczego",
                             "NazwaWydzialuFinansow",
                             "KasaUrzedu",
                             "WnioskiBonifikata",
                             "OdwolanieOplatyTz",
                             "IntegracjaVarsa",
                             "Szablon",
                             "Uzasadnienie",
                             "Katalog"}) {
        SCOPED_TRACE(name);
        // The values are compared through QObject::property by name, so each listed name must be a
        // property of TSettings.
        EXPECT_EQ(in.property(name), out.property(name));
    }
    EXPECT_EQ(in.OdwolanieOplatyTz(), appeal);

    // One line per key, in the fixed order; the switch in [Dll].
    const IniFile ini(iniPath());
    // IntegracjaVarsa has no key in this section; Formula is written even though this test never
    // set it.
    EXPECT_EQ(ini.readSection("Konfiguracja_Velta"), QStringList({"Nazwa_Urzedu",
                                                                  "Miasto",
                                                                  "Kod_pocztowy",
                                                                  "Ulica",
                                                                  "Wojewodztwo",
                                                                  "Telefon",
                                                                  "Nazwa_banku",
                                                                  "Numer_konta",
                                                                  "Osoba_naliczajaca_oplate",
                                                                  "Rok_oplaty",
                                                                  "Operat_do_wgladu",
                                                                  "Adres_kolegium_odwolawczego",
                                                                  "Nazwa_wydzialu_finansow",
                                                                  "Kasa_urzedu",
                                                                  "Wnioski_bonifikata",
                                                                  "Odwolanie_oplaty_TZ_do",
                                                                  "Szablon",
                                                                  "Uzasadnienie",
                                                                  "Katalog",
                                                                  "Formula"}));
    // The boolean switch is stored as "1".
    EXPECT_EQ(ini.readString("DLL", "Integracja"), "1");
    EXPECT_EQ(ini.readString("Konfiguracja_Velta", "Szablon"), "C:\\nowe\\szablon.rtf")
        << "single-line values are stored as they stand";
    // A multi-line value is stored on one line behind "{wiersze}", with CR and LF written as \r
    // and \n and each backslash doubled, so "1\2" becomes "1\\2".
    EXPECT_EQ(ini.readString("Konfiguracja_Velta", "Odwolanie_oplaty_TZ_do"),
              "{wiersze}Samorządowe Kolegium Odwoławcze\\r\\nul. Długa 1\\\\2\\n\\n 31-000 Kraków");
}

TEST_F(SettingsFileTest, OldSingleLineFileReadsUnchanged)
{
    // An older file: Windows-1250 bytes, CRLF line ends, a year with a leading space and zero, and
    // a "\n" in a line without "{wiersze}", which stays two literal characters.
    writeIni("[Konfiguracja_Velta]\r\n"
             "Nazwa_Urzedu=Urz\xb9"
             "d Gminy\r\n" // Windows-1250, as older installations wrote
             "Rok_oplaty= 02026\r\n"
             "Katalog=C:\\nowe\\dokumenty\r\n"
             "Odwolanie_oplaty_TZ_do=SKO w Krakowie\\nul. Basztowa 22\r\n"
             "Formula=#N/#R\r\n"
             "[DLL]\r\n"
             "Integracja=1\r\n");
    TSettings s;
    s.LoadSettings();
    EXPECT_EQ(s.NazwaUrzedu(), "Urząd Gminy");
    EXPECT_EQ(s.RokOplaty(), "2026");
    EXPECT_EQ(s.Katalog(), "C:\\nowe\\dokumenty");
    EXPECT_EQ(s.OdwolanieOplatyTz(), "SKO w Krakowie\\nul. Basztowa 22");
    EXPECT_EQ(s.FormulaDocNo(), "#N/#R");
    EXPECT_TRUE(s.IntegracjaVarsa());
    // A key missing from the file reads as an empty text.
    EXPECT_EQ(s.Miasto(), "");

    // The same object loads a second file, so the switch must be read anew and not kept from the
    // first load.
    writeIni("[Konfiguracja_Velta]\nRok_oplaty=2026\n[Dll]\nIntegracja=tak\n");
    s.LoadSettings();
    EXPECT_FALSE(s.IntegracjaVarsa()) << "a non-numeric switch is off";
}

TEST_F(SettingsFileTest, OverlongFormulaIsRefusedAndTheOldOneStays)
{
    TSettings s;
    writeIni("[Konfiguracja_Velta]\nRok_oplaty=2026\nFormula=#n/#r\n");
    s.LoadSettings();
    // A formula of 256 characters throws out_of_range and the previously loaded formula is kept.
    EXPECT_THROW(s.setFormulaDocNo(QString(256, u'x')), std::out_of_range);
    EXPECT_EQ(s.FormulaDocNo(), "#n/#r");
}

// ---- Against the server ----------------------------------------------------

const QString kDb = QStringLiteral("t_app_settings");

// The server tests use database kDb together with the temporary working directory of
// SettingsFileTest.
class SettingsDbTest : public testsupport::AppDatabaseSuite<SettingsDbTest, SettingsFileTest> {
public:
    static QString databaseName() { return kDb; }
};

TEST_F(SettingsDbTest, MissingOrEmptyFeeYearBecomesNextServerYearInTheFileAtOnce)
{
    // The expected year is one past the year of the server's own date, not the local clock's.
    const QString next = QString::number(DataSerwera().date().year() + 1);
    // A missing key and an empty key both get the year written into the file during LoadSettings,
    // while other keys such as Miasto are kept.
    for (const QByteArray &content :
         {QByteArray("[Konfiguracja_Velta]\nMiasto=Zielona\n"),
          QByteArray("[Konfiguracja_Velta]\nRok_oplaty=\nMiasto=Zielona\n")}) {
        SCOPED_TRACE(content.toStdString());
        writeIni(content);
        TSettings s;
        s.LoadSettings();
        EXPECT_EQ(s.RokOplaty(), next);
        EXPECT_EQ(IniFile(iniPath()).readString("Konfiguracja_Velta", "Rok_oplaty"), next);
        EXPECT_EQ(IniFile(iniPath()).readString("Konfiguracja_Velta", "Miasto"), "Zielona");
    }
}

TEST_F(SettingsDbTest, ServerDateErrorReachesTheCallerAndLeavesTheFile)
{
    const QByteArray content("[Konfiguracja_Velta]\nMiasto=Zielona\n");
    writeIni(content);
    // With the program's connection closed, reading the server date fails; the error reaches the
    // caller and the file keeps its exact bytes.
    dm->ADO->close();
    TSettings s;
    EXPECT_EQ(messageOf([&] { s.LoadSettings(); }), "Błąd pobierania daty i czasu z serwera SQL!");
    QFile f(iniPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), content);
}

TEST_F(SettingsDbTest, CurrentDocumentNumberOnTheServer)
{
    TSettings s;
    s.SetCurrentDocNo("42");
    EXPECT_EQ(s.GetCurrentDocNo(), "42");
    // "0" lies outside 1 to 9999, so it is refused and the number stored on the server stays "42".
    EXPECT_EQ(messageOf([&] { s.SetCurrentDocNo("0"); }),
              "Bierzący numer dokumentu musi być z zakresu <1,9999>!");
    EXPECT_EQ(s.GetCurrentDocNo(), "42");
    // A formula of up to 255 characters using the # fields is accepted and read back as given.
    s.setFormulaDocNo("KM.#t/#N/#R");
    EXPECT_EQ(s.FormulaDocNo(), "KM.#t/#N/#R");
}

} // namespace
