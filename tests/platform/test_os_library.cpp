/*
 * Checks Library, which loads shared libraries by soname or path and resolves symbols, with a
 * typed function helper. Its error text names the missing symbol or file. The tests also cover
 * unloading and moving. toLocalPath turns Windows-style paths into Linux paths.
 */
#include "platform/os/Library.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

using platform::os::Library;
using platform::os::toLocalPath;

// errorString is empty after a successful lookup and names the symbol after a failed one. After
// unload, resolve gives null.
TEST(Library, LoadsByNameAndCallsAnEntryPoint)
{
    Library lib(QStringLiteral("libm.so.6"));
    ASSERT_TRUE(lib.isLoaded()) << lib.errorString().toStdString();
    auto cosine = lib.function<double (*)(double)>("cos");
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_TRUE(lib.errorString().isEmpty());

    EXPECT_EQ(lib.resolve(QStringLiteral("no_such_entry_point")), nullptr);
    EXPECT_TRUE(lib.errorString().contains("no_such_entry_point"));

    lib.unload();
    EXPECT_FALSE(lib.isLoaded());
    EXPECT_EQ(lib.resolve("cos"), nullptr);
}

TEST(Library, MissingLibraryIsNotLoadedAndSaysWhy)
{
    Library lib;
    EXPECT_FALSE(lib.load(QStringLiteral("/nonexistent/KXVeltaUser.so")));
    EXPECT_FALSE(lib.isLoaded());
    EXPECT_TRUE(lib.errorString().contains("/nonexistent/KXVeltaUser.so"))
        << lib.errorString().toStdString();
    EXPECT_EQ(lib.resolve("ProcOperator"), nullptr);
}

// A library stays mapped after unloading, so that code it registered with Qt
// is never pulled from under Qt.
TEST(Library, UnloadedLibraryStaysMapped)
{
    const char *name = "libBrokenLocale.so.1";
    // RTLD_NOLOAD only asks whether the library is already present, without loading it. If it
    // already is, the check after the scope could not tell anything.
    if (dlopen(name, RTLD_NOW | RTLD_NOLOAD))
        GTEST_SKIP() << name << " is already loaded by the process";
    {
        Library lib(QString::fromLatin1(name));
        ASSERT_TRUE(lib.isLoaded()) << lib.errorString().toStdString();
    }
    // The Library was destroyed at the end of the block above, yet the library is still in the
    // process.
    EXPECT_NE(dlopen(name, RTLD_NOW | RTLD_NOLOAD), nullptr);
}

// The moved-from object reports not loaded, and the handle works through the new one.
TEST(Library, MovedLibraryKeepsItsHandle)
{
    Library first(QStringLiteral("libm.so.6"));
    Library second = std::move(first);
    EXPECT_FALSE(first.isLoaded());
    ASSERT_TRUE(second.isLoaded());
    EXPECT_NE(second.resolve("cos"), nullptr);
}

TEST(LocalPath, WindowsPathsBecomeLinuxPaths)
{
    // The drive letter and colon are dropped and backslashes become slashes, so "C:plik.ini"
    // becomes rooted. Relative paths stay relative, a digit before ':' is not taken as a drive,
    // and an empty string stays empty.
    const std::pair<const char *, const char *> cases[] = {
        {"C:\\Rolvana\\KXVeltaUser.dll", "/Rolvana/KXVeltaUser.dll"},
        {"d:/dane/plik.rtf", "/dane/plik.rtf"},
        {"C:plik.ini", "/plik.ini"},
        {"C:", "/"},
        {"\\Projekt\\szablony", "/Projekt/szablony"},
        {"/opt/rolvana", "/opt/rolvana"},
        {"szablony\\nowy.rtf", "szablony/nowy.rtf"},
        {"..\\wyniki", "../wyniki"},
        {"1:\\x", "1:/x"},
        {"", ""},
    };
    for (const auto &[windows, local] : cases)
        EXPECT_EQ(toLocalPath(QString::fromUtf8(windows)), QString::fromUtf8(local)) << windows;
}
