// The update run driven from the main menu's "&Aktualizacja", offscreen, on
// the fixture run of the update tests: which steps the menu offers, a whole
// run (Start, the review, persons, parcels, the fee update and its reports)
// with the register checked after each step, abandoning a run, a Start
// refused while another workstation has a run open, and a Start whose
// preparation fails.
#include "app/fmMenuG.h"
#include "app/Globals.h"
#include "app/Settings.h"
#include "app/StopWatch.h"
#include "fees/update/rapUpdatePaymentForm.h"
#include "fees/update/UpdatePaymentDlg.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/sql/UpdateRunsFixture.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestText.h"
#include "tests/support/WhenModal.h"
#include "tests/update/PrzegladZMenu.h"
#include "update/AktualizacjaMenu.h"
#include "update/fmImport.h"
#include "update/ImportProgressForm.h"
#include "update/ModulAktualizacji.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using sqltest::errorOf;
using sqltest::exec;
using sqltest::intOf;
using sqltest::valueOf;
namespace ui = platform::ui;

namespace {

// Plays the clerk at the modal windows of a step: types the description,
// closes the progress window once it may, leaves the review, and hands the
// fee dialog to the test.
class Klerk : public QObject {
public:
    QString opis = QStringLiteral("Aktualizacja z menu");
    QStringList okna;
    std::function<void(TUpdatePaymentDlg *)> wOplatach;
    std::function<void(TfmImport *)> wPrzegladzie;

    Klerk()
    {
        connect(&timer_, &QTimer::timeout, this, [this] { krok(); });
        timer_.start(5);
    }

private:
    void krok()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (auto *d = qobject_cast<QInputDialog *>(w)) {
            okna << "Opis: " + d->windowTitle() + " / " + d->labelText() + " / " + d->textValue();
            d->setTextValue(opis);
            d->accept();
        } else if (auto *p = qobject_cast<TImportProgressForm *>(w); p && p->Zakonczony()) {
            okna << "Postęp: " + p->windowTitle() + " | " + p->lblMsg1->text() + " | " + p->lblMsg2->text();
            p->Button1->click();
        } else if (auto *f = qobject_cast<TfmImport *>(w)) {
            okna << "Przegląd: " + QString::number(f->Kop);
            if (wPrzegladzie)
                wPrzegladzie(f);
            f->reject();
        } else if (auto *o = qobject_cast<TUpdatePaymentDlg *>(w)) {
            okna << "Opłaty: " + o->windowTitle();
            if (wOplatach)
                wOplatach(o);
            if (o->isVisible())
                o->reject();
        }
    }
    QTimer timer_;
};

// The main menu of the program on a suite's own database, as the clerk with
// every right sees it, and the fee year 2025 unless the suite says otherwise.
template <class Suite>
class MenuSuite : public testsupport::AppDatabaseSuite<Suite> {
public:
    static QString rokOplaty() { return QStringLiteral("2025"); }

protected:
    void SetUp() override
    {
        testsupport::AppDatabaseSuite<Suite>::SetUp();
        if (::testing::Test::IsSkipped())
            return;
        ASSERT_TRUE(katalog.isValid());
        QDir::setCurrent(katalog.path());
        KatalogRoboczy = katalog.path();
        TSettings s;
        s.setRokOplaty(Suite::rokOplaty());
        s.SaveSettings();
        BazaSerwer = this->server();
        BazaLogin = this->admin().user;
        BazaHaslo = this->admin().password;
        Uprawnienia = PRAWA_WSZYSTKIE;
        ZarejestrujModulAktualizacji();
        menu = new TfmMenuG;
        fmMenuG = menu;
        menu->FormActivate();
        okna = std::make_unique<ui::ScriptedResponder>(std::vector<int>{}, ui::mrYes);
    }
    void TearDown() override
    {
        okna.reset();
        fmMenuG = nullptr;
        delete menu;
        testsupport::AppDatabaseSuite<Suite>::TearDown();
    }
    platform::db::Connection &c() { return *this->dm->ADO; }

