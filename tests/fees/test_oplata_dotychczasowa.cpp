// The previous fee of a fee letter (V_OPLATY) after a clerk's saves on the
// holder list, offscreen on the demo register: the fee in force before the
// register change that set the current one, however often the row was saved
// inside that change; none for a holder the change created.
#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "fees/holders/FormularzePodmiotu.h"
#include "fees/holders/fmED_podmiot.h"
#include "fees/rules/OplataZapisywana.h"
#include "platform/db/Query.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"

#include <QAction>
#include <gtest/gtest.h>
#include <memory>

using platform::db::DatasetState;
using platform::db::Decimal;
using sqltest::intOf;
using sqltest::valueOf;

namespace {

class OplataDotychczasowaTest : public testsupport::DemoRegisterSuite<OplataDotychczasowaTest> {
public:
    static QString databaseName() { return QStringLiteral("rv_fees_oplata_dotychczasowa"); }

protected:
    void startTest() override
    {
        KodZmiany = 0;
        edytoryOsob() = {};
        fees::formularzePodmiotu() = {};
    }
    void endTest() override
    {
        KodZmiany = 0;
        edytoryOsob() = {};
    }

    platform::db::Connection &c() { return *dm->ADO; }

    // A current parcel with a value, none of the demo's general discount.
    int dzialka()
    {
        return intOf(c(), "select min(kod) from M_DZIALKA where kz is null and wartosc > 0"
                          " and znizka_generalna is null");
    }
    // The demo's open register change (not the change of its open update run).
    int otwartaZmiana()
    {
        return intOf(c(), "select kod from M_ZMIANA where stan = 1 and kod not in (select kod from IMPORT)");
    }
    int slownik(int typ, const char *opis)
    {
        return intOf(c(), QStringLiteral("select kod from M_SLOWNIK where typ = %1 and opis = '%2'")
                              .arg(typ)
                              .arg(QString::fromUtf8(opis)));
    }

    std::unique_ptr<TfmED_podmiot> lista(int obiekt)
    {
        auto fm = std::make_unique<TfmED_podmiot>();
        fm->Obiekt = obiekt;
        fm->WartoscDomyslna = Decimal::fromString(
                                  valueOf(c(), QStringLiteral("select wartosc from M_DZIALKA where kod = %1")
                                                   .arg(obiekt))
                                      .toString())
                                  .value_or(Decimal());
        fm->QP->setParam(QStringLiteral("kz"), KodZmiany);
        fm->show();
        return fm;
    }

    // A natural person who holds nothing yet, added to the list as the clerk
    // adds one (popup "OSOBA FIZYCZNA", the person picked in the editor), in
    // usufruct with the share ul/um, a computed fee of 1 % and VAT 23 %.
    // Returns the person.
    int dodajOsobe(TfmED_podmiot &fm, int ul, int um)
    {
        const int osoba = intOf(c(), "select min(o.kod) from M_OSF o"
                                     " where not exists (select 1 from M_PODMIOT p where p.osoba = o.kod)");
        edytoryOsob().osobaFizyczna = [osoba](int) { WybranyKod = osoba; };
        fm.PokazMenuOsob = [&fm](QMenu *, const QPoint &) { return fm.OSOBAFIZYCZNA1; };
        fm.QP->insert();
        EXPECT_EQ(fm.QP->value("osoba").toInt(), osoba);
        fm.QP->field("kch").setValue(slownik(6, "UŻYTKOWANIE WIECZYSTE"));
        fm.QP->field("ul").setValue(ul);
        fm.QP->field("um").setValue(um);
        fm.QP->field("oplaty").setValue(1);
        fm.QP->field("cykl").setValue(1);
        fm.QP->field("stawka").setValue(slownik(21, "STAWKA 1%"));
        fm.QP->field("vat").setValue(slownik(22, "VAT 23%"));
        fm.QP->post();
        EXPECT_EQ(fm.QP->state(), DatasetState::Browse);
        EXPECT_EQ(fm.QP->value("osoba").toInt(), osoba);
        return osoba;
    }

    // One save of the current row of the list with the field changed.
    static void zapisz(TfmED_podmiot &fm, const char *pole, const QVariant &wartosc)
    {
        fm.QP->edit();
        fm.QP->field(QString::fromLatin1(pole)).setValue(wartosc);
        fm.QP->post();
        ASSERT_EQ(fm.QP->state(), DatasetState::Browse) << pole;
    }

    // The previous gross fee the letter prints for the person.
    QString dotychczasowa(int osoba)
    {
        return valueOf(c(), QStringLiteral("select suma_oplat_stara from V_OPLATY where osoba = %1").arg(osoba))
            .toString();
    }
    Decimal oplata(int osoba)
    {
        return Decimal::fromString(
                   valueOf(c(), QStringLiteral("select oplata from M_PODMIOT where osoba = %1 and kz is null")
                                    .arg(osoba))
                       .toString())
            .value_or(Decimal());
    }
    static QString brutto(const Decimal &netto) { return fees::OplataBrutto(netto, Decimal(23)).toString(2); }
};

// Added in the change with a share typed wrong and corrected there: the
// holder paid nothing before the change.
TEST_F(OplataDotychczasowaTest, aHolderAddedInTheChangeHadNoFeeWhateverItWasSavedWithFirst)
{
    KodZmiany = otwartaZmiana();
    auto fm = lista(dzialka());
    const int osoba = dodajOsobe(*fm, 1, 4);
    EXPECT_EQ(dotychczasowa(osoba), QStringLiteral("0.00")) << "created in the change";

    zapisz(*fm, "um", 2);
    ASSERT_FALSE(oplata(osoba).isZero());
    EXPECT_EQ(dotychczasowa(osoba), QStringLiteral("0.00")) << "the first save inside the change is no previous fee";
}

// A holder paying before the change, whose value is changed twice inside it:
// the fee before the change, not the middle one; a later save that leaves
// the fee as it is changes nothing.
TEST_F(OplataDotychczasowaTest, theFeeBeforeTheChangeNotTheOneSavedInsideIt)
{
    auto fm = lista(dzialka());
    const int osoba = dodajOsobe(*fm, 1, 2);
    const Decimal przed = oplata(osoba);
    ASSERT_FALSE(przed.isZero());
    EXPECT_EQ(dotychczasowa(osoba), brutto(przed)) << "never changed: the fee in force";

    KodZmiany = otwartaZmiana();
    zapisz(*fm, "wartosc", 40000);
    const Decimal srodkowa = oplata(osoba);
    zapisz(*fm, "wartosc", 50000);
    ASSERT_NE(oplata(osoba), srodkowa);
    ASSERT_NE(srodkowa, przed);
    EXPECT_EQ(dotychczasowa(osoba), brutto(przed));

    KodZmiany = 0;
    zapisz(*fm, "teczka", QStringLiteral("T/1"));
    EXPECT_EQ(dotychczasowa(osoba), brutto(przed)) << "a save that kept the fee";
}

} // namespace
