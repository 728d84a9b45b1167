// The holder list reached as a clerk reaches it: Obiekty › Działki, the
// parcel's holder grid double-clicked. After an existing holder was
// selected, a new holder is typed in: "+", a natural person picked in the
// person editor, the kind of holding, the share 1/1, "Od daty" typed and ✓
// clicked straight away. The new row gets its period; the parcel's owner
// row, the first row once the list is read again, is written by nobody:
// neither when it is free nor while another clerk's open change holds it.
#include "fees/holders/fmED_podmiot.h"
#include "persons/editors/fmED_OSOBAF.h"
#include "persons/editors/fmWybOF.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DbDateEdit.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/Messages.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/ParcelEditorSuite.h"
#include "tests/support/WhenModal.h"

#include <QDate>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ui = platform::ui;
using testsupport::whenModal;

namespace {

class NowyWladajacyTest : public testsupport::ParcelEditorSuite<NowyWladajacyTest> {
public:
    static QString databaseName() { return QStringLiteral("t_fees_nowy_wladajacy"); }

protected:
    // Runs the suite's own set-up first, then moves the program's connection to a clerk's login,
    // so that every write the editors make is done as that clerk. wlasciciel_ is a separate admin
    // connection, used only to read rows and to clean up.
    void startTest() override
    {
        testsupport::ParcelEditorSuite<NowyWladajacyTest>::startTest();
        // The program's clerk, on his own login.
        urzednik_ = testsupport::createOperator(databaseName(), QStringLiteral("nw_urzednik"),
                                                QStringLiteral("Haslo-nw-urzednik"),
                                                {QStringLiteral("m_przeglad"), QStringLiteral("m_zmiana")});
        // BazaLogin is set to the clerk's user as well as the connection, so the program takes the
        // clerk's name for its user.
        BazaLogin = urzednik_.user;
        dm->ADO->close();
        dm->ADO->setParams(urzednik_);
        dm->ADO->open();
        wlasciciel_.setParams(admin());
        wlasciciel_.open();
    }
    void endTest() override
    {
        // Moves the second clerk's changes that are still at stan 1 to stan 2. Otherwise the owner
        // row stays held by them for whatever runs next.
        sqltest::exec(wlasciciel_, "update M_ZMIANA set stan = 2 where stan = 1 and opis = 'drugi urzędnik'");
        wlasciciel_.close();
    }

    QString tekst(const QString &sql) { return sqltest::valueOf(wlasciciel_, sql).toString(); }
    int liczba(const QString &sql) { return sqltest::intOf(wlasciciel_, sql); }

    // The owner row as stored, with its version.
    QString wiersz(int kod)
    {
        // xmin changes on every write of the row in PostgreSQL, so a write that stores the same
        // values still changes this text.
        return tekst(QStringLiteral("select concat_ws('|', kch, ul, um, data_od, data_do, teczka, kz1, kz2, xmin)"
                                    " from M_PODMIOT where kod = %1")
                         .arg(kod));
    }

