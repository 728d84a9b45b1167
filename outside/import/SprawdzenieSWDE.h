#pragma once
// The type and range checks of one object of the file and its staged row.

#include "outside/import/PlikSWDE.h"

#include <QString>
#include <QStringList>

namespace swde {

// Refuses the object for the reason given.
void Odrzuc(Obiekt &o, const QString &tekst, QStringList &bledy);

// Safe to use from several threads at once, each on objects of its own.
class Sprawdzacz {
public:
    Sprawdzacz(const Plik &plik, int kop);

    // Into w the object's row as staged: kop and id_ob, then its class's
    // columns. The first fault refuses the object and goes to bledy.
    void operator()(Obiekt &o, QStringList &w, QStringList &bledy) const;

private:
    const Plik &plik_;
    const QString kop_;
};

} // namespace swde
