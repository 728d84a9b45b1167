#pragma once
// "STATYSTYKA RODZAJU GRUNTU": area and value of chosen land-use generic
// groups on the current register, per cadastral unit and precinct, for the
// whole register or one stock owner, with or without perpetual usufruct
// (T_RGR_przygotuj over the groups the window puts in T_WYBOR co 6 under its
// own key), with the totals of each unit.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStatusBar;
class QLabel;

namespace platform::db {
class Query;
class StoredProc;
} // namespace platform::db
namespace platform::ui {
class DBGrid;
}

class TfmPrzeglad_RGR : public QDialog {
    Q_OBJECT
public:
    explicit TfmPrzeglad_RGR(QWidget *owner = nullptr);
    ~TfmPrzeglad_RGR() override;

    QLineEdit *Edit1; // "KRŚT :"
    QLineEdit *Edit2; // "Sposób użytkowania :"
    QPushButton *btFiltruj, *btWszystkie;
    QGroupBox *gbRodzaje; // "Rodzaje gruntu"
    platform::ui::DBGrid *DBGrid1;
    QPushButton *btZestawienie;
    QComboBox *cb1;
    QCheckBox *cbWU; // "Bez wieczyst."
    platform::ui::DBGrid *DBGrid2;
    QListWidget *ListBox1;
    QStatusBar *SB;
    QLabel *Panel1, *Panel2;

    platform::db::Query *QS;
    platform::db::StoredProc *spZ;
    int kop = 0;

    void btFiltrujClick();
    void btWszystkieClick();
    void btZestawienieClick();

protected:
    bool eventFilter(QObject *obiekt, QEvent *zdarzenie) override;

private:
    void OtworzQS(const QString &warunki);
    void UsunWybor();
    QString bazaQS_;
};

// The main menu's "Rodzaje użytkowania gruntu": the window, modally.
void PokazStatystykeRGR(QWidget *owner = nullptr);
