// The register-change form on its own database: starting a change on a new
// document, ending it, abandoning it (with a failing server procedure too),
// the undoing on the server, and two clerks starting changes at once.
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "app/fmMenuG.h"
#include "parcels/ModulDzialek.h"
#include "parcels/changes/RegulyZmian.h"
#include "parcels/changes/fmED_ZMIANA.h"
#include "persons/ModulOsob.h"
#include "persons/documents/fmED_dokument.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

using platform::ui::ScriptedResponder;

namespace {

const QString kDb = QStringLiteral("t_parcels_zmiana");

class ZmianaTest : public testsupport::AppDatabaseSuite<ZmianaTest> {
public:
    static QString databaseName() { return kDb; }
    static void prepareDatabase()
    {
        sql("insert into M_SLOWNIK (kod, typ, opis) values (9001, 20, 'PODZIAŁ DZIAŁKI'), "
            "(9002, 20, 'ZMIANA WŁAŚCICIELA'), (9101, 15, 'AKT NOTARIALNY'), (9201, 11, 'SĄD REJONOWY');"
            "insert into M_JE (kod, teryt, nazwa) values (1, '1412011', 'Miasto');"
            "insert into M_OBREBY (kod, kje, numer, nazwa) values (1, 1, '0001', 'Centrum');"
            "insert into M_DZIALKA (kod, ko, n1, numer, pow) overriding system value "
            "values (1, 1, 10, '10', 0.1200), (2, 1, 11, '11', 0.3000);"
            "insert into M_DOKUMENT (kod, rodzaj, zrodlo, sygnatura) overriding system value "
            "values (1, 9101, 9201, 'GN.6830.1.2024');"
            "alter table M_DOKUMENT alter column kod restart with 100;"
            "alter table M_DZIALKA alter column kod restart with 100;");
    }

protected:
    void SetUp() override
    {
        AppDatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        KodZmiany = 0;
        WybranyKod = 0;
        BazaLogin = QStringLiteral("urzednik");
        ZarejestrujModulOsob();
    }
    void TearDown() override
    {
        KodZmiany = 0;
        WybranyKod = 0;
        AppDatabaseSuite::TearDown();
    }
    int liczba(const QString &sql) { return sqltest::intOf(*dm->ADO, sql); }
    QVariant wartosc(const QString &sql) { return sqltest::valueOf(*dm->ADO, sql); }

    // A shown form whose change is started on document 1 with kind 9001.
    TfmED_ZMIANA *rozpocznij(const QString &opis = QStringLiteral("Podział"))
    {
        auto *f = new TfmED_ZMIANA;
        f->show();
        f->QZ->field(QStringLiteral("rodzaj")).setValue(9001);
        f->QZ->field(QStringLiteral("kdok")).setValue(1);
        f->QZ->field(QStringLiteral("opis")).setValue(opis);
        f->mmSTARTClick();
        return f;
    }

    static void przywrocProcedure()
    {
        QFile plik(QStringLiteral(ROLVANA_SOURCE_DIR "/sql/0300_changes_documents.sql"));
        ASSERT_TRUE(plik.open(QIODevice::ReadOnly));
        sql(QString::fromUtf8(plik.readAll()));
    }
};

TEST_F(ZmianaTest, ZamkniecieBezStartuNicNieZapisuje)
{
    ScriptedResponder odpowiedzi;
    KodZmiany = 0;
    QPointer<TfmED_ZMIANA> f = new TfmED_ZMIANA;
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->show();
    EXPECT_EQ(f->Stan(), 0);
    EXPECT_EQ(f->QZ->value(QStringLiteral("kto")).toString(), QStringLiteral("urzednik"));

    // Start needs both the kind and the document; alone each starts nothing
    // and the clerk is told what is missing.
    f->QZ->field(QStringLiteral("rodzaj")).setValue(9001);
    f->mmSTARTClick();
    f->QZ->field(QStringLiteral("rodzaj")).setValue(QVariant());
    f->QZ->field(QStringLiteral("kdok")).setValue(1);
    f->mmSTARTClick();
    EXPECT_TRUE(f->mmSTART->isEnabled());
    EXPECT_FALSE(f->mmKON->isEnabled());
    EXPECT_FALSE(f->mmInna->isEnabled());
    ASSERT_EQ(odpowiedzi.shown().size(), 2u);
    EXPECT_EQ(odpowiedzi.shown()[0].text,
              QStringLiteral("Zmiana nie ma dokumentu: wprowadź go przyciskiem „Wprowadź dokument”."));
    EXPECT_EQ(odpowiedzi.shown()[1].text,
              QStringLiteral("Nie wybrano rodzaju zmiany: wybierz go w polu „Rodzaj zmiany”."));
    odpowiedzi.clear();

    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull());
    EXPECT_TRUE(odpowiedzi.shown().empty());
    EXPECT_EQ(liczba("select count(*) from M_ZMIANA"), 0);
    EXPECT_EQ(KodZmiany, 0);
}

