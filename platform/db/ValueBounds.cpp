/*
 * Holds one fixed table of ValueBound entries, one per bounded column, and answers from it by
 * constraint name, by table and column, and by a query's field through a catalogue lookup cached
 * on the query. Each bound turns its minimum and maximum texts into Decimals or QDates on every
 * call and builds the clerk's message from them. Free functions give the register's date range and
 * the lease period limits per period kind.
 */
#include "platform/db/ValueBounds.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/SqlExecutor.h"

#include <QSqlQuery>
#include <QVariantHash>

namespace platform::db {

namespace {

// The register's date range: every RV_DATE bound, earliestDate, latestDate and
// dateOutOfRangeMessage use these same two texts.
constexpr const char *kFirstDay = "1800-01-01";
constexpr const char *kLastDay = "2200-12-31";
// The largest amount, as exact text for Decimal; RV_AMOUNT bounds run from 0 to it, and the signed
// amounts of m_raty and m_dokument run from its negative.
constexpr const char *kAmount = "99999999999.99";
constexpr const char *kArea = "1000000";

// Builds the constraint name by joining literals, so RV_DATE("m_umowa", "data", ...) names
// m_umowa_data_zakres; the arguments must be string literals. Checks named otherwise, such as
// m_dzialka_znizka_generalna and m_stawkicd_rok_check, are written out in full.
#define RV_DATE(t, c, l) {t, c, t "_" c "_zakres", l, ValueBound::Date, kFirstDay, kLastDay}
#define RV_AMOUNT(t, c, l) {t, c, t "_" c "_zakres", l, ValueBound::Number, "0", kAmount}

// boundOfField caches positions in this vector, so it must not change after start; boundOfColumn
// and boundOfConstraint return the first entry that matches. The period maximum 36159 is the one
// longestLeasePeriod gives for days.
const std::vector<ValueBound> kBounds = {
    // Leases and their history.
    {"m_dzierzawa", "okres_dzierzawy", "m_dzierzawa_okres_dzierzawy_zakres", "Okres dzierżawy", ValueBound::Number,
     "1", "36159"},
    RV_AMOUNT("m_dzierzawa", "oplata", "Opłata"),
    {"m_dzierzawa", "powierzchnia", "m_dzierzawa_powierzchnia_zakres", "Powierzchnia dzierżawiona",
     ValueBound::Number, "0", "1000000000"},
    RV_DATE("m_dzierzawa", "oplata_od", "Opłata od"),
    {"a_dzierzawa", "okres_dzierzawy", "a_dzierzawa_okres_dzierzawy_zakres", "Okres dzierżawy", ValueBound::Number,
     "1", "36159"},
    RV_AMOUNT("a_dzierzawa", "oplata", "Opłata"),
    {"a_dzierzawa", "powierzchnia", "a_dzierzawa_powierzchnia_zakres", "Powierzchnia dzierżawiona",
     ValueBound::Number, "0", "1000000000"},
    RV_DATE("a_dzierzawa", "oplata_od", "Opłata od"),
    RV_DATE("a_dzierzawa", "data_modyfikacji", "Data modyfikacji"),
    // Parcels.
    {"m_dzialka", "pow", "m_dzialka_pow_zakres", "Powierzchnia", ValueBound::Number, "0", kArea},
    RV_AMOUNT("m_dzialka", "wartosc", "Wartość"),
    RV_DATE("m_dzialka", "data_akt_oplata", "Data aktualizacji opłaty"),
    RV_DATE("m_dzialka", "data_in", "Data pozyskania"),
    RV_DATE("m_dzialka", "data_out", "Data zbycia"),
    RV_DATE("m_dzialka", "data_wyceny", "Data wyceny"),
    {"m_dzialka", "znizka_generalna", "m_dzialka_znizka_generalna", "Bonifikata generalna", ValueBound::Number, "0",
     "100", true},
    {"m_dz_rgr", "pow", "m_dz_rgr_pow_zakres", "Powierzchnia", ValueBound::Number, "0", kArea},
    {"m_dz_uz", "pow", "m_dz_uz_pow_zakres", "Powierzchnia", ValueBound::Number, "0", kArea},
    {"m_dz_plan_wyk", "rok", "m_dz_plan_wyk_rok_zakres", "Rok", ValueBound::Number, "1800", "2200"},
    // Holders and their fees.
    {"m_podmiot", "oplata", "m_podmiot_oplata_zakres", "Opłata", ValueBound::Number, "0", "9999999999.99"},
    RV_AMOUNT("m_podmiot", "wartosc", "Wartość"),
    {"m_podmiot", "znizka", "m_podmiot_znizka", "Zniżka", ValueBound::Number, "0", "100", true},
    RV_DATE("m_podmiot", "data_od", "Data od"),
    RV_DATE("m_podmiot", "data_do", "Data do"),
    RV_DATE("m_podmiot", "oddata", "Od daty"),
    {"m_raty", "kwota_brutto", "m_raty_kwota_brutto_zakres", "Kwota raty", ValueBound::Number, "-99999999999.99",
     kAmount},
    {"m_raty", "rata_za_rok", "m_raty_rata_za_rok_zakres", "Rata za rok", ValueBound::Number, "1800", "2200"},
    {"m_raty", "rok_oplaty", "m_raty_rok_oplaty_zakres", "Rok opłaty", ValueBound::Number, "1800", "2200"},
    // Estates, valuations, documents, contracts, changes, files.
    RV_AMOUNT("m_nie", "wartosc", "Wartość"),
    RV_AMOUNT("m_wycena", "wartosc", "Wartość"),
    RV_AMOUNT("m_wycena", "wartoscb", "Wartość budynków"),
    RV_AMOUNT("m_wycena", "wartoscl", "Wartość lokali"),
    RV_DATE("m_wycena", "data", "Data wyceny"),
    {"m_dokument", "kwota", "m_dokument_kwota_zakres", "Kwota", ValueBound::Number, "-99999999999.99", kAmount},
    RV_DATE("m_dokument", "data", "Data"),
    RV_DATE("m_dokument", "data_dok", "Data dokumentu"),
    RV_DATE("m_dokument", "data_upraw", "Data uprawomocnienia"),
    RV_DATE("m_dokument", "data_wplywu", "Data wpływu"),
    RV_DATE("m_umowa", "data", "Data umowy"),
    RV_DATE("m_umowa", "data_koniec", "Data zakończenia umowy"),
    RV_DATE("m_zmiana", "data_start", "Data rozpoczęcia zmiany"),
    RV_DATE("m_zmiana", "data_end", "Data zakończenia zmiany"),
    RV_DATE("m_files", "file_upload_date", "Data dołączenia pliku"),
    // Dictionaries.
    RV_AMOUNT("m_stawkicd", "wartosc", "Stawka"),
    // The rates form says "Niepoprawny rok obowiązywania stawki." itself.
    {"m_stawkicd", "rok", "m_stawkicd_rok_check", "Rok", ValueBound::Number, "2000", "2100", true},
    RV_AMOUNT("m_slownik_rgr", "wartosc", "Wartość 1 m²"),
};

#undef RV_DATE
#undef RV_AMOUNT

// The result of fromString is dereferenced directly, so every minimum and maximum of a Number
// bound must be a text Decimal accepts.
Decimal number(const char *text) { return *Decimal::fromString(QString::fromLatin1(text)); }
// A text that is not yyyy-MM-dd gives an invalid QDate.
QDate day(const char *text) { return QDate::fromString(QString::fromLatin1(text), Qt::ISODate); }

// Digits grouped with blanks and a decimal comma, as the edits show numbers.
QString shown(const Decimal &value)
{
    // Splits Decimal's text at its dot, groups the whole part in threes from the right and joins
    // the fraction with a comma. For 99999999999.99 the whole part has 11 digits; spaces go in at
    // 8, 5 and 2, each insert leaving the positions to its left unchanged, which gives 99 999 999
    // 999,99.
    QString text = value.toString();
    const qsizetype point = text.indexOf(u'.');
    QString whole = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point + 1);
    // The sign is taken off before grouping, so -1234567 groups as 1 234 567 and gets its minus
    // back at the end.
    const bool negative = whole.startsWith(u'-');
    if (negative)
        whole.remove(0, 1);
    // Four digits stand ungrouped (a year).
    if (whole.size() > 4)
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, u' ');
    return (negative ? QStringLiteral("-") : QString()) + whole
        + (fraction.isEmpty() ? QString() : QStringLiteral(",") + fraction);
}

} // namespace

