/*
 * Applies the unlinking rules to one of the three link tables. RegulaOdlaczenia decides from the
 * link's kz, the land-register flag and the open change. Odlacz reads the row locked, asks the
 * rule, then updates or deletes that row in the same transaction, so the decision and the write
 * see the same row. Under saveTriedTwice each attempt opens its own transaction guard and reads
 * the row afresh.
 */
#include "persons/OdlaczanieLinkow.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"

namespace odlaczanie_linkow {

namespace {

// The empty string after the switch is reached only by a value outside the enum.
QString nazwaTabeli(TabelaLinkow tabela)
{
    switch (tabela) {
    case TabelaLinkow::Dokumenty:
        return QStringLiteral("M_DOKUMENT_OBIEKT");
    case TabelaLinkow::Sprawy:
        return QStringLiteral("M_SPRAWA_OBIEKT");
    case TabelaLinkow::Umowy:
        return QStringLiteral("M_UMOWA_OBIEKT");
    }
    return {};
}

} // namespace

Odlaczenie RegulaOdlaczenia(int kodZmiany, const QVariant &kz, bool ewid)
{
    if (ewid)
        return Odlaczenie::Zabronione;
    // A NULL kz and a kz of 0 both mean a current link.
    const bool biezacy = kz.isNull() || kz.toInt() == 0;
    // Inside a change: kodZmiany 5 with kz NULL gives Zamknij, and the link is closed by change 5;
    // with kz 3 it gives Brak, so the closed link is left as it is.
    if (kodZmiany > 0)
        return biezacy ? Odlaczenie::Zamknij : Odlaczenie::Brak;
    // Outside a change a link list keeps a current row for the history and
    // drops a closed one, as the rules of register rows say for link lists.
    switch (reguly_zmian::RegulaUsuwania(0, kz, QVariant(), reguly_zmian::PozaZmiana::ZamknijAZamknieteUsun)) {
    case reguly_zmian::Czynnosc::Zamknij:
        return Odlaczenie::Zamknij;
    case reguly_zmian::Czynnosc::Usun:
        return Odlaczenie::Usun;
    default:
        return Odlaczenie::Brak;
    }
}

Odlaczenie Odlacz(platform::db::Connection *polaczenie, TabelaLinkow tabela, int kodLinku,
                  int kodZmiany)
{
    const QString t = nazwaTabeli(tabela);
    // Only document links carry ewid. For the other tables the query selects the constant 0 as
    // ewid, so RegulaOdlaczenia always sees false.
    const bool zEwid = tabela == TabelaLinkow::Dokumenty;
    return platform::db::saveTriedTwice(polaczenie, [&] {
        platform::db::TransactionGuard transakcja(polaczenie);
        platform::db::Query link(polaczenie);
        // "for update" locks the row for this transaction between the read and the write.
        link.setSql(QStringLiteral("select kz, %1 as ewid from %2 where kod = :kod for update")
                        .arg(zEwid ? QStringLiteral("ewid") : QStringLiteral("0"), t));
        link.setParam(QStringLiteral("kod"), kodLinku);
        link.open();
        // A row already gone throws the changed-row message, and the guard is left uncommitted.
        if (link.isEmpty())
            throw platform::db::DbError(platform::db::rowChangedMessage());
        const Odlaczenie odlaczenie = RegulaOdlaczenia(kodZmiany, link.value(QStringLiteral("kz")),
                                                       link.value(QStringLiteral("ewid")).toInt() != 0);
        link.close();

        platform::db::Query zapis(polaczenie);
        switch (odlaczenie) {
        // Forbidden and nothing-to-do return before any write, leaving the transaction uncommitted
        // with nothing written.
        case Odlaczenie::Zabronione:
        case Odlaczenie::Brak:
            return odlaczenie;
        case Odlaczenie::Zamknij:
            zapis.setSql(QStringLiteral("update %1 set kz = :kz, datax = getdate(), ktox = session_user "
                                        "where kod = :kod")
                             .arg(t));
            // Outside any change the link is closed with kz 1.
            zapis.setParam(QStringLiteral("kz"), kodZmiany > 0 ? kodZmiany : 1);
            break;
        case Odlaczenie::Usun:
            zapis.setSql(QStringLiteral("delete from %1 where kod = :kod").arg(t));
            break;
        }
        zapis.setParam(QStringLiteral("kod"), kodLinku);
        zapis.execSql();
        transakcja.commit();
        return odlaczenie;
    });
}

} // namespace odlaczanie_linkow
