/*
 * Binds a combo box to a key field of one query while its items come from the rows of another
 * query, each item holding a list key as its data. The FieldLink reads the key through keyValue
 * and shows the field through showKey. Only a user's choice reaches the link, through activated.
 * When the list query opens, closes or is reset, the items are rebuilt and the link refreshed, so
 * the box shows the data's key among the new rows.
 */
#include "platform/ui/DbLookupCombo.h"

#include "platform/db/FieldLink.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/SameValue.h"

namespace platform::ui {

using platform::db::FieldLink;
using platform::db::Query;

DbLookupCombo::DbLookupCombo(Query *data, const QString &keyField, Query *list,
                             const QString &listKey, const QString &listFields, QWidget *parent)
    : QComboBox(parent), list_(list), listKey_(listKey)
{
    // "procent; opis" gives the fields procent and opis. Empty parts, such as one after a trailing
    // ';', are dropped.
    for (const QString &f : listFields.split(u';', Qt::SkipEmptyParts))
        listFields_ << f.trimmed();
    fillItems();
    link_ = new FieldLink(data, keyField, this,
                          FieldLink::Access{[this] { return keyValue(); },
                                            [this](const QVariant &v) { showKey(v); }, {}});
    // Only a choice of the user writes the key; filling the items does not.
    connect(this, &QComboBox::activated, link_, &FieldLink::controlEdited);
    for (auto signal : {&Query::opened, &Query::closed, &Query::rowsReset})
        connect(list, signal, this, [this] {
            fillItems();
            // fillItems leaves nothing selected, so the link shows the data's current key again
            // among the new items.
            link_->refresh();
        });
}

void DbLookupCombo::fillItems()
{
    const QSignalBlocker quiet(this);
    clear();
    if (!list_ || !list_->isActive())
        return;
    const int key = list_->fieldIndex(listKey_);
    std::vector<int> shown;
    for (const QString &f : listFields_)
        shown.push_back(list_->fieldIndex(f));
    // Without the key column no item could carry a key, so the box stays empty. A missing shown
    // field only leaves its text out of each item.
    if (key < 0)
        return;
    for (int row = 0; row < list_->recordCount(); ++row) {
        QStringList parts;
        for (int column : shown)
            if (column >= 0)
                parts << platform::db::QueryModel::displayText(list_->valueAt(row, column));
        addItem(parts.join(QStringLiteral("  ")), list_->valueAt(row, key));
    }
    setCurrentIndex(-1);
}

QVariant DbLookupCombo::keyValue() const
{
    // Index -1 follows fillItems or a key the list does not hold, and yields a NULL key.
    return currentIndex() >= 0 ? currentData() : QVariant();
}

void DbLookupCombo::showKey(const QVariant &key)
{
    int found = -1;
    // The first item whose key matches wins. With signals blocked, showing the stored key is never
    // taken for a choice of the user.
    for (int i = 0; i < count() && found < 0; ++i)
        if (sameValue(itemData(i), key))
            found = i;
    const QSignalBlocker quiet(this);
    setCurrentIndex(found);
}

void DbLookupCombo::setDataReadOnly(bool readOnly) { link_->setReadOnly(readOnly); }

} // namespace platform::ui
