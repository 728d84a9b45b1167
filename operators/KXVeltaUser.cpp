// The exports of the library and its load and unload.

#include "operators/KXVeltaUser.h"

#include "operators/Biblioteka.h"
#include "operators/Polaczenia.h"
#include "operators/StanOperatora.h"
#include "operators/v_templog.h"
#include "platform/text/Cp1250.h"

#include <dlfcn.h>

#include <exception>

#define KXU_EXPORT __attribute__((visibility("default")))

namespace {

QString Tekst(const char *tekst) { return tekst ? platform::text::fromCp1250(tekst) : QString(); }

QString Wskaznik(const void *p) { return QStringLiteral("%1").arg(quintptr(p), 8, 16, QLatin1Char('0')).toUpper(); }

void Zglos(const char *eksport)
{
    ZglosBladProcedury(std::current_exception(),
                       QStringLiteral(" :  f. ") + QString::fromLatin1(eksport) + QStringLiteral(" :"));
}

// The common frame of the exports that need the initialisation: quiet mode
// off, the initialisation when it has not succeeded yet. false when the
// library could not be initialised; the messages then go to *err.
bool Ramka(char **err)
{
    TrybCichy = false;
    if (err)
        *err = nullptr;
    if (!Zainicjowano)
        ZainicjujBiblioteke();
    if (Zainicjowano)
        return true;
    if (err)
        *err = KopiaPChar(BuforKomunikatow);
    CzyscKomunikaty();
    return false;
}

__attribute__((constructor)) void ZaladowanieBiblioteki()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&ZaladowanieBiblioteki), &info) && info.dli_fname)
        ZaladujBiblioteke(QString::fromLocal8Bit(info.dli_fname));
}

__attribute__((destructor)) void ZwolnienieBiblioteki()
{
    try {
        ZakonczBiblioteke();
    } catch (...) {
    }
}

} // namespace

extern "C" {

KXU_EXPORT int32_t KXUGetVersion(void)
{
    try {
        ZapiszSlad(QStringLiteral("->KXUGetVersion.\r\n"));
        ZapiszSlad(QStringLiteral("<-KXUGetVersion.\r\n"));
        return 1;
    } catch (...) {
        Zglos("KXUGetVersion");
        return 0;
    }
}

KXU_EXPORT KXUHandle KXUNewConnect(const TUserRec *user, TLinkRec *link, char **err)
{
    try {
        TUserRec pusty{};
        const TUserRec &u = user ? *user : pusty;
        if (!Ramka(err))
            return nullptr;
        ZapiszSlad(QStringLiteral("->KXUNewConnect:Login:%1;Imie:%2;Nazw:%3;Adm:%4;Akt:%5;Data:%6;\r\n")
                       .arg(TekstPola(u.Login), TekstPola(u.Imie), TekstPola(u.Nazwisko))
                       .arg(u.IsAdmin)
                       .arg(u.IsActive)
                       .arg(TekstPola(u.Data)));
        if (!link) {
            if (err)
                *err = KopiaPChar(QStringLiteral("Brak rekordu połączenia."));
            return nullptr;
        }
        platform::db::Connection *wynik = NowePolaczenie(u, *link, err);
        ZapiszSlad(QStringLiteral("<-KXUNewConnect:Wynik:%1;Nazwa:%2;Link:%3;\r\n")
                       .arg(Wskaznik(wynik), TekstPola(link->Nazwa), TekstPola(link->Lacze)));
        return wynik;
    } catch (...) {
        Zglos("KXUNewConnect");
        return nullptr;
    }
}

KXU_EXPORT KXUHandle KXUConnect(const char *login, const char *password, const TLinkRec *link,
                                int32_t isAdmin, char **err)
{
    try {
        if (!Ramka(err))
            return nullptr;
        ZapiszSlad(QStringLiteral("->KXUConnect:Login:%1;Nazwa:%2;Link:%3;IsAdmin:%4\r\n")
                       .arg(Tekst(login), link ? TekstPola(link->Nazwa) : QString(),
                            link ? TekstPola(link->Lacze) : QString())
                       .arg(isAdmin));
        TLinkRec pusty{};
        platform::db::Connection *wynik = OtworzPolaczenie(Tekst(login), Tekst(password),
                                                           link ? *link : pusty, isAdmin, err,
                                                           tpInteraktywny);
        if (err && *err)
            ZapiszSlad(Tekst(*err) + QStringLiteral("\r\n"));
        ZapiszSlad(QStringLiteral("<-KXUConnect:Wynik:%1;\r\n").arg(Wskaznik(wynik)));
        return wynik;
    } catch (...) {
        Zglos("KXUConnect");
        return nullptr;
    }
}

KXU_EXPORT int32_t KXUDisconnect(KXUHandle handle, char **err)
{
    try {
        if (!Ramka(err))
            return 0;
        ZapiszSlad(QStringLiteral("->KXUDisConnect:Handle:%1;\r\n").arg(Wskaznik(handle)));
        const int wynik = ZamknijPolaczenie(static_cast<platform::db::Connection *>(handle), err);
        ZapiszSlad(QStringLiteral("<-KXUDisConnect:Wynik:%1;\r\n").arg(wynik));
        return wynik;
    } catch (...) {
        Zglos("KXUDisconnect");
        return 0;
    }
}

KXU_EXPORT void KXUGetLastError(KXUHandle handle, char **text)
{
    try {
        ZapiszSlad(QStringLiteral("->KXUGetLastError:Handle:%1;\r\n").arg(Wskaznik(handle)));
        if (!text)
            return;
        *text = OstatniBlad.isEmpty() ? nullptr : KopiaPChar(OstatniBlad);
        if (*text)
            ZapiszSlad(QStringLiteral("<-KXUGetLastError:Err:%1;\r\n").arg(OstatniBlad));
    } catch (...) {
        Zglos("KXUGetLastError");
    }
}

KXU_EXPORT void KXUFree(char *text)
{
    try {
        ZapiszSlad(QStringLiteral("->KXUFree:") +
                   (text ? QStringLiteral("Ptr:%1;").arg(Wskaznik(text)) : QStringLiteral("Ptr:null;")) +
                   QStringLiteral("\r\n"));
        ZwolnijTekst(text);
        ZapiszSlad(QStringLiteral("<-KXUFree:\r\n"));
    } catch (...) {
        Zglos("KXUFree");
    }
}

} // extern "C"
