/*
 * Reads the [Konfiguracja_Velta] section of an INI file to find external libraries, fills a global
 * block with pairs of CP1250 byte strings ending in a null pair, and passes that block to a
 * library entry point. TestWersji runs the version check and keeps the project directory the
 * library reports. LogujOperatora runs the operator login and copies its result slots into
 * TablicaWynikow, which Pobierz_parametr then searches by name. TablicaParametrow owns every
 * string the block points to, so the block is only valid while the table lives and after Zakoncz
 * has added the closing pair. The administration calls load the same operator library and run its
 * user management over a connection.
 */
#include "app/KonfiguracjaBibliotek.h"

#include "operators/KXVeltaUser.h"
#include "operators/v_templog.h"
#include "platform/os/IniFile.h"
#include "platform/os/Library.h"
#include "platform/text/Cp1250.h"
#include "platform/ui/Messages.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>

// Every TablicaParametrow uses this one block: its constructor and destructor zero it and Zakoncz
// returns its first element, so only one table can be filled at a time.
TParaParametru BlokParametrow[kRozmiarBlokuParametrow];
// Filled by LogujOperatora and searched by Pobierz_parametr; slots past the used count keep empty
// names.
std::array<TKluczSciezka, kLiczbaWynikow> TablicaWynikow;
// Set by TestWersji from the library's project-directory buffer; it is cleared first, so after a
// failed call it is empty.
QString KatalogProjektuWersji;

namespace {

const QString kSekcja = QStringLiteral("Konfiguracja_Velta");
const QString kKatalogProjektu = QStringLiteral("Katalog_Projektu");
// Field lengths sent as Tablica_Dlugosc_Pola; each one also sizes the value field of every result
// slot in DodajWyniki.
constexpr int kDlugoscPolaOperatora = 1029;
constexpr int kDlugoscPolaWersji = 499;

// koniecLinii is "\r" for the message box in TestWersji and "\r\n" for the log in LogujOperatora.
QString KomunikatSciezek(const QString &komunikat, const QString &podana, const QString &pelna,
                         const QString &koniecLinii)
{
    return komunikat + koniecLinii + QStringLiteral("Sciezka do zbioru INI przekazana do funkcji: ") +
           podana + koniecLinii + QStringLiteral("Sciezka do zbioru INI obliczona w   funkcji: ") +
           pelna;
}

// The checks common to both readers; the project directory on success.
bool OtworzKonfiguracje(const QString &sciezkaIni, QString &pelnaSciezkaIni,
                        const QStringList &wymaganeKlucze, QString &komunikat)
{
    // Set before any check so that the caller's failure message can show the resolved path.
    pelnaSciezkaIni = PelnaSciezka(sciezkaIni);
    if (!QFileInfo(pelnaSciezkaIni).isFile()) {
        komunikat = QStringLiteral("Błąd otwarcia zbioru INI: ") + pelnaSciezkaIni;
        return false;
    }
    const platform::os::IniFile ini(pelnaSciezkaIni);
    // An empty section fails in the same way as a missing one.
    if (ini.readSectionValues(kSekcja).isEmpty()) {
        komunikat = QStringLiteral("Brak sekcji: [") + kSekcja +
                    QStringLiteral("] w zbiorze INI: ") + pelnaSciezkaIni;
        return false;
    }
    // Stops at the first missing key, so the message names only that key.
    for (const QString &klucz : wymaganeKlucze) {
        if (!ini.valueExists(kSekcja, klucz)) {
            komunikat = QStringLiteral("Brak klucza: ") + klucz + QStringLiteral(" w sekcji [") +
                        kSekcja + QStringLiteral("] w zbiorze INI: ") + pelnaSciezkaIni;
            return false;
        }
    }
    return true;
}

void Raportuj(const QString &tekst)
{
    // Each report takes two lines: a heading written through DopiszLinieZCzasem, then the text
    // through DopiszLinie.
    DopiszLinieZCzasem(QStringLiteral("funkcja_loguj_operatora: "));
    DopiszLinie(tekst);
}

// Bounded by the buffer, in case a library filled it to the last byte.
QString TekstBufora(const char *bufor, int rozmiar)
{
    // strnlen stops at the first zero or after rozmiar bytes. A 21-byte status buffer filled to
    // its last byte gives 21 characters and is not read past its end.
    return platform::text::fromCp1250(QByteArray(bufor, int(strnlen(bufor, size_t(rozmiar)))));
}

} // namespace

