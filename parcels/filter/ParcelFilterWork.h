#pragma once
// The work rows a parcel-filter condition reads: the persons found by the
// person searches and the parcels the State Treasury owns, kept in T_WYBOR
// under the filter's own selection key.

#include "parcels/filter/ParcelFilter.h"

namespace platform::db {
class Connection;
}

namespace parcels {

// Replaces the rows of the key kop with those the result needs, in one
// transaction: a failure leaves the previous rows.
void prepareFilterWorkRows(platform::db::Connection *connection, const ParcelFilterResult &result,
                           int kop);
// The parcel editor's list statement without a condition (its design text).
QString parcelListHead();
// The parcel list of the parcel editor over a condition and an order
// returned by the filter; an empty condition lists every parcel.
QString parcelListStatement(const QString &warunek, const QString &sortowanie);

// Deletes the rows of the key kop.
void dropFilterWorkRows(platform::db::Connection *connection, int kop);

} // namespace parcels
