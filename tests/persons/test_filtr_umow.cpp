// The contract picker: each criterion a parameter on the server, the clerk's
// patterns kept, quotes and Polish letters in either case, dates covering
// whole days, wrong dates refused with their own message, and contracts
// without a kind offered too.
#include "app/Globals.h"
#include "persons/records/FiltrUmow.h"
#include "persons/records/fmWybUmowa.h"
#include "platform/db/Query.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/persons/PodmiotyTestowe.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using platform::ui::ScriptedResponder;

namespace {

using Pole = QString KryteriaFiltruUmow::*;

// Fields not listed keep their defaults. If the same field is listed twice, the later value wins.
KryteriaFiltruUmow kryteria(std::initializer_list<std::pair<Pole, QString>> pola)
{
    KryteriaFiltruUmow k;
    for (const auto &[pole, wartosc] : pola)
        k.*pole = wartosc;
    return k;
}

// M_UMOWA takes its kind from type 26 and its way from type 27. Contract 3 has neither, and its
// signature contains a literal "%".
class FiltrUmowTest : public testsupport::AppDatabaseSuite<FiltrUmowTest> {
public:
    static QString databaseName() { return QStringLiteral("t_persons_filtr_umow"); }
    static void prepareDatabase()
    {
        sql(R"SQL(
insert into M_SLOWNIK (kod, typ, opis) values (9301, 26, 'DZIERŻAWA'), (9302, 26, 'NAJEM'),
  (9311, 27, 'CELE ROLNICZE'), (9312, 27, 'GARAŻ');
insert into M_UMOWA (kod, rodzaj, sposob, sygnatura, data, data_koniec, opis) overriding system value values
  (1, 9301, 9311, 'GN.1/2012', '2012-01-10', '2012-12-31 23:59:59.500', 'Umowa z p. O''Brien'),
  (2, 9302, 9312, 'GN.2/2013', '2013-01-01', '2013-12-31', 'źrebię ŻÓŁW'),
  (3, null, null, 'BEZ/100%', '2012-12-31 10:00', null, 'bez rodzaju')
)SQL");
    }

protected:
    void endTest() override { WybranyKod = 0; }

