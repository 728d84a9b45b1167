#pragma once
// Whether a field's value and the value a control stands for are the same key:
// NULL only matches NULL, and numbers of different widths or a number and its
// text match (the driver reads 2 as int, a control may hold it as qlonglong).

#include <QVariant>

namespace platform::ui {

inline bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a == b || a.toString() == b.toString();
}

} // namespace platform::ui
