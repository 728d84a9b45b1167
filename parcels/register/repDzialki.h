#pragma once
// The parcel register printout: the chosen parcels grouped by real estate
// (loose parcels after them), each with the shares, areas and values held by
// the chosen stock owner and the sections asked for; sums per real estate and
// for the whole printout. A4 landscape.
//
// The layout is fed by the statements it is given (ZapytaniaRapDzialki), one
// per level, each reading the whole printout at once. The shares come from
// T_DZIALKA_UDZIAL, which the caller fills for the key first
// (T_DZIALKI_UDZIAL_generuj).

#include "parcels/register/WyliczeniaRapDzialki.h"
#include "parcels/register/ZapytaniaRapDzialki.h"
#include "platform/report/Report.h"

#include <array>

namespace platform::db {
class Connection;
class Query;
} // namespace platform::db

class TrepDzialki : public platform::report::Report {
public:
    // The optional sections of a parcel, in the options form's order.
    enum Sekcja {
        Wladajacy,
        Uzytki,
        Grupy,
        PlanZagospodarowania,
        Adres,
        Dokument,
        Uwagi,
        Roszczenia,
        Postepowania,
        Umowy,
        Wyceny,
        PlanWykorzystania,
        OgraniczonePrawa,
        WartoscKsiegowa,
        AdresKorespondencyjny,
        LiczbaSekcji
    };

    explicit TrepDzialki(platform::db::Connection *connection,
                         const ZapytaniaRapDzialki &zapytania = ZapytaniaRapDzialki::Rejestr());
    ~TrepDzialki() override;

    int Kop = 0;                  // the selection key
    int RodzajWlasciciela = -1;   // land-register code of the owner left out of the holders; -1 none
    bool SposobPozyskania = false; // print the acquisition mode
    int RokPlanu = 0;             // the use-plan year; 0 every year
    QString Kryterium;            // the selection criterion, printed in the title and the footer
    // A printout of a snapshot (ZapytaniaRapDzialki::Stan): its key, bound
    // as :stan, and its date for the title; each parcel is named by its full
    // identifier there. 0 and empty for the register.
    int Stan = 0;
    QString StanNaDzien;

    void UstawSekcje(Sekcja s, bool drukuj) { sekcje_[size_t(s)] = drukuj; }
    bool Drukuje(Sekcja s) const { return sekcje_[size_t(s)]; }

    platform::db::Query *QN, *Q1D, *qrTotalWartosc, *QWN, *QDA, *QDOS, *QDok, *QGrupy, *QDUZ, *QDuw, *Qplan,
        *QROSZ, *QPOST, *QUM, *QWD, *QPLAN_WYK, *QOPR, *QPozyskanie, *qrWartoscKsiegowa, *qrAdresKoresp;

    void prepare() override;

private:
    QString v(platform::db::Query *q, const char *pole) const;
    platform::db::Decimal d(platform::db::Query *q, const char *pole) const;
    // The shares, areas and values of the current parcel.
    const rap_dzialki::UdzialyDzialki &biezace();
    int dokl() const;

    int Licznik = 0;
    std::array<bool, LiczbaSekcji> sekcje_{};
    int biezacyWiersz_ = -1;
    rap_dzialki::UdzialyDzialki biezace_;
    QString lblTotalWartosc;
};
