/*
 * Writes the lease rows of one holder row to M_Dzierzawa. It adds rows, changes them, changes them
 * by a register document with a copy to A_DZIERZAWA, deletes them with such a copy, and abandons
 * an open register change. Each write runs through saveTriedTwice under a TransactionGuard
 * committed only as its last step, so a false return or a throw leaves nothing committed. Changes
 * and deletes compare the md5 of the row's text with the version the dialog read: a row changed
 * since then matches nothing and the call returns false. Each add, change and delete also repoints
 * oplata_dzierzawna of that holder row.
 */
#include "fees/leases/ZapisDzierzawy.h"

#include "app/dmRolvana.h"
#include "app/Globals.h"
#include "app/TrzymanieZmiany.h"
#include "platform/db/Command.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"

namespace fees {

using platform::db::Command;
using platform::db::Query;

namespace {

const QString kodpParam = QStringLiteral("kodp");

// A value, or a NULL of the column's type: the server needs the type of a
// NULL parameter.
template <class T>
QVariant Wartosc(const QVariant &v)
{
    // A null QVariant for kod_stawki becomes a null int. Any other value is converted to T, so
    // "12" becomes the int 12 for Wartosc<int>.
    return v.isNull() ? QVariant(QMetaType::fromType<T>()) : QVariant(v.value<T>());
}

void ParametryWiersza(Query &q, const TDzierzawaRec &r, int kodp)
{
    q.setParam(QStringLiteral("okres_dzierzawy"), Wartosc<int>(r.okres_dzierzawy));
    // The area and the fee are passed as text and cast to numeric in the SQL.
    q.setParam(QStringLiteral("powierzchnia"), Wartosc<QString>(r.powierzchnia));
    // Stored as 1 or 0.
    q.setParam(QStringLiteral("wyliczana"), r.wyliczana ? 1 : 0);
    q.setParam(QStringLiteral("oplata"), Wartosc<QString>(r.oplata));
    q.setParam(QStringLiteral("uwagi"), Wartosc<QString>(r.uwagi));
    // These three values are passed as they are, without the typed-NULL step.
    q.setParam(QStringLiteral("oplata_od"), r.oplata_od);
    q.setParam(QStringLiteral("kod_dzialka"), r.kod_dzialka);
    q.setParam(QStringLiteral("kod_osoba"), r.kod_osoba);
    q.setParam(QStringLiteral("kod_stawki"), Wartosc<int>(r.kod_stawki));
    q.setParam(QStringLiteral("kod_stawki_vat"), Wartosc<int>(r.kod_stawki_vat));
    q.setParam(QStringLiteral("rodzaj_okresu"), Wartosc<int>(r.rodzaj_okresu));
    q.setParam(QStringLiteral("kod_jednostki"), Wartosc<int>(r.kod_jednostki));
    q.setParam(kodpParam, kodp);
}

// Only the holder row the dialog serves: another holder row of the same
// person on the same parcel keeps its own lease.
void UstawOplateDzierzawnaPodmiotu(int kodp, const QVariant &kod)
{
    Command c(dmRolvana->ADO);
    c.setCommandText(QStringLiteral("update M_Podmiot set oplata_dzierzawna = :kod where kod = :kodp"));
    // A null kod writes NULL, which is what happens after the holder row's last lease is deleted.
    c.setParam(QStringLiteral("kod"), Wartosc<int>(kod));
    c.setParam(kodpParam, kodp);
    c.execute();
}

// The row as it is before it changes or goes ('U' under the register change
// kz, 'D' with kz NULL); false when the row is not as read in `wersja`.
bool KopiujDoHistorii(int kod, const QString &wersja, const QString &rodzaj, const QVariant &kz)
{
    Query historia(dmRolvana->ADO);
    historia.setSql(QStringLiteral(
        "INSERT INTO A_DZIERZAWA (okres_dzierzawy, powierzchnia, wyliczana, oplata, uwagi, data1, oplata_od,\n"
        "  kto1, kod_dzialka, kod_osoba, kod_stawki, rodzaj_operacji, kod_dzierzawy, kz, kodp,\n"
        "  kod_stawki_vat, rodzaj_okresu, kod_jednostki, status)\n"
        "select okres_dzierzawy, powierzchnia, wyliczana, oplata, uwagi, data1, oplata_od, kto1,\n"
        "  kod_dzialka, kod_osoba, kod_stawki, :rodzaj, kod, :kz, kodp,\n"
        "  kod_stawki_vat, rodzaj_okresu, kod_jednostki, status\n"
        "from M_Dzierzawa where kod = :kod and ") + WersjaDzierzawySql() + QStringLiteral(" = :wersja"));
    historia.setParam(QStringLiteral("rodzaj"), rodzaj);
    historia.setParam(QStringLiteral("kz"), Wartosc<int>(kz));
    historia.setParam(QStringLiteral("kod"), kod);
    historia.setParam(QStringLiteral("wersja"), wersja);
    // Only a row that exists with the same version is copied, which gives a count of 1. A count of
    // 0 means the row was changed or deleted meanwhile.
    return historia.execSql() == 1;
}

bool ZmienWiersz(const TDzierzawaRec &r, int kodp, const QString &wersja)
{
    Query q(dmRolvana->ADO);
    q.setSql(QStringLiteral(
        "update M_Dzierzawa set okres_dzierzawy =:okres_dzierzawy, powierzchnia =:powierzchnia::numeric,\n"
        "  wyliczana =:wyliczana, oplata =:oplata::numeric, uwagi =:uwagi, oplata_od =:oplata_od,\n"
        "  kod_dzialka =:kod_dzialka, kod_osoba =:kod_osoba, kod_stawki =:kod_stawki, status = 0,\n"
        "  kod_stawki_vat =:kod_stawki_vat, rodzaj_okresu =:rodzaj_okresu, kod_jednostki =:kod_jednostki,\n"
        "  kodp =:kodp\n"
        "where kod = :kod and ") + WersjaDzierzawySql() + QStringLiteral(" = :wersja"));
    ParametryWiersza(q, r, kodp);
    q.setParam(QStringLiteral("kod"), r.kod);
    q.setParam(QStringLiteral("wersja"), wersja);
    // When 0 rows match, the version is stale and nothing else is written.
    if (q.execSql() != 1)
        return false;
    // The holder row's lease fee then points at the row just changed.
    UstawOplateDzierzawnaPodmiotu(kodp, r.kod);
    return true;
}

} // namespace

// Any change to any column gives another hash, so callers must read the version with this same
// expression.
QString WersjaDzierzawySql() { return QStringLiteral("md5(M_DZIERZAWA::text)"); }

int DodajDzierzawe(const TDzierzawaRec &r, int kodp)
{
    return platform::db::saveTriedTwice(dmRolvana->ADO, [&] {
        platform::db::TransactionGuard transakcja(dmRolvana->ADO);
        Query q(dmRolvana->ADO);
        q.setSql(QStringLiteral(
            "insert into m_dzierzawa(okres_dzierzawy, powierzchnia, wyliczana, oplata, uwagi, oplata_od,\n"
            "  kod_dzialka, kod_osoba, kod_stawki, kod_stawki_vat, kodp, rodzaj_okresu, kod_jednostki)\n"
            "values(:okres_dzierzawy, :powierzchnia::numeric, :wyliczana, :oplata::numeric, :uwagi, :oplata_od,\n"
            "  :kod_dzialka, :kod_osoba, :kod_stawki, :kod_stawki_vat, :kodp, :rodzaj_okresu, :kod_jednostki)\n"
            "returning kod"));
        ParametryWiersza(q, r, kodp);
        q.open();
        // The key comes from "returning kod". The new row becomes the holder row's lease fee in
        // the same transaction.
        const int kod = q.value(QStringLiteral("kod")).toInt();
        UstawOplateDzierzawnaPodmiotu(kodp, kod);
        transakcja.commit();
        return kod;
    });
}

bool ZmienDzierzawe(const TDzierzawaRec &r, int kodp, const QString &wersja)
{
    return platform::db::saveTriedTwice(dmRolvana->ADO, [&] {
        platform::db::TransactionGuard transakcja(dmRolvana->ADO);
        // A version mismatch returns false before the commit.
        if (!ZmienWiersz(r, kodp, wersja))
            return false;
        transakcja.commit();
        return true;
    });
}

int OtworzZmianeDzierzawy()
{
    Query q(dmRolvana->ADO);
    // Opened with stan 1 on its own, outside any transaction. ZmienDzierzaweDokumentem later
    // closes it with stan 2.
    q.setSql(QStringLiteral("insert into M_Zmiana(stan, opis) values(1, :opis) returning kod"));
    q.setParam(QStringLiteral("opis"), QStringLiteral("Zmiana czynszu dzierżawnego"));
    q.open();
    const int kod = q.value(QStringLiteral("kod")).toInt();
    // Held while this program has it open: not one left open for the change form.
    dmRolvana->Zmiana->Trzymaj(kod);
    return kod;
}

bool ZmienDzierzaweDokumentem(const TDzierzawaRec &r, int kodp, const QString &wersja, int kz, int kdok)
{
    const bool zapisano = platform::db::saveTriedTwice(dmRolvana->ADO, [&] {
        platform::db::TransactionGuard transakcja(dmRolvana->ADO);
        // The history copy goes first, while the row still holds its old values. Both steps check
        // the same version, so a row changed meanwhile stops the save at the copy.
        if (!KopiujDoHistorii(r.kod, wersja, QStringLiteral("U"), kz) || !ZmienWiersz(r, kodp, wersja))
            return false;
        Query zamknij(dmRolvana->ADO);
        zamknij.setSql(QStringLiteral("update M_Zmiana set stan = 2, data_end = localtimestamp(3), kdok = :dokument\n"
                                      "where kod = :kod and stan = 1"));
        zamknij.setParam(QStringLiteral("dokument"), kdok);
        zamknij.setParam(QStringLiteral("kod"), kz);
        // Only a change that is still open (stan 1) is closed. If it was closed meanwhile, the
        // throw leaves the copy and the update uncommitted.
        if (zamknij.execSql() != 1)
            throw platform::db::DbError(
                QStringLiteral("Zmiana %1 nie jest już otwarta: opłaty nie zapisano.").arg(kz));
        transakcja.commit();
        return true;
    });
    // Let go of only once written.
    if (zapisano)
        dmRolvana->Zmiana->Pusc();
    return zapisano;
}

void PorzucZmianeDzierzawy(int kz, int kdok, int ostatniDokumentPrzed)
{
    platform::db::saveTriedTwice(dmRolvana->ADO, [&] {
        platform::db::TransactionGuard transakcja(dmRolvana->ADO);
        Query q(dmRolvana->ADO);
        // The function's result is read but not used.
        q.setSql(QStringLiteral("select M_porzuc_zmiane(:kz) as wynik"));
        q.setParam(QStringLiteral("kz"), kz);
        q.open();
        q.close();
        // Only a document entered for this change, and left with no link, goes;
        // one picked from the register stays with its links.
        if (kdok > ostatniDokumentPrzed) {
            // Its file goes with it (M_Files cascades).
            q.setSql(QStringLiteral(
                "delete from M_DOKUMENT d where d.kod = :kdok\n"
                "  and not exists (select 1 from M_DOKUMENT_OBIEKT o where o.kdok = d.kod)"));
            // For example, if OstatniDokument gave 120 before the change, document 123 was entered
            // for it and goes if it has no link. Document 87, picked from the register, stays.
            q.setParam(QStringLiteral("kdok"), kdok);
            q.execSql();
        }
        transakcja.commit();
    });
    // Reached only if the save does not throw, and the change is let go of whatever the lambda
    // did.
    dmRolvana->Zmiana->Pusc();
}

int OstatniDokument()
{
    Query q(dmRolvana->ADO);
    // Gives 0 when there is no document, so any document entered later has a greater key.
    q.setSql(QStringLiteral("select coalesce(max(kod), 0) as kod from M_DOKUMENT"));
    q.open();
    return q.value(QStringLiteral("kod")).toInt();
}

bool UsunDzierzawe(int kod, int kodp, const QString &wersja)
{
    return platform::db::saveTriedTwice(dmRolvana->ADO, [&] {
        platform::db::TransactionGuard transakcja(dmRolvana->ADO);
        // Copied as 'D' with no register change. If the version no longer matches, it returns
        // false before anything is deleted.
        if (!KopiujDoHistorii(kod, wersja, QStringLiteral("D"), QVariant()))
            return false;
        Command usun(dmRolvana->ADO);
        usun.setCommandText(QStringLiteral("delete from M_Dzierzawa where kod = :kod"));
        usun.setParam(QStringLiteral("kod"), kod);
        usun.execute();
        Query pierwsza(dmRolvana->ADO);
        // min over no rows is NULL, so the holder row's fee is cleared when its last lease goes.
        // Otherwise the fee moves to the lowest remaining key.
        pierwsza.setSql(QStringLiteral("select min(kod) as kod from M_DZIERZAWA where kodp = :kodp"));
        pierwsza.setParam(kodpParam, kodp);
        pierwsza.open();
        UstawOplateDzierzawnaPodmiotu(kodp, pierwsza.value(QStringLiteral("kod")));
        transakcja.commit();
        return true;
    });
}

} // namespace fees
