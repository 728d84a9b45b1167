// The fee statement as a clerk reaches it, offscreen: "Wydruki" > "Opłaty",
// the area and the kinds chosen, "SUMA", "WYDRUK OPŁAT", the options window,
// the preview saved as PDF and read back with pdftotext; and the statement
// of one kind of holding opened through the hook the parcel editor and the
// person browser use. Every figure is worked out by hand below.
//
// The fixture (year 2030): Kowalski Jan holds parcel A (Alfa 1) by lease
// with two leases on one holder row (12 months from 2030-01-01, 1200 net;
// 2 years from 2029-01-01, 7300 net; both 23 %), and parcel B (Alfa 2) in
// perpetual usufruct (1 % of 50000 for a half share: 250, VAT 57.50) and by
// lease (6 months from 2030-03-01, 600 net, 23 %). Nowak Anna holds C (Beta
// 3) in usufruct with a typed fee of 1000 (VAT 230) and a 2030 instalment of
// 500 gross. Zieliński Piotr leases A for a year from 2030-07-01, 3650 net,
// VAT "zw", and pays a typed fee of 100 without VAT. D (Beta, closed) and E
// (another unit) are never chosen.
#include "app/fmMenuG.h"
#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/WydrukOplat.h"
#include "fees/holders/FormularzePodmiotu.h"
#include "fees/holders/fmED_podmiot.h"
#include "fees/ModulOplat.h"
#include "fees/statements/fmDruk_oplaty.h"
#include "fees/statements/fmOpcjeM_wieczysci.h"
#include "platform/db/Query.h"
#include "platform/report/PrintOutput.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/WhenModal.h"

#include <QCheckBox>
#include <QComboBox>
#include "tests/support/GridMarks.h"
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using sqltest::intOf;
using testsupport::whenModal;
namespace ui = platform::ui;
namespace rep = platform::report;

namespace {

// What one statement must show: the lines, in order, each given by texts it
// holds in order; and texts no line may hold.
struct Oczekiwane {
    std::vector<QStringList> wiersze;
    QStringList nigdy;
};

class WydrukOplatTest : public testsupport::AppDatabaseSuite<WydrukOplatTest> {
public:
    static QString databaseName() { return QStringLiteral("rv_fees_wydruk_oplat"); }
    static bool usesDMsp() { return true; }

