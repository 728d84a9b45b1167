#pragma once
// The statement of the person multi-select, widget-free so that the form,
// its tests and the benchmark run the very same text.

#include <QString>

// The kinds offered by the multi-select, in the order of its choices.
enum class RodzajWyboru { OsobaFizyczna = 0, Malzenstwo = 1, OsobaPrawna = 2 };

// The design statement: the current holders (M_PODMIOT.kz null) with their
// description from V_OPIS_OSOBY and the description of their kind, leaving
// out every person already in an entry of the unique-name dictionary, whose
// description holds the parameter :opis anywhere, letter case ignored.
QString ZapytanieWyboruOsob();
// The line that narrows the design statement to a kind ("kodSIT" 0, 1, or
// neither).
QString WarunekRodzajuOsob(RodzajWyboru rodzaj);
// The whole statement for a kind, ordered by description: the design
// statement, the kind's line and the order.
QString ZapytanieWyboruOsob(const QString &zapytanieBazowe, RodzajWyboru rodzaj);
