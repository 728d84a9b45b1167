// Valuations and book values of a parcel on their own database: which
// valuation the parcel's value came from, deleting it (with the parcel's
// value, in one transaction), their documents (a shared document outlives
// the removal of one link), browse mode, and the book-value dialog.
#include "app/EdytorDokumentu.h"
#include "app/Globals.h"
#include "parcels/details/EdytorySzczegolow.h"
#include "parcels/changes/GrupaDokumentu.h"
#include "parcels/ModulDzialek.h"
#include "parcels/details/Wyceny.h"
#include "parcels/details/fmED_WartoscKsiegowa.h"
#include "parcels/details/fmED_Wycena.h"
#include "persons/ModulOsob.h"
#include "persons/documents/fmED_dokument.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DbDateEdit.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>
#include <functional>
#include <memory>

using platform::db::DatasetState;
using platform::ui::DBNavigator;
using platform::ui::ScriptedResponder;

namespace {

// ---- which valuation the parcel's value came from ---------------------------

TEST(WartoscZWyceny, WartoscRodzajIDataMuszaBycTeSame)
{
    // Most cases share this midnight QDateTime as the date on both sides; the "data jako dzień"
    // case puts a plain QDate on the parcel side and still expects a match, so the comparison is
    // made on the calendar day, not on the QVariant type.
    const QVariant data = QDateTime(QDate(2024, 1, 15), QTime(0, 0));
    // Each case holds the parcel's value, kind and date, then the valuation's value, kind code and
    // date. By the table, parcel kind 1 pairs with valuation code 1 and parcel kind 2 with code 0,
    // while parcel kind 3 never matches. Values compare as numbers, so "150000.5" equals
    // "150000.50".
    struct Przypadek {
        const char *opis;
        QVariant wartoscDzialki, rodzaj, dataDzialki, wartosc;
        int wycena;
        QVariant dataWyceny;
        // The expected result: true only when the value, the paired kind and the date all agree,
        // and false whenever the parcel value or the valuation date is null.
        bool z;
    } const przypadki[] = {
        {"ta sama wycena", "150000.00", 1, data, "150000.00", 1, data, true},
        {"ta sama liczba inaczej zapisana", "150000.5", 1, data, "150000.50", 1, data, true},
        {"data jako dzień", "150000.00", 1, QDate(2024, 1, 15), "150000.00", 1, data, true},
        {"wartość z negocjacji", "90000.00", 2, data, "90000.00", 0, data, true},
        {"negocjacje, gdy wartość z wyceny", "150000.00", 1, data, "150000.00", 0, data, false},
        {"wycena, gdy wartość z negocjacji", "150000.00", 2, data, "150000.00", 1, data, false},
        {"szacunek nie pochodzi z wyceny", "150000.00", 3, data, "150000.00", 1, data, false},
        {"inna wartość", "150000.00", 1, data, "150000.01", 1, data, false},
        {"inna data", "150000.00", 1, data, "150000.00", 1, QDateTime(QDate(2024, 1, 16), QTime(0, 0)), false},
        {"działka bez wartości", QVariant(), QVariant(), QVariant(), "150000.00", 1, data, false},
        {"wycena bez daty", "150000.00", 1, data, "150000.00", 1, QVariant(), false},
    };
    // Every case is checked even after one fails, and the description is printed with the failure
    // so the row can be identified.
    for (const Przypadek &p : przypadki)
        EXPECT_EQ(wyceny::WartoscZWyceny(p.wartoscDzialki, p.rodzaj, p.dataDzialki, p.wartosc, p.wycena,
                                         p.dataWyceny),
                  p.z)
            << p.opis;
}

// Accepted text is empty, digits only, or digits with exactly one separator, either comma or
// point, which may stand at either end ("12," and ",5"). A second separator of either kind, a
// letter, a minus sign, a space or an exponent is rejected.
TEST(WartoscKsiegowaTekst, PrzecinekLubKropkaRaz)
{
    for (const char *dobry : {"", "12", "12,5", "12.50", "12,", ",5", "0"})
        EXPECT_TRUE(wyceny::TekstWartosciDozwolony(QString::fromUtf8(dobry))) << dobry;
    for (const char *zly : {"12,5,1", "12.5,1", "1a", "-1", "1 000", "1e5"})
        EXPECT_FALSE(wyceny::TekstWartosciDozwolony(QString::fromUtf8(zly))) << zly;

    // DataZTekstu trims the surrounding spaces and needs yyyy-MM-dd with two-digit month and day.
    // An impossible date (2023 is no leap year), another layout, empty text or trailing characters
    // all give a result that tests false.
    EXPECT_EQ(wyceny::DataZTekstu(" 2024-02-29 "), QDate(2024, 2, 29));
    for (const char *zla : {"2023-02-29", "2024-2-1", "29.02.2024", "", "2024-02-29x"})
        EXPECT_FALSE(wyceny::DataZTekstu(QString::fromUtf8(zla))) << zla;
}

// ---- the forms on a database --------------------------------------------------

class WycenyTest : public testsupport::AppDatabaseSuite<WycenyTest> {
public:
    // Each suite gets its own database under this name, so these tests never share rows with other
    // suites.
    static QString databaseName() { return QStringLiteral("t_parcels_wyceny"); }
    // Seeds one territorial unit, one precinct taken from it, and dictionary entries of types 2, 3
    // and 15. The helpers below select from M_OBREBY and from the type-15 entry without a filter,
    // so each of them relies on exactly one such row.
    static void prepareDatabase()
    {
        sql("insert into M_JE (teryt, nazwa) values ('1465011', 'Próbna'); "
            "insert into M_OBREBY (kje, numer, nazwa) select kod, '0007', 'Sady' from M_JE; "
            "insert into M_SLOWNIK (typ, opis) values (2, 'PORÓWNAWCZE'), (3, 'Anna Nowicka'), "
            "  (15, 'OPERAT SZACUNKOWY');");
        ZarejestrujModulDzialek();
    }

protected:
    // The globals KodZmiany and WybranyKod are cleared before the base SetUp, so a value left by
    // an earlier test cannot reach this one's forms. A skipped test returns before the person
    // module is registered.
    void SetUp() override
    {
        KodZmiany = 0;
        WybranyKod = 0;
        AppDatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        ZarejestrujModulOsob();
    }
    // The globals are cleared again after the base TearDown, so whatever ran last leaves them at
    // zero.
    void TearDown() override
    {
        AppDatabaseSuite::TearDown();
        KodZmiany = 0;
        WybranyKod = 0;
    }

