// The real-estate editor on the demo register with parcels of its own: a
// new real estate is written only when saved (two parcels joined), a value
// change recomputes the fees of the holders of all its parcels in one
// transaction with every answer of the instalment question, and deleting
// the real estate frees its parcels.
#include "app/dmRolvana.h"
#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "fees/instalments/frmOplatyRatalne.h"
#include "fees/ModulOplat.h"
#include "fees/holders/ZapisPodmiotu.h"
#include "parcels/estates/fmED_nieruchomosc.h"
#include "parcels/ListaPodmiotow.h"
#include "persons/ModulOsob.h"
#include "platform/db/Query.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/parcels/OdpowiedzRat.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/DrugiUrzednik.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>
#include <memory>

using platform::ui::ScriptedResponder;
namespace ui = platform::ui;

namespace {

const QString kDb = QStringLiteral("t_parcels_fmed_nieruchomosc");
const int kRok = 2030;

// Precinct 9201 with parcels 92001 (12) and 92002 (15) in no real estate and
// without a value: 92001 holds a permanent manager paying 3 %, 92002 a
// perpetual usufructuary paying 1 % (the fee that more than doubles), both
// computed from the value. 92003 is a third parcel of the precinct that may
// be picked; 92004 belongs to precinct 9202. A change a test left open is
// ended first: its rows are its own until then.
const char *const kFixture = R"SQL(
update M_ZMIANA set stan = 2 where stan in (0, 1);
delete from T_WYBOR where kop in (9900, 9901);
delete from M_RATY where kodp in (93001, 93002);
delete from M_PODMIOT where kod in (93001, 93002);
update M_DZIALKA set kn = null where kod between 92001 and 92004;
delete from M_NIE where ko in (9201, 9202);
delete from M_DZIALKA where kod between 92001 and 92004;
insert into M_DZIALKA (kod, ko, n1, n2, numer, pow, dokl, wartosc) overriding system value values
  (92001, 9201, 12, null, '12', 0.1000, 2, null),
  (92002, 9201, 15, null, '15', 0.2500, 4, null),
  (92003, 9201, 18, null, '18', 0.3000, 2, null),
  (92004, 9202, 3, null, '3', 0.3000, 2, null);
insert into M_PODMIOT (kod, obiekt, rodzaj_obiekt, osoba, rodzaj_osoby, kch, ul, um, oplaty, wyliczana,
                       stawka, vat, wartosc, oplata, raty, grupa_wybor) overriding system value values
  (93001, 92001, 1, (select min(kod) + 1 from M_OSF), (select kod from M_SLOWNIK where typ = 12 and opis = 'OSOBA FIZYCZNA'),
   (select kod from M_SLOWNIK where typ = 6 and opis = 'TRWAŁY ZARZĄD'), 1, 1, 1, 1,
   (select kod from M_SLOWNIK where typ = 21 and opis = 'STAWKA 3%'), (select kod from M_SLOWNIK where typ = 22 and opis = 'VAT 23%'),
   null, 3000.00, 0, 1),
  (93002, 92002, 1, (select min(kod) from M_OSF), (select kod from M_SLOWNIK where typ = 12 and opis = 'OSOBA FIZYCZNA'),
   (select kod from M_SLOWNIK where typ = 6 and opis = 'UŻYTKOWANIE WIECZYSTE'), 1, 1, 1, 1,
   (select kod from M_SLOWNIK where typ = 21 and opis = 'STAWKA 1%'), (select kod from M_SLOWNIK where typ = 22 and opis = 'VAT 23%'),
   null, 1000.00, 0, 1);
)SQL";


