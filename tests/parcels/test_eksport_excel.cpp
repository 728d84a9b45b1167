// The parcel editor's "Excel" and "Raport opłaty" on a small register of
// their own: three current parcels and a closed one in precinct 9401. Parcel
// 1 (0,12 ha, dokl 4) has a municipality holding 1/2 without a fee and a
// natural person paying a usufruct fee of 200 zł + 23 % VAT; parcel 2 is held
// twice by one company, one row paying 100 zł + 23 % VAT and the other 50 zł
// without VAT; parcel 3 has no document, valuation, address or holder and a
// value of 0,001; parcel 5 has a holder without fees. The workbook is read
// back from its sheet XML, cell by cell with the cells' kinds.
#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/GeneratorDokumentow.h"
#include "app/WydrukOplat.h"
#include "app/dmRolvana.h"
#include "fees/ModulOplat.h"
#include "parcels/EksportExcel.h"
#include "parcels/ListaPodmiotow.h"
#include "parcels/editor/fmED_dzialka.h"
#include "parcels/estates/fmHistDzialki.h"
#include "parcels/filter/fmFILTR_dzialka.h"
#include "parcels/register/fmOpcjeDrukDzialki.h"
#include "persons/ModulOsob.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/support/ParcelEditorSuite.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/GridMarks.h"
#include "tests/support/WhenModal.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QScopeGuard>
#include <algorithm>
#include <utility>

#include <gtest/gtest.h>

using platform::ui::ScriptedResponder;
namespace ui = platform::ui;

namespace {

const QString kDb = QStringLiteral("t_parcels_eksport_excel");

// The fixture keys nothing by hand that the dictionary already holds: the temp table k looks up
// the kinds of person, holding and VAT by kodSIT, odliczac and procent. Parcel 94004 is the closed
// one (kz = 1). Parcel 94001 has two documents: only AN 7/2021 is marked podstawa = 1, and the
// export is expected to show that one, not the newer one. It also has three valuations; the 2024
// row is of kind 3, so the expected "last valuation" is the 2022-05-01 row of kind 1.
const char *const kFixture = R"SQL(
insert into M_SLOWNIK (kod, typ, opis, kodSIT) values (9410, 16, 'Kowalski', null), (9411, 17, 'Jan', null),
  (9412, 15, 'AKT NOTARIALNY X', null);
insert into M_JE (kod, teryt, nazwa) overriding system value values (9400, '1465031', 'Eksportowo');
insert into M_OBREBY (kod, kje, wyr, numer, nazwa, nd_ark) overriding system value values
  (9401, 9400, 'E', '0041', 'Północ', 0);
insert into M_miasto (kod, nazwa) overriding system value values (9401, 'Borowo');
insert into M_ULICA (kod, km, nazwa, przed) overriding system value values (9401, 9401, 'Polna', 'ul.');
insert into M_DZIALKA (kod, ko, n1, numer, pow, dokl, wartosc, kz) overriding system value values
  (94001, 9401, 1, '1', 0.1200, 4, 10000.00, null),
  (94002, 9401, 2, '2', 0.0500, 2, 4000.50, null),
  (94003, 9401, 3, '3', 0.0300, 4, 0.001, null),
  (94004, 9401, 4, '4', 0.2000, 4, 3000.00, 1),
  (94005, 9401, 5, '5', 0.0700, 4, null, null);
insert into M_OSP (kod, nazwa, rodzaj_osoby) values
  (94101, 'Gmina Eksportowo', (select kod from M_SLOWNIK where typ = 12 and kodSIT = 4)),
  (94104, 'Najemca Sp. z o.o.', (select kod from M_SLOWNIK where typ = 12 and kodSIT = 40));
insert into M_OSF (kod, kn, ki1, pesel) values (94103, 9410, 9411, '80010112345');
insert into M_ADRES_KORESP (obiekt, rodzaj_obiekt, km, ku, kod_p, nrd) values (94103, 1, 9401, 9401, '00-001', '5');
create temp table k as
select (select kod from M_SLOWNIK where typ = 12 and kodSIT = 4) as gm,
       (select kod from M_SLOWNIK where typ = 12 and kodSIT = 0) as f,
       (select kod from M_SLOWNIK where typ = 12 and kodSIT = 40) as op,
       (select min(kod) from M_SLOWNIK where typ = 6 and odliczac = 2) as w,
       (select min(kod) from M_SLOWNIK where typ = 6 and odliczac = 1) as uw,
       (select kod from M_SLOWNIK where typ = 22 and procent = '23') as vat;
insert into M_PODMIOT (obiekt, rodzaj_obiekt, osoba, rodzaj_osoby, kch, ul, um, oplaty, wyliczana, oplata, vat)
select 94001, 1, 94101, gm, w, 1, 2, 0, 0, null, null from k union all
select 94001, 1, 94103, f, uw, 1, 2, 1, 0, 200.00, vat from k union all
select 94002, 1, 94104, op, uw, 1, 1, 1, 0, 100.00, vat from k union all
select 94002, 1, 94104, op, uw, 1, 1, 1, 0, 50.00, null from k union all
select 94004, 1, 94101, gm, w, 1, 1, 0, 0, null, null from k union all
select 94005, 1, 94101, gm, w, 1, 1, 0, 0, null, null from k;
insert into M_ADRES (kod, ku, nrd, kod_p) overriding system value values (94201, 9401, '7a', '00-001');
insert into M_DZ_ADR (kd, ka) values (94001, 94201);
insert into M_DOKUMENT (kod, rodzaj, sygnatura, data_dok) overriding system value values
  (94301, 9412, 'AN 7/2021', '2021-03-04'), (94302, 9412, 'AN 9/2023', '2023-01-01');
insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj, podstawa) values (94301, 94001, 1, 1), (94302, 94001, 1, 0),
  (94302, 94002, 1, 0);
