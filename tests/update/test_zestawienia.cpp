// Snapshots and statements through the main menu's "Zapis stanu bazy danych"
// and "Generowanie zestawienia", offscreen, on a small register of three
// parcels in two units: the statement kinds against sums worked out by hand,
// a snapshot saved and compared with, the scope of a second run, the
// printout, deletion whole or not at all, and the rights of each step.
#include "app/Globals.h"
#include "app/fmMenuG.h"
#include "app/fmWybOB_formularz.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/report/PrintOutput.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/DBGrid.h"
#include "tests/support/GridMarks.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/UpdateSuite.h"
#include "tests/support/WhenModal.h"
#include "update/ModulAktualizacji.h"
#include "update/Zestawienie.h"
#include "update/fmED_zestaw.h"
#include "update/fmPrzeglad_zestawienie.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <future>
#include <memory>
#include <thread>

using platform::db::Connection;
using platform::db::DbError;
using sqltest::intOf;
using sqltest::valueOf;
using testsupport::whenModal;
namespace ui = platform::ui;

namespace {

// Units A (precincts Alfa, Beta) and B (Gamma); parcels 2 ha / 10 000 zł in
// Alfa, 3 ha / 20 000 zł in Beta, 5 ha / 50 000 zł in Gamma. Holders: Alfa
// owned by the municipality, in perpetual usufruct of two persons 1/2 each;
// Beta owned half by the municipality, half by a person; Gamma by a person.
// Usage groups: "Orne" (under "ROLNE", 3 zł/m2) 1.5, 1.0 and 5 ha, "ROLNE"
// itself (2 zł/m2) 2 ha in Beta.
const char *const kFixture = R"(
insert into M_JE (kod, teryt, nazwa) values (9001, '1234011', 'Jednostka A'), (9002, '1234022', 'Jednostka B');
insert into M_OBREBY (kod, kje, wyr, numer, nazwa) values
  (9011, 9001, 'N', '0001', 'Alfa'), (9012, 9001, 'N', '0002', 'Beta'), (9021, 9002, 'N', '0001', 'Gamma');
insert into M_SLOWNIK (kod, typ, opis) values (9101, 1, 'KUPNO'), (9102, 1, 'DAROWIZNA');
insert into M_SLOWNIK_RGR (kod, kodN, krst, wartosc, opis, sort) values
  (9201, null, 'R', 2, 'ROLNE', 1), (9202, 9201, 'R1', 3, 'Orne', 2);
insert into M_ZASOB (rodzajSIT) values (4);
insert into M_DZIALKA (kod, ko, n1, numer, pow, dokl, wartosc, komuna) values
  (9301, 9011, 1, '1', 2, 4, 10000, 9101), (9302, 9012, 2, '2', 3, 4, 20000, 9102),
  (9303, 9021, 3, '3', 5, 4, 50000, 9101);
insert into M_PODMIOT (obiekt, osoba, rodzaj_osoby, kch, ul, um)
select v.obiekt, v.osoba,
       (select kod from M_SLOWNIK where typ = 12 and kodSIT = v.rodzaj),
       (select kod from M_SLOWNIK where typ = 6 and odliczac = v.wladanie), v.ul, v.um
  from (values (9301, 1, 4, 2, 1, 1), (9301, 2, 0, 1, 1, 2), (9301, 3, 0, 1, 1, 2),
               (9302, 1, 4, 2, 1, 2), (9302, 4, 0, 2, 1, 2), (9303, 5, 0, 2, 1, 1))
       v(obiekt, osoba, rodzaj, wladanie, ul, um);
insert into M_DZ_RGR (kd, krgr, pow) values (9301, 9202, 1.5), (9302, 9202, 1.0), (9302, 9201, 2), (9303, 9202, 5);
insert into M_UWAGI (obiekt, tresc) values (9301, 'uwaga');
)";

