// The holder list on the demo register, offscreen: adding a holder inside a
// register change, closing and removing holders, history and read-only
// modes, land-register shares, persons' descriptions, the real "+" menu,
// kinds of holding by code, impossible discounts and shares refused, and a
// holder's first document.
#include "platform/db/DbError.h"
#include "platform/ui/DBNavigator.h"
#include "tests/fees/ListaPodmiotowTest.h"

#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Gives this file's fixture its own database; the posting tests name a different one.
QString ListaPodmiotowTest::databaseName() { return QStringLiteral("rv_fees_lista_podmiotow"); }

// A natural person chosen in place of the person editor.
void osobaZEdytora(int kod)
{
    // Replaces the natural-person editor so that, instead of opening, it sets WybranyKod to kod;
    // its int argument is ignored.
    edytoryOsob().osobaFizyczna = [kod](int) { WybranyKod = kod; };
}

TEST_F(ListaPodmiotowTest, aHolderAddedInsideAChangeIsStampedComputedAndKeepsItsHistory)
{
    // The change is opened before the list is made, so the post below stamps the row with it.
    KodZmiany = otwartaZmiana();
    const int dzialka = dzialkaUW();
    const int osoba = intOf(c(), "select min(kod) from M_OSF");
    // The list's new row takes its person from this code.
    osobaZEdytora(osoba);
    auto fm = lista(dzialka);
    const int przed = fm->QP->recordCount();
    // Returns the natural-person action without showing the menu, so insert goes straight to the
    // editor hook.
    fm->PokazMenuOsob = [&](QMenu *, const QPoint &) { return fm->OSOBAFIZYCZNA1; };

    // After insert the row is in Insert state and already carries the chosen person.
    fm->QP->insert();
    ASSERT_EQ(fm->QP->state(), DatasetState::Insert);
    EXPECT_EQ(fm->QP->value("osoba").toInt(), osoba);
    // kch, share 1/4, fees yearly, a 1 % rate and 23 % VAT make up a holder that pays fees.
    fm->QP->field("kch").setValue(slownik(6, "UŻYTKOWANIE WIECZYSTE"));
    fm->QP->field("ul").setValue(1);
    fm->QP->field("um").setValue(4);
    fm->QP->field("oplaty").setValue(1);
    fm->QP->field("cykl").setValue(1);
    fm->QP->field("stawka").setValue(slownik(21, "STAWKA 1%"));
    fm->QP->field("vat").setValue(slownik(22, "VAT 23%"));
    fm->QP->post();

    ASSERT_EQ(fm->QP->state(), DatasetState::Browse);
    EXPECT_EQ(fm->QP->recordCount(), przed + 1);
    const int kod = fm->QP->value("kod").toInt();
    // After the post the list reopens and puts the new row back as the current one.
    EXPECT_EQ(fm->QP->value("osoba").toInt(), osoba) << "the new row is current after the reopen";
    const QString wiersz = QStringLiteral("from M_PODMIOT where kod = %1").arg(kod);
    // Both kz1 and kz2 carry the open change's code.
    EXPECT_EQ(intOf(c(), "select kz1 " + wiersz), KodZmiany);
    EXPECT_EQ(intOf(c(), "select kz2 " + wiersz), KodZmiany);
    EXPECT_TRUE(valueOf(c(), "select obiektSIT " + wiersz).isNull()) << "an own row";
    // 1 % of a quarter of the parcel's value, four decimals.
    const Decimal oplata = (wartoscDzialki(dzialka) * Decimal(1)).divided(Decimal(400), 4);
    EXPECT_EQ(valueOf(c(), "select oplata " + wiersz).toString(), oplata.toString(4));
    EXPECT_EQ(fm->QP->value("cOplata").toString(), oplata.toString(4));
    // The gross box shows the fee with 23 % VAT added, at two places and with a comma as the
    // decimal sign.
    EXPECT_EQ(fm->edcOplataBrutto->text(),
              fees::OplataBrutto(oplata, Decimal(23)).toString(2).replace('.', ','));

    // A change of the share writes the superseded version, marked by the change.
    fm->QP->edit();
    fm->QP->field("um").setValue(2);
    fm->QP->post();
    EXPECT_EQ(intOf(c(), "select um " + wiersz), 2);
    EXPECT_EQ(valueOf(c(), "select oplata " + wiersz).toString(),
              (oplata * Decimal(2)).toString(4)) << "exactly twice: no instalment question";
    // S_PODMIOT keeps one copy of the row as it was, with um 4.
    EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from S_PODMIOT where kod = %1 and um = 4")
                             .arg(kod)),
              1);
}