insert into M_WYCENA (rodzaj_obiekt, obiekt, wycena, data, wartosc) values
  (1, 94001, 1, '2022-05-01', 9999.00), (1, 94001, 1, '2020-01-01', 5000.00), (1, 94001, 3, '2024-01-01', 8000.00);
)SQL";

class EksportExcelTest : public testsupport::ParcelEditorSuite<EksportExcelTest> {
public:
    // The suite's own database and fixture, so the register holds only the five parcels above.
    static QString databaseName() { return kDb; }
    static void prepareDatabase() { sql(QString::fromUtf8(kFixture)); }

protected:
    void startTest() override
    {
        ParcelEditorSuite::startTest();
        // Stands in for the file chooser: it counts each call in dialogi and returns plik as it is
        // at call time, so a test that changes or clears plik changes what the next export gets.
        parcels::WybierzPlikExcel = [this](QWidget *) {
            ++dialogi;
            return plik;
        };
        // Set after the hook on purpose; the lambda reads plik only when the export calls it. The
        // default target lies in the fixture's temporary folder.
        plik = dir.filePath(QStringLiteral("lista.xlsx"));
    }
    void endTest() override
    {
        // The hook captured this, so it is replaced before the fixture goes away; the replacement
        // answers as a cancelled chooser.
        parcels::WybierzPlikExcel = [](QWidget *) { return QString(); };
        // ed is a QPointer, so it is null if the editor was never made or has already been
        // destroyed, and deleting null does nothing.
        delete ed.data();
    }