    QString rows(const QString &select)
    {
        return valueOf(c(), "select coalesce(string_agg(r, ' | '), '') from (" + select + ") x(r)").toString();
    }
    // The steps the menu offers when the clerk opens "&Aktualizacja".
    QString oferowane()
    {
        auto *m = qobject_cast<QMenu *>(menu->Akcja("aktStart")->associatedObjects().value(0));
        EXPECT_TRUE(m);
        m->popup(QPoint(0, 0));
        m->hide();
        QStringList l;
        for (const char *n : {"aktStart", "aktPorzuc", "aktRaporty", "aktAktOsob", "aktAktDzialek"})
            if (menu->Akcja(n)->isEnabled())
                l << n;
        return l.join(' ');
    }
    QString run() { return rows("select concat_ws(':', stan, krok, opis) from (select * from IMPORT order by kod desc limit 1) i"); }
    QStringList pokazane()
    {
        QStringList l;
        for (const ui::MessageRequest &m : okna->shown())
            l << m.caption + ": " + m.text;
        okna->clear();
        return l;
    }
    void wybierz(const char *akcja) { menu->Akcja(akcja)->trigger(); }

    QTemporaryDir katalog;
    TfmMenuG *menu = nullptr;
    std::unique_ptr<ui::ScriptedResponder> okna;
};

class AktualizacjaMenuTest : public MenuSuite<AktualizacjaMenuTest> {
public:
    static QString databaseName() { return QStringLiteral("rv_update_menu"); }
    static void prepareDatabase() { sql(QString::fromUtf8(kUpdateRunsFixture)); }
};

// The demo database with its open run, the fee year that of its instalments.
class AktualizacjaDemoTest : public MenuSuite<AktualizacjaDemoTest> {
public:
    static QString databaseName() { return QStringLiteral("rv_update_menu_demo"); }
    static bool demoData() { return true; }
    static QString rokOplaty() { return QString::number(QDate::currentDate().year() + 1); }
};

// The pages of a report preview, joined.
QString strony(platform::report::ReportPreview *p)
{
    QStringList s;
    for (int i = 0; i < p->report().pageCount(); ++i)
        s << p->report().pageTexts(i);
    return s.join(u'|');
}

} // namespace

TEST_F(AktualizacjaMenuTest, OffersTheStepsTheOpenRunWaitsFor)
{
    struct Przypadek {
        const char *nazwa;
        int prawa;
        const char *przed; // brings the run to its state
        const char *oferowane;
        const char *klasyczne; // the hidden classic items, enabled or not
    };
    const Przypadek przypadki[] = {
        {"no right", PRAWO_PRZEGLADANIE | PRAWO_ZMIANY, "", "", "10000"},
        {"no run", PRAWA_WSZYSTKIE, "", "aktStart", "10000"},
        // The program stopped during Start: nothing to review or apply yet.
        {"Start interrupted", PRAWA_WSZYSTKIE, "select IMP_OTWORZ('Testowa')", "aktStart aktPorzuc", "11000"},
        {"stan 0", PRAWA_WSZYSTKIE, "select IMP_START(kod) from IMPORT where stan <> 2",
         "aktPorzuc aktRaporty aktAktOsob", "01110"},
        {"stan 1", PRAWA_WSZYSTKIE, "select AKTUALIZACJA_OSOB(kod) from IMPORT where stan <> 2",
         "aktPorzuc aktRaporty aktAktDzialek", "01101"},
    };
    for (const Przypadek &p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        if (*p.przed)
            exec(c(), p.przed);
        Uprawnienia = p.prawa;
        delete menu;
        menu = new TfmMenuG;
        fmMenuG = menu;
        menu->FormActivate();
        EXPECT_EQ(oferowane(), p.oferowane);
        // The hidden classic menu follows the run without the rights test.
        auto *mm = TAktualizacjaMenu::Dla(menu)->mmMenu->findChild<QMenu *>("mmAktualizacja");
        mm->popup(QPoint(0, 0));
        mm->hide();
        QStringList klasyczne;
        for (QAction *a : mm->actions())
            klasyczne << QString::number(a->isEnabled());
        EXPECT_EQ(klasyczne.join(""), p.klasyczne);
    }
    exec(c(), "select IMP_PORZUC(kod) from IMPORT where stan <> 2");
}

