#pragma once
// The contour browser: the current plan entries that satisfy the filter's
// condition, with their texts and the parcels assigned to them. In browse
// mode it opens the plan editor; in pick mode it hands one entry back in
// WybranyKod.

#include "parcels/plan/WarunekPlanu.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QStatusBar;

namespace platform::db {
class Query;
class QueryModel;
} // namespace platform::db

namespace platform::ui {
class DBGrid;
class DBNavigator;
class DbMemo;
} // namespace platform::ui

class TfmWyb_plan : public QDialog {
    Q_OBJECT
public:
    explicit TfmWyb_plan(QWidget *parent = nullptr);

    // The list's statement as designed, taken at creation.
    QString Zapytanie;
    // Appended to Zapytanie; set by the caller.
    WarunekPlanu Warunek;
    // 1 = pick mode, 0 = browse mode; set by the caller.
    int TrybWyboru = 0;

    platform::db::Query *QPLAN;
    platform::db::Query *QD;
    platform::db::QueryModel *dsPLAN;
    platform::db::QueryModel *dsD;
    platform::ui::DBGrid *DBGrid1;
    platform::ui::DBGrid *DBGrid2;
    platform::ui::DBNavigator *DBNavigator1;
    platform::ui::DbMemo *DBMemo1;
    platform::ui::DbMemo *DBMemo2;
    QPushButton *btWybierz;
    QPushButton *btEdycja;
    QPushButton *btNowy;
    QPushButton *BtRelacje;
    QStatusBar *StatusBar1;
    QLabel *Panel1;
    QLabel *Panel2;

    void FormCreate();
    void FormActivate();
    void QPLANAfterOpen(platform::db::Query &q);
    void QPLANAfterClose();
    void QPLANAfterScroll(platform::db::Query &q);
    void QPLANBeforeDelete(platform::db::Query &q);
    void QDAfterOpen(platform::db::Query &q);
    void QDAfterClose();
    void BtRelacjeClick();
    void btEdycjaClick();
    void btNowyClick();
    void btWybierzClick();
    void DBGrid1CellClick(int column);
    void FormClose();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void otworzListe();
};

// The main menu's "&Plan zagospodarowania przestrzennego": the filter, then
// the browser over what it found.
void PokazPlanZagospodarowania();