    // Both helpers run a single-value query on the application's own connection, the one the forms
    // use, so each sees what the forms have written.
    int liczba(const QString &s) { return sqltest::intOf(*dm->ADO, s); }
    QVariant wartosc(const QString &s) { return sqltest::valueOf(*dm->ADO, s); }

    // A parcel with the value given as SQL ("150000, 1, '2024-01-15'").
    int dzialka(const QString &numer, const QString &wartoscRodzajData = QStringLiteral("null, null, null"))
    {
        // The value, kind and date are pasted into the select list as raw SQL; the default "null,
        // null, null" makes a parcel without a value. The new key comes back from the returning
        // clause.
        return liczba(QStringLiteral("insert into M_DZIALKA (ko, n1, numer, pow, wartosc, wartosc_rodzaj, "
                                     "data_wyceny) select kod, 1, '%1', 0.5, %2 from M_OBREBY returning kod")
                          .arg(numer, wartoscRodzajData));
    }
    // ro is written to rodzaj_obiekt: 1 for a parcel, the default, and 0 for a real estate as the
    // tests use it. The kind code is 1 for a valuation, 0 for negotiations and 3 for a book value.
    // The value goes in unquoted as a number, the date quoted.
    int wycena(int obiekt, int rodzaj, const QString &wartosc, const QString &data, int ro = 1)
    {
        return liczba(QStringLiteral("insert into M_WYCENA (rodzaj_obiekt, obiekt, wycena, wartosc, data) "
                                     "values (%1, %2, %3, %4, '%5') returning kod")
                          .arg(ro)
                          .arg(obiekt)
                          .arg(rodzaj)
                          .arg(wartosc, data));
    }
    // The document's kind is the type-15 dictionary entry, which the forms show under "Rodzaj:".
    int dokument(const QString &sygnatura)
    {
        return liczba(QStringLiteral("insert into M_DOKUMENT (rodzaj, sygnatura) select kod, '%1' from M_SLOWNIK "
                                     "where typ = 15 returning kod")
                          .arg(sygnatura));
    }
    // The link kind used by these tests is 5 for a valuation, 1 for the parcel itself and 8 for a
    // book value, the last two keyed by the parcel's kod.
    void polacz(int kdok, int obiekt, int rodzaj)
    {
        sql(QStringLiteral("insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj) values (%1, %2, %3)")
                .arg(kdok)
                .arg(obiekt)
                .arg(rodzaj));
    }
    // Counts every link of the document, whatever its kind, so a shared document shows more than
    // one.
    int linki(int kdok) { return liczba(QStringLiteral("select count(*) from M_DOKUMENT_OBIEKT where kdok = %1").arg(kdok)); }
    // True only when exactly one row with that kod exists in the named table.
    bool jest(const char *tabela, int kod)
    {
        return liczba(QStringLiteral("select count(*) from %1 where kod = %2").arg(QString::fromLatin1(tabela)).arg(kod))
               == 1;
    }
    // concat_ws drops nulls, so a parcel without a value reads as an empty string, while one with
    // a value reads "150000.00|1|2024-01-15"; the cast to date keeps the time out.
    QString wartoscDzialki(int kod)
    {
        return wartosc(QStringLiteral("select concat_ws('|', wartosc, wartosc_rodzaj, data_wyceny::date) "
                                      "from M_DZIALKA where kod = %1")
                           .arg(kod))
            .toString();
    }

    // The valuation list opened on its own for the parcel, as the program registers it.
    std::unique_ptr<TfmED_Wycena> otworz(int kodDzialki, bool tylkoOdczyt = false)
    {
        // The details editor is opened by its registered class name; the unique_ptr owns the form
        // and deletes it when the test ends.
        auto *w = qobject_cast<TfmED_Wycena *>(OtworzEdytorSzczegolow("TfmED_Wycena", kodDzialki, tylkoOdczyt));
        EXPECT_NE(w, nullptr);
        return std::unique_ptr<TfmED_Wycena>(w);
    }

