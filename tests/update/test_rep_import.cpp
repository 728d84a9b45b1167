// The update report on the fixture run of the update tests, with three more
// removed parcels to restore (6 of them in a switched-off group, 7 sharing its
// key with a real estate whose holder is in that group): the PDF's sections,
// identifiers, shares and restore numbering; the options section by section
// with the group filter on and off; the clerk's road from "Raporty" to the
// preview, the PDF and the printer; a unit whose TERYT is no number.
#include "app/fmMenuG.h"
#include "platform/report/PrintOutput.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/sql/UpdateRunsFixture.h"
#include "tests/support/WhenModal.h"
#include "tests/update/PrzegladZMenu.h"
#include "update/ModulAktualizacji.h"
#include "update/fmImport.h"
#include "update/repImport.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::report::ReportPreview;
using sqltest::intOf;
using testsupport::whenModal;
namespace ui = platform::ui;

namespace {

QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished());
    return QString::fromUtf8(p.readAllStandardOutput());
}

class RaportImportuTest : public testsupport::AppDatabaseSuite<RaportImportuTest> {
public:
    static QString databaseName() { return QStringLiteral("rv_update_rep_import"); }
    static void prepareDatabase()
    {
        sql(QString::fromUtf8(kUpdateRunsFixture));
        sql(QStringLiteral(
            "insert into M_DZIALKA (kod, kodSIT, ko, n1, numer, pow, kz) values"
            " (6, 106, 1, 6, '6', 0.1, 1), (7, 107, 1, 7, '7', 0.1, 1), (8, 108, 1, 8, '8', 0.1, 1);"
            "insert into gmina.dzialka (kod, ko, n1, pow) values (106, 70, 6, 0.1), (107, 70, 7, 0.1),"
            " (108, 70, 8, 0.1);"
            "select IMP_START(IMP_OTWORZ('Aktualizacja testowa'));"
            // A precinct of map sheets with a short number.
            "update M_OBREBY set numer = '12', nd_ark = 1 where kod = 1;"
            "update IMP_DZIALKA set arkusz = '3'; update M_DZIALKA set arkusz = '3';"
            // Group 99 is switched off by a current holder row.
            "update M_PODMIOT set grupa = 99, grupa_wybor = 0 where kod = 3;"
            // Holders of the removed parcels at their removal; 7 has none, and a
            // real estate with its key has a holder of group 99.
            "insert into M_PODMIOT (obiekt, rodzaj_obiekt, osoba, rodzaj_osoby, kch, ul, um, grupa, kz)"
            " select o, r, osoba, (select kod from M_SLOWNIK where typ = 12 and kodSIT = 0),"
            "        (select kod from M_SLOWNIK where typ = 6 and kodSIT = 1), ul, um, g, kz"
            "   from (values (5, 1, 11, 1, 2, null, 1), (6, 1, 12, 1, 1, 99, 1), (8, 1, 11, 1, 1, 4, 1),"
            "                (7, 2, 12, 1, 1, 99, null)) v(o, r, osoba, ul, um, g, kz);"
            // A father's first name for the printed description.
            "update M_OSF set kio = (select kod from M_SLOWNIK where typ = 17 and opis = 'Jan') where kod = 12;"
            // Holders to remove of the changed parcel 1/1: by its land-register
            // key and by its register parcel.
            "insert into IMP_PODMIOT_USUN (kop, rodzaj_obiekt, obiekt, kod_podmM, nazwa, kch_opis, ul, um, grupa)"
            " select kod, -1, 1, 2, 'Usuwany Rejestrowy', 'WŁASNOŚĆ', 1, 4, 5 from IMPORT union all"
            " select kod, 1, 101, 1, 'Usuwany Ewidencyjny', 'WŁASNOŚĆ', 3, 4, 5 from IMPORT;"
            // A new parcel's holder without a share.
            "update IMP_PODMIOT set ul = null, um = 0 where obiekt = 104;"));
    }

protected:
    void SetUp() override
    {
        AppDatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        ZarejestrujModulAktualizacji();
        Uprawnienia = PRAWA_WSZYSTKIE;
        kop = intOf(*dm->ADO, "select kod from IMPORT");
        ui::setResponder([this](const ui::MessageRequest &r) {
            komunikaty << r.text;
            return ui::mrOk;
        });
    }
    void TearDown() override
    {
        ui::setResponder({});
        platform::report::setSaveFileHook({});
        platform::report::setPrintDialogHook({});
        setDrukarkaDomyslnaHook({});
        AppDatabaseSuite::TearDown();
    }

