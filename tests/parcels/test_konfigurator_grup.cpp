// The registration-group configurator, reached as the clerk reaches it
// ("Specjalne" > "Konfigurator danych"): a half switched-off group, OK
// without a change, a write failing half way, a code the dictionary lacks;
// and the server side it relies on (a group stays off for rows added later,
// the parcel's remarks as one text).
#include "app/Globals.h"
#include "app/fmMenuG.h"
#include "parcels/ModulDzialek.h"
#include "parcels/excluded/DataConfigDlg.h"
#include "platform/ui/CheckListBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalResult.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WhenModal.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <array>
#include <functional>
#include <gtest/gtest.h>

using platform::ui::ScriptedResponder;
using sqltest::intOf;
using sqltest::valueOf;

namespace {

class KonfiguratorTest : public testsupport::AppDatabaseSuite<KonfiguratorTest> {
public:
    static QString databaseName() { return QStringLiteral("t_parcels_konfigurator"); }
    static void prepareDatabase()
    {
        sql(QStringLiteral(
            "insert into M_JE (kod, teryt, nazwa) overriding system value values (1, '1412011', 'Miasto');"
            "insert into M_OBREBY (kod, kje, wyr, numer, nazwa, nd_ark) overriding system value values "
            "(1, 1, 'M', '0001', 'Centrum', 0);"
            "insert into M_DZIALKA (kod, ko, n1, n2, numer, pow) overriding system value values "
            "(1, 1, 1, null, '1', 0.1), (2, 1, 2, null, '2', 0.2), (3, 1, 3, null, '3', 0.3);"
            "insert into M_OSP (kod, nazwa) values (90001, 'Gmina Wzorcowa'), (90002, 'Spółka Alfa');"
            "insert into gmina.sl_grupa (kod, symbol, opis) values (2, '1.2', 'gminy'), "
            "(3, '1.3', 'spółki'), (4, '1.4', 'inne');"));
    }

protected:
    void SetUp() override
    {
        testsupport::AppDatabaseSuite<KonfiguratorTest>::SetUp();
        Uprawnienia = PRAWA_WSZYSTKIE;
        przygotuj();
    }
    static void przygotuj()
    {
        // Group 2 half off (one row of two), 3 and 4 on, 200 off and absent
        // from the dictionary; the closed row of group 3 is never written.
        sql(QStringLiteral(
            "delete from M_PODMIOT; delete from S_PODMIOT;"
            "insert into M_PODMIOT (obiekt, rodzaj_obiekt, osoba, grupa, grupa_wybor, kz) values "
            "(1, 1, 90001, 2, 1, null), (2, 1, 90001, 2, 1, null), (2, 1, 90002, 3, 1, null), "
            "(3, 1, 90002, 4, 1, null), (3, 1, 90001, 200, 0, null), (1, 1, 90002, 3, 0, 7);"
            "update M_PODMIOT set grupa_wybor = 0 where obiekt = 1 and grupa = 2;"
            "delete from S_PODMIOT;"));
    }
    void TearDown() override
    {
        Uprawnienia = 0;
        testsupport::AppDatabaseSuite<KonfiguratorTest>::TearDown();
    }