    // The editor on precinct 9401 in the order of the numbers, as the clerk's search leaves it.
    TfmED_dzialka *edytor()
    {
        ed = new TfmED_dzialka;
        // Replaces the filter dialog. It sets the condition to precinct 9401 with no kz test, so
        // the closed parcel 4 is listed too. It sorts by number, marks the filter as closed and
        // answers as "Szukaj" would. Rows 0–4 are then parcels 1–5, and the tests pick rows by
        // these indexes.
        ed->PokazFiltr = [](TfmFILTR_dzialka &filtr) {
            filtr.Warunek = QStringLiteral("o.kod = 9401");
            filtr.Sortowanie = QStringLiteral("d.n1, d.kod");
            FiltrDzialekZamkniety = true;
            return int(ui::mrOk);
        };
        ed->show();
        // Lets the work the editor queues on showing run, including the filter request, before a
        // test reads its list.
        QApplication::processEvents();
        return ed.data();
    }
    // Ctrl+click on each row, after a click on a title took earlier marks away.
    void zaznacz(std::initializer_list<int> wiersze)
    {
        // Clicking the title of column 1 drops earlier marks, so each call starts from no
        // selection.
        testsupport::clickGridTitle(ed->DBGrid7, 1);
        testsupport::markGridRows(ed->DBGrid7, wiersze);
    }
    // Counts the work rows left under one report key in both work tables. A result of 0 after an
    // action means the editor removed what it wrote.
    int wierszeRobocze(int kop)
    {
        return sqltest::intOf(*dm->ADO, QStringLiteral("select (select count(*) from T_WYBOR where kop = %1)"
                                                       " + (select count(*) from T_WIECZYSCI where kop = %1)")
                                            .arg(kop));
    }
    int wszystkieRobocze()
    {
        // Counts every work row of kinds 9 and 10 and every fee work row, whatever the key. A
        // failed export is checked by comparing this total before and after, because another key's
        // rows may already be present.
        return sqltest::intOf(*dm->ADO,
                              QStringLiteral("select (select count(*) from T_WYBOR where co in (9, 10))"
                                             " + (select count(*) from T_WIECZYSCI)"));
    }

    // The worksheet's cells as stored (LibreOffice's Calc is not on every
    // test machine): the text of a string cell, the value of a number, and
    // per cell its kind ("s" string, "n" number) and whether it has a format.
    struct Arkusz {
        // Row r of the sheet is at index r-1, and each row holds the cell texts by column from 0.
        // Rows the sheet does not fill stay empty lists.
        QList<QStringList> wiersze;
        // Holds "s" or "n" for the cell's kind, with "f" appended when the cell carries a style
        // attribute.
        QHash<QPair<int, int>, QString> typy; // row and column from 1
    };
    Arkusz czytaj(const QString &xlsx)
    {
        QProcess p;
        // unzip -p writes the sheet's XML to standard output. If unzip is missing or the entry is
        // absent, the output is empty and no rows are read, so the tests' size check fails.
        p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/worksheets/sheet1.xml")});
        p.waitForFinished(60000);
        QXmlStreamReader x(p.readAllStandardOutput());
        Arkusz a;
        int wiersz = 0;
        QString typ;
        int kolumna = 0;
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            if (x.name() == u"row") {
                // The r attribute of a row counts from 1. Padding makes sure index r-1 exists even
                // when rows in between, such as the blank separators, are not written.
                wiersz = x.attributes().value(QStringLiteral("r")).toInt();
                while (a.wiersze.size() < wiersz)
                    a.wiersze << QStringList();
            } else if (x.name() == u"c") {
                const QString ref = x.attributes().value(QStringLiteral("r")).toString();
                // Only the first letter of the reference is used, so this covers columns A to Z.
                // For example, "N3" gives 'N' − 'A' + 1 = 14, the fee column.
                kolumna = ref.at(0).unicode() - u'A' + 1;
                // Only an inline string counts as text; any other cell counts as a number.
                typ = (x.attributes().value(QStringLiteral("t")) == u"inlineStr" ? QStringLiteral("s")
                                                                                   : QStringLiteral("n"))
                    + (x.attributes().hasAttribute(QStringLiteral("s")) ? QStringLiteral("f") : QString());
                a.typy.insert({wiersz, kolumna}, typ);
            } else if (x.name() == u"t" || x.name() == u"v") {
                // Pads the row with empty strings up to the current column before writing into it.
                QStringList &r = a.wiersze[wiersz - 1];
                while (r.size() < kolumna)
                    r << QString();
                r[kolumna - 1] = x.readElementText();
            }
        }
        return a;
    }

    QTemporaryDir dir;
    QString plik;
    int dialogi = 0;
    // Guarded, so endTest can delete the editor even if it closed itself.
    QPointer<TfmED_dzialka> ed;
};

