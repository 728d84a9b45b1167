/*
 * Binds a group of radio buttons to one field. Each button's id in the QButtonGroup is its index
 * into values_, which holds the value it stands for. The FieldLink reads the checked value through
 * value() and shows the field through showValue, and a click reaches it through idClicked. addItem
 * refreshes the link, so a button added after the field was shown gets checked when its value
 * matches.
 */
#include "platform/ui/DbRadioGroup.h"

#include "platform/db/FieldLink.h"
#include "platform/ui/SameValue.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace platform::ui {

using platform::db::FieldLink;

DbRadioGroup::DbRadioGroup(const QString &title, platform::db::Query *query, const QString &field,
                           QWidget *parent)
    : QGroupBox(title, parent), group_(new QButtonGroup(this))
{
    new QVBoxLayout(this);
    link_ = new FieldLink(query, field, this,
                          FieldLink::Access{[this] { return value(); },
                                            [this](const QVariant &v) { showValue(v); }, {}});
    connect(group_, &QButtonGroup::idClicked, link_, &FieldLink::controlEdited);
}

QRadioButton *DbRadioGroup::addItem(const QString &caption, const QVariant &value)
{
    auto *radio = new QRadioButton(caption, this);
    // The id equals the new button's index in values_, which is what itemIndex and value rely on.
    group_->addButton(radio, int(values_.size()));
    values_.push_back(value);
    layout()->addWidget(radio);
    link_->refresh();
    return radio;
}

QRadioButton *DbRadioGroup::button(int index) const
{
    return qobject_cast<QRadioButton *>(group_->button(index));
}

int DbRadioGroup::itemIndex() const { return group_->checkedId(); }

QVariant DbRadioGroup::value() const
{
    const int index = itemIndex();
    return index >= 0 ? values_[index] : QVariant();
}

void DbRadioGroup::setDataReadOnly(bool readOnly) { link_->setReadOnly(readOnly); }

void DbRadioGroup::showValue(const QVariant &value)
{
    int found = -1;
    // The loop does not stop at a match, so with duplicate values the last matching button is
    // checked.
    for (size_t i = 0; i < values_.size(); ++i)
        if (sameValue(values_[i], value))
            found = int(i);
    if (found >= 0) {
        button(found)->setChecked(true);
        return;
    }
    // An exclusive group cannot uncheck its last button.
    group_->setExclusive(false);
    for (QAbstractButton *b : group_->buttons())
        b->setChecked(false);
    group_->setExclusive(true);
}

} // namespace platform::ui
