// The detail editors of a parcel (usage groups, utilities, limited rights,
// remarks), each opened on its own for a parcel key as the program registers
// it, deleting and editing rows in every state with a register change open
// and without one, against the real server.
#include "app/Globals.h"
#include "parcels/details/EdytorySzczegolow.h"
#include "parcels/ModulDzialek.h"
#include "parcels/details/fmED_OPR.h"
#include "parcels/details/fmED_dzialka_RGR.h"
#include "parcels/details/fmED_uwagi.h"
#include "parcels/details/fmED_uzbrojenie.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/DbMemo.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <optional>

using platform::db::Query;
using platform::ui::ScriptedResponder;

namespace {

constexpr int kOtwarta = 9; // the change open in the cases that have one
constexpr int kInna = 5;    // another change
constexpr int kDzialka = 1;

using Opcja = std::optional<int>;

// One editor as the test drives it.
struct Edytor {
    const char *nazwa;  // the class, as registered
    const char *tabela;
    const char *wstaw;  // a row of the parcel %1 with kz %2 and kz1 %3, returning kod
    const char *pole;   // a column the clerk edits, and a value typed into it
    QVariant wpisane;
    std::function<Query *(QWidget *)> lista;
    std::function<ListaWersji &(QWidget *)> wersje;
    std::function<void(Query &)> wypelnijNowy; // what a new row needs before its post
};

const Edytor &edytor(int i)
{
    static const Edytor edytory[] = {
        {"TfmED_dzialka_RGR", "M_DZ_RGR",
         "insert into M_DZ_RGR (kd, krgr, pow, kz, kz1) select %1, max(kod), 0.25, %2, %3 "
         "from M_SLOWNIK_RGR where kodN is not null returning kod",
         "pow", QStringLiteral("0.7000"),
         [](QWidget *w) { return static_cast<TfmED_dzialka_RGR *>(w)->QD_RGR; },
         [](QWidget *w) -> ListaWersji & { return static_cast<TfmED_dzialka_RGR *>(w)->Lista(); },
         [](Query &q) {
             q.field("krgr").setValue(sqltest::intOf(*dmRolvana->ADO,
                                                     "select max(kod) from M_SLOWNIK_RGR where kodN is not null"));
         }},
        {"TfmED_uzbrojenie", "M_DZ_UZB",
         "insert into M_DZ_UZB (kd, kuz, opis, kz, kz1) select %1, min(kod), 'przyłącze', %2, %3 "
         "from M_SLOWNIK where typ = 23 returning kod",
         "opis", QStringLiteral("nowy opis"),
         [](QWidget *w) { return static_cast<TfmED_uzbrojenie *>(w)->QUZ; },
         [](QWidget *w) -> ListaWersji & { return static_cast<TfmED_uzbrojenie *>(w)->Lista(); },
         [](Query &q) {
             q.field("kuz").setValue(sqltest::intOf(*dmRolvana->ADO, "select min(kod) from M_SLOWNIK where typ = 23"));
         }},
        {"TfmED_OPR", "M_OPR",
         "insert into M_OPR (kpr, rodzaj_obiekt, obiekt, opis, kz, kz1) select min(kod), 1, %1, 'hipoteka', %2, %3 "
         "from M_SLOWNIK where typ = 5 returning kod",
         "opis", QStringLiteral("służebność"),
         [](QWidget *w) { return static_cast<TfmED_OPR *>(w)->QOPR; },
         [](QWidget *w) -> ListaWersji & { return static_cast<TfmED_OPR *>(w)->Lista(); },
         [](Query &q) {
             q.field("kpr").setValue(sqltest::intOf(*dmRolvana->ADO, "select min(kod) from M_SLOWNIK where typ = 5"));
         }},
        {"TfmED_uwagi", "M_UWAGI",
         "insert into M_UWAGI (rodzaj, obiekt, tresc, kz, kz1) values (10, %1, 'uwaga', %2, %3) returning kod",
         "tresc", QStringLiteral("inna uwaga"),
         [](QWidget *w) { return static_cast<TfmED_uwagi *>(w)->QM; },
         [](QWidget *w) -> ListaWersji & { return static_cast<TfmED_uwagi *>(w)->Lista(); },
         [](Query &q) { q.field("tresc").setValue(QStringLiteral("nowa uwaga")); }},
    };
    return edytory[i];
}
enum { RGR, UZB, OPR, UWAGI };

class EdytorySzczegolowTest : public testsupport::AppDatabaseSuite<EdytorySzczegolowTest> {
public:
    static QString databaseName() { return QStringLiteral("t_parcels_edytory"); }
    static void prepareDatabase()
    {
        sql("insert into M_JE (teryt, nazwa) values ('1234012', 'Próbna'); "
            "insert into M_OBREBY (kje, numer, nazwa) select kod, '0001', 'Próbny' from M_JE; "
            "insert into M_DZIALKA (kod, ko, n1, numer, pow, dokl) overriding system value "
            "  select 1, kod, 12, '12/3', 1.5, 4 from M_OBREBY; "
            "insert into M_SLOWNIK_RGR (kodN, opis) values (null, 'Grupa'); "
            "insert into M_SLOWNIK_RGR (kodN, krst, opis, wartosc) select kod, 'B', 'Tereny mieszkaniowe', 10 "
            "  from M_SLOWNIK_RGR; "
            "insert into M_SLOWNIK (typ, opis) values (23, 'WODOCIĄG'), (5, 'HIPOTEKA');");
        ZarejestrujModulDzialek();
    }

protected:
    void SetUp() override
    {
        KodZmiany = 0;
        AppDatabaseSuite::SetUp();
    }
    void TearDown() override
    {
        AppDatabaseSuite::TearDown();
        KodZmiany = 0;
    }

