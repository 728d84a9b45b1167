/*
 * Builds the SQL text of the lease dialog's pages and of the archive printout, plus two string
 * helpers. Each statement function only returns text with named parameters (:kodp, :osoba,
 * :dzialka, :obiekt, :dzien, :dzialalnosc, :wyliczana) that the caller binds and opens. The rate
 * tables, their order, the unit abbreviation and the activity list are kept once as fragments and
 * spliced in with QString::arg. StawkiStrefSql, SlownikiDzierzawySql and DzialalnosciDzierzawSql
 * therefore list rates and activities in the same shape and order. OkresDzierzawyTekst and
 * BezpiecznaNazwaPliku work on strings alone.
 */
#include "fees/leases/ZapytaniaDzierzawy.h"

#include <algorithm>

namespace fees {

QString HistoriaOplatSql()
{
    // The period word follows the rate's rodzaj_okresu, not the row's. A row without a rate has a
    // NULL CASE, and NULL joined with || gives NULL, so okres_dzierzawy1 is NULL too. In the
    // parcel text n2 is optional: n1 12 with n2 3 ends in "-12/3", and with n2 NULL it ends in
    // "-12". A NULL wyliczana counts as computed ("Tak"). Rows written at the same moment are
    // ordered by kod, newest first.
    return QStringLiteral(
        "select dz.*, st.wartosc as stawka1,\n"
        "  dz.okres_dzierzawy::text || case st.rodzaj_okresu when 1 then ' dzień\\dni' when 2 then ' miesiąc(y)'\n"
        "    when 3 then ' lat(a)\\rok' end as okres_dzierzawy1,\n"
        "  d.pow as pow_ewid,\n"
        "  je.nazwa || '-' || case o.wyr when 'M' then o.numer else o.nazwa end || '-' || d.n1::text\n"
        "    || coalesce('/' || d.n2::text, '') as dzialka,\n"
        "  case when coalesce(dz.wyliczana, 1) <> 0 then 'Tak' else 'Nie' end as wyliczana_tekst,\n"
        "  case dz.rodzaj_operacji when 'D' then 'Usunięcie' when 'U' then 'Zmiana'\n"
        "    else dz.rodzaj_operacji end as operacja\n"
        "from A_DZIERZAWA dz\n"
        "  left join M_StawkiCD st on st.kod = dz.kod_stawki\n"
        "  left join M_DZIALKA d on d.kod = dz.kod_dzialka\n"
        "  left join M_OBREBY o on o.kod = d.ko\n"
        "  left join M_JE je on je.kod = o.kje\n"
        "where dz.kod_osoba = :osoba and dz.kod_dzialka = :obiekt and dz.kodp = :kodp\n"
        "order by dz.data_modyfikacji desc, dz.kod desc");
}

QString DokumentyDzierzawySql()
{
    // The CTE p casts each parameter to integer once, so each value is bound in one place and
    // typed. A link that carries a change key kz is left out. Only links already made outright
    // count, not links made under a change that is still open. The second branch reaches documents
    // of lease keys that now live only in A_DZIERZAWA.
    return QStringLiteral(
        "with p as (select :obiekt::integer as obiekt, :dzialka::integer as dzialka, :osoba::integer as osoba)\n"
        "select d.kod, d.rodzaj, d.sygnatura, z.opis as zrodlo, d.data_dok, d.data_upraw, d.data_wplywu,\n"
        "  d.opis, d.data as data_dodania_dok, f.File_Name as file_name\n"
        "from M_DOKUMENT d\n"
        "  left join M_SLOWNIK z on z.typ = 11 and z.kod = d.zrodlo\n"
        "  left join M_Files f on f.File_Id = d.kod\n"
        "where d.kod in (\n"
        "  select o.kdok from M_DOKUMENT_OBIEKT o, p\n"
        "   where o.obiekt_rodzaj = public.rodzaj_dzierzawa() and o.kz is null\n"
        "     and (o.obiekt = p.obiekt\n"
        "          or o.obiekt in (select a.kod_dzierzawy from A_DZIERZAWA a\n"
        "                           where a.kod_dzialka = p.dzialka and a.kod_osoba = p.osoba)))\n"
        "order by d.data desc, d.kod desc");
}

QString ArchiwumDzierzawSql()
{
    // koniec is the start of the next day. For day D it is D+1 at 00:00, so every change made at
    // any time on D counts as up to the day. pozniej sorts ascending by data_modyfikacji within
    // each kod_dzierzawy, so DISTINCT ON keeps the first history row written after D. stan uses
    // that row where one exists, else the live M_DZIERZAWA row. A lease whose 'D' row was written
    // on or before D has neither, so it drops out. Leases created after D fail s.data1 < koniec.
    // The rate's period kind takes precedence over the row's own.
    return QStringLiteral(
        "with p as (\n"
        "  select h.kod as kodp, h.obiekt, h.osoba, (:dzien::date + 1)::timestamp(3) as koniec\n"
        "    from M_PODMIOT h where h.kod = :kodp),\n"
        // The earliest history row written after the day holds the values of that day.
        "pozniej as (\n"
        "  select distinct on (a.kod_dzierzawy) a.kod_dzierzawy as kod, a.okres_dzierzawy, a.powierzchnia,\n"
        "    a.wyliczana, a.oplata, a.data1, a.oplata_od, a.kto1, a.kod_dzialka, a.kod_stawki, a.kodp,\n"
        "    a.rodzaj_okresu\n"
        "  from A_DZIERZAWA a, p\n"
        "  where a.kod_dzialka = p.obiekt and a.kod_osoba = p.osoba and a.data_modyfikacji >= p.koniec\n"
        "  order by a.kod_dzierzawy, a.data_modyfikacji, a.kod),\n"
        "stan as (\n"
        "  select * from pozniej\n"
        "  union all\n"
        "  select m.kod, m.okres_dzierzawy, m.powierzchnia, m.wyliczana, m.oplata, m.data1, m.oplata_od, m.kto1,\n"
        "    m.kod_dzialka, m.kod_stawki, m.kodp, m.rodzaj_okresu\n"
        "  from M_DZIERZAWA m, p\n"
        "  where m.kod_dzialka = p.obiekt and m.kod_osoba = p.osoba\n"
        "    and not exists (select 1 from pozniej z where z.kod = m.kod))\n"
        "select s.kod, s.okres_dzierzawy, coalesce(st.rodzaj_okresu, s.rodzaj_okresu) as rodzaj_okresu,\n"
        "  st.wartosc as stawka1, s.powierzchnia, s.oplata, s.data1, s.oplata_od,\n"
        "  case when coalesce(s.wyliczana, 1) <> 0 then 'Tak' else 'Nie' end as wyliczana,\n"
        "  d.pow as pow_ewid,\n"
        "  je.nazwa || '-' || case o.wyr when 'M' then o.numer else o.nazwa end || '-' || d.n1::text\n"
        "    || coalesce('/' || d.n2::text, '') as dzialka,\n"
        "  adr.adres_dzialki,\n"
        "  coalesce(ost.modyfikowal, s.kto1) as modyfikowal,\n"
        "  coalesce(ost.data_modyfikacji, s.data1) as data_modyfikacji\n"
        "from stan s\n"
        "  cross join p\n"
        "  left join M_StawkiCD st on st.kod = s.kod_stawki\n"
        "  left join M_DZIALKA d on d.kod = s.kod_dzialka\n"
        "  left join M_OBREBY o on o.kod = d.ko\n"
        "  left join M_JE je on je.kod = o.kje\n"
        "  left join lateral (\n"
        "    select a.modyfikowal, a.data_modyfikacji from A_DZIERZAWA a\n"
        "     where a.kod_dzierzawy = s.kod and a.data_modyfikacji < p.koniec\n"
        "     order by a.data_modyfikacji desc, a.kod desc limit 1) ost on true\n"
        "  left join lateral (\n"
        "    select concat_ws(' ', m.nazwa, u.nazwa, a.nrd) as adres_dzialki\n"
        "      from M_DZ_ADR da\n"
        "      join M_ADRES a on a.kod = da.ka\n"
        "      left join M_ULICA u on u.kod = a.ku\n"
        "      left join M_MIASTO m on m.kod = u.km\n"
        "     where da.kd = s.kod_dzialka and da.kz is null\n"
        "     order by da.kod limit 1) adr on true\n"
        "where s.kodp = p.kodp and s.data1 < p.koniec\n"
        "order by s.kod");
}

QString OkresDzierzawyTekst(const QString &liczba, int rodzajOkresu)
{
    // Whitespace-only counts as no count. For example "3" with kind 2 gives "3 miesiąc(y)", and
    // "3" with kind 7 gives "3" alone.
    if (liczba.trimmed().isEmpty())
        return QString();
    switch (rodzajOkresu) {
    case 1:
        return liczba + QStringLiteral(" dzień\\dni");
    case 2:
        return liczba + QStringLiteral(" miesiąc(y)");
    case 3:
        return liczba + QStringLiteral(" lat(a)\\rok");
    case 4:
        return liczba + QStringLiteral(" kwartał(y)");
    default:
        return liczba;
    }
}

QString BezpiecznaNazwaPliku(const QString &nazwa)
{
    // Both separators count: the name may come from any system.
    QString wynik = nazwa.mid(std::max(nazwa.lastIndexOf(u'/'), nazwa.lastIndexOf(u'\\')) + 1);
    static const QString niedozwolone = QStringLiteral("<>:\"/\\|?*");
    QString czysta;
    // Control characters below 0x20, DEL and the listed characters are dropped one by one.
    // "x:y.pdf" becomes "xy.pdf".
    for (const QChar c : wynik)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f && !niedozwolone.contains(c))
            czysta += c;
    // Leading dots would hide the file or name the folder itself.
    while (czysta.startsWith(u'.') || czysta.startsWith(u' '))
        czysta.remove(0, 1);
    czysta = czysta.trimmed();
    // A name with nothing left, such as "...", falls back to "dokument".
    return czysta.isEmpty() ? QStringLiteral("dokument") : czysta;
}

