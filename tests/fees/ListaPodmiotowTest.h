#pragma once
// The holder list's tests on the demo register, offscreen: the fixture shared
// by its test programs (each on a database of its own, named by
// ListaPodmiotowTest::databaseName() in the program), with the list of one
// parcel shown as its owner shows it and the demo's rows the tests start from.
#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "fees/holders/fmED_podmiot.h"
#include "fees/holders/FormularzePodmiotu.h"
#include "fees/rules/OplataZapisywana.h"
#include "platform/db/Query.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

using platform::db::DatasetState;
using platform::db::Decimal;
using sqltest::exec;
using sqltest::intOf;
using sqltest::valueOf;
namespace ui = platform::ui;

namespace {

class ListaPodmiotowTest : public testsupport::DemoRegisterSuite<ListaPodmiotowTest> {
public:
    static QString databaseName();

protected:
    void startTest() override
    {
        EdycjaDanychEGB = false;
        edytoryOsob() = {};
        fees::formularzePodmiotu() = {};
    }
    void endTest() override
    {
        KodZmiany = 0;
        EdycjaDanychEGB = false;
        edytoryOsob() = {};
        fees::formularzePodmiotu() = {};
    }

    platform::db::Connection &c() { return *dm->ADO; }

    // The list of one parcel, shown as its owner shows it.
    std::unique_ptr<TfmED_podmiot> lista(int dzialka, bool tylkoOdczyt = false)
    {
        auto fm = std::make_unique<TfmED_podmiot>();
        fm->Obiekt = dzialka;
        fm->TylkoOdczyt = tylkoOdczyt;
        fm->WartoscDomyslna = wartoscDzialki(dzialka);
        fm->QP->setParam(QStringLiteral("kz"), KodZmiany);
        fm->show();
        return fm;
    }

    Decimal wartoscDzialki(int dzialka)
    {
        return Decimal::fromString(
                   valueOf(c(), QStringLiteral("select wartosc from M_DZIALKA where kod = %1").arg(dzialka))
                       .toString())
            .value_or(Decimal());
    }

    // The demo's open register change (not the change of its open update run).
    int otwartaZmiana()
    {
        return intOf(c(), "select kod from M_ZMIANA where stan = 1 and kod not in (select kod from IMPORT)");
    }
    int slownik(int typ, const QString &opis)
    {
        return intOf(c(), QStringLiteral("select kod from M_SLOWNIK where typ = %1 and opis = '%2'")
                              .arg(typ)
                              .arg(opis));
    }
    // A current parcel with a value and a land-register usufruct holder
    // paying a computed fee.
    int dzialkaUW()
    {
        return intOf(c(), "select min(p.obiekt) from M_PODMIOT p join M_DZIALKA d on d.kod = p.obiekt"
                          " where p.kz is null and p.oplaty = 1 and p.wyliczana = 1 and p.wartosc is null"
                          " and p.obiektSIT is not null and d.wartosc > 0 and d.kz is null"
                          " and d.znizka_generalna is null and p.ul = 1 and p.um = 1 and p.raty = 0"
                          " and p.oplata_dzierzawna is null and not exists (select 1 from M_RATY r where r.kodp = p.kod)");
    }
    static bool locate(TfmED_podmiot &fm, int kod)
    {
        return fm.QP->locate(QStringLiteral("kod"), {kod});
    }
};

} // namespace
