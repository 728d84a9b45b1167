/*
 * Loads the external land-register library at most once per run and keeps it in the global handle.
 * It resolves the fifteen entry points into global function pointers, clears them again when the
 * library is freed, and builds the parcel records passed to VL_raport.
 * LadujBibliotekeIntegracji(true) must succeed before any pointer is called;
 * ZwolnijBibliotekeIntegracji resets the handle and every pointer to null. A library without
 * VL_data is rejected and freed right after binding.
 */
#include "app/BibliotekaIntegracji.h"

#include "app/Globals.h"
#include "platform/os/IniFile.h"
#include "platform/os/Library.h"
#include "platform/text/Cp1250.h"
#include "platform/ui/Messages.h"

#include <QDir>
#include <algorithm>
#include <cstring>
#include <memory>

// Owned here: it is set only after a successful load and deleted only by
// ZwolnijBibliotekeIntegracji.
platform::os::Library *UchwytIntegracji = nullptr;

TEDIConnect EDIConnect = nullptr;
TEDIConnectExt EDIConnectExt = nullptr;
TEDIFree EDIFree = nullptr;
TFunkcjaIntegracji EDIDisconnect = nullptr;
TFunkcjaIntegracji EDIChangeStatus = nullptr;
TFunkcjaIntegracji EDIGetLastError = nullptr;
TFunkcjaIntegracji EDICloseChange = nullptr;
TFunkcjaIntegracji EDIDoChange = nullptr;
TFunkcjaIntegracji CloseChange = nullptr;
TVL_change_host VL_change_host = nullptr;
TFunkcjaIntegracji VL_pow_geodezyjna = nullptr;
TVL_raport VL_raport = nullptr;
TFunkcjaIntegracji VL_zmien_katalog = nullptr;
TFunkcjaIntegracji VL_data = nullptr;
TFunkcjaIntegracji VL_test = nullptr;

namespace {

// Without a loaded library the entry point becomes null rather than keeping an old address. This
// is also how freeing clears all fifteen.
template <class F> void Wiaz(F &zmienna, const char *nazwa)
{
    zmienna = UchwytIntegracji ? UchwytIntegracji->function<F>(nazwa) : nullptr;
}

// In the order in which the library is bound.
void WiazWszystkie()
{
    Wiaz(EDIConnect, "EDIConnect");
    Wiaz(EDIConnectExt, "EDIConnectExt");
    Wiaz(EDIFree, "EDIFree");
    Wiaz(EDIDisconnect, "EDIDisconnect");
    Wiaz(EDIChangeStatus, "EDIChangeStatus");
    Wiaz(EDIGetLastError, "EDIGetLastError");
    Wiaz(EDICloseChange, "EDICloseChange");
    Wiaz(EDIDoChange, "EDIDoChange");
    Wiaz(CloseChange, "CloseChange");
    Wiaz(VL_change_host, "VL_change_host");
    Wiaz(VL_pow_geodezyjna, "VL_pow_geodezyjna");
    Wiaz(VL_raport, "VL_raport");
    Wiaz(VL_zmien_katalog, "VL_zmien_katalog");
    Wiaz(VL_data, "VL_data");
    Wiaz(VL_test, "VL_test");
}

} // namespace

bool LadujBibliotekeIntegracji(bool wiazanie)
{
    if (!UchwytIntegracji) {
        // The configuration file is looked up in the working directory, not in the directory of
        // the executable.
        const platform::os::IniFile ini(QDir(KatalogRoboczy).filePath(QStringLiteral("KXVVelta.ini")));
        const QString sciezka = ini.readString(QStringLiteral("DLL"),
                                               QStringLiteral("Korvex marvik"),
                                               QStringLiteral("brak"));
        // An empty value names no library: loading "" would give the program itself.
        if (sciezka == QLatin1String("brak") || sciezka.trimmed().isEmpty())
            return false;
        // If loading fails, the unique_ptr deletes the object and the handle stays null. The next
        // call then reads the configuration file and tries again.
        auto biblioteka = std::make_unique<platform::os::Library>();
        if (biblioteka->load(platform::os::toLocalPath(sciezka)))
            UchwytIntegracji = biblioteka.release();
    }
    if (!UchwytIntegracji)
        return false;
    // Without binding, true only means the library is loaded. The entry points keep whatever they
    // held before, which is null until the first bind.
    if (!wiazanie)
        return true;

    WiazWszystkie();
    // VL_data serves as the marker of a usable library version. The other entry points may be
    // missing and simply stay null.
    if (!VL_data) {
        platform::ui::messageBox(QStringLiteral("Zła wersja biblioteki DLL, brak funkcji VL_data"),
                                 QStringLiteral("INFO"), platform::ui::Icon::None,
                                 platform::ui::btOk);
        // A library of the wrong version is not used at all: nothing may
        // reach it through the entry points bound a moment ago.
        ZwolnijBibliotekeIntegracji();
        return false;
    }
    // Called only when the library exports it; its result is ignored.
    if (VL_change_host)
        VL_change_host(1);
    return true;
}

void ZwolnijBibliotekeIntegracji()
{
    // Deleting a null handle does nothing, so freeing twice, or freeing when nothing was loaded,
    // is harmless.
    delete UchwytIntegracji;
    UchwytIntegracji = nullptr;
    // Calls through stale addresses would jump into an unloaded library.
    WiazWszystkie();
}

std::vector<TDzialkaVL> RekordyDzialekVL(const QStringList &identyfikatory)
{
    // The count is capped: for example, 1500 identifiers give 1000 records, and the rest are
    // dropped.
    const int liczba = std::min<int>(int(identyfikatory.size()), kMaksDzialekVL);
    std::vector<TDzialkaVL> rekordy(static_cast<size_t>(liczba));
    for (int i = 0; i < liczba; ++i) {
        TDzialkaVL &r = rekordy[size_t(i)];
        // The record is zero-filled first, so both fields are padded with zero bytes. Copying only
        // the five letters of the layer code still leaves it terminated.
        std::memset(&r, 0, sizeof r);
        std::memcpy(r.Warstwa, "G5DZE", 5);
        // The identifier is converted to Windows-1250, the text encoding of the library interface.
        const QByteArray id = platform::text::toCp1250(identyfikatory[i]);
        // At most 47 bytes are copied into the 48-byte field. A 60-byte identifier is cut to 47,
        // and byte 47 stays zero.
        std::memcpy(r.Identyfikator, id.constData(),
                    std::min<size_t>(size_t(id.size()), sizeof r.Identyfikator - 1));
    }
    return rekordy;
}

bool PokazDzialkiVL(const QStringList &identyfikatory, uintptr_t okno)
{
    if (!VL_raport)
        return false;
    const std::vector<TDzialkaVL> rekordy = RekordyDzialekVL(identyfikatory);
    // The result of VL_raport is ignored, so true only means the parcels were handed over.
    VL_raport("KXDBVIEW", rekordy.data(), int32_t(rekordy.size()), okno);
    return true;
}
