// A clerk's change ended behind the program's back: "Zmiana" from the main
// menu, the change started, the parcel editor opened from the form and a
// value saved in the change; then the clerk ends the change with psql (his
// own login) and saves again in the program. The save is refused with the
// word, the program stops using the change, the form can neither end nor
// abandon it, and the next save goes in outside any change.
#include "tests/parcels/EdytorDzialekTest.h"

#include "platform/ui/Application.h"
#include "tests/support/ZmianaZMenu.h"

#include <QMenu>

namespace {

QString EdytorDzialekTest::databaseName() { return QStringLiteral("t_parcels_zmiana_zakonczona_w_tle"); }

class ZmianaZakonczonaWTle : public EdytorDzialekTest {
protected:
    void SetUp() override
    {
        EdytorDzialekTest::SetUp();
        if (IsSkipped())
            return;
        urzednik_ = zalogujUrzednikaZmian(QStringLiteral("zakonczona_urzednik"), QStringLiteral("Haslo-zakonczona"));
        psql_.setParams(urzednik_);
        psql_.open();
    }

    QVariant zPsql(const QString &sql) { return sqltest::valueOf(psql_, sql); }

    platform::db::ConnectionParams urzednik_;
    platform::db::Connection psql_; // the same clerk in psql
};

TEST_F(ZmianaZakonczonaWTle, ZapisWZakonczonejZmianieJestOdmowionyIProgramPrzestajeJejUzywac)
{
    ScriptedResponder boxes;
    int kz = 0;
    testsupport::wFormularzuZmianyZMenu([&](TfmED_ZMIANA *zmiana) {
        QPointer<TfmED_dzialka> f = edytorWFormularzuZmiany(zmiana);
        ASSERT_FALSE(f.isNull());
        kz = zmiana->KodZmianyFormularza();
        zapiszWartosc(f, QStringLiteral("150000"));
        ASSERT_EQ(zPsql(QStringLiteral("select kz2 from M_DZIALKA where kod = 90001")).toInt(), kz);

        sqltest::exec(psql_, QStringLiteral("update M_ZMIANA set stan = 2 where kod = %1").arg(kz));
        const QString komunikat = zapisWUtraconejZmianie(f, QStringLiteral("175000"), boxes);
        EXPECT_TRUE(komunikat.startsWith(QStringLiteral("Zmiana nr %1 została w tym czasie zakończona").arg(kz)))
            << komunikat.toStdString();
        EXPECT_EQ(zPsql(QStringLiteral("select wartosc::numeric(14,2)::text from M_DZIALKA where kod = 90001"))
                      .toString(),
                  "150000.00");
        EXPECT_FALSE(zmiana->mmKON->isEnabled());
        EXPECT_FALSE(zmiana->mmPORZ->isEnabled());
        EXPECT_FALSE(zmiana->mmInna->menuAction()->isEnabled());

        // Saved again, the edit goes in outside any change.
        boxes.clear();
        ASSERT_EQ(f->QD->state(), platform::db::DatasetState::Edit);
        f->DBN->btnClick(ui::DBNavigator::Post);
        EXPECT_EQ(zPsql(QStringLiteral("select wartosc::numeric(14,2)::text from M_DZIALKA where kod = 90001"))
                      .toString(),
                  "175000.00");
        zmiana->close();
        EXPECT_FALSE(zmiana->isVisible());
        for (const auto &box : boxes.shown())
            ADD_FAILURE() << "the clerk was shown: " << box.text.toStdString();
    });
    EXPECT_EQ(KodZmiany, 0);
    // The ended change keeps its work whole, and nothing more was written in it.
    EXPECT_EQ(zPsql(QStringLiteral("select stan from M_ZMIANA where kod = %1").arg(kz)).toInt(), 2);
    EXPECT_EQ(zPsql(QStringLiteral("select count(*) from S_DZIALKA where kod = 90001 and kz = %1 "
                                   "and wartosc = 100000").arg(kz)).toInt(),
              1);
    EXPECT_EQ(zPsql(QStringLiteral("select count(*) from M_DZIALKA where kz1 = %1 or kz = %1").arg(kz)).toInt(), 0);
}

// The clerk's change ended with psql while the program only shows it: the
// clerk is told, with the change's number and what became of it, as soon as
// the program sees it: when he closes the change form (Escape), or when he
// opens the next window of the change, which then does not open. The form
// then lets the change go and closes without another word.
TEST_F(ZmianaZakonczonaWTle, UrzednikDowiadujeSiePrzyZamknieciuLubNastepnymOknie)
{
    const struct {
        const char *co;
        bool escape; // else "Obiekty → Działka"
    } przypadki[] = {{"Escape", true}, {"Obiekty > Działka", false}};
    for (const auto &p : przypadki) {
        SCOPED_TRACE(p.co);
        ScriptedResponder boxes;
        int kz = 0;
        bool zamkniety = false;
        testsupport::wFormularzuZmianyZMenu([&](TfmED_ZMIANA *zmiana) {
            kz = rozpocznijZmiane(zmiana);
            ASSERT_EQ(KodZmiany, kz);
            sqltest::exec(psql_, QStringLiteral("update M_ZMIANA set stan = 2 where kod = %1").arg(kz));
            boxes.clear();

            const auto escape = [zmiana] {
                QApplication::setActiveWindow(zmiana);
                QTest::keyClick(zmiana->focusWidget() ? zmiana->focusWidget() : zmiana, Qt::Key_Escape);
            };
            if (p.escape) {
                escape();
            } else {
                // A parcel filter that came up all the same is answered.
                QTimer filtr;
                QObject::connect(&filtr, &QTimer::timeout, [] {
                    if (auto *f = qobject_cast<TfmFILTR_dzialka *>(QApplication::activeModalWidget()))
                        static_cast<QDialog *>(f)->done(ui::mrCancel);
                });
                filtr.start(5);
                zmiana->DZIAKI1->trigger();
                QTest::qWait(20);
                EXPECT_EQ(zmiana->findChild<TfmED_dzialka *>(), nullptr);
                EXPECT_FALSE(zmiana->mmKON->isEnabled());
                EXPECT_FALSE(zmiana->mmPORZ->isEnabled());
            }
            ASSERT_EQ(boxes.shown().size(), 1u);
            const QString komunikat = boxes.shown()[0].text;
            EXPECT_TRUE(komunikat.startsWith(QStringLiteral("Zmiana nr %1 została w tym czasie zakończona").arg(kz)))
                << komunikat.toStdString();
            EXPECT_TRUE(komunikat.contains(QStringLiteral("pozostaje zapisane w tej zmianie"))) << komunikat.toStdString();
            EXPECT_EQ(KodZmiany, 0);
            if (!p.escape) {
                boxes.clear();
                escape();
                EXPECT_TRUE(boxes.shown().empty());
            }
            zamkniety = !zmiana->isVisible();
        });
        EXPECT_TRUE(zamkniety);
        EXPECT_EQ(KodZmiany, 0);
        EXPECT_EQ(zPsql(QStringLiteral("select stan from M_ZMIANA where kod = %1").arg(kz)).toInt(), 2);
    }
}

} // namespace
