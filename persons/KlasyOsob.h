#pragma once
// The classes of person kinds. Every holder carries a person kind, a row of
// the coded dictionary (typ 12) whose land-register code kodSIT classifies it:
// 0 natural person (F), 1 marriage (M), 32 to 35 group entity (G), any other
// code or none an institution or legal person (P).

#include <QChar>
#include <QVariant>

// Land-register codes of the person kinds the program looks up itself.
enum : int {
    KOD_SIT_OSOBA_FIZYCZNA = 0,
    KOD_SIT_MALZENSTWO = 1,
    KOD_SIT_PODMIOT_GRUPOWY = 32,
};

// The class letter of a land-register code; a null code is P.
QChar KlasaKoduSIT(const QVariant &kodSIT);
// The class letter of a person kind (its key), from the cached dictionary of
// dmRolvana; a key that is no person kind is P.
QChar KlasaRodzajuOsoby(int rodzaj);
// The key of the first person kind with this land-register code, from the
// cached dictionary; 0 when there is none.
int RodzajOsobyKoduSIT(int kodSIT);
