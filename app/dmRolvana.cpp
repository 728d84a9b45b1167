/*
 * Builds the shared queries and command on one connection and wires that connection's events.
 * Connecting reads the rights and opens the coded dictionary. Disconnecting closes the dictionary.
 * Reconnects and server refusals are handed to Zmiana, which may throw DbError or rewrite the
 * refusal.
 */
#include "app/dmRolvana.h"

#include "app/Globals.h"
#include "app/TrzymanieZmiany.h"
#include "app/fmStartWindow.h"
#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"

using namespace platform::db;

TdmRolvana::TdmRolvana(QObject *parent)
    : QObject(parent),
      ADO(new Connection(this)),
      QS(new Query(ADO, this)),
      Q(new Query(ADO, this)),
      WYKONAJ(new Command(ADO)),
      sp_uprawnienia(new StoredProc(ADO, this)),
      QPARAM(new Query(ADO, this)),
      QID(new Query(ADO, this)),
      Zmiana(new TTrzymanieZmiany(ADO, this))
{
    QS->setSql("select kod, opis, typ, kodSIT from M_SLOWNIK");
    Q->setSql("select kod, nazwa from M_miasto");
    WYKONAJ->setTimeout(300);
    sp_uprawnienia->setProcName("M_uprawnienia;1");
    QPARAM->setSql("select nazwa, wartosc from M_PARAMETRY");
    QID->setSql("select ostatni_identyfikator() as ident");

    ADO->AfterConnect = [this](Connection &) { ADOAfterConnect(); };
    ADO->AfterDisconnect = [this](Connection &) { ADOAfterDisconnect(); };
    // A DbError thrown by PoPonownymPolaczeniu passes out of this callback, so the statement that
    // waited for the reconnect does not run.
    ADO->AfterReconnect = [this](Connection &) { Zmiana->PoPonownymPolaczeniu(); };
    // The error is passed by reference, so PoOdmowieSerwera can replace the message the clerk
    // sees.
    ADO->AfterServerError = [this](Connection &, DbError &blad) { Zmiana->PoOdmowieSerwera(blad); };
}

TdmRolvana::~TdmRolvana()
{
    // The connection is closed before the Qt children built on it are deleted. WYKONAJ was built
    // without this as parent, so it is deleted here by hand.
    ADO->close();
    delete WYKONAJ;
}

void TdmRolvana::ADOAfterConnect()
{
    // The start window is advanced only while it exists.
    if (fmStartWindow)
        fmStartWindow->KrokPostepu(10);
    // With no database name, neither the rights nor the dictionary are read.
    if (NazwaBazy.isEmpty())
        return;
    // The rights are the server's: M_uprawnienia reports the database's
    // owner and superusers as holding all of them, and no name gives any.
    CzytajUprawnienia(NazwaUzytkownika);
    QS->open();
}

void TdmRolvana::ADOAfterDisconnect() { QS->close(); }

bool TdmRolvana::CzytajUprawnienia(QString &nazwa)
{
    try {
        sp_uprawnienia->clearParameters();
        sp_uprawnienia->setParameter("@nazwa", QString());
        sp_uprawnienia->execProc();
        // The name is read into a local and assigned only after the return value is also read, so
        // an error on the way leaves nazwa untouched.
        const QString odczytana = sp_uprawnienia->parameter("@nazwa").toString();
        Uprawnienia = sp_uprawnienia->parameter("@RETURN_VALUE").toInt();
        nazwa = odczytana;
        return true;
    } catch (...) {
        Uprawnienia = 0;
        return false;
    }
}

ConnectionParams TdmRolvana::ParametryZGlobalnych()
{
    ConnectionParams p;
    // The server name and database are trimmed, but the password is passed exactly as typed.
    p.setServer(BazaSerwer.trimmed());
    // Server logins are kept in lower case; the login dialog takes any case.
    p.user = BazaLogin.trimmed().toLower();
    p.password = BazaHaslo;
    p.database = NazwaBazy.trimmed().toLower();
    p.applicationName = QStringLiteral("Rolvana");
    return p;
}
