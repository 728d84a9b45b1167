// The lease dialog reached from the holder list on the demo register,
// offscreen: a person holding two rows on one parcel, adding a computed lease
// with its document, deleting leases, the usufruct and read-only refusals,
// bad input and a row changed by another clerk.
#include "app/Globals.h"
#include "fees/holders/fmED_podmiot.h"
#include "fees/holders/FormularzePodmiotu.h"
#include "fees/leases/DokumentyDzierzawy.h"
#include "fees/leases/frmDzierzawa.h"
#include "fees/leases/HistoriaDzierzawy.h"
#include "fees/ModulOplat.h"
#include "fees/statements/fmOpcjeM_wieczysci.h"
#include "persons/documents/fmED_dokument.h"
#include "persons/documents/SzukanieDokumentu.h"
#include "persons/ModulOsob.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/WhenModal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTest>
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
    static QString databaseName() { return QStringLiteral("rv_fees_dzierzawa"); }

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

TEST_F(DzierzawaTest, aComputedLeaseIsAddedWithItsDocumentAndTouchesOnlyItsHolderRow)
{
    const auto [a, b] = dwaWierszeOsoby();
    const QString drugiPrzed = stanWiersza(b);
    const int stara = intOf(c(), QStringLiteral("select oplata_dzierzawna from M_PODMIOT where kod = %1").arg(a));
    auto fm = lista(a);
    ui::ScriptedResponder odpowiedzi;
    int nowa = 0;
    int dokumentDla = -1;
    wDialogu(*fm, [&](TfrmDzierzawa *d) {
        ASSERT_EQ(d->qrDzierzawy->recordCount(), 1) << "only the leases of the row the list shows";
        EXPECT_EQ(d->qrDzierzawy->value("kod").toInt(), stara);
        d->btnDodajClick();
        ASSERT_EQ(d->stan(), Stan::Wstawianie);
        EXPECT_EQ(d->dtpOplataOd->date(), QDate(QDate::currentDate().year(), 1, 1));
        wpiszWyliczana(d);
        // STREFA II trade 2024: 2.10 x 1.06 = 2.23 a month per m2.
        EXPECT_EQ(d->DBEdit7->text(), QStringLiteral("2676,00"));
        EXPECT_EQ(d->edtKwotaVAT->text(), QStringLiteral("615,48"));
        EXPECT_EQ(d->edtOplataBrutto->text(), QStringLiteral("3291,48"));
        // The clerk enters the lease's document.
        whenModal<TfmED_dokument>([&](TfmED_dokument *e) {
            dokumentDla = e->Obiekt;
            EXPECT_EQ(e->RodzajObiektu, 100);
            EXPECT_EQ(e->windowTitle(), QStringLiteral("Wprowadzanie dokumentu dotyczacego czynszu dzierżawnego"));
            e->QDOK->field(QStringLiteral("rodzaj")).setValue(intOf(c(), "select min(kod) from M_SLOWNIK where typ = 15"));
            e->QDOK->field(QStringLiteral("sygnatura")).setValue(QStringLiteral("GN.6845.99.2026"));
            e->Zapisz();
            e->accept();
        });
        ASSERT_TRUE(d->btnZapiszClick());
        nowa = d->qrDzierzawy->value("kod").toInt();
        EXPECT_EQ(d->stan(), Stan::Przegladanie);
        EXPECT_EQ(d->qrDzierzawy->recordCount(), 2);
        EXPECT_EQ(d->edtObecnyRok->text(), QString::number(QDate::currentDate().year()));
        EXPECT_EQ(d->edtKwotaBruttoRok->text(), QStringLiteral("3291,48")) << "a lease of one calendar year";
        EXPECT_TRUE(d->Label27->text().endsWith(QStringLiteral("%1-12-31").arg(QDate::currentDate().year())));
    });
    for (const auto &m : odpowiedzi.shown())
        ADD_FAILURE() << m.text.toStdString();
    EXPECT_EQ(dokumentDla, nowa) << "the document editor links to the new row";
    EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from M_DOKUMENT_OBIEKT o join M_DOKUMENT d on d.kod = o.kdok"
                                        " where o.obiekt_rodzaj = 100 and o.obiekt = %1 and d.sygnatura = 'GN.6845.99.2026'")
                             .arg(nowa)),
              1);
    EXPECT_GT(DzierzawaKodDokumentu, 0);
    EXPECT_GT(nowa, stara);
    const QString wiersz = QStringLiteral(" from M_DZIERZAWA where kod = %1").arg(nowa);
    EXPECT_EQ(intOf(c(), "select kodp" + wiersz), a);
    EXPECT_EQ(valueOf(c(), "select oplata::text" + wiersz).toString(), QStringLiteral("2676.0000"));
    EXPECT_EQ(intOf(c(), "select wyliczana" + wiersz), 1);
    EXPECT_EQ(intOf(c(), "select status" + wiersz), 0);
    EXPECT_TRUE(valueOf(c(), "select uwagi" + wiersz).isNull()) << "empty remarks save as null";
    EXPECT_EQ(intOf(c(), QStringLiteral("select oplata_dzierzawna from M_PODMIOT where kod = %1").arg(a)), nowa);
    EXPECT_EQ(stanWiersza(b), drugiPrzed) << "the person's other holder row keeps its lease and link";
    EXPECT_EQ(fm->QP->value("kod").toInt(), a) << "the list reread and found the row again";
}

