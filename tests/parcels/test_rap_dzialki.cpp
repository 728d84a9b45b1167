// The parcel register printout on a register of its own inside the demo
// database, with figures worked out by hand: parcel 1 of the real estate NR-1
// (0,1200 ha, 10 000 zł) is owned 1/2 by the municipality and 1/2 by a natural
// person, a company holds 1/4 in perpetual usufruct and a cooperative whose
// person kind has no land-register code holds a managed share. NR-1 has no
// value of its own and parcels in two precincts, one of them outside the
// selection; NR-2 has its own value; parcel 4 is a loose parcel owned by the
// State Treasury. Everything is read from the PDF as pdftotext gives it:
// shares, areas, values, footers, "RAZEM" and the sections; the options'
// interplay and refusals; the demo's whole register; the clerk's road from
// the parcel editor through "Raport działki", the preview and the printer.
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "fees/ModulOplat.h"
#include "parcels/editor/fmED_dzialka.h"
#include "parcels/filter/fmFILTR_dzialka.h"
#include "parcels/register/WyliczeniaRapDzialki.h"
#include "parcels/register/fmOpcjeDrukDzialki.h"
#include "parcels/register/repDzialki.h"
#include "persons/ModulOsob.h"
#include "platform/db/Query.h"
#include "platform/report/PrintOutput.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/support/ParcelEditorSuite.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/WhenModal.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDate>
#include "tests/support/GridMarks.h"
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::report::ReportPreview;
using platform::ui::ScriptedResponder;
using rap_dzialki::Decimal;
namespace ui = platform::ui;

namespace {

const QString kDb = QStringLiteral("t_parcels_rap_dzialki");
const int kKop = 93777;

const char *const kFixture = R"SQL(
insert into M_SLOWNIK (kod, typ, opis, kodSIT) values
  (9301, 1, 'KOMUNALIZACJA', null), (9302, 12, 'SPÓŁDZIELNIA', null),
  (9310, 16, 'Kowalski', null), (9311, 17, 'Jan', null), (9312, 17, 'Adam', null);
insert into M_JE (kod, teryt, nazwa) overriding system value values (9300, '1465021', 'Rejestrowo');
insert into M_OBREBY (kod, kje, wyr, numer, nazwa, nd_ark) overriding system value values
  (9301, 9300, 'M', '0031', 'Centrum', 0), (9302, 9300, 'N', '0032', 'Zachód', 0);
insert into M_miasto (kod, nazwa) overriding system value values (9301, 'Borowo');
insert into M_ULICA (kod, km, nazwa, przed) overriding system value values (9301, 9301, 'Polna', 'ul.');
insert into M_NIE (kod, oznacz, ko, wartosc) overriding system value values
  (93901, 'NR-1', 9301, null), (93902, 'NR-2', 9301, 50000.00);
insert into M_DZIALKA (kod, ko, n1, numer, pow, dokl, wartosc, kodSIT, kn, komuna, data_in, nr_inwentarzowy)
overriding system value values
  (93001, 9301, 1, '1', 0.1200, 4, 10000.00, 9930001, 93901, 9301, '2001-02-03', 'INW-1'),
  (93002, 9302, 2, '2', 0.0500, 4, 4000.00, null, 93901, null, null, null),
  (93003, 9301, 3, '3', 0.0300, 4, 2000.00, null, 93901, null, null, null),
  (93004, 9301, 4, '4', 0.2000, 4, null, null, null, null, null, null),
  (93006, 9301, 6, '6', 0.1000, 4, 3000.00, null, 93902, null, null, null);
insert into M_OSP (kod, nazwa, rodzaj_osoby) values
  (93101, 'Gmina Rejestrowo', (select kod from M_SLOWNIK where typ = 12 and kodSIT = 4)),
  (93104, 'Użytkownik Sp. z o.o.', (select kod from M_SLOWNIK where typ = 12 and kodSIT = 40)),
  (93105, 'Skarb Państwa', (select kod from M_SLOWNIK where typ = 12 and kodSIT = 3)),
  (93106, 'Spółdzielnia Bez Kodu', 9302);
insert into M_OSF (kod, kn, ki1, kio, pesel) values (93103, 9310, 9311, 9312, '80010112345');
insert into M_ADRES_KORESP (obiekt, rodzaj_obiekt, km, ku, kod_p, nrd) values (93103, 1, 9301, 9301, '00-001', '5');
create temp table k as
select (select kod from M_SLOWNIK where typ = 12 and kodSIT = 4) as gm,
       (select kod from M_SLOWNIK where typ = 12 and kodSIT = 3) as sp,
       (select kod from M_SLOWNIK where typ = 12 and kodSIT = 0) as f,
       (select kod from M_SLOWNIK where typ = 12 and kodSIT = 40) as op,
       (select min(kod) from M_SLOWNIK where typ = 6 and odliczac = 2) as w,
       (select min(kod) from M_SLOWNIK where typ = 6 and odliczac = 1) as uw,
       (select min(kod) from M_SLOWNIK where typ = 6 and opis = 'TRWAŁY ZARZĄD') as tz;
insert into M_PODMIOT (obiekt, rodzaj_obiekt, osoba, rodzaj_osoby, kch, ul, um)
select 93001, 1, 93101, gm, w, 1, 2 from k union all
select 93001, 1, 93103, f, w, 1, 2 from k union all
select 93001, 1, 93104, op, uw, 1, 4 from k union all
select 93001, 1, 93106, 9302, tz, 1, 3 from k union all
select 93002, 1, 93101, gm, w, 1, 1 from k union all
select 93003, 1, 93101, gm, w, 1, 1 from k union all
select 93004, 1, 93105, sp, w, 1, 1 from k union all
select 93006, 1, 93101, gm, w, 1, 1 from k;
insert into M_ADRES (kod, ku, nrd, kod_p) overriding system value values (93201, 9301, '7a', '00-001');
insert into M_DZ_ADR (kd, ka) values (93001, 93201);
insert into M_DOKUMENT (kod, rodzaj, sygnatura, data_dok) overriding system value values
  (93301, (select min(kod) from M_SLOWNIK where typ = 15), 'AN 7/2021', '2021-03-04');
insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj) values (93301, 93001, 1);
insert into M_DZ_RGR (kd, krgr, pow) values (93001, (select min(kod) from M_SLOWNIK_RGR where kodN is not null), 0.1000);
insert into M_DZ_UZ (kd, ku, kuf, pow)
select 93001, u.kod, u.kuf, 0.0500 from M_UZYTKI u where u.kod = (select min(kod) from M_UZYTKI);
insert into M_UWAGI (rodzaj, obiekt, tresc) values (10, 93001, 'Uwaga do działki');
insert into M_PLAN (kod, kje, symbol, ustalenia) overriding system value values (93401, 9300, '1MN', 'zabudowa');
insert into M_DZ_PLAN (kp, kd) values (93401, 93001);
insert into M_SPRAWA (kod, typ, rodzaj, opis) overriding system value values
  (93501, 1, (select min(kod) from M_SLOWNIK where typ = 24), 'Roszczenie A'),
  (93502, 2, (select min(kod) from M_SLOWNIK where typ = 25), 'Postępowanie B');
