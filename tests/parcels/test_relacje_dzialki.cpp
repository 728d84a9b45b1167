// The parcel editor's related lists on three parcels of their own: what
// every sub-form list holds and what the captions, status panels, grids and
// buttons show as the clerk moves from parcel to parcel; the switch
// "Relacje"; the holder grid's look and sort; an empty parcel list; a move
// while the server is gone.
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "app/fmMenuG.h"
#include "fees/ModulOplat.h"
#include "fees/holders/fmED_podmiot.h"
#include "parcels/ListaObiektu.h"
#include "parcels/ListaPodmiotow.h"
#include "parcels/details/fmED_OPR.h"
#include "parcels/details/fmED_ADRES.h"
#include "parcels/details/fmED_Wycena.h"
#include "parcels/details/fmED_dzialka_RGR.h"
#include "parcels/plan/fmPrzeglad_plan_dzialki.h"
#include "parcels/editor/fmED_dzialka.h"
#include "parcels/plan/fmED_plan_wykorzystania.h"
#include "parcels/details/fmED_uwagi.h"
#include "parcels/details/fmED_uzbrojenie.h"
#include "parcels/filter/fmFILTR_dzialka.h"
#include "persons/ModulOsob.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/Application.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/support/ParcelEditorSuite.h"
#include "tests/sql/SqlHelpers.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

namespace ui = platform::ui;

namespace {

const QString kDb = QStringLiteral("t_parcels_relacje");

// In list order: 92001 with a row in every list (two documents, a usage
// group, an address, two land uses, a plan contour, two limited rights, a
// valuation and a book value, two holders with instalments, a utility, two
// parcel remarks and one of a person, a use plan of two years); 92002 in the
// real estate 92900 and nothing else; 92003 in a real estate without a row,
// with one document and one holder.
const char *const kFixture = R"SQL(
insert into M_JE (kod, teryt, nazwa) overriding system value values (9200, '1465011', 'Relacje');
insert into M_OBREBY (kod, kje, wyr, numer, nazwa, nd_ark) overriding system value values
  (9201, 9200, 'M', '0021', 'Centrum', 0);
insert into M_NIE (kod, oznacz, ko, wartosc) overriding system value values (92900, 'N-1', 9201, 500000.00);
insert into M_DZIALKA (kod, ko, n1, numer, pow, dokl, wartosc, kodSIT, kn) overriding system value values
  (92001, 9201, 1, '1', 0.1234, 4, 100000.00, 9920001, null),
  (92002, 9201, 2, '2', 0.5000, 2, null, 9920002, 92900),
  (92003, 9201, 3, '3', 0.7000, 2, 70000.00, null, 92901);
update M_DZIALKA set data_wyceny = '2016-08-29' where kod = 92001;
insert into M_DOKUMENT (kod, rodzaj, sygnatura, data_dok) overriding system value values
  (92101, (select min(kod) from M_SLOWNIK where typ = 15), 'AN 1/2020', '2020-01-01'),
  (92102, (select min(kod) from M_SLOWNIK where typ = 15), 'AN 2/2021', '2021-01-01'),
  (92103, (select min(kod) from M_SLOWNIK where typ = 15), 'AN 3/2022', '2022-01-01');
insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj, ewid) values
  (92101, 92001, 1, 0), (92102, 92001, 1, 1), (92103, 92003, 1, 0);
insert into M_DZ_RGR (kd, krgr, pow) values (92001, (select min(kod) from M_SLOWNIK_RGR where kodN is not null), 0.1000);
insert into M_ADRES (kod, ku, nrd, kod_p) overriding system value values
  (92201, (select min(kod) from M_ULICA where nazwa <> ''), '7a', '00-001');
insert into M_DZ_ADR (kd, ka) values (92001, 92201);
insert into M_DZ_UZ (kd, ku, pow) values (92001, (select min(kod) from M_UZYTKI), 0.0500),
                                         (92001, (select max(kod) from M_UZYTKI), 0.0734);
insert into M_PLAN (kod, kje, symbol, ustalenia, zalecenia) overriding system value values
  (92301, 9200, '1MN', 'zabudowa', 'zieleń');
insert into M_DZ_PLAN (kp, kd) values (92301, 92001);
insert into M_OPR (kpr, rodzaj_obiekt, obiekt, opis) values
  ((select min(kod) from M_SLOWNIK where typ = 5), 1, 92001, 'hipoteka'),
  ((select max(kod) from M_SLOWNIK where typ = 5), 1, 92001, 'służebność');
insert into M_WYCENA (rodzaj_obiekt, obiekt, wycena, data, wartosc) values
  (1, 92001, 1, '2023-05-01', 100000.00), (1, 92001, 3, '2023-06-01', 80000.00);
insert into M_DZ_UZB (kd, kuz, opis) values (92001, (select min(kod) from M_SLOWNIK where typ = 23), 'prąd');
insert into M_UWAGI (rodzaj, obiekt, tresc) values (10, 92001, 'uwaga'), (0, 92001, 'z ewidencji'),
                                                  (236, 92001, 'osoby');
insert into M_DZ_PLAN_WYK (kdSIT, rok, rodzaj, opis) values
  (9920001, 2020, (select min(kod) from M_SLOWNIK where typ = 28), 'a'),
  (9920001, 2024, (select min(kod) from M_SLOWNIK where typ = 28), 'b');
