// The selection of the fee-document generator, reached as the clerk reaches
// it from the main menu: kinds, the filter pass with its holders and
// addresses, the settings it starts from, the persons marked for a run, and
// the cleanup.
#include "fees/documents/fmGener_dokument_oplaty.h"

#include "app/fmMenuG.h"
#include "app/Globals.h"
#include "app/Settings.h"
#include "app/SygnaturaDok.h"
#include "fees/documents/RtfReport.h"
#include "fees/ModulOplat.h"
#include "parcels/filter/fmFILTR_dzialka.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/support/GridMarks.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WhenModal.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace ui = platform::ui;

namespace {

// The suite uses its own database, and `prepareDatabase` supplies every row the filters below
// select by parcel code.
class GenerDokumentOplatyTest : public testsupport::AppDatabaseSuite<GenerDokumentOplatyTest> {
public:
    static QString databaseName() { return QStringLiteral("rv_fees_gener_dokument_oplaty"); }
    static bool usesDMsp() { return true; }

    static void prepareDatabase()
    {
        // The rows fall into groups. Parcels 9101–9103 serve the filter pass. Parcels 9111–9116
        // serve the run through the window, parcels 9201–9205 the runs over marked persons, and
        // 9301–9360 the sixty lease-only holders. Kinds 9001 and 9002 spell "wieczyst" in
        // different letter cases, and 9003 lacks it. Person 990002 holds parcel 9102 with `oplaty`
        // 0. Group 990010 joins 990001 and 990002 as one holder with `rodzaj_osoby` 2. The
        // lease-only holders have `cykl` 0.
        sql(QStringLiteral(R"SQL(
insert into M_SLOWNIK (kod, typ, opis) values
  (9001, 6, 'Użytkowanie Wieczyste'), (9002, 6, 'wieczyste użytkowanie gruntu'), (9003, 6, 'własność'),
  (9011, 16, 'Nowak'), (9012, 17, 'Anna'), (9013, 17, 'Jan');
insert into M_JE (kod, teryt, nazwa) values (901, '1412011', 'Zielonka');
insert into M_OBREBY (kod, kje, wyr, numer, nazwa) values (901, 901, 'M', '0003', 'Centrum');
insert into M_DZIALKA (kod, ko, n1, numer, kn, pow, dokl) values
  (9101, 901, 1, '1', 0, 0.1, 2), (9102, 901, 2, '2', 0, 0.1, 2), (9103, 901, 3, '3', 0, 0.1, 2);
insert into M_miasto (kod, nazwa) values (901, 'Zielonka');
insert into M_ULICA (kod, km, nazwa, przed) values (901, 901, 'Lipowa', 'ul.');
insert into M_ADRES (kod, ku, nrd, kod_p) values (901, 901, '1', '05-220'), (902, 901, '2', '05-220');
insert into M_OSF (kod, kn, ki1, ka, nrm) values (990001, 9011, 9012, 901, '4'), (990002, 9011, 9013, 902, '5');
insert into M_GRUPA (kgr, osoba, rodzaj_osoby) values (990010, 990001, 0), (990010, 990002, 0);
insert into M_PODMIOT (obiekt, rodzaj_obiekt, osoba, rodzaj_osoby, kch, ul, um, oplaty, cykl, okres) values
  (9101, 1, 990001, 0, 9001, 1, 1, 1, 1, 0),
  (9102, 1, 990002, 0, 9002, 1, 1, 0, 1, 0),
  (9103, 1, 990010, 2, 9002, 1, 1, 1, 1, 0);
-- For the run: an exempt holder, a fixed fee, a person with a fixed and a
-- computed fee, and one at 8 % VAT. (A rate nothing can read stops the whole
-- run at the server: the letters' own tests show it.)
insert into M_SLOWNIK (kod, typ, opis, procent) values
  (9021, 21, '1 %', '1'), (9022, 21, '3 %', '3'), (9023, 22, 'VAT 23 %', '23'), (9024, 22, 'zwolnione', 'zw'),
  (9025, 22, 'VAT 8 %', '8'),
  (9031, 16, 'Zwolniony', null), (9032, 16, 'Stały', null), (9033, 16, 'Dwudziałkowy', null),
  (9034, 16, 'Błędny', null);
insert into M_DZIALKA (kod, ko, n1, numer, kn, pow, dokl, wartosc) values
  (9111, 901, 11, '11', 0, 0.1, 2, 50000), (9112, 901, 12, '12', 0, 0.1, 2, 500),
  (9113, 901, 13, '13', 0, 0.1, 2, 500), (9114, 901, 14, '14', 0, 0.1, 2, 900),
  (9115, 901, 15, '15', 0, 0.1, 2, 1000);
-- "Stały" has no address at all.
insert into M_OSF (kod, kn, ki1, ka) values (990021, 9031, 9012, 901), (990022, 9032, 9012, 0),
  (990023, 9033, 9012, 901), (990024, 9034, 9012, 901);
insert into M_PODMIOT (obiekt, rodzaj_obiekt, osoba, rodzaj_osoby, kch, ul, um, oplaty, cykl, okres,
                       stawka, vat, wyliczana, oplata) values
  (9111, 1, 990021, 0, 9001, 1, 1, 1, 1, 0, 9021, 9024, 1, 1000),
  (9112, 1, 990022, 0, 9001, 1, 1, 1, 1, 0, 9022, 9023, 0, 120.50),
  (9113, 1, 990023, 0, 9001, 1, 1, 1, 1, 0, 9022, 9023, 0, 120.50),
  (9114, 1, 990023, 0, 9001, 1, 1, 1, 1, 0, 9021, 9023, 1, 100),
  (9115, 1, 990024, 0, 9001, 1, 1, 1, 1, 0, 9021, 9025, 1, 10);
-- A holder who pays no yearly fee there: only a lease, not a recurring fee.
insert into M_SLOWNIK (kod, typ, opis) values (9035, 16, 'Dzierżawca');
insert into M_DZIALKA (kod, ko, n1, numer, kn, pow, dokl, wartosc) values (9116, 901, 16, '16', 0, 0.1, 2, 1000);
insert into M_OSF (kod, kn, ki1, ka) values (990025, 9035, 9012, 901);
insert into M_PODMIOT (obiekt, rodzaj_obiekt, osoba, rodzaj_osoby, kch, ul, um, oplaty, cykl, okres,
                       stawka, vat, wyliczana, oplata) values
  (9116, 1, 990025, 0, 9001, 1, 1, 1, 0, 0, 9021, null, 0, 0);
-- Five fee-paying holders of a parcel each, for the runs over marked persons.
insert into M_SLOWNIK (kod, typ, opis, procent) values
  (9041, 16, 'Adamski', null), (9042, 16, 'Borek', null), (9043, 16, 'Cichy', null),
  (9044, 16, 'Dudek', null), (9045, 16, 'Ebert', null), (9047, 21, '1 %', '1');
insert into M_DZIALKA (kod, ko, n1, numer, kn, pow, dokl, wartosc)
  select 9200 + i, 901, 20 + i, (20 + i)::text, 0, 0.1, 2, 1000 from generate_series(1, 5) i;
insert into M_OSF (kod, kn, ki1, ka) select 990100 + i, 9040 + i, 9013, 901 from generate_series(1, 5) i;
insert into M_PODMIOT (obiekt, rodzaj_obiekt, osoba, rodzaj_osoby, kch, ul, um, oplaty, cykl, okres,
                       stawka, wyliczana, teczka)
  select 9200 + i, 1, 990100 + i, 0, 9001, 1, 1, 1, 1, 0, 9047, 1, 'T/' || i from generate_series(1, 5) i;
-- Sixty holders who pay by a lease alone: each is left without a document.
insert into M_DZIALKA (kod, ko, n1, numer, kn, pow, dokl, wartosc)
  select 9300 + i, 901, 100 + i, (100 + i)::text, 0, 0.1, 2, 1000 from generate_series(1, 60) i;
insert into M_OSF (kod, kn, ki1, ka) select 990200 + i, 9035, 9012, 901 from generate_series(1, 60) i;
insert into M_PODMIOT (obiekt, rodzaj_obiekt, osoba, rodzaj_osoby, kch, ul, um, oplaty, cykl, okres,
                       stawka, vat, wyliczana, oplata)
  select 9300 + i, 1, 990200 + i, 0, 9001, 1, 1, 1, 0, 0, 9021, null, 0, 0 from generate_series(1, 60) i;
)SQL"));
    }

protected:
    void SetUp() override
    {
        AppDatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        // The working directory is swapped for a temporary one. `zapamietany` keeps the old value,
        // and `TearDown` puts it back.
        zapamietany = KatalogRoboczy;
        KatalogRoboczy = robocze.path();
        TSettings s;
        // The fee year is set, and "BRAK" is stored as the catalogue, before any window reads the
        // settings. The first test checks that "BRAK" shows as an empty target field.
        s.setRokOplaty(QStringLiteral("2027"));
        s.setKatalog(QStringLiteral("BRAK"));
        s.SaveSettings();
        // There are no scripted answers, so every message box gets `mrYes` and is recorded in
        // `shown()`.
        boxes = std::make_unique<platform::ui::ScriptedResponder>(std::vector<int>{}, platform::ui::mrYes);
    }
    void TearDown() override
    {
        // The responder is released before the base teardown, so no box shown during teardown is
        // answered by a test's responder.
        boxes.reset();
        KatalogRoboczy = zapamietany;
        AppDatabaseSuite::TearDown();
    }
    // `warunek` is appended as raw SQL after "and". Passing "true" counts every row of the key.
    static int wiersze(int kop, const QString &warunek)
    {
        platform::db::Query q(dmRolvana->ADO);
        q.setSql(QStringLiteral("select count(*) as n from T_WYBOR where kop = :kop and ") + warunek);
        q.setParam(QStringLiteral("kop"), kop);
        q.open();
        return q.value(QStringLiteral("n")).toInt();
    }

    // Opens the generator from the main menu, as the clerk does.
    static void menuAkcja()
    {
        TfmMenuG menu;
        // The menu is activated before the action is looked up by name. The ASSERT ends only this
        // helper, and the caller checks `byl` afterwards.
        menu.FormActivate();
        QAction *akcja = menu.Akcja(QStringLiteral("Action44"));
        ASSERT_NE(akcja, nullptr);
        akcja->trigger();
    }

    QTemporaryDir robocze;
    QString zapamietany;
    std::unique_ptr<platform::ui::ScriptedResponder> boxes;
};

TEST_F(GenerDokumentOplatyTest, KindsFilterPassAddressesAndCleanup)
{
    ZarejestrujModulOplat();
    // The printing right alone is expected to enable the generator's action.
    Uprawnienia = PRAWO_WYDRUKI;
    TfmMenuG menu;
    menu.FormActivate();
    QAction *akcja = menu.Akcja(QStringLiteral("Action44"));
    ASSERT_NE(akcja, nullptr);
    EXPECT_TRUE(akcja->isEnabled());
    EXPECT_EQ(akcja->text(), QStringLiteral("&Generowanie dokumentów - Zmiana opłat"));

    int kop = 0;
    testsupport::whenModal<TfmGener_dokument_oplaty>([&](TfmGener_dokument_oplaty *okno) {
        TfmGener_dokument_oplaty &f = *okno;
        // `Kop` is copied out of the window, so the cleanup can be checked after the window is
        // gone.
        kop = f.Kop;
        EXPECT_EQ(f.windowTitle(), QStringLiteral("GENERATOR DOKUMENTÓW "));
        EXPECT_TRUE(f.Edit1->text().isEmpty()) << "BRAK leaves the target directory empty";
        // Three kinds match: a shipped one plus 9001 and 9002. 9003 does not contain "wieczyst".
        f.btnWieczysteUzClick();
        // The shipped kind of perpetual usufruct and two of the fixture's.
        EXPECT_EQ(f.QCH1->recordCount(), 3) << "any letter case of \"wieczyst\"";
        EXPECT_TRUE(f.btnFiltr->isEnabled());
        int pokazano = 0;
        // `PokazFiltr` replaces the parcel filter dialog. It sets the condition and returns 1 as
        // the accepted result. `pokazano` proves the hook ran on each pass.
        f.PokazFiltr = [&pokazano](TfmFILTR_dzialka &filtr) {
            ++pokazano;
            filtr.Warunek = QStringLiteral("d.kod in (9101, 9102, 9103)");
            return 1;
        };
        f.btnFiltrClick();
        f.btnFiltrClick(); // a second pass rebuilds the addresses, not appends
        EXPECT_EQ(pokazano, 2);
        struct Przypadek {
            const char *opis;
            const char *warunek;
            int ile;
        };
        // Each case counts rows of this key by their `co` value and a set of object codes. Zero
        // means a person or parcel without a fee must not be listed.
        const Przypadek przypadki[] = {
            {"parcels with a fee-paying holder", "co = 85 and obiekt in (9101, 9103)", 4},
            {"no fee-paying holder, no parcel", "co = 85 and obiekt = 9102", 0},
            {"holders", "co = 84 and obiekt in (990001, 990010)", 4},
            {"no holder without fees", "co = 84 and obiekt = 990002", 0},
            {"the marriage's two addresses", "co = 86 and obiekt = 990010", 2},
            {"and two flat numbers", "co = 87 and obiekt = 990010", 2},
            {"the person's own address once", "co = 86 and obiekt = 990001", 1},
        };
        for (const auto &p : przypadki)
            EXPECT_EQ(wiersze(kop, QString::fromLatin1(p.warunek)), p.ile) << p.opis;
        // With no synchronisation, both lists show every row rather than only the rows linked to
        // the current record.
        f.UstawSynchronizacje(0); // "brak": both lists whole
        // Two parcels remain, 9101 and 9103, because 9102's only holder pays no fee.
        EXPECT_EQ(f.QD1->recordCount(), 2);
        EXPECT_EQ(f.QP1->recordCount(), 2);
        EXPECT_TRUE(f.btnGenerujDok->isEnabled());
        f.close();
    });
    // The handler runs during this call, while the generator is open modally. `kop` is set only
    // once the call returns.
    akcja->trigger();
    Uprawnienia = 0;
    ASSERT_GT(kop, 0) << "the menu opened the generator";
    // `"true"` matches every row of the key, so any row left after closing fails this check.
    EXPECT_EQ(wiersze(kop, QStringLiteral("true")), 0) << "every row of the key goes on close";
}

// "Generuj dokumenty" from the menu's generator over its whole list of
// persons, nothing marked: the exempt holder's document charges
// no VAT, a fixed fee prints no rate (the one-parcel "Stawka procentowa" and
// the several-parcel "Stawka[%]"), and the person whose VAT rate is no rate
// gets no document and a message naming the person, while the run goes on;
// the person without an address gets a letter that says so, named last.
TEST_F(GenerDokumentOplatyTest, ExemptVatFixedFeesAndAPersonsErrorThroughTheWindow)
{
    ZarejestrujModulOplat();
    Uprawnienia = PRAWO_WYDRUKI;
    // The RTF library is named before the window opens, so the run can write its documents.
    TRtfReport::SetLibraryName(QStringLiteral("libKxRtf.so"));
    QTemporaryDir cel;
    const QString szablony = QStringLiteral(ROLVANA_SOURCE_DIR "/fees/documents/szablony");
    TfmMenuG menu;
    menu.FormActivate();
    QStringList bledy;
    bool uruchomiono = false;
    testsupport::whenModal<TfmGener_dokument_oplaty>([&](TfmGener_dokument_oplaty *f) {
        f->btnWieczysteUzClick();
        f->PokazFiltr = [](TfmFILTR_dzialka &filtr) {
            // The six parcels give five persons, because 990023 holds both 13 and 14.
            filtr.Warunek = QStringLiteral("d.kod in (9111, 9112, 9113, 9114, 9115, 9116)");
            return 1;
        };
        f->btnFiltrClick();
        f->UstawSynchronizacje(0);
        EXPECT_EQ(f->QP1->recordCount(), 5);
        f->EDplik->setText(szablony + QStringLiteral("/1nowy.rtf"));
        f->edtPlikUzasadnienia->setText(szablony + QStringLiteral("/uzasadnienie.rtf"));
        f->Edit1->setText(cel.path());
        // Nothing marked: one run over every person of the list.
        ASSERT_FALSE(f->DBGrid3->hasMarks());
        boxes->clear();
        // The office data and the files are not to be changed while it runs.
        QStringList wlaczoneWTrakcie;
        // The zero-delay timer fires once the event loop turns during the run. It records every
        // enabled button of this window, and that list must stay empty.
        QTimer::singleShot(0, f, [&] {
            for (QPushButton *b : f->findChildren<QPushButton *>())
                if (b->window() == f && b->isEnabled())
                    wlaczoneWTrakcie << b->text();
        });
        f->btnGenerujDok->click();
        EXPECT_EQ(wlaczoneWTrakcie, QStringList()) << "every button of the window waits for the run";
        // After the run the settings button is enabled again.
        EXPECT_TRUE(f->btnUstawienia->isEnabled());
        // Only boxes captioned "Generator dokumentów" are collected, each with its details joined
        // after a newline.
        for (const auto &b : boxes->shown())
            if (b.caption == QStringLiteral("Generator dokumentów"))
                bledy << b.text + u'\n' + b.details;
        uruchomiono = true;
        f->close();
    });
    menu.Akcja(QStringLiteral("Action44"))->trigger();
    Uprawnienia = 0;
    ASSERT_TRUE(uruchomiono);

    // `entryList` sorts by name. Each file takes the surname and first name without Polish
    // letters, so "Stały" becomes `StalyAnna.rtf`. The lease-only holder, 990025, gets no file.
    EXPECT_EQ(QDir(cel.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"BlednyAnna.rtf", "DwudzialkowyAnna.rtf", "StalyAnna.rtf", "ZwolnionyAnna.rtf"}));
    ASSERT_EQ(bledy.size(), 1);
    // The holder with a lease alone is named, with the reason.
    EXPECT_TRUE(bledy[0].contains(QStringLiteral("Bez dokumentu pozostały osoby:\nDzierżawca Anna (kod 990025): "
                                                 "brak rocznej opłaty w wybranych działkach")))
        << bledy[0].toStdString();
    // The letter of the person without an address is written, and the clerk
    // is told it has none: the letter says so instead of an empty "()".
    EXPECT_TRUE(bledy[0].contains(QStringLiteral("\n\nBez adresu (pismo do uzupełnienia przed wysłaniem):\n"
                                                 "Stały Anna (kod 990022): plik StalyAnna.rtf")))
        << bledy[0].toStdString();

    const QString zwolniony = testsupport::rtfText(cel.filePath(QStringLiteral("ZwolnionyAnna.rtf")));
    EXPECT_TRUE(zwolniony.contains(QStringLiteral("Stawka procentowa: 1 %"))) << zwolniony.toStdString();
    // Exempt VAT adds nothing: 1 % of the value 50000 is 500,00 net, and the gross is the same.
    EXPECT_TRUE(zwolniony.contains(QStringLiteral("VAT zw: 0,00"))) << zwolniony.toStdString();
    EXPECT_TRUE(zwolniony.contains(QStringLiteral("brutto: 500,00"))) << zwolniony.toStdString();
    const QString staly = testsupport::rtfText(cel.filePath(QStringLiteral("StalyAnna.rtf")));
    // A fixed fee has no rate: a dash, and no per cent sign after it.
    EXPECT_TRUE(staly.contains(QStringLiteral("Stawka procentowa: ?; bonifikata"))) << staly.toStdString();
    // 23 % of the fixed 120,50 is 27,715, shown rounded to 27,72.
    EXPECT_TRUE(staly.contains(QStringLiteral("VAT 23 %: 27,72"))) << staly.toStdString();
    EXPECT_TRUE(staly.contains(QStringLiteral("netto: 120,50"))) << staly.toStdString();
    EXPECT_TRUE(staly.contains(QStringLiteral("(brak adresu)"))) << staly.toStdString();
    EXPECT_FALSE(staly.contains(QStringLiteral("()"))) << staly.toStdString();
    // The table: the fixed fee's row without a rate, the computed one's at 1.
    const QString dwa = testsupport::rtfText(cel.filePath(QStringLiteral("DwudzialkowyAnna.rtf")));
    // Parcel 13 has a fixed fee, so its rate column is empty, with value 500,00 and fee 120,50.
    // Parcel 14 is computed at 1 % of 900,00, which gives 9,00.
    EXPECT_TRUE(dwa.contains(QRegularExpression(QStringLiteral("\\| 13 \\|[^|]*\\|[^|]*\\|[^|]*\\| \\| 500,00 \\| 120,50 \\|"))))
        << dwa.toStdString();
    EXPECT_TRUE(dwa.contains(QRegularExpression(QStringLiteral("\\| 14 \\|[^|]*\\|[^|]*\\|[^|]*\\| 1 \\| 900,00 \\| 9,00 \\|"))))
        << dwa.toStdString();
}

// "Generuj dokumenty" writes a document for exactly the persons marked in
// "Wybrane osoby", for every person when none is, numbered one after another
// in the order of the persons' codes; a title click takes the marks away.
TEST_F(GenerDokumentOplatyTest, DocumentsForTheMarkedPersonsOrAllWhenNone)
{
    ZarejestrujModulOplat();
    Uprawnienia = PRAWO_WYDRUKI;
    {
        TSettings s;
        s.LoadSettings();
        // The formula yields "GN.", a number, a dot and a year. The `znak` pattern below expects
        // the number padded to four digits.
        s.setFormulaDocNo(QStringLiteral("GN.#N.#R"));
        s.SaveSettings();
    }
    // The counter is set to a known start. Each case still reads the current number itself before
    // running.
    TSygnaturaDok().SetCurrentNumber(QStringLiteral("40"));
    TRtfReport::SetLibraryName(QStringLiteral("libKxRtf.so"));
    const QString szablony = QStringLiteral(ROLVANA_SOURCE_DIR "/fees/documents/szablony");
    QTemporaryDir cel;
    ASSERT_TRUE(cel.isValid());
    // These are the base names of the five documents, in name order, which is also the order of
    // the persons' codes.
    const QStringList osoby{"AdamskiJan", "BorekJan", "CichyJan", "DudekJan", "EbertJan"};

    struct Przypadek {
        const char *opis;
        std::function<void(ui::DBGrid *)> zaznacz;
        QStringList dokumenty;
    };
    // Moving the cursor alone marks nothing, so every person is printed. After a Ctrl+click on row
    // 3, a plain click on row 0 only moves the cursor and keeps Dudek's mark. Shift+click marks
    // rows 1 through 3.
    const Przypadek przypadki[] = {
        {"nothing marked, the cursor moved: all", [](ui::DBGrid *g) { testsupport::clickGridRow(g, 2); }, osoby},
        {"one marked with Ctrl+click",
         [](ui::DBGrid *g) {
             testsupport::clickGridRow(g, 3, Qt::ControlModifier);
             testsupport::clickGridRow(g, 0);
         },
         {"DudekJan"}},
        {"a range marked with Shift+click",
         [](ui::DBGrid *g) {
             testsupport::clickGridRow(g, 1);
             testsupport::clickGridRow(g, 3, Qt::ShiftModifier);
         },
         {"BorekJan", "CichyJan", "DudekJan"}},
        {"all marked with Ctrl+A", [](ui::DBGrid *g) { testsupport::markAllGridRows(g); }, osoby},
    };

    bool byl = false;
    testsupport::whenModal<TfmGener_dokument_oplaty>([&](TfmGener_dokument_oplaty *okno) {
        TfmGener_dokument_oplaty &f = *okno;
        byl = true;
        f.btnWieczysteUz->click();
        f.PokazFiltr = [](TfmFILTR_dzialka &filtr) {
            filtr.Warunek = QStringLiteral("d.kod between 9201 and 9205");
            return 1;
        };
        f.btnFiltr->click();
        ASSERT_EQ(f.QP1->recordCount(), 5);
        f.EDplik->setText(szablony + QStringLiteral("/1nowy.rtf"));
        f.edtPlikUzasadnienia->setText(szablony + QStringLiteral("/uzasadnienie.rtf"));
        f.Edit1->setText(cel.path());
        const QRegularExpression znak(QStringLiteral("GN\\.(\\d{4})\\.\\d{4}"));
        for (const Przypadek &p : przypadki) {
            SCOPED_TRACE(p.opis);
            // A click on the first title clears the marks left by the previous case. The ASSERT
            // confirms this before the new marks are made.
            testsupport::clickGridTitle(f.DBGrid3, 0);
            ASSERT_FALSE(f.DBGrid3->hasMarks());
            p.zaznacz(f.DBGrid3);
            // With a start of 40 and three documents, the numbers 0040, 0041 and 0042 are
            // expected, and the counter ends at 43.
            const int pierwszy =
                TSygnaturaDok().GetCurrentNumber(QStringLiteral("Current_Doc_No")).toInt();
            f.btnGenerujDok->click();
            QDir katalog(cel.path());
            QStringList dokumenty, numery;
            for (const QString &plik : katalog.entryList(QDir::Files, QDir::Name)) {
                dokumenty << QFileInfo(plik).completeBaseName();
                QFile rtf(katalog.filePath(plik));
                EXPECT_TRUE(rtf.open(QIODevice::ReadOnly));
                const auto m = znak.match(QString::fromLatin1(rtf.readAll()));
                EXPECT_TRUE(m.hasMatch()) << plik.toStdString();
                numery << m.captured(1);
                rtf.close();
                // Each file is removed once it is read, so the next case lists only its own
                // documents.
                katalog.remove(plik);
            }
            EXPECT_EQ(dokumenty, p.dokumenty);
            QStringList kolejne;
            for (int i = 0; i < p.dokumenty.size(); ++i)
                kolejne << QStringLiteral("%1").arg(pierwszy + i, 4, 10, QLatin1Char('0'));
            // Files are listed by name, not by number, so the numbers are sorted before they are
            // compared with the run of consecutive values.
            numery.sort();
            EXPECT_EQ(numery, kolejne);
            EXPECT_EQ(TSygnaturaDok().GetCurrentNumber(QStringLiteral("Current_Doc_No")).toInt(),
                      pierwszy + p.dokumenty.size());
            // The run leaves no rows of this `co` under the key.
            EXPECT_EQ(wiersze(f.Kop, QStringLiteral("co = 88")), 0);
        }
        f.close();
    });
    menuAkcja();
    Uprawnienia = 0;
    EXPECT_TRUE(byl);
}

// Sixty persons left without a document: the closing list scrolls in a box
// that stays on the screen, its OK button in reach, every person in it.
TEST_F(GenerDokumentOplatyTest, ManyPersonsWithoutADocumentScrollInABoxOnTheScreen)
{
    ZarejestrujModulOplat();
    Uprawnienia = PRAWO_WYDRUKI;
    TRtfReport::SetLibraryName(QStringLiteral("libKxRtf.so"));
    const QString szablony = QStringLiteral(ROLVANA_SOURCE_DIR "/fees/documents/szablony");
    QTemporaryDir cel;
    QString tekst, linie, inne;
    QRect ekran, okno, ok;
    int przewijanie = -1;
    bool uruchomiono = false;
    testsupport::whenModal<TfmGener_dokument_oplaty>([&](TfmGener_dokument_oplaty *f) {
        f->btnWieczysteUzClick();
        f->PokazFiltr = [](TfmFILTR_dzialka &filtr) {
            filtr.Warunek = QStringLiteral("d.kod between 9301 and 9360");
            return 1;
        };
        f->btnFiltrClick();
        f->UstawSynchronizacje(0);
        EXPECT_EQ(f->QP1->recordCount(), 60);
        f->EDplik->setText(szablony + QStringLiteral("/1nowy.rtf"));
        f->edtPlikUzasadnienia->setText(szablony + QStringLiteral("/uzasadnienie.rtf"));
        f->Edit1->setText(cel.path());
        // The box itself this time, as the clerk sees it.
        boxes.reset();
        QTimer czekaj;
        // The timer polls the active modal widget every 10 ms. Any box other than `rvListBox` is
        // closed and its title added to `inne`, which must stay empty.
        QObject::connect(&czekaj, &QTimer::timeout, [&] {
            QWidget *modalne = QApplication::activeModalWidget();
            if (!modalne || modalne == f)
                return;
            if (modalne->objectName() != QStringLiteral("rvListBox")) {
                inne += modalne->windowTitle() + u';';
                modalne->close();
                return;
            }
            // The timer is stopped at once, so the list box is read and closed only once.
            czekaj.stop();
            ekran = modalne->screen()->availableGeometry();
            okno = modalne->frameGeometry();
            for (QLabel *l : modalne->findChildren<QLabel *>())
                tekst += l->text();
            auto *lista = modalne->findChild<QPlainTextEdit *>(QStringLiteral("rvListBoxLines"));
            ASSERT_NE(lista, nullptr);
            linie = lista->toPlainText();
            // A scroll range above zero shows that the sixty lines do not fit in the box.
            przewijanie = lista->verticalScrollBar()->maximum();
            QPushButton *przycisk = nullptr;
            for (QPushButton *b : modalne->findChildren<QPushButton *>())
                if (b->text() == QStringLiteral("OK"))
                    przycisk = b;
            ASSERT_NE(przycisk, nullptr);
            // The OK button's rectangle is mapped to global coordinates, so it can be compared
            // with the screen's available area.
            ok = QRect(przycisk->mapToGlobal(QPoint(0, 0)), przycisk->size());
            przycisk->click();
        });
        czekaj.start(10);
        f->btnGenerujDok->click();
        czekaj.stop();
        // The responder is put back, so any box shown while the window closes is answered.
        boxes = std::make_unique<platform::ui::ScriptedResponder>(std::vector<int>{}, platform::ui::mrYes);
        uruchomiono = true;
        f->close();
    });
    menuAkcja();
    Uprawnienia = 0;
    ASSERT_TRUE(uruchomiono);
    EXPECT_EQ(inne, QString());
    EXPECT_EQ(tekst, QStringLiteral("Bez dokumentu pozostały osoby:"));
    EXPECT_EQ(linie.count(QStringLiteral("brak rocznej opłaty w wybranych działkach")), 60) << linie.toStdString();
    // 990260 is the code of the last of the sixty persons, so finding it shows the list was not
    // cut short.
    EXPECT_TRUE(linie.contains(QStringLiteral("(kod 990260)")));
    EXPECT_GT(przewijanie, 0) << "the list scrolls";
    EXPECT_TRUE(ekran.contains(okno)) << "box " << okno.height() << " px on a screen of " << ekran.height();
    EXPECT_TRUE(ekran.contains(ok));
    // None of the sixty persons pays a yearly fee there, so the target directory stays empty.
    EXPECT_EQ(QDir(cel.path()).entryList(QDir::Files), QStringList());
}

} // namespace
