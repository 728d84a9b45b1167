// The natural-person editor and its surname picker on a real database: the
// duplicate search, saving inside a register change, the home and the
// correspondence address, remarks, and the refusals that save nothing.
#include "app/Globals.h"
#include "persons/editors/AdresKoresp.h"
#include "persons/editors/PolaOsoby.h"
#include "persons/editors/fmED_OSOBAF.h"
#include "persons/editors/fmWybOF.h"
#include "platform/db/Query.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/WhenModal.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/ui/InputFit.h"
#include <gtest/gtest.h>

using platform::ui::ScriptedResponder;
using sqltest::intOf;
using sqltest::valueOf;

namespace {

using testsupport::whenModal;

class OsobaFTest : public testsupport::AppDatabaseSuite<OsobaFTest> {
public:
    static QString databaseName() { return QStringLiteral("t_persons_osobaf"); }
    static bool usesDMsp() { return true; }
    static void prepareDatabase()
    {
        // Seeds three places and four streets with fixed keys, which is what "overriding system
        // value" allows, so the tests can name 501, 601 or 40 directly. Street 602 has no name and
        // serves as Borowice's no-street address, while Zielonka (503) has only a named street.
        // The rows also open change 40 (stan 1) and save three persons, two of them KOWALSKI, so a
        // search for that surname lists two people.
        sql("insert into M_miasto (kod, nazwa, teryt) overriding system value values "
            "  (501, 'Borowice', '0986011'), (502, 'Łęgi', '0986022'), (503, 'Zielonka', '0986033');"
            "insert into M_ULICA (kod, km, nazwa, przed) overriding system value values "
            "  (601, 501, 'Łąkowa', 'ul.'), (602, 501, NULL, NULL), (603, 502, 'Polna', 'ul.'),"
            "  (604, 503, 'Leśna', 'ul.');"
            "insert into M_ZMIANA (kod, stan) overriding system value values (40, 1);"
            "select M_zapisz_osobaF(0, 0, 1, 'KOWALSKI', 'JAN', 'PIOTR', 'ADAM', 'EWA', '80010112345',"
            "                       M_kod_adresu(601, '3', '11-222', 0), '7', 2, 'ABC123', 'POLSKIE');"
            "select M_zapisz_osobaF(0, 0, 0, 'KOWALSKI', 'ANNA');"  // a namesake, listed too
            "select M_zapisz_osobaF(0, 0, 1, 'NOWAK', 'JERZY');");
    }

protected:
    void SetUp() override
    {
        // Each test starts with no register change, names left upper-cased and no remembered last
        // address, whatever the previous test set.
        KodZmiany = 0;
        NazwyWlasne = false;
        OstatniAdres = TOstatniAdres{};
        AppDatabaseSuite::SetUp();
    }
    void TearDown() override
    {
        AppDatabaseSuite::TearDown();
        // WybranyKod is cleared here and not in SetUp, so a key that one test picked or saved is
        // never seen by the next.
        KodZmiany = 0;
        WybranyKod = 0;
    }
    // Both helpers read the first value of a one-row query through the editor's own connection,
    // dm->ADO, so they see what the editor wrote.
    int scalar(const QString &text) { return intOf(*dm->ADO, text); }
    QString text(const QString &query) { return valueOf(*dm->ADO, query).toString(); }
    // Finds the seeded KOWALSKI by first name through the dictionary join on ki1; JAN is the only
    // seeded person with that first name.
    int kowalskiJan() { return scalar("select o.kod from M_OSF o join M_SLOWNIK s on s.kod = o.ki1 where s.opis = 'JAN'"); }

