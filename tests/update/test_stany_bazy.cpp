// The snapshot browser and its parcel printout through the main menu's
// "Stany bazy", and the land-use statistics of "Rodzaje użytkowania gruntu"
// and "Obręby", offscreen, on a small register: a real estate of two parcels
// in two precincts, a loose parcel with shared ownership, a unit whose TERYT
// lost its leading zero, and a parcel in perpetual usufruct in a second unit.
#include "app/Globals.h"
#include "app/fmMenuG.h"
#include "app/fmWybOB_formularz.h"
#include "parcels/register/WyliczeniaRapDzialki.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/report/PrintOutput.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DbMemo.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/GridMarks.h"
#include "tests/support/UpdateSuite.h"
#include "tests/support/WhenModal.h"
#include "update/ModulAktualizacji.h"
#include "update/fmPrzeglad_RGR.h"
#include "update/fmPrzeglad_je_obreby.h"
#include "update/fmStanBazy.h"
#include "update/fmStanOpcjeDrukDzialki.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using platform::db::Connection;
using sqltest::intOf;
using sqltest::valueOf;
using testsupport::whenModal;
namespace ui = platform::ui;

namespace {

// Unit A (TERYT stored as 234011, its leading zero lost) with precincts 1
// "Alfa" and 2 "Beta"; unit B (1234022) with "Gamma"; unit C without parcels.
// Real estate N-1: parcel 10 (Alfa, 2 ha, 10 000 zł, the municipality's) and
// parcel 11 (Beta, 3 ha, 20 000 zł, a person's). Loose parcel 12 (Alfa, 1 ha,
// 5 000 zł) owned 1/2 by the municipality and 1/2 by a person. Parcel 13
// (Gamma, 5 ha) the municipality's, in perpetual usufruct of a person.
// Groups: R (2 zł/m2), R1 under R (3 zł/m2), O'R (1 zł/m2).
const char *const kFixture = R"(
insert into M_JE (kod, teryt, nazwa) values
  (9001, '234011', 'Jednostka A'), (9002, '1234022', 'Jednostka B'), (9003, '1234033', 'Jednostka C');
insert into M_OBREBY (kod, kje, wyr, numer, nazwa) values
  (9011, 9001, 'N', '1', 'Alfa'), (9012, 9001, 'N', '2', 'Beta'), (9021, 9002, 'N', '1', 'Gamma'),
  (9031, 9003, 'N', '1', 'Delta');
insert into M_ZASOB (rodzajSIT) values (4);
insert into M_NIE (kod, oznacz, ko) values (9401, 'N-1', 9011);
insert into M_DZIALKA (kod, ko, n1, numer, pow, dokl, wartosc, kn) values
  (9301, 9011, 10, '10', 2, 4, 10000, 9401), (9302, 9012, 11, '11', 3, 4, 20000, 9401),
  (9303, 9011, 12, '12', 1, 4, 5000, null), (9304, 9021, 13, '13', 5, 4, 50000, null);
insert into M_PODMIOT (obiekt, osoba, rodzaj_osoby, kch, ul, um)
select v.obiekt, v.osoba,
       (select min(kod) from M_SLOWNIK where typ = 12 and kodSIT = v.rodzaj),
       (select min(kod) from M_SLOWNIK where typ = 6 and odliczac = v.wladanie), v.ul, v.um
  from (values (9301, 1, 4, 2, 1, 1), (9302, 2, 0, 2, 1, 1), (9303, 1, 4, 2, 1, 2), (9303, 3, 0, 2, 1, 2),
               (9304, 1, 4, 2, 1, 1), (9304, 4, 0, 1, 1, 1))
       v(obiekt, osoba, rodzaj, wladanie, ul, um);
insert into M_SLOWNIK_RGR (kod, kodN, krst, wartosc, opis, sort) values
  (9201, null, 'R', 2, 'ROLNE', 1), (9202, 9201, 'R1', 3, 'Orne', 2), (9203, null, 'O''R', 1, 'Ogród', 3);
insert into M_DZ_RGR (kd, krgr, pow) values (9301, 9202, 1.5), (9302, 9201, 2), (9303, 9203, 0.5), (9304, 9202, 5);
insert into M_UWAGI (obiekt, tresc, rodzaj) values (9303, 'uwaga przed zapisem', 0);
)";