    // Runs the action while the next modal document editor is shown, then
    // closes it.
    static void wEdytorze(const std::function<void(TfmED_dokument &)> &akcja, bool *widziany)
    {
        // A zero-delay timer runs only once the event loop turns, and that happens inside the
        // modal loop of the editor the next click opens, so this must be called before that click.
        // A failed ASSERT returns only from the lambda, which is why the caller checks the flag.
        QTimer::singleShot(0, [akcja, widziany] {
            auto *edytor = qobject_cast<TfmED_dokument *>(QApplication::activeModalWidget());
            ASSERT_NE(edytor, nullptr);
            *widziany = true;
            akcja(*edytor);
            // Closing the editor ends its modal loop, so the click that opened it can return.
            edytor->close();
        });
    }
};

// Five valuations are stored, but only three are listed: the book value (code 3) and the row with
// rodzaj_obiekt 0 share the parcel's key and are left out.
TEST_F(WycenyTest, ListaWycenDzialki)
{
    const int kd = dzialka("11/2", "150000, 1, '2024-01-15'");
    const int zrodlo = wycena(kd, 1, "150000", "2024-01-15");
    const int starsza = wycena(kd, 1, "120000", "2018-03-01");
    const int negocjacje = wycena(kd, 0, "140000", "2023-06-30");
    wycena(kd, 3, "100000", "2024-12-31");       // a book value: not listed
    wycena(kd, 1, "999999", "2024-02-01", 0);    // a real estate with the same key

    auto f = otworz(kd);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("WYCENY NEGOCJACJE:DZIAŁKA:11/2"));
    ASSERT_EQ(f->QW->recordCount(), 3);
    std::vector<int> kody;
    for (f->QW->first(); !f->QW->eof(); f->QW->next())
        kody.push_back(f->QW->value("kod").toInt());
    // Listed by date, newest first: 2024-01-15, 2023-06-30, then 2018-03-01.
    EXPECT_EQ(kody, (std::vector<int>{zrodlo, negocjacje, starsza})); // newest first
    f->QW->first();
    EXPECT_EQ(f->QW->value("wycena_opis").toString(), QStringLiteral("WYCENA"));
    // CALY joins an empty first field, the value with a comma as decimal separator, the date and
    // the kind's description, all separated by semicolons.
    EXPECT_EQ(f->QW->value("CALY").toString(), QStringLiteral(";150000,00;2024-01-15;WYCENA"));
    EXPECT_EQ(f->QW->field("wartosc").displayText(), QStringLiteral("150000,00"));
    EXPECT_EQ(f->edWartosc->text(), QStringLiteral("150000,00"));
    f->QW->next();
    EXPECT_EQ(f->QW->value("wycena_opis").toString(), QStringLiteral("NEGOCJACJE"));
    // The parcel's own value, as the parcel editor would pass it.
    EXPECT_EQ(f->RodzajWartosci.toInt(), 1);
    EXPECT_EQ(f->DataWyceny.toDate(), QDate(2024, 1, 15));
    EXPECT_FALSE(f->TylkoOdczyt);
    // Opened for editing, the navigator shows Delete; browse mode hides it.
    EXPECT_TRUE(f->DBN->button(DBNavigator::Delete)->isVisible());
}

// Deleting the valuation the parcel's value came from clears the value; any
// other valuation, and a real estate's, leave it.
TEST_F(WycenyTest, UsuniecieWycenyZKtorejPochodziWartosc)
{
    // czysci is true only where the valuation's code pairs with the parcel's kind (1 with 1, 0
    // with 2) and the value and date match exactly; a parcel of kind 3 keeps its value.
    struct Przypadek {
        const char *opis;
        const char *wartoscDzialki; // value, kind, date of the parcel
        int wycena;
        const char *wartosc, *data;
        bool czysci;
    } const przypadki[] = {
        {"wycena, z której wartość", "150000, 1, '2024-01-15'", 1, "150000", "2024-01-15", true},
        {"negocjacje, z których wartość", "90000, 2, '2023-05-10'", 0, "90000", "2023-05-10", true},
        {"negocjacje, gdy wartość z wyceny", "150000, 1, '2024-01-15'", 0, "150000", "2024-01-15", false},
        {"inna wartość", "150000, 1, '2024-01-15'", 1, "150000.01", "2024-01-15", false},
        {"inna data", "150000, 1, '2024-01-15'", 1, "150000", "2024-01-14", false},
        {"szacunek", "150000, 3, '2024-01-15'", 1, "150000", "2024-01-15", false},
    };
    // The counter gives each case its own parcel number, 20/1, 20/2 and so on, so the cases do not
    // share rows.
    int n = 0;
    for (const Przypadek &p : przypadki) {
        SCOPED_TRACE(p.opis);
        const int kd = dzialka(QStringLiteral("20/%1").arg(++n), QString::fromUtf8(p.wartoscDzialki));
        const int kod = wycena(kd, p.wycena, QString::fromUtf8(p.wartosc), QString::fromUtf8(p.data));
        // A second, older valuation that must survive each delete, proving only the located row
        // goes.
        const int inna = wycena(kd, 1, "1000", "2001-01-01");
        const QString przed = wartoscDzialki(kd);
        auto f = otworz(kd);
        // Delete acts on the current row, so the valuation under test is made current first.
        ASSERT_TRUE(f->QW->locate("kod", {kod}));

        // The responder answers the first message box Yes and records every box shown, with its
        // text, caption and default answer.
        ScriptedResponder odpowiedzi({platform::ui::mrYes});
        f->DBN->btnClick(DBNavigator::Delete);
        ASSERT_EQ(odpowiedzi.shown().size(), 1u);
        EXPECT_EQ(odpowiedzi.shown()[0].text, QStringLiteral("Czy usunąć daną wycene?"));
        EXPECT_EQ(odpowiedzi.shown()[0].caption, QStringLiteral("Usuwanie"));
        // The confirmation's default answer is No.
        EXPECT_EQ(odpowiedzi.shown()[0].defaultResult, platform::ui::mrNo);
        EXPECT_FALSE(jest("M_WYCENA", kod));
        EXPECT_TRUE(jest("M_WYCENA", inna));
        EXPECT_EQ(f->QW->recordCount(), 1);
        // A cleared value reads as the empty string because concat_ws drops all three null
        // columns.
        EXPECT_EQ(wartoscDzialki(kd), p.czysci ? QString() : przed);
        // The form's own copy of the parcel value follows the database, nulled only when the value
        // was cleared.
        EXPECT_EQ(f->WartoscDzialki.isNull(), p.czysci);
        // The delete leaves no open transaction on the shared connection.
        EXPECT_FALSE(dm->ADO->inTransaction());
    }

    // "Nie" keeps the valuation and the value.
    const int kd = dzialka("21", "150000, 1, '2024-01-15'");
    const int kod = wycena(kd, 1, "150000", "2024-01-15");
    auto f = otworz(kd);
    // Answering No leaves both the valuation and the parcel's value as they were.
    ScriptedResponder nie({platform::ui::mrNo});
    f->DBN->btnClick(DBNavigator::Delete);
    EXPECT_TRUE(jest("M_WYCENA", kod));
    EXPECT_EQ(wartoscDzialki(kd), QStringLiteral("150000.00|1|2024-01-15"));
}

