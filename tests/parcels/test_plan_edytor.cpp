// The spatial-plan editor: a new entry and its parcel stamped inside and
// outside a register change, the refusals, taking over an entry of the same
// symbol in the entry's unit, assigning and removing parcels by hand under
// the change rules, the individual note and closing with unsaved data.
#include "app/fmWybOB_formularz.h"
#include "parcels/plan/fmEd_Plan.h"
#include "platform/db/Query.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbMemo.h"
#include "platform/ui/Messages.h"
#include "tests/parcels/PlanFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <gtest/gtest.h>

using platform::db::DatasetState;
using platform::ui::ScriptedResponder;

namespace {

class PlanEdytorTest : public plantest::PlanSuite<PlanEdytorTest> {
public:
    static QString databaseName() { return QStringLiteral("t_parcels_plan_edytor"); }

protected:
    // A shown editor, as an opener sets it up.
    std::unique_ptr<TfmEd_Plan> edytor(int kod, int kodDzialki, int kje)
    {
        auto f = std::make_unique<TfmEd_Plan>();
        f->Kod = kod;
        f->KodDzialki = kodDzialki;
        f->Kje = kje;
        f->show();
        return f;
    }
    void wpisz(TfmEd_Plan &f, const QString &symbol, const QString &ustalenia)
    {
        f.QP->field(QStringLiteral("symbol")).setValue(symbol);
        f.QP->field(QStringLiteral("ustalenia")).setValue(ustalenia);
    }
};

// A new entry opened for a parcel: the entry and the parcel's assignment
// carry the open change, or 1 outside any change.
TEST_F(PlanEdytorTest, NowyWpisDlaDzialkiZeStemplem)
{
    for (const int zmiana : {0, plantest::kZmiana}) {
        KodZmiany = zmiana;
        const int stempel = zmiana ? zmiana : 1;
        auto f = edytor(0, 4, 2);
        EXPECT_FALSE(f->dblJE->isEnabled());
        f->QP->append();
        EXPECT_FALSE(f->BitBtn3->isHidden());
        wpisz(*f, QStringLiteral("KDW%1").arg(zmiana), QStringLiteral("Droga wewnętrzna"));
        ASSERT_TRUE(f->Zapisz());
        EXPECT_TRUE(f->BitBtn3->isHidden());
        const int kod = f->QP->value(QStringLiteral("kod")).toInt();
        ASSERT_GT(kod, 0);
        EXPECT_EQ(f->Kod, 0); // still in new-entry mode
        EXPECT_EQ(wartosc(QStringLiteral("select kje||'/'||kz1||'/'||kz2 from M_PLAN where kod=%1").arg(kod))
                      .toString(),
                  QStringLiteral("2/%1/%1").arg(stempel));
        EXPECT_EQ(wartosc(QStringLiteral("select string_agg(kd||'/'||kz1||'/'||coalesce(kz::text,'-'), ',') "
                                         "from M_DZ_PLAN where kp=%1")
                              .arg(kod))
                      .toString(),
                  QStringLiteral("4/%1/-").arg(stempel));
        EXPECT_EQ(f->QD->recordCount(), 1) << zmiana;
    }
}

TEST_F(PlanEdytorTest, OdmowyBezJednostkiIBezUstalen)
{
    auto f = edytor(0, 0, 0);
    ScriptedResponder odpowiedzi;
    EXPECT_TRUE(f->dblJE->isEnabled());
    f->QP->append();
    EXPECT_EQ(f->QP->state(), DatasetState::Browse);
    ASSERT_EQ(odpowiedzi.shown().size(), 1u);
    EXPECT_EQ(odpowiedzi.shown()[0].text, QStringLiteral("Nie wybrano jednostki ewidencyjnej!"));
    EXPECT_EQ(odpowiedzi.shown()[0].caption, QStringLiteral("INFO"));

    // With a unit chosen the entry is begun in it; without provisions it is
    // not stored.
    f->QJE->locate(QStringLiteral("kod"), {2});
    f->dblJE->setKeyValue(2);
    f->QP->append();
    ASSERT_EQ(f->QP->state(), DatasetState::Insert);
    EXPECT_EQ(f->QP->value(QStringLiteral("kje")).toInt(), 2);
    wpisz(*f, QStringLiteral("ZZ"), QStringLiteral("   "));
    EXPECT_FALSE(f->Zapisz());
    EXPECT_EQ(odpowiedzi.shown().back().text,
              QStringLiteral("SYMBOL i USTALENIA są atrybutami obligatoryjnymi"));
    EXPECT_EQ(f->QP->state(), DatasetState::Insert);
    EXPECT_EQ(liczba("select count(*) from M_PLAN where symbol='ZZ'"), 0);

    // Closing asks; Cancel keeps the form, Yes with the entry still wrong too.
    odpowiedzi.push(platform::ui::mrCancel);
    odpowiedzi.push(platform::ui::mrYes);
    EXPECT_FALSE(f->FormCloseQuery());
    EXPECT_FALSE(f->FormCloseQuery());
    EXPECT_EQ(odpowiedzi.shown()[odpowiedzi.shown().size() - 3].text,
              QStringLiteral("Dane nie zostały zapisane.\nCzy zapisać dane?"));
    // No closes without saving.
    odpowiedzi.push(platform::ui::mrNo);
    EXPECT_TRUE(f->FormCloseQuery());
    EXPECT_EQ(liczba("select count(*) from M_PLAN where symbol='ZZ'"), 0);

    // Entries are never deleted here.
    auto g = edytor(1, 0, 0);
    g->QP->deleteRecord();
    EXPECT_EQ(liczba("select count(*) from M_PLAN where kod=1"), 1);
}

// A symbol that exactly one entry of the new entry's unit has: the parcel is
// assigned to that entry and the editor shows it. Two such entries, or one
// only in another unit, leave the new entry as it is.
TEST_F(PlanEdytorTest, PrzejecieWpisuOTymSamymSymbolu)
{
    const struct {
        const char *opis;
        int kje;         // fixed by the opener
        int wybrana;     // unit chosen in the editor when kje is 0
        const char *symbol;
        int przejety;    // 0 = none
    } przypadki[] = {
        {"jeden w jednostce", 1, 0, "mn/u", 2},
        {"ten sam symbol w dwóch jednostkach", 2, 0, "MN", 3},
        {"dwa wpisy w jednostce", 1, 0, "ZP", 0},
        {"tylko w innej jednostce", 0, 2, "MN/U", 0},
    };
    for (const auto &p : przypadki) {
        sql("delete from M_DZ_PLAN");
        auto f = edytor(0, 4, p.kje);
        if (p.wybrana) {
            f->QJE->locate(QStringLiteral("kod"), {p.wybrana});
            f->dblJE->setKeyValue(p.wybrana);
        }
        f->QP->append();
        f->DBEdit1Enter();
        f->QP->field(QStringLiteral("symbol")).setValue(QString::fromUtf8(p.symbol));
        f->DBEdit1Exit();
        if (p.przejety) {
            EXPECT_EQ(f->Kod, p.przejety) << p.opis;
            EXPECT_EQ(f->QP->state(), DatasetState::Browse) << p.opis;
            EXPECT_EQ(f->QP->value(QStringLiteral("kod")).toInt(), p.przejety) << p.opis;
            EXPECT_EQ(f->QD->recordCount(), 1) << p.opis;
            EXPECT_EQ(liczba(QStringLiteral("select count(*) from M_DZ_PLAN where kp=%1 and kd=4 and kz1=1")
                                 .arg(p.przejety)),
                      1)
                << p.opis;
        } else {
            EXPECT_EQ(f->Kod, 0) << p.opis;
            EXPECT_EQ(f->QP->state(), DatasetState::Insert) << p.opis;
            EXPECT_EQ(liczba("select count(*) from M_DZ_PLAN"), 0) << p.opis;
        }
        f->QP->cancel();
    }
}

// "Dopisz" and "Usuń" on an existing entry: outside a change an assignment
// is removed; inside one, an assignment made in it is removed and an older
// one closed by it, staying listed.
TEST_F(PlanEdytorTest, DopiszIUsunWedlugZmiany)
{
    auto dopisz = [](TfmEd_Plan &f, int obreb, int dzialka) {
        f.QOB->locate(QStringLiteral("kod"), {obreb});
        f.dblOB->setKeyValue(obreb);
        f.QOBAfterScroll(*f.QOB);
        ASSERT_TRUE(f.QDW->locate(QStringLiteral("kod"), {dzialka}));
        f.dblDZ->setKeyValue(dzialka);
        f.dblDZEnter(); // the list is read again as the combo gets the focus
        f.btDopiszClick();
    };
    auto usun = [](TfmEd_Plan &f, int dzialka) {
        ASSERT_TRUE(f.QD->locate(QStringLiteral("kod"), {dzialka}));
        f.btUsunClick();
    };

    {
        // Outside a change.
        auto f = edytor(1, 0, 0);
        EXPECT_FALSE(f->dblJE->isEnabled());
        EXPECT_EQ(f->dblJE->currentText(), QStringLiteral("Miasto  1412011"));
        dopisz(*f, 2, 3);
        EXPECT_EQ(liczba("select kz1 from M_DZ_PLAN where kp=1 and kd=3 and kz is null"), 1);
        EXPECT_EQ(f->QD->value(QStringLiteral("dzialka")).toString(), QStringLiteral("5.AR_3"));
        // The assigned parcel is no longer offered.
        EXPECT_FALSE(f->QDW->locate(QStringLiteral("kod"), {3}));
        usun(*f, 3);
        EXPECT_EQ(liczba("select count(*) from M_DZ_PLAN where kd=3"), 0);
        EXPECT_TRUE(f->QDW->locate(QStringLiteral("kod"), {3}));
    }
    {
        // Inside a change.
        const int stare = przypisanie(1, 1, QStringLiteral("null"), QStringLiteral("1"));
        KodZmiany = plantest::kZmiana;
        auto f = edytor(1, 0, 0);
        dopisz(*f, 1, 2);
        EXPECT_EQ(liczba("select kz1 from M_DZ_PLAN where kp=1 and kd=2"), plantest::kZmiana);
        usun(*f, 2);
        EXPECT_EQ(liczba("select count(*) from M_DZ_PLAN where kd=2"), 0);
        usun(*f, 1);
        EXPECT_EQ(liczba(QStringLiteral("select kz from M_DZ_PLAN where kod=%1").arg(stare)), plantest::kZmiana);
        EXPECT_FALSE(wartosc(QStringLiteral("select datax from M_DZ_PLAN where kod=%1").arg(stare)).isNull());
        EXPECT_TRUE(f->QD->locate(QStringLiteral("kod"), {1}));

        // While a new entry is being inserted "Dopisz" does nothing.
        auto g = edytor(0, 0, 1);
        g->QP->append();
        g->btDopiszClick();
        EXPECT_EQ(liczba("select count(*) from M_DZ_PLAN"), 1);
        g->QP->cancel();
    }
    {
        // Outside a change a closed assignment stays as its change left it.
        KodZmiany = 0;
        auto f = edytor(1, 0, 0);
        ASSERT_TRUE(f->QD->isActive());
        sql("update M_DZ_PLAN set kz=1 where kd=1");
        f->QD->close();
        f->QD->open(); // the list under the stamp 1 shows it
        usun(*f, 1);
        EXPECT_EQ(liczba("select kz from M_DZ_PLAN where kd=1"), 1);
    }
}

// The individual note: a double click begins it, Enter writes only that
// column of the one assignment, Esc drops it.
TEST_F(PlanEdytorTest, InformacjaIndywidualna)
{
    const int a = przypisanie(1, 1, QStringLiteral("null"), QStringLiteral("3"));
    przypisanie(1, 2);
    auto f = edytor(1, 0, 0);
    ASSERT_TRUE(f->QD->locate(QStringLiteral("kod1"), {a}));
    EXPECT_TRUE(f->DBMemo3->isReadOnly());
    f->DBMemo3DblClick();
    EXPECT_EQ(f->QD->state(), DatasetState::Edit);
    EXPECT_FALSE(f->DBMemo3->isReadOnly());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Plan zagospodarowania przestrzennego [Edycja]"));
    f->DBMemo3->setPlainText(QStringLiteral("Część w pasie drogowym"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(f->DBMemo3, &enter);
    EXPECT_EQ(f->QD->state(), DatasetState::Browse);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Plan zagospodarowania przestrzennego"));
    EXPECT_EQ(f->QD->value(QStringLiteral("kod1")).toInt(), a);
    EXPECT_EQ(wartosc(QStringLiteral("select info_indywidualna||'/'||kz1||'/'||coalesce(kz2::text,'-') "
                                     "from M_DZ_PLAN where kod=%1")
                          .arg(a))
                  .toString(),
              QStringLiteral("Część w pasie drogowym/3/-"));
    EXPECT_EQ(liczba("select count(*) from M_DZ_PLAN where info_indywidualna is not null"), 1);

    f->DBMemo3DblClick();
    f->DBMemo3->setPlainText(QStringLiteral("inaczej"));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(f->DBMemo3, &esc);
    EXPECT_EQ(f->QD->state(), DatasetState::Browse);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(wartosc(QStringLiteral("select info_indywidualna from M_DZ_PLAN where kod=%1").arg(a)).toString(),
              QStringLiteral("Część w pasie drogowym"));
}

} // namespace