insert into M_PODMIOT (kod, obiekt, rodzaj_obiekt, osoba, rodzaj_osoby, kch, ul, um, oplaty, raty, kodSIT)
overriding system value values
  (92401, 92001, 1, (select min(kod) from M_OSF), (select kod from M_SLOWNIK where typ = 12 and opis = 'OSOBA FIZYCZNA'),
   (select kod from M_SLOWNIK where typ = 6 and opis = 'UŻYTKOWANIE WIECZYSTE'), 1, 2, 1, 1, null),
  (92402, 92001, 1, (select min(kod) + 1 from M_OSF), (select kod from M_SLOWNIK where typ = 12 and opis = 'OSOBA FIZYCZNA'),
   (select kod from M_SLOWNIK where typ = 6 and opis = 'WŁASNOŚĆ'), 1, 2, 1, 1, 5),
  (92403, 92003, 1, (select min(kod) + 2 from M_OSF), (select kod from M_SLOWNIK where typ = 12 and opis = 'OSOBA FIZYCZNA'),
   (select kod from M_SLOWNIK where typ = 6 and opis = 'WŁASNOŚĆ'), 1, 1, 0, 0, 6);
insert into M_RATY (kod_osoba, kodd, kodp, kwota_brutto, rata_za_rok, rok_oplaty)
select p.osoba, p.obiekt, p.kod, 100, r.rok, r.rok from M_PODMIOT p,
  (values (92401, 2098), (92401, 2099), (92402, 2000)) r(kodp, rok) where p.kod = r.kodp;
)SQL";

class RelacjeDzialkiTest : public testsupport::ParcelEditorSuite<RelacjeDzialkiTest> {
public:
    static QString databaseName() { return kDb; }
    static void prepareDatabase() { sql(QString::fromUtf8(kFixture)); }

protected:
    void endTest() override
    {
        delete edytor_.data();
        menu_.reset();
    }

    // Obiekty › Działki over the suite's precinct, as the clerk opens it;
    // gone at the test's end.
    TfmED_dzialka *zMenu()
    {
        ZarejestrujModulDzialek();
        menu_ = std::make_unique<TfmMenuG>();
        TfmED_dzialka *f = testsupport::edytorDzialekZMenu(*menu_, QStringLiteral("d.ko = 9201"));
        edytor_ = f;
        return f;
    }

    TfmED_dzialka *otworz(const QString &warunek, bool tylkoOdczyt = false)
    {
        auto *f = new TfmED_dzialka;
        edytor_ = f;
        f->TylkoOdczyt = tylkoOdczyt;
        f->PokazFiltr = [this](TfmFILTR_dzialka &filtr) {
            filtr.Warunek = warunek_;
            filtr.Sortowanie = QStringLiteral("d.ko, d.n1, d.kod");
            FiltrDzialekZamkniety = true;
            return int(ui::mrOk);
        };
        warunek_ = warunek;
        f->show();
        QApplication::processEvents();
        return f;
    }
    // "Filtr" of the editor's tool bar, the filter window answered by the
    // condition.
    static void filtruj(TfmED_dzialka *f, const QString &warunek)
    {
        QTimer filtrCzeka;
        testsupport::odpowiadajFiltrowi(filtrCzeka, warunek);
        f->ActionFiltr->trigger();
    }
    void szukaj(TfmED_dzialka *f, const QString &warunek)
    {
        warunek_ = warunek;
        f->ActionFiltr->trigger();
    }

    // Panels 1 to 7 as one text.
    static std::string panele(const TfmED_dzialka *f)
    {
        QStringList p;
        for (int i = 1; i <= 7; ++i)
            p << f->Panele[size_t(i)]->text();
        return p.join(u'|').toStdString();
    }
    static std::string podpisy(const TfmED_dzialka *f)
    {
        QStringList p;
        for (QAction *a : {f->ActionPlanWyk, f->ActionUzbrojenie, f->ActionUwagi, f->ActionOgrPrawaRzecz,
                           f->ActionUmowy, f->ActionRoszczenia, f->ActionPostepowania})
            p << a->text();
        return p.join(u'|').toStdString();
    }
    // Rows of the editor's grids: documents, usage groups, addresses, land
    // uses, plan contours, holders.
    static std::string siatki(const TfmED_dzialka *f)
    {
        QStringList p;
        for (const ui::DBGrid *g : {f->DBGrid2, f->DBGrid1, f->DBGrid3, f->DBGrid4, f->DBGrid5, f->DBGrid6})
            p << QString::number(g->model()->rowCount());
        return p.join(u' ').toStdString();
    }
    static QString komorka(const ui::DBGrid *g, int wiersz, int kolumna)
    {
        return g->model()->index(wiersz, kolumna).data().toString();
    }