TEST_F(AktualizacjaMenuTest, TheHiddenInitialLoadShowsTheServersRefusal)
{
    EXPECT_FALSE(menu->Akcja("Action46")->isVisible());
    OtwieraczAkcjiMenu("Action46")();
    EXPECT_EQ(pokazane(), QStringList{"Błąd: Rejestr zawiera już działki; ładowanie z ewidencji gruntów jest "
                                      "możliwe tylko do pustego rejestru."});
    EXPECT_EQ(menu->PanelText(2), "");
}

TEST_F(AktualizacjaMenuTest, AWholeRunFromStartToTheFeeUpdate)
{
    // A new parcel in a precinct the register lacks cannot be added.
    exec(c(), "insert into gmina.obreby (kod, kje, wyr, numer, nazwa) values (71, 7, 'N', '0009', 'Las');"
              "insert into gmina.dzialka (kod, ko, n1, pow) values (106, 71, 6, 0.1000);");
    Klerk klerk;
    // In the review shown after Start the clerk marks everything he can.
    klerk.wPrzegladzie = ZaznaczWszystko;
    EXPECT_EQ(oferowane(), "aktStart");
    wybierz("aktStart");
    const int kop = intOf(c(), "select max(kod) from IMPORT");
    EXPECT_EQ(klerk.okna, QStringList({"Opis: OPIS AKTUALIZACJI / Wpisz ciąg znaków: / ",
                                       "Postęp: Aktualizacja bazy Rolvany - Aktualizacja z menu | "
                                       "Przygotowanie aktualizacji | Wykonano pomyślnie!",
                                       "Przegląd: " + QString::number(kop)}));
    EXPECT_EQ(run(), "0:1:Aktualizacja z menu");
    EXPECT_EQ(intOf(c(), QString("select count(*) from IMP_PODMIOT where kop = %1").arg(kop)), 5);
    EXPECT_EQ(menu->PanelText(4), "");
    klerk.wPrzegladzie = nullptr;

    klerk.okna.clear();
    EXPECT_EQ(oferowane(), "aktPorzuc aktRaporty aktAktOsob");
    wybierz("aktAktOsob");
    EXPECT_EQ(pokazane(), QStringList{"Potwierdzenie: Zaktualizować osoby?"});
    EXPECT_EQ(klerk.okna, QStringList{"Postęp: Aktualizacja bazy Rolvany - Aktualizacja z menu | "
                                      "Aktualizacja słownika osób | Wykonano pomyślnie!"});
    EXPECT_EQ(run(), "1:2:Aktualizacja z menu");
    // The parcel to restore is back with the persons.
    EXPECT_EQ(rows("select concat_ws(':', kodSIT, kz is null) from M_DZIALKA where kodSIT = 105"), "105:t");
    EXPECT_EQ(rows("select n.opis from M_OSF f join M_SLOWNIK n on n.kod = f.kn where f.kodSIT = 11"),
              "Kowalski-Nowy");

    // Parcels, then the fee dialog: both reports, "Zastosuj", then OK.
    klerk.okna.clear();
    QString oplaty, raty, tRatyPo;
    QStringList wDialogu;
    klerk.wOplatach = [&](TUpdatePaymentDlg *d) {
        EXPECT_FALSE(d->btZastosuj->isEnabled());
        testsupport::whenModal<platform::report::ReportPreview>([&](platform::report::ReportPreview *p) {
            oplaty = strony(p);
            p->reject();
        });
        d->btPokazOsoby->click();
        testsupport::whenModal<platform::report::ReportPreview>([&](platform::report::ReportPreview *p) {
            raty = strony(p);
            p->reject();
        });
        d->btPokazRaty->click();
        tRatyPo = valueOf(c(), "select count(*) from T_RATY").toString();
        d->cbAktualizujOplaty->setChecked(true);
        d->cbAktualizujRaty->setChecked(true);
        EXPECT_TRUE(d->btZastosuj->isEnabled());
        d->btZastosuj->click();
        EXPECT_FALSE(d->btZastosuj->isEnabled());
        // The fees now follow the shares: nothing left to show.
        d->btPokazOsoby->click();
        d->btOK->click();
        wDialogu = pokazane();
    };
    EXPECT_EQ(oferowane(), "aktPorzuc aktRaporty aktAktDzialek");
    wybierz("aktAktDzialek");
    EXPECT_EQ(klerk.okna, QStringList({"Postęp: Aktualizacja bazy Rolvany - Aktualizacja z menu | "
                                       "Aktualizacja działek i podmiotów | Wykonano pomyślnie!",
                                       "Opłaty: Zmiana udziałów - aktualizacja opłat"}));
    // "Zastosuj" then OK runs the update once.
    EXPECT_EQ(wDialogu, QStringList({"Potwierdzenie: Zaktualizować działki?",
                                     "Aktualizacja działek: Nie dodano nowych działek: 1 - ich obrębu nie ma "
                                     "w rejestrze.",
                                     "Aktualizacja opłat: Zaktualizowano poprawnie opłaty!",
                                     "Aktualizacja opłat ratalnych: Zaktualizowano poprawnie opłaty ratalne!",
                                     "Aktualizacja opłat: Brak opłat do zaktualizowania!"}));
    EXPECT_TRUE(oplaty.contains("Osoby ze zmienionymi udziałami - Aktualizacja opłat")) << oplaty.toStdString();
    for (const char *t : {"Działka:", "1/1", "Nowak Anna", "Udział stary:", "1/2", "2/3", "500,00", "666,67",
                          "Ilość osób: 1, Ilość działek: 1", "Strona 1/1"})
        EXPECT_TRUE(oplaty.contains(QString::fromUtf8(t))) << t << " in " << oplaty.toStdString();
    EXPECT_FALSE(oplaty.contains("Kowalski"));
    for (const char *t : {"Aktualizacja opłat ratalnych", "Kowalski-Nowy Jan", "1/3", "Raty stare", "Raty nowe",
                          "1.", "2.", "3.", "2025", "2027", "230,00", "410,00"})
        EXPECT_TRUE(raty.contains(QString::fromUtf8(t))) << t << " in " << raty.toStdString();
    EXPECT_EQ(tRatyPo, "0");

    EXPECT_EQ(run(), "2:4:Aktualizacja z menu");
    EXPECT_EQ(rows("select concat_ws(':', kodSIT, ul || '/' || um, oplata, grupa) from M_PODMIOT "
                   "where kodSIT in (1001, 1002) and kz is null order by kodSIT"),
              "1001:1/3:333.3333:7 | 1002:2/3:666.6667:7");
    // A smaller share lowers every instalment to the new fee at most.
    EXPECT_EQ(rows("select string_agg(kwota_brutto::text, ',' order by rata_za_rok) from M_RATY"),
              "410.0000,410.0000,410.0000");
    EXPECT_EQ(intOf(c(), "select count(*) from T_RATY"), 0);
    // Everything marked was written: the new parcel 104 with its holder, the
    // restored parcel 105 with its holder, the vanished parcel 3 closed.
    EXPECT_EQ(rows("select concat_ws(':', d.kodSIT, p.kodSIT, o.kodSIT) from M_DZIALKA d "
                   "join M_PODMIOT p on p.obiekt = d.kod and p.kz is null join M_OSF o on o.kod = p.osoba "
                   "where d.kz is null and d.kodSIT in (104, 105) order by d.kodSIT"),
              "104:1005:13 | 105:1007:11");
    EXPECT_EQ(intOf(c(), "select count(*) from M_DZIALKA where kodSIT in (103, 106) and kz is null"), 0);
    EXPECT_EQ(oferowane(), "aktStart");
}

