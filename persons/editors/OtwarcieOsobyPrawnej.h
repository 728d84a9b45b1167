#pragma once
// The legal-person editor as the group entity's member list opens it for a
// new member institution. The persons part installs it at start, so that the
// member list and the legal-person editor, which opens the member list of a
// group entity, need not know each other.

#include <QString>
#include <functional>

class QWidget;

using OtwarcieOsobyPrawnej =
    std::function<int(int kod, bool podmiotGrupowy, const QString &tytul, QWidget *wlasciciel)>;

void UstawOtwarcieOsobyPrawnej(OtwarcieOsobyPrawnej otwarcie);

// The editor modal for a key (0 = a new one), the saved person's key left in
// WybranyKod; returns the kind of person. While none is installed nothing
// opens, WybranyKod is 0 and 0 comes back.
int OtworzOsobePrawna(int kod, bool podmiotGrupowy, const QString &tytul, QWidget *wlasciciel);
