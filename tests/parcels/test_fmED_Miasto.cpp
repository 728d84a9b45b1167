// The dictionary of places and streets on the offscreen platform: the menu
// entry opens it, typing into a grid finds a name, a new street belongs to
// the current place, and a place or street that addresses use is not
// deleted: the clerk is told why, and the server refuses it too.
#include "app/Globals.h"
#include "app/SzukanieNazwy.h"
#include "app/fmMenuG.h"
#include "parcels/ModulDzialek.h"
#include "parcels/details/fmED_Miasto.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using platform::db::DatasetState;
using platform::db::Query;
using platform::ui::ScriptedResponder;

namespace {

class MiastoTest : public testsupport::AppDatabaseSuite<MiastoTest> {
public:
    static QString databaseName() { return QStringLiteral("t_parcels_miasto"); }
    // Borowice's Mickiewicza holds an address and Kolejowa a correspondence
    // address; Leśna and Zielonka's streets are unused; Łęgi has no streets.
    static void prepareDatabase()
    {
        sql(R"SQL(
insert into M_miasto (teryt, nazwa) values ('0986290', 'Borowice'), ('0986283', 'Zielonka'),
  ('0986277', 'Łęgi'), ('0986299', 'Bobrowniki');
insert into M_ULICA (km, nazwa, przed) select m.kod, v.nazwa, 'ul.' from M_miasto m join
  (values ('Borowice', 'Mickiewicza'), ('Borowice', 'Kolejowa'), ('Borowice', 'Leśna'),
          ('Borowice', '3 Maja'), ('Borowice', '11 Listopada'), ('Zielonka', 'Polna'))
  v(miasto, nazwa) on v.miasto = m.nazwa;
insert into M_ADRES (ku, nrd, kod_p) select kod, '12', '05-120' from M_ULICA where nazwa = 'Mickiewicza';
insert into M_ADRES_KORESP (obiekt, rodzaj_obiekt, km, ku, nrd)
  select 500, 1, km, kod, '7' from M_ULICA where nazwa = 'Kolejowa';
)SQL");
        ZarejestrujModulDzialek();
    }

protected:
    int ile(const QString &sql) { return sqltest::intOf(*dm->ADO, sql); }

    std::unique_ptr<TfmED_Miasto> otworz()
    {
        auto f = std::make_unique<TfmED_Miasto>();
        f->FormActivate();
        return f;
    }
};

TEST_F(MiastoTest, MenuOtwieraSlownik)
{
    EXPECT_TRUE(bool(OtwieraczAkcjiMenu(QStringLiteral("Action6"))));
}

// Keys typed into a grid, one after another, with the search text and the
// name the list stands on after each.
TEST_F(MiastoTest, SzukaniePrzyrostoweWSiatce)
{
    struct Krok {
        int klawisz;       // a key without text (arrows), or 0
        const char *znaki; // the text typed
        const char *tekst; // search text afterwards
        const char *nazwa; // current name afterwards
    };
    const struct {
        bool ulice;
        std::vector<Krok> kroki;
    } przypadki[] = {
        {false,
         {{0, "b", "b", "Bobrowniki"},
          {0, "OR", "bOR", "Borowice"},         // letter case ignored
          {0, "x", "bOR", "Borowice"},          // no name continues: dropped
          {Qt::Key_Down, "", "bOR", "Łęgi"},    // arrows move, the text stays
          {Qt::Key_Return, "\r", "", "Łęgi"},   // Enter empties it
          {0, "z", "z", "Zielonka"},
          {0, ".", "", "Zielonka"},             // a character outside the set empties it
          {0, "ł", "ł", "Łęgi"}}},
        {true,
         {{0, "1", "1", "11 Listopada"},          // digits belong to names
          {0, "1 L", "11 L", "11 Listopada"},
          {Qt::Key_Backspace, "\b", "", "11 Listopada"},
          {0, "3", "3", "3 Maja"},
          {0, "l", "3", "3 Maja"},
          {0, "?", "", "3 Maja"},
          {0, "le", "le", "Leśna"}}},
    };
    for (const auto &p : przypadki) {
        auto f = otworz();
        platform::ui::DBGrid *siatka = p.ulice ? f->DBGrid2 : f->DBGrid1;
        Query *q = p.ulice ? f->QU : f->QM;
        QLabel *etykieta = p.ulice ? f->Label2 : f->Label1;
        if (p.ulice) {
            ASSERT_TRUE(f->QM->locate("nazwa", {"Borowice"}));
        }
        for (const Krok &k : p.kroki) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(p.ulice).arg(QString::fromUtf8(k.znaki)).toStdString());
            if (k.klawisz)
                QTest::keyClick(siatka, Qt::Key(k.klawisz));
            else
                for (QChar c : QString::fromUtf8(k.znaki))
                    QTest::sendKeyEvent(QTest::Click, siatka, Qt::Key_unknown, QString(c), Qt::NoModifier);
            EXPECT_EQ(etykieta->text(), QString::fromUtf8(k.tekst));
            EXPECT_EQ(q->value("nazwa").toString(), QString::fromUtf8(k.nazwa));
        }
    }
}

