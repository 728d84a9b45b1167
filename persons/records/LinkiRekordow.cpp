/*
 * Writes links between records and objects in the table that tabela picks for the record kind.
 * Polacz inserts a link in one statement. Usun locks and rereads the link, checks it against what
 * the editor saw, lets RegulaUsuniecia choose between deleting it, closing it and doing nothing,
 * and writes that in one transaction run through saveTriedTwice.
 */
#include "persons/records/LinkiRekordow.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"

using platform::db::Query;

namespace linki_rekordow {

namespace {

struct Tabela {
    QString nazwa;
    QString kolumna; // the record's key column
};

Tabela tabela(Rekord rekord)
{
    if (rekord == Rekord::Sprawa)
        return {QStringLiteral("M_SPRAWA_OBIEKT"), QStringLiteral("ksp")};
    return {QStringLiteral("M_UMOWA_OBIEKT"), QStringLiteral("kum")};
}

// A link is current while kz is null or 0; a positive kz names the change that closed it (1
// outside any change).
bool biezacy(const QVariant &kz) { return kz.isNull() || kz.toInt() == 0; }

} // namespace

bool Polacz(platform::db::Connection *polaczenie, Rekord rekord, int kodRekordu, int rodzajObiektu,
            int obiekt, int kodZmiany)
{
    const Tabela t = tabela(rekord);
    Query wstaw(polaczenie);
    // The table and column come from tabela; the values are parameters. "on conflict ... where kz
    // is null" skips the insert when it collides with a current link, so concurrent inserts leave
    // one link.
    wstaw.setSql(QStringLiteral("insert into %1 (%2, obiekt_rodzaj, obiekt, kz1) "
                                "select cast(:rekord as integer), cast(:rodzaj as smallint), "
                                "cast(:obiekt as integer), cast(:kz1 as integer) "
                                "on conflict (%2, obiekt, obiekt_rodzaj) where kz is null do nothing")
                     .arg(t.nazwa, t.kolumna));
    wstaw.setParam(QStringLiteral("rekord"), kodRekordu);
    wstaw.setParam(QStringLiteral("rodzaj"), rodzajObiektu);
    wstaw.setParam(QStringLiteral("obiekt"), obiekt);
    wstaw.setParam(QStringLiteral("kz1"), kodZmiany > 0 ? kodZmiany : 1);
    // The affected row count is 0 when the conflict clause skipped the insert.
    return wstaw.execSql() > 0;
}

Usuniecie RegulaUsuniecia(int kodZmiany, const QVariant &kz, const QVariant &kz1)
{
    if (!biezacy(kz))
        return Usuniecie::Brak;
    // With change 12 open, a current link with kz1 12 is deleted, because it did not exist before
    // the change. With kz1 5, it is closed with kz 12. With no change open (0), a current link is
    // always closed.
    if (kodZmiany > 0 && !kz1.isNull() && kz1.toInt() == kodZmiany)
        return Usuniecie::Usuniety;
    return Usuniecie::Zamkniety;
}

Usuniecie Usun(platform::db::Connection *polaczenie, Rekord rekord, int kodRekordu, int kodLinku,
               const QVariant &kzWidziany, int kodZmiany)
{
    const Tabela t = tabela(rekord);
    return platform::db::saveTriedTwice(polaczenie, [&] {
        platform::db::TransactionGuard transakcja(polaczenie);
        Query link(polaczenie);
        // "for update" holds the row until commit, so a second Usun of the same link waits and
        // then sees the new kz. Matching the record key makes a link of another record look gone.
        link.setSql(QStringLiteral("select kz, kz1 from %1 where kod = :kod and %2 = :rekord for update")
                        .arg(t.nazwa, t.kolumna));
        link.setParam(QStringLiteral("kod"), kodLinku);
        link.setParam(QStringLiteral("rekord"), kodRekordu);
        link.open();
        if (link.isEmpty())
            throw platform::db::DbError(platform::db::rowChangedMessage());
        const QVariant kz = link.value(QStringLiteral("kz"));
        const QVariant kz1 = link.value(QStringLiteral("kz1"));
        link.close();
        // If the editor saw kz null and the server now holds 12, the call is refused. If both are
        // 12, it passes, and RegulaUsuniecia answers Brak.
        if (biezacy(kz) != biezacy(kzWidziany) || (!biezacy(kz) && kz.toInt() != kzWidziany.toInt()))
            throw platform::db::DbError(platform::db::rowChangedMessage());

        const Usuniecie usuniecie = RegulaUsuniecia(kodZmiany, kz, kz1);
        Query zapis(polaczenie);
        switch (usuniecie) {
        case Usuniecie::Brak:
            // Returns before commit, so nothing is written.
            return usuniecie;
        case Usuniecie::Zamkniety:
            zapis.setSql(QStringLiteral("update %1 set kz = :kz, datax = getdate(), ktox = session_user "
                                        "where kod = :kod")
                             .arg(t.nazwa));
            // Outside any change the closing kz is 1, matching kz1 of links made outside a change.
            zapis.setParam(QStringLiteral("kz"), kodZmiany > 0 ? kodZmiany : 1);
            break;
        case Usuniecie::Usuniety:
            zapis.setSql(QStringLiteral("delete from %1 where kod = :kod").arg(t.nazwa));
            break;
        }
        zapis.setParam(QStringLiteral("kod"), kodLinku);
        zapis.execSql();
        transakcja.commit();
        return usuniecie;
    });
}

} // namespace linki_rekordow
