#pragma once
// The holder list's fee calls, free of widgets: the dictionaries the list
// looks its codes up in, the annual fee of a holder row through the fee rule
// (fees/rules/OplataRoczna.h), the calculated fields of a row and what the
// share sums read of the rows.

#include "fees/holders/Udzialy.h"
#include "platform/db/Decimal.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace platform::db {
class Query;
} // namespace platform::db

namespace fees {

using platform::db::Decimal;
using platform::db::Query;

// The dictionaries of the holder list: kinds of holding (typ 6), person
// kinds (typ 12), fee rates (typ 21) and VAT rates (typ 22), open.
struct SlownikiPodmiotow {
    Query *kch = nullptr;
    Query *rodzajOsoby = nullptr;
    Query *stawki = nullptr;
    Query *vat = nullptr;

    // `odliczac` of a kind of holding (KchWlasnosc, KchWieczyste; 0 others).
    int OdliczacWladania(const QVariant &kch) const;
    QString KodSITRodzajuOsoby(const QVariant &rodzaj) const;
};

// What a row's fee takes from the parcel: its value for rows without one of
// their own and its general discount.
struct OtoczenieOplaty {
    Decimal wartoscDomyslna;
    QVariant znizkaGeneralna;
};

// A number of a field as the list reads it: empty or not a number is 0.
Decimal LiczbaPola(const QVariant &v);
// Money as the list shows it: two decimals with the decimal comma.
QString KwotaPola(const QVariant &v);

// The calculated fields of the list's rows.
extern const QStringList PolaObliczanePodmiotow;

// The annual net fee of the row of q after the discount, the value override
// used when above 0. With zapisz, when liczone or while q is edited, the
// row's discount amount (only with a discount), VAT and gross are written to
// its calculated fields.
Decimal OplataWiersza(Query &q, const SlownikiPodmiotow &s, const OtoczenieOplaty &o, const Decimal &wartosc,
                      bool zapisz, bool liczone);

// Fills the calculated fields of the row of q (its OnCalcFields). A lease
// rent is taken for rokSerwera, the server's year when 0.
void PolaObliczaneWiersza(Query &q, const SlownikiPodmiotow &s, const OtoczenieOplaty &o, int rokSerwera);

// What the share sums read of every row of qp, without moving its current
// row: no scroll handler runs.
QList<WierszUdzialu> WierszeUdzialow(Query &qp, const SlownikiPodmiotow &s);

// The holders in force among the rows of qp: history versions and closed
// rows are not persons.
int LiczbaBiezacychPodmiotow(Query &qp);

} // namespace fees
