#pragma once
// "GENERATOR DOKUMENTÓW ": choose kinds of holding, collect parcels and their
// fee-paying holders through the parcel filter, pick templates and a target
// directory, and run the generation (GeneracjaDokumentow.h). The whole
// selection lives in T_WYBOR under the window's own key, removed on every way
// out.

#include "app/IRokOplaty.h"

#include <QDialog>

#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStatusBar;
class TfmFILTR_dzialka;

namespace platform::db {
class Query;
class QueryModel;
} // namespace platform::db
namespace platform::ui {
class DBGrid;
}

class TfmGener_dokument_oplaty : public QDialog, public IRokOplaty {
    Q_OBJECT
public:
    explicit TfmGener_dokument_oplaty(QWidget *owner = nullptr, int kodZmiany = 0);
    ~TfmGener_dokument_oplaty() override;

    int Kop = 0;
    TfmFILTR_dzialka *FiltrDzialek;
    // Shows the filter; the editor's own seam for tests.
    std::function<int(TfmFILTR_dzialka &)> PokazFiltr;

    platform::db::Query *QCH, *QCH1, *QD, *QP, *QD1, *QP1;
    platform::ui::DBGrid *DBGrid1, *DBGrid2, *DBGrid3, *DBGrid4;
    QPushButton *btnDopisz, *btnUsun, *btnWieczysteUz, *btnFiltr, *btnUsunOsobe,
        *btnUsunDzialkiOsoby, *btnPlikWzorcowy, *btnPlikUzasadnienia, *btnKatalogDocelowy,
        *btnUstawienia, *btnGenerujDok, *btnPorzuc;
    QRadioButton *rbBrak, *rbDzialkaOsoba, *rbOsobaDzialka;
    QLineEdit *EDplik, *edtPlikUzasadnienia, *Edit1;
    QMenu *pmUzasadnienie;
    QStatusBar *SB;
    QLabel *Panele[4];

    void OdswiezRokOplaty() override;
    void PokazNumerDokumentu(const QString &numer);
    void ZapiszKatalog(const QString &katalog);
    void UstawPrzyciski(bool wlaczone);

    void btnDopiszClick();
    void btnUsunClick();
    void btnWieczysteUzClick();
    void btnFiltrClick();
    void RGsynchroClick();
    void btnUsunOsobeClick();
    void btnUsunDzialkiOsobyClick();
    void btnGenerujDokClick();

    // Selection modes of RGsynchro: 0 "brak", 1 "działka -> osoba", 2 "osoba -> działka".
    int Synchronizacja() const;
    void UstawSynchronizacje(int tryb);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    void OtworzRodzaje();
    void OtworzDzialki(int osoba);
    void OtworzOsoby(int kd);
    void PrzeliczFiltr();
    void UsunWybor();
    int kodZmiany_ = 0;
    bool wyborUsuniety_ = false;
    bool synchronizuje_ = false;
};

// Creates the window over its owner, runs the preset condition when given,
// shows it modally and returns its result.
int PokazGeneratorDokumentow(const QString &warunek, int kodZmiany = 0, QWidget *wlasciciel = nullptr);

// The previous gross fee of a person for the window: errors are shown and
// give 0.
double DotychczasowaOplataBrutto(int osoba);
