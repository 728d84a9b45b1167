/*
 * Writes parcel assignments to plan entries and deletes plan rows by the register-change rules. An
 * assignment is one guarded insert. The deletions go to reguly_zmian::UsunWiersz, each with its
 * own out-of-change mode. The assignment and use-plan deletions first pass through
 * usunZostawiajac, which may leave a closed row untouched. The contour-link deletion calls the
 * rules directly.
 */
#include "parcels/plan/ZapisyPlanu.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"

using reguly_zmian::Czynnosc;
using reguly_zmian::PozaZmiana;

namespace {

// Deletes by the rules, except that outside a change a row closed as
// zostawZamkniety says stays untouched. The row is read under a lock in the
// same transaction as the rules' own statement, so no other clerk's closing
// slips in between.
Czynnosc usunZostawiajac(platform::db::Connection *polaczenie, const QString &tabela, int kod,
                         int kodZmiany, PozaZmiana poza, bool (*zostawZamkniety)(const QVariant &kz))
{
    platform::db::TransactionGuard transakcja(polaczenie);
    // The closing is checked only outside a change; inside one the rules alone decide.
    if (kodZmiany <= 0) {
        platform::db::Query wiersz(polaczenie);
        wiersz.setSql(QStringLiteral("select kz from %1 where kod = :kod for update").arg(tabela));
        wiersz.setParam(QStringLiteral("kod"), kod);
        wiersz.open();
        // A row that is gone since the list was read is reported as changed by someone else and is
        // not deleted.
        if (wiersz.isEmpty())
            throw platform::db::DbError(platform::db::rowChangedMessage());
        if (zostawZamkniety(wiersz.value(QStringLiteral("kz"))))
            return Czynnosc::Brak;
    }
    // When the row was read above, its lock is held through the rules' statement until this
    // commit.
    const Czynnosc czynnosc =
        reguly_zmian::UsunWiersz(polaczenie, tabela, QStringLiteral("kod"), kod, kodZmiany, poza);
    transakcja.commit();
    return czynnosc;
}

} // namespace

int PrzypiszDzialkeDoPlanu(platform::db::Connection *polaczenie, int kp, int kd, int kodZmiany)
{
    platform::db::Query q(polaczenie);
    // The insert runs only when no current (kz null) assignment of kd to kp exists, so in that
    // case no row is returned and the function gives 0.
    q.setSql(QStringLiteral("insert into M_DZ_PLAN (kp, kd, kz1) select :kp, :kd, :kz1 "
                            "where not exists (select 1 from M_DZ_PLAN "
                            "where kp = :kp and kd = :kd and kz is null) "
                            "returning kod"));
    q.setParam(QStringLiteral("kp"), kp);
    q.setParam(QStringLiteral("kd"), kd);
    q.setParam(QStringLiteral("kz1"), StempelZmiany(kodZmiany));
    q.open();
    return q.isEmpty() ? 0 : q.value(QStringLiteral("kod")).toInt();
}

Czynnosc UsunPrzypisanieDoPlanu(platform::db::Connection *polaczenie, int kod, int kodZmiany)
{
    // Outside a change any closed assignment stays, whichever kz closed it.
    return usunZostawiajac(polaczenie, QStringLiteral("M_DZ_PLAN"), kod, kodZmiany,
                           PozaZmiana::Usun, [](const QVariant &kz) { return !kz.isNull(); });
}

Czynnosc UsunPowiazanieZKonturem(platform::db::Connection *polaczenie, int kod, int kodZmiany)
{
    return reguly_zmian::UsunWiersz(polaczenie, QStringLiteral("M_DZ_PLAN"), QStringLiteral("kod"),
                                    kod, kodZmiany, PozaZmiana::ZamknijAZamknieteUsun);
}

Czynnosc UsunWierszPlanuWykorzystania(platform::db::Connection *polaczenie, int kod, int kodZmiany)
{
    // Here kz is tested with reguly_zmian::JestZmiana, so a closed row whose kz fails that test
    // goes on to the rules and is removed.
    return usunZostawiajac(polaczenie, QStringLiteral("M_DZ_PLAN_WYK"), kod, kodZmiany,
                           PozaZmiana::ZamknijAZamknieteUsun, &reguly_zmian::JestZmiana);
}