class Zestawienia : public testsupport::UpdateSuite<Zestawienia> {
public:
    static QString databaseName() { return QStringLiteral("rv_update_zestawienia"); }
    static void prepareDatabase() { sql(QString::fromUtf8(kFixture)); }

protected:
    void startTest() override
    {
        UpdateSuite::startTest();
        odpowiedzi = std::make_unique<ui::ScriptedResponder>(std::vector<int>{}, ui::mrYes);
    }
    void endTest() override { odpowiedzi.reset(); }
    Connection &c() { return *dm->ADO; }

    // The window opened as the menu opens it, the step run in it.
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

    // "Generuj" with the choices given; the rows as "opis1|opis2|opis3|pow|wart|dpow|dwart".
    static QStringList generuj(TfmPrzeglad_zestawienie *f, int rodzaj, int roznicowe, int zakres)
    {
        f->RG1->button(rodzaj)->click();
        f->RG2->button(roznicowe)->click();
        f->RG3->button(zakres)->click();
        f->btGeneruj->click();
        QStringList wiersze;
        if (!f->spZ->isActive())
            return wiersze;
        for (int r = 0; r < f->spZ->recordCount(); ++r) {
            QStringList pola;
            for (int k = 0; k < 7; ++k) {
                const QVariant v = f->spZ->valueAt(r, k);
                pola << (v.isNull() ? QString() : v.toString());
            }
            wiersze << pola.join(u'|');
        }
        return wiersze;
    }

    QStringList komunikaty() const
    {
        QStringList l;
        for (const auto &m : odpowiedzi->shown())
            l << m.text;
        return l;
    }

    // Rows of every snapshot table and of M_SUMY under the key, "table=n".
    QString wierszeZapisu(int kod)
    {
        return valueOf(c(), QStringLiteral(
                                "select string_agg(t.tabela || '=' || (xpath('/row/n/text()', query_to_xml("
                                "format('select count(*) as n from %I where kop = %s', t.tabela, %1), false, true, "
                                "'')))[1]::text, ' ' order by t.nr) || ' m_sumy=' || "
                                "(select count(*) from M_SUMY where zestawienie = %1) from A_tabele() t")
                                .arg(kod))
            .toString();
    }

    // Saves a snapshot through the window; its key.
    int zapisz(const QString &data, const QString &opis)
    {
        wOknie<TfmED_zestaw>("Action35", [&](TfmED_zestaw *f) {
            f->MaskEdit1->setText(data);
            f->Edit1->setText(opis);
            f->BitBtn2->click();
        });
        return intOf(c(), "select coalesce(max(kod), 0) from M_ZESTAW");
    }

    std::unique_ptr<ui::ScriptedResponder> odpowiedzi;
};