TEST_F(ListaPodmiotowTest, historyModeShowsSupersededVersionsAfterTheirRow)
{
    const int dzialka = dzialkaUW();
    auto fm = lista(dzialka);
    const int kod = intOf(c(), QStringLiteral("select min(kod) from M_PODMIOT where obiekt = %1"
                                              " and kz is null").arg(dzialka));
    // A direct update gives the row a superseded version for history mode to show.
    exec(c(), QStringLiteral("update M_PODMIOT set teczka = 'nowa' where kod = %1").arg(kod));
    // A name filter narrows the live rows only.
    fm->QP->setParam(QStringLiteral("nazwa"), QStringLiteral("nikt taki"));
    fm->btHistoriaClick();
    ASSERT_TRUE(fm->Historia());
    // In history mode column 4 of the grid, an audit column, is shown; leaving the mode hides it
    // again.
    EXPECT_FALSE(fm->DBGrid1->isColumnHidden(4)) << "audit columns shown";
    bool historia = false;
    for (fm->QP->first(); !fm->QP->eof(); fm->QP->next()) {
        EXPECT_EQ(fm->QP->value("skad").toInt(), 1);
        if (fm->QP->value("kod").toInt() == kod) {
            historia = true;
            // "Z" marks a superseded version.
            EXPECT_EQ(fm->QP->value("z").toString(), QStringLiteral("Z"));
        }
    }
    EXPECT_TRUE(historia);

    fm->QP->setParam(QStringLiteral("nazwa"), QString());
    fm->Odswiez();
    // With the filter cleared, the live row (skad 0) comes first and its version directly after
    // it.
    ASSERT_TRUE(locate(*fm, kod));
    EXPECT_EQ(fm->QP->value("skad").toInt(), 0);
    fm->QP->next();
    EXPECT_EQ(fm->QP->value("kod").toInt(), kod) << "the version follows its live row";
    EXPECT_EQ(fm->QP->value("skad").toInt(), 1);

    fm->btHistoriaClick();
    EXPECT_TRUE(fm->DBGrid1->isColumnHidden(4));
    // Back in normal mode, the list holds exactly the parcel's rows that have kz null.
    EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from M_PODMIOT where obiekt = %1"
                                        " and kz is null").arg(dzialka)),
              fm->QP->recordCount());
}