TEST_F(DzierzawaTest, deletingKeepsHistoryAndTheLastDeletionClearsTheLink)
{
    const auto [a, b] = dwaWierszeOsoby();
    const QString drugiPrzed = stanWiersza(b);
    // A second lease of the first row, so that a deletion leaves one.
    exec(c(), QStringLiteral("insert into M_DZIERZAWA (kod_dzialka, kod_osoba, kodp, okres_dzierzawy, rodzaj_okresu,"
                             " oplata, oplata_od, wyliczana) select kod_dzialka, kod_osoba, kodp, 2, 3, 1000,"
                             " '2025-01-01', 0 from M_DZIERZAWA where kodp = %1").arg(a));
    const int druga = intOf(c(), QStringLiteral("select max(kod) from M_DZIERZAWA where kodp = %1").arg(a));
    auto fm = lista(a);
    ui::ScriptedResponder odpowiedzi({ui::mrYes, ui::mrYes});
    wDialogu(*fm, [&](TfrmDzierzawa *d) {
        ASSERT_EQ(d->qrDzierzawy->recordCount(), 2);
        ASSERT_TRUE(d->qrDzierzawy->locate("kod", {druga}));
        EXPECT_FALSE(d->DBCheckBox1->isChecked()) << "a typed row";
        EXPECT_EQ(d->DBEdit3->text(), QStringLiteral("1000,00"));
        d->btnUsunClick();
        EXPECT_EQ(d->qrDzierzawy->recordCount(), 1);
        EXPECT_EQ(intOf(c(), QStringLiteral("select oplata_dzierzawna from M_PODMIOT where kod = %1").arg(a)),
                  d->qrDzierzawy->value("kod").toInt());
        d->btnUsunClick();
        EXPECT_TRUE(d->qrDzierzawy->isEmpty());
        EXPECT_FALSE(d->btnUsun->isEnabled());
    });
    ASSERT_EQ(odpowiedzi.shown().size(), 2u);
    EXPECT_EQ(odpowiedzi.shown()[0].text, QStringLiteral("Czy usunąć wybraną opłatę?"));
    EXPECT_EQ(odpowiedzi.shown()[0].caption, QStringLiteral("Usuwanie opłaty"));
    EXPECT_TRUE(valueOf(c(), QStringLiteral("select oplata_dzierzawna from M_PODMIOT where kod = %1").arg(a)).isNull());
    EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from A_DZIERZAWA where kodp = %1 and rodzaj_operacji = 'D'"
                                        " and kz is null").arg(a)), 2);
    EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from A_DZIERZAWA where kod_dzierzawy = %1"
                                        " and oplata = 1000").arg(druga)), 1);
    EXPECT_EQ(stanWiersza(b), drugiPrzed);
}

// Leases of other rates, moved through back and forth: each shows its own
// rate, and the move lays out nothing (the page is not redrawn whole).
TEST_F(DzierzawaTest, eachLeaseShowsItsOwnRateAndAMoveLaysOutNothing)
{
    const auto [a, b] = dwaWierszeOsoby();
    const int pierwsza = intOf(c(), QStringLiteral("select oplata_dzierzawna from M_PODMIOT where kod = %1").arg(a));
    // A second computed lease under a rate of another zone and year, and a
    // third under the first one's zone with another year.
    for (const char *warunek : {"st.kod_strefy <> s0.kod_strefy and st.rok <> s0.rok",
                                "st.kod_strefy = s0.kod_strefy and st.kod_przedmiotu = s0.kod_przedmiotu"
                                " and st.rok <> s0.rok"})
        exec(c(), QStringLiteral("insert into M_DZIERZAWA (kod_dzialka, kod_osoba, kodp, kod_stawki, okres_dzierzawy,"
                                 " powierzchnia, oplata, oplata_od, wyliczana, status)"
                                 " select l.kod_dzialka, l.kod_osoba, l.kodp, (select min(st.kod) from M_StawkiCD st"
                                 " where %2), 12, 10, 100, '2025-01-01', 1, 0 from M_DZIERZAWA l"
                                 " join M_StawkiCD s0 on s0.kod = l.kod_stawki where l.kod = %1")
                      .arg(pierwsza)
                      .arg(QLatin1String(warunek)));
    const auto stawka = [&](int kod) {
        return valueOf(c(), QStringLiteral("select sl.opis || '|' || st.rok || '|' || replace(to_char(st.wartosc,"
                                           " 'FM9999990.00'), '.', ',') from M_DZIERZAWA l join M_StawkiCD st"
                                           " on st.kod = l.kod_stawki join M_SLOWNIK sl on sl.kod = st.kod_strefy"
                                           " where l.kod = %1").arg(kod))
            .toString();
    };
    auto fm = lista(a);
    ui::ScriptedResponder odpowiedzi;
    wDialogu(*fm, [&](TfrmDzierzawa *d) {
        ASSERT_EQ(d->qrDzierzawy->recordCount(), 3);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        struct Uklady : QObject {
            int razy = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                razy += e->type() == QEvent::LayoutRequest;
                return false;
            }
        } uklady;
        d->pgcCzynsze->installEventFilter(&uklady);
        for (int wiersz : {3, 1, 2, 3, 1}) {
            d->qrDzierzawy->setRecNo(wiersz);
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            const int kod = d->qrDzierzawy->value("kod").toInt();
            EXPECT_EQ((d->lookupcbStrefa->currentText() + u'|' + d->cbxRokStawki->currentText() + u'|'
                       + d->edtStawka->text()).toStdString(),
                      stawka(kod).toStdString())
                << "lease " << kod;
            EXPECT_FALSE(d->edtTotal->text().isEmpty());
        }
        EXPECT_EQ(uklady.razy, 0);
    });
    for (const auto &m : odpowiedzi.shown())
        ADD_FAILURE() << m.text.toStdString();
}

