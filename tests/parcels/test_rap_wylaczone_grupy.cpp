// The report of parcels of switched-off registration sub-groups: the parcels
// in the order of unit, precinct and number as numbers, the texts and
// identifiers (also of a precinct with sheets), every current holder of a
// listed parcel ordered by sub-group; nothing and False when no sub-group is
// switched off; the clerk's road through the main menu to the PDF; over many
// pages, every parcel with its holders: on one page when they fit there, else
// continued under the parcel line marked "(cd.)"; names searchable in the PDF.
#include "app/fmMenuG.h"
#include "parcels/ModulDzialek.h"
#include "parcels/excluded/RapDzialkiWylaczoneGrupyRej.h"
#include "platform/db/Query.h"
#include "platform/report/PrintOutput.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"

#include <QApplication>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using platform::report::ReportPreview;
using platform::ui::ScriptedResponder;

namespace {

TEST(TekstyRaportuGrup, DzialkaIIdentyfikator)
{
    EXPECT_EQ(TekstDzialkiRaportu("Miasto", "Centrum", false, "", "10/2"), QStringLiteral("Miasto-Centrum-10/2"));
    EXPECT_EQ(TekstDzialkiRaportu("Miasto", "Zachód", true, "3", "5"), QStringLiteral("Miasto-Zachód-AR_3.5"));
    EXPECT_EQ(IdDzialkiRaportu("1412011", "1", false, "", "10/2"), QStringLiteral("141201_1.0001.10/2"));
    EXPECT_EQ(IdDzialkiRaportu("1412011", "0002", true, "3", "5"), QStringLiteral("141201_1.0002.AR_3.5"));
}

class RaportGrupTest : public testsupport::AppDatabaseSuite<RaportGrupTest> {
public:
    static QString databaseName() { return QStringLiteral("t_parcels_rap_grupy"); }
    static void prepareDatabase()
    {
        sql(QStringLiteral(
            "insert into M_JE (kod, teryt, nazwa) overriding system value values (1, '1412011', 'Miasto');"
            "insert into M_OBREBY (kod, kje, wyr, numer, nazwa, nd_ark) overriding system value values "
            "(1, 1, 'M', '0001', 'Centrum', 0), (2, 1, null, '0002', 'Zachód', 1);"
            // Parcel 9 comes before 10 (as numbers, not texts); 7 has no switched-off holder.
            "insert into M_DZIALKA (kod, ko, n1, n2, numer, arkusz, pow) overriding system value values "
            "(1, 1, 10, null, '10', null, 0.1), (2, 1, 9, 2, '9/2', null, 0.2), (3, 2, 5, null, '5', '3', 0.3), "
            "(4, 1, 7, null, '7', null, 0.4);"
            "insert into M_SLOWNIK (kod, typ, opis) values (9601, 6, 'własność'), (9602, 6, 'użytkowanie wieczyste');"
            "insert into M_OSP (kod, nazwa) values (90001, 'Gmina Wzorcowa'), (90002, 'Spółka Alfa'), "
            "(90003, 'Skarb Państwa');"
            "insert into M_PODMIOT (obiekt, osoba, kch, ul, um, grupa, grupa_wybor, kz) values "
            "(1, 90002, 9602, 1, 2, 7, 1, null), (1, 90001, 9601, 1, 2, 2, 0, null), "
            "(1, 90003, 9601, 1, 1, 1, 0, 5), "           // closed: not listed
            "(2, 90001, 9601, 1, 1, 2, 0, null), (3, 90002, 9601, 1, 1, 2, 0, null), "
            "(4, 90003, 9601, 1, 1, 1, 1, null);"));
    }

protected:
    void TearDown() override
    {
        platform::report::setSaveFileHook({});
        testsupport::AppDatabaseSuite<RaportGrupTest>::TearDown();
    }
};

// The parcels in order with their holders; then, with the sub-group switched
// on again, False and no window.
TEST_F(RaportGrupTest, DzialkiIPodmiotyWKolejnosci)
{
    TfrmRapDzialkiWylaczoneGrupyRej r(dm->ADO);
    ASSERT_TRUE(r.build());
    ASSERT_EQ(r.pageCount(), 1);
    const QStringList texts = r.pageTexts(0);
    const QStringList expected = {
        "Działki z wyłączonych grup rejestrowych", "Lp.", "Jedn.ewid. - obręb - działka", "ID działki",
        "1.", "Miasto-Centrum-9/2", "141201_1.0001.9/2",
        "1.", "własność", "Udział: 1/1", "Grupa rej.: 2", "Gmina Wzorcowa",
        "2.", "Miasto-Centrum-10", "141201_1.0001.10",
        "1.", "własność", "Udział: 1/2", "Grupa rej.: 2", "Gmina Wzorcowa",
        "2.", "użytkowanie wieczyste", "Udział: 1/2", "Grupa rej.: 7", "Spółka Alfa",
        "3.", "Miasto-Zachód-AR_3.5", "141201_1.0002.AR_3.5",
        "1.", "własność", "Udział: 1/1", "Grupa rej.: 2", "Spółka Alfa",
        "Strona 1/1"};
    // The page header's date comes first.
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.first().startsWith(QStringLiteral("data wydruku: ")));
    EXPECT_EQ(texts.mid(1), expected);

