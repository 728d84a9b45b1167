#pragma once
// The fee statement grouped by person: each holder with its address, the
// rows of its parcels under a heading, "RAZEM:" per holder and "SUMA:".

#include "fees/statements/RaportOplat.h"

class TrepOplatyOsoba : public TRaportOplat {
public:
    explicit TrepOplatyOsoba(platform::db::Connection *connection);
};
