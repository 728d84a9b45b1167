/*
 * Keeps operator rows in the M_Uzytkownicy table: each row has plain columns (kod, login, names,
 * uid) and a column dane holding a sealed copy of every value. Writes zero the plain password,
 * permission and flag columns, so their real values come only from the sealed copy.
 * ZapieczetujWiersz packs a row into named elements in the global ObszarPieczeci and seals them;
 * OtworzPieczec reverses that and checks the id. CzytajUzytkownika, DodajUzytkownika and
 * AktualizujUzytkownika build on these two and share ObszarPieczeci and the DM->DS_A query, so
 * each call overwrites what the previous one left there.
 */
#include "operators/Uzytkownicy.h"

#include "operators/DM.h"
#include "operators/DefinicjaTabeli.h"
#include "operators/Komunikaty.h"
#include "operators/Pieczec.h"
#include "operators/StanBiblioteki.h"
#include "operators/dodstrumien.h"
#include "operators/v_templog.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <cstring>

// Put into every SQL text through Sql's %1.
const QString NazwaTabeliUzytkownikow = QStringLiteral("M_Uzytkownicy");
// Scratch area shared by the sealing calls below; its contents are valid only until the next read
// or write of a user row.
TObszarPieczeci ObszarPieczeci;

namespace {

// QString::arg replaces the lowest-numbered place marker, so every text passed here needs %1 where
// the table name goes.
QString Sql(const char *tekst) { return QString::fromUtf8(tekst).arg(NazwaTabeliUzytkownikow); }

// An id of 0 or below becomes a typed null, so the column gets NULL: 0 gives NULL, 42 gives 42.
QVariant UidSql(int64_t uid) { return uid > 0 ? QVariant(qlonglong(uid)) : QVariant(QMetaType::fromType<qlonglong>()); }

// Takes bytes up to the first NUL, or all N when the array has none.
template <size_t N> std::string Bajty(const char (&pole)[N]) { return std::string(pole, strnlen(pole, N)); }

// The field is zeroed, filled with at most N bytes, and its last byte forced to NUL, so it stays
// terminated even when the element fills it; 0 from CzytajElement is taken as success.
template <size_t N> int CzytajTekst(const uint8_t *bufor, int pojemnosc, const char *nazwa, char (&pole)[N])
{
    std::memset(pole, 0, N);
    int pozycja = 0, dlugosc = 0;
    std::string tekst;
    const int r = CzytajElement(bufor, pojemnosc, teZText, nazwa, pozycja, dlugosc, tekst, pole, int(N));
    pole[N - 1] = '\0';
    return r;
}

// Zeroing first leaves the tail of the target zero when the element is shorter than rozmiar.
int CzytajBajty(const uint8_t *bufor, int pojemnosc, int typ, const char *nazwa, void *cel, int rozmiar)
{
    std::memset(cel, 0, size_t(rozmiar));
    int pozycja = 0, dlugosc = 0;
    std::string tekst;
    return CzytajElement(bufor, pojemnosc, typ, nazwa, pozycja, dlugosc, tekst, cel, rozmiar);
}

// Two's complement reinterpretation: -1 gives 0xFFFFFFFFFFFFFFFF.
uint64_t Maska(int64_t v) { return uint64_t(v); }

// Lowest byte first: 0x1234 with n = 2 gives the bytes 34 12.
void ZapiszLE(uint8_t *p, uint64_t v, int n)
{
    for (int k = 0; k < n; ++k)
        p[k] = uint8_t(v >> (8 * k));
}

// Inverse of ZapiszLE, built from the highest byte down: 34 12 gives 0x1234.
uint64_t CzytajLE(const uint8_t *p, int n)
{
    uint64_t v = 0;
    for (int k = n - 1; k >= 0; --k)
        v = v << 8 | p[k];
    return v;
}

// Copies the sealed fields only; kod and the status fields are set by the caller.
void KopiujDoStanu(const TWierszUzytkownika &w, TCzescUzytkownika &s)
{
    std::memcpy(s.login, w.login, sizeof s.login);
    std::memcpy(s.password, w.password, sizeof s.password);
    std::memcpy(s.imie, w.imie, sizeof s.imie);
    std::memcpy(s.nazwisko, w.nazwisko, sizeof s.nazwisko);
    s.uid = w.uid;
    s.uprawnienia_apl = w.uprawnienia_apl;
    s.uprawnienia_db = w.uprawnienia_db;
    s.isadmin = w.isadmin;
    s.isactive = w.isactive;
}

// Compares the same fields KopiujDoStanu copies; strcmp is case-sensitive, so changing only the
// letter case of a login counts as a change.
bool Rowne(const TWierszUzytkownika &w, const TCzescUzytkownika &s)
{
    return std::strcmp(w.login, s.login) == 0 && std::strcmp(w.password, s.password) == 0 &&
           std::strcmp(w.imie, s.imie) == 0 && std::strcmp(w.nazwisko, s.nazwisko) == 0 &&
           w.uid == s.uid && w.uprawnienia_apl == s.uprawnienia_apl &&
           w.uprawnienia_db == s.uprawnienia_db && w.isadmin == s.isadmin &&
           w.isactive == s.isactive;
}

// The sealed copy as written to the table.
QString TekstPieczeci(const TObszarPieczeci &obszar)
{
    // Latin-1 maps each byte to one character, matching toLatin1 in CzytajUzytkownika, so the
    // sealed bytes survive the round trip through the column.
    return QString::fromLatin1(obszar.Tekst, int(strnlen(obszar.Tekst, sizeof obszar.Tekst)));
}

} // namespace

