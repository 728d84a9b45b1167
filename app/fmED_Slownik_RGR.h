#pragma once
// The land-use generic groups (M_SLOWNIK_RGR) with the value of one square
// metre, and the recomputation of the parcels' estimated values.

#include <QDialog>
#include <QHash>

class QComboBox;
class QLabel;
class QPushButton;
class QStatusBar;
class QTableView;
class EditableQueryModel;

namespace platform::ui {
class DBNavigator;
}

namespace platform::db {
class FieldLink;
class Query;
class StoredProc;
}

class TfmED_Slownik_RGR : public QDialog {
    Q_OBJECT
public:
    explicit TfmED_Slownik_RGR(QWidget *parent = nullptr);

    bool TylkoOdczyt = false;

    platform::db::Query *Q;  // the groups
    platform::db::Query *QN; // the top-level groups
    platform::db::StoredProc *spPrzelicz;
    EditableQueryModel *dsQ;
    QTableView *DBGrid1;
    platform::ui::DBNavigator *DBNavigator1;
    QComboBox *DBLookupComboBox1; // the superior group of the current row
    QPushButton *btPrzelicz;
    QPushButton *btZamknij;
    QStatusBar *StatusBar1;
    QLabel *StatusPanel0;
    QLabel *StatusPanel1;

    void FormActivate();
    void QCalcFields(platform::db::Query &q);
    void QBeforePost(platform::db::Query &q);
    void QAfterPost(platform::db::Query &q);
    void QBeforeDelete(platform::db::Query &q);
    void QAfterDelete(platform::db::Query &q);
    void btPrzeliczClick();
    void btZamknijClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void CzytajGrupyNadrzedne();

    platform::db::FieldLink *kodNLink_;
    QHash<int, QString> grupyNadrzedne_;
};
