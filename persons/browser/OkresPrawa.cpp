/*
 * Builds the "Okres prawa" group: four date boxes with the optional-date mask in a two-row grid,
 * start from/to on the first row and end from/to on the second. The struct only holds pointers to
 * widgets owned by the group. teksty and pole read the boxes in the same order, index 0 to 3.
 */
#include "persons/browser/OkresPrawa.h"

#include "platform/ui/ColumnFit.h"
#include "platform/ui/EditMask.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace persons {

std::array<QString, 4> OkresPrawa::teksty() const
{
    return {poczatekOd->text(), poczatekDo->text(), koniecOd->text(), koniecDo->text()};
}

QLineEdit *OkresPrawa::pole(int ktora) const
{
    const std::array<QLineEdit *, 4> pola{poczatekOd, poczatekDo, koniecOd, koniecDo};
    // ktora must be 0 to 3; std::array's operator[] does no bounds check.
    return pola[size_t(ktora)];
}

OkresPrawa UtworzOkresPrawa(QWidget *rodzic)
{
    OkresPrawa o;
    o.grupa = new QGroupBox(QStringLiteral("Okres prawa"), rodzic);
    const QString maska = platform::ui::EditMask(QLatin1String(platform::ui::EditMask::OptionalDate)).qtMask();
    // Each box is a child of the group, which owns and deletes it, and its width is fitted to the
    // mask.
    auto data = [&] {
        auto *e = new QLineEdit(o.grupa);
        e->setInputMask(maska);
        platform::ui::widenToMask(e);
        return e;
    };
    o.poczatekOd = data();
    o.poczatekDo = data();
    o.koniecOd = data();
    o.koniecDo = data();
    auto *uklad = new QGridLayout(o.grupa);
    uklad->addWidget(new QLabel(QStringLiteral("Początek od :"), o.grupa), 0, 0);
    uklad->addWidget(o.poczatekOd, 0, 1);
    uklad->addWidget(new QLabel(QStringLiteral("do :"), o.grupa), 0, 2);
    uklad->addWidget(o.poczatekDo, 0, 3);
    uklad->addWidget(new QLabel(QStringLiteral("Koniec od :"), o.grupa), 1, 0);
    uklad->addWidget(o.koniecOd, 1, 1);
    uklad->addWidget(new QLabel(QStringLiteral("do :"), o.grupa), 1, 2);
    uklad->addWidget(o.koniecDo, 1, 3);
    return o;
}

} // namespace persons
