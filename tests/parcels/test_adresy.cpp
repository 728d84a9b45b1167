// The addresses of a parcel, opened on its own for a parcel key as the
// program registers it, against the real server: editing re-points the
// parcel's link and never changes an address another parcel uses, a change of
// the postal code alone is stored, links follow the register change (closed
// and kept inside a change), the places offered follow the precinct, and the
// street picker hands its street to the address.
#include "app/Globals.h"
#include "app/SzukanieNazwy.h"
#include "parcels/details/EdytorySzczegolow.h"
#include "parcels/ModulDzialek.h"
#include "parcels/details/fmED_ADRES.h"
#include "parcels/details/fmWyb_UL.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupCombo.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using platform::db::DatasetState;
using platform::db::Query;

namespace {

constexpr int kOtwarta = 9; // the change open in the cases that have one
constexpr int kInna = 5;

using Opcja = std::optional<int>;

class AdresyTest : public testsupport::AppDatabaseSuite<AdresyTest> {
public:
    static QString databaseName() { return QStringLiteral("t_parcels_adresy"); }
    // Parcels 1 and 2 lie in precinct 0001, to which Borowice and Zielonka
    // belong; parcel 3 in precinct 0002, to which no place is assigned.
    static void prepareDatabase()
    {
        sql("insert into M_JE (teryt, nazwa) values ('1234012', 'Próbna'); "
            "insert into M_OBREBY (kje, numer, nazwa) select kod, v.numer, v.nazwa from M_JE, "
            "  (values ('0001', 'Próbny'), ('0002', 'Drugi')) v(numer, nazwa); "
            "insert into M_DZIALKA (kod, ko, n1, numer, pow, dokl) overriding system value "
            "  select v.kod, o.kod, v.kod, v.numer, 1.0, 4 from M_OBREBY o join "
            "  (values (1, '12/3', '0001'), (2, '12/4', '0001'), (3, '40', '0002')) v(kod, numer, obreb) "
            "  on v.obreb = o.numer; "
            "insert into M_miasto (teryt, nazwa) values ('0986290', 'Borowice'), ('0986283', 'Zielonka'), "
            "  ('0986277', 'Łęgi'); "
            "insert into M_ULICA (km, nazwa, przed) select m.kod, v.nazwa, v.przed from M_miasto m join "
            "  (values ('Borowice', 'Mickiewicza', 'ul.'), ('Borowice', 'Rynek', 'pl.'), "
            "          ('Borowice', '3 Maja', 'ul.'), ('Borowice', 'Leśna', 'ul.'), "
            "          ('Borowice', 'Mała Leśna', 'ul.'), ('Zielonka', 'Polna', 'ul.'), "
            "          ('Łęgi', 'Nadrzeczna', 'ul.')) v(miasto, nazwa, przed) on v.miasto = m.nazwa; "
            "insert into M_OBREBY_MIASTO (ko, km) select o.kod, m.kod from M_OBREBY o, M_miasto m "
            "  where o.numer = '0001' and m.nazwa in ('Borowice', 'Zielonka');");
        ZarejestrujModulDzialek();
    }

protected:
    void SetUp() override
    {
        KodZmiany = 0;
        WybranyKod = 0;
        AppDatabaseSuite::SetUp();
        if (!IsSkipped())
            sqltest::exec(*dm->ADO, "delete from M_DZ_ADR; delete from M_ADRES;");
    }
    void TearDown() override
    {
        AppDatabaseSuite::TearDown();
        KodZmiany = 0;
        WybranyKod = 0;
    }

