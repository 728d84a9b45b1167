/*
 * Runs statements for the library and reports their failures. Otworz and Wykonaj point the shared
 * DS_A query or CM_A command at the caller's connection, bind the named parameters and run the
 * statement. Any exception becomes a false result and is reported through ADOConExecuteComplete.
 * Every report goes through Zglos, which stores the text, logs it in quiet mode or otherwise shows
 * it when PokazujBledySQL allows, and traces it. Zglos then sets PokazujBledySQL again, so a
 * suppression covers a single failure only.
 */
#include "operators/DM.h"

#include "operators/StanBiblioteki.h"
#include "operators/v_templog.h"
#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

QString OstatniOpisBleduSQL;
bool PokazujBledySQL = true;
TDM *DM = nullptr;

TDM::TDM()
    : DS_A(std::make_unique<platform::db::Query>()),
      CM_A(std::make_unique<platform::db::Command>())
{
    CM_A->setTimeout(kLimitCzasuPolecenia);
}

TDM::~TDM() = default;

bool TDM::Otworz(platform::db::Connection *polaczenie, const QString &sql, TParametrySQL parametry)
{
    // Closed first because DS_A is shared between callers: the previous result set is dropped
    // before the connection and SQL are replaced.
    DS_A->close();
    DS_A->setConnection(polaczenie);
    DS_A->setSql(sql);
    for (const auto &[nazwa, wartosc] : parametry)
        DS_A->setParam(nazwa, wartosc);
    try {
        DS_A->open();
    } catch (const std::exception &e) {
        ZglosBladPolecenia(e, sql);
        return false;
    }
    ADOConExecuteOk();
    return true;
}

bool TDM::Wykonaj(platform::db::Connection *polaczenie, const QString &sql, TParametrySQL parametry,
                  int *wiersze)
{
    CM_A->setConnection(polaczenie);
    CM_A->setCommandText(sql);
    for (const auto &[nazwa, wartosc] : parametry)
        CM_A->setParam(nazwa, wartosc);
    try {
        const int n = CM_A->execute();
        if (wiersze)
            *wiersze = n;
    } catch (const std::exception &e) {
        ZglosBladPolecenia(e, sql);
        return false;
    }
    ADOConExecuteOk();
    return true;
}

void TDM::ZglosBladPolecenia(const std::exception &e, const QString &sql)
{
    // Database errors supply the server's own message; any other exception falls back to what().
    const auto *blad = dynamic_cast<const platform::db::DbError *>(&e);
    ADOConExecuteComplete(blad ? blad->message() : QString::fromUtf8(e.what()), sql);
}

void TDM::ADOConConnectComplete(const QString &opisBledu)
{
    Zglos(QStringLiteral("Błąd połaczenia z serwerem bazy danych.\r\n") + opisBledu);
}

void TDM::ADOConExecuteComplete(const QString &opisBledu, const QString &polecenie)
{
    OstatniOpisBleduSQL = opisBledu;
    Zglos(QStringLiteral("Błąd wykonania polecenia SQL.\r\n") + opisBledu +
          QStringLiteral("\r\n\r\nPolecenie: \r\n") + polecenie);
}

void TDM::Zglos(const QString &tekst)
{
    OstatniKomunikat = tekst;
    if (TrybCichy)
        DopiszLinieZCzasem(tekst);
    else if (PokazujBledySQL)
        PokazKomunikat(tekst);
    ZapiszSlad(QStringLiteral("--") + tekst + QStringLiteral("\r\n"));
    PokazujBledySQL = true;
}
