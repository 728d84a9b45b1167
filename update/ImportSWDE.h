#pragma once
// Loading one SWDE file into the land register (schema gmina): the outside
// importer stages the file under a fresh staging key, the server appends the
// staged objects in one transaction on the load's own connection, and the
// report file gets the importer's errors and a statistics block.

#include <QString>
#include <QStringList>

// Results of ImportSWDE.
enum WynikImportuSWDE {
    SWDE_OK = 0,
    SWDE_BLAD_DOPISANIA = -4,  // the append raised an error
    SWDE_BLAD_BUFORA = -5,     // the append returned an error code
    SWDE_BLEDY_DANYCH = -10,   // the importer found errors and they are not ignored
    SWDE_BLAD_IMPORTERA = -11, // the importer could not run or failed
    SWDE_PRZERWANY = -12,      // the clerk stopped the importer; nothing was appended
};

// A person kind of a loaded file's legal persons and group entities that the
// dictionary of person kinds lacks, with the number of its persons.
struct RodzajSpozaSlownika {
    int rodzaj = 0;
    int osob = 0;
};

// Loads NazwaZbioru. With UsunZawartosc the land register is emptied first,
// in the same transaction as the append, so that a failed load keeps it.
// Errors of the connection and of the other statements pass to the caller.
// SpozaSlownika, when given, gets the kinds of a loaded file that the
// dictionary lacks, as the report lists them.
int ImportSWDE(const QString &NazwaZbioru, const QString &PlikRaportu, bool UsunZawartosc,
               bool IgnorujBledy, QList<RodzajSpozaSlownika> *SpozaSlownika = nullptr);

// The closing message's line naming those kinds; empty for none.
QString TekstRodzajowSpozaSlownika(const QList<RodzajSpozaSlownika> &rodzaje);

// The importer program, in KatalogRoboczy.
QString ProgramImportuSWDE();

// One line of the statistics block: the label, the land register's count and
// the count staged under the file's key.
struct WierszStatystykiSWDE {
    QString etykieta;
    QString wRejestrze; // count statement over the land register
    QString wBuforze;   // count statement over the staging table, followed by kop
    QString warunek;    // what follows kop in the staging statement
};
const QList<WierszStatystykiSWDE> &StatystykaSWDE();
