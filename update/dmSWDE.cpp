/*
 * Builds the data module of one SWDE load: a connection with the login's parameters under its own
 * application name and kept open, three stored procedures bound to it, and the counting query on
 * the same connection. The global pointer starts null and is set by whoever creates the module.
 */
#include "update/dmSWDE.h"

#include "app/dmRolvana.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"

TdmSWDE *dmSWDE = nullptr;

TdmSWDE::TdmSWDE(QObject *parent) : QObject(parent)
{
    ADOG = new platform::db::Connection(this);
    platform::db::ConnectionParams p = TdmRolvana::ParametryZGlobalnych();
    p.applicationName = QStringLiteral("Rolvana - import SWDE");
    ADOG->setParams(p);
    ADOG->setKeepConnection(true);

    sp_ISWDE_init = new platform::db::StoredProc(ADOG, this);
    sp_ISWDE_init->setProcName(QStringLiteral("SWDEI_dopisz_OBREB_NOWY;1"));
    // The append's timeout (3000 * 1000) is ten times each removal's (300 * 1000), since one
    // append call works through a whole precinct.
    sp_ISWDE_init->setStatementTimeout(3000 * 1000);
    sp_ISWDE_usun_wszystkie = new platform::db::StoredProc(ADOG, this);
    sp_ISWDE_usun_wszystkie->setProcName(QStringLiteral("SWDEI_porzuc_wszystkie;1"));
    sp_ISWDE_usun_wszystkie->setStatementTimeout(300 * 1000);
    sp_gmina_usun = new platform::db::StoredProc(ADOG, this);
    sp_gmina_usun->setProcName(QStringLiteral("GMINA_usun;1"));
    sp_gmina_usun->setStatementTimeout(300 * 1000);
    Q = new platform::db::Query(ADOG, this);
}

TdmSWDE::~TdmSWDE()
{
    // Closing rolls back whatever transaction an error left open.
    ADOG->close();
}
