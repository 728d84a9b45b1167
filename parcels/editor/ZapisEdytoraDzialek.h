#pragma once
// How the parcel editor saves a parcel: the handlers of its list's edit and
// post. The parcel row, the holders' fees recomputed from a changed value
// (with the instalment question for perpetual usufruct) and the general
// discount pass are written in one transaction; an abort or "Anuluj" leaves
// the database as it was before the post. The clerk is asked first, with no
// transaction open; the rows the fees come from are then locked and, when
// another clerk changed them meanwhile, read again.

#include "parcels/PrzeliczenieOplat.h"
#include "platform/db/Decimal.h"

#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class RelacjeDzialki;

namespace platform::db {
class Query;
}

class ZapisEdytoraDzialek {
public:
    using Decimal = platform::db::Decimal;

    // The editor whose list (QD) and holder list this saves.
    explicit ZapisEdytoraDzialek(RelacjeDzialki &edytor);

    // A general discount outside 0 to 100 per cent: the clerk is told and
    // taken to the field (the post is abandoned after it).
    std::function<void()> ZnizkaPozaZakresem;
    // A negative value or area (the field's name, "wartosc" or "pow"): the
    // clerk is told which and taken to it (the post is abandoned after it),
    // before the holders' fees computed from it are refused by the server.
    std::function<void(const QString &pole)> WartoscUjemna;

    Decimal WartoscPrzedEdycja;
    bool OplatyZapisane = false;
    QStringList RodzajeWieczyste;

    void WypelnijRodzajeWieczyste();
    static void OstrzezenieORatach(const QString &nazwa);

    void QDBeforeEdit(platform::db::Query &q);
    void QDBeforePost(platform::db::Query &q);
    void QDAfterPost(platform::db::Query &q);
    // Writes the fees noted (the general-discount pass), with the change
    // stamp when the change is 1 or more.
    void ZapiszOplaty(int zmiana, int kodDzialki);

private:
    // The holders' fees (from their rows locked and, when changed, read
    // again), their instalments, the parcel row and the discount pass, in
    // one transaction; a failure rolls all of it back.
    void ZapiszWTransakcji(platform::db::Query &q, bool regula, zapis_dzialki::Decyzje &decyzje);
    // The value rule of a post: recomputes the fees of the holders whose fee
    // follows the parcel's value, asking (no transaction open, answers noted
    // in decyzje) or writing (inside the save's transaction, from the holder
    // rows as they are then); false when the rule does not run. Throws
    // platform::Abort when the post is abandoned ("Anuluj", instalments
    // already reaching the fee year).
    bool RegulaWartosci(platform::db::Query &q, PrzeliczenieOplat::Tryb tryb, zapis_dzialki::Decyzje &decyzje);
    void PrzeliczPodmioty(platform::db::Query &q, PrzeliczenieOplat::Tryb tryb, zapis_dzialki::Decyzje &decyzje,
                          int rokOplaty);
    // The general-discount pass after a post.
    void PrzeliczZnizkeGeneralna(platform::db::Query &q);

    RelacjeDzialki &ed_;
    bool zapisWiersza_ = false;   // the inner post that writes the parcel row
    bool wierszZapisany_ = false; // ... has written it
    int rokOplaty_ = 0;           // the fee year of the post in progress
    QVariant znizkaPrzedZapisem_; // the list's general discount when the post began
    std::vector<NowaOplata> oplaty_;
};
