#pragma once
// A suite of the parcel editor and what it opens, on the demo register with
// rows of the suite's own (its prepareDatabase): each test starts as the
// program does after the login, with no change open, the parcel filter not
// yet closed and the persons' and fees' modules registered.

#include "app/Globals.h"
#include "fees/ModulOplat.h"
#include "parcels/filter/fmFILTR_dzialka.h"
#include "persons/ModulOsob.h"
#include "tests/app/AppDatabase.h"

namespace testsupport {

template <class Suite>
class ParcelEditorSuite : public DemoRegisterSuite<Suite> {
protected:
    void startTest() override
    {
        FiltrDzialekZamkniety = false;
        ZarejestrujModulOsob();
        ZarejestrujModulOplat();
    }
};

} // namespace testsupport
