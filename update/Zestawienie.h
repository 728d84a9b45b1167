#pragma once
// What the statement window and its printout compute without widgets: the
// result columns of each statement kind, the heading and scope texts, and the
// exact sums of the result rows.

#include "app/TextFormatting.h"
#include "platform/db/Decimal.h"

#include <QString>
#include <QStringList>
#include <array>

namespace platform::db {
class Query;
}

// Statement kinds (RG1) and scopes (RG3).
enum RodzajZestawienia { zsObreby = 0, zsRodzajeOsob = 1, zsWladanie = 2, zsUzytkowanie = 3, zsPozyskanie = 4 };
enum ZakresZestawienia { zkCalaBaza = 0, zkJednostka = 1, zkObreby = 2 };

// The seven result columns (opis1..opis3, pow, wart, dpow, dwart): titles
// and grid widths; width 0 hides a column.
struct KolumnyZestawienia {
    std::array<QString, 7> tytuly;
    std::array<int, 7> szerokosci;
};
KolumnyZestawienia KolumnyWyniku(int rodzaj, bool roznicowy);

// The scope text of the heading: " .Zakres: Cała baza ", " .Zakres: " + unit,
// or the unit with the chosen precinct numbers.
QString TekstZakresu(int zakres, const QString &jednostka, const QStringList &numeryObrebow);
// The title text: the snapshot part of a difference statement, then the scope.
QString TekstTytulu(bool roznicowy, const QString &dataStanu, const QString &opisStanu, const QString &zakres);
// The heading of the printout: the kind's words and the title text.
QString NaglowekZestawienia(int rodzaj, const QString &tytul);

// Exact totals of a result: areas to 4 places, values to 2. Kind 3 leaves out
// the subtotal rows (those whose opis2 is empty).
struct SumyZestawienia {
    platform::db::Decimal pow, wart, dpow, dwart;
    QString tekstPow() const { return TekstLiczby(pow, 4); }
    QString tekstWart() const { return TekstLiczby(wart, 2); }
    QString tekstDpow() const { return TekstLiczby(dpow, 4); }
    QString tekstDwart() const { return TekstLiczby(dwart, 2); }
    // The status bar's line.
    QString tekstStatusu() const;
};
SumyZestawienia SumujZestawienie(const platform::db::Query &wynik, int rodzaj);