    int ulica(const QString &nazwa)
    {
        return sqltest::intOf(*dm->ADO, QStringLiteral("select kod from M_ULICA where nazwa = %1")
                                            .arg(platform::db::quote(nazwa)));
    }
    int adres(const QString &nazwaUlicy, const QString &nrd, const QString &kodP)
    {
        return sqltest::intOf(*dm->ADO, QStringLiteral("insert into M_ADRES (ku, nrd, kod_p) values (%1, %2, %3) "
                                                       "returning kod")
                                            .arg(ulica(nazwaUlicy))
                                            .arg(platform::db::quote(nrd), platform::db::quote(kodP)));
    }
    static QString liczba(Opcja v) { return v ? QString::number(*v) : QStringLiteral("null"); }
    int link(int kd, int ka, Opcja kz = {}, Opcja kz1 = {})
    {
        return sqltest::intOf(*dm->ADO, QStringLiteral("insert into M_DZ_ADR (kd, ka, kz, kz1) values (%1, %2, %3, %4) "
                                                       "returning kod")
                                            .arg(kd)
                                            .arg(ka)
                                            .arg(liczba(kz), liczba(kz1)));
    }
    QVariant wartosc(const QString &sql) { return sqltest::valueOf(*dm->ADO, sql); }
    int ile(const QString &sql) { return sqltest::intOf(*dm->ADO, sql); }
    static Opcja opcja(const QVariant &v) { return v.isNull() || !v.isValid() ? Opcja() : Opcja(v.toInt()); }

    // The current links of a parcel as "nrd ulica kod_p" in key order.
    QStringList biezace(int kd)
    {
        Query q(dm->ADO);
        q.setSql(QStringLiteral("select coalesce(a.nrd, '') || ' ' || u.nazwa || ' ' || coalesce(a.kod_p, '') as t "
                                "from M_DZ_ADR l join M_ADRES a on a.kod = l.ka join M_ULICA u on u.kod = a.ku "
                                "where l.kd = %1 and l.kz is null order by l.kod")
                     .arg(kd));
        q.open();
        QStringList wynik;
        for (; !q.eof(); q.next())
            wynik << q.value("t").toString();
        return wynik;
    }

