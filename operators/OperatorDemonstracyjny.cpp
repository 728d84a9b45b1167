// Prepares an operator for the login through the operator library on a
// database of the property system: the operator's sealed users-table row and
// the operator with a link of this system in the stand-in user manager.
//
//   kxu_operator_demo KATALOG_MENEDZERA LOGIN SERWER BAZA < hasło
//
// The login role must exist with that password (the demo database creation
// makes it). The password is read from the standard input, never from the
// command line; the administrator's connection comes from PGHOST, PGPORT,
// PGUSER and PGPASSWORD.

#include "operators/Biblioteka.h"
#include "operators/MenedzerUzytkownikow.h"
#include "operators/OperacjeOperatorow.h"
#include "operators/Polaczenia.h"
#include "operators/StanOperatora.h"
#include "operators/v_templog.h"
#include "platform/db/Connection.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>

namespace {

int Blad(const QString &tekst)
{
    std::fprintf(stderr, "%s\n", (tekst + QLatin1Char('\n') + BuforKomunikatow).trimmed().toLocal8Bit().constData());
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplikacja(argc, argv);
    const QStringList argumenty = aplikacja.arguments();
    if (argumenty.size() != 5)
        return Blad(QStringLiteral("użycie: kxu_operator_demo KATALOG_MENEDZERA LOGIN SERWER BAZA < hasło"));
    const QString &katalog = argumenty[1], &login = argumenty[2], &serwer = argumenty[3], &baza = argumenty[4];
    const QString haslo = QTextStream(stdin).readLine();
    if (haslo.isEmpty())
        return Blad(QStringLiteral("Brak hasła na wejściu."));

    ZaladujBiblioteke(QCoreApplication::applicationFilePath());
    if (!ZainicjujBiblioteke())
        return Blad(QStringLiteral("Błąd inicjalizacji biblioteki operatorów."));
    TrybCichy = true;

    const platform::db::ConnectionParams admin = platform::db::ConnectionParams::fromEnvironment();
    auto polaczenie = NowyObiektPolaczenia();
    QString blad;
    if (!OtworzObiekt(*polaczenie, admin.port > 0 ? admin.host + QLatin1Char(':') + QString::number(admin.port) : admin.host,
                      admin.user, admin.password, baza, &blad))
        return Blad(blad);
    TWierszUzytkownika w;
    UstawPole(w.login, login);
    UstawPole(w.password, haslo);
    UstawPole(w.imie, QStringLiteral("Operator"));
    UstawPole(w.nazwisko, QStringLiteral("demonstracyjny"));
    w.isactive = 1;
    // The demo operator holds every right: a row without the administrator
    // flag would take its m_adm away when saved.
    w.isadmin = 1;
    w.zrodlo = 1;
    if (ZapiszOperatora(polaczenie.get(), w, false, 0) != 1)
        return Blad(QStringLiteral("Błąd zapisu operatora ") + login + QStringLiteral(" w bazie ") + baza);

    qputenv(ZmiennaMenedzera, katalog.toLocal8Bit());
    KatalogUserMgrIni = katalog;
    if (LadujMenedzerUzytkownikow() != 1 || !KXUMCreateOrUpdateUser)
        return Blad(QStringLiteral("Błąd ładowania menedżera użytkowników z katalogu ") + katalog);
    TUserRec r{};
    UstawPole(r.Login, login);
    UstawPole(r.Password, haslo);
    UstawPole(r.Imie, QStringLiteral("Operator"));
    UstawPole(r.Nazwisko, QStringLiteral("demonstracyjny"));
    r.IsActive = 1;
    TLinkRec lacze{};
    lacze.Rozmiar = KXU_ROZMIAR_LINKREC;
    UstawPole(lacze.Nazwa, QStringLiteral("Rolvana"));
    UstawPole(lacze.Lacze, ZbudujLacze(Dostawca, serwer, baza.toUpper()));
    lacze.TypAplikacji = KXU_APL_VELTA;
    lacze.Domyslne = 1;
    int32_t nieczytany = 0;
    char *komunikat = nullptr;
    const int32_t wynik = KXUMCreateOrUpdateUser(&r, 0, &nieczytany, &lacze, 1, &komunikat);
    if (komunikat)
        KXUMFree(komunikat);
    if (wynik != 0)
        return Blad(QStringLiteral("Błąd zapisu operatora w menedżerze użytkowników."));
    return 0;
}