    static void prepareDatabase()
    {
        sql(QStringLiteral(R"SQL(
insert into M_SLOWNIK (kod, typ, opis, skrot, procent) values
  (9101, 6, 'wieczyste UŻYTKOWANIE gruntu', 'WU', null), (9102, 6, 'Dzierżawa gruntu', 'DZ', null),
  (9111, 21, '1%', null, '1'), (9121, 22, 'VAT 23%', null, '23'), (9122, 22, 'zw', null, 'zw'),
  (9131, 16, 'Kowalski', null, null), (9132, 17, 'Jan', null, null), (9133, 16, 'Nowak', null, null),
  (9134, 17, 'Anna', null, null), (9135, 16, 'Zieliński', null, null), (9136, 17, 'Piotr', null, null);
insert into M_JE (kod, teryt, nazwa) values (901, '1412011', 'Gmina Testowa'), (902, '1412021', 'Inna');
insert into M_OBREBY (kod, kje, wyr, numer, nazwa) values
  (901, 901, 'M', '0001', 'Alfa'), (902, 901, 'M', '0002', 'Beta'), (903, 902, 'M', '0001', 'Gamma');
insert into M_DZIALKA (kod, ko, n1, numer, wartosc, pow, kz) values
  (9201, 901, 1, '1', 100000, 0.1, null), (9202, 901, 2, '2', 50000, 0.05, null),
  (9203, 902, 3, '3', 20000, 0.2, null), (9204, 902, 4, '4', 1000, 0.1, 5),
  (9205, 903, 5, '5', 10000, 0.1, null);
insert into M_OSF (kod, kn, ki1) values (990101, 9131, 9132), (990102, 9133, 9134), (990103, 9135, 9136);
insert into M_PODMIOT (kod, obiekt, osoba, kch, ul, um, oplaty, wyliczana, stawka, vat, oplata) values
  (99301, 9201, 990101, 9102, 1, 1, 0, 0, null, null, null),
  (99302, 9202, 990101, 9101, 1, 2, 1, 1, 9111, 9121, 250),
  (99303, 9202, 990101, 9102, 1, 1, 0, 0, null, null, null),
  (99304, 9203, 990102, 9101, 1, 1, 1, 0, null, 9121, 1000),
  (99305, 9201, 990103, 9102, 1, 1, 1, 0, null, 9122, 100);
insert into M_DZIERZAWA (kod_dzialka, kod_osoba, kodp, kod_stawki_vat, okres_dzierzawy, rodzaj_okresu,
                         oplata, oplata_od, wyliczana, uwagi) values
  (9201, 990101, 99301, 9121, 12, 2, 1200, '2030-01-01', 0, 'plac'),
  (9201, 990101, 99301, 9121, 2, 3, 7300, '2029-01-01', 0, 'garaż'),
  (9202, 990101, 99303, 9121, 6, 2, 600, '2030-03-01', 0, 'ogródek'),
  (9201, 990103, 99305, 9122, 1, 3, 3650, '2030-07-01', 0, 'kiosk');
insert into M_RATY (kod_osoba, kodd, kodp, kwota_brutto, rata_za_rok, rok_oplaty) values
  (990102, 9203, 99304, 2460, 2029, 2029), (990102, 9203, 99304, 500, 2030, 2029);
)SQL"));
    }

protected:
    void SetUp() override
    {
        AppDatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        ZarejestrujModulOplat();
        Uprawnienia = PRAWA_WSZYSTKIE;
        ASSERT_TRUE(katalog.isValid());
        rep::setSaveFileHook([this](const QString &, QWidget *) { return sciezka; });
    }
    void TearDown() override
    {
        rep::setSaveFileHook({});
        rep::setPrintDialogHook({});
        fees::formularzePodmiotu() = {};
        AppDatabaseSuite::TearDown();
    }
    platform::db::Connection &c() { return *dm->ADO; }

    static void wybierz(QComboBox *cb, const QString &tekst)
    {
        const int i = cb->findText(tekst);
        ASSERT_GE(i, 0) << tekst.toStdString();
        cb->setCurrentIndex(i);
    }

    // Opens the window from the menu, runs the step in it and closes it.
    void wOknie(std::function<void(TfmDruk_oplaty *)> krok)
    {
        bool byl = false;
        whenModal<TfmDruk_oplaty>([&](TfmDruk_oplaty *okno) {
            byl = true;
            krok(okno);
            okno->reject();
        });
        const auto otworz = OtwieraczAkcjiMenu(QStringLiteral("Action43"));
        ASSERT_TRUE(static_cast<bool>(otworz));
        otworz();
        EXPECT_TRUE(byl);
    }

    // Marks grid rows whose field text is among the texts, with Ctrl+click.
    static void zaznacz(ui::DBGrid *siatka, const QString &pole, const QStringList &teksty)
    {
        platform::db::Query *q = siatka->query();
        const int kolumna = q->fieldIndex(pole);
        for (int w = 0; w < q->recordCount(); ++w)
            if (teksty.contains(q->valueAt(w, kolumna).toString()))
                testsupport::clickGridRow(siatka, w, Qt::ControlModifier);
    }

    // In the options window: the statement of a fee kind (its text), year and
    // order previewed and saved as PDF; its text.
    QString podglad(TfmOpcjeM_wieczysci *o, const QString &rodzaj, bool poOsobach)
    {
        wybierz(o->cbRodzajOplat, rodzaj);
        wybierz(o->cbRokOplat, QStringLiteral("2030"));
        (poOsobach ? o->rbOsobami : o->rbDzialkami)->setChecked(true);
        QFile::remove(sciezka);
        bool pokazany = false;
        whenModal<rep::ReportPreview>([&](rep::ReportPreview *p) {
            pokazany = true;
            // No two texts of a line touch.
            for (int s = 0; s < p->report().pageCount(); ++s)
                EXPECT_EQ(p->report().crowdedTexts(s).join(u'/').toStdString(), "")
                    << rodzaj.toStdString() << ", page " << s + 1;
            p->btZapiszPdf->click();
            p->btZamknij->click();
        });
        o->BitBtn2->click();
        EXPECT_TRUE(pokazany);
        return tekstPdf();
    }

    QString tekstPdf() const
    {
        if (!QFile::exists(sciezka))
            return {};
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), sciezka, QStringLiteral("-")});
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    static void sprawdz(const QString &tekst, const Oczekiwane &o, const char *opis)
    {
        ASSERT_FALSE(tekst.isEmpty()) << opis;
        const QStringList linie = tekst.split(u'\n');
        int od = 0;
        for (const QStringList &wiersz : o.wiersze) {
            int znaleziony = -1;
            for (int i = od; i < linie.size() && znaleziony < 0; ++i) {
                qsizetype pozycja = 0;
                bool wszystkie = true;
                for (const QString &t : wiersz) {
                    pozycja = linie[i].indexOf(t, pozycja);
                    if (pozycja < 0) {
                        wszystkie = false;
                        break;
                    }
                    pozycja += t.size();
                }
                if (wszystkie)
                    znaleziony = i;
            }
            EXPECT_GE(znaleziony, 0) << opis << ": no line with " << wiersz.join(QStringLiteral(" | ")).toStdString()
                                     << " after line " << od << "\n" << tekst.toStdString();
            if (znaleziony >= 0)
                od = znaleziony + 1;
        }
        for (const QString &t : o.nigdy)
            EXPECT_FALSE(tekst.contains(t)) << opis << ": " << t.toStdString();
    }