// Every list of the dialog shows its longest entry whole: the lease's zone
// "STREFA II" does not read "STREFA I" under the arrow beside "STREFA I -
// CENTRUM", and the year beside it is no wider than its years need.
TEST_F(DzierzawaTest, everyListShowsItsLongestEntryWhole)
{
    const auto [a, b] = dwaWierszeOsoby();
    auto fm = lista(a);
    wDialogu(*fm, [&](TfrmDzierzawa *d) {
        QCoreApplication::processEvents();
        ASSERT_GE(d->lookupcbStrefa->findText(QStringLiteral("STREFA I - CENTRUM")), 0);
        wybierz(d->lookupcbStrefa, QStringLiteral("STREFA II"));
        int listy = 0;
        for (QComboBox *cb : d->tsCzynsze->findChildren<QComboBox *>()) {
            int najdluzszy = 0;
            for (int i = 0; i < cb->count(); ++i)
                najdluzszy = std::max(najdluzszy, cb->fontMetrics().horizontalAdvance(cb->itemText(i)));
            QStyleOptionComboBox opcje;
            opcje.initFrom(cb);
            const QRect pole = cb->style()->subControlRect(QStyle::CC_ComboBox, &opcje, QStyle::SC_ComboBoxEditField, cb);
            EXPECT_GE(pole.width(), najdluzszy) << cb->currentText().toStdString();
            ++listy;
        }
        EXPECT_GE(listy, 5);
        EXPECT_LT(d->cbxRokStawki->width(), d->lookupcbStrefa->width());
        EXPECT_LE(d->width(), 1366) << "the dialog still fits the clerk's screen";
    });
}

TEST_F(DzierzawaTest, aUsufructHolderCannotAddALease)
{
    const int kodp = intOf(c(), "select min(kod) from M_PODMIOT where kz is null and oplata > 0"
                                " and oplata_dzierzawna is null");
    auto fm = lista(kodp);
    ui::ScriptedResponder odpowiedzi;
    wDialogu(*fm, [&](TfrmDzierzawa *d) {
        d->btnDodajClick();
        EXPECT_EQ(d->stan(), Stan::Przegladanie);
    });
    ASSERT_EQ(odpowiedzi.shown().size(), 1u);
    EXPECT_EQ(odpowiedzi.shown()[0].text, QStringLiteral("Opłata nie może być naliczona,\nponieważ naliczono już"
                                                         " opłatę z tytułu wieczystego użytkowania."));
    EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from M_DZIERZAWA where kodp = %1").arg(kodp)), 0);
}

TEST_F(DzierzawaTest, inBrowseModeTheDialogShowsEverythingAndWritesNothing)
{
    const auto [a, b] = dwaWierszeOsoby();
    const QString przed = stanWiersza(a);
    auto fm = lista(a, true);
    ASSERT_TRUE(fm->btnCzynszeDzierzawne->isEnabled());
    wDialogu(*fm, [&](TfrmDzierzawa *d) {
        EXPECT_TRUE(d->TylkoOdczyt);
        ASSERT_EQ(d->qrDzierzawy->recordCount(), 1);
        EXPECT_FALSE(d->edtOplataBrutto->text().isEmpty()) << "the amounts are shown";
        for (QWidget *w : std::initializer_list<QWidget *>{d->btnDodaj, d->btnUsun, d->btnZapisz, d->btnAnuluj,
                                                           d->btnZmien, d->lookupcbStawkaVAT, d->dtpOplataOd})
            EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
        d->btnDodajClick();
        d->dtpOplataOd->setDate(QDate(2030, 5, 5));
        EXPECT_EQ(d->stan(), Stan::Przegladanie);
        d->btnUsunClick();
        EXPECT_TRUE(d->btnZapiszClick());
    });
    EXPECT_EQ(stanWiersza(a), przed);
}

