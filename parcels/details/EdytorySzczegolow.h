#pragma once
// Openers of the detail editors of a parcel (usage groups, utilities,
// limited rights, remarks), registered by each editor's class name when the
// program starts: the parcel editor opens them through here, and any editor
// can be opened on its own for a parcel key.

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Creates the editor for the parcel, shows it non-modally and returns it; it
// goes when closed.
using OtwieraczSzczegolow = std::function<QWidget *(int kodDzialki, bool tylkoOdczyt, QWidget *wlasciciel)>;

void ZarejestrujEdytorSzczegolow(const QString &nazwa, OtwieraczSzczegolow otwieracz);
// The editor of that name opened for the parcel; null when none is registered.
QWidget *OtworzEdytorSzczegolow(const QString &nazwa, int kodDzialki, bool tylkoOdczyt,
                                QWidget *wlasciciel = nullptr);
// The names registered, in order.
QStringList EdytorySzczegolow();
