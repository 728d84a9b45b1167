/*
 * Supplies the statements of the two parcel lists and the update that moves parcels between them
 * by rio. The stock statement ends without an order, so a search condition can be appended and an
 * order added after it. The excluded statement comes complete with its order. SetRIO writes
 * through the main data module's connection and reads the global KodZmiany.
 */
#include "parcels/excluded/RejestrRIO.h"

#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "platform/db/Query.h"

#include <QStringList>

// The remarks come from one join with the grouped remarks, not a function
// call per row; the switched-off holders from one grouped read.
QString TekstDzialekWZasobie()
{
    // The area text rounds to the parcel's dokl places, or 4 when dokl is null, with a decimal
    // comma: pow 1.23456 with dokl 2 gives "1,23".
    return QStringLiteral(
        "select\n"
        "d.*,\n"
        "replace(round(d.pow, coalesce(d.dokl, 4))::text, '.', ',') pow_dz,\n"
        "o.nazwa as obreb,\n"
        "coalesce(u.uwagi, '') uwagi\n"
        "from\n"
        "m_dzialka d\n"
        "left join M_Obreby o on o.kod = d.ko\n"
        "left join V_UWAGI_DZIALKI u on u.obiekt = d.kod\n"
        "where d.rio = 0 and d.kz is null\n"
        "-- nie pokazuj działek wyłączonych już wg grup rejestrowych\n"
        "and not exists (select 1 from M_PODMIOT p where p.obiekt = d.kod and p.grupa_wybor = 0\n"
        "                and p.kz is null and p.rodzaj_obiekt = public.rodzaj_dzialka())");
}

QString TekstDzialekWylaczonych()
{
    // Grouping the holders by parcel yields at most one row per parcel, so a parcel with several
    // switched-off holders is listed once, carrying its highest group.
    return QStringLiteral(
        "select\n"
        "d.kod,\n"
        "replace(round(d.pow, coalesce(d.dokl, 4))::text, '.', ',') pow_dz,\n"
        "o.nazwa as obreb,\n"
        "d.numer,\n"
        "g.grupa,\n"
        "d.pow,\n"
        "coalesce(u.uwagi, '') uwagi\n"
        "from\n"
        "m_dzialka d\n"
        "left join M_Obreby o on o.kod = d.ko\n"
        "left join (select obiekt, max(grupa) grupa from M_PODMIOT\n"
        "           where grupa_wybor = 0 and kz is null and rodzaj_obiekt = public.rodzaj_dzialka() group by obiekt) g\n"
        "  on g.obiekt = d.kod\n"
        "left join V_UWAGI_DZIALKI u on u.obiekt = d.kod\n"
        "where (d.rio = 1\n"
        "      /*warunek or na działki z wyłączonych grup rejestrowych*/\n"
        "      or g.obiekt is not null\n"
        "      ) and d.kz is null\n"
        "order by obreb, d.n1, d.n2 nulls first, d.numer, d.kod");
}

void SetRIO(const QList<int> &kody, int rio)
{
    // An empty list runs no statement.
    if (kody.isEmpty())
        return;
    QStringList tekst;
    for (int kod : kody)
        tekst << QString::number(kod);
    platform::db::Query q(dmRolvana->ADO);
    // rio_stary is given the same value, so only rows whose rio actually changes are written.
    q.setSql(QStringLiteral("update M_dzialka set rio = :rio, kz2 = coalesce(:kz2, kz2)\n"
                            "where kod = any(cast(:kody as integer[])) and rio is distinct from :rio_stary"));
    q.setParam(QStringLiteral("rio"), rio);
    q.setParam(QStringLiteral("rio_stary"), rio);
    // Outside a change (KodZmiany 0 or less) a null integer is passed, and coalesce keeps each
    // row's kz2.
    q.setParam(QStringLiteral("kz2"), KodZmiany > 0 ? QVariant(KodZmiany) : QVariant(QMetaType(QMetaType::Int)));
    // Example: codes 5 and 9 become "{5,9}", which the statement casts to an integer array.
    q.setParam(QStringLiteral("kody"), QStringLiteral("{%1}").arg(tekst.join(u',')));
    q.execSql();
}
