// The documents of an object on the demo register: unlinking from the list
// outside and inside a register change, the history view and its markers,
// change codes that open the change view, the browser's links with the
// objects they name, and the change view itself.
#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "parcels/changes/DokumentyObiektu.h"
#include "persons/ModulOsob.h"
#include "persons/fmPrzeglad_Zmiana.h"
#include "persons/documents/fmPrzeglad_dokumenty.h"
#include "persons/documents/fmWyb_dokument.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"

#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

using platform::ui::DBNavigator;
using platform::ui::ScriptedResponder;

namespace {

class ListaDokumentowTest : public testsupport::DemoRegisterSuite<ListaDokumentowTest> {
public:
    static QString databaseName() { return QStringLiteral("t_persons_lista_dokumentow"); }

protected:
    void startTest() override
    {
        ZarejestrujModulOsob();
        WybranyKod = 0;
    }
    void endTest() override
    {
        KodZmiany = 0;
        WybranyKod = 0;
    }
    int liczba(const QString &sql) { return sqltest::intOf(*dm->ADO, sql); }
    QString tekst(const QString &sql) { return sqltest::valueOf(*dm->ADO, sql).toString(); }

    // A parcel without any document, with two documents of the demo linked:
    // one entered here, one taken over from the land register.
    struct Dzialka {
        int kod, wlasny, egb;
    };
    Dzialka dzialkaZDokumentami()
    {
        Dzialka d;
        d.kod = liczba("select min(kod) from M_DZIALKA p where not exists (select 1 from "
                       "M_DOKUMENT_OBIEKT o where o.obiekt_rodzaj = 1 and o.obiekt = p.kod)");
        d.wlasny = liczba("select min(kod) from M_DOKUMENT where kodSIT is null");
        d.egb = liczba("select min(kod) from M_DOKUMENT where kodSIT is not null");
        sqltest::exec(*dm->ADO, QStringLiteral("insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj, ewid) "
                                               "values (%1, %3, 1, 0), (%2, %3, 1, 1)")
                                    .arg(d.wlasny)
                                    .arg(d.egb)
                                    .arg(d.kod));
        return d;
    }
    int link(int kdok, int obiekt)
    {
        return liczba(QStringLiteral("select max(kod) from M_DOKUMENT_OBIEKT where kdok = %1 and obiekt = %2 "
                                     "and obiekt_rodzaj = 1")
                          .arg(kdok)
                          .arg(obiekt));
    }
};

TEST_F(ListaDokumentowTest, OdlaczaniePozaZmiana)
{
    const Dzialka d = dzialkaZDokumentami();
    ScriptedResponder odpowiedzi;
    TfmPrzeglad_dokumenty lista;
    lista.RodzajObiektu = 1;
    lista.Obiekt = d.kod;
    lista.show();
    ASSERT_EQ(lista.QDOK->recordCount(), 2);
    EXPECT_TRUE(lista.DBGrid1->isColumnHidden(13));

    // A land-register link is refused and stays.
    ASSERT_TRUE(lista.QDOK->locate(QStringLiteral("kod"), {d.egb}));
    lista.DBNavigator1->btnClick(DBNavigator::Delete);
    ASSERT_EQ(odpowiedzi.shown().size(), 1u);
    EXPECT_EQ(odpowiedzi.shown()[0].text, OperacjaZabronionaEGB(QStringLiteral("To powiązanie")));
    EXPECT_EQ(odpowiedzi.shown()[0].caption, QStringLiteral("INFO"));
    EXPECT_EQ(lista.QDOK->recordCount(), 2);

    // Unlinked outside a change, the link is kept closed with kz 1 and shown
    // only with the history, marked "X" in red.
    const int kod1 = link(d.wlasny, d.kod);
    ASSERT_TRUE(lista.QDOK->locate(QStringLiteral("kod"), {d.wlasny}));
    lista.DBNavigator1->btnClick(DBNavigator::Delete);
    EXPECT_EQ(lista.QDOK->recordCount(), 1);
    EXPECT_EQ(liczba(QStringLiteral("select kz from M_DOKUMENT_OBIEKT where kod = %1").arg(kod1)), 1);
    lista.btHistoria->click();
    EXPECT_TRUE(lista.Historia());
    EXPECT_FALSE(lista.DBGrid1->isColumnHidden(13));
    ASSERT_EQ(lista.QDOK->recordCount(), 2);
    ASSERT_TRUE(lista.QDOK->locate(QStringLiteral("kod1"), {kod1}));
    EXPECT_EQ(lista.QDOK->value(QStringLiteral("cZ")).toString(), QStringLiteral("X"));
    EXPECT_EQ(lista.DBGrid1->cellStyle(lista.QDOK->recNo() - 1, 3).color, QColor(Qt::red));

    // Deleting it again removes the link row; the document stays.
    lista.DBNavigator1->btnClick(DBNavigator::Delete);
    EXPECT_EQ(liczba(QStringLiteral("select count(*) from M_DOKUMENT_OBIEKT where kod = %1").arg(kod1)), 0);
    EXPECT_EQ(liczba(QStringLiteral("select count(*) from M_DOKUMENT where kod = %1").arg(d.wlasny)), 1);
    EXPECT_EQ(lista.QDOK->recordCount(), 1);

    // Shown again, the list is back to current links.
    lista.hide();
    lista.show();
    EXPECT_FALSE(lista.Historia());

    // Read-only: only moving, and nothing is unlinked.
    lista.hide();
    lista.TylkoOdczyt = true;
    lista.show();
    EXPECT_TRUE(lista.DBNavigator1->isMovingOnly());
    lista.Odlacz();
    EXPECT_EQ(liczba(QStringLiteral("select count(*) from M_DOKUMENT_OBIEKT where obiekt = %1 and "
                                    "obiekt_rodzaj = 1 and kz is null")
                         .arg(d.kod)),
              1);
}

TEST_F(ListaDokumentowTest, OdlaczanieWZmianieIKodyZmian)
{
    const Dzialka d = dzialkaZDokumentami();
    const int zmiana = liczba("insert into M_ZMIANA (opis, stan) values ('Próba', 1) returning kod");
    KodZmiany = zmiana;
    const int kod1 = link(d.wlasny, d.kod);
    TfmPrzeglad_dokumenty lista;
    lista.RodzajObiektu = 1;
    lista.Obiekt = d.kod;
    lista.show();
    ASSERT_TRUE(lista.QDOK->locate(QStringLiteral("kod1"), {kod1}));
    lista.DBNavigator1->btnClick(DBNavigator::Delete);

    // Closed by the open change, it stays in the list marked "x"; unlinking
    // it again changes nothing.
    const QString kz = QStringLiteral("select kz from M_DOKUMENT_OBIEKT where kod = %1").arg(kod1);
    EXPECT_EQ(liczba(kz), zmiana);
    ASSERT_EQ(lista.QDOK->recordCount(), 2);
    ASSERT_TRUE(lista.QDOK->locate(QStringLiteral("kod1"), {kod1}));
    EXPECT_EQ(lista.QDOK->value(QStringLiteral("cZ")).toString(), QStringLiteral("x"));
    lista.DBNavigator1->btnClick(DBNavigator::Delete);
    EXPECT_EQ(liczba(kz), zmiana);
    EXPECT_EQ(lista.QDOK->recordCount(), 2);

    // A click on the closing change's code shows that change; a link made
    // outside any change has no change to show.
    ASSERT_TRUE(lista.QDOK->locate(QStringLiteral("kod1"), {kod1}));
    lista.DBGrid1CellClick(13); // "Id zm.tw.": none
    EXPECT_TRUE(lista.findChildren<TfmPrzeglad_Zmiana *>().isEmpty());
    lista.DBGrid1CellClick(14); // "Id.zm.us."
    const auto widoki = lista.findChildren<TfmPrzeglad_Zmiana *>();
    ASSERT_EQ(widoki.size(), 1);
    EXPECT_EQ(widoki[0]->Kz, zmiana);
    EXPECT_TRUE(widoki[0]->isVisible());
}

// The change view: the change with the document it rests on (the current
// link first when there are two), nothing for codes that are no change.
TEST_F(ListaDokumentowTest, WidokZmiany)
{
    const int zmiana = liczba("select min(z.kod) from M_ZMIANA z join M_DOKUMENT_OBIEKT o on o.obiekt = z.kod "
                              "and o.obiekt_rodzaj = 7 where z.data_end is not null");
    ASSERT_GT(zmiana, 1);
    const QString sygnatura = tekst(QStringLiteral("select d.sygnatura from M_DOKUMENT d join M_DOKUMENT_OBIEKT o "
                                                   "on o.kdok = d.kod and o.obiekt_rodzaj = 7 and o.obiekt = %1")
                                        .arg(zmiana));
    // An older basis, unlinked since, listed after the current one.
    sqltest::exec(*dm->ADO, QStringLiteral("insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj, kz) "
                                           "select min(kod), %1, 7, 1 from M_DOKUMENT where sygnatura <> '%2'")
                                .arg(zmiana)
                                .arg(sygnatura));
    QWidget wlasciciel;
    for (int kod : {0, 1, 999999})
        PokazZmiane(kod, &wlasciciel);
    EXPECT_TRUE(wlasciciel.findChildren<TfmPrzeglad_Zmiana *>().isEmpty());

    PokazZmiane(zmiana, &wlasciciel);
    const auto widoki = wlasciciel.findChildren<TfmPrzeglad_Zmiana *>();
    ASSERT_EQ(widoki.size(), 1);
    TfmPrzeglad_Zmiana *widok = widoki[0];
    EXPECT_EQ(widok->windowTitle(), QStringLiteral("Informacja o zmianie"));
    EXPECT_EQ(widok->QZ->recordCount(), 2);
    EXPECT_EQ(widok->QZ->value(QStringLiteral("sygnatura")).toString(), sygnatura);
    EXPECT_EQ(widok->QZ->value(QStringLiteral("kod")).toInt(), zmiana);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"))
                    .match(widok->QZ->field(QStringLiteral("data_end")).displayText())
                    .hasMatch());
}