    // Selects the first item whose text starts with the prefix and then emits activated by hand,
    // because Qt emits that signal only on user interaction and the editor's reactions hang on it.
    // With no match the box is left unchanged and the test fails.
    static void choose(QComboBox *combo, const QString &startsWith)
    {
        for (int i = 0; i < combo->count(); ++i)
            if (combo->itemText(i).startsWith(startsWith)) {
                combo->setCurrentIndex(i);
                emit combo->activated(i);
                return;
            }
        ADD_FAILURE() << "no item " << startsWith.toStdString();
    }
    // Types as the clerk does: the box counts as changed.
    static void type(QLineEdit *edit, const QString &text)
    {
        // Clearing first makes the typed text replace the box's contents instead of being appended
        // to them.
        edit->clear();
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 128;
        // Pure ASCII goes through real key events, so the editor sees genuine typing.
        if (ascii) {
            QTest::keyClicks(edit, text);
            return;
        }
        // The test library types ASCII keys only.
        edit->setText(text);
        // Marking the box modified and emitting textEdited stands in for typing, so the editor
        // counts the surname as changed and will search on it.
        edit->setModified(true);
        emit edit->textEdited(text);
    }
};

// ---- Duplicate search -------------------------------------------------------

TEST_F(OsobaFTest, NewPersonWithADuplicateSurnameIsFoundAndReused)
{
    // The count is taken first so the last check can prove that reusing a duplicate saves no new
    // row.
    const int osoby = scalar("select count(*) from M_OSF");
    QStringList listed;
    QString count;
    // The handler runs once EdytujOsobeFizyczna below opens the editor modally. Leaving the
    // surname then opens the picker modally, and its own handler records the listing and chooses
    // JAN.
    whenModal<TfmED_OSOBAF>([&](TfmED_OSOBAF *fm) {
        // Lower case with a trailing space still matches both KOWALSKI rows, which is why the
        // panel reads "Osób: 2".
        type(fm->edNazwisko, "kowalski ");
        whenModal<TfmWybOF>([&](TfmWybOF *wyb) {
            count = wyb->Panel0->text();
            for (int r = 0; r < wyb->QW->recordCount(); ++r)
                listed << wyb->QW->valueAt(r, wyb->QW->fieldIndex("nazwa")).toString();
            ASSERT_TRUE(wyb->QW->locate("imie1", {"JAN"}));
            wyb->btWybierz->click();
        });
        fm->edNazwiskoExit();
    });
    // Key 0 asks for a new person; the call returns the key of the person chosen in the picker
    // instead of saving one.
    const int wynik = EdytujOsobeFizyczna(0);
    EXPECT_EQ(wynik, kowalskiJan());
    EXPECT_EQ(WybranyKod, wynik);
    EXPECT_EQ(count, "Osób: 2");
    // ANNA has no other parts, so only her name shows. JAN's entry adds his second name after a
    // comma, his parents after "rodzice:" and his PESEL.
    EXPECT_EQ(listed, (QStringList{"KOWALSKI ANNA", "KOWALSKI JAN,PIOTR rodzice:ADAM,EWA PESEL:80010112345"}));
    EXPECT_EQ(scalar("select count(*) from M_OSF"), osoby) << "nothing is saved";
}

TEST_F(OsobaFTest, SearchRunsOnlyForAChangedSurnameOfANewPersonThatMatchesSomebody)
{
    // Any picker that opened would be abandoned and counted.
    int pickers = 0;
    // A zero-interval timer fires on every pass of the event loop, so any picker that opens
    // modally is caught, counted and abandoned.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (auto *wyb = qobject_cast<TfmWybOF *>(QApplication::activeModalWidget())) {
            ++pickers;
            wyb->btPorzuc->click();
        }
    });
    guard.start(0);

    QPointer<TfmED_OSOBAF> fm = new TfmED_OSOBAF;
    fm->show();
    // No seeded person is called Wiśniewski, so no picker opens. With NazwyWlasne false the
    // surname comes back upper-cased, Polish letters included.
    type(fm->edNazwisko, "Wiśniewski");
    fm->edNazwiskoExit();
    EXPECT_EQ(pickers, 0) << "nobody of that surname";
    EXPECT_EQ(fm->edNazwisko->text(), "WIŚNIEWSKI") << "Polish letters upper-cased";
    fm->edNazwiskoExit();
    // NOWAK matches the one seeded NOWAK, so the picker opens exactly once.
    type(fm->edNazwisko, "Nowak");
    fm->edNazwiskoExit();
    EXPECT_EQ(pickers, 1);
    EXPECT_TRUE(fm->isVisible()) << "abandoning the picker keeps the editor open";
    EXPECT_EQ(WybranyKod, 0);
    fm->edNazwiskoExit();
    EXPECT_EQ(pickers, 1) << "an unchanged surname starts no search";
    delete fm.data();

    // Setting Kod before show loads an existing person, and editing that person's surname must not
    // search.
    fm = new TfmED_OSOBAF;
    fm->Kod = kowalskiJan();
    fm->show();
    type(fm->edNazwisko, "Nowak");
    fm->edNazwiskoExit();
    EXPECT_EQ(pickers, 1) << "an existing person's surname starts no search";
    delete fm.data();
}

