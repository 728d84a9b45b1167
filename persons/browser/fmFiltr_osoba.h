#pragma once
// "KRYTERIA WYBORU OSOBY/OSÓB": criteria for natural persons, for legal
// persons and institutions, and for holdings; "&Szukaj" runs the matching
// searches, which put the persons found into T_WYBOR under the form's key
// Kop, and leaves the result in WybranyKod: Kop when a search ran, -Kop when
// no criterion was given, 0 when the search was abandoned.

#include "persons/browser/SzukanieOsob.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace platform::db {
class Query;
}

class TfmFiltr_osoba : public QDialog {
    Q_OBJECT
public:
    explicit TfmFiltr_osoba(QWidget *owner = nullptr);

    // The selection key, taken when the form is first shown.
    int Kop = 0;
    // The result also left in WybranyKod; 0 until a search ran.
    int Wynik = 0;

    QTabWidget *PageControl1;
    // "FIZYCZNA"
    QComboBox *cbNazwisko, *cbImie, *cbPESEL, *cbINNY, *cbMiastoF, *cbUlicaF;
    QLineEdit *edKodPF, *edNrdF, *edNrMF;
    // "PRAWNA"
    QComboBox *cbNazwa, *cbNIP, *cbREGON, *cbMiastoP, *cbUlicaP;
    QLineEdit *edKodPP, *edNrdP, *edNrMP;
    // Above the pages.
    QComboBox *cbKCH, *cbRodzajOsoby;
    // "Okres prawa"
    QGroupBox *gbOkres;
    QLineEdit *edPoczatekOd, *edPoczatekDo, *edKoniecOd, *edKoniecDo;
    QPushButton *btWyczysc, *btSzukaj, *btPorzuc;

    platform::db::Query *QSL, *QPESEL, *QINNY, *QMIASTO, *QULICA, *QOSP, *QNIP, *QREGON;

    void FormCreate();
    void FormActivate();
    void btWyczyscClick();
    void btSzukajClick();
    void btPorzucClick();

    // The criteria as the boxes hold them.
    persons::KryteriaOsob Kryteria() const;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QLineEdit *dataPrawa(int ktora) const;
};

// The main menu's search: the form, modally; the result as in WybranyKod.
int PokazFiltrOsoby(QWidget *owner = nullptr);
