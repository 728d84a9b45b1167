#pragma once
// "Podziały i scalenia działek": how a parcel came about in the land
// register, or what became of it. Division ("Podział"): the parcel it was
// divided from, or itself when it was divided, under "Przed :" and the
// parcels of that division under "Po :". Merger ("Scalenie"): the parcels
// merged with it or into it under "Przed :" and the product under "Po :".
// Read from the genesis table of the land register (schema gmina); values
// under "Przed :" come from the register, under "Po :" from the land
// register. A land register without its genesis table shows nothing. It only
// reads.

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;

namespace platform::db {
class Query;
class QueryModel;
} // namespace platform::db

namespace platform::ui {
class DBGrid;
}

class TPodzialyScaleniaForm : public QDialog {
    Q_OBJECT
public:
    explicit TPodzialyScaleniaForm(QWidget *parent = nullptr);

    // The land-register key of the parcel (kodSIT of M_DZIALKA) in both; 0
    // matches nothing.
    int ObiektN1 = 0;
    int ObiektN2 = 0;

    QLabel *lblOpis;
    QGroupBox *pnlPodzialy;
    QGroupBox *pnlScalenia;
    platform::db::Query *qrPodzialPrzed, *qrPodzialPo, *qrScaleniaPrzed, *qrScaleniaPo;
    platform::db::QueryModel *dsPodzialPrzed, *dsPodzialPo, *dsScaleniaPrzed, *dsScaleniaPo;
    platform::ui::DBGrid *grPodzialPrzed, *grPodzialPo, *grScaleniaPrzed, *grScaleniaPo;
    QPushButton *btnZamknij;

    // Opens the lists for ObiektN1 and ObiektN2; the opener calls it before
    // the dialog shows.
    void FormShow();
    void qrPodzialPrzedAfterScroll();
    void qrScaleniaPrzedAfterScroll();
    void qrPodzialPrzedCalcFields(platform::db::Query &q);

    // The genesis table is there.
    static bool JestGeneza();
};

// Shows the divisions and mergers of a parcel by its land-register key,
// modally.
void PokazPodzialyScalenia(int kodSIT, QWidget *wlasciciel);
