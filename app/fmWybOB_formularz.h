#pragma once
// The precinct picker: a cadastral unit and one of its precincts. The chosen
// precinct's key is left in WybranyKod (0 = cancelled).

#include <QComboBox>
#include <QDialog>
#include <QStringList>
#include <QVariant>

class QLabel;
class QPushButton;

namespace platform::db {
class Query;
}

// A pick list over the rows of a query, as the data-aware look-up lists: each
// item is a row with its key. Picking an item makes that row the query's
// current one. The key chosen stays when the rows are read again; it then
// shows nothing when the new rows lack it.
class LookupComboBox : public QComboBox {
    Q_OBJECT
public:
    LookupComboBox(platform::db::Query *list, const QString &keyField,
                   const QStringList &listFields, QWidget *parent = nullptr);

    QVariant keyValue() const { return key_; }
    void setKeyValue(const QVariant &key);

private:
    void refill();
    void pick(int index);

    platform::db::Query *list_;
    QString keyField_;
    QStringList listFields_;
    QVariant key_;
};

class TfmWybOB_formularz : public QDialog {
    Q_OBJECT
public:
    explicit TfmWybOB_formularz(QWidget *parent = nullptr);

    platform::db::Query *QJE; // cadastral units
    platform::db::Query *QOB; // precincts of the current unit
    QLabel *Label1;
    QLabel *Label2;
    LookupComboBox *dblJE;
    LookupComboBox *dblOB;
    QPushButton *btWybierz;
    QPushButton *btPorzuc;

    void FormCreate();
    void FormActivate();
    void QJEAfterScroll(platform::db::Query &q);
    void btWybierzClick();
    void btPorzucClick();
    void FormClose();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
};
