#pragma once
// Opens the review of the open run as the clerk does, from the main menu's
// "Raporty", runs the step in it and closes it; marks in a review everything
// a clerk can mark.

#include "app/fmMenuG.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "tests/support/WhenModal.h"
#include "update/fmImport.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTest>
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

// Every list's "Zaznacz wszystkie"; the holder lists parcel by parcel, the
// parcel reached with the arrow keys in its grid.
inline void ZaznaczWszystko(TfmImport *f)
{
    auto wszystkie = [](TfmImport::Lista &l) {
        if (l.q->isActive() && !l.q->isEmpty())
            l.btWszystkie->click();
    };
    auto dzialkaPoDzialce = [](platform::ui::DBGrid *siatka, const std::function<void()> &krok) {
        const int n = siatka->model()->rowCount();
        QTest::keyClick(siatka, Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < n; ++i) {
            if (i > 0)
                QTest::keyClick(siatka, Qt::Key_Down);
            krok();
        }
    };
    f->pageImport->setCurrentWidget(f->tsOsoby);
    f->PageOsoby->setCurrentIndex(0);
    wszystkie(f->QFZ);
    f->PageOsoby->setCurrentIndex(1);
    wszystkie(f->QPZ);
    f->pageImport->setCurrentWidget(f->tsDzialki);
    wszystkie(f->QDU);
    f->pageImport->setCurrentWidget(f->tsPodmioty);
    f->PagePodmioty->setCurrentIndex(0);
    dzialkaPoDzialce(f->gridQDNP, [&] { wszystkie(f->QPN); });
    f->PagePodmioty->setCurrentIndex(1);
    dzialkaPoDzialce(f->gridQDPZ, [&] {
        wszystkie(f->QPZ1);
        wszystkie(f->QPZ2);
    });
    f->PagePodmioty->setCurrentIndex(2);
    dzialkaPoDzialce(f->gridQDUP, [&] { wszystkie(f->QPU); });
}
