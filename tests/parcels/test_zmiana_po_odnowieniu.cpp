// A clerk's change after the server ended the program's session: "Zmiana"
// from the main menu, the change started, the parcel editor opened from the
// form, the session ended by an administrator, and the parcel saved. The
// program takes the change back on its new session and the save carries it;
// when the clerk's other program took the change meanwhile, he is told, the
// save is not stamped with it and the program stops using it.
#include "tests/parcels/EdytorDzialekTest.h"

#include "platform/ui/Application.h"
#include "tests/support/ZmianaZMenu.h"

#include <QScopeGuard>

namespace {

QString EdytorDzialekTest::databaseName() { return QStringLiteral("t_parcels_zmiana_po_odnowieniu"); }

class ZmianaPoOdnowieniu : public EdytorDzialekTest {
protected:
    void SetUp() override
    {
        EdytorDzialekTest::SetUp();
        if (IsSkipped())
            return;
        urzednik_ = zalogujUrzednikaZmian(QStringLiteral("odnowienie_urzednik"), QStringLiteral("Haslo-odnowienie"));
        administrator_.setParams(admin());
        administrator_.open();
    }

    // Read on the administrator's connection: a statement of the program's
    // would itself connect it again.
    QVariant zAdministratora(const QString &sql) { return sqltest::valueOf(administrator_, sql); }
    void zakonczSesjeProgramu(int pid)
    {
        ASSERT_TRUE(zAdministratora(QStringLiteral("select pg_terminate_backend(%1, 5000)").arg(pid)).toBool());
    }
    int trzymajacy(int kz)
    {
        return zAdministratora(QStringLiteral("select zmiana_trzymajacy(%1)").arg(kz)).toInt();
    }

