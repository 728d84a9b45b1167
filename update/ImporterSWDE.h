#pragma once
// The outside SWDE importer run from the load: started in the working
// directory, handed the login and password on its standard input, and waited
// for in the program's event loop behind a progress window whose "Przerwij"
// stops it. A large file takes the importer minutes, and a server that keeps
// it waiting could take it for ever: the clerk sees how far it got and can
// always end it.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct WynikImportera {
    int kod = 0;         // the exit code; -1 when it could not run, crashed or was stopped
    QString komunikat;   // what it wrote to standard error, or why it did not run
    bool przerwany = false; // the clerk stopped it
};

class ImporterSWDE {
public:
    ImporterSWDE(const QString &program, const QStringList &argumenty, const QString &katalog);
    // Runs the importer to its end (or until the clerk stops it); wejscie
    // goes to its standard input.
    WynikImportera uruchom(const QByteArray &wejscie);

    // Caption of the progress window and text of its button.
    static QString tytul();
    static QString przycisk();

private:
    QString program_;
    QStringList argumenty_;
    QString katalog_;
};
