#pragma once
// The SWDE file read whole, its lines checked and split into objects,
// attributes and references.

#include "outside/import/PlikSWDE.h"
#include "outside/import/PostepImportu.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace swde {

class Czytnik {
public:
    Plik plik;
    QStringList bledyTypu;
    QStringList bledyOdwolan;

    // Throws Przerwanie for a file that cannot be read or is not SWDE.
    void czytaj(const QString &sciezka, Postep &postep);

private:
    // A field kept, null when the file leaves it empty: pointing into the
    // file's text (the reader outlives every use of its objects), or copied
    // when unquoting made it a string of its own.
    QString zPliku(QStringView pole, bool przytnij) const;
    static void wymagaj(const std::vector<QStringView> &pola, int ile, int nr);

    QString tekst_;
};

} // namespace swde
