/*
 * Stores field labels as dynamic Qt properties on the query itself, keyed by the lowercased field
 * name, so lookups ignore case and the labels live as long as the query. requiredColumn pulls a
 * column name out of a server message.
 */
#include "platform/db/FieldLabels.h"

#include "platform/db/Query.h"

#include <QRegularExpression>

namespace platform::db {

namespace {

QByteArray propertyName(const QString &field) { return "rvFieldLabel_" + field.toLower().toUtf8(); }

} // namespace

void setFieldLabel(Query *query, const QString &field, const QString &label)
{
    query->setProperty(propertyName(field).constData(), label);
}

QString fieldLabel(const Query *query, const QString &field)
{
    return query->property(propertyName(field).constData()).toString();
}

QString requiredColumn(const QString &text)
{
    // The opening mark may be an ASCII quote or the Polish low „, and the closing one an ASCII
    // quote or ”. Only the first quoted run counts: `null value in column "obreb"` gives obreb.
    static const QRegularExpression quoted(QStringLiteral("[\"\u201E]([^\"\u201D]+)[\"\u201D]"));
    const QRegularExpressionMatch m = quoted.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace platform::db