// Each call parses the bound's text again; lowest and highest suit Number bounds, earliest and
// latest suit Date ones.
Decimal ValueBound::lowest() const { return number(minimum); }
Decimal ValueBound::highest() const { return number(maximum); }
QDate ValueBound::earliest() const { return day(minimum); }
QDate ValueBound::latest() const { return day(maximum); }

// Both ends are inclusive: the Rok bound from 1800 to 2200 holds 1800 and 2200.
bool ValueBound::holds(const Decimal &value) const { return value >= lowest() && value <= highest(); }
bool ValueBound::holds(const QDate &value) const { return value >= earliest() && value <= latest(); }

bool ValueBound::refusedWhereTyped(const Decimal &value) const
{
    // A formsCheck bound is never refused here. For Rok from 1800 to 2200, both 2201 and 1799 are
    // refused; for an amount from 0, -5 is not, because its lowest is not above the default
    // Decimal, and it is left to the form and the database.
    return !formsCheck && (value > highest() || (lowest() > Decimal() && value < lowest()));
}

QString ValueBound::message() const
{
    // Dates show as their stored yyyy-MM-dd text, numbers as grouped by shown; the label is read
    // as UTF-8 because it holds Polish letters.
    const QString from = kind == Date ? QString::fromLatin1(minimum) : shown(lowest());
    const QString to = kind == Date ? QString::fromLatin1(maximum) : shown(highest());
    return QStringLiteral("Pole \u201E%1\u201D przyjmuje wartości od %2 do %3.")
        .arg(QString::fromUtf8(label), from, to);
}