QString DefinicjaTabeliUzytkownikow() { return QString::fromUtf8(kDefinicjaTabeliUzytkownikow); }

// 1 when the table exists, 0 when it does not, -1 (logged) when the query fails; to_regclass gives
// null for an unknown relation.
int CzyJestTabelaUzytkownikow(platform::db::Connection *polaczenie)
{
    if (!DM->Otworz(polaczenie, QStringLiteral("select to_regclass(:nazwa) is not null as jest"),
                    {{QStringLiteral("nazwa"), NazwaTabeliUzytkownikow}})) {
        DopiszLinieZCzasem(QStringLiteral("Błąd sprawdzenia tabeli %1").arg(NazwaTabeliUzytkownikow));
        return -1;
    }
    const bool jest = DM->DS_A->field(0).toBool();
    DM->DS_A->close();
    return jest ? 1 : 0;
}

int UtworzTabeleUzytkownikow(platform::db::Connection *polaczenie)
{
    // All of it or nothing: a table without its protection must not remain.
    bool ok = false;
    try {
        polaczenie->beginTrans();
        ok = DM->Wykonaj(polaczenie, DefinicjaTabeliUzytkownikow());
        if (ok)
            polaczenie->commitTrans();
        else
            polaczenie->rollbackTrans();
    } catch (const std::exception &) {
        ok = false;
        // Rollback only while the transaction is still open; a failing rollback is swallowed so
        // the result stays 0.
        if (polaczenie->inTransaction()) {
            try {
                polaczenie->rollbackTrans();
            } catch (const std::exception &) {
            }
        }
    }
    if (!ok) {
        DopiszLinieZCzasem(QStringLiteral("Błąd utworzenia tabeli %1").arg(NazwaTabeliUzytkownikow));
        return 0;
    }
    return 1;
}

// Returns 0 when done, the element writer's code when one element fails, Zapieczetuj's result plus
// 100 when that is not 1 (0 becomes 100), or 100 when the sealed text would not fit.
int ZapieczetujWiersz(const TWierszUzytkownika &w, TObszarPieczeci &obszar)
{
    std::memset(&obszar, 0, sizeof obszar);
    uint8_t *bufor = obszar.Elementy;
    const int pojemnosc = int(sizeof obszar.Elementy);
    int pozycja = 0;
    uint8_t uid[2], apl[8], db[8];
    // Only the low 16 bits of the id are sealed: 70000 (0x11170) is stored as 0x1170.
    ZapiszLE(uid, uint64_t(w.uid) & 0xFFFFu, 2);
    ZapiszLE(apl, Maska(w.uprawnienia_apl), 8);
    ZapiszLE(db, Maska(w.uprawnienia_db), 8);
    struct Element {
        int typ;
        const char *nazwa;
        const void *wartosc;
        std::string tekst;
        int bajty;
    };
    // Text fields go by value; the two flags are written as one byte from their own addresses.
    const Element elementy[] = {
        {teZText, "login", nullptr, Bajty(w.login), 0},
        {teZText, "password", nullptr, Bajty(w.password), 0},
        {teZText, "imie", nullptr, Bajty(w.imie), 0},
        {teZText, "nazwisko", nullptr, Bajty(w.nazwisko), 0},
        {teBytes, "uid", uid, {}, 2},
        {teBytes, "uprawnienia_apl", apl, {}, 8},
        {teBytes, "uprawnienia_db", db, {}, 8},
        {teByte, "isadmin", &w.isadmin, {}, 1},
        {teByte, "isactive", &w.isactive, {}, 1},
    };
    for (const Element &e : elementy) {
        const int r = ZapiszElement(bufor, pojemnosc, e.typ, e.nazwa, e.wartosc, e.tekst, e.bajty, pozycja);
        if (r != 0)
            return r;
    }
    std::string tekst;
    // The login bytes are the last argument here, and OtworzPieczec passes the row's login in the
    // same place, so a renamed login is written with a new seal.
    const int r = Zapieczetuj(bufor, pozycja, pozycja, tekst, Bajty(w.login));
    if (r != 1)
        return r + 100;
    // Using >= keeps at least one zero byte at the end of Tekst, which the strnlen readers rely
    // on.
    if (tekst.size() >= sizeof obszar.Tekst)
        return 100;
    std::memcpy(obszar.Tekst, tekst.data(), tekst.size());
    return 0;
}