    static QString liczba(Opcja v) { return v ? QString::number(*v) : QStringLiteral("null"); }
    int wiersz(const Edytor &e, Opcja kz, Opcja kz1)
    {
        return sqltest::intOf(*dm->ADO, QString::fromUtf8(e.wstaw).arg(kDzialka).arg(liczba(kz), liczba(kz1)));
    }
    QVariant kolumna(const Edytor &e, int kod, const QString &nazwa)
    {
        return sqltest::valueOf(*dm->ADO, QStringLiteral("select %1 from %2 where kod = %3")
                                              .arg(nazwa, QString::fromUtf8(e.tabela))
                                              .arg(kod));
    }
    bool istnieje(const Edytor &e, int kod)
    {
        return sqltest::intOf(*dm->ADO, QStringLiteral("select count(*) from %1 where kod = %2")
                                            .arg(QString::fromUtf8(e.tabela))
                                            .arg(kod))
               == 1;
    }
    static Opcja opcja(const QVariant &v) { return v.isNull() ? Opcja() : Opcja(v.toInt()); }

    // The editor opened through its registered opener, freed with the guard.
    std::unique_ptr<QWidget> otworz(const Edytor &e)
    {
        QWidget *w = OtworzEdytorSzczegolow(QString::fromUtf8(e.nazwa), kDzialka, false);
        EXPECT_NE(w, nullptr) << e.nazwa;
        return std::unique_ptr<QWidget>(w);
    }
};

TEST_F(EdytorySzczegolowTest, KazdyEdytorJestZarejestrowany)
{
    EXPECT_EQ(EdytorySzczegolow(), (QStringList{"TfmED_ADRES", "TfmED_OPR", "TfmED_Wycena", "TfmED_dzialka_RGR",
                                               "TfmED_uwagi", "TfmED_uzbrojenie"}));
    EXPECT_EQ(OtworzEdytorSzczegolow("TfmED_nieznany", kDzialka, false), nullptr);
}

// What becomes of a row after its deletion.
struct Wynik {
    bool zostaje;
    Opcja kz;
    Opcja kz2;
};
const Wynik usuniety{false, {}, {}};

TEST_F(EdytorySzczegolowTest, UsuwanieWedlugZmiany)
{
    struct Przypadek {
        int edytor;
        const char *opis;
        int kodZmiany;
        Opcja kz, kz1;
        bool historia; // the row is listed only in the history view
        Wynik wynik;
    };
    const Opcja brak;
    const Przypadek przypadki[] = {
        // Inside a change: created by it goes, closed by it is current again,
        // any other current row is closed by it; closing and reopening are
        // modifications of the change (kz2).
        {RGR, "bieżący, zmiana", kOtwarta, brak, brak, false, {true, kOtwarta, kOtwarta}},
        {UZB, "bieżący, zmiana", kOtwarta, brak, brak, false, {true, kOtwarta, kOtwarta}},
        {OPR, "bieżący, zmiana", kOtwarta, brak, brak, false, {true, kOtwarta, kOtwarta}},
        {RGR, "utworzony w zmianie", kOtwarta, brak, kOtwarta, false, usuniety},
        {UZB, "utworzony w zmianie", kOtwarta, brak, kOtwarta, false, usuniety},
        {OPR, "utworzony w zmianie", kOtwarta, brak, kOtwarta, false, usuniety},
        {RGR, "zamknięty przez zmianę", kOtwarta, kOtwarta, kInna, false, {true, brak, kOtwarta}},
        {UZB, "zamknięty przez zmianę", kOtwarta, kOtwarta, kInna, false, {true, brak, kOtwarta}},
        {OPR, "zamknięty przez zmianę", kOtwarta, kOtwarta, kInna, false, {true, brak, kOtwarta}},
        {RGR, "zamknięty przez inną zmianę, historia", kOtwarta, kInna, brak, true, {true, kInna, brak}},
        // Outside a change: usage groups close a current row with kz 1 and
        // remove a closed one; utilities and rights remove the row.
        {RGR, "bieżący, bez zmiany", 0, brak, kInna, false, {true, 1, brak}},
        {UZB, "bieżący, bez zmiany", 0, brak, kInna, false, usuniety},
        {OPR, "bieżący, bez zmiany", 0, brak, kInna, false, usuniety},
        {RGR, "zamknięty, bez zmiany, historia", 0, 1, brak, true, usuniety},
        {UZB, "zamknięty, bez zmiany, historia", 0, 1, brak, true, usuniety},
        // Remarks are not versioned: a deletion removes them either way.
        {UWAGI, "bieżąca, zmiana", kOtwarta, brak, brak, false, usuniety},
        {UWAGI, "bieżąca, bez zmiany", 0, brak, kInna, false, usuniety},
    };
    for (const Przypadek &p : przypadki) {
        const Edytor &e = edytor(p.edytor);
        SCOPED_TRACE(QStringLiteral("%1: %2").arg(e.nazwa, QString::fromUtf8(p.opis)).toStdString());
        KodZmiany = p.kodZmiany;
        const int kod = wiersz(e, p.kz, p.kz1);
        auto forma = otworz(e);
        Query *q = e.lista(forma.get());
        if (p.historia) {
            ASSERT_FALSE(q->locate("kod", {kod})) << "listed outside the history view";
            e.wersje(forma.get()).PrzelaczHistorie();
        }
        ASSERT_TRUE(q->locate("kod", {kod}));
        ScriptedResponder odpowiedzi({platform::ui::mrYes});
        q->deleteRecord();
        ASSERT_EQ(istnieje(e, kod), p.wynik.zostaje);
        if (p.wynik.zostaje) {
            EXPECT_EQ(opcja(kolumna(e, kod, "kz")), p.wynik.kz);
            EXPECT_EQ(opcja(kolumna(e, kod, "kz2")), p.wynik.kz2);
        }
        // The list was read again: it shows the row as stored, or no longer.
        const bool widoczny = p.wynik.zostaje
                              && (p.historia || !p.wynik.kz || *p.wynik.kz == p.kodZmiany);
        EXPECT_EQ(q->locate("kod", {kod}) && (q->fieldIndex("skad") < 0 || q->value("skad").toInt() == 0),
                  widoczny);
        EXPECT_EQ(q->state(), platform::db::DatasetState::Browse);
        EXPECT_FALSE(dm->ADO->inTransaction());
    }
}

TEST_F(EdytorySzczegolowTest, ZapisNiesieOtwartaZmiane)
{
    for (int i : {RGR, UZB, OPR, UWAGI}) {
        const Edytor &e = edytor(i);
        for (int kodZmiany : {kOtwarta, 0}) {
            SCOPED_TRACE(QStringLiteral("%1, zmiana %2").arg(e.nazwa).arg(kodZmiany).toStdString());
            KodZmiany = kodZmiany;
            const Opcja zmiana = kodZmiany > 0 ? Opcja(kodZmiany) : Opcja();
            const int stary = wiersz(e, {}, kInna);
            auto forma = otworz(e);
            Query *q = e.lista(forma.get());

            // A modification: kz2 of the open change, without one the stamp of
            // a row written outside any change (1); the list stays on the row.
            ASSERT_TRUE(q->locate("kod", {stary}));
            q->edit();
            q->field(e.pole).setValue(e.wpisane);
            q->post();
            EXPECT_EQ(q->state(), platform::db::DatasetState::Browse);
            EXPECT_EQ(q->value("kod").toInt(), stary);
            EXPECT_EQ(kolumna(e, stary, e.pole).toString(), e.wpisane.toString());
            EXPECT_EQ(opcja(kolumna(e, stary, "kz2")), kodZmiany > 0 ? zmiana : Opcja(1));
            EXPECT_EQ(opcja(kolumna(e, stary, "kz1")), Opcja(kInna));

            // A new row: kz1 and kz2 of the open change, none without one; the
            // list stands on it.
            q->append();
            e.wypelnijNowy(*q);
            q->post();
            const int nowy = q->value("kod").toInt();
            ASSERT_GT(nowy, stary);
            EXPECT_TRUE(istnieje(e, nowy));
            EXPECT_EQ(opcja(kolumna(e, nowy, "kz1")), zmiana);
            EXPECT_EQ(opcja(kolumna(e, nowy, "kz2")), zmiana);
            EXPECT_EQ(opcja(kolumna(e, nowy, "kz")), Opcja());
        }
    }
}

// Superseded versions in the history view are shown, never written.
TEST_F(EdytorySzczegolowTest, WersjaHistorycznaNieZmienia)
{
    for (int i : {RGR, UZB}) {
        const Edytor &e = edytor(i);
        SCOPED_TRACE(e.nazwa);
        const int kod = wiersz(e, {}, {});
        sqltest::exec(*dm->ADO, QStringLiteral("update %1 set %2 = %3 where kod = %4")
                                    .arg(e.tabela, e.pole, i == RGR ? "0.5" : "'zmieniony'")
                                    .arg(kod));
        auto forma = otworz(e);
        Query *q = e.lista(forma.get());
        e.wersje(forma.get()).PrzelaczHistorie();
        ASSERT_TRUE(q->locate("kod;skad", {kod, 1}));
        const QVariant przed = kolumna(e, kod, e.pole);
        EXPECT_THROW(q->edit(), platform::db::DbError);
        EXPECT_THROW(q->deleteRecord(), platform::db::DbError);
        EXPECT_EQ(kolumna(e, kod, e.pole), przed);
        EXPECT_TRUE(istnieje(e, kod));
    }
}

TEST_F(EdytorySzczegolowTest, UzbrojenieBezRodzajuNieJestZapisane)
{
    auto forma = otworz(edytor(UZB));
    auto *f = static_cast<TfmED_uzbrojenie *>(forma.get());
    const int przed = sqltest::intOf(*dm->ADO, "select count(*) from M_DZ_UZB");
    ScriptedResponder odpowiedzi;
    f->QUZ->append();
    f->QUZ->field("opis").setValue(QStringLiteral("bez rodzaju"));
    f->QUZ->post();
    ASSERT_EQ(odpowiedzi.shown().size(), 1u);
    EXPECT_EQ(odpowiedzi.shown()[0].text, QStringLiteral("Rodzaj uzbrojenia jest atrybutem obligatoryjnym !"));
    EXPECT_EQ(odpowiedzi.shown()[0].caption, QStringLiteral("INFO"));
    EXPECT_EQ(f->QUZ->state(), platform::db::DatasetState::Insert);
    EXPECT_EQ(sqltest::intOf(*dm->ADO, "select count(*) from M_DZ_UZB"), przed);

    edytor(UZB).wypelnijNowy(*f->QUZ);
    f->QUZ->post();
    EXPECT_EQ(f->QUZ->state(), platform::db::DatasetState::Browse);
    EXPECT_EQ(f->QUZ->value("opis").toString(), QStringLiteral("bez rodzaju"));
    EXPECT_EQ(sqltest::intOf(*dm->ADO, "select count(*) from M_DZ_UZB"), przed + 1);
}

// Remarks taken over from the land register (kinds 0 and 1) are listed
// beside the clerk's own, read only, and stay when deleted.
TEST_F(EdytorySzczegolowTest, UwagiZEwidencjiZostaja)
{
    const int zEwidencji = sqltest::intOf(
        *dm->ADO, "insert into M_UWAGI (rodzaj, obiekt, tresc) values (0, 1, 'z EGiB') returning kod");
    sqltest::exec(*dm->ADO, "insert into M_UWAGI (rodzaj, obiekt, tresc) values (236, 1, 'osoby')");
    auto forma = otworz(edytor(UWAGI));
    auto *f = static_cast<TfmED_uwagi *>(forma.get());
    EXPECT_FALSE(f->QM->locate("rodzaj", {236}));
    ASSERT_TRUE(f->QM->locate("kod", {zEwidencji}));
    EXPECT_TRUE(f->DBMemo1->isReadOnly());
    ScriptedResponder odpowiedzi({platform::ui::mrYes});
    f->QM->deleteRecord();
    EXPECT_EQ(odpowiedzi.shown().size(), 1u);
    EXPECT_TRUE(istnieje(edytor(UWAGI), zEwidencji));

    // An owner's list of kinds goes into the statement only as numbers.
    f->Rodzaje = QStringLiteral("(0) or 1=1");
    f->QM->close();
    EXPECT_THROW(f->QM->open(), platform::db::DbError);
}

} // namespace