QString DzierzawyWierszaSql()
{
    // wersja is the md5 of the whole row's text, so a change to any column gives a new value for
    // the writes to compare. dzierzawa_podmiotu is the same on every row, so the first row is
    // enough to read it. With :wyliczana 0 every row shows. Otherwise a row shows only when its
    // rate's kod_przedmiotu equals :dzialalnosc. A row without a rate has st NULL, the comparison
    // is not true, and the row is hidden under an activity filter.
    return QStringLiteral(
        "select M_DZIERZAWA.*, md5(M_DZIERZAWA::text) as wersja, M_Slownik.procent,\n"
        "  coalesce(M_DZIERZAWA.wyliczana, 1) wyliczana_,\n"
        "  case st.rodzaj_okresu when 1 then 0 when 2 then 1 when 3 then 2 when 4 then 3 end rodzaj_okresu_czd,\n"
        "  st.kod_strefy, st.kod_przedmiotu, st.rok as rok_stawki,\n"
        "  (select h.oplata_dzierzawna from M_PODMIOT h where h.kod = :kodp) as dzierzawa_podmiotu\n"
        "from M_DZIERZAWA\n"
        "left outer join M_slownik on M_slownik.typ = 22 and M_slownik.kod = M_dzierzawa.kod_stawki_vat\n"
        "left outer join M_StawkiCD st on st.kod = M_DZIERZAWA.kod_stawki\n"
        "where kod_dzialka = :dzialka and kod_osoba = :osoba and kodp = :kodp\n"
        "  and (st.kod_przedmiotu = :dzialalnosc or 0 = :wyliczana)\n"
        "order by M_DZIERZAWA.kod");
}