    // The report's texts, page by page, joined by " | ".
    QString teksty(bool nowe, bool usun, bool zmien, bool przyw, bool filtr)
    {
        TrepImport r(dm->ADO);
        r.DrukujNoweDzialki = nowe;
        r.DrukujDzialkiDoUsuniecia = usun;
        r.DrukujZmienionePodmioty = zmien;
        r.DrukujDzialkiDoPrzywrocenia = przyw;
        r.UkryjWylaczoneGrupy = filtr;
        r.QIMP->setParam(QStringLiteral("kod"), kop);
        EXPECT_TRUE(r.build());
        QStringList t;
        for (int i = 0; i < r.pageCount(); ++i)
            t << r.pageTexts(i);
        return t.join(QStringLiteral(" | "));
    }

    void wPrzegladzie(std::function<void(TfmImport *)> krok) { PrzegladZMenu(krok); }

    int kop = 0;
    QStringList komunikaty;
    QTemporaryDir dir;
};

TEST_F(RaportImportuTest, TheRunToPdf)
{
    TrepImport r(dm->ADO);
    r.DrukujNoweDzialki = r.DrukujDzialkiDoUsuniecia = r.DrukujZmienionePodmioty = r.DrukujDzialkiDoPrzywrocenia =
        true;
    r.UkryjWylaczoneGrupy = true;
    r.QIMP->setParam(QStringLiteral("kod"), kop);
    ASSERT_TRUE(r.build());
    const QString pdf = dir.filePath(QStringLiteral("raport.pdf"));
    QString blad;
    ASSERT_TRUE(platform::report::savePdf(r, pdf, &blad)) << blad.toStdString();
    const QString tekst = pdfText(pdf);
    const QStringList strony = tekst.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(strony.size(), r.pageCount());
    // The sections start under the title; the run fits one page.
    EXPECT_EQ(r.pageCount(), 1);
    const QString tytul = QStringLiteral("ZESTAWIENIE DZIAŁEK I PODMIOTÓW W AKTUALIZACJI BAZY ROLVANY");
    EXPECT_TRUE(strony[0].contains(tytul));
    EXPECT_TRUE(strony[0].contains(QStringLiteral("data wydruku:")));
    EXPECT_TRUE(strony[0].contains(QStringLiteral("opis aktualizacji:")));
    EXPECT_TRUE(strony[0].contains(QStringLiteral("Aktualizacja testowa")));
    EXPECT_GT(strony[0].indexOf(QStringLiteral("NOWE DZIAŁKI")), strony[0].indexOf(tytul));
    EXPECT_TRUE(strony[0].contains(QStringLiteral("Zielonka-12-AR_3.4")));
    qsizetype poprzedni = -1;
    for (const char *naglowek : {"NOWE DZIAŁKI", "DZIAŁKI DO USUNIĘCIA", "DZIAŁKI Z MODYFIKACJĄ PODMIOTU",
                                 "WŁADAJĄCY - NOWE I ZMIENIONE POZYCJE", "WŁADAJĄCY - POZYCJE DO USUNIĘCIA",
                                 "DZIAŁKI DO PRZYWRÓCENIA DO ZASOBU"}) {
        const qsizetype i = tekst.indexOf(QString::fromUtf8(naglowek));
        EXPECT_GT(i, poprzedni) << naglowek;
        poprzedni = i;
    }
    // A new parcel of a precinct with sheets and a short number; its holder
    // without a share.
    EXPECT_TRUE(tekst.contains(QStringLiteral("Zielonka-12-AR_3.4"))) << tekst.toStdString();
    EXPECT_TRUE(tekst.contains(QStringLiteral("098628_2.0012.AR_3.4")));
    EXPECT_TRUE(tekst.contains(QRegularExpression(QStringLiteral("Wiśniewska.*udział: 1/1"))));
    EXPECT_TRUE(tekst.contains(QStringLiteral("Grupa: (brak)")));
    EXPECT_TRUE(tekst.contains(QStringLiteral("Tak")));
    // Restore rows numbered without a gap where parcel 6 is left out.
    QStringList numery;
    auto it = QRegularExpression(QStringLiteral("(\\d+)\\.\\s+Zielonka-Zielonka-AR_3\\.(\\d+)")).globalMatch(tekst);
    while (it.hasNext()) {
        const auto m = it.next();
        numery << m.captured(1) + u'=' + m.captured(2);
    }
    EXPECT_EQ(numery.join(u' '), QStringLiteral("1=5 2=7 3=8"));
    EXPECT_EQ(r.LicznikPozycji, 3);
}

