#pragma once
// Data module of one SWDE load: a connection of its own to the database
// (the land register is its schema gmina), the append, the removal of the
// staged rows and of the land register's content, and the counting query.
// The removal runs on this connection too, inside the append's transaction,
// so that a load that fails keeps the land register it found.

#include <QObject>

namespace platform::db {
class Connection;
class Query;
class StoredProc;
} // namespace platform::db

class TdmSWDE : public QObject {
    Q_OBJECT
public:
    // The connection's parameters are the login's (TdmRolvana::ParametryZGlobalnych).
    explicit TdmSWDE(QObject *parent = nullptr);
    ~TdmSWDE() override;

    platform::db::Connection *ADOG;
    platform::db::StoredProc *sp_ISWDE_init;           // SWDEI_dopisz_OBREB_NOWY
    platform::db::StoredProc *sp_ISWDE_usun_wszystkie; // SWDEI_porzuc_wszystkie
    platform::db::StoredProc *sp_gmina_usun;           // GMINA_usun
    platform::db::Query *Q;                            // counts: field "ile"
};

// The instance of the load in progress; null otherwise.
extern TdmSWDE *dmSWDE;