// A run whose Start was cut off (the program stopped) is prepared again by
// Start, under its own key and description.
TEST_F(AktualizacjaMenuTest, AnInterruptedStartIsPreparedAgain)
{
    const int kop = intOf(c(), "select IMP_OTWORZ('Przerwana')");
    Klerk klerk;
    EXPECT_EQ(oferowane(), "aktStart aktPorzuc");
    okna->push(ui::mrNo);
    wybierz("aktStart");
    EXPECT_EQ(pokazane(), QStringList{QString("Potwierdzenie: Przygotowanie aktualizacji nr %1 zostało przerwane.\n"
                                              "Przygotować ją ponownie?").arg(kop)});
    EXPECT_EQ(run(), "0:0:Przerwana");
    wybierz("aktStart");
    EXPECT_EQ(klerk.okna, QStringList({"Postęp: Aktualizacja bazy Rolvany - Przerwana | Przygotowanie aktualizacji | "
                                       "Wykonano pomyślnie!",
                                       "Przegląd: " + QString::number(kop)}));
    EXPECT_EQ(run(), "0:1:Przerwana");
    EXPECT_EQ(oferowane(), "aktPorzuc aktRaporty aktAktOsob");
    exec(c(), QString("select IMP_PORZUC(%1)").arg(kop));
}