TEST_F(Zestawienia, KindsOfTheCurrentRegisterMatchTheSumsWorkedOutByHand)
{
    struct Przypadek {
        int rodzaj;
        QStringList wiersze;
        QString suma;
    };
    const Przypadek przypadki[] = {
        {zsRodzajeOsob,
         {"||GMINA|3.5000|20000.00||", "||OSOBA FIZYCZNA|8.5000|70000.00||"},
         "SUMA: POW.[ha]:12,0000 ZMIANA POW.[ha]:0,0000  WARTOŚĆ [zł]:90000,00  ZMIANA WART.[zł]:0,00"},
        {zsWladanie,
         {"||UŻYTKOWANIE WIECZYSTE|2.0000|10000.00||", "||WŁASNOŚĆ|10.0000|80000.00||"},
         "SUMA: POW.[ha]:12,0000 ZMIANA POW.[ha]:0,0000  WARTOŚĆ [zł]:90000,00  ZMIANA WART.[zł]:0,00"},
        // The subtotal of the top-level group is left out of the sums.
        {zsUzytkowanie,
         {"R||ROLNE|9.5000|265000.00||", "R|ROLNE|ROLNE|2.0000|40000.00||", "R1|ROLNE|Orne|7.5000|225000.00||"},
         "SUMA: POW.[ha]:9,5000 ZMIANA POW.[ha]:0,0000  WARTOŚĆ [zł]:265000,00  ZMIANA WART.[zł]:0,00"},
        {zsPozyskanie,
         {"||DAROWIZNA|3.0000|20000.00||", "||KUPNO|7.0000|60000.00||"},
         "SUMA: POW.[ha]:10,0000 ZMIANA POW.[ha]:0,0000  WARTOŚĆ [zł]:80000,00  ZMIANA WART.[zł]:0,00"},
    };
    Uprawnienia = PRAWA_WSZYSTKIE & ~PRAWO_WYDRUKI;
    wOknie<TfmPrzeglad_zestawienie>("Action36", [&](TfmPrzeglad_zestawienie *f) {
        EXPECT_EQ(f->windowTitle(), "ZESTAWIENIA");
        for (const Przypadek &p : przypadki) {
            f->dblZasob->setKeyValue(QVariant());
            EXPECT_EQ(generuj(f, p.rodzaj, 0, zkCalaBaza), p.wiersze) << p.rodzaj;
            EXPECT_EQ(f->SBPanel2->text(), p.suma) << p.rodzaj;
        }
        // Kind 3 for the municipality's stock: each area by its ownership
        // share (1 in Alfa, 1/2 in Beta, none in Gamma).
        f->dblZasob->setKeyValue(4);
        EXPECT_EQ(generuj(f, zsUzytkowanie, 0, zkCalaBaza),
                  QStringList({"R||ROLNE|3.0000|80000.00||", "R|ROLNE|ROLNE|1.0000|20000.00||",
                               "R1|ROLNE|Orne|2.0000|60000.00||"}));
        EXPECT_TRUE(f->PanelZasob->isVisibleTo(f));
        // Results, but no printing without the printing right.
        EXPECT_FALSE(f->btWydruk->isEnabled());
        EXPECT_FALSE(f->btPodglad->isEnabled());
        // Chosen precincts with none marked, the cursor on one: no rows,
        // no error.
        testsupport::clickGridRow(f->DBGrid2, 0);
        ASSERT_FALSE(f->DBGrid2->hasMarks());
        EXPECT_TRUE(generuj(f, zsObreby, 0, zkObreby).isEmpty());
    });
    EXPECT_TRUE(komunikaty().isEmpty()) << komunikaty().join('\n').toStdString();
    // The window's selection rows go with it.
    EXPECT_EQ(intOf(c(), "select count(*) from T_WYBOR"), 0);
}