// The login is not read from the sealed copy; it stays the one from the plain column. Returns 0,
// Odpieczetuj's result plus 100, 100 when the data is too long, an element reader's code, or 98 on
// an id mismatch.
int OtworzPieczec(TWierszUzytkownika &w, TObszarPieczeci &obszar)
{
    const std::string tekst(obszar.Tekst, strnlen(obszar.Tekst, sizeof obszar.Tekst));
    std::string dane;
    const int r = Odpieczetuj(tekst, Bajty(w.login), dane);
    if (r != 1)
        return r + 100;
    if (dane.size() > sizeof obszar.Elementy)
        return 100;
    std::memset(obszar.Elementy, 0, sizeof obszar.Elementy);
    std::memcpy(obszar.Elementy, dane.data(), dane.size());
    const uint8_t *b = obszar.Elementy;
    // Reads stop at the end of the opened data, not at the end of Elementy.
    const int cap = int(dane.size());
    int wynik = 0;
    // Stops at the first failing read and returns its code.
    if ((wynik = CzytajTekst(b, cap, "password", w.password)) != 0 ||
        (wynik = CzytajTekst(b, cap, "imie", w.imie)) != 0 ||
        (wynik = CzytajTekst(b, cap, "nazwisko", w.nazwisko)) != 0)
        return wynik;
    uint8_t uid[2], apl[8], db[8];
    if ((wynik = CzytajBajty(b, cap, teBytes, "uid", uid, 2)) != 0)
        return wynik;
    // The sealed copy holds the low 16 bits of the id; the column the whole.
    if (CzytajLE(uid, 2) != (uint64_t(w.uid) & 0xFFFFu))
        return 98;
    if ((wynik = CzytajBajty(b, cap, teBytes, "uprawnienia_apl", apl, 8)) != 0 ||
        (wynik = CzytajBajty(b, cap, teBytes, "uprawnienia_db", db, 8)) != 0 ||
        (wynik = CzytajBajty(b, cap, teByte, "isadmin", &w.isadmin, 1)) != 0 ||
        (wynik = CzytajBajty(b, cap, teByte, "isactive", &w.isactive, 1)) != 0)
        return wynik;
    w.uprawnienia_apl = int64_t(CzytajLE(apl, 8));
    w.uprawnienia_db = int64_t(CzytajLE(db, 8));
    // Flags become 0 or 1: a stored 5 gives 1.
    w.isadmin = w.isadmin ? 1 : 0;
    w.isactive = w.isactive ? 1 : 0;
    return 0;
}

