#pragma once
// The program's start-up and shutdown sequence.

#include "platform/db/Connection.h"

#include <QString>

// Runs the start-up, the message loop and the shutdown; returns the exit code.
// Errors while opening the connection or reading the options propagate.
int runStartup();

// Reads the database options of M_PARAMETRY into the option globals; names
// and values are compared exactly.
void readDatabaseOptions();

// After the message loop: the last-login file, then the forms and data
// modules are freed and the connection closed.
void runShutdown();

// Connection parameters from the operator library's link, an OLE DB-style
// "Provider=...;Persist Security Info=True;Data Source=server;Initial
// Catalog=db;" prefix, with the login and password beside it. A link without
// a server or a database raises.
platform::db::ConnectionParams ParametryZLinku(const QString &link, const QString &login,
                                               const QString &haslo);