TEST_F(DzierzawaTest, badInputIsRefusedWithTheRowKeptInEdit)
{
    const auto [a, b] = dwaWierszeOsoby();
    const QString przed = stanWiersza(a);
    const QString pow = QString::number(qRound(valueOf(c(), QStringLiteral("select round(d.pow, d.dokl) * 10000 from"
                                                                          " M_DZIALKA d join M_PODMIOT h on h.obiekt = d.kod"
                                                                          " where h.kod = %1").arg(a)).toDouble()));
    auto fm = lista(a);
    ui::ScriptedResponder odpowiedzi;
    wDialogu(*fm, [&](TfrmDzierzawa *d) {
        struct Przypadek {
            QString powierzchnia, okres;
            bool wyliczana;
            QString oplata, komunikat;
        };
        const std::vector<Przypadek> przypadki = {
            {"12x", "12", true, "", "Powierzchnia dzierżawiona \"12x\" nie jest poprawną liczbą."},
            {"100", "1,5", true, "", "Okres dzierżawy \"1,5\" nie jest poprawną liczbą całkowitą."},
            {"", "12", true, "", "Podaj powierzchnie dzierżawioną!"},
            {"100", "", true, "", "Podaj okres dzierżawy!"},
            {QString::number(pow.toLongLong() + 1), "12", true, "",
             "Powierzchnia dzierżawiona nie może być większa od powierzchni działki " + pow + " [m2]"},
            {"", "", false, "", "Podaj wysokość opłaty!"},
            {"", "", false, "abc", "Opłata \"abc\" nie jest poprawną kwotą."},
            // Nothing leased, for no time or for no rent is no lease.
            {"-500", "12", true, "", "Powierzchnia dzierżawiona musi być większa od zera."},
            {"0", "12", true, "", "Powierzchnia dzierżawiona musi być większa od zera."},
            {"100", "0", true, "", "Okres dzierżawy musi być większy od zera."},
            {"100", "-3", true, "", "Okres dzierżawy musi być większy od zera."},
            {"-5", "", false, "100", "Powierzchnia dzierżawiona musi być większa od zera."},
            {"", "", false, "-100", "Opłata musi być większa od zera."},
            {"", "", false, "0", "Opłata musi być większa od zera."},
            // Past what the register holds (the rate counts months).
            {"100", "1189", true, "", "Okres dzierżawy może wynosić najwyżej 99 lat (1188 miesięcy)."},
            {"100", "2147483648", true, "", "Okres dzierżawy może wynosić najwyżej 99 lat (1188 miesięcy)."},
            {"1000000001", "12", true, "",
             "Pole \u201EPowierzchnia dzierżawiona\u201D przyjmuje wartości od 0 do 1 000 000 000."},
            {"", "", false, "123456789012345678",
             "Pole \u201EOpłata\u201D przyjmuje wartości od 0 do 99 999 999 999,99."},
        };
        d->btnDodajClick();
        wpiszWyliczana(d);
        for (const Przypadek &p : przypadki) {
            odpowiedzi.clear();
            d->DBCheckBox1->setChecked(p.wyliczana);
            emit d->DBCheckBox1->clicked(p.wyliczana);
            d->DBEdit1->setText(p.powierzchnia);
            d->DBEdit2->setText(p.okres);
            d->DBEdit3->setText(p.oplata);
            EXPECT_FALSE(d->btnZapiszClick()) << p.komunikat.toStdString();
            ASSERT_EQ(odpowiedzi.shown().size(), 1u) << p.komunikat.toStdString();
            EXPECT_EQ(odpowiedzi.shown()[0].text, p.komunikat);
            EXPECT_EQ(d->stan(), Stan::Wstawianie);
        }
        // Equal to the parcel passes; closing asks, and No drops the row.
        d->DBCheckBox1->setChecked(true);
        emit d->DBCheckBox1->clicked(true);
        d->DBEdit1->setText(pow);
        d->DBEdit2->setText(QStringLiteral("1"));
        EXPECT_TRUE(d->SprawdzDane().isEmpty());
        odpowiedzi.clear();
        odpowiedzi.push(ui::mrNo);
        d->btnOKClick();
        ASSERT_EQ(odpowiedzi.shown().size(), 1u);
        EXPECT_EQ(odpowiedzi.shown()[0].caption, QStringLiteral("Zapis"));
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_EQ(stanWiersza(a), przed);
    // The database refuses them from any writer.
    for (const char *zmiana : {"powierzchnia = -500", "okres_dzierzawy = 0", "oplata = -13380"}) {
        try {
            exec(c(), QStringLiteral("update M_DZIERZAWA set %1 where kodp = %2").arg(zmiana).arg(a));
            ADD_FAILURE() << zmiana;
        } catch (const platform::db::DbError &e) {
            EXPECT_EQ(e.sqlState(), "23514") << zmiana;
        }
    }
    EXPECT_EQ(stanWiersza(a), przed);
}

// A number past its bound is refused as the clerk leaves its edit, and
// nothing is computed from it meanwhile: a period of two billion months
// splits into no years.
TEST_F(DzierzawaTest, aNumberPastItsBoundIsRefusedWhereTyped)
{
    const auto [a, b] = dwaWierszeOsoby();
    const QString przed = stanWiersza(a);
    auto fm = lista(a);
    ui::ScriptedResponder odpowiedzi;
    wDialogu(*fm, [&](TfrmDzierzawa *d) {
        d->btnDodajClick();
        wpiszWyliczana(d);
        const struct {
            bool wyliczana;
            QLineEdit *pole;
            QString wpisane, komunikat;
        } przypadki[] = {
            {true, d->DBEdit2, "2147483647", "Okres dzierżawy może wynosić najwyżej 99 lat (1188 miesięcy)."},
            {true, d->DBEdit2, "99999999999999999999999", "Okres dzierżawy może wynosić najwyżej 99 lat (1188 miesięcy)."},
            {true, d->DBEdit1, "123456789012345678901234567890",
             "Pole \u201EPowierzchnia dzierżawiona\u201D przyjmuje wartości od 0 do 1 000 000 000."},
            {false, d->DBEdit3, "123456789012345678",
             "Pole \u201EOpłata\u201D przyjmuje wartości od 0 do 99 999 999 999,99."},
        };
        for (const auto &p : przypadki) {
            SCOPED_TRACE(p.wpisane.toStdString());
            d->DBCheckBox1->setChecked(p.wyliczana);
            emit d->DBCheckBox1->clicked(p.wyliczana);
            d->DBEdit1->setText(QStringLiteral("100"));
            d->DBEdit2->setText(QStringLiteral("12"));
            d->DBEdit3->setText(QStringLiteral("100"));
            odpowiedzi.clear();
            p.pole->clear();
            QTest::keyClicks(p.pole, p.wpisane);
            if (p.pole == d->DBEdit2) {
                EXPECT_FALSE(d->Label27->text().contains(QStringLiteral("-")))
                    << "no split computed: " << d->Label27->text().toStdString();
            }
            emit p.pole->editingFinished();
            ASSERT_EQ(odpowiedzi.shown().size(), 1u);
            EXPECT_EQ(odpowiedzi.shown()[0].text, p.komunikat);
            EXPECT_EQ(odpowiedzi.shown()[0].caption, QStringLiteral("Błąd"));
            EXPECT_EQ(p.pole->text(), p.wpisane) << "the text stays to be mended";
            EXPECT_EQ(d->stan(), Stan::Wstawianie);
        }
        // Within its bound an edit left says nothing.
        d->DBCheckBox1->setChecked(true);
        emit d->DBCheckBox1->clicked(true);
        d->DBEdit2->setText(QStringLiteral("1188"));
        odpowiedzi.clear();
        emit d->DBEdit2->editingFinished();
        EXPECT_TRUE(odpowiedzi.shown().empty());
        d->btnAnulujClick();
    });
    EXPECT_EQ(stanWiersza(a), przed);
}

// The longest lease the register takes (99 years of the rate's months) is
// computed, saved and shown again, and the fee printout lists its years.
TEST_F(DzierzawaTest, aLeaseOfTheLongestPeriodSavesAndPrints)
{
    const auto [a, b] = dwaWierszeOsoby();
    const int rok = QDate::currentDate().year();
    auto fm = lista(a);
    ui::ScriptedResponder odpowiedzi;
    int nowa = 0;
    wDialogu(*fm, [&](TfrmDzierzawa *d) {
        d->btnDodajClick();
        wpiszWyliczana(d);
        d->DBEdit2->clear();
        QTest::keyClicks(d->DBEdit2, QStringLiteral("1188"));
        emit d->DBEdit2->editingFinished();
        // 1188 months x 100 m2 x 2.23.
        EXPECT_EQ(d->DBEdit7->text(), QStringLiteral("264924,00"));
        whenModal<TfmED_dokument>([&](TfmED_dokument *e) {
            e->QDOK->field(QStringLiteral("rodzaj")).setValue(intOf(c(), "select min(kod) from M_SLOWNIK where typ = 15"));
            e->QDOK->field(QStringLiteral("sygnatura")).setValue(QStringLiteral("GN.6845.98.2026"));
            e->Zapisz();
            e->accept();
        });
        ASSERT_TRUE(d->btnZapiszClick());
        nowa = d->qrDzierzawy->value("kod").toInt();
        EXPECT_TRUE(d->Label27->text().endsWith(QStringLiteral("%1-12-31").arg(rok + 98)))
            << d->Label27->text().toStdString();
        ASSERT_TRUE(d->qrDzierzawy->locate("kod", {nowa}));
        EXPECT_EQ(d->DBEdit2->text(), QStringLiteral("1188"));
    });
    for (const auto &m : odpowiedzi.shown())
        ADD_FAILURE() << m.text.toStdString();
    EXPECT_EQ(intOf(c(), QStringLiteral("select okres_dzierzawy from M_DZIERZAWA where kod = %1").arg(nowa)), 1188);
    TfmOpcjeM_wieczysci opcje;
    EXPECT_EQ(opcje.cbRokOplat->itemText(opcje.cbRokOplat->count() - 1), QString::number(rok + 98));
    EXPECT_GE(opcje.cbRokOplat->findText(QString::number(rok)), 0);
}

TEST_F(DzierzawaTest, aRowAnotherClerkChangedIsNotOverwritten)
{
    const auto [a, b] = dwaWierszeOsoby();
    auto fm = lista(a);
    ui::ScriptedResponder odpowiedzi;
    wDialogu(*fm, [&](TfrmDzierzawa *d) {
        const int kod = d->qrDzierzawy->value("kod").toInt();
        // A VAT change puts the row into edit.
        const int brak = d->lookupcbStawkaVAT->findText(QStringLiteral("(brak)"));
        d->lookupcbStawkaVAT->setCurrentIndex(brak);
        emit d->lookupcbStawkaVAT->activated(brak);
        ASSERT_EQ(d->stan(), Stan::Edycja);
        exec(c(), QStringLiteral("update M_DZIERZAWA set uwagi = 'inny urzędnik' where kod = %1").arg(kod));
        d->btnZapiszClick();
        ASSERT_EQ(odpowiedzi.shown().size(), 1u);
        EXPECT_EQ(odpowiedzi.shown()[0].text, platform::db::rowChangedMessage());
        EXPECT_FALSE(valueOf(c(), QStringLiteral("select kod_stawki_vat from M_DZIERZAWA where kod = %1").arg(kod)).isNull());
        // Read again, the same change is saved.
        d->lookupcbStawkaVAT->setCurrentIndex(brak);
        emit d->lookupcbStawkaVAT->activated(brak);
        EXPECT_TRUE(d->btnZapiszClick());
        EXPECT_TRUE(valueOf(c(), QStringLiteral("select kod_stawki_vat from M_DZIERZAWA where kod = %1").arg(kod)).isNull());
        EXPECT_EQ(valueOf(c(), QStringLiteral("select uwagi from M_DZIERZAWA where kod = %1").arg(kod)).toString(),
                  QStringLiteral("inny urzędnik"));
        EXPECT_EQ(d->edtKwotaVAT->text(), QStringLiteral("0,00"));
    });
}

// The clerk enters a new document for the lease in the editor, with a file.
int nowyDokument(TfmED_dokument *e, const QString &sygnatura)
{
    platform::db::Connection &c = *dmRolvana->ADO;
    e->QDOK->field(QStringLiteral("rodzaj")).setValue(intOf(c, "select min(kod) from M_SLOWNIK where typ = 15"));
    e->QDOK->field(QStringLiteral("sygnatura")).setValue(sygnatura);
    e->Zapisz();
    exec(c, QStringLiteral("select FILESUploadFile(%1, 'aneks.pdf', 3, '\\x010203'::bytea)").arg(e->Kod));
    e->accept();
    return e->Kod;
}

TEST_F(DzierzawaTest, aChangeByDocumentKeepsTheOldRowAndClosesItsChange)
{
    const auto [a, b] = dwaWierszeOsoby();
    const int kod = intOf(c(), QStringLiteral("select oplata_dzierzawna from M_PODMIOT where kod = %1").arg(a));
    const QString staraOplata = valueOf(c(), QStringLiteral("select oplata::text from M_DZIERZAWA where kod = %1").arg(kod)).toString();
    // The history keeps the status too (a save sets it back to 0).
    exec(c(), QStringLiteral("update M_DZIERZAWA set status = 1 where kod = %1").arg(kod));
    auto fm = lista(a);
    ui::ScriptedResponder odpowiedzi({ui::mrYes});
    int dokument = 0;
    int zmiana = 0;
    wDialogu(*fm, [&](TfrmDzierzawa *d) {
        EXPECT_TRUE(d->btnZmien->isEnabled());
        EXPECT_EQ(d->btnZmien->text(), QStringLiteral("Zmień..."));
        EXPECT_FALSE(d->DBEdit1->isEnabled()) << "a stored row is changed only by document";
        whenModal<TfmED_dokument>([&](TfmED_dokument *e) {
            EXPECT_EQ(e->RodzajObiektu, 100);
            EXPECT_EQ(e->Obiekt, kod);
            zmiana = KodZmiany;
            EXPECT_EQ(d->btnZmien->text(), QStringLiteral("Porzuć zmianę")) << "while the document is entered";
            dokument = nowyDokument(e, QStringLiteral("GN.6845.1.2026"));
        });
        d->btnZmienClick();
        ASSERT_GT(zmiana, 0) << "the change is open while the document is entered";
        EXPECT_EQ(KodZmiany, zmiana);
        EXPECT_EQ(d->btnZmien->text(), QStringLiteral("Porzuć zmianę"));
        ASSERT_EQ(d->stan(), Stan::Edycja);
        EXPECT_TRUE(d->DBEdit1->isEnabled());
        wpiszWyliczana(d, QStringLiteral("50"));
        ASSERT_TRUE(d->btnZapiszClick());
        EXPECT_EQ(d->btnZmien->text(), QStringLiteral("Zmień..."));
        EXPECT_EQ(d->stan(), Stan::Przegladanie);
    });
    ASSERT_EQ(odpowiedzi.shown().size(), 1u);
    EXPECT_EQ(odpowiedzi.shown()[0].caption, QStringLiteral("Zmiana czynszu dzierżawnego"));
    EXPECT_EQ(KodZmiany, 0);
    EXPECT_EQ(valueOf(c(), QStringLiteral("select oplata::text from M_DZIERZAWA where kod = %1").arg(kod)).toString(),
              QStringLiteral("1338.0000"));
    EXPECT_EQ(valueOf(c(), QStringLiteral("select string_agg(rodzaj_operacji || ':' || oplata::text || ':' || kz"
                                          " || ':' || status, ',')"
                                          " from A_DZIERZAWA where kod_dzierzawy = %1").arg(kod)).toString(),
              QStringLiteral("U:%1:%2:1").arg(staraOplata).arg(zmiana));
    EXPECT_EQ(valueOf(c(), QStringLiteral("select stan || ':' || kdok || ':' || (data_end is not null) from M_ZMIANA"
                                          " where kod = %1").arg(zmiana)).toString(),
              QStringLiteral("2:%1:true").arg(dokument));
    EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from M_DOKUMENT_OBIEKT where kdok = %1 and obiekt_rodzaj = 100"
                                        " and obiekt = %2").arg(dokument).arg(kod)), 1);
}