TEST_F(Zestawienia, ADifferenceStatementShowsTheChangeSinceTheSnapshotAndPrintsIt)
{
    // Without a snapshot a difference statement is not run.
    wOknie<TfmPrzeglad_zestawienie>("Action36", [&](TfmPrzeglad_zestawienie *f) {
        EXPECT_TRUE(generuj(f, zsObreby, 1, zkCalaBaza).isEmpty());
    });
    EXPECT_EQ(komunikaty(), QStringList{"Brak zapisanych stanów bazy."});
    odpowiedzi->clear();

    const int kod = zapisz("2026-03-01 12:30:15", "przed zmianą");
    ASSERT_GT(kod, 0);
    EXPECT_EQ(valueOf(c(), QStringLiteral("select to_char(data, 'YYYY-MM-DD HH24:MI:SS') || ' ' || opis from "
                                          "M_ZESTAW where kod = %1").arg(kod)).toString(),
              "2026-03-01 12:30:15 przed zmianą");
    sql("update M_DZIALKA set pow = pow + 1, wartosc = wartosc + 1000 where kod = 9301");

    wOknie<TfmPrzeglad_zestawienie>("Action36", [&](TfmPrzeglad_zestawienie *f) {
        ASSERT_TRUE(f->QJE->locate(QStringLiteral("kod"), {9001}));
        EXPECT_EQ(f->DBLDATA->keyValue().toInt(), kod);
        EXPECT_EQ(generuj(f, zsObreby, 1, zkJednostka),
                  QStringList({"1234011|Jednostka A|Alfa|3.0000|11000.00|1.0000|1000.00",
                               "1234011|Jednostka A|Beta|3.0000|20000.00|0.0000|0.00"}));
        EXPECT_EQ(f->SBPanel2->text(), "SUMA: POW.[ha]:6,0000 ZMIANA POW.[ha]:1,0000  WARTOŚĆ [zł]:31000,00  "
                                       "ZMIANA WART.[zł]:1000,00");
        EXPECT_TRUE(f->btPodglad->isEnabled());
        EXPECT_FALSE(f->DBGrid3->isColumnHidden(5));
        EXPECT_TRUE(f->DBGrid3->isColumnHidden(0));

        // The printout: heading, scope, totals.
        QTemporaryDir dir;
        const QString pdf = dir.filePath("zestawienie.pdf");
        {
            std::unique_ptr<platform::report::Report> r(f->UtworzWydruk());
            ASSERT_TRUE(r->build());
            QString blad;
            ASSERT_TRUE(platform::report::savePdf(*r, pdf, &blad)) << blad.toStdString();
        }
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(p.waitForFinished());
        const QString tekst = QString::fromUtf8(p.readAllStandardOutput()).simplified();
        for (const char *s : {"Zestawienie obrębowe Różnicowe: Stan aktualny - stan wg daty:2026-03-01 przed zmianą "
                              ".Zakres: Jednostka A",
                              "JEDN.EWID", "OBRĘB", "ZM.POW.[ha]", "Razem: 6,0000 31000,00 1,0000 1000,00",
                              "numer strony: 1"})
            EXPECT_TRUE(tekst.contains(QString::fromUtf8(s))) << s << "\n" << tekst.toStdString();

        // The preview opens on the same printout.
        bool podglad = false;
        whenModal<platform::report::ReportPreview>([&](platform::report::ReportPreview *v) {
            podglad = v->pageCount() == 1;
            v->btZamknij->click();
        });
        f->btPodglad->click();
        EXPECT_TRUE(podglad);

        // A narrower second run covers only its own precincts.
        f->RG3->button(zkObreby)->click();
        testsupport::clickGridRow(f->DBGrid2, 1, Qt::ControlModifier);
        ASSERT_EQ(f->DBGrid2->markedRows().size(), 1u);
        EXPECT_EQ(generuj(f, zsObreby, 1, zkObreby),
                  QStringList({"1234011|Jednostka A|Beta|3.0000|20000.00|0.0000|0.00"}));
        EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from T_WYBOR where kop = %1 and co = 8").arg(f->kop)), 1);
        EXPECT_EQ(f->Naglowek().toStdString(), "Zestawienie obrębowe Różnicowe: Stan aktualny - stan wg daty:2026-03-01 "
                                 "przed zmianą.Zakres: wybrane obręby z jedn.ewid.: Jednostka A :0002");
        // Whole base, current: all three precincts, no change columns.
        EXPECT_EQ(generuj(f, zsObreby, 0, zkCalaBaza).size(), 3);
        EXPECT_TRUE(f->DBGrid3->isColumnHidden(5));
    });
    EXPECT_TRUE(komunikaty().isEmpty()) << komunikaty().join('\n').toStdString();
    sql("update M_DZIALKA set pow = pow - 1, wartosc = wartosc - 1000 where kod = 9301");
}

