#pragma once
// Data module with the shared server functions: person description, address
// code and new key of a kind.

#include <QObject>

namespace platform::db {
class Connection;
class StoredProc;
}

class TDMsp : public QObject {
    Q_OBJECT
public:
    explicit TDMsp(QObject *parent = nullptr);
    // Binds the functions to a connection; the shared one of dmRolvana by
    // default (the operator-library start-up creates it later).
    void UstawPolaczenie(platform::db::Connection *connection);

    platform::db::StoredProc *sp_opis_osoba;
    platform::db::StoredProc *sp_kod_adresu;
    platform::db::StoredProc *sp_nowy_kod;
};