// Open a change on a document entered in the editor, link it, end it.
TEST_F(ZmianaTest, StartNaNowymDokumencieIKoniec)
{
    ScriptedResponder odpowiedzi;
    auto *f = new TfmED_ZMIANA;
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->show();

    bool edytorWidziany = false;
    QTimer::singleShot(0, [&] {
        auto *edytor = qobject_cast<TfmED_dokument *>(QApplication::activeModalWidget());
        ASSERT_NE(edytor, nullptr);
        edytorWidziany = true;
        EXPECT_EQ(edytor->RodzajObiektu, 7);
        EXPECT_EQ(edytor->Obiekt, -1);
        edytor->QDOK->field(QStringLiteral("rodzaj")).setValue(9101);
        edytor->QDOK->field(QStringLiteral("sygnatura")).setValue(QStringLiteral("GN.6831.7.2024"));
        edytor->Zapisz();
        edytor->close();
    });
    f->BitBtn1Click();
    ASSERT_TRUE(edytorWidziany);
    const int kdok = f->QZ->value(QStringLiteral("kdok")).toInt();
    ASSERT_GE(kdok, 100);
    EXPECT_FALSE(f->BitBtn1->isEnabled());
    EXPECT_TRUE(f->BitBtn2->isEnabled());
    EXPECT_EQ(f->QD->value(QStringLiteral("sygnatura")).toString(), QStringLiteral("GN.6831.7.2024"));
    EXPECT_EQ(f->QD->value(QStringLiteral("rodzaj_dok")).toString(), QStringLiteral("AKT NOTARIALNY"));
    EXPECT_EQ(WybranyKod, 0);

    f->dblRZ->setCurrentIndex(f->dblRZ->findText(QStringLiteral("ZMIANA WŁAŚCICIELA")));
    emit f->dblRZ->activated(f->dblRZ->currentIndex());
    f->QZ->field(QStringLiteral("opis")).setValue(QStringLiteral("Sprzedaż działki 10"));
    f->mmSTARTClick();
    const int kod = f->KodZmianyFormularza();
    ASSERT_GE(kod, 2);
    EXPECT_EQ(KodZmiany, kod);
    EXPECT_EQ(liczba(QStringLiteral("select stan from M_ZMIANA where kod = %1").arg(kod)), 1);
    EXPECT_EQ(wartosc(QStringLiteral("select kto from M_ZMIANA where kod = %1").arg(kod)).toString(),
              QStringLiteral("urzednik"));
    EXPECT_EQ(liczba(QStringLiteral("select rodzaj from M_ZMIANA where kod = %1").arg(kod)), 9002);
    // One link of the document, to the change: none left on object -1.
    const QString linki = QStringLiteral("select count(*) from M_DOKUMENT_OBIEKT where kdok = %1").arg(kdok);
    EXPECT_EQ(liczba(linki), 1);
    EXPECT_EQ(liczba(linki + QStringLiteral(" and obiekt = %1 and obiekt_rodzaj = 7").arg(kod)), 1);
    EXPECT_FALSE(f->mmSTART->isEnabled());
    EXPECT_TRUE(f->mmKON->isEnabled());
    EXPECT_TRUE(f->mmPORZ->isEnabled());
    EXPECT_TRUE(f->mmInna->isEnabled());
    EXPECT_TRUE(f->RODZAJEUYTKOWANIA1->isEnabled());

    // Only the menu ends a started change.
    f->close();
    EXPECT_TRUE(f->isVisible());
    ASSERT_EQ(odpowiedzi.shown().size(), 1u);
    EXPECT_EQ(odpowiedzi.shown()[0].text, QStringLiteral("WYJŚCIE Z TEGO OKNA TYLKO PORZEZ MENU !"));
    EXPECT_EQ(odpowiedzi.shown()[0].caption, QStringLiteral("INFO"));

    // A changed kind is stored when the combo is left; the description with the end.
    f->dblRZ->setCurrentIndex(f->dblRZ->findText(QStringLiteral("PODZIAŁ DZIAŁKI")));
    emit f->dblRZ->activated(f->dblRZ->currentIndex());
    f->dblRZExit();
    EXPECT_EQ(liczba(QStringLiteral("select rodzaj from M_ZMIANA where kod = %1").arg(kod)), 9001);
    f->QZ->edit();
    f->QZ->field(QStringLiteral("opis")).setValue(QStringLiteral("Podział działki 10"));
    QPointer<TfmED_ZMIANA> wskaznik = f;
    f->mmKONClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(wskaznik.isNull());
    EXPECT_EQ(liczba(QStringLiteral("select stan from M_ZMIANA where kod = %1").arg(kod)), 2);
    EXPECT_EQ(wartosc(QStringLiteral("select opis from M_ZMIANA where kod = %1").arg(kod)).toString(),
              QStringLiteral("Podział działki 10"));
    EXPECT_FALSE(wartosc(QStringLiteral("select data_end from M_ZMIANA where kod = %1").arg(kod)).isNull());
    EXPECT_EQ(liczba(linki), 1);
    EXPECT_EQ(KodZmiany, 0);
    EXPECT_EQ(odpowiedzi.shown().size(), 1u);
}

