#pragma once
// The fee statement grouped by parcel: a column header on every page, each
// parcel with its address, its holders' rows under a heading, "RAZEM:" per
// parcel and "SUMA:".

#include "fees/statements/RaportOplat.h"

class TrepOplatyDzialka : public TRaportOplat {
public:
    explicit TrepOplatyDzialka(platform::db::Connection *connection);
};
