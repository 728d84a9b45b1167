/*
 * Reads and writes the switches of registration sub-groups through plain queries on the given
 * connection. The two readers each run one statement and copy its rows out. ZapiszPrzelaczniki
 * hands every requested switch to a single server function and returns that function's count. The
 * three routines share no state, so they can be called in any order.
 */
#include "parcels/excluded/PrzelacznikiGrup.h"

#include "platform/db/Query.h"

#include <QStringList>

using platform::db::Query;

std::vector<OpisGrupyRej> CzytajGrupyRej(platform::db::Connection *polaczenie)
{
    Query q(polaczenie);
    // A code with no dictionary entry fails the between test through the left join, so only the
    // exists branch keeps it, and then only while some current row has that code switched off.
    q.setSql(QStringLiteral(
        "select M.grupa as kod, GmG.symbol, GmG.opis, GmG.kod is null or GmG.kod not between 0 and 153 as brak\n"
        "from (select distinct P.grupa from M_Podmiot P where P.grupa is not null) M\n"
        "left join gmina.sl_grupa GmG on GmG.kod = M.grupa\n"
        "where GmG.kod between 0 and 153\n"
        "   or exists (select 1 from M_PODMIOT W where W.grupa = M.grupa and W.grupa_wybor = 0 and W.kz is null)\n"
        "order by M.grupa"));
    q.open();
    std::vector<OpisGrupyRej> grupy;
    for (q.first(); !q.eof(); q.next()) {
        OpisGrupyRej g;
        g.kod = q.value(QStringLiteral("kod")).toInt();
        // Example: code 200, switched off and missing from the dictionary, comes out with symbol
        // "200" instead of an empty symbol.
        if (q.value(QStringLiteral("brak")).toBool()) {
            g.symbol = QString::number(g.kod);
            g.opis = QStringLiteral("(brak w słowniku)");
        } else {
            g.symbol = q.value(QStringLiteral("symbol")).toString();
            g.opis = q.value(QStringLiteral("opis")).toString();
        }
        grupy.push_back(g);
    }
    return grupy;
}

QList<int> CzytajWylaczoneGrupy(platform::db::Connection *polaczenie)
{
    Query q(polaczenie);
    // Only current rows (kz null) with grupa_wybor 0 count, and distinct lists each code once
    // however many rows carry it.
    q.setSql(QStringLiteral("select distinct grupa grupa_kod from M_PODMIOT where grupa_wybor = 0 and kz is null "
                            "and grupa is not null order by grupa"));
    q.open();
    QList<int> kody;
    for (q.first(); !q.eof(); q.next())
        kody << q.value(QStringLiteral("grupa_kod")).toInt();
    return kody;
}

int ZapiszPrzelaczniki(platform::db::Connection *polaczenie, const std::vector<std::pair<int, bool>> &wybor)
{
    // An empty choice returns 0 without running the statement.
    if (wybor.empty())
        return 0;
    QStringList grupy, wartosci;
    for (const auto &[kod, wlaczona] : wybor) {
        grupy << QString::number(kod);
        wartosci << (wlaczona ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // One server call over all sub-groups, under the administrator's right
    // the configurator is offered for; rows already switched right are left
    // alone, so that neither their audit columns nor their history move.
    Query u(polaczenie);
    u.setSql(QStringLiteral("select M_grupy_przelacz(cast(:grupy as integer[]), cast(:wybory as smallint[])) n"));
    // The two arrays are parallel by position: wybor {(12, on), (15, off)} becomes "{12,15}" and
    // "{1,0}", so the server pairs group 12 with 1 and group 15 with 0.
    u.setParam(QStringLiteral("grupy"), QStringLiteral("{%1}").arg(grupy.join(u',')));
    u.setParam(QStringLiteral("wybory"), QStringLiteral("{%1}").arg(wartosci.join(u',')));
    u.open();
    return u.value(QStringLiteral("n")).toInt();
}
