/*
 * Holds the three shared server procedures: person description, address code and new key. Each is
 * created without a connection and named; all three are then bound together to the data module's
 * connection, or to none when it does not exist yet. UstawPolaczenie rebinds them later.
 */
#include "app/DMsp.h"

#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "platform/db/StoredProc.h"

TDMsp::TDMsp(QObject *parent) : QObject(parent)
{
    sp_opis_osoba = new platform::db::StoredProc(nullptr, this);
    sp_opis_osoba->setProcName("M_opis_osoba;1");
    sp_kod_adresu = new platform::db::StoredProc(nullptr, this);
    sp_kod_adresu->setProcName("M_kod_adresu;1");
    sp_nowy_kod = new platform::db::StoredProc(nullptr, this);
    sp_nowy_kod->setProcName("M_nowy_kod;1");
    UstawPolaczenie(dmRolvana ? dmRolvana->ADO : nullptr);
}

void TDMsp::UstawPolaczenie(platform::db::Connection *connection)
{
    for (platform::db::StoredProc *sp : {sp_opis_osoba, sp_kod_adresu, sp_nowy_kod})
        sp->setConnection(connection);
}
