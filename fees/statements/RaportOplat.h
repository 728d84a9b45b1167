#pragma once
// What the two fee statements share: the run's fee rows of one fee kind and
// year, read by two set-based statements (the master rows, persons or
// parcels; every detail row of the run at once, ordered by the master's
// key), the amounts of each row, the sums per group and over the report, and
// the title, the column texts and the footer. TrepOplatyOsoba and
// TrepOplatyDzialka lay them out.

#include "fees/statements/KwotyWykazu.h"
#include "platform/report/Report.h"

#include <QString>
#include <QStringList>

namespace platform::db {
class Connection;
class Query;
} // namespace platform::db

class TRaportOplat : public platform::report::Report {
public:
    ~TRaportOplat() override;

    // The statement of run kop for the fee kind (the object of the options
    // window's fee kind) and year; opis is the criteria memo's lines, the
    // first of them also in the title.
    void Ustaw(int kop, int rodzajOplat, int rok, const QStringList &opis);
    int RodzajOplat = fees::RodzajWszystkie;

    platform::db::Query *QMaster; // QOSOBA or QDzialka
    platform::db::Query *QPozycja; // QOSOBA_POZYCJA or QDzialka_osoba

    void prepare() override;

protected:
    // poOsobach: grouped by person (key kos), else by parcel (key kd).
    TRaportOplat(platform::db::Connection *connection, bool poOsobach);

    // The header texts and the amount columns of the fee kind chosen.
    bool Czynsz() const { return parametry_.czynsz; }
    QString NaglowekKwoty() const;
    // The current detail row's amounts in the chosen year.
    fees::Kwoty KwotyPozycji() const;
    // A field of a query in a display pattern ("" for null).
    static QString Pole(platform::db::Query *q, const char *name, const QString &pattern = {});
    static QString Kwota(const platform::db::Decimal &d) { return d.toPolishString(2); }

    // The title band, the group footer "RAZEM:", the summary "SUMA:" and
    // the page footer; xKwoty, xVat, xBrutto and the widths place the sums,
    // xOpisu the lease's description under a lease rent.
    void Obramuj(platform::report::Level &master, platform::report::Level &pozycje, double xOpisu, double xKwoty,
                 double wKwoty,
                 double xVat, double wVat, double xBrutto, double wBrutto);

    QStringList Label_opis;

private:
    fees::ParametryRodzaju parametry_;
    platform::report::Level *pozycje_ = nullptr;
    double xOpisu_ = 0;
    bool opisCzynszu_ = false;
    int rok_ = 0;
    bool poOsobach_;
};
