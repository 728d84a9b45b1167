#pragma once
// The fee data of the fee-document generator: for the persons of a run their
// name, address and total of all fees; for one person the parcels with the
// fee of each holding, the instalments of the fee year and the postal lines
// of the address. Reads only; every value is a bound parameter.
//
// Every figure of a fee is the register's (V_OPLATA_ROCZNA), worded as
// OplataDokumentu.h says. Amounts in calculated
// fields are exact decimal texts ("2.46"); read them with Kwota(). A fee that
// cannot be computed throws EOplataDokumentu naming the person when its field
// is read; one in a person's total is kept for BladOplaty, so that the other
// persons' totals are read and that person gets no document.
//
// Use (on dmRolvana's connection unless another is given):
//   TdmDrukOplata dm(owner); dm.Kop = kop;
//   dm.QOSOBA->setSql(...)   // or the default: the persons of co 84
//   dm.OtworzOsoby();        // names and totals of every person, set-based
//   for each row of QOSOBA:  // AfterScroll reopens QAdresOsoby
//       dm.OtworzDzialki(osoba);  // QDO
//       dm.OtworzRaty(...);       // QRaty

#include "fees/documents/OplataDokumentu.h"

#include "platform/db/Decimal.h"

#include <QHash>
#include <QObject>
#include <QString>

namespace platform::db {
class Connection;
class Query;
class StoredProc;
} // namespace platform::db

class TdmDrukOplata : public QObject {
    Q_OBJECT
public:
    explicit TdmDrukOplata(QObject *owner = nullptr, platform::db::Connection *connection = nullptr);
    ~TdmDrukOplata() override;

    // The run's selection key (T_WYBOR.kop).
    int Kop = 0;

    // Persons of the run: osoba, rodzaj; calculated cNazwa, cAdres, cBrutto.
    platform::db::Query *QOSOBA;
    // One person's parcels with the fee of each holding. Parameters kop,
    // kop1, kop2, osoba. Calculated cAdres (the parcel's addresses,
    // "\r" between them), cIDdz, cUdzial, cStawka (the rate text shown,
    // empty for a fixed fee), cNetto, cBrutto, cKwotaVAT, cWartoscUdzialu.
    platform::db::Query *QDO;
    // The address of one parcel (parameter kd), one row per address.
    platform::db::Query *QDA;
    // The holdings that make up the persons' totals: every current fee-paying
    // yearly holding of a chosen kind of the persons of QOSOBA; calculated
    // cBrutto. Opened by OtworzOsoby.
    platform::db::Query *QDOsoba;
    // Instalments of the fee year: rata_za_rok, razem_kwota_brutto.
    // Parameters kod_osoba, kodd, kod_osoba1, wiele_dzialek, rok_oplaty.
    platform::db::Query *QRaty;
    // The person's address rows: ka, nrl; calculated cUlica, cPoczta, cAdres.
    platform::db::Query *QAdresOsoby;
    // GetAdres for one address code.
    platform::db::StoredProc *spAdresOsoby;

    void QOSOBAAfterScroll(platform::db::Query &q);
    void QOSOBACalcFields(platform::db::Query &q);
    void QDOCalcFields(platform::db::Query &q);
    void QDOsobaCalcFields(platform::db::Query &q);
    void QAdresOsobyCalcFields(platform::db::Query &q);

    // Opens QOSOBA with kop1 = Kop (its SQL may name other parameters, set
    // beforehand). Names, addresses and totals are read for all its persons
    // at once before the first row shows.
    void OtworzOsoby();
    // Opens QDO for one person.
    void OtworzDzialki(int osoba);
    // Opens QRaty: one parcel (kodd > 0) or all parcels of the person
    // (kodd <= 0).
    void OtworzRaty(int osoba, int kodd, int rokOplaty);
    // The postal lines of one address code through spAdresOsoby.
    void AdresPocztowy(int ka, QString &ulica, QString &poczta, QString &adres);

    // An amount of a calculated or read field as an exact decimal (0 when
    // null).
    static platform::db::Decimal Kwota(platform::db::Query &q, const QString &pole);
    // The fee of QDO's current row.
    WynikOplaty OplataWiersza();
    // Why the person's total could not be computed; empty when it was.
    QString BladOplaty(int osoba) const { return osoby_.value(osoba).blad; }
    // "Name (kod N)" of a person of QOSOBA, for messages.
    QString NazwaOsoby(int osoba) const;

    static const QString DomyslneOsoby;

private:
    struct DaneOsoby {
        QString nazwa;
        QString adres;
        platform::db::Decimal brutto;
        QString blad;
    };
    void WczytajOsoby();
    static PozycjaOplaty Pozycja(platform::db::Query &q);

    platform::db::Connection *connection_;
    QHash<int, DaneOsoby> osoby_;
};