// A clerk of his own login: the dialog opens, ends and abandons its own
// change; another clerk, his transaction open across the dialog's save, can
// neither end, abandon nor delete it from psql.
TEST_F(DzierzawaTest, theDialogsChangeIsItsClerksAlone)
{
    const auto [a, b] = dwaWierszeOsoby();
    const int kod = intOf(c(), QStringLiteral("select oplata_dzierzawna from M_PODMIOT where kod = %1").arg(a));
    c().close();
    c().setParams(testsupport::createOperator(databaseName(), "dz_urzednik_a", "Haslo-DA", {"m_przeglad", "m_zmiana"}));
    c().open();
    platform::db::Connection inny;
    inny.setParams(testsupport::createOperator(databaseName(), "dz_urzednik_b", "Haslo-DB", {"m_przeglad", "m_zmiana"}));
    inny.open();
    auto odmowa = [&](const QString &sql) {
        inny.setSavepoint(QStringLiteral("proba"));
        QString tekst;
        try {
            exec(inny, sql);
        } catch (const platform::db::DbError &e) {
            tekst = e.message();
        }
        inny.rollbackToSavepoint(QStringLiteral("proba"));
        return tekst;
    };
    auto fm = lista(a);
    ui::ScriptedResponder odpowiedzi;
    int zmiany[2] = {0, 0};
    wDialogu(*fm, [&](TfrmDzierzawa *d) {
        // The first change is saved, the second abandoned.
        for (int i = 0; i < 2; ++i) {
            int &zmiana = zmiany[i];
            odpowiedzi.push(ui::mrYes);
            whenModal<TfmED_dokument>([&](TfmED_dokument *e) {
                zmiana = KodZmiany;
                nowyDokument(e, QStringLiteral("GN.6845.%1.2026").arg(7 + i));
            });
            d->btnZmienClick();
            ASSERT_GT(zmiana, 0);
            ASSERT_EQ(d->stan(), Stan::Edycja);
            const QString cudza = QStringLiteral("Zmiana %1 należy do operatora dz_urzednik_a: ").arg(zmiana);
            const QString zapis = cudza + QStringLiteral("zmienić, zakończyć, porzucić lub usunąć ją może tylko on.");
            inny.beginTrans();
            EXPECT_EQ(odmowa(QStringLiteral("update M_Zmiana set stan = 2 where kod = %1").arg(zmiana)), zapis);
            if (i == 0) {
                wpiszWyliczana(d, QStringLiteral("60"));
                ASSERT_TRUE(d->btnZapiszClick());
            } else {
                d->btnZmienClick();
            }
            EXPECT_EQ(KodZmiany, 0);
            EXPECT_EQ(odmowa(QStringLiteral("delete from M_Zmiana where kod = %1").arg(zmiana)), zapis);
            EXPECT_EQ(odmowa(QStringLiteral("select M_porzuc_zmiane(%1)").arg(zmiana)),
                      cudza + QStringLiteral("porzucić ją może tylko on."));
            inny.commitTrans();
        }
    });
    EXPECT_EQ(valueOf(c(), QStringLiteral("select string_agg(stan::text, ',' order by kod) from M_ZMIANA"
                                          " where kod in (%1, %2)").arg(zmiany[0]).arg(zmiany[1])).toString(),
              QStringLiteral("2,11"));
    EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from A_DZIERZAWA where kod_dzierzawy = %1 and kz = %2")
                             .arg(kod).arg(zmiany[0])),
              1);
}