    // In the holder list: the usufruct holder clicked, "+", "OSOBA FIZYCZNA",
    // the person of that surname picked, usufruct 1/1 from the date typed, ✓.
    void dodajWladajacego(TfmED_podmiot *lista, int zaznaczony, const QString &nazwisko, int osoba,
                          const QString &data)
    {
        ASSERT_TRUE(QTest::qWaitForWindowActive(lista));
        ui::DBGrid *siatka = lista->DBGrid1;
        // Scans the dataset for the record whose kod is the holder to select. The result is −1 if
        // none matches, which the assert below stops on.
        const int rzad = [&] {
            for (int r = 0; r < lista->QP->recordCount(); ++r)
                if (lista->QP->valueAt(r, lista->QP->fieldIndex("kod")).toInt() == zaznaczony)
                    return r;
            return -1;
        }();
        ASSERT_GE(rzad, 0);
        // Clicks the middle of the row's column-3 cell as a clerk would. The next assert checks
        // that the dataset's cursor followed the click.
        QTest::mouseClick(siatka->viewport(), Qt::LeftButton, {},
                          siatka->visualRect(siatka->model()->index(rzad, 3)).center());
        ASSERT_EQ(lista->QP->value("kod").toInt(), zaznaczony);

        // A timer polls every 5 ms for the popup that the Insert click below opens. It stops
        // itself before acting, so the menu entry is chosen once, by Return.
        QTimer menu;
        QObject::connect(&menu, &QTimer::timeout, [&] {
            if (auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                menu.stop();
                m->setActiveAction(lista->OSOBAFIZYCZNA1);
                QTest::keyClick(m, Qt::Key_Return);
            }
        });
        menu.start(5);
        bool wybrana = false;
        // The handlers for the person editor and, nested in it, the person picker are set up
        // before the clicks and keystrokes that open them. An ASSERT inside a handler cannot stop
        // this method, so the picker's result is kept in wybrana and checked once the Insert click
        // returns.
        whenModal<TfmED_OSOBAF>([&](TfmED_OSOBAF *edytor) {
            whenModal<TfmWybOF>([&](TfmWybOF *wybor) {
                wybrana = wybor->QW->locate(QStringLiteral("kod"), {osoba});
                wybor->btWybierz->click();
            });
            ASSERT_TRUE(QTest::qWaitForWindowActive(edytor));
            edytor->edNazwisko->setFocus();
            QTest::keyClicks(edytor->edNazwisko, nazwisko);
            QTest::keyClick(edytor->edNazwisko, Qt::Key_Tab);
        });
        // This click sets off the popup, the person editor and the picker, all handled above.
        lista->DBNavigator1->button(ui::DBNavigator::Insert)->click();
        ASSERT_TRUE(wybrana);
        ASSERT_EQ(lista->QP->state(), platform::db::DatasetState::Insert);
        ASSERT_EQ(lista->QP->value("osoba").toInt(), osoba);
        // Back in the list once the person editor has gone (the offscreen
        // platform gives the focus back to no window by itself).
        lista->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(lista));

        // "Rodzaj władania" chosen from the keyboard, by its first letter.
        QTest::keyClicks(lista->cbKCH, QStringLiteral("U"));
        // Typing "U" must land on usufruct. The new row then gets kch 2, which the test checks in
        // the stored row.
        ASSERT_EQ(lista->cbKCH->currentText(), QStringLiteral("UŻYTKOWANIE WIECZYSTE"));
        // Each share field is clicked and its text selected before "1" is typed, so the share
        // becomes 1/1 whatever the field held.
        for (ui::DbEdit *e : {lista->edUL, lista->edUM}) {
            QTest::mouseClick(e, Qt::LeftButton);
            e->selectAll();
            QTest::keyClicks(e, QStringLiteral("1"));
        }
        // Pending events are let run so that "Od daty" is shown for the kind just chosen before it
        // is clicked.
        QApplication::processEvents();
        ui::DbDateEdit *od = lista->edDataOd;
        ASSERT_TRUE(od->isVisible());
        // Clicks 3 px in from the right edge, half-way down. The next assert checks that this gave
        // the field the focus.
        QTest::mouseClick(od, Qt::LeftButton, {}, QPoint(od->width() - 3, od->height() / 2));
        ASSERT_TRUE(od->hasFocus());
        // The date is typed as plain digits, for example "20261201", and saved at once without
        // leaving the field first.
        QTest::keyClicks(od, data);
        lista->DBNavigator1->button(ui::DBNavigator::Post)->click();
        // What the save's redraw sets off (a focus moved, queued events) runs.
        QTest::qWait(100);
    }

    platform::db::ConnectionParams urzednik_;
    // This admin connection reads and cleans up independently of the clerk's connection.
    platform::db::Connection wlasciciel_;
};