// The whole list (a selection does not narrow the export) into the workbook;
// the editor stays where it was and the work rows are gone.
TEST_F(EksportExcelTest, ListaZPodmiotamiIOplatami)
{
    edytor();
    // Five rows: the closed parcel 4 is in the list.
    ASSERT_EQ(ed->QD->recordCount(), 5);
    // Parcels 2 and 3 are marked to show that the export still writes the whole list.
    zaznacz({1, 2});
    // The cursor and the current holder are noted here so the test can check afterwards that the
    // export put them back.
    ed->QD->locate(QStringLiteral("kod"), {94002});
    const int kodp = ed->Podmioty->QP->value(QStringLiteral("kod")).toInt();
    const QString id = ed->QD->valueAt(0, ed->QD->fieldIndex(QStringLiteral("cID"))).toString();
    const QString jednostka = ed->QD->valueAt(0, ed->QD->fieldIndex(QStringLiteral("nazwa"))).toString();
    const QString obreb = ed->QD->valueAt(0, ed->QD->fieldIndex(QStringLiteral("obreb"))).toString();
    EXPECT_FALSE(id.isEmpty());
    EXPECT_EQ(jednostka, QStringLiteral("Eksportowo"));

    // The responder is made before the trigger so that any message shown during the export is
    // recorded.
    ScriptedResponder odpowiedzi;
    ed->ActionExcel->trigger();
    EXPECT_TRUE(odpowiedzi.shown().empty());
    EXPECT_EQ(dialogi, 1);
    ASSERT_TRUE(QFile::exists(plik));
    EXPECT_EQ(ed->QD->value(QStringLiteral("kod")).toInt(), 94002);
    EXPECT_EQ(ed->Podmioty->QP->value(QStringLiteral("kod")).toInt(), kodp);
    // The export took a report key for its work rows and removed them again by the end.
    EXPECT_NE(ed->KopRaportow, 0);
    EXPECT_EQ(wierszeRobocze(ed->KopRaportow), 0);
    // No hidden .tmp file is left beside the workbook.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden).size(), 0);

    // The holders' texts of the editor's holder list, by parcel; the fee of
    // each row as worked out by hand (the company's two rows pay 100 zł +
    // 23 % and 50 zł).
    QHash<int, QList<QStringList>> wladajacy;
    // Parcel 3 has no holders, and parcel 4 does not appear in the expected sheet, so only these
    // three parcels supply holder rows.
    for (int kod : {94001, 94002, 94005}) {
        ed->QD->locate(QStringLiteral("kod"), {kod});
        auto *qp = ed->Podmioty->QP;
        // Holders are taken in the order of the editor's holder list, and the export's rows are
        // expected in the same order.
        for (int w = 0; w < qp->recordCount(); ++w) {
            QStringList t;
            for (const char *pole : {"NAZWA", "ADRES", "WLADANIE", "UDZIAL"})
                t << qp->valueAt(w, qp->fieldIndex(QLatin1String(pole))).toString();
            // The fees worked out by hand: Kowalski pays 200 zł + 23 % = 246. The company's first
            // row pays 100 + 23 % = 123 and its second pays 50 with no VAT. The municipality pays
            // nothing, which gives an empty cell.
            if (t[0].startsWith(QStringLiteral("Kowalski")))
                t << QStringLiteral("246");
            else if (kod == 94002)
                t << (w == 0 ? QStringLiteral("123") : QStringLiteral("50"));
            else
                t << QString();
            wladajacy[kod] << t;
        }
    }
    ASSERT_EQ(wladajacy[94001].size(), 2);
    ASSERT_EQ(wladajacy[94002].size(), 2);
    ASSERT_EQ(wladajacy[94005].size(), 1);
    EXPECT_EQ(wladajacy[94001][0][3], QStringLiteral("1/2"));
    EXPECT_EQ(wladajacy[94005][0][0], QStringLiteral("Gmina Eksportowo"));

    const auto przytnij = [](QStringList r) {
        // Trailing empty cells are dropped because the sheet reader ends a row at its last cell
        // with text.
        while (!r.isEmpty() && r.last().isEmpty())
            r.removeLast();
        return r;
    };
    // A row: the parcel's nine columns (empty after its first row) and a holder's five.
    const auto rzad = [&](const QStringList &dzialka, const QStringList &podmiot) {
        QStringList r = dzialka;
        // Pads the parcel part to nine columns so that a holder's five always start at column 10.
        while (r.size() < 9)
            r << QString();
        return przytnij(r + podmiot);
    };
    const auto cid = [&](int wiersz) {
        // The ID of list row w. Row 1 is parcel 2, row 2 parcel 3 and row 4 parcel 5.
        return ed->QD->valueAt(wiersz, ed->QD->fieldIndex(QStringLiteral("cID"))).toString();
    };
    // The date column is the serial day count from 1899-12-30: 2022-05-01 gives 44562 + 31 + 28 +
    // 31 + 30 = 44682. Parcel 1's area keeps dokl 4 decimals ("0,1200") while parcel 2's keeps 2
    // ("0,05"). Parcel 2 shows its only document although it is not podstawa, and its value as
    // stored, 4000.5. A blank row follows parcels 1 and 2 only. Parcel 3, with no holders and a
    // value of 0,001, leaves column 8 and everything after column 4 without text.
    const QList<QStringList> oczekiwane{
        {"JEDN.EWID", "OBRĘB", "ID DZIAŁKI", "POW.DZ.[ha]", "DOKUMENT - SYGN.", "DOKUMENT - RODZAJ",
         "DATA OST.WYCENY", "WARTOŚĆ", "ADRES", "PODMIOT - NAZWA", "PODMIOT - ADRES", "PODMIOT - CHAR.WŁAD.",
         "PODMIOT - UDZIAŁ", "WYSOKOŚĆ OPŁATY"},
        rzad({jednostka, obreb, id, "0,1200", "AN 7/2021", "AKT NOTARIALNY X", QString::number(QDate(1899, 12, 30).daysTo(QDate(2022, 5, 1))), "10000",
              "7a Polna Borowo 00-001"},
             wladajacy[94001][0]),
        rzad({}, wladajacy[94001][1]),
        {},
        rzad({jednostka, obreb, cid(1), "0,05", "AN 9/2023", "AKT NOTARIALNY X", "", "4000.5"}, wladajacy[94002][0]),
        rzad({}, wladajacy[94002][1]),
        {},
        rzad({jednostka, obreb, cid(2), "0,0300"}, {}),
        rzad({jednostka, obreb, cid(4), "0,0700"}, wladajacy[94005][0]),
    };
    const Arkusz arkusz = czytaj(plik);
    QList<QStringList> wynik = arkusz.wiersze;
    // The row count is checked first so the row-by-row loop below cannot index past either list.
    ASSERT_EQ(wynik.size(), oczekiwane.size());
    for (int i = 0; i < wynik.size(); ++i)
        EXPECT_EQ(wynik[i], oczekiwane[i]) << "row " << i + 1 << ": " << wynik[i].join(u'|').toStdString();

    // The cells' kinds: column 4 and 13 text with the text format, 7 a
    // formatted date number, 8 and 14 formatted numbers.
    const auto &t = arkusz.typy;
    // Row 2 is parcel 1's first row. The area (column 4) is styled text, while the date (column 7)
    // and the value (column 8) are styled numbers.
    EXPECT_EQ(t.value({2, 4}), QStringLiteral("sf"));
    EXPECT_EQ(t.value({2, 7}), QStringLiteral("nf"));
    EXPECT_EQ(t.value({2, 8}), QStringLiteral("nf"));
    // Row 3 is Kowalski's row: the share 1/2 is styled text and the fee of 246 is a styled number.
    // The unit name in column 1 carries no style at all.
    EXPECT_EQ(t.value({3, 13}), QStringLiteral("sf"));
    EXPECT_EQ(t.value({3, 14}), QStringLiteral("nf"));
    EXPECT_EQ(t.value({2, 1}), QStringLiteral("s"));
}

