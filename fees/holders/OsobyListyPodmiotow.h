#pragma once
// The persons behind the holder list's rows, by their kind: the editor of a
// new holder of the kind chosen from the list's menu, the editor of a
// holder's data and the composition of a marriage or a group entity. Kinds
// are `kodSIT` of the person-kind dictionary: 0 natural person, 1 marriage,
// 32-35 group entities, others institutions.

class QWidget;

namespace fees {

// The items of the list's menu of person kinds for a new holder.
enum class RodzajNowejOsoby { Fizyczna, Malzenstwo, Instytucja, Grupowy };

// What the editor of a new person gave back: the person (below 1: none was
// saved or chosen) and, for an institution or a group entity, its kind.
struct NowaOsoba {
    int kod = 0;
    int rodzajOsoby = 0;
};

// Opens the editor of a new person of the kind chosen.
NowaOsoba EdytujNowaOsobe(RodzajNowejOsoby rodzaj, QWidget *wlasciciel);

// Opens the editor of the holder's person data.
void EdytujOsobe(int osoba, int kodSIT, QWidget *wlasciciel);

// Shows who makes up a marriage or a group entity; nothing for other kinds.
void PokazSklad(int osoba, int kodSIT, QWidget *wlasciciel);

} // namespace fees
