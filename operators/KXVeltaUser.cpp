// The exports of the library and its load and unload.

#include "operators/KXVeltaUser.h"

#include "operators/Biblioteka.h"
#include "operators/Komunikaty.h"
#include "operators/Loginy.h"
#include "operators/NewConDlg.h"
#include "operators/OperacjeOperatorow.h"
#include "operators/Polaczenia.h"
#include "operators/ProcOperator.h"
#include "operators/StanOperatora.h"
#include "operators/UserBDDlg.h"
#include "operators/v_templog.h"
#include "platform/text/Cp1250.h"

#include <dlfcn.h>

#include <exception>

// Gives an export default ELF visibility, so the host can find the symbol even when other symbols
// are hidden.
#define KXU_EXPORT __attribute__((visibility("default")))

namespace {

// Null becomes an empty QString; any other text is read as Windows-1250, the encoding of the
// exported API.
QString Tekst(const char *tekst) { return tekst ? platform::text::fromCp1250(tekst) : QString(); }

// Formats a pointer for the trace as uppercase hex padded to at least 8 digits, e.g. 0x1a2b
// becomes 00001A2B; a wider pointer keeps all its digits.
QString Wskaznik(const void *p) { return QStringLiteral("%1").arg(quintptr(p), 8, 16, QLatin1Char('0')).toUpper(); }

void Zglos(const char *eksport)
{
    // Hands the exception now being handled to the library's error report, with the export's name
    // in the text. It is called only from catch blocks, where current_exception is not null.
    ZglosBladProcedury(std::current_exception(),
                       QStringLiteral(" :  f. ") + QString::fromLatin1(eksport) + QStringLiteral(" :"));
}

// The common frame of the exports that need the initialisation: quiet mode
// off, the initialisation when it has not succeeded yet. false when the
// library could not be initialised; the messages then go to *err.
bool Ramka(char **err)
{
    // Each export turns quiet mode off, so messages raised during the call go to message boxes
    // unless something later turns it on again.
    TrybCichy = false;
    if (err)
        *err = nullptr;
    // The initialisation is retried on every call while Zainicjowano is false.
    if (!Zainicjowano)
        ZainicjujBiblioteke();
    if (Zainicjowano)
        return true;
    // The messages of the failed initialisation are copied into a text the caller owns and frees
    // with KXUFree. They are then cleared, so the next attempt starts with an empty buffer.
    if (err)
        *err = KopiaPChar(BuforKomunikatow);
    CzyscKomunikaty();
    return false;
}

// The frame of the user functions: on a failed initialisation its messages
// become the last error.
bool RamkaUzytkownika()
{
    TrybCichy = false;
    if (!Zainicjowano)
        ZainicjujBiblioteke();
    if (Zainicjowano)
        return true;
    // The user functions have no err parameter, so the failed initialisation's messages become the
    // last error, which the host reads with KXUGetLastError.
    UstawOstatniBlad(BuforKomunikatow);
    CzyscKomunikaty();
    return false;
}

// The connection of a handle, when the library opened it; otherwise the
// last error says so.
platform::db::Connection *Polaczenie(KXUHandle handle)
{
    // The handle is only cast here and never dereferenced unless ZnajdzDanePolaczenia finds it
    // among the connections the library opened. A foreign or closed handle therefore yields null
    // and a last error.
    auto *polaczenie = static_cast<platform::db::Connection *>(handle);
    if (ZnajdzDanePolaczenia(polaczenie))
        return polaczenie;
    UstawOstatniBlad(QStringLiteral("Nieznane połączenie: uchwyt nie należy do połączeń otwartych przez "
                                    "bibliotekę (mogło zostać już zamknięte)."));
    return nullptr;
}

// The last error of KXUGetUser: the module, the export, the text and the
// login, within the buffer.
void BladGetUser(const QString &tekst, const QString &login)
{
    // The login is cut so the whole text stays within 1026 characters. E.g. a 1000-character
    // prefix leaves 26 characters of login; a prefix of 1026 or more leaves none, and max keeps
    // the count from going negative.
    const QString poczatek = OpisModulu + QStringLiteral(":  f. KXUGetUser:\r\n") + tekst;
    UstawOstatniBlad(poczatek + login.left(std::max<qsizetype>(0, 1026 - poczatek.size())));
}

// Runs when the library is loaded. dladdr on one of the library's own functions gives the path of
// the shared object, which is passed to ZaladujBiblioteke; without a path nothing is loaded here.
__attribute__((constructor)) void ZaladowanieBiblioteki()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&ZaladowanieBiblioteki), &info) && info.dli_fname)
        ZaladujBiblioteke(QString::fromLocal8Bit(info.dli_fname));
}