// Cancel, a folder that cannot take the file, a file name that is a folder
// and an error of the fee procedure: a Polish message where there is
// something to say, no file, the old file intact and no work rows.
TEST_F(EksportExcelTest, AnulowanieIBledyZapisu)
{
    edytor();
    ASSERT_EQ(ed->QD->recordCount(), 5);
    const int przed = wszystkieRobocze();
    // The status panel's text is noted so the test can check that every failure restores it.
    const QString panel = ed->Panele[8]->text();
    {
        // An empty name is what a cancelled chooser returns: the export stops with no message and
        // takes no report key.
        plik.clear();
        ScriptedResponder odpowiedzi;
        ed->ActionExcel->trigger();
        EXPECT_EQ(dialogi, 1);
        EXPECT_TRUE(odpowiedzi.shown().empty());
        EXPECT_EQ(ed->KopRaportow, 0);
    }
    struct Przypadek {
        const char *opis;
        QString plik;
        bool blednaProcedura;
        QString komunikat;
    };
    // A folder named like a workbook, and an existing file whose content must survive a failed
    // export.
    QDir(dir.path()).mkdir(QStringLiteral("katalog.xlsx"));
    QFile stary(dir.filePath(QStringLiteral("stary.xlsx")));
    ASSERT_TRUE(stary.open(QIODevice::WriteOnly));
    stary.write("stary");
    stary.close();
    const Przypadek przypadki[] = {
        {"no folder", dir.filePath(QStringLiteral("brak/lista.xlsx")), false, QStringLiteral("Nie można zapisać pliku")},
        {"a folder's name", dir.filePath(QStringLiteral("katalog.xlsx")), false,
         QStringLiteral("Nie można zapisać pliku")},
        {"the procedure fails", dir.filePath(QStringLiteral("stary.xlsx")), true, QStringLiteral("awaria wykazu")},
    };
    for (const Przypadek &p : przypadki) {
        SCOPED_TRACE(p.opis);
        plik = p.plik;
        // The trigger makes every insert into T_WIECZYSCI raise, so the fee step fails in the
        // middle of the export. It is dropped straight after the trigger so that later cases and
        // tests insert normally.
        if (p.blednaProcedura)
            sqltest::exec(*dm->ADO,
                          QStringLiteral("create function t_awaria() returns trigger language plpgsql as $$"
                                         " begin raise exception 'awaria wykazu'; end $$;"
                                         " create trigger t_awaria before insert on T_WIECZYSCI"
                                         " for each statement execute function t_awaria()"));
        ScriptedResponder odpowiedzi;
        ed->ActionExcel->trigger();
        if (p.blednaProcedura)
            sqltest::exec(*dm->ADO, QStringLiteral("drop trigger t_awaria on T_WIECZYSCI; drop function t_awaria()"));
        // Each failure shows exactly one message with the caption "Excel", carrying the reason. It
        // leaves the work-row total and the panel as they were.
        ASSERT_EQ(odpowiedzi.shown().size(), 1u);
        EXPECT_TRUE(odpowiedzi.shown()[0].text.contains(p.komunikat)) << odpowiedzi.shown()[0].text.toStdString();
        EXPECT_EQ(odpowiedzi.shown()[0].caption, QStringLiteral("Excel"));
        EXPECT_EQ(wszystkieRobocze(), przed);
        EXPECT_EQ(ed->Panele[8]->text(), panel);
    }
    // After all three cases, no file was created in the missing folder, the folder named like a
    // workbook is still a folder, and the old file still reads "stary".
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("brak/lista.xlsx"))));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("katalog.xlsx"))).isDir());
    ASSERT_TRUE(stary.open(QIODevice::ReadOnly));
    EXPECT_EQ(stary.readAll(), QByteArray("stary"));
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden).size(), 0);
}