insert into M_SPRAWA_OBIEKT (ksp, obiekt, obiekt_rodzaj) values (93501, 93001, 1), (93502, 93001, 1);
insert into M_UMOWA (kod, rodzaj, sygnatura, data, opis) overriding system value values
  (93601, (select min(kod) from M_SLOWNIK where typ = 26), 'UM 1/2022', '2022-01-01', 'Umowa C');
insert into M_UMOWA_OBIEKT (kum, obiekt, obiekt_rodzaj) values (93601, 93001, 1);
insert into M_WYCENA (rodzaj_obiekt, obiekt, wycena, data, wartosc, opis) values
  (1, 93001, 1, '2022-05-01', 9999.00, 'Wycena D'),
  (1, 93001, 3, '2023-01-01', 8000.00, null), (1, 93001, 3, '2020-01-01', 7000.00, null),
  (0, 93901, 1, '2021-01-01', 15000.00, 'Wycena nieruchomości F');
insert into M_DZ_PLAN_WYK (kdSIT, rok, rodzaj, opis) values
  (9930001, 2023, (select min(kod) from M_SLOWNIK where typ = 28), 'Plan na 2023'),
  (9930001, 2024, (select min(kod) from M_SLOWNIK where typ = 28), 'Plan na 2024');
insert into M_OPR (kpr, rodzaj_obiekt, obiekt, opis) values
  ((select min(kod) from M_SLOWNIK where typ = 5), 1, 93001, 'Hipoteka E');
)SQL";

