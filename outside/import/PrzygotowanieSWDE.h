#pragma once
// The objects read checked for type and range and laid out as the rows of
// the staging tables.

#include "outside/import/PlikSWDE.h"

#include <QStringList>
#include <vector>

namespace swde {

// The staging tables of the file under kop. Refused objects go to bledyTypu
// (not staged), references to objects the file lacks to bledyOdwolan.
std::vector<Tabela> PrzygotujTabele(Plik &plik, QStringList &bledyTypu, QStringList &bledyOdwolan, int kop);

} // namespace swde
