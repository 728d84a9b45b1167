#pragma once
// The condition of the document filter over M_DOKUMENT d: kind, signature,
// source and description as patterns, and three date ranges.
//
// What the clerk typed never becomes SQL text: the condition names
// parameters and carries their values. The texts are the clerk's patterns as
// typed ("%" and "_" are wildcards; without "%" a text matches only a whole
// value), letter case ignored. Dates are dates, and an upper date takes in
// the whole of its day.

#include "persons/documents/SzukanieDokumentu.h"

#include <QString>

struct KryteriaFiltruDokumentow {
    QString rodzaj;    // a pattern of the kind's description (M_SLOWNIK typ 15)
    QString sygnatura; // a pattern of the signature
    QString zrodlo;    // a pattern of the source's description (typ 11)
    QString opis;      // a pattern of the description
    // The texts of the date edits (mask "9999-99-99"); nothing typed: no bound.
    QString dataDokOd, dataDokDo;
    QString dataUprawOd, dataUprawDo;
    QString dataWplywuOd, dataWplywuDo;
};

struct WynikFiltruDokumentow {
    // " where ..." with its parameters; an empty text when no criterion was
    // given or a date is wrong.
    WarunekDokumentow warunek;
    // The message of the first date that is no date ("Zła data dokumentu OD"...).
    QString blad;
};

WynikFiltruDokumentow WarunekFiltruDokumentow(const KryteriaFiltruDokumentow &kryteria);
