/*
 * Builds the read-only provisions and recommendations boxes that the plan contour lists place
 * under their grids. UkladTekstowPlanu locks both memos and wraps each one in a titled frame made
 * by RamkaZTytulem.
 */
#include "parcels/plan/TekstyPlanu.h"

#include "platform/ui/DbMemo.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

QGroupBox *RamkaZTytulem(QWidget *rodzic, const QString &tytul, QWidget *zawartosc)
{
    auto *ramka = new QGroupBox(tytul, rodzic);
    auto *uklad = new QVBoxLayout(ramka);
    uklad->setContentsMargins(4, 4, 4, 4);
    uklad->addWidget(zawartosc);
    return ramka;
}

QBoxLayout *UkladTekstowPlanu(QWidget *rodzic, platform::ui::DbMemo *ustalenia,
                              platform::ui::DbMemo *zalecenia)
{
    // The layout gets no parent; the caller adds it to its own layout, and the frames are parented
    // to rodzic.
    auto *uklad = new QHBoxLayout;
    for (platform::ui::DbMemo *memo : {ustalenia, zalecenia}) {
        memo->setDataReadOnly(true);
        memo->setReadOnly(true);
    }
    uklad->addWidget(RamkaZTytulem(rodzic, QStringLiteral("Ustalenia :"), ustalenia));
    uklad->addWidget(RamkaZTytulem(rodzic, QStringLiteral("Zalecenia :"), zalecenia));
    return uklad;
}