TEST_F(AktualizacjaMenuTest, AbandoningAndASecondRunOfAnotherWorkstation)
{
    Klerk klerk;
    klerk.opis = QStringLiteral("Druga");
    platform::db::Connection druga;
    druga.setParams(admin());
    druga.open();
    const int kop = intOf(druga, "select IMP_OTWORZ('Inna stacja')");
    exec(druga, QString("select IMP_START(%1)").arg(kop));
    const int zmiany = intOf(c(), "select count(*) from M_ZMIANA");
    // The menu still showed Start: the server refuses it, nothing else happens.
    wybierz("aktStart");
    EXPECT_EQ(pokazane(), QStringList{QString("Błąd: Aktualizacja nr %1 jest już otwarta.").arg(kop)});
    EXPECT_EQ(klerk.okna, QStringList{"Opis: OPIS AKTUALIZACJI / Wpisz ciąg znaków: / "});
    EXPECT_EQ(intOf(c(), "select count(*) from M_ZMIANA"), zmiany);
    EXPECT_EQ(run(), "0:1:Inna stacja");

    klerk.okna.clear();
    okna->push(ui::mrNo);
    wybierz("aktPorzuc");
    EXPECT_EQ(pokazane(), QStringList{"POTWIERDŹ: Porzucić IMPORT ?"});
    EXPECT_EQ(run(), "0:1:Inna stacja");
    wybierz("aktPorzuc");
    // The title names the run abandoned, not the description typed for the
    // refused Start.
    EXPECT_EQ(klerk.okna, QStringList{"Postęp: Aktualizacja bazy Rolvany - Inna stacja | Porzucanie aktualizacji | "
                                      "Wykonano pomyślnie!"});
    EXPECT_EQ(run(), "2:5:Inna stacja");
    EXPECT_EQ(oferowane(), "aktStart");
}

// A run started in an earlier session of the program, abandoned from a menu
// that never started one: its progress window names it by its description,
// or by its number when it has none.
TEST_F(AktualizacjaMenuTest, AbandoningARunOfAnEarlierSessionNamesItInTheTitle)
{
    for (const auto &[opis, nazwa] : {std::pair{"Z poprzedniej sesji", "Z poprzedniej sesji"}, {"", "nr %1"}}) {
        SCOPED_TRACE(nazwa);
        const int kop = intOf(c(), QString("select IMP_OTWORZ('%1')").arg(opis));
        exec(c(), QString("select IMP_START(%1)").arg(kop));
        Klerk klerk;
        EXPECT_EQ(oferowane(), "aktPorzuc aktRaporty aktAktOsob");
        wybierz("aktPorzuc");
        const QString tytul = *opis ? QString::fromUtf8(nazwa) : QString::fromUtf8(nazwa).arg(kop);
        EXPECT_EQ(klerk.okna, QStringList{"Postęp: Aktualizacja bazy Rolvany - " + tytul
                                          + " | Porzucanie aktualizacji | Wykonano pomyślnie!"});
        EXPECT_EQ(oferowane(), "aktStart");
    }
}