// The form is built by hand rather than through the registered editor so rodzaj_obiekt can be 0
// with Obiekt equal to the parcel's kod and a matching value, kind and date; only the object kind
// tells them apart, and the parcel's value stays.
TEST_F(WycenyTest, UsuniecieWycenyNieruchomosciNieDotykaDzialek)
{
    // A parcel whose key is also a real estate's, with the same value.
    const int kd = dzialka("30", "150000, 1, '2024-01-15'");
    const int kod = wycena(kd, 1, "150000", "2024-01-15", 0);
    TfmED_Wycena f;
    f.RodzajObiektu = 0;
    f.Obiekt = kd;
    f.WartoscDzialki = QStringLiteral("150000.00");
    f.RodzajWartosci = 1;
    f.DataWyceny = QDate(2024, 1, 15);
    f.show();
    ASSERT_EQ(f.QW->recordCount(), 1);
    ScriptedResponder tak({platform::ui::mrYes});
    f.DBN->btnClick(DBNavigator::Delete);
    EXPECT_FALSE(jest("M_WYCENA", kod));
    EXPECT_EQ(wartoscDzialki(kd), QStringLiteral("150000.00|1|2024-01-15"));
}

// The valuation and the parcel's value go together or not at all; a value a
// second clerk gave the parcel meanwhile is not cleared.
TEST_F(WycenyTest, UsuniecieWJednejTransakcji)
{
    const int kd = dzialka("40", "150000, 1, '2024-01-15'");
    const int kod = wycena(kd, 1, "150000", "2024-01-15");
    auto f = otworz(kd);
    // A PostgreSQL trigger that raises an error for this one row only, so the delete fails inside
    // the database after the form has begun its work.
    sql(QStringLiteral("create function test_blokada() returns trigger language plpgsql as $$ "
                       "begin raise exception 'Wycena zablokowana'; end $$; "
                       "create trigger test_blokada before delete on M_WYCENA for each row "
                       "when (old.kod = %1) execute function test_blokada()")
            .arg(kod));
    {
        ScriptedResponder tak({platform::ui::mrYes});
        try {
            f->DBN->btnClick(DBNavigator::Delete);
            // Reached only if the click returns without the database error propagating out of it.
            ADD_FAILURE() << "no error";
        } catch (const platform::db::DbError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("Wycena zablokowana"))) << e.message().toStdString();
        }
    }
    // Once the trigger is dropped the same valuation can be deleted; the checks below show the
    // failed attempt changed neither table and left no transaction open.
    sql("drop trigger test_blokada on M_WYCENA; drop function test_blokada()");
    EXPECT_TRUE(jest("M_WYCENA", kod));
    EXPECT_EQ(wartoscDzialki(kd), QStringLiteral("150000.00|1|2024-01-15"));
    EXPECT_EQ(f->QW->recordCount(), 1);
    EXPECT_FALSE(dm->ADO->inTransaction());

    // Meanwhile the parcel got another value (the form still holds the old one).
    sql(QStringLiteral("update M_DZIALKA set wartosc = 175000, data_wyceny = '2024-06-01' where kod = %1").arg(kd));
    // The form still holds 150000 and 2024-01-15, but the row now has 175000 and 2024-06-01; the
    // valuation goes and the newer value stays, so the clearing does not act on the form's copy
    // alone.
    ScriptedResponder tak({platform::ui::mrYes});
    f->DBN->btnClick(DBNavigator::Delete);
    EXPECT_FALSE(jest("M_WYCENA", kod));
    EXPECT_EQ(wartoscDzialki(kd), QStringLiteral("175000.00|1|2024-06-01"));
}

TEST_F(WycenyTest, NowaWycena)
{
    const int kd = dzialka("50");
    // A new change row becomes KodZmiany, and the saved valuation is expected to carry it in kz1.
    KodZmiany = liczba("insert into M_ZMIANA (stan) values (1) returning kod");
    auto f = otworz(kd);
    f->DBN->btnClick(DBNavigator::Insert);
    ASSERT_EQ(f->QW->state(), DatasetState::Insert);
    // A row being inserted has no kod yet, so no document can be made for it.
    EXPECT_FALSE(f->btDokument->isEnabled());
    // A new row starts with code 1, a valuation.
    EXPECT_EQ(f->QW->value("wycena").toInt(), 1);

    // With no scripted answers the responder only records the boxes.
    ScriptedResponder odpowiedzi;
    // Each Post stops at the first missing field: the first shows the value message; once a value
    // is typed, the second shows the date message. The row stays in Insert and nothing reaches
    // M_WYCENA.
    f->DBN->btnClick(DBNavigator::Post);
    f->edWartosc->setText(QStringLiteral("123456,78"));
    f->DBN->btnClick(DBNavigator::Post);
    ASSERT_EQ(odpowiedzi.shown().size(), 2u);
    EXPECT_EQ(odpowiedzi.shown()[0].text, QStringLiteral("Wartość nie może być pusta!\nPodaj wartość działki."));
    EXPECT_EQ(odpowiedzi.shown()[0].caption, QStringLiteral("Uwaga"));
    EXPECT_EQ(odpowiedzi.shown()[0].icon, platform::ui::Icon::Error);
    EXPECT_EQ(odpowiedzi.shown()[1].text, QStringLiteral("Data wyceny nie może być pusta!\nPodaj datę wyceny."));
    EXPECT_EQ(f->QW->state(), DatasetState::Insert);
    EXPECT_EQ(liczba(QStringLiteral("select count(*) from M_WYCENA where obiekt = %1").arg(kd)), 0);

    // Only digits are typed and the saved date is 2024-05-20, so the date edit places the
    // separators itself.
    QTest::keyClicks(f->edData, QStringLiteral("20240520"));
    f->DBN->btnClick(DBNavigator::Post);
    ASSERT_EQ(f->QW->state(), DatasetState::Browse);
    const int kod = f->QW->value("kod").toInt();
    // The value typed with a comma is stored as 123456.78; coalesce turns a missing kdok into 0,
    // so the last field shows no document was attached.
    EXPECT_EQ(wartosc(QStringLiteral("select concat_ws('|', rodzaj_obiekt, obiekt, wycena, wartosc, data::date, kz1, "
                                     "coalesce(kdok, 0)) from M_WYCENA where kod = %1")
                          .arg(kod))
                  .toString(),
              QStringLiteral("1|%1|1|123456.78|2024-05-20|%2|0").arg(kd).arg(KodZmiany));
    // Saving a valuation creates no kind-5 link on its own.
    EXPECT_EQ(liczba(QStringLiteral("select count(*) from M_DOKUMENT_OBIEKT where obiekt_rodzaj = 5 and obiekt = %1")
                         .arg(kod)),
              0);
    // After the save the row has a kod, so a document can be made, but there is none to remove
    // yet.
    EXPECT_TRUE(f->btDokument->isEnabled());
    EXPECT_FALSE(f->BtDokumentUsun->isEnabled());
}

