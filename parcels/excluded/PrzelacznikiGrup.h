#pragma once
// The switches of registration sub-groups, free of widgets: which sub-groups
// the configurator lists, which are switched off, and writing new switches.

#include <QList>
#include <QString>
#include <utility>
#include <vector>

namespace platform::db {
class Connection;
}

struct OpisGrupyRej {
    int kod = 0;
    QString symbol;
    QString opis;
};

// The sub-groups that current or past holder rows carry and the dictionary
// describes (codes 0 to 153), in code order; a switched-off code that the
// dictionary lacks (or outside 0 to 153) is listed too, as "(brak w
// słowniku)", so that it can be switched on again.
std::vector<OpisGrupyRej> CzytajGrupyRej(platform::db::Connection *polaczenie);

// The codes of the switched-off sub-groups (some current holder row has
// grupa_wybor = 0).
QList<int> CzytajWylaczoneGrupy(platform::db::Connection *polaczenie);

// Gives every current holder row of each sub-group the new switch (true = on)
// in one transaction, writing only rows whose switch changes. Returns the
// number of rows written; throws DbError with nothing written.
int ZapiszPrzelaczniki(platform::db::Connection *polaczenie, const std::vector<std::pair<int, bool>> &wybor);
