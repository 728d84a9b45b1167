#pragma once
// The parcel list into an Excel workbook: one block of rows per current
// parcel (identification, area, first document, newest valuation, value and
// first address) with one row per current holder (name, address, kind of
// holding, share and the gross fee of a payer). Everything but the list's own
// parcels is read by a few joins over the fee work set of the key
// (OplatyListy), never parcel by parcel; the file appears under its name only
// whole.

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <stdexcept>

class QWidget;

namespace platform::db {
class Connection;
}

namespace parcels {

// A parcel of the list as the editor shows it.
struct DzialkaEksportu {
    int kod = 0;
    QString nazwa;  // cadastral unit
    QString obreb;  // precinct
    QString cID;    // parcel identifier
    QVariant pow;
    int dokl = 4;
    QVariant wartosc;
};

// A row of the workbook's data, cell by cell as written (empty: no cell).
struct WierszSkoroszytu {
    QString jednostka, obreb, id, powierzchnia, sygnatura, rodzajDokumentu;
    QDate dataWyceny;
    std::optional<double> wartosc;
    QString adres, nazwa, adresPodmiotu, wladanie, udzial;
    std::optional<double> oplata;
};

// Reads the details of the parcels (which are rows of kind 9 under kop, with
// the key's fee list computed) and lays out the rows: a parcel without
// holders takes one row, one with n holders n rows and an empty one after
// them. An empty optional is an empty row.
QList<std::optional<WierszSkoroszytu>> WierszeSkoroszytu(platform::db::Connection *polaczenie, int kop,
                                                          int kodZmiany, const QList<DzialkaEksportu> &dzialki);

// A failed write with its message for the clerk.
class BladZapisuSkoroszytu : public std::runtime_error {
public:
    explicit BladZapisuSkoroszytu(const QString &komunikat)
        : std::runtime_error(komunikat.toStdString()), komunikat_(komunikat) {}
    QString komunikat() const { return komunikat_; }

private:
    QString komunikat_;
};

// Writes the worksheet "DZIAŁKI" under a temporary name in the target's
// folder and puts it over plik only when the workbook is complete; a failure
// throws BladZapisuSkoroszytu and leaves plik as it was.
void ZapiszSkoroszyt(const QList<std::optional<WierszSkoroszytu>> &wiersze, const QString &plik);

// The save dialog of the export ("Skoroszyt Excel (*.xlsx)"); an empty name
// when cancelled. Replaceable for tests.
extern std::function<QString(QWidget *)> WybierzPlikExcel;

} // namespace parcels