    // The server gone for the program and back: its session ended, no new
    // one let in (as while the server is stopped); then let in again.
    void odetnijSerwer(bool odciety)
    {
        // From the server's own database: a database's connections are not
        // refused from inside it.
        platform::db::ConnectionParams serwer = this->admin();
        serwer.database = QStringLiteral("postgres");
        platform::db::Connection admin;
        admin.setParams(serwer);
        admin.open();
        if (odciety) {
            sqltest::exec(admin, QStringLiteral("alter database %1 allow_connections false").arg(kDb));
            if (dmRolvana->ADO->isOpen()) {
                const QVariant pid = sqltest::valueOf(*dmRolvana->ADO, "select pg_backend_pid()");
                sqltest::exec(admin, QStringLiteral("select pg_terminate_backend(%1, 5000)").arg(pid.toInt()));
            }
        } else {
            sqltest::exec(admin, QStringLiteral("alter database %1 allow_connections true").arg(kDb));
        }
    }
    // A click on a row of the parcel list; what the click throws ends in the
    // error box, as in the program.
    static void kliknijDzialke(TfmED_dzialka *f, int wiersz)
    {
        const QPoint punkt = f->DBGrid7->visualRect(f->DBGrid7->model()->index(wiersz, 1)).center();
        ui::deliverGuarded([&] {
            QTest::mouseClick(f->DBGrid7->viewport(), Qt::LeftButton, {}, punkt);
            return true;
        });
    }

private:
    QPointer<TfmED_dzialka> edytor_;
    std::unique_ptr<TfmMenuG> menu_;
    QString warunek_;
};

TEST_F(RelacjeDzialkiTest, TrzyDzialkiIWszystkieListy)
{
    TfmED_dzialka *f = otworz(QStringLiteral("d.ko = 9201"));
    ASSERT_NE(f->Dokumenty, nullptr);
    ASSERT_NE(f->Podmioty, nullptr);
    EXPECT_TRUE(f->RelacjeWlaczone);
    EXPECT_TRUE(f->ActionRelacje->isChecked());
    ASSERT_EQ(f->Panele[0]->text(), "D:3");
    ASSERT_EQ(f->QD->value("kod").toInt(), 92001);

    EXPECT_EQ(panele(f), "DOK:2|R.UŻ.:1|ADR:1|OPR:2|WYC:1|PLAN:1|OSÓB:2");
    EXPECT_FALSE(f->Panele[8]->text().isEmpty());
    EXPECT_EQ(podpisy(f), "Plan wyk.:2024|Uzbrojenie:1|Uwagi:2|Ogr.prawa rzecz.:2|Umowy:0|Roszczenia:0|Postępowania:0");
    EXPECT_EQ(siatki(f), "2 1 1 2 1 2");
    EXPECT_EQ(f->Label9->text(), "UDZIAŁ:0,500000");
    EXPECT_EQ(komorka(f->DBGrid2, 0, 0), "AN 2/2021");
    EXPECT_EQ(komorka(f->DBGrid4, 0, 1), "0,0500"); // four decimals: the parcel's dokl
    EXPECT_EQ(komorka(f->DBGrid5, 0, 0), "1MN");
    EXPECT_TRUE(komorka(f->DBGrid3, 0, 0).contains("7a"));
    EXPECT_EQ(f->DBGrid5->cellHint(0, 0), "USTALENIA:zabudowa;\rZALECENIA:zieleń");
    EXPECT_FALSE(f->btNieruchomosc->font().bold());
    EXPECT_TRUE(f->btnWartoscKsiegowa->font().bold());
    // The sub-forms hold the parcel as their own Parts expect.
    EXPECT_EQ(f->Wyceny->Tytul, "DZIAŁKA:1");
    EXPECT_EQ(f->OgraniczonePrawa->OpisObiektu, " - DZIAŁKA: 1");
    EXPECT_EQ(f->Dokumenty->Okno()->windowTitle(), "Dokumenty dla działki: " + f->cID());
    EXPECT_EQ(f->Podmioty->WartoscDomyslna.toString(), "100000.00");
    EXPECT_EQ(f->Umowy->Okno()->windowTitle(), "Umowy dla działki: " + f->cID());
    EXPECT_TRUE(f->ActionUmowy->isEnabled());
    EXPECT_TRUE(f->ActionUzbrojenie->isEnabled());

    f->QD->next();
    ASSERT_EQ(f->QD->value("kod").toInt(), 92002);
    EXPECT_EQ(panele(f), "DOK:0|R.UŻ.:0|ADR:0|OPR:0|WYC:0||OSÓB:0");
    EXPECT_EQ(podpisy(f), "Plan wyk.|Uzbrojenie:0|Uwagi:0|Ogr.prawa rzecz.:0|Umowy:0|Roszczenia:0|Postępowania:0");
    EXPECT_EQ(siatki(f), "0 0 0 0 0 0");
    EXPECT_EQ(f->Label9->text(), "UDZIAŁ:0,000000");
    EXPECT_TRUE(f->btNieruchomosc->font().bold());
    EXPECT_FALSE(f->btnWartoscKsiegowa->font().bold());
    // Holders without a value of their own pay from the real estate's value.
    EXPECT_EQ(f->Podmioty->WartoscDomyslna.toString(), "500000.00");

    f->QD->next();
    ASSERT_EQ(f->QD->value("kod").toInt(), 92003);
    EXPECT_EQ(panele(f), "DOK:1|R.UŻ.:0|ADR:0|OPR:0|WYC:0||OSÓB:1");
    EXPECT_EQ(siatki(f), "1 0 0 0 0 1");
    EXPECT_TRUE(f->btNieruchomosc->font().bold());
    // A real estate without a row: the parcel's own value.
    EXPECT_EQ(f->Podmioty->WartoscDomyslna.toString(), "70000.00");
    // No genesis table in the land register: no divisions to show.
    EXPECT_TRUE(f->btnPodzialyScalenia->isHidden());
}

