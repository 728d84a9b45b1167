#pragma once
// "PRZEGLĄDANIE DANYCH O OSOBIE/OSOBACH": the persons found by the person
// search under the key Kop and, for the current person, the selected ones or
// all of them, the parcels they hold with areas and values in proportion to
// their shares ("Działki"), the stock shares of those parcels ("Zestaw.
// działek"), their land uses ("Zestawienie RGR") and the fee statement of
// the current person ("Wydruk opłat dla OSOBY"). Non-modal; every work row
// it writes carries Kop and goes when the window closes.

#include "persons/browser/SzukanieOsob.h"

#include <QDialog>

class LookupComboBox;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;

namespace platform::db {
class Query;
class QueryModel;
} // namespace platform::db
namespace platform::ui {
class DBGrid;
}

class TfmPrzeglad_osoby : public QDialog {
    Q_OBJECT
public:
    explicit TfmPrzeglad_osoby(QWidget *owner = nullptr);
    ~TfmPrzeglad_osoby() override;

    int Kop = 0;

    // Area.
    QLabel *lbJE, *lbObreb;
    LookupComboBox *dblJE, *dblObreb;
    // Holding criteria, as the search left them.
    QComboBox *cbKCH, *cbRodzajOsoby;
    QGroupBox *gbOkres;
    QLineEdit *edPoczatekOd, *edPoczatekDo, *edKoniecOd, *edKoniecDo;
    QCheckBox *cbJednaOsoba, *cbUwzglWlasnosc, *cbWlasnosc, *cbBezWU;
    QGroupBox *gbOsoby;
    platform::ui::DBGrid *DBGrid1; // persons, multi-selection
    platform::ui::DBGrid *DBGrid2; // parcels
    platform::ui::DBGrid *DBGrid3; // stock shares
    QLabel *lbGenerowanie;
    QPushButton *btDzialki, *btZestawDzialek, *btRGR, *btOplaty, *btDruk;
    QMenu *pmZasob;
    QAction *miGmina, *miSkarb, *miPowiat;
    QStatusBar *SB;
    QLabel *Panele[3];

    platform::db::Query *QJE, *QObreb, *QOsoby, *QDzialki, *QUdzialy, *QZasob;

    void FormActivate();
    // The persons of the key, read again (the current person and the
    // selection stay where they were).
    void CzytajOsoby();
    void btDzialkiClick();
    void btZestawDzialekClick();
    void ZestawienieUdzialow(int kodZasobu);
    void btRGRClick();
    void btOplatyClick();
    void btDrukClick();

    // The current person's key; 0 when the list is empty.
    int BiezacaOsoba() const;
    // The persons of a key (parameter :kop), as the list and "every person"
    // read them.
    static QString OsobyKlucza();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void WybierzOsoby();
    // The parcel search over the chosen persons; false (with the message
    // shown) when a date is wrong, and then nothing was written.
    bool SzukajDzialek();
    bool SprawdzDaty(persons::DatyPrawa &daty);
    void UsunWybraneOsoby();
    // The parcels of the chosen persons and the stock shares of those
    // parcels, read into their grids with their counts and sums.
    void CzytajDzialki();
    void CzytajUdzialy(int KodRodzajuZasobu);
    void ZamknijDzialki();
    void ZamknijUdzialy();
    void UstawStatus(int panel, const QString &tekst);
    void UsunDaneRoboczych();

    bool pierwszeOtwarcie_ = true;
};

// The main menu's "Przeglądanie" > "Osoby": the search, then the browser
// over what it found (not when the search was abandoned).
void PrzegladajOsoby(QWidget *owner = nullptr);