class NieruchomoscTest : public testsupport::AppDatabaseSuite<NieruchomoscTest> {
public:
    static QString databaseName() { return kDb; }
    static bool demoData() { return true; }
    static bool usesDMsp() { return true; }
    static void prepareDatabase()
    {
        sql("insert into M_JE (kod, teryt, nazwa) overriding system value values (9200, '146502', 'Nowowo');"
            "insert into M_OBREBY (kod, kje, wyr, numer, nazwa, nd_ark) overriding system value values "
            "(9201, 9200, 'G', '0011', 'Łąki', 0), (9202, 9200, 'M', '0012', 'Centrum', 0);");
    }

protected:
    void SetUp() override
    {
        AppDatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        KodZmiany = 0;
        ZarejestrujModulOsob();
        ZarejestrujModulOplat();
        QFile ini(QStringLiteral("KXVVelta.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QStringLiteral("[Konfiguracja_Velta]\nRok_oplaty=%1\n").arg(kRok).toUtf8());
        ini.close();
        sqltest::exec(*dm->ADO, QString::fromUtf8(kFixture));
    }
    void TearDown() override
    {
        KodZmiany = 0;
        AppDatabaseSuite::TearDown();
    }

    QVariant wartosc(const QString &sql) { return sqltest::valueOf(*dm->ADO, sql); }
    std::string tekst(const QString &sql) { return wartosc(sql).toString().toStdString(); }
    std::string oplata(int kodp)
    {
        return tekst(QStringLiteral("select oplata::numeric(14,2)::text || '/' || raty from M_PODMIOT where kod = %1")
                         .arg(kodp));
    }
    int ileNieruchomosci() { return wartosc(QStringLiteral("select count(*) from M_NIE where ko = 9201")).toInt(); }

    // The form for a new real estate of parcel 92001, shown as the parcel
    // editor shows it (without the modal loop).
    std::unique_ptr<TfmED_nieruchomosc> nowa()
    {
        sqltest::exec(*dm->ADO, QStringLiteral("insert into T_WYBOR (obiekt, co, kop) values (92001, 55, 9900)"));
        auto f = std::make_unique<TfmED_nieruchomosc>();
        f->Ko = 9201;
        f->Kod = 0;
        f->Kop = 9900;
        f->FormShow();
        return f;
    }
    // A saved real estate of parcels 92001 and 92002 valued 100000.
    int zapisana()
    {
        sqltest::exec(*dm->ADO, QStringLiteral(
                                    "insert into M_NIE (oznacz, ko, wartosc, wartosc_rodzaj) values ('Łąki 12-15', 9201, 100000, 1);"
                                    "update M_DZIALKA set kn = (select max(kod) from M_NIE) where kod in (92001, 92002);"));
        return wartosc(QStringLiteral("select max(kod) from M_NIE")).toInt();
    }
    static void wpisz(TfmED_nieruchomosc &f, const QString &oznacz, const QString &wartosc)
    {
        if (f.QN->state() == platform::db::DatasetState::Browse)
            f.QN->edit();
        f.QN->field(QStringLiteral("OZNACZ")).setText(oznacz);
        f.QN->field(QStringLiteral("WARTOSC")).setText(wartosc);
    }
};

TEST_F(NieruchomoscTest, NowaPowstajeDopieroPrzyZapisieZDwochDzialek)
{
    // Closed unsaved: nothing behind.
    {
        ScriptedResponder boxes({ui::mrNo});
        auto f = nowa();
        EXPECT_EQ(ileNieruchomosci(), 0);
        EXPECT_EQ(f->LABEL_OBREB->text(), QStringLiteral("Łąki"));
        EXPECT_EQ(f->QD->recordCount(), 1);
        EXPECT_EQ(f->Panele[2]->text(), QStringLiteral("Liczba działek: 1"));
        wpisz(*f, QStringLiteral("Łąki"), QStringLiteral("100000"));
        EXPECT_TRUE(f->FormCloseQuery());
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Dane zostały zmienione i nie zapisane. Czy zapisać?"));
        EXPECT_EQ(ileNieruchomosci(), 0);
        EXPECT_TRUE(wartosc(QStringLiteral("select kn from M_DZIALKA where kod = 92001")).isNull());
    }
    // Saved inside an open change, after the refusals of an empty designation
    // and an empty value; then a second parcel added.
    sqltest::exec(*dm->ADO, QStringLiteral("insert into M_ZMIANA (kod, opis, stan) overriding system value "
                                           "values (9300, 'Test nieruchomości', 1)"));
    KodZmiany = 9300;
    ScriptedResponder boxes({ui::mrOk, ui::mrOk, ui::mrYes});
    auto f = nowa();
    EXPECT_FALSE(f->Button1->isHidden());
    wpisz(*f, QString(), QStringLiteral("100000"));
    f->DBNavigator1->btnClick(ui::DBNavigator::Post);
    wpisz(*f, QStringLiteral("Łąki 12-15"), QString());
    f->DBNavigator1->btnClick(ui::DBNavigator::Post);
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Podaj oznaczenie nieruchomości!"));
    EXPECT_EQ(boxes.shown()[1].text, QStringLiteral("Podaj wartość nieruchomości!"));
    EXPECT_EQ(ileNieruchomosci(), 0);
    EXPECT_EQ(f->QN->state(), platform::db::DatasetState::Insert);

    wpisz(*f, QStringLiteral("Łąki 12-15"), QStringLiteral("100000"));
    f->DBNavigator1->btnClick(ui::DBNavigator::Post);
    EXPECT_FALSE(dm->ADO->inTransaction());
    ASSERT_EQ(ileNieruchomosci(), 1);
    const int kn = wartosc(QStringLiteral("select kod from M_NIE where ko = 9201")).toInt();
    EXPECT_EQ(f->Kod, kn);
    EXPECT_EQ(tekst(QStringLiteral("select oznacz || '|' || wartosc || '|' || kz1 || '|' || kz2 from M_NIE where kod = %1").arg(kn)),
              "Łąki 12-15|100000.00|9300|9300");
    EXPECT_EQ(wartosc(QStringLiteral("select kn from M_DZIALKA where kod = 92001")).toInt(), kn);
    // The fee of the parcel's holder follows the real estate's value.
    EXPECT_EQ(oplata(93001), "3000.00/0");

    // "Dopisz" of a parcel of the precinct: picked from the list of free parcels.
    f->DBLookupComboBox1->setCurrentIndex(f->DBLookupComboBox1->findText(QStringLiteral("Nowowo")));
    f->DBLookupComboBox2->setCurrentIndex(f->DBLookupComboBox2->findText(QStringLiteral("0011")));
    EXPECT_EQ(f->dblDZ->currentIndex(), -1);
    f->Button1Click(); // nothing picked: nothing happens
    EXPECT_EQ(f->QD->recordCount(), 1);
    // 92002 pays fees, so only 92003 is offered.
    EXPECT_EQ(f->dblDZ->findText(QStringLiteral("15")), -1);
    f->dblDZ->setCurrentIndex(f->dblDZ->findText(QStringLiteral("18")));
    f->Button1Click();
    EXPECT_EQ(wartosc(QStringLiteral("select kn from M_DZIALKA where kod = 92003")).toInt(), kn);
    EXPECT_EQ(wartosc(QStringLiteral("select kz2 from M_DZIALKA where kod = 92003")).toInt(), 9300);
    EXPECT_EQ(f->Panele[2]->text(), QStringLiteral("Liczba działek: 2"));
    EXPECT_EQ(f->Panele[3]->text(), QStringLiteral("Pow.[ha]: 0,40"));

    // Deleting the real estate frees all its parcels, a closed one too.
    sqltest::exec(*dm->ADO, QStringLiteral("update M_DZIALKA set kz = 9300 where kod = 92003"));
    boxes.clear();
    f->DBNavigator1->btnClick(ui::DBNavigator::Delete);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("USUNĄĆ NIERUCHOMOŚĆ ?"));
    EXPECT_EQ(ileNieruchomosci(), 0);
    EXPECT_EQ(wartosc(QStringLiteral("select count(*) from M_DZIALKA where kn = %1").arg(kn)).toInt(), 0);
}

TEST_F(NieruchomoscTest, ZmianaWartosciPrzeliczaOplatyWJednejTransakcji)
{
    struct Przypadek {
        const char *nazwa;
        int odpowiedz;
        bool ratyZaRok; // the usufructuary already has instalments of the fee year
        const char *wartoscNie, *oplata1, *oplata2;
        int ratWRoku;
    };
    // 93001 (management, parcel 12) is handled first and directly; 93002
    // (usufruct, parcel 15) is asked about.
    const Przypadek przypadki[] = {
        {"Tak", ui::mrYes, false, "300000.00", "9000.00/0", "3000.00/1", 3},
        {"Nie przeliczaj", ui::mrNo, false, "300000.00", "9000.00/0", "1000.00/0", 0},
        {"Anuluj", ui::mrCancel, false, "100000.00", "3000.00/0", "1000.00/0", 0},
        {"Tak przy ratach za rok", ui::mrYes, true, "100000.00", "3000.00/0", "1000.00/1", 3},
    };
    for (const Przypadek &p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        sqltest::exec(*dm->ADO, QString::fromUtf8(kFixture));
        if (p.ratyZaRok)
            sqltest::exec(*dm->ADO, QStringLiteral(
                                        "update M_PODMIOT set raty = 1 where kod = 93002;"
                                        "insert into M_RATY (kod_osoba, kodd, kodp, kwota_brutto, rata_za_rok, rok_oplaty) "
                                        "select osoba, 92002, kod, 100, 2030 + n, 2030 from M_PODMIOT, generate_series(0, 2) n "
                                        "where kod = 93002;"));
        const int kn = zapisana();
        ScriptedResponder boxes;
        TfmED_nieruchomosc f;
        f.Ko = 9201;
        f.Kod = kn;
        f.FormShow();
        EXPECT_EQ(f.QD->recordCount(), 2);
        ASSERT_NE(f.Podmioty, nullptr);
        EXPECT_EQ(f.Podmioty->Obiekt, 92001); // the holders of the first parcel
        OdpowiedzRat odpowiedz(p.odpowiedz);
        f.QN->edit();
        f.QN->field(QStringLiteral("WARTOSC")).setText(QStringLiteral("300000"));
        f.DBNavigator1->btnClick(ui::DBNavigator::Post);

        EXPECT_EQ(odpowiedz.pokazane, 1);
        EXPECT_FALSE(dm->ADO->inTransaction());
        EXPECT_EQ(f.QN->state(), platform::db::DatasetState::Browse);
        EXPECT_EQ(tekst(QStringLiteral("select wartosc::text from M_NIE where kod = %1").arg(kn)), p.wartoscNie);
        EXPECT_EQ(f.QN->value(QStringLiteral("WARTOSC")).toString().toStdString(), p.wartoscNie);
        EXPECT_EQ(oplata(93001), p.oplata1);
        EXPECT_EQ(oplata(93002), p.oplata2);
        EXPECT_EQ(wartosc(QStringLiteral("select count(*) from M_RATY where kodp = 93002")).toInt(), p.ratWRoku);
        if (p.ratyZaRok) {
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_TRUE(boxes.shown()[0].text.startsWith(QStringLiteral("Nie można zmienić opłaty")));
        } else {
            EXPECT_TRUE(boxes.shown().empty());
        }
        EXPECT_TRUE(f.Panele[4]->text().isEmpty());
    }
}

TEST_F(NieruchomoscTest, MalaZmianaNiczegoNiePrzeliczaAWstawBierzeWycene)
{
    const int kn = zapisana();
    sqltest::exec(*dm->ADO, QStringLiteral(
                                "insert into M_WYCENA (rodzaj_obiekt, obiekt, wycena, data, wartosc) values "
                                "(0, %1, 1, '2023-01-01', 110000), (0, %1, 0, '2024-01-01', 120000),"
                                "(0, %1, 1, '2022-01-01', 90000)")
                                .arg(kn));
    ScriptedResponder boxes;
    TfmED_nieruchomosc f;
    f.Ko = 9201;
    f.Kod = kn;
    f.FormShow();
    EXPECT_EQ(f.Panele[0]->text(), QStringLiteral("WYCEN: 3"));
    // Kind 1: the newest valuation, not the newer negotiation.
    EXPECT_TRUE(f.btWstaw->isEnabled());
    f.btWstawClick();
    EXPECT_EQ(f.QN->value(QStringLiteral("WARTOSC")).toString(), QStringLiteral("110000.00"));
    f.QN->cancel();
    // A change of 0.004 recomputes nothing.
    f.QN->edit();
    f.QN->field(QStringLiteral("WARTOSC")).setText(QStringLiteral("100000,004"));
    f.DBNavigator1->btnClick(ui::DBNavigator::Post);
    EXPECT_EQ(oplata(93001), "3000.00/0");
    EXPECT_EQ(oplata(93002), "1000.00/0");
    EXPECT_TRUE(boxes.shown().empty());
}

// Another clerk halves the manager's share through the holder list's
// versioned save and holds the transaction open while this clerk saves the
// real estate's new value: the recomputation waits for that save and takes
// the fee from the half share, not from the whole one it had read.
TEST_F(NieruchomoscTest, WartoscLiczyZUdzialuDrugiegoUrzednika)
{
    const int kn = zapisana();
    ScriptedResponder boxes;
    TfmED_nieruchomosc f;
    f.Ko = 9201;
    f.Kod = kn;
    f.FormShow();

    testsupport::DrugiUrzednik b(admin(), [](platform::db::Connection &c) {
        platform::db::Query wiersz(&c);
        wiersz.setSql(QStringLiteral("select *, xmin::text as wersja from M_PODMIOT where kod = 93001"));
        wiersz.open();
        QVariantHash zmieniony = fees::WierszPodmiotu(wiersz);
        zmieniony[QStringLiteral("um")] = 2;
        zmieniony[QStringLiteral("oplata")] = QStringLiteral("1500.00");
        fees::ZapiszPodmiot(&c, zmieniony, false, platform::db::Decimal(), 0);
    });
    b.czekajNaZapis();
    OdpowiedzRat odpowiedz(ui::mrNo);
    f.QN->edit();
    f.QN->field(QStringLiteral("WARTOSC")).setText(QStringLiteral("300000"));
    f.DBNavigator1->btnClick(ui::DBNavigator::Post);
    b.zakoncz();
    ASSERT_TRUE(b.blad().empty()) << b.blad();

    EXPECT_EQ(f.QN->state(), platform::db::DatasetState::Browse);
    EXPECT_EQ(tekst("select ul || '/' || um from M_PODMIOT where kod = 93001"), "1/2");
    EXPECT_EQ(oplata(93001), "4500.00/0");
    EXPECT_EQ(oplata(93002), "1000.00/0");
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_FALSE(dm->ADO->inTransaction());
}

} // namespace