TEST_F(MiastoTest, NowaUlicaNalezyDoBiezacejMiejscowosci)
{
    auto f = otworz();
    ASSERT_TRUE(f->QM->locate("nazwa", {"Zielonka"}));
    f->QU->append();
    f->QU->field("nazwa").setValue("Łąkowa");
    f->QU->post();
    EXPECT_EQ(ile("select count(*) from M_ULICA u join M_miasto m on m.kod = u.km "
                  "where u.nazwa = 'Łąkowa' and m.nazwa = 'Zielonka'"),
              1);

    // A new place is stored before its first street.
    f->QM->append();
    f->QM->field("nazwa").setValue("Nowosiółki");
    f->QU->append();
    EXPECT_EQ(f->QM->state(), DatasetState::Browse);
    f->QU->field("nazwa").setValue("Główna");
    f->QU->post();
    EXPECT_EQ(ile("select count(*) from M_ULICA u join M_miasto m on m.kod = u.km "
                  "where u.nazwa = 'Główna' and m.nazwa = 'Nowosiółki'"),
              1);
    sqltest::exec(*dm->ADO, "delete from M_ULICA where nazwa in ('Łąkowa', 'Główna'); "
                            "delete from M_miasto where nazwa = 'Nowosiółki';");
}

// Esc on a street being edited asks first: "Nie" keeps what was typed,
// "Tak" throws it away and closes; without an edit nothing is asked.
TEST_F(MiastoTest, EscPytaPrzedPorzuceniemEdycji)
{
    auto f = otworz();
    f->show();
    ASSERT_TRUE(f->QM->locate("nazwa", {"Zielonka"}));
    f->QU->append();
    f->QU->field("nazwa").setValue("Wrzosowa");
    {
        ScriptedResponder odpowiedzi({platform::ui::mrNo});
        QTest::keyClick(f.get(), Qt::Key_Escape);
        ASSERT_EQ(odpowiedzi.shown().size(), 1u);
        EXPECT_EQ(odpowiedzi.shown()[0].text, QStringLiteral("Porzucić niezapisane zmiany?"));
        EXPECT_EQ(f->QU->state(), DatasetState::Insert);
        EXPECT_TRUE(f->isVisible());
    }
    {
        ScriptedResponder odpowiedzi({platform::ui::mrYes});
        QTest::keyClick(f.get(), Qt::Key_Escape);
        EXPECT_EQ(odpowiedzi.shown().size(), 1u);
        EXPECT_EQ(f->QU->state(), DatasetState::Browse);
        EXPECT_FALSE(f->isVisible());
    }
    EXPECT_EQ(ile("select count(*) from M_ULICA where nazwa = 'Wrzosowa'"), 0);
    f->show();
    ScriptedResponder odpowiedzi;
    QTest::keyClick(f.get(), Qt::Key_Escape);
    EXPECT_TRUE(odpowiedzi.shown().empty());
}

// Deleting asks first, unless something uses the row: then the clerk is told
// what, and nothing is asked or deleted.
TEST_F(MiastoTest, UsuwanieMiejscowosciIUlic)
{
    const struct {
        const char *opis;
        bool ulica;
        const char *nazwa;
        int odpowiedz;
        const char *komunikat; // nullptr: the question is asked
        bool usunieta;
    } przypadki[] = {
        {"ulica z adresem", true, "Mickiewicza", platform::ui::mrYes,
         "Nie można usunąć ulicy „Mickiewicza”, bo jest używana (adresy: 1).", false},
        {"ulica z adresem korespondencyjnym", true, "Kolejowa", platform::ui::mrYes,
         "Nie można usunąć ulicy „Kolejowa”, bo jest używana (adresy korespondencyjne: 1).", false},
        {"miejscowość z ulicami", false, "Borowice", platform::ui::mrYes,
         "Nie można usunąć miejscowości „Borowice”, bo jest używana (ulice: 5, adresy: 1, "
         "adresy korespondencyjne: 1).",
         false},
        {"wolna ulica, odpowiedź Nie", true, "Leśna", platform::ui::mrNo, nullptr, false},
        {"wolna ulica", true, "Leśna", platform::ui::mrYes, nullptr, true},
        {"miejscowość bez ulic", false, "Łęgi", platform::ui::mrYes, nullptr, true},
    };
    for (const auto &p : przypadki) {
        SCOPED_TRACE(p.opis);
        auto f = otworz();
        Query *q = p.ulica ? f->QU : f->QM;
        if (p.ulica) {
            ASSERT_TRUE(f->QM->locate("nazwa", {"Borowice"}));
        }
        ASSERT_TRUE(q->locate("nazwa", {QString::fromUtf8(p.nazwa)}));
        ScriptedResponder odpowiedzi({p.odpowiedz});
        (p.ulica ? f->DBNavigator2 : f->DBNavigator1)->btnClick(platform::ui::DBNavigator::Delete);

        ASSERT_EQ(odpowiedzi.shown().size(), 1u);
        const platform::ui::MessageRequest &okno = odpowiedzi.shown().front();
        EXPECT_EQ(okno.caption, "Usuwanie");
        EXPECT_EQ(okno.text, p.komunikat ? QString::fromUtf8(p.komunikat)
                                         : QStringLiteral("Czy usunąć daną pozycję ze słownika?"));
        const QString tabela = p.ulica ? QStringLiteral("M_ULICA") : QStringLiteral("M_miasto");
        EXPECT_EQ(ile(QStringLiteral("select count(*) from %1 where nazwa = %2")
                          .arg(tabela, platform::db::quote(QString::fromUtf8(p.nazwa)))),
                  p.usunieta ? 0 : 1);
        EXPECT_EQ(q->locate("nazwa", {QString::fromUtf8(p.nazwa)}), !p.usunieta);
    }
}

// The server keeps the rule for every client.
TEST_F(MiastoTest, SerwerNieUsuwaUzywanejUlicy)
{
    try {
        sqltest::exec(*dm->ADO, "delete from M_ULICA where nazwa = 'Mickiewicza'");
        FAIL() << "deleted";
    } catch (const platform::db::DbError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nie można usunąć ulicy „Mickiewicza”, bo jest używana (adresy: 1)."));
    }
    EXPECT_EQ(ile("select count(*) from M_ULICA where nazwa = 'Mickiewicza'"), 1);
}

} // namespace
