#pragma once
// The change form as the clerk opens it: "Zmiana" from the main menu (the
// parcels' module registered, so that "Obiekty → Działka" opens the parcel
// editor). The step runs in the shown form, and the form is closed after it
// however the step went: without "Koniec", as a lost change's form closes.

#include "app/Globals.h"
#include "app/fmMenuG.h"
#include "parcels/ModulDzialek.h"
#include "parcels/changes/fmED_ZMIANA.h"
#include "tests/support/WhenModal.h"

#include <QAction>
#include <QScopeGuard>

#include <functional>
#include <gtest/gtest.h>

namespace testsupport {

inline void wFormularzuZmianyZMenu(const std::function<void(TfmED_ZMIANA *)> &krok)
{
    ZarejestrujModulDzialek();
    TfmMenuG menu;
    menu.FormActivate();
    QAction *akcja = menu.Akcja(QStringLiteral("ActionZmiana"));
    ASSERT_TRUE(akcja && akcja->isEnabled());
    bool widziany = false;
    whenModal<TfmED_ZMIANA>([&](TfmED_ZMIANA *zmiana) {
        widziany = true;
        const auto zamknij = qScopeGuard([zmiana] {
            if (zmiana->isVisible()) {
                WybranyKod = 100;
                zmiana->close();
            }
        });
        krok(zmiana);
    });
    akcja->trigger();
    EXPECT_TRUE(widziany);
    WybranyKod = 0;
}

} // namespace testsupport
