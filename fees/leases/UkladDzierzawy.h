#pragma once
// The controls of the lease dialog and their layout: the pages "Czynsze",
// "Historia" and "Dokumenty", the rate panel, the data panel with the
// amounts, the remarks and the buttons. The dialog (fees/leases/frmDzierzawa.h)
// fills and wires them.

#include "fees/leases/KwotyDzierzawy.h"

#include <QList>
#include <QStringList>

#include <utility>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class THistoriaDzierzawy;
class TDokumentyDzierzawy;

namespace platform::db {
class QueryModel;
}
namespace platform::ui {
class DBGrid;
}

class UkladDzierzawy {
public:
    // Characters the remarks may hold.
    static constexpr int MaksZnakowUwag = 500;

    // Pages.
    QTabWidget *pgcCzynsze;
    QWidget *tsCzynsze;
    THistoriaDzierzawy *tsHistoria;
    TDokumentyDzierzawy *tsListaDokumentow;

    platform::ui::DBGrid *gridDzierzawy;

    // Rate panel.
    QGroupBox *pnlWyborStawki;
    QComboBox *lookupcbStrefa;
    QComboBox *cbxRokStawki;
    QComboBox *lookupcbRodzajDzialalnosci;
    QLineEdit *edtStawka;
    QGroupBox *DBRadioGroup1;
    QButtonGroup *grOkresStawki;
    QGroupBox *DBRadioGroup2;
    QButtonGroup *grJednostkaStawki;
    // The typed fee's own period and unit, made when first needed.
    QGroupBox *rgbStawkaNa = nullptr;
    QButtonGroup *grStawkaNa = nullptr;
    QGroupBox *rgbStawkaOd = nullptr;
    QButtonGroup *grStawkaOd = nullptr;

    // Data panel.
    QWidget *pnlDane;
    QLineEdit *DBEdit1; // powierzchnia
    QLabel *txtJednostka;
    QLineEdit *DBEdit2; // okres_dzierzawy
    QLabel *lblOkresDzierzawy;
    QLineEdit *DBEdit3; // oplata (typed)
    QLineEdit *DBEdit7; // computed fee
    QDateEdit *dtpOplataOd;
    QComboBox *lookupcbStawkaVAT;
    QLineEdit *edtKwotaVAT;
    QLineEdit *edtOplataBrutto;
    QLineEdit *edtKwotaNettoRok;
    QLineEdit *edtKwotaVATRok;
    QLineEdit *edtKwotaBruttoRok;
    QLineEdit *edtObecnyRok;
    QLabel *Label27;

    QCheckBox *DBCheckBox1;
    QPlainTextEdit *memoUwagi;
    QLabel *lblUwagiZnakow;
    QLineEdit *edtData1;
    QLineEdit *edtKto1;
    QComboBox *cbxObecnyRok;
    QComboBox *cbxRodzajeDzialalnosciFltr;
    QLineEdit *edtTotal;

    QPushButton *btnDefinicjeStawek;
    QPushButton *btnListaDokumentow;
    QPushButton *btnDodaj;
    QPushButton *btnUsun;
    QPushButton *btnZmien;
    QPushButton *btnAnuluj;
    QPushButton *btnZapisz;
    QPushButton *btnOK;

protected:
    // Builds every control into the dialog, the grid over the lease rows.
    void ZbudujUklad(QDialog *okno, platform::db::QueryModel *model);

    // The rate's period kinds, in the order of their ids.
    static const QStringList OkresyStawki;
    static QGroupBox *GrupaRadiowa(const QString &tytul, QButtonGroup *&grupa, QWidget *rodzic);
    static void DodajPozycje(QGroupBox *box, QButtonGroup *grupa, const QString &tekst, int id);
    // The button of id checked; none for an id without one.
    static void Zaznacz(QButtonGroup *grupa, int id);
    // The remarks cut to their limit, their count shown.
    void UstawUwagi();
    // Only a changed text is set: the same text set again still repaints.
    static void Tekst(QLineEdit *e, const QString &tekst);
    // Shows the row's amounts, or none.
    void PokazKwoty(const fees::KwotyWiersza &k);
    void WyczyscKwoty();
    // What the controls allow.
    struct Dostep {
        bool tylkoOdczyt = false;
        bool edycja = false;      // a row is being added or changed
        bool pola = false;        // its own values may be typed
        bool wiersz = false;      // a stored row is shown
        bool usuwanie = false;
        bool zmianaWToku = false; // a change by document is open
        bool zmiana = false;      // "Zmień..." / "Porzuć zmianę"
    };
    void UstawDostep(const Dostep &d);
    // The typed fee's own period and unit groups, units as (abbreviation, key).
    void UtworzGrupyWlasne(const QList<std::pair<QString, int>> &jednostki);

private:
    void PokazLata(const fees::KwotyWiersza &k);
    void ZbudujWyborStawki();
    void ZbudujDane();
    void ZbudujStrone();
    void ZbudujPrzyciski(QDialog *okno);
};