    static QStringList w(std::initializer_list<const char *> teksty)
    {
        QStringList l;
        for (const char *t : teksty)
            l << QString::fromUtf8(t);
        return l;
    }

    QTemporaryDir katalog;
    QString sciezka = katalog.filePath(QStringLiteral("oplaty.pdf"));
};

TEST_F(WydrukOplatTest, TwoPrecinctsPrintTheFeesAndTheLeaseRentsOnceByPersonsAndByParcels)
{
    // The program's fee year, which the options offer first.
    const QString katalogRoboczy = KatalogRoboczy;
    KatalogRoboczy = katalog.path();
    {
        QFile ini(katalog.filePath(QStringLiteral("KXVVelta.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Konfiguracja_Velta]\r\nRok_oplaty=2031\r\n");
    }
    int kop = 0;
    wOknie([&](TfmDruk_oplaty *okno) {
        kop = okno->Kop;
        EXPECT_EQ(okno->windowTitle(), QStringLiteral("WYBÓR DZIAŁEK I PRAW DO WYDRUKU OPŁAT"));
        wybierz(okno->dblJE, QStringLiteral("Gmina Testowa"));
        okno->rbObreby->setChecked(true);
        zaznacz(okno->DBGrid1, QStringLiteral("obreb"), {QStringLiteral("0001"), QStringLiteral("0002")});
        okno->rbWszystkie->setChecked(true);
        bool opcje = false;
        whenModal<TfmOpcjeM_wieczysci>([&](TfmOpcjeM_wieczysci *o) {
            opcje = true;
            EXPECT_EQ(o->windowTitle(), QStringLiteral("OPCJE WYDRUKU OPŁAT Z BAZY ROLVANY"));
            EXPECT_FALSE(o->cbRodzajOplat->isVisible()) << "the selection prints all holdings of its set";
            EXPECT_EQ(o->cbRodzajOplat->currentText(), QStringLiteral("Wszystkie prawa"));
            EXPECT_EQ(o->Memo1->toPlainText(),
                      QStringLiteral("Rodzaj opłat : Wszystkie prawa za rok ") + o->cbRokOplat->currentText());
            EXPECT_GE(o->cbRokOplat->findText(QStringLiteral("2029")), 0);
            EXPECT_EQ(o->cbRokOplat->currentText(), QStringLiteral("2031"));
            EXPECT_EQ(okno->SB2->text(), QString()) << "no 'please wait' over the options";

            // All holdings by persons: Nowak's 2030 instalment of 500 at 23 % is
            // 406.50 net and 93.50 VAT (never 500 - 230 = 270); the fee of a
            // holder row with two leases comes out once.
            sprawdz(podglad(o, QStringLiteral("Wszystkie prawa"), true),
                    {{w({"WYDRUK OPŁAT Z BAZY ROLVANY"}), w({"data wydruku:"}),
                      w({"OPIS KRYTERIUM WYBORU POZYCJI DO WYDRUKU:"}),
                      w({"Rodzaj opłat : Wszystkie prawa za rok 2030"}), w({"Kowalski Jan"}),
                      w({"Działka", "Adres nieruchomości", "Prawo", "Opłata", "Kwota VAT", "Brutto"}),
                      w({"Alfa 1", "DZ", "0,00", "1,0000", "100000,00", "1000,00", "1000", "0,00", "0,00"}),
                      w({"Alfa 2", "WU", "250,00", "0,5000", "1,00", "50000,00", "500,00", "250", "57,50", "307,50"}),
                      w({"Alfa 2", "DZ", "0,00"}), w({"RAZEM:", "250,00", "57,50", "307,50"}), w({"Nowak Anna"}),
                      w({"Beta 3", "WU", "406,50", "1,0000", "2000,00", "93,50", "500,00"}),
                      w({"RAZEM:", "406,50", "93,50", "500,00"}), w({"Zieliński Piotr"}),
                      w({"Alfa 1", "DZ", "100,00", "0,00", "100,00"}), w({"RAZEM:", "100,00", "0,00", "100,00"}),
                      w({"SUMA:", "756,50", "151,00", "907,50"}), w({"Strona 1/1"})},
                     {QStringLiteral("270,00"), QStringLiteral("Czynsz dzierż.")}},
                    "all holdings by persons");

            // Lease rents by persons, for 2030: each lease once, split by days;
            // Nowak has none and is left out; "zw" counts as 0 %.
            sprawdz(podglad(o, QStringLiteral("Czynsz dzierżawny"), true),
                    {{w({"Rodzaj opłat : Czynsz dzierżawny za rok 2030"}), w({"Kowalski Jan"}),
                      w({"Działka", "Czynsz dzierż.", "Kwota VAT", "Brutto"}),
                      w({"Alfa 1", "DZ", "3650,00", "839,50", "4489,50"}), w({"okres: 2 r.", "od 2029-01-01", "garaż"}),
                      w({"Alfa 1", "DZ", "1200,00", "276,00", "1476,00"}), w({"okres: 12 mies.", "plac"}),
                      w({"Alfa 2", "DZ", "600,00", "138,00", "738,00"}), w({"ogródek"}),
                      w({"RAZEM:", "5450,00", "1253,50", "6703,50"}), w({"Zieliński Piotr"}),
                      w({"Alfa 1", "DZ", "1840,00", "0,00", "1840,00"}), w({"od 2030-07-01", "kiosk"}),
                      w({"RAZEM:", "1840,00", "0,00", "1840,00"}), w({"SUMA:", "7290,00", "1253,50", "8543,50"})},
                     {QStringLiteral("Nowak"), QStringLiteral("Opłata"), QStringLiteral("307,50")}},
                    "lease rents by persons");

            // All holdings by parcels: the column header, a line per holder, a
            // sum per parcel.
            sprawdz(podglad(o, QStringLiteral("Wszystkie prawa"), false),
                    {{w({"WYDRUK OPŁAT Z BAZY ROLVANY"}),
                      w({"Prawo", "Udział", "Stawka", "Wartość dz.", "Opłata", "Kwota VAT", "Brutto"}),
                      w({"Alfa 1"}), w({"Podmiot", "Podmiot adres"}), w({"Kowalski Jan", "DZ", "0,00"}),
                      w({"Zieliński Piotr", "DZ", "100,00", "0,00", "100,00"}),
                      w({"RAZEM:", "100,00", "0,00", "100,00"}), w({"Alfa 2"}),
                      w({"Kowalski Jan", "WU", "0,5000", "250", "250,00", "57,50", "307,50"}),
                      w({"Kowalski Jan", "DZ", "0,00"}), w({"RAZEM:", "250,00", "57,50", "307,50"}), w({"Beta 3"}),
                      w({"Nowak Anna", "WU", "406,50", "93,50", "500,00"}), w({"RAZEM:", "406,50", "93,50", "500,00"}),
                      w({"SUMA:", "756,50", "151,00", "907,50"})},
                     {QStringLiteral("Beta 4"), QStringLiteral("Gamma")}},
                    "all holdings by parcels");

            // Lease rents by parcels: the header swaps to the lease rent.
            sprawdz(podglad(o, QStringLiteral("Czynsz dzierżawny"), false),
                    {{w({"Prawo", "Czynsz dzierż.", "Kwota VAT", "Brutto"}), w({"Alfa 1"}),
                      w({"Kowalski Jan", "DZ", "3650,00", "839,50", "4489,50"}),
                      w({"Kowalski Jan", "DZ", "1200,00", "276,00", "1476,00"}),
                      w({"Zieliński Piotr", "DZ", "1840,00", "0,00", "1840,00"}),
                      w({"RAZEM:", "6690,00", "1115,50", "7805,50"}), w({"Alfa 2"}),
                      w({"Kowalski Jan", "DZ", "600,00", "138,00", "738,00"}),
                      w({"RAZEM:", "600,00", "138,00", "738,00"}), w({"SUMA:", "7290,00", "1253,50", "8543,50"})},
                     {QStringLiteral("Beta 3")}},
                    "lease rents by parcels");

            // "Wydruk" with "Ustawienia": a cancelled print dialog prints
            // nothing; an accepted one prints the statement.
            o->cbustaw->setChecked(true);
            QFile::remove(sciezka);
            rep::setPrintDialogHook([](QPrinter &, QWidget *) { return false; });
            o->BitBtn1->click();
            EXPECT_FALSE(QFile::exists(sciezka));
            rep::setPrintDialogHook([this](QPrinter &p, QWidget *) {
                p.setOutputFormat(QPrinter::PdfFormat);
                p.setOutputFileName(sciezka);
                return true;
            });
            o->BitBtn1->click();
            rep::setPrintDialogHook({});
            sprawdz(tekstPdf(), {{w({"Rodzaj opłat : Czynsz dzierżawny za rok 2030"}),
                                  w({"SUMA:", "7290,00", "1253,50", "8543,50"})}, {}},
                    "printed");
            o->btZamknij->click();
        });
        okno->Button4->click();
        EXPECT_TRUE(opcje);
        EXPECT_EQ(okno->IloscDzialek, 3) << "A, B and C; not the closed D";
        EXPECT_EQ(okno->IloscPraw, 2);
        EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from T_WIECZYSCI where kop = %1").arg(kop)), 0)
            << "the fee rows go when the options window closes";
    });
    EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from T_WYBOR where kop = %1").arg(kop)), 0)
        << "the window's sets go with it";
    KatalogRoboczy = katalogRoboczy;
}

TEST_F(WydrukOplatTest, TheSelectionChecksItsChoicesAndTotalsTheSameTwice)
{
    wOknie([&](TfmDruk_oplaty *okno) {
        ui::ScriptedResponder odpowiedzi;
        // Nothing marked among "Wybrane prawa": the message, no fee rows.
        okno->rbWybrane->setChecked(true);
        okno->BitBtn3->click();
        okno->Button4->click();
        ASSERT_EQ(odpowiedzi.shown().size(), 2u);
        for (const auto &m : odpowiedzi.shown()) {
            EXPECT_EQ(m.text, QStringLiteral("BRAK ZAZNACZONYCH PRAW LUB OBSZARU !"));
            EXPECT_EQ(m.caption, QStringLiteral("INFO"));
        }
        EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from T_WIECZYSCI where kop = %1").arg(okno->Kop)), 0);

        // "Wieczyste użytkowanie" marks the kind whatever its letter case;
        // "Jednostka ewidencyjna" takes the unit's current parcels only.
        odpowiedzi.clear();
        okno->rbWieczyste->setChecked(true);
        wybierz(okno->dblJE, QStringLiteral("Gmina Testowa"));
        okno->rbJednostka->setChecked(true);
        okno->BitBtn3->click();
        EXPECT_EQ(okno->IloscPraw, 1);
        EXPECT_EQ(okno->DBGrid2->markedValues(QStringLiteral("kod")), QVariantList{9101});
        EXPECT_EQ(okno->IloscDzialek, 3);
        EXPECT_EQ(okno->SB0->text(), QStringLiteral("DZIAŁEK:3"));
        EXPECT_EQ(okno->SB1->text(), QStringLiteral(" PRAW:1"));
        // 250 of Kowalski and Nowak's annual 1000.
        EXPECT_EQ(okno->Panel4->text(), QStringLiteral("SUMA OPŁAT:1250,00"));

        // The whole register with every kind, twice: the same total.
        okno->rbCalaBaza->setChecked(true);
        okno->rbWszystkie->setChecked(true);
        okno->BitBtn3->click();
        const QString raz = okno->Panel4->text();
        okno->BitBtn3->click();
        EXPECT_EQ(raz, QStringLiteral("SUMA OPŁAT:1350,00"));
        EXPECT_EQ(okno->Panel4->text(), raz);
        EXPECT_EQ(okno->IloscPraw, 2);
        EXPECT_EQ(okno->IloscDzialek, 4) << "E of the other unit too; never the closed D";
        EXPECT_TRUE(odpowiedzi.shown().empty());

        // A unit without fee rows: "Brak danych !".
        wybierz(okno->dblJE, QStringLiteral("Inna"));
        okno->rbJednostka->setChecked(true);
        okno->Button4->click();
        ASSERT_EQ(odpowiedzi.shown().size(), 1u);
        EXPECT_EQ(odpowiedzi.shown()[0].text, QStringLiteral("Brak danych !"));
    });
}

TEST_F(WydrukOplatTest, OneKindOfHoldingThroughTheHookOtherFormsUse)
{
    // As the parcel editor prepares its set: parcels and the kinds with fees
    // or lease rents on them, the kinds listed by WypelnijRodzajePraw.
    const int kop = NowyKod(2);
    sqltest::exec(c(), QStringLiteral("insert into T_WYBOR (kop, co, obiekt) select %1, 9, kod from M_DZIALKA "
                                      "where kod in (9201, 9202, 9203); "
                                      "insert into T_WYBOR (kop, co, obiekt) values (%1, 10, 9101), (%1, 10, 9102)")
                           .arg(kop));
    ZlecenieWydrukuOplat z;
    z.kop = kop;
    WypelnijRodzajePraw(&z.rodzaje, kop);
    ASSERT_EQ(z.rodzaje.size(), 4);
    ASSERT_TRUE(static_cast<bool>(WydrukOplat()));

    bool opcje = false;
    whenModal<TfmOpcjeM_wieczysci>([&](TfmOpcjeM_wieczysci *o) {
        opcje = true;
        EXPECT_TRUE(o->cbRodzajOplat->isVisible());
        EXPECT_EQ(o->cbRodzajOplat->currentText(), QStringLiteral("(Wszystkie prawa)"));
        // Usufruct only, by parcels: rows of that kind without a lease rent.
        sprawdz(podglad(o, QStringLiteral("wieczyste UŻYTKOWANIE gruntu"), false),
                {{w({"Rodzaj opłat : wieczyste UŻYTKOWANIE gruntu za rok 2030"}), w({"Alfa 2"}),
                  w({"Kowalski Jan", "WU", "250,00", "57,50", "307,50"}), w({"RAZEM:", "250,00", "57,50", "307,50"}),
                  w({"Beta 3"}), w({"Nowak Anna", "WU", "406,50", "93,50", "500,00"}),
                  w({"SUMA:", "656,50", "151,00", "807,50"})},
                 {QStringLiteral("Alfa 1"), QStringLiteral("Zieliński"), QStringLiteral(" DZ ")}},
                "usufruct by parcels");
        o->btZamknij->click();
    });
    EXPECT_EQ(WydrukOplat()(z), 5);
    EXPECT_TRUE(opcje);
    EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from T_WIECZYSCI where kop = %1").arg(kop)), 0);

    // Only Nowak's parcel: no lease rent to print.
    sqltest::exec(c(), QStringLiteral("delete from T_WYBOR where kop = %1 and co = 9 and obiekt <> 9203").arg(kop));
    opcje = false;
    ui::ScriptedResponder odpowiedzi;
    whenModal<TfmOpcjeM_wieczysci>([&](TfmOpcjeM_wieczysci *o) {
        opcje = true;
        wybierz(o->cbRodzajOplat, QStringLiteral("(Czynsz dzierżawny)"));
        o->BitBtn2->click();
        o->btZamknij->click();
    });
    EXPECT_EQ(WydrukOplat()(z), 1);
    EXPECT_TRUE(opcje);
    ASSERT_EQ(odpowiedzi.shown().size(), 1u);
    EXPECT_EQ(odpowiedzi.shown()[0].text, QStringLiteral("Brak danych do raportu!"));

    // A list its caller has generated is taken as it stands, not generated
    // again: with the parcels gone from the set a second run would find none.
    ASSERT_EQ(GenerujWykazOplat(kop, 0), 1);
    sqltest::exec(c(), QStringLiteral("delete from T_WYBOR where kop = %1 and co = 9").arg(kop));
    z.wykazGotowy = true;
    opcje = false;
    whenModal<TfmOpcjeM_wieczysci>([&](TfmOpcjeM_wieczysci *o) {
        opcje = true;
        o->btZamknij->click();
    });
    EXPECT_EQ(WydrukOplat()(z), 1);
    EXPECT_TRUE(opcje);
    EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from T_WIECZYSCI where kop = %1").arg(kop)), 0);
    sqltest::exec(c(), QStringLiteral("delete from T_WYBOR where kop = %1").arg(kop));
}

// Fees of a fraction of a grosz: three holders of one unit each pay a typed
// 100,005 (no VAT), Kowalski twice. Every line prints 100,01; the holder's
// "RAZEM:", the statement's "SUMA:" and the window's "SUMA" add the lines as
// printed (300,03), not the unrounded fees rounded at the end (300,02).
TEST_F(WydrukOplatTest, TheSumsAddTheLinesAsPrinted)
{
    sqltest::exec(c(), QStringLiteral(R"SQL(
insert into M_JE (kod, teryt, nazwa) values (904, '1412031', 'Grosze');
insert into M_OBREBY (kod, kje, wyr, numer, nazwa) values (904, 904, 'M', '0001', 'Delta');
insert into M_DZIALKA (kod, ko, n1, numer, wartosc, pow) values
  (9206, 904, 6, '6', 1000, 0.1), (9207, 904, 7, '7', 1000, 0.1);
insert into M_PODMIOT (kod, obiekt, osoba, kch, ul, um, oplaty, wyliczana, oplata) values
  (99306, 9206, 990101, 9101, 1, 1, 1, 0, 100.005), (99307, 9207, 990101, 9101, 1, 1, 1, 0, 100.005),
  (99308, 9206, 990102, 9101, 1, 1, 1, 0, 100.005);
)SQL"));
    const auto usun = qScopeGuard([this] {
        sqltest::exec(c(), "delete from M_PODMIOT where kod in (99306, 99307, 99308);"
                           "delete from M_DZIALKA where kod in (9206, 9207);"
                           "delete from M_OBREBY where kod = 904; delete from M_JE where kod = 904");
    });
    wOknie([&](TfmDruk_oplaty *okno) {
        wybierz(okno->dblJE, QStringLiteral("Grosze"));
        okno->rbJednostka->setChecked(true);
        okno->rbWszystkie->setChecked(true);
        okno->BitBtn3->click();
        EXPECT_EQ(okno->Panel4->text(), QStringLiteral("SUMA OPŁAT:300,03"));
        bool opcje = false;
        whenModal<TfmOpcjeM_wieczysci>([&](TfmOpcjeM_wieczysci *o) {
            opcje = true;
            sprawdz(podglad(o, QStringLiteral("Wszystkie prawa"), true),
                    {{w({"Kowalski Jan"}), w({"Delta 6", "WU", "100,01", "0,00", "100,01"}),
                      w({"Delta 7", "WU", "100,01", "0,00", "100,01"}), w({"RAZEM:", "200,02", "0,00", "200,02"}),
                      w({"Nowak Anna"}), w({"Delta 6", "WU", "100,01", "0,00", "100,01"}),
                      w({"RAZEM:", "100,01", "0,00", "100,01"}), w({"SUMA:", "300,03", "0,00", "300,03"})},
                     {QStringLiteral("300,02"), QStringLiteral("200,01")}},
                    "by persons");
            sprawdz(podglad(o, QStringLiteral("Wszystkie prawa"), false),
                    {{w({"Delta 6"}), w({"RAZEM:", "200,02", "0,00", "200,02"}), w({"Delta 7"}),
                      w({"RAZEM:", "100,01", "0,00", "100,01"}), w({"SUMA:", "300,03", "0,00", "300,03"})},
                     {QStringLiteral("300,02")}},
                    "by parcels");
            o->btZamknij->click();
        });
        okno->Button4->click();
        EXPECT_TRUE(opcje);
    });
}

// A typed fee prints no rate, even when the clerk has chosen one on the
// holder list (it is not what the fee is computed from); a computed fee
// beside it prints its rate. Kowalski pays 1 % of half of 30000 on parcel 8,
// Nowak a typed 120,50 there.
TEST_F(WydrukOplatTest, ATypedFeePrintsNoRate)
{
    sqltest::exec(c(), QStringLiteral(R"SQL(
insert into M_JE (kod, teryt, nazwa) values (905, '1412041', 'Stawki');
insert into M_OBREBY (kod, kje, wyr, numer, nazwa) values (905, 905, 'M', '0001', 'Epsilon');
insert into M_DZIALKA (kod, ko, n1, numer, wartosc, pow) values (9208, 905, 8, '8', 30000, 0.1);
insert into M_PODMIOT (kod, obiekt, osoba, kch, ul, um, oplaty, wyliczana, stawka, oplata) values
  (99309, 9208, 990101, 9101, 1, 2, 1, 1, 9111, 150), (99310, 9208, 990102, 9101, 1, 2, 1, 0, null, 120.50);
)SQL"));
    const auto usun = qScopeGuard([this] {
        sqltest::exec(c(), "delete from M_PODMIOT where kod in (99309, 99310);"
                           "delete from S_PODMIOT where kod in (99309, 99310);"
                           "delete from M_DZIALKA where kod = 9208;"
                           "delete from M_OBREBY where kod = 905; delete from M_JE where kod = 905");
    });
    {
        TfmED_podmiot lista;
        lista.Obiekt = 9208;
        lista.WartoscDomyslna = platform::db::Decimal(30000);
        lista.show();
        ASSERT_TRUE(lista.QP->locate(QStringLiteral("kod"), {99310}));
        lista.QP->edit();
        lista.QP->field("stawka").setValue(9111);
        lista.QP->post();
        ASSERT_EQ(intOf(c(), "select stawka from M_PODMIOT where kod = 99310"), 9111);
    }
    // The line of a holder's fee: the one with the fee and the share.
    const auto linia = [](const QString &tekst, const QString &kwota) {
        for (const QString &l : tekst.split(u'\n'))
            if (l.contains(kwota) && l.contains(QStringLiteral("0,5000")))
                return l;
        return QString();
    };
    wOknie([&](TfmDruk_oplaty *okno) {
        wybierz(okno->dblJE, QStringLiteral("Stawki"));
        okno->rbJednostka->setChecked(true);
        okno->rbWszystkie->setChecked(true);
        bool opcje = false;
        whenModal<TfmOpcjeM_wieczysci>([&](TfmOpcjeM_wieczysci *o) {
            opcje = true;
            for (const bool poOsobach : {true, false}) {
                const QString tekst = podglad(o, QStringLiteral("Wszystkie prawa"), poOsobach);
                EXPECT_TRUE(linia(tekst, QStringLiteral("150,00")).contains(QStringLiteral(" 1,00 ")))
                    << poOsobach << "\n" << tekst.toStdString();
                const QString stala = linia(tekst, QStringLiteral("120,50"));
                ASSERT_FALSE(stala.isEmpty()) << poOsobach << "\n" << tekst.toStdString();
                EXPECT_FALSE(stala.contains(QStringLiteral("1,00"))) << poOsobach << ": " << stala.toStdString();
            }
            o->btZamknij->click();
        });
        okno->Button4->click();
        EXPECT_TRUE(opcje);
    });
}

} // namespace
