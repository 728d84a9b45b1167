// Stand-in of the SWDE importer. It reads section [Import_SWDE] of
// KXVVelta.ini in its working directory (Serwer, Baza_Danych, Nazwa_zbioru,
// kop), the login and the password from standard input (two lines: never from
// the command line, where every process could read them), reads the SWDE file
// and writes its objects into the staging tables gmina._xxx under kop, all in
// one transaction.
//
// The subset of SWDE it reads, a text file in Windows-1250, one record a line,
// fields separated by ",", a text in double quotes with "" for a quote:
//   NS,<key>,<value>          header lines (kept, not used)
//   RO,<class>,<id>           an object; the lines below belong to it
//   D,<name>,<value>          an attribute; numbers are written with "."
//   R,<name>,<id>             a reference to another object of the file
//   X,KONIEC                  the end of the file
// Classes and what is read of them (other attributes are skipped, as a real
// file carries many more):
//   G5JEW  TERYT, NAZWA                       unit
//   G5OBR  NUMER, NAZWA, R JEW                precinct
//   G5JDR  NUMER, TYP 1-3                     registration unit
//   G5DZE  NUMER "12" or "12/3", ARKUSZ, POW in ha, R OBR, R JDR   parcel
//   G5BUD  R DZE                              building
//   G5LKL  R BUD                              premises
//   G5OSF  NAZWISKO, IMIE1, IMIE2, IMIEO, IMIEM, PESEL, MIASTO, ULICA, NRD,
//          NRM, KODP                          natural person
//   G5INS  NAZWA, RODZAJ, REGON, NIP, MIASTO, ULICA, NRD, NRM, KODP   institution
//   G5OSZ  NAZWA, RODZAJ 32-35, R SKLAD per member   group entity
//   G5MLZ  R OSF twice                        marriage
//   G5UDZ  R JDR, R PODMIOT, KCH, UL, UM, GRUPA   holding of a registration unit
//
// What it leaves in its working directory: bcperr.txt with the objects it
// refused for a wrong type or range (not staged), err.txt with references
// to objects the file lacks (staged, for the load to judge); each only when
// there is something to say. On standard output, for the program that waits
// for it, lines "POSTEP <percent> <stage>" as the work moves. Exit code 0
// when it read and staged the file, 1 when it could not (settings, file,
// format, connection): then nothing is staged and the reason is on standard
// error.

#include "outside/import/CzytnikSWDE.h"
#include "outside/import/PolaczenieSWDE.h"
#include "outside/import/PrzygotowanieSWDE.h"
#include "outside/import/ZapisSWDE.h"
#include "platform/os/IniFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

using namespace swde;

// Writes the error file when there is something to say.
void PlikBledow(const QString &nazwa, const QStringList &linie)
{
    if (linie.isEmpty())
        return;
    QSaveFile f(QDir::current().filePath(nazwa));
    if (!f.open(QIODevice::WriteOnly))
        throw Przerwanie{QStringLiteral("Nie można zapisać pliku %1: %2").arg(nazwa, f.errorString())};
    f.write((linie.join(u'\n') + u'\n').toUtf8());
    if (!f.commit())
        throw Przerwanie{QStringLiteral("Nie można zapisać pliku %1: %2").arg(nazwa, f.errorString())};
}

// The settings file: the one named by INI=, else KXVVelta.ini, found in the
// working directory without regard to letter case (the caller writes
// KXVVELTA.INI on the command line).
QString PlikUstawien(int argc, char **argv)
{
    QString nazwa = QStringLiteral("KXVVelta.ini");
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a.startsWith(QLatin1String("INI="), Qt::CaseInsensitive))
            nazwa = a.mid(4);
    }
    const QDir dir = QDir::current();
    for (const QString &f : dir.entryList(QDir::Files))
        if (f.compare(nazwa, Qt::CaseInsensitive) == 0)
            return dir.filePath(f);
    throw Przerwanie{QStringLiteral("Brak pliku ustawień %1 w katalogu %2.").arg(nazwa, dir.path())};
}

int Import(int argc, char **argv)
{
    QFile::remove(QDir::current().filePath(QStringLiteral("bcperr.txt")));
    QFile::remove(QDir::current().filePath(QStringLiteral("err.txt")));

    const platform::os::IniFile ini(PlikUstawien(argc, argv));
    const QString sekcja = QStringLiteral("Import_SWDE");
    const QString serwer = ini.readString(sekcja, QStringLiteral("Serwer"));
    const QString baza = ini.readString(sekcja, QStringLiteral("Baza_Danych")).trimmed();
    const QString zbior = ini.readString(sekcja, QStringLiteral("Nazwa_zbioru")).trimmed();
    bool kopOk = false;
    const int kop = ini.readString(sekcja, QStringLiteral("kop")).trimmed().toInt(&kopOk);
    if (baza.isEmpty() || zbior.isEmpty() || !kopOk || kop <= 0)
        throw Przerwanie{QStringLiteral("Sekcja [Import_SWDE] pliku %1 nie podaje bazy danych, pliku "
                                        "SWDE lub klucza kop.")
                             .arg(ini.fileName())};

    std::string login;
    std::string haslo;
    std::getline(std::cin, login);
    std::getline(std::cin, haslo);
    if (!login.empty() && login.back() == '\r')
        login.pop_back();
    if (!haslo.empty() && haslo.back() == '\r')
        haslo.pop_back();
    if (login.empty())
        throw Przerwanie{QStringLiteral("Brak loginu na wejściu programu importu.")};

    Polaczenie polaczenie(serwer, baza, login, haslo);
    std::fill(haslo.begin(), haslo.end(), '\0');
    Postep postep;
    postep.etap(0, 40, "Czytanie pliku SWDE");
    Czytnik czytnik;
    czytnik.czytaj(QDir::current().absoluteFilePath(QString(zbior).replace(u'\\', u'/')), postep);
    postep.etap(40, 50, "Sprawdzanie obiektów");
    const std::vector<Tabela> tabele = PrzygotujTabele(czytnik.plik, czytnik.bledyTypu, czytnik.bledyOdwolan, kop);

    // The error files first: a run that cannot write them stages nothing.
    PlikBledow(QStringLiteral("bcperr.txt"), czytnik.bledyTypu);
    PlikBledow(QStringLiteral("err.txt"), czytnik.bledyOdwolan);

    PGconn *c = polaczenie.gotowe();
    postep.etap(50, 99, "Zapis do bazy danych");
    Zapisz(c, tabele, postep);
    polaczenie.zamknij();
    postep.etap(100, 100, "Plik zapisany w bazie danych");
    // The lists of a large file go with the process: freeing them one by one
    // kept the waiting program waiting for nothing.
    std::fflush(nullptr);
    std::_Exit(0);
}

} // namespace

int main(int argc, char **argv)
{
    try {
        return Import(argc, argv);
    } catch (const swde::Przerwanie &p) {
        std::fprintf(stderr, "%s\n", p.komunikat.toUtf8().constData());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "Błąd programu importu SWDE: %s\n", e.what());
    }
    return 1;
}
