#pragma once
// The staging tables written to the server by COPY, in one transaction.

#include "outside/import/PlikSWDE.h"
#include "outside/import/PostepImportu.h"

#include <QString>
#include <libpq-fe.h>
#include <vector>

namespace swde {

QString BladPolaczenia(PGconn *c);

// Throws Przerwanie when the server refuses a table; nothing is staged then.
void Zapisz(PGconn *c, const std::vector<Tabela> &tabele, Postep &postep);

} // namespace swde