// The texts of a PDF as pdftotext -layout gives them.
QString tekstPdf(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int stronyPdf(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(60000);
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The sums of a footer: its areas' line and the values' line below it.
QString sumy(const QString &tekst, const QString &wzorzec)
{
    const QStringList linie = tekst.split(u'\n');
    const QRegularExpression re(wzorzec);
    for (qsizetype i = 0; i + 1 < linie.size(); ++i) {
        const auto m = re.match(linie[i]);
        if (m.hasMatch())
            return linie[i].mid(m.capturedStart()).simplified() + QStringLiteral(" / ") + linie[i + 1].simplified();
    }
    return {};
}

// The words of the first line matching the pattern, from the match on.
QString linia(const QString &tekst, const QString &wzorzec)
{
    const QRegularExpression re(wzorzec);
    for (const QString &l : tekst.split(u'\n')) {
        const auto m = re.match(l);
        if (m.hasMatch())
            return l.mid(m.capturedStart()).simplified();
    }
    return {};
}

TEST(WyliczeniaRapDzialki, UdzialyTekstyIRok)
{
    using namespace rap_dzialki;
    const auto l = [](const char *t) { return *Decimal::fromString(QString::fromLatin1(t)); };
    const UdzialyDzialki u = Udzialy(l("0.5"), l("0.25"), l("0.25"), l("0.12"), 4, l("10000"));
    EXPECT_EQ(TekstPowierzchni(u.wl.pow, 4), "0,0600");
    EXPECT_EQ(TekstKwoty(u.wl.wartosc), "5000,00");
    EXPECT_EQ(TekstPowierzchni(u.wu.pow, 4), "0,0300");
    EXPECT_EQ(TekstKwoty(u.wl_wu.wartosc), "2500,00");
    // No share, or no value: nothing computed.
    const CzescDzialki zero = Czesc(l("0.00000001"), l("1"), 2, l("100"));
    EXPECT_FALSE(zero.pow.has_value());
    EXPECT_FALSE(Czesc(l("1"), l("1.2345"), 2, Decimal()).wartosc.has_value());
    EXPECT_EQ(TekstPowierzchni(Czesc(l("0.333333"), l("1.0000"), 2, Decimal()).pow, 2), "0,33");
    EXPECT_EQ(TekstUdzialu(l("0.50000000")), "0,5");
    EXPECT_EQ(TekstUdzialu(l("1.00000000")), "1");
    EXPECT_EQ(TekstUdzialu(Decimal()), "");
    EXPECT_EQ(TekstUdzialu(l("0.00000001")), "");
    EXPECT_EQ(UdzialPodmiotu(1, 4), "1/4");
    EXPECT_EQ(UdzialPodmiotu(0, 0), "1/1");
    EXPECT_EQ(UdzialPodmiotu(QVariant(), 3), "1/1");
    EXPECT_EQ(AdresKorespondencyjny("ul.", "Polna", "5", QVariant(), "00-001", "Borowo"), "ul. Polna 5, 00-001 Borowo");
    EXPECT_EQ(AdresKorespondencyjny("ul.", "Polna", "5", "2", "00-001", "Borowo"), "ul. Polna 5/2, 00-001 Borowo");
    EXPECT_EQ(RokPlanu(""), 0);
    EXPECT_EQ(RokPlanu(" 0 "), 0);
    EXPECT_EQ(RokPlanu("2023"), 2023);
    EXPECT_FALSE(RokPlanu("20a3").has_value());
}

class RapDzialkiTest : public testsupport::ParcelEditorSuite<RapDzialkiTest> {
public:
    static QString databaseName() { return kDb; }
    static void prepareDatabase() { sql(QString::fromUtf8(kFixture)); }

protected:
    void startTest() override
    {
        ParcelEditorSuite::startTest();
        platform::report::setSaveFileHook([this](const QString &, QWidget *) {
            ++zapisy;
            return dir.filePath(QStringLiteral("raport%1.pdf").arg(zapisy));
        });
        wybierz({93001, 93002, 93004, 93006});
    }
    void endTest() override
    {
        platform::report::setSaveFileHook({});
        platform::report::setPrintDialogHook({});
        sql(QStringLiteral("delete from T_WYBOR where kop = %1; delete from T_DZIALKA_UDZIAL where kop = %1").arg(kKop));
    }

    void wybierz(const QList<int> &dzialki)
    {
        QString s = QStringLiteral("delete from T_WYBOR where kop = %1;").arg(kKop);
        for (int d : dzialki)
            s += QStringLiteral("insert into T_WYBOR (kop, co, obiekt) values (%1, 5, %2);").arg(kKop).arg(d);
        sqltest::exec(*dm->ADO, s);
    }
    int wiersze(const QString &tabela)
    {
        return sqltest::intOf(*dm->ADO, QStringLiteral("select count(*) from %1 where kop = %2").arg(tabela).arg(kKop));
    }

    // The form's run to a PDF ("Do pliku"); its text, or "" when nothing was saved.
    QString drukuj(TfmOpcjeDrukDzialki &f)
    {
        const int przed = zapisy;
        f.Drukuj(TfmOpcjeDrukDzialki::DoPliku);
        return zapisy > przed ? tekstPdf(dir.filePath(QStringLiteral("raport%1.pdf").arg(zapisy))) : QString();
    }

    // The parcel editor shown on the parcels of the fixture's two precincts,
    // as the clerk's filter finds them.
    TfmED_dzialka *otworzEdytor()
    {
        auto *ed = new TfmED_dzialka;
        ed->PokazFiltr = [](TfmFILTR_dzialka &filtr) {
            filtr.Warunek = QStringLiteral("d.ko in (9301, 9302)");
            filtr.Sortowanie = QStringLiteral("d.ko, d.n1, d.kod");
            FiltrDzialekZamkniety = true;
            return int(ui::mrOk);
        };
        ed->show();
        QApplication::processEvents();
        return ed;
    }

    QTemporaryDir dir;
    int zapisy = 0;
};

// The form as it opens and the interplay of its boxes.
TEST_F(RapDzialkiTest, OpcjeIZaleznosciPol)
{
    TfmOpcjeDrukDzialki f;
    using S = TrepDzialki;
    EXPECT_EQ(f.windowTitle(), "OPCJE WYDRUKU DZIAŁEK ZASOBU ROLVANY");
    EXPECT_TRUE(f.rbGmina->isChecked()); // the demo's first stock is the municipality's
    EXPECT_TRUE(f.cbBezWlasciciela->isChecked());
    EXPECT_FALSE(f.cbUzbrojenie->isEnabled());
    EXPECT_TRUE(f.btDoPliku->isHidden());
    EXPECT_TRUE(f.edRok->isHidden());

    f.cbZaznaczWszystko->setChecked(true);
    for (QCheckBox *c : f.cbSekcje)
        EXPECT_TRUE(c->isChecked()) << c->text().toStdString();
    EXPECT_TRUE(f.cbSposobPozyskania->isChecked());
    EXPECT_FALSE(f.cbUzbrojenie->isChecked());
    EXPECT_TRUE(f.cbBezWlasciciela->isChecked());
    EXPECT_FALSE(f.edRok->isHidden());
    EXPECT_EQ(f.edRok->text(), QString::number(QDate::currentDate().year()));

    f.cbZaznaczWszystko->setChecked(false);
    for (QCheckBox *c : f.cbSekcje)
        EXPECT_FALSE(c->isChecked());
    EXPECT_TRUE(f.edRok->isHidden());
    EXPECT_TRUE(f.lbRok->isHidden());

    f.cb(S::AdresKorespondencyjny)->setChecked(true);
    EXPECT_TRUE(f.cb(S::Wladajacy)->isChecked());
    f.cb(S::Wladajacy)->setChecked(false);
    EXPECT_FALSE(f.cb(S::AdresKorespondencyjny)->isChecked());

    // Without a municipal stock first, nothing is preselected.
    sqltest::exec(*dm->ADO, "update M_ZASOB set rodzajSIT = 3 where rodzajSIT = 4");
    TfmOpcjeDrukDzialki g;
    EXPECT_EQ(g.rgRodzajZasobu->checkedId(), -1);
    sqltest::exec(*dm->ADO, "update M_ZASOB set rodzajSIT = 4 where kod = (select min(kod) from M_ZASOB)");
}

// Every section, the municipality left out of the holders: the figures of
// each parcel, the footers of both real estates, "RAZEM" and the total.
TEST_F(RapDzialkiTest, WszystkieSekcjeIKwoty)
{
    TfmOpcjeDrukDzialki f;
    f.Kop = kKop;
    f.UstawKryterium(QStringLiteral("KRYTERIUM TESTOWE"));
    f.cbZaznaczWszystko->setChecked(true);
    f.edRok->clear();
    const QString t = drukuj(f);
    ASSERT_FALSE(t.isEmpty());

    EXPECT_TRUE(t.contains("WYDRUK DZIAŁEK Z BAZY ROLVANY"));
    EXPECT_TRUE(t.simplified().contains("OPIS KRYTERIUM WYBORU POZYCJI DO WYDRUKU: KRYTERIUM TESTOWE"));
    EXPECT_TRUE(t.simplified().contains("numer strony: 1"));
    // NR-1 once though its parcels lie in two precincts; its parcel 3 too.
    EXPECT_EQ(t.count("NIERUCHOMOŚĆ: NR-1"), 1);
    EXPECT_EQ(t.count("NIERUCHOMOŚĆ: NR-2"), 1);
    EXPECT_EQ(linia(t, "^\\s*1\\. "), "1. 1 INW-1 0,5 0,1200 10000,00 0,0600 5000,00 0,0300 2500,00 0,0300 2500,00 "
                                       "Rejestrowo 0031");
    EXPECT_EQ(linia(t, "^\\s*2\\. "), "2. 3 brak 1 0,0300 2000,00 0,0300 2000,00 0,0300 2000,00 Rejestrowo 0031");
    EXPECT_EQ(linia(t, "^\\s*3\\. "), "3. 2 brak 1 0,0500 4000,00 0,0500 4000,00 0,0500 4000,00 Rejestrowo Zachód 0032");
    EXPECT_EQ(linia(t, "^\\s*4\\. "), "4. 6 brak 1 0,1000 3000,00 0,1000 3000,00 0,1000 3000,00 Rejestrowo 0031");
    // The loose parcel of the State Treasury: no municipal share, no value.
    EXPECT_EQ(linia(t, "^\\s*5\\. "), "5. 4 brak 0,2000 Rejestrowo 0031");
    // Without a value of its own NR-1 is worth its parcels; NR-2 has one.
    EXPECT_EQ(sumy(t, "SUMA W NIERUCHOMOŚCI:\\s+0,2000"),
              "SUMA W NIERUCHOMOŚCI: 0,2000 0,1400 0,0300 0,1100 / 16000,00 11000,00 2500,00 8500,00");
    EXPECT_EQ(sumy(t, "SUMA W NIERUCHOMOŚCI:\\s+0,1000"),
              "SUMA W NIERUCHOMOŚCI: 0,1000 0,1000 0,0000 0,1000 / 50000,00 3000,00 0,00 3000,00");
    EXPECT_EQ(sumy(t, "RAZEM:"), "RAZEM: 0,5000 0,2400 0,0300 0,2100 / 66000,00 14000,00 2500,00 11500,00");

    // The sections of parcel 1; the municipality left out, the cooperative
    // (a kind without a land-register code) listed.
    for (const char *s : {"WYCENY NIERUCHOMOŚCI", "Wycena nieruchomości F", "Adres(y): Polna 7a", "Dokumenty",
                          "AN 7/2021", "2021-03-04", "Grupy rodzajowe", "Użytki gruntowe", "Uwagi: Uwaga do działki",
                          "Plan", "1MN", "zabudowa", "Roszczenia", "Roszczenie A", "Post. adm.", "Postępowanie B",
                          "Umowy", "UM 1/2022", "Wycena D", "9999,00", "Plan wykorzystania nieruchomości",
                          "Plan na 2023", "Plan na 2024", "Ograniczone prawa rzeczowe", "Hipoteka E",
                          "Sposób pozyskania", "KOMUNALIZACJA", "2001-02-03", "Wartość księgowa razem: 8000,00",
                          "Użytkownik Sp. z o.o.", "Spółdzielnia Bez Kodu",
                          "Adres korespondencyjny: ul. Polna 5, 00-001 Borowo"})
        EXPECT_TRUE(t.simplified().contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();
    // The newest book value only.
    EXPECT_TRUE(linia(t, "^\\s*8000,00").startsWith("8000,00 2023-01-01"));
    EXPECT_FALSE(t.contains("7000,00"));
    EXPECT_FALSE(t.contains("Gmina Rejestrowo"));
    // The natural person's name as M_opis_osoba gives it for print.
    const QString nazwa =
        sqltest::valueOf(*dm->ADO, "select nazwa from M_opis_osoba(93103, null, true, true)").toString();
    EXPECT_EQ(nazwa, "Kowalski Jan (Adam) PESEL: 80010112345");
    EXPECT_EQ(linia(t, "WŁASNOŚĆ\\s+udział:\\s+1/2"), "WŁASNOŚĆ udział: 1/2 " + nazwa);
    EXPECT_TRUE(linia(t, "UŻYTKOWANIE WIECZYSTE").startsWith("UŻYTKOWANIE WIECZYSTE udział: 1/4 Użytkownik"));
    // The share rows and the status are gone after the run.
    EXPECT_EQ(wiersze("T_DZIALKA_UDZIAL"), 0);
    EXPECT_EQ(f.Panel1->text(), "");
}

// "Bez właściciela", the owner and the sections, and the use-plan year.
TEST_F(RapDzialkiTest, TabelaOpcji)
{
    using S = TrepDzialki;
    struct Przypadek {
        const char *nazwa;
        bool bezWlasciciela;
        QList<S::Sekcja> sekcje;
        const char *rok; // null: no use plan
        QStringList sa, brak;
        QString komunikat;
    };
    const QList<Przypadek> przypadki = {
        {"właściciel na liście, adres pierwszego", false, {S::Wladajacy, S::AdresKorespondencyjny}, nullptr,
         {"Gmina Rejestrowo", "Kowalski Jan"}, {"Adres korespondencyjny", "Dokumenty"}, {}},
        {"bez sekcji", true, {}, nullptr, {"RAZEM:", "1. 1 INW-1"},
         {"Kowalski", "Dokumenty", "WYCENY NIERUCHOMOŚCI", "Adres(y)", "Plan wykorzystania", "Uwagi:",
          "Sposób pozyskania", "Wartość księgowa razem"}, {}},
        {"rok pusty", true, {S::PlanWykorzystania}, "", {"Plan na 2023", "Plan na 2024"}, {}, {}},
        {"rok 0", true, {S::PlanWykorzystania}, "0", {"Plan na 2023", "Plan na 2024"}, {}, {}},
        {"rok 2023", true, {S::PlanWykorzystania}, "2023", {"Plan na 2023"}, {"Plan na 2024"}, {}},
        {"rok z literą", true, {S::PlanWykorzystania}, "20a3", {"Plan na 2023", "Plan na 2024"}, {},
         "BŁĘDNA POSTAĆ ROKU PLANU WYKORZYSTANIA !"},
    };
    for (const Przypadek &p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        TfmOpcjeDrukDzialki f;
        f.Kop = kKop;
        f.cbBezWlasciciela->setChecked(p.bezWlasciciela);
        for (S::Sekcja s : p.sekcje)
            f.cb(s)->setChecked(true);
        if (p.rok)
            f.edRok->setText(QString::fromUtf8(p.rok));
        ScriptedResponder odpowiedzi;
        const QString t = drukuj(f);
        ASSERT_FALSE(t.isEmpty());
        for (const QString &s : p.sa)
            EXPECT_TRUE(t.simplified().contains(s)) << s.toStdString() << "\n" << t.toStdString();
        for (const QString &s : p.brak)
            EXPECT_FALSE(t.contains(s)) << s.toStdString();
        if (p.komunikat.isEmpty()) {
            EXPECT_TRUE(odpowiedzi.shown().empty());
        } else {
            ASSERT_EQ(odpowiedzi.shown().size(), 1u);
            EXPECT_EQ(odpowiedzi.shown()[0].text, p.komunikat);
            EXPECT_EQ(odpowiedzi.shown()[0].caption, "INFO");
        }
    }
}

// A second run with another owner prints that owner's shares; "Województwo"
// and a kind missing from the dictionary print nothing; an empty selection
// prints the title, zero sums and the footer.
TEST_F(RapDzialkiTest, DrugiWlascicielOdmowyIPustyWybor)
{
    TfmOpcjeDrukDzialki f;
    f.Kop = kKop;
    ASSERT_EQ(sumy(drukuj(f), "RAZEM:"), "RAZEM: 0,5000 0,2400 0,0300 0,2100 / 66000,00 14000,00 2500,00 11500,00");
    f.rbSkarbPanstwa->setChecked(true);
    const QString t = drukuj(f);
    EXPECT_EQ(linia(t, "^\\s*5\\. "), "5. 4 brak 1 0,2000 0,2000 0,2000 Rejestrowo 0031");
    EXPECT_EQ(linia(t, "^\\s*1\\. "), "1. 1 INW-1 0,1200 10000,00 0,0300 2500,00 Rejestrowo 0031");
    EXPECT_EQ(sumy(t, "RAZEM:"), "RAZEM: 0,5000 0,2000 0,0300 0,2000 / 66000,00 0,00 2500,00 0,00");

    {
        ScriptedResponder odpowiedzi;
        f.rbWojewodztwo->setChecked(true);
        EXPECT_FALSE(f.Drukuj(TfmOpcjeDrukDzialki::DoPliku));
        f.rgRodzajZasobu->setExclusive(false);
        f.rbWojewodztwo->setChecked(false);
        f.rgRodzajZasobu->setExclusive(true);
        EXPECT_FALSE(f.Drukuj(TfmOpcjeDrukDzialki::DoPliku));
        sqltest::exec(*dm->ADO, "update M_SLOWNIK set kodSIT = null where typ = 12 and kodSIT = 36");
        f.rbPowiat->setChecked(true);
        EXPECT_FALSE(f.Drukuj(TfmOpcjeDrukDzialki::DoPliku));
        sqltest::exec(*dm->ADO, "update M_SLOWNIK set kodSIT = 36 where typ = 12 and opis = 'POWIAT'");
        ASSERT_EQ(odpowiedzi.shown().size(), 3u);
        EXPECT_EQ(odpowiedzi.shown()[0].text, "WYBIERZ RODZAJ ZASOBU !");
        EXPECT_EQ(odpowiedzi.shown()[1].text, "WYBIERZ RODZAJ ZASOBU !");
        EXPECT_EQ(odpowiedzi.shown()[2].text, "Brak rodzaju osoby o kodzie 36 w słowniku!");
        EXPECT_EQ(zapisy, 2);
        EXPECT_EQ(wiersze("T_DZIALKA_UDZIAL"), 0);
    }

    wybierz({});
    f.rbGmina->setChecked(true);
    f.UstawKryterium(QStringLiteral("PUSTY"));
    const QString pusty = drukuj(f);
    EXPECT_TRUE(pusty.contains("WYDRUK DZIAŁEK Z BAZY ROLVANY"));
    EXPECT_EQ(sumy(pusty, "RAZEM:"), "RAZEM: 0,0000 0,0000 0,0000 0,0000 / 0,00 0,00 0,00 0,00");
    EXPECT_TRUE(pusty.simplified().contains("numer strony: 1"));
    EXPECT_FALSE(pusty.contains("SUMA W NIERUCHOMOŚCI"));
    EXPECT_EQ(stronyPdf(dir.filePath(QStringLiteral("raport%1.pdf").arg(zapisy))), 1);
}

// The demo's whole register with every section: the page count of the PDF
// is the report's, and "RAZEM" carries the total of the register's values.
TEST_F(RapDzialkiTest, CalyRejestrDemo)
{
    sqltest::exec(*dm->ADO, QStringLiteral("delete from T_WYBOR where kop = %1;"
                                           "insert into T_WYBOR (kop, co, obiekt) select %1, 5, kod from M_DZIALKA "
                                           "where kz is null;"
                                           "select T_DZIALKI_UDZIAL_generuj((select kod from M_SLOWNIK where typ = 12 "
                                           "and kodSIT = 4), %1)")
                                .arg(kKop));
    // A parcel with 300 switched-off holder rows besides: more than a page.
    sqltest::exec(*dm->ADO,
                  QStringLiteral(
                      "insert into M_PODMIOT (obiekt, rodzaj_obiekt, osoba, rodzaj_osoby, kch, ul, um, grupa, "
                      "grupa_wybor, teczka) "
                      "select p.obiekt, 1, p.osoba, p.rodzaj_osoby, p.kch, 1, 300, 71, 0, 'DŁUGA LISTA' "
                      "from M_PODMIOT p, generate_series(1, 300) "
                      "where p.kod = (select min(p1.kod) from M_PODMIOT p1 "
                      "join M_SLOWNIK s1 on s1.kod = p1.rodzaj_osoby "
                      "join M_DZIALKA d on d.kod = p1.obiekt and d.kz is null "
                      "where p1.kz is null and p1.rodzaj_obiekt = 1 and s1.kodSIT <> 4)"));
    TrepDzialki r(dm->ADO);
    r.Kop = kKop;
    r.RodzajWlasciciela = 4;
    for (int s = 0; s < TrepDzialki::LiczbaSekcji; ++s)
        r.UstawSekcje(TrepDzialki::Sekcja(s), true);
    r.SposobPozyskania = true;
    const bool zbudowany = r.build();
    sqltest::exec(*dm->ADO, QStringLiteral("delete from M_PODMIOT where teczka = 'DŁUGA LISTA'"));
    ASSERT_TRUE(zbudowany);
    // No two texts of a line touch, on any page.
    for (int s = 0; s < r.pageCount(); ++s)
        EXPECT_EQ(r.crowdedTexts(s).join(u'/').toStdString(), "") << "page " << s + 1;
    // No page begins with a line of a parcel's sections (a holder, a
    // document...): each begins with a real estate, a parcel line, the
    // footer of a real estate or the summary; a parcel or real estate that
    // goes on from the page before is printed again there, marked "(cd.)".
    const QRegularExpression poczatek(QStringLiteral("^(\\d+\\.|NIERUCHOMOŚĆ: .*|SUMA W NIERUCHOMOŚCI:|RAZEM:)$"));
    int ciagi = 0;
    for (int s = 1; s < r.pageCount(); ++s) {
        const QStringList t = r.pageTexts(s);
        const qsizetype naglowek = t.lastIndexOf(QStringLiteral("[zł]"));
        ASSERT_GE(naglowek, 0);
        ASSERT_GT(t.size(), naglowek + 1);
        EXPECT_TRUE(poczatek.match(t[naglowek + 1]).hasMatch())
            << "page " << s + 1 << " begins with " << t.mid(naglowek + 1, 4).join(u'|').toStdString();
        if (t[naglowek + 1].endsWith(QStringLiteral(" (cd.)")) || t.value(naglowek + 2).endsWith(QStringLiteral(" (cd.)")))
            ++ciagi;
    }
    EXPECT_GT(ciagi, 0) << "the parcel of 300 holders goes on over pages";
    // The parcel of 300 holders, longer than a page, begins below the parcel
    // before it instead of leaving that one's page nearly empty.
    const QRegularExpression licznik(QStringLiteral("^(\\d+)\\.$"));
    int dluga = 0;
    for (int s = 0; s < r.pageCount() && dluga == 0; ++s) {
        const QStringList t = r.pageTexts(s);
        const qsizetype udzial = t.indexOf(QStringLiteral("1/300"));
        if (udzial < 0)
            continue;
        for (qsizetype i = udzial; i >= 0 && dluga == 0; --i)
            if (const auto m = licznik.match(t[i]); m.hasMatch())
                dluga = m.captured(1).toInt();
        ASSERT_GT(dluga, 1) << "the long parcel is not the printout's first";
        EXPECT_TRUE(t.contains(QStringLiteral("%1.").arg(dluga - 1)))
            << "page " << s + 1 << " begins parcel " << dluga << " without the one before it";
    }
    EXPECT_GT(dluga, 0);
    const QString pdf = dir.filePath(QStringLiteral("demo.pdf"));
    QString blad;
    ASSERT_TRUE(platform::report::savePdf(r, pdf, &blad)) << blad.toStdString();
    EXPECT_GT(r.pageCount(), 5);
    EXPECT_EQ(stronyPdf(pdf), r.pageCount());
    const QString t = tekstPdf(pdf);
    const QString razem = sumy(t, "RAZEM:");
    const QString suma = sqltest::valueOf(*dm->ADO,
                                          "select replace(sum(pow)::numeric(14,4)::text, '.', ',') from M_DZIALKA "
                                          "where kz is null")
                             .toString();
    EXPECT_TRUE(razem.startsWith("RAZEM: " + suma + " ")) << razem.toStdString();
    EXPECT_EQ(t.count("RAZEM:"), 1);
    // No two sums touch: each reads as a number of its own, four areas
    // and four values, the register's total value among them.
    const QStringList slowa = razem.mid(7).split(u' ', Qt::SkipEmptyParts);
    ASSERT_EQ(slowa.size(), 9) << razem.toStdString();
    const QRegularExpression pole(QStringLiteral("^\\d+,\\d{4}$")), kwota(QStringLiteral("^\\d+,\\d{2}$"));
    for (int i = 0; i < 9; ++i) {
        if (i != 4) {
            EXPECT_TRUE((i < 4 ? pole : kwota).match(slowa[i]).hasMatch()) << slowa[i].toStdString();
        }
    }
    EXPECT_GT(slowa[5].size(), 10) << "a register whose total value fills its column";
}

// The clerk's road: the editor, three parcels selected, "Raport działki",
// every box, "Podgląd" with "Zapisz PDF...", then "Wydruk" cancelled in the
// printer dialog; the work rows of the key are gone afterwards.
TEST_F(RapDzialkiTest, DrogaUrzednikaZEdytora)
{
    auto *ed = otworzEdytor();
    QPointer<TfmED_dzialka> straz(ed);
    ASSERT_EQ(ed->QD->recordCount(), 5);
    ASSERT_TRUE(ed->ActionRapDzialki->isEnabled());
    // Parcels 1, 3 and 4 (rows 0, 1, 2 in the order of the precinct and number).
    testsupport::clickGridRow(ed->DBGrid7, 0);
    testsupport::clickGridRow(ed->DBGrid7, 2, Qt::ShiftModifier);
    ASSERT_EQ(ed->DBGrid7->markedRows().size(), 3u);

    int podglady = 0, drukarki = 0, kop = 0;
    platform::report::setPrintDialogHook([&](QPrinter &, QWidget *) {
        ++drukarki;
        return false;
    });
    testsupport::whenModal<TfmOpcjeDrukDzialki>([&](TfmOpcjeDrukDzialki *f) {
        kop = f->Kop;
        EXPECT_EQ(sqltest::intOf(*dm->ADO, QStringLiteral("select count(*) from T_WYBOR where kop = %1 and co = 5")
                                               .arg(kop)),
                  3);
        f->cbZaznaczWszystko->click();
        testsupport::whenModal<ReportPreview>([&](ReportPreview *p) {
            ++podglady;
            EXPECT_GE(p->pageCount(), 1);
            p->btZapiszPdf->click();
            p->btZamknij->click();
        });
        f->btPodglad->click();
        f->btWydruk->click();
        f->close();
    });
    ed->ActionRapDzialki->trigger();

    EXPECT_EQ(podglady, 1);
    EXPECT_EQ(drukarki, 1);
    ASSERT_EQ(zapisy, 1);
    EXPECT_NE(kop, 0);
    EXPECT_EQ(ed->KopRaportow, kop);
    const QString t = tekstPdf(dir.filePath(QStringLiteral("raport1.pdf")));
    // Parcels 1 and 3 bring the whole of NR-1 (parcel 2 too); parcel 4 is loose.
    EXPECT_EQ(t.count("NIERUCHOMOŚĆ: NR-1"), 1);
    EXPECT_FALSE(t.contains("NR-2"));
    EXPECT_EQ(linia(t, "^\\s*4\\. "), "4. 4 brak 0,2000 Rejestrowo 0031");
    EXPECT_TRUE(t.contains("Hipoteka E"));
    for (const char *tabela : {"T_WYBOR", "T_DZIALKA_UDZIAL"})
        EXPECT_EQ(sqltest::intOf(*dm->ADO, QStringLiteral("select count(*) from %1 where kop = %2").arg(tabela).arg(kop)),
                  0)
            << tabela;
    delete straz.data();
}

// "Anuluj" beside "Wydruk" and "Podgląd" closes the options from the editor
// as Esc does: nothing printed, previewed or saved, the key's rows gone.
TEST_F(RapDzialkiTest, AnulujZamykaOpcjeBezWydruku)
{
    auto *ed = otworzEdytor();
    QPointer<TfmED_dzialka> straz(ed);
    int drukarki = 0, kop = 0, wynik = -1;
    platform::report::setPrintDialogHook([&](QPrinter &, QWidget *) {
        ++drukarki;
        return false;
    });
    testsupport::whenModal<TfmOpcjeDrukDzialki>([&](TfmOpcjeDrukDzialki *f) {
        kop = f->Kop;
        EXPECT_EQ(f->btAnuluj->text(), QStringLiteral("Anuluj"));
        EXPECT_TRUE(f->btAnuluj->isVisible());
        QObject::connect(f, &QDialog::finished, [&](int r) { wynik = r; });
        f->btAnuluj->click();
    });
    ed->ActionRapDzialki->trigger();

    EXPECT_EQ(wynik, QDialog::Rejected);
    EXPECT_EQ(drukarki, 0);
    EXPECT_EQ(zapisy, 0);
    ASSERT_NE(kop, 0);
    for (const char *tabela : {"T_WYBOR", "T_DZIALKA_UDZIAL"})
        EXPECT_EQ(sqltest::intOf(*dm->ADO, QStringLiteral("select count(*) from %1 where kop = %2").arg(tabela).arg(kop)),
                  0)
            << tabela;
    delete straz.data();
}

} // namespace