TEST_F(RelacjeDzialkiTest, PrzelacznikRelacji)
{
    TfmED_dzialka *f = otworz(QStringLiteral("d.ko = 9201"));
    ASSERT_EQ(f->QD->value("kod").toInt(), 92001);

    f->ActionRelacje->trigger();
    EXPECT_FALSE(f->RelacjeWlaczone);
    EXPECT_FALSE(f->ActionRelacje->isChecked());
    EXPECT_EQ(panele(f), "||||||");
    EXPECT_EQ(f->Panele[8]->text(), "");
    EXPECT_EQ(podpisy(f), "Plan wyk.|Uzbrojenie|Uwagi|Ogr.prawa rzecz.|Umowy|Roszczenia|Postępowania");
    EXPECT_EQ(siatki(f), "0 0 0 0 0 0");
    EXPECT_EQ(f->Label9->text(), "UDZIAŁ:0,500000"); // the parcel's own, not a list

    // Scrolling with the switch off keeps the main lists current; the
    // optional ones stay closed.
    f->QD->next();
    f->QD->prior();
    EXPECT_EQ(panele(f), "DOK:2|R.UŻ.:1|ADR:1|OPR:2|WYC:1|PLAN:1|OSÓB:2");
    EXPECT_EQ(podpisy(f), "Plan wyk.|Uzbrojenie|Uwagi|Ogr.prawa rzecz.:2|Umowy|Roszczenia|Postępowania");
    EXPECT_FALSE(f->Uzbrojenie->QUZ->isActive());
    EXPECT_FALSE(f->Uwagi->QM->isActive());
    EXPECT_FALSE(f->PlanWykorzystania->QPLAN->isActive());

    // The clerk opens the utilities on their own: they follow the parcel from then on.
    f->ActionUzbrojenie->trigger();
    f->Uzbrojenie->hide();
    f->QD->next();
    EXPECT_EQ(f->ActionUzbrojenie->text(), "Uzbrojenie:0");
    EXPECT_EQ(f->ActionUwagi->text(), "Uwagi");
    f->QD->prior();
    EXPECT_EQ(f->ActionUzbrojenie->text(), "Uzbrojenie:1");

    f->ActionRelacje->trigger();
    EXPECT_TRUE(f->RelacjeWlaczone);
    EXPECT_EQ(podpisy(f), "Plan wyk.:2024|Uzbrojenie:1|Uwagi:2|Ogr.prawa rzecz.:2|Umowy:0|Roszczenia:0|Postępowania:0");
    EXPECT_EQ(siatki(f), "2 1 1 2 1 2");
}

TEST_F(RelacjeDzialkiTest, SiatkaWladajacych)
{
    TfmED_dzialka *f = otworz(QStringLiteral("d.kod = 92001"));
    ui::DBGrid *g = f->DBGrid6;
    platform::db::Query *qp = f->Podmioty->QP;
    ASSERT_EQ(qp->recordCount(), 2);
    const int rok = QDate::currentDate().year();
    EXPECT_EQ(f->RokSerwera, rok);
    const int oplata = 6, czynsz = 7;
    for (int w = 0; w < 2; ++w) {
        const int kodp = qp->valueAt(w, qp->fieldIndex("kod")).toInt();
        SCOPED_TRACE(kodp);
        // Instalments reaching the server's year: green; ended: black.
        EXPECT_EQ(g->cellStyle(w, oplata).color, kodp == 92401 ? QColor(Qt::darkGreen) : QColor(Qt::black));
        // Bold: a holder row the land register does not know.
        EXPECT_EQ(g->cellStyle(w, 3).bold, kodp == 92401);
    }
    EXPECT_EQ(g->cellHint(0, czynsz), QStringLiteral("Opłata dzierżawna za bieżący rok %1").arg(rok));
    EXPECT_EQ(g->cellHint(0, 3), "");

    // "Nazwa" sorts by the holder's name, ascending and then descending.
    g->horizontalHeader()->sectionClicked(3);
    EXPECT_EQ(qp->sortField(), "nazwa_osoby");
    EXPECT_EQ(qp->sortOrder(), Qt::AscendingOrder);
    const QString pierwszy = qp->valueAt(0, qp->fieldIndex("nazwa_osoby")).toString();
    g->horizontalHeader()->sectionClicked(3);
    EXPECT_EQ(qp->sortOrder(), Qt::DescendingOrder);
    EXPECT_EQ(qp->valueAt(1, qp->fieldIndex("nazwa_osoby")).toString(), pierwszy);
    g->horizontalHeader()->sectionClicked(oplata);
    EXPECT_EQ(qp->sortField(), "oplata");
}

