#pragma once
// The lease dialog's tests on the demo register, offscreen: the fixture shared
// by its test programs (each on a database of its own, named by
// DzierzawaTest::databaseName() in the program), with a person holding two
// rows on one parcel, the holder list opened as a clerk opens it, and a
// computed lease typed into the dialog.
#include "app/Globals.h"
#include "fees/holders/fmED_podmiot.h"
#include "fees/holders/FormularzePodmiotu.h"
#include "fees/leases/frmDzierzawa.h"
#include "fees/leases/HistoriaDzierzawy.h"
#include "fees/ModulOplat.h"
#include "persons/documents/fmED_dokument.h"
#include "persons/documents/SzukanieDokumentu.h"
#include "persons/ModulOsob.h"
#include "platform/db/Query.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/WhenModal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

using sqltest::exec;
using sqltest::intOf;
using sqltest::valueOf;
using testsupport::whenModal;
namespace ui = platform::ui;
using Stan = TfrmDzierzawa::Stan;

namespace {

class DzierzawaTest : public testsupport::DemoRegisterSuite<DzierzawaTest> {
public:
    static QString databaseName();

protected:
    void startTest() override
    {
        Uprawnienia = PRAWA_WSZYSTKIE;
        ZarejestrujModulOsob();
        ZarejestrujModulOplat();
    }
    void endTest() override { fees::formularzePodmiotu() = {}; }

    platform::db::Connection &c() { return *dm->ADO; }

    // Two fresh holder rows of one lessee on one parcel, copied from a demo
    // lessee's row with a computed lease on a parcel of at least 500 m2, each
    // with a copy of that lease. Returns {first, second}.
    std::pair<int, int> dwaWierszeOsoby()
    {
        const int wzor = intOf(c(), "select min(h.kod) from M_PODMIOT h join M_SLOWNIK s on s.kod = h.kch"
                                    " join M_DZIALKA d on d.kod = h.obiekt join M_DZIERZAWA l on l.kodp = h.kod"
                                    " where s.opis = 'DZIERŻAWA' and h.kz is null and d.pow >= 0.05"
                                    " and l.wyliczana = 1 and coalesce(h.oplata, 0) = 0");
        int kody[2] = {0, 0};
        for (int &kod : kody) {
            exec(c(), QStringLiteral(
                          "do $$ declare kolumny text; nowy integer; begin\n"
                          " select string_agg(column_name, ',' order by ordinal_position) into kolumny\n"
                          "   from information_schema.columns where table_schema = 'public'\n"
                          "    and table_name = 'm_podmiot' and column_name not in ('kod', 'oplata_dzierzawna');\n"
                          " execute format('insert into M_PODMIOT (%s) select %s from M_PODMIOT where kod = %s"
                          " returning kod', kolumny, kolumny, %1) into nowy;\n"
                          " insert into M_DZIERZAWA (kod_dzialka, kod_osoba, kodp, kod_stawki, kod_stawki_vat,"
                          "   okres_dzierzawy, powierzchnia, oplata, oplata_od, wyliczana, status)\n"
                          " select kod_dzialka, kod_osoba, nowy, kod_stawki, kod_stawki_vat, okres_dzierzawy,"
                          "   powierzchnia, oplata, oplata_od, wyliczana, status from M_DZIERZAWA where kod ="
                          "   (select min(kod) from M_DZIERZAWA where kodp = %1);\n"
                          " update M_PODMIOT set oplata_dzierzawna = (select max(kod) from M_DZIERZAWA where kodp = nowy)"
                          "  where kod = nowy;\n"
                          "end $$")
                          .arg(wzor));
            kod = intOf(c(), "select max(kod) from M_PODMIOT");
        }
        return {kody[0], kody[1]};
    }

    // The leases of a holder row and its link, as text to compare before and after.
    QString stanWiersza(int kodp)
    {
        return valueOf(c(), QStringLiteral("select coalesce(h.oplata_dzierzawna::text, '-') || ':' ||"
                                           " coalesce(string_agg(md5(l::text), ',' order by l.kod), '')"
                                           " from M_PODMIOT h left join M_DZIERZAWA l on l.kodp = h.kod"
                                           " where h.kod = %1 group by h.oplata_dzierzawna").arg(kodp))
            .toString();
    }

    // The holder list of the row's parcel with the row current, as a clerk opens it.
    std::unique_ptr<TfmED_podmiot> lista(int kodp, bool tylkoOdczyt = false)
    {
        auto fm = std::make_unique<TfmED_podmiot>();
        fm->Obiekt = intOf(c(), QStringLiteral("select obiekt from M_PODMIOT where kod = %1").arg(kodp));
        fm->TylkoOdczyt = tylkoOdczyt;
        fm->QP->setParam(QStringLiteral("kz"), KodZmiany);
        fm->show();
        EXPECT_TRUE(fm->QP->locate(QStringLiteral("kod"), {kodp}));
        return fm;
    }

    // Opens the lease dialog from the list and runs the step in it.
    void wDialogu(TfmED_podmiot &fm, std::function<void(TfrmDzierzawa *)> krok)
    {
        bool byl = false;
        whenModal<TfrmDzierzawa>([&](TfrmDzierzawa *d) {
            byl = true;
            krok(d);
            if (d->isVisible())
                d->btnOKClick();
        });
        fm.btnCzynszeDzierzawneClick();
        EXPECT_TRUE(byl) << "the lease dialog opened";
    }

    static void wybierz(QComboBox *cb, const QString &tekst)
    {
        const int i = cb->findText(tekst);
        ASSERT_GE(i, 0) << tekst.toStdString();
        cb->setCurrentIndex(i);
        emit cb->activated(i);
    }

    // A computed lease of 12 months on 100 m2 in STREFA II, trade, 2024.
    static void wpiszWyliczana(TfrmDzierzawa *d, const QString &powierzchnia = QStringLiteral("100"))
    {
        wybierz(d->cbxRokStawki, QStringLiteral("2024"));
        wybierz(d->lookupcbStrefa, QStringLiteral("STREFA II"));
        wybierz(d->lookupcbRodzajDzialalnosci, QStringLiteral("HANDEL"));
        d->DBEdit1->setText(powierzchnia);
        d->DBEdit2->setText(QStringLiteral("12"));
        const int vat = d->lookupcbStawkaVAT->findData(
            intOf(*dmRolvana->ADO, "select kod from M_SLOWNIK where typ = 22 and opis = 'VAT 23%'"));
        d->lookupcbStawkaVAT->setCurrentIndex(vat);
        emit d->lookupcbStawkaVAT->activated(vat);
    }
};

} // namespace
