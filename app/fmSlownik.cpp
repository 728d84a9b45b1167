/*
 * The grid model that edits a query's current record in place, the dictionary editor built around
 * it, and the generic editor of one M_SLOWNIK type. A cell edit goes through
 * EditableQueryModel::setData, which moves the query to the edited row and puts it into edit
 * state; the buttons then post, cancel, insert or delete through that same query. TfmSlownik
 * supplies the SQL and the column and hooks the query's BeforeDelete, OnNewRecord and BeforePost
 * events. Typ, TylkoOdczyt and Tytul must be set before the dialog is shown, because showing it
 * opens the query for that type.
 */
#include "app/fmSlownik.h"

#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/ColumnFit.h"
#include "platform/ui/Messages.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using platform::db::DatasetState;
using platform::db::Query;

// ---- EditableQueryModel ----------------------------------------------------

EditableQueryModel::EditableQueryModel(Query *query, QObject *parent)
    : platform::db::QueryModel(query, parent)
{
}

// Resetting the model makes attached views ask for flags again, so every cell changes its editable
// state at once.
void EditableQueryModel::setReadOnly(bool readOnly)
{
    beginResetModel();
    readOnly_ = readOnly;
    endResetModel();
}

// Names are kept lower case so the check ignores the case of the field name; unlike setReadOnly
// this does not reset the model.
void EditableQueryModel::setFieldReadOnly(const QString &field, bool readOnly)
{
    if (readOnly)
        readOnlyFields_.insert(field.toLower());
    else
        readOnlyFields_.remove(field.toLower());
}

bool EditableQueryModel::isFieldReadOnly(const QString &field) const
{
    return readOnlyFields_.contains(field.toLower());
}

// A cell is editable only when the index is valid, the model is not read-only, a query is set, the
// column maps to a field and that field is not marked read-only; otherwise the base flags pass
// unchanged.
Qt::ItemFlags EditableQueryModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = platform::db::QueryModel::flags(index);
    const int field = fieldIndex(index.column());
    if (!index.isValid() || readOnly_ || field < 0 || !query())
        return f;
    if (isFieldReadOnly(query()->fieldNames().value(field)))
        return f;
    return f | Qt::ItemIsEditable;
}

namespace {

// Null equals only null; other values compare by their text, so the number 5 and the text "5"
// count as the same value.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.toString() == b.toString();
}

} // namespace

bool EditableQueryModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    Query *q = query();
    const int field = fieldIndex(index.column());
    if (role != Qt::EditRole || !q || field < 0 || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const QString name = q->fieldNames().value(field);
    QVariant v = value;
    // An empty string becomes a null variant, so clearing a cell stores NULL.
    if (v.metaType().id() == QMetaType::QString && v.toString().isEmpty())
        v = QVariant();
    // recNo is 1-based and rows are 0-based: an edit in row 3 first moves the query to record 4,
    // so the value is read and written on the right record.
    if (index.row() != q->recNo() - 1)
        q->setRecNo(index.row() + 1);
    // Because this check comes before the validator, an unchanged value is never validated and
    // never puts the record into edit state.
    if (sameValue(q->value(name), v))
        return true; // left as it was: no edit
    // A refusal returns false before edit() is called, so the record stays as it was.
    if (validator_ && !validator_(name, v))
        return false;
    // The record stays in edit state with the new value until it is posted or cancelled.
    q->edit();
    q->field(field).setValue(v);
    return true;
}

// ---- DictionaryEditor ------------------------------------------------------