TEST_F(Zestawienia, AnUnreadableDateSavesNothing)
{
    const int przed = intOf(c(), "select count(*) from M_ZESTAW");
    wOknie<TfmED_zestaw>("Action35", [&](TfmED_zestaw *f) {
        f->MaskEdit1->setText("2026-13-45 25:00:00");
        f->BitBtn2->click();
        EXPECT_FALSE(f->Panel2->text().contains("ZAPISANY"));
    });
    EXPECT_EQ(komunikaty(), QStringList{"BŁĄD POLA DATA:CZAS"});
    EXPECT_EQ(intOf(c(), "select count(*) from M_ZESTAW"), przed);
}

TEST_F(Zestawienia, ASnapshotIsDeletedWholeOrNotAtAll)
{
    const int kod = zapisz("2026-04-02 08:00:00", "do usunięcia");
    const QString pelny = wierszeZapisu(kod);
    for (const char *t : {"a_dzialka=3", "a_podmiot=6", "a_dzialka_udzial=", "a_dz_rgr=4", "a_uwagi=1", "a_stan=1"})
        EXPECT_TRUE(pelny.contains(QString::fromLatin1(t))) << pelny.toStdString();
    EXPECT_FALSE(pelny.contains("m_sumy=0"));

    // An error half way leaves it whole.
    sql("create function pg_temp_blad() returns trigger language plpgsql as $$ begin raise exception 'awaria'; end $$;"
        "create trigger blad before delete on A_UWAGI for each row execute function pg_temp_blad()");
    auto usun = [&](int odpowiedz) {
        odpowiedzi->push(odpowiedz);
        wOknie<TfmED_zestaw>("Action35", [&](TfmED_zestaw *f) {
            ASSERT_EQ(f->DBLookupComboBox1->keyValue().toInt(), kod);
            EXPECT_EQ(f->DBText1->text(), "do usunięcia");
            f->BitBtn1->click();
        });
    };
    usun(ui::mrYes);
    EXPECT_EQ(wierszeZapisu(kod), pelny);
    EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from M_ZESTAW where kod = %1").arg(kod)), 1);
    ASSERT_EQ(komunikaty().size(), 2);
    EXPECT_EQ(komunikaty()[0], "Usunąć zapis stanu bazy z 2026-04-02 08:00:00?");
    EXPECT_TRUE(komunikaty()[1].contains("awaria"));
    sql("drop trigger blad on A_UWAGI; drop function pg_temp_blad()");

    // "Nie" keeps it; "Tak" removes every row of its key.
    odpowiedzi->clear();
    usun(ui::mrNo);
    EXPECT_EQ(wierszeZapisu(kod), pelny);
    usun(ui::mrYes);
    EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from M_ZESTAW where kod = %1").arg(kod)), 0);
    EXPECT_FALSE(wierszeZapisu(kod).contains(QRegularExpression("=[1-9]"))) << wierszeZapisu(kod).toStdString();
}

TEST_F(Zestawienia, SavingNeedsTheChangesRightAndDeletingTheAdministrators)
{
    auto polacz = [&](const char *login, const QStringList &prawa) {
        auto k = std::make_unique<Connection>();
        k->setParams(testsupport::createOperator(databaseName(), QString::fromLatin1(login),
                                                 QStringLiteral("Haslo-%1").arg(login), prawa));
        k->open();
        return k;
    };
    auto stan = [](Connection &k, const QString &s) {
        try {
            sqltest::exec(k, s);
            return QStringLiteral("ok");
        } catch (const DbError &e) {
            return e.sqlState();
        }
    };
    auto przeglad = polacz("rv_zs_przeglad", {"m_przeglad"});
    auto zmiana = polacz("rv_zs_zmiana", {"m_przeglad", "m_zmiana"});
    auto adm = polacz("rv_zs_adm", {"m_przeglad", "m_adm"});

    const QString zapis = QStringLiteral("select M_ZESTAW_generuj('2026-05-01 10:00', 'operator')");
    EXPECT_EQ(stan(*przeglad, zapis), "42501");
    EXPECT_EQ(stan(*zmiana, zapis), "ok");
    const int kod = intOf(c(), "select max(kod) from M_ZESTAW");
    // Statements are for everyone who browses.
    EXPECT_EQ(stan(*przeglad, QStringLiteral("insert into T_WYBOR (obiekt, co, kop) values (9011, 8, 5); "
                                             "select * from T_ZESTAW_generuj(%1, 0, true, 5)").arg(kod)),
              "ok");
    EXPECT_EQ(stan(*zmiana, QStringLiteral("select M_ZESTAW_usun(%1)").arg(kod)), "42501");
    EXPECT_EQ(stan(*adm, QStringLiteral("select M_ZESTAW_usun(%1)").arg(kod)), "ok");
    EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from A_DZIALKA where kop = %1").arg(kod)), 0);
}

