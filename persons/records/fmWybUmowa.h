#pragma once
// "Wybór umowy": the contracts found by kind, signature, dates, way of use
// and description; "&Wybierz" leaves the picked contract's key in
// WybranyKod (0 when none was picked). Contracts without a kind or a way of
// use are listed too.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace platform::db {
class Query;
class QueryModel;
} // namespace platform::db

namespace platform::ui {
class DBGrid;
class DbEdit;
} // namespace platform::ui

class TfmWybUmowa : public QDialog {
    Q_OBJECT
public:
    explicit TfmWybUmowa(QWidget *parent = nullptr);

    platform::db::Query *QU;
    platform::db::QueryModel *dsU;
    platform::ui::DBGrid *DBGrid1;
    QComboBox *cbRodzaj, *cbSposob;
    QLineEdit *edSygnatura, *edOpis;
    platform::ui::DbEdit *edDataOd, *edDataDo, *edKoniecOd, *edKoniecDo;
    QPushButton *btSzukaj, *btWybierz;

    void btSzukajClick();
    void btWybierzClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void WypelnijSlownik(QComboBox *combo, int typ);
    QString Zapytanie; // the design statement
};