// ---- Configuration ---------------------------------------------------------

int CzytajKonfiguracjeTestuWersji(const QString &sciezkaIni, QString &pelnaSciezkaIni,
                                  QString &sciezkaBiblioteki, QString &komunikat)
{
    komunikat.clear();
    sciezkaBiblioteki.clear();
    const QString kluczBiblioteki = QStringLiteral("WERSJEVDLL");
    // Both the library key and Katalog_Projektu must be present; otherwise the result is 0 and
    // komunikat holds the reason.
    if (!OtworzKonfiguracje(sciezkaIni, pelnaSciezkaIni, {kluczBiblioteki, kKatalogProjektu}, komunikat))
        return 0;
    const platform::os::IniFile ini(pelnaSciezkaIni);
    const QString katalogIni = KatalogPliku(pelnaSciezkaIni);
    const QString projekt = KatalogProjektu(pelnaSciezkaIni);
    // The configured value is expanded against the INI file's directory and the project directory,
    // with the default library name also supplied.
    sciezkaBiblioteki = RozwinSciezkeBiblioteki(katalogIni, projekt, kDomyslnaBibliotekaWersji,
                                                ini.readString(kSekcja, kluczBiblioteki));
    return 1;
}

int CzytajKonfiguracjeOperatora(const QString &sciezkaIni, QString &pelnaSciezkaIni,
                                QString &sciezkaBiblioteki, QString &kalnor, QString &korvex,
                                QString &operatorTekst, QString &komunikat)
{
    komunikat.clear();
    sciezkaBiblioteki.clear();
    if (!OtworzKonfiguracje(sciezkaIni, pelnaSciezkaIni, {kKatalogProjektu}, komunikat))
        return 0;
    const platform::os::IniFile ini(pelnaSciezkaIni);
    const QString katalogIni = KatalogPliku(pelnaSciezkaIni);
    const QString projekt = KatalogProjektu(pelnaSciezkaIni);
    // A missing key is read as '*' followed by the default library name, and that value is
    // expanded in the same way as a configured one.
    const QString wartosc = ini.readString(kSekcja, QStringLiteral("KXVELTAUSERDLL"),
                                           QLatin1Char('*') + kDomyslnaBibliotekaOperatora);
    sciezkaBiblioteki =
        RozwinSciezkeBiblioteki(katalogIni, projekt, kDomyslnaBibliotekaOperatora, wartosc);
    // Both values come from section [DLL]. LogujOperatora reports an empty one only when the login
    // status also gives zero for it.
    korvex = ini.readString(QStringLiteral("DLL"), QStringLiteral("KORVEX"));
    kalnor = ini.readString(QStringLiteral("DLL"), QStringLiteral("KALNOR"));
    // LogujOperatora uses this value: "0" switches the login off, and "1" makes a library that
    // fails to load an error.
    operatorTekst = ini.readString(kSekcja, QStringLiteral("Operator"));
    return 1;
}

// ---- The parameter table ---------------------------------------------------

TablicaParametrow::TablicaParametrow() { std::memset(BlokParametrow, 0, sizeof BlokParametrow); }

// The block's pointers lead into teksty_, which is freed together with this object, so the block
// is zeroed here.
TablicaParametrow::~TablicaParametrow()
{
    std::memset(BlokParametrow, 0, sizeof BlokParametrow);
}

TParaParametru &TablicaParametrow::nastepna()
{
    // Every entry, every result slot and the closing pair each take one element. TestWersji uses
    // 17 + kLiczbaWynikow: 14 entries, Tablica_Wynikow, the slots, Komunikaty and the closing
    // pair.
    if (liczba_ >= kRozmiarBlokuParametrow)
        throw EZaDuzyIndeks();
    return BlokParametrow[liczba_++];
}

