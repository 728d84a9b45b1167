/*
 * Builds the SQL text of the holder list and its dictionaries, and performs the writes of one
 * M_PODMIOT row. The column lists drive both the statement text and its parameters. Adding a name
 * to KolumnyZapisuPodmiotu or KolumnyWstawieniaPodmiotu therefore changes the SET or INSERT list
 * and the bound values together. Bit columns are sent as 0 or 1 through columnValue. The update
 * and the removal each run a TransactionGuard inside saveTriedTwice and match on xmin as read;
 * when no row matches they throw DbError with rowChangedMessage.
 */
#include "fees/holders/ZapisPodmiotu.h"

#include "fees/rules/OplataZapisywana.h"
#include "platform/db/Command.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"

#include <QStringList>

namespace fees {

using platform::db::Command;
using platform::db::DbError;
using platform::db::Query;

QString SqlRodzajowWladania()
{
    return QStringLiteral("select kod, opis, kodSIT, odliczac from M_SLOWNIK where typ = 6 order by kod");
}

QString SqlRodzajowOsob()
{
    return QStringLiteral("select kod, kodSIT, opis from M_SLOWNIK where typ = 12 order by kod");
}

QString SqlStawekOplaty()
{
    // The added row with a null kod and "(brak)" lets a row choose no rate. It is sorted among the
    // descriptions by its text.
    return QStringLiteral("select * from (select kod, procent, opis from M_SLOWNIK where typ = 21"
                          " union all select null, '(brak)', '(brak)') s order by opis");
}

QString SqlStawekVATListy()
{
    // Here the order is by kod, so the "(brak)" row with its null kod goes where PostgreSQL puts
    // nulls in ascending order, which is last.
    return QStringLiteral("select * from (select kod, procent from M_SLOWNIK where typ = 22"
                          " union all select null, '(brak)') s order by kod");
}

QString SqlUwagOsoby()
{
    // The remarks of the person and of every group whose kgr is the person are joined with CRLF in
    // kod order and cut to 8000 characters. With no remark at all, the aggregate still returns one
    // row, with a null tresc.
    return QStringLiteral("select left(string_agg(tresc, E'\\r\\n' order by kod), 8000) as tresc from M_uwagi"
                          " where rodzaj = public.rodzaj_osoba() and (obiekt = :osoba"
                          " or obiekt in (select g.osoba from M_GRUPA g where g.kgr = :osoba))");
}

QString SqlDokumentowObiektu()
{
    // Documents come in document date order, with the link's kod deciding ties.
    return QStringLiteral("select o.kod, o.kz, o.ewid, d.kod as kdok, r.opis as rodzaj, d.sygnatura, d.data_dok,"
                          " d.opis from M_DOKUMENT_OBIEKT o join M_DOKUMENT d on d.kod = o.kdok"
                          " left join M_SLOWNIK r on r.kod = d.rodzaj"
                          " where o.obiekt = :obiekt and o.obiekt_rodzaj = :rodzaj order by d.data_dok, o.kod");
}

QString SqlListyPodmiotow()
{
    // The lease rent columns come from the holder's lease row; the history
    // half repeats the shape with the superseded row's own values.
    static const QString lease = QStringLiteral(
        " dr.oplata as oplata_dz, dr.oplata_od as oplata_od_dz,"
        " dr.okres_dzierzawy as okres_dzierzawy_dz,"
        " isnull(dr.oplata * (procent_liczba(s.procent) / 100.0), 0.0) as kwota_vat_dz,"
        " isnull(dr.oplata * (1 + procent_liczba(s.procent) / 100.0), dr.oplata) as oplata_dz_brutto"
        " from %1 p"
        " left outer join M_SLOWNIK s21 on s21.kod = p.stawka and s21.typ = 21"
        " left outer join M_SLOWNIK s22 on s22.kod = p.vat and s22.typ = 22"
        " left outer join M_DZIERZAWA dr on p.oplata_dzierzawna = dr.kod"
        " left outer join M_StawkiCD st on st.kod = dr.kod_stawki"
        " left outer join M_SLOWNIK s on dr.kod_stawki_vat = s.kod and s.typ = 22"
        // One parcel's few holders: each description is looked up by its key.
        // "offset 0" keeps the key inside the view, down to the marriages'
        // grouping; a plain join would describe every person of the register.
        " left join lateral (select v.opis, v.opis_id, v.adres from V_OPIS_OSOBY v"
        "                     where v.kod = p.osoba offset 0) o on true");
    static const QString columns = QStringLiteral(
        "select p.kod, %1 as kodSIT, p.obiekt, p.rodzaj_obiekt, p.osoba, p.rodzaj_osoby, p.kch,"
        " p.ul, p.um, p.numer, p.data_od, p.data_do, p.teczka, p.oplaty, p.cykl, p.okres,"
        " p.oddata, p.stawka, p.vat, p.znizka, p.wartosc, p.oplata, p.wyliczana, p.raty,"
        " p.obiektSIT, p.oplata_dzierzawna, p.kz, p.kz1, %2 as kz2, p.data1, p.kto1, p.datax,"
        " p.ktox, %3 as usun, %4 as skad, %5 as wersja,"
        " s21.procent as stawka_procent, s22.procent as vat_procent,"
        " o.opis as nazwa_osoby, o.opis_id as opis_id_osoby, o.adres as adres_osoby,");
    // The live half takes its own kodSIT, kz2 and xmin as wersja, with usun 0 and skad 0. The
    // history half has a null kodSIT, its kz as kz2, usun from the row, skad 1 and a null wersja.
    // An empty :nazwa shows every holder. Rows with equal kch and kod list skad 0 first, then the
    // history rows newest datax first.
    return columns.arg("p.kodSIT", "p.kz2", "0", "0", "p.xmin::text") + lease.arg("M_PODMIOT")
        + QStringLiteral(
              " where p.rodzaj_obiekt = :ro and p.obiekt = :obiekt"
              " and (:nazwa = '' or o.opis like :nazwa || '%')"
              " and (p.kz is null or p.kz = :kz or :arch = 1)"
              " union all ")
        + columns.arg("null::integer", "p.kz", "p.usun", "1", "null::text") + lease.arg("S_PODMIOT")
        + QStringLiteral(" where p.rodzaj_obiekt = :ro1 and p.obiekt = :obiekt1"
                         " order by kch, kod, skad, datax desc");
}

QStringList KolumnyZapisuPodmiotu()
{
    // The SET list, its parameters and the copy made by WierszPodmiotu all come from this list.
    return {"kz",     "ul",        "um",   "data_od", "data_do", "oplaty", "oddata",
            "stawka", "znizka",    "vat",  "wartosc", "oplata",  "wyliczana", "cykl",
            "okres",  "kch",       "kz2",  "raty",    "teczka"};
}

QStringList KolumnyWstawieniaPodmiotu()
{
    // The insert also writes the identifying columns (person, object, their kinds, kz1, numer) and
    // leaves out kz, which only the update writes.
    return {"rodzaj_osoby", "osoba",  "obiekt", "rodzaj_obiekt", "kch",    "numer",
            "kz1",          "ul",     "um",     "data_od",       "data_do", "oplaty",
            "oddata",       "stawka", "znizka", "vat",           "wartosc", "oplata",
            "wyliczana",    "cykl",   "okres",  "kz2",           "raty",    "teczka"};
}

namespace {

// A bit column as 0 or 1; null stays null.
QVariant bit(const QVariant &v)
{
    // A null becomes a null of type int, so the parameter is bound as a typed null and not as 0.
    if (v.isNull())
        return QVariant(QMetaType::fromType<int>());
    // Any true value, for example the integer 2, is sent as 1.
    return v.toBool() ? 1 : 0;
}

bool isBit(const QString &column)
{
    return column == u"oplaty" || column == u"wyliczana" || column == u"cykl" || column == u"raty";
}

QVariant columnValue(Query &qp, const QString &column)
{
    const QVariant v = qp.value(column);
    return isBit(column) ? bit(v) : v;
}

QVariant columnValue(const QVariantHash &wiersz, const QString &column)
{
    const QVariant v = wiersz.value(column);
    return isBit(column) ? bit(v) : v;
}

} // namespace

QVariantHash WierszPodmiotu(Query &qp)
{
    QVariantHash wiersz;
    // kod, wersja, osoba and obiekt are added for the WHERE match and for the instalment delete.
    for (const QString &column : KolumnyZapisuPodmiotu())
        wiersz.insert(column, qp.value(column));
    for (const char *column : {"kod", "wersja", "osoba", "obiekt"})
        wiersz.insert(QString::fromLatin1(column), qp.value(QString::fromLatin1(column)));
    return wiersz;
}

void ZapiszPodmiot(platform::db::Connection *polaczenie, Query &qp, bool raty,
                   const Decimal &oplataNadpisana, int rokOplaty)
{
    ZapiszPodmiot(polaczenie, WierszPodmiotu(qp), raty, oplataNadpisana, rokOplaty);
}

void ZapiszPodmiot(platform::db::Connection *polaczenie, const QVariantHash &qp, bool raty,
                   const Decimal &oplataNadpisana, int rokOplaty)
{
    platform::db::saveTriedTwice(polaczenie, [&] {
        // Per the declaration, this guard is a savepoint when the caller already holds a
        // transaction.
        platform::db::TransactionGuard transakcja(polaczenie);
        Command update(polaczenie);
        QStringList assignments;
        for (const QString &column : KolumnyZapisuPodmiotu())
            assignments << column + " = :" + column;
        update.setCommandText(QStringLiteral("update M_PODMIOT set %1 where kod = :kod"
                                             " and xmin::text = :wersja")
                                  .arg(assignments.join(", ")));
        for (const QString &column : KolumnyZapisuPodmiotu())
            update.setParam(column, columnValue(qp, column));
        // raty replaces the row's own raty value that the loop just bound.
        update.setParam("raty", raty ? 1 : 0);
        // Only a positive override replaces the fee, and it then marks the fee as not computed. An
        // override of 0 or less leaves the row's oplata and wyliczana as bound.
        if (oplataNadpisana > Decimal(0)) {
            update.setParam("oplata", OplataDoZapisu(oplataNadpisana).toString(MiejscaOplaty));
            update.setParam("wyliczana", 0);
        }
        update.setParam("kod", qp.value("kod"));
        update.setParam("wersja", qp.value("wersja").toString());
        // Exactly one row must match both kod and the version; 0 means the row was changed or
        // removed since it was read.
        if (update.execute() != 1)
            throw DbError(platform::db::rowChangedMessage());
        // Turning instalments off with a fee year deletes the instalments of that year and the
        // later ones. A rokOplaty of 0 keeps them all.
        if (!raty && rokOplaty > 0)
            DeleteRaty(polaczenie, qp.value("osoba").toInt(), qp.value("obiekt").toInt(),
                       qp.value("kod").toInt(), rokOplaty);
        transakcja.commit();
    });
}

int WstawPodmiot(platform::db::Connection *polaczenie, Query &qp)
{
    const QStringList columns = KolumnyWstawieniaPodmiotu();
    QStringList params;
    for (const QString &column : columns)
        params << ":" + column;
    Query insert(polaczenie);
    insert.setSql(QStringLiteral("insert into M_PODMIOT (%1) values (%2) returning kod")
                      .arg(columns.join(", "), params.join(", ")));
    for (const QString &column : columns)
        insert.setParam(column, columnValue(qp, column));
    // numer is inserted as a typed null, whatever value the row holds.
    insert.setParam("numer", QVariant(QMetaType::fromType<int>()));
    insert.open();
    // "returning kod" gives the new key as the single row of the insert query.
    return insert.value("kod").toInt();
}

void DeleteRaty(platform::db::Connection *polaczenie, int osoba, int obiekt, int kodp,
                int rokOplaty)
{
    Command del(polaczenie);
    // The rok_oplaty >= :rok condition keeps the instalments of earlier years.
    del.setCommandText(QStringLiteral("delete from M_RATY where kod_osoba = :osoba and kodd = :kodd"
                                      " and kodp = :kodp and rok_oplaty >= :rok"));
    del.setParam("osoba", osoba);
    del.setParam("kodd", obiekt);
    del.setParam("kodp", kodp);
    del.setParam("rok", rokOplaty);
    del.execute();
}

QString PowiazaniaPodmiotu(platform::db::Connection *polaczenie, int kodp)
{
    Query q(polaczenie);
    q.setSql(QStringLiteral("select * from M_podmiot_powiazania(:kodp)"));
    q.setParam("kodp", kodp);
    q.open();
    QStringList what;
    // Each nonzero count adds one part; for example raty 2 and dokumenty 1 give "raty opłat (2),
    // dokumenty (1)".
    if (const int n = q.value("raty").toInt())
        what << QStringLiteral("raty opłat (%1)").arg(n);
    if (const int n = q.value("dzierzawy").toInt())
        what << QStringLiteral("czynsze dzierżawne (%1)").arg(n);
    if (const int n = q.value("dokumenty").toInt())
        what << QStringLiteral("dokumenty (%1)").arg(n);
    // Empty text means nothing hangs on the row, and UsunPodmiot goes ahead.
    if (what.isEmpty())
        return QString();
    return QStringLiteral("Podmiotu nie można usunąć z listy władających, ponieważ są z nim "
                          "powiązane: %1.")
        .arg(what.join(", "));
}

void UsunPodmiot(platform::db::Connection *polaczenie, int kodp, const QVariant &wersja)
{
    platform::db::saveTriedTwice(polaczenie, [&] {
        platform::db::TransactionGuard transakcja(polaczenie);
        // The row is locked first, so that no instalment or link can be added
        // between the check and the removal.
        Query lock(polaczenie);
        lock.setSql(QStringLiteral("select kod from M_PODMIOT where kod = :kod and xmin::text = :wersja"
                                   " for update"));
        lock.setParam("kod", kodp);
        lock.setParam("wersja", wersja.toString());
        lock.open();
        // No row matches this kod and version: it was changed or removed meanwhile.
        if (lock.isEmpty())
            throw DbError(platform::db::rowChangedMessage());
        const QString powiazania = PowiazaniaPodmiotu(polaczenie, kodp);
        // A remaining link throws, so the guard is left uncommitted and nothing is deleted.
        if (!powiazania.isEmpty())
            throw DbError(powiazania);
        Command del(polaczenie);
        del.setCommandText(QStringLiteral("delete from M_Podmiot where kod = :kod"));
        del.setParam("kod", kodp);
        del.execute();
        transakcja.commit();
    });
}

} // namespace fees
