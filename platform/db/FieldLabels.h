#pragma once
// The names under which a form shows the fields of its queries ("Obręb" for
// ko), so that a required field the server finds empty on a post is told by
// the name the clerk sees. The labels of the edits bound to fields are taken
// by the edits themselves (platform/ui/InputFit.h); a form names the fields
// it shows otherwise.

#include <QString>

class QObject;

namespace platform::db {

class Query;

void setFieldLabel(Query *query, const QString &field, const QString &label);
// Empty when the form named none.
QString fieldLabel(const Query *query, const QString &field);

// The column a not-null violation names: first, quoted, in the server's
// English or Polish and in the clerk's message alike; empty when none.
QString requiredColumn(const QString &text);

} // namespace platform::db
