#pragma once
// The parcel editor's tests on the demo register with parcels of their own:
// the fixture shared by the editor's test programs (the list and window, the
// saving with the holders' fees, the commands), each on a database of its own.
#include "app/BibliotekaIntegracji.h"
#include "app/GeneratorDokumentow.h"
#include "app/Globals.h"
#include "app/Settings.h"
#include "app/dmRolvana.h"
#include "app/fmMenuG.h"
#include "fees/ModulOplat.h"
#include "fees/holders/fmED_podmiot.h"
#include "fees/documents/fmGener_dokument_oplaty.h"
#include "fees/instalments/frmOplatyRatalne.h"
#include "parcels/ListaPodmiotow.h"
#include "parcels/ModulDzialek.h"
#include "parcels/changes/fmED_ZMIANA.h"
#include "parcels/details/fmED_ADRES.h"
#include "parcels/details/fmED_WartoscKsiegowa.h"
#include "parcels/details/fmED_Wycena.h"
#include "parcels/details/fmED_dzialka_RGR.h"
#include "parcels/editor/fmED_dzialka.h"
#include "parcels/estates/fmHistDzialki.h"
#include "parcels/filter/fmFILTR_dzialka.h"
#include "persons/ModulOsob.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DbDateEdit.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/parcels/OdpowiedzRat.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/GridMarks.h"
#include "tests/support/ParcelEditorSuite.h"
#include "tests/support/WhenModal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QHeaderView>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStatusBar>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>

#include <algorithm>

using platform::db::DbError;
using platform::ui::ScriptedResponder;
using testsupport::whenModal;
namespace ui = platform::ui;

namespace {

// The fee year of the settings file the tests write.
const int kRok = 2030;

// Parcel 90001 (precinct numbered per sheet) holds the three holders, in
// the list's order 91002, 91001, 91003: 91001 perpetual usufruct, 1 % of the value, old instalments of earlier
// years; 91002 permanent management, 3 %, instalments of the fee year;
// 91003 perpetual usufruct with a value of its own. 90002 is a plain
// parcel, 90003 is out of the stock, 90004 has a holder of a switched-off
// registration sub-group.
const char *const kFixture = R"SQL(
delete from M_RATY where kodp in (91001, 91002, 91003, 91004);
delete from M_DZ_ADR where kd in (90001, 90002, 90003, 90004);
delete from M_PODMIOT where kod in (91001, 91002, 91003, 91004);
delete from M_DZIALKA where kod in (90001, 90002, 90003, 90004);
insert into M_DZIALKA (kod, ko, n1, n2, numer, arkusz, pow, wartosc, rio) overriding system value values
  (90001, 9101, 12, 3, '12/3', '4', 0.1000, 100000.00, 0),
  (90002, 9102, 15, null, '15', null, 0.2000, null, 0),
  (90003, 9102, 16, null, '16', null, 0.2000, null, 1),
  (90004, 9102, 17, null, '17', null, 0.2000, null, 0);
insert into M_PODMIOT (kod, obiekt, rodzaj_obiekt, osoba, rodzaj_osoby, kch, ul, um, oplaty, wyliczana,
                       stawka, vat, wartosc, oplata, raty, grupa_wybor) overriding system value values
  (91001, 90001, 1, (select min(kod) from M_OSF), (select kod from M_SLOWNIK where typ = 12 and opis = 'OSOBA FIZYCZNA'),
   (select kod from M_SLOWNIK where typ = 6 and opis = 'Użytkowanie wieczyste gminne'), 1, 1, 1, 1,
   (select kod from M_SLOWNIK where typ = 21 and opis = 'STAWKA 1%'), (select kod from M_SLOWNIK where typ = 22 and opis = 'VAT 23%'),
   null, 1000.00, 0, 1),
  (91002, 90001, 1, (select min(kod) + 1 from M_OSF), (select kod from M_SLOWNIK where typ = 12 and opis = 'OSOBA FIZYCZNA'),
   (select kod from M_SLOWNIK where typ = 6 and opis = 'TRWAŁY ZARZĄD'), 1, 1, 1, 1,
   (select kod from M_SLOWNIK where typ = 21 and opis = 'STAWKA 3%'), (select kod from M_SLOWNIK where typ = 22 and opis = 'VAT 23%'),
   null, 3000.00, 1, 1),
  (91003, 90001, 1, (select min(kod) + 2 from M_OSF), (select kod from M_SLOWNIK where typ = 12 and opis = 'OSOBA FIZYCZNA'),
   (select kod from M_SLOWNIK where typ = 6 and opis = 'Użytkowanie wieczyste gminne'), 1, 1, 1, 1,
   (select kod from M_SLOWNIK where typ = 21 and opis = 'STAWKA 1%'), (select kod from M_SLOWNIK where typ = 22 and opis = 'VAT 23%'),
   50000.00, 500.00, 0, 1),
  (91004, 90004, 1, (select min(kod) from M_OSF), (select kod from M_SLOWNIK where typ = 12 and opis = 'OSOBA FIZYCZNA'),
   (select kod from M_SLOWNIK where typ = 6 and opis = 'WŁASNOŚĆ'), 1, 1, 0, 0, null, null, null, null, 0, 0);
insert into M_RATY (kod_osoba, kodd, kodp, kwota_brutto, rata_za_rok, rok_oplaty)
select p.osoba, 90001, p.kod, 100, r.rok, r.rok_oplaty
  from M_PODMIOT p, (values (91001, 2027, 2027), (91001, 2028, 2027), (91001, 2029, 2027),
                            (91002, 2030, 2030), (91002, 2031, 2030), (91002, 2032, 2030)) r(kodp, rok, rok_oplaty)
 where p.kod = r.kodp;
)SQL";

