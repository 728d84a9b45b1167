#pragma once
// "ZESTAWIENIA": area and value statements of the register by precinct,
// person kind, kind of holding, land-use group or acquisition mode, for the
// whole base, a unit or chosen precincts, current or as the difference from
// a snapshot; computed by the server (T_ZESTAW_generuj) over the precincts the
// window puts in T_WYBOR under its own key, shown, summed and printed.

#include <QDialog>

class LookupComboBox;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStatusBar;
class QWidget;

namespace platform::db {
class Query;
class QueryModel;
class StoredProc;
} // namespace platform::db
namespace platform::ui {
class DBGrid;
}
namespace platform::report {
class Report;
}

class TfmPrzeglad_zestawienie : public QDialog {
    Q_OBJECT
public:
    explicit TfmPrzeglad_zestawienie(QWidget *owner = nullptr);
    ~TfmPrzeglad_zestawienie() override;

    QButtonGroup *RG1; // "Rodzaj zestawienia": 0..4
    QButtonGroup *RG2; // 0 "Aktualne", 1 "Różnicowe"
    QButtonGroup *RG3; // "Zakres obszarowy": 0..2
    QWidget *Panel3;   // "Wybierz zestawienie :"
    LookupComboBox *DBLDATA;
    QLabel *DBText1;
    QWidget *PanelZasob;
    LookupComboBox *dblZasob;
    platform::ui::DBGrid *DBGrid1; // units
    platform::ui::DBGrid *DBGrid2; // precincts of the unit, multi-selection
    platform::ui::DBGrid *DBGrid3; // result
    QPushButton *btGeneruj, *btWydruk, *btPodglad;
    QCheckBox *cbUstaw;
    QStatusBar *SB;
    QLabel *SBPanel1, *SBPanel2;

    platform::db::Query *qZ, *QZasob, *QJE, *QO;
    platform::db::StoredProc *spZ;
    platform::db::QueryModel *modelWyniku;
    int kop = 0;

    void FormCreate();
    void btGenerujClick();
    void btWydrukClick();
    void btPodgladClick();

    // The printout of the result shown, as "Wydruk" and "Podgląd" make it.
    platform::report::Report *UtworzWydruk();
    // The heading of the printout for the choices made.
    QString Naglowek() const;

private:
    void UstawWidocznosc();
    void PokazOpisStanu();
    void PoOtwarciuWyniku();
    void ZamknijWynik();

    QString sumaPow_, sumaWart_, sumaDpow_, sumaDwart_;
    int rodzajWyniku_ = 0;
    bool roznicowyWyniku_ = false;
    QString naglowekWyniku_;
};

// The main menu's "Generowanie zestawienia": the window, modally.
void PokazZestawienia(QWidget *owner = nullptr);
