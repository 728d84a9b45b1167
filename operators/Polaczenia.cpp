/*
 * Opens, registers and closes the library's database connections. OtworzPolaczenie takes the
 * server and database from a link text through RozbierzLacze, tries the login (asking again in
 * interactive mode) and moves to the database with UzyjBazy. It then makes sure the users table
 * exists and on success moves the connection into ListaPolaczen, which owns it. The raw pointer it
 * returns is the handle that ZnajdzDanePolaczenia and ZamknijPolaczenie look up in that list.
 */
#include "operators/Polaczenia.h"

#include "operators/DM.h"
#include "operators/FR_ConnectLgPa.h"
#include "operators/Komunikaty.h"
#include "operators/Loginy.h"
#include "operators/Pattern.h"
#include "operators/StanBiblioteki.h"
#include "operators/StanOperatora.h"
#include "operators/Uzytkownicy.h"
#include "operators/v_templog.h"
#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/text/Cp1250.h"

#include <QLineEdit>
#include <QSqlDatabase>

#include <cstdlib>

// Owns every open connection; a handed-out pointer stays valid until ZamknijPolaczenie or
// ZamknijWszystkiePolaczenia removes its entry.
std::vector<TDanePolaczenia> ListaPolaczen;
// Kept equal to ListaPolaczen.size() by each add, remove and clear.
int LiczbaPolaczen = 0;
QString WybranaBaza;

namespace {

const QString kAnulowano = QStringLiteral("Anulowano logowanie do bazy danych !");

QString KomunikatLogowania(const QString &serwer, const QString &login, const QString &koniecLinii)
{
    return QStringLiteral("Zalogowanie do serwera: [") + serwer + QStringLiteral("] nie było możliwe.") +
           koniecLinii + QStringLiteral("Przyczyną może być błędne hasło dla loginu: [") + login +
           QStringLiteral("] lub błędny login.");
}

} // namespace

QString ZbudujLacze(const QString &dostawca, const QString &serwer, const QString &baza)
{
    // For server "srv" and database "DB" this gives "Provider=P;Persist Security Info=True;Data
    // Source=srv;Initial Catalog=DB;", the first form RozbierzTekstLacza recognises.
    return QStringLiteral("Provider=") + dostawca + QStringLiteral(";Persist Security Info=True;") +
           QStringLiteral("Data Source=") + serwer + QStringLiteral(";Initial Catalog=") + baza +
           QStringLiteral(";");
}

int RozbierzLacze(const QString &lacze, TRozbiorLacza &czesci)
{
    // The matcher works on Windows-1250 bytes, so the text passes through that code page both
    // ways. The result is always 0, and a link of neither form leaves every part empty.
    const TCzesciLacza c = RozbierzTekstLacza(platform::text::toCp1250Std(lacze));
    const auto tekst = [](const std::string &s) { return platform::text::fromCp1250(QByteArray::fromStdString(s)); };
    czesci.Prefix = tekst(c.Prefix);
    czesci.KluczSerwera = tekst(c.KluczSerwera);
    czesci.KluczBazy = tekst(c.KluczBazy);
    czesci.Reszta = tekst(c.Reszta);
    czesci.Serwer = tekst(c.Serwer);
    czesci.Baza = tekst(c.Baza);
    return 0;
}

QString LaczeMasterZ(const TRozbiorLacza &czesci)
{
    // Builds the same link pointed at the server's own database BazaSerwera. A link parsed in the
    // second form, with no ";" after the database, gains one here.
    return czesci.Prefix + QStringLiteral("Data Source=") + czesci.Serwer +
           QStringLiteral(";Initial Catalog=") + BazaSerwera + QStringLiteral(";") + czesci.Reszta;
}

int UzyjBazy(platform::db::Connection *polaczenie, const QString &baza)
{
    PokazujBledySQL = false;
    if (!polaczenie)
        return 0;
    const platform::db::ConnectionParams p = polaczenie->params();
    // Already open on the requested database, compared with its trimmed, lower-cased name, so no
    // reconnect is made.
    if (polaczenie->isOpen() && p.database == baza.trimmed().toLower())
        return 1;
    // A connection here belongs to one database: "use" is a new connection
    // with the same login.
    QString serwer = p.host;
    if (p.port > 0)
        serwer += QLatin1Char(':') + QString::number(p.port);
    return OtworzObiekt(*polaczenie, serwer, p.user, p.password, baza) ? 1 : 0;
}