DictionaryEditor::DictionaryEditor(QWidget *parent)
    : QDialog(parent),
      Q(new Query(dmRolvana ? dmRolvana->ADO : nullptr, this)),
      dsQ(new EditableQueryModel(Q, this)),
      DBGrid1(new QTableView(this)),
      DBNavigator1(new DataNavigator(Q, this)),
      btNowy(new QPushButton(QStringLiteral("&Nowy"), this)),
      btUsun(new QPushButton(QStringLiteral("&Usuń"), this)),
      btZapisz(new QPushButton(QStringLiteral("&Zapisz"), this)),
      btPorzuc(new QPushButton(QStringLiteral("&Porzuć"), this)),
      btKoniec(new QPushButton(QStringLiteral("&Koniec"), this)),
      layout_(new QVBoxLayout(this))
{
    // The dialog deletes itself once closed, so callers must not use it after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(560, 460);
    DBNavigator1->setConfirmDelete(false); // the editors ask themselves where they ask
    // Posts and deletes are written to M_SLOWNIK, the table that the subclasses' queries read.
    Q->setUpdateTable(QStringLiteral("M_SLOWNIK"));
    dsQ->bindView(DBGrid1);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // Each title whole beside the stretched last column.
    platform::ui::fitColumnsAlways(DBGrid1);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    // AnyKeyPressed lets typing straight into a cell open its editor.
    DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btNowy, btUsun, btZapisz, btPorzuc}) {
        // Not auto-default, so Enter pressed while a button has the focus does not press it.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    btKoniec->setAutoDefault(false);
    buttons->addWidget(btKoniec);

    // Stretch factor 1 gives the grid all the extra height.
    layout_->addWidget(DBGrid1, 1);
    layout_->addWidget(DBNavigator1);
    layout_->addLayout(buttons);

    connect(btNowy, &QPushButton::clicked, this, &DictionaryEditor::btNowyClick);
    connect(btUsun, &QPushButton::clicked, this, &DictionaryEditor::btUsunClick);
    connect(btZapisz, &QPushButton::clicked, this, &DictionaryEditor::btZapiszClick);
    connect(btPorzuc, &QPushButton::clicked, this, &DictionaryEditor::btPorzucClick);
    connect(btKoniec, &QPushButton::clicked, this, &DictionaryEditor::btKoniecClick);
}

bool DictionaryEditor::editing() const
{
    return Q->isEditing();
}

// Does nothing while a record is being edited or inserted, so a second insert never abandons an
// unsaved row.
void DictionaryEditor::btNowyClick()
{
    DBGrid1->setFocus();
    if (editing())
        return;
    Q->insert();
    // The inserted record is at row recNo - 1; the editor opens on its first column only when that
    // column is editable.
    const QModelIndex cell = dsQ->index(Q->recNo() - 1, 0);
    DBGrid1->setCurrentIndex(cell);
    if (dsQ->flags(cell) & Qt::ItemIsEditable)
        DBGrid1->edit(cell);
}

// Deletes only outside edit state; the BeforeDelete hook can still stop the deletion.
void DictionaryEditor::btUsunClick()
{
    DBGrid1->setFocus();
    if (!editing())
        Q->deleteRecord();
}

// Posts only while editing; the BeforePost hook may cancel the record and throw.
void DictionaryEditor::btZapiszClick()
{
    DBGrid1->setFocus();
    if (editing())
        Q->post();
}

// Drops the unposted changes, or the new unposted record, only while editing.
void DictionaryEditor::btPorzucClick()
{
    DBGrid1->setFocus();
    if (editing())
        Q->cancel();
}

void DictionaryEditor::btKoniecClick() { close(); }

// openType calls this only with true, so a dialog once made read-only stays read-only for its
// later opens.
void DictionaryEditor::applyReadOnly(bool readOnly)
{
    dsQ->setReadOnly(readOnly);
    for (QPushButton *b : {btNowy, btUsun, btZapisz, btPorzuc})
        b->setEnabled(!readOnly);
    DBNavigator1->setMovingOnly(readOnly);
}

void DictionaryEditor::openType(int typ, bool readOnly)
{
    if (readOnly)
        applyReadOnly(true);
    // The query is closed so the new parameter takes effect; reopening fetches the rows of that
    // type.
    Q->close();
    Q->setParam(QStringLiteral("typ"), typ);
    Q->open();
    DBGrid1->setFocus();
}

void DictionaryEditor::confirmDeletion()
{
    const int answer = platform::ui::messageBox(
        QStringLiteral("Czy usunąć daną pozycję ze słownika?"), QStringLiteral("Usuwanie"),
        platform::ui::Icon::Question, platform::ui::btYesNo);
    // Throwing Abort from inside the BeforeDelete hook is what stops the deletion.
    if (answer != platform::ui::mrYes)
        throw platform::Abort();
}

// ---- TfmSlownik ------------------------------------------------------------

