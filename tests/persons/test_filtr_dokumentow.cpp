// The document filter: each criterion as a parameter on the server, the
// clerk's patterns kept, quotes in any text, dates covering whole days, and
// the dialog with the browser it feeds.
#include "app/Globals.h"
#include "persons/documents/FiltrDokumentow.h"
#include "persons/documents/fmFiltr_Dokument.h"
#include "persons/documents/fmWyb_dokument.h"
#include "platform/db/Query.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/persons/PodmiotyTestowe.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using platform::ui::ScriptedResponder;

namespace {

// The dictionary entries of type 15 serve as document kinds and those of type 11 as sources.
// Document 3 is dated 2024-03-04 23:59:59.5, just before midnight, to test how the upper date
// bound handles whole days.
class FiltrDokumentowTest : public testsupport::AppDatabaseSuite<FiltrDokumentowTest> {
public:
    static QString databaseName() { return QStringLiteral("t_persons_filtr_dokumentow"); }
    static void prepareDatabase()
    {
        sql(R"SQL(
insert into M_SLOWNIK (kod, typ, opis) values (9101, 15, 'AKT NOTARIALNY'),
  (9102, 15, 'AKT NOTARIALNY - WYPIS'), (9103, 15, 'DECYZJA'),
  (9201, 11, 'SĄD REJONOWY'), (9202, 11, 'KANCELARIA O''NEILL');
insert into M_DOKUMENT (kod, kodSIT, rodzaj, zrodlo, sygnatura, data_dok, data_upraw, data_wplywu, opis)
overriding system value values
  (1, null, 9101, 9201, 'Rep. A 100/2024', '2024-03-05 14:30', '2024-03-20', '2024-03-08 09:00', 'Sprzedaż'),
  (2, 0, 9102, 9202, 'Rep. A O''Brien/2024', '2024-03-06', null, '2024-03-07', 'Umowa z p. O''Brien'),
  (3, 77, 9103, 9201, 'GN.6840.1.2024', '2024-03-04 23:59:59.5', null, '2024-03-06 18:00', null)
)SQL");
    }

protected:
    // The browser's pick sets the global WybranyKod, so it is reset after each test.
    void endTest() override { WybranyKod = 0; }

