#pragma once
// The archive printout of a holder row's leases as they stood at the end of a
// chosen day: the lessee with the address, then one line per lease with the
// parcel's current address. A4 landscape.

#include "platform/report/Report.h"

#include <QDate>
#include <QString>

class QWidget;
namespace platform::db {
class Connection;
class Query;
} // namespace platform::db

class Tfm_RapOplatyCzynszeHist : public platform::report::Report {
public:
    explicit Tfm_RapOplatyCzynszeHist(platform::db::Connection *connection);
    ~Tfm_RapOplatyCzynszeHist() override;

    // Set before the report is built.
    int Kodp = 0;
    QDate Dzien;
    QString NazwaOsoby; // the lessee's name with identifiers
    QString AdresOsoby;

    platform::db::Query *qrOplaty;

    void prepare() override;

private:
    QString value(const char *field) const;
};

// The printout of the holder row kodp for the day, previewed; false (nothing
// shown) when no lease of the row stood on that day.
bool PodgladOplatArchiwalnych(int kodp, const QDate &dzien, const QString &nazwa, const QString &adres,
                              QWidget *owner);