TEST_F(ListaPodmiotowTest, closingAndRemovingHolders)
{
    // Land-register rows, the ones with obiektSIT set, can be closed only while this is on.
    EdycjaDanychEGB = true;
    const int dzialka = dzialkaUW();
    const int egb = intOf(c(), QStringLiteral("select min(kod) from M_PODMIOT where obiekt = %1"
                                              " and kz is null and obiektSIT is not null").arg(dzialka));
    // Queues a Yes for any message box and records each box shown.
    ui::ScriptedResponder odpowiedzi({ui::mrYes});

    // Land-register rows are closed: with 1 outside a change ...
    auto fm = lista(dzialka);
    ASSERT_TRUE(locate(*fm, egb));
    fm->QP->deleteRecord();
    // Outside a change, closing writes 1 into kz.
    EXPECT_EQ(intOf(c(), QStringLiteral("select kz from M_PODMIOT where kod = %1").arg(egb)), 1);
    EXPECT_FALSE(locate(*fm, egb)) << "closed rows show in history mode only";
    fm->btHistoriaClick();
    ASSERT_TRUE(locate(*fm, egb));
    // "x" marks a row closed outside a change.
    EXPECT_EQ(fm->QP->value("z").toString(), QStringLiteral("x"));
    // ... and a row closed outside a change goes when deleted again.
    fm->QP->deleteRecord();
    EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from M_PODMIOT where kod = %1").arg(egb)), 0);
    EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from S_PODMIOT where kod = %1 and usun = 1")
                             .arg(egb)),
              1);

    // Inside a change the change closes the row.
    KodZmiany = otwartaZmiana();
    const int wlasciciel = intOf(c(), QStringLiteral("select min(kod) from M_PODMIOT where obiekt = %1"
                                                     " and kz is null and obiektSIT is not null")
                                          .arg(dzialka));
    // A fresh list picks up the change that was just opened.
    fm = lista(dzialka);
    ASSERT_TRUE(locate(*fm, wlasciciel));
    fm->QP->deleteRecord();
    EXPECT_EQ(intOf(c(), QStringLiteral("select kz from M_PODMIOT where kod = %1").arg(wlasciciel)),
              KodZmiany);
    // A row closed by the current change stays in the normal list, marked "X".
    ASSERT_TRUE(locate(*fm, wlasciciel));
    EXPECT_EQ(fm->QP->value("z").toString(), QStringLiteral("X"));
    EXPECT_TRUE(odpowiedzi.shown().empty()) << "closing asks nothing";

    // Without land-register editing such rows stay.
    EdycjaDanychEGB = false;
    // Another open land-register row, on whatever parcel it lies on.
    const int inny = intOf(c(), "select min(kod) from M_PODMIOT where kz is null and obiektSIT is not null");
    const int innaDzialka = intOf(c(), QStringLiteral("select obiekt from M_PODMIOT where kod = %1").arg(inny));
    fm = lista(innaDzialka);
    ASSERT_TRUE(locate(*fm, inny));
    fm->QP->deleteRecord();
    // The refusal is the only box shown, and the row's kz stays null.
    ASSERT_EQ(odpowiedzi.shown().size(), 1u);
    EXPECT_EQ(odpowiedzi.shown()[0].text, OperacjaZabronionaEGB(QStringLiteral("Ten podmiot")));
    EXPECT_TRUE(valueOf(c(), QStringLiteral("select kz from M_PODMIOT where kod = %1").arg(inny)).isNull());
}

// The shares of a land-register row, while such data may not be edited,
// are read-only and look it; with land-register editing on they are
// editable and look so.
TEST_F(ListaPodmiotowTest, landRegisterSharesLookReadOnlyWhileTheyAre)
{
    const int dzialka = dzialkaUW();
    const int egb = intOf(c(), QStringLiteral("select min(kod) from M_PODMIOT where obiekt = %1"
                                              " and kz is null and obiektSIT is not null").arg(dzialka));
    // Runs once with land-register editing off and once with it on, on the same row.
    for (const bool edycjaEGB : {false, true}) {
        SCOPED_TRACE(edycjaEGB);
        EdycjaDanychEGB = edycjaEGB;
        auto fm = lista(dzialka);
        ASSERT_TRUE(locate(*fm, egb));
        for (QLineEdit *udzial : {static_cast<QLineEdit *>(fm->edUL), static_cast<QLineEdit *>(fm->edUM)}) {
            EXPECT_EQ(udzial->isReadOnly(), !edycjaEGB);
            const QPalette p = udzial->palette();
            // A read-only box is drawn with its base colour equal to the window colour.
            EXPECT_EQ(p.color(QPalette::Base) == p.color(QPalette::Window), !edycjaEGB);
        }
        const QString licznik = fm->edUL->text();
        fm->edUL->setCursorPosition(0);
        // Typing at the front changes the numerator only when the box is editable.
        QTest::keyClicks(fm->edUL, "7");
        EXPECT_EQ(fm->edUL->text() == licznik, !edycjaEGB);
        // Cancels any edit the typing began, so the next pass starts from the stored row.
        fm->QP->cancel();
    }
}