    // The alias "u" must match the one the condition text uses.
    static QList<int> znalezione(const WynikFiltruUmow &w)
    {
        return testsupport::kodyWarunku(QStringLiteral("M_UMOWA"), QStringLiteral("u"), w);
    }
};

TEST_F(FiltrUmowTest, KryteriaJakoParametry)
{
    // Reading the cases: the injection text is only a value, so it finds nothing. "GN." without
    // "%" must match the whole signature, so it finds nothing. A date up to 2012/12/31 takes
    // contract 3 at 10:00 that day. An end date up to the same day takes contract 1 at
    // 23:59:59.500. Contract 3 has no kind, yet it is still listed when no criterion is set.
    const struct {
        const char *nazwa;
        KryteriaFiltruUmow k;
        QList<int> kody;
    } przypadki[] = {
        {"nic", KryteriaFiltruUmow(), {1, 2, 3}},
        {"cudzysłów", kryteria({{&KryteriaFiltruUmow::opis, QStringLiteral("%O'Brien%")}}), {1}},
        {"wstrzyknięcie", kryteria({{&KryteriaFiltruUmow::sygnatura, QStringLiteral("x') or 1=1 or ('")}}), {}},
        {"polskie małe", kryteria({{&KryteriaFiltruUmow::opis, QStringLiteral("%żółw%")}}), {2}},
        {"polskie wielkie", kryteria({{&KryteriaFiltruUmow::opis, QStringLiteral("%ŹREBIĘ%")}}), {2}},
        {"rodzaj", kryteria({{&KryteriaFiltruUmow::rodzaj, QStringLiteral("dzierżawa")}}), {1}},
        {"sposób", kryteria({{&KryteriaFiltruUmow::sposob, QStringLiteral("GAR%")}}), {2}},
        {"wzorzec %", kryteria({{&KryteriaFiltruUmow::sygnatura, QStringLiteral("GN.%")}}), {1, 2}},
        {"bez %: całość", kryteria({{&KryteriaFiltruUmow::sygnatura, QStringLiteral("GN.")}}), {}},
        {"data od", kryteria({{&KryteriaFiltruUmow::dataOd, QStringLiteral("2013/01/01")}}), {2}},
        {"data do: cały dzień", kryteria({{&KryteriaFiltruUmow::dataDo, QStringLiteral("2012/12/31")}}), {1, 3}},
        {"koniec od", kryteria({{&KryteriaFiltruUmow::koniecOd, QStringLiteral("2013/01/01")}}), {2}},
        {"koniec do 2012-12-31: z milisekundami", kryteria({{&KryteriaFiltruUmow::koniecDo, QStringLiteral("2012/12/31")}}), {1}},
        {"puste maski", kryteria({{&KryteriaFiltruUmow::dataOd, QStringLiteral("    /  /  ")}, {&KryteriaFiltruUmow::koniecDo, QStringLiteral("-  -")}}), {1, 2, 3}},
    };
    for (const auto &p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        const WynikFiltruUmow w = WarunekFiltruUmow(p.k);
        EXPECT_TRUE(w.blad.isEmpty());
        // The condition text must carry no quotes, because every value goes as a parameter.
        EXPECT_FALSE(w.tekst.contains(u'\''));
        EXPECT_EQ(znalezione(w), p.kody);
    }
}

TEST_F(FiltrUmowTest, ZleDaty)
{
    const struct {
        KryteriaFiltruUmow k;
        const char *blad;
    } przypadki[] = {
        {kryteria({{&KryteriaFiltruUmow::dataOd, QStringLiteral("2012/13/01")}}), "Zła data umowy OD"},
        {kryteria({{&KryteriaFiltruUmow::dataDo, QStringLiteral("2012/02/30")}}), "Zła data umowy DO"},
        {kryteria({{&KryteriaFiltruUmow::koniecOd, QStringLiteral("20x2/01/01")}}), "Zła data zakończenia OD"},
        {kryteria({{&KryteriaFiltruUmow::koniecDo, QStringLiteral("2012/1_/__")}}), "Zła data zakończenia DO"},
    };
    // Each bad field gets its own message, and no condition is built. A letter or underscore in
    // the mask counts as wrong, not as blank.
    for (const auto &p : przypadki) {
        const WynikFiltruUmow w = WarunekFiltruUmow(p.k);
        EXPECT_EQ(w.blad, QString::fromUtf8(p.blad));
        EXPECT_TRUE(w.tekst.isEmpty());
    }
}

// The dialog: a wrong date stops the search with its message; the kind's
// combo takes typed text; "&Wybierz" leaves the key.
TEST_F(FiltrUmowTest, Okno)
{
    TfmWybUmowa w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Wybór umowy"));
    // The kind combo holds the two entries of type 26; "Wybierz" stays off until a search finds
    // something.
    EXPECT_EQ(w.cbRodzaj->count(), 2);
    EXPECT_FALSE(w.btWybierz->isEnabled());
    {
        ScriptedResponder odpowiedzi;
        w.edKoniecDo->setText(QStringLiteral("20121399"));
        w.btSzukaj->click();
        ASSERT_EQ(odpowiedzi.shown().size(), 1u);
        EXPECT_EQ(odpowiedzi.shown()[0].text, QStringLiteral("Zła data zakończenia DO"));
        EXPECT_EQ(odpowiedzi.shown()[0].caption, QStringLiteral("Błąd"));
        // The wrong date stops the search before the query is opened.
        EXPECT_FALSE(w.QU->isActive());
    }
    w.edKoniecDo->setText(QString());
    w.btSzukaj->click();
    ASSERT_EQ(w.QU->recordCount(), 3);
    // Contract 2, dated 2013, is the latest of the three.
    EXPECT_EQ(w.QU->value("kod").toInt(), 2); // latest first
    // Typed lower case, "najem" still matches NAJEM: a whole value is compared with letter case
    // ignored, as in the "rodzaj" case above.
    w.cbRodzaj->setEditText(QStringLiteral("najem"));
    w.btSzukaj->click();
    ASSERT_EQ(w.QU->recordCount(), 1);
    EXPECT_TRUE(w.btWybierz->isEnabled());
    // Picking leaves the key of the current contract in WybranyKod.
    w.btWybierz->click();
    EXPECT_EQ(WybranyKod, 2);
}

} // namespace
