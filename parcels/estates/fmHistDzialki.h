#pragma once
// "Historia działek": for a set of parcels handed over in T_WYBOR, each
// parcel's live row with all its superseded versions, marked with their
// register-change state ("X" closed in a change, "x" closed outside one, "Z"
// an earlier version, "U" the version recording a removal). The list can be
// narrowed to one parcel number or one value, and a click on a change key
// opens that register change. It only reads.
//
// One window for the whole program: the openers bring the open one to the
// front, with the set of its first showing.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform::db {
class Query;
class QueryModel;
class StoredProc;
} // namespace platform::db

namespace platform::ui {
class DBGrid;
}

class TfmHistDzialki : public QDialog {
    Q_OBJECT
public:
    explicit TfmHistDzialki(QWidget *parent = nullptr);
    ~TfmHistDzialki() override;

    // The selection key of the parcels shown (every T_WYBOR row of the key,
    // of any kind); set by the caller before the first showing.
    int Kop = 0;

    platform::db::Query *QDH;
    platform::db::QueryModel *dsDH;
    platform::db::StoredProc *SP_rodzaj; // kinds of value, opened on first use
    platform::ui::DBGrid *DBGrid1;
    QLineEdit *edtNumerDzialki;
    QPushButton *btnSzukajNrDzialki;
    QLineEdit *edtWartoscDzialki;
    QPushButton *btnSzukajWartoscDzialki;

    // Opens the rows of Kop; the openers call it before the window shows.
    void FormShow();
    void btnSzukajNrDzialkiClick();
    void btnSzukajWartoscDzialkiClick();
    void edtNumerDzialkiChange();
    void edtWartoscDzialkiChange();
    void DBGrid1CellClick(int row, int column);
    void QDHCalcFields(platform::db::Query &q);

    // The grid column of a field (-1 when not shown).
    int Kolumna(const QString &pole) const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Deletes the T_WYBOR rows of Kop, once.
    void UsunWybor();

private:
    void ZdejmijFiltr();
    QString tytul_; // the caption at creation, from which filtered captions are built
};

// The open history window of the program; null when there is none.
extern TfmHistDzialki *fmHistDzialki;

// Shows the history of the parcels under the selection key: creates the
// window (owned by the owner given, freed when closed) when there is none,
// or brings the open one to the front unchanged. A failure of the first
// showing frees the new window and is passed on.
TfmHistDzialki *PokazHistorieDzialek(int kop, QWidget *wlasciciel);