    static int wiersz(TDataConfigDlg &d, int kod)
    {
        for (size_t i = 0; i < d.Grupy().size(); ++i)
            if (d.Grupy()[i]->Kod == kod)
                return int(i);
        return -1;
    }
    int wylaczone(int grupa)
    {
        return intOf(*dm->ADO, QStringLiteral("select count(*) from M_PODMIOT where grupa = %1 "
                                              "and grupa_wybor = 0 and kz is null").arg(grupa));
    }
    // Runs the dialog from the menu's routine; the step drives it.
    int przezMenu(std::function<void(TDataConfigDlg *)> krok)
    {
        ZarejestrujModulDzialek();
        testsupport::whenModal<TDataConfigDlg>(std::move(krok));
        return ShowDataConfigDlg();
    }
};

// What the list shows: a half-off group unchecked, the code the dictionary
// lacks listed and unchecked, the labels' counts.
TEST_F(KonfiguratorTest, ListaGrup)
{
    TDataConfigDlg d;
    ASSERT_EQ(d.Grupy().size(), 4u);
    EXPECT_EQ(d.clbGrupy->item(wiersz(d, 2))->text(), QStringLiteral("1.2 - gminy"));
    EXPECT_FALSE(d.clbGrupy->isChecked(wiersz(d, 2)));
    EXPECT_TRUE(d.clbGrupy->isChecked(wiersz(d, 3)));
    EXPECT_TRUE(d.clbGrupy->isChecked(wiersz(d, 4)));
    EXPECT_EQ(d.clbGrupy->item(wiersz(d, 200))->text(), QStringLiteral("200 - (brak w słowniku)"));
    EXPECT_FALSE(d.clbGrupy->isChecked(wiersz(d, 200)));
    EXPECT_TRUE(d.pnNaglowek->text().endsWith(QStringLiteral("Grup: 4")));
    EXPECT_TRUE(d.lbWylaczone->text().endsWith(QStringLiteral(" Grup: 2")));
    EXPECT_EQ(d.lbxWylaczone->count(), 2);
    EXPECT_FALSE(d.btnZastosuj->isEnabled());
    EXPECT_FALSE(d.Zmienione());
    d.clbGrupy->setCurrentRow(wiersz(d, 3));
    EXPECT_EQ(d.pnOpis->text(), QStringLiteral("Opis: spółki"));
    // A click on another item's box describes that item.
    d.clbGrupy->setChecked(wiersz(d, 2), true);
    EXPECT_EQ(d.pnOpis->text(), QStringLiteral("Opis: gminy"));
}

// Table of cases through the menu: what the clerk changes, how the dialog is
// left, and the switches stored afterwards (groups 2, 3, 4, 200: rows off).
TEST_F(KonfiguratorTest, ZapisPrzelacznikow)
{
    struct Przypadek {
        const char *nazwa;
        std::function<void(TDataConfigDlg *, KonfiguratorTest *)> zmiana;
        int wynik;
        std::array<int, 4> wylaczonePo;
    };
    const std::vector<Przypadek> przypadki = {
        {"group 2, half off, written off whole by Zastosuj with group 4; then Anuluj",
         [](TDataConfigDlg *d, KonfiguratorTest *) {
             d->clbGrupy->setChecked(wiersz(*d, 4), false);
             ASSERT_TRUE(d->btnZastosuj->isEnabled());
             d->btnZastosuj->click();
             EXPECT_FALSE(d->btnZastosuj->isEnabled());
             EXPECT_FALSE(d->Zmienione());
             EXPECT_EQ(d->lbxWylaczone->count(), 3);
             d->btnAnuluj->click();
         },
         platform::ui::mrCancel, {2, 0, 1, 1}},
        {"group 2 switched on by OK",
         [](TDataConfigDlg *d, KonfiguratorTest *) {
             d->clbGrupy->setChecked(wiersz(*d, 2), true);
             d->btnOK->click();
         },
         platform::ui::mrOk, {0, 0, 0, 1}},
        {"the code the dictionary lacks switched on (and half-off group 2 written off whole)",
         [](TDataConfigDlg *d, KonfiguratorTest *) {
             d->clbGrupy->setChecked(wiersz(*d, 200), true);
             d->btnOK->click();
         },
         platform::ui::mrOk, {2, 0, 0, 0}},
        {"Zaznacz wszystko, then Anuluj drops it",
         [](TDataConfigDlg *d, KonfiguratorTest *) {
             d->cbZaznaczWszystko->click();
             EXPECT_TRUE(d->btnZastosuj->isEnabled());
             d->btnAnuluj->click();
         },
         platform::ui::mrCancel, {1, 0, 0, 1}},
    };
    for (const Przypadek &p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        przygotuj();
        const int wynik = przezMenu([&](TDataConfigDlg *d) { p.zmiana(d, this); });
        EXPECT_EQ(wynik, p.wynik);
        EXPECT_EQ(wylaczone(2), p.wylaczonePo[0]);
        EXPECT_EQ(wylaczone(3), p.wylaczonePo[1]);
        EXPECT_EQ(wylaczone(4), p.wylaczonePo[2]);
        EXPECT_EQ(wylaczone(200), p.wylaczonePo[3]);
        // The closed row is never written.
        EXPECT_EQ(intOf(*dm->ADO, QStringLiteral("select grupa_wybor from M_PODMIOT where kz = 7")), 0);
    }
}

// OK without a change, and OK after "Zastosuj" with nothing further, write
// nothing: no audit stamp moves and no version is kept.
TEST_F(KonfiguratorTest, OkBezZmianNicNiePisze)
{
    // Rows written from here on carry a later stamp than this.
    const QString poczatek = valueOf(*dm->ADO, QStringLiteral("select localtimestamp(3)::text")).toString();
    const QString zapisane =
        QStringLiteral("select count(*) from M_PODMIOT where datax > '%1'::timestamp").arg(poczatek);
    EXPECT_EQ(przezMenu([](TDataConfigDlg *d) { d->btnOK->click(); }), platform::ui::mrOk);
    EXPECT_EQ(intOf(*dm->ADO, zapisane), 0);
    EXPECT_EQ(intOf(*dm->ADO, QStringLiteral("select count(*) from S_PODMIOT")), 0);

    // Group 4's row and group 2's other row change; OK then writes nothing more.
    EXPECT_EQ(przezMenu([](TDataConfigDlg *d) {
                  d->clbGrupy->setChecked(wiersz(*d, 4), false);
                  d->btnZastosuj->click();
                  d->btnOK->click();
              }),
              platform::ui::mrOk);
    EXPECT_EQ(intOf(*dm->ADO, zapisane), 2);
    EXPECT_EQ(intOf(*dm->ADO, QStringLiteral("select count(*) from S_PODMIOT")), 2);
}

// A write failing on the second group leaves every switch as it was, the
// message shown, the changed flag and "Zastosuj" kept; OK does not close.
TEST_F(KonfiguratorTest, BladZapisuNicNieZmienia)
{
    sql(QStringLiteral(
        "create function t_odmowa() returns trigger language plpgsql as $$ begin "
        "if new.grupa = 3 then raise exception 'grupa 3 zablokowana'; end if; return new; end $$;"
        "create trigger t_odmowa before update on M_PODMIOT for each row execute function t_odmowa();"));
    ScriptedResponder odpowiedzi;
    TDataConfigDlg d;
    d.show();
    d.clbGrupy->setChecked(wiersz(d, 2), true);
    d.clbGrupy->setChecked(wiersz(d, 3), false);
    d.btnZastosuj->click();
    ASSERT_EQ(odpowiedzi.shown().size(), 1u);
    EXPECT_TRUE(odpowiedzi.shown()[0].text.startsWith(QStringLiteral("Błąd aktualizacji grup rejestrowych!")));
    EXPECT_TRUE(d.Zmienione());
    EXPECT_TRUE(d.btnZastosuj->isEnabled());
    EXPECT_EQ(wylaczone(2), 1);
    EXPECT_EQ(wylaczone(3), 0);
    d.btnOK->click();
    EXPECT_EQ(odpowiedzi.shown().size(), 2u);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(wylaczone(2), 1);
    d.btnAnuluj->click();
    EXPECT_FALSE(d.isVisible());
    sql(QStringLiteral("drop trigger t_odmowa on M_PODMIOT; drop function t_odmowa();"));
}

// Another clerk's open change holds a holder row of the group: the switch
// is refused with what the server said, the change and its operator named,
// and nothing is switched.
TEST_F(KonfiguratorTest, WierszOtwartejZmianyInnegoUrzednika)
{
    const platform::db::ConnectionParams administrator = testsupport::createOperator(
        databaseName(), QStringLiteral("kg_administrator"), QStringLiteral("Haslo-KG-1"),
        {QStringLiteral("m_przeglad"), QStringLiteral("m_adm")});
    platform::db::Connection urzednik;
    urzednik.setParams(testsupport::createOperator(databaseName(), QStringLiteral("kg_urzednik"),
                                                   QStringLiteral("Haslo-KG-2"),
                                                   {QStringLiteral("m_przeglad"), QStringLiteral("m_zmiana")}));
    urzednik.open();
    const int zmiana = intOf(urzednik, "insert into M_ZMIANA (stan, opis) values (1, 'kg') returning kod");
    sqltest::exec(urzednik, QStringLiteral("update M_PODMIOT set kz2 = %1 where grupa = 3 and kz is null").arg(zmiana));
    dm->ADO->close();
    dm->ADO->setParams(administrator);
    dm->ADO->open();

    ScriptedResponder odpowiedzi;
    przezMenu([&](TDataConfigDlg *d) {
        d->clbGrupy->setChecked(wiersz(*d, 3), false);
        d->btnZastosuj->click();
        d->btnAnuluj->click();
    });
    ASSERT_EQ(odpowiedzi.shown().size(), 1u);
    const QString tekst = odpowiedzi.shown()[0].text;
    EXPECT_TRUE(tekst.startsWith(QStringLiteral("Błąd aktualizacji grup rejestrowych!\nWiersze należą do otwartej "
                                                 "zmiany: ")))
        << tekst.toStdString();
    EXPECT_TRUE(tekst.contains(QStringLiteral("zmiana %1 operatora kg_urzednik").arg(zmiana))) << tekst.toStdString();
    EXPECT_EQ(wylaczone(3), 0);
    sqltest::exec(urzednik, QStringLiteral("update M_ZMIANA set stan = 2 where kod = %1").arg(zmiana));
}

// Holder rows added to a switched-off group, or moved into it, join it off;
// rows of groups that are on, and closed rows, keep what they are given.
TEST_F(KonfiguratorTest, NowyPodmiotWWylaczonejGrupie)
{
    sql(QStringLiteral(
        "insert into M_PODMIOT (obiekt, rodzaj_obiekt, osoba, grupa, grupa_wybor, kz) values "
        "(3, 1, 90002, 200, 1, null), (3, 1, 90002, 4, 1, null), (3, 1, 90002, 200, 1, 9);"
        "update M_PODMIOT set grupa = 200 where obiekt = 2 and grupa = 3;"));
    EXPECT_EQ(wylaczone(200), 3);
    EXPECT_EQ(wylaczone(4), 0);
    EXPECT_EQ(intOf(*dm->ADO, QStringLiteral("select grupa_wybor from M_PODMIOT where kz = 9")), 1);
}

TEST_F(KonfiguratorTest, UwagiDzialki)
{
    sql(QStringLiteral("insert into M_UWAGI (rodzaj, obiekt, tresc) values (10, 1, 'pierwsza'), "
                       "(0, 1, 'z ewidencji'), (236, 1, 'osoby'), (10, 2, '');"));
    EXPECT_EQ(valueOf(*dm->ADO, QStringLiteral("select czytaj_uwagi(1)")).toString(),
              QStringLiteral("pierwsza\nz ewidencji"));
    EXPECT_EQ(valueOf(*dm->ADO, QStringLiteral("select czytaj_uwagi(2)")).toString(), QString());
    EXPECT_EQ(valueOf(*dm->ADO, QStringLiteral("select czytaj_uwagi(3)")).toString(), QString());
}

// Without the administration right the dialog is not shown.
TEST_F(KonfiguratorTest, BezUprawnien)
{
    Uprawnienia = PRAWA_WSZYSTKIE & ~PRAWO_OBIEKTY;
    ScriptedResponder odpowiedzi;
    ZarejestrujModulDzialek();
    EXPECT_EQ(ShowDataConfigDlg(), platform::ui::mrCancel);
    ASSERT_EQ(odpowiedzi.shown().size(), 1u);
}

} // namespace
