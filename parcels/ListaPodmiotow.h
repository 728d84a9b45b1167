#pragma once
// The holder list of a parcel or real estate as its owners see it: the
// parcel editor and the real-estate editor create it as an owned sub-form
// through the factory below (the holdings part of the program installs it),
// bind their own grid to its data source dsP, set its public fields and the
// parameters of its query QP, and call its fee routines.
//
// The owner, on every move to another parcel:
//     lista->RodzajObiektu = 1; lista->Obiekt = parcel; lista->TylkoOdczyt = ...;
//     lista->KodOsoby = ...;
//     lista->QP->setParam("ro", 1); ...("obiekt", parcel); ...("kz", change); ...("arch", 0);
//     lista->UstawZnizkeGeneralna(znizka_generalna); lista->Odswiez();
// and on a change of the parcel's value: WartoscDomyslna := the new value,
// then for each computed row QP->edit(), OplataRoczna(old value) and
// OplataRoczna(0), reading cKwotaVAT and cKwotaBonifikaty after each.

#include "platform/db/Decimal.h"
#include "platform/db/ObjectKinds.h"

#include <QDialog>
#include <QString>
#include <QVariant>
#include <functional>

namespace platform::db {
class Query;
class QueryModel;
} // namespace platform::db

class ListaPodmiotow : public QDialog {
public:
    using QDialog::QDialog;
    using Decimal = platform::db::Decimal;

    // The holder rows (current and, in history mode, superseded) and the
    // data source the owners bind their grids to. Parameters of QP: ro,
    // obiekt, nazwa, kz, arch (ro1 and obiekt1 follow the history mode).
    platform::db::Query *QP = nullptr;
    platform::db::QueryModel *dsP = nullptr;

    int Obiekt = 0;           // the parcel whose holders are listed
    int RodzajObiektu = platform::db::kRodzajDzialka; // the list reopens itself only for parcels
    bool TylkoOdczyt = false; // read-only mode, decided by the owner
    int KodOsoby = 0;         // the person located at the next opening, then cleared
    // The holder row located at the next opening, before the person (a
    // person may hold several rows of one parcel), then cleared.
    int KodPodmiotu = 0;
    // Value of the parcel or real estate for rows without one of their own.
    Decimal WartoscDomyslna;
    QVariant ZnizkaGeneralna; // general discount in per cent; null or empty: none
    Decimal StaraOplata; // stored fee of the current row
    Decimal VATProcent;  // VAT per cent of the current row
    QString FiltrNazwy;       // the holder-name filter's text
    bool FiltrAktywny = false;

    // Reopens QP with its parameters as set and locates KodPodmiotu, else
    // KodOsoby.
    virtual void Odswiez() = 0;
    virtual void UstawZnizkeGeneralna(const QVariant &znizka) = 0;
    // The annual net fee of the current row after the discount, the value
    // override used when above 0; writes the row's calculated fee fields
    // while QP is in edit or insert state.
    virtual Decimal OplataRoczna(const Decimal &wartosc) = 0;
    // The share summary of the status bar, with the municipality's and the
    // usufruct sums.
    virtual QString OpisUdzialow(Decimal &UG, Decimal &WU) = 0;
    virtual void PrzeliczUdzialy() = 0;
    // The last instalment year of a holder row (0: none; the server's year on
    // an error, which is shown).
    virtual int MaxRataZaRok(int kodp) = 0;
};

// The parcel editor's instance, through which the holder-name filter and the
// lease dialog reach the list; null while there is none.
extern ListaPodmiotow *fmED_podmiot;

using FabrykaListyPodmiotow = std::function<ListaPodmiotow *(QWidget *wlasciciel)>;
void ZarejestrujListePodmiotow(FabrykaListyPodmiotow fabryka);
// A new holder list owned by the owner; null when the program has none.
ListaPodmiotow *UtworzListePodmiotow(QWidget *wlasciciel);

// Shows the holders of one parcel in a list of their own, modal: what the
// parcel editor's holder grid shows, for trying the list on its own.
// Returns false when the program has no holder list.
bool PokazListePodmiotow(int kodDzialki, bool tylkoOdczyt, QWidget *wlasciciel);
