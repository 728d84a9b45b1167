#pragma once
// The coded dictionary M_SLOWNIK: the generic editor of one dictionary type,
// and what its editors share (the grid that edits in place, the data
// navigator, the buttons "&Nowy", "&Usuń", "&Zapisz", "&Porzuć", "&Koniec").

#include "platform/db/QueryModel.h"
#include "platform/ui/DBNavigator.h"

#include <QDialog>
#include <QSet>
#include <QString>
#include <functional>

class QPushButton;
class QTableView;
class QVBoxLayout;

namespace platform::db {
class Query;
}

// A grid model that edits its query's current record in place, as data-aware
// grids did: typing into a cell puts the record into edit state. An empty
// text is no value (NULL).
class EditableQueryModel : public platform::db::QueryModel {
    Q_OBJECT
public:
    // Answers whether a value may be written into a field; a refusal leaves
    // the field as it was.
    using Validator = std::function<bool(const QString &field, const QVariant &value)>;

    explicit EditableQueryModel(platform::db::Query *query, QObject *parent = nullptr);

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }
    void setFieldReadOnly(const QString &field, bool readOnly);
    bool isFieldReadOnly(const QString &field) const;
    void setValidator(Validator validator) { validator_ = std::move(validator); }

    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    bool readOnly_ = false;
    QSet<QString> readOnlyFields_; // lower case
    Validator validator_;
};

// The data navigator of the dictionary editors.
using DataNavigator = platform::ui::DBNavigator;

// What the editors of M_SLOWNIK rows share: the grid over the query Q, the
// navigator and the five buttons. Each button returns the focus to the grid.
class DictionaryEditor : public QDialog {
    Q_OBJECT
public:
    explicit DictionaryEditor(QWidget *parent = nullptr);

    platform::db::Query *Q;
    EditableQueryModel *dsQ;
    QTableView *DBGrid1;
    DataNavigator *DBNavigator1;
    QPushButton *btNowy;
    QPushButton *btUsun;
    QPushButton *btZapisz;
    QPushButton *btPorzuc;
    QPushButton *btKoniec;

    void btNowyClick();
    void btUsunClick();
    void btZapiszClick();
    void btPorzucClick();
    void btKoniecClick();

protected:
    bool editing() const;
    // Read-only mode: grid read-only, the editing buttons disabled, the
    // navigator reduced to its moving buttons.
    void applyReadOnly(bool readOnly);
    // Shows the entries of one dictionary type, read-only when asked.
    void openType(int typ, bool readOnly);
    // The question before a deletion ("Usuwanie"); No cancels it silently.
    static void confirmDeletion();
    QVBoxLayout *layout_;
};

// The generic editor of one dictionary type.
class TfmSlownik : public DictionaryEditor {
    Q_OBJECT
public:
    explicit TfmSlownik(QWidget *parent = nullptr);

    int Typ = 0;
    bool TylkoOdczyt = false;
    QString Tytul; // caption; empty = the caption of the type

    // The caption of a type, empty for a type without one.
    static QString TytulTypu(int typ);

    void FormActivate();
    void QBeforeDelete(platform::db::Query &q);
    void QNewRecord(platform::db::Query &q);
    void QBeforePost(platform::db::Query &q);

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
};
