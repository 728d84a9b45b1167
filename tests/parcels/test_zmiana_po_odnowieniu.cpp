// A clerk's change after the server ended the program's session: "Zmiana"
// from the main menu, the change started, the parcel editor opened from the
// form, the session ended by an administrator, and the parcel saved. The
// program takes the change back on its new session and the save carries it;
// when the clerk's other program took the change meanwhile, he is told, the
// save is not stamped with it and the program stops using it.
#include "tests/parcels/EdytorDzialekTest.h"

#include "platform/ui/Application.h"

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
        urzednik_ = testsupport::createOperator(databaseName(), QStringLiteral("odnowienie_urzednik"),
                                                QStringLiteral("Haslo-odnowienie"),
                                                {QStringLiteral("m_przeglad"), QStringLiteral("m_zmiana")});
        BazaLogin = urzednik_.user;
        dm->ADO->close();
        dm->ADO->setParams(urzednik_);
        dm->ADO->open();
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

    // "Zmiana" from the main menu: krok runs in the shown form, and the form
    // is closed after it however it went.
    void wFormularzuZMenu(const std::function<void(TfmED_ZMIANA *)> &krok)
    {
        ZarejestrujModulDzialek();
        TfmMenuG menu;
        menu.FormActivate();
        QAction *akcja = menu.Akcja(QStringLiteral("ActionZmiana"));
        ASSERT_TRUE(akcja && akcja->isEnabled());
        bool widziany = false;
        whenModal<TfmED_ZMIANA>([&](TfmED_ZMIANA *zmiana) {
            widziany = true;
            const auto zamknij = qScopeGuard([zmiana] {
                if (zmiana->isVisible()) {
                    WybranyKod = 100;
                    zmiana->close();
                }
            });
            krok(zmiana);
        });
        akcja->trigger();
        EXPECT_TRUE(widziany);
        WybranyKod = 0;
    }

    platform::db::ConnectionParams urzednik_;
    platform::db::Connection administrator_;
};

TEST_F(ZmianaPoOdnowieniu, ProgramBierzeZmianePonownieIZapisujeWNiej)
{
    ScriptedResponder boxes;
    int kz = 0, stary = 0, nowy = 0;
    wFormularzuZMenu([&](TfmED_ZMIANA *zmiana) {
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
    wFormularzuZMenu([&](TfmED_ZMIANA *zmiana) {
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

        // As the program delivers the click: what it throws is shown.
        ui::deliverGuarded([&] {
            zapiszWartosc(f, QStringLiteral("150000"));
            return true;
        });
        ASSERT_EQ(boxes.shown().size(), 1u);
        const QString komunikat = boxes.shown()[0].text;
        EXPECT_TRUE(komunikat.contains(QStringLiteral("zmiana nr %1 jest teraz otwarta w innym programie").arg(kz)))
            << komunikat.toStdString();
        EXPECT_TRUE(komunikat.contains(QStringLiteral("nie będzie należało do tej zmiany"))) << komunikat.toStdString();
        EXPECT_EQ(KodZmiany, 0);
        EXPECT_EQ(tekst("select wartosc::numeric(14,2)::text from M_DZIALKA where kod = 90001"), "100000.00");
        EXPECT_EQ(trzymajacy(kz), sqltest::intOf(drugi, QStringLiteral("select pg_backend_pid()")));
        // Saved again, the edit goes in with no change.
        boxes.clear();
        ASSERT_EQ(f->QD->state(), platform::db::DatasetState::Edit);
        f->DBN->btnClick(ui::DBNavigator::Post);
        EXPECT_EQ(tekst("select wartosc::numeric(14,2)::text from M_DZIALKA where kod = 90001"), "150000.00");
        // Neither ended nor abandoned from here, and the form closes.
        EXPECT_FALSE(zmiana->mmKON->isEnabled());
        EXPECT_FALSE(zmiana->mmPORZ->isEnabled());
        zmiana->close();
        EXPECT_FALSE(zmiana->isVisible());
        for (const auto &box : boxes.shown())
            ADD_FAILURE() << "the clerk was shown: " << box.text.toStdString();
    });
    EXPECT_EQ(KodZmiany, 0);
    EXPECT_EQ(wartosc(QStringLiteral("select count(*) from M_DZIALKA where kz2 = %1 or kz1 = %1").arg(kz)).toInt(), 0);
    EXPECT_EQ(wartosc(QStringLiteral("select count(*) from M_PODMIOT where kz2 = %1 or kz1 = %1").arg(kz)).toInt(), 0);
    EXPECT_EQ(wartosc(QStringLiteral("select stan from M_ZMIANA where kod = %1").arg(kz)).toInt(), 1);
}

} // namespace
