// The holder-name filter on a parcel's holder list of the demo register:
// narrowing and clearing, the one window per list, and the window going
// with the list it serves.
#include "app/Globals.h"
#include "fees/holders/fmED_podmiot.h"
#include "fees/holders/FormularzePodmiotu.h"
#include "fees/ModulOplat.h"
#include "persons/editors/frmFiltrOsob.h"
#include "platform/db/Query.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>
#include <memory>

namespace {

class FiltrOsobTest : public testsupport::DemoRegisterSuite<FiltrOsobTest> {
public:
    static QString databaseName() { return QStringLiteral("t_persons_filtr_osob"); }

protected:
    void startTest() override
    {
        ZarejestrujModulOplat();
    }
    void endTest() override { fees::formularzePodmiotu() = {}; }
    int liczba(const QString &sql) { return sqltest::intOf(*dm->ADO, sql); }

    // A parcel held by current holders of at least two descriptions.
    int dzialka()
    {
        return liczba("select obiekt from M_PODMIOT where rodzaj_obiekt = 1 and kz is null group by obiekt "
                      "having count(distinct M_generuj_opis_osoba(osoba, rodzaj_osoby)) >= 2 "
                      "order by obiekt limit 1");
    }
    std::unique_ptr<TfmED_podmiot> lista(int kod)
    {
        auto fm = std::make_unique<TfmED_podmiot>();
        fm->Obiekt = kod;
        fm->QP->setParam(QStringLiteral("kz"), 0);
        fm->show();
        return fm;
    }
    static void usunZamkniete() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(FiltrOsobTest, ZawezaICzysciListe)
{
    const int kod = dzialka();
    ASSERT_GT(kod, 0);
    auto fm = lista(kod);
    const int wszystkie = fm->QP->recordCount();
    ASSERT_TRUE(fm->SpeedButton1->isEnabled());
    fm->SpeedButton1->click();
    QPointer<TfrmFiltrOsob> filtr = frmFiltrOsob;
    ASSERT_TRUE(filtr);
    EXPECT_TRUE(filtr->isVisible());
    EXPECT_EQ(filtr->Lista(), fm.get());
    EXPECT_TRUE(filtr->windowFlags() & Qt::WindowStaysOnTopHint);

    // "Czyść" with nothing typed does nothing.
    filtr->btCzyscClick();
    EXPECT_FALSE(fm->FiltrAktywny);

    fm->QP->last();
    const QString nazwa = fm->QP->value(QStringLiteral("nazwa_osoby")).toString();
    const QString poczatek = nazwa.left(4);
    const int pasujace = liczba(QStringLiteral("select count(*) from M_PODMIOT where rodzaj_obiekt = 1 and "
                                               "obiekt = %1 and kz is null and "
                                               "M_generuj_opis_osoba(osoba, rodzaj_osoby) like '%2%'")
                                    .arg(kod)
                                    .arg(QString(poczatek).replace(u'\'', QStringLiteral("''"))));
    ASSERT_LT(pasujace, wszystkie);
    filtr->Edit1->setText(poczatek);
    filtr->btFiltruj->click();
    EXPECT_EQ(fm->QP->recordCount(), pasujace);
    EXPECT_TRUE(fm->FiltrAktywny);
    EXPECT_EQ(fm->FiltrNazwy, poczatek);

    // "Czyść" shows every holder again and stays on the holder it was on.
    const int biezacy = fm->QP->value(QStringLiteral("kod")).toInt();
    filtr->btCzysc->click();
    EXPECT_EQ(fm->QP->recordCount(), wszystkie);
    EXPECT_EQ(fm->QP->value(QStringLiteral("kod")).toInt(), biezacy);
    EXPECT_FALSE(fm->FiltrAktywny);
    EXPECT_TRUE(fm->FiltrNazwy.isEmpty());
    EXPECT_TRUE(filtr->Edit1->text().isEmpty());

    // An empty text shows all holders yet counts as a filter.
    filtr->btFiltruj->click();
    EXPECT_EQ(fm->QP->recordCount(), wszystkie);
    EXPECT_TRUE(fm->FiltrAktywny);

    // "Filtr" again shows the same window.
    fm->SpeedButton1->click();
    EXPECT_EQ(frmFiltrOsob, filtr.data());

    filtr->btZamknij->click();
    usunZamkniete();
    EXPECT_FALSE(filtr);
    EXPECT_EQ(frmFiltrOsob, nullptr);

    // A new window starts from the list's last filter text.
    fm->FiltrNazwy = poczatek;
    fm->SpeedButton1->click();
    ASSERT_NE(frmFiltrOsob, nullptr);
    EXPECT_EQ(frmFiltrOsob->Edit1->text(), poczatek);
}

// The window closes with its list, whether the list is closed or freed, and
// a window left over never touches a list that is no longer open.
TEST_F(FiltrOsobTest, ZamykaSieZLista)
{
    const int kod = dzialka();
    auto fm = lista(kod);
    PokazFiltrOsob(fm.get());
    QPointer<TfrmFiltrOsob> filtr = frmFiltrOsob;
    ASSERT_TRUE(filtr);
    fm->reject();
    usunZamkniete();
    EXPECT_FALSE(filtr);
    EXPECT_EQ(frmFiltrOsob, nullptr);

    fm->show();
    PokazFiltrOsob(fm.get());
    filtr = frmFiltrOsob;
    fm.reset();
    EXPECT_FALSE(filtr);
    EXPECT_EQ(frmFiltrOsob, nullptr);

    // Hidden without closing: the filter closes instead of acting.
    auto druga = lista(kod);
    PokazFiltrOsob(druga.get());
    filtr = frmFiltrOsob;
    druga->hide();
    filtr->Edit1->setText(QStringLiteral("ZZZ"));
    filtr->btFiltrujClick();
    EXPECT_FALSE(druga->FiltrAktywny);
    EXPECT_EQ(druga->QP->param(QStringLiteral("nazwa")).toString(), QString());
    usunZamkniete();
    EXPECT_FALSE(filtr);

    // The filter of one list goes when another list asks for one.
    druga->show();
    auto trzecia = lista(kod);
    PokazFiltrOsob(druga.get());
    filtr = frmFiltrOsob;
    PokazFiltrOsob(trzecia.get());
    usunZamkniete();
    EXPECT_FALSE(filtr);
    ASSERT_NE(frmFiltrOsob, nullptr);
    EXPECT_EQ(frmFiltrOsob->Lista(), trzecia.get());
}

} // namespace
