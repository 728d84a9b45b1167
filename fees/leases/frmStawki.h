#pragma once
// The lease-rent rate editor " DEFINICJE STAWEK CZYNSZU DZIERŻAWNEGO": per
// zone (M_SLOWNIK typ 29) and year of validity, one rate for each kind of
// activity (typ 30) with its value, period and unit of area (typ 31).

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace platform::db {
class Query;
class QueryModel;
} // namespace platform::db

namespace platform::ui {
class DBGrid;
class DbEdit;
class DbLookupCombo;
class DbRadioGroup;
} // namespace platform::ui

class TfrmStawki : public QDialog {
    Q_OBJECT
public:
    explicit TfrmStawki(QWidget *owner = nullptr);

    // Editing allowed; set before the editor is shown.
    bool Edycja = true;

    platform::db::Query *qrStawki;
    platform::db::Query *qrPrzedmiot;
    platform::db::Query *qrJednostki;
    platform::db::Query *qrStrefa;
    platform::db::QueryModel *dsStawki;

    QComboBox *cbStrefy;
    QComboBox *cbRokStawki;
    platform::ui::DBGrid *gridStawki;
    QWidget *pnlEdycja;
    platform::ui::DbEdit *edWartosc;
    platform::ui::DbLookupCombo *lookupRodzajDzialalnosci;
    platform::ui::DbLookupCombo *lookupJednostka;
    QLabel *lblednostkaOpis;
    platform::ui::DbRadioGroup *rgOkresStawki;
    platform::ui::DbEdit *edRok;
    QWidget *pnlPrzyciski;
    QPushButton *btnDodaj;
    QPushButton *btnUsun;
    QPushButton *btnAnuluj;
    QPushButton *btnZapisz;
    QPushButton *btnOK;

    void FormShow();
    void OtworzStawki();
    void btnDodajClick();
    void btnUsunClick();
    void btnAnulujClick();
    // False when the rate was not saved (a check failed: the row stays in
    // edit; the server refused it: the row is cancelled).
    bool btnZapiszClick();
    bool FormCloseQuery();

    // The year shown by the year list.
    int WybranyRok() const;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void WypelnijLata(int rokDoWyboru);
    void UstawPrzyciski();
    void SprawdzStawke();
    bool shown_ = false;
};

// Shows the rate editor modally; read-only when asked.
void ShowStawki(bool tylkoOdczyt, QWidget *wlasciciel = nullptr);
