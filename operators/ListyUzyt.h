#pragma once
// The list of the database users of the users manager: each user with a
// check mark that shows whether the user manager's operator of its login has
// a link of the connection's name (checked and enabled), has one without it
// (checked, disabled), or is missing (unchecked, disabled). The marks only
// show that state; clicking them changes nothing.

#include "operators/Loginy.h"

#include <QWidget>
#include <functional>

class QFrame;
class QLabel;
class QListWidget;

namespace platform::db {
class Connection;
}

class TListyUzyt : public QWidget {
public:
    // naWybor: a user of the list picked, after the fields below are its own.
    explicit TListyUzyt(std::function<void(const TDBUserParam &)> naWybor, QWidget *parent = nullptr);
    ~TListyUzyt() override;

    void Wypelnij_okno(platform::db::Connection *polaczenie);
    void CLB_DBUsersClick();
    void CLB_DBUsersClickCheck(int wiersz);
    void FormCreate();
    void FormDestroy();

    // The entry of a row of the list, or null.
    TDBUserParam *Pozycja(int wiersz);
    // Whether a row shows the link as enabled, and its check mark.
    bool Wlaczona(int wiersz) const;
    bool Zaznaczona(int wiersz) const;
    void UstawStan(int wiersz, bool wlaczona, bool zaznaczona);

    QFrame *Panel1;
    QLabel *Label1;
    QLabel *Label2;
    QListWidget *CLB_DBUsers;

    TListaUzytkownikowBD Lista;
    QString Login, Imie, Nazwisko, Nazwa;
    int64_t Uid = -1;

private:
    std::function<void(const TDBUserParam &)> NaWybor;
};
