/*
 * Opens the libpq session on a thread started by the constructor. gotowe and zamknij both join
 * that thread before reading c_, so the handle is seen only after polacz has set it.
 */
#include "outside/import/PolaczenieSWDE.h"
#include "outside/import/PlikSWDE.h"
#include "outside/import/ZapisSWDE.h"
#include "platform/db/ConnectionParams.h"

#include <algorithm>

namespace swde {

Polaczenie::Polaczenie(const QString &serwer, const QString &baza, const std::string &login,
                       const std::string &haslo)
    : baza_(baza), login_(login), haslo_(haslo)
{
    platform::db::ConnectionParams p;
    p.setServer(serwer);
    host_ = p.host.toUtf8();
    // A port of zero or less passes a null value, which leaves the key unset for libpq.
    port_ = p.port > 0 ? QByteArray::number(p.port) : QByteArray();
    dbname_ = baza.toLower().toUtf8();
    watek_ = std::thread([this] { polacz(); });
}

Polaczenie::~Polaczenie() { zamknij(); }

void Polaczenie::zamknij()
{
    // Joined first, since the thread may still be writing c_; a second call finds the thread gone
    // and c_ null.
    if (watek_.joinable())
        watek_.join();
    if (c_)
        PQfinish(c_);
    c_ = nullptr;
}

void Polaczenie::polacz()
{
    const char *klucze[] = {"host", "port", "user", "password", "dbname", "application_name",
                            "client_encoding", nullptr};
    const char *wartosci[] = {host_.isEmpty() ? nullptr : host_.constData(),
                              port_.isEmpty() ? nullptr : port_.constData(),
                              login_.c_str(),
                              haslo_.c_str(),
                              dbname_.constData(),
                              "Import SWDE",
                              "UTF8",
                              nullptr};
    c_ = PQconnectdbParams(klucze, wartosci, 0);
    // Wiped only after the call returns, because the value array points into this string.
    std::fill(haslo_.begin(), haslo_.end(), '\0');
}

PGconn *Polaczenie::gotowe()
{
    if (watek_.joinable())
        watek_.join();
    if (PQstatus(c_) != CONNECTION_OK)
        throw Przerwanie{
            QStringLiteral("Nie można połączyć się z bazą danych %1: %2").arg(baza_, BladPolaczenia(c_))};
    return c_;
}

} // namespace swde