// ---- Saving -------------------------------------------------------------------

TEST_F(OsobaFTest, NewPersonSavedInsideARegisterChangeIsStampedWithIt)
{
    // Change 40 was seeded open, so the new rows get kz1 = 40. NazwyWlasne true gives each part of
    // a name a leading capital: "żółkiewska-łęcka" becomes "Żółkiewska-Łęcka" and "ŁUCJA" becomes
    // "Łucja".
    KodZmiany = 40;
    NazwyWlasne = true;
    QPointer<TfmED_OSOBAF> fm = new TfmED_OSOBAF;
    fm->show();
    // A new person defaults to "K", which is stored as plec 0 in the check below.
    EXPECT_EQ(fm->cbPlec->currentText(), "K");
    type(fm->edNazwisko, "żółkiewska-łęcka");
    fm->edNazwiskoExit();
    type(fm->edImie1, "ŁUCJA");
    fm->edNazwaExit(fm->edImie1);
    EXPECT_EQ(fm->edNazwisko->text(), "Żółkiewska-Łęcka");
    EXPECT_EQ(fm->edImie1->text(), "Łucja");
    type(fm->edPesel, "90021512345");
    // Index 3 is stored as rodzaj 4, as the expected row shows.
    fm->cbRodzaj->setCurrentIndex(3); // INNY
    // Stored as "Karta 7": with NazwyWlasne on, the document gets a leading capital too.
    type(fm->edDokument, "karta 7");
    choose(fm->cbMiasto, "Borowice");
    choose(fm->cbUlica, "ul. Łąkowa");
    type(fm->edNrd, "12'B");
    type(fm->edNrm, "4");
    // The five digits typed here are stored as 11-222 with the dash added.
    QTest::keyClicks(fm->edKodP, "11222");
    fm->meUwagi->setPlainText("Pełnomocnik: O'Brien");
    // A new person's correspondence address: a place of its own, a street and
    // numbers with quotes, stored exactly as typed.
    choose(fm->cbMiastoK, "Łęgi");
    choose(fm->cbUlicaK, "ul. Polna");
    QTest::keyClicks(fm->edKodPK, "22333");
    QTest::keyClicks(fm->edNrdK, "5'A");
    QTest::keyClicks(fm->edNrlK, "2\"x");
    // The editor reports a correspondence address that it will insert as a new row.
    EXPECT_TRUE(fm->NowyAdresKoresp());

    fm->btZapisz->click();
    EXPECT_FALSE(fm->isVisible()) << "the editor closes after a save";
    delete fm.data();
    const int kod = WybranyKod;
    ASSERT_GT(kod, 0);
    // Trace of the expected row: the surname and first name as capitalised above, plec 0 for K,
    // the PESEL, rodzaj 4 for INNY, "Karta 7", flat 4, house 12'B with its quote, postal code
    // 11-222 and street 601, with kz1 40 on both the person and the address.
    EXPECT_EQ(text(QString("select concat_ws('|', n.opis, i.opis, o.plec, o.pesel, o.rodzaj, o.dokument, o.nrm, "
                           "a.nrd, a.kod_p, a.ku, o.kz1, a.kz1) from M_OSF o join M_SLOWNIK n on n.kod = o.kn "
                           "join M_SLOWNIK i on i.kod = o.ki1 join M_ADRES a on a.kod = o.ka where o.kod = %1")
                       .arg(kod)),
              "Żółkiewska-Łęcka|Łucja|0|90021512345|4|Karta 7|4|12'B|11-222|601|40|40");
    // The remark is a M_UWAGI row of rodzaj 236 tied to the person through obiekt, stamped with
    // the same change and keeping its quote.
    EXPECT_EQ(text(QString("select concat_ws('|', tresc, kz1) from M_UWAGI where obiekt = %1 and rodzaj = 236").arg(kod)),
              "Pełnomocnik: O'Brien|40");
    const auto koresp = CzytajAdresKoresp(dm->ADO, kod);
    ASSERT_TRUE(koresp.has_value());
    EXPECT_EQ(koresp->adres.km, 502);
    EXPECT_EQ(koresp->adres.ku, 603);
    EXPECT_EQ(koresp->adres.kod_p, "22-333");
    EXPECT_EQ(koresp->adres.nrd, "5'A");
    EXPECT_EQ(koresp->adres.nrl, "2\"x");
    // A save remembers the home address as the last one used: place 501, street 601 and the house
    // number.
    EXPECT_EQ(OstatniAdres.Miasto, 501);
    EXPECT_EQ(OstatniAdres.Ulica, 601);
    EXPECT_EQ(OstatniAdres.NrDomu, "12'B");

    // Editing it in another change, once change 40 has ended (its rows are its
    // own until then): read back, stamped kz2, the remark left alone.
    sql("update M_ZMIANA set stan = 2 where kod = 40");
    // Change 41 is opened and made current so the edit below stamps kz2 with it.
    KodZmiany = 41;
    sql("insert into M_ZMIANA (kod, stan) overriding system value values (41, 1)");
    fm = new TfmED_OSOBAF;
    fm->Kod = kod;
    fm->show();
    EXPECT_EQ(fm->edImie1->text(), "Łucja");
    EXPECT_EQ(fm->cbRodzaj->currentText(), "INNY");
    EXPECT_EQ(fm->cbUlica->currentText(), "ul. Łąkowa");
    EXPECT_EQ(fm->edKodP->text(), "11-222");
    EXPECT_EQ(fm->cbUlicaK->currentText(), "ul. Polna");
    EXPECT_EQ(fm->edNrdK->text(), "5'A");
    // On opening, the editor holds the key of the person's existing remark row.
    EXPECT_EQ(fm->KodUwagi(), scalar(QString("select kod from M_UWAGI where obiekt = %1").arg(kod)));
    EXPECT_TRUE(fm->btUsunAdresK->isEnabled());
    type(fm->edImie2, "maria");
    // keyClicks appends to the loaded "5'A", giving "5'A/1", which the editor reports as a change
    // to the existing address.
    QTest::keyClicks(fm->edNrdK, "/1");
    EXPECT_TRUE(fm->ZmianaAdresuKoresp());
    fm->btZapisz->click();
    EXPECT_EQ(WybranyKod, kod);
    // The second name is joined through ki2. kz1 keeps the change that created the row and kz2
    // takes the one that edited it.
    EXPECT_EQ(text(QString("select concat_ws('|', i.opis, o.kz1, o.kz2) from M_OSF o join M_SLOWNIK i on i.kod = o.ki2 "
                           "where o.kod = %1").arg(kod)),
              "Maria|40|41");
    EXPECT_EQ(text(QString("select concat_ws('|', tresc, kz1, kz2) from M_UWAGI where obiekt = %1").arg(kod)),
              "Pełnomocnik: O'Brien|40") << "an unchanged remark is not written";
    EXPECT_EQ(text(QString("select nrd from M_ADRES_KORESP where obiekt = %1").arg(kod)), "5'A/1");
    // Still one row: the edit updated the existing correspondence address and added none.
    EXPECT_EQ(scalar(QString("select count(*) from M_ADRES_KORESP where obiekt = %1").arg(kod)), 1);
}

