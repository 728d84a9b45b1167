#pragma once
// The review of one update run "IMPORT DANYCH Z EWIDENCJI GRUNTÓW": counts of
// every kind of change, changed persons in both versions, new, changed and
// vanished parcels, parcels to restore and their holders; the clerk marks
// what the later steps apply. Each mark is written to its buffer at once,
// through the server, which refuses it once the run has moved on.

#include <QDialog>
#include <QMap>
#include <QVariant>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class QTabWidget;

namespace platform::db {
class Query;
class QueryModel;
} // namespace platform::db

namespace platform::ui {
class DBGrid;
} // namespace platform::ui

class TfmImport : public QDialog {
    Q_OBJECT
public:
    explicit TfmImport(QWidget *owner = nullptr);

    int Kop = 0;

    // One list of marks: its data set, grid and the three buttons.
    struct Lista {
        QString nazwa; // as the server's IMP_ZAZNACZ knows it
        platform::db::Query *q = nullptr;
        platform::db::QueryModel *model = nullptr;
        platform::ui::DBGrid *grid = nullptr;
        QPushButton *btZaznacz = nullptr;
        QPushButton *btWszystkie = nullptr;
        QPushButton *btZadne = nullptr;
    };

    QTabWidget *pageImport;
    QTabWidget *PageOsoby;
    QTabWidget *PagePodmioty;
    QWidget *tsOsoby, *tsDzialki, *tsPodmioty, *tsStatystyka;

    Lista QFZ, QPZ, QPN, QPZ1, QPZ2, QDU, QPU;
    platform::db::Query *VF, *VP, *QDN, *QDZ, *QDPZ, *QP, *qrDzialkiDoPrzywrocenia;
    platform::ui::DBGrid *gridQDN, *gridQDZ, *gridQDPZ, *gridQDNP, *gridQDUP;
    platform::ui::DBGrid *DBGrid13; // parcels to restore
    platform::ui::DBGrid *DBGrid6;  // QPZ1
    QMenu *pmPrzywroc;

    QLabel *lbEG, *lbRolvana;      // the person's land-register and register versions
    QLabel *lbEGP, *lbRolvanaP;
    QMap<QString, QLabel *> liczniki; // the counts by their column in IMP_LICZNIKI
    QLabel *lbPrzywrocenie;

    QCheckBox *cbNoweDzialki, *cbDzialkiDoUsuniecia, *cbZmienionePodmioty, *cbDoPrzywrocenia,
        *cbWylaczoneGrupy, *cbUstawienia;
    QPushButton *btWydruk, *btPodglad;
    QStatusBar *statusBar;

    bool TylkoPodglad = false; // the run has ended: nothing may be marked

    void FormShow();
    void FormActivate();
    void PageOsobyChange();
    void pageImportChange();
    void Liczniki();
    void UpdateStatus(bool value);
    void DBGrid13CellClick(int row, int column);
    void DBGrid6DblClick();
    void cbNoweDzialkiClick();
    // The update report of the run with the options of "Raport z aktualizacji":
    // printed (drukuj) or previewed.
    void WydrukRaportu(bool drukuj);
    void btWydrukClick();
    void btPodgladClick();

    // The buttons of a list: toggle the current row, all, none.
    void Zaznacz(Lista &l);
    void Wszystkie(Lista &l, bool wartosc);

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void budujListe(Lista &l, const QString &nazwa, const QString &sql,
                    const std::vector<std::pair<QString, QString>> &kolumny, QWidget *rodzic,
                    bool zPrzyciskami = true);
    void otworz(platform::db::Query *q);
    void parametryListy(Lista &l, int &kd, int &kd1) const;
    // Reads the list again, on the row of the key.
    void odswiezListe(Lista &l, const QVariant &klucz);
    QVariant kluczPodswietlonego(const Lista &l) const;
    bool shown_ = false;
    bool wrocil_ = false; // the window was left since the counts were read
    bool wydruk_ = false; // a report is running: a second click does nothing
};

// Shows the review of run kop modally.
void PokazImport(int kop, QWidget *owner = nullptr);
