// The lease dialog reached from the holder list on the demo register,
// offscreen: adding a computed lease with its document, deleting leases,
// each lease's rate and the lists shown whole, the usufruct and read-only
// refusals, bad input and numbers past their bounds, the longest lease.
#include "fees/statements/fmOpcjeM_wieczysci.h"
#include "platform/db/DbError.h"
#include "tests/fees/DzierzawaTest.h"

#include <QCoreApplication>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

namespace {

// Drives the lease dialog TfrmDzierzawa offscreen through the DzierzawaTest fixture. Each test
// picks holder rows, opens the holder list with lista, and runs its checks inside wDialogu while
// the dialog is open. ScriptedResponder records every message box shown and answers from its
// script, so tests can treat any unexpected message as a failure and check texts and captions.
// Database state is read back with intOf and valueOf on c(). stanWiersza snapshots a holder row,
// so tests can prove that refused or cancelled edits and the person's other row stay unchanged.
QString DzierzawaTest::databaseName() { return QStringLiteral("rv_fees_dzierzawa"); }

TEST_F(DzierzawaTest, aComputedLeaseIsAddedWithItsDocumentAndTouchesOnlyItsHolderRow)
{
    // dwaWierszeOsoby gives two holder rows of one person. b is snapshotted so the test can prove
    // that only a's lease link changes.
    const auto [a, b] = dwaWierszeOsoby();
    const QString drugiPrzed = stanWiersza(b);
    // stara is the lease a's holder row links to before the test; it is the dialog's only row at
    // first.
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
        // A new lease starts its fee on 1 January of the current year, which the later end-date
        // check relies on.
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
        // A successful save leaves the new lease as the current row, so its kod is read straight
        // after.
        ASSERT_TRUE(d->btnZapiszClick());
        nowa = d->qrDzierzawy->value("kod").toInt();
        EXPECT_EQ(d->stan(), Stan::Przegladanie);
        EXPECT_EQ(d->qrDzierzawy->recordCount(), 2);
        EXPECT_EQ(d->edtObecnyRok->text(), QString::number(QDate::currentDate().year()));
        // One calendar year's gross equals the lease's gross, and the period label ends on 31
        // December of this year.
        EXPECT_EQ(d->edtKwotaBruttoRok->text(), QStringLiteral("3291,48")) << "a lease of one calendar year";
        EXPECT_TRUE(d->Label27->text().endsWith(QStringLiteral("%1-12-31").arg(QDate::currentDate().year())));
    });
    // Any message shown during the dialog is a failure here, since this path must pass without
    // one.
    for (const auto &m : odpowiedzi.shown())
        ADD_FAILURE() << m.text.toStdString();
    // The editor's Obiekt must equal the new lease's kod. Exactly one document with the entered
    // signature must be linked to it under object kind 100.
    EXPECT_EQ(dokumentDla, nowa) << "the document editor links to the new row";
    EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from M_DOKUMENT_OBIEKT o join M_DOKUMENT d on d.kod = o.kdok"
                                        " where o.obiekt_rodzaj = 100 and o.obiekt = %1 and d.sygnatura = 'GN.6845.99.2026'")
                             .arg(nowa)),
              1);
    EXPECT_GT(DzierzawaKodDokumentu, 0);
    EXPECT_GT(nowa, stara);
    const QString wiersz = QStringLiteral(" from M_DZIERZAWA where kod = %1").arg(nowa);
    EXPECT_EQ(intOf(c(), "select kodp" + wiersz), a);
    // oplata is read as text to see the exact stored value with the column's four decimals.
    EXPECT_EQ(valueOf(c(), "select oplata::text" + wiersz).toString(), QStringLiteral("2676.0000"));
    EXPECT_EQ(intOf(c(), "select wyliczana" + wiersz), 1);
    EXPECT_EQ(intOf(c(), "select status" + wiersz), 0);
    EXPECT_TRUE(valueOf(c(), "select uwagi" + wiersz).isNull()) << "empty remarks save as null";
    // The holder row now links to the new lease. b's snapshot is unchanged, and the list is
    // positioned on a again.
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
    // Two scripted Yes answers confirm the two deletions in turn.
    ui::ScriptedResponder odpowiedzi({ui::mrYes, ui::mrYes});
    wDialogu(*fm, [&](TfrmDzierzawa *d) {
        ASSERT_EQ(d->qrDzierzawy->recordCount(), 2);
        // This moves to the added lease. Its fee shows as 1000,00 and the computed box is clear,
        // as inserted with wyliczana 0.
        ASSERT_TRUE(d->qrDzierzawy->locate("kod", {druga}));
        EXPECT_FALSE(d->DBCheckBox1->isChecked()) << "a typed row";
        EXPECT_EQ(d->DBEdit3->text(), QStringLiteral("1000,00"));
        d->btnUsunClick();
        EXPECT_EQ(d->qrDzierzawy->recordCount(), 1);
        // After the first deletion the holder row links to the lease that remains, the one now
        // current.
        EXPECT_EQ(intOf(c(), QStringLiteral("select oplata_dzierzawna from M_PODMIOT where kod = %1").arg(a)),
                  d->qrDzierzawy->value("kod").toInt());
        d->btnUsunClick();
        EXPECT_TRUE(d->qrDzierzawy->isEmpty());
        // With no lease left the list is empty and deletion is disabled.
        EXPECT_FALSE(d->btnUsun->isEnabled());
    });
    ASSERT_EQ(odpowiedzi.shown().size(), 2u);
    EXPECT_EQ(odpowiedzi.shown()[0].text, QStringLiteral("Czy usunąć wybraną opłatę?"));
    EXPECT_EQ(odpowiedzi.shown()[0].caption, QStringLiteral("Usuwanie opłaty"));
    // The last deletion clears the link. A_DZIERZAWA keeps a 'D' record for each deletion, and one
    // of them carries the typed fee 1000.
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
    // pierwsza is a's current lease. Each insert copies its parcel, person and holder row and
    // takes the lowest rate matching its condition against the first lease's rate s0. QString::arg
    // fills the lowest placeholder first, so %1 gets pierwsza and %2 the condition.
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
    // This builds what the dialog should show for a lease: zone name, rate year, and rate with two
    // decimals and a comma, joined by '|' as the test joins the three widgets.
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
        // Pending events from opening are processed before the filter goes in, so only layout
        // requests caused by the moves are counted.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        // Counts LayoutRequest events reaching the page control and lets every event through by
        // returning false.
        struct Uklady : QObject {
            int razy = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                razy += e->type() == QEvent::LayoutRequest;
                return false;
            }
        } uklady;
        d->pgcCzynsze->installEventFilter(&uklady);
        // The order visits each row, moves both forward and back, and returns to rows already
        // shown. Events are processed after each move so the widgets show the new row before they
        // are read.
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
        // No move caused a layout request on the page control.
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
        // Events are processed first so the dialog is laid out before any width is measured.
        QCoreApplication::processEvents();
        ASSERT_GE(d->lookupcbStrefa->findText(QStringLiteral("STREFA I - CENTRUM")), 0);
        wybierz(d->lookupcbStrefa, QStringLiteral("STREFA II"));
        int listy = 0;
        // For each combo box on the tab sheet, the widest item text in the box's font is compared
        // with the width of the editing field the style leaves beside the arrow.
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
        // At least five lists must have been measured, so the loop cannot pass by finding none.
        // The year list must also be narrower than the zone list.
        EXPECT_GE(listy, 5);
        EXPECT_LT(d->cbxRokStawki->width(), d->lookupcbStrefa->width());
        EXPECT_LE(d->width(), 1366) << "the dialog still fits the clerk's screen";
    });
}