// "Raport opłaty" hands the key with its parcels, kinds and fees to the
// statement hook; parcels without fees get the editor's own message.
TEST_F(EksportExcelTest, RaportOplatPrzezHak)
{
    struct Zapis {
        int kop = 0, dzialki = 0, oplaty = 0;
        QStringList rodzaje;
    };
    QList<Zapis> zapisy;
    // Replaces the fee statement. It reads the work rows while they still exist, since the editor
    // removes them once the hook returns. The returned count stands for the number of fees
    // printed.
    UstawWydrukOplat([&](const ZlecenieWydrukuOplat &z) {
        Zapis zapis;
        zapis.kop = z.kop;
        // The editor has computed the fees: the statement only counts them.
        EXPECT_TRUE(z.wykazGotowy);
        for (const PozycjaListy &p : z.rodzaje)
            zapis.rodzaje << p.tekst;
        zapis.dzialki = sqltest::intOf(
            *dm->ADO, QStringLiteral("select count(*) from T_WYBOR where co = 9 and kop = %1").arg(z.kop));
        zapis.oplaty =
            sqltest::intOf(*dm->ADO, QStringLiteral("select count(*) from T_WIECZYSCI where kop = %1").arg(z.kop));
        zapisy << zapis;
        return zapis.oplaty;
    });
    edytor();
    ASSERT_TRUE(ed->ActionRapOplat->isEnabled());
    // Parcels 1, 2 and 3.
    zaznacz({0, 1, 2});
    const QString panel = ed->Panele[8]->text();
    {
        ScriptedResponder odpowiedzi;
        ed->ActionRapOplat->trigger();
        EXPECT_TRUE(odpowiedzi.shown().empty());
    }
    ASSERT_EQ(zapisy.size(), 1);
    EXPECT_EQ(zapisy[0].kop, ed->KopRaportow);
    EXPECT_EQ(zapisy[0].dzialki, 3);
    // Three fee rows: Kowalski's and the company's two. The municipality's holding of parcel 1 has
    // no fee, and parcel 3 has no holder.
    EXPECT_EQ(zapisy[0].oplaty, 3);
    // The description of the lowest-keyed usufruct kind, picked the same way the fixture picks uw.
    const QString uzytkowanie = sqltest::valueOf(
        *dm->ADO, QStringLiteral("select opis from M_SLOWNIK where kod = (select min(kod) from M_SLOWNIK"
                                 " where typ = 6 and odliczac = 1)")).toString();
    EXPECT_EQ(zapisy[0].rodzaje, QStringList({"(Czynsz dzierżawny)", "(Wszystkie prawa)", uzytkowanie}));
    // By now the editor has removed the rows the hook counted.
    EXPECT_EQ(wierszeRobocze(ed->KopRaportow), 0);
    EXPECT_EQ(ed->Panele[8]->text(), panel);

    // Parcel 3 and the closed parcel 4: no fees.
    const int kop = ed->KopRaportow;
    // Rows 2 and 3 are parcel 3, which has no holder, and the closed parcel 4.
    zaznacz({2, 3});
    ScriptedResponder odpowiedzi;
    ed->ActionRapOplat->trigger();
    ASSERT_EQ(odpowiedzi.shown().size(), 1u);
    EXPECT_EQ(odpowiedzi.shown()[0].text, QStringLiteral("Brak opłat dla działek !"));
    EXPECT_EQ(odpowiedzi.shown()[0].caption, QStringLiteral("INFO"));
    EXPECT_EQ(zapisy.size(), 1);
    EXPECT_EQ(ed->KopRaportow, kop);
    EXPECT_EQ(wierszeRobocze(kop), 0);
    // Puts the regular fee statement back in place of the hook.
    ZarejestrujModulOplat();
}

