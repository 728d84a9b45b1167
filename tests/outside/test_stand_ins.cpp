// The stand-ins of the outside libraries, loaded as the program loads them,
// against what the program relies on.
#define ROLVANA_TYLKO_INTERFEJS_INTEGRACJI
#include "app/BibliotekaIntegracji.h"
#include "app/ParaParametru.h"
#include "platform/os/Library.h"

#include <QApplication>
#include <QListWidget>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using platform::os::Library;

namespace {

const QString kBin = QStringLiteral(ROLVANA_BIN_DIR);

TEST(SystemEGB, ConnectNeedsServerLoginAndPasswordAndExplainsARefusal)
{
    Library lib(kBin + "/libSystemEGB.so");
    ASSERT_TRUE(lib.isLoaded()) << lib.errorString().toStdString();
    auto connect = lib.function<TEDIConnect>("EDIConnect");
    auto connectExt = lib.function<TEDIConnectExt>("EDIConnectExt");
    auto freeText = lib.function<TEDIFree>("EDIFree");
    auto state = lib.function<const char *(*)()>("EGB_Stan");
    ASSERT_TRUE(connect && connectExt && freeText && state);

    struct Case {
        const char *text;
        int32_t expected;
    };
    for (const Case &c : {Case{"db.local:5432;jan;pa;ss", 1}, Case{"db.local;jan;", 0},
                          Case{"db.local;;x", 0}, Case{"", 0}}) {
        char *message = nullptr;
        EXPECT_EQ(connect(c.text, &message), c.expected) << c.text;
        EXPECT_EQ(message != nullptr, c.expected == 0) << c.text;
        if (message) {
            EXPECT_NE(std::string(message).find("System EGB"), std::string::npos);
            freeText(message);
        }
    }

    char *message = nullptr;
    EXPECT_EQ(connectExt("Provider=X;Data Source=s;", "jan", "pw", "/proj/", &message), 1);
    EXPECT_EQ(message, nullptr);
    EXPECT_STREQ(state(), "EDIConnectExt;Provider=X;Data Source=s;;jan;/proj/")
        << "the password stays out";
    EXPECT_EQ(connectExt("", "jan", "pw", "/proj/", &message), 0);
    ASSERT_NE(message, nullptr);
    freeText(message);
}

TEST(SystemEGB, MapShowsEveryParcelItWasGiven)
{
    Library lib(kBin + "/libSystemEGB.so");
    auto report = lib.function<TVL_raport>("VL_raport");
    ASSERT_TRUE(report && lib.resolve("VL_data"));

    std::vector<TDzialkaVL> parcels(1000);
    std::memset(parcels.data(), 0, parcels.size() * sizeof(TDzialkaVL));
    for (size_t i = 0; i < parcels.size(); ++i) {
        std::memcpy(parcels[i].Warstwa, "G5DZE", 5);
        const std::string id = "146501_1.0001." + std::to_string(i + 1);
        std::memcpy(parcels[i].Identyfikator, id.data(), id.size());
    }
    EXPECT_EQ(report("KXDBVIEW", parcels.data(), 1000, 0), 1);

    QWidget *window = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == "VL_raport" && w->isVisible())
            window = w;
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->windowTitle().endsWith("KXDBVIEW"));
    auto *list = window->findChild<QListWidget *>("Dzialki");
    ASSERT_EQ(list->count(), 1000);
    EXPECT_EQ(list->item(0)->text(), "G5DZE: 146501_1.0001.1");
    EXPECT_EQ(list->item(999)->text(), "G5DZE: 146501_1.0001.1000");
    window->close();
}

TEST(WersjeV, AnythingButAVersionTestWithItsBuffersIsAFailedCall)
{
    Library lib(kBin + "/libWersjeV.so");
    auto proc = lib.function<TProcParametrow>("ProcWersjeV");
    ASSERT_TRUE(proc) << lib.errorString().toStdString();

    char name[] = "Nazwa_funkcji";
    char other[] = "LogujOperatora";
    char test[] = "TestWersji";
    TParaParametru unknown[] = {{name, other}, {nullptr, nullptr}};
    EXPECT_EQ(proc(unknown), 1);
    TParaParametru noBuffers[] = {{name, test}, {nullptr, nullptr}};
    EXPECT_EQ(proc(noBuffers), 1);
}

} // namespace
