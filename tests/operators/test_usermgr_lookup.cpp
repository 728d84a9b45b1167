// Where the user manager is looked for: UserMgr.ini, then the environment,
// then the system file; the source used is named for the messages.

#include "operators/MenedzerUzytkownikow.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void Pisz(const QString &sciezka, const QByteArray &tresc)
{
    QFile plik(sciezka);
    ASSERT_TRUE(plik.open(QIODevice::WriteOnly));
    plik.write(tresc);
}

TEST(UserManagerLookup, IniThenEnvironmentThenSystemFile)
{
    QTemporaryDir tmp;
    const QString katalogIni = tmp.filePath("ini");
    const QString system = tmp.filePath("kxusermgr.ini");
    QDir().mkpath(katalogIni);
    const char *zmienna = "ROLVANA_TEST_USERMGR";
    QString zrodlo;

    // Nothing names it.
    qunsetenv(zmienna);
    EXPECT_EQ(KatalogMenedzera(katalogIni, zmienna, system, zrodlo), QString());
    EXPECT_TRUE(zrodlo.isEmpty());

    // The system file.
    Pisz(system, "[UserMgr]\nPath=/opt/kxusermgr\n");
    EXPECT_EQ(KatalogMenedzera(katalogIni, zmienna, system, zrodlo), "/opt/kxusermgr");
    EXPECT_EQ(zrodlo, "Plik INI: " + system);

    // The environment comes before it.
    qputenv(zmienna, "/srv/um");
    EXPECT_EQ(KatalogMenedzera(katalogIni, zmienna, system, zrodlo), "/srv/um");
    EXPECT_EQ(zrodlo, QStringLiteral("Zmienna środowiskowa: ") + zmienna);

    // UserMgr.ini first; a Windows path and a path relative to the INI file.
    Pisz(katalogIni + "/UserMgr.ini", "[Paths]\r\nDBPath=C:\\Prog\\UserMgr\r\n");
    EXPECT_EQ(KatalogMenedzera(katalogIni, zmienna, system, zrodlo), "/Prog/UserMgr");
    EXPECT_EQ(zrodlo, "Plik INI: " + katalogIni + "/UserMgr.ini");
    Pisz(katalogIni + "/UserMgr.ini", "[paths]\ndbpath=um\n");
    EXPECT_EQ(KatalogMenedzera(katalogIni, zmienna, system, zrodlo), QDir::cleanPath(katalogIni + "/um"));

    // An INI without the key passes on to the next source.
    Pisz(katalogIni + "/UserMgr.ini", "[Paths]\n");
    EXPECT_EQ(KatalogMenedzera(katalogIni, zmienna, system, zrodlo), "/srv/um");
    qunsetenv(zmienna);
}

} // namespace
