#pragma once
// The update report "ZESTAWIENIE DZIAŁEK I PODMIOTÓW W AKTUALIZACJI BAZY
// ROLVANY": for one run, the new parcels with their holders, the vanished
// parcels with their register holders, the parcels whose holders change, and
// the removed parcels the run can bring back with the holders they had. The
// run is the one master row; each section and each list of holders is read
// by one statement over the whole run, and the test for excluded
// registration groups is a column of the section's own statement.

#include "platform/report/Report.h"

#include <QString>
#include <QVariant>
#include <functional>

class QPrinter;
class QWidget;

namespace platform::db {
class Connection;
class Query;
} // namespace platform::db

// "ul/um" of a buffered or register share; a missing or zero part is "1".
QString UdzialTekst(const QVariant &ul, const QVariant &um);

class TrepImport : public platform::report::Report {
public:
    explicit TrepImport(platform::db::Connection *connection);
    ~TrepImport() override;

    bool DrukujNoweDzialki = false;
    bool DrukujDzialkiDoUsuniecia = false;
    bool DrukujZmienionePodmioty = false;
    bool DrukujDzialkiDoPrzywrocenia = false;
    bool UkryjWylaczoneGrupy = false;
    // Whether the current parcel of the changed-holder section prints (and
    // with it its holders); true again after each build.
    bool DrukujPodmioty = true;
    // The running number of the printed rows of the restore section.
    int LicznikPozycji = 0;

    // The run (its parameter "kod" set by the caller) and the sections under it.
    platform::db::Query *QIMP, *QDN, *QPN, *QDU1, *QPU, *QDPZ, *QPZ1, *QPZ2, *QDP, *qrPodmiot;

    void prepare() override;

    // "not exists" over the holder rows of `tabela` of kind `rodzaj` for the
    // parcel `obiekt` (of run `kop` where given, closed by change `kz` where
    // given) that carry an excluded registration group: a group that some
    // current register holder row carries with grupa_wybor 0. The arguments
    // are column expressions of the section's statement.
    static QString BrakWylaczonejGrupy(const QString &tabela, const QString &kop, const QString &obiekt,
                                       int rodzaj, const QString &kz = {});

    // The statements of the data sets: the run's with the parameter :kod,
    // the others with :kop; for the report and for measuring it.
    enum Sekcja { sQIMP, sQDN, sQPN, sQDU1, sQPU, sQDPZ, sQPZ1, sQPZ2, sQDP, sQrPodmiot, sIle };
    static QString Sql(Sekcja s);

private:
    QString tekst(platform::db::Query *q, const char *pole) const;
    QString cID(platform::db::Query *q, const char *obreb) const;
    QString cDZ(platform::db::Query *q, const char *jednostka, const char *obreb) const;
    void sprawdzTeryt(platform::db::Query *q, const char *jednostka);
};

// The report's options as the review sets them.
struct OpcjeRaportuImportu {
    bool noweDzialki = true;
    bool dzialkiDoUsuniecia = true;
    bool zmienionePodmioty = true;
    bool dzialkiDoPrzywrocenia = true;
    bool ukryjWylaczoneGrupy = false;
    bool ustawieniaWydruku = false; // the printer dialog before printing
};

// Builds the report of run kop behind the hourglass and previews it, or
// prints it (drukuj): on the default printer, or through the printer dialog
// when the settings are asked for or no printer is set up; a cancelled
// dialog prints nothing. An error ends the report in the error box. True
// when the report was shown or printed.
bool WydrukRaportuImportu(int kop, const OpcjeRaportuImportu &opcje, bool drukuj, QWidget *parent = nullptr);

// Test seam, process-wide: sets up the default printer for a print without
// the dialog (tests send it to a PDF file); empty restores the real one.
void setDrukarkaDomyslnaHook(std::function<void(QPrinter &)> hook);
