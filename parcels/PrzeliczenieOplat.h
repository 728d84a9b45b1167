#pragma once
// The fee recomputation after a saved change of a parcel's or real estate's
// value, shared by the parcel editor and the real-estate editor: for each
// holder row of one parcel whose computed fee follows the value, the old fee
// (from the value before the edit) and the new one (from the holder list's
// WartoscDomyslna), then either the new fee is written or, where a
// perpetual-usufruct fee more than doubles, the clerk is asked about
// instalments. Every statement goes to the shared connection inside the
// caller's transaction: the caller commits the whole save or rolls it back.

#include "parcels/ZapisDzialki.h"
#include "platform/db/Decimal.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ListaPodmiotow;
class OknoRatDzialki;

namespace platform::db {
class Connection;
class Query;
} // namespace platform::db

// Locks the holder rows of parcel kodDzialki until the commit, so that
// another clerk's change in between is neither overwritten nor missed: the
// fees are then computed from the rows as locked. True when the holder list
// qp (its query's parameters name the parcel) already holds them as they are
// now; otherwise it must be read again before anything is computed from it.
bool ZablokujPodmiotyDzialki(platform::db::Query &qp, int kodDzialki);

// A holder's new fee noted by a recomputation, written with the others in
// one statement.
struct NowaOplata {
    int kodp = 0;
    int osoba = 0;
    platform::db::Decimal oplata;
    int raty = -1; // 0 or 1; -1 leaves the column and the instalments as they are
};

// Writes the fees noted for the holders of one parcel: one statement for the
// fees (stamped kz2 with the change when it is 1 or more) and one deleting,
// from the fee year on, the instalments of the holders written without them.
// Empties the list.
void ZapiszNoweOplaty(platform::db::Connection *polaczenie, std::vector<NowaOplata> &oplaty, int zmiana,
                      int kodDzialki, int rokOplaty);

class PrzeliczenieOplat {
public:
    using Decimal = platform::db::Decimal;

    // The holder list whose QP the caller opened on the parcel's holders,
    // and the instalment question of this save (null when the program has
    // none: a question then abandons the save).
    PrzeliczenieOplat(platform::db::Connection *polaczenie, ListaPodmiotow &lista, OknoRatDzialki *okno);

    QStringList RodzajeWieczyste; // kinds of holding in perpetual usufruct
    int RokOplaty = 0;            // the fee year; above 0
    int KodZmiany = 0;            // stamps the fees written (kz2) when 1 or more
    // The parcel belongs to a real estate: its holders pay from the real
    // estate's value and the parcel's own value changes nothing.
    bool WNieruchomosci = false;
    // "Nie przeliczaj" writes the new fee without instalments (the parcel
    // editor) or leaves the holder's fee as it was (the real-estate editor).
    bool NiePrzeliczajZapisujeNowa = true;

    // Abandons the save; must throw (platform::Abort when not set).
    std::function<void()> Porzuc;
    // Tells the clerk that the holder's instalments already reach the fee
    // year (before the save is abandoned); the holder row's name.
    std::function<void(const QString &nazwa)> OstrzezenieORatach;
    // The general discount of the old fee and of the new one, when the save
    // changes it with the value; unset, the list's own serves both. The
    // list keeps the new one.
    std::optional<QVariant> ZnizkaStara, ZnizkaNowa;
    // Progress text for the status bar; pending window messages may run.
    std::function<void(const QString &tekst)> Postep;

    // A fee was written by the last call.
    bool OplatyZapisane = false;

    // How a call goes: asking and writing at once; only asking, each question
    // with an instalment dialog of its own from NoweOkno, noting the answers
    // in Decyzje and writing nothing; or writing, over holder rows read
    // again, the answers noted (a row that no longer fits them refuses the
    // save with the "row changed" error).
    enum class Tryb { Od_razu, Pytania, Zapis };
    Tryb TrybPrzeliczenia = Tryb::Od_razu;
    std::function<std::unique_ptr<OknoRatDzialki>()> NoweOkno;
    zapis_dzialki::Decyzje Decyzje;

    // Walks the holder rows of the list's query (the holders of the parcel
    // kodDzialki); staraWartosc is the value before the edit. The new fees
    // are written at the end, together.
    void PrzeliczDzialke(int kodDzialki, const Decimal &staraWartosc);

private:
    // Notes one holder's new fee (two decimals), with or without instalments.
    void ZapiszOplate(const Decimal &oplata, bool zRatami, int kodp, int osoba);
    std::vector<NowaOplata> oplaty_;
    platform::db::Connection *polaczenie_;
    ListaPodmiotow &lista_;
    OknoRatDzialki *okno_;
    int odpowiedz_; // the last answer; kept over the parcels of one save
    bool niePytaj_ = false; // "Tak wszystko": the rest is not asked
};

// Whether a kind of holding (M_SLOWNIK kod) is on a list of codes as text.
bool KodNaLiscie(int kod, const QStringList &lista);
// The kinds of holding in perpetual usufruct: dictionary 6, "%Wieczyst%".
QStringList WczytajRodzajeWieczyste(platform::db::Connection *polaczenie);