TEST_F(ListaPodmiotowTest, anOwnHolderGoesAfterTheQuestionUnlessSomethingHangsOnIt)
{
    KodZmiany = otwartaZmiana();
    // An own row has no land-register origin and was not added inside a change.
    const int wlasny = intOf(c(), "select min(kod) from M_PODMIOT where kz is null and obiektSIT is null"
                                  " and kz1 is null");
    const int dzialka = intOf(c(), QStringLiteral("select obiekt from M_PODMIOT where kod = %1").arg(wlasny));
    const int osoba = intOf(c(), QStringLiteral("select osoba from M_PODMIOT where kod = %1").arg(wlasny));
    // An instalment that points at the row through kodp keeps it from being deleted.
    exec(c(), QStringLiteral("insert into M_RATY (kod_osoba, kodd, kodp, kwota_brutto, rata_za_rok,"
                             " rok_oplaty) values (%1, %2, %3, 100, 2030, 2030)")
                  .arg(osoba)
                  .arg(dzialka)
                  .arg(wlasny));
    auto fm = lista(dzialka);
    ASSERT_TRUE(locate(*fm, wlasny));

    {
        // No: nothing happens.
        ui::ScriptedResponder odpowiedzi({ui::mrNo});
        fm->QP->deleteRecord();
        ASSERT_EQ(odpowiedzi.shown().size(), 1u);
        EXPECT_EQ(odpowiedzi.shown()[0].text, QStringLiteral("Czy usunąć dany podmiot z listy?"));
    }
    {
        // Yes, but an instalment hangs on it: refused, the row stays.
        ui::ScriptedResponder odpowiedzi({ui::mrYes, ui::mrOk});
        fm->QP->deleteRecord();
        ASSERT_EQ(odpowiedzi.shown().size(), 2u);
        EXPECT_TRUE(odpowiedzi.shown()[1].text.startsWith(
            QStringLiteral("Błąd usuwania podmiotu z listy władających!\n\r")));
        EXPECT_TRUE(odpowiedzi.shown()[1].text.contains(QStringLiteral("raty opłat (1)")));
        EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from M_PODMIOT where kod = %1").arg(wlasny)), 1);
    }
    // With the instalment gone, nothing depends on the row any more.
    exec(c(), QStringLiteral("delete from M_RATY where kodp = %1").arg(wlasny));
    {
        ui::ScriptedResponder odpowiedzi({ui::mrYes});
        const int wierszy = fm->QP->recordCount();
        fm->QP->deleteRecord();
        // Unlike a land-register row, which is only closed, an own row leaves M_PODMIOT.
        EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from M_PODMIOT where kod = %1").arg(wlasny)), 0)
            << "own rows go for good, even inside a change";
        EXPECT_EQ(fm->QP->recordCount(), wierszy - 1);
        // The status panel counts the rows left.
        EXPECT_TRUE(fm->StatusPanel0->text() == QStringLiteral("OSÓB:%1").arg(wierszy - 1));
    }
}