platform::db::Connection *OtworzPolaczenie(const QString &loginPodany, const QString &hasloPodane,
                                           const TLinkRec &lacze, int wymagajAdmina,
                                           char **komunikat, int tryb)
{
    QString tekst;
    OstatniBlad.clear();
    if (komunikat)
        *komunikat = nullptr;
    // The first attempt uses the given login and password; the next ones, in interactive mode
    // only, use the login window. The check at the top stops after four attempts in all.
    int proby = 0;
    std::unique_ptr<platform::db::Connection> polaczenie;
    std::unique_ptr<TFR_ConnectLgPa> oknoLogowania;
    bool sukces = false;
    QString login = loginPodany;
    QString haslo = hasloPodane;

    const QString tekstLacza = TekstPola(lacze.Lacze);
    TRozbiorLacza czesci;
    RozbierzLacze(tekstLacza, czesci);
    const QString laczeMaster = LaczeMasterZ(czesci);
    const QString &serwer = czesci.Serwer;
    const QString &baza = czesci.Baza;

    for (;;) {
        if (!polaczenie)
            polaczenie = NowyObiektPolaczenia();
        if (tryb == tpInteraktywny) {
            if (proby > 3) {
                tekst = QStringLiteral("Przekroczona dopuszczalna liczba prób logowania !");
                break;
            }
            if (proby >= 1) {
                if (!oknoLogowania) {
                    oknoLogowania = std::make_unique<TFR_ConnectLgPa>();
                    oknoLogowania->setWindowTitle(serwer + QLatin1Char('.') + baza);
                }
                if (oknoLogowania->exec() != QDialog::Accepted) {
                    tekst = kAnulowano;
                    break;
                }
                login = oknoLogowania->ED_login->text();
                haslo = oknoLogowania->ED_Password->text();
            }
        }
        ++proby;
        PokazujBledySQL = false;
        // The database first; when the server refuses it, the server's own
        // database tells a wrong login from a database the login may not use.
        QString blad;
        // When only BazaSerwera opens, the connection sits on the server's database. The switch in
        // UzyjBazy below then decides whether this login may use baza.
        bool otwarte = OtworzObiekt(*polaczenie, serwer, login, haslo, baza, &blad);
        if (!otwarte) {
            DM->ADOConConnectComplete(blad);
            otwarte = OtworzObiekt(*polaczenie, serwer, login, haslo, BazaSerwera);
        }
        if (otwarte)
            CzytajNumerWersji(polaczenie.get());

        if (!otwarte) {
            // Without a demand for administrator rights, or in the login-chain mode, a failed
            // login ends at once. Otherwise the user may try another login, which in interactive
            // mode the next pass takes from the window.
            if (tryb == tpLancuchLogowania || !wymagajAdmina) {
                tekst = KomunikatLogowania(serwer, login, QStringLiteral("\r\n"));
                break;
            }
            const QString pytanie = KomunikatLogowania(serwer, login, QStringLiteral("\r")) +
                                    QStringLiteral("\rCzy tymczasowo chcesz zalogować się na innego użytkownika ?\r") +
                                    QStringLiteral("(użytkownik powinien posiadać uprawnienia administratora)");
            if (PytanieTakNie(pytanie, QStringLiteral("Błąd logowania")))
                continue;
            tekst = kAnulowano;
            break;
        }

        if (tryb == tpInteraktywny && wymagajAdmina) {
            // 0 keeps this login; 1 drops the connection and starts another attempt with a fresh
            // object; any other answer cancels.
            const int odpowiedz = PytanieBrakUprawnien(polaczenie.get(), serwer, login);
            if (odpowiedz != 0) {
                polaczenie.reset();
                if (odpowiedz == 1)
                    continue;
                tekst = kAnulowano;
                break;
            }
        } else if (tryb == tpInteraktywny) {
            ZapiszSlad(QStringLiteral("Logowanie_OK - nie jest wymagany administrator\r\n"));
        }

        // Needed after every open: it returns 1 at once when the connection is already on baza.
        if (UzyjBazy(polaczenie.get(), baza) != 1) {
            polaczenie.reset();
            tekst = QStringLiteral("Zalogowany uzytkownik: [") + login + QStringLiteral("]\r\n") +
                    QStringLiteral("nie może użyć bazy danych [") + baza + QStringLiteral("]");
            break;
        }

        // A missing users table is created only when administrator rights were required; otherwise
        // the login cannot go on and the connection is dropped.
        const int tabela = CzyJestTabelaUzytkownikow(polaczenie.get());
        if (tabela != 0) {
            sukces = true;
        } else if (!wymagajAdmina) {
            tekst = QStringLiteral("Brak tabeli \"%1\" w bazie danych.\r\nKontynuacja przez użytkownika: [")
                        .arg(NazwaTabeliUzytkownikow) +
                    login + QStringLiteral("] nie jest możliwa.");
            polaczenie.reset();
        } else {
            if (tryb == tpInteraktywny)
                PokazKomunikat(QStringLiteral("Brak tabeli \"%1\" w bazie danych.\rTabela zostanie utworzona.")
                                   .arg(NazwaTabeliUzytkownikow));
            if (UtworzTabeleUzytkownikow(polaczenie.get()) == 1) {
                sukces = true;
            } else {
                tekst = QStringLiteral("Brak tabeli %1. Błąd utworzenia tabeli").arg(NazwaTabeliUzytkownikow);
                polaczenie.reset();
            }
        }
        break;
    }

    // The messages collected during the attempts go to the trace and to *komunikat, then are
    // cleared, so the next call starts with an empty buffer.
    if (!sukces) {
        if (tekst.isEmpty())
            tekst = QStringLiteral("Błąd połączenia z bazą danych!");
        DopiszLinieZCzasem(tekst);
        ZapiszSlad(QStringLiteral("\r\n") + BuforKomunikatow);
        if (komunikat)
            *komunikat = KopiaPChar(BuforKomunikatow);
        CzyscKomunikaty();
        return nullptr;
    }

    TDanePolaczenia dane;
    dane.Polaczenie = std::move(polaczenie);
    dane.Nazwa = TekstPola(lacze.Nazwa);
    dane.Lacze = tekstLacza;
    dane.LaczeMaster = laczeMaster;
    dane.Serwer = serwer;
    dane.Baza = baza;
    dane.Login = login;
    dane.Haslo = haslo;
    platform::db::Connection *wynik = dane.Polaczenie.get();
    ListaPolaczen.push_back(std::move(dane));
    ++LiczbaPolaczen;
    return wynik;
}

