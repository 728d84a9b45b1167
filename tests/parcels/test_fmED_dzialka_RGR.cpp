// The usage groups of a parcel on the offscreen platform: the sums of area
// and value over the current rows, the question when the sum differs from
// the parcel's area on closing, the first group proposing the whole parcel,
// the history view following the parcel, and writes that never overwrite
// another clerk's change.
#include "app/Globals.h"
#include "parcels/details/fmED_dzialka_RGR.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using platform::db::DatasetState;
using platform::db::Decimal;
using platform::ui::ScriptedResponder;

namespace {

Decimal liczba(const char *tekst) { return *Decimal::fromString(QString::fromLatin1(tekst)); }

class GrupyUzytkowaniaTest : public testsupport::AppDatabaseSuite<GrupyUzytkowaniaTest> {
public:
    static QString databaseName() { return QStringLiteral("t_parcels_rgr"); }
    // Parcel 1 (1.5 ha, 4 decimals) has two current groups worth 10 and 2.5
    // zł/m², one group that is not offered and one closed row; parcel 2
    // (0.8 ha) one group with an earlier version; parcel 3 none. Parcel 1's
    // group that is not offered has an earlier version too.
    static void prepareDatabase()
    {
        sql("insert into M_JE (teryt, nazwa) values ('1234012', 'Próbna'); "
            "insert into M_OBREBY (kje, numer, nazwa) select kod, '0001', 'Próbny' from M_JE; "
            "insert into M_DZIALKA (kod, ko, n1, numer, pow, dokl) overriding system value "
            "  select v.kod, o.kod, v.kod, v.numer, v.pow, v.dokl from M_OBREBY o, "
            "  (values (1, '12/3', 1.5, 4), (2, '7', 0.8, 2), (3, '9/1', 2.0, 2)) v(kod, numer, pow, dokl); "
            "insert into M_SLOWNIK_RGR (kod, kodN, krst, opis, wartosc) overriding system value values "
            "  (1, null, 'N', 'Grupa nadrzędna', 99), (2, 1, 'B', 'Tereny mieszkaniowe', 10), "
            "  (3, 1, 'R', 'Grunty orne', 2.5); "
            "insert into M_DZ_RGR (kd, krgr, pow, kz) values "
            "  (1, 2, 1.0, null), (1, 3, 0.1, null), (1, 1, 0.2, null), (1, 2, 0.3, 1), "
            "  (2, 3, 0.5, null); "
            "update M_DZ_RGR set pow = 0.8 where kd = 2; "
            "update M_DZ_RGR set pow = 0.1 where kd = 1 and krgr = 1;");
    }

protected:
    void SetUp() override
    {
        KodZmiany = 0;
        AppDatabaseSuite::SetUp();
    }
    void TearDown() override
    {
        AppDatabaseSuite::TearDown();
        KodZmiany = 0;
    }
};

TEST_F(GrupyUzytkowaniaTest, SumyBiezacychGrupIPytaniePrzyZamknieciu)
{
    TfmED_dzialka_RGR forma;
    forma.UstawDzialke(1);
    forma.show();
    EXPECT_EQ(forma.windowTitle(), QStringLiteral("SPOSOBY UŻYTKOWNIA DLA DZIAŁKI: 12/3"));

    // The closed row counts in neither sum; the group that is not offered
    // counts in the area only.
    EXPECT_EQ(forma.SumaPowierzchni, liczba("1.2"));
    EXPECT_EQ(forma.WartoscCalkowita, liczba("102500"));
    EXPECT_EQ(forma.Panele[0]->text(), QStringLiteral("3"));
    EXPECT_EQ(forma.Panele[1]->text(), QStringLiteral("SUMA:1,2000"));
    EXPECT_EQ(forma.Panele[2]->text(), QStringLiteral("POW.DZ.[ha]:1,5000"));
    EXPECT_EQ(forma.Panele[3]->text(), QStringLiteral("WARTOŚĆ:102500,00 zł"));
    forma.QD_RGR->first();
    EXPECT_EQ(forma.QD_RGR->value("CALY").toString(),
              QStringLiteral("SPOSÓB:Tereny mieszkaniowe;\rKRŚT:B;\rWARTOŚĆ CAŁKOWITA:102500,00"));
    EXPECT_EQ(forma.QD_RGR->field("pow").displayText(), QStringLiteral("1,0000"));

    // 1.5 ha against 1.2 ha: No keeps the form open, Yes lets it close.
    ScriptedResponder odpowiedzi({platform::ui::mrNo, platform::ui::mrYes});
    EXPECT_FALSE(forma.close());
    EXPECT_TRUE(forma.isVisible());
    ASSERT_EQ(odpowiedzi.shown().size(), 1u);
    EXPECT_EQ(odpowiedzi.shown()[0].text, QStringLiteral("POW.działki=1,5000<>POW.GRUP=1,2000.KONTYNUOWAĆ ?"));
    EXPECT_EQ(odpowiedzi.shown()[0].caption, QStringLiteral("POTWIERDŹ"));
    EXPECT_EQ(odpowiedzi.shown()[0].buttons, unsigned(platform::ui::btYesNo));
    EXPECT_TRUE(forma.close());
    EXPECT_FALSE(forma.isVisible());
    EXPECT_EQ(odpowiedzi.shown().size(), 2u);

    // Deleting a current group outside a change closes it: the sums drop it.
    forma.show();
    ASSERT_TRUE(forma.QD_RGR->locate("krgr;pow", {3, QStringLiteral("0.1000")}));
    forma.QD_RGR->deleteRecord();
    EXPECT_EQ(forma.SumaPowierzchni, liczba("1.1"));
    EXPECT_EQ(forma.WartoscCalkowita, liczba("100000"));
    EXPECT_EQ(forma.Panele[0]->text(), QStringLiteral("2"));
}

TEST_F(GrupyUzytkowaniaTest, PytanieTylkoGdyPowierzchnieSieRoznia)
{
    struct {
        const char *dzialka, *suma;
        int dokladnosc;
        bool saWiersze;
        QString pytanie;
    } const przypadki[] = {
        {"1.5", "1.5", 4, true, {}},
        {"1.5", "1.49996", 4, true, {}},
        {"1.5", "1.50004", 4, true, {}},
        {"1.5", "1.49995", 4, true, QStringLiteral("POW.działki=1,5000<>POW.GRUP=1,5000.KONTYNUOWAĆ ?")},
        {"1.5", "1.2", 2, true, QStringLiteral("POW.działki=1,50<>POW.GRUP=1,20.KONTYNUOWAĆ ?")},
        {"2", "0", 2, false, {}},
    };
    for (const auto &p : przypadki) {
        SCOPED_TRACE(std::string(p.dzialka) + " / " + p.suma);
        EXPECT_EQ(PytanieOPowierzchni(liczba(p.dzialka), liczba(p.suma), p.dokladnosc, p.saWiersze), p.pytanie);
    }
}

TEST_F(GrupyUzytkowaniaTest, PierwszaGrupaBierzeCalaDzialke)
{
    TfmED_dzialka_RGR forma;
    forma.UstawDzialke(3);
    forma.show();
    ASSERT_TRUE(forma.QD_RGR->isEmpty());
    forma.QD_RGR->append();
    EXPECT_EQ(Decimal::fromString(forma.QD_RGR->field("pow").toDecimalString()), liczba("2"));
    forma.QD_RGR->field("krgr").setValue(2);
    forma.QD_RGR->post();
    EXPECT_EQ(forma.QD_RGR->state(), DatasetState::Browse);
    EXPECT_EQ(forma.QD_RGR->recordCount(), 1);
    EXPECT_EQ(forma.SumaPowierzchni, liczba("2"));
    EXPECT_EQ(forma.WartoscCalkowita, liczba("200000"));

    ScriptedResponder odpowiedzi;
    EXPECT_TRUE(forma.close());
    EXPECT_TRUE(odpowiedzi.shown().empty());

    // The next group proposes nothing.
    forma.show();
    forma.QD_RGR->append();
    EXPECT_TRUE(forma.QD_RGR->field("pow").isNull());
    forma.QD_RGR->cancel();
}

// With the history view on, moving to another parcel shows that parcel's
// rows and versions only.
TEST_F(GrupyUzytkowaniaTest, HistoriaIdzieZaDzialka)
{
    TfmED_dzialka_RGR forma;
    forma.UstawDzialke(1);
    forma.show();
    forma.BtHistoria->click();
    ASSERT_TRUE(forma.Lista().Historia());
    EXPECT_EQ(forma.QD_RGR->recordCount(), 5); // the closed row and the version too
    EXPECT_FALSE(forma.DBGrid1->isColumnHidden(3));

    forma.UstawDzialke(2);
    ASSERT_EQ(forma.QD_RGR->recordCount(), 2);
    for (forma.QD_RGR->first(); !forma.QD_RGR->eof(); forma.QD_RGR->next())
        EXPECT_EQ(forma.QD_RGR->value("kd").toInt(), 2);
    ASSERT_TRUE(forma.QD_RGR->locate("skad", {1}));
    EXPECT_EQ(forma.QD_RGR->value("Z").toString(), QStringLiteral("Z"));
    EXPECT_EQ(forma.QD_RGR->field("pow").displayText(), QStringLiteral("0,50"));
    // Versions only count in no sum.
    EXPECT_EQ(forma.SumaPowierzchni, liczba("0.8"));

    forma.BtHistoria->click();
    EXPECT_EQ(forma.QD_RGR->recordCount(), 1);
    EXPECT_TRUE(forma.DBGrid1->isColumnHidden(3));
}

TEST_F(GrupyUzytkowaniaTest, ZapisNieNadpisujeZmianyInnegoUrzednika)
{
    TfmED_dzialka_RGR forma;
    forma.UstawDzialke(2);
    forma.show();
    forma.QD_RGR->edit();
    forma.QD_RGR->field("pow").setText(QStringLiteral("0,6"));
    sql("update M_DZ_RGR set pow = 0.7 where kd = 2");
    EXPECT_THROW(forma.QD_RGR->post(), platform::db::DbError);
    EXPECT_EQ(forma.QD_RGR->state(), DatasetState::Edit);
    EXPECT_EQ(forma.QD_RGR->field("pow").toDecimalString(), QStringLiteral("0.6"));
    EXPECT_EQ(sqltest::valueOf(*dm->ADO, "select pow from M_DZ_RGR where kd = 2").toString(),
              QStringLiteral("0.7000"));
    forma.QD_RGR->cancel();
}

TEST_F(GrupyUzytkowaniaTest, TylkoOdczytBlokujeEdycje)
{
    TfmED_dzialka_RGR forma;
    forma.UstawDzialke(1);
    forma.TylkoOdczyt = true;
    forma.show();
    EXPECT_TRUE(forma.DBN->isMovingOnly());
    EXPECT_TRUE(forma.DBEdit1->isDataReadOnly());
}

// A change open when the form is made hides the history switch.
TEST_F(GrupyUzytkowaniaTest, HistoriaNiedostepnaWZmianie)
{
    KodZmiany = 9;
    TfmED_dzialka_RGR forma;
    EXPECT_FALSE(forma.BtHistoria->isVisibleTo(&forma));
}

} // namespace
