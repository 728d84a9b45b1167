#pragma once
// The SCRAM-SHA-256 verifier of a password, computed on the client as the
// server stores it, so that a password itself never travels in a statement.

#include <QByteArray>
#include <QString>

// "SCRAM-SHA-256$<iterations>:<salt>$<StoredKey>:<ServerKey>" (base64 parts)
// with a fresh random salt.
QString WeryfikatorScram(const QString &haslo);
// The same with a given salt and iteration count (for checking against the
// server's own computation).
QString WeryfikatorScram(const QString &haslo, const QByteArray &sol, int iteracje);
// The password as both sides of SCRAM prepare it (SASLprep); a password that
// SASLprep refuses is used as it stands, as the server does.
QByteArray PrzygotowaneHaslo(const QString &haslo);
