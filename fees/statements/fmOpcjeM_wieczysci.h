#pragma once
// "OPCJE WYDRUKU OPŁAT Z BAZY ROLVANY": the options of the fee statement of
// a run its caller prepared in T_WIECZYSCI under Kop: the fee kind, the
// year and the order, then the statement previewed or printed.

#include "app/WydrukOplat.h"

#include <QDialog>
#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TRaportOplat;

namespace platform::db {
class Query;
}

class TfmOpcjeM_wieczysci : public QDialog {
    Q_OBJECT
public:
    explicit TfmOpcjeM_wieczysci(QWidget *parent = nullptr);
    ~TfmOpcjeM_wieczysci() override;

    int Kop = 0;

    QLabel *lblRodzajOplat;
    QComboBox *cbRodzajOplat; // items carry the fee kind (Qt::UserRole)
    QComboBox *cbRokOplat;
    QRadioButton *rbOsobami, *rbDzialkami; // RG1 "Sortowanie"
    QCheckBox *cbustaw;                    // "Ustawienia": the print dialog first
    QPlainTextEdit *Memo1;
    QPushButton *BitBtn1, *BitBtn2, *btZamknij; // "Wydruk", "Podgląd", "Zamknij"
    platform::db::Query *qrLataOplat;

    // The memo's line "Rodzaj opłat : %s za rok %s".
    void OpiszFiltr();
    // The statement of the chosen kind, year and order: printed or previewed.
    // Nothing to print gives "Brak danych do raportu!".
    void DrukujOplaty(bool drukuj);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QButtonGroup *RG1;
};

// T_WIECZYSCI_generuj for the set of kop (0: every holder); the rows written.
int GenerujWykazOplat(int kop, int kodOsoby);

// The fee statement of a caller's set: generation, the options window while
// the fee list has rows, and the fee rows deleted on every way out. The
// fees subsystem installs it as WydrukOplat().
int PokazWydrukOplat(const ZlecenieWydrukuOplat &zlecenie);