    // The keys of the documents the condition finds.
    static QList<int> znalezione(const WarunekDokumentow &w)
    {
        // The alias "d" must match the one the condition text uses, as in "d.data_dok".
        return testsupport::kodyWarunku(QStringLiteral("M_DOKUMENT"), QStringLiteral("d"), w);
    }
};

TEST_F(FiltrDokumentowTest, KryteriaNaSerwerze)
{
    using K = KryteriaFiltruDokumentow;
    // z starts from default criteria and applies one lambda to them, so each case sets only the
    // fields it tests.
    auto z = [](auto ustaw) {
        K k;
        ustaw(k);
        return k;
    };
    const struct {
        const char *opis;
        K kryteria;
        QList<int> kody;
    } przypadki[] = {
        // Without "%" only a whole value; with it anywhere, letter case ignored.
        {"rodzaj cały", z([](K &k) { k.rodzaj = QStringLiteral(" AKT NOTARIALNY "); }), {1}},
        {"rodzaj wzorcem", z([](K &k) { k.rodzaj = QStringLiteral("%akt notarialny%"); }), {1, 2}},
        {"sygnatura z apostrofem",
         z([](K &k) { k.sygnatura = QStringLiteral("Rep. A O'Brien/2024"); }), {2}},
        {"sygnatura wzorcem", z([](K &k) { k.sygnatura = QStringLiteral("%2024"); }), {1, 2, 3}},
        {"źródło z apostrofem", z([](K &k) { k.zrodlo = QStringLiteral("%o'neill"); }), {2}},
        {"opis z apostrofem", z([](K &k) { k.opis = QStringLiteral("%O'Brien%"); }), {2}},
        {"data dok. od", z([](K &k) { k.dataDokOd = QStringLiteral("2024/03/05"); }), {1, 2}},
        // The upper date takes in its whole day, to the last fraction of a second.
        {"data dok. do", z([](K &k) { k.dataDokDo = QStringLiteral("2024/03/05"); }), {1, 3}},
        {"data dok. do dnia wcześniej", z([](K &k) { k.dataDokDo = QStringLiteral("2024/03/04"); }), {3}},
        {"data dok. jednego dnia", z([](K &k) {
             // With both bounds on 2024-03-05, only document 1, dated 14:30 that day, falls
             // inside.
             k.dataDokOd = QStringLiteral("2024/03/05");
             k.dataDokDo = QStringLiteral("2024/03/05");
         }),
         {1}},
        {"data uprawomocnienia", z([](K &k) { k.dataUprawOd = QStringLiteral("2024/03/20"); }), {1}},
        {"data wpływu do", z([](K &k) { k.dataWplywuDo = QStringLiteral("2024/03/06"); }), {3}},
        {"kilka kryteriów", z([](K &k) {
             // The criteria are combined: "%AKT%" finds documents 1 and 2, and the arrival date
             // from 2024-03-08 then leaves only 1, since 2 arrived on 03-07.
             k.rodzaj = QStringLiteral("%AKT%");
             k.dataWplywuOd = QStringLiteral("2024/03/08");
         }),
         {1}},
    };
    for (const auto &p : przypadki) {
        SCOPED_TRACE(p.opis);
        // The result holds either a condition or an error message in blad, never both.
        const WynikFiltruDokumentow wynik = WarunekFiltruDokumentow(p.kryteria);
        EXPECT_TRUE(wynik.blad.isEmpty());
        ASSERT_TRUE(wynik.warunek.tekst.startsWith(QStringLiteral(" where ")));
        // No apostrophe may appear in the condition text even for O'Brien or O'NEILL: the values
        // travel as parameters.
        EXPECT_FALSE(wynik.warunek.tekst.contains(u'\''));
        EXPECT_EQ(znalezione(wynik.warunek), p.kody);
    }
}

TEST_F(FiltrDokumentowTest, PusteIZleDaty)
{
    // Nothing typed (the date edits' blanks and separators) is no criterion.
    KryteriaFiltruDokumentow pusty;
    // Spaces alone, or a date mask holding only its separators, count as nothing typed.
    pusty.sygnatura = QStringLiteral("   ");
    pusty.dataDokOd = QStringLiteral("    /  /  ");
    pusty.dataWplywuDo = QStringLiteral("//");
    WynikFiltruDokumentow wynik = WarunekFiltruDokumentow(pusty);
    EXPECT_TRUE(wynik.warunek.tekst.isEmpty());
    EXPECT_TRUE(wynik.blad.isEmpty());

    KryteriaFiltruDokumentow odDaty;
    odDaty.dataDokOd = QStringLiteral("2024/03/05");
    // The test pins the exact start of the condition text, including both spaces before the column
    // name.
    EXPECT_TRUE(WarunekFiltruDokumentow(odDaty).warunek.tekst.startsWith(QStringLiteral(" where  d.data_dok>=")));

    const struct {
        // The pointer to a member picks which date field receives the bad text.
        QString KryteriaFiltruDokumentow::*pole;
        const char *tekst;
        const char *blad;
    } zle[] = {
        {&KryteriaFiltruDokumentow::dataDokOd, "2024/13/01", "Zła data dokumentu OD"},
        {&KryteriaFiltruDokumentow::dataDokDo, "2024/02/30", "Zła data dokumentu DO"},
        {&KryteriaFiltruDokumentow::dataUprawDo, "2024/02/30", "Zła data uprawomocnienia dokumentu DO"},
        {&KryteriaFiltruDokumentow::dataWplywuOd, "2024/0 /  ", "Zła data wpływu dokumentu OD"},
    };
    for (const auto &z : zle) {
        SCOPED_TRACE(z.blad);
        KryteriaFiltruDokumentow k;
        // A valid signature criterion is set as well, to show that one wrong date empties the
        // whole condition.
        k.sygnatura = QStringLiteral("%");
        k.*z.pole = QString::fromLatin1(z.tekst);
        wynik = WarunekFiltruDokumentow(k);
        EXPECT_EQ(wynik.blad, QString::fromUtf8(z.blad));
        EXPECT_TRUE(wynik.warunek.tekst.isEmpty());
    }
}

// The dialog: nothing typed keeps it open, a wrong date says which and keeps
// it open, a search with a quote and a whole-day bound feeds the browser,
// which picks in pick mode.
TEST_F(FiltrDokumentowTest, DialogIPrzegladarka)
{
    // The responder records each message box as a caption and text, so the test can check what the
    // dialog would have shown.
    ScriptedResponder odpowiedzi;
    TfmFiltr_Dokument filtr;
    filtr.show();
    // The kind combo holds the three dictionary entries of type 15.
    EXPECT_EQ(filtr.cbRodzaj->count(), 3);
    EXPECT_EQ(filtr.cbZrodlo->itemText(0), QStringLiteral("KANCELARIA O'NEILL"));
    filtr.btSzukaj->click();
    EXPECT_TRUE(filtr.isVisible());
    EXPECT_TRUE(filtr.Warunek.tekst.isEmpty());

    filtr.cbZrodlo->setEditText(QStringLiteral("%O'NEILL%"));
    // February 30 in the lower date of the validity field must be reported with that field's own
    // message.
    filtr.edDataUprawOd->setText(QStringLiteral("20240230"));
    filtr.btSzukaj->click();
    ASSERT_EQ(odpowiedzi.shown().size(), 1u);
    EXPECT_EQ(odpowiedzi.shown()[0].caption, QStringLiteral("Błąd"));
    EXPECT_EQ(odpowiedzi.shown()[0].text, QStringLiteral("Zła data uprawomocnienia dokumentu OD"));
    EXPECT_TRUE(filtr.isVisible());
    EXPECT_TRUE(filtr.Warunek.tekst.isEmpty());

    filtr.edDataUprawOd->clear();
    // The date is typed without separators. Together with the source pattern it leaves only
    // document 2: dated 03-06, from O'NEILL.
    filtr.edDataDokDo->setText(QStringLiteral("20240306"));
    filtr.btSzukaj->click();
    EXPECT_FALSE(filtr.isVisible());
    EXPECT_EQ(filtr.result(), QDialog::Accepted);
    ASSERT_FALSE(filtr.Warunek.tekst.isEmpty());
    EXPECT_EQ(znalezione(filtr.Warunek), QList<int>{2});

    TfmWyb_dokument wybor;
    wybor.Warunek = filtr.Warunek;
    // Pick mode shows "Wybierz" and hides "Edycja".
    wybor.TrybWyboru = 1;
    wybor.show();
    EXPECT_EQ(wybor.QD->recordCount(), 1);
    EXPECT_TRUE(wybor.btWybierz->isVisible());
    EXPECT_TRUE(wybor.btWybierz->isEnabled());
    EXPECT_FALSE(wybor.btEdycja->isVisible());
    wybor.btWybierz->click();
    EXPECT_EQ(WybranyKod, 2);

    // Shown again, "Wyczyść" empties every criterion; "Anuluj" leaves no
    // condition behind.
    filtr.show();
    filtr.btWyczysc->click();
    EXPECT_TRUE(filtr.cbZrodlo->currentText().isEmpty());
    EXPECT_EQ(WarunekFiltruDokumentow(filtr.Kryteria()).warunek.tekst, QString());
    filtr.btAnuluj->click();
    EXPECT_TRUE(filtr.Warunek.tekst.isEmpty());
}

// In browse mode the list shows "Edycja" (not for land-register documents)
// and no "Wybierz"; an empty list offers no pick.
TEST_F(FiltrDokumentowTest, PrzegladarkaWTrybiePrzegladania)
{
    TfmWyb_dokument wybor;
    // With no condition set, the browser lists all three documents.
    wybor.TrybWyboru = 0;
    wybor.show();
    EXPECT_EQ(wybor.QD->recordCount(), 3);
    EXPECT_FALSE(wybor.btWybierz->isVisible());
    EXPECT_TRUE(wybor.btEdycja->isVisible());
    // Document 3 (kodSIT 77) has "Edycja" disabled, while document 2 (kodSIT 0) has it enabled.
    ASSERT_TRUE(wybor.QD->locate(QStringLiteral("kod"), {3}));
    EXPECT_FALSE(wybor.btEdycja->isEnabled());
    ASSERT_TRUE(wybor.QD->locate(QStringLiteral("kod"), {2}));
    EXPECT_TRUE(wybor.btEdycja->isEnabled());
    wybor.close();

    TfmWyb_dokument pusty;
    KryteriaFiltruDokumentow k;
    // No signature matches this text, so the list is empty and there is nothing to pick.
    k.sygnatura = QStringLiteral("nie ma takiej");
    pusty.Warunek = WarunekFiltruDokumentow(k).warunek;
    pusty.show();
    EXPECT_TRUE(pusty.QD->isEmpty());
    EXPECT_FALSE(pusty.btWybierz->isEnabled());
}

} // namespace