namespace {

// The rates' tables and order, their unit's abbreviation, and the activities
// of a holder row's leases.
const char *const tabeleStawek =
    "from M_StawkiCD st\n"
    "left join M_slownik sf on sf.kod = st.kod_strefy and sf.typ = 29\n"
    "left join M_slownik dz on dz.kod = st.kod_przedmiotu and dz.typ = 30\n";
// porzadekStawek is both the ORDER BY of StawkiStrefSql and the window order that numbers grupa 2
// of SlownikiDzierzawySql, so both list rates alike. tabeleStawek ends in a newline, so the text
// spliced after %2 stays a separate clause.
const char *const porzadekStawek = "sf.opis, dz.opis, st.rok, st.kod";
const char *const skrotJednostki = "(select skrot from M_Slownik where kod = st.kod_jednostki and typ = 31)";
// DISTINCT gives one row per activity however many leases share it. The fragment has no ORDER BY,
// so each user adds its own: DzialalnosciDzierzawSql sorts by sl.opis, and SlownikiDzierzawySql
// numbers by description.
const char *const dzialalnosciDzierzaw =
    "select distinct st.kod_przedmiotu, sl.opis as dzialalnosc from M_DZIERZAWA d\n"
    "join M_StawkiCD st on st.kod = d.kod_stawki\n"
    "left join M_slownik sl on sl.typ = 30 and sl.kod = st.kod_przedmiotu\n"
    "where d.kod_dzialka = :dzialka and d.kod_osoba = :osoba and d.kodp = :kodp";

} // namespace

