#pragma once
// The addresses of one parcel, with the street picker. The list shows the
// parcel's current links to addresses and the links the open register change
// has closed (marked "X"); editing and deleting go through the links (see
// AdresyDzialki.h), so an address that other parcels or persons use never
// changes under them.
//
// Owned by the parcel editor, which binds its address grid to dsA, sets the
// public fields and opens QA for each parcel; it also opens on its own for a
// parcel key.

#include "platform/db/ObjectKinds.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class TfmWyb_UL;

namespace platform::db {
class Query;
class QueryModel;
} // namespace platform::db

namespace platform::ui {
class DBGrid;
class DBNavigator;
class DbEdit;
class DbLookupCombo;
} // namespace platform::ui

class TfmED_ADRES : public QDialog {
    Q_OBJECT
public:
    explicit TfmED_ADRES(QWidget *parent = nullptr);

    // Opened on its own for a parcel key: the parcel's addresses, the places
    // of its precinct; non-modal, freed when closed.
    static TfmED_ADRES *Otworz(int kodDzialki, bool tylkoOdczyt, QWidget *wlasciciel = nullptr);

    // Set by the owner.
    int Obiekt = 0;        // the parcel
    int RodzajObiektu = platform::db::kRodzajDzialka; // a parcel: the list and the edits go through its links
    int KodObrebu = 0;     // the parcel's precinct: restricts the places offered
    bool TylkoOdczyt = false;
    // The parcel whose rows the window lists and writes, named in the
    // caption at once: an owner moving the window to another parcel renames it.
    void NazwijDzialke(const QString &numer);

    // The list of the parcel's addresses (before the owner opens QA).
    void UstawZapytanieAdresow();
    // The places of the parcel's precinct (before the owner opens QM); all
    // places when none is assigned to the precinct.
    void OgraniczMiejscowosci();

    platform::db::Query *QA;  // the addresses; calculated CALY (one line) and Z (marker)
    platform::db::Query *QUM; // every street with its place
    platform::db::Query *QM;  // the places
    platform::db::Query *QU;  // the streets of one place (km), searched (c1, c2)
    platform::db::QueryModel *dsA;
    platform::db::QueryModel *dsU;
    platform::ui::DBGrid *DBGrid1;
    QComboBox *dblM;
    platform::ui::DbLookupCombo *dblU;
    platform::ui::DbEdit *DBEdit1; // "&Nr domu:"
    platform::ui::DbEdit *DBEdit2; // "&Kod pocztowy:"
    platform::ui::DBNavigator *DBN;
    QPushButton *BitBtn1; // "&Lista"
    QPushButton *BitBtn2; // "U&suń kod pocztowy"
    TfmWyb_UL *fmWyb_UL;

    // Whether the form works through the links of a parcel.
    bool DlaDzialki() const { return Obiekt > 0 && RodzajObiektu == platform::db::kRodzajDzialka; }

    void FormActivate();
    void BitBtn1Click();
    void BitBtn2Click();
    void QMAfterScroll();
    void QAAfterScroll();
    void QACalcFields(platform::db::Query &q);
    void QABeforePost(platform::db::Query &q);
    void QABeforeDelete(platform::db::Query &q);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int wybranaUlica_ = 0; // the street the picker returned last, not yet taken
    // The street list of a place, every street.
    void WczytajUlice(const QVariant &km);
    // The place of the street list shown in dblM.
    void WypelnijMiejscowosci();
    void ZaznaczMiejscowosc();
    void OtworzNaLinku(int kodLinku, int pozycja);

    QVariant km_; // the place whose streets QU lists
    QString bazaQA_;
    QString bazaQM_;
};