// When M_porzuc_zmiane fails, raising or returning non-zero, nothing of the
// abandoning is kept: the change stays open with stan 1, the form stays, and
// the clerk reads why.
TEST_F(ZmianaTest, NieudanePorzucenieZostawiaZmianeOtwarta)
{
    auto *f = rozpocznij();
    const int kod = f->KodZmianyFormularza();
    ASSERT_EQ(KodZmiany, kod);
    struct {
        const char *cialo;
        const char *komunikat;
    } const awarie[] = {
        {"begin raise exception 'Zmiana zablokowana przez inny proces'; end",
         "Zmiana zablokowana przez inny proces"},
        {"begin return 1; end", "zwróciła 1"},
    };
    for (const auto &a : awarie) {
        SCOPED_TRACE(a.komunikat);
        sql(QStringLiteral("create or replace function M_porzuc_zmiane(kz integer) returns integer "
                           "language plpgsql as $$ %1 $$")
                .arg(QString::fromUtf8(a.cialo)));
        ScriptedResponder odpowiedzi({platform::ui::mrYes});
        f->QZ->edit();
        f->QZ->field(QStringLiteral("opis")).setValue(QStringLiteral("niezapisany opis"));
        f->mmPORZClick();
        ASSERT_EQ(odpowiedzi.shown().size(), 2u);
        EXPECT_EQ(odpowiedzi.shown()[0].text, QStringLiteral("PORZUCIĆ CAŁĄ ZMIANĘ ?"));
        EXPECT_EQ(odpowiedzi.shown()[0].caption, QStringLiteral("POTWIERDŹ"));
        EXPECT_TRUE(odpowiedzi.shown()[1].text.startsWith(QStringLiteral("BŁĄD PORZUCANIA ZMIANY !")));
        EXPECT_TRUE(odpowiedzi.shown()[1].text.contains(QString::fromUtf8(a.komunikat)))
            << odpowiedzi.shown()[1].text.toStdString();
        EXPECT_EQ(odpowiedzi.shown()[1].caption, QStringLiteral("BŁĄD"));
        EXPECT_EQ(liczba(QStringLiteral("select stan from M_ZMIANA where kod = %1").arg(kod)), 1);
        EXPECT_EQ(f->Stan(), 1);
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(KodZmiany, kod);
        EXPECT_TRUE(f->mmKON->isEnabled());
        EXPECT_FALSE(dm->ADO->inTransaction());
    }
    przywrocProcedure();

    // "Nie" changes nothing; "Tak" with the real procedure abandons.
    {
        ScriptedResponder odpowiedzi({platform::ui::mrNo});
        f->mmPORZClick();
        EXPECT_EQ(f->Stan(), 1);
    }
    ScriptedResponder odpowiedzi({platform::ui::mrYes});
    QPointer<TfmED_ZMIANA> wskaznik = f;
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->mmPORZClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(wskaznik.isNull());
    EXPECT_EQ(liczba(QStringLiteral("select stan from M_ZMIANA where kod = %1").arg(kod)), 11);
    EXPECT_EQ(wartosc(QStringLiteral("select opis from M_ZMIANA where kod = %1").arg(kod)).toString(),
              QStringLiteral("Podział"));
    EXPECT_EQ(KodZmiany, 0);
    EXPECT_EQ(WybranyKod, 100);
}