TEST_F(RelacjeDzialkiTest, PustaListaIPrzegladanie)
{
    TfmED_dzialka *f = otworz(QStringLiteral("d.ko = 9201"), true);
    EXPECT_TRUE(f->OgraniczonePrawa->TylkoOdczyt);
    EXPECT_TRUE(f->Wyceny->TylkoOdczyt);
    EXPECT_TRUE(f->Podmioty->TylkoOdczyt);

    ASSERT_EQ(f->DBText5->text(), "2016-08-29");
    ASSERT_TRUE(f->btnWartoscKsiegowa->font().bold());

    // No parcel: none of the last parcel's rows stays on show, and none of
    // its fields, its valuation date included, nor its book value's mark.
    szukaj(f, QStringLiteral("d.kod = -1"));
    EXPECT_FALSE(f->btnWartoscKsiegowa->font().bold());
    EXPECT_FALSE(f->btNieruchomosc->font().bold());
    EXPECT_EQ(f->Panele[0]->text(), "D:0");
    for (const QLabel *pole : {f->DBText5, f->DBText1, f->Label9, f->lbCID})
        EXPECT_EQ(pole->text(), "") << pole->objectName().toStdString();
    for (const QLineEdit *pole : f->findChildren<QLineEdit *>()) {
        if (pole->isVisibleTo(f) && !pole->isReadOnly()) {
            EXPECT_EQ(pole->text(), "") << pole->objectName().toStdString();
        }
    }
    EXPECT_EQ(panele(f), "||||||");
    EXPECT_EQ(siatki(f), "0 0 0 0 0 0");
    EXPECT_EQ(f->btnPodzialyScalenia->text(), "---");
    EXPECT_FALSE(f->btnPodzialyScalenia->isEnabled());
    EXPECT_EQ(f->Label9->text(), "");

    // The next search brings every list back, the optional ones included.
    szukaj(f, QStringLiteral("d.ko = 9201"));
    EXPECT_EQ(panele(f), "DOK:2|R.UŻ.:1|ADR:1|OPR:2|WYC:1|PLAN:1|OSÓB:2");
    EXPECT_EQ(podpisy(f), "Plan wyk.:2024|Uzbrojenie:1|Uwagi:2|Ogr.prawa rzecz.:2|Umowy:0|Roszczenia:0|Postępowania:0");
}

// "Plan wyk." on the tool bar names the latest year saved: while a new row
// is typed in the use-plan window ("+" proposes this year) it stays on it.
TEST_F(RelacjeDzialkiTest, RokPlanuWPaskuTylkoZapisany)
{
    TfmED_dzialka *f = otworz(QStringLiteral("d.ko = 9201"));
    ASSERT_EQ(f->QD->value("kod").toInt(), 92001);
    f->ActionPlanWyk->trigger();
    platform::db::Query *plan = f->PlanWykorzystania->QPLAN;
    ASSERT_TRUE(plan->isActive());
    ASSERT_EQ(f->ActionPlanWyk->text(), "Plan wyk.:2024");
    f->PlanWykorzystania->dbnplan->btnClick(ui::DBNavigator::Insert);
    ASSERT_EQ(plan->state(), platform::db::DatasetState::Insert);
    plan->field(QStringLiteral("rok")).setValue(2031);
    f->PokazLiczniki();
    EXPECT_EQ(f->ActionPlanWyk->text(), "Plan wyk.:2024");
    f->PlanWykorzystania->dbnplan->btnClick(ui::DBNavigator::Cancel);
    EXPECT_EQ(f->ActionPlanWyk->text(), "Plan wyk.:2024");
}

// Obiekty › Działki, Szukaj; the server stops while the clerk moves from
// parcel to parcel: the parcel moved to shows none of the last one's rows,
// its sub-forms name it (the contracts' caption, the valuations' parcel) and
// count nothing (the remarks' footer), and once the server is back the next
// move shows every list again, the optional ones included.
TEST_F(RelacjeDzialkiTest, PrzejscieBezSerwera)
{
    TfmED_dzialka *f = zMenu();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->QD->value("kod").toInt(), 92001);
    const std::string wszystkie = "DOK:2|R.UŻ.:1|ADR:1|OPR:2|WYC:1|PLAN:1|OSÓB:2";
    ASSERT_EQ(panele(f), wszystkie);
    const auto serwerWraca = qScopeGuard([this] { odetnijSerwer(false); });

    ASSERT_NE(f->Umowy, nullptr);
    ASSERT_EQ(f->Uwagi->Panele[0]->text(), "Uwag:2");
    struct Krok {
        const char *opis;
        bool serwer;
        int wiersz, kod;
        std::string panele, siatki, udzial, uwagi;
    };
    const Krok kroki[] = {
        {"92001 to 92002, server gone", false, 1, 92002, "||||||", "0 0 0 0 0 0", "", ""},
        {"on to 92003, still gone", false, 2, 92003, "||||||", "0 0 0 0 0 0", "", ""},
        {"back to 92001, server back", true, 0, 92001, wszystkie, "2 1 1 2 1 2", "UDZIAŁ:0,500000", "Uwag:2"},
        {"92001 to 92003, gone again", false, 2, 92003, "||||||", "0 0 0 0 0 0", "", ""},
        {"on to 92002, back", true, 1, 92002, "DOK:0|R.UŻ.:0|ADR:0|OPR:0|WYC:0||OSÓB:0", "0 0 0 0 0 0",
         "UDZIAŁ:0,000000", "Uwag:0"},
    };
    for (const Krok &k : kroki) {
        SCOPED_TRACE(k.opis);
        odetnijSerwer(!k.serwer);
        ui::ScriptedResponder okna;
        kliknijDzialke(f, k.wiersz);
        QStringList pokazane;
        for (const ui::MessageRequest &m : okna.shown())
            pokazane << m.text;
        EXPECT_EQ(pokazane, k.serwer ? QStringList() : QStringList{"Utracono połączenie z serwerem bazy danych."});
        ASSERT_EQ(f->QD->value("kod").toInt(), k.kod);
        EXPECT_EQ(panele(f), k.panele);
        EXPECT_EQ(siatki(f), k.siatki);
        EXPECT_EQ(f->Label9->text().toStdString(), k.udzial);
        EXPECT_EQ(f->DBText1->text(), ""); // no land-register area for these parcels
        EXPECT_EQ(f->Uwagi->Panele[0]->text().toStdString(), k.uwagi);
        EXPECT_EQ(f->Umowy->Okno()->windowTitle(), "Umowy dla działki: " + f->cID());
        EXPECT_EQ(f->Wyceny->Obiekt, k.kod);
        EXPECT_EQ(f->Wyceny->Tytul, "DZIAŁKA:" + f->QD->value(QStringLiteral("Cnrd")).toString());
        if (k.serwer)
            continue;
        for (const platform::db::Query *l : f->ListyRelacji())
            EXPECT_FALSE(l->isActive());
        EXPECT_FALSE(f->btnWartoscKsiegowa->font().bold());
    }
    // Back on 92001: the optional lists followed the parcel again.
    kliknijDzialke(f, 0);
    EXPECT_EQ(panele(f), wszystkie);
    EXPECT_EQ(podpisy(f),
              "Plan wyk.:2024|Uzbrojenie:1|Uwagi:2|Ogr.prawa rzecz.:2|Umowy:0|Roszczenia:0|Postępowania:0");
    EXPECT_TRUE(f->btnWartoscKsiegowa->font().bold());
}