// The holders as each section prints them, on the report's own texts.
TEST_F(RaportImportuTest, HoldersOfEachSection)
{
    const QString t = teksty(true, true, true, true, false);
    for (const char *oczekiwany :
         {// new parcel 104: its holder, kind of holding, share, group
          "Zielonka-12-AR_3.4 | 098628_2.0012.AR_3.4 | Grupa | Wiśniewska",
          // vanished parcel 3 with its register holder, of no group
          "Zielonka-0001-AR_3.3 | 098628_2.0001.AR_3.3 | Grupa | Nowak Anna | WŁASNOŚĆ | udział: 1/1 | "
          "ul. Polna 3/2",
          // parcel 1/1: two changed shares, status Z
          "WŁADAJĄCY - NOWE I ZMIENIONE POZYCJE | Grupa | Z | Kowalski",
          // and the holders to remove of 1/1, by name
          "WŁADAJĄCY - POZYCJE DO USUNIĘCIA | Grupa | Usuwany Ewidencyjny | WŁASNOŚĆ | udział: 3/4 | 5 | "
          "Usuwany Rejestrowy | WŁASNOŚĆ | udział: 1/4 | 5 | Zielonka-12-AR_3.2",
          // restore: the holder at the removal with parents, share, group
          "1. | Zielonka-Zielonka-AR_3.5 | 098628_2.0012.AR_3.5 | Tak | 1. | Kowalski Jan PESEL: 70010112345 | "
          "WŁASNOŚĆ | Udział: 1/2 | Grupa: (brak) | ul. Polna 3, 05-120 Zielonka",
          "Nowak Anna (Jan) PESEL: 75020254321 | WŁASNOŚĆ | Udział: 1/1 | Grupa: 99"}) {
        EXPECT_TRUE(t.contains(QString::fromUtf8(oczekiwany))) << oczekiwany << "\n" << t.toStdString();
    }
    // An empty holder list prints no share label without its share.
    EXPECT_FALSE(t.contains(QStringLiteral("udział:  |"))) << t.toStdString();
    // Parcel 7 has no holder at its removal: its holder band once, empty.
    EXPECT_TRUE(t.contains(QStringLiteral("3. | Zielonka-Zielonka-AR_3.7 | 098628_2.0012.AR_3.7 | Tak | 4. | "
                                          "Zielonka-Zielonka-AR_3.8")))
        << t.toStdString();
    // The name as the person description gives it for print.
    EXPECT_EQ(sqltest::valueOf(*dm->ADO, "select nazwa from M_opis_osoba(12, null, true, true)").toString(),
              QStringLiteral("Nowak Anna (Jan) PESEL: 75020254321"));
}