// Abandoning undoes on the server what the change did: created rows go,
// closed rows are current again, modified parcels get their earlier values.
TEST_F(ZmianaTest, PorzucenieCofaZmianyWRejestrze)
{
    sql("update M_DZIALKA set numer = '10', pow = 0.1200, kz2 = null where kod = 1;"
        "insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj) values (1, 2, 1)");
    auto *f = rozpocznij();
    const int kz = f->KodZmianyFormularza();
    const QString k = QString::number(kz);
    // What editors inside the change write, by the row rules.
    sqltest::exec(*dm->ADO, "insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj, kz1) "
                            "values (1, 1, 1, " + k + ")");
    sqltest::exec(*dm->ADO, "update M_DOKUMENT_OBIEKT set kz = " + k + " where obiekt = 2 and obiekt_rodzaj = 1");
    sqltest::exec(*dm->ADO, "update M_DZIALKA set numer = '10/1', pow = 0.0700, kz2 = " + k + " where kod = 1");
    sqltest::exec(*dm->ADO, "update M_DZIALKA set pow = 0.0600, kz2 = " + k + " where kod = 1");
    sqltest::exec(*dm->ADO, "insert into M_DZIALKA (ko, n1, n2, numer, pow, kz1) values (1, 10, 2, '10/2', 0.05, " + k + ")");
    ASSERT_EQ(liczba("select count(*) from S_DZIALKA where kod = 1"), 2);

    ScriptedResponder odpowiedzi({platform::ui::mrYes});
    f->mmPORZClick();
    ASSERT_EQ(odpowiedzi.shown().size(), 1u);
    EXPECT_EQ(liczba("select count(*) from M_DOKUMENT_OBIEKT where obiekt_rodzaj = 1 and obiekt = 1"), 0);
    EXPECT_TRUE(wartosc("select kz from M_DOKUMENT_OBIEKT where obiekt_rodzaj = 1 and obiekt = 2").isNull());
    EXPECT_EQ(wartosc("select numer from M_DZIALKA where kod = 1").toString(), QStringLiteral("10"));
    EXPECT_EQ(wartosc("select pow::text from M_DZIALKA where kod = 1").toString(), QStringLiteral("0.1200"));
    EXPECT_TRUE(wartosc("select kz2 from M_DZIALKA where kod = 1").isNull());
    EXPECT_EQ(liczba("select count(*) from M_DZIALKA where numer = '10/2'"), 0);
    // No history is left of what never happened.
    EXPECT_EQ(liczba("select count(*) from S_DZIALKA"), 0)
        << wartosc("select string_agg(concat_ws(' ', kod, numer, kz, kz1, kz2, usun, datax, ktox), '; ') from S_DZIALKA").toString().toStdString();
    EXPECT_EQ(liczba("select stan from M_ZMIANA where kod = " + k), 11);

    // An ended change cannot be abandoned.
    auto *g = rozpocznij();
    const int kz2 = g->KodZmianyFormularza();
    g->mmKONClick();
    EXPECT_THROW(sqltest::exec(*dm->ADO, QStringLiteral("select M_porzuc_zmiane(%1)").arg(kz2)),
                 platform::db::DbError);
    EXPECT_EQ(liczba(QStringLiteral("select stan from M_ZMIANA where kod = %1").arg(kz2)), 2);
}

// Rows the change only closed, by the editors' deletion rule (which stamps
// kz2, datax and ktox), or closed and reopened again, come back from the
// abandonment as they were: current, with the stamps they had before it.
TEST_F(ZmianaTest, PorzucenieOddajeWierszeZamknieteBezStempliZmiany)
{
    struct Przypadek {
        const char *tabela;
        const char *nowy; // inserts the row as it stood before the change
        bool otworzPonownie;
    };
    const Przypadek przypadki[] = {
        {"M_DOKUMENT_OBIEKT", "insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj) values (1, 60, 9)", false},
        {"M_DZ_RGR", "insert into M_DZ_RGR (kd, krgr, pow) values (2, null, 0.1)", false},
        {"M_DZ_RGR", "insert into M_DZ_RGR (kd, krgr, pow) values (2, null, 0.2)", true},
        {"M_DZIALKA", "insert into M_DZIALKA (ko, n1, numer, pow) values (1, 60, '60', 0.01)", false},
    };
    const int dawna = liczba("insert into M_ZMIANA (opis, stan) values ('dawna', 2) returning kod");
    for (const Przypadek &p : przypadki) {
        SCOPED_TRACE(std::string(p.tabela) + (p.otworzPonownie ? " zamknięty i otwarty" : " zamknięty"));
        const QString tabela = QString::fromLatin1(p.tabela);
        sql(QString::fromLatin1(p.nowy) + " ;");
        const int kod = liczba("select max(kod) from " + tabela);
        // Stamps of an earlier, ended change.
        sql(QStringLiteral("begin; select db_przenoszenie_kto(true);"
                           "update %1 set kz2 = %3, datax = '2020-05-06 07:08:09', ktox = 'dawny' where kod = %2;"
                           "select db_przenoszenie_kto(false); commit;")
                .arg(tabela)
                .arg(kod)
                .arg(dawna));
        const QString stemple = QStringLiteral("select concat_ws('/', coalesce(kz::text, '-'), kz2, datax, ktox) "
                                               "from %1 where kod = %2")
                                    .arg(tabela)
                                    .arg(kod);
        const QString przed = wartosc(stemple).toString();
        ASSERT_EQ(przed, QStringLiteral("-/%1/2020-05-06 07:08:09/dawny").arg(dawna));

        KodZmiany = 0;
        auto *f = rozpocznij();
        const int kz = f->KodZmianyFormularza();
        EXPECT_EQ(reguly_zmian::UsunWiersz(dm->ADO, tabela, QStringLiteral("kod"), kod, kz,
                                           reguly_zmian::PozaZmiana::Zamknij),
                  reguly_zmian::Czynnosc::Zamknij);
        EXPECT_EQ(liczba(QStringLiteral("select kz2 from %1 where kod = %2").arg(tabela).arg(kod)), kz);
        if (p.otworzPonownie) {
            EXPECT_EQ(reguly_zmian::UsunWiersz(dm->ADO, tabela, QStringLiteral("kod"), kod, kz,
                                               reguly_zmian::PozaZmiana::Zamknij),
                      reguly_zmian::Czynnosc::Otworz);
        }

        ScriptedResponder odpowiedzi({platform::ui::mrYes});
        f->mmPORZClick();
        ASSERT_EQ(odpowiedzi.shown().size(), 1u);
        EXPECT_EQ(wartosc(stemple).toString(), przed);
        EXPECT_EQ(liczba(QStringLiteral("select count(*) from zmiana_stemple where zmiana = %1").arg(kz)), 0);
    }
    KodZmiany = 0;
}