QString tekstPdf(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The first line holding the text, its words single-spaced.
QString linia(const QString &tekst, const QString &zawiera)
{
    for (const QString &l : tekst.split(u'\n'))
        if (l.contains(zawiera))
            return l.simplified();
    return {};
}

class StanyBazy : public testsupport::UpdateSuite<StanyBazy> {
public:
    static QString databaseName() { return QStringLiteral("rv_update_stany_bazy"); }
    static void prepareDatabase() { sql(QString::fromUtf8(kFixture)); }

protected:
    void startTest() override
    {
        UpdateSuite::startTest();
        odpowiedzi = std::make_unique<ui::ScriptedResponder>(std::vector<int>{}, ui::mrOk);
        platform::report::setSaveFileHook([this](const QString &, QWidget *) {
            ++zapisy;
            return dir.filePath(QStringLiteral("stan%1.pdf").arg(zapisy));
        });
    }
    void endTest() override
    {
        platform::report::setSaveFileHook({});
        odpowiedzi.reset();
    }
    Connection &c() { return *dm->ADO; }

    QStringList komunikaty() const
    {
        QStringList l;
        for (const auto &m : odpowiedzi->shown())
            l << m.text;
        return l;
    }

    // The windows of a kind the menu shows without blocking.
    template <class Okno>
    static QList<Okno *> okna()
    {
        QList<Okno *> l;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *o = qobject_cast<Okno *>(w); o && o->isVisible())
                l << o;
        return l;
    }
    // One opened by the action.
    template <class Okno>
    Okno *otworz(const char *akcja)
    {
        OtwieraczAkcjiMenu(QString::fromLatin1(akcja))();
        const auto l = okna<Okno>();
        return l.size() == 1 ? l.first() : nullptr;
    }

    template <class Okno>
    void wOknie(const char *akcja, std::function<void(Okno *)> krok)
    {
        bool byl = false;
        whenModal<Okno>([&](Okno *f) {
            byl = true;
            krok(f);
            f->reject();
        });
        OtwieraczAkcjiMenu(QString::fromLatin1(akcja))();
        EXPECT_TRUE(byl);
    }

    static void wybierz(LookupComboBox *l, const QVariant &klucz)
    {
        const int i = l->findData(klucz);
        ASSERT_GE(i, 0) << klucz.toString().toStdString();
        l->setCurrentIndex(i);
        emit l->activated(i);
    }

    // "Raport działki", then a run of the options to a PDF: its text.
    QString raport(TfmStanBazy *f, std::function<void(TfmStanOpcjeDrukDzialki *)> opcje)
    {
        QString tekst;
        whenModal<TfmStanOpcjeDrukDzialki>([&](TfmStanOpcjeDrukDzialki *o) {
            opcje(o);
            const int przed = zapisy;
            o->Drukuj(TfmOpcjeDrukDzialki::DoPliku);
            if (zapisy > przed)
                tekst = tekstPdf(dir.filePath(QStringLiteral("stan%1.pdf").arg(zapisy)));
            o->reject();
        });
        f->btRapDzialki->click();
        return tekst;
    }

    static QStringList wiersze(const platform::db::Query &q, const QStringList &pola)
    {
        QStringList w;
        for (int r = 0; r < q.recordCount(); ++r) {
            QStringList l;
            for (const QString &p : pola)
                l << q.valueAt(r, q.fieldIndex(p)).toString();
            w << l.join(u'|');
        }
        return w;
    }

    std::unique_ptr<ui::ScriptedResponder> odpowiedzi;
    QTemporaryDir dir;
    int zapisy = 0;
};

TEST(IdentyfikatorDzialki, PutsBackTheLeadingZeroOfTheTeryt)
{
    EXPECT_EQ(rap_dzialki::IdentyfikatorDzialki("234011", "1", "12"), "023401_1.0001.12");
    EXPECT_EQ(rap_dzialki::IdentyfikatorDzialki(" 1234022", "0003", "7/2.AR_4"), "123402_2.0003.7/2.AR_4");
}

TEST_F(StanyBazy, WithoutASnapshotNothingIsPrinted)
{
    ASSERT_EQ(intOf(c(), "select count(*) from M_ZESTAW"), 0);
    TfmStanBazy *f = otworz<TfmStanBazy>("Action37");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "STANY BAZY");
    EXPECT_FALSE(f->isModal());
    for (QPushButton *b : {f->btFiltr, f->btRaportOplaty, f->btPelneDane, f->btStanZasobu})
        EXPECT_FALSE(b->isEnabled());
    f->Button3->click();
    EXPECT_EQ(f->Panel1SB->text(), "DZ:4");
    EXPECT_FALSE(f->btRapDzialki->isEnabled());
    EXPECT_EQ(komunikaty(), QStringList{"Brak zapisanych stanów bazy."});
    f->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(okna<TfmStanBazy>().isEmpty());
}

