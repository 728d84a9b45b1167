#pragma once
// A suite of the update windows on a database of its own, with DMsp: each
// test starts with the update module registered and every right given.

#include "app/Globals.h"
#include "tests/app/AppDatabase.h"
#include "update/ModulAktualizacji.h"

namespace testsupport {

template <class Suite>
class UpdateSuite : public AppDatabaseSuite<Suite> {
public:
    static bool usesDMsp() { return true; }

protected:
    void startTest() override
    {
        ZarejestrujModulAktualizacji();
        Uprawnienia = PRAWA_WSZYSTKIE;
    }
};

} // namespace testsupport
