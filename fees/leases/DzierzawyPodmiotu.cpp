/*
 * Reads the holder row's lease rows from M_DZIERZAWA into the form the gross-rent sum takes, and
 * wraps that sum so that a read error becomes an error box and a zero. WierszeDzierzawy lets a
 * read error out as an exception; OplataDzierzawnaBrutto catches it.
 */
#include "fees/leases/DzierzawyPodmiotu.h"

#include "app/dmRolvana.h"
#include "app/Globals.h"
#include "fees/rules/StawkaVAT.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/Messages.h"

namespace fees {

QList<WierszDzierzawy> WierszeDzierzawy(int kodp)
{
    platform::db::Query q(dmRolvana->ADO);
    // The rate's period kind (st) is used when the row has a rate, and the row's own kind
    // otherwise. The VAT percent comes from dictionary type 22 and is null when the row has none.
    // Rows come in order of kod.
    q.setSql(QStringLiteral("select dr.oplata_od::date as oplata_od, dr.okres_dzierzawy, dr.oplata as netto,\n"
                            "       coalesce(st.rodzaj_okresu, dr.rodzaj_okresu) as rodzaj_okresu,\n"
                            "       s.procent as vat_procent, coalesce(dr.wyliczana, 1) as wyliczana\n"
                            "from M_DZIERZAWA dr\n"
                            "left join M_StawkiCD st on st.kod = dr.kod_stawki\n"
                            "left join M_Slownik s on dr.kod_stawki_vat = s.kod and s.typ = 22\n"
                            "where dr.kodp = :kodp and dr.oplata_od is not null\n"
                            "order by dr.kod"));
    q.setParam(QStringLiteral("kodp"), kodp);
    q.open();
    QList<WierszDzierzawy> wiersze;
    for (q.first(); !q.eof(); q.next()) {
        WierszDzierzawy w;
        w.oplata_od = q.field(QStringLiteral("oplata_od")).toDate();
        w.okres_dzierzawy = q.field(QStringLiteral("okres_dzierzawy")).toInt();
        // A netto that does not parse becomes a zero Decimal instead of failing the whole read.
        w.netto = Decimal::fromString(q.field(QStringLiteral("netto")).toDecimalString()).value_or(Decimal());
        w.rodzaj_okresu = q.field(QStringLiteral("rodzaj_okresu")).toInt();
        w.vat_procent = ProcentVAT(q.field(QStringLiteral("vat_procent")).toString());
        w.wyliczana = q.field(QStringLiteral("wyliczana")).toBool();
        wiersze << w;
    }
    return wiersze;
}

Decimal OplataDzierzawnaBrutto(int rok, int kodp, Decimal &vat)
{
    // vat is cleared both before the call and in the catch, so that on any error the caller reads
    // VAT 0.
    vat = Decimal();
    try {
        return OplataDzierzawnaBrutto(rok, WierszeDzierzawy(kodp), vat);
    } catch (const std::exception &e) {
        vat = Decimal();
        // A DbError shows its own message; any other exception shows its what() text.
        const auto *blad = dynamic_cast<const platform::db::DbError *>(&e);
        platform::ui::error(blad ? blad->message() : QString::fromUtf8(e.what()));
        return Decimal();
    }
}

} // namespace fees
