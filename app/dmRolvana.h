#pragma once
// The shared data module: the program's one connection to the property
// database, the cached coded dictionary, the options query, the rights
// function and the general-purpose query and command.

#include <QObject>
#include <QString>

namespace platform::db {
class Connection;
class Query;
class StoredProc;
class Command;
struct ConnectionParams;
}

class TTrzymanieZmiany;

class TdmRolvana : public QObject {
    Q_OBJECT
public:
    explicit TdmRolvana(QObject *parent = nullptr);
    ~TdmRolvana() override;

    platform::db::Connection *ADO;
    platform::db::Query *QS;      // coded dictionary cache
    platform::db::Query *Q;       // scratch query
    platform::db::Command *WYKONAJ;
    platform::db::StoredProc *sp_uprawnienia;
    platform::db::Query *QPARAM;  // database options
    platform::db::Query *QID;     // last identity of the connection
    TTrzymanieZmiany *Zmiana;     // the register change the program holds open

    void ADOAfterConnect();
    void ADOAfterDisconnect();
    // Reads the rights set into Uprawnienia and the database user name into
    // nazwa; any error gives 0, leaves nazwa as it was and returns false.
    bool CzytajUprawnienia(QString &nazwa);

    // Connection parameters of the login globals (BazaSerwer, BazaLogin,
    // BazaHaslo, NazwaBazy).
    static platform::db::ConnectionParams ParametryZGlobalnych();
};