__attribute__((destructor)) void ZwolnienieBiblioteki()
{
    // Runs on unload. Any exception is swallowed, because an exception leaving an ELF destructor
    // would end the process.
    try {
        ZakonczBiblioteke();
    } catch (...) {
    }
}

} // namespace

extern "C" {

// Has no try/catch of its own; the parameter table goes to ProcOperatorWykonaj unchanged.
KXU_EXPORT int32_t ProcOperator(TParaParametru *tablica) { return ProcOperatorWykonaj(tablica); }

// The version is the constant 1. The result is 0 only when the tracing throws.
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
        // A null user record is replaced by a zero-filled one, so the trace and NowePolaczenie
        // always have a record to read.
        TUserRec pusty{};
        const TUserRec &u = user ? *user : pusty;
        if (!Ramka(err))
            return nullptr;
        ZapiszSlad(QStringLiteral("->KXUNewConnect:Login:%1;Imie:%2;Nazw:%3;Adm:%4;Akt:%5;Data:%6;\r\n")
                       .arg(TekstPola(u.Login), TekstPola(u.Imie), TekstPola(u.Nazwisko))
                       .arg(u.IsAdmin)
                       .arg(u.IsActive)
                       .arg(TekstPola(u.Data)));
        // Without a link record there is nowhere to write the defined link, so the call fails
        // before any dialog and puts its own text in *err.
        if (!link) {
            if (err)
                *err = KopiaPChar(QStringLiteral("Brak rekordu połączenia."));
            return nullptr;
        }
        // NowePolaczenie fills *link with the link defined, which is why the exit trace reads the
        // link's name and text only after the call.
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
        // A null link becomes an empty record. The connection opens in interactive mode, and
        // isAdmin is passed on as given.
        TLinkRec pusty{};
        platform::db::Connection *wynik = OtworzPolaczenie(Tekst(login), Tekst(password),
                                                           link ? *link : pusty, isAdmin, err,
                                                           tpInteraktywny);
        // An error text is traced as well as returned; the caller still owns it and must free it.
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
        // The handle is not checked against the open connections here; ZamknijPolaczenie receives
        // it as is.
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
        // The handle is only traced, because the last error is one library-wide value, not one per
        // connection. Without an out-parameter, only the entry is traced.
        if (!text)
            return;
        *text = OstatniBlad.isEmpty() ? nullptr : KopiaPChar(OstatniBlad);
        // An empty last error gives null, not an empty text, so the caller has nothing to free.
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
        // A null text is passed on as well.
        ZwolnijTekst(text);
        ZapiszSlad(QStringLiteral("<-KXUFree:\r\n"));
    } catch (...) {
        Zglos("KXUFree");
    }
}

KXU_EXPORT int32_t KXUGetUser(KXUHandle handle, const char *login, TUserRec *user)
{
    try {
        // A failed initialisation returns 1, and the reason is left as the last error.
        if (!RamkaUzytkownika())
            return 1;
        const QString l = Tekst(login);
        ZapiszSlad(QStringLiteral("->KXUGetUser:Handle:%1;Login:%2;\r\n").arg(Wskaznik(handle), l));
        // Cleared only after the frame succeeds, so from here on the last error describes this
        // call alone.
        OstatniBlad.clear();
        // The result stays 1 for an unknown handle; Polaczenie has then set its own last error.
        int wynik = 1;
        TStanOperatora stan;
        if (platform::db::Connection *polaczenie = Polaczenie(handle)) {
            CzytajOperatora(polaczenie, l, stan);
            const auto &u = stan.Uzytkownik;
            // No users-table row gives -1. With a row the result is 0 whatever the checks find,
            // and the first failing check becomes the last error. The checks run in order: server
            // login found, database user found, password correct, then the login's database uid
            // equal to the user's uid.
            if (u.statusWiersza != scCzytany) {
                wynik = -1;
                BladGetUser(QStringLiteral("SQL Server - Brak danych użytkownika o loginie: "), l);
            } else {
                wynik = 0;
                if (stan.LoginSerwera.status != scCzytany)
                    BladGetUser(QStringLiteral("SQL Server - Brak loginu: "), l);
                else if (stan.UzytkownikBD.status != scCzytany)
                    BladGetUser(QStringLiteral("SQL Server - Brak użytkownika bazy danych o loginie: "), l);
                else if (stan.LoginSerwera.hasloOk != 1)
                    BladGetUser(QStringLiteral("SQL Server - Błędne hasło do loginu:  "), l);
                else if (stan.LoginSerwera.dbUid != stan.UzytkownikBD.uid)
                    BladGetUser(QStringLiteral("SQL Server - Dane nie są spójne - użytkownik bazy danych i login: "), l);
                else if (user) {
                    // The caller's record is filled only when every check passed. Rezerwa and Data
                    // are left as they were.
                    UstawPole(user->Login, TekstPola(u.login));
                    UstawPole(user->Password, TekstPola(u.password));
                    UstawPole(user->Imie, TekstPola(u.imie));
                    UstawPole(user->Nazwisko, TekstPola(u.nazwisko));
                    // Any non-zero flag is written as exactly 1.
                    user->IsAdmin = u.isadmin ? 1 : 0;
                    user->IsActive = u.isactive ? 1 : 0;
                }
            }
        }
        // The exit trace shows the record as it now is, filled or not, and then the last error. A
        // null record is traced as a zero-filled one.
        TUserRec pusty{};
        const TUserRec &r = user ? *user : pusty;
        ZapiszSlad(QStringLiteral("<-KXUGetUser:Wynik:%1;Login:%2;Imie:%3;Nazw:%4;Adm:%5;Akt:%6;")
                       .arg(wynik)
                       .arg(TekstPola(r.Login), TekstPola(r.Imie), TekstPola(r.Nazwisko))
                       .arg(r.IsAdmin)
                       .arg(r.IsActive) +
                   OstatniBlad + QStringLiteral("\r\n"));
        return wynik;
    } catch (...) {
        Zglos("KXUGetUser");
        return 1;
    }
}

