#pragma once
// The spatial-plan editor: one entry of the plan (a contour of a cadastral
// unit: symbol, provisions, recommendations) and the parcels assigned to it.
// A new entry may instead take over an existing one of the same symbol or
// one picked through the plan filter; the parcel the editor was opened for
// is then assigned to it.

#include "parcels/plan/OknaPlanu.h"
#include "parcels/plan/WarunekPlanu.h"

#include <QDialog>

class LookupComboBox;
class QLabel;
class QPushButton;
class TfmFiltr_plan;

namespace platform::db {
class Query;
class QueryModel;
} // namespace platform::db

namespace platform::ui {
class DBGrid;
class DBNavigator;
class DbEdit;
class DbMemo;
} // namespace platform::ui

class TfmEd_Plan : public QDialog {
    Q_OBJECT
public:
    explicit TfmEd_Plan(QWidget *parent = nullptr);

    // Set by the opener before showing. Kod: the entry (0 = new-entry
    // mode); the editor sets it when it switches to a matched or picked
    // entry. KodDzialki: the parcel a new, matched or picked entry is
    // assigned to (0 = none). Kje: the unit fixed by the opener (0 = the
    // clerk chooses it).
    int Kod = 0;
    int KodDzialki = 0;
    int Kje = 0;

    platform::db::Query *QJE; // cadastral units
    platform::db::Query *QP;  // the entry
    platform::db::Query *QD;  // its assigned parcels
    platform::db::Query *QOB; // precincts of the unit
    platform::db::Query *QDW; // parcels of the precinct not assigned yet
    platform::db::Query *QPP; // an entry of a symbol
    platform::db::QueryModel *dsD;

    LookupComboBox *dblJE;
    platform::ui::DbEdit *DBEdit1; // symbol
    platform::ui::DbMemo *DBMemo1; // ustalenia
    platform::ui::DbMemo *DBMemo2; // zalecenia
    platform::ui::DBNavigator *DBN;
    QPushButton *BitBtn3; // &Filtr
    platform::ui::DBGrid *DBGrid1;
    platform::ui::DbMemo *DBMemo3; // the note of an assigned parcel
    LookupComboBox *dblOB;
    LookupComboBox *dblDZ;
    QPushButton *btDopisz;
    QPushButton *btUsun;

    void FormCreate();
    void FormActivate();
    void QPAfterOpen(platform::db::Query &q);
    void QPAfterScroll(platform::db::Query &q);
    void QPBeforeInsert(platform::db::Query &q);
    void QPNewRecord(platform::db::Query &q);
    void QPBeforePost(platform::db::Query &q);
    void QPAfterPost(platform::db::Query &q);
    void QJEAfterScroll(platform::db::Query &q);
    void QOBAfterScroll(platform::db::Query &q);
    void QDBeforePost(platform::db::Query &q);
    void dblDZEnter();
    void DBEdit1Enter();
    void DBEdit1Exit();
    void BitBtn3Click();
    void WybierzKonturPlanu(const WarunekPlanu &warunek);
    void btDopiszClick();
    void btUsunClick();
    void DBMemo3DblClick();
    void dsPStateChange();
    void dsDStateChange();
    bool FormCloseQuery();
    void FormClose();

    // Posts the entry with the parcel's assignment in one transaction;
    // false when it was refused (the form stays as it was).
    bool Zapisz();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int stempel() const;
    int kodWpisu() const; // the entry shown, 0 for none or one not saved
    void otworzPrzypisane(int kz);
    void otworzWolne();
    void przejdzDoWpisu(int kod);

    TfmFiltr_plan *filtr_ = nullptr;
    WarunekPlanu ostatniWarunek_;
    QString zapamietanySymbol_;
    bool wstawiany_ = false; // the last post was an insert
    QString tytul_;
};
