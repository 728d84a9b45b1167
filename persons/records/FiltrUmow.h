#pragma once
// The condition of the contract picker over M_UMOWA u: kind, signature, way
// of use and description as patterns, and two date ranges.
//
// What the clerk typed never becomes SQL text: the condition names
// parameters and carries their values. The texts are patterns as typed ("%"
// and "_" are wildcards, letter case ignored, as patindex reads them). Dates
// are dates, and an upper date takes in the whole of its day, to its last
// fraction of a second.

#include <QString>
#include <QVariantMap>

struct KryteriaFiltruUmow {
    QString rodzaj;    // a pattern of the kind's description (M_SLOWNIK typ 26)
    QString sygnatura; // a pattern of the signature
    QString sposob;    // a pattern of the way of use's description (typ 27)
    QString opis;      // a pattern of the description
    // The texts of the date edits (mask "9999-99-99"); nothing typed: no bound.
    QString dataOd, dataDo;
    QString koniecOd, koniecDo;
};

struct WynikFiltruUmow {
    // " where ..." naming the parameters; empty when no criterion was given
    // or a date is wrong.
    QString tekst;
    QVariantMap parametry;
    // The message of the first date that is no date ("Zła data umowy OD"...);
    // the search stops.
    QString blad;
};

WynikFiltruUmow WarunekFiltruUmow(const KryteriaFiltruUmow &kryteria);
