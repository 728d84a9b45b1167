// A row typed in a window of the parcel's lists and not saved is never
// dropped without a word when the parcel list moves: the parcel editor from
// the main menu, "Uwagi", "+", a remark typed, no tick, the next parcel.
// The clerk is asked: saved, discarded, or the move abandoned.
#include "tests/parcels/EdytorDzialekTest.h"

#include "parcels/details/fmED_uwagi.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbMemo.h"

namespace {

QString EdytorDzialekTest::databaseName() { return QStringLiteral("t_parcels_wiersz_niezapisany"); }

using WierszNiezapisany = EdytorDzialekTest;

TEST_F(WierszNiezapisany, PrzejscieDoInnejDzialkiPytaOWierszWpisanyWOknieListy)
{
    const struct {
        const char *co;
        int odpowiedz;
        int zapisane;   // remarks of parcel 90001 afterwards
        int dzialka;    // the parcel shown afterwards
    } przypadki[] = {
        {"saved", ui::mrYes, 1, 90002},
        {"discarded", ui::mrNo, 0, 90002},
        {"stay", ui::mrCancel, 0, 90001},
    };
    for (const auto &p : przypadki) {
        SCOPED_TRACE(p.co);
        sqltest::exec(*dm->ADO, QStringLiteral("delete from M_UWAGI where obiekt in (90001, 90002)"));
        ScriptedResponder boxes({p.odpowiedz});
        TfmED_dzialka *f = edytorZMenu(QStringLiteral("d.kod in (90001, 90002)"));
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->QD->value(QStringLiteral("kod")).toInt(), 90001);
        f->ActionUwagi->trigger();
        ASSERT_TRUE(f->Uwagi->isVisible());
        f->Uwagi->DBNavigator1->btnClick(ui::DBNavigator::Insert);
        f->Uwagi->DBMemo1->setFocus();
        QTest::keyClicks(f->Uwagi->DBMemo1, QStringLiteral("Ogrodzenie do naprawy"));
        ASSERT_TRUE(boxes.shown().empty());

        ui::deliverGuarded([&] {
            f->DBN->btnClick(ui::DBNavigator::Next);
            return true;
        });
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_TRUE(boxes.shown()[0].text.startsWith(QStringLiteral("Wiersz wpisany w oknie „UWAGI")))
            << boxes.shown()[0].text.toStdString();
        EXPECT_EQ(f->QD->value(QStringLiteral("kod")).toInt(), p.dzialka);
        EXPECT_EQ(wartosc("select count(*) from M_UWAGI where obiekt = 90001 and tresc = 'Ogrodzenie do naprawy'")
                      .toInt(),
                  p.zapisane);
        EXPECT_EQ(wartosc("select count(*) from M_UWAGI where obiekt = 90002").toInt(), 0);
        // Staying keeps the row as typed, to be saved with the tick.
        if (p.odpowiedz == ui::mrCancel) {
            ASSERT_EQ(f->Uwagi->QM->state(), platform::db::DatasetState::Insert);
            f->Uwagi->DBNavigator1->btnClick(ui::DBNavigator::Post);
            EXPECT_EQ(wartosc("select count(*) from M_UWAGI where obiekt = 90001").toInt(), 1);
        }
        f->close();
    }
}

// "Filtr" leaves the parcel as a move does: the remark typed is saved when
// the clerk says so, before the new search; "Anuluj" keeps the parcel, the
// remark still being typed.
TEST_F(WierszNiezapisany, NoweWyszukiwaniePytaOWierszWpisanyWOknieListy)
{
    sqltest::exec(*dm->ADO, QStringLiteral("delete from M_UWAGI where obiekt in (90001, 90002)"));
    ScriptedResponder boxes({ui::mrCancel, ui::mrYes});
    TfmED_dzialka *f = edytorZMenu(QStringLiteral("d.kod in (90001, 90002)"));
    ASSERT_NE(f, nullptr);
    f->ActionUwagi->trigger();
    f->Uwagi->DBNavigator1->btnClick(ui::DBNavigator::Insert);
    f->Uwagi->DBMemo1->setFocus();
    QTest::keyClicks(f->Uwagi->DBMemo1, QStringLiteral("Ogrodzenie do naprawy"));

    const auto filtruj = [&] {
        QTimer filtrCzeka;
        testsupport::odpowiadajFiltrowi(filtrCzeka, QStringLiteral("d.kod = 90002"));
        f->ActionFiltr->trigger();
    };
    filtruj();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(f->QD->value(QStringLiteral("kod")).toInt(), 90001);
    ASSERT_EQ(f->Uwagi->QM->state(), platform::db::DatasetState::Insert);

    filtruj();
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_TRUE(boxes.shown()[1].text.startsWith(QStringLiteral("Wiersz wpisany w oknie „UWAGI")));
    EXPECT_EQ(f->QD->value(QStringLiteral("kod")).toInt(), 90002);
    EXPECT_EQ(wartosc("select count(*) from M_UWAGI where obiekt = 90001 and tresc = 'Ogrodzenie do naprawy'").toInt(), 1);
    f->close();
}

} // namespace