TEST_F(StanyBazy, TheSnapshotPrintoutShowsTheParcelsAsTheSnapshotHeldThem)
{
    sqltest::exec(c(), "select M_ZESTAW_generuj('2026-02-01 10:00', 'stan testowy')");
    const int stan = intOf(c(), "select max(kod) from M_ZESTAW");
    // Changes after the snapshot: none of them is printed.
    sqltest::exec(c(), "update M_DZIALKA set pow = 4, wartosc = 9999 where kod = 9303;"
                       "insert into M_UWAGI (obiekt, tresc, rodzaj) values (9303, 'uwaga po zapisie', 0);"
                       "update M_PODMIOT set ul = 1, um = 4 where obiekt = 9303 and osoba = 1");

    TfmStanBazy *f = otworz<TfmStanBazy>("Action37");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->dblSTAN->keyValue().toInt(), stan);
    EXPECT_EQ(f->DBMemo1->toPlainText(), "stan testowy");
    // Precinct Alfa of unit A: parcels 10 and 12.
    wybierz(f->dblJE, 9001);
    wybierz(f->dblOB, 9011);
    f->Button3->click();
    EXPECT_EQ(f->Panel1SB->text(), "DZ:2");
    EXPECT_EQ(f->zakres, "Jednostka A.Alfa");
    ASSERT_TRUE(f->btRapDzialki->isEnabled());

    const QString pelny = raport(f, [&](TfmStanOpcjeDrukDzialki *o) {
        EXPECT_EQ(o->windowTitle(), "Opcje wydruku działek zasobu rolvany na dzień:2026-02-01");
        EXPECT_EQ(o->Kryterium(), "stan testowy zakres danych:Jednostka A.Alfa");
        EXPECT_FALSE(o->cb(TrepDzialki::Umowy)->isEnabled());
        // The listed parcels are the selection while the options are open.
        EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from T_WYBOR where co = 5 and kop = %1").arg(o->Kop)), 2);
        o->rbGmina->setChecked(true);
        o->cbBezWlasciciela->setChecked(false);
        for (auto s : {TrepDzialki::Wladajacy, TrepDzialki::Uwagi, TrepDzialki::Grupy})
            o->cb(s)->setChecked(true);
    });
    ASSERT_FALSE(pelny.isEmpty()) << komunikaty().join('\n').toStdString();
    const QString t = pelny.simplified();
    for (const char *s : {"WYDRUK DZIAŁEK Z BAZY ROLVANY", "stan na dzień: 2026-02-01",
                          "stan testowy zakres danych:Jednostka A.Alfa", "NIERUCHOMOŚĆ: N-1", "uwaga przed zapisem",
                          "KRŚT: R1", "KRŚT: O'R"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << pelny.toStdString();
    EXPECT_FALSE(t.contains("uwaga po zapisie")) << pelny.toStdString();
    // The real estate prints both its parcels, though one was listed;
    // numbers run across the report; the TERYT keeps its leading zero.
    EXPECT_TRUE(linia(pelny, "023401_1.0001.10").startsWith("1. 023401_1.0001.10 1 2,0000 10000,00 2,0000 10000,00 "
                                                            "2,0000 10000,00 Jednostka A Alfa 1"))
        << linia(pelny, "023401_1.0001.10").toStdString();
    EXPECT_TRUE(linia(pelny, "023401_1.0002.11").startsWith("2. 023401_1.0002.11 3,0000 20000,00 Jednostka A Beta 2"))
        << linia(pelny, "023401_1.0002.11").toStdString();
    EXPECT_EQ(linia(pelny, "SUMA W NIERUCHOMOŚCI:"), "SUMA W NIERUCHOMOŚCI: 5,0000 2,0000 0,0000 2,0000");
    EXPECT_EQ(linia(pelny, "30000,00"), "30000,00 10000,00 0,00 10000,00");
    // The snapshot's area and its half share, not today's.
    EXPECT_TRUE(linia(pelny, "023401_1.0001.12").startsWith("3. 023401_1.0001.12 0,5 1,0000 5000,00 0,5000 2500,00 "
                                                            "0,5000 2500,00 Jednostka A Alfa 1"))
        << linia(pelny, "023401_1.0001.12").toStdString();
    EXPECT_EQ(linia(pelny, "RAZEM:"), "RAZEM: 6,0000 2,5000 0,0000 2,5000");
    EXPECT_EQ(linia(pelny, "35000,00"), "35000,00 12500,00 0,00 12500,00");
    EXPECT_EQ(pelny.count("udział:"), 4);

    // "Bez właściciela" with "Gmina": the municipality's holder lines go.
    const QString bez = raport(f, [&](TfmStanOpcjeDrukDzialki *o) {
        o->rbGmina->setChecked(true);
        o->cbBezWlasciciela->setChecked(true);
        o->cb(TrepDzialki::Wladajacy)->setChecked(true);
    });
    EXPECT_EQ(bez.count("udział:"), 2) << bez.toStdString();

    // "Województwo": refused, nothing prepared.
    const int przed = zapisy;
    raport(f, [&](TfmStanOpcjeDrukDzialki *o) { o->rbWojewodztwo->setChecked(true); });
    EXPECT_EQ(zapisy, przed);
    EXPECT_EQ(komunikaty(), QStringList{"WYBIERZ RODZAJ ZASOBU !"});
    // Nothing of the window's key is left once the options close.
    EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from T_WYBOR where kop = %1").arg(f->kop)), 0);
    EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from T_DZIALKA_UDZIAL where kop = %1").arg(f->kop)), 0);

    // A stock choice lists the parcels with a current owner of that kind.
    wybierz(f->DBLzASOB, 4);
    EXPECT_FALSE(f->btRapDzialki->isEnabled());
    f->btWszystkieJE->click();
    f->Button3->click();
    EXPECT_EQ(f->Panel1SB->text(), "DZ:3");
    f->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sqltest::exec(c(), "update M_DZIALKA set pow = 1, wartosc = 5000 where kod = 9303;"
                       "delete from M_UWAGI where tresc = 'uwaga po zapisie';"
                       "update M_PODMIOT set ul = 1, um = 2 where obiekt = 9303 and osoba = 1");
}

TEST_F(StanyBazy, SnapshotSharesFollowTheRegisterRule)
{
    sqltest::exec(c(), "select M_ZESTAW_generuj('2026-03-01 10:00', 'udzialy')");
    const int stan = intOf(c(), "select max(kod) from M_ZESTAW");
    const int gm = intOf(c(), "select min(kod) from M_SLOWNIK where typ = 12 and kodSIT = 4");
    const QString udzialy = QStringLiteral("select string_agg(kd || ':' || u_wl_gm::float || '/' || u_wu::float || '/' "
                                           "|| u_wl_wu_gm::float, ' ' order by kd) from T_DZIALKA_UDZIAL where kop = %1");
    sqltest::exec(c(), "insert into T_WYBOR (obiekt, co, kop) values (9301, 5, 71), (9303, 5, 71), (9304, 5, 71),"
                       " (9301, 5, 72), (9303, 5, 72), (9304, 5, 72)");
    sqltest::exec(c(), QStringLiteral("select T_DZIALKI_UDZIAL_generuj(%1, 71, false, null);"
                                      "select A_DZIALKI_UDZIAL_generuj(%1, 72, false, null, %2)").arg(gm).arg(stan));
    // The real estate's second parcel comes with the first.
    EXPECT_EQ(valueOf(c(), udzialy.arg(72)).toString(), "9301:1/0/1 9302:0/0/0 9303:0.5/0/0.5 9304:1/1/0");
    EXPECT_EQ(valueOf(c(), udzialy.arg(71)), valueOf(c(), udzialy.arg(72)));
    // A later change of the register moves the one, never the other.
    sqltest::exec(c(), QStringLiteral("update M_PODMIOT set ul = 1, um = 4 where obiekt = 9303 and osoba = 1;"
                                      "select T_DZIALKI_UDZIAL_generuj(%1, 71, false, null);"
                                      "select A_DZIALKI_UDZIAL_generuj(%1, 72, false, null, %2)").arg(gm).arg(stan));
    EXPECT_EQ(valueOf(c(), udzialy.arg(71)).toString(), "9301:1/0/1 9302:0/0/0 9303:0.25/0/0.25 9304:1/1/0");
    EXPECT_EQ(valueOf(c(), udzialy.arg(72)).toString(), "9301:1/0/1 9302:0/0/0 9303:0.5/0/0.5 9304:1/1/0");
    sqltest::exec(c(), "update M_PODMIOT set ul = 1, um = 2 where obiekt = 9303 and osoba = 1;"
                       "delete from T_WYBOR where kop in (71, 72); delete from T_DZIALKA_UDZIAL where kop in (71, 72)");
    EXPECT_THROW(sqltest::exec(c(), "select A_DZIALKI_UDZIAL_generuj(1, 73, false, null, -5)"), platform::db::DbError);
}

TEST_F(StanyBazy, LandUseStatisticsByGroup)
{
    struct Przypadek {
        const char *krst;      // "Filtruj" with this KRŚT pattern; null: "Wszystkie"
        int zaznaczony;        // the group row marked with Ctrl+click; -1 none (the cursor on
                               // the last row); -2 every row, with Ctrl+A
        const char *zasob;     // cb1's text
        bool bezWieczystych;
        QStringList wiersze;   // nazwa|nazwa_obrebu|pow|wartosc
        QStringList linie;     // the unit totals
        const char *status;
    };
    const QString a = QStringLiteral("Jednostka A").leftJustified(25), b = QStringLiteral("Jednostka B").leftJustified(25);
    const Przypadek przypadki[] = {
        {"R%", -1, "", false,
         {"Jednostka A|Alfa|1.5000|45000.00", "Jednostka A|Beta|2.0000|40000.00", "Jednostka B|Gamma|5.0000|150000.00"},
         {a + "  |  3,5000  |  85000,00", b + "  |  5,0000  |  150000,00"},
         " POW.ŁĄCZNA:8,5000   WARTOŚĆ ŁĄCZNA:235000,00"},
        {"O'R%", -1, "", false, {"Jednostka A|Alfa|0.5000|5000.00"}, {a + "  |  0,5000  |  5000,00"},
         " POW.ŁĄCZNA:0,5000   WARTOŚĆ ŁĄCZNA:5000,00"},
        {nullptr, -1, "", false,
         {"Jednostka A|Alfa|2.0000|50000.00", "Jednostka A|Beta|2.0000|40000.00", "Jednostka B|Gamma|5.0000|150000.00"},
         {a + "  |  4,0000  |  90000,00", b + "  |  5,0000  |  150000,00"},
         " POW.ŁĄCZNA:9,0000   WARTOŚĆ ŁĄCZNA:240000,00"},
        // Only R1 (the second row of the groups shown).
        {nullptr, 1, "", false, {"Jednostka A|Alfa|1.5000|45000.00", "Jednostka B|Gamma|5.0000|150000.00"},
         {a + "  |  1,5000  |  45000,00", b + "  |  5,0000  |  150000,00"},
         " POW.ŁĄCZNA:6,5000   WARTOŚĆ ŁĄCZNA:195000,00"},
        // Every row marked: as with none.
        {nullptr, -2, "", false,
         {"Jednostka A|Alfa|2.0000|50000.00", "Jednostka A|Beta|2.0000|40000.00", "Jednostka B|Gamma|5.0000|150000.00"},
         {a + "  |  4,0000  |  90000,00", b + "  |  5,0000  |  150000,00"},
         " POW.ŁĄCZNA:9,0000   WARTOŚĆ ŁĄCZNA:240000,00"},
        // The municipality's shares; without perpetual usufruct parcel 13 goes.
        {nullptr, -1, "zasób GMINY", false,
         {"Jednostka A|Alfa|1.7500|47500.00", "Jednostka B|Gamma|5.0000|150000.00"},
         {a + "  |  1,7500  |  47500,00", b + "  |  5,0000  |  150000,00"},
         " POW.ŁĄCZNA:6,7500   WARTOŚĆ ŁĄCZNA:197500,00"},
        {nullptr, -1, "zasób GMINY", true, {"Jednostka A|Alfa|1.7500|47500.00"}, {a + "  |  1,7500  |  47500,00"},
         " POW.ŁĄCZNA:1,7500   WARTOŚĆ ŁĄCZNA:47500,00"},
        {nullptr, -1, "zasób SKARBU PAŃSTWA", false, {}, {}, " POW.ŁĄCZNA:0,0000   WARTOŚĆ ŁĄCZNA:0,00"},
    };
    wOknie<TfmPrzeglad_RGR>("Action32", [&](TfmPrzeglad_RGR *f) {
        EXPECT_EQ(f->windowTitle(), "STATYSTYKA RODZAJU GRUNTU");
        for (const Przypadek &p : przypadki) {
            const std::string nazwa = std::string(p.krst ? p.krst : "*") + " " + std::to_string(p.zaznaczony) + " " +
                                      p.zasob + (p.bezWieczystych ? " bez WU" : "");
            if (p.krst) {
                f->Edit1->setText(QString::fromUtf8(p.krst));
                f->btFiltruj->click();
            } else {
                f->btWszystkie->click();
            }
            // The list was read again: nothing is marked.
            ASSERT_FALSE(f->DBGrid1->hasMarks()) << nazwa;
            if (p.zaznaczony >= 0)
                testsupport::clickGridRow(f->DBGrid1, p.zaznaczony, Qt::ControlModifier);
            else if (p.zaznaczony == -1)
                testsupport::clickGridRow(f->DBGrid1, f->QS->recordCount() - 1);
            else
                testsupport::markAllGridRows(f->DBGrid1);
            f->cb1->setCurrentText(QString::fromUtf8(p.zasob));
            f->cbWU->setChecked(p.bezWieczystych);
            f->btZestawienie->click();
            EXPECT_EQ(wiersze(*f->spZ, {"nazwa", "nazwa_obrebu", "pow", "wartosc"}), p.wiersze) << nazwa;
            QStringList linie;
            for (int i = 0; i < f->ListBox1->count(); ++i)
                linie << f->ListBox1->item(i)->text();
            EXPECT_EQ(linie, p.linie) << nazwa;
            EXPECT_EQ(f->Panel2->text(), QString::fromUtf8(p.status)) << nazwa;
        }
    });
    EXPECT_TRUE(komunikaty().isEmpty()) << komunikaty().join('\n').toStdString();
    EXPECT_EQ(intOf(c(), "select count(*) from T_WYBOR"), 0);
}

TEST_F(StanyBazy, UnitsAndPrecinctsByGroup)
{
    auto *f = otworz<TfmPrzeglad_je_obreby>("Action33");
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->isModal());
    // Units with current parcels only.
    EXPECT_EQ(wiersze(*f->qje, {"nazwa", "ilosc", "powd"}),
              QStringList({"Jednostka A|3|6.0000", "Jednostka B|1|5.0000"}));
    const QStringList pola = {"krst", "nadrz", "opis", "pow", "wart"};
    const QStringList wszystkie{"R||ROLNE|2.0000|40000.00", "R1|ROLNE|Orne|6.5000|195000.00",
                               "O'R||Ogród|0.5000|5000.00"};
    // No unit marked, the cursor on the second: every unit.
    testsupport::clickGridRow(f->DBGrid1, 1);
    ASSERT_FALSE(f->DBGrid1->hasMarks());
    f->btJE->click();
    EXPECT_EQ(wiersze(*f->spZ, pola), wszystkie);
    // A second statement with fewer units counts only those.
    testsupport::clickGridRow(f->DBGrid1, 1, Qt::ControlModifier);
    f->btJE->click();
    EXPECT_EQ(wiersze(*f->spZ, pola), QStringList({"R1|ROLNE|Orne|5.0000|150000.00"}));
    // Every unit marked with Ctrl+A; a double click takes the marks away.
    testsupport::markAllGridRows(f->DBGrid1);
    f->btJE->click();
    EXPECT_EQ(wiersze(*f->spZ, pola), wszystkie);
    testsupport::doubleClickGridRow(f->DBGrid1, 0);
    EXPECT_FALSE(f->DBGrid1->hasMarks());
    // Precincts of the unit shown: Beta only.
    testsupport::clickGridRow(f->DBGrid1, 0);
    ASSERT_EQ(f->qje->value(QStringLiteral("kod")).toInt(), 9001);
    EXPECT_EQ(wiersze(*f->QOB, {"numer", "ilosc"}), QStringList({"1|2", "2|1"}));
    testsupport::clickGridRow(f->DBGrid2, 1, Qt::ControlModifier);
    f->btObreby->click();
    EXPECT_EQ(wiersze(*f->spZ, pola), QStringList({"R||ROLNE|2.0000|40000.00"}));
    EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from T_WYBOR where kop = %1").arg(f->kop)), 0);
    f->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
