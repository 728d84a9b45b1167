#pragma once
// "PRZEGLĄDANIE JEDNOSTKI EWIDENCYJNE I OBRĘBY": cadastral units and their
// precincts with the count, area and value of their current parcels, and the
// area and value per land-use generic group of the units or precincts chosen
// (T_JEO_RGR_przygotuj over the window's T_WYBOR rows, kind 6 units, 7
// precincts). Not modal.

#include <QDialog>

class QPushButton;

namespace platform::db {
class Query;
class StoredProc;
} // namespace platform::db
namespace platform::ui {
class DBGrid;
}

class TfmPrzeglad_je_obreby : public QDialog {
    Q_OBJECT
public:
    explicit TfmPrzeglad_je_obreby(QWidget *owner = nullptr);
    ~TfmPrzeglad_je_obreby() override;

    platform::ui::DBGrid *DBGrid1; // units
    platform::ui::DBGrid *DBGrid2; // precincts of the unit
    platform::ui::DBGrid *DBGrid3; // result
    QPushButton *btJE, *btObreby;

    platform::db::Query *qje, *QOB;
    platform::db::StoredProc *spZ;
    int kop = 0;

    // "Zestawienie dla JE" (je true) and "Zestawienie dla OBRĘBU".
    void Zestawienie(bool je);

private:
    void UsunWybor(const char *warunek);
};

// The main menu's "Obręby": the window, not modal, owned by the menu.
void PokazJednostkiObreby(QWidget *owner);