// A snapshot is one view of the register: a clerk who saves a parcel with
// its holder while the snapshot is being copied finds both in it or neither.
// The copy is held up at the holders' table until the clerk's parcel is
// committed: copied table after table, the parcel (copied earlier) would be
// missing while its holder (copied after) is there.
TEST_F(Zestawienia, ASnapshotSavedWhileAClerkSavesAParcelHoldsEveryHoldersParcel)
{
    const platform::db::ConnectionParams urzednikA = testsupport::createOperator(
        databaseName(), QStringLiteral("rv_zs_urzednik"), QStringLiteral("Haslo-rv_zs_urzednik"),
        {QStringLiteral("m_przeglad"), QStringLiteral("m_zmiana")});
    std::promise<void> zablokowana;
    bool dano = false;
    std::string blad;
    std::thread wstrzymanie([&] {
        try {
            Connection blokada;
            blokada.setParams(admin());
            blokada.open();
            blokada.beginTrans();
            sqltest::exec(blokada, QStringLiteral("lock table A_PODMIOT in exclusive mode"));
            dano = true;
            zablokowana.set_value();
            // Until the save waits for the holders' table.
            Connection obserwator;
            obserwator.setParams(admin());
            obserwator.open();
            // (pg_locks shows every database's, and a copy of one template
            // has the same table oids)
            const QString czeka = QStringLiteral(
                "select count(*) from pg_locks l join pg_class c on c.oid = l.relation "
                "join pg_database d on d.oid = l.database "
                "where c.relname = 'a_podmiot' and d.datname = current_database() and not l.granted");
            for (int i = 0; i < 600 && intOf(obserwator, czeka) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            Connection urzednik;
            urzednik.setParams(urzednikA);
            urzednik.open();
            sqltest::exec(urzednik, QStringLiteral(
                                        "insert into M_OSF (kod, plec) values (9306, 1); "
                                        "insert into M_DZIALKA (kod, ko, n1, numer, pow) values (9304, 9021, 4, '4', 1); "
                                        "insert into M_PODMIOT (obiekt, osoba, ul, um) values (9304, 9306, 1, 1)"));
            blokada.commitTrans();
        } catch (const std::exception &e) {
            blad = e.what();
            if (!dano)
                zablokowana.set_value();
        }
    });
    zablokowana.get_future().wait();
    const int kod = zapisz(QStringLiteral("2026-06-01 10:00:00"), QStringLiteral("w trakcie zapisu działki"));
    wstrzymanie.join();
    ASSERT_EQ(blad, "");
    EXPECT_EQ(komunikaty(), QStringList());
    EXPECT_EQ(valueOf(c(), QStringLiteral("select string_agg(p.obiekt::text, ', ') from A_PODMIOT p "
                                          "where p.kop = %1 and p.rodzaj_obiekt = 1 and not exists "
                                          "(select 1 from A_DZIALKA d where d.kop = p.kop and d.kod = p.obiekt)")
                                 .arg(kod))
                  .toString(),
              QString());
    EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from A_PODMIOT where kop = %1").arg(kod)),
              intOf(c(), QStringLiteral("select count(*) from M_PODMIOT where kz is null")));
}

} // namespace
