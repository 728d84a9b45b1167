#pragma once
// The library's data module: the query DS_A and the command CM_A that every
// routine of the library runs its statements on after pointing them at the
// caller's connection, and the handlers that report failed connections and
// statements.

#include "operators/Komunikaty.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <exception>
#include <initializer_list>
#include <memory>
#include <utility>

namespace platform::db {
class Command;
class Connection;
class DbError;
class Query;
} // namespace platform::db

// Seconds a statement of the library may run.
constexpr int kLimitCzasuPolecenia = 300;

using TParametrySQL = std::initializer_list<std::pair<QString, QVariant>>;

// The server's description of the last failed statement.
extern QString OstatniOpisBleduSQL;
// Show the next failure in a message box; cleared by routines that handle the
// failure of their next statement themselves, set again after every statement.
extern bool PokazujBledySQL;

class TDM : public QObject {
public:
    TDM();
    ~TDM() override;

    std::unique_ptr<platform::db::Query> DS_A;
    std::unique_ptr<platform::db::Command> CM_A;

    // Opens DS_A over the statement on the connection; false when it failed
    // (reported through ADOConExecuteComplete).
    bool Otworz(platform::db::Connection *polaczenie, const QString &sql,
                TParametrySQL parametry = {});
    // Runs a statement on CM_A; false when it failed.
    bool Wykonaj(platform::db::Connection *polaczenie, const QString &sql,
                 TParametrySQL parametry = {}, int *wiersze = nullptr);

    // A connection attempt failed with that description.
    void ADOConConnectComplete(const QString &opisBledu);
    // A statement failed.
    void ADOConExecuteComplete(const QString &opisBledu, const QString &polecenie);
    // A statement succeeded: the next failure is shown again.
    void ADOConExecuteOk() { PokazujBledySQL = true; }

private:
    void Zglos(const QString &tekst);
    void ZglosBladPolecenia(const std::exception &e, const QString &sql);
};

extern TDM *DM;
