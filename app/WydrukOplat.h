#pragma once
// The fee statement as the parcel editor, the person browser and the fee
// printout selection reach it: the fees subsystem installs it, so that
// callers below it need not link it.
//
// A caller puts its parcels (co 9) and kinds of holding (co 10) into T_WYBOR
// under its own key and hands the key over; the statement generates the fee
// list of that set (unless the caller has, see wykazGotowy), shows the options
// window while the list has rows, and deletes the fee rows again on every way
// out. The caller deletes its
// T_WYBOR rows.

#include "app/GlobalProcedures.h"

#include <QList>
#include <functional>

class QWidget;

struct ZlecenieWydrukuOplat {
    int kop = 0;          // the caller's selection key
    int kodOsoby = 0;     // one person (with its marriages and groups); 0: every holder
    // The fee kinds offered, each with its kind as object: 0 lease rent, 1 all
    // holdings, 2 and above one kind of holding (WypelnijRodzajePraw fills
    // them); the second item is chosen.
    QList<PozycjaListy> rodzaje;
    bool ukryjRodzaje = false; // the list is not shown: the second item is printed
    // The caller has generated the fee list of kop already (T_WIECZYSCI_generuj):
    // it is counted, not computed a second time.
    bool wykazGotowy = false;
    QWidget *wlasciciel = nullptr;
    // Called when the fees are ready and the options window is about to
    // open: the caller's "please wait" ends there.
    std::function<void()> przedOpcjami;
};

// Returns the number of fee rows the set gave; 0: nothing was shown, and the
// caller says so in its own words.
using PokazWydrukuOplat = std::function<int(const ZlecenieWydrukuOplat &)>;

void UstawWydrukOplat(PokazWydrukuOplat pokaz);
// Empty until the fees subsystem is registered.
const PokazWydrukuOplat &WydrukOplat();
