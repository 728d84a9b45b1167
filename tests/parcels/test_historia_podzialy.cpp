// The parcel history window over parcels of its own (changed twice inside a
// register change, closed in a change and outside one, never changed) and
// the divisions and mergers view over the demo land register, also without
// its genesis table.
#include "app/GlobalProcedures.h"
#include "app/dmRolvana.h"
#include "parcels/estates/PodzialyScaleniaForm.h"
#include "parcels/estates/fmHistDzialki.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using platform::db::Query;
using platform::ui::ScriptedResponder;

namespace {

const QString kDb = QStringLiteral("t_parcels_historia_podzialy");

// Precinct 9401 ('M', Rynek) and 9402 (Pola). 94001 is changed twice inside
// the open change 9400, 94002 never, 94003 is closed by the change, 94004
// closed outside any change, 94005 (12/3) changed once and 94006 (12/3 of
// the other precinct) never.
const char *const kFixture = R"SQL(
insert into M_JE (kod, teryt, nazwa) overriding system value values (9400, '146503', 'Archiwo');
insert into M_OBREBY (kod, kje, wyr, numer, nazwa, nd_ark) overriding system value values
  (9401, 9400, 'M', '0021', 'Rynek', 1), (9402, 9400, 'G', '0022', 'Pola', 0);
insert into M_ZMIANA (kod, opis, stan) overriding system value values (9400, 'Aktualizacja wartości', 1);
insert into M_DZIALKA (kod, ko, n1, n2, numer, arkusz, pow, dokl, wartosc, wartosc_rodzaj) overriding system value values
  (94001, 9401, 5, null, '5', '2', 0.12345, 4, 1000, 1),
  (94002, 9401, 6, null, '6', '2', 0.2, 2, null, null),
  (94003, 9401, 7, null, '7', '2', 0.2, 2, null, null),
  (94004, 9401, 8, null, '8', '2', 0.2, 2, null, null),
  (94005, 9402, 12, 3, '12/3', null, 0.5, 2, 1500.50, 2),
  (94006, 9401, 12, 3, '12/3', '3', 0.5, 2, null, null);
update M_DZIALKA set wartosc = 2000, kz2 = 9400 where kod = 94001;
update M_DZIALKA set wartosc = 3000, kz2 = 9400 where kod = 94001;
update M_DZIALKA set kz = 9400 where kod = 94003;
update M_DZIALKA set kz = 1 where kod = 94004;
update M_DZIALKA set karta_inw = 'KI/1', data_in = '2019-05-06', data_wyceny = '2020-01-02' where kod = 94005;
insert into T_WYBOR (obiekt, co, kop) select kod, 5, 9950 from M_DZIALKA where kod between 94001 and 94006;
)SQL";

class HistoriaPodzialyTest : public testsupport::AppDatabaseSuite<HistoriaPodzialyTest> {
public:
    static QString databaseName() { return kDb; }
    static bool demoData() { return true; }
    static void prepareDatabase() { sql(QString::fromUtf8(kFixture)); }

protected:
    QVariant wartosc(const QString &sql) { return sqltest::valueOf(*dm->ADO, sql); }

    // The rows of the history as "marker number precinct kz", in order.
    static QStringList wiersze(TfmHistDzialki &f)
    {
        QStringList w;
        Query &q = *f.QDH;
        for (q.first(); !q.eof(); q.next())
            w << QStringLiteral("%1 %2 %3 %4")
                     .arg(q.value("cZ").toString(), q.value("cNrd").toString(), q.value("obreb").toString(),
                          q.field("kz").toString());
        return w;
    }
};