const std::vector<ValueBound> &valueBounds() { return kBounds; }

// Linear, case-insensitive scan; null when the name is in no entry.
const ValueBound *boundOfConstraint(const QString &constraint)
{
    for (const ValueBound &b : kBounds)
        if (constraint.compare(QLatin1String(b.constraint), Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}

const ValueBound *boundOfColumn(const QString &table, const QString &column)
{
    for (const ValueBound &b : kBounds)
        if (table.compare(QLatin1String(b.table), Qt::CaseInsensitive) == 0
            && column.compare(QLatin1String(b.column), Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}

// Looks first in the query's kFieldBounds hash, which maps the lower-case field name to an index
// into kBounds, or to -1 for a field known to have no bound. Otherwise it reads the field's {table
// oid, attribute number} from kColumnSources, asks pg_catalog for the table and column names in
// schema public, and caches what boundOfColumn gives.
const ValueBound *boundOfField(Query &query, const QString &field)
{
    const QString name = field.toLower();
    QVariantHash found = query.property(kFieldBounds).toHash();
    if (const auto known = found.constFind(name); known != found.cend())
        return known->toInt() < 0 ? nullptr : &kBounds[size_t(known->toInt())];
    const QVariantList source = query.property(kColumnSources).toHash().value(name).toList();
    const ValueBound *bound = nullptr;
    // A field without a two-part source, or a query without a connection, gets -1 cached without
    // asking the server.
    if (source.size() == 2 && query.connection()) {
        try {
            // The binder returns the oid for :t and the attribute number for any other
            // placeholder, here :a.
            QSqlQuery q = SqlExecutor::run(
                query.connection(),
                QStringLiteral("select t.relname::text, a.attname::text from pg_catalog.pg_class t "
                               "join pg_catalog.pg_namespace n on n.oid = t.relnamespace "
                               "join pg_catalog.pg_attribute a on a.attrelid = t.oid "
                               "where t.oid = :t and a.attnum = :a and n.nspname = 'public'"),
                [&](const QString &p) { return p == u"t" ? source[0] : source[1]; });
            if (q.next())
                bound = boundOfColumn(q.value(0).toString(), q.value(1).toString());
        } catch (const DbError &) {
            // Nothing is cached on this path, so the next call asks the catalogue again.
            return nullptr; // not known while the transaction is broken: the save tells
        }
    }
    // The position in kBounds is stored rather than the pointer, and it stays valid because
    // kBounds never changes. The hash is a copy of the property, so it has to be set back.
    found.insert(name, bound ? int(bound - kBounds.data()) : -1);
    query.setProperty(kFieldBounds, found);
    return bound;
}

QDate earliestDate() { return day(kFirstDay); }
QDate latestDate() { return day(kLastDay); }

QString dateOutOfRangeMessage(const QDate &date)
{
    // The date is shown as yyyy-MM-dd, like the two ends of the range.
    return QStringLiteral("Data %1 leży poza zakresem dat rejestru (od %2 do %3).")
        .arg(date.toString(Qt::ISODate), QString::fromLatin1(kFirstDay), QString::fromLatin1(kLastDay));
}

int longestLeasePeriod(int kind)
{
    // Each value is 99 years in the kind's unit: 99 × 12 = 1188 months, 99 years, and 99 × 4 = 396
    // quarters; any other kind gets the day count, the largest of them.
    switch (kind) {
    case 1: return 1188; // months
    case 2: return 99;   // years
    case 3: return 396;  // quarters
    default: return 36159; // days, and the longest of any kind
    }
}

QString leasePeriodMessage(int kind)
{
    // The unit word follows the same kinds as longestLeasePeriod, so an unknown kind reads as
    // days, matching its default.
    const char *unit = kind == 1 ? "miesięcy" : kind == 2 ? "lat" : kind == 3 ? "kwartałów" : "dni";
    return QStringLiteral("Okres dzierżawy może wynosić najwyżej 99 lat (%1 %2).")
        .arg(longestLeasePeriod(kind))
        .arg(QString::fromUtf8(unit));
}

} // namespace platform::db
