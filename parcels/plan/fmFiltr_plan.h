#pragma once
// The spatial-plan filter: a cadastral unit and three text patterns turned
// into the condition of the contour browser.

#include "parcels/plan/WarunekPlanu.h"

#include <QDialog>

class LookupComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform::db {
class Query;
}

class TfmFiltr_plan : public QDialog {
    Q_OBJECT
public:
    explicit TfmFiltr_plan(QWidget *parent = nullptr);

    // Result of "&Szukaj"; empty: nothing is to be searched.
    WarunekPlanu Warunek;
    // Unit fixed by the caller before showing; 0 = the clerk chooses.
    int Kje = 0;

    platform::db::Query *QJE;
    QLabel *Label4;
    LookupComboBox *dblJE;
    QLineEdit *edSymbol;
    QLineEdit *edUstalenia;
    QLineEdit *edZalecenia;
    QPushButton *BitBtn1; // &Szukaj
    QPushButton *BitBtn2; // &Wyczyść
    QPushButton *BitBtn3; // &Anuluj

    void FormCreate();
    void FormActivate();
    void Label4DblClick();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
