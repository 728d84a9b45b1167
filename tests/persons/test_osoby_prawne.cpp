// The legal-person and group-entity editor on the demo register: duplicate
// searches, saving, group entities that need members, a missing entity.

#include "app/fmWybOB_formularz.h"
#include "persons/editors/fmED_OSOBAP.h"
#include "persons/editors/PolaOsoby.h"
#include "persons/editors/fmWybOP.h"
#include "platform/ui/Messages.h"
#include "tests/persons/PodmiotyTestowe.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using platform::ui::ScriptedResponder;
using testsupport::NaOknie;
using testsupport::wartosc;

namespace {

// The fixture runs on the demo register plus four legal persons whose names hold "%", "_" and a
// quote, for the search cases. It also adds a place, 'Tylko Ulice', that has a named street and no
// street-less address.
class OsobyPrawne : public testsupport::AppDatabaseSuite<OsobyPrawne> {
public:
    static QString databaseName() { return QStringLiteral("rv_test_osoby_prawne"); }
    static bool demoData() { return true; }
    static bool usesDMsp() { return true; }
    static void prepareDatabase()
    {
        // The join picks the kind from the dictionary row with typ 12 and kodSIT 40; if no such
        // row exists, no person is inserted.
        sql(QStringLiteral(R"(
            insert into M_OSP (rodzaj_osoby, nazwa, nip)
            select s.kod, x.nazwa, x.nip
              from M_SLOWNIK s,
                   (values ('100% Zysk Sp. z o.o.', '9990000001'), ('Firma_A', null),
                           ('FirmaXA', null), ('Kancelaria O''Brien', null)) x(nazwa, nip)
             where s.typ = 12 and s.kodSIT = 40;
            insert into M_miasto (nazwa) values ('Tylko Ulice');
            insert into M_ULICA (km, nazwa, przed)
              select kod, 'Leśna', 'ul.' from M_miasto where nazwa = 'Tylko Ulice';
        )"));
    }

protected:
    void SetUp() override
    {
        AppDatabaseSuite::SetUp();
        // When the base skipped the test, the globals are left untouched.
        if (IsSkipped())
            return;
        WybranyKod = 0;
        KodZmiany = 0;
    }
    void TearDown() override
    {
        KodZmiany = 0;
        AppDatabaseSuite::TearDown();
    }

    // Tests use kodSIT 40 for a legal person and 32 or 33 for group kinds; kindOf(0) gives the
    // kind used for group members.
    static int kindOf(int kodSIT) { return testsupport::rodzajOsoby(kodSIT); }
    static int count(const QString &sql) { return wartosc(sql).toInt(); }
    // Opens a change with stan 1 and returns its generated key, to be put into KodZmiany.
    static int openChange()
    {
        return wartosc(QStringLiteral("insert into M_ZMIANA (stan) values (1) returning kod"))
            .toInt();
    }
};

// The names the picker lists for a name typed into a new entity's editor
// (with a kind chosen when kind is above 0, of a group entity when that kind
// is one); the picker is abandoned.
QStringList namesFound(const QString &typed, int kind, bool *closed = nullptr)
{
    TfmED_OSOBAP fm;
    // The group flag is set before FormActivate so the editor is built for that class of kind. It
    // is true when klasa_rodzaju_osoby gives "G" for the kind.
    fm.PodmiotGrupowy
        = wartosc(QStringLiteral("select klasa_rodzaju_osoby(:k)"), {{QStringLiteral("k"), kind}})
              .toString()
          == QLatin1String("G");
    fm.FormActivate();
    if (kind > 0) {
        // A chosen kind narrows the search; a non-empty text shows the kind is offered in the
        // list.
        fm.dblRodzaj->setKeyValue(kind);
        EXPECT_FALSE(fm.dblRodzaj->currentText().isEmpty());
    }
    QStringList names;
    NaOknie<TfmWybOP> picker([&](TfmWybOP *p) {
        for (p->QOSP->first(); !p->QOSP->eof(); p->QOSP->next())
            names << p->QOSP->field(QStringLiteral("nazwa")).toString();
        p->btPorzuc->click();
    });
    fm.edNazwa->setText(typed);
    fm.edNazwaExit();
    // An abandoned picker must leave the editor with result 0 and WybranyKod unset.
    if (closed)
        *closed = fm.result() != 0 || WybranyKod != 0;
    // Sorting makes the comparison independent of the picker's order.
    names.sort();
    return names;
}

TEST_F(OsobyPrawne, ALegalPersonIsFoundAsADuplicateByNip)
{
    // Borkom is part of the demo data and is found by its NIP.
    const int borkom
        = wartosc(QStringLiteral("select kod from M_OSP where nip = '1251578221'")).toInt();
    const int kind = wartosc(QStringLiteral("select rodzaj_osoby from M_OSP where kod = :k"),
                             {{QStringLiteral("k"), borkom}})
                         .toInt();
    const int before = count(QStringLiteral("select count(*) from M_OSP"));

    TfmED_OSOBAP fm;
    fm.FormActivate();
    QStringList listed;
    NaOknie<TfmWybOP> picker([&](TfmWybOP *p) {
        for (p->QOSP->first(); !p->QOSP->eof(); p->QOSP->next())
            listed << p->QOSP->field(QStringLiteral("nazwa")).toString();
        p->QOSP->first();
        p->btWybierz->click();
    });
    // Spaces around the NIP do not stop the match.
    fm.edNIP->setText(QStringLiteral(" 1251578221 "));
    fm.edNIPExit();

    // widziane counts how many times the picker appeared.
    EXPECT_EQ(picker.widziane, 1);
    EXPECT_EQ(listed,
              QStringList{QStringLiteral("Zakład Usług Komunalnych \"Borkom\" Sp. z o.o.")});
    EXPECT_EQ(WybranyKod, borkom);
    // Choosing the duplicate ends the editor with the entity's kind as its result and its key in
    // WybranyKod.
    EXPECT_EQ(fm.result(), kind);
    EXPECT_EQ(count(QStringLiteral("select count(*) from M_OSP")), before);
}

// The typed name is matched as text: "%", "_" and quotes are no wildcards
// and break nothing; letter case does not count; a chosen kind narrows.
TEST_F(OsobyPrawne, ANameIsSearchedAsTypedAnywhereInTheName)
{
    const int prawna = kindOf(40);
    const int grupowa = kindOf(32);
    struct Case {
        const char *typed;
        int kind;
        QStringList names;
    } cases[] = {
        {"0% zysk", 0, {QStringLiteral("100% Zysk Sp. z o.o.")}},
        {"%", 0, {QStringLiteral("100% Zysk Sp. z o.o.")}},
        {"Firma_A", 0, {QStringLiteral("Firma_A")}},
        {"o'brien", prawna, {QStringLiteral("Kancelaria O'Brien")}},
        {"BORKOM", prawna, {QStringLiteral("Zakład Usług Komunalnych \"Borkom\" Sp. z o.o.")}},
        {"borkom", grupowa, {}},
        {"rynek 1", grupowa, {QStringLiteral("Wspólnota Mieszkaniowa Rynek 1")}},
    };
    for (const Case &c : cases) {
        bool closed = true;
        EXPECT_EQ(namesFound(QString::fromUtf8(c.typed), c.kind, &closed), c.names) << c.typed;
        EXPECT_FALSE(closed) << c.typed;
    }
}

TEST_F(OsobyPrawne, AnExistingEntityIsNeverSearched)
{
    TfmED_OSOBAP fm;
    fm.Kod = wartosc(QStringLiteral("select kod from M_OSP where nazwa = 'Firma_A'")).toInt();
    fm.FormActivate();
    NaOknie<TfmWybOP> picker([](TfmWybOP *p) { p->btPorzuc->click(); });
    fm.edNIP->setText(QStringLiteral("1251578221"));
    fm.edNIPExit();
    fm.edNazwa->setText(QStringLiteral("Borkom"));
    fm.edNazwaExit();
    // Processing events lets any queued picker open before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(picker.widziane, 0);
}

TEST_F(OsobyPrawne, ANewLegalPersonIsSavedWithItsAddressInsideARegisterChange)
{
    KodZmiany = openChange();
    const int kind = kindOf(40);
    // km is the place of the first named street, and ku is that place's first named street.
    const int km
        = wartosc(QStringLiteral(
                      "select u.km from M_ULICA u where u.nazwa <> '' order by u.kod limit 1"))
              .toInt();
    const int ku
        = wartosc(
              QStringLiteral(
                  "select kod from M_ULICA where km = :km and nazwa <> '' order by kod limit 1"),
              {{QStringLiteral("km"), km}})
              .toInt();

    TfmED_OSOBAP fm;
    fm.setWindowTitle(QStringLiteral("Nowa INSTYTUCJA/OSOBA PRAWNA"));
    fm.FormActivate();
    // A legal-person editor hides the members button.
    EXPECT_TRUE(fm.btSklad->isHidden());
    fm.dblRodzaj->setKeyValue(kind);
    // The name is typed with spaces around it and is stored trimmed.
    fm.edNazwa->setText(QStringLiteral("  Nowa Spółka S.A. "));
    fm.edRegon->setText(QStringLiteral("123456785"));
    fm.dblMiasto->setKeyValue(km);
    // activated is emitted by hand, as a clerk's choice would emit it, so the editor reacts to the
    // place before the street is set.
    emit fm.dblMiasto->activated(fm.dblMiasto->findData(km));
    fm.dblUlica->setKeyValue(ku);
    fm.edNrDomu->setText(QStringLiteral("7b"));
    fm.edKodP->setKod(QStringLiteral("05-120"));
    fm.btZapiszClick();

    ASSERT_GT(fm.Kod, 0);
    EXPECT_EQ(WybranyKod, fm.Kod);
    EXPECT_EQ(fm.result(), kind);
    platform::db::Query q(dm->ADO);
    q.setSql(QStringLiteral(
        "select p.nazwa, p.regon, p.nip, p.rodzaj_osoby, p.kz1, a.ku, a.nrd, a.kod_p "
        "from M_OSP p join M_ADRES a on a.kod = p.ka where p.kod = :k"));
    q.setParam(QStringLiteral("k"), fm.Kod);
    q.open();
    ASSERT_FALSE(q.isEmpty());
    EXPECT_EQ(q.field(QStringLiteral("nazwa")).toString(), QStringLiteral("Nowa Spółka S.A."));
    EXPECT_EQ(q.field(QStringLiteral("regon")).toString(), QStringLiteral("123456785"));
    // The empty NIP is stored as null.
    EXPECT_TRUE(q.field(QStringLiteral("nip")).isNull());
    EXPECT_EQ(q.field(QStringLiteral("rodzaj_osoby")).toInt(), kind);
    EXPECT_EQ(q.field(QStringLiteral("kz1")).toInt(), KodZmiany);
    EXPECT_EQ(q.field(QStringLiteral("ku")).toInt(), ku);
    EXPECT_EQ(q.field(QStringLiteral("nrd")).toString(), QStringLiteral("7b"));
    EXPECT_EQ(q.field(QStringLiteral("kod_p")).toString(), QStringLiteral("05-120"));
}

// An existing entity opens with its data and saves its changes, the remark
// with them; the register change marks the row as changed.
TEST_F(OsobyPrawne, AnExistingEntityIsReadAndItsChangesSaved)
{
    const int kod
        = wartosc(QStringLiteral("select kod from M_OSP where nazwa like 'Bank Spółdzielczy%'"))
              .toInt();
    KodZmiany = openChange();
    TfmED_OSOBAP fm;
    fm.Kod = kod;
    fm.FormActivate();
    EXPECT_EQ(fm.edNIP->text(), QStringLiteral("1250010634"));
    EXPECT_FALSE(fm.dblMiasto->currentText().isEmpty());
    EXPECT_FALSE(fm.dblRejestr->currentText().isEmpty());
    fm.edNrRejestr->setText(QStringLiteral("0000999999"));
    // No more than the column holds, pasted or typed.
    {
        platform::ui::ScriptedResponder odpowiedzi;
        // 9000 characters are cut to the column's 8000 and reported once.
        fm.meUwagi->setPlainText(QString(9000, u'x'));
        EXPECT_EQ(fm.meUwagi->toPlainText().size(), 8000);
        EXPECT_EQ(odpowiedzi.shown().size(), 1u);
    }
    fm.meUwagi->setPlainText(QStringLiteral("Oddział w Łęgach."));
    fm.btZapiszClick();

    EXPECT_EQ(fm.Kod, kod);
    EXPECT_EQ(WybranyKod, kod);
    // kz2 must equal the change opened above, and the NIP must come back unchanged.
    EXPECT_EQ(
        wartosc(QStringLiteral(
                    "select nr_rejestr || '/' || kz2 || '/' || nip from M_OSP where kod = :k"),
                {{QStringLiteral("k"), kod}})
            .toString(),
        QStringLiteral("0000999999/%1/1250010634").arg(KodZmiany));
    EXPECT_EQ(
        wartosc(QStringLiteral("select tresc from M_UWAGI where obiekt = :k and rodzaj = 236"),
                {{QStringLiteral("k"), kod}})
            .toString(),
        QStringLiteral("Oddział w Łęgach."));
}

TEST_F(OsobyPrawne, WhatCannotBeSavedIsRefusedWithItsMessage)
{
    const int before = count(QStringLiteral("select count(*) from M_OSP"));
    const int bezAdresuBezUlicy
        = wartosc(QStringLiteral("select kod from M_miasto where nazwa = 'Tylko Ulice'")).toInt();
    struct Case {
        bool withKind;
        int place;
        const char *message;
    } cases[] = {
        {false, 0, "Pola przymusowe niewypełnione !"},
        {true, bezAdresuBezUlicy, "Brak w tej miejscowości adresu bez ulicy !"},
    };
    for (const Case &c : cases) {
        ScriptedResponder answers;
        TfmED_OSOBAP fm;
        fm.FormActivate();
        fm.edNazwa->setText(QStringLiteral("Bez zapisu"));
        if (c.withKind)
            fm.dblRodzaj->setKeyValue(kindOf(40));
        if (c.place > 0) {
            fm.dblMiasto->setKeyValue(c.place);
            emit fm.dblMiasto->activated(fm.dblMiasto->findData(c.place));
        }
        fm.btZapiszClick();
        ASSERT_EQ(answers.shown().size(), 1u) << c.message;
        EXPECT_EQ(answers.shown()[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(answers.shown()[0].caption, QStringLiteral("INFO"));
        // Neither refusal gives a key or a result.
        EXPECT_EQ(fm.Kod, 0);
        EXPECT_EQ(fm.result(), 0);
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from M_OSP")), before);
}

// A saved group entity stays open for its members and cannot be closed, in
// any way, before it has one.
TEST_F(OsobyPrawne, AGroupEntityCannotBeClosedWithoutMembers)
{
    const int grupowa = kindOf(33);
    TfmED_OSOBAP fm;
    fm.PodmiotGrupowy = true;
    fm.setWindowTitle(QStringLiteral("Nowy podmiot grupowy"));
    fm.show();
    QCoreApplication::processEvents(); // activation
    EXPECT_TRUE(fm.btSklad->isVisible());
    EXPECT_TRUE(fm.btZamknij->isVisible());
    // A group entity's kind list offers only kinds of class "G".
    for (int i = 0; i < fm.dblRodzaj->count(); ++i)
        EXPECT_EQ(wartosc(QStringLiteral("select klasa_rodzaju_osoby(:k)"),
                          {{QStringLiteral("k"), fm.dblRodzaj->itemData(i)}})
                      .toString(),
                  QStringLiteral("G"));

    {
        ScriptedResponder answers;
        // Members cannot be edited before the group entity itself is saved.
        fm.btSkladClick();
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].text,
                  QStringLiteral("Zapisz najpierw opis podmiotu grupowego !"));
    }
    fm.dblRodzaj->setKeyValue(grupowa);
    fm.edNazwa->setText(QStringLiteral("Spółka cywilna \"Dwaj Bracia\""));
    // After saving, the group entity stays open for its members.
    fm.btZapiszClick();
    ASSERT_GT(fm.Kod, 0);
    EXPECT_TRUE(fm.isVisible());

    {
        ScriptedResponder answers;
        // Closing, abandoning and close() are each refused, giving three identical BŁĄD messages.
        fm.btZamknijClick();
        fm.btPorzucClick();
        fm.close();
        ASSERT_EQ(answers.shown().size(), 3u);
        for (const auto &shown : answers.shown()) {
            EXPECT_EQ(shown.text, QStringLiteral("Brak składników podmiotu grupowego !"));
            EXPECT_EQ(shown.caption, QStringLiteral("BŁĄD"));
        }
        EXPECT_TRUE(fm.isVisible());
    }

    // Adds one member, the natural person with the lowest key, with kind kindOf(0).
    sql(QStringLiteral(
            "insert into M_GRUPA (kgr, osoba, rodzaj_osoby) select %1, min(kod), %2 from M_OSF")
            .arg(fm.Kod)
            .arg(kindOf(0)));
    // With a member present, closing works and returns the key and the group kind.
    fm.btZamknijClick();
    EXPECT_FALSE(fm.isVisible());
    EXPECT_EQ(WybranyKod, fm.Kod);
    EXPECT_EQ(fm.result(), grupowa);
}

// A key that names no entity shows the message and closes that editor only.
TEST_F(OsobyPrawne, AMissingEntityClosesOnlyItsEditor)
{
    // This other window must stay open, showing that only the failed editor closed.
    QWidget other;
    other.show();
    ScriptedResponder answers;
    // Presetting 77 shows that the failure resets WybranyKod to 0.
    WybranyKod = 77;
    const int result = EdytujOsobePrawna(987654, false);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].text, QStringLiteral("Brak osoby !"));
    EXPECT_EQ(answers.shown()[0].caption, QStringLiteral("BŁĄD SYSTEMU"));
    EXPECT_EQ(WybranyKod, 0);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(other.isVisible());
}

TEST(AdresPodmiotu, ShowsWhatIsThereAndNothingWithoutAPlace)
{
    // Arguments are place, prefix, street, house, flat and postal code. The postal code leads, and
    // the prefix's trailing space yields a single space before the street.
    EXPECT_EQ(AdresPodmiotu(QStringLiteral("Borowice"), QStringLiteral("ul. "),
                            QStringLiteral("Rynek"), QStringLiteral("1"), QStringLiteral("4"),
                            QStringLiteral("05-120")),
              QStringLiteral("05-120 Borowice ul. Rynek 1 nrl.:4"));
    // A blank house number is dropped, leaving the place alone.
    EXPECT_EQ(AdresPodmiotu(QStringLiteral("Łęgi"), QString(), QString(), QStringLiteral(" "),
                            QString(), QString()),
              QStringLiteral("Łęgi"));
    // A blank place gives an empty result, even with a street and postal code given.
    EXPECT_EQ(AdresPodmiotu(QStringLiteral(" "), QString(), QStringLiteral("Rynek"),
                            QStringLiteral("1"), QString(), QStringLiteral("05-120")),
              QString());
}

} // namespace