TDanePolaczenia *ZnajdzDanePolaczenia(const platform::db::Connection *polaczenie)
{
    // This points into the vector: a later push_back or erase in ListaPolaczen may move the
    // record, so do not keep it across opening or closing connections.
    if (!polaczenie)
        return nullptr;
    for (TDanePolaczenia &dane : ListaPolaczen)
        if (dane.Polaczenie.get() == polaczenie)
            return &dane;
    return nullptr;
}

int ZamknijPolaczenie(platform::db::Connection *polaczenie, char **komunikat)
{
    if (komunikat)
        *komunikat = nullptr;
    OstatniBlad.clear();
    if (!polaczenie)
        return 0;
    auto it = ListaPolaczen.begin();
    while (it != ListaPolaczen.end() && it->Polaczenie.get() != polaczenie)
        ++it;
    if (it == ListaPolaczen.end()) {
        // Not one of ours, or closed already: touching it could free what the
        // caller or nobody owns.
        UstawOstatniBlad(QStringLiteral("Nieznane połączenie: uchwyt nie należy do połączeń otwartych "
                                        "przez bibliotekę (mogło zostać już zamknięte)."));
        OstatniKomunikat = OstatniBlad;
    } else {
        // The entry leaves the list before close, so a close that throws still leaves no stale
        // handle. The connection is destroyed when zamykane goes out of scope.
        std::unique_ptr<platform::db::Connection> zamykane = std::move(it->Polaczenie);
        ListaPolaczen.erase(it);
        --LiczbaPolaczen;
        try {
            zamykane->setKeepConnection(false);
            zamykane->close();
            return 0;
        } catch (const std::exception &) {
            OstatniKomunikat = QStringLiteral("Błąd podczas zamykania połączenia ADO");
        }
    }
    DopiszLinieZCzasem(OstatniKomunikat);
    // In quiet mode the message stays in the buffer and *komunikat stays null; otherwise the
    // buffer is handed over and cleared.
    if (!TrybCichy) {
        if (komunikat)
            *komunikat = KopiaPChar(BuforKomunikatow);
        CzyscKomunikaty();
    }
    // The result is 0 in every case; only the messages tell a failure from a success.
    return 0;
}

void ZwolnijTekst(char *tekst) { std::free(tekst); }

void ZamknijWszystkiePolaczenia()
{
    // Clearing the list destroys every owned connection, so every handle OtworzPolaczenie gave out
    // becomes invalid.
    ListaPolaczen.clear();
    LiczbaPolaczen = 0;
}