TEST_F(ListaPodmiotowTest, readOnlyModeReachesEveryWritingControl)
{
    // Every form the list can open is there: only the mode keeps them shut.
    osobaZEdytora(intOf(c(), "select min(kod) from M_OSF"));
    // The lease dialog opens, told to write nothing.
    int dzierzawyTylkoDoOdczytu = 0;
    // The lease dialog may open, but only read-only; each such opening is counted.
    fees::formularzePodmiotu().pokazDzierzawe = [&](QWidget *, int, int, int, bool, bool tylkoOdczyt) {
        if (tylkoOdczyt)
            ++dzierzawyTylkoDoOdczytu;
        else
            ADD_FAILURE() << "the lease dialog was opened for writing";
        return QVariant();
    };
    // The instalment dialog must not open at all in this mode.
    fees::formularzePodmiotu().oknoRat = [](bool, QWidget *, int, int, int, int) {
        ADD_FAILURE() << "the instalment dialog was opened";
        return std::unique_ptr<fees::OknoRat>();
    };
    const int dzialka = dzialkaUW();
    // The list is opened with true as its second argument, the mode this test checks.
    auto fm = lista(dzialka, true);
    ASSERT_FALSE(fm->QP->isEmpty());
    // Each row's kod with its xmin; any write to a row changes its xmin, so the same string
    // afterwards means nothing was written.
    const QString przed = valueOf(c(), QStringLiteral("select string_agg(kod || ':' || xmin::text, ',')"
                                                      " from M_PODMIOT where obiekt = %1").arg(dzialka))
                              .toString();

    // The navigator only moves between rows.
    EXPECT_TRUE(fm->DBNavigator1->isMovingOnly());
    EXPECT_TRUE(fm->btnCzynszeDzierzawne->isEnabled());
    EXPECT_FALSE(fm->cbxNaliczRaty->isEnabled());
    EXPECT_FALSE(fm->btDaneOsobowe->isEnabled());
    EXPECT_FALSE(fm->Button1->isVisible());
    EXPECT_FALSE(fm->Button2->isVisible());

    // Every writing action is tried in turn; none may change state or data.
    fm->btnCzynszeDzierzawneClick();
    EXPECT_EQ(dzierzawyTylkoDoOdczytu, 1);
    fm->cbxNaliczRaty->click();
    EXPECT_FALSE(fm->cbxNaliczRaty->isChecked());
    fm->Button1Click();
    fm->edUL->setText(QStringLiteral("7"));
    fm->QP->edit();
    fm->QP->insert();
    // Neither edit nor insert leaves Browse.
    EXPECT_EQ(fm->QP->state(), DatasetState::Browse);
    fm->QP->deleteRecord();
    fm->PokazRaty(QStringLiteral("Raty - "));

    EXPECT_EQ(valueOf(c(), QStringLiteral("select string_agg(kod || ':' || xmin::text, ',')"
                                          " from M_PODMIOT where obiekt = %1").arg(dzialka))
                  .toString(),
              przed);
}

TEST_F(ListaPodmiotowTest, personDescriptionsOfEveryKind)
{
    // A natural person with PESEL and address; a marriage by its members; a
    // legal person with its identifiers.
    const int fiz = intOf(c(), "select min(kod) from M_OSF where pesel is not null and ka > 0");
    QString nazwa, adres;
    OpisOsoby(fiz, 0, true, false, nazwa, adres);
    const QString pesel = valueOf(c(), QStringLiteral("select pesel from M_OSF where kod = %1").arg(fiz)).toString();
    EXPECT_TRUE(nazwa.endsWith(QStringLiteral(" PESEL: ") + pesel)) << nazwa.toStdString();
    EXPECT_FALSE(adres.isEmpty());
    // The name is the database's own description followed by " PESEL: " and the number.
    EXPECT_EQ(valueOf(c(), QStringLiteral("select M_generuj_opis_osoba(%1, 0)").arg(fiz)).toString() + " PESEL: " + pesel,
              nazwa);

    // A group whose code is not a legal person is taken as a marriage, and its name joins its
    // members with " i ".
    const int malz = intOf(c(), "select min(kgr) from M_GRUPA where kgr not in (select kod from M_OSP)");
    OpisOsoby(malz, 0, false, false, nazwa, adres);
    EXPECT_TRUE(nazwa.contains(QStringLiteral(" i "))) << nazwa.toStdString();
    EXPECT_FALSE(adres.isEmpty());

    OpisOsoby(intOf(c(), "select kod from M_OSP where nazwa = 'GMINA ZIELONKA'"), 0, true, false, nazwa,
              adres);
    EXPECT_EQ(nazwa, QStringLiteral("GMINA ZIELONKA REGON: 013268144 NIP: 1251122834"));

    // A code that matches no person gives an empty name and address.
    OpisOsoby(-5, 0, true, true, nazwa, adres);
    EXPECT_TRUE(nazwa.isEmpty());
    EXPECT_TRUE(adres.isEmpty());

    // The list takes its rows' descriptions from the statement, with the
    // same texts as the description procedure.
    for (const int osoba : {fiz, malz}) {
        const int dzialka = intOf(c(), QStringLiteral("select min(obiekt) from M_PODMIOT where osoba = %1"
                                                      " and rodzaj_obiekt = 1 and kz is null").arg(osoba));
        auto fm = lista(dzialka);
        ASSERT_GT(fm->QP->recordCount(), 0);
        for (fm->QP->first(); !fm->QP->eof(); fm->QP->next()) {
            OpisOsoby(fm->QP->value(QStringLiteral("osoba")).toInt(),
                      fm->QP->value(QStringLiteral("rodzaj_osoby")).toInt(), true, false, nazwa, adres);
            EXPECT_EQ(fm->QP->value(QStringLiteral("NAZWA")).toString(), nazwa);
            EXPECT_EQ(fm->QP->value(QStringLiteral("ADRES")).toString(), adres);
        }
    }
}

