/*
 * Locates, loads and binds the outside user manager library, filling the six global entry points
 * from its exported symbols. KatalogMenedzera picks the directory from three sources in a fixed
 * order, and LadujMenedzerUzytkownikow loads libKxUserMgr.so from there by full path, resolves
 * every entry point and reports each failure through Zglos. The handle Biblioteka and the flag
 * Probowano are the shared state: a non-null handle means success, and the flag stops any second
 * attempt after a failure. Wyczysc is the one path back to the unloaded state, and
 * PorzucMenedzerUzytkownikow releases the handle before calling it so the library stays mapped.
 */
#include "operators/MenedzerUzytkownikow.h"

#include "operators/Komunikaty.h"
#include "operators/StanBiblioteki.h"
#include "operators/v_templog.h"
#include "platform/os/IniFile.h"
#include "platform/os/Library.h"

#include <QDir>
#include <QFileInfo>

#include <exception>
#include <memory>

// Null until a load resolves it, and nulled again by Wyczysc, so a caller must check
// MenedzerZaladowany or the pointer before calling through it.
TKXUMGetUser KXUMGetUser = nullptr;
TKXUMFree KXUMFree = nullptr;
TKXUMCreateOrUpdateUser KXUMCreateOrUpdateUser = nullptr;
TKXUMLogin KXUMLogin = nullptr;
TKXUMAPILogin KXUMAPILogin = nullptr;
TKXUMIsLink4AppUser KXUMIsLink4AppUser = nullptr;

namespace {

// Non-null only after a load that resolved all six entry points; every failure path resets it
// through Wyczysc.
std::unique_ptr<platform::os::Library> Biblioteka;
// Set before the first attempt and never cleared, not even by Wyczysc, so after a failed load
// every later call returns 0 at once, without a second report.
bool Probowano = false;

void Zglos(const QString &tekst)
{
    // In quiet mode the message goes to the log under a timestamped header line; otherwise it is
    // shown to the user.
    if (TrybCichy) {
        DopiszLinieZCzasem(QStringLiteral("f. laduj_menedzer_dll:"));
        DopiszLinie(tekst);
    } else {
        PokazKomunikat(tekst);
    }
}

void Wyczysc()
{
    // The pointers are nulled before the reset, so no entry point is left pointing into a library
    // that the reset destroys.
    KXUMGetUser = nullptr;
    KXUMFree = nullptr;
    KXUMCreateOrUpdateUser = nullptr;
    KXUMLogin = nullptr;
    KXUMAPILogin = nullptr;
    KXUMIsLink4AppUser = nullptr;
    Biblioteka.reset();
}

QString Katalog(const QString &wartosc, const QString &wzgledem)
{
    // A relative value resolves against wzgledem, e.g. "lib" with "/opt/kx" gives "/opt/kx/lib";
    // an absolute value passes through, and cleanPath folds "." and "..".
    const QString sciezka = platform::os::toLocalPath(wartosc.trimmed());
    return QDir::cleanPath(QDir(wzgledem).absoluteFilePath(sciezka));
}

} // namespace

QString KatalogMenedzera(const QString &katalogIni, const QString &zmienna,
                         const QString &plikSystemowy, QString &zrodlo)
{
    // Cleared first so that an empty result with an empty zrodlo means no source existed; a source
    // present but with a blank value leaves zrodlo naming it and falls through to the next source.
    zrodlo.clear();
    const QString ini = QDir(katalogIni).absoluteFilePath(PlikIniMenedzera);
    if (QFileInfo(ini).isFile()) {
        zrodlo = QStringLiteral("Plik INI: ") + ini;
        const QString wartosc = platform::os::IniFile(ini).readString(QStringLiteral("Paths"), QStringLiteral("DBPath"));
        if (!wartosc.trimmed().isEmpty())
            return Katalog(wartosc, QFileInfo(ini).absolutePath());
    }
    const QString zEnv = zmienna.isEmpty() ? QString() : qEnvironmentVariable(zmienna.toLatin1().constData());
    if (!zEnv.trimmed().isEmpty()) {
        zrodlo = QStringLiteral("Zmienna środowiskowa: ") + zmienna;
        // A relative value from the environment resolves against the current directory, while INI
        // values resolve against the directory of their own INI file.
        return Katalog(zEnv, QDir::currentPath());
    }
    if (QFileInfo(plikSystemowy).isFile()) {
        zrodlo = QStringLiteral("Plik INI: ") + plikSystemowy;
        const QString wartosc =
            platform::os::IniFile(plikSystemowy).readString(QStringLiteral("UserMgr"), QStringLiteral("Path"));
        if (!wartosc.trimmed().isEmpty())
            return Katalog(wartosc, QFileInfo(plikSystemowy).absolutePath());
    }
    return QString();
}