TEST_F(DzierzawaTest, abandoningAChangeKeepsWhatExistedBeforeIt)
{
    const auto [a, b] = dwaWierszeOsoby();
    const int kod = intOf(c(), QStringLiteral("select oplata_dzierzawna from M_PODMIOT where kod = %1").arg(a));
    const int drugaDzierzawa = intOf(c(), QStringLiteral("select oplata_dzierzawna from M_PODMIOT where kod = %1").arg(b));
    // A document of the person's other lease, with its link and file.
    exec(c(), "insert into M_DOKUMENT (rodzaj, sygnatura) select min(kod), 'GN.STARY.1' from M_SLOWNIK where typ = 15");
    const int stary = intOf(c(), "select max(kod) from M_DOKUMENT");
    exec(c(), QStringLiteral("insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj) values (%1, %2, 100);"
                             "select FILESUploadFile(%1, 'umowa.pdf', 1, '\\x01'::bytea)").arg(stary).arg(drugaDzierzawa));
    const QString przed = stanWiersza(a);
    auto fm = lista(a);
    ui::ScriptedResponder odpowiedzi;
    std::vector<int> zmiany;
    int nowy = 0;
    wDialogu(*fm, [&](TfrmDzierzawa *d) {
        // 1. A new document, abandoned with "Porzuć zmianę" after an edit.
        odpowiedzi.push(ui::mrYes);
        whenModal<TfmED_dokument>([&](TfmED_dokument *e) {
            zmiany.push_back(KodZmiany);
            nowy = nowyDokument(e, QStringLiteral("GN.6845.2.2026"));
        });
        d->btnZmienClick();
        ASSERT_EQ(d->stan(), Stan::Edycja);
        d->DBEdit1->setText(QStringLiteral("7"));
        d->btnZmienClick();
        EXPECT_EQ(KodZmiany, 0);
        EXPECT_EQ(d->stan(), Stan::Przegladanie);
        EXPECT_EQ(d->btnZmien->text(), QStringLiteral("Zmień..."));
        // 2. The existing document picked through the filter, abandoned by "Anuluj".
        odpowiedzi.push(ui::mrYes);
        wyborDokumentow().filtruj = [&](QWidget *) { return stary; };
        whenModal<TfmED_dokument>([&](TfmED_dokument *e) {
            zmiany.push_back(KodZmiany);
            e->btFiltrClick();
        });
        d->btnZmienClick();
        wyborDokumentow().filtruj = nullptr;
        ASSERT_EQ(d->stan(), Stan::Edycja);
        EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from M_DOKUMENT_OBIEKT where kdok = %1").arg(stary)), 2);
        d->btnAnulujClick();
        EXPECT_EQ(KodZmiany, 0);
        // 3. No document: the change is abandoned with a message.
        odpowiedzi.clear();
        odpowiedzi.push(ui::mrYes);
        whenModal<TfmED_dokument>([&](TfmED_dokument *e) {
            zmiany.push_back(KodZmiany);
            // The editor keeps a pending new document open: the clerk
            // cancels it first.
            e->QDOK->cancel();
            e->reject();
        });
        d->btnZmienClick();
        EXPECT_EQ(d->stan(), Stan::Przegladanie);
        ASSERT_EQ(odpowiedzi.shown().size(), 2u);
        EXPECT_EQ(odpowiedzi.shown()[1].text,
                  QStringLiteral("Nie wprowadzono dokumentu: zmiana czynszu dzierżawnego została porzucona."));
        // 4. Closing during a change asks; Yes abandons it.
        odpowiedzi.clear();
        odpowiedzi.push(ui::mrYes);
        odpowiedzi.push(ui::mrYes);
        whenModal<TfmED_dokument>([&](TfmED_dokument *e) {
            zmiany.push_back(KodZmiany);
            nowyDokument(e, QStringLiteral("GN.6845.3.2026"));
        });
        d->btnZmienClick();
        d->btnOKClick();
        EXPECT_FALSE(d->isVisible());
        ASSERT_EQ(odpowiedzi.shown().size(), 2u);
        EXPECT_EQ(odpowiedzi.shown()[1].text, QStringLiteral("Zmiana jest w toku!\r\nPorzucić zmianę?"));
        EXPECT_EQ(odpowiedzi.shown()[1].defaultResult, ui::mrNo);
    });
    EXPECT_EQ(KodZmiany, 0);
    ASSERT_EQ(zmiany.size(), 4u);
    for (int z : zmiany)
        EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from M_ZMIANA where kod = %1 and stan <> 11").arg(z)), 0);
    EXPECT_EQ(stanWiersza(a), przed) << "the lease is as it was";
    EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from A_DZIERZAWA where kod_dzierzawy = %1").arg(kod)), 0);
    EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from M_DOKUMENT where kod = %1").arg(nowy)), 0);
    EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from M_Files where File_Id = %1").arg(nowy)), 0);
    EXPECT_EQ(intOf(c(), "select count(*) from M_DOKUMENT where sygnatura in ('GN.6845.2.2026', 'GN.6845.3.2026')"), 0);
    EXPECT_EQ(valueOf(c(), QStringLiteral("select string_agg(o.obiekt::text, ',') || ':' || max(f.File_Name)"
                                          " from M_DOKUMENT_OBIEKT o join M_Files f on f.File_Id = o.kdok"
                                          " where o.kdok = %1").arg(stary)).toString(),
              QStringLiteral("%1:umowa.pdf").arg(drugaDzierzawa))
        << "the picked document keeps its link and file";
}