TEST_F(HistoriaPodzialyTest, HistoriaZeZnacznikamiIFiltrami)
{
    auto *f = new TfmHistDzialki;
    f->Kop = 9950;
    f->FormShow();
    EXPECT_EQ(wiersze(*f), (QStringList{
                               " 5.AR_2 0021-Rynek ",
                               "Z 5.AR_2 0021-Rynek 9400",
                               "Z 5.AR_2 0021-Rynek 9400",
                               " 6.AR_2 0021-Rynek ",
                               "X 7.AR_2 0021-Rynek 9400",
                               "x 8.AR_2 0021-Rynek 1",
                               " 12/3.AR_3 0021-Rynek ",
                               " 12/3 Pola-0022 ",
                               "Z 12/3 Pola-0022 1",
                           }));
    // Versions in the order they were superseded: the value 1000, then 2000.
    f->QDH->setRecNo(2);
    EXPECT_EQ(f->QDH->field("wartosc").displayText(), QStringLiteral("1000,00"));
    f->QDH->setRecNo(1);
    EXPECT_EQ(f->QDH->value("cPOW").toString(), QStringLiteral("0,1235"));
    EXPECT_EQ(f->QDH->value("cWartosc_Rodzaj").toString(), QStringLiteral("WYCENA"));
    // Red for closed rows, green for earlier versions.
    EXPECT_EQ(f->DBGrid1->cellStyle(4, 0).color, QColor(Qt::red));
    EXPECT_EQ(f->DBGrid1->cellStyle(5, 3).color, QColor(Qt::red));
    EXPECT_EQ(f->DBGrid1->cellStyle(1, 1).color, QColor(0, 128, 0));
    EXPECT_FALSE(f->DBGrid1->cellStyle(0, 1).color.isValid());
    // Dates of the parcel show as dates, with no " 00:00".
    const auto komorka = [&](int wiersz, const QString &pole) {
        return f->DBGrid1->model()->index(wiersz, f->Kolumna(pole)).data().toString();
    };
    EXPECT_EQ(komorka(7, QStringLiteral("data_in")), QStringLiteral("2019-05-06"));
    EXPECT_EQ(komorka(7, QStringLiteral("data_wyceny")), QStringLiteral("2020-01-02"));

    // A click on a change key opens that change; 1 (outside any change) none.
    QList<int> zmiany;
    formularzePodgladu().zmiana = [&zmiany](int kz, QWidget *) { zmiany << kz; };
    const int kz = f->Kolumna(QStringLiteral("kz"));
    const int kz1 = f->Kolumna(QStringLiteral("kz1"));
    ASSERT_GE(kz, 0);
    f->DBGrid1CellClick(1, kz);
    f->DBGrid1CellClick(5, kz);
    f->DBGrid1CellClick(0, kz1);
    EXPECT_EQ(zmiany, QList<int>{9400});
    formularzePodgladu().zmiana = nullptr;

    // The number 12/3, live and history rows of both precincts.
    ScriptedResponder boxes;
    f->edtNumerDzialki->setText(QStringLiteral("12/3"));
    f->btnSzukajNrDzialkiClick();
    EXPECT_EQ(f->QDH->recordCount(), 3);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Historia działek - Filtr : numer działki = 12/3"));
    f->edtNumerDzialki->clear();
    EXPECT_EQ(f->QDH->recordCount(), 9);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Historia działek"));
    // A value typed with the decimal comma; text that is no number is refused.
    f->edtWartoscDzialki->setText(QStringLiteral("1500,50"));
    f->btnSzukajWartoscDzialkiClick();
    EXPECT_EQ(f->QDH->recordCount(), 2);
    f->edtWartoscDzialki->setText(QStringLiteral("dużo"));
    f->btnSzukajWartoscDzialkiClick();
    EXPECT_EQ(f->QDH->recordCount(), 2);
    f->btnSzukajNrDzialkiClick(); // an empty number
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Niepoprawna wartość działki: dużo"));
    EXPECT_EQ(boxes.shown()[1].text, QStringLiteral("Podaj numer działki"));
    delete f;
}

TEST_F(HistoriaPodzialyTest, JednoOknoHistoriiNaProgram)
{
    QWidget wlasciciel;
    TfmHistDzialki *pierwsze = PokazHistorieDzialek(9950, &wlasciciel);
    ASSERT_EQ(fmHistDzialki, pierwsze);
    // Another set only brings the open window to the front, with its rows.
    EXPECT_EQ(PokazHistorieDzialek(9951, &wlasciciel), pierwsze);
    EXPECT_EQ(pierwsze->Kop, 9950);
    pierwsze->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fmHistDzialki, nullptr);
    // An empty set shows an empty grid.
    TfmHistDzialki *drugie = PokazHistorieDzialek(9951, &wlasciciel);
    EXPECT_NE(drugie, nullptr);
    EXPECT_EQ(drugie->QDH->recordCount(), 0);
    sql(QStringLiteral("insert into T_WYBOR (obiekt, co, kop) values (94001, 5, 9951)"));
    delete drugie;
    EXPECT_EQ(fmHistDzialki, nullptr);
    // The window's key goes with it.
    EXPECT_EQ(wartosc(QStringLiteral("select count(*) from T_WYBOR where kop = 9951")).toInt(), 0);
}