// Ending a change forgets the stamps it kept: it can no longer be abandoned.
TEST_F(ZmianaTest, KoniecZmianyZapominaStemple)
{
    sql("insert into M_DZ_RGR (kd, krgr, pow) values (1, null, 0.3)");
    const int kod = liczba("select max(kod) from M_DZ_RGR");
    auto *f = rozpocznij();
    const int kz = f->KodZmianyFormularza();
    const QString stemple = QStringLiteral("select count(*) from zmiana_stemple where zmiana = %1").arg(kz);
    reguly_zmian::UsunWiersz(dm->ADO, QStringLiteral("M_DZ_RGR"), QStringLiteral("kod"), kod, kz,
                             reguly_zmian::PozaZmiana::Zamknij);
    EXPECT_EQ(liczba(stemple), 1);
    f->mmKONClick();
    EXPECT_EQ(liczba(stemple), 0);
    EXPECT_EQ(liczba(QStringLiteral("select kz from M_DZ_RGR where kod = %1").arg(kod)), kz);
    KodZmiany = 0;
}

// Two open changes (of two programs) over one parcel: the row is the first one's until it
// ends, so the second cannot write it (in Polish, naming the first change);
// abandoning the first puts the row back, current, and a row the first
// created and removed again leaves no version behind.
TEST_F(ZmianaTest, DwieOtwarteZmianyNaJednymWierszu)
{
    sql("update M_DZIALKA set numer = '10', pow = 0.1200, kz = null, kz2 = null where kod = 1;"
        "delete from S_DZIALKA;");
    const QString wiersz = QStringLiteral("select concat_ws('/', numer, pow, coalesce(kz::text, '-'), "
                                          "coalesce(kz2::text, '-')) from M_DZIALKA where kod = 1");
    auto *a = rozpocznij(QStringLiteral("Pierwsza"));
    const QString ka = QString::number(a->KodZmianyFormularza());
    KodZmiany = 0;
    // The second change is another program's: a program holds one change.
    TdmRolvana drugi;
    drugi.ADO->setParams(admin());
    drugi.ADO->open();
    TdmRolvana *pierwszy = dmRolvana;
    dmRolvana = &drugi;
    auto *b = rozpocznij(QStringLiteral("Druga"));
    dmRolvana = pierwszy;
    const QString kb = QString::number(b->KodZmianyFormularza());
    sqltest::exec(*dm->ADO, "update M_DZIALKA set pow = 0.2000, kz2 = " + ka + " where kod = 1");
    for (const QString &zapis : {"update M_DZIALKA set numer = '10B', kz2 = " + kb + " where kod = 1",
                                 "update M_DZIALKA set kz = " + kb + ", kz2 = " + kb + " where kod = 1"}) {
        try {
            sqltest::exec(*drugi.ADO, zapis);
            ADD_FAILURE() << "stored: " << zapis.toStdString();
        } catch (const platform::db::DbError &e) {
            EXPECT_TRUE(e.message().contains("zmiana " + ka + " operatora urzednik") &&
                        e.message().contains(QStringLiteral("po zakończeniu lub porzuceniu tamtej zmiany")))
                << e.message().toStdString();
        }
    }
    // A row created in the first change and removed in it again.
    sqltest::exec(*dm->ADO, "insert into M_DZIALKA (kod, ko, n1, numer, pow, kz1) overriding system value "
                            "values (50, 1, 50, '50', 0.01, " + ka + ")");
    sqltest::exec(*dm->ADO, "delete from M_DZIALKA where kod = 50");
    EXPECT_EQ(liczba("select kz from S_DZIALKA where kod = 50 and usun = 1"), ka.toInt());
    EXPECT_EQ(wartosc(wiersz).toString(), "10/0.2000/-/" + ka);

    {
        ScriptedResponder odpowiedzi({platform::ui::mrYes});
        a->mmPORZClick();
        EXPECT_EQ(odpowiedzi.shown().size(), 1u);
    }
    EXPECT_EQ(liczba("select stan from M_ZMIANA where kod = " + ka), 11);
    EXPECT_EQ(wartosc(wiersz).toString(), QStringLiteral("10/0.1200/-/-"));
    EXPECT_EQ(liczba("select count(*) from S_DZIALKA"), 0);
    // Now the second change writes it.
    sqltest::exec(*drugi.ADO, "update M_DZIALKA set numer = '10B', kz2 = " + kb + " where kod = 1");
    EXPECT_EQ(wartosc(wiersz).toString(), "10B/0.1200/-/" + kb);
    delete a;
    delete b;
    KodZmiany = 0;
}