TfmSlownik::TfmSlownik(QWidget *parent) : DictionaryEditor(parent)
{
    setWindowTitle(QStringLiteral("SŁOWNIK"));
    // kod, typ and kodsit are fetched for the hooks; only opis is given a column in setColumns.
    Q->setSql(QStringLiteral("select kod,typ, opis,kodsit from M_slownik where typ=:typ\n"
                             "order by opis"));
    dsQ->setColumns({{QStringLiteral("opis"), QStringLiteral("Opis elementu słownika")}});

    // The query calls these hooks around delete, insert and post.
    Q->BeforeDelete = [this](Query &q) { QBeforeDelete(q); };
    Q->OnNewRecord = [this](Query &q) { QNewRecord(q); };
    Q->BeforePost = [this](Query &q) { QBeforePost(q); };
}

// Types without a case, such as 4, give an empty caption, so FormActivate keeps the current title.
QString TfmSlownik::TytulTypu(int typ)
{
    switch (typ) {
    case 1: return QStringLiteral(" SPOSOBY POZYSKANIA");
    case 2: return QStringLiteral(" SPOSOBY USTALANIA WARTOŚCI ");
    case 3: return QStringLiteral(" LISTA BIEGŁYCH");
    case 5: return QStringLiteral(" RODZAJE OBCIĄŻEŃ PRAWEM RZECZOWYM");
    case 6: return QStringLiteral(" RODZAJE WŁADANIA GRUNTEM ");
    case 7: return QStringLiteral(" RODZAJE WŁADANIA BUDYNKIEM");
    case 8: return QStringLiteral(" RODZAJE WŁADANIA LOKALEM");
    case 9: return QStringLiteral(" PRZEZNACZENIA BUDYNKÓW");
    case 10: return QStringLiteral(" RODZAJE LOKALI");
    case 11: return QStringLiteral(" ŹRÓDŁA DOKUMENTÓW");
    case 12: return QStringLiteral(" RODZAJE OSÓB");
    case 13: return QStringLiteral(" SPOSOBY ZBYCIA NIERUCHOMOŚCI");
    case 15: return QStringLiteral(" RODZAJE DOKUMENTÓW");
    case 18: return QStringLiteral(" REJESTRY OSÓB PRAWNYCH");
    case 19: return QStringLiteral(" SĄDY REJESTROWE");
    case 20: return QStringLiteral(" RODZAJE ZMIAN");
    case 23: return QStringLiteral(" RODZAJE UZBROJENIA TERENU");
    case 29: return QStringLiteral(" STREFY CZYNSZU DZIERŻAWNEGO");
    case 30: return QStringLiteral(" RODZAJE DZIAŁALNOŚCI CZYNSZÓW DZIERŻAWNYCH");
    default: return QString();
    }
}

// Each show reopens the query with the current Typ and TylkoOdczyt.
void TfmSlownik::showEvent(QShowEvent *event)
{
    DictionaryEditor::showEvent(event);
    FormActivate();
}

void TfmSlownik::FormActivate()
{
    // An explicit Tytul wins over the type's caption; when both are empty the title is left as it
    // was.
    const QString tytul = Tytul.isEmpty() ? TytulTypu(Typ) : Tytul;
    if (!tytul.isEmpty())
        setWindowTitle(tytul);
    openType(Typ, TylkoOdczyt);
}

void TfmSlownik::QBeforeDelete(Query &) { confirmDeletion(); }

// A new kind of person is one of the program's own, outside the land
// register's codes.
void TfmSlownik::QNewRecord(Query &q)
{
    // Only type 12 gets a default kodsit; for other types the field is left unset.
    if (Typ == 12)
        q.field(QStringLiteral("kodsit")).setValue(40);
}

void TfmSlownik::QBeforePost(Query &q)
{
    // setData turns an emptied cell into NULL, so a cleared description is refused too; cancel
    // drops the record and Abort stops the post.
    if (q.field(QStringLiteral("opis")).isNull()) {
        platform::ui::messageBox(QStringLiteral("Podaj opis elementu słownika!"), TytulAplikacji(),
                                 platform::ui::Icon::Error);
        q.cancel();
        throw platform::Abort();
    }
    // typ is forced to the editor's type, so a new row lands in the list being shown.
    q.field(QStringLiteral("typ")).setValue(Typ);
}

// Clearing Tytul makes the next showing fall back to the type's caption unless a caption is set
// again.
void TfmSlownik::done(int result)
{
    Q->close();
    Tytul.clear();
    DictionaryEditor::done(result);
}