    platform::db::ConnectionParams urzednik_;
    platform::db::Connection administrator_;
};

TEST_F(ZmianaPoOdnowieniu, ProgramBierzeZmianePonownieIZapisujeWNiej)
{
    ScriptedResponder boxes;
    int kz = 0, stary = 0, nowy = 0;
    testsupport::wFormularzuZmianyZMenu([&](TfmED_ZMIANA *zmiana) {
        QPointer<TfmED_dzialka> f = edytorWFormularzuZmiany(zmiana);
        ASSERT_FALSE(f.isNull());
        kz = zmiana->KodZmianyFormularza();
        stary = wartosc("select pg_backend_pid()").toInt();
        ASSERT_EQ(trzymajacy(kz), stary);

        zakonczSesjeProgramu(stary);
        EXPECT_EQ(trzymajacy(kz), 0) << "the hold went with the session";
        zapiszWartosc(f, QStringLiteral("150000"));
        nowy = wartosc("select pg_backend_pid()").toInt();
        EXPECT_EQ(trzymajacy(kz), nowy);
        EXPECT_EQ(KodZmiany, kz);
        zmiana->mmKON->trigger();
    });
    EXPECT_NE(nowy, stary);
    EXPECT_EQ(tekst("select wartosc::numeric(14,2)::text from M_DZIALKA where kod = 90001"), "150000.00");
    EXPECT_EQ(wartosc("select kz2 from M_DZIALKA where kod = 90001").toInt(), kz);
    EXPECT_EQ(wartosc(QStringLiteral("select stan from M_ZMIANA where kod = %1").arg(kz)).toInt(), 2);
    EXPECT_EQ(KodZmiany, 0);
    for (const auto &box : boxes.shown())
        ADD_FAILURE() << "the clerk was shown: " << box.text.toStdString();
}

// Between the end of the session and the save, the clerk's second program
// (his own login) takes the change as one left open. The save is refused
// with the word; saved again, it goes in outside the change.
TEST_F(ZmianaPoOdnowieniu, ZmianaWzietaPrzezInnyProgramNieDostajeZapisu)
{
    ScriptedResponder boxes;
    platform::db::Connection drugi;
    int kz = 0;
    testsupport::wFormularzuZmianyZMenu([&](TfmED_ZMIANA *zmiana) {
        QPointer<TfmED_dzialka> f = edytorWFormularzuZmiany(zmiana);
        ASSERT_FALSE(f.isNull());
        kz = zmiana->KodZmianyFormularza();
        zakonczSesjeProgramu(wartosc("select pg_backend_pid()").toInt());
        drugi.setParams(urzednik_);
        drugi.open();
        ASSERT_EQ(sqltest::intOf(drugi, QStringLiteral("select count(*) from M_zmiany_pozostawione() "
                                                       "where kod = %1").arg(kz)),
                  1);
        sqltest::exec(drugi, QStringLiteral("select M_trzymaj_zmiane(%1)").arg(kz));

        const QString komunikat = zapisWUtraconejZmianie(f, QStringLiteral("150000"), boxes);
        EXPECT_TRUE(komunikat.contains(QStringLiteral("zmiana nr %1 jest teraz otwarta w innym programie").arg(kz)))
            << komunikat.toStdString();
        EXPECT_EQ(tekst("select wartosc::numeric(14,2)::text from M_DZIALKA where kod = 90001"), "100000.00");
        EXPECT_EQ(trzymajacy(kz), sqltest::intOf(drugi, QStringLiteral("select pg_backend_pid()")));
        // Saved again, the edit goes in with no change.
        boxes.clear();
        ASSERT_EQ(f->QD->state(), platform::db::DatasetState::Edit);
        f->DBN->btnClick(ui::DBNavigator::Post);
        EXPECT_EQ(tekst("select wartosc::numeric(14,2)::text from M_DZIALKA where kod = 90001"), "150000.00");
        // Neither ended nor abandoned from here, and Escape closes the form.
        EXPECT_FALSE(zmiana->mmKON->isEnabled());
        EXPECT_FALSE(zmiana->mmPORZ->isEnabled());
        QApplication::setActiveWindow(zmiana);
        QTest::keyClick(zmiana->focusWidget() ? zmiana->focusWidget() : zmiana, Qt::Key_Escape);
        EXPECT_FALSE(zmiana->isVisible());
        for (const auto &box : boxes.shown())
            ADD_FAILURE() << "the clerk was shown: " << box.text.toStdString();
    });
    EXPECT_EQ(KodZmiany, 0);
    EXPECT_EQ(wartosc(QStringLiteral("select count(*) from M_DZIALKA where kz2 = %1 or kz1 = %1").arg(kz)).toInt(), 0);
    EXPECT_EQ(wartosc(QStringLiteral("select count(*) from M_PODMIOT where kz2 = %1 or kz1 = %1").arg(kz)).toInt(), 0);
    EXPECT_EQ(wartosc(QStringLiteral("select stan from M_ZMIANA where kod = %1").arg(kz)).toInt(), 1);
}

// The server stops while the clerk's change is open: nothing can end or
// abandon it from here, and Escape closes the form all the same. The change
// stays open on the server, to be offered at the next start.
TEST_F(ZmianaPoOdnowieniu, BezSerweraEscapeZamykaFormularz)
{
    ScriptedResponder boxes;
    platform::db::ConnectionParams serwer = admin();
    serwer.database = QStringLiteral("postgres");
    platform::db::Connection postgres;
    postgres.setParams(serwer);
    postgres.open();
    const auto wpusc = [&](bool tak) {
        sqltest::exec(postgres, QStringLiteral("alter database %1 allow_connections %2")
                                    .arg(databaseName(), tak ? "true" : "false"));
    };
    const auto serwerWraca = qScopeGuard([&] { wpusc(true); });
    int kz = 0;
    bool zamkniety = false;
    testsupport::wFormularzuZmianyZMenu([&](TfmED_ZMIANA *zmiana) {
        kz = rozpocznijZmiane(zmiana);
        ASSERT_GE(kz, 2);
        wpusc(false);
        zakonczSesjeProgramu(wartosc("select pg_backend_pid()").toInt());

        boxes.clear(); // the changes an earlier test left open were offered at the start
        QApplication::setActiveWindow(zmiana);
        QTest::keyClick(zmiana->focusWidget() ? zmiana->focusWidget() : zmiana, Qt::Key_Escape);
        zamkniety = !zmiana->isVisible();
        for (const auto &box : boxes.shown())
            ADD_FAILURE() << "the clerk was shown: " << box.text.toStdString();
        wpusc(true);
    });
    EXPECT_TRUE(zamkniety);
    EXPECT_EQ(KodZmiany, 0);
    EXPECT_EQ(zAdministratora(QStringLiteral("select stan from M_ZMIANA where kod = %1").arg(kz)).toInt(), 1);
}

} // namespace