    ScriptedResponder odpowiedzi;
    sql(QStringLiteral("update M_PODMIOT set grupa_wybor = 1"));
    bool okno = false;
    QTimer::singleShot(0, [&] {
        if (auto *w = QApplication::activeModalWidget()) {
            okno = true;
            w->close();
        }
    });
    EXPECT_FALSE(PrintDzialkiWylaczoneGrupyRej(nullptr));
    QApplication::processEvents();
    EXPECT_FALSE(okno);
    sql(QStringLiteral("update M_PODMIOT set grupa_wybor = 0 where grupa = 2 and kz is null"));
}

// "Wydruki" > "Działki z wyłączonych grup rejestrowych": the question, the
// preview, "Zapisz PDF..."; "Nie" runs nothing; nothing switched off gives
// "Brak działek do wydruku!".
TEST_F(RaportGrupTest, DrogaUrzednikaZMenu)
{
    ZarejestrujModulDzialek();
    const OtwieraczAkcji akcja = OtwieraczAkcjiMenu(QStringLiteral("RapDzialkiWylaczoneGrupyRej"));
    ASSERT_TRUE(bool(akcja));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("grupy.pdf"));
    platform::report::setSaveFileHook([&](const QString &proponowana, QWidget *) {
        EXPECT_EQ(proponowana, QStringLiteral("Działki z wyłączonych grup rejestrowych.pdf"));
        return pdf;
    });

    int podglady = 0;
    auto zapiszIZamknij = [&] {
        QTimer::singleShot(0, [&] {
            auto *p = qobject_cast<ReportPreview *>(QApplication::activeModalWidget());
            ASSERT_NE(p, nullptr);
            ++podglady;
            EXPECT_EQ(p->pageCount(), 1);
            p->btZapiszPdf->click();
            p->btZamknij->click();
        });
    };
    {
        ScriptedResponder odpowiedzi({platform::ui::mrYes});
        zapiszIZamknij();
        akcja();
        ASSERT_EQ(odpowiedzi.shown().size(), 1u);
        EXPECT_EQ(odpowiedzi.shown()[0].caption, QStringLiteral("Pytanie"));
        EXPECT_TRUE(odpowiedzi.shown()[0].text.endsWith(QStringLiteral("\r\nCzy chcesz kontynuować?")));
    }
    EXPECT_EQ(podglady, 1);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished());
    const QString tekst = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(tekst.contains(QStringLiteral("Miasto-Zachód-AR_3.5"))) << tekst.toStdString();
    EXPECT_TRUE(tekst.contains(QStringLiteral("Strona 1/1")));
    {
        ScriptedResponder odpowiedzi({platform::ui::mrNo});
        akcja();
        EXPECT_EQ(odpowiedzi.shown().size(), 1u);
    }
    sql(QStringLiteral("update M_PODMIOT set grupa_wybor = 1"));
    {
        ScriptedResponder odpowiedzi({platform::ui::mrYes});
        akcja();
        ASSERT_EQ(odpowiedzi.shown().size(), 2u);
        EXPECT_EQ(odpowiedzi.shown()[1].text, QStringLiteral("Brak działek do wydruku!"));
        EXPECT_EQ(odpowiedzi.shown()[1].caption, QStringLiteral("Raport"));
    }
    EXPECT_EQ(podglady, 1);
    sql(QStringLiteral("update M_PODMIOT set grupa_wybor = 0 where grupa = 2 and kz is null"));
}

// 150 parcels with one to five holders each, and two with 70 holders (more
// than a page); every holder a "Zofia Filipek".
class RaportGrupStronyTest : public testsupport::AppDatabaseSuite<RaportGrupStronyTest> {
public:
    static QString databaseName() { return QStringLiteral("t_parcels_rap_grupy_strony"); }
    static void prepareDatabase()
    {
        sql(QStringLiteral(
            "insert into M_JE (kod, teryt, nazwa) overriding system value values (1, '1412011', 'Miasto');"
            "insert into M_OBREBY (kod, kje, wyr, numer, nazwa, nd_ark) overriding system value values "
            "(1, 1, 'M', '0001', 'Centrum', 0);"
            "insert into M_DZIALKA (kod, ko, n1, n2, numer, arkusz, pow) overriding system value "
            "select d, 1, d, null, d::text, null, 0.1 from generate_series(1, 150) d;"
            "insert into M_SLOWNIK (kod, typ, opis) values (9602, 6, 'UŻYTKOWANIE WIECZYSTE');"
            "insert into M_OSP (kod, nazwa) select 90000 + h, 'Zofia Filipek ' || h from generate_series(1, 70) h;"
            "insert into M_PODMIOT (obiekt, osoba, kch, ul, um, grupa, grupa_wybor, kz) "
            "select d, 90000 + h, 9602, 1, 2, 71, 0, null from generate_series(1, 150) d, generate_series(1, 70) h "
            "where h <= case when d in (40, 100) then 70 else 1 + d % 5 end;"));
    }
    static int holders(int parcel) { return parcel == 40 || parcel == 100 ? 70 : 1 + parcel % 5; }
};