// Copies the bytes and a closing zero into a heap buffer held in teksty_. The returned pointer
// stays valid until the table is destroyed, and the character buffer does not move when teksty_
// grows.
char *TablicaParametrow::zapamietaj(const QByteArray &bajty)
{
    auto tekst = std::make_unique<char[]>(size_t(bajty.size()) + 1);
    std::memcpy(tekst.get(), bajty.constData(), size_t(bajty.size()));
    tekst[size_t(bajty.size())] = '\0';
    teksty_.push_back(std::move(tekst));
    return teksty_.back().get();
}

void TablicaParametrow::Dodaj(const QString &nazwa, const QString &wartosc)
{
    TParaParametru &para = nastepna();
    para.Nazwa = zapamietaj(platform::text::toCp1250(nazwa));
    para.Wartosc = zapamietaj(platform::text::toCp1250(wartosc));
}

// The buffer is returned so the caller can read what the library wrote into it after the call.
char *TablicaParametrow::DodajBufor(const QString &nazwa, int rozmiar)
{
    TParaParametru &para = nastepna();
    para.Nazwa = zapamietaj(platform::text::toCp1250(nazwa));
    // One byte beyond the size, so a library that fills it leaves a terminator.
    para.Wartosc = zapamietaj(QByteArray(rozmiar, '\0'));
    return para.Wartosc;
}

// Adds one Tablica_Wynikow entry holding the count, then n slots cut from a single allocation.
// Each slot holds a name field of DLUGOSC_NAZWY_SLOTU bytes plus a zero, then a value field of
// dlugoscPola bytes plus a zero. With dlugoscPola 499, slot k starts k*(DLUGOSC_NAZWY_SLOTU+501)
// bytes in.
void TablicaParametrow::DodajWyniki(int n, int dlugoscPola)
{
    Dodaj(QStringLiteral("Tablica_Wynikow"), QString::number(n));
    const int rozmiarSlotu = DLUGOSC_NAZWY_SLOTU + 1 + dlugoscPola + 1;
    // The slots start zeroed; the library writes into them, and NazwaWyniku and WartoscWyniku read
    // them back.
    wyniki_ = zapamietaj(QByteArray(n * rozmiarSlotu, '\0'));
    liczbaWynikow_ = n;
    dlugoscPola_ = dlugoscPola;
    for (int k = 0; k < n; ++k) {
        TParaParametru &para = nastepna();
        para.Nazwa = wyniki_ + k * rozmiarSlotu;
        para.Wartosc = para.Nazwa + DLUGOSC_NAZWY_SLOTU + 1;
    }
}

// The pair of null pointers marks the end for the library. It must be the last entry added,
// because the returned pointer is the start of the shared block.
TParaParametru *TablicaParametrow::Zakoncz()
{
    TParaParametru &para = nastepna();
    para.Nazwa = nullptr;
    para.Wartosc = nullptr;
    return &BlokParametrow[0];
}

// Needs an earlier call to DodajWyniki; k is not checked against LiczbaWynikow here.
QString TablicaParametrow::NazwaWyniku(int k) const
{
    const int rozmiarSlotu = DLUGOSC_NAZWY_SLOTU + 1 + dlugoscPola_ + 1;
    return TekstBufora(wyniki_ + k * rozmiarSlotu, DLUGOSC_NAZWY_SLOTU + 1);
}

QString TablicaParametrow::WartoscWyniku(int k) const
{
    const int rozmiarSlotu = DLUGOSC_NAZWY_SLOTU + 1 + dlugoscPola_ + 1;
    return TekstBufora(wyniki_ + k * rozmiarSlotu + DLUGOSC_NAZWY_SLOTU + 1, dlugoscPola_ + 1);
}