// Each section alone: a parcel with a holder of an excluded group is left
// out with the filter on and shown with it off; rows of another kind of
// object with the same key do not count.
TEST_F(RaportImportuTest, OptionsAndTheGroupFilter)
{
    // All off: the title only.
    const QString tytul = teksty(false, false, false, false, true);
    EXPECT_TRUE(tytul.startsWith(QStringLiteral("ZESTAWIENIE DZIAŁEK I PODMIOTÓW W AKTUALIZACJI BAZY ROLVANY")));
    EXPECT_FALSE(tytul.contains(QStringLiteral("DZIAŁKI"))) << tytul.toStdString();
    EXPECT_FALSE(tytul.contains(QStringLiteral("Zielonka")));

    struct Przypadek {
        const char *nazwa;
        bool nowe, usun, zmien, przyw;
        QString zmiana, powrot, dzialka;
        bool zFiltrem; // shown with the filter on
    };
    const QString k = QString::number(kop);
    const std::vector<Przypadek> przypadki = {
        {"new parcel", true, false, false, false,
         "update IMP_PODMIOT set grupa = 99 where obiekt = 104 and kop = " + k,
         "update IMP_PODMIOT set grupa = 4 where obiekt = 104 and kop = " + k, "Zielonka-12-AR_3.4", false},
        {"vanished parcel", false, true, false, false,
         "update IMP_PODMIOT_USUN set grupa = 99 where rodzaj_obiekt = -1 and obiekt = 3",
         "update IMP_PODMIOT_USUN set grupa = null where rodzaj_obiekt = -1 and obiekt = 3",
         "Zielonka-0001-AR_3.3", false},
        {"vanished parcel, a land-register parcel with its key", false, true, false, false,
         "insert into IMP_PODMIOT_USUN (kop, rodzaj_obiekt, obiekt, kod_podmM, grupa) values (" + k
             + ", 1, 3, 1, 99)",
         "delete from IMP_PODMIOT_USUN where rodzaj_obiekt = 1 and obiekt = 3", "Zielonka-0001-AR_3.3", true},
        {"changed holders", false, false, true, false,
         "update IMP_PODMIOT set grupa = 99 where obiekt = 101 and kodSIT = 1001",
         "update IMP_PODMIOT set grupa = 7 where obiekt = 101 and kodSIT = 1001", "Zielonka-12-AR_3.1/1", false},
        {"parcel to restore", false, false, false, true, "select 1", "select 1", "Zielonka-Zielonka-AR_3.6", false},
        {"parcel to restore, a real estate with its key", false, false, false, true, "select 1", "select 1",
         "Zielonka-Zielonka-AR_3.7", true},
    };
    for (const auto &p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        sql(p.zmiana);
        EXPECT_EQ(teksty(p.nowe, p.usun, p.zmien, p.przyw, true).contains(p.dzialka), p.zFiltrem);
        EXPECT_TRUE(teksty(p.nowe, p.usun, p.zmien, p.przyw, false).contains(p.dzialka));
        sql(p.powrot);
    }
}