// A clerk corrects a person the run renamed while the run is open: the
// person is the run's until it ends, so the save is refused in Polish naming
// the run's change; the administrator then abandons the run from the menu,
// which puts the person back as the run found it.
TEST_F(AktualizacjaMenuTest, AClerkCannotSaveARowOfAnOpenRun)
{
    // The land register renames the person again.
    exec(c(), "update gmina.osf set nazwisko = 'Kowalski-Trzeci' where kod = 11");
    const QString osoba = "select concat_ws(':', n.opis, f.pesel) from M_OSF f join M_SLOWNIK n on n.kod = f.kn "
                          "where f.kod = 11";
    const QString przed = rows(osoba);
    Klerk klerk;
    klerk.wPrzegladzie = ZaznaczWszystko;
    wybierz("aktStart");
    klerk.wPrzegladzie = nullptr;
    const int kop = intOf(c(), "select max(kod) from IMPORT");
    wybierz("aktAktOsob");
    ASSERT_EQ(run(), "1:2:Aktualizacja z menu");
    ASSERT_NE(rows(osoba), przed) << "the run renamed the person";

    platform::db::Connection urzednik;
    urzednik.setParams(testsupport::createOperator(databaseName(), "akt_urzednik", "Haslo-AU",
                                                   {"m_przeglad", "m_zmiana"}));
    urzednik.open();
    const QString blad = errorOf(urzednik, "select M_zapisz_osobaF(0, 11, 1, 'Kowalski-Trzeci', 'Jan', "
                                           "pesel => '70010199999', wersja => (select xmin::text from M_OSF "
                                           "where kod = 11))");
    EXPECT_TRUE(blad.startsWith("Wiersze należą do otwartej zmiany: osoba fizyczna " +
                                sqltest::valueOf(urzednik, "select M_generuj_opis_osoba(11)").toString() + " — zmiana " +
                                QString::number(kop)) &&
                blad.endsWith("po zakończeniu lub porzuceniu tamtej zmiany."))
        << blad.toStdString();

    klerk.okna.clear();
    pokazane();
    wybierz("aktPorzuc");
    EXPECT_EQ(pokazane(), QStringList({"POTWIERDŹ: Porzucić IMPORT ?"}));
    EXPECT_EQ(rows(osoba), przed);
    EXPECT_EQ(run(), "2:5:Aktualizacja z menu");
}

TEST_F(AktualizacjaMenuTest, AStartWhosePreparationFailsIsAbandoned)
{
    Klerk klerk;
    BazaHaslo = QStringLiteral("zle-haslo");
    // While the error box is open, the progress window's clock stands and
    // its message line says the same.
    QStringList przyBledzie;
    ui::setResponder([&](const ui::MessageRequest &m) {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<TImportProgressForm *>(w); p && p->isVisible())
                przyBledzie << QString::number(p->StopWatch1->IsRunning()) + u' ' + p->lblMsg2->text();
        przyBledzie << m.text;
        return int(ui::mrOk);
    });
    wybierz("aktStart");
    EXPECT_EQ(przyBledzie, QStringList({"0 Błąd połączenia:\r\nNiepoprawny identyfikator lub hasło.",
                                        "Niepoprawny identyfikator lub hasło."}));
    ASSERT_EQ(klerk.okna.size(), 2);
    EXPECT_TRUE(klerk.okna[1].startsWith("Postęp: Aktualizacja bazy Rolvany - Aktualizacja z menu | "
                                         "Przygotowanie aktualizacji | Błąd połączenia:"))
        << klerk.okna[1].toStdString();
    // No review of empty buffers; Start is offered again.
    EXPECT_EQ(run(), "2:5:Aktualizacja z menu");
    EXPECT_EQ(oferowane(), "aktStart");
}

TEST(RaportAktualizacjiOplat, PrintsAMissingPartOfAShareAsOne)
{
    const std::tuple<QVariant, QVariant, const char *> przypadki[] = {
        {1, 3, "1/3"}, {0, 0, "1/1"}, {QVariant(), 4, "1/4"}, {2, QVariant(), "2/1"}};
    for (const auto &[ul, um, tekst] : przypadki)
        EXPECT_EQ(TekstUdzialuRaportu(ul, um), tekst);
}