// Looks through all kLiczbaWynikow slots, comparing names exactly and with case, and takes the
// first match. A miss is logged, returns false and leaves wartosc unchanged.
bool Pobierz_parametr(const QString &nazwa, QString &wartosc)
{
    for (const TKluczSciezka &para : TablicaWynikow) {
        if (para.Nazwa == nazwa) {
            wartosc = para.Wartosc;
            return true;
        }
    }
    DopiszLinieZCzasem(QStringLiteral("f. Pobierz_parametr: \r\n") +
                       QStringLiteral("Brak parametru: ") + nazwa);
    return false;
}

// ---- The calls -------------------------------------------------------------

int TestWersji(const QString &sciezkaIni, const QString &sciezkaProgramu,
               const QString &nazwaProgramu, const QString &login, const QString &haslo,
               const QString &baza, const QString &serwer)
{
    KatalogProjektuWersji.clear();
    QString pelnaSciezkaIni;
    QString sciezkaBiblioteki;
    QString komunikat;
    if (!CzytajKonfiguracjeTestuWersji(sciezkaIni, pelnaSciezkaIni, sciezkaBiblioteki, komunikat)) {
        platform::ui::showMessage(
            KomunikatSciezek(komunikat, sciezkaIni, pelnaSciezkaIni, QStringLiteral("\r")));
        return 0;
    }

    platform::os::Library biblioteka;
    // Every failure before the call is shown in a message box and gives 0.
    if (!biblioteka.load(sciezkaBiblioteki)) {
        platform::ui::showMessage(QStringLiteral("Błąd ładowania biblioteki WersjeV.DLL: ") +
                                  sciezkaBiblioteki);
        return 0;
    }
    const auto procWersjeV = biblioteka.function<TProcParametrow>("ProcWersjeV");
    if (!procWersjeV) {
        platform::ui::showMessage(
            QStringLiteral("Brak procedury ProcWersjeV w bibliotece WersjeV.DLL"));
        return 0;
    }

    // The buffers read after the call belong to this table, so it has to outlive the call.
    TablicaParametrow tablica;
    tablica.Dodaj(QStringLiteral("Nazwa_funkcji"), QStringLiteral("TestWersji"));
    tablica.DodajBufor(QStringLiteral("Wyniki_Obliczony_Projekt"), 500);
    const char *katalogProjektu = tablica.DodajBufor(QStringLiteral("Wyniki_Katalog_Projektu"), 500);
    const char *status = tablica.DodajBufor(QStringLiteral("Status"), 21);
    tablica.Dodaj(QStringLiteral("Sciezka_Zbioru_INI"), pelnaSciezkaIni);
    tablica.Dodaj(QStringLiteral("Baza_login"), login);
    tablica.Dodaj(QStringLiteral("Baza_haslo"), haslo);
    tablica.Dodaj(QStringLiteral("Baza_nazwaBazy"), baza);
    tablica.Dodaj(QStringLiteral("Baza_serwer"), serwer);
    tablica.Dodaj(QStringLiteral("Baza_test"), QStringLiteral("1"));
    // The program's own name is the entry name and its path is the value.
    tablica.Dodaj(nazwaProgramu, sciezkaProgramu);
    tablica.Dodaj(QStringLiteral("WERSJEVDLL"), sciezkaBiblioteki);
    tablica.Dodaj(QStringLiteral("Wyniki_Sciezki"), QStringLiteral("Wszystkie"));
    tablica.Dodaj(QStringLiteral("Tablica_Dlugosc_Pola"), QString::number(kDlugoscPolaWersji));
    // The slots use the same field length that Tablica_Dlugosc_Pola announces just above.
    tablica.DodajWyniki(kLiczbaWynikow, kDlugoscPolaWersji);
    tablica.Dodaj(QStringLiteral("Komunikaty"), QStringLiteral("0"));

    // A result below 2 counts as a failed call, and the number is shown.
    const int32_t wynik = procWersjeV(tablica.Zakoncz());
    if (wynik < 2) {
        platform::ui::showMessage(QStringLiteral("Blad wywołania funkcji WersjeV.DLL : \r") +
                                  QString::number(wynik));
        return 0;
    }
    KatalogProjektuWersji = TekstBufora(katalogProjektu, 500);
    // The result is 1 only when the status text begins with "20": "2001" gives 1, while "1999" or
    // an empty status gives 0.
    return TekstBufora(status, 21).startsWith(QLatin1String("20")) ? 1 : 0;
}