// ---- Faults a new user met ------------------------------------------------------

// "+" and "OSOBA FIZYCZNA" through the real popup menu: the menu opens under
// the "+", the person editor opens once, the new row names the person at
// once, and a holder without fees keeps its fee empty.
TEST_F(ListaPodmiotowTest, theRealMenuOpensThePersonEditorOnce)
{
    const int dzialka = dzialkaUW();
    // The highest person code, so the row's name differs from the persons already on the list.
    const int osoba = intOf(c(), "select max(kod) from M_OSF");
    int otwarte = 0;
    edytoryOsob().osobaFizyczna = [&](int) {
        ++otwarte;
        WybranyKod = osoba;
    };
    auto fm = lista(dzialka);
    // Away from the screen's corner, as a dialog over the parcel editor is,
    // on a holder paying fees: the new row hides the fee group and the "+"
    // moves down.
    fm->move(120, 40);
    // A fee-paying row is made current first, so the fee group is visible before the insert.
    ASSERT_TRUE(locate(*fm, intOf(c(), QStringLiteral("select min(kod) from M_PODMIOT where obiekt = %1"
                                                      " and kz is null and oplaty = 1").arg(dzialka))));
    QApplication::processEvents();
    ASSERT_TRUE(fm->gbOplaty->isVisible());
    QToolButton *plus = fm->DBNavigator1->button(ui::DBNavigator::Insert);
    // Chooses the item in the menu the list shows, as the clerk's Enter does.
    QRect menuNa;
    // clicking "+" blocks inside the menu, so this timer polls every 10 ms for the popup.
    QTimer wybor;
    QObject::connect(&wybor, &QTimer::timeout, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            // The timer is stopped before acting, so the item is picked once.
            wybor.stop();
            menuNa = menu->geometry();
            menu->setActiveAction(fm->OSOBAFIZYCZNA1);
            QTest::keyClick(menu, Qt::Key_Return);
        }
    });
    wybor.start(10);
    // Returns once the menu has closed and the editor hook has run.
    plus->click();
    EXPECT_EQ(otwarte, 1);
    ASSERT_EQ(fm->QP->state(), DatasetState::Insert);
    QApplication::processEvents();
    EXPECT_FALSE(fm->gbOplaty->isVisible());
    // The "+" button's lower-left corner in screen coordinates; the menu's top-left must lie
    // within 2 pixels of it.
    const QPoint podPlusem = plus->mapToGlobal(QPoint(0, plus->height()));
    EXPECT_LE((menuNa.topLeft() - podPlusem).manhattanLength(), 2)
        << "menu at " << menuNa.x() << "," << menuNa.y() << ", the \"+\" ends at " << podPlusem.x()
        << "," << podPlusem.y();
    // Named in the row, the grid and the person box before anything is saved.
    const QString nazwa = valueOf(c(), QStringLiteral("select opis_id from V_OPIS_OSOBY where kod = %1").arg(osoba))
                              .toString();
    ASSERT_FALSE(nazwa.isEmpty());
    EXPECT_EQ(fm->QP->value("NAZWA").toString(), nazwa);
    EXPECT_EQ(fm->edNAZWA->text(), nazwa);
    // recNo counts from 1, so its grid row is recNo - 1; column 3 shows the name.
    EXPECT_EQ(fm->DBGrid1->model()->index(fm->QP->recNo() - 1, 3).data().toString(), nazwa);
    EXPECT_FALSE(fm->edADRES->text().isEmpty());
    fm->QP->field("kch").setValue(slownik(6, "UŻYTKOWANIE WIECZYSTE"));
    fm->QP->field("ul").setValue(1);
    fm->QP->field("um").setValue(4);
    // oplaty was never set, so the saved row carries no fee.
    fm->QP->post();
    const QString wiersz = QStringLiteral("from M_PODMIOT where obiekt = %1 and osoba = %2").arg(dzialka).arg(osoba);
    EXPECT_EQ(intOf(c(), "select count(*) " + wiersz), 1);
    EXPECT_TRUE(valueOf(c(), "select oplata " + wiersz).isNull()) << "no fees, no fee";
}

