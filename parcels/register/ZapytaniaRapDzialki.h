#pragma once
// The statements of the parcel register printout, apart from its layout: the
// register's own (M_ tables) by default; a report over other tables (the
// snapshot's A_ tables) passes statements of the same columns.
//
// Every statement reads the whole printout at once and takes the parameter
// :kop (the selection key; T_WYBOR co 5). The real estates and loose parcels
// carry the group key "klucz" ('N' + real estate, 'D' + loose parcel); the
// parcels carry it too, and every section of a parcel its key "kd", each
// ordered by its link first. :rodzaj is the land-register code of the owner
// left out of the holders (-1: nobody), :rok the use-plan year (0: every one).

#include <QString>

struct ZapytaniaRapDzialki {
    QString QN;                 // real estates and loose parcels: rodzaj, klucz, kn, oznaczenie, wartosc
    QString Q1D;                // parcels with their shares wl, wu, wl_wu
    QString qrTotalWartosc;     // Total: the value of the printed real estates and loose parcels
    QString QWN;                // valuations of the real estates (klucz)
    QString QDA;                // addresses
    QString QDOS;               // holders with nazwa, adres (:rodzaj)
    QString QDok;               // documents
    QString QGrupy;             // usage groups
    QString QDUZ;               // land uses
    QString QDuw;               // remarks
    QString Qplan;              // spatial-plan contours
    QString QROSZ;              // claims
    QString QPOST;              // administrative proceedings
    QString QUM;                // contracts
    QString QWD;                // valuations of the parcels
    QString QPLAN_WYK;          // use plan (:rok)
    QString QOPR;               // limited property rights
    QString QPozyskanie;        // acquisition mode
    QString qrWartoscKsiegowa;  // the newest book value
    QString qrAdresKoresp;      // correspondence address of the first holder (:rodzaj)

    // The statements over the register.
    static ZapytaniaRapDzialki Rejestr();
    // The statements over snapshot :stan (its A_ tables): the parcels, real
    // estates, holders and sections as it holds them. The sections a snapshot
    // does not keep (contracts, use plan, limited rights, acquisition, book
    // values, correspondence address) keep the register's statements and
    // must stay off.
    static ZapytaniaRapDzialki Stan();
};