// -1 when the query fails, 0 when no login matches regardless of case, 1 when a row was found,
// even if its seal failed to open; wiersz may be null.
int CzytajUzytkownika(platform::db::Connection *polaczenie, const QString &login,
                      TCzescUzytkownika &stan, TWierszUzytkownika *wiersz)
{
    stan = TCzescUzytkownika();
    if (wiersz)
        *wiersz = TWierszUzytkownika();
    if (!DM->Otworz(polaczenie,
                    Sql("select kod, login, password, imie, nazwisko, uid, uprawnienia_apl, "
                        "uprawnienia_db, isadmin, isactive, dane from %1 "
                        "where lower(login) = lower(:login)"),
                    {{QStringLiteral("login"), login}})) {
        ZglosKomunikat(QStringLiteral("Błąd pobrania danych użytkownika."));
        return -1;
    }
    platform::db::Query &q = *DM->DS_A;
    if (q.isEmpty()) {
        q.close();
        return 0;
    }
    TWierszUzytkownika jawny;
    jawny.kod = q.field(QStringLiteral("kod")).toInt();
    UstawPole(jawny.login, q.field(QStringLiteral("login")).toString());
    UstawPole(jawny.password, q.field(QStringLiteral("password")).toString());
    UstawPole(jawny.imie, q.field(QStringLiteral("imie")).toString());
    UstawPole(jawny.nazwisko, q.field(QStringLiteral("nazwisko")).toString());
    jawny.uid = q.field(QStringLiteral("uid")).toLongLong();
    jawny.uprawnienia_apl = q.field(QStringLiteral("uprawnienia_apl")).toLongLong();
    jawny.uprawnienia_db = q.field(QStringLiteral("uprawnienia_db")).toLongLong();
    jawny.isadmin = q.field(QStringLiteral("isadmin")).toInt() ? 1 : 0;
    jawny.isactive = q.field(QStringLiteral("isactive")).toInt() ? 1 : 0;
    // Cut to 2047 bytes before it is copied into Tekst.
    const QByteArray dane = q.field(QStringLiteral("dane")).toString().toLatin1().left(2047);
    q.close();

    std::memset(ObszarPieczeci.Tekst, 0, sizeof ObszarPieczeci.Tekst);
    std::memcpy(ObszarPieczeci.Tekst, dane.constData(), size_t(dane.size()));
    // The seal is opened on a copy, so jawny still holds the plain values for the failure path.
    TWierszUzytkownika otwarty = jawny;
    const int r = OtworzPieczec(otwarty, ObszarPieczeci);
    stan.statusWiersza = scCzytany;
    stan.kod = jawny.kod;
    // Only kod, login and id are filled, because the plain permission columns hold zeros.
    // statusPieczeci set to scBladPieczeci tells callers the values are missing.
    if (r != 0) {
        ZglosKomunikat(QStringLiteral("Błąd procedury odczytu danych użytkownika: wynik:") +
                       QString::number(r));
        std::memcpy(stan.login, jawny.login, sizeof stan.login);
        stan.uid = jawny.uid;
        stan.statusPieczeci = scBladPieczeci;
        if (wiersz) {
            *wiersz = jawny;
            wiersz->statusWiersza = scCzytany;
            wiersz->statusPieczeci = scBladPieczeci;
        }
        return 1;
    }
    KopiujDoStanu(otwarty, stan);
    stan.statusPieczeci = scCzytany;
    if (wiersz) {
        *wiersz = otwarty;
        wiersz->statusWiersza = scCzytany;
        wiersz->statusPieczeci = scCzytany;
    }
    return 1;
}

// 1 inserted, 0 not (message shown).
int DodajUzytkownika(platform::db::Connection *polaczenie, const TWierszUzytkownika &wiersz)
{
    const int r = ZapieczetujWiersz(wiersz, ObszarPieczeci);
    if (r != 0) {
        PokazKomunikat(QStringLiteral("Błąd procedury dodania użytkownika: wynik:") + QString::number(r));
        return 0;
    }
    // A given kod is used plus one; otherwise max(kod)+1, e.g. max 7 gives 8, and an empty table
    // gives NULL, read as 0, so 1. If the max query fails, the message is shown and the insert
    // still goes ahead with 1.
    int kod = 1;
    if (wiersz.kod != 0) {
        kod = wiersz.kod + 1;
    } else if (DM->Otworz(polaczenie, Sql("select max(kod) kod from %1"))) {
        kod = DM->DS_A->field(0).toInt() + 1;
        DM->DS_A->close();
    } else {
        PokazKomunikat(QStringLiteral("Błąd pobrania %1.kod").arg(NazwaTabeliUzytkownikow));
    }
    // The plain copy: the key, login, names and id; the values live in dane.
    if (!DM->Wykonaj(polaczenie,
                     Sql("insert into %1 (kod, login, password, imie, nazwisko, uid, "
                         "uprawnienia_apl, uprawnienia_db, isadmin, isactive, dane) "
                         "values (:kod, :login, '', :imie, :nazwisko, :uid, 0, 0, 0, 0, :dane)"),
                     {{QStringLiteral("kod"), kod},
                      {QStringLiteral("login"), TekstPola(wiersz.login)},
                      {QStringLiteral("imie"), TekstPola(wiersz.imie)},
                      {QStringLiteral("nazwisko"), TekstPola(wiersz.nazwisko)},
                      {QStringLiteral("uid"), UidSql(wiersz.uid)},
                      {QStringLiteral("dane"), TekstPieczeci(ObszarPieczeci)}})) {
        PokazKomunikat(QStringLiteral("Błąd dodania użytkownika: ") + TekstPola(wiersz.login));
        return 0;
    }
    return 1;
}