KXU_EXPORT int32_t KXUCreateOrUpdateUser(KXUHandle handle, const char *login, const TUserRec *user)
{
    try {
        if (!RamkaUzytkownika())
            return 1;
        TUserRec pusty{};
        const TUserRec &r = user ? *user : pusty;
        ZapiszSlad(QStringLiteral("->KXUCreateOrUpdateUser:Handle:%1;Login:%2;LoginU:%3;Imie:%4;Nazw:%5;Adm:%6;Akt:%7;\r\n")
                       .arg(Wskaznik(handle), Tekst(login), TekstPola(r.Login), TekstPola(r.Imie), TekstPola(r.Nazwisko))
                       .arg(r.IsAdmin)
                       .arg(r.IsActive));
        // An unknown handle gives 1 without calling UtworzLubAktualizujOperatora. A null user is
        // traced as empty but passed on as null.
        platform::db::Connection *polaczenie = Polaczenie(handle);
        const int wynik = polaczenie ? UtworzLubAktualizujOperatora(polaczenie, Tekst(login), user) : 1;
        ZapiszSlad(QStringLiteral("<-KXUCreateOrUpdateUser:Wynik:%1;\r\n").arg(wynik));
        return wynik;
    } catch (...) {
        Zglos("KXUCreateOrUpdateUser");
        return 1;
    }
}

KXU_EXPORT int32_t KXUDeleteUser(KXUHandle handle, const char *login)
{
    try {
        if (!RamkaUzytkownika())
            return 1;
        ZapiszSlad(QStringLiteral("->KXUDeleteUser:Handle:%1;Login:%2;\r\n").arg(Wskaznik(handle), Tekst(login)));
        platform::db::Connection *polaczenie = Polaczenie(handle);
        // As in KXUCreateOrUpdateUser, an unknown handle gives 1, and Polaczenie has set the last
        // error.
        const int wynik = polaczenie ? UsunLubDezaktywujOperatora(polaczenie, Tekst(login)) : 1;
        ZapiszSlad(QStringLiteral("<-KXUDeleteUser:Wynik:%1;\r\n").arg(wynik));
        return wynik;
    } catch (...) {
        Zglos("KXUDeleteUser");
        return 1;
    }
}

KXU_EXPORT void KXUUsersMgr(KXUHandle handle)
{
    try {
        if (!RamkaUzytkownika())
            return;
        ZapiszSlad(QStringLiteral("->KXUUsersMgr:Handle:%1;\r\n").arg(Wskaznik(handle)));
        // With an unknown handle the window is not shown, and the last error says why.
        if (platform::db::Connection *polaczenie = Polaczenie(handle))
            ZarzadzajOperatorami(polaczenie);
        ZapiszSlad(QStringLiteral("<-KXUUsersMgr:\r\n"));
    } catch (...) {
        Zglos("KXUUsersMgr");
    }
}

} // extern "C"
