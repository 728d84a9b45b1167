#pragma once
// A suite of the parcel editor and what it opens, on the demo register with
// rows of the suite's own (its prepareDatabase): each test starts as the
// program does after the login, with no change open, the parcel filter not
// yet closed and the persons' and fees' modules registered.

#include "app/Globals.h"
#include "app/fmMenuG.h"
#include "fees/ModulOplat.h"
#include "parcels/ModulDzialek.h"
#include "parcels/editor/fmED_dzialka.h"
#include "parcels/filter/fmFILTR_dzialka.h"
#include "persons/ModulOsob.h"
#include "platform/db/Query.h"
#include "platform/ui/ModalResult.h"
#include "tests/app/AppDatabase.h"

#include <QAction>
#include <QApplication>
#include <QList>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace testsupport {

// The parcel search filter, once it shows, answered by the condition: the
// timer runs while the action that opens the filter waits for it.
inline void odpowiadajFiltrowi(QTimer &filtrCzeka, const QString &warunek)
{
    QObject::connect(&filtrCzeka, &QTimer::timeout, [warunek] {
        auto *filtr = qobject_cast<TfmFILTR_dzialka *>(QApplication::activeModalWidget());
        if (!filtr || !filtr->isVisible())
            return;
        filtr->Warunek = warunek;
        filtr->Sortowanie = QStringLiteral("d.ko, d.n1, d.kod");
        static_cast<QDialog *>(filtr)->done(platform::ui::mrOk);
    });
    filtrCzeka.start(5);
}

// The parcel editor as the clerk opens it: "Obiekty → Działki" of the main
// menu (with every right; the menu made after ZarejestrujModulDzialek), its
// search filter answered by the condition; one of the editors already open
// is not taken for it. Null when none opened.
inline TfmED_dzialka *edytorDzialekZMenu(TfmMenuG &menu, const QString &warunek,
                                         const QList<QPointer<TfmED_dzialka>> &otwarte = {})
{
    Uprawnienia = 0xFF;
    menu.FormActivate();
    QAction *akcja = menu.Akcja(QStringLiteral("Action24"));
    if (!akcja)
        return nullptr;
    QTimer filtrCzeka;
    odpowiadajFiltrowi(filtrCzeka, warunek);
    akcja->trigger();
    TfmED_dzialka *f = nullptr;
    for (int i = 0; i < 400 && !f; ++i) {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *e = qobject_cast<TfmED_dzialka *>(w); e && e->isVisible() && !otwarte.contains(e))
                f = e;
        if (!f)
            QTest::qWait(5);
    }
    for (int i = 0; f && i < 400 && !f->QD->isActive(); ++i)
        QTest::qWait(5);
    return f;
}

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
