#pragma once
// "WYBÓR DZIAŁEK I PRAW DO WYDRUKU OPŁAT": the fee statement of a whole area
// of the register (all of it, one cadastral unit, or chosen precincts) for
// all, chosen or perpetual-usufruct kinds of holding; "SUMA" totals the
// fees, "WYDRUK OPŁAT" opens the statement's options. The window's parcels
// (co 9) and kinds (co 10) live in T_WYBOR under its own key, deleted with
// its fee rows when the window goes.

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStatusBar;

namespace platform::db {
class Query;
}
namespace platform::ui {
class DBGrid;
}

class TfmDruk_oplaty : public QDialog {
    Q_OBJECT
public:
    explicit TfmDruk_oplaty(QWidget *parent = nullptr);
    ~TfmDruk_oplaty() override;

    int Kop = 0;
    int IloscPraw = 0, IloscDzialek = 0;

    platform::db::Query *qJE, *QOB, *QP;
    QComboBox *dblJE;
    platform::ui::DBGrid *DBGrid1; // precincts of the unit
    platform::ui::DBGrid *DBGrid2; // kinds of holding with fees
    QRadioButton *rbCalaBaza, *rbJednostka, *rbObreby;        // RG1
    QRadioButton *rbWszystkie, *rbWybrane, *rbWieczyste;      // rgPrawa
    QPushButton *Button4, *BitBtn3;                           // "WYDRUK OPŁAT", "SUMA"
    QLabel *Panel4;
    QStatusBar *SB;
    QLabel *SB0, *SB1, *SB2;

    // Rebuilds the window's kinds and parcels from the choices.
    void PrzygotujWybor();
    void Button4Click();
    void BitBtn3Click();

private:
    void OtworzObreby();
    void OznaczPrawa(const std::function<bool(int wiersz)> &czy);
    bool Wybrano();
    int Generuj(const QString &komunikat);
};
