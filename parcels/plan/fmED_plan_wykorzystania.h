#pragma once
// The use plan of a parcel year by year: a year, a kind of planned use
// (dictionary 28) and a description per row, keyed by the parcel's
// land-register key and kept through register changes. A sub-form of the
// parcel editor, which keeps it on its current parcel; it also opens on its
// own for a parcel (PokazPlanWykorzystania).

#include <QDialog>
#include <QVariant>

class QPushButton;

namespace platform::db {
class Query;
class QueryModel;
} // namespace platform::db

namespace platform::ui {
class DBGrid;
class DBNavigator;
class DbEdit;
class DbLookupCombo;
class DbMemo;
} // namespace platform::ui

class TfmED_plan_wykorzystania : public QDialog {
    Q_OBJECT
public:
    explicit TfmED_plan_wykorzystania(QWidget *parent = nullptr);

    // The parcel's land-register key (0 when it has none); set by the owner.
    int KodSIT = 0;
    bool TylkoOdczyt = false;
    // The parcel whose rows the window lists and writes, named in the
    // caption at once: an owner moving the window to another parcel renames it.
    void NazwijDzialke(const QString &numer);

    platform::db::Query *QPLAN;
    platform::db::Query *QS; // kinds of planned use
    platform::db::QueryModel *dsPLAN;
    platform::ui::DBGrid *DBGrid1;
    platform::ui::DbEdit *DBEdit1;
    platform::ui::DbLookupCombo *DBLookupComboBox1;
    platform::ui::DbMemo *DBMemo1;
    platform::ui::DBNavigator *dbnplan;
    QPushButton *btHistoria;

    void FormCreate();
    void FormActivate();
    void QPLANCalcFields(platform::db::Query &q);
    void QPLANBeforeInsert(platform::db::Query &q);
    void QPLANNewRecord(platform::db::Query &q);
    void QPLANBeforePost(platform::db::Query &q);
    void QPLANBeforeDelete(platform::db::Query &q);
    void DBGrid1CellClick(int column);
    void btHistoriaClick();

    // What the parcel editor does when its current parcel changes: the
    // parcel's kodSIT (null or 0: none) and the open change; the list is
    // reread only when it was open. Returns the caption of the editor's
    // action: "Plan wyk." or, with rows, "Plan wyk.:" and the latest year.
    QString UstawDzialke(const QVariant &kodSIT);
    // The caption of the editor's action for the list as it stands.
    QString OpisAkcji() const;
    bool Historia() const { return historia_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ustawEdycje(bool wlaczona);

    bool historia_ = false;
};

// Shows the use plan of a parcel (the key of M_DZIALKA) non-modally on its
// own; the window frees itself when closed.
void PokazPlanWykorzystania(int kodDzialki, bool tylkoOdczyt, QWidget *wlasciciel);