    std::unique_ptr<TfmED_ADRES> otworz(int kd, bool tylkoOdczyt = false)
    {
        QWidget *w = OtworzEdytorSzczegolow(QStringLiteral("TfmED_ADRES"), kd, tylkoOdczyt);
        EXPECT_NE(w, nullptr);
        return std::unique_ptr<TfmED_ADRES>(static_cast<TfmED_ADRES *>(w));
    }
    // The rows of the list as "Z|CALY".
    static QStringList lista(TfmED_ADRES &f)
    {
        QStringList wynik;
        for (int i = 0; i < f.QA->recordCount(); ++i)
            wynik << f.QA->valueAt(i, f.QA->fieldIndex("Z")).toString() + u'|'
                         + f.QA->valueAt(i, f.QA->fieldIndex("CALY")).toString();
        return wynik;
    }
};

TEST_F(AdresyTest, EdycjaPrzepinaLinkDzialkiWedlugZmiany)
{
    for (int kodZmiany : {0, kOtwarta}) {
        SCOPED_TRACE(kodZmiany);
        sqltest::exec(*dm->ADO, "delete from M_DZ_ADR; delete from M_ADRES;");
        KodZmiany = kodZmiany;
        const int wspolny = adres("Mickiewicza", "12", "05-120");
        const int stary = link(1, wspolny, {}, kInna);
        link(2, wspolny);

        auto f = otworz(1);
        ASSERT_EQ(f->QA->recordCount(), 1);
        f->QA->edit();
        f->QA->field("nrd").setValue("14");
        f->QA->post();

        // The shared address and the other parcel's link stay as they were.
        EXPECT_EQ(wartosc(QStringLiteral("select nrd from M_ADRES where kod = %1").arg(wspolny)).toString(), "12");
        EXPECT_EQ(biezace(2), QStringList{"12 Mickiewicza 05-120"});
        EXPECT_EQ(biezace(1), QStringList{"14 Mickiewicza 05-120"});
        const int c = kodZmiany > 0 ? kodZmiany : -1;
        EXPECT_EQ(opcja(wartosc("select l.kz1 from M_DZ_ADR l where l.kd = 1 and l.kz is null")), Opcja(c));
        EXPECT_EQ(opcja(wartosc("select a.kz1 from M_ADRES a where a.nrd = '14'")), Opcja(c));

        if (kodZmiany == 0) {
            // Outside a change the old link goes.
            EXPECT_EQ(ile(QStringLiteral("select count(*) from M_DZ_ADR where kod = %1").arg(stary)), 0);
            EXPECT_EQ(lista(*f), QStringList{"|14 Mickiewicza Borowice 05-120"});
        } else {
            // Inside a change it is closed by the change and kept, listed with "X".
            EXPECT_EQ(opcja(wartosc(QStringLiteral("select kz from M_DZ_ADR where kod = %1").arg(stary))),
                      Opcja(kOtwarta));
            EXPECT_EQ(opcja(wartosc(QStringLiteral("select kz2 from M_DZ_ADR where kod = %1").arg(stary))),
                      Opcja(kOtwarta));
            EXPECT_EQ(lista(*f), (QStringList{"X|12 Mickiewicza Borowice 05-120", "|14 Mickiewicza Borowice 05-120"}));
        }
        EXPECT_EQ(f->QA->state(), DatasetState::Browse);
        EXPECT_EQ(f->QA->value("CALY").toString(), "14 Mickiewicza Borowice 05-120");
        EXPECT_FALSE(dm->ADO->inTransaction());
    }
}

// Postal codes: a change of the code alone re-points the link as any other
// change does; an address with the same street, number and code is reused.
TEST_F(AdresyTest, ZmianaKoduPocztowegoJestZapisana)
{
    struct Przypadek {
        const char *opis;
        const char *kodP;  // typed; nullptr: "Usuń kod pocztowy"
        bool istniejacy;   // an address with that code exists already
        const char *wynik; // the parcel's current address afterwards
        int noweAdresy;
    };
    const Przypadek przypadki[] = {
        {"nowy kod", "05-125", false, "1 Rynek 05-125", 1},
        {"usunięty kod", nullptr, false, "1 Rynek ", 1},
        {"kod istniejącego adresu", "05-121", true, "1 Rynek 05-121", 0},
        {"bez zmian", "05-120", false, "1 Rynek 05-120", 0},
    };
    for (int kodZmiany : {0, kOtwarta})
        for (const Przypadek &p : przypadki) {
            SCOPED_TRACE(QStringLiteral("%1, zmiana %2").arg(p.opis).arg(kodZmiany).toStdString());
            sqltest::exec(*dm->ADO, "delete from M_DZ_ADR; delete from M_ADRES;");
            KodZmiany = kodZmiany;
            const int a = adres("Rynek", "1", "05-120");
            const int kodLinku = link(1, a);
            if (p.istniejacy)
                adres("Rynek", "1", "05-121");
            const int adresyPrzed = ile("select count(*) from M_ADRES");

            auto f = otworz(1);
            if (p.kodP) {
                f->QA->edit();
                f->QA->field("kod_p").setValue(QString::fromLatin1(p.kodP));
            } else {
                f->BitBtn2->click();
                ASSERT_EQ(f->QA->state(), DatasetState::Edit);
            }
            f->QA->post();

            EXPECT_EQ(biezace(1), QStringList{QString::fromUtf8(p.wynik)});
            EXPECT_EQ(ile("select count(*) from M_ADRES") - adresyPrzed, p.noweAdresy);
            EXPECT_EQ(wartosc(QStringLiteral("select kod_p from M_ADRES where kod = %1").arg(a)).toString(), "05-120");
            // Nothing changed, nothing written: the same link stays current.
            if (QByteArray(p.opis) == "bez zmian") {
                EXPECT_EQ(opcja(wartosc(QStringLiteral("select kod from M_DZ_ADR where kz is null"))), Opcja(kodLinku));
            }
        }
}

// A new address is always a new row, even when the same one exists, with one
// link that carries the open change (none outside a change).
TEST_F(AdresyTest, NowyAdresToNowyWierszIJedenLink)
{
    for (int kodZmiany : {0, kOtwarta}) {
        SCOPED_TRACE(kodZmiany);
        sqltest::exec(*dm->ADO, "delete from M_DZ_ADR; delete from M_ADRES;");
        KodZmiany = kodZmiany;
        const int istniejacy = adres("Mickiewicza", "12", "05-120");
        auto f = otworz(1);
        ASSERT_TRUE(f->QA->isEmpty());
        f->QA->insert();
        f->QA->field("ku").setValue(ulica("Mickiewicza"));
        f->QA->field("nrd").setValue("12");
        f->QA->field("kod_p").setValue("05-120");
        f->QA->post();

        EXPECT_EQ(ile("select count(*) from M_ADRES"), 2);
        EXPECT_EQ(ile("select count(*) from M_DZ_ADR"), 1);
        EXPECT_NE(wartosc("select ka from M_DZ_ADR").toInt(), istniejacy);
        EXPECT_EQ(opcja(wartosc("select kz1 from M_DZ_ADR")), kodZmiany > 0 ? Opcja(kodZmiany) : Opcja());
        EXPECT_EQ(f->QA->state(), DatasetState::Browse);
        EXPECT_EQ(lista(*f), QStringList{"|12 Mickiewicza Borowice 05-120"});
    }
}

TEST_F(AdresyTest, UsuwanieWedlugZmiany)
{
    struct Przypadek {
        const char *opis;
        int kodZmiany;
        Opcja kz, kz1;
        bool zostaje;
        Opcja kzPo;
        const char *lista; // the list afterwards
    };
    const Przypadek przypadki[] = {
        {"poza zmianą: link usunięty", 0, {}, {}, false, {}, ""},
        {"utworzony w zmianie: usunięty", kOtwarta, {}, kOtwarta, false, {}, ""},
        {"bieżący w zmianie: zamknięty", kOtwarta, {}, kInna, true, kOtwarta, "X|3 Rynek Borowice 05-120"},
        {"zamknięty przez zmianę: przywrócony", kOtwarta, kOtwarta, {}, true, {}, "|3 Rynek Borowice 05-120"},
    };
    for (const Przypadek &p : przypadki) {
        SCOPED_TRACE(p.opis);
        sqltest::exec(*dm->ADO, "delete from M_DZ_ADR; delete from M_ADRES;");
        KodZmiany = p.kodZmiany;
        const int a = adres("Rynek", "3", "05-120");
        const int kodLinku = link(1, a, p.kz, p.kz1);
        auto f = otworz(1);
        ASSERT_EQ(f->QA->recordCount(), 1);
        f->QA->deleteRecord();

        EXPECT_EQ(ile(QStringLiteral("select count(*) from M_DZ_ADR where kod = %1").arg(kodLinku)), p.zostaje ? 1 : 0);
        if (p.zostaje) {
            EXPECT_EQ(opcja(wartosc(QStringLiteral("select kz from M_DZ_ADR where kod = %1").arg(kodLinku))), p.kzPo);
        }
        EXPECT_EQ(ile(QStringLiteral("select count(*) from M_ADRES where kod = %1").arg(a)), 1);
        EXPECT_EQ(lista(*f).join(u';'), QString::fromUtf8(p.lista));
        EXPECT_EQ(f->QA->state(), DatasetState::Browse);
    }
}

// An address removed in the open change is kept as history: it is not edited
// until it is restored, and nothing is written by the attempt.
TEST_F(AdresyTest, AdresZamknietyWZmianieNieJestEdytowany)
{
    KodZmiany = kOtwarta;
    const int a = adres("Rynek", "3", "05-120");
    link(1, a, kOtwarta);
    auto f = otworz(1);
    f->QA->edit();
    f->QA->field("nrd").setValue("4");
    EXPECT_THROW(f->QA->post(), platform::db::DbError);
    EXPECT_EQ(f->QA->state(), DatasetState::Edit);
    EXPECT_EQ(ile("select count(*) from M_ADRES"), 1);
    EXPECT_EQ(ile("select count(*) from M_DZ_ADR"), 1);
    EXPECT_FALSE(dm->ADO->inTransaction());
}

TEST_F(AdresyTest, AdresBezUlicyNieJestZapisany)
{
    auto f = otworz(1);
    f->QA->insert();
    f->QA->field("nrd").setValue("7");
    try {
        f->QA->post();
        FAIL() << "stored without a street";
    } catch (const platform::db::DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ulicę"))) << e.message().toStdString();
    }
    EXPECT_EQ(ile("select count(*) from M_ADRES"), 0);
    EXPECT_EQ(f->QA->state(), DatasetState::Insert);
}

// The places of the parcel's precinct; all places when none is assigned to it.
TEST_F(AdresyTest, MiejscowosciObrebuDzialki)
{
    const struct {
        int kd;
        QStringList miejscowosci;
    } przypadki[] = {{1, {"Borowice  0986290", "Zielonka  0986283"}},
                     {3, {"Borowice  0986290", "Łęgi  0986277", "Zielonka  0986283"}}};
    for (const auto &p : przypadki) {
        auto f = otworz(p.kd);
        QStringList pozycje;
        for (int i = 0; i < f->dblM->count(); ++i)
            pozycje << f->dblM->itemText(i);
        EXPECT_EQ(pozycje, p.miejscowosci) << p.kd;
    }
}

// A code another form left in the shared picked code (the change form's end,
// the parcel filter) is no street: activating the form re-points nothing.
TEST_F(AdresyTest, ObcyWybranyKodNieJestUlica)
{
    const int ka = adres("Mickiewicza", "12", "05-120");
    link(1, ka);
    auto f = otworz(1);
    WybranyKod = ulica("Rynek");
    f->FormActivate();
    EXPECT_EQ(f->QA->state(), DatasetState::Browse);
    EXPECT_EQ(f->QA->value("ku").toInt(), ulica("Mickiewicza"));
    EXPECT_EQ(sqltest::intOf(*dm->ADO, QStringLiteral("select ku from M_ADRES where kod = %1").arg(ka)),
              ulica("Mickiewicza"));
}

// The street picker searches the streets of the place, and the street picked
// reaches the address when the address form is activated again.
TEST_F(AdresyTest, WyborUlicyZListy)
{
    link(1, adres("Mickiewicza", "12", "05-120"));
    auto f = otworz(1);
    // The place and street of the current address are shown.
    EXPECT_EQ(f->dblM->currentText(), "Borowice  0986290");
    EXPECT_EQ(f->dblU->keyValue().toInt(), ulica("Mickiewicza"));

    f->BitBtn1->click();
    TfmWyb_UL *w = f->fmWyb_UL;
    ASSERT_TRUE(w->isVisible());
    auto nazwy = [&] {
        QStringList wynik;
        for (int i = 0; i < f->QU->recordCount(); ++i)
            wynik << f->QU->valueAt(i, f->QU->fieldIndex("nazwa")).toString();
        return wynik;
    };
    const QStringList wszystkie{"3 Maja", "Leśna", "Mała Leśna", "Mickiewicza", "Rynek"};
    EXPECT_EQ(nazwy(), wszystkie);

    w->Edit1->setText("leś");
    w->BitBtn1->click(); // a phrase anywhere in the name
    EXPECT_EQ(nazwy(), (QStringList{"Leśna", "Mała Leśna"}));
    EXPECT_EQ(w->BitBtn1->text(), "w&Szystkie");
    w->BitBtn1->click();
    EXPECT_EQ(nazwy(), wszystkie);
    EXPECT_TRUE(w->Edit1->text().isEmpty());
    w->RG0->setChecked(true);
    w->Edit1->setText("leś");
    w->BitBtn1->click(); // the beginning of the name
    EXPECT_EQ(nazwy(), QStringList{"Leśna"});
    w->BitBtn1->click();

    // Typing into the grid: a digit starts a name too.
    w->Szukanie->KeyPress("3");
    EXPECT_EQ(f->QU->value("nazwa").toString(), "3 Maja");
    EXPECT_EQ(w->Label1->text(), "3");
    w->BitBtn2->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(WybranyKod, 0) << "taken by the address form";
    EXPECT_EQ(f->QA->state(), DatasetState::Edit);
    EXPECT_EQ(f->QA->value("ku").toInt(), ulica("3 Maja"));
    f->QA->post();
    EXPECT_EQ(biezace(1), QStringList{"12 3 Maja 05-120"});
}

TEST_F(AdresyTest, TylkoOdczytNieEdytuje)
{
    link(1, adres("Mickiewicza", "12", "05-120"));
    auto f = otworz(1, true);
    EXPECT_TRUE(f->BitBtn1->isHidden());
    EXPECT_TRUE(f->BitBtn2->isHidden());
    EXPECT_FALSE(f->dblU->isEnabled());
    EXPECT_TRUE(f->DBEdit1->isDataReadOnly());
}

} // namespace