// 0 means either no change or failure; bezZmian tells them apart. The row is found by the stored
// kod, not the login, so a rename updates the same row.
int AktualizujUzytkownika(platform::db::Connection *polaczenie, const TWierszUzytkownika &wiersz,
                          const TStanOperatora &stan, bool *bezZmian)
{
    const TCzescUzytkownika &zapisany = stan.Uzytkownik;
    // A row whose seal failed never counts as unchanged, so it is always written again with a new
    // seal.
    const bool rowne = zapisany.statusPieczeci != scBladPieczeci && Rowne(wiersz, zapisany);
    if (bezZmian)
        *bezZmian = rowne;
    if (rowne)
        return 0;
    const int r = ZapieczetujWiersz(wiersz, ObszarPieczeci);
    if (r != 0) {
        PokazKomunikat(QStringLiteral("Błąd procedury aktualizacji użytkownika: wynik:") +
                       QString::number(r));
        return 0;
    }
    int wiersze = 0;
    if (!DM->Wykonaj(polaczenie,
                     Sql("update %1 set login = :login, password = '', imie = :imie, "
                         "nazwisko = :nazwisko, uid = :uid, uprawnienia_apl = 0, "
                         "uprawnienia_db = 0, isadmin = 0, isactive = 0, dane = :dane "
                         "where kod = :kod"),
                     {{QStringLiteral("login"), TekstPola(wiersz.login)},
                      {QStringLiteral("imie"), TekstPola(wiersz.imie)},
                      {QStringLiteral("nazwisko"), TekstPola(wiersz.nazwisko)},
                      {QStringLiteral("uid"), UidSql(wiersz.uid)},
                      {QStringLiteral("dane"), TekstPieczeci(ObszarPieczeci)},
                      {QStringLiteral("kod"), zapisany.kod}},
                     &wiersze) ||
        wiersze != 1) {
        // No row written (gone, or not this operator's to write) is a failure too.
        PokazKomunikat(QStringLiteral("Błąd aktualizacji użytkownika: ") + TekstPola(wiersz.login));
        return 0;
    }
    return 1;
}

// Returns 0 only when the query fails; LoginWgUid.status is 1 when a row has this id, and the
// first row's login is taken if several share it.
int LoginWgUid(platform::db::Connection *polaczenie, int64_t uid, TStanOperatora &stan)
{
    stan.LoginWgUid.status = 0;
    std::memset(stan.LoginWgUid.login, 0, sizeof stan.LoginWgUid.login);
    if (!DM->Otworz(polaczenie, Sql("select login from %1 where uid = :uid"),
                    {{QStringLiteral("uid"), qlonglong(uid)}})) {
        PokazKomunikat(QStringLiteral("Błąd pobrania użytkownika na podstawie UID"));
        return 0;
    }
    if (!DM->DS_A->isEmpty()) {
        UstawPole(stan.LoginWgUid.login, DM->DS_A->field(0).toString());
        stan.LoginWgUid.status = 1;
    }
    DM->DS_A->close();
    return 1;
}

// Deletes every row whose login matches ignoring case; 1 even when no row matched.
int UsunWierszUzytkownika(platform::db::Connection *polaczenie, const QString &login)
{
    if (!DM->Wykonaj(polaczenie, Sql("delete from %1 where lower(login) = lower(:login)"),
                     {{QStringLiteral("login"), login}})) {
        PokazKomunikat(QStringLiteral("Błąd usunięcia użytkownika %1: ").arg(NazwaProduktu) +
                       QLatin1Char('"') + login + QLatin1Char('"'));
        return 0;
    }
    return 1;
}