class EdytorDzialekTest : public testsupport::AppDatabaseSuite<EdytorDzialekTest> {
public:
    // Each test program has a database of its own.
    static QString databaseName();
    static bool demoData() { return true; }
    static bool usesDMsp() { return true; }
    static void prepareDatabase()
    {
        // A usufruct kind of its own, after permanent management in the
        // holders' order, so that the management fee is written before the
        // question comes.
        sql("insert into M_SLOWNIK (typ, opis) values (6, 'Użytkowanie wieczyste gminne');"
            "insert into M_JE (kod, teryt, nazwa) overriding system value values (9100, '146501', 'Testowo');"
            "insert into M_OBREBY (kod, kje, wyr, numer, nazwa, nd_ark) overriding system value values "
            "(9101, 9100, 'M', '0007', 'Śródmieście', 1), (9102, 9100, 'G', '0008', 'Polna', 0);");
    }

protected:
    void SetUp() override
    {
        AppDatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        KodZmiany = 0;
        FiltrDzialekZamkniety = false;
        ZarejestrujModulOsob();
        ZarejestrujModulOplat();
        QFile ini(QStringLiteral("KXVVelta.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QStringLiteral("[Konfiguracja_Velta]\nRok_oplaty=%1\n").arg(kRok).toUtf8());
        ini.close();
        sqltest::exec(*dm->ADO, QString::fromUtf8(kFixture));
    }
    void TearDown() override
    {
        for (const QPointer<TfmED_dzialka> &f : edytory_)
            delete f.data();
        menu_.reset();
        Uprawnienia = 0;
        KodZmiany = 0;
        AppDatabaseSuite::TearDown();
    }

    QVariant wartosc(const QString &sql) { return sqltest::valueOf(*dm->ADO, sql); }

    // The program connected again as a clerk of its own, with the browsing
    // and changes rights only.
    platform::db::ConnectionParams zalogujUrzednikaZmian(const QString &login, const QString &haslo)
    {
        const platform::db::ConnectionParams urzednik = testsupport::createOperator(
            databaseName(), login, haslo, {QStringLiteral("m_przeglad"), QStringLiteral("m_zmiana")});
        BazaLogin = urzednik.user;
        dm->ADO->close();
        dm->ADO->setParams(urzednik);
        dm->ADO->open();
        return urzednik;
    }
    std::string oplata(int kodp)
    {
        return wartosc(QStringLiteral("select oplata::numeric(14,2)::text || '/' || raty from M_PODMIOT where kod = %1")
                           .arg(kodp))
            .toString()
            .toStdString();
    }
    // The instalment sets of a holder row: "fee year:count" in year order.
    std::string raty(int kodp)
    {
        return wartosc(QStringLiteral("select coalesce(string_agg(r, ' ' order by r), '') from "
                                      "(select rok_oplaty || ':' || count(*) r from M_RATY where kodp = %1 "
                                      "group by rok_oplaty) x")
                           .arg(kodp))
            .toString()
            .toStdString();
    }
    std::string tekst(const QString &sql) { return wartosc(sql).toString().toStdString(); }

    // A shown editor over the parcels of the condition, the filter answered
    // by the condition.
    TfmED_dzialka *otworz(const QString &warunek, bool tylkoOdczyt = false)
    {
        auto *f = new TfmED_dzialka;
        edytory_ << f;
        f->TylkoOdczyt = tylkoOdczyt;
        f->PokazFiltr = [this, warunek](TfmFILTR_dzialka &filtr) {
            ++filtrPokazany;
            filtr.Warunek = anulujFiltr ? QString() : warunek;
            filtr.Sortowanie = QStringLiteral("d.ko, d.n1, d.kod");
            FiltrDzialekZamkniety = true;
            return anulujFiltr ? int(ui::mrCancel) : int(ui::mrOk);
        };
        f->show();
        QApplication::processEvents();
        return f;
    }

    // Saves a new value of parcel 90001 in the editor.
    void zapiszWartosc(TfmED_dzialka *f, const QString &nowa)
    {
        ASSERT_TRUE(f->QD->locate(QStringLiteral("kod"), {90001}));
        f->DBN->btnClick(ui::DBNavigator::Edit);
        f->QD->field(QStringLiteral("wartosc")).setText(nowa);
        f->DBN->btnClick(ui::DBNavigator::Post);
    }

    // A save of a new value, delivered as the program delivers a click (what
    // it throws is shown), while the change the program holds is lost: the
    // one message shown, which tells the clerk that what he saves next is not
    // the change's; the program then holds no change.
    QString zapisWUtraconejZmianie(TfmED_dzialka *f, const QString &nowa, const ScriptedResponder &boxes)
    {
        ui::deliverGuarded([&] {
            zapiszWartosc(f, nowa);
            return true;
        });
        if (boxes.shown().size() != 1u) {
            ADD_FAILURE() << "messages shown: " << boxes.shown().size();
            return {};
        }
        const QString komunikat = boxes.shown()[0].text;
        EXPECT_TRUE(komunikat.contains(QStringLiteral("nie będzie należało do tej zmiany"))) << komunikat.toStdString();
        EXPECT_EQ(KodZmiany, 0);
        return komunikat;
    }

    // A register change started in its form on the first kind and document,
    // and the parcel editor opened from its "Obiekty → Działka" over the
    // precinct 9101, as a window of the form's own.
    TfmED_dzialka *edytorWZmianie(TfmED_ZMIANA *&zmiana)
    {
        ZarejestrujModulDzialek();
        zmiana = new TfmED_ZMIANA;
        zmiana->setAttribute(Qt::WA_DeleteOnClose);
        zmiana->show();
        return edytorWFormularzuZmiany(zmiana);
    }
    // The change of a shown form started on the first kind and document; its number.
    int rozpocznijZmiane(TfmED_ZMIANA *zmiana)
    {
        zmiana->QZ->field(QStringLiteral("rodzaj")).setValue(wartosc("select min(kod) from M_SLOWNIK where typ = 20"));
        zmiana->QZ->field(QStringLiteral("kdok")).setValue(wartosc("select min(kod) from M_DOKUMENT"));
        zmiana->mmSTARTClick();
        const int kz = zmiana->KodZmianyFormularza();
        EXPECT_GE(kz, 2);
        EXPECT_EQ(KodZmiany, kz);
        return kz;
    }
    // The same in a change form already shown (opened from the main menu).
    TfmED_dzialka *edytorWFormularzuZmiany(TfmED_ZMIANA *zmiana)
    {
        rozpocznijZmiane(zmiana);
        EXPECT_TRUE(zmiana->DZIAKI1->isEnabled());

        // The filter the editor shows first, answered when it comes.
        QTimer filtrCzeka;
        testsupport::odpowiadajFiltrowi(filtrCzeka, QStringLiteral("d.ko = 9101"));
        zmiana->DZIAKI1->trigger();
        auto *f = zmiana->findChild<TfmED_dzialka *>();
        if (!f)
            return nullptr;
        for (int i = 0; i < 400 && !f->QD->isActive(); ++i)
            QTest::qWait(5);
        filtrCzeka.stop();
        EXPECT_TRUE(f->QD->isActive());
        EXPECT_TRUE(f->isWindow());
        EXPECT_TRUE(f->isVisible());
        return f;
    }

    // The parcel editor as the clerk opens it: "Obiekty → Działki" of the
    // main menu, its filter answered by the condition.
    TfmED_dzialka *edytorZMenu(const QString &warunek)
    {
        ZarejestrujModulDzialek();
        if (!menu_)
            menu_ = std::make_unique<TfmMenuG>();
        TfmED_dzialka *f = testsupport::edytorDzialekZMenu(*menu_, warunek, edytory_);
        EXPECT_NE(f, nullptr);
        if (f)
            edytory_ << f;
        return f;
    }

    // A save of the parcel's value and general discount as typed in the
    // editor's fields ("" clears a field; null leaves it).
    void zapiszWEdytorze(TfmED_dzialka *f, int kod, const char *wartosc, const char *znizka)
    {
        ASSERT_TRUE(f->QD->locate(QStringLiteral("kod"), {kod}));
        f->DBN->btnClick(ui::DBNavigator::Edit);
        if (wartosc)
            f->QD->field(QStringLiteral("wartosc")).setText(QString::fromUtf8(wartosc));
        if (znizka)
            f->DBEdit10->setText(QString::fromUtf8(znizka)); // "Bonifikata gen."
        f->DBN->btnClick(ui::DBNavigator::Post);
    }

    // The first address of the parcel shown, its list opened by a
    // double-click on the empty grid.
    void dodajPierwszyAdres(TfmED_dzialka *f)
    {
        QTest::mouseDClick(f->DBGrid3->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(f->Adresy->isVisible());
        f->Adresy->QA->insert();
        f->Adresy->QA->field(QStringLiteral("ku")).setValue(wartosc("select min(kod) from M_ULICA"));
        f->Adresy->QA->field(QStringLiteral("nrd")).setValue(QStringLiteral("7"));
        f->Adresy->QA->post();
    }

    int filtrPokazany = 0;
    bool anulujFiltr = false;

private:
    QList<QPointer<TfmED_dzialka>> edytory_;
    std::unique_ptr<TfmMenuG> menu_;
};

} // namespace
