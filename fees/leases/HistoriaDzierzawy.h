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

    // Made when the page is first opened or shown: most dialogs never show it.
    platform::db::Query *qrHistoriaOplat = nullptr;
    platform::db::QueryModel *dsHistoriaOplat = nullptr;
    platform::ui::DBGrid *gridHistoria = nullptr;
    QPlainTextEdit *memoOpis = nullptr;
    QDateEdit *dtpDataHist = nullptr;
    QPushButton *btnDrukujHistOplat = nullptr;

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

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Zbuduj();

    int kodp_ = 0;
};
