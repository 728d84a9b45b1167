/*
 * Holds the valuation helpers that need no widgets. Small converters turn loosely typed field
 * values into optional decimals and instants, so that a parcel's value can be matched exactly
 * against a valuation row. Deletion clears the parcel's value only when it still matches, then
 * deletes the row, all in one retried transaction. The remaining helpers sync a valuation's kdok
 * and check text typed into the value and date edits.
 */
#include "parcels/details/Wyceny.h"

#include "platform/db/DbError.h"
#include "platform/db/Decimal.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"

#include <QDateTime>
#include <QRegularExpression>

using platform::db::Decimal;
using platform::db::Query;

namespace wyceny {

namespace {

// Null or invalid gives no number; everything else is parsed from its text, so a numeric column
// and a typed string compare as decimals and not as floating point.
std::optional<Decimal> liczba(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    return Decimal::fromString(v.toString());
}

std::optional<QDateTime> chwila(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    // A plain date becomes midnight of that day, so a QDate and a QDateTime at midnight of the
    // same day compare equal.
    const QDateTime t = v.metaType().id() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0))
                                                              : v.toDateTime();
    if (!t.isValid())
        return std::nullopt;
    return t;
}

} // namespace

std::optional<int> WycenaRodzajuWartosci(const QVariant &rodzajWartosci)
{
    if (rodzajWartosci.isNull() || !rodzajWartosci.isValid())
        return std::nullopt;
    // wartosc_rodzaj 1 maps to wycena 1 and 2 maps to wycena 0. Kinds such as 3 give none, so no
    // valuation row can match them.
    switch (rodzajWartosci.toInt()) {
    case 1: return kWycena;
    case 2: return kNegocjacje;
    default: return std::nullopt;
    }
}

bool WartoscZWyceny(const QVariant &wartoscDzialki, const QVariant &rodzajWartosci,
                    const QVariant &dataWyceny, const QVariant &wartosc, int wycena,
                    const QVariant &data)
{
    const std::optional<int> zWyceny = WycenaRodzajuWartosci(rodzajWartosci);
    // The kind is checked first, e.g. wartosc_rodzaj 2 against a row with wycena 0 passes, while
    // wartosc_rodzaj 1 against that row returns false.
    if (!zWyceny || *zWyceny != wycena)
        return false;
    const auto a = liczba(wartoscDzialki), b = liczba(wartosc);
    const auto da = chwila(dataWyceny), db = chwila(data);
    // A missing value or date on either side means no match, even when both sides are missing.
    return a && b && *a == *b && da && db && *da == *db;
}

bool UsunWycene(platform::db::Connection *polaczenie, int kod, bool wyczyscWartosc)
{
    // The whole lambda, transaction included, is what saveTriedTwice may run a second time.
    return platform::db::saveTriedTwice(polaczenie, [&] {
        platform::db::TransactionGuard transakcja(polaczenie);
        bool wyczyszczona = false;
        Query zapis(polaczenie);
        if (wyczyscWartosc) {
            // The parcel's value as stored, compared with the valuation's own.
            zapis.setSql(QStringLiteral(
                "update M_DZIALKA d set wartosc = null, wartosc_rodzaj = null, data_wyceny = null "
                "from M_WYCENA w "
                "where w.kod = :kod and w.rodzaj_obiekt = public.rodzaj_dzialka() and d.kod = w.obiekt "
                "and d.wartosc = w.wartosc and d.data_wyceny = w.data "
                "and d.wartosc_rodzaj = case w.wycena when 1 then 1 when 0 then 2 end"));
            // The CASE maps wycena 1 to kind 1 and 0 to kind 2; wycena 3 yields NULL, so a book
            // value never clears a parcel's value.
            zapis.setParam(QStringLiteral("kod"), kod);
            wyczyszczona = zapis.execSql() > 0;
        }
        // The same Query is reused with new SQL. The wycena <> 3 guard means a book value's key
        // deletes nothing and fails like a missing row.
        zapis.setSql(QStringLiteral("delete from M_WYCENA where kod = :kod and wycena <> 3"));
        zapis.setParam(QStringLiteral("kod"), kod);
        // Thrown before commit, so a value cleared above in this attempt is not committed either.
        if (zapis.execSql() == 0)
            throw platform::db::DbError(platform::db::rowChangedMessage());
        transakcja.commit();
        return wyczyszczona;
    });
}

void UzgodnijDokumentWyceny(platform::db::Connection *polaczenie, int kod)
{
    Query zapis(polaczenie);
    // The scalar subquery always yields one row, holding NULL when no current (kz null) link
    // exists. The lowest kdok wins when there are several. The same key is bound twice, once as
    // :kod and once as :kod1.
    zapis.setSql(QStringLiteral(
        "update M_WYCENA w set kdok = l.kdok "
        "from (select (select min(kdok) from M_DOKUMENT_OBIEKT "
        "              where obiekt_rodzaj = public.rodzaj_wycena() and obiekt = :kod and kz is null) as kdok) l "
        "where w.kod = :kod1 and w.kdok is distinct from l.kdok"));
    zapis.setParam(QStringLiteral("kod"), kod);
    zapis.setParam(QStringLiteral("kod1"), kod);
    zapis.execSql();
}

bool TekstWartosciDozwolony(const QString &tekst)
{
    // Partial input passes: "", "12,", ",5" and "3." all match, while "1,2,3" or a minus sign do
    // not.
    static const QRegularExpression wzor(QStringLiteral("^[0-9]*([.,][0-9]*)?$"));
    return wzor.match(tekst).hasMatch();
}

std::optional<QDate> DataZTekstu(const QString &tekst)
{
    static const QRegularExpression wzor(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QString t = tekst.trimmed();
    // The pattern alone accepts a thirteenth month or a day 32; fromString then rejects those as
    // invalid.
    if (!wzor.match(t).hasMatch())
        return std::nullopt;
    const QDate data = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (!data.isValid())
        return std::nullopt;
    return data;
}

} // namespace wyceny