// The remarks take no more than their column holds: typing and pasting stop
// at its length, the cursor where the clerk was.
TEST_F(OsobaFTest, RemarksTakeNoMoreThanTheirColumnHolds)
{
    // The limit is read from the schema, so this test follows any change to the column's length.
    const int dlugosc = scalar("select character_maximum_length from information_schema.columns "
                               "where table_name = 'm_uwagi' and column_name = 'tresc'");
    ASSERT_GT(dlugosc, 0);
    TfmED_OSOBAF fm;
    fm.show();
    // The responder collects every message the editor shows, so the refusals can be counted.
    platform::ui::ScriptedResponder odpowiedzi;
    fm.meUwagi->setPlainText(QString(dlugosc - 2, u'a'));
    fm.meUwagi->moveCursor(QTextCursor::End);
    // Worked through: the length is dlugosc − 2 and five keys are typed. 'b' and 'c' fit, and 'd',
    // 'e' and 'f' are each refused with a message, so there are three messages and the text ends
    // "abc".
    QTest::keyClicks(fm.meUwagi, "bcdef");
    EXPECT_EQ(fm.meUwagi->toPlainText().size(), dlugosc);
    EXPECT_TRUE(fm.meUwagi->toPlainText().endsWith("abc"));
    EXPECT_EQ(odpowiedzi.shown().size(), 3u) << "every refused key is told";
    fm.meUwagi->clear();
    odpowiedzi.clear();
    // A paste of dlugosc + 100 characters is cut to dlugosc and reported once, with the length in
    // the message.
    fm.meUwagi->insertPlainText(QString(dlugosc + 100, u'z'));
    EXPECT_EQ(fm.meUwagi->toPlainText().size(), dlugosc);
    ASSERT_EQ(odpowiedzi.shown().size(), 1u);
    EXPECT_EQ(odpowiedzi.shown()[0].text, platform::ui::tooLongMessage(dlugosc));
}