TEST_F(DzierzawaTest, aUsufructHolderCannotAddALease)
{
    // This picks the lowest current holder row with a positive usufruct fee and no lease linked.
    const int kodp = intOf(c(), "select min(kod) from M_PODMIOT where kz is null and oplata > 0"
                                " and oplata_dzierzawna is null");
    auto fm = lista(kodp);
    ui::ScriptedResponder odpowiedzi;
    wDialogu(*fm, [&](TfrmDzierzawa *d) {
        d->btnDodajClick();
        // The refusal keeps the dialog browsing, shows exactly one message, and writes no lease
        // row for that holder.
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
    // The second argument opens the list read-only. The lease button stays enabled, so the dialog
    // can still be viewed.
    auto fm = lista(a, true);
    ASSERT_TRUE(fm->btnCzynszeDzierzawne->isEnabled());
    wDialogu(*fm, [&](TfrmDzierzawa *d) {
        EXPECT_TRUE(d->TylkoOdczyt);
        ASSERT_EQ(d->qrDzierzawy->recordCount(), 1);
        EXPECT_FALSE(d->edtOplataBrutto->text().isEmpty()) << "the amounts are shown";
        // Every button and editing control that could change a lease is disabled.
        for (QWidget *w : std::initializer_list<QWidget *>{d->btnDodaj, d->btnUsun, d->btnZapisz, d->btnAnuluj,
                                                           d->btnZmien, d->lookupcbStawkaVAT, d->dtpOplataOd})
            EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
        // The handlers are also called directly, bypassing the disabled buttons, and still change
        // nothing. Saving reports success because there is nothing to write.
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
    // pow is the parcel's area rounded to its stored precision and multiplied by 10000, as a whole
    // number. This is the most the leased area may be.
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
        // Each case sets the computed flag, area, period and fee, and names the one message the
        // save must show. A period of 2147483648, one past the largest 32-bit int, meets the same
        // 99-year rule.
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
        // One inserted row is edited through every case, with each case overwriting the fields the
        // last one set.
        d->btnDodajClick();
        wpiszWyliczana(d);
        for (const Przypadek &p : przypadki) {
            odpowiedzi.clear();
            // setChecked does not emit clicked, so the signal is emitted by hand to run the
            // dialog's reaction to the box.
            d->DBCheckBox1->setChecked(p.wyliczana);
            emit d->DBCheckBox1->clicked(p.wyliczana);
            d->DBEdit1->setText(p.powierzchnia);
            d->DBEdit2->setText(p.okres);
            d->DBEdit3->setText(p.oplata);
            // Each save fails with exactly one message, and the row stays in insert mode for
            // mending.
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
        // An area equal to the parcel's passes, and SprawdzDane returns an empty text when nothing
        // is wrong.
        EXPECT_TRUE(d->SprawdzDane().isEmpty());
        odpowiedzi.clear();
        // btnOKClick asks whether to save under the caption Zapis, and the scripted No discards
        // the new row and closes the dialog.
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
            // Each update breaks a check constraint on a's lease. SQLSTATE 23514 is the standard
            // check-violation code, so the values are refused without the dialog too.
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
        // Each case types one field's text with the other fields at valid values, then leaves that
        // field.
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
            // keyClicks types key by key, so the dialog's per-keystroke reactions run. For the
            // period, no date range with a dash may be computed from an out-of-bound value.
            QTest::keyClicks(p.pole, p.wpisane);
            if (p.pole == d->DBEdit2) {
                EXPECT_FALSE(d->Label27->text().contains(QStringLiteral("-")))
                    << "no split computed: " << d->Label27->text().toStdString();
            }
            // editingFinished is emitted by hand because offscreen there is no focus change to
            // emit it.
            emit p.pole->editingFinished();
            ASSERT_EQ(odpowiedzi.shown().size(), 1u);
            EXPECT_EQ(odpowiedzi.shown()[0].text, p.komunikat);
            EXPECT_EQ(odpowiedzi.shown()[0].caption, QStringLiteral("Błąd"));
            // The refused text is left in place and the row stays in insert mode.
            EXPECT_EQ(p.pole->text(), p.wpisane) << "the text stays to be mended";
            EXPECT_EQ(d->stan(), Stan::Wstawianie);
        }
        // Within its bound an edit left says nothing.
        d->DBCheckBox1->setChecked(true);
        emit d->DBCheckBox1->clicked(true);
        // 1188 months, 99 years, is the bound itself and passes without a message. Cancel then
        // drops the row, so a's snapshot is unchanged.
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
        // The period is typed as 1188 and the field left, which recomputes the fee to 264924,00.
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
        // A lease from 1 January lasting 99 years ends on 31 December of the year 98 years on.
        EXPECT_TRUE(d->Label27->text().endsWith(QStringLiteral("%1-12-31").arg(rok + 98)))
            << d->Label27->text().toStdString();
        // The saved lease, found again by kod, shows its period back as 1188.
        ASSERT_TRUE(d->qrDzierzawy->locate("kod", {nowa}));
        EXPECT_EQ(d->DBEdit2->text(), QStringLiteral("1188"));
    });
    for (const auto &m : odpowiedzi.shown())
        ADD_FAILURE() << m.text.toStdString();
    EXPECT_EQ(intOf(c(), QStringLiteral("select okres_dzierzawy from M_DZIERZAWA where kod = %1").arg(nowa)), 1188);
    TfmOpcjeM_wieczysci opcje;
    // The options' year list runs up to the lease's last year and includes the current year.
    EXPECT_EQ(opcje.cbRokOplat->itemText(opcje.cbRokOplat->count() - 1), QString::number(rok + 98));
    EXPECT_GE(opcje.cbRokOplat->findText(QString::number(rok)), 0);
}

} // namespace
