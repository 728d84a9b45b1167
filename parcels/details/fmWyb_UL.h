#pragma once
// The street picker of the address form: the form's list of streets of the
// chosen place, searched by name (the beginning of the full name, or a
// phrase anywhere in it) and by typing into the grid. The street picked
// goes back through WybranyKod; the address form takes it when it is
// activated again.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;
class SzukanieNazwy;

namespace platform::db {
class Query;
class QueryModel;
} // namespace platform::db

namespace platform::ui {
class DBGrid;
}

class TfmWyb_UL : public QDialog {
    Q_OBJECT
public:
    explicit TfmWyb_UL(QWidget *parent = nullptr);

    // The street list of the address form (its parameters c1 and c2 carry
    // the search pattern).
    void UstawUlice(platform::db::QueryModel *dsU);

    QLineEdit *Edit1;
    QGroupBox *RG;
    QRadioButton *RG0; // "Nazwa pełna &Zaczyna się od :"
    QRadioButton *RG1; // "&Nazwa pełna zawiera frazę :"
    QPushButton *BitBtn1;
    platform::ui::DBGrid *DBGrid1;
    QLabel *Label1;
    QPushButton *BitBtn2;
    QPushButton *BitBtn3;
    SzukanieNazwy *Szukanie = nullptr;

    bool Szukanie_aktywne() const { return szukanie_; }

    void FormActivate();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    platform::db::Query *ulice() const;
    void UstawWzorzec(const QString &wzorzec);

    bool szukanie_ = false;
};