// A document made for a valuation is linked to it; one picked in the
// editor instead is linked too.
TEST_F(WycenyTest, DokumentWyceny)
{
    const int kd = dzialka("60");
    const int kod = wycena(kd, 1, "50000", "2024-03-01");
    auto f = otworz(kd);
    bool widziany = false;
    // The editor opened by the click is checked for link kind 5, then filled with the type-15 kind
    // and a signature and saved.
    wEdytorze(
        [](TfmED_dokument &e) {
            EXPECT_EQ(e.RodzajObiektu, 5);
            e.QDOK->field("rodzaj").setValue(sqltest::intOf(*dmRolvana->ADO, "select kod from M_SLOWNIK where typ = 15"));
            e.QDOK->field("sygnatura").setValue(QStringLiteral("OS/1/2024"));
            e.Zapisz();
        },
        &widziany);
    f->btDokumentClick();
    ASSERT_TRUE(widziany);
    // The new document is recorded twice: as a kind-5 link to the valuation and in the valuation's
    // own kdok column.
    const int kdok = liczba(QStringLiteral("select kdok from M_DOKUMENT_OBIEKT where obiekt_rodzaj = 5 and obiekt = %1")
                                .arg(kod));
    ASSERT_GT(kdok, 0);
    EXPECT_EQ(linki(kdok), 1);
    EXPECT_EQ(liczba(QStringLiteral("select kdok from M_WYCENA where kod = %1").arg(kod)), kdok);
    // The group box's fields are found by their object names, "Sygn.:" and "Rodzaj:", and show the
    // linked document.
    EXPECT_EQ(f->GroupBoxDokument->findChild<platform::ui::DbEdit *>("Sygn.:")->text(), QStringLiteral("OS/1/2024"));
    EXPECT_EQ(f->GroupBoxDokument->findChild<platform::ui::DbEdit *>("Rodzaj:")->text(),
              QStringLiteral("OPERAT SZACUNKOWY"));
    EXPECT_TRUE(f->BtDokumentUsun->isEnabled());

    // Another valuation: the clerk picks an existing document.
    const int druga = wycena(kd, 0, "45000", "2024-04-01");
    // The valuation was inserted by SQL, so the list is requeried before it can be located; it has
    // no document yet.
    f->QW->requery();
    ASSERT_TRUE(f->QW->locate("kod", {druga}));
    EXPECT_FALSE(f->BtDokumentUsun->isEnabled());
    widziany = false;
    wEdytorze(
        [kdok](TfmED_dokument &e) {
            e.QDOK->cancel();
            WybranyKod = kdok;
        },
        &widziany);
    f->btDokumentClick();
    ASSERT_TRUE(widziany);
    EXPECT_EQ(linki(kdok), 2);
    EXPECT_EQ(liczba(QStringLiteral("select kdok from M_WYCENA where kod = %1").arg(druga)), kdok);
    EXPECT_EQ(WybranyKod, 0);
    EXPECT_TRUE(f->BtDokumentUsun->isEnabled());
}

// Removing a valuation's document removes this valuation's link; the
// document goes only when nothing else links it.
TEST_F(WycenyTest, WspolnyDokumentPrzetrwaUsuniecieLinku)
{
    // The shared document is linked both to the valuation (kind 5) and to the parcel itself (kind
    // 1).
    const int kd = dzialka("70");
    const int kod = wycena(kd, 1, "50000", "2024-03-01");
    const int wspolny = dokument("OS/7/2024");
    polacz(wspolny, kod, 5);
    polacz(wspolny, kd, 1); // the parcel's own document too
    auto f = otworz(kd);
    ASSERT_TRUE(f->BtDokumentUsun->isEnabled());
    // Shown from the editor's query without the editor ever being shown.
    EXPECT_EQ(f->GroupBoxDokument->findChild<platform::ui::DbEdit *>("Rodzaj:")->text(),
              QStringLiteral("OPERAT SZACUNKOWY"));
    {
        // Answering No leaves both links in place.
        ScriptedResponder nie({platform::ui::mrNo});
        f->BtDokumentUsunClick();
        ASSERT_EQ(nie.shown().size(), 1u);
        EXPECT_EQ(nie.shown()[0].text, QStringLiteral("Czy chcesz usunać dokument dla wyceny?"));
        EXPECT_EQ(nie.shown()[0].caption, QStringLiteral("Pytanie"));
        EXPECT_EQ(linki(wspolny), 2);
    }
    // An empty script with Yes as the second argument answers every following box Yes, including
    // the delete confirmation further down.
    ScriptedResponder tak({}, platform::ui::mrYes);
    f->BtDokumentUsunClick();
    EXPECT_TRUE(jest("M_DOKUMENT", wspolny));
    EXPECT_EQ(linki(wspolny), 1);
    EXPECT_EQ(liczba(QStringLiteral("select count(*) from M_DOKUMENT_OBIEKT where kdok = %1 and obiekt_rodzaj = 1")
                         .arg(wspolny)),
              1);
    EXPECT_TRUE(jest("M_WYCENA", kod));
    EXPECT_FALSE(f->BtDokumentUsun->isEnabled());
    // The embedded document editor is reset to kod 0, and the signature field is emptied.
    EXPECT_EQ(f->fmED_dokument()->Kod, 0);
    EXPECT_TRUE(f->GroupBoxDokument->findChild<platform::ui::DbEdit *>("Sygn.:")->text().isEmpty());

    // A document of this valuation only goes with its link.
    const int wlasny = dokument("OS/8/2024");
    polacz(wlasny, kod, 5);
    // FormShow reloads the valuation's document, which is now the new one linked only here.
    f->FormShow();
    ASSERT_EQ(f->fmED_dokument()->Kod, wlasny);
    // With no other link left, the document row itself is deleted along with its link.
    f->BtDokumentUsunClick();
    EXPECT_FALSE(jest("M_DOKUMENT", wlasny));
    EXPECT_EQ(linki(wlasny), 0);

    // Deleting a valuation takes its link with it; the document stays.
    polacz(wspolny, kod, 5);
    // The shared document is linked again, and deleting the valuation removes only that link; the
    // parcel's link keeps the document.
    f->FormShow();
    f->DBN->btnClick(DBNavigator::Delete);
    EXPECT_FALSE(jest("M_WYCENA", kod));
    EXPECT_TRUE(jest("M_DOKUMENT", wspolny));
    EXPECT_EQ(linki(wspolny), 1);
}

