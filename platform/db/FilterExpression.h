#pragma once
// The client-side filter of a dataset written as text: conditions
// "field op value" joined by "and" / "or" ("and" binds first), where op is
// = <> != < <= > >= and value is a quoted text ('12/3', with '' for a quote),
// a number or null ("grupa <> null": grupa has a value). Texts compare
// without regard to letter case.

#include <QString>
#include <QVariant>
#include <vector>

namespace platform::db {

struct FilterCondition {
    enum Op { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };
    QString field;
    Op op = Equal;
    QVariant value;      // QString for texts and numbers; null for null
    bool number = false; // the value was written as a number
};

struct FilterExpression {
    // Rows pass when all conditions of any one group hold.
    std::vector<std::vector<FilterCondition>> groups;

    // Throws DbError with a Polish message on a malformed expression.
    static FilterExpression parse(const QString &text);
};

} // namespace platform::db
