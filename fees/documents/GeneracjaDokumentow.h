#pragma once
// The run of the fee-document generator, free of widgets: one RTF document
// per selected person, written in one database transaction.
//
// Documents are written under temporary names in the target directory
// (".~<kop>-<n>.rtf") and take their final names only after the commit; an
// error of any kind rolls the transaction back (the document numbers drawn in
// it come back) and deletes every file the run wrote. A rename that fails
// after the commit is reported with both names and the file is kept.

#include "platform/db/Decimal.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <stdexcept>

namespace platform::db {
class Query;
}

// An error that ends the run; message() is what the user sees.
class EGeneracjaDokumentow : public std::runtime_error {
public:
    explicit EGeneracjaDokumentow(const QString &message);
    QString message() const { return message_; }

private:
    QString message_;
};

struct RataDokumentu {
    int rok = 0;
    platform::db::Decimal kwota;
};
using RatyDokumentu = std::array<RataDokumentu, 3>;

// Reopens the query (rata_za_rok, razem_kwota_brutto); false when it has no
// rows. Each item takes the year and the amount + extra; a fourth year
// throws EGeneracjaDokumentow.
bool WczytajRaty(platform::db::Query &q, RatyDokumentu &raty, const platform::db::Decimal &extra);

// The file stem of a person's name: Polish letters transliterated, ASCII
// letters and digits kept, everything else dropped; "osoba" when nothing is
// left.
QString RdzenNazwyPliku(const QString &nazwa);

// The previous gross fee of a person (V_OPLATY.suma_oplat_stara, 0 without a
// row). Database errors are thrown.
platform::db::Decimal OplataDotychczasowa(int osoba);

// The selection key of a generator window or run, held by this session
// while it works (generator_zajmij / generator_zwolnij): taking it removes the
// selection rows that windows and runs which died left behind. Database
// errors are thrown.
void ZajmijKlucz(int kop);
void ZwolnijKlucz(int kop);

// Removes the hidden documents (".~<kop>-<n>.rtf") that runs which died left
// in the directory: their numbers came back with the rolled-back run and went
// to other letters. Those of live keys stay.
void UsunPorzuconeDokumenty(const QString &katalog);

struct ParametryGeneracji {
    int kop = 0;
    QString plikWzorcowy;     // the chosen template; its directory holds the four
    QString plikUzasadnienia; // the justification, copied for documents with instalments
    QString katalogDocelowy;
    // Persons marked in the list (osoba, rodzaj); empty: every person of co 84.
    QList<QPair<int, int>> zaznaczone;
};

struct WynikGeneracji {
    QStringList pliki;         // final paths of the documents, in run order
    QStringList bledyNazw;     // renames that failed after the commit
    QStringList bledyOplat;    // persons whose fee could not be computed: no document
    QStringList pominieci;     // other persons without a document, each with the reason
    QStringList bezAdresu;     // persons whose document went out without an address
    QString biezacyNumer;      // Current_Doc_No after the run
    bool przerwano = false;    // cancelled or stopped at the "Raty" question
};

class TGeneracjaDokumentow {
public:
    explicit TGeneracjaDokumentow(ParametryGeneracji parametry);

    // Shows progress through the global progress window when set.
    bool pokazPostep = true;
    // Asked when a document with instalments finds none; false stops the run.
    std::function<bool(const QString &pytanie)> pytanieORaty;

    // Runs the whole generation. A fee that cannot be computed leaves that
    // person without a document, noted in bledyOplat, and the run goes on.
    // Any other error throws EGeneracjaDokumentow with its text after
    // rolling back and deleting the run's files.
    WynikGeneracji Wykonaj();

    // "Nie można zapisywać w katalogu docelowym %s." when the directory
    // cannot take a new file; empty when it can.
    static QString SprawdzKatalog(const QString &katalog);

private:
    ParametryGeneracji p_;
};
