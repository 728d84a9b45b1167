#pragma once
// A real estate: parcels of one precinct under a designation and one value
// (every parcel of it points to it through M_DZIALKA.kn). Lists its parcels
// and lets the clerk add and remove parcels, shows its valuations and the
// holders of its first parcel, and, when the value changes, recomputes the
// annual fees of the holders of all its parcels, offering instalments where
// a perpetual-usufruct fee would more than double.
//
// A new real estate (Kod 0) is written only when the clerk saves it: its
// row, the parcels handed over in T_WYBOR (co 55, Kop) and the holders' fees
// in one transaction; closing without saving leaves nothing behind. A save
// of a changed value writes the fees, the instalments and the row in one
// transaction: "Anuluj" in the instalment question, or instalments that
// already reach the fee year, leave the database as it was.

#include "platform/db/Decimal.h"

#include <QDialog>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QStatusBar;
class ListaPodmiotow;

namespace platform::db {
class Query;
class QueryModel;
class StoredProc;
} // namespace platform::db

namespace platform::ui {
class DBGrid;
class DBNavigator;
class DbEdit;
class DbLookupCombo;
} // namespace platform::ui

class TfmED_nieruchomosc : public QDialog {
    Q_OBJECT
public:
    using Decimal = platform::db::Decimal;

    explicit TfmED_nieruchomosc(QWidget *parent = nullptr);
    ~TfmED_nieruchomosc() override;

    // Set by the caller before the form is shown.
    int Ko = 0;               // precinct of the real estate
    int Kod = 0;              // the real estate; 0 = a new one
    int Kop = 0;              // selection key of the parcels of a new one (T_WYBOR co 55)
    bool TylkoOdczyt = false; // browse mode: nothing is created or changed

    // Shows the valuation form of the real estate (the valuations part of the
    // program installs it); without it a double click on the valuations
    // does nothing.
    static std::function<void(int kodNieruchomosci, const QString &tytul, bool tylkoOdczyt, QWidget *wlasciciel)>
        PokazWyceny;

    platform::db::Query *QN;  // the real estate
    platform::db::StoredProc *SP_rodzaj;
    platform::db::Query *qob; // its precinct and unit
    platform::db::Query *QD;  // its parcels
    platform::db::QueryModel *dsD;
    platform::db::Query *QJE, *QO, *QDW; // parcels to add: unit, precinct, parcel
    platform::db::Query *QW;  // its valuations and negotiations, newest first
    platform::db::QueryModel *dsW;

    platform::ui::DbEdit *DBEdit1; // OZNACZ
    platform::ui::DbEdit *DBEdit2; // WARTOSC
    platform::ui::DbLookupCombo *DBLRODZAJ;
    platform::ui::DBNavigator *DBNavigator1;
    QLabel *LABEL_JE, *LABEL_OBREB;
    platform::ui::DBGrid *DBGrid3; // parcels
    QComboBox *DBLookupComboBox1, *DBLookupComboBox2, *dblDZ;
    QPushButton *btWstaw, *Button1, *Button2;
    platform::ui::DBGrid *DBGrid1; // valuations
    platform::ui::DBGrid *DBGrid2; // holders of the first parcel
    QStatusBar *SB;
    std::array<QLabel *, 5> Panele{};

    ListaPodmiotow *Podmioty = nullptr; // the holder list of the first parcel

    void FormShow();
    void QNAfterOpen();
    void Sumuj(); // the parcel totals
    void DBLookupComboBox1Change();
    void DBLookupComboBox2Change();
    void Button1Click(); // "Dopisz"
    void Button2Click(); // "Usuń"
    void btWstawClick();
    void UstawWstaw();
    void DBGrid1DblClick();
    void QNBeforeEdit(platform::db::Query &q);
    void QNBeforePost(platform::db::Query &q);
    void QNAfterPost(platform::db::Query &q);
    void QNBeforeDelete(platform::db::Query &q);
    // Asked before the form closes; false keeps it open.
    bool FormCloseQuery();

    // The value saved last and the value at the start of the edit.
    Decimal ZapisanaWartosc;
    Decimal WartoscPrzedEdycja;
    QStringList RodzajeWieczyste;

    void done(int r) override;

private:
    void buildLayout();
    void OtworzQN(int kod);
    void OtworzPodmioty();
    // The fee recomputation of a save; throws platform::Abort when the save
    // is abandoned.
    void PrzeliczOplaty(platform::db::Query &q);
    // After a failed save: the saved row (an abandoned one), or what the
    // clerk typed (an error).
    void Przywroc(bool nowa, bool porzucony, const QVariantList &wpisane);
    bool zapisWiersza_ = false;
    bool wierszZapisany_ = false;
    bool usunieta_ = false;
};

// Opens the real estate modally: Kod 0 for a new one made of the parcels of
// the selection key (T_WYBOR co 55). Returns the key of the real estate
// afterwards (0 when none was saved).
int EdytujNieruchomosc(int ko, int kod, int kop, bool tylkoOdczyt, QWidget *wlasciciel);
