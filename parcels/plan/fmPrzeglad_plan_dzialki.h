#pragma once
// The contours of the spatial plan that a parcel lies in, through the
// parcel's links (M_DZ_PLAN) to plan entries (M_PLAN). Adding and editing go
// through the plan editor; deleting closes or removes the parcel's link, never
// the contour. A sub-form of the parcel editor, which binds a grid of its own
// to dsPLAN_DZ and keeps the form on its current parcel; it also opens on its
// own for a parcel (PokazPlanDzialki).

#include <QDialog>

class QPushButton;

namespace platform::db {
class Query;
class QueryModel;
} // namespace platform::db

namespace platform::ui {
class DBGrid;
class DBNavigator;
class DbMemo;
} // namespace platform::ui

class TfmPrzeglad_plan_dzialki : public QDialog {
    Q_OBJECT
public:
    explicit TfmPrzeglad_plan_dzialki(QWidget *parent = nullptr);

    // The parcel (kod of M_DZIALKA); set by the owner.
    int KodDzialki = 0;
    bool TylkoOdczyt = false;
    // The parcel whose rows the window lists and writes, named in the
    // caption at once: an owner moving the window to another parcel renames it.
    void NazwijDzialke(const QString &numer);

    platform::db::Query *QPLAN_DZ;
    platform::db::Query *qje;
    platform::db::QueryModel *dsPLAN_DZ;
    platform::ui::DBGrid *DBGrid1;
    platform::ui::DbMemo *DBMemo1;
    platform::ui::DbMemo *DBMemo2;
    platform::ui::DBNavigator *DBNavigator1;
    QPushButton *Button1; // Historia

    void FormCreate();
    void FormActivate();
    void QPLAN_DZCalcFields(platform::db::Query &q);
    void QPLAN_DZBeforeDelete(platform::db::Query &q);
    void DBGrid1CellClick(int column);
    void NowyKontur();
    void EdytujKontur();
    void Button1Click();

    // What the parcel editor does when its current parcel changes: the list
    // is reread for the parcel and the open change. Returns the text of the
    // editor's status panel: "PLAN:" and the number of contours, or "" when
    // there are none.
    QString UstawDzialke(int kodDzialki);
    // The parcel's cadastral unit as the last activation found it (0: none).
    int Jednostka() const { return kje_; }
    bool Historia() const { return historia_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void otworzListe();
    void pokazEdytor(int kod);

    int kje_ = 0;
    bool historia_ = false;
};

// Shows the plan contours of a parcel non-modally on their own; the window
// frees itself when closed.
void PokazPlanDzialki(int kodDzialki, bool tylkoOdczyt, QWidget *wlasciciel);