TEST_F(OsobaFTest, RefusedSavesWriteNothingAndKeepTheEditorOpen)
{
    // Each case fills the editor, and the save must then show exactly one INFO message with the
    // case's text while saving nothing.
    struct Case {
        const char *name;
        std::function<void(TfmED_OSOBAF *)> fill;
        QString message;
    };
    const QString przymusowe = "Pola przymusowe niewypełnione !";
    const std::vector<Case> cases = {
        {"no surname", [](TfmED_OSOBAF *fm) { type(fm->edImie1, "JAN"); }, przymusowe},
        {"blank first name", [](TfmED_OSOBAF *fm) { type(fm->edNazwisko, "ZAWADA"); type(fm->edImie1, "  "); },
         przymusowe},
        {"no sex",
         [](TfmED_OSOBAF *fm) {
             type(fm->edNazwisko, "ZAWADA");
             type(fm->edImie1, "JAN");
             fm->cbPlec->setCurrentIndex(-1);
         },
         przymusowe},
        {"place without a no-street address",
         [](TfmED_OSOBAF *fm) {
             type(fm->edNazwisko, "ZAWADA");
             type(fm->edImie1, "JAN");
             // Zielonka has only the named street 604 and no street-less address, and no street is
             // chosen here.
             choose(fm->cbMiasto, "Zielonka");
         },
         "Brak w tej miejscowości adresu bez ulicy !"},
        {"correspondence address without a place",
         [](TfmED_OSOBAF *fm) {
             type(fm->edNazwisko, "ZAWADA");
             type(fm->edImie1, "JAN");
             // Only a house number is typed for the correspondence address; no place is chosen.
             QTest::keyClicks(fm->edNrdK, "12");
         },
         "Wybierz miejscowość adresu do korespondencji !"},
    };
    const int osoby = scalar("select count(*) from M_OSF");
    const int adresy = scalar("select count(*) from M_ADRES_KORESP");
    for (const Case &c : cases) {
        QPointer<TfmED_OSOBAF> fm = new TfmED_OSOBAF;
        fm->show();
        c.fill(fm);
        // The responder is created after the fill, so it holds only what the save shows.
        ScriptedResponder boxes;
        fm->btZapisz->click();
        ASSERT_EQ(boxes.shown().size(), 1u) << c.name;
        EXPECT_EQ(boxes.shown()[0].text, c.message) << c.name;
        EXPECT_EQ(boxes.shown()[0].caption, "INFO") << c.name;
        // The QPointer becomes null if the editor deletes itself, so this checks that it both
        // survives and stays visible.
        EXPECT_TRUE(fm && fm->isVisible()) << c.name;
        EXPECT_EQ(WybranyKod, 0) << c.name;
        delete fm.data();
    }
    EXPECT_EQ(scalar("select count(*) from M_OSF"), osoby);
    EXPECT_EQ(scalar("select count(*) from M_ADRES_KORESP"), adresy);
}

