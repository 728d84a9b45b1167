#pragma once
// How KXVVelta.ini names directories and library paths, and the project
// directory it gives. Free of the program's globals, so that the version
// library's stand-in resolves the project directory exactly as the program
// does.

#include <QString>

// The directory of the path made absolute, with a trailing "/".
QString KatalogPliku(const QString &sciezka);

// A path written on Windows or here ("\" read as "/"), made absolute against
// the working directory and cleaned.
QString PelnaSciezka(const QString &sciezka);

// A directory from the configuration: empty gives the base; "/x" or "\x" and
// a Windows drive path ("C:\x") are absolute (this platform has no drives, so
// both live under the root); anything else, with or without a leading "*",
// lies under the base. Made absolute, with a trailing "/".
QString RozwinKatalog(const QString &katalogBazowy, const QString &wartosc);

// A library path from the configuration: empty or "*" gives the default name
// in the project directory; "*rest" lies under the project directory; "/x",
// "\x" and drive paths are absolute; anything else lies under the directory of
// the configuration file. Made absolute, no trailing "/".
QString RozwinSciezkeBiblioteki(const QString &katalogKonfiguracji,
                                const QString &katalogProjektu, const QString &nazwaDomyslna,
                                const QString &wartosc);

// The project directory of a configuration file: its Katalog_Projektu of
// [Konfiguracja_Velta] resolved against the file's directory.
QString KatalogProjektu(const QString &sciezkaIni);