// Browse mode: the list and the document can be looked at, nothing changed.
TEST_F(WycenyTest, TrybTylkoDoOdczytu)
{
    const int kd = dzialka("80", "150000, 1, '2024-01-15'");
    const int kod = wycena(kd, 1, "150000", "2024-01-15");
    const int kdok = dokument("OS/9/2024");
    polacz(kdok, kod, 5);
    auto f = otworz(kd, true);
    ASSERT_TRUE(f->TylkoOdczyt);
    // Every button that changes data is hidden; Next stays for moving through the list.
    for (DBNavigator::Button b : {DBNavigator::Insert, DBNavigator::Delete, DBNavigator::Edit, DBNavigator::Post,
                                  DBNavigator::Cancel})
        EXPECT_FALSE(f->DBN->button(b)->isVisible()) << b;
    EXPECT_TRUE(f->DBN->button(DBNavigator::Next)->isVisible());
    EXPECT_TRUE(f->edWartosc->isReadOnly());

    // Yes is scripted so any question would be answered; the empty record afterwards proves none
    // was asked.
    ScriptedResponder odpowiedzi({platform::ui::mrYes});
    // Calling the dataset directly is blocked too, not just the hidden buttons: edit, insert and
    // delete leave it in Browse.
    f->QW->edit();
    f->QW->insert();
    EXPECT_EQ(f->QW->state(), DatasetState::Browse);
    f->QW->deleteRecord();
    f->edData->clearDate();
    QTest::keyClicks(f->edWartosc, QStringLiteral("9"));
    EXPECT_EQ(f->QW->state(), DatasetState::Browse);
    EXPECT_TRUE(odpowiedzi.shown().empty());
    EXPECT_TRUE(jest("M_WYCENA", kod));
    EXPECT_EQ(wartosc(QStringLiteral("select concat_ws('|', wartosc, data::date) from M_WYCENA where kod = %1").arg(kod))
                  .toString(),
              QStringLiteral("150000.00|2024-01-15"));
    EXPECT_EQ(wartoscDzialki(kd), QStringLiteral("150000.00|1|2024-01-15"));

    // The document is shown, read-only, and cannot be removed.
    EXPECT_FALSE(f->BtDokumentUsun->isEnabled());
    // The handler is called directly even though the button is disabled, and the link still stays.
    f->BtDokumentUsunClick();
    EXPECT_EQ(linki(kdok), 1);
    ASSERT_TRUE(f->btDokument->isEnabled());
    bool widziany = false;
    // The document editor opened from browse mode is itself read-only.
    wEdytorze([](TfmED_dokument &e) { EXPECT_TRUE(e.TylkoOdczyt); }, &widziany);
    f->btDokumentClick();
    EXPECT_TRUE(widziany);
    // A valuation without a document offers none to make.
    const int bez = wycena(kd, 0, "1", "2000-01-01");
    f->FormShow();
    ASSERT_TRUE(f->QW->locate("kod", {bez}));
    EXPECT_FALSE(f->btDokument->isEnabled());
}

// ---- book values ---------------------------------------------------------------

class WartoscKsiegowaTest : public WycenyTest {};

