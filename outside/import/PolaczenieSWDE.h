#pragma once
// The importer's connection to the server, opened on a thread of its own
// while the file is read and checked: logging in took as long as reading a
// file of thousands of objects.

#include <QString>
#include <libpq-fe.h>
#include <string>
#include <thread>

namespace swde {

class Polaczenie {
public:
    // Starts connecting at once; its copy of the password is wiped once sent.
    Polaczenie(const QString &serwer, const QString &baza, const std::string &login, const std::string &haslo);
    ~Polaczenie();
    Polaczenie(const Polaczenie &) = delete;
    Polaczenie &operator=(const Polaczenie &) = delete;

    // Waits for the connection; throws Przerwanie when the server refused it.
    PGconn *gotowe();
    // Ends the session with the server.
    void zamknij();

private:
    void polacz();

    QString baza_;
    std::string login_;
    std::string haslo_;
    QByteArray host_;
    QByteArray port_;
    QByteArray dbname_;
    PGconn *c_ = nullptr;
    std::thread watek_;
};

} // namespace swde