// The server stops while the clerk moves to the next holder in the holder
// grid: the grid marks the holder the list moved to, the one whose fields
// the holder list shows.
TEST_F(RelacjeDzialkiTest, NastepnyWladajacyBezSerwera)
{
    ZarejestrujModulDzialek();
    TfmMenuG menu;
    TfmED_dzialka *f = testsupport::edytorDzialekZMenu(menu, QStringLiteral("d.kod = 92001"));
    ASSERT_NE(f, nullptr);
    const QPointer<TfmED_dzialka> okno = f;
    const auto zamknij = qScopeGuard([&] { delete okno.data(); });
    ui::DBGrid *g = f->DBGrid6;
    platform::db::Query *qp = f->Podmioty->QP;
    ASSERT_EQ(qp->recordCount(), 2);
    ASSERT_EQ(qp->recNo(), 1);

    const auto serwerWraca = qScopeGuard([this] { odetnijSerwer(false); });
    odetnijSerwer(true);
    ui::ScriptedResponder okna;
    const QPoint punkt = g->visualRect(g->model()->index(1, 3)).center();
    ui::deliverGuarded([&] {
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, punkt);
        return true;
    });
    ASSERT_EQ(okna.shown().size(), 1u);
    EXPECT_EQ(okna.shown()[0].text, "Utracono połączenie z serwerem bazy danych.");
    ASSERT_EQ(qp->recNo(), 2);
    EXPECT_EQ(g->currentIndex().row(), 1);
    const QModelIndexList zaznaczone = g->selectionModel()->selectedRows();
    ASSERT_EQ(zaznaczone.size(), 1);
    EXPECT_EQ(zaznaczone[0].row(), 1);
}

// "Wyceny" while no saved parcel is current (the list empty, or a new
// parcel being typed in) opens nothing: the valuations still name the last
// parcel shown.
TEST_F(RelacjeDzialkiTest, WycenyBezDzialki)
{
    KodZmiany = sqltest::intOf(*dmRolvana->ADO, "insert into M_ZMIANA (stan) values (1) returning kod");
    const auto bezZmiany = qScopeGuard([] { KodZmiany = 0; });
    for (const char *warunek : {"d.kod = -1", "d.ko = 9201"}) {
        SCOPED_TRACE(warunek);
        TfmED_dzialka *f = otworz(QStringLiteral("d.ko = 9201"));
        ASSERT_EQ(f->QD->value("kod").toInt(), 92001);
        szukaj(f, QString::fromLatin1(warunek));
        ui::ScriptedResponder okna({ui::mrYes});
        f->DBN->btnClick(ui::DBNavigator::Insert);
        ASSERT_EQ(f->QD->state(), platform::db::DatasetState::Insert);
        f->BitBtn2->click();
        EXPECT_FALSE(f->Wyceny->isVisible());
        f->QD->cancel();
        delete f;
    }
}