TEST_F(OsobaFTest, PlaceWithoutStreetTakesTheNoStreetAddressAndAbandoningChangesNothing)
{
    // The remembered address is place 503, street 604, a postal code, house 9 and flat 1. The
    // labels show it, and btWstawAdres copies it into the fields.
    OstatniAdres = {503, 604, "33-444", "9", "1"};
    QPointer<TfmED_OSOBAF> fm = new TfmED_OSOBAF;
    fm->show();
    EXPECT_EQ(fm->lbOstMiasto->text(), "Zielonka");
    EXPECT_EQ(fm->lbOstUlica->text(), "Leśna");
    fm->btWstawAdres->click();
    EXPECT_EQ(fm->cbUlica->currentText(), "ul. Leśna");
    EXPECT_EQ(fm->edNrd->text(), "9");
    fm->btPorzuc->click();
    EXPECT_FALSE(fm->isVisible());
    EXPECT_EQ(WybranyKod, 0);
    EXPECT_EQ(OstatniAdres.Miasto, 503) << "abandoning keeps the last address";
    delete fm.data();

    fm = new TfmED_OSOBAF;
    fm->show();
    type(fm->edNazwisko, "ZAWADA");
    type(fm->edImie1, "JAN");
    // No street is chosen, so the save takes Borowice's street-less address (602), and the
    // remembered street becomes 0.
    choose(fm->cbMiasto, "Borowice");
    fm->btZapisz->click();
    const int kod = WybranyKod;
    ASSERT_GT(kod, 0);
    EXPECT_EQ(scalar(QString("select a.ku from M_OSF o join M_ADRES a on a.kod = o.ka where o.kod = %1").arg(kod)), 602);
    EXPECT_EQ(OstatniAdres.Miasto, 501);
    EXPECT_EQ(OstatniAdres.Ulica, 0);
}