TEST_F(HistoriaPodzialyTest, PodzialyIScaleniaNaDanychDemo)
{
    const auto numery = [](Query *q, const char *pole) {
        QStringList n;
        for (q->first(); !q->eof(); q->next())
            n << q->value(QString::fromLatin1(pole)).toString();
        return n;
    };
    // The division the register took over: seen from a product.
    const int zrodlo = wartosc(QStringLiteral("select obiektS from gmina.geneza where obiektN = 200001")).toInt();
    const QString numer = wartosc(QStringLiteral("select numer from M_DZIALKA where kodSIT = %1").arg(zrodlo)).toString();
    {
        TPodzialyScaleniaForm f;
        f.ObiektN1 = f.ObiektN2 = 200001;
        f.FormShow();
        EXPECT_FALSE(f.pnlPodzialy->isHidden());
        EXPECT_TRUE(f.pnlScalenia->isHidden());
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Podział działki"));
        EXPECT_EQ(f.lblOpis->text(), QStringLiteral("Podział"));
        EXPECT_EQ(numery(f.qrPodzialPrzed, "cNumer"), QStringList{numer});
        // The value before comes from the register.
        EXPECT_EQ(f.qrPodzialPrzed->value("wartosc").toString(),
                  wartosc(QStringLiteral("select wartosc from M_DZIALKA where kodSIT = %1").arg(zrodlo)).toString());
        EXPECT_EQ(numery(f.qrPodzialPo, "numer"), (QStringList{numer + "/1", numer + "/2"}));
    }
    // A parcel divided into three in the land register: itself the source,
    // the parts with the land register's own values.
    const int podzielona = wartosc(QStringLiteral("select obiektS from gmina.geneza where obiektN = 300011")).toInt();
    {
        TPodzialyScaleniaForm f;
        f.ObiektN1 = f.ObiektN2 = podzielona;
        f.FormShow();
        ASSERT_EQ(f.qrPodzialPrzed->recordCount(), 1);
        EXPECT_EQ(f.qrPodzialPrzed->value("kod").toInt(), podzielona);
        EXPECT_EQ(f.qrPodzialPo->recordCount(), 3);
        EXPECT_FALSE(f.qrPodzialPo->value("wartosc").isNull());
    }
    // A source of the merger: all its sources and the product.
    const int scalona = wartosc(QStringLiteral("select min(obiektS) from gmina.geneza where operacja = 1")).toInt();
    {
        TPodzialyScaleniaForm f;
        f.ObiektN1 = f.ObiektN2 = scalona;
        f.FormShow();
        EXPECT_TRUE(f.pnlPodzialy->isHidden());
        EXPECT_FALSE(f.pnlScalenia->isHidden());
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Scalenie działek"));
        EXPECT_EQ(f.qrScaleniaPrzed->recordCount(), 2);
        EXPECT_EQ(numery(f.qrScaleniaPo, "numer"), QStringList{QStringLiteral("500")});
    }
    // A parcel without a land-register key.
    {
        TPodzialyScaleniaForm f;
        f.FormShow();
        EXPECT_TRUE(f.pnlPodzialy->isHidden());
        EXPECT_TRUE(f.pnlScalenia->isHidden());
    }
    // A land register without its genesis table shows nothing, without an error.
    sqltest::exec(*dm->ADO, QStringLiteral("alter table gmina.geneza rename to geneza_stara"));
    {
        TPodzialyScaleniaForm f;
        f.ObiektN1 = f.ObiektN2 = 200001;
        EXPECT_NO_THROW(f.FormShow());
        EXPECT_TRUE(f.pnlPodzialy->isHidden());
        EXPECT_TRUE(f.pnlScalenia->isHidden());
        EXPECT_FALSE(f.qrPodzialPo->isActive());
    }
    sqltest::exec(*dm->ADO, QStringLiteral("alter table gmina.geneza_stara rename to geneza"));
}

} // namespace