// "Raporty", "Podgląd", "Zapisz PDF..."; "Wydruk" twice prints twice;
// "Ustawienia wydruku" asks for the printer first and a cancelled dialog
// prints nothing; the restore pop-up prints its section alone.
TEST_F(RaportImportuTest, ClerksRoadFromTheMenu)
{
    const QString pdf = dir.filePath(QStringLiteral("podglad.pdf"));
    platform::report::setSaveFileHook([&](const QString &, QWidget *) { return pdf; });
    QStringList wydruki;
    setDrukarkaDomyslnaHook([&](QPrinter &p) {
        wydruki << dir.filePath(QStringLiteral("wydruk%1.pdf").arg(wydruki.size() + 1));
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(wydruki.last());
    });
    int dialogi = 0;
    bool przyjmij = false;
    platform::report::setPrintDialogHook([&](QPrinter &p, QWidget *) {
        ++dialogi;
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(dir.filePath(QStringLiteral("dialog.pdf")));
        return przyjmij;
    });
    wPrzegladzie([&](TfmImport *f) {
        ASSERT_TRUE(f->btPodglad->isEnabled());
        int podglady = 0;
        whenModal<ReportPreview>([&](ReportPreview *p) {
            ++podglady;
            EXPECT_EQ(p->pageCount(), 1);
            p->btZapiszPdf->click();
            p->btZamknij->click();
        });
        f->btPodglad->click();
        EXPECT_EQ(podglady, 1);
        EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("DZIAŁKI DO PRZYWRÓCENIA DO ZASOBU")));

        f->btWydruk->click();
        f->btWydruk->click();
        ASSERT_EQ(wydruki.size(), 2);
        for (const QString &w : wydruki)
            EXPECT_TRUE(pdfText(w).contains(QStringLiteral("NOWE DZIAŁKI"))) << w.toStdString();
        EXPECT_EQ(dialogi, 0);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);

        f->cbUstawienia->setChecked(true);
        f->btWydruk->click();
        EXPECT_EQ(dialogi, 1);
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("dialog.pdf"))));
        przyjmij = true;
        f->cbUstawienia->setChecked(false);

        // The restore pop-up: its section alone, on the default printer.
        f->pmPrzywroc->actions().at(3)->trigger();
        EXPECT_FALSE(f->cbNoweDzialki->isChecked());
        EXPECT_FALSE(f->cbZmienionePodmioty->isChecked());
        EXPECT_TRUE(f->cbDoPrzywrocenia->isChecked());
        ASSERT_EQ(wydruki.size(), 3);
        const QString t = pdfText(wydruki.last());
        EXPECT_TRUE(t.contains(QStringLiteral("DZIAŁKI DO PRZYWRÓCENIA DO ZASOBU")));
        EXPECT_FALSE(t.contains(QStringLiteral("NOWE DZIAŁKI")));
        EXPECT_TRUE(t.contains(QStringLiteral("Zielonka-Zielonka-AR_3.6"))) << "the group filter is off";
        // "Działki z wyłączonych grup rejestrowych" unchecked: the filter is on.
        f->cbWylaczoneGrupy->setChecked(false);
        f->pmPrzywroc->actions().at(3)->trigger();
        ASSERT_EQ(wydruki.size(), 4);
        EXPECT_FALSE(pdfText(wydruki.last()).contains(QStringLiteral("Zielonka-Zielonka-AR_3.6")));

        // Unchecking every section leaves nothing to print.
        f->cbDoPrzywrocenia->setChecked(false);
        EXPECT_FALSE(f->btWydruk->isEnabled());
        EXPECT_FALSE(f->btPodglad->isEnabled());
    });
    EXPECT_TRUE(komunikaty.isEmpty()) << komunikaty.join('\n').toStdString();
}

// A unit whose TERYT code is no number ends the report with a message; the
// review stays usable and previews once the code is mended.
TEST_F(RaportImportuTest, TerytThatIsNoNumber)
{
    sql(QStringLiteral("update M_JE set teryt = '09X6282' where kod = 1"));
    wPrzegladzie([&](TfmImport *f) {
        int podglady = 0;
        f->btPodglad->click();
        EXPECT_EQ(komunikaty, QStringList{QStringLiteral("Kod TERYT jednostki Zielonka nie jest liczbą.")});
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        sql(QStringLiteral("update M_JE set teryt = '0986282' where kod = 1"));
        whenModal<ReportPreview>([&](ReportPreview *p) {
            ++podglady;
            p->btZamknij->click();
        });
        f->btPodglad->click();
        EXPECT_EQ(podglady, 1);
    });
    sql(QStringLiteral("update M_JE set teryt = '0986282' where kod = 1"));
}

} // namespace