// The demo's open run through the menu with everything the clerk can mark
// marked in its review: every new parcel the review and the report show is
// in the register afterwards with its holders, the report names every
// holder, and the share changes lower the fees and never raise an
// instalment.
TEST_F(AktualizacjaDemoTest, EverythingMarkedAddsEveryNewParcelTheReviewAndTheReportShow)
{
    const int kop = intOf(c(), "select kod from IMPORT where stan <> 2");
    const QString K = QString::number(kop);
    EXPECT_EQ(oferowane(), "aktPorzuc aktRaporty aktAktOsob");
    Klerk klerk;
    QStringList nowe;
    QString raport;
    klerk.wPrzegladzie = [&](TfmImport *f) {
        ZaznaczWszystko(f);
        auto *m = f->gridQDNP->model();
        for (int i = 0; i < m->rowCount(); ++i)
            nowe << m->index(i, 0).data().toString();
        testsupport::whenModal<platform::report::ReportPreview>([&](platform::report::ReportPreview *p) {
            raport = strony(p);
            p->reject();
        });
        f->pageImport->setCurrentWidget(f->tsStatystyka);
        f->btPodglad->click();
    };
    wybierz("aktRaporty");
    klerk.wPrzegladzie = nullptr;
    nowe.sort();
    EXPECT_EQ(nowe.size(), 5) << nowe.join(" | ").toStdString();
    // Every holder the report prints has a name.
    EXPECT_EQ(intOf(c(), "select count(*) from IMP_PODMIOT where kop = " + K + " and coalesce(nazwa, '') = ''"), 0);

    exec(c(), "create temp table raty_przed as select kod, kwota_brutto from M_RATY");
    EXPECT_EQ(oferowane(), "aktPorzuc aktRaporty aktAktOsob");
    wybierz("aktAktOsob");
    klerk.wOplatach = [&](TUpdatePaymentDlg *d) {
        d->cbAktualizujOplaty->setChecked(true);
        d->cbAktualizujRaty->setChecked(true);
        d->btOK->click();
    };
    EXPECT_EQ(oferowane(), "aktPorzuc aktRaporty aktAktDzialek");
    wybierz("aktAktDzialek");
    EXPECT_EQ(run(), "2:4:Demonstracyjna aktualizacja z ewidencji gruntów");
    EXPECT_EQ(klerk.okna.filter("Opłaty:").size(), 1);

    // The parcels the review showed as new are the register's, current, and
    // the report printed each (its own text of the parcel), with the holders
    // the land register gives it.
    const QString obreb = "case o.wyr when 'M' then o.numer else o.nazwa || ' ' || o.numer end";
    const QString dodane = " from M_DZIALKA d join M_OBREBY o on o.kod = d.ko join M_JE j on j.kod = o.kje "
                           "where d.kz is null and d.kodSIT in (select kd from IMP_DZIALKA where kop = " + K
                           + " and (jest is null or Przywrocic = 1))";
    QStringList wRejestrze = rows("select d.n1::text || coalesce('/' || d.n2::text, '') || '-' || " + obreb
                                  + " || '-' || j.nazwa" + dodane).split(" | ");
    wRejestrze.sort();
    EXPECT_EQ(wRejestrze, nowe);
    for (const QString &n : rows("select j.nazwa || '-' || " + obreb + " || '-' || case when o.nd_ark = 1 "
                                 "then 'AR_' || d.arkusz || '.' else '' end || d.numer" + dodane).split(" | "))
        EXPECT_TRUE(raport.contains(n)) << n.toStdString() << " in " << raport.toStdString();
    EXPECT_EQ(rows("select i.kodSIT::text from IMP_PODMIOT i where i.kop = " + K + " and i.rodzaj_obiekt = 1 "
                   "and not exists (select 1 from M_PODMIOT p join M_DZIALKA d on d.kod = p.obiekt and d.kz is null "
                   "where p.kodSIT = i.kodSIT and p.kz is null and d.kodSIT = i.obiekt)"),
              "");
    // Every holder of the added parcels is named in the report as the register names it.
    for (const QString &n : rows("select o.opis from M_PODMIOT p join V_OPIS_OSOBY o on o.kod = p.osoba "
                                 "where p.kz1 = " + K).split(" | "))
        EXPECT_TRUE(raport.contains(n)) << n.toStdString();

    // Holder 295 (Wspólnota Mieszkaniowa Rynek 1), share 1/1 to 2/3: its fee
    // and its instalments go down to the new fee; no instalment rose.
    EXPECT_EQ(rows("select concat_ws(':', ul || '/' || um, oplata) from M_PODMIOT where kod = 295"), "2/3:25262.4000");
    EXPECT_EQ(rows("select string_agg(kwota_brutto::text, ',' order by rata_za_rok) from M_RATY "
                   "where kodp = 295 and rok_oplaty = " + rokOplaty()),
              "25262.4000,25262.4000,25262.4000");
    EXPECT_EQ(intOf(c(), "select count(*) from M_RATY r join raty_przed b on b.kod = r.kod "
                         "where r.kwota_brutto > b.kwota_brutto"),
              0);
}

