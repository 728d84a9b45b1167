#pragma once
// The fee rule's table of holder rows on a test database, for comparing what
// the server computes or lists with the holder list's fee (fees::OplataRoczna):
// rates and VAT as dictionary texts, four parcels, holder rows of every
// combination of the fee columns on them, and the holder list's inputs read
// back from a row of a statement over them.

#include "fees/rules/OplataRoczna.h"
#include "platform/db/Decimal.h"
#include "platform/db/Query.h"

#include <QString>
#include <QVariant>

namespace testsupport {

// Rates 9001-9004 ("1%", "3%", "2.5%", "zw") and VAT 9005-9007 ("23", "8",
// "zw") as the dictionaries hold them.
inline const char *const kFeeRates =
    "insert into M_SLOWNIK (kod, typ, opis, procent) values "
    "  (9001, 21, '1%', '1'), (9002, 21, '3%', '3'), (9003, 21, '2.5%', '2.5'), (9004, 21, 'zw', 'zw'), "
    "  (9005, 22, 'VAT 23%', '23'), (9006, 22, 'VAT 8%', '8'), (9007, 22, 'zw', 'zw'); ";

// A database from before the rule of the rate texts, which the dictionaries
// then stored whatever a clerk typed: the rule off, and on again (unchecked
// for the rows already stored, as an upgrade leaves them).
inline const char *const kStawkiPrzedRegula = "alter table M_SLOWNIK drop constraint m_slownik_procent; ";
inline const char *const kRegulaStawek =
    "alter table M_SLOWNIK add constraint m_slownik_procent check (procent_sprawdzony(procent)) not valid; ";

// Parcels 1-4 of precinct 1 ("Centrum"): 1 valued 100 000 with no discount,
// 2 valued 33 333.33 with a general discount of 12.5 %, 3 in real estate 1
// valued 250 000 (its own general discount does not count), 4 without a value.
inline const char *const kFeeParcels =
    "insert into M_JE (kod, teryt, nazwa) values (1, '1', 'J'); "
    "insert into M_OBREBY (kod, kje, numer, nazwa) values (1, 1, '1', 'Centrum'); "
    "insert into M_NIE (kod, ko, wartosc) values (1, 1, 250000); "
    "insert into M_DZIALKA (kod, ko, n1, numer, wartosc, znizka_generalna, kn) values "
    "  (1, 1, 1, '1', 100000, null, null), (2, 1, 2, '2', 33333.33, 12.5, null), "
    "  (3, 1, 3, '3', 80000, 40, 1), (4, 1, 4, '4', null, null, null); ";

// Holder rows of person `osoba` on parcels 1-4: every combination of the fee
// columns (rate, VAT, own value, discount, stored fee, share) of the rows that
// pay fees, computed or not, and one plain row of each kind that pays none.
// With `kch` (an expression of the parcel d) the rows have that kind.
inline QString everyFeeCombination(int osoba, const QString &kch = QString())
{
    const QString kind = kch.isEmpty() ? QString() : QStringLiteral("kch, ");
    const QString kindValue = kch.isEmpty() ? QString() : kch + QStringLiteral(", ");
    return QStringLiteral(
               "insert into M_PODMIOT (obiekt, osoba, %1oplaty, wyliczana, stawka, vat, wartosc, znizka, "
               "                       oplata, ul, um) "
               "select d, %2, %3o, w, st, v, wa, zn, op, ul, um "
               "  from unnest(array[1, 2, 3, 4]) d, unnest(array[0, 1]) o, unnest(array[0, 1]) w, "
               "       unnest(array[9001, 9002, 9003, 9004, null]) st, unnest(array[9005, 9007, null]) v, "
               "       unnest(array[null, 0.003, 0.004, 7777.77]::numeric[]) wa, "
               "       unnest(array[null, 0.004, 0.005, 33.33]::numeric[]) zn, "
               "       unnest(array[null, 1234.5678]::numeric[]) op, "
               "       (values (1, 2), (0, 0), (null, null), (2, 7)) s(ul, um) "
               " where o = 1 or (st = 9001 and v = 9005 and wa is null and zn is null); ")
        .arg(kind)
        .arg(osoba)
        .arg(kindValue);
}

// The whole table: rates, parcels and every combination of holder rows.
inline QString feeRuleTable(int osoba, const QString &kch = QString())
{
    return QString::fromLatin1(kFeeRates) + QString::fromLatin1(kFeeParcels) + everyFeeCombination(osoba, kch);
}

// What feeInputs() reads, of the holder row p: its fee columns, the rate and
// VAT percentages, and the default value and general discount the parcel
// editor passes (a parcel in a real estate takes the real estate's value and
// no general discount). kFeeInputJoins joins what they need to p.
inline const char *const kFeeInputColumns =
    " p.oplaty, p.wyliczana, st.procent as stawka, v.procent as vat, p.wartosc, "
    " p.znizka, p.oplata, p.ul, p.um, "
    " case when n.kod is not null then n.wartosc else d.wartosc end as domyslna, "
    " case when n.kod is null then d.znizka_generalna end as generalna ";
inline const char *const kFeeInputJoins =
    " join M_DZIALKA d on d.kod = p.obiekt "
    " left join M_NIE n on n.kod = d.kn "
    " left join M_SLOWNIK st on st.kod = p.stawka "
    " left join M_SLOWNIK v on v.kod = p.vat ";

// A numeric value of a row; null as 0.
inline platform::db::Decimal decimalOf(const QVariant &v)
{
    using platform::db::Decimal;
    return v.isNull() ? Decimal() : Decimal::fromUserText(v.toString()).value_or(Decimal());
}

// The holder list's inputs of the current row (kFeeInputColumns), the share
// taken from the columns named.
inline fees::FeeInputs feeInputs(const platform::db::Query &q, const QString &ul = QStringLiteral("ul"),
                                 const QString &um = QStringLiteral("um"))
{
    fees::FeeInputs in;
    in.oplaty = q.value(QStringLiteral("oplaty")).toInt() == 1;
    in.wyliczana = q.value(QStringLiteral("wyliczana")).toInt() == 1;
    in.stawkaProcent = decimalOf(q.value(QStringLiteral("stawka")));
    in.vatProcent = decimalOf(q.value(QStringLiteral("vat")));
    in.wartosc = decimalOf(q.value(QStringLiteral("wartosc")));
    in.WartoscDomyslna = decimalOf(q.value(QStringLiteral("domyslna")));
    in.ul = q.value(ul).toLongLong();
    in.um = q.value(um).toLongLong();
    in.oplata = decimalOf(q.value(QStringLiteral("oplata")));
    in.znizka = decimalOf(q.value(QStringLiteral("znizka")));
    in.ZnizkaGeneralna = decimalOf(q.value(QStringLiteral("generalna")));
    return in;
}

} // namespace testsupport
