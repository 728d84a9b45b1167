// The classes of person kinds: the letter of each land-register code, the
// same on the server, and the kinds each editor offers.

#include "persons/KlasyOsob.h"
#include "tests/persons/PodmiotyTestowe.h"

#include <gtest/gtest.h>

namespace {

// One classification case: a land-register code and the letter it must yield.
struct Przypadek {
    // A QVariant, so a case can also hold no code at all.
    QVariant kodSIT;
    char klasa;
};

// Codes 32, 33 and 35 expect 'G', 1 expects 'M', 0 expects 'F', and every other listed code,
// including the null one, expects 'P'.
const Przypadek przypadki[] = {
    {0, 'F'}, {1, 'M'},  {32, 'G'}, {33, 'G'}, {35, 'G'}, {2, 'P'},          {3, 'P'},
    {4, 'P'}, {31, 'P'}, {36, 'P'}, {37, 'P'}, {40, 'P'}, {QVariant(), 'P'},
};

TEST(KlasyOsob, TheLetterOfEachLandRegisterCode)
{
    for (const Przypadek &p : przypadki)
        EXPECT_EQ(KlasaKoduSIT(p.kodSIT), QChar(p.klasa)) << p.kodSIT.toString().toStdString();
}

// Runs against a database with demo data, which the dictionary queries below rely on.
class KlasyOsobDb : public testsupport::AppDatabaseSuite<KlasyOsobDb> {
public:
    static QString databaseName() { return QStringLiteral("rv_test_klasy_osob"); }
    static bool demoData() { return true; }
};

TEST_F(KlasyOsobDb, TheServerClassifiesAsTheProgramDoes)
{
    for (const Przypadek &p : przypadki) {
        // A null code is bound as a null of type int instead of the typeless QVariant(), so the
        // parameter still carries a type.
        const QVariant klasa = testsupport::wartosc(
            QStringLiteral("select klasa_osoby(:k)"),
            {{QStringLiteral("k"),
              p.kodSIT.isNull() ? QVariant(QMetaType(QMetaType::Int)) : p.kodSIT}});
        EXPECT_EQ(klasa.toString(), QString(QChar(p.klasa))) << p.kodSIT.toString().toStdString();
    }
}

// Every person kind of the dictionary, by its key: the cached dictionary and
// the server agree, and each editor is offered exactly the kinds of its class.
TEST_F(KlasyOsobDb, EachEditorIsOfferedTheKindsOfItsClass)
{
    platform::db::Query q(dm->ADO);
    q.setSql(QStringLiteral(
        "select kod, klasa_rodzaju_osoby(kod) as klasa from M_SLOWNIK where typ = 12"));
    q.open();
    QList<int> grupowe, prawne;
    // Collects the keys of each class as the server reports them, after checking that the
    // program's cached letter agrees.
    for (q.first(); !q.eof(); q.next()) {
        const int kod = q.field(QStringLiteral("kod")).toInt();
        const QString klasa = q.field(QStringLiteral("klasa")).toString();
        EXPECT_EQ(QString(KlasaRodzajuOsoby(kod)), klasa) << kod;
        if (klasa == QLatin1String("G"))
            grupowe << kod;
        if (klasa == QLatin1String("P"))
            prawne << kod;
    }
    // Without these checks, two empty lists would make the comparison below pass without testing
    // anything.
    ASSERT_FALSE(grupowe.isEmpty());
    ASSERT_FALSE(prawne.isEmpty());
    for (int jakie : {2, 3}) {
        const QList<int> oferowane = testsupport::liczby(
            QStringLiteral("select kod from M_rodzaje_osob(:j) order by kod"),
            {{QStringLiteral("j"), jakie}});
        QList<int> oczekiwane = jakie == 2 ? grupowe : prawne;
        // The server's list is ordered by kod but the collected keys follow an unordered query, so
        // they are sorted before comparing.
        std::sort(oczekiwane.begin(), oczekiwane.end());
        EXPECT_EQ(oferowane, oczekiwane) << jakie;
    }
    EXPECT_EQ(RodzajOsobyKoduSIT(KOD_SIT_OSOBA_FIZYCZNA),
              testsupport::wartosc(
                  QStringLiteral("select kod from M_SLOWNIK where typ = 12 and kodSIT = 0"))
                  .toInt());
    // A code that matches no kind gives 0.
    EXPECT_EQ(RodzajOsobyKoduSIT(99), 0);
}

} // namespace