// Two clerks, each with a connection of their own, start changes at once:
// the keys differ and neither is 0 or 1.
TEST_F(ZmianaTest, DwaStartyNaDwochPolaczeniachMajaRozneKlucze)
{
    TdmRolvana drugi;
    drugi.ADO->setParams(admin());
    drugi.ADO->open();

    TdmRolvana *pierwszy = dmRolvana;
    dmRolvana = &drugi;
    auto *fB = new TfmED_ZMIANA;
    dmRolvana = pierwszy;
    auto *fA = new TfmED_ZMIANA;
    for (TfmED_ZMIANA *f : {fA, fB}) {
        f->show();
        f->QZ->field(QStringLiteral("rodzaj")).setValue(9001);
        f->QZ->field(QStringLiteral("kdok")).setValue(1);
    }
    // B's start stays uncommitted while A starts and commits.
    drugi.ADO->beginTrans();
    fB->mmSTARTClick();
    const int kodB = fB->KodZmianyFormularza();
    fA->mmSTARTClick();
    const int kodA = fA->KodZmianyFormularza();
    drugi.ADO->commitTrans();

    EXPECT_GE(kodA, 2);
    EXPECT_GE(kodB, 2);
    EXPECT_NE(kodA, kodB);
    EXPECT_EQ(liczba(QStringLiteral("select count(*) from M_ZMIANA where kod in (%1, %2) and stan = 1")
                         .arg(kodA)
                         .arg(kodB)),
              2);
    // The one document has one link to each change.
    EXPECT_EQ(liczba(QStringLiteral("select count(*) from M_DOKUMENT_OBIEKT where kdok = 1 and obiekt_rodzaj = 7 "
                                    "and obiekt in (%1, %2)")
                         .arg(kodA)
                         .arg(kodB)),
              2);
    for (TfmED_ZMIANA *f : {fA, fB}) {
        WybranyKod = 2;
        f->close();
        delete f;
    }
}

// Each clerk on a connection of his own: another clerk typing into psql can
// neither end, abandon nor delete a change the form keeps open, also while
// his transaction stays open across the form's own end; the clerk who opened
// a change ends and abandons it through the form.
TEST_F(ZmianaTest, ZmianeKonczyIPorzucaTylkoTenKtoJaOtworzyl)
{
    TdmRolvana urzednikA;
    urzednikA.ADO->setParams(
        testsupport::createOperator(kDb, "zm_urzednik_a", "Haslo-ZA", {"m_przeglad", "m_zmiana"}));
    urzednikA.ADO->open();
    platform::db::Connection urzednikB;
    urzednikB.setParams(testsupport::createOperator(kDb, "zm_urzednik_b", "Haslo-ZB", {"m_przeglad", "m_zmiana"}));
    urzednikB.open();
    struct Wspolny {
        TdmRolvana *dm = dmRolvana;
        ~Wspolny() { dmRolvana = dm; }
    } wspolny;
    dmRolvana = &urzednikA;
    BazaLogin = QStringLiteral("zm_urzednik_a");

    auto *f = rozpocznij();
    f->setAttribute(Qt::WA_DeleteOnClose);
    const int kod = f->KodZmianyFormularza();
    ASSERT_GE(kod, 2);
    const QString cudza = QStringLiteral("Zmiana %1 należy do operatora zm_urzednik_a: ").arg(kod);
    const QString zapis = cudza + QStringLiteral("zmienić, zakończyć, porzucić lub usunąć ją może tylko on.");
    auto odmowa = [&](const QString &sql) {
        urzednikB.setSavepoint(QStringLiteral("proba"));
        QString tekst;
        try {
            sqltest::exec(urzednikB, sql.arg(kod));
        } catch (const platform::db::DbError &e) {
            tekst = e.message();
        }
        urzednikB.rollbackToSavepoint(QStringLiteral("proba"));
        return tekst;
    };
    urzednikB.beginTrans();
    EXPECT_EQ(odmowa(QStringLiteral("update M_ZMIANA set stan = 2 where kod = %1")), zapis);
    EXPECT_EQ(odmowa(QStringLiteral("delete from M_ZMIANA where kod = %1")), zapis);
    QPointer<TfmED_ZMIANA> wskaznik = f;
    f->mmKONClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(wskaznik.isNull());
    EXPECT_EQ(odmowa(QStringLiteral("select M_porzuc_zmiane(%1)")), cudza + QStringLiteral("porzucić ją może tylko on."));
    EXPECT_EQ(odmowa(QStringLiteral("update M_ZMIANA set stan = 11 where kod = %1")), zapis);
    urzednikB.commitTrans();
    EXPECT_EQ(liczba(QStringLiteral("select stan from M_ZMIANA where kod = %1").arg(kod)), 2);

    // The opener abandons his next change through the form.
    QPointer<TfmED_ZMIANA> g = rozpocznij();
    g->setAttribute(Qt::WA_DeleteOnClose);
    const int kod2 = g->KodZmianyFormularza();
    ScriptedResponder odpowiedzi({platform::ui::mrYes});
    g->mmPORZClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(g.isNull());
    ASSERT_EQ(odpowiedzi.shown().size(), 1u);
    EXPECT_EQ(liczba(QStringLiteral("select stan from M_ZMIANA where kod = %1").arg(kod2)), 11);
    EXPECT_EQ(KodZmiany, 0);
}

