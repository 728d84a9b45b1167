// The binding of the user manager with our stand-in: found through
// UserMgr.ini, loaded once from its directory without a change of the current
// directory, and its entry points as the operator library calls them.

#include "operators/Biblioteka.h"
#include "operators/MenedzerUzytkownikow.h"
#include "operators/v_templog.h"
#include "tests/operators/Okna.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(UserManager, LoadedFromUserMgrIniAndServesItsOperators)
{
    QTemporaryDir tmp;
    const QString katalog = tmp.filePath("KxUserMgr");
    ASSERT_TRUE(QDir().mkpath(katalog));
    // DBPath below is relative, so the manager must be found in the KxUserMgr subdirectory next to
    // UserMgr.ini.
    ASSERT_TRUE(QFile::link(ROLVANA_BIN_DIR "/libKxUserMgr.so", katalog + "/libKxUserMgr.so"));
    {
        QFile ini(tmp.filePath("UserMgr.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Paths]\nDBPath=KxUserMgr\n");
    }
    // KatalogUserMgrIni points the loader at the INI's directory. TrybCichy sends messages into
    // BuforKomunikatow instead of showing them.
    KatalogUserMgrIni = tmp.path();
    TrybCichy = true;
    CzyscKomunikaty();
    const QString biezacy = QDir::currentPath();
    ASSERT_EQ(LadujMenedzerUzytkownikow(), 1) << BuforKomunikatow.toStdString();
    // Loading from the manager's own directory must leave the process's current directory as it
    // was.
    EXPECT_EQ(QDir::currentPath(), biezacy);
    EXPECT_EQ(LadujMenedzerUzytkownikow(), 1); // once per process

    // An operator with a link of this system, created through the manager.
    TUserRec nowy{};
    std::strcpy(nowy.Login, "Jan");
    std::strcpy(nowy.Password, "Tajne-1");
    std::strcpy(nowy.Imie, "Jan");
    std::strcpy(nowy.Nazwisko, "Kowalski");
    nowy.IsActive = 1;
    TLinkRec lacze{};
    lacze.Rozmiar = KXU_ROZMIAR_LINKREC;
    std::strcpy(lacze.Nazwa, "Rolvana");
    std::strcpy(lacze.Lacze, "Provider=QPSQL;Persist Security Info=True;Data Source=db;Initial Catalog=r;");
    lacze.TypAplikacji = KXU_APL_VELTA;
    lacze.Domyslne = 1;
    int32_t nieczytany = 0;
    char *msg = nullptr;
    // Success returns 0 and leaves msg null.
    ASSERT_EQ(KXUMCreateOrUpdateUser(&nowy, 0, &nieczytany, &lacze, 1, &msg), 0);
    EXPECT_EQ(msg, nullptr);
    QFile dane(katalog + "/KxUserMgr.json");
    ASSERT_TRUE(dane.open(QIODevice::ReadOnly));
    // The manager keeps its operators in KxUserMgr.json, and the password text must not appear
    // there.
    EXPECT_FALSE(dane.readAll().contains("Tajne-1")) << "no password in the clear";

    TUserRec rec{};
    TAppRec *apps = nullptr;
    TLinkRec *links = nullptr;
    int32_t nApps = -1, nLinks = -1;
    // A wrong password gives -1.
    EXPECT_EQ(KXUMAPILogin(KXU_APL_VELTA, "jan", "zle", &rec, &apps, &nApps, &links, &nLinks, &msg), -1);
    ASSERT_EQ(KXUMAPILogin(KXU_APL_VELTA, "jan", "Tajne-1", &rec, &apps, &nApps, &links, &nLinks, &msg), 0);
    // The login matches regardless of case, while the record returns the stored "Jan" and the
    // password in clear text.
    EXPECT_STREQ(rec.Login, "Jan");
    EXPECT_STREQ(rec.Password, "Tajne-1");
    ASSERT_EQ(nLinks, 1);
    EXPECT_STREQ(links[0].Nazwa, "Rolvana");
    EXPECT_EQ(links[0].Domyslne, 1);
    // The link array returned by a login is released with KXUMFree after each call that filled it.
    KXUMFree(links);
    // Both the login and the link name match regardless of case. Asking for KXU_APL_VARSA gives 0
    // because the only link is of type KXU_APL_VELTA.
    EXPECT_EQ(KXUMIsLink4AppUser("JAN", "rolvana", KXU_APL_VELTA), 1);
    EXPECT_EQ(KXUMIsLink4AppUser("jan", "rolvana", KXU_APL_VARSA), 0);

    // The manager's own login window.
    OdpowiedziOkien okna([](QDialog &okno) {
        okno.findChild<QLineEdit *>("ED_Login")->setText("jan");
        okno.findChild<QLineEdit *>("ED_Haslo")->setText("Tajne-1");
        okno.accept();
    });
    // Without login arguments the manager shows its own window, which the responder fills in.
    ASSERT_EQ(KXUMLogin(KXU_APL_VELTA, &rec, &apps, &nApps, &links, &nLinks, &msg), 0);
    EXPECT_EQ(nLinks, 1);
    KXUMFree(links);

    // An unknown login gives -1.
    EXPECT_EQ(KXUMGetUser("nikt", &rec, &apps, &nApps, &links, &nLinks, &msg), -1);
    ASSERT_EQ(KXUMGetUser("jan", &rec, &apps, &nApps, &links, &nLinks, &msg), 0);
    EXPECT_STREQ(rec.Nazwisko, "Kowalski");
    KXUMFree(links);
}

} // namespace
