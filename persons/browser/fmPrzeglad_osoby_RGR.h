#pragma once
// The land uses of the parcels the person browser chose: one row per usage
// group with its parent group, area and value, read again on every
// activation (T_OSOBA_RGR_generuj over the browser's key), with their sums.

#include <QDialog>

class QLabel;
class QPushButton;

namespace platform::db {
class StoredProc;
}
namespace platform::ui {
class DBGrid;
}

class TfmPrzeglad_osoby_RGR : public QDialog {
    Q_OBJECT
public:
    explicit TfmPrzeglad_osoby_RGR(QWidget *owner = nullptr);

    int Kop = 0;
    // The person kind whose ownership less usufruct counts; 0: whole areas.
    int RodzajGM = 0;

    platform::db::StoredProc *spRGR;
    platform::ui::DBGrid *DBGrid1;
    QLabel *lbSumy;
    QPushButton *btDruk;

    void FormActivate();
    void btDrukClick();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
};