TEST_F(DzierzawaTest, aChangeIsRefusedWhileAnotherIsOpenAndWithoutTheRight)
{
    const auto [a, b] = dwaWierszeOsoby();
    const QString przed = stanWiersza(a);
    const int obca = intOf(c(), "insert into M_ZMIANA (stan) values (1) returning kod");
    KodZmiany = obca;
    {
        auto fm = lista(a);
        ui::ScriptedResponder odpowiedzi;
        wDialogu(*fm, [&](TfrmDzierzawa *d) { d->btnZmienClick(); EXPECT_EQ(d->stan(), Stan::Przegladanie); });
        ASSERT_EQ(odpowiedzi.shown().size(), 1u);
        EXPECT_TRUE(odpowiedzi.shown()[0].text.contains(QString::number(obca)));
    }
    EXPECT_EQ(KodZmiany, obca) << "the other change is left as it was";
    EXPECT_EQ(intOf(c(), QStringLiteral("select stan from M_ZMIANA where kod = %1").arg(obca)), 1);
    KodZmiany = 0;
    Uprawnienia = PRAWA_WSZYSTKIE & ~PRAWO_ZMIANY;
    auto fm = lista(a);
    ui::ScriptedResponder odpowiedzi;
    wDialogu(*fm, [&](TfrmDzierzawa *d) {
        EXPECT_FALSE(d->btnZmien->isEnabled());
        d->btnZmienClick();
    });
    ASSERT_EQ(odpowiedzi.shown().size(), 1u);
    EXPECT_EQ(odpowiedzi.shown()[0].text, QStringLiteral("Nie masz uprawnienia do zminy opłaty!\nOperacja zostanie przerwana"));
    EXPECT_EQ(stanWiersza(a), przed);
}

