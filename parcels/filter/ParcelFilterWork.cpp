/*
 * Keeps the T_WYBOR work rows of one selection key and builds the parcel list statement.
 * prepareFilterWorkRows deletes the key's old rows first. It then runs a stored-procedure search
 * for each person kind present in the filter result and inserts the State Treasury's owned
 * objects. All of these steps share one transaction, which is committed only after the last step.
 */
#include "parcels/filter/ParcelFilterWork.h"

#include "platform/db/Command.h"
#include "platform/db/StoredProc.h"
#include "platform/db/TransactionGuard.h"

using namespace platform::db;

namespace parcels {

namespace {

// Binds each named text in the order given, then the selection key as @kop, and executes the
// procedure. Nothing is read back here; whatever the procedure writes stays in the database under
// that key.
void searchPersons(Connection *connection, const QString &procedure, int kop,
                   std::initializer_list<std::pair<const char *, QString>> texts)
{
    StoredProc sp(connection);
    sp.setProcName(procedure);
    for (const auto &[name, text] : texts)
        sp.setParameter(QLatin1String(name), text);
    sp.setParameter(QStringLiteral("@kop"), kop);
    sp.execProc();
}

} // namespace

QString parcelListHead()
{
    return QStringLiteral(
        "select d.numer,d.arkusz,o.nd_ark,d.kodSIT,d.numer as ndz,\n"
        "d.kod, d.ko, d.n1, d.n2, d.kn, d.pow, d.dokl, d.komuna, d.karta_inw, d.stary_nrdz,\n"
        "d.wartosc, d.wartosc_rodzaj, d.zasob, d.kz, d.kz1,d.kz2, d.data_in, d.data_out,"
        "d.data_wyceny,d.data_akt_oplata,\n"
        "d.datax, d.data1, d.ktox, d.kto1,d.nr_inwentarzowy,d.znizka_generalna\n"
        "from M_dzialka d join M_obreby o join M_je je on je.kod=o.kje on d.ko=o.kod  \n");
}

// The order clause is appended only inside the condition branch, so an empty warunek drops
// sortowanie as well and returns the bare head. For example, warunek "d.ko=5" with sortowanie
// "d.numer" yields the head + " where d.ko=5 order by d.numer".
QString parcelListStatement(const QString &warunek, const QString &sortowanie)
{
    QString sql = parcelListHead();
    if (!warunek.isEmpty()) {
        sql += QStringLiteral(" where ") + warunek;
        if (!sortowanie.isEmpty())
            sql += QStringLiteral(" order by ") + sortowanie;
    }
    return sql;
}

void dropFilterWorkRows(Connection *connection, int kop)
{
    Command command(connection);
    command.setTimeout(0); // a delete by key: no time limit to set and reset
    command.setCommandText(QStringLiteral("delete from T_WYBOR where kop=:kop"));
    command.setParam(QStringLiteral("kop"), kop);
    command.execute();
}

void prepareFilterWorkRows(Connection *connection, const ParcelFilterResult &result, int kop)
{
    // The delete and every insert below run under this guard, so the new rows for kop become one
    // unit with the removal of the old ones.
    TransactionGuard transaction(connection);
    // The delete runs first so that rows left under the same kop by an earlier filter never mix
    // with the new ones.
    dropFilterWorkRows(connection, kop);
    // Each search runs only when the result holds that kind of criteria; an empty optional skips
    // the procedure entirely.
    if (const auto &f = result.naturalPersons)
        searchPersons(connection, QStringLiteral("M_LISTA_OSOBF"), kop,
                      {{"@nazwisko", f->nazwisko}, {"@imie", f->imie}, {"@pesel", f->pesel},
                       {"@dokument", f->dokument}, {"@miasto", f->miasto}, {"@ulica", f->ulica},
                       {"@nrd", f->nrd}, {"@nrM", f->nrM}, {"@kodp", f->kodp}});
    if (const auto &p = result.legalPersons)
        searchPersons(connection, QStringLiteral("M_LISTA_OSOBP"), kop,
                      {{"@nazwa", p->nazwa}, {"@nip", p->nip}, {"@regon", p->regon},
                       {"@miasto", p->miasto}, {"@ulica", p->ulica}, {"@nrd", p->nrd},
                       {"@nrM", p->nrM}, {"@kodp", p->kodp}});
    // The condition picks M_Podmiot rows whose kz is null or zero, whose person is named "SKARB
    // PAŃSTWA" and whose holding character is 'właściciel'. Both names are compared
    // case-insensitively through upper(). Each matching object is stored with co set to
    // StateTreasuryKind and obiekt1 left null.
    if (result.stateTreasury) {
        // The parcels the State Treasury holds as owner.
        Command command(connection);
        command.setTimeout(0);
        command.setCommandText(QStringLiteral(
            "insert into T_WYBOR(obiekt,co,kop,obiekt1)\n"
            "select obiekt,:co,:kop,null\n"
            "from M_Podmiot\n"
            "where (kz is NULL or kz=0) and\n"
            "osoba in (select kod from M_OSP where upper(nazwa) = upper('SKARB PAŃSTWA')) and\n"
            "kch in (select kod from M_SLOWNIK where typ = 6 and upper(opis) = upper('właściciel'))"));
        command.setParam(QStringLiteral("co"), StateTreasuryKind);
        command.setParam(QStringLiteral("kop"), kop);
        command.execute();
    }
    // Nothing done above is committed unless control reaches this line.
    transaction.commit();
}

} // namespace parcels
