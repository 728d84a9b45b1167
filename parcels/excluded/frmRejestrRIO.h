#pragma once
// "Odznaczanie działek z zasobu": the property stock on the left, the parcels
// excluded from it on the right (singly by rio, or through a switched-off
// registration sub-group, drawn green); parcels move between the two by rio.

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QStatusBar;
class TfmFILTR_dzialka;
namespace platform::db {
class Query;
class QueryModel;
} // namespace platform::db
namespace platform::ui {
class DBGrid;
}

class TfrmRejestrRIO : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRejestrRIO(QWidget *owner = nullptr);
    ~TfrmRejestrRIO() override;

    // Seams: how the search filter and the configurator are shown (modally,
    // by default).
    std::function<int(TfmFILTR_dzialka &)> PokazFiltr;
    std::function<int()> PokazKonfigurator;

    platform::db::Query *qrDzialki, *qrRIO;
    platform::db::QueryModel *dsDzialki, *dsRIO;
    platform::ui::DBGrid *DBGridDzialki, *DBGridRIO;
    QPushButton *btnDodaj, *btnUsunx, *btnFiltr, *btnUwagi, *btnDrukujDzialkiRIO, *btnZamknij;
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3;
    QStatusBar *SB;
    QLabel *Panel1, *Panel2;

    int AktualnaDzialka() const { return aktualna_; }
    QString Warunek() const { return warunek_; }
    TfmFILTR_dzialka *Filtr() const { return filtr_; }

    void btnDodajClick();
    void btnUsunxClick();
    void btnFiltrClick();
    void btnUwagiClick();
    void btnDrukujDzialkiRIOClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void OtworzDzialki(int pozycja = -1);
    void OtworzRIO(int pozycja = -1);
    void Przewinieto(platform::db::Query &q);
    void UstawStan();
    void ZaznaczWszystkieWiersze(platform::ui::DBGrid *siatka, bool zaznacz);
    // The selected rows' codes, or the current row's without a selection.
    QList<int> WybraneKody(platform::ui::DBGrid *siatka) const;

    TfmFILTR_dzialka *filtr_ = nullptr;
    QString tekstDzialek_; // the stock's statement without a search condition
    QString warunek_;
    int aktualna_ = -1;
};

void ShowRejestrRIO();