TEST_F(WartoscKsiegowaTest, PierwszaWartoscKsiegowa)
{
    const int kd = dzialka("90");
    TfmED_WartoscKsiegowa f;
    f.RodzajObiektu = 1;
    f.Obiekt = kd;
    // Tytul is appended to the dialog's caption after "Wartość księgowa : ".
    f.Tytul = QStringLiteral("90 Sady");
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Wartość księgowa : 90 Sady"));
    // With no book value stored yet, OK is disabled and the date is empty until a value is typed.
    EXPECT_FALSE(f.btnOK->isEnabled());
    EXPECT_TRUE(f.edData->text().isEmpty());

    // The key filter: digits and one separator, the comma or the point.
    f.edWartosc->setFocus();
    // The key filter drops the letter and keeps only the first separator: "12a34,5.6,7" becomes
    // "1234,567".
    QTest::keyClicks(f.edWartosc, QStringLiteral("12a34,5.6,7"));
    EXPECT_EQ(f.edWartosc->text(), QStringLiteral("1234,567"));
    f.edWartosc->clear();
    // The point is accepted when it is the only separator.
    QTest::keyClicks(f.edWartosc, QStringLiteral("99.5"));
    EXPECT_EQ(f.edWartosc->text(), QStringLiteral("99.5"));
    // Typing a value fills in today's date, enables OK and puts the dataset into Insert.
    EXPECT_EQ(f.edData->text(), QDate::currentDate().toString("yyyy-MM-dd"));
    EXPECT_TRUE(f.btnOK->isEnabled());
    EXPECT_EQ(f.QW->state(), DatasetState::Insert);

    // Each case sets the fields and clicks OK: one warning per click, captioned "Uwaga", with the
    // dialog staying open. Zero is rejected as not positive, and a date in another layout gets the
    // same message as an empty one.
    struct {
        const char *wartosc, *data, *komunikat;
    } const bledy[] = {
        {"", "2024-12-31", "Wartość księgowa nie może być pusta!"},
        {"0,00", "2024-12-31", "Wartość księgowa musi być większa od zera!"},
        {"10", "", "Data nie może być pusta!\nFormat daty RRRR-MM-DD."},
        {"10", "31.12.2024", "Data nie może być pusta!\nFormat daty RRRR-MM-DD."},
    };
    for (const auto &b : bledy) {
        SCOPED_TRACE(b.komunikat);
        f.edWartosc->setText(QString::fromUtf8(b.wartosc));
        f.edData->setText(QString::fromUtf8(b.data));
        ScriptedResponder odpowiedzi;
        f.btnOKClick();
        ASSERT_EQ(odpowiedzi.shown().size(), 1u);
        EXPECT_EQ(odpowiedzi.shown()[0].text, QString::fromUtf8(b.komunikat));
        EXPECT_EQ(odpowiedzi.shown()[0].caption, QStringLiteral("Uwaga"));
        EXPECT_TRUE(f.isVisible());
    }
    // None of the rejected attempts wrote a row.
    EXPECT_EQ(liczba(QStringLiteral("select count(*) from M_WYCENA where obiekt = %1").arg(kd)), 0);

    f.edWartosc->setText(QStringLiteral("250000.5"));
    f.edData->setText(QStringLiteral("2024-12-31"));
    f.mmOpis->setPlainText(QStringLiteral("Bilans roczny"));
    f.btnOKClick();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // string_agg over all the parcel's rows yields one row: object kind 1, code 3, the point-typed
    // value as 250000.50, the date and the description; nothing follows the description, so kz1 is
    // null.
    EXPECT_EQ(wartosc(QStringLiteral("select string_agg(concat_ws('|', rodzaj_obiekt, wycena, wartosc, data::date, opis, "
                                     "kz1), ';') from M_WYCENA where obiekt = %1")
                          .arg(kd))
                  .toString(),
              QStringLiteral("1|3|250000.50|2024-12-31|Bilans roczny"));
    // The parcel's own value is not touched.
    EXPECT_EQ(wartoscDzialki(kd), QString());
}

// With two book values the dialog loads the newest by date, 2000 shown with a comma; OK updates
// only that row and adds none.
TEST_F(WartoscKsiegowaTest, ZmieniaTylkoNajnowsza)
{
    const int kd = dzialka("91");
    const int starsza = wycena(kd, 3, "1000", "2022-12-31");
    const int nowsza = wycena(kd, 3, "2000", "2023-12-31");
    TfmED_WartoscKsiegowa f;
    f.Obiekt = kd;
    f.show();
    EXPECT_EQ(f.edWartosc->text(), QStringLiteral("2000,00"));
    EXPECT_EQ(f.edData->text(), QStringLiteral("2023-12-31"));
    f.edWartosc->setText(QStringLiteral("2500"));
    f.btnOKClick();
    EXPECT_EQ(wartosc(QStringLiteral("select wartosc from M_WYCENA where kod = %1").arg(nowsza)).toString(),
              QStringLiteral("2500.00"));
    EXPECT_EQ(wartosc(QStringLiteral("select wartosc from M_WYCENA where kod = %1").arg(starsza)).toString(),
              QStringLiteral("1000.00"));
    EXPECT_EQ(liczba(QStringLiteral("select count(*) from M_WYCENA where obiekt = %1").arg(kd)), 2);
}

