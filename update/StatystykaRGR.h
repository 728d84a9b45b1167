#pragma once
// What the land-use statistics window computes from its result without
// widgets: the exact totals, the subtotal of each cadastral unit in the order
// the units first appear, and the texts of the unit list and the status bar.

#include "platform/db/Decimal.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace platform::db {
class Query;
}

struct SumaJednostki {
    QString nazwa;
    platform::db::Decimal pow, wartosc;
};

struct SumyRGR {
    platform::db::Decimal pow, wartosc;
    std::vector<SumaJednostki> jednostki;
    // One line per unit: the name padded to 25 characters, "  |  ", area
    // (4 places), "  |  ", value (2 places).
    QStringList linie() const;
    // " POW.ŁĄCZNA:" area "   WARTOŚĆ ŁĄCZNA:" value.
    QString tekstStatusu() const;
};

// The totals of a T_RGR_przygotuj result (nazwa, pow, wartosc).
SumyRGR SumujRGR(const platform::db::Query &wynik);

// The stock owner of the "zasób" choice: 0 (none), 4, 3 or 36.
int RodzajSITZasobu(const QString &tekst);