// The editor's actions read one set of marks: one parcel marked and the
// cursor on another gives that parcel to the register printout, the fee
// statement, the history and the generator; nothing marked gives them every
// parcel of the list.
TEST_F(EksportExcelTest, AkcjeCzytajaTeSameZaznaczenia)
{
    // Returns the sorted parcel keys of T_WYBOR rows that match a condition, so each action's
    // selection can be compared with one list.
    const auto kody = [&](const QString &warunek) {
        QList<int> k;
        platform::db::Query q(dm->ADO);
        q.setSql(QStringLiteral("select obiekt from T_WYBOR where ") + warunek + QStringLiteral(" order by obiekt"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            k << q.value(QStringLiteral("obiekt")).toInt();
        return k;
    };
    QList<int> oplaty;
    // Records the parcels the fee statement was given, read under the statement's key while the
    // rows exist.
    UstawWydrukOplat([&](const ZlecenieWydrukuOplat &z) {
        oplaty = kody(QStringLiteral("co = 9 and kop = %1").arg(z.kop));
        return 1;
    });
    QStringList warunki;
    UstawGeneratorDokumentow([&](const QString &warunek, int, QWidget *) {
        warunki << warunek;
        return 0;
    });
    // All rights are granted so that every action and button is available. The guard restores the
    // rights, the generator and the fee module even when an ASSERT leaves the test early.
    const int prawa = std::exchange(Uprawnienia, 0xFF);
    const auto przywroc = qScopeGuard([&] {
        Uprawnienia = prawa;
        UstawGeneratorDokumentow({});
        ZarejestrujModulOplat();
    });
    edytor();
    QList<int> lista;
    for (int w = 0; w < ed->QD->recordCount(); ++w)
        lista << ed->QD->valueAt(w, ed->QD->fieldIndex(QStringLiteral("kod"))).toInt();
    std::sort(lista.begin(), lista.end());
    // Row 1 is parcel 2, the one that gets marked.
    const int zaznaczona = ed->QD->valueAt(1, ed->QD->fieldIndex(QStringLiteral("kod"))).toInt();

    for (const bool jedna : {true, false}) {
        SCOPED_TRACE(jedna ? "one marked" : "none marked");
        testsupport::clickGridTitle(ed->DBGrid7, 1);
        if (jedna)
            testsupport::clickGridRow(ed->DBGrid7, 1, Qt::ControlModifier);
        testsupport::clickGridRow(ed->DBGrid7, 3);
        const QList<int> oczekiwane = jedna ? QList<int>{zaznaczona} : lista;

        QList<int> druk;
        // When the printout's options dialog opens, the rows under its key are read and the dialog
        // is rejected, so no printout runs.
        testsupport::whenModal<TfmOpcjeDrukDzialki>([&](TfmOpcjeDrukDzialki *o) {
            druk = kody(QStringLiteral("co = 5 and kop = %1").arg(o->Kop));
            o->reject();
        });
        ed->ActionRapDzialki->trigger();
        EXPECT_EQ(druk, oczekiwane) << "Raport działki";

        oplaty.clear();
        {
            ScriptedResponder odpowiedzi;
            ed->ActionRapOplat->trigger();
            EXPECT_TRUE(odpowiedzi.shown().empty());
        }
        EXPECT_EQ(oplaty, oczekiwane) << "Raport opłaty";

        ed->btHistoria->click();
        ASSERT_NE(fmHistDzialki, nullptr);
        EXPECT_EQ(kody(QStringLiteral("kop = %1").arg(fmHistDzialki->Kop)), oczekiwane) << "Historia";
        fmHistDzialki->close();
        // Pending deletions are processed so the closed history form is gone before the next round
        // opens another.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        ed->btnGeneratorDok->click();
        ASSERT_FALSE(warunki.isEmpty());
        // With one parcel marked, the generator gets a condition naming that parcel. With none
        // marked, it gets the editor's own list condition.
        EXPECT_EQ(warunki.last(), jedna ? QStringLiteral(" d.kz is null and d.rio = 0 and d.kod = %1").arg(zaznaczona)
                                        : ed->Warunek);
    }
}

} // namespace
