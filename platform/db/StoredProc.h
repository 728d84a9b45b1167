#pragma once
// A server function called by name with parameters named as the callers name
// them ("@co"). The function's result column return_value is "@RETURN_VALUE";
// its other OUT and INOUT columns are output parameters of the same names.

#include <QString>
#include <QVariant>
#include <map>
#include "platform/db/Query.h"

namespace platform::db {

class StoredProc : public Query {
    Q_OBJECT
public:
    explicit StoredProc(Connection *connection = nullptr, QObject *parent = nullptr);

    // "M_uprawnienia;1" and "M_uprawnienia" name the same function.
    void setProcName(const QString &name);
    QString procName() const { return procName_; }

    // Input (and input/output) parameters, with or without the "@".
    void setParameter(const QString &name, const QVariant &value);
    void clearParameters();
    // Output values after execProc, and the inputs as set; "@RETURN_VALUE"
    // is the return value. An INOUT parameter holds its output after
    // execProc (and passes it on the next call unless set again). Unknown
    // names give an invalid QVariant.
    QVariant parameter(const QString &name) const;

    // Runs the function and reads its one result row into the output
    // parameters. Throws DbError.
    void execProc();
    // Opens the function's result rows as the dataset (a function returning
    // a set).
    void openProc();

private:
    QString buildCall();
    QString procName_;
    std::vector<std::pair<QString, QVariant>> inputs_;
    std::map<QString, QVariant> outputs_; // lower-case names without "@"
};

} // namespace platform::db
