#pragma once
// The report of parcels excluded from the property stock through switched-off
// registration sub-groups of their holders: each parcel with all its current
// holder rows, read by two set-based statements (parcels; holders of all
// those parcels, ordered by parcel and sub-group).

#include "platform/report/Report.h"

#include <QString>

class QWidget;
namespace platform::db {
class Connection;
class Query;
} // namespace platform::db

// "unit-precinct-AR_sheet.number" (the sheet only where the precinct uses sheets).
QString TekstDzialkiRaportu(const QString &jednostka, const QString &obreb, bool arkusze, const QString &arkusz,
                            const QString &numer);
// The unit's TERYT code as TerytTekst writes it, ".", the precinct number
// padded with "0" to four characters, ".", "AR_" + sheet + "." where the
// precinct uses sheets, and the parcel number.
QString IdDzialkiRaportu(const QString &teryt, const QString &numerObrebu, bool arkusze, const QString &arkusz,
                         const QString &numer);

class TfrmRapDzialkiWylaczoneGrupyRej : public platform::report::Report {
public:
    explicit TfrmRapDzialkiWylaczoneGrupyRej(platform::db::Connection *connection);
    ~TfrmRapDzialkiWylaczoneGrupyRej() override;

    platform::db::Query *qrDzialkiWylaczoneGrupyRej;
    platform::db::Query *qrPodmiotyGrupyRej;

    void prepare() override;

private:
    QString value(platform::db::Query *q, const char *field) const;
};

// Runs the report and shows its preview; False when no current holder row
// is switched off (nothing is shown then).
bool PrintDzialkiWylaczoneGrupyRej(QWidget *owner);

// The main menu's action: asks first, then runs the report.
void RapDzialkiWylaczoneGrupyRej();
