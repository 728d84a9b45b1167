/*
 * A check box whose value is handled by a FieldLink it owns; the data read-only flag goes to that
 * link.
 */
#include "platform/ui/DbCheckBox.h"

#include "platform/db/FieldLink.h"

namespace platform::ui {

DbCheckBox::DbCheckBox(const QString &text, platform::db::Query *query, const QString &field,
                       QWidget *parent)
    : QCheckBox(text, parent), link_(new platform::db::FieldLink(query, field, this))
{
}

void DbCheckBox::setDataReadOnly(bool readOnly) { link_->setReadOnly(readOnly); }

} // namespace platform::ui