TEST_F(NowyWladajacyTest, OkresNowegoWierszaNiePrzechodziNaWlasciciela)
{
    struct Przypadek {
        const char *opis;
        bool zmianaDrugiego; // the owner row is held by another clerk's open change
    };
    // One parcel serves each case, so the second case never sees the row the first one added.
    const Przypadek przypadki[] = {
        {"the owner row free", false},
        {"the owner row in another clerk's open change", true},
    };
    // Parcels of the editor's list with the land-register owner first in
    // their holder list and a usufruct holder with a period after it; one
    // parcel for each case.
    const QString dzialki = tekst(
        "select string_agg(obiekt::text, ',' order by obiekt) from (select p.obiekt from M_PODMIOT p"
        " join M_DZIALKA d on d.kod = p.obiekt and d.kz is null and d.rio = 0"
        " where p.kz is null and p.rodzaj_obiekt = 1"
        " and p.obiekt not in (select obiekt from M_PODMIOT where kz is null and grupa_wybor = 0)"
        " group by p.obiekt"
        " having count(*) filter (where p.kch = 1) = 1 and count(*) filter (where p.kch = 2 and p.data_od is not null) >= 1"
        " and count(*) filter (where p.kch not in (1, 2)) = 0 order by p.obiekt limit 2) d");
    // Exactly two fitting parcels must exist in the test database. The query's text is printed if
    // not.
    ASSERT_EQ(dzialki.split(u',').size(), 2) << dzialki.toStdString();
    const QString nazwisko = QStringLiteral("Walczak");
    // The lowest kod among the live persons with the surname Walczak; the picker is asked to
    // locate this record.
    const int osoba = liczba("select min(o.kod) from M_OSF o join M_SLOWNIK n on n.kod = o.kn"
                             " where n.opis = 'Walczak' and o.kz is null");

    // A second clerk with the same roles, on his own connection, so that his change holds the
    // owner row apart from the program's session.
    platform::db::Connection drugi;
    drugi.setParams(testsupport::createOperator(databaseName(), QStringLiteral("nw_drugi"),
                                                QStringLiteral("Haslo-nw-drugi"),
                                                {QStringLiteral("m_przeglad"), QStringLiteral("m_zmiana")}));
    drugi.open();
    ZarejestrujModulDzialek();
    TfmMenuG menu;
    for (size_t i = 0; i < std::size(przypadki); ++i) {
        const Przypadek &p = przypadki[i];
        SCOPED_TRACE(p.opis);
        // The i-th parcel of the list goes with the i-th case.
        const int dzialka = dzialki.split(u',')[qsizetype(i)].toInt();
        // The parcel query allows exactly one owner row (kch 1) per parcel. The holder selected is
        // the lowest kod among the usufruct rows that have a start date.
        const int wlasciciel = liczba(
            QStringLiteral("select kod from M_PODMIOT where obiekt = %1 and kch = 1 and kz is null").arg(dzialka));
        const int uzytkownik = liczba(QStringLiteral("select min(kod) from M_PODMIOT where obiekt = %1 and kch = 2"
                                                     " and kz is null and data_od is not null")
                                          .arg(dzialka));
        // The second clerk opens a change at stan 1 and ties the owner row to it through kz2. This
        // happens before przed is read, so the snapshot already holds his write.
        if (p.zmianaDrugiego) {
            const int kz = sqltest::intOf(drugi, "insert into M_ZMIANA (stan, opis) values (1, 'drugi urzędnik')"
                                                 " returning kod");
            sqltest::exec(drugi, QStringLiteral("update M_PODMIOT set teczka = 'B-1', kz2 = %1 where kod = %2")
                                     .arg(kz)
                                     .arg(wlasciciel));
        }
        const QString przed = wiersz(wlasciciel);
        // The versions of every other row of the parcel, leaving out the owner and the new
        // person's rows, are taken so that any write to them shows up as a changed xmin.
        const QString inne = tekst(QStringLiteral("select string_agg(kod || ':' || xmin, ',' order by kod)"
                                                  " from M_PODMIOT where obiekt = %1 and kod <> %2 and osoba <> %3")
                                       .arg(dzialka)
                                       .arg(wlasciciel)
                                       .arg(osoba));

        TfmED_dzialka *f = testsupport::edytorDzialekZMenu(menu, QStringLiteral("d.kod = %1").arg(dzialka));
        ASSERT_NE(f, nullptr);
        // QPointer lets the scope guard delete the editor only if it is still alive when the test
        // leaves.
        const QPointer<TfmED_dzialka> edytor = f;
        const auto zamknij = qScopeGuard([&] { delete edytor.data(); });
        // Collects every message box the program raises, instead of showing it. The loop after the
        // double-click fails the case for each one.
        ui::ScriptedResponder komunikaty;
        bool dodany = false;
        // Registered before the double-click that opens the holder list modally. The list is
        // closed with reject once the row has been added.
        whenModal<TfmED_podmiot>([&](TfmED_podmiot *lista) {
            dodajWladajacego(lista, uzytkownik, nazwisko, osoba, QStringLiteral("20261201"));
            dodany = true;
            EXPECT_EQ(lista->QP->state(), platform::db::DatasetState::Browse);
            EXPECT_EQ(lista->QP->value("osoba").toInt(), osoba) << "the list is on the new row";
            lista->reject();
        });
        // The first row of the parcel's holder grid, column 3: clicked first, then double-clicked.
        const QPoint pierwszy = f->DBGrid6->visualRect(f->DBGrid6->model()->index(0, 3)).center();
        QTest::mouseClick(f->DBGrid6->viewport(), Qt::LeftButton, {}, pierwszy);
        QTest::mouseDClick(f->DBGrid6->viewport(), Qt::LeftButton, {}, pierwszy);
        // The flag proves the handler ran, that is, the holder list really opened.
        ASSERT_TRUE(dodany) << "the holder list opened";

        for (const auto &k : komunikaty.shown())
            ADD_FAILURE() << "the clerk was shown: " << k.text.toStdString();
        EXPECT_EQ(wiersz(wlasciciel).toStdString(), przed.toStdString()) << "the owner row is as it was";
        EXPECT_EQ(tekst(QStringLiteral("select string_agg(kod || ':' || xmin, ',' order by kod) from M_PODMIOT"
                                       " where obiekt = %1 and kod <> %2 and osoba <> %3")
                            .arg(dzialka)
                            .arg(wlasciciel)
                            .arg(osoba))
                      .toStdString(),
                  inne.toStdString())
            << "no other row written";
        // The expected text is kch 2, share 1/1 and a start date from the typed 20261201. The end
        // date is 99 years on: 2026 + 99 = 2125, giving 2125-12-01.
        EXPECT_EQ(tekst(QStringLiteral("select concat_ws('|', kch, ul, um, data_od::date, data_do::date)"
                                       " from M_PODMIOT where obiekt = %1 and osoba = %2 and kz is null")
                            .arg(dzialka)
                            .arg(osoba))
                      .toStdString(),
                  "2|1|1|2026-12-01|2125-12-01")
            << "the new row has the period typed";
    }
}