// Read from the laid-out pages: each page's first line is a parcel line;
// a parcel that fits on a page has all its holders under it there; a longer
// one begins below the parcel before it and goes on over pages under its
// line marked "(cd.)". In the PDF's text
// every holder's name reads "Zofia".
TEST_F(RaportGrupStronyTest, DzialkaZostajeZeSwoimiPodmiotami)
{
    TfrmRapDzialkiWylaczoneGrupyRej r(dm->ADO);
    ASSERT_TRUE(r.build());
    ASSERT_GT(r.pageCount(), 5);
    struct Odcinek {
        int strona;
        bool cd;
        int podmioty = 0;
    };
    QMap<int, QList<Odcinek>> odcinki; // by parcel
    const QRegularExpression linia(QStringLiteral("^Miasto-Centrum-(\\d+)( \\(cd\\.\\))?$"));
    for (int s = 0; s < r.pageCount(); ++s) {
        SCOPED_TRACE(QStringLiteral("page %1").arg(s + 1).toStdString());
        const QStringList t = r.pageTexts(s);
        const qsizetype naglowek = t.indexOf(QStringLiteral("ID działki"));
        ASSERT_GE(naglowek, 0);
        ASSERT_GT(t.size(), naglowek + 2);
        EXPECT_TRUE(linia.match(t[naglowek + 2]).hasMatch()) << "the page begins with " << t[naglowek + 2].toStdString();
        Odcinek *biezacy = nullptr;
        for (qsizetype i = naglowek + 1; i < t.size(); ++i) {
            const auto m = linia.match(t[i]);
            if (m.hasMatch()) {
                auto &lista = odcinki[m.captured(1).toInt()];
                lista.append(Odcinek{s, m.capturedLength(2) > 0});
                biezacy = &lista.last();
            } else if (t[i].startsWith(QStringLiteral("Grupa rej.: "))) {
                ASSERT_NE(biezacy, nullptr) << "a holder before any parcel line";
                ++biezacy->podmioty;
            }
        }
    }
    ASSERT_EQ(odcinki.size(), 150);
    for (auto it = odcinki.cbegin(); it != odcinki.cend(); ++it) {
        SCOPED_TRACE(QStringLiteral("parcel %1").arg(it.key()).toStdString());
        const QList<Odcinek> &o = it.value();
        int razem = 0;
        for (qsizetype i = 0; i < o.size(); ++i) {
            razem += o[i].podmioty;
            EXPECT_EQ(o[i].cd, i > 0);
            if (i > 0) {
                EXPECT_EQ(o[i].strona, o[i - 1].strona + 1);
            }
        }
        EXPECT_EQ(razem, holders(it.key()));
        EXPECT_EQ(o.size() > 1, holders(it.key()) == 70);
    }
    // A parcel longer than a page begins on the page of the one before it,
    // unless that page has no room left for its line and a holder.
    qsizetype pelna = 0;
    for (int s = 0; s < r.pageCount(); ++s)
        pelna = std::max(pelna, r.pageTexts(s).size());
    for (int dluga : {40, 100}) {
        const int poprzednia = odcinki[dluga - 1].last().strona;
        if (odcinki[dluga].first().strona != poprzednia) {
            EXPECT_EQ(odcinki[dluga].first().strona, poprzednia + 1);
            EXPECT_GE(r.pageTexts(poprzednia).size(), pelna - 8) << "parcel " << dluga << " left a page unfilled";
        }
    }

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("strony.pdf"));
    QString blad;
    ASSERT_TRUE(platform::report::savePdf(r, pdf, &blad)) << blad.toStdString();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished());
    const QString tekst = QString::fromUtf8(p.readAllStandardOutput());
    int wszystkie = 0;
    for (int d = 1; d <= 150; ++d)
        wszystkie += holders(d);
    EXPECT_EQ(tekst.count(QStringLiteral("Zofia Filipek ")), wszystkie);
    EXPECT_TRUE(tekst.contains(QStringLiteral("Miasto-Centrum-40 (cd.)")));
}

} // namespace
