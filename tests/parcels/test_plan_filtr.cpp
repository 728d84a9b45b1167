// The spatial-plan filter and the contour browser: the condition built from
// the criteria (patterns as typed, with quotes, a backslash and wildcards,
// passed as values), the lists the browser shows for it, its two modes, its
// parcel list under a register change, the deletion of an entry, and the
// main menu's chain.
#include "app/fmMenuG.h"
#include "parcels/ModulDzialek.h"
#include "parcels/plan/WarunekPlanu.h"
#include "parcels/plan/fmFiltr_plan.h"
#include "parcels/plan/fmWyb_plan.h"
#include "platform/db/Query.h"
#include "platform/ui/Messages.h"
#include "tests/parcels/PlanFixture.h"

#include "app/fmWybOB_formularz.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <gtest/gtest.h>

using platform::ui::ScriptedResponder;

namespace {

TEST(WarunekPlanu, WzorceSaWartosciamiParametrow)
{
    EXPECT_TRUE(WarunekFiltruPlanu({}).isEmpty());
    EXPECT_TRUE(WarunekFiltruPlanu({0, QStringLiteral("  "), {}, QStringLiteral("\t")}).isEmpty());

    const WarunekPlanu w =
        WarunekFiltruPlanu({2, QStringLiteral(" U'1 "), QStringLiteral("%'; drop table M_PLAN; --%"), {}});
    EXPECT_EQ(w.tekst, QStringLiteral(" and p.kje=:f_kje and p.symbol ilike :f_symbol escape ''"
                                      " and p.ustalenia ilike :f_ustalenia escape ''"));
    EXPECT_EQ(w.parametry.value(QStringLiteral("f_kje")).toInt(), 2);
    // Trimmed, otherwise exactly as typed.
    EXPECT_EQ(w.parametry.value(QStringLiteral("f_symbol")).toString(), QStringLiteral("U'1"));
    EXPECT_EQ(w.parametry.value(QStringLiteral("f_ustalenia")).toString(),
              QStringLiteral("%'; drop table M_PLAN; --%"));
    EXPECT_FALSE(w.parametry.contains(QStringLiteral("f_zalecenia")));
}

class PlanFiltrTest : public plantest::PlanSuite<PlanFiltrTest> {
public:
    static QString databaseName() { return QStringLiteral("t_parcels_plan_filtr"); }

protected:
    // The keys of the entries the browser lists for the criteria.
    std::vector<int> znalezione(const KryteriaPlanu &k)
    {
        TfmWyb_plan f;
        f.Warunek = WarunekFiltruPlanu(k);
        f.show();
        std::vector<int> klucze;
        for (f.QPLAN->first(); !f.QPLAN->eof(); f.QPLAN->next())
            klucze.push_back(f.QPLAN->value(QStringLiteral("kod")).toInt());
        std::sort(klucze.begin(), klucze.end());
        return klucze;
    }
};

TEST_F(PlanFiltrTest, WzorceIApostrofy)
{
    const struct {
        const char *opis;
        KryteriaPlanu k;
        std::vector<int> klucze;
    } przypadki[] = {
        {"bez procentu: cały symbol", {0, "MN", {}, {}}, {1, 3}},
        {"wielkość liter bez znaczenia", {0, "mn", {}, {}}, {1, 3}},
        {"jednostka", {1, "MN", {}, {}}, {1}},
        {"litery między procentami", {0, "%MN%", {}, {}}, {1, 2, 3}},
        {"początek symbolu w jednostce", {1, "MN%", {}, {}}, {1, 2}},
        {"jeden znak", {0, "_N", {}, {}}, {1, 3}},
        {"apostrof w symbolu", {0, "U'1", {}, {}}, {4}},
        {"sam apostrof", {0, "%'%", {}, {}}, {4}},
        {"cudzysłów w ustaleniach", {0, {}, "%\"pod klucz\"%", {}}, {4}},
        {"procent w zaleceniach", {0, {}, {}, "%50%"}, {4}},
        {"ukośnik zwykłym znakiem", {0, "R\\1", {}, {}}, {5}},
        {"dwa kryteria naraz", {0, "MN", "%zagrod%", {}}, {3}},
        {"tekst udający polecenie", {0, "'; delete from M_PLAN; --", {}, {}}, {}},
        {"tylko jednostka", {2, {}, {}, {}}, {3}},
    };
    for (const auto &p : przypadki)
        EXPECT_EQ(znalezione(p.k), p.klucze) << p.opis;
    EXPECT_EQ(liczba("select count(*) from M_PLAN"), 7);
}

TEST_F(PlanFiltrTest, FiltrJednostkaIPrzyciski)
{
    {
        // Nothing given: an empty result, closed with OK.
        TfmFiltr_plan f;
        f.show();
        EXPECT_TRUE(f.dblJE->isEnabled());
        f.BitBtn1Click();
        EXPECT_EQ(f.result(), platform::ui::mrOk);
        EXPECT_TRUE(f.Warunek.isEmpty());
    }
    {
        // A unit fixed by the caller: the combo is disabled and every result
        // is limited to it, until the label's double click clears it.
        TfmFiltr_plan f;
        f.Kje = 2;
        f.show();
        EXPECT_FALSE(f.dblJE->isEnabled());
        f.BitBtn1Click();
        EXPECT_EQ(f.Warunek.tekst, QStringLiteral(" and p.kje=:f_kje"));
        EXPECT_EQ(f.Warunek.parametry.value(QStringLiteral("f_kje")).toInt(), 2);

        f.edSymbol->setText(QStringLiteral("MN"));
        f.Label4DblClick();
        f.BitBtn1Click();
        EXPECT_EQ(f.Warunek.tekst, QStringLiteral(" and p.symbol ilike :f_symbol escape ''"));

        // "&Wyczyść" empties the texts, "&Anuluj" the result.
        f.edUstalenia->setText(QStringLiteral("x"));
        f.BitBtn2Click();
        EXPECT_TRUE(f.edSymbol->text().isEmpty());
        EXPECT_TRUE(f.edUstalenia->text().isEmpty());
        f.BitBtn3Click();
        EXPECT_EQ(f.result(), platform::ui::mrCancel);
        EXPECT_TRUE(f.Warunek.isEmpty());
    }
}

TEST_F(PlanFiltrTest, TrybyPrzegladarki)
{
    TfmWyb_plan przeglad;
    przeglad.Warunek = WarunekFiltruPlanu({1, "MN%", {}, {}});
    przeglad.show();
    EXPECT_TRUE(przeglad.btWybierz->isHidden());
    EXPECT_FALSE(przeglad.btEdycja->isHidden());
    EXPECT_FALSE(przeglad.btNowy->isHidden());
    EXPECT_EQ(przeglad.Panel1->text(), QStringLiteral("PLAN:2"));

    TfmWyb_plan wybor;
    wybor.Warunek = WarunekFiltruPlanu({0, "MN/U", {}, {}});
    wybor.TrybWyboru = 1;
    wybor.show();
    EXPECT_FALSE(wybor.btWybierz->isHidden());
    EXPECT_TRUE(wybor.btWybierz->isEnabled());
    EXPECT_TRUE(wybor.btEdycja->isHidden());
    EXPECT_TRUE(wybor.btNowy->isHidden());
    wybor.btWybierzClick();
    EXPECT_EQ(WybranyKod, 2);
    EXPECT_FALSE(wybor.isVisible());

    // Nothing found: nothing to pick.
    TfmWyb_plan pusty;
    pusty.Warunek = WarunekFiltruPlanu({0, "XYZ", {}, {}});
    pusty.TrybWyboru = 1;
    pusty.show();
    EXPECT_FALSE(pusty.btWybierz->isEnabled());
}

// The parcels of an entry: current assignments and those closed by the open
// change; with no change open only current ones.
TEST_F(PlanFiltrTest, DzialkiWpisuPodZmiana)
{
    przypisanie(1, 1);
    przypisanie(1, 2, QString::number(plantest::kZmiana));
    przypisanie(1, 3, QStringLiteral("1"));
    for (const int zmiana : {0, plantest::kZmiana}) {
        KodZmiany = zmiana;
        TfmWyb_plan f;
        f.Warunek = WarunekFiltruPlanu({1, "MN", {}, {}});
        f.show();
        EXPECT_TRUE(f.Panel2->text().isEmpty());
        f.BtRelacjeClick();
        ASSERT_TRUE(f.QD->isActive());
        EXPECT_EQ(f.Panel2->text(), QStringLiteral("DZ:%1").arg(zmiana ? 2 : 1)) << zmiana;
        f.QD->first();
        EXPECT_EQ(f.QD->value(QStringLiteral("dzialka")).toString(), QStringLiteral("10"));
        EXPECT_EQ(f.QD->value(QStringLiteral("obreb")).toString(), QStringLiteral("0001 - Centrum"));
        f.BtRelacjeClick();
        EXPECT_TRUE(f.Panel2->text().isEmpty());
    }
}

// An entry with parcels assigned (current or closed) is refused, saying how
// many; without any it goes after the question.
TEST_F(PlanFiltrTest, UsuniecieWpisuPoPytaniu)
{
    const int kod = liczba("insert into M_PLAN (kje, symbol, ustalenia) values (2, 'TMP', 'Tymczasowy') "
                           "returning kod");
    przypisanie(kod, 4);
    przypisanie(kod, 3, QStringLiteral("1"));
    TfmWyb_plan f;
    f.Warunek = WarunekFiltruPlanu({0, "TMP", {}, {}});
    f.show();
    {
        ScriptedResponder odmowa;
        f.QPLAN->deleteRecord();
        ASSERT_EQ(odmowa.shown().size(), 1u);
        EXPECT_EQ(odmowa.shown()[0].text, QStringLiteral("Nie można usunąć wpisu: przypisano do niego działki (2). "
                                                         "Najpierw usuń ich przypisania do tego wpisu."));
        EXPECT_EQ(liczba(QStringLiteral("select count(*) from M_PLAN where kod = %1").arg(kod)), 1);
        EXPECT_EQ(liczba(QStringLiteral("select count(*) from M_DZ_PLAN where kp = %1").arg(kod)), 2);
    }
    sql(QStringLiteral("delete from M_DZ_PLAN where kp = %1").arg(kod));
    ScriptedResponder odpowiedzi({platform::ui::mrNo, platform::ui::mrYes});
    f.QPLAN->deleteRecord();
    EXPECT_EQ(liczba(QStringLiteral("select count(*) from M_PLAN where kod = %1").arg(kod)), 1);
    f.QPLAN->deleteRecord();
    ASSERT_EQ(odpowiedzi.shown().size(), 2u);
    EXPECT_EQ(odpowiedzi.shown()[0].text, QStringLiteral("Czy usunąć wpis?"));
    EXPECT_EQ(odpowiedzi.shown()[0].caption, QStringLiteral("Usuwanie"));
    EXPECT_EQ(liczba(QStringLiteral("select count(*) from M_PLAN where kod = %1").arg(kod)), 0);
}

// The main menu's entry: the filter, then the browser only when the filter
// found something to search.
TEST_F(PlanFiltrTest, LancuchMenu)
{
    ZarejestrujModulDzialek();
    const OtwieraczAkcji otwieracz = OtwieraczAkcjiMenu(QStringLiteral("Action25"));
    ASSERT_TRUE(bool(otwieracz));

    int przegladarki = 0;
    auto filtr = [&](const QString &symbol) {
        QTimer::singleShot(0, [&, symbol] {
            auto *f = qobject_cast<TfmFiltr_plan *>(QApplication::activeModalWidget());
            ASSERT_NE(f, nullptr);
            f->edSymbol->setText(symbol);
            QTimer::singleShot(0, [&] {
                if (auto *w = qobject_cast<TfmWyb_plan *>(QApplication::activeModalWidget())) {
                    ++przegladarki;
                    EXPECT_EQ(w->TrybWyboru, 0);
                    EXPECT_EQ(w->QPLAN->recordCount(), 2);
                    w->close();
                }
            });
            f->BitBtn1Click();
        });
        otwieracz();
    };
    filtr(QString());
    EXPECT_EQ(przegladarki, 0);
    filtr(QStringLiteral("MN"));
    EXPECT_EQ(przegladarki, 1);
}

} // namespace
