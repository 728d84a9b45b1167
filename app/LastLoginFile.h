#pragma once
// The last-login file ROLLOGIN.OST in the working directory: server, login and
// database name on three lines, written at the end of a run that reached the
// main menu and read back by the login dialog.

#include <QString>
#include <optional>

struct LastLogin {
    QString server;
    QString login;
    // Empty when the third line is missing or was rejected.
    QString database;
};

QString lastLoginPath(const QString &directory);

// Reads the file; nullopt when it cannot be opened. Each line is cut to its
// first 50 characters; the third line counts only when it starts with a
// character from 'A' to 'z'.
std::optional<LastLogin> readLastLogin(const QString &directory);

// Writes the three lines (CR LF ended); false when the file cannot be written,
// in which case an existing file is left as it was.
bool writeLastLogin(const QString &directory, const LastLogin &data);