// A deleted lease keeps its history row and its documents in view; a
// document's file is saved under a clean name, and only where Temp exists.
TEST_F(DzierzawaTest, theHistoryAndTheDocumentsOfADeletedLeaseStayInView)
{
    const auto [a, b] = dwaWierszeOsoby();
    const int kod = intOf(c(), QStringLiteral("select oplata_dzierzawna from M_PODMIOT where kod = %1").arg(a));
    exec(c(), "insert into M_DOKUMENT (rodzaj, sygnatura) select min(kod), 'GN.DZ.7' from M_SLOWNIK where typ = 15");
    const int dok = intOf(c(), "select max(kod) from M_DOKUMENT");
    exec(c(), QStringLiteral("insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj) values (%1, %2, 100);"
                             "select FILESUploadFile(%1, '../../etc/umo:wa?.pdf', 3, '\\x414243'::bytea)")
                  .arg(dok)
                  .arg(kod));
    auto fm = lista(a);
    QTemporaryDir katalog;
    ASSERT_TRUE(katalog.isValid());
    const QString dawny = std::exchange(KatalogRoboczy, katalog.path());
    QString zaproponowana;
    const auto dawnyWybor = TDokumentyDzierzawy::WybierzPlikZapisu;
    TDokumentyDzierzawy::WybierzPlikZapisu = [&](QWidget *, const QString &sciezka, const QString &) {
        zaproponowana = sciezka;
        return katalog.filePath(QStringLiteral("zapisany.pdf"));
    };
    ui::ScriptedResponder odpowiedzi({ui::mrYes});
    wDialogu(*fm, [&](TfrmDzierzawa *d) {
        d->btnUsunClick();
        ASSERT_TRUE(d->qrDzierzawy->isEmpty());
        d->pgcCzynsze->setCurrentWidget(d->tsHistoria);
        ASSERT_EQ(d->tsHistoria->qrHistoriaOplat->recordCount(), 1);
        EXPECT_TRUE(d->tsHistoria->gridHistoria->isVisible()) << "the page made when first shown is on screen";
        EXPECT_EQ(d->tsHistoria->qrHistoriaOplat->value("operacja").toString(), QStringLiteral("Usunięcie"));
        d->btnListaDokumentow->click();
        EXPECT_EQ(d->pgcCzynsze->currentWidget(), d->tsListaDokumentow);
        TDokumentyDzierzawy *strona = d->tsListaDokumentow;
        EXPECT_TRUE(strona->gridDokumenty->isVisible());
        // Earlier leases of the same parcel and person bring theirs too.
        ASSERT_TRUE(strona->qrDokumenty->locate(QStringLiteral("sygnatura"), {QStringLiteral("GN.DZ.7")}));
        ASSERT_TRUE(strona->btnPodglad->isEnabled());
        strona->btnPodglad->click(); // no Temp folder yet
        ASSERT_TRUE(QDir(katalog.path()).mkdir(QStringLiteral("Temp")));
        strona->btnPodglad->click();
    });
    KatalogRoboczy = dawny;
    TDokumentyDzierzawy::WybierzPlikZapisu = dawnyWybor;
    ASSERT_EQ(odpowiedzi.shown().size(), 2u);
    EXPECT_EQ(odpowiedzi.shown()[1].text,
              QStringLiteral("Podgląd niemożliwy ponieważ, nie istnieje katalog Temp \nw katalogu głównym aplikacji."));
    EXPECT_TRUE(QFileInfo(zaproponowana).fileName().endsWith(QStringLiteral("_umowa.pdf")))
        << zaproponowana.toStdString();
    EXPECT_EQ(QFileInfo(zaproponowana).absolutePath(), QDir(katalog.path()).filePath(QStringLiteral("Temp")));
    QFile zapisany(katalog.filePath(QStringLiteral("zapisany.pdf")));
    ASSERT_TRUE(zapisany.open(QIODevice::ReadOnly));
    EXPECT_EQ(zapisany.readAll(), QByteArray("ABC"));
}

} // namespace
