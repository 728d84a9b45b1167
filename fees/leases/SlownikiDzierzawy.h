#pragma once
// The dictionaries of the lease dialog, read for one holder row in one
// statement: the units of area of the rates, the VAT rates ("(brak)"
// first), the rates of every zone and the activities of the holder row's
// leases. Free of widgets.

#include "fees/leases/StawkiDzierzawy.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

namespace platform::db {
class Connection;
} // namespace platform::db

namespace fees {

// The holder row whose leases are shown.
struct PodmiotDzierzawy {
    int dzialka = 0;
    int osoba = 0;
    int kodp = 0;
};

class SlownikiDzierzawy {
public:
    struct StawkaVAT {
        QVariant kod;
        QString procent;
        QString opis;
    };

    // Reads everything anew, the rates into stawki; the units only the first
    // time (they do not change while the dialog is open). True when the
    // units were read now.
    bool Wczytaj(platform::db::Connection *polaczenie, const PodmiotDzierzawy &podmiot, StawkiDzierzawy &stawki);
    // The activities of the holder row's leases: those read with the
    // dictionaries the first time after them, later (after a save or a
    // delete) read again.
    const QList<std::pair<int, QString>> &Dzialalnosci(platform::db::Connection *polaczenie,
                                                        const PodmiotDzierzawy &podmiot);

    // (abbreviation, key) of the units.
    const QList<std::pair<QString, int>> &Jednostki() const { return jednostki_; }
    const QList<StawkaVAT> &StawkiVAT() const { return stawkiVAT_; }

private:
    QList<std::pair<QString, int>> jednostki_;
    QList<StawkaVAT> stawkiVAT_;
    QList<std::pair<int, QString>> dzialalnosci_;
    bool dzialalnosciSwieze_ = false; // read with the dictionaries, not yet handed out
};

} // namespace fees