// A holder row's period in edit: "KASUJ" beside "Do daty", then a click
// into the filled "Od daty" and Tab, nothing typed: "Do daty" becomes the
// same date 99 years later on that row, and ✓ writes it there and nowhere
// else. Leaving "Od daty" on a row only looked at puts nothing in edit.
TEST_F(NowyWladajacyTest, OdDatyOpuszczoneBezPisaniaUzupelniaDoDaty)
{
    // The lowest-kod usufruct row that has a start date, on a live parcel with rio 0 whose holders
    // are not in the grupa_wybor 0 group.
    const int uzytkownik = liczba(
        "select min(p.kod) from M_PODMIOT p join M_DZIALKA d on d.kod = p.obiekt and d.kz is null and d.rio = 0"
        " where p.kz is null and p.rodzaj_obiekt = 1 and p.kch = 2 and p.data_od is not null"
        " and p.obiekt not in (select obiekt from M_PODMIOT where kz is null and grupa_wybor = 0)");
    const int dzialka = liczba(QStringLiteral("select obiekt from M_PODMIOT where kod = %1").arg(uzytkownik));
    const QDate od = QDate::fromString(
        tekst(QStringLiteral("select data_od::date from M_PODMIOT where kod = %1").arg(uzytkownik)), Qt::ISODate);
    ASSERT_TRUE(od.isValid());
    // Every other row of the parcel with its xmin, compared before and after to prove that nothing
    // else was written.
    const QString inneWiersze = QStringLiteral("select string_agg(kod || ':' || xmin, ',' order by kod) from M_PODMIOT"
                                               " where obiekt = %1 and kod <> %2")
                                    .arg(dzialka)
                                    .arg(uzytkownik);
    const QString inne = tekst(inneWiersze);

    ZarejestrujModulDzialek();
    TfmMenuG menu;
    TfmED_dzialka *f = testsupport::edytorDzialekZMenu(menu, QStringLiteral("d.kod = %1").arg(dzialka));
    ASSERT_NE(f, nullptr);
    const QPointer<TfmED_dzialka> edytor = f;
    const auto zamknij = qScopeGuard([&] { delete edytor.data(); });
    ui::ScriptedResponder komunikaty;
    bool zapisany = false;
    whenModal<TfmED_podmiot>([&](TfmED_podmiot *lista) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(lista));
        platform::db::Query *qp = lista->QP;
        ASSERT_TRUE(qp->locate(QStringLiteral("kod"), {uzytkownik}));
        ui::DBGrid *siatka = lista->DBGrid1;
        // The grid row clicked is recNo() − 1 of the located record. The next assert checks the
        // cursor is on that holder.
        QTest::mouseClick(siatka->viewport(), Qt::LeftButton, {},
                          siatka->visualRect(siatka->model()->index(qp->recNo() - 1, 3)).center());
        ASSERT_EQ(qp->value("kod").toInt(), uzytkownik);
        ui::DbDateEdit *edOd = lista->edDataOd;
        // Clicks into "Od daty" and leaves with Tab without typing. Focus must really leave the
        // field, because the end date is filled on leaving it.
        const auto opusc = [&] {
            QApplication::processEvents();
            ASSERT_TRUE(edOd->isVisible());
            QTest::mouseClick(edOd, Qt::LeftButton, {}, QPoint(edOd->width() - 3, edOd->height() / 2));
            ASSERT_TRUE(edOd->hasFocus());
            QTest::keyClick(edOd, Qt::Key_Tab);
            EXPECT_FALSE(edOd->hasFocus());
        };

        opusc();
        // On a row that is not in edit, leaving the field must not start an edit.
        EXPECT_EQ(qp->state(), platform::db::DatasetState::Browse) << "a row only looked at";

        lista->Button2->click(); // "KASUJ" beside "Do daty"
        ASSERT_EQ(qp->state(), platform::db::DatasetState::Edit);
        ASSERT_TRUE(qp->value("data_do").isNull());
        // With the row in edit and "Do daty" empty, leaving "Od daty" fills in the end date, 99
        // years after the stored start date, on the same row.
        opusc();
        EXPECT_EQ(qp->value("kod").toInt(), uzytkownik);
        EXPECT_EQ(qp->value("data_do").toDate(), od.addYears(99));
        lista->DBNavigator1->button(ui::DBNavigator::Post)->click();
        QTest::qWait(100);
        // The row counts as saved only if the dataset is back in Browse after the post and the
        // wait.
        zapisany = qp->state() == platform::db::DatasetState::Browse;
        lista->reject();
    });
    const QPoint pierwszy = f->DBGrid6->visualRect(f->DBGrid6->model()->index(0, 3)).center();
    QTest::mouseClick(f->DBGrid6->viewport(), Qt::LeftButton, {}, pierwszy);
    QTest::mouseDClick(f->DBGrid6->viewport(), Qt::LeftButton, {}, pierwszy);
    EXPECT_TRUE(zapisany);
    for (const auto &k : komunikaty.shown())
        ADD_FAILURE() << "the clerk was shown: " << k.text.toStdString();
    // The end date is checked again as stored, read through the admin connection.
    EXPECT_EQ(tekst(QStringLiteral("select data_do::date from M_PODMIOT where kod = %1").arg(uzytkownik)),
              od.addYears(99).toString(Qt::ISODate));
    EXPECT_EQ(tekst(inneWiersze).toStdString(), inne.toStdString()) << "no other row written";
}

} // namespace