TEST_F(OsobaFTest, CorrespondenceAddressIsDeletedOnlyAfterYes)
{
    const int kod = scalar("select o.kod from M_OSF o join M_SLOWNIK s on s.kod = o.kn where s.opis = 'NOWAK'");
    // A correspondence address row is written directly: rodzaj_obiekt 1, place Zielonka, house 1.
    sql(QString("insert into M_ADRES_KORESP (obiekt, rodzaj_obiekt, km, nrd) values (%1, 1, 503, '1')").arg(kod));
    QPointer<TfmED_OSOBAF> fm = new TfmED_OSOBAF;
    fm->Kod = kod;
    fm->show();
    // Only the first eight characters are compared, because the item text can carry more after the
    // place name.
    ASSERT_EQ(fm->cbMiastoK->currentText().left(8), "Zielonka");
    {
        // Answering No deletes nothing, and No is also the box's default answer.
        ScriptedResponder boxes({platform::ui::mrNo});
        fm->btUsunAdresK->click();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, "Usunąć adres do korespondencji?");
        EXPECT_EQ(boxes.shown()[0].defaultResult, platform::ui::mrNo);
        EXPECT_EQ(scalar(QString("select count(*) from M_ADRES_KORESP where obiekt = %1").arg(kod)), 1);
    }
    // Answering Yes deletes the row, clears the place and the fields, and disables the button.
    ScriptedResponder boxes({platform::ui::mrYes});
    fm->btUsunAdresK->click();
    EXPECT_EQ(scalar(QString("select count(*) from M_ADRES_KORESP where obiekt = %1").arg(kod)), 0);
    EXPECT_EQ(fm->cbMiastoK->currentIndex(), -1);
    EXPECT_TRUE(fm->edNrdK->text().isEmpty());
    EXPECT_FALSE(fm->btUsunAdresK->isEnabled());
    delete fm.data();
}

TEST_F(OsobaFTest, AFailingCorrespondenceAddressIsReportedAndThePersonStaysSaved)
{
    // Place 509 exists while it is chosen and is deleted before the save, so inserting the
    // correspondence address fails after the person row is written.
    sql("insert into M_miasto (kod, nazwa, teryt) overriding system value values (509, 'Znikające', '0986099')");
    QPointer<TfmED_OSOBAF> fm = new TfmED_OSOBAF;
    fm->show();
    type(fm->edNazwisko, "ZAWADZKI");
    type(fm->edImie1, "PIOTR");
    choose(fm->cbMiastoK, "Znikające");
    sql("delete from M_miasto where kod = 509"); // gone before the save
    ScriptedResponder boxes;
    fm->btZapisz->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].text.startsWith("Błąd dodawania adresu korespondencyjnego : "));
    EXPECT_EQ(boxes.shown()[0].caption, "Błąd");
    const int kod = WybranyKod;
    ASSERT_GT(kod, 0);
    // The person stays saved while the address row is absent, and the failure was reported under
    // the caption "Błąd".
    EXPECT_EQ(scalar(QString("select count(*) from M_OSF where kod = %1").arg(kod)), 1);
    EXPECT_EQ(scalar(QString("select count(*) from M_ADRES_KORESP where obiekt = %1").arg(kod)), 0);
    delete fm.data();
}

// ---- Picker texts ---------------------------------------------------------------

TEST(WybOFTexts, NameAndAddressShowOnlyThePartsPresent)
{
    // A blank part, even a single space, is left out. With only the fifth part given, "rodzice:"
    // keeps an empty slot before the comma.
    EXPECT_EQ(OpisNazwyOsobyF("NOWAK", "JAN", "", "", "", " "), "NOWAK JAN");
    EXPECT_EQ(OpisNazwyOsobyF("NOWAK", "JAN", "", "", "EWA", ""), "NOWAK JAN rodzice:,EWA");
    // Without a place the address is empty, whatever other parts are given.
    EXPECT_EQ(OpisAdresuOsobyF("", "11-222", "ul.", "Polna", "1", "2"), "");
    EXPECT_EQ(OpisAdresuOsobyF("Łęgi", "", "", "", "", ""), "Łęgi");
    // With every part present the order is postal code, place, prefix with street, then "nrd.:"
    // and "nrm.:".
    EXPECT_EQ(OpisAdresuOsobyF("Łęgi", "11-222", "ul.", "Polna", "1", "2"), "11-222 Łęgi ul. Polna nrd.:1 nrm.:2");
}

} // namespace