TEST_F(ZmianaTest, MenuGlowneOtwieraFormularzZmiany)
{
    ZarejestrujModulDzialek();
    Uprawnienia = PRAWO_ZMIANY;
    TfmMenuG menu;
    menu.FormActivate();
    QAction *akcja = menu.Akcja(QStringLiteral("ActionZmiana"));
    ASSERT_NE(akcja, nullptr);
    EXPECT_TRUE(akcja->isEnabled());

    bool widziany = false;
    QTimer::singleShot(0, [&] {
        auto *f = qobject_cast<TfmED_ZMIANA *>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        widziany = f->windowTitle() == QStringLiteral("ZMIANA");
        // Enter after the description opens no document editor.
        bool edytor = false;
        auto *czujnik = new QTimer(f);
        QObject::connect(czujnik, &QTimer::timeout, [&edytor, f] {
            if (QWidget *w = QApplication::activeModalWidget(); w && w != f) {
                edytor = edytor || qobject_cast<TfmED_dokument *>(w);
                w->close();
            }
        });
        czujnik->start(0);
        f->DBEdit1->setFocus();
        QTest::keyClicks(f->DBEdit1, QStringLiteral("Podzial"));
        QTest::keyClick(f->DBEdit1, Qt::Key_Return);
        QApplication::processEvents();
        czujnik->stop();
        EXPECT_FALSE(edytor) << "Enter opened the document editor";
        EXPECT_TRUE(f->isVisible());
        f->close();
    });
    akcja->trigger();
    EXPECT_TRUE(widziany);
    Uprawnienia = 0;
}

// "Zmiana" from the main menu, then "Zmiana › Start" before a document is
// entered: the clerk is told what is missing and taken to where it goes in;
// nothing is stored.
TEST_F(ZmianaTest, StartBezDokumentuMowiCzegoBrak)
{
    ZarejestrujModulDzialek();
    Uprawnienia = PRAWO_ZMIANY;
    TfmMenuG menu;
    menu.FormActivate();
    const int zmiany = liczba("select count(*) from M_ZMIANA");
    ScriptedResponder odpowiedzi;
    std::vector<bool> fokus; // on the kind, then on "Wprowadź dokument"
    bool widziany = false;
    QTimer::singleShot(0, [&] {
        auto *f = qobject_cast<TfmED_ZMIANA *>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        widziany = true;
        f->DBEdit1->setFocus();
        f->mmSTART->trigger();
        fokus.push_back(f->focusWidget() == f->dblRZ);
        f->dblRZ->setCurrentIndex(f->dblRZ->findText(QStringLiteral("PODZIAŁ DZIAŁKI")));
        emit f->dblRZ->activated(f->dblRZ->currentIndex());
        f->mmSTART->trigger();
        fokus.push_back(f->focusWidget() == f->BitBtn1);
        EXPECT_TRUE(f->mmSTART->isEnabled());
        EXPECT_FALSE(f->mmKON->isEnabled());
        f->close();
    });
    menu.Akcja(QStringLiteral("ActionZmiana"))->trigger();
    ASSERT_TRUE(widziany);
    ASSERT_EQ(odpowiedzi.shown().size(), 2u);
    EXPECT_EQ(odpowiedzi.shown()[0].caption, QStringLiteral("INFO"));
    EXPECT_EQ(odpowiedzi.shown()[0].text,
              QStringLiteral("Nie wybrano rodzaju zmiany: wybierz go w polu „Rodzaj zmiany”.\n"
                             "Zmiana nie ma dokumentu: wprowadź go przyciskiem „Wprowadź dokument”."));
    EXPECT_EQ(odpowiedzi.shown()[1].text,
              QStringLiteral("Zmiana nie ma dokumentu: wprowadź go przyciskiem „Wprowadź dokument”."));
    EXPECT_EQ(fokus, std::vector<bool>({true, true}));
    EXPECT_EQ(liczba("select count(*) from M_ZMIANA"), zmiany);
    EXPECT_EQ(KodZmiany, 0);
    Uprawnienia = 0;
}