// Obiekty › Działki, every window of the parcel's rows open on parcel 1,
// then a click on parcel 3 in the parcel list: each window names parcel 3 in
// its caption (and the usage groups its area), and a right saved in the
// restricted-rights window, "+" with the shipped dictionary's kind, goes to
// parcel 3.
TEST_F(RelacjeDzialkiTest, OknaNazywajaDzialkeKtorejWierszePokazujaIZapisuja)
{
    TfmED_dzialka *f = zMenu();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->QD->value("kod").toInt(), 92001);
    ASSERT_NE(f->Umowy, nullptr);

    for (QAction *a : {f->ActionOgrPrawaRzecz, f->ActionUwagi, f->ActionUzbrojenie, f->ActionPlanWyk, f->ActionUmowy})
        a->trigger();
    for (ui::DBGrid *g : {f->DBGrid1, f->DBGrid3, f->DBGrid5})
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    f->BitBtn2->click(); // "Wyceny"
    const std::pair<QWidget *, QString> okna[] = {
        {f->OgraniczonePrawa, "OBCIĄŻENIA  PRAWEM RZECZOWYM  - DZIAŁKA: %1"},
        {f->GrupyRodzajowe, "SPOSOBY UŻYTKOWNIA DLA DZIAŁKI: %1"},
        {f->Adresy, "ADRESY - DZIAŁKA: %1"},
        {f->Wyceny, "WYCENY NEGOCJACJE:DZIAŁKA:%1"},
        {f->Uwagi, "UWAGI DLA OBIEKTU - DZIAŁKA: %1"},
        {f->Uzbrojenie, "UZBROJENIE TERENU - DZIAŁKA: %1"},
        {f->PlanWykorzystania, "Plan wykorzystania nieruchomości - DZIAŁKA: %1"},
        {f->PlanDzialki, "Lista konturów planu dla działki - DZIAŁKA: %1"},
        {f->Umowy->Okno(), "Umowy dla działki: %2"},
    };
    const auto tytuly = [&](const QString &numer) {
        for (const auto &[w, tytul] : okna) {
            EXPECT_TRUE(w->isVisible()) << tytul.toStdString();
            EXPECT_EQ(w->windowTitle(), QString(tytul).replace("%1", numer).replace("%2", f->cID()));
        }
    };
    tytuly(QStringLiteral("1"));

    kliknijDzialke(f, 2);
    ASSERT_EQ(f->QD->value("kod").toInt(), 92003);
    tytuly(QStringLiteral("3"));
    EXPECT_EQ(f->GrupyRodzajowe->Panele[2]->text(), "POW.DZ.[ha]:0,70");

    TfmED_OPR *opr = f->OgraniczonePrawa;
    opr->DBN->btnClick(ui::DBNavigator::Insert);
    opr->DBLprawo->setCurrentIndex(opr->DBLprawo->findText(QStringLiteral("SŁUŻEBNOŚĆ GRUNTOWA")));
    emit opr->DBLprawo->activated(opr->DBLprawo->currentIndex());
    opr->QOPR->field(QStringLiteral("opis")).setValue(QStringLiteral("przejazd"));
    opr->DBN->btnClick(ui::DBNavigator::Post);
    EXPECT_EQ(sqltest::valueOf(*dmRolvana->ADO, "select string_agg(obiekt::text, ' ') from M_OPR o join M_SLOWNIK s "
                                                 "on s.kod = o.kpr where o.opis = 'przejazd' "
                                                 "and s.opis = 'SŁUŻEBNOŚĆ GRUNTOWA'")
                  .toString(),
              "92003");
    EXPECT_EQ(opr->windowTitle(), "OBCIĄŻENIA  PRAWEM RZECZOWYM  - DZIAŁKA: 3");
    EXPECT_EQ(f->ActionOgrPrawaRzecz->text(), "Ogr.prawa rzecz.:1");

    // "Filtr" finding nothing: no window is left under the last parcel's
    // name, the holder list's included.
    filtruj(f, QStringLiteral("d.kod = -1"));
    ASSERT_EQ(f->Panele[0]->text(), "D:0");
    const std::pair<QWidget *, QString> bezDzialki[] = {
        {f->OgraniczonePrawa, "OBCIĄŻENIA  PRAWEM RZECZOWYM "},
        {f->GrupyRodzajowe, "SPOSOBY UŻYTKOWNIA DLA DZIAŁKI:"},
        {f->Adresy, "ADRESY"},
        {f->Wyceny, "WYCENY NEGOCJACJE:"},
        {f->Uwagi, "UWAGI DLA OBIEKTU"},
        {f->Uzbrojenie, "UZBROJENIE TERENU"},
        {f->PlanWykorzystania, "Plan wykorzystania nieruchomości"},
        {f->PlanDzialki, "Lista konturów planu dla działki"},
        {f->Umowy->Okno(), "Umowy dla działki"},
        {f->Podmioty, "LISTA WŁAŚCICIELI/WŁADAJĄCYCH DZIAŁKĄ/NIERUCHOMOŚCIĄ"},
    };
    for (const auto &[w, tytul] : bezDzialki)
        EXPECT_EQ(w->windowTitle(), tytul);
    EXPECT_EQ(f->GrupyRodzajowe->Panele[2]->text(), "");
    auto *wladajacy = dynamic_cast<TfmED_podmiot *>(f->Podmioty);
    ASSERT_NE(wladajacy, nullptr);
    EXPECT_EQ(wladajacy->gbDokumenty->title(), "Dokumenty dla podmiotu:");
    EXPECT_EQ(wladajacy->StatusPanel1->text(), "");
}