bool MenedzerZaladowany() { return Biblioteka != nullptr; }

int LadujMenedzerUzytkownikow()
{
    if (Biblioteka)
        return 1;
    // Checked after the handle, so a successful load keeps answering 1 while a failed one answers
    // 0.
    if (Probowano)
        return 0;
    Probowano = true;
    QString zrodlo;
    try {
        const QString katalog = KatalogMenedzera(KatalogUserMgrIni, QString::fromLatin1(ZmiennaMenedzera),
                                                 PlikSystemowyMenedzera, zrodlo);
        const QString uzyto = zrodlo.isEmpty() ? QString() : QStringLiteral("\r\nUżyto ") + zrodlo;
        if (katalog.isEmpty()) {
            Zglos(QStringLiteral("Ścieżka do zbioru KxUserMgr.dll nie jest okreslona") + uzyto);
            return 0;
        }
        const QString sciezka = QDir(katalog).absoluteFilePath(NazwaBibliotekiMenedzera);
        if (!QFileInfo(sciezka).isFile()) {
            Zglos(QStringLiteral("Nie istnieje zbior DLL o ścieżce dostępu: ") + sciezka + uzyto);
            return 0;
        }
        // Created before load so that the failure path can reset it through Wyczysc like any other
        // partial state.
        Biblioteka = std::make_unique<platform::os::Library>();
        if (!Biblioteka->load(sciezka)) {
            Wyczysc();
            Zglos(QStringLiteral("_Blad ladowania biblioteki DLL: ") + sciezka + uzyto);
            return 0;
        }
        struct Wejscie {
            const char *nazwa;
            void **cel;
        };
        const Wejscie wejscia[] = {
            {"KXUMGetUser", reinterpret_cast<void **>(&KXUMGetUser)},
            {"KXUMFree", reinterpret_cast<void **>(&KXUMFree)},
            {"KXUMCreateOrUpdateUser", reinterpret_cast<void **>(&KXUMCreateOrUpdateUser)},
            {"KXUMLogin", reinterpret_cast<void **>(&KXUMLogin)},
            {"KXUMAPILogin", reinterpret_cast<void **>(&KXUMAPILogin)},
            {"KXUMIsLink4AppUser", reinterpret_cast<void **>(&KXUMIsLink4AppUser)},
        };
        // Stops at the first missing symbol; the entry points already resolved are nulled again by
        // Wyczysc, so either all six are set or none.
        for (const Wejscie &w : wejscia) {
            *w.cel = Biblioteka->resolve(w.nazwa);
            if (!*w.cel) {
                Wyczysc();
                Zglos(QStringLiteral("Brak procedury ") + QString::fromLatin1(w.nazwa));
                return 0;
            }
        }
        return 1;
    } catch (const std::exception &e) {
        Wyczysc();
        Zglos(QStringLiteral("Nieprzewidziany błąd w f. laduj_menedzer_dll.\r\n") +
              QString::fromLatin1(typeid(e).name()) + QStringLiteral("\r\n") + QString::fromUtf8(e.what()));
        return 0;
    }
}

void ZwolnijMenedzerUzytkownikow() { Wyczysc(); }

void PorzucMenedzerUzytkownikow()
{
    // The library is not unloaded: at process end the loader finalises it
    // on its own, and a dlclose from a finaliser may meet it finalised.
    (void)Biblioteka.release();
    // Biblioteka is already null here, so Wyczysc only clears the entry points and nothing is
    // unloaded.
    Wyczysc();
}