// A document added for a book value never saved goes again when the dialog
// closes; with "OK" it stays. Opening and closing changes nothing.
TEST_F(WartoscKsiegowaTest, DokumentDodanyBezZapisu)
{
    // The type-15 dictionary kod, used as the document kind.
    const int typ15 = liczba("select kod from M_SLOWNIK where typ = 15");
    // Adds a document through the editor, checking that it links as kind 8 to the dialog's object,
    // and returns the new document's kod found by its signature.
    auto dodaj = [&](TfmED_WartoscKsiegowa &f, const QString &sygnatura) {
        bool widziany = false;
        wEdytorze(
            [&](TfmED_dokument &e) {
                EXPECT_EQ(e.RodzajObiektu, 8);
                EXPECT_EQ(e.Obiekt, f.Obiekt);
                e.QDOK->field("rodzaj").setValue(typ15);
                e.QDOK->field("sygnatura").setValue(sygnatura);
                e.Zapisz();
            },
            &widziany);
        f.btnDodajDokClick();
        EXPECT_TRUE(widziany);
        return liczba(QStringLiteral("select kod from M_DOKUMENT where sygnatura = '%1'").arg(sygnatura));
    };

    // Cancel runs first, then OK, each on its own parcel, so the two runs share no rows.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Anuluj");
        const int kd = dzialka(ok ? "92/1" : "92/2");
        TfmED_WartoscKsiegowa f;
        f.Obiekt = kd;
        f.show();
        {
            ScriptedResponder odpowiedzi;
            // Adding a document first needs a value and then a date; each click with one missing
            // shows one message and opens no editor.
            f.btnDodajDokClick();
            f.edWartosc->setText(QStringLiteral("500"));
            f.edData->clear();
            f.btnDodajDokClick();
            ASSERT_EQ(odpowiedzi.shown().size(), 2u);
            EXPECT_EQ(odpowiedzi.shown()[0].text, QStringLiteral("Podaj wartość!"));
            EXPECT_EQ(odpowiedzi.shown()[1].text, QStringLiteral("Podaj datę!"));
        }
        f.edData->setText(QStringLiteral("2024-12-31"));
        const int kdok = dodaj(f, ok ? "KS/1" : "KS/2");
        ASSERT_GT(kdok, 0);
        // After the add, the dialog reports the new document, Remove is enabled and Add is
        // disabled.
        EXPECT_EQ(f.Dokument(), kdok);
        EXPECT_TRUE(f.BtDokumentUsun->isEnabled());
        EXPECT_FALSE(f.btnDodajDok->isEnabled());
        // OK saves the book value and keeps the document; Cancel deletes both the document and its
        // link, since no book value was ever saved.
        if (ok)
            f.btnOKClick();
        else
            f.btnAnuluj->click();
        EXPECT_EQ(jest("M_DOKUMENT", kdok), ok);
        EXPECT_EQ(linki(kdok), ok ? 1 : 0);
        EXPECT_EQ(liczba(QStringLiteral("select count(*) from M_WYCENA where obiekt = %1").arg(kd)), ok ? 1 : 0);
    }

    // A document linked earlier to a parcel without a book value stays when
    // the dialog is only opened and closed.
    const int kd = dzialka("93");
    // A kind-8 link made earlier to a parcel without a book value.
    const int kdok = dokument("KS/3");
    polacz(kdok, kd, 8);
    TfmED_WartoscKsiegowa f;
    f.Obiekt = kd;
    f.show();
    EXPECT_EQ(f.Dokument(), kdok);
    EXPECT_FALSE(f.btnOK->isEnabled());
    // Only opening and closing the dialog keeps that link and writes no book value.
    f.reject();
    EXPECT_EQ(linki(kdok), 1);
    EXPECT_EQ(liczba(QStringLiteral("select count(*) from M_WYCENA where obiekt = %1").arg(kd)), 0);
}

// "&Usuń" asks first and removes the parcel's link; a document linked
// elsewhere too stays.
TEST_F(WartoscKsiegowaTest, UsuniecieDokumentuPytaIZostawiaWspolny)
{
    // The document has both a kind-8 link and a kind-1 link to the same parcel.
    const int kd = dzialka("94");
    wycena(kd, 3, "700", "2023-12-31");
    const int kdok = dokument("KS/4");
    polacz(kdok, kd, 8);
    polacz(kdok, kd, 1);
    TfmED_WartoscKsiegowa f;
    f.Obiekt = kd;
    f.show();
    ASSERT_TRUE(f.BtDokumentUsun->isEnabled());
    {
        // Answering No leaves both links.
        ScriptedResponder nie({platform::ui::mrNo});
        f.BtDokumentUsunClick();
        ASSERT_EQ(nie.shown().size(), 1u);
        EXPECT_EQ(nie.shown()[0].caption, QStringLiteral("Pytanie"));
        EXPECT_EQ(linki(kdok), 2);
    }
    // Yes removes only the kind-8 link; the kind-1 link keeps the document, and the dialog again
    // offers Add but has nothing to view.
    ScriptedResponder tak({}, platform::ui::mrYes);
    f.BtDokumentUsunClick();
    EXPECT_TRUE(jest("M_DOKUMENT", kdok));
    EXPECT_EQ(liczba(QStringLiteral("select count(*) from M_DOKUMENT_OBIEKT where kdok = %1 and obiekt_rodzaj = 8")
                         .arg(kdok)),
              0);
    EXPECT_EQ(linki(kdok), 1);
    EXPECT_EQ(f.Dokument(), 0);
    EXPECT_TRUE(f.btnDodajDok->isEnabled());
    EXPECT_FALSE(f.btDokument->isEnabled());

    // The book-value document alone goes with its link.
    const int sam = dokument("KS/5");
    // A document linked only as the book value's is deleted together with its link.
    polacz(sam, kd, 8);
    f.FormShow();
    ASSERT_EQ(f.Dokument(), sam);
    f.BtDokumentUsunClick();
    EXPECT_FALSE(jest("M_DOKUMENT", sam));
}

// In browse mode the value and description edits are read-only, and setting text does not take the
// dataset out of Browse. OK, Remove and Add are disabled while viewing stays enabled, the embedded
// editor is read-only too, and calling the handlers directly changes neither the link nor the
// value.
TEST_F(WartoscKsiegowaTest, TrybTylkoDoOdczytu)
{
    const int kd = dzialka("95");
    const int kod = wycena(kd, 3, "700", "2023-12-31");
    const int kdok = dokument("KS/6");
    polacz(kdok, kd, 8);
    TfmED_WartoscKsiegowa f;
    f.Obiekt = kd;
    f.TylkoOdczyt = true;
    f.show();
    EXPECT_TRUE(f.edWartosc->isReadOnly());
    EXPECT_TRUE(f.mmOpis->isReadOnly());
    f.edWartosc->setText(QStringLiteral("800"));
    EXPECT_EQ(f.QW->state(), DatasetState::Browse);
    EXPECT_FALSE(f.btnOK->isEnabled());
    EXPECT_FALSE(f.BtDokumentUsun->isEnabled());
    EXPECT_FALSE(f.btnDodajDok->isEnabled());
    ASSERT_TRUE(f.btDokument->isEnabled());
    EXPECT_TRUE(f.fmED_dokument()->TylkoOdczyt);
    f.BtDokumentUsunClick();
    f.btnOKClick();
    EXPECT_EQ(linki(kdok), 1);
    EXPECT_EQ(wartosc(QStringLiteral("select wartosc from M_WYCENA where kod = %1").arg(kod)).toString(),
              QStringLiteral("700.00"));
}

} // namespace