QString StawkiStrefSql()
{
    // The query returns rodzaj_okresu under the alias okres.
    return QStringLiteral("select st.kod, st.kod_strefy, st.kod_przedmiotu, st.rok, st.wartosc, st.rodzaj_okresu okres,\n"
                          "  st.kod_jednostki, %1 skrot, sf.opis as strefa, dz.opis as dzialalnosc\n"
                          "%2order by %3")
        .arg(QLatin1String(skrotJednostki), QLatin1String(tabeleStawek), QLatin1String(porzadekStawek));
}

QString SlownikiDzierzawySql()
{
    // Each part numbered in its own order; the parts one after the other.
    return QStringLiteral(
               "select 1 as grupa, s.typ, s.kod, s.procent, s.opis, s.skrot, null::integer as kod_strefy,\n"
               "  null::integer as kod_przedmiotu, null::integer as rok, null::numeric as wartosc,\n"
               "  null::smallint as okres, null::integer as kod_jednostki, null::varchar as strefa,\n"
               "  null::varchar as dzialalnosc, row_number() over (order by s.typ desc, s.kod nulls first) as n\n"
               "from (select typ, kod, procent, opis, skrot from M_Slownik where typ in (22, 31)\n"
               "      union all select 22, null, null, '(brak)', null) s\n"
               "union all\n"
               "select 2, null, st.kod, null, null, %1, st.kod_strefy, st.kod_przedmiotu, st.rok, st.wartosc,\n"
               "  st.rodzaj_okresu, st.kod_jednostki, sf.opis, dz.opis, row_number() over (order by %3)\n"
               "%2"
               "union all\n"
               "select 3, null, a.kod_przedmiotu, null, a.dzialalnosc, null, null, null, null, null, null, null, null,\n"
               "  null, row_number() over (order by a.dzialalnosc)\n"
               "from (%4) a\n"
               "order by grupa, n")
        .arg(QLatin1String(skrotJednostki), QLatin1String(tabeleStawek), QLatin1String(porzadekStawek),
             QLatin1String(dzialalnosciDzierzaw));
}

QString DzialalnosciDzierzawSql()
{
    // The activity fragment's newline-free end is why "\n" comes before the ORDER BY.
    return QStringLiteral("%1\norder by sl.opis").arg(QLatin1String(dzialalnosciDzierzaw));
}

} // namespace fees