// Kinds of holding by code on the shipped dictionary: the owner's part and
// the difference to the usufruct in the status bar, no period of the right
// for ownership.
TEST_F(ListaPodmiotowTest, ownershipIsKnownByItsCodeInTheShippedDictionary)
{
    const int dzialka = dzialkaUW();
    auto fm = lista(dzialka);
    // The status bar shows the difference to usufruct, marked "-UW:".
    EXPECT_TRUE(fm->StatusPanel1->text().contains(QStringLiteral("-UW:"))) << fm->StatusPanel1->text().toStdString();
    // odliczac 2 is expected to hide the period-of-right group and 1 to show it.
    for (const auto &[odliczac, okres] : {std::pair{2, false}, std::pair{1, true}}) {
        const int kod = intOf(c(), QStringLiteral("select min(p.kod) from M_PODMIOT p join M_SLOWNIK k on k.kod = p.kch"
                                                  " where p.obiekt = %1 and p.kz is null and k.odliczac = %2")
                                       .arg(dzialka)
                                       .arg(odliczac));
        ASSERT_TRUE(locate(*fm, kod)) << odliczac;
        EXPECT_EQ(!fm->gbOkresPrawa->isHidden(), okres) << "kind " << odliczac;
    }
}

// A discount outside 0-100 and an impossible share are refused with a Polish
// message; the clerk keeps the row being edited and nothing is written. The
// database refuses them too.
TEST_F(ListaPodmiotowTest, impossibleDiscountsAndSharesAreRefused)
{
    const int dzialka = dzialkaUW();
    const int kod = intOf(c(), QStringLiteral("select min(kod) from M_PODMIOT where obiekt = %1 and kz is null"
                                              " and oplaty = 1").arg(dzialka));
    auto fm = lista(dzialka);
    // xmin of the row, to prove at the end that no refused post wrote anything.
    const QString wiersz = QStringLiteral("select xmin::text from M_PODMIOT where kod = %1").arg(kod);
    const QString przed = valueOf(c(), wiersz).toString();
    // A null znizka leaves the discount as it is, so only the share is tested.
    const struct {
        const char *znizka;
        int ul, um;
        const char *komunikat;
    } cases[] = {
        {"150", 1, 1, "Bonifikata musi mieścić się w przedziale od 0 do 100%."},
        {"-1", 1, 1, "Bonifikata musi mieścić się w przedziale od 0 do 100%."},
        {nullptr, -1, 2, "Udział nie może być ujemny."},
        {nullptr, 3, 0, "Podaj mianownik udziału."},
        {nullptr, 0, 1, "Podaj licznik udziału."},
        {nullptr, 3, 2, "Udział nie może być większy od całości (licznik większy od mianownika)."},
    };
    for (const auto &c : cases) {
        // Each case starts from the stored row, since the previous one was cancelled.
        ASSERT_TRUE(locate(*fm, kod));
        fm->QP->edit();
        if (c.znizka)
            fm->QP->field("znizka").setValue(QString::fromLatin1(c.znizka));
        fm->QP->field("ul").setValue(c.ul);
        fm->QP->field("um").setValue(c.um);
        // Has no queued answers; it only records the box shown.
        ui::ScriptedResponder odpowiedzi;
        fm->QP->post();
        ASSERT_EQ(odpowiedzi.shown().size(), 1u) << c.komunikat;
        EXPECT_EQ(odpowiedzi.shown()[0].text, QString::fromUtf8(c.komunikat));
        // After a refusal the row stays in Edit, so the clerk can correct it.
        EXPECT_EQ(fm->QP->state(), DatasetState::Edit) << c.komunikat;
        fm->QP->cancel();
    }
    EXPECT_EQ(valueOf(c(), wiersz).toString(), przed);
    // A bounded field is named; a rule between fields is told as one.
    const struct {
        const char *zmiana;
        const char *poczatek;
    } odmowy[] = {{"znizka = 150", "Pole \u201EZniżka\u201D przyjmuje wartości od 0 do 100"},
                  {"ul = 3, um = 2", "Wpisane wartości nie spełniają"},
                  {"ul = 1, um = 0", "Wpisane wartości nie spełniają"},
                  {"ul = 0, um = 1", "Wpisane wartości nie spełniają"}};
    for (const auto &o : odmowy) {
        try {
            // exec must throw; reaching the next line is a failure.
            exec(c(), QStringLiteral("update M_PODMIOT set %1 where kod = %2").arg(o.zmiana).arg(kod));
            ADD_FAILURE() << o.zmiana;
        } catch (const platform::db::DbError &e) {
            // 23514 is PostgreSQL's code for a check-constraint violation.
            EXPECT_EQ(e.sqlState(), "23514") << o.zmiana;
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(o.poczatek))) << o.zmiana << ": " << e.message().toStdString();
        }
    }
}