// The menu runs the parcel step with the last step in one transaction, which
// ends the run. A clerk's save of a parcel it wrote would be refused after
// the wait all the same (the run's change still open as his statement sees
// it): it is refused at once, naming the run, and nothing of it stays;
// the run then ends. Another session holds a holder the last step
// regroups, so that the transaction waits holding the parcel, and lets go
// a while after the clerk's save began (a save kept waiting would meet the
// run's commit and be told of an open change).
TEST_F(AktualizacjaMenuTest, AClerksSaveBehindTheParcelStepIsRefusedAtOnce)
{
    // Whatever the suite's runs left: the parcel step writes parcel 1 (its
    // area), the last step regroups holder 1.
    exec(c(), "update M_DZIALKA set pow = 0.5 where kod = 1; update M_PODMIOT set grupa = null where kod = 1");
    const int kop = intOf(c(), "select IMP_OTWORZ('Aktualizacja z menu')");
    exec(c(), QString("select IMP_START(%1); select AKTUALIZACJA_OSOB(%1)").arg(kop));
    const platform::db::ConnectionParams urzednik =
        testsupport::createOperator(databaseName(), "menu_czeka", "Haslo-M1", {"m_przeglad", "m_zmiana"});
    // Until a session of login in this database waits for a lock (or enough):
    // the tests beside this one use the same logins in their own databases.
    const auto czekaNaBlokade = [](platform::db::Connection &a, const QString &login, const std::atomic<bool> &dosc) {
        for (int i = 0; i < 2400 && !dosc; ++i) {
            if (intOf(a, "select count(*) from pg_stat_activity where wait_event_type = 'Lock' and usename = '" +
                             login + "' and datname = current_database()") > 0)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    };
    std::atomic<bool> trzymany{false}, zapisany{false};
    QString blad = QStringLiteral("(nie zapisywał)");
    std::thread trzymajacy([&] {
        auto a = sqltest::connect(admin());
        auto patrzy = sqltest::connect(admin()); // sees the server afresh, outside a's transaction
        a->beginTrans();
        exec(*a, "select 1 from M_PODMIOT where kod = 1 for update");
        trzymany = true;
        czekaNaBlokade(*patrzy, urzednik.user, zapisany);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        a->rollbackTrans();
    });
    std::thread zapis([&] {
        auto a = sqltest::connect(admin());
        czekaNaBlokade(*a, admin().user, zapisany);
        auto u = sqltest::connect(urzednik);
        blad = errorOf(*u, "update M_DZIALKA set karta_inw = 'B' where kod = 1");
        zapisany = true;
    });
    while (!trzymany)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Klerk klerk;
    wybierz("aktAktDzialek");
    trzymajacy.join();
    zapis.join();
    EXPECT_TRUE(blad.startsWith(QString("Zapisu nie wykonano: działka 1/1 (obręb 0001, jednostka Zielonka): ten "
                                        "wiersz zapisuje teraz aktualizacja nr %1 z ewidencji gruntów — operator %2 (")
                                    .arg(kop)
                                    .arg(admin().user)))
        << blad.toStdString();
    EXPECT_EQ(run(), "2:4:Aktualizacja z menu");
    EXPECT_EQ(valueOf(c(), "select concat_ws(':', pow, karta_inw) from M_DZIALKA where kod = 1").toString(), "0.5500");
}
