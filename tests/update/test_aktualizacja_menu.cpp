// The update run driven from the main menu's "&Aktualizacja", offscreen, on
// the fixture run of the update tests: which steps the menu offers, a whole
// run (Start, the review, persons, parcels, the fee update and its reports)
// with the register checked after each step, abandoning a run, a Start
// refused while another workstation has a run open, and a Start whose
// preparation fails.
#include "app/Globals.h"
#include "app/Settings.h"
#include "app/fmMenuG.h"
#include "fees/UpdatePaymentDlg.h"
#include "fees/rapUpdatePaymentForm.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/sql/UpdateRunsFixture.h"
#include "tests/support/WhenModal.h"
#include "update/AktualizacjaMenu.h"
#include "update/ImportProgressForm.h"
#include "update/ModulAktualizacji.h"
#include "update/fmImport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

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

class AktualizacjaMenuTest : public testsupport::AppDatabaseSuite<AktualizacjaMenuTest> {
public:
    static QString databaseName() { return QStringLiteral("rv_update_menu"); }
    static void prepareDatabase() { sql(QString::fromUtf8(kUpdateRunsFixture)); }

protected:
    void SetUp() override
    {
        AppDatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(katalog.isValid());
        QDir::setCurrent(katalog.path());
        KatalogRoboczy = katalog.path();
        TSettings s;
        s.setRokOplaty(QStringLiteral("2025"));
        s.SaveSettings();
        BazaSerwer = server();
        BazaLogin = admin().user;
        BazaHaslo = admin().password;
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
        AppDatabaseSuite::TearDown();
    }
    platform::db::Connection &c() { return *dm->ADO; }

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
    };
    const Przypadek przypadki[] = {
        {"no right", PRAWO_PRZEGLADANIE | PRAWO_ZMIANY, "", ""},
        {"no run", PRAWA_WSZYSTKIE, "", "aktStart"},
        {"stan 0", PRAWA_WSZYSTKIE, "select IMP_START(IMP_OTWORZ('Testowa'))", "aktPorzuc aktRaporty aktAktOsob"},
        {"stan 1", PRAWA_WSZYSTKIE, "select AKTUALIZACJA_OSOB(kod) from IMPORT where stan <> 2",
         "aktPorzuc aktRaporty aktAktDzialek"},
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
        EXPECT_EQ(klasyczne.join(""), *p.przed == 0 ? "10000" : p.oferowane == QString("aktPorzuc aktRaporty aktAktOsob")
                                                                     ? "01110" : "01101");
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
    Klerk klerk;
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
    // The review marks everything.
    for (const char *t : {"IMP_OSOBA", "IMP_DZIALKA", "IMP_DZIALKA_USUN", "IMP_PODMIOT", "IMP_PODMIOT_USUN"})
        exec(c(), QString("update %1 set zapisac = 1 where kop = %2").arg(t).arg(kop));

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
                                     "Aktualizacja opłat: Zaktualizowano poprawnie opłaty!",
                                     "Aktualizacja opłat ratalnych: Zaktualizowano poprawnie opłaty ratalne!",
                                     "Aktualizacja opłat: Brak opłat do zaktualizowania!"}));
    EXPECT_TRUE(oplaty.contains("Osoby ze zmienionymi udziałami - Aktualizacja opłat")) << oplaty.toStdString();
    for (const char *t : {"Działka:", "1/1", "Nowak Anna", "Udział stary:", "1/2", "2/3", "500,00", "666,67",
                          "Ilość osób: 1, Ilość działek: 1", "Strona 1/1"})
        EXPECT_TRUE(oplaty.contains(QString::fromUtf8(t))) << t << " in " << oplaty.toStdString();
    EXPECT_FALSE(oplaty.contains("Kowalski"));
    for (const char *t : {"Aktualizacja opłat ratalnych", "Kowalski-Nowy Jan", "1/3", "Raty stare", "Raty nowe",
                          "1.", "2.", "3.", "2025", "2027", "230,00", "820,00", "410,00"})
        EXPECT_TRUE(raty.contains(QString::fromUtf8(t))) << t << " in " << raty.toStdString();
    EXPECT_EQ(tRatyPo, "0");

    EXPECT_EQ(run(), "2:4:Aktualizacja z menu");
    EXPECT_EQ(rows("select concat_ws(':', kodSIT, ul || '/' || um, oplata, grupa) from M_PODMIOT "
                   "where kodSIT in (1001, 1002) and kz is null order by kodSIT"),
              "1001:1/3:333.3333:7 | 1002:2/3:666.6667:7");
    EXPECT_EQ(rows("select string_agg(kwota_brutto::text, ',' order by rata_za_rok) from M_RATY"),
              "1230.0000,820.0000,410.0000");
    EXPECT_EQ(intOf(c(), "select count(*) from T_RATY"), 0);
    EXPECT_EQ(oferowane(), "aktStart");
}

TEST_F(AktualizacjaMenuTest, AbandoningAndASecondRunOfAnotherWorkstation)
{
    Klerk klerk;
    klerk.opis = QStringLiteral("Druga");
    platform::db::Connection druga;
    druga.setParams(admin());
    druga.open();
    const int kop = intOf(druga, "select IMP_OTWORZ('Inna stacja')");
    const int zmiany = intOf(c(), "select count(*) from M_ZMIANA");
    // The menu still showed Start: the server refuses it, nothing else happens.
    wybierz("aktStart");
    EXPECT_EQ(pokazane(), QStringList{QString("Błąd: Aktualizacja nr %1 jest już otwarta.").arg(kop)});
    EXPECT_EQ(klerk.okna, QStringList{"Opis: OPIS AKTUALIZACJI / Wpisz ciąg znaków: / "});
    EXPECT_EQ(intOf(c(), "select count(*) from M_ZMIANA"), zmiany);
    EXPECT_EQ(run(), "0:0:Inna stacja");

    klerk.okna.clear();
    okna->push(ui::mrNo);
    wybierz("aktPorzuc");
    EXPECT_EQ(pokazane(), QStringList{"POTWIERDŹ: Porzucić IMPORT ?"});
    EXPECT_EQ(run(), "0:0:Inna stacja");
    wybierz("aktPorzuc");
    EXPECT_EQ(klerk.okna, QStringList{"Postęp: Aktualizacja bazy Rolvany - Druga | Porzucanie aktualizacji | "
                                      "Wykonano pomyślnie!"});
    EXPECT_EQ(run(), "2:5:Inna stacja");
    EXPECT_EQ(oferowane(), "aktStart");
}

TEST_F(AktualizacjaMenuTest, AStartWhosePreparationFailsIsAbandoned)
{
    Klerk klerk;
    BazaHaslo = QStringLiteral("zle-haslo");
    wybierz("aktStart");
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
