// An amount the register cannot hold is refused where the clerk types it:
// the parcel editor from the main menu, a value beyond numeric(14,2) typed
// in the parcel's value field, or one past the register's bound. The clerk reads why at once, the save stops
// there, nothing reaches the holders' fees or instalments, and the parcel
// keeps its value.
#include "tests/parcels/EdytorDzialekTest.h"

#include "platform/ui/Application.h"

namespace {

QString EdytorDzialekTest::databaseName() { return QStringLiteral("t_parcels_kwoty_rejestru"); }

using KwotyRejestru = EdytorDzialekTest;

TEST_F(KwotyRejestru, WartoscDzialkiPonadRejestrJestOdmowionaPrzyWpisaniu)
{
    TfmED_dzialka *f = edytorZMenu(QStringLiteral("d.kod = 90001"));
    ASSERT_NE(f, nullptr);
    f->DBN->btnClick(ui::DBNavigator::Edit);
    f->DBEdit7->setFocus();
    f->DBEdit7->selectAll();
    QTest::keyClicks(f->DBEdit7, QStringLiteral("99999999999999999"));
    EXPECT_FALSE(f->DBEdit7->isTextValid());

    ScriptedResponder boxes;
    ui::deliverGuarded([&] {
        f->DBN->btnClick(ui::DBNavigator::Post);
        return true;
    });
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text,
              QStringLiteral("Liczba 99999999999999999 jest za duża. Pole \u201EWartość\u201D przyjmuje wartości "
                             "od 0 do 99 999 999 999,99."));
    EXPECT_EQ(f->QD->state(), platform::db::DatasetState::Edit);
    EXPECT_EQ(f->DBEdit7->text(), QStringLiteral("99999999999999999")) << "the text stays, to be mended";
    EXPECT_EQ(tekst("select wartosc::numeric(14,2)::text from M_DZIALKA where kod = 90001"), "100000.00");
    EXPECT_EQ(oplata(91001), "1000.00/0");
    EXPECT_EQ(raty(91001), "2027:3");

    // The most the register takes is taken; a grosz more is not.
    boxes.clear();
    f->DBEdit7->selectAll();
    QTest::keyClicks(f->DBEdit7, QStringLiteral("100000000000,00"));
    EXPECT_FALSE(f->DBEdit7->isTextValid());
    f->DBEdit7->selectAll();
    QTest::keyClicks(f->DBEdit7, QStringLiteral("99999999999,99"));
    EXPECT_TRUE(f->DBEdit7->isTextValid());
    f->QD->cancel();
    f->close();
}

} // namespace
