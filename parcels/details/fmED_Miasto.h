#pragma once
// The dictionary of places and of the streets of each place, from which the
// addresses of parcels and persons are built. Both lists are edited in place
// through their boxes and navigators; a place or a street that addresses
// still use is not deleted, and the clerk is told what uses it.

#include <QDialog>

class QGroupBox;
class QLabel;
class SzukanieNazwy;

namespace platform::db {
class Query;
class QueryModel;
} // namespace platform::db

namespace platform::ui {
class DBGrid;
class DBNavigator;
class DbEdit;
} // namespace platform::ui

class TfmED_Miasto : public QDialog {
    Q_OBJECT
public:
    explicit TfmED_Miasto(QWidget *parent = nullptr);

    // The menu's "Miejscowości i ulice": the dictionary, modal, freed when closed.
    static void Pokaz();

    platform::db::Query *QM;
    platform::db::Query *QU;
    platform::db::QueryModel *dsM;
    platform::db::QueryModel *dsU;
    QGroupBox *GroupBox1;
    QGroupBox *GroupBox2;
    platform::ui::DBGrid *DBGrid1;
    platform::ui::DBGrid *DBGrid2;
    platform::ui::DbEdit *DBEdit1; // "&Miejscowość:"
    platform::ui::DbEdit *DBEdit2; // "&Teryt:"
    platform::ui::DbEdit *DBEdit3; // "&Poczta:"
    platform::ui::DbEdit *DBEdit4; // "P&aństwo:"
    platform::ui::DbEdit *DBEdit5; // "&Nazwa ulicy:"
    platform::ui::DbEdit *DBEdit6; // "Przedrostek:"
    platform::ui::DBNavigator *DBNavigator1;
    platform::ui::DBNavigator *DBNavigator2;
    QLabel *Label1; // search text of the places
    QLabel *Label2; // search text of the streets
    SzukanieNazwy *SzukanieM;
    SzukanieNazwy *SzukanieU;

    void FormActivate();
    void QMAfterInsertOrEdit();
    void QUBeforeInsert();
    void QUAfterInsert(platform::db::Query &q);
    void QUAfterEdit();
    void QMBeforeDelete(platform::db::Query &q);
    void QUBeforeDelete(platform::db::Query &q);
    void FormClose();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Esc: asks before a place or street being edited is thrown away.
    void reject() override;

private:
    // Refuses the deletion with the reason when anything uses the row, else
    // asks the clerk.
    void PotwierdzUsuniecie(const QString &funkcjaUzycia, int kod);
};
