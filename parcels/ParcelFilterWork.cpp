/*
 * Builds the parcel list's statement and fills the filter's work rows in T_WYBOR under one key.
 * prepareFilterWorkRows first drops every row of the key, then runs the natural-person search, the
 * legal-person search and the State Treasury insert, each only when the filter result asks for it.
 * All of these run in one transaction that is committed only after the last step.
 */
#include "parcels/ParcelFilterWork.h"

#include "platform/db/Command.h"
#include "platform/db/StoredProc.h"
#include "platform/db/TransactionGuard.h"

using namespace platform::db;

namespace parcels {

QString parcelListStatement(const QString &warunek, const QString &sortowanie)
{
    // The condition and the sort are pasted into the statement as given; d.numer is selected
    // twice, the second time as ndz, and the unit table M_je is joined through the precinct's kje.
    return QStringLiteral(
               "select d.numer,d.arkusz,o.nd_ark,d.kodSIT,d.numer as ndz,\n"
               "d.kod, d.ko, d.n1, d.n2, d.kn, d.pow, d.dokl, d.komuna, d.karta_inw, d.stary_nrdz,\n"
               "d.wartosc, d.wartosc_rodzaj, d.zasob, d.kz, d.kz1,d.kz2, d.data_in, d.data_out,"
               "d.data_wyceny,d.data_akt_oplata,\n"
               "d.datax, d.data1, d.ktox, d.kto1,d.nr_inwentarzowy,d.znizka_generalna\n"
               "from M_dzialka d join M_obreby o join M_je je on je.kod=o.kje on d.ko=o.kod  \n")
        + QStringLiteral(" where ") + warunek + QStringLiteral(" order by ") + sortowanie;
}

void dropFilterWorkRows(Connection *connection, int kop)
{
    Command command(connection);
    command.setTimeout(0); // a delete by key: no time limit to set and reset
    // Every kind under the key is deleted here, not only the kinds the fee set uses.
    command.setCommandText(QStringLiteral("delete from T_WYBOR where kop=:kop"));
    command.setParam(QStringLiteral("kop"), kop);
    command.execute();
}

void prepareFilterWorkRows(Connection *connection, const ParcelFilterResult &result, int kop)
{
    // The commit at the end is reached only when every step succeeded; an exception leaves it out.
    TransactionGuard transaction(connection);
    // The drop belongs to the same transaction, so the key's old rows stay unless the new ones are
    // committed.
    dropFilterWorkRows(connection, kop);
    // Each person search receives the key and is left to add its own rows under it.
    if (const auto &f = result.naturalPersons) {
        StoredProc sp(connection);
        sp.setProcName(QStringLiteral("M_LISTA_OSOBF"));
        sp.setParameter(QStringLiteral("@nazwisko"), f->nazwisko);
        sp.setParameter(QStringLiteral("@imie"), f->imie);
        sp.setParameter(QStringLiteral("@pesel"), f->pesel);
        sp.setParameter(QStringLiteral("@dokument"), f->dokument);
        sp.setParameter(QStringLiteral("@miasto"), f->miasto);
        sp.setParameter(QStringLiteral("@ulica"), f->ulica);
        sp.setParameter(QStringLiteral("@nrd"), f->nrd);
        sp.setParameter(QStringLiteral("@nrM"), f->nrM);
        sp.setParameter(QStringLiteral("@kodp"), f->kodp);
        sp.setParameter(QStringLiteral("@kop"), kop);
        sp.execProc();
    }
    if (const auto &p = result.legalPersons) {
        StoredProc sp(connection);
        sp.setProcName(QStringLiteral("M_LISTA_OSOBP"));
        sp.setParameter(QStringLiteral("@nazwa"), p->nazwa);
        sp.setParameter(QStringLiteral("@nip"), p->nip);
        sp.setParameter(QStringLiteral("@regon"), p->regon);
        sp.setParameter(QStringLiteral("@miasto"), p->miasto);
        sp.setParameter(QStringLiteral("@ulica"), p->ulica);
        sp.setParameter(QStringLiteral("@nrd"), p->nrd);
        sp.setParameter(QStringLiteral("@nrM"), p->nrM);
        sp.setParameter(QStringLiteral("@kodp"), p->kodp);
        sp.setParameter(QStringLiteral("@kop"), kop);
        sp.execProc();
    }
    if (result.stateTreasury) {
        // The parcels the State Treasury holds as owner.
        Command command(connection);
        command.setTimeout(0);
        // Current holder rows only (kz null or 0), the person matched by name regardless of case,
        // and the kind of holding restricted to entries of dictionary type 6 whose description is
        // 'właściciel'; obiekt1 stays null.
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
    // Nothing under the key is committed until all the requested searches have run.
    transaction.commit();
}

} // namespace parcels
