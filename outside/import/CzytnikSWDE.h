#pragma once
// The SWDE file read whole, its lines checked and split into objects,
// attributes and references.

#include "outside/import/PlikSWDE.h"
#include "outside/import/PostepImportu.h"

#include <QString>
#include <QStringList>

namespace swde {

class Czytnik {
public:
    Plik plik;
    QStringList bledyTypu;
    QStringList bledyOdwolan;

    // Throws Przerwanie for a file that cannot be read or is not SWDE.
    void czytaj(const QString &sciezka, Postep &postep);

private:
    // The file's text, which the objects' identifiers and values point into.
    QString tekst_;
};

} // namespace swde