int LogujOperatora(const QString &sciezkaIni, const QString &sciezkaProgramu,
                   const QString &nazwaProgramu, int &liczbaWynikow)
{
    // Reset here, so liczbaWynikow is 0 after every early return.
    liczbaWynikow = 0;
    // Results of an earlier call must not pass for this one's.
    TablicaWynikow.fill(TKluczSciezka());

    QString pelnaSciezkaIni, sciezkaBiblioteki, kalnor, korvex, operatorTekst, komunikat;
    if (!CzytajKonfiguracjeOperatora(sciezkaIni, pelnaSciezkaIni, sciezkaBiblioteki, kalnor,
                                     korvex, operatorTekst, komunikat)) {
        Raportuj(KomunikatSciezek(komunikat, sciezkaIni, pelnaSciezkaIni, QStringLiteral("\r\n")));
        return 0;
    }
    // Gives -1 rather than 0, so the caller can tell a login that is switched off from one that
    // failed.
    if (operatorTekst == QLatin1String("0"))
        return -1;

    platform::os::Library biblioteka;
    // With Operator set to anything but "1", an empty value included, a library that fails to load
    // also gives -1. Only "1" makes this a logged error with result 0.
    if (!biblioteka.load(sciezkaBiblioteki)) {
        if (operatorTekst != QLatin1String("1"))
            return -1;
        Raportuj(QStringLiteral("Błąd ładowania biblioteki KXVeltaUser.dll: ") + sciezkaBiblioteki);
        return 0;
    }
    const auto procOperator = biblioteka.function<TProcParametrow>("ProcOperator");
    if (!procOperator) {
        Raportuj(QStringLiteral("Brak procedury ProcOperator w bibliotece KXVeltaUser.dll"));
        return 0;
    }

    TablicaParametrow tablica;
    tablica.Dodaj(QStringLiteral("Nazwa_funkcji"), QStringLiteral("LogujOperatora"));
    tablica.DodajBufor(QStringLiteral("Status"), 21);
    tablica.Dodaj(QStringLiteral("Sciezka_Zbioru_INI"), pelnaSciezkaIni);
    tablica.Dodaj(nazwaProgramu, sciezkaProgramu);
    tablica.Dodaj(QStringLiteral("KXVELTAUSERDLL"), sciezkaBiblioteki);
    tablica.Dodaj(QStringLiteral("Tablica_Dlugosc_Pola"), QString::number(kDlugoscPolaOperatora));
    tablica.DodajWyniki(kLiczbaWynikow, kDlugoscPolaOperatora);

    // The 32-bit status packs three parts: its low 16 bits must be zero for success, bits 16–23
    // are kodMapy and bits 24–31 are kodKalnor. For example, 0x01020000 succeeds with kodMapy 2
    // and kodKalnor 1.
    const uint32_t status = uint32_t(procOperator(tablica.Zakoncz()));
    const uint32_t kodMapy = (status >> 16) & 0xFFu;
    const uint32_t kodKalnor = (status >> 24) & 0xFFu;

    // Read before the status check, so the library's message is recorded even when the login
    // fails. Only the first slot named Komunikat, in any case, is used.
    for (int k = 0; k < tablica.LiczbaWynikow(); ++k) {
        if (tablica.NazwaWyniku(k).compare(QLatin1String("Komunikat"), Qt::CaseInsensitive) == 0) {
            const QString tekst = tablica.WartoscWyniku(k);
            if (!tekst.isEmpty())
                DopiszKomunikat(tekst);
            break;
        }
    }

    if ((status & 0xFFFFu) != 0) {
        // The status is written as eight upper-case hex digits: 0x1F becomes 0000001F.
        Raportuj(QStringLiteral("Operator nie został zalogowany do systemu Korvex Velta.\r\n") +
                 QStringLiteral("%1").arg(status, 8, 16, QLatin1Char('0')).toUpper());
        return 0;
    }

    bool nieaktywny = false;
    int uzyte = 0;
    // Every slot is copied, empty ones between used ones included. uzyte ends one past the last
    // named slot, so names in slots 0, 1 and 4 give 5.
    for (int k = 0; k < tablica.LiczbaWynikow(); ++k) {
        TKluczSciezka &para = TablicaWynikow[size_t(k)];
        para.Nazwa = tablica.NazwaWyniku(k);
        para.Wartosc = tablica.WartoscWyniku(k);
        if (!para.Nazwa.isEmpty())
            uzyte = k + 1;
        // The name is compared without case and the value must be exactly "0". The failure waits
        // until the results are copied and the warnings are written.
        if (para.Nazwa.compare(QLatin1String("IsActive"), Qt::CaseInsensitive) == 0 &&
            para.Wartosc == QLatin1String("0"))
            nieaktywny = true;
    }
    // The INI path is added as one more pair only when a slot is free after the last used one; a
    // full table leaves it out.
    if (uzyte < kLiczbaWynikow) {
        TablicaWynikow[size_t(uzyte)] = {QStringLiteral("Sciezka_Zbioru_INI"), pelnaSciezkaIni};
        ++uzyte;
    }
    liczbaWynikow = uzyte;

    // Both checks only write warnings; the login still succeeds.
    if (korvex.isEmpty() && kodMapy == 0)
        Raportuj(QStringLiteral("Ustawienia konfiguracyjne w zbiorze KXVVelta.INI:\r\n") +
                 pelnaSciezkaIni + QStringLiteral("\r\n") +
                 QStringLiteral("wyłączyły możliwość korzystania z danych VARSY") +
                 QStringLiteral("\r\n") + QStringLiteral("dla zalogowanego operatora.") +
                 QStringLiteral("\r\n") + QStringLiteral("Brak klucza KORVEX w sekcji [DLL]"));
    if (kalnor.isEmpty() && kodKalnor == 0)
        Raportuj(QStringLiteral("Ustawienia konfiguracyjne w zbiorze KXVVelta.INI\r\n") +
                 pelnaSciezkaIni + QStringLiteral("\r\n") +
                 QStringLiteral("wyłączyły możliwość korzystania z danych KALNORA") +
                 QStringLiteral("\r\n") + QStringLiteral("dla zalogowanego operatora.") +
                 QStringLiteral("\r\n") + QStringLiteral("Brak klucza KALNOR w sekcji [DLL]"));

    // TablicaWynikow and liczbaWynikow are already filled here, so after this 0 they still hold
    // this call's results.
    if (nieaktywny) {
        Raportuj(QStringLiteral("Operator nie jest \"aktywny\".\r\n"
                                "Operator nie może zostać zalogowany do systemu Korvex Velta."));
        return 0;
    }
    return 1;
}

