// Unlinking from an object's link list by the rules of register changes: a
// current link is closed by the open change (or with 1 outside any), a
// closed one stays inside a change and goes outside one, a land-register
// link is never touched; the linked record always stays.
#include "persons/OdlaczanieLinkow.h"
#include "platform/db/DbError.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"

#include <gtest/gtest.h>

using odlaczanie_linkow::Odlaczenie;
using odlaczanie_linkow::TabelaLinkow;

namespace {

class OdlaczanieTest : public testsupport::AppDatabaseSuite<OdlaczanieTest> {
public:
    static QString databaseName() { return QStringLiteral("t_persons_odlaczanie"); }
    static void prepareDatabase()
    {
        sql("insert into M_DOKUMENT (kod, sygnatura) overriding system value values (1, 'GN.1/2024');"
            "insert into M_SPRAWA (kod, typ, rodzaj, opis) overriding system value "
            "values (1, 1, 0, 'Roszczenie')");
    }

protected:
    int liczba(const QString &sql) { return sqltest::intOf(*dm->ADO, sql); }
    QVariant wartosc(const QString &sql) { return sqltest::valueOf(*dm->ADO, sql); }
};

QString tekst(const QVariant &v) { return v.isNull() ? QStringLiteral("NULL") : v.toString(); }

TEST_F(OdlaczanieTest, RegulyOdlaczaniaWBazie)
{
    const QVariant brak;
    const struct {
        QVariant kz, kz1;
        int zmiana;
        bool ewid;
        Odlaczenie wynik;
        bool zostaje;
        QVariant kzPo;
    } przypadki[] = {
        // current link
        {brak, brak, 0, false, Odlaczenie::Zamknij, true, 1},
        {brak, brak, 57, false, Odlaczenie::Zamknij, true, 57},
        // a link made in the open change is closed by it too, not removed
        {brak, 57, 57, false, Odlaczenie::Zamknij, true, 57},
        // closed link
        {1, brak, 0, false, Odlaczenie::Usun, false, brak},
        {3, 3, 0, false, Odlaczenie::Usun, false, brak},
        {1, brak, 57, false, Odlaczenie::Brak, true, 1},
        // unlinked in this change already: a second unlinking does nothing
        {57, brak, 57, false, Odlaczenie::Brak, true, 57},
        // land-register links, whatever their state and the change
        {brak, brak, 0, true, Odlaczenie::Zabronione, true, brak},
        {brak, brak, 57, true, Odlaczenie::Zabronione, true, brak},
        {1, brak, 0, true, Odlaczenie::Zabronione, true, 1},
        {57, brak, 57, true, Odlaczenie::Zabronione, true, 57},
    };
    int obiekt = 100;
    for (const auto &p : przypadki) {
        ++obiekt;
        SCOPED_TRACE(QStringLiteral("kz %1 kz1 %2 zmiana %3 ewid %4")
                         .arg(tekst(p.kz), tekst(p.kz1))
                         .arg(p.zmiana)
                         .arg(p.ewid)
                         .toStdString());
        const int link = liczba(QStringLiteral("insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj, "
                                               "ewid, kz, kz1) values (1, %1, 1, %2, %3, %4) returning kod")
                                    .arg(obiekt)
                                    .arg(p.ewid ? 1 : 0)
                                    .arg(tekst(p.kz), tekst(p.kz1)));
        EXPECT_EQ(odlaczanie_linkow::Odlacz(dm->ADO, TabelaLinkow::Dokumenty, link, p.zmiana), p.wynik);
        const QString wiersz = QStringLiteral(" from M_DOKUMENT_OBIEKT where kod = %1").arg(link);
        ASSERT_EQ(liczba("select count(*)" + wiersz), p.zostaje ? 1 : 0);
        if (p.zostaje) {
            EXPECT_EQ(tekst(wartosc("select kz" + wiersz)), tekst(p.kzPo));
            // Only a closing stamps who and when.
            EXPECT_EQ(liczba("select count(*)" + wiersz + " and datax is not null and ktox = session_user"),
                      p.wynik == Odlaczenie::Zamknij ? 1 : 0);
        }
    }
    EXPECT_EQ(liczba("select count(*) from M_DOKUMENT where kod = 1"), 1);
}

// Claims and contracts have no land-register flag; a link another clerk
// removed meanwhile is an error, not a silent success.
TEST_F(OdlaczanieTest, LinkiSprawIZnikniety)
{
    const int link = liczba("insert into M_SPRAWA_OBIEKT (ksp, obiekt) values (1, 7) returning kod");
    EXPECT_EQ(odlaczanie_linkow::Odlacz(dm->ADO, TabelaLinkow::Sprawy, link, 0), Odlaczenie::Zamknij);
    EXPECT_EQ(liczba(QStringLiteral("select kz from M_SPRAWA_OBIEKT where kod = %1").arg(link)), 1);
    EXPECT_EQ(odlaczanie_linkow::Odlacz(dm->ADO, TabelaLinkow::Sprawy, link, 0), Odlaczenie::Usun);
    EXPECT_EQ(liczba("select count(*) from M_SPRAWA where kod = 1"), 1);
    EXPECT_THROW(odlaczanie_linkow::Odlacz(dm->ADO, TabelaLinkow::Sprawy, link, 0), platform::db::DbError);
}

} // namespace
