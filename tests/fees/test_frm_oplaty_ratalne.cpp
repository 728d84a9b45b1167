// The instalment dialog, the fee-year picker and the gross lease rent of a
// holder row on a real database: each answer of the question reaches the
// caller, instalments are proposed, stored, edited and deleted.
#include "app/Globals.h"
#include "fees/instalments/frmOplatyRatalne.h"
#include "fees/instalments/SelectYearDlg.h"
#include "fees/leases/DzierzawyPodmiotu.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/fees/DecimalText.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/WhenModal.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <memory>

#include <gtest/gtest.h>

using platform::db::Decimal;
using platform::ui::ScriptedResponder;
using sqltest::intOf;
using sqltest::valueOf;
using testsupport::d;
namespace ui = platform::ui;

namespace {

using testsupport::whenModal;

// Fixture for the instalment tests on database t_fees_raty, which prepares three holder rows, 901
// to 903, with fixed keys.
class RatyTest : public testsupport::AppDatabaseSuite<RatyTest> {
public:
    static QString databaseName() { return QStringLiteral("t_fees_raty"); }
    static void prepareDatabase()
    {
        // Holder rows need no parcel or person rows of their own here.
        sql("insert into M_PODMIOT (kod, obiekt, osoba, oplaty) overriding system value values "
            "  (901, 11, 21, 1), (902, 12, 22, 1), (903, 13, 23, 1);");
    }

protected:
    // Helpers that read one integer or one text value through the application's connection.
    int scalar(const QString &text) { return intOf(*dm->ADO, text); }
    QString text(const QString &query) { return valueOf(*dm->ADO, query).toString(); }
    // One holder's instalments as a single string of year:gross:fee year:computed flag entries,
    // ordered by instalment year, so a whole set is checked in one comparison.
    QString raty(int kodp)
    {
        return text(QString("select string_agg(concat_ws(':', rata_za_rok, kwota_brutto, rok_oplaty, wyliczana), ' ' "
                            "order by rata_za_rok) from M_RATY where kodp = %1")
                        .arg(kodp));
    }
    // The three amount edits as the clerk sees them, in comma-decimal form.
    static QStringList kwoty(TfrmOplatyRatalne *dlg)
    {
        return {dlg->edtRata[0]->text(), dlg->edtRata[1]->text(), dlg->edtRata[2]->text()};
    }
};

// ---- The question of four answers -------------------------------------------

TEST_F(RatyTest, EachAnswerOfTheQuestionGivesTheCallerItsResult)
{
    // One row per button. The pointer to member lets one loop click each button on the modal
    // dialog.
    struct Case {
        const char *name;
        QPushButton *TfrmOplatyRatalne::*button;
        int result;
        bool niePytaj;
        QStringList rates; // amounts the caller reads after the clerk typed 210 over the first
    };
    // Only "Tak" hands back the typed 210 in Rata1; the other answers leave the proposed 200.
    // NiePytaj is set only by "Tak wszystko" and "Anuluj".
    const Case cases[] = {
        {"Tak", &TfrmOplatyRatalne::btnOK, ui::mrYes, false, {"210.00", "250.00", "300.00"}},
        {"Tak wszystko", &TfrmOplatyRatalne::btnYesToAll, ui::mrYesToAll, true, {"200.00", "250.00", "300.00"}},
        {"Nie przeliczaj", &TfrmOplatyRatalne::btnNo, ui::mrNo, false, {"200.00", "250.00", "300.00"}},
        {"Anuluj", &TfrmOplatyRatalne::btnAnuluj, ui::mrCancel, true, {"200.00", "250.00", "300.00"}},
    };
    for (const Case &c : cases) {
        // A fresh dialog per case, so neither NiePytaj nor the rates carry over from the case
        // before.
        auto dlg = std::make_unique<TfrmOplatyRatalne>();
        dlg->RokOplaty = 2025;
        dlg->Pytanie = "Czy rozłożyć?";
        dlg->SetTytul("Aktualizacja opłat");
        // The new gross fee comes first and the old one second. With 300 over 100 the proposal
        // shown is 200, 250 and 300.
        dlg->CalcRaty(d("300"), d("100"));
        EXPECT_EQ(dlg->NowaOplataBrutto, "300,00") << c.name;
        EXPECT_EQ(dlg->StaraOplataBrutto, "100,00") << c.name;
        QStringList shown;
        bool twoButtonsHidden = false;
        whenModal<TfrmOplatyRatalne>([&](TfrmOplatyRatalne *okno) {
            shown = kwoty(okno);
            // With a question set, both extra answer buttons must be visible.
            twoButtonsHidden = !okno->btnYesToAll->isVisible() || !okno->btnNo->isVisible();
            okno->ckbRatyWyliczane->click(); // typed amounts
            okno->edtRata[0]->setText("210");
            (okno->*c.button)->click();
        });
        EXPECT_EQ(dlg->exec(), c.result) << c.name;
        EXPECT_EQ(shown, (QStringList{"200,00", "250,00", "300,00"})) << c.name;
        EXPECT_FALSE(twoButtonsHidden) << c.name;
        EXPECT_EQ(dlg->NiePytaj, c.niePytaj) << c.name;
        EXPECT_EQ((QStringList{dlg->Rata1.toString(2), dlg->Rata2.toString(2), dlg->Rata3.toString(2)}), c.rates)
            << c.name;
        EXPECT_EQ(dlg->windowTitle(), "Aktualizacja opłat") << c.name;
    }
    EXPECT_EQ(scalar("select count(*) from M_RATY"), 0) << "the question stores nothing";
}

TEST_F(RatyTest, YesWithAnEmptyAmountKeepsTheDialogOpen)
{
    // A new question for holder 901, parcel 11, person 21. With the first argument false nothing
    // stored is loaded, and the cancel button reads "Nie".
    std::unique_ptr<TfrmOplatyRatalne> dlg(TfrmOplatyRatalne::CreateRaty(false, nullptr, 2025, 901, 11, 21));
    dlg->RatyWyliczane = false;
    dlg->CalcRaty(d("300"), d("100"));
    EXPECT_EQ(dlg->btnAnuluj->text(), "Nie");
    ScriptedResponder boxes;
    int stillOpen = -1;
    whenModal<TfrmOplatyRatalne>([&](TfrmOplatyRatalne *okno) {
        EXPECT_TRUE(okno->grpRaty->isEnabled()) << "typed instalments are editable";
        // Clearing the second amount and pressing OK must show the empty-field message and keep
        // the dialog open. The test then cancels to end exec.
        okno->edtRata[1]->clear();
        okno->btnOK->click();
        stillOpen = okno->isVisible();
        okno->btnAnuluj->click();
    });
    EXPECT_EQ(dlg->exec(), ui::mrCancel);
    EXPECT_EQ(stillOpen, 1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Pole rat nie może być puste!");
    EXPECT_EQ(boxes.shown()[0].caption, "Raty");
}

// ---- Proposed, stored, edited, deleted ----------------------------------------

TEST_F(RatyTest, InstalmentsOfAFeeThatMoreThanDoublesAreStoredEditedAndDeleted)
{
    // The holder list's question: proposed, and stored after "Tak".
    {
        // Old 100 and new 300.01: the fee more than doubles, and the proposal is 200, 250.01 and
        // 300.01 over fee year 2025, stored with the computed flag 1.
        std::unique_ptr<TfrmOplatyRatalne> dlg(TfrmOplatyRatalne::CreateRaty(false, nullptr, 2025, 902, 12, 22));
        dlg->RatyWyliczane = true;
        dlg->CalcRaty(d("300.01"), d("100"));
        whenModal<TfrmOplatyRatalne>([](TfrmOplatyRatalne *okno) { okno->btnOK->click(); });
        ASSERT_EQ(dlg->exec(), ui::mrYes);
        ASSERT_TRUE(dlg->SaveRaty());
        // Three instalments from fee year 2025 end in 2027.
        EXPECT_EQ(dlg->GetMaxRataZaRok(), 2027);
    }
    EXPECT_EQ(raty(902), "2025:200.0000:2025:1 2026:250.0100:2025:1 2027:300.0100:2025:1");
    const QString klucze = text("select string_agg(kod::text, ',' order by rata_za_rok) from M_RATY where kodp = 902");

    // The stored set edited: the same three rows, by their keys.
    {
        // With true, the stored set of holder 902 is loaded, so LiczbaRat counts the three rows
        // saved above.
        std::unique_ptr<TfrmOplatyRatalne> dlg(TfrmOplatyRatalne::CreateRaty(true, nullptr, 2025, 902, 12, 22));
        dlg->SetTytul("Raty - NOWAK JAN");
        EXPECT_EQ(dlg->LiczbaRat, 3);
        whenModal<TfrmOplatyRatalne>([](TfrmOplatyRatalne *okno) {
            EXPECT_EQ(kwoty(okno), (QStringList{"200,00", "250,01", "300,01"}));
            EXPECT_FALSE(okno->grpRaty->isEnabled()) << "computed instalments are shown locked";
            EXPECT_FALSE(okno->pnlPytanie->isVisible());
            EXPECT_EQ(okno->btnOK->text(), "OK");
            // The click clears the computed flag, which unlocks the amounts for typing.
            okno->ckbRatyWyliczane->click();
            okno->edtRata[1]->setText("260,5");
            okno->btnOK->click();
        });
        EXPECT_EQ(dlg->exec(), ui::mrYes);
    }
    // OK in this mode stores at once: the typed 260,5 and computed flag 0 on every row, and the
    // keys stay the same, so the rows were updated rather than reinserted.
    EXPECT_EQ(raty(902), "2025:200.0000:2025:0 2026:260.5000:2025:0 2027:300.0100:2025:0");
    EXPECT_EQ(text("select string_agg(kod::text, ',' order by rata_za_rok) from M_RATY where kodp = 902"), klucze);

    // A set with fewer rows gets the missing ones.
    sql("delete from M_RATY where kodp = 902 and rata_za_rok = 2027");
    {
        // With only two rows left, the third edit still gets year 2027 and OK inserts it.
        std::unique_ptr<TfrmOplatyRatalne> dlg(TfrmOplatyRatalne::CreateRaty(true, nullptr, 2025, 902, 12, 22));
        whenModal<TfrmOplatyRatalne>([](TfrmOplatyRatalne *okno) {
            EXPECT_EQ(okno->sedtRok[2]->value(), 2027);
            okno->edtRata[2]->setText("301");
            okno->btnOK->click();
        });
        EXPECT_EQ(dlg->exec(), ui::mrYes);
    }
    EXPECT_EQ(raty(902), "2025:200.0000:2025:0 2026:260.5000:2025:0 2027:301.0000:2025:0");

    // Deleted from the fee year on, later sets included; other holders kept.
    sql("insert into M_RATY (kod_osoba, kodd, kodp, kwota_brutto, rata_za_rok, rok_oplaty) values "
        "  (22, 12, 902, 1, 2030, 2030), (22, 12, 902, 1, 2020, 2020), (23, 13, 903, 5, 2025, 2025)");
    // Rows of holder 902 with a fee year of 2025 or later go, the 2030 set included; the 2020 row
    // and holder 903 stay.
    EXPECT_TRUE(TfrmOplatyRatalne::DeleteRaty(22, 12, 902, 2025));
    EXPECT_EQ(raty(902), "2020:1.0000:2020:1");
    EXPECT_EQ(scalar("select count(*) from M_RATY where kodp = 903"), 1);
}

// One dialog object is reused for two holders: each pass must set its own keys and question and
// insert its own rows.
TEST_F(RatyTest, OneQuestionReusedForSeveralHolderRowsStoresEachRowsOwnInstalments)
{
    // The parcel editor asks every holder of one post with the same dialog.
    TfrmOplatyRatalne dlg;
    const struct {
        int osoba, dzialka, kodp;
        const char *pytanie;
    } wiersze[] = {{21, 11, 901, "Pierwszy?"}, {23, 13, 903, "Drugi?"}};
    for (const auto &w : wiersze) {
        dlg.KodOsoby = w.osoba;
        dlg.KodDzialki = w.dzialka;
        dlg.KodPodmiotu = w.kodp;
        dlg.RokOplaty = 2025;
        dlg.Pytanie = w.pytanie;
        dlg.CalcRaty(d("300.01"), d("100"));
        QString pytanie;
        whenModal<TfrmOplatyRatalne>([&](TfrmOplatyRatalne *okno) {
            pytanie = okno->lblPytanie->text();
            okno->btnOK->click();
        });
        // Old 100 and new 300.01 give each holder the same three amounts, stored under that
        // holder's key.
        ASSERT_EQ(dlg.exec(), ui::mrYes);
        EXPECT_EQ(pytanie, w.pytanie) << "each showing asks about its own holder";
        ASSERT_TRUE(dlg.SaveRaty());
    }
    EXPECT_EQ(raty(901), "2025:200.0000:2025:1 2026:250.0100:2025:1 2027:300.0100:2025:1");
    EXPECT_EQ(raty(903), "2025:200.0000:2025:1 2026:250.0100:2025:1 2027:300.0100:2025:1")
        << "the second holder's rows are new ones, not the first holder's updated";
    sql("delete from M_RATY where kodp in (901, 903)");
}

// Four stored instalments are more than the three edits show: the dialog warns with the count and
// locks OK and the amounts.
TEST_F(RatyTest, MoreThanThreeStoredInstalmentsAreShownReadOnly)
{
    sql("insert into M_RATY (kod_osoba, kodd, kodp, kwota_brutto, rata_za_rok, rok_oplaty) "
        "select 21, 11, 901, 10, y, 2040 from generate_series(2040, 2043) y");
    std::unique_ptr<TfrmOplatyRatalne> dlg(TfrmOplatyRatalne::CreateRaty(true, nullptr, 2040, 901, 11, 21));
    dlg->SetTytul("Raty - KOWALSKI JAN");
    ScriptedResponder boxes;
    whenModal<TfrmOplatyRatalne>([](TfrmOplatyRatalne *okno) {
        EXPECT_FALSE(okno->btnOK->isEnabled());
        EXPECT_FALSE(okno->grpRaty->isEnabled());
        okno->btnAnuluj->click();
    });
    EXPECT_EQ(dlg->exec(), ui::mrCancel);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Niewłaściwa ilość rat dla osoby KOWALSKI JAN.\r\nIlość rat 4.");
    sql("delete from M_RATY where kodp = 901");
}

// ---- Fee-year picker ----------------------------------------------------------

TEST_F(RatyTest, FeeYearPickerAsksOnlyBetweenSeveralYears)
{
    // With no rows the picker ignores the incoming year and returns the current calendar year
    // without asking.
    sql("delete from M_RATY where kodp = 903");
    QString rok = "2031";
    EXPECT_TRUE(WybierzRokOplaty("Wybierz rok", "Wybierz rok naliczenia pierwszej raty:", rok, 903, 13, 23));
    EXPECT_EQ(rok, QString::number(QDate::currentDate().year())) << "no instalments: the current year";

    sql("insert into M_RATY (kod_osoba, kodd, kodp, kwota_brutto, rata_za_rok, rok_oplaty) values "
        "  (23, 13, 903, 5, 2026, 2026)");
    rok = "2031";
    EXPECT_TRUE(WybierzRokOplaty("Wybierz rok", "Wybierz rok naliczenia pierwszej raty:", rok, 903, 13, 23));
    EXPECT_EQ(rok, "2026") << "one fee year is taken without asking";

    sql("insert into M_RATY (kod_osoba, kodd, kodp, kwota_brutto, rata_za_rok, rok_oplaty) values "
        "  (23, 13, 903, 5, 2029, 2029)");
    QStringList items;
    QString selected;
    // With two fee years the list shows both, preselects the incoming 2029, and the clerk picks
    // the first row, 2026.
    whenModal<TSelectYearDlg>([&](TSelectYearDlg *dlg) {
        for (int i = 0; i < dlg->ListBox1->count(); ++i)
            items << dlg->ListBox1->item(i)->text();
        selected = dlg->ListBox1->currentItem()->text();
        dlg->ListBox1->setCurrentRow(0);
        dlg->btnOK->click();
    });
    rok = "2029";
    EXPECT_TRUE(WybierzRokOplaty("Wybierz rok", "Wybierz rok naliczenia pierwszej raty:", rok, 903, 13, 23));
    EXPECT_EQ(items, (QStringList{"2026", "2029"}));
    EXPECT_EQ(selected, "2029");
    EXPECT_EQ(rok, "2026");

    // Cancel makes the picker return false and leaves the year as it was.
    whenModal<TSelectYearDlg>([](TSelectYearDlg *dlg) { dlg->btnCancel->click(); });
    EXPECT_FALSE(WybierzRokOplaty("Wybierz rok", "", rok, 903, 13, 23));
    EXPECT_EQ(rok, "2026");
    sql("delete from M_RATY where kodp = 903");
}

// ---- Gross lease rent of a holder row ------------------------------------------

TEST_F(RatyTest, GrossLeaseRentSumsTheHolderRowsLeasesAndTheRatesPeriodWins)
{
    Decimal vat = d("9");
    // With no lease rows both the result and the VAT output are zero; the 9 passed in is
    // overwritten.
    EXPECT_EQ(fees::OplataDzierzawnaBrutto(2013, 901, vat), Decimal()) << "no lease rows";
    EXPECT_EQ(vat, Decimal());

    // A 23 % VAT rate and a rate row that counts months, with two leases for holder 901. One is a
    // 1200 lease over 12 from July 2013 with that rate and VAT; the other is 30 over ten days from
    // 30 December without either.
    sql("insert into M_SLOWNIK (kod, typ, opis, procent) overriding system value values "
        "  (7001, 22, 'VAT 23', '23'), (7002, 29, 'STREFA A', null), (7003, 30, 'HANDEL', null), "
        "  (7004, 31, 'M2', null);"
        // The rate counts months; the lease row's own kind (days) gives way.
        "insert into M_StawkiCD (kod, kod_strefy, kod_przedmiotu, rok, wartosc, rodzaj_okresu, kod_jednostki) "
        "  overriding system value values (8001, 7002, 7003, 2013, 1, 2, 7004);"
        "insert into M_DZIERZAWA (kod_dzialka, kod_osoba, kodp, kod_stawki, kod_stawki_vat, okres_dzierzawy, "
        "  rodzaj_okresu, oplata, oplata_od) values "
        "  (11, 21, 901, 8001, 7001, 12, 1, 1200, '2013-07-01 10:30'),"
        "  (11, 21, 901, null, null, 10, 1, 30, '2013-12-30');");
    vat = Decimal();
    // 604.94 + 23 % of it, and two of the ten days (3.00 a day) in 2013.
    EXPECT_EQ(fees::OplataDzierzawnaBrutto(2013, 901, vat).toString(4), "750.0762");
    // The VAT is 23 % of the 604.94 net of the first lease only, since the second lease has no VAT
    // rate.
    EXPECT_EQ(vat.toString(4), "139.1362");
    // 2014 gets the rest: 1476 gross less 744.0762 gives 731.9238, plus eight days at 3.00, which
    // is 755.9238.
    EXPECT_EQ(fees::OplataDzierzawnaBrutto(2014, 901, vat).toString(4), "755.9238");
    sql("delete from M_DZIERZAWA where kodp = 901");
}

} // namespace