// A holder without documents gets its first one by a double-click on the
// empty document grid.
TEST_F(ListaPodmiotowTest, theFirstDocumentOfAHolderFromTheEmptyGrid)
{
    const int dzialka = dzialkaUW();
    // A live holder of the parcel that has no document of object kind 4.
    const int kod = intOf(c(), QStringLiteral("select min(p.kod) from M_PODMIOT p where p.obiekt = %1 and p.kz is null"
                                              " and not exists (select 1 from M_DOKUMENT_OBIEKT o"
                                              " where o.obiekt = p.kod and o.obiekt_rodzaj = 4)").arg(dzialka));
    QList<int> otwarte;
    // Records which holder's documents were opened; the kind must be 4.
    fees::formularzePodmiotu().dokumentyObiektu = [&](int rodzaj, int obiekt, const QString &, bool, QWidget *) {
        EXPECT_EQ(rodzaj, 4);
        otwarte << obiekt;
    };
    auto fm = lista(dzialka);
    ASSERT_TRUE(locate(*fm, kod));
    ASSERT_TRUE(fm->QDOK->isEmpty());
    // A double-click on the empty grid's viewport, with no row under the cursor, must open the
    // current holder's documents.
    QTest::mouseDClick(fm->DBGridDok->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(otwarte, QList<int>{kod});
}

} // namespace
