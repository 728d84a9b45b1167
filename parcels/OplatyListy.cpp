/*
 * Fills and clears the T_WYBOR and T_WIECZYSCI rows of one selection key: WypelnijWyborListy adds
 * the parcels, DodajRodzajePraw the paying kinds of holding of their current holders, and
 * GenerujOplaty the fee list from both. The set object clears its key when built and when
 * destroyed, so its rows exist only while it lives.
 */
#include "parcels/OplatyListy.h"

#include "parcels/filter/ParcelFilterWork.h"
#include "platform/db/Command.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"

#include <exception>

using namespace platform::db;

namespace parcels {

namespace {

// Runs one statement whose only parameter is kop.
void wykonaj(Connection *polaczenie, const QString &sql, int kop)
{
    Command c(polaczenie);
    c.setCommandText(sql);
    c.setParam(QStringLiteral("kop"), kop);
    c.execute();
}

} // namespace

void WypelnijWyborListy(Connection *polaczenie, const QString &warunek, int co, int kop)
{
    Command c(polaczenie);
    // co is written into the statement as text while kop is bound; the parcel statement's kn
    // column becomes obiekt1.
    c.setCommandText(QStringLiteral("insert into T_WYBOR (obiekt, co, kop,obiekt1)\nselect x.kod, %1, :kop, x.kn from (")
                         .arg(co)
                     + parcelListStatement(warunek, QString()) + QStringLiteral(") x"));
    c.setParam(QStringLiteral("kop"), kop);
    c.execute();
}

ZestawOplatListy::ZestawOplatListy(Connection *polaczenie, int kop) : polaczenie_(polaczenie), kop_(kop)
{
    // Rows left under the key by an earlier run are deleted before anything is filled.
    Usun();
}

ZestawOplatListy::~ZestawOplatListy()
{
    // A way out by an error must not hide that error behind a second one.
    try {
        Usun();
    } catch (const std::exception &) {
    }
}

void ZestawOplatListy::Usun()
{
    // The fee list goes first; only kinds 9 and 10 are deleted from T_WYBOR, so rows of other
    // kinds under the same key stay.
    wykonaj(polaczenie_, QStringLiteral("delete from T_WIECZYSCI where kop=:kop"), kop_);
    wykonaj(polaczenie_, QStringLiteral("delete from T_WYBOR where co in (10,9) and kop=:kop"), kop_);
}

void ZestawOplatListy::DodajRodzajePraw(bool zDzierzawami)
{
    // kop is written into the select list as text and bound again in the subquery; kz is null
    // keeps current holders only, and distinct adds each kind of holding once however many holders
    // share it.
    wykonaj(polaczenie_,
            QStringLiteral("insert into T_WYBOR (kop, co, obiekt) select distinct %1,10,kch "
                           " from M_PODMIOT where kz is null and %2"
                           " and rodzaj_obiekt=public.rodzaj_dzialka() and obiekt in (select obiekt from T_WYBOR where kop=:kop and co=9)")
                .arg(kop_)
                .arg(zDzierzawami ? QStringLiteral("(oplaty=1 or oplata_dzierzawna is not null)")
                                  : QStringLiteral("oplaty=1")),
            kop_);
}

int ZestawOplatListy::GenerujOplaty()
{
    StoredProc sp(polaczenie_);
    sp.setProcName(QStringLiteral("T_WIECZYSCI_generuj"));
    // The limit is in milliseconds: 120000 is the 120 s of the header.
    sp.setStatementTimeout(120000);
    sp.setParameter(QStringLiteral("@kop"), kop_);
    sp.setParameter(QStringLiteral("@kod_osoba"), 0);
    sp.setParameter(QStringLiteral("@jeden_obiekt"), false);
    sp.execProc();
    return IloscOplat();
}

int ZestawOplatListy::IloscOplat() const
{
    Query QX(polaczenie_);
    QX.setSql(QStringLiteral("select count(*) as ilosc from T_wieczysci where kop=:kop"));
    QX.setParam(QStringLiteral("kop"), kop_);
    QX.open();
    // An empty result counts as 0 fee rows.
    return QX.isEmpty() ? 0 : QX.value(QStringLiteral("ilosc")).toInt();
}

} // namespace parcels