// The browser's second grid names each linked object: the parcel, the
// holder row with its parcel, share and fee, the register change.
TEST_F(ListaDokumentowTest, PrzegladarkaOpisujeObiekty)
{
    const int kdok = liczba("select min(kdok) from M_DOKUMENT_OBIEKT o where obiekt_rodzaj = 4 and exists "
                            "(select 1 from M_DOKUMENT_OBIEKT z where z.kdok = o.kdok and z.obiekt_rodzaj = 7)");
    ASSERT_GT(kdok, 0);
    const int dzialka = liczba("select min(kod) from M_DZIALKA");
    PolaczDokument(dm->ADO, 1, dzialka, kdok, 0);
    TfmWyb_dokument wybor;
    wybor.TrybWyboru = 0;
    wybor.show();
    ASSERT_TRUE(wybor.QD->locate(QStringLiteral("kod"), {kdok}));
    wybor.btRelacje->click();
    ASSERT_TRUE(wybor.QO->isActive());

    const QString opisDzialki = QStringLiteral(
        "select je.nazwa || '.' || case o.wyr when 'M' then o.numer else o.nazwa end || '.' || "
        "case o.nd_ark when 1 then 'AR_' || d.arkusz || '.' || d.numer else d.numer end "
        "from M_DZIALKA d join M_OBREBY o on o.kod = d.ko join M_JE je on je.kod = o.kje where d.kod = %1");
    int rodzaje = 0;
    for (wybor.QO->first(); !wybor.QO->eof(); wybor.QO->next()) {
        const int rodzaj = wybor.QO->value(QStringLiteral("obiekt_rodzaj")).toInt();
        const int obiekt = wybor.QO->value(QStringLiteral("obiekt")).toInt();
        const QString nazwa = wybor.QO->value(QStringLiteral("cNazwa")).toString();
        const QString rodzajText = wybor.QO->value(QStringLiteral("cRodzaj")).toString();
        SCOPED_TRACE(nazwa.toStdString());
        if (rodzaj == 1) {
            EXPECT_EQ(rodzajText, QStringLiteral("Działka"));
            EXPECT_EQ(nazwa, tekst(opisDzialki.arg(obiekt)));
            rodzaje |= 1;
        } else if (rodzaj == 4) {
            EXPECT_EQ(rodzajText, QStringLiteral("Podmiot"));
            const int dz = liczba(QStringLiteral("select obiekt from M_PODMIOT where kod = %1").arg(obiekt));
            EXPECT_TRUE(nazwa.startsWith(QStringLiteral("DZ:") + tekst(opisDzialki.arg(dz)) + QStringLiteral(" | ")));
            EXPECT_TRUE(QRegularExpression(QStringLiteral(" \\| udział:\\d+/\\d+ .+ oplata:\\d+\\.\\d\\d$"))
                            .match(nazwa)
                            .hasMatch());
            rodzaje |= 2;
        } else if (rodzaj == 7) {
            EXPECT_EQ(rodzajText, QStringLiteral("Zmiana"));
            EXPECT_EQ(nazwa, tekst(QStringLiteral("select 'ID:' || z.kod || ' data wpr.:' || "
                                                  "to_char(z.data_end, 'YYYY-MM-DD') || ' ' || "
                                                  "coalesce(s.opis, '') || ' opis:' || coalesce(z.opis, '') "
                                                  "from M_ZMIANA z left join M_SLOWNIK s on s.kod = z.rodzaj "
                                                  "where z.kod = %1")
                                       .arg(obiekt)));
            rodzaje |= 4;
        }
    }
    EXPECT_EQ(rodzaje, 7);
    wybor.btRelacje->click();
    EXPECT_FALSE(wybor.QO->isActive());
}

} // namespace
