#pragma once
// Opens the review of the open run as the clerk does, from the main menu's
// "Raporty", runs the step in it and closes it.

#include "app/fmMenuG.h"
#include "tests/support/WhenModal.h"
#include "update/fmImport.h"

#include <functional>
#include <gtest/gtest.h>

inline void PrzegladZMenu(const std::function<void(TfmImport *)> &krok)
{
    bool byl = false;
    testsupport::whenModal<TfmImport>([&](TfmImport *f) {
        byl = true;
        krok(f);
        f->reject();
    });
    OtwieraczAkcjiMenu(QStringLiteral("aktRaporty"))();
    EXPECT_TRUE(byl);
}
