/*
 * Calls a server function through the inherited Query. Parameters are kept in the order first set,
 * under lower-case names without "@"; buildCall turns them into a named-notation select, and
 * execProc reads the single result row into outputs_, which parameter() consults before the
 * inputs. openProc instead leaves the result rows open as the dataset.
 */
#include "platform/db/StoredProc.h"

#include "platform/db/DbError.h"

namespace platform::db {

namespace {

// "@Nazwa" and "nazwa" name the same parameter.
QString bareName(const QString &name)
{
    // For example, "@Kwota" becomes "kwota".
    return (name.startsWith(u'@') ? name.mid(1) : name).trimmed().toLower();
}

QString identifier(const QString &name)
{
    QString doubled = name;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

const char *const returnValue = "return_value";

} // namespace

StoredProc::StoredProc(Connection *connection, QObject *parent) : Query(connection, parent) {}

void StoredProc::setProcName(const QString &name)
{
    QString bare = name.trimmed();
    const int group = bare.indexOf(u';'); // "M_uprawnienia;1": the procedure group number
    if (group >= 0)
        bare.truncate(group);
    // "dbo.Licz" becomes "Licz"; other schema prefixes stay.
    if (bare.startsWith(QLatin1String("dbo."), Qt::CaseInsensitive))
        bare = bare.mid(4);
    procName_ = bare;
    // The statement text is cleared until buildCall sets it again.
    setSql(QString());
}

void StoredProc::setParameter(const QString &name, const QVariant &value)
{
    const QString key = bareName(name);
    // The earlier output is dropped, so parameter() gives the value just set.
    outputs_.erase(key);
    for (auto &input : inputs_) {
        if (input.first == key) {
            input.second = value;
            return;
        }
    }
    inputs_.emplace_back(key, value);
}

void StoredProc::clearParameters()
{
    inputs_.clear();
    outputs_.clear();
}

QVariant StoredProc::parameter(const QString &name) const
{
    const QString key = bareName(name);
    const auto output = outputs_.find(key);
    if (output != outputs_.end())
        return output->second;
    for (const auto &input : inputs_)
        if (input.first == key)
            return input.second;
    return {};
}

// Named notation, so that the caller passes only the parameters it has and
// the function's defaults fill in the rest.
QString StoredProc::buildCall()
{
    if (procName_.isEmpty())
        throw DbError(QStringLiteral("Nie podano nazwy procedury."));
    QStringList arguments;
    for (size_t i = 0; i < inputs_.size(); ++i) {
        // With inputs ("kwota", 5) the call is select * from f("kwota" => :rv_arg0), so the
        // function's parameter name must match the lower-case name.
        const QString param = QStringLiteral("rv_arg%1").arg(i);
        arguments << identifier(inputs_[i].first) + " => :" + param;
        setParam(param, inputs_[i].second);
    }
    return QStringLiteral("select * from %1(%2)").arg(procName_, arguments.join(", "));
}

void StoredProc::execProc()
{
    setSql(buildCall());
    open();
    // The last dotted part, lower case: a scalar function's result column carries the function's
    // name and is read as the return value.
    const QString scalarName = procName_.section(u'.', -1).toLower();
    outputs_.clear();
    const QStringList names = fieldNames();
    for (int c = 0; c < names.size(); ++c) {
        const QString name = names[c].toLower();
        // With no result row every output is an invalid QVariant.
        const QVariant value = isEmpty() ? QVariant() : valueAt(0, c);
        if (name == QLatin1String(returnValue) || name == scalarName)
            outputs_["return_value"] = value;
        else
            outputs_[name] = value;
    }
    // As with the original parameter objects, an INOUT parameter holds its
    // output afterwards and passes it on a second call.
    for (auto &input : inputs_) {
        const auto output = outputs_.find(input.first);
        if (output != outputs_.end())
            input.second = output->second;
    }
    close();
}

void StoredProc::openProc()
{
    // Unlike execProc, the result stays open for reading.
    setSql(buildCall());
    open();
}

} // namespace platform::db