// What stays in its place from parcel to parcel and row to row: the remarks'
// status counts only the parcel shown, the tool bar counts saved rows only
// and its buttons keep their widths, and the holder list's navigator stays
// where it was whatever groups its rows show.
TEST_F(RelacjeDzialkiTest, LicznikiIPrzyciskiZostajaNaMiejscu)
{
    TfmED_dzialka *f = zMenu();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->QD->value("kod").toInt(), 92001);
    f->ActionUwagi->trigger();
    ASSERT_TRUE(f->Uwagi->isVisible());
    ASSERT_EQ(f->ActionUwagi->text(), "Uwagi:2");

    const auto porzadek = qScopeGuard(
        [] { sqltest::exec(*dmRolvana->ADO, QStringLiteral("delete from M_UWAGI where tresc = 'nowa'")); });
    // "+" in the remarks: the row typed is not counted until it is saved.
    // The button after the use plan's, whose caption is the longest to change.
    QWidget *uzbrojenie = f->ActionToolBar1->widgetForAction(f->ActionUzbrojenie);
    const QRect gdzieUzbrojenie = uzbrojenie->geometry();
    f->Uwagi->DBNavigator1->btnClick(ui::DBNavigator::Insert);
    EXPECT_EQ(f->ActionUwagi->text(), "Uwagi:2");
    f->Uwagi->QM->field(QStringLiteral("tresc")).setValue(QStringLiteral("nowa"));
    f->Uwagi->DBNavigator1->btnClick(ui::DBNavigator::Post);
    EXPECT_EQ(f->ActionUwagi->text(), "Uwagi:3");
    EXPECT_EQ(f->Uwagi->Panele[1]->text(), "Uwag:3");

    // Parcel 2 has no remark and no use plan: the counts say so, and the
    // buttons stand where they stood.
    kliknijDzialke(f, 1);
    ASSERT_EQ(f->QD->value("kod").toInt(), 92002);
    EXPECT_EQ(f->Uwagi->Panele[0]->text(), "Uwag:0");
    EXPECT_EQ(f->Uwagi->Panele[1]->text(), "");
    EXPECT_EQ(f->ActionPlanWyk->text(), "Plan wyk.");
    QApplication::processEvents();
    EXPECT_EQ(uzbrojenie->geometry(), gdzieUzbrojenie);

    // The holders of parcel 1: usufruct with its period and fees, then
    // ownership without either.
    sqltest::exec(*dmRolvana->ADO, QStringLiteral("update M_PODMIOT set oplaty = 0 where kod = 92402"));
    const auto oplaty = qScopeGuard(
        [] { sqltest::exec(*dmRolvana->ADO, QStringLiteral("update M_PODMIOT set oplaty = 1 where kod = 92402")); });
    kliknijDzialke(f, 0);
    QTest::mouseDClick(f->gbWladajacy, Qt::LeftButton, {}, QPoint(5, 5));
    auto *lista = dynamic_cast<TfmED_podmiot *>(f->Podmioty);
    ASSERT_NE(lista, nullptr);
    ASSERT_TRUE(lista->isVisible());
    lista->DBNavigator1->btnClick(ui::DBNavigator::First);
    QApplication::processEvents();
    const QPoint gdzie = lista->DBNavigator1->mapTo(lista, QPoint());
    std::vector<bool> okresy;
    for (int w = 0; w < 2; ++w) {
        if (w > 0)
            lista->DBNavigator1->btnClick(ui::DBNavigator::Next);
        QApplication::processEvents();
        okresy.push_back(lista->gbOkresPrawa->isVisible());
        EXPECT_EQ(lista->DBNavigator1->mapTo(lista, QPoint()), gdzie) << w;
    }
    EXPECT_NE(okresy[0], okresy[1]) << "a row with the period of the right and one without";
}

// The server stops while the clerk moves from parcel 1 to parcel 3 with the
// remarks, contracts and restricted-rights windows open, coming back to the
// parcel list from the restricted rights (the list is read again when its
// window is activated): one box says so, the parcel list keeps its parcels,
// and once the server is back the move to parcel 1 counts its lists again,
// the remarks' footer included.
TEST_F(RelacjeDzialkiTest, PrzejscieBezSerweraZOtwartymiOknami)
{
    TfmED_dzialka *f = zMenu();
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->Umowy, nullptr);
    for (QAction *a : {f->ActionUwagi, f->ActionUmowy, f->ActionOgrPrawaRzecz})
        a->trigger();
    QApplication::processEvents();
    ASSERT_EQ(f->Uwagi->Panele[0]->text(), "Uwag:2");
    const auto serwerWraca = qScopeGuard([this] { odetnijSerwer(false); });
    // The click that brings the clerk back activates the list's window
    // first, which reads the list again once holder rows were saved.
    const auto zPrawRzeczowych = [f](int wiersz) {
        QApplication::setActiveWindow(f->OgraniczonePrawa);
        FiltrDzialekZamkniety = false; // as after a holder row saved
        ui::deliverGuarded([f] {
            QApplication::setActiveWindow(f);
            return true;
        });
        kliknijDzialke(f, wiersz);
    };

    odetnijSerwer(true);
    {
        ui::ScriptedResponder okna;
        zPrawRzeczowych(2);
        QTest::qWait(50); // what the move leaves queued runs too
        QStringList pokazane;
        for (const ui::MessageRequest &m : okna.shown())
            pokazane << m.text;
        EXPECT_EQ(pokazane, QStringList{"Utracono połączenie z serwerem bazy danych."});
    }
    EXPECT_TRUE(f->QD->isActive());
    EXPECT_EQ(f->DBGrid7->model()->rowCount(), 3);
    EXPECT_EQ(f->QD->value("kod").toInt(), 92003);
    EXPECT_EQ(f->Uwagi->Panele[0]->text(), "");

    odetnijSerwer(false);
    ui::ScriptedResponder okna;
    zPrawRzeczowych(0);
    QTest::qWait(50);
    for (const ui::MessageRequest &m : okna.shown())
        ADD_FAILURE() << "the clerk was shown: " << m.text.toStdString();
    ASSERT_EQ(f->QD->value("kod").toInt(), 92001);
    EXPECT_EQ(f->DBGrid7->model()->rowCount(), 3);
    EXPECT_EQ(f->Uwagi->Panele[0]->text(), "Uwag:2");
    EXPECT_EQ(podpisy(f), "Plan wyk.:2024|Uzbrojenie:1|Uwagi:2|Ogr.prawa rzecz.:2|Umowy:0|Roszczenia:0|Postępowania:0");
    for (const QWidget *w : std::initializer_list<const QWidget *>{f->Uwagi, f->Umowy->Okno(), f->OgraniczonePrawa})
        EXPECT_TRUE(w->isVisible());
}

} // namespace