// A change left open by a program that ended without "Koniec": while that
// program (another connection) is alive its clerk is offered nothing; once
// it is gone, "Zmiana" from the main menu offers to end the change, abandon
// it (undoing what it wrote) or leave it open.
TEST_F(ZmianaTest, ZmianaPozostawionaOtwartaDoZakonczeniaLubPorzucenia)
{
    ZarejestrujModulDzialek();
    Uprawnienia = PRAWO_ZMIANY;
    BazaLogin = admin().user;
    sql("update M_DZIALKA set numer = '11', kz2 = null where kod = 2");
    TfmMenuG menu;
    menu.FormActivate();
    // "Zmiana" opened and closed at once; the messages it showed.
    const auto zmiana = [&menu](std::vector<int> odpowiedzi) {
        ScriptedResponder pytania(std::move(odpowiedzi), platform::ui::mrCancel);
        int stan = -1;
        QTimer::singleShot(0, [&stan] {
            auto *f = qobject_cast<TfmED_ZMIANA *>(QApplication::activeModalWidget());
            ASSERT_NE(f, nullptr);
            stan = f->Stan();
            f->close();
        });
        menu.Akcja(QStringLiteral("ActionZmiana"))->trigger();
        EXPECT_EQ(stan, 0) << "a new change is begun after the offer";
        std::vector<QString> teksty;
        for (const auto &m : pytania.shown())
            teksty.push_back(m.text);
        return teksty;
    };
    // Another program of the same clerk starts a change and writes in it.
    const auto rozpocznijWInnymProgramie = [this](platform::db::Connection &c, const char *opis) {
        c.setParams(admin());
        c.open();
        const int kod = sqltest::intOf(c, QStringLiteral("insert into M_ZMIANA (rodzaj, kdok, opis, stan, kto) "
                                                         "values (9002, 1, '%1', 1, '%2') returning kod")
                                              .arg(QString::fromUtf8(opis), admin().user));
        sqltest::exec(c, QStringLiteral("select M_trzymaj_zmiane(%1)").arg(kod));
        sqltest::exec(c, QStringLiteral("update M_DZIALKA set numer = '11a', kz2 = %1 where kod = 2").arg(kod));
        return kod;
    };
    // A program gone: its connection closed and its server process ended.
    const auto zakoncz = [this](platform::db::Connection &c) {
        const int pid = sqltest::intOf(c, QStringLiteral("select pg_backend_pid()"));
        c.close();
        for (int i = 0; i < 500 && liczba(QStringLiteral("select count(*) from pg_stat_activity where pid = %1")
                                              .arg(pid)) > 0;
             ++i)
            QThread::msleep(10);
    };
    const auto stan = [this](int kod) { return liczba(QStringLiteral("select stan from M_ZMIANA where kod = %1").arg(kod)); };

    platform::db::Connection pierwszy;
    const int k1 = rozpocznijWInnymProgramie(pierwszy, "Przerwana");
    EXPECT_TRUE(zmiana({}).empty()) << "the change of a program still running";
    zakoncz(pierwszy);

    // "Anuluj" leaves it open; "Nie" abandons it after the usual question.
    std::vector<QString> teksty = zmiana({platform::ui::mrCancel});
    ASSERT_EQ(teksty.size(), 1u);
    EXPECT_TRUE(teksty[0].startsWith(QStringLiteral("Zmiana nr %1 (Przerwana), rozpoczęta ").arg(k1)));
    EXPECT_EQ(stan(k1), 1);
    teksty = zmiana({platform::ui::mrNo, platform::ui::mrYes});
    ASSERT_EQ(teksty.size(), 2u);
    EXPECT_EQ(teksty[1], QStringLiteral("PORZUCIĆ CAŁĄ ZMIANĘ ?"));
    EXPECT_EQ(stan(k1), 11);
    EXPECT_EQ(wartosc("select numer from M_DZIALKA where kod = 2").toString(), QStringLiteral("11"));
    EXPECT_TRUE(wartosc("select kz2 from M_DZIALKA where kod = 2").isNull());

    // "Tak" ends it: what it wrote stays.
    platform::db::Connection drugi;
    const int k2 = rozpocznijWInnymProgramie(drugi, "Druga");
    zakoncz(drugi);
    teksty = zmiana({platform::ui::mrYes});
    ASSERT_EQ(teksty.size(), 1u);
    EXPECT_EQ(stan(k2), 2);
    EXPECT_EQ(wartosc("select numer from M_DZIALKA where kod = 2").toString(), QStringLiteral("11a"));
    EXPECT_TRUE(zmiana({}).empty());
    EXPECT_EQ(KodZmiany, 0);
    Uprawnienia = 0;
}

} // namespace
