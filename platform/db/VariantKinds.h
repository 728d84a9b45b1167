#pragma once
// What kind of value a QVariant from the driver holds; shared by the field
// accessors and the grid model.

#include <QString>
#include <QVariant>

namespace platform::db {

inline bool isNumber(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A decimal written as text ("1234,56", "-0.50", "1 234,56"): an amount or an
// area a form computed and set as text. A whole number is not taken for one:
// texts of digits alone are as often codes ("0001").
inline bool isDecimalText(const QVariant &v)
{
    if (v.metaType().id() != QMetaType::QString)
        return false;
    const QString text = v.toString();
    qsizetype i = text.startsWith(u'-') ? 1 : 0;
    bool digits = false, separator = false, fraction = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isDigit())
            (separator ? fraction : digits) = true;
        else if ((c == u',' || c == u'.') && digits && !separator)
            separator = true;
        else if (!(c.isSpace() && digits && !separator))
            return false;
    }
    return fraction;
}

} // namespace platform::db