// ---- Operator administration -----------------------------------------------

namespace {

struct TAdministracja {
    decltype(&KXUConnect) Connect = nullptr;
    decltype(&KXUUsersMgr) UsersMgr = nullptr;
    decltype(&KXUGetLastError) GetLastError = nullptr;
    decltype(&KXUDisconnect) Disconnect = nullptr;
    decltype(&KXUFree) Free = nullptr;
    // True only when all five entry points were found.
    bool Pelna() const { return Connect && UsersMgr && GetLastError && Disconnect && Free; }
};

// Loads the configured operator library; the entry points are null when it
// cannot be loaded. The library stays loaded with the program (it is marked
// so), as after the operator login.
TAdministracja ZaladujAdministracje(const QString &sciezkaIni, platform::os::Library &biblioteka, QString &komunikat)
{
    // On a configuration or load failure every entry point stays null and komunikat gives the
    // reason.
    TAdministracja a;
    QString pelnaSciezkaIni, sciezkaBiblioteki, kalnor, korvex, operatorTekst;
    if (!CzytajKonfiguracjeOperatora(sciezkaIni, pelnaSciezkaIni, sciezkaBiblioteki, kalnor, korvex, operatorTekst,
                                     komunikat))
        return a;
    if (!biblioteka.load(sciezkaBiblioteki)) {
        komunikat = QStringLiteral("Błąd ładowania biblioteki operatorów: ") + sciezkaBiblioteki;
        return a;
    }
    a.Connect = biblioteka.function<decltype(&KXUConnect)>("KXUConnect");
    a.UsersMgr = biblioteka.function<decltype(&KXUUsersMgr)>("KXUUsersMgr");
    a.GetLastError = biblioteka.function<decltype(&KXUGetLastError)>("KXUGetLastError");
    a.Disconnect = biblioteka.function<decltype(&KXUDisconnect)>("KXUDisconnect");
    a.Free = biblioteka.function<decltype(&KXUFree)>("KXUFree");
    // Entry points that were found stay set, but Pelna is false and the message names the library.
    if (!a.Pelna())
        komunikat = QStringLiteral("Biblioteka operatorów nie udostępnia zarządzania użytkownikami: ") + sciezkaBiblioteki;
    return a;
}

} // namespace

