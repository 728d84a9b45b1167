#pragma once
// What the units of Query share: the dataset's state behind its pointer, and
// the comparisons on the server's text of a row that locate and the filter
// both use. Included by Query's own sources only.

#include "platform/db/Query.h"

#include "platform/db/DbError.h"
#include "platform/db/FilterExpression.h"
#include "platform/db/RowStore.h"
#include "platform/db/RowWriter.h"

#include <QHash>
#include <QPointer>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace platform::db {

inline bool editing(DatasetState state)
{
    return state == DatasetState::Edit || state == DatasetState::Insert;
}

inline bool asciiOnly(const char *s, int length)
{
    for (int i = 0; i < length; ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80)
            return false;
    return true;
}

inline char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

inline bool equalAsciiCi(const char *a, const char *b, int length)
{
    for (int i = 0; i < length; ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

inline constexpr int calcChunkBits = 12;
inline constexpr int calcChunkRows = 1 << calcChunkBits;

// The lengths of the statement's limited text columns, by lower-case name,
// kept beside the query for fieldMaxLength().
inline constexpr const char *kColumnLengths = "rolvanaColumnLengths";

// An extra field: calculated or looked up.
struct ExtraField {
    QString name;
    bool lookup = false;
    bool number = false; // a calculated amount
    QString keyFields;
    QPointer<Query> dataset;
    QString lookupKeyFields;
    QString resultField;
};

// A condition of the filter compiled for the open dataset.
struct Query::Compiled {
    enum Mode { Generic, Null, Text, Number };
    const FilterCondition *source = nullptr;
    int index = -1;
    Mode mode = Generic;
    QByteArray utf8;
    long double number = 0; // the constant as a number, for numbers of any mode
    // The constant converted to the type of the values compared with it,
    // once for all rows (dates and times).
    mutable QMetaType convertedType;
    mutable QVariant converted;
};

struct Query::Impl {
    QString sql;
    std::vector<std::pair<QString, QVariant>> params;
    int timeoutMs = 0;
    std::vector<ExtraField> extras;
    QHash<QString, QString> displayFormats; // by lower-case field name
    QHash<QString, QString> editFormats;

    RowStore store;
    QStringList names;
    QHash<QString, int> byName; // lower case
    QHash<QString, int> asked;  // by the spelling callers use
    int dataColumns = 0;

    std::vector<int> view;      // row ids in the order shown
    std::vector<bool> gone;     // ids of deleted rows and cancelled inserts
    bool active = false;
    quint64 generation = 0;     // openings
    quint64 changes = 0;        // any change of rows, for indexes of lookups
    int current = -1;           // position in view
    bool bof = true;
    bool eof = true;
    DatasetState state = DatasetState::Inactive;
    std::vector<QVariant> original; // the current row's data before the edit
    bool wasChanged = false;        // the row had edits of its own before this one
    std::vector<bool> assigned;     // data fields set during the edit
    int probeId = -1;               // the row under OnCalcFields or OnFilterRecord
    bool calculating = false;

    // Calculated values, in chunks of rows allocated when first computed.
    struct CalcChunk {
        std::vector<QVariant> values; // rows x extras
        std::vector<bool> done;
    };
    mutable std::vector<std::unique_ptr<CalcChunk>> calc;

    // Indexes of this dataset by key fields, for lookups into it.
    struct KeyIndex {
        std::vector<int> fields;
        quint64 changes = 0;
        quint64 generation = 0;
        QHash<QString, int> ids;
    };
    std::vector<KeyIndex> indexes;

    QString filterText;
    FilterExpression filterExpression;
    std::vector<std::vector<Compiled>> compiled;
    bool filtered = false;
    QString sortField;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;

    int disabled = 0;
    bool pendingReset = false;
    bool pendingScroll = false;
    bool pendingState = false;

    QPointer<Query> master;
    std::vector<std::pair<QString, QString>> masterFields; // param, master field
    std::vector<std::pair<QString, QString>> followedPairs;
    QVariantList masterValues;
    quint64 masterGeneration = 0;
    bool followedOnce = false;

    QString updateTable;
    QStringList keyFields;
    std::unique_ptr<RowWriter> writer;

    // The writer of the update table; DbError when the dataset has none.
    RowWriter &tableWriter(Connection *connection)
    {
        if (updateTable.isEmpty())
            throw DbError(QStringLiteral("Zbiór danych nie ma tabeli do zapisu."));
        if (!writer)
            writer = std::make_unique<RowWriter>(connection, updateTable, keyFields);
        return *writer;
    }

    int rowCount() const { return int(view.size()); }
    int columnCount() const { return int(names.size()); }
    int currentId() const { return current >= 0 && current < rowCount() ? view[size_t(current)] : -1; }
    bool isExtra(int index) const { return index >= dataColumns; }
    const ExtraField &extra(int index) const { return extras[size_t(index - dataColumns)]; }

    void addName(const QString &name)
    {
        if (!byName.contains(name.toLower())) // of two fields of one name, the first
            byName.insert(name.toLower(), int(names.size()));
        names << name;
        asked.clear(); // a name asked for before may be here now
    }

    std::vector<unsigned> sourceTables() const
    {
        std::vector<unsigned> tables;
        for (const ColumnInfo &column : store.columns())
            tables.push_back(column.tableOid);
        return tables;
    }

    bool isGone(int id) const { return id < int(gone.size()) && gone[size_t(id)]; }
    void markGone(int id)
    {
        if (int(gone.size()) <= id)
            gone.resize(size_t(store.rowIds()), false);
        gone[size_t(id)] = true;
    }

    CalcChunk &chunk(int id) const
    {
        const size_t c = size_t(id >> calcChunkBits);
        if (calc.size() <= c)
            calc.resize(c + 1);
        if (!calc[c])
            calc[c] = std::make_unique<CalcChunk>();
        CalcChunk &k = *calc[c];
        // A chunk grows with the rows calculated in it: most lists hold a few
        // rows and are reopened often.
        const size_t slot = size_t(id & (calcChunkRows - 1));
        if (k.done.size() <= slot) {
            const size_t rows = std::min(size_t(calcChunkRows), std::max({slot + 1, k.done.size() * 2, size_t(16)}));
            k.values.resize(rows * extras.size());
            k.done.resize(rows, false);
        }
        return k;
    }
    QVariant &calcSlot(int id, int extraIndex) const
    {
        return chunk(id).values[size_t(id & (calcChunkRows - 1)) * extras.size() + size_t(extraIndex)];
    }
};

} // namespace platform::db
