// A parcel's use plan by year and its plan contours: refusing use-plan rows
// for a parcel without a land-register key, the stamps of new rows, deleting
// in every state inside and outside a change (a row a change closed stays),
// the history view and read-only mode; the contours' deletion, a parcel whose
// unit is not found, and adding a contour through the plan editor.
#include "parcels/plan/fmED_plan_wykorzystania.h"
#include "parcels/plan/fmEd_Plan.h"
#include "parcels/plan/fmPrzeglad_plan_dzialki.h"
#include "app/fmWybOB_formularz.h"
#include "platform/db/Query.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/Messages.h"
#include "tests/parcels/PlanFixture.h"

#include <QApplication>
#include <QDate>
#include <QTimer>

#include <gtest/gtest.h>
#include <optional>

using platform::db::DatasetState;
using platform::ui::ScriptedResponder;

namespace {

class PlanDzialkiTest : public plantest::PlanSuite<PlanDzialkiTest> {
public:
    static QString databaseName() { return QStringLiteral("t_parcels_plan_dzialki"); }

protected:
    std::unique_ptr<TfmED_plan_wykorzystania> planWykorzystania(int kodSIT)
    {
        auto f = std::make_unique<TfmED_plan_wykorzystania>();
        f->UstawDzialke(kodSIT);
        f->show();
        return f;
    }
    int wierszPlanu(int kdSIT, int rok, const QString &kz, const QString &kz1)
    {
        return liczba(QStringLiteral("insert into M_DZ_PLAN_WYK (kdSIT, rok, rodzaj, opis, kz, kz1) "
                                     "values (%1, %2, 9801, 'opis', %3, %4) returning kod")
                          .arg(kdSIT)
                          .arg(rok)
                          .arg(kz, kz1));
    }
    std::optional<QVariant> kzWiersza(const QString &tabela, int kod)
    {
        platform::db::Query q(dm->ADO);
        q.setSql(QStringLiteral("select kz from %1 where kod = %2").arg(tabela).arg(kod));
        q.open();
        if (q.isEmpty())
            return std::nullopt;
        return q.value(QStringLiteral("kz"));
    }
};

// A parcel without a land-register key has no use plan of its own: adding a
// row is refused with a message, and nothing is stored under key 0.
TEST_F(PlanDzialkiTest, PlanWykorzystaniaBezKoduSIT)
{
    ScriptedResponder odpowiedzi;
    auto f = planWykorzystania(0);
    EXPECT_TRUE(f->QPLAN->isEmpty());
    f->dbnplan->btnClick(platform::ui::DBNavigator::Insert);
    EXPECT_EQ(f->QPLAN->state(), DatasetState::Browse);
    ASSERT_EQ(odpowiedzi.shown().size(), 1u);
    EXPECT_TRUE(odpowiedzi.shown()[0].text.contains(QStringLiteral("kodSIT")));
    EXPECT_EQ(liczba("select count(*) from M_DZ_PLAN_WYK"), 0);
}

TEST_F(PlanDzialkiTest, NowyWierszPlanuWykorzystania)
{
    for (const int zmiana : {0, plantest::kZmiana}) {
        KodZmiany = zmiana;
        const int stempel = zmiana ? zmiana : 1;
        auto f = planWykorzystania(5001);
        f->QPLAN->append();
        EXPECT_EQ(f->QPLAN->value(QStringLiteral("rok")).toInt(), QDate::currentDate().year());
        EXPECT_EQ(f->QPLAN->value(QStringLiteral("data1")).toDate(), QDate::currentDate());
        f->QPLAN->field(QStringLiteral("rok")).setValue(2030 + zmiana);
        f->QPLAN->field(QStringLiteral("rodzaj")).setValue(9802);
        f->QPLAN->post();
        EXPECT_EQ(wartosc(QStringLiteral("select kdSIT||'/'||kz1||'/'||kz2||'/'||coalesce(kz::text,'-')||'/'||kto1 "
                                         "from M_DZ_PLAN_WYK where rok=%1")
                              .arg(2030 + zmiana))
                      .toString(),
                  QStringLiteral("5001/%1/%1/-/%2").arg(stempel).arg(admin().user))
            << zmiana;
        // An edit carries the stamp as its last change.
        f->QPLAN->edit();
        f->QPLAN->field(QStringLiteral("opis")).setValue(QStringLiteral("zmieniony"));
        f->QPLAN->post();
        EXPECT_EQ(liczba(QStringLiteral("select kz2 from M_DZ_PLAN_WYK where rok=%1").arg(2030 + zmiana)), stempel);
    }
    // The owner's caption shows the latest year.
    auto f = std::make_unique<TfmED_plan_wykorzystania>();
    EXPECT_EQ(f->UstawDzialke(5001), QStringLiteral("Plan wyk.")); // not opened yet
    f->show();
    EXPECT_EQ(f->UstawDzialke(5001), QStringLiteral("Plan wyk.:2037"));
    EXPECT_EQ(f->UstawDzialke(QVariant()), QStringLiteral("Plan wyk."));
}

// Deleting use-plan rows in every state. Outside a change a current row is
// closed with 1, a row closed outside a change removed, and a row that a
// change closed stays as that change left it; inside a change the rules of
// a change apply.
TEST_F(PlanDzialkiTest, UsuwanieWierszyPlanuWykorzystania)
{
    const QString n = QStringLiteral("null");
    const QString zm = QString::number(plantest::kZmiana);
    const QString inna = QString::number(plantest::kInna);
    const struct {
        const char *opis;
        int kodZmiany;
        QString kz, kz1;
        std::optional<QVariant> po; // kz afterwards; none = removed
    } przypadki[] = {
        {"bieżący poza zmianą", 0, n, n, QVariant(1)},
        {"zamknięty poza zmianą, poza zmianą", 0, QStringLiteral("1"), n, std::nullopt},
        {"zamknięty przez zmianę, poza zmianą", 0, inna, n, QVariant(plantest::kInna)},
        {"bieżący w zmianie", plantest::kZmiana, n, n, QVariant(plantest::kZmiana)},
        {"utworzony w tej zmianie", plantest::kZmiana, n, zm, std::nullopt},
        {"zamknięty przez tę zmianę", plantest::kZmiana, zm, n, QVariant()},
        {"zamknięty przez inną zmianę, w zmianie", plantest::kZmiana, inna, n, QVariant(plantest::kInna)},
    };
    for (const auto &p : przypadki) {
        KodZmiany = p.kodZmiany;
        const int kod = wierszPlanu(5002, 2020, p.kz, p.kz1);
        auto f = planWykorzystania(5002);
        f->btHistoriaClick(); // every row listed
        ASSERT_TRUE(f->QPLAN->locate(QStringLiteral("kod"), {kod})) << p.opis;
        f->QPLAN->deleteRecord();
        const auto po = kzWiersza(QStringLiteral("M_DZ_PLAN_WYK"), kod);
        ASSERT_EQ(po.has_value(), p.po.has_value()) << p.opis;
        if (po) {
            EXPECT_EQ(po->isNull(), p.po->isNull()) << p.opis;
            EXPECT_EQ(po->toInt(), p.po->toInt()) << p.opis;
            // The list is read again and stays on the row.
            EXPECT_EQ(f->QPLAN->value(QStringLiteral("kod")).toInt(), kod) << p.opis;
        }
        sql("delete from M_DZ_PLAN_WYK");
    }
}

// Markers and the history view; in read-only mode nothing is editable,
// also after leaving the history view.
TEST_F(PlanDzialkiTest, HistoriaIZnaczniki)
{
    wierszPlanu(5001, 2024, QStringLiteral("null"), QStringLiteral("null"));
    wierszPlanu(5001, 2023, QStringLiteral("1"), QStringLiteral("null"));
    wierszPlanu(5001, 2022, QString::number(plantest::kInna), QStringLiteral("null"));
    auto f = planWykorzystania(5001);
    EXPECT_EQ(f->QPLAN->recordCount(), 1);
    EXPECT_TRUE(f->DBGrid1->isColumnHidden(2));
    f->btHistoriaClick();
    ASSERT_EQ(f->QPLAN->recordCount(), 3);
    QStringList znaczniki;
    for (f->QPLAN->first(); !f->QPLAN->eof(); f->QPLAN->next())
        znaczniki << f->QPLAN->value(QStringLiteral("z")).toString();
    EXPECT_EQ(znaczniki, (QStringList{QString(), QStringLiteral("x"), QStringLiteral("X")}));
    EXPECT_FALSE(f->DBGrid1->isColumnHidden(2));
    EXPECT_FALSE(f->dbnplan->isEnabled());
    EXPECT_TRUE(f->DBEdit1->isReadOnly());
    f->btHistoriaClick();
    EXPECT_TRUE(f->dbnplan->isEnabled());
    EXPECT_FALSE(f->DBEdit1->isReadOnly());
    EXPECT_TRUE(f->DBGrid1->isColumnHidden(2));

    auto g = std::make_unique<TfmED_plan_wykorzystania>();
    g->TylkoOdczyt = true;
    g->UstawDzialke(5001);
    g->show();
    EXPECT_FALSE(g->dbnplan->isEnabled());
    g->btHistoriaClick();
    g->btHistoriaClick();
    EXPECT_FALSE(g->dbnplan->isEnabled());
    EXPECT_TRUE(g->DBEdit1->isReadOnly());
}

// The parcel's links to contours: outside a change a current link is closed
// with 1 on the server and a closed one removed (the contour stays); inside
// a change a link is closed by it and listed, and deleted once more it is
// current again.
TEST_F(PlanDzialkiTest, UsuwaniePowiazanZKonturem)
{
    const int link = przypisanie(1, 1);
    TfmPrzeglad_plan_dzialki f;
    f.KodDzialki = 1;
    f.show();
    EXPECT_EQ(f.Jednostka(), 1);
    ASSERT_EQ(f.QPLAN_DZ->recordCount(), 1);
    EXPECT_EQ(f.QPLAN_DZ->value(QStringLiteral("symbol")).toString(), QStringLiteral("MN"));
    f.QPLAN_DZ->deleteRecord();
    EXPECT_EQ(wartosc(QStringLiteral("select kz||'/'||ktox||'/'||(datax is not null) from M_DZ_PLAN "
                                     "where kod=%1")
                          .arg(link))
                  .toString(),
              QStringLiteral("1/%1/true").arg(admin().user));
    EXPECT_TRUE(f.QPLAN_DZ->isEmpty());
    f.Button1Click();
    ASSERT_EQ(f.QPLAN_DZ->recordCount(), 1);
    EXPECT_EQ(f.QPLAN_DZ->value(QStringLiteral("cZ")).toString(), QStringLiteral("x"));
    EXPECT_FALSE(f.DBGrid1->isColumnHidden(9));
    f.QPLAN_DZ->deleteRecord();
    EXPECT_FALSE(kzWiersza(QStringLiteral("M_DZ_PLAN"), link).has_value());
    EXPECT_EQ(liczba("select count(*) from M_PLAN where kod=1"), 1);
    f.Button1Click();
    EXPECT_TRUE(f.DBGrid1->isColumnHidden(9));

    KodZmiany = plantest::kZmiana;
    const int drugi = przypisanie(2, 1);
    EXPECT_EQ(f.UstawDzialke(1), QStringLiteral("PLAN:1"));
    f.QPLAN_DZ->deleteRecord();
    EXPECT_EQ(kzWiersza(QStringLiteral("M_DZ_PLAN"), drugi)->toInt(), plantest::kZmiana);
    ASSERT_EQ(f.QPLAN_DZ->recordCount(), 1);
    EXPECT_EQ(f.QPLAN_DZ->value(QStringLiteral("cZ")).toString(), QStringLiteral("X"));
    f.QPLAN_DZ->deleteRecord();
    EXPECT_TRUE(kzWiersza(QStringLiteral("M_DZ_PLAN"), drugi)->isNull());
}

// Adding a contour through the plan editor, opened for the parcel and its
// unit; the list is read again when the editor closes.
TEST_F(PlanDzialkiTest, NowyKonturPrzezEdytorPlanu)
{
    TfmPrzeglad_plan_dzialki f;
    f.KodDzialki = 4;
    f.show();
    bool edytorWidziany = false;
    QTimer::singleShot(0, [&] {
        auto *e = qobject_cast<TfmEd_Plan *>(QApplication::activeModalWidget());
        ASSERT_NE(e, nullptr);
        edytorWidziany = true;
        EXPECT_EQ(e->Kod, 0);
        EXPECT_EQ(e->KodDzialki, 4);
        EXPECT_EQ(e->Kje, 2);
        e->QP->append();
        e->QP->field(QStringLiteral("symbol")).setValue(QStringLiteral("ZL"));
        e->QP->field(QStringLiteral("ustalenia")).setValue(QStringLiteral("Las"));
        EXPECT_TRUE(e->Zapisz());
        e->close();
    });
    f.DBNavigator1->btnClick(platform::ui::DBNavigator::Insert);
    ASSERT_TRUE(edytorWidziany);
    EXPECT_EQ(f.QPLAN_DZ->state(), DatasetState::Browse);
    ASSERT_EQ(f.QPLAN_DZ->recordCount(), 1);
    EXPECT_EQ(f.QPLAN_DZ->value(QStringLiteral("symbol")).toString(), QStringLiteral("ZL"));

    // Read-only: only the moving buttons, and no editor.
    TfmPrzeglad_plan_dzialki g;
    g.KodDzialki = 4;
    g.TylkoOdczyt = true;
    g.show();
    EXPECT_TRUE(g.DBNavigator1->isMovingOnly());
}

// A parcel whose unit is not found: "BRAK JE", and the unit of the parcel
// shown before is not carried over, so the plan editor has the clerk choose
// one before a new entry is begun.
TEST_F(PlanDzialkiTest, BrakJednostkiZerujeJednostke)
{
    TfmPrzeglad_plan_dzialki f;
    f.KodDzialki = 1;
    f.show();
    EXPECT_EQ(f.Jednostka(), 1);
    f.hide();
    ScriptedResponder odpowiedzi;
    f.KodDzialki = 999;
    f.show();
    ASSERT_EQ(odpowiedzi.shown().size(), 1u);
    EXPECT_EQ(odpowiedzi.shown()[0].text, QStringLiteral("BRAK JE "));
    EXPECT_EQ(odpowiedzi.shown()[0].caption, QStringLiteral("BŁĄD SYSTEMU"));
    EXPECT_EQ(f.Jednostka(), 0);
    EXPECT_TRUE(f.QPLAN_DZ->isActive());

    bool edytorWidziany = false;
    QTimer::singleShot(0, [&] {
        auto *e = qobject_cast<TfmEd_Plan *>(QApplication::activeModalWidget());
        ASSERT_NE(e, nullptr);
        edytorWidziany = true;
        EXPECT_EQ(e->Kje, 0);
        EXPECT_TRUE(e->dblJE->isEnabled());
        e->QP->append();
        EXPECT_EQ(e->QP->state(), DatasetState::Browse);
        EXPECT_EQ(odpowiedzi.shown().back().text, QStringLiteral("Nie wybrano jednostki ewidencyjnej!"));
        e->close();
    });
    f.NowyKontur();
    EXPECT_TRUE(edytorWidziany);
}

} // namespace