bool AdministracjaOperatorowDostepna(const QString &sciezkaIni)
{
    platform::os::Library biblioteka;
    QString komunikat;
    // The reason for a failure is thrown away; only the yes-or-no answer is returned.
    return ZaladujAdministracje(sciezkaIni, biblioteka, komunikat).Pelna();
}

int AdministracjaOperatorow(const QString &sciezkaIni, const QString &serwer, const QString &baza,
                            const QString &login, const QString &haslo)
{
    platform::os::Library biblioteka;
    QString komunikat;
    const TAdministracja a = ZaladujAdministracje(sciezkaIni, biblioteka, komunikat);
    if (!a.Pelna()) {
        platform::ui::showMessage(komunikat);
        return 0;
    }
    // Zero-initialised, so the connection text stays zero-terminated after the copy.
    TLinkRec lacze{};
    lacze.Rozmiar = KXU_ROZMIAR_LINKREC;
    const QByteArray tekst = platform::text::toCp1250(
        QStringLiteral("Provider=QPSQL;Persist Security Info=True;Data Source=") + serwer +
        QStringLiteral(";Initial Catalog=") + baza + QLatin1Char(';'));
    // Copies at most one byte less than the field, so the last byte stays zero; a longer text is
    // cut short.
    std::memcpy(lacze.Lacze, tekst.constData(), std::min<size_t>(size_t(tekst.size()), sizeof lacze.Lacze - 1));
    lacze.TypAplikacji = KXU_APL_VELTA;
    char *blad = nullptr;
    // The converted login and password arrays are temporaries that live until Connect returns.
    KXUHandle polaczenie = a.Connect(platform::text::toCp1250(login).constData(),
                                     platform::text::toCp1250(haslo).constData(), &lacze, 1, &blad);
    // On failure the library's error text, if there is one, is shown and then released with the
    // library's own Free, and the result is 0.
    if (!polaczenie) {
        if (blad)
            platform::ui::showMessage(platform::text::fromCp1250(blad));
        a.Free(blad);
        return 0;
    }
    // The user management runs on the open connection, and its last error is read afterwards.
    a.UsersMgr(polaczenie);
    char *ostatni = nullptr;
    a.GetLastError(polaczenie, &ostatni);
    // Cancelling the window is the administrator's own choice; a failed last
    // save is worth saying.
    const QString tekstBledu = ostatni ? platform::text::fromCp1250(ostatni) : QString();
    a.Free(ostatni);
    // Shown unless it is empty or starts with the text for an operation cancelled by the operator.
    if (!tekstBledu.isEmpty() && !tekstBledu.startsWith(QStringLiteral("Operacja przerwana przez operatora")))
        platform::ui::showMessage(tekstBledu);
    // The disconnect error text is released without being shown, and the result is 1 whatever the
    // last error was.
    a.Disconnect(polaczenie, &blad);
    a.Free(blad);
    return 1;
}
