#pragma once
// The lease dialog's page "Historia": the history rows of the holder row's
// leases, newest first, and the archive printout of the leases as they stood
// on a chosen day ("Wydruk archiwalny na dzień :").

#include <QWidget>

class QDateEdit;
class QPlainTextEdit;
class QPushButton;

namespace platform::db {
class Query;
class QueryModel;
} // namespace platform::db

namespace platform::ui {
class DBGrid;
}

class THistoriaDzierzawy : public QWidget {
    Q_OBJECT
public:
    explicit THistoriaDzierzawy(QWidget *parent = nullptr);

    platform::db::Query *qrHistoriaOplat;
    platform::db::QueryModel *dsHistoriaOplat;
    platform::ui::DBGrid *gridHistoria;
    QPlainTextEdit *memoOpis;
    QDateEdit *dtpDataHist;
    QPushButton *btnDrukujHistOplat;

    // The lessee's name and address as the printout heads them, read when
    // the page is shown.
    QString NazwaOsoby;
    QString AdresOsoby;

    // Reads the history of the lessee on the parcel under the holder row.
    void Otworz(int osoba, int obiekt, int kodp, int rodzajOsoby);
    void Zamknij();
    // "Podgląd": the printout for the chosen day, or the message that there
    // is nothing for it.
    void btnDrukujHistOplatClick();

private:
    int kodp_ = 0;
};
