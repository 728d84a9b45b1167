/*
 * Builds the SQL of the parcel register printout, one statement per section, each bound to the
 * printout's selection in T_WYBOR (co = 5, :kop). QN lists the groups: real estates (rodzaj 0)
 * first, then standalone parcels (1). Q1D ties each parcel to its group by klucz, 'N'||kn or
 * 'D'||kod. Most detail statements are prefixed with the dz CTE through z or zs, so they all see
 * the same parcel set and return kd for joining to parcel rows. Rejestr reads the current register
 * tables. Stan copies Rejestr and replaces most statements with versions over the snapshot tables
 * A_*, limited by :stan.
 */
#include "parcels/register/ZapytaniaRapDzialki.h"

namespace {

// The parcels of the printout with their group key: the selected parcels
// without a real estate, and every current parcel of the real estates of the
// selected ones.
const char *kDzialki =
    "with wybor as (select w.obiekt from T_WYBOR w where w.co = 5 and w.kop = :kop),\n"
    "dz as (\n"
    "  select d.kod, 'D' || d.kod as klucz from M_DZIALKA d\n"
    "   where d.kod in (select obiekt from wybor)\n"
    "     and not exists (select 1 from M_NIE n where n.kod = d.kn)\n"
    "  union all\n"
    "  select d.kod, 'N' || d.kn from M_DZIALKA d\n"
    "   where d.kz is null\n"
    "     and d.kn in (select s.kn from M_DZIALKA s join M_NIE n on n.kod = s.kn\n"
    "                   where s.kod in (select obiekt from wybor)))\n";

// kDzialki ends with the closing parenthesis of dz, so tresc must be the main select that uses dz.
// Every statement built here needs :kop bound.
QString z(const char *tresc) { return QString::fromUtf8(kDzialki) + QString::fromUtf8(tresc); }

} // namespace

ZapytaniaRapDzialki ZapytaniaRapDzialki::Rejestr()
{
    ZapytaniaRapDzialki q;
    // A real estate once, however many precincts its selected parcels lie in;
    // it sorts by the first of them.
    q.QN = QStringLiteral(
        "select A.* from (\n"
        "  select 0 as rodzaj, 'N' || n.kod as klucz, n.kod as kn, n.oznacz as oznaczenie, n.wartosc,\n"
        "         min(je.teryt || '|' || o.numer) as miejsce, 0 as n1, 0 as n2\n"
        "    from M_DZIALKA d join M_NIE n on d.kn = n.kod\n"
        "    join M_OBREBY o on o.kod = d.ko join M_JE je on je.kod = o.kje\n"
        "   where d.kod in (select w.obiekt from T_WYBOR w where w.co = 5 and w.kop = :kop)\n"
        "   group by n.kod, n.oznacz, n.wartosc\n"
        "  union all\n"
        "  select 1, 'D' || d.kod, d.kod, je.teryt || o.numer || d.numer, d.wartosc,\n"
        "         je.teryt || '|' || o.numer, d.n1, coalesce(d.n2, 0)\n"
        "    from M_DZIALKA d join M_OBREBY o on o.kod = d.ko join M_JE je on je.kod = o.kje\n"
        "   where d.kod in (select w.obiekt from T_WYBOR w where w.co = 5 and w.kop = :kop)\n"
        "     and not exists (select 1 from M_NIE n where n.kod = d.kn)\n"
        ") as A\n"
        "order by A.rodzaj, A.miejsce, A.n1, A.n2, A.kn");
    // Rows are ordered by klucz first, so a group's parcels are adjacent. Through dz a real estate
    // brings every current parcel, not only the selected ones. Missing shares in T_DZIALKA_UDZIAL
    // (same :kop, rodzaj 1) read as 0, for which Czesc gives no area or value. The arkusz goes
    // after the number as '.AR_' when nd_ark = 1.
    q.Q1D = z("select x.klucz, d.kodSIT, d.kod, d.kn, d.dokl, d.pow, d.wartosc, d.data_in, d.data_akt_oplata,\n"
              "       je.teryt, je.nazwa, o.numer as numer_obrebu,\n"
              "       case o.wyr when 'M' then o.numer else o.nazwa || ' ' || o.numer end as obreb,\n"
              "       d.numer || case when o.nd_ark = 1 then '.AR_' || coalesce(d.arkusz, '') else '' end as dzialka,\n"
              "       coalesce(d.nr_inwentarzowy, 'brak') as nr_inwentarzowy,\n"
              "       coalesce(u.u_wl_gm, 0) as wl, coalesce(u.u_wu, 0) as wu, coalesce(u.u_wl_wu_gm, 0) as wl_wu\n"
              "  from dz x join M_DZIALKA d on d.kod = x.kod\n"
              "  join M_OBREBY o on o.kod = d.ko join M_JE je on je.kod = o.kje\n"
              "  left join T_DZIALKA_UDZIAL u on u.kop = :kop and u.kd = d.kod and u.rodzaj = 1\n"
              " order by x.klucz, je.teryt, o.numer, d.n1, d.n2, d.kod");
    // A real estate without a value of its own counts its parcels' values,
    // as its footer shows.
    q.qrTotalWartosc = QStringLiteral(
        "select sum(T.wartosc) as Total from (\n"
        "  select case when n.wartosc >= 0.004 then n.wartosc\n"
        "              else (select sum(d.wartosc) from M_DZIALKA d where d.kz is null and d.kn = n.kod) end as wartosc\n"
        "    from M_NIE n\n"
        "   where n.kod in (select s.kn from M_DZIALKA s\n"
        "                    where s.kod in (select w.obiekt from T_WYBOR w where w.co = 5 and w.kop = :kop))\n"
        "  union all\n"
        "  select d.wartosc from M_DZIALKA d\n"
        "   where d.kod in (select w.obiekt from T_WYBOR w where w.co = 5 and w.kop = :kop)\n"
        "     and not exists (select 1 from M_NIE n where n.kod = d.kn)\n"
        ") as T");
    // This section does not use dz. It takes valuations with wycena = 1 of the real estates of the
    // selected parcels, keyed 'N'||obiekt to match QN's klucz, ordered by that key (column 1) and
    // then newest first.
    q.QWN = QStringLiteral(
        "select 'N' || w.obiekt as klucz, s.opis as metoda, s1.opis as biegly, w.data, w.wartosc, w.wartoscB, w.opis\n"
        "  from M_WYCENA w left join M_SLOWNIK s on s.kod = w.metoda\n"
        "  left join M_SLOWNIK s1 on s1.kod = w.biegly\n"
        " where w.rodzaj_obiekt = public.rodzaj_nieruchomosc() and w.wycena = 1\n"
        "   and w.obiekt in (select s.kn from M_DZIALKA s\n"
        "                     where s.kod in (select x.obiekt from T_WYBOR x where x.co = 5 and x.kop = :kop))\n"
        " order by 1, w.data desc, w.kod");
    // Current address links only. The street name is taken, or the town's name when the street has
    // none, followed by nrd or an empty string.
    q.QDA = z("select da.kd, coalesce(u.nazwa, m.nazwa) || ' ' || coalesce(a.nrd, '') as adres\n"
              "  from M_DZ_ADR da join M_ADRES a on a.kod = da.ka\n"
              "  join M_ULICA u on u.kod = a.ku join M_miasto m on m.kod = u.km\n"
              " where da.kz is null and da.kd in (select kod from dz)\n"
              " order by da.kd, adres");
    // Names as M_opis_osoba gives them for print with identifiers: a natural
    // person with the parents' first names before the PESEL.
    q.QDOS = z("select p.obiekt as kd, p.kod, p.rodzaj_osoby, p.osoba, p.ul, p.um, s.opis as charakter,\n"
               "       case when f.kod is not null\n"
               "            then left(concat_ws(' ', v.opis, '(' || nullif(concat_ws(', ', io.opis, im.opis), '') || ')')\n"
               "                      || coalesce(' PESEL: ' || nullif(trim(f.pesel), ''), ''), 183)\n"
               "            else v.opis_id end as nazwa,\n"
               "       v.adres\n"
               "  from M_PODMIOT p left join M_SLOWNIK s on s.kod = p.kch\n"
               "  left join M_SLOWNIK s1 on s1.kod = p.rodzaj_osoby\n"
               "  left join V_OPIS_OSOBY v on v.kod = p.osoba\n"
               "  left join M_OSF f on f.kod = p.osoba\n"
               "  left join M_SLOWNIK io on io.kod = f.kio\n"
               "  left join M_SLOWNIK im on im.kod = f.kim\n"
               " where p.kz is null and p.rodzaj_obiekt = public.rodzaj_dzialka() and p.obiekt in (select kod from dz)\n"
               "   and s1.kodSIT is distinct from :rodzaj\n"
               " order by p.obiekt, p.kch, p.kod");
    // jest_skan only tells whether a scan exists, so the scan itself is never fetched. Only
    // current links are listed, newest documents first.
    q.QDok = z("select dob.obiekt as kd, s.opis as rodzaj, d.sygnatura, s1.opis as zrodlo, d.data_dok, d.data_upraw,\n"
               "       d.data_wplywu, d.opis, case when d.skan is null then 0 else 1 end as jest_skan\n"
               "  from M_DOKUMENT_OBIEKT dob join M_DOKUMENT d on d.kod = dob.kdok\n"
               "  join M_SLOWNIK s on s.kod = d.rodzaj\n"
               "  left join M_SLOWNIK s1 on s1.kod = d.zrodlo\n"
               " where dob.kz is null and dob.obiekt_rodzaj = public.rodzaj_dzialka() and dob.obiekt in (select kod from dz)\n"
               " order by dob.obiekt, d.data_dok desc, d.kod");
    // The register groups of each parcel with their area, in the group dictionary's own sort
    // order.
    q.QGrupy = z("select d.kd, s.krst, s.opis, d.pow\n"
                 "  from M_DZ_RGR d join M_SLOWNIK_RGR s on s.kod = d.krgr\n"
                 " where d.kz is null and d.kd in (select kod from dz)\n"
                 " order by d.kd, s.sort, d.kod");
    // Current land uses with their class symbol and area, ordered by use code.
    q.QDUZ = z("select du.kd, du.pow, u.klasouzytek as symbol\n"
               "  from M_DZ_UZ du join M_UZYTKI u on du.kuf = u.kuf\n"
               " where du.kz is null and du.kd in (select kod from dz)\n"
               " order by du.kd, du.kuf, du.kod");
    // Remarks of kinds 0, 1 and 10 only. length(tresc) > 0 drops both null and empty texts.
    q.QDuw = z("select obiekt as kd, tresc, rodzaj from M_UWAGI\n"
               " where obiekt in (select kod from dz) and rodzaj in (0, 1, 10) and kz is null\n"
               "   and length(tresc) > 0\n"
               " order by obiekt, kod");
    // Current plan links of each parcel, with the entry's symbol and ustalenia, in symbol order.
    q.Qplan = z("select dp.kd, p.symbol, p.ustalenia\n"
                "  from M_DZ_PLAN dp join M_PLAN p on p.kod = dp.kp\n"
                " where dp.kz is null and dp.kd in (select kod from dz)\n"
                " order by dp.kd, p.symbol, p.kod");
    // One template serves two case types. The case link must be current: kz is null sits in the
    // join condition.
    const char *sprawy = "select so.obiekt as kd, s.opis as rodzaj, r.opis, r.data1\n"
                         "  from M_SPRAWA r join M_SLOWNIK s on s.kod = r.rodzaj\n"
                         "  join M_SPRAWA_OBIEKT so on so.ksp = r.kod and so.kz is null\n"
                         " where so.obiekt_rodzaj = public.rodzaj_dzialka() and so.obiekt in (select kod from dz) and r.typ = %1\n"
                         " order by so.obiekt, r.data1 desc, r.kod";
    // arg is applied after z has prefixed the CTE, which holds no '%', so only the r.typ
    // placeholder is filled. Type 1 goes to QROSZ.
    q.QROSZ = z(sprawy).arg(1);
    // Type 2 goes to QPOST.
    q.QPOST = z(sprawy).arg(2);
    // Contracts currently linked to each parcel, newest first. Stan keeps this statement, so a
    // snapshot printout still lists current contracts.
    q.QUM = z("select uo.obiekt as kd, s.opis as rodzaj, u.data, u.data_koniec, s1.opis as sposob, u.sygnatura,\n"
              "       u.opis, u.data1\n"
              "  from M_UMOWA u join M_SLOWNIK s on s.kod = u.rodzaj\n"
              "  left join M_SLOWNIK s1 on s1.kod = u.sposob\n"
              "  join M_UMOWA_OBIEKT uo on uo.kum = u.kod and uo.kz is null\n"
              " where uo.obiekt_rodzaj = public.rodzaj_dzialka() and uo.obiekt in (select kod from dz)\n"
              " order by uo.obiekt, u.data desc, u.kod");
    // Parcel valuations with wycena = 1, with wartoscL beside wartosc and wartoscB, newest first.
    q.QWD = z("select w.obiekt as kd, s.opis as metoda, s1.opis as biegly, w.data, w.wartosc, w.wartoscB, w.opis,\n"
              "       w.wartoscL\n"
              "  from M_WYCENA w left join M_SLOWNIK s on s.kod = w.metoda\n"
              "  left join M_SLOWNIK s1 on s1.kod = w.biegly\n"
              " where w.rodzaj_obiekt = public.rodzaj_dzialka() and w.wycena = 1 and w.obiekt in (select kod from dz)\n"
              " order by w.obiekt, w.data desc, w.kod");
    // Matched by kodSIT instead of kod. A :rok of 0 takes every year, as RokPlanu gives for an
    // empty text. Years are listed newest first.
    q.QPLAN_WYK = z("select d.kod as kd, p.rok, p.opis, s.opis as rodzaj\n"
                    "  from M_DZ_PLAN_WYK p join M_DZIALKA d on d.kodSIT = p.kdSIT\n"
                    "  left join M_SLOWNIK s on s.kod = p.rodzaj\n"
                    " where d.kod in (select kod from dz) and (p.rok = :rok or :rok = 0) and p.kz is null\n"
                    " order by d.kod, p.rok desc, p.kod");
    // Current entries of M_OPR for each parcel, with their dictionary description.
    q.QOPR = z("select pr.obiekt as kd, s.opis as rodzaj, pr.opis\n"
               "  from M_OPR pr join M_SLOWNIK s on s.kod = pr.kpr\n"
               " where pr.rodzaj_obiekt = public.rodzaj_dzialka() and pr.obiekt in (select kod from dz) and pr.kz is null\n"
               " order by pr.obiekt, pr.kod");
    // The join to the dictionary is inner, so a parcel whose komuna matches no dictionary entry
    // has no row here.
    q.QPozyskanie = z("select d.kod as kd, s.opis as pozyskanie, d.data_in\n"
                      "  from M_DZIALKA d join M_SLOWNIK s on s.kod = d.komuna\n"
                      " where d.kod in (select kod from dz)\n"
                      " order by d.kod");
    // The newest book value of each parcel, with its document.
    q.qrWartoscKsiegowa = z(
        "select distinct on (w.obiekt) w.obiekt as kd, w.wartosc, w.data, w.opis,\n"
        "       (select opis from M_SLOWNIK where typ = 15 and kod = d.rodzaj) as rodzaj,\n"
        "       d.sygnatura, d.data_dok, d.data_upraw, d.data_wplywu, d.opis as opis_1\n"
        "  from M_WYCENA w\n"
        "  left join M_DOKUMENT_OBIEKT dob on dob.obiekt = w.obiekt and dob.obiekt_rodzaj = public.rodzaj_wartosc_ksiegowa() and dob.kz is null\n"
        "  left join M_DOKUMENT d on d.kod = dob.kdok and d.kz is null\n"
        " where w.wycena = 3 and w.rodzaj_obiekt = public.rodzaj_dzialka() and w.obiekt in (select kod from dz)\n"
        " order by w.obiekt, w.data desc nulls last, w.kod desc");
    // The holder first in the holders' order, as the holder section lists them.
    q.qrAdresKoresp = z(
        "select h.kd, u.przed, u.nazwa, ak.nrd, ak.nrl, ak.kod_p, m.nazwa as nazwa_1\n"
        "  from (select distinct on (p.obiekt) p.obiekt as kd, p.osoba\n"
        "          from M_PODMIOT p left join M_SLOWNIK s1 on s1.kod = p.rodzaj_osoby\n"
        "         where p.kz is null and p.rodzaj_obiekt = public.rodzaj_dzialka() and p.obiekt in (select kod from dz)\n"
        "           and s1.kodSIT is distinct from :rodzaj\n"
        "         order by p.obiekt, p.kch, p.kod) h\n"
        "  join M_ADRES_KORESP ak on ak.obiekt = h.osoba and ak.rodzaj_obiekt = 1\n"
        "  join M_miasto m on m.kod = ak.km\n"
        "  left join M_ULICA u on u.kod = ak.ku\n"
        " order by h.kd");
    return q;
}

namespace {

// The parcels of a snapshot printout, as kDzialki over the snapshot's copies.
const char *kDzialkiStanu =
    "with wybor as (select w.obiekt from T_WYBOR w where w.co = 5 and w.kop = :kop),\n"
    "dz as (\n"
    "  select d.kod, 'D' || d.kod as klucz from A_DZIALKA d\n"
    "   where d.kop = :stan and d.kod in (select obiekt from wybor)\n"
    "     and not exists (select 1 from A_NIE n where n.kop = d.kop and n.kod = d.kn)\n"
    "  union all\n"
    "  select d.kod, 'N' || d.kn from A_DZIALKA d\n"
    "   where d.kop = :stan\n"
    "     and d.kn in (select s.kn from A_DZIALKA s join A_NIE n on n.kop = s.kop and n.kod = s.kn\n"
    "                   where s.kop = :stan and s.kod in (select obiekt from wybor)))\n";

// Like z but with the snapshot CTE, so statements built here need both :stan and :kop bound.
QString zs(const char *tresc) { return QString::fromUtf8(kDzialkiStanu) + QString::fromUtf8(tresc); }

} // namespace

// Starting from Rejestr, QUM, QPLAN_WYK, QOPR, QPozyskanie, qrWartoscKsiegowa and qrAdresKoresp
// stay as Rejestr set them, over current tables. Every replaced statement adds :stan.
// Dictionaries, precincts, units, addresses, streets, uses, documents and person descriptions are
// still read from the current M_ and V_ tables.
ZapytaniaRapDzialki ZapytaniaRapDzialki::Stan()
{
    ZapytaniaRapDzialki q = Rejestr();
    // Same shape as Rejestr's QN, but parcels and real estates come from the snapshot and are
    // matched on the same kop.
    q.QN = QStringLiteral(
        "select A.* from (\n"
        "  select 0 as rodzaj, 'N' || n.kod as klucz, n.kod as kn, n.oznacz as oznaczenie, n.wartosc,\n"
        "         min(je.teryt || '|' || o.numer) as miejsce, 0 as n1, 0 as n2\n"
        "    from A_DZIALKA d join A_NIE n on d.kn = n.kod and n.kop = d.kop\n"
        "    join M_OBREBY o on o.kod = d.ko join M_JE je on je.kod = o.kje\n"
        "   where d.kop = :stan and d.kod in (select w.obiekt from T_WYBOR w where w.co = 5 and w.kop = :kop)\n"
        "   group by n.kod, n.oznacz, n.wartosc\n"
        "  union all\n"
        "  select 1, 'D' || d.kod, d.kod, je.teryt || o.numer || d.numer, d.wartosc,\n"
        "         je.teryt || '|' || o.numer, d.n1, coalesce(d.n2, 0)\n"
        "    from A_DZIALKA d join M_OBREBY o on o.kod = d.ko join M_JE je on je.kod = o.kje\n"
        "   where d.kop = :stan and d.kod in (select w.obiekt from T_WYBOR w where w.co = 5 and w.kop = :kop)\n"
        "     and not exists (select 1 from A_NIE n where n.kop = d.kop and n.kod = d.kn)\n"
        ") as A\n"
        "order by A.rodzaj, A.miejsce, A.n1, A.n2, A.kn");
    // Only the parcel rows come from the snapshot. Shares are still read from T_DZIALKA_UDZIAL
    // under :kop, not :stan.
    q.Q1D = zs("select x.klucz, d.kodSIT, d.kod, d.kn, d.dokl, d.pow, d.wartosc, d.data_in, d.data_akt_oplata,\n"
               "       je.teryt, je.nazwa, o.numer as numer_obrebu,\n"
               "       case o.wyr when 'M' then o.numer else o.nazwa || ' ' || o.numer end as obreb,\n"
               "       d.numer || case when o.nd_ark = 1 then '.AR_' || coalesce(d.arkusz, '') else '' end as dzialka,\n"
               "       coalesce(d.nr_inwentarzowy, 'brak') as nr_inwentarzowy,\n"
               "       coalesce(u.u_wl_gm, 0) as wl, coalesce(u.u_wu, 0) as wu, coalesce(u.u_wl_wu_gm, 0) as wl_wu\n"
               "  from dz x join A_DZIALKA d on d.kop = :stan and d.kod = x.kod\n"
               "  join M_OBREBY o on o.kod = d.ko join M_JE je on je.kod = o.kje\n"
               "  left join T_DZIALKA_UDZIAL u on u.kop = :kop and u.kd = d.kod and u.rodzaj = 1\n"
               " order by x.klucz, je.teryt, o.numer, d.n1, d.n2, d.kod");
    // Here the parcels of a real estate are summed within the snapshot with no kz filter, where
    // Rejestr sums only current parcels.
    q.qrTotalWartosc = QStringLiteral(
        "select sum(T.wartosc) as Total from (\n"
        "  select case when n.wartosc >= 0.004 then n.wartosc\n"
        "              else (select sum(d.wartosc) from A_DZIALKA d where d.kop = n.kop and d.kn = n.kod) end\n"
        "         as wartosc\n"
        "    from A_NIE n\n"
        "   where n.kop = :stan\n"
        "     and n.kod in (select s.kn from A_DZIALKA s\n"
        "                    where s.kop = :stan\n"
        "                      and s.kod in (select w.obiekt from T_WYBOR w where w.co = 5 and w.kop = :kop))\n"
        "  union all\n"
        "  select d.wartosc from A_DZIALKA d\n"
        "   where d.kop = :stan and d.kod in (select w.obiekt from T_WYBOR w where w.co = 5 and w.kop = :kop)\n"
        "     and not exists (select 1 from A_NIE n where n.kop = d.kop and n.kod = d.kn)\n"
        ") as T");
    // Valuations come from A_WYCENA for :stan, with the same 'N' key as QN.
    q.QWN = QStringLiteral(
        "select 'N' || w.obiekt as klucz, s.opis as metoda, s1.opis as biegly, w.data, w.wartosc, w.wartoscB, w.opis\n"
        "  from A_WYCENA w left join M_SLOWNIK s on s.kod = w.metoda\n"
        "  left join M_SLOWNIK s1 on s1.kod = w.biegly\n"
        " where w.kop = :stan and w.rodzaj_obiekt = public.rodzaj_nieruchomosc() and w.wycena = 1\n"
        "   and w.obiekt in (select s.kn from A_DZIALKA s\n"
        "                     where s.kop = :stan\n"
        "                       and s.kod in (select x.obiekt from T_WYBOR x where x.co = 5 and x.kop = :kop))\n"
        " order by 1, w.data desc, w.kod");
    // Address links are limited by :stan only, with no kz test.
    q.QDA = zs("select da.kd, coalesce(u.nazwa, m.nazwa) || ' ' || coalesce(a.nrd, '') as adres\n"
               "  from A_DZ_ADR da join M_ADRES a on a.kod = da.ka\n"
               "  join M_ULICA u on u.kod = a.ku join M_miasto m on m.kod = u.km\n"
               " where da.kop = :stan and da.kd in (select kod from dz)\n"
               " order by da.kd, adres");
    // Holders come from A_PODMIOT for :stan. The name and description joins match Rejestr's.
    q.QDOS = zs("select p.obiekt as kd, p.kod, p.rodzaj_osoby, p.osoba, p.ul, p.um, s.opis as charakter,\n"
                "       case when f.kod is not null\n"
                "            then left(concat_ws(' ', v.opis, '(' || nullif(concat_ws(', ', io.opis, im.opis), '') || ')')\n"
                "                      || coalesce(' PESEL: ' || nullif(trim(f.pesel), ''), ''), 183)\n"
                "            else v.opis_id end as nazwa,\n"
                "       v.adres\n"
                "  from A_PODMIOT p left join M_SLOWNIK s on s.kod = p.kch\n"
                "  left join M_SLOWNIK s1 on s1.kod = p.rodzaj_osoby\n"
                "  left join V_OPIS_OSOBY v on v.kod = p.osoba\n"
                "  left join M_OSF f on f.kod = p.osoba\n"
                "  left join M_SLOWNIK io on io.kod = f.kio\n"
                "  left join M_SLOWNIK im on im.kod = f.kim\n"
                " where p.kop = :stan and p.rodzaj_obiekt = public.rodzaj_dzialka() and p.obiekt in (select kod from dz)\n"
                "   and s1.kodSIT is distinct from :rodzaj\n"
                " order by p.obiekt, p.kch, p.kod");
    // Document links come from the snapshot, but the documents themselves from current M_DOKUMENT.
    q.QDok = zs("select dob.obiekt as kd, s.opis as rodzaj, d.sygnatura, s1.opis as zrodlo, d.data_dok, d.data_upraw,\n"
                "       d.data_wplywu, d.opis, case when d.skan is null then 0 else 1 end as jest_skan\n"
                "  from A_DOKUMENT_OBIEKT dob join M_DOKUMENT d on d.kod = dob.kdok\n"
                "  join M_SLOWNIK s on s.kod = d.rodzaj\n"
                "  left join M_SLOWNIK s1 on s1.kod = d.zrodlo\n"
                " where dob.kop = :stan and dob.obiekt_rodzaj = public.rodzaj_dzialka() and dob.obiekt in (select kod from dz)\n"
                " order by dob.obiekt, d.data_dok desc, d.kod");
    // Both the links and the group dictionary come from the snapshot, matched on the same kop.
    q.QGrupy = zs("select d.kd, s.krst, s.opis, d.pow\n"
                  "  from A_DZ_RGR d join A_SLOWNIK_RGR s on s.kop = d.kop and s.kod = d.krgr\n"
                  " where d.kop = :stan and d.kd in (select kod from dz)\n"
                  " order by d.kd, s.sort, d.kod");
    // Land-use links come from the snapshot, and their symbols from current M_UZYTKI.
    q.QDUZ = zs("select du.kd, du.pow, u.klasouzytek as symbol\n"
                "  from A_DZ_UZ du join M_UZYTKI u on du.kuf = u.kuf\n"
                " where du.kop = :stan and du.kd in (select kod from dz)\n"
                " order by du.kd, du.kuf, du.kod");
    // Unlike Rejestr, which takes kinds 0, 1 and 10, only remarks of kind 0 are taken.
    q.QDuw = zs("select obiekt as kd, tresc, rodzaj from A_UWAGI\n"
                " where kop = :stan and obiekt in (select kod from dz) and rodzaj = 0 and length(tresc) > 0\n"
                " order by obiekt, kod");
    // Plan entries come from A_PLAN on the same kop, so symbol and ustalenia are as the snapshot
    // held them.
    q.Qplan = zs("select dp.kd, p.symbol, p.ustalenia\n"
                 "  from A_DZ_PLAN dp join A_PLAN p on p.kop = dp.kop and p.kod = dp.kp\n"
                 " where dp.kop = :stan and dp.kd in (select kod from dz)\n"
                 " order by dp.kd, p.symbol, p.kod");
    // Cases and their links both come from the snapshot on the same kop, with no kz test on the
    // link.
    const char *sprawy = "select so.obiekt as kd, s.opis as rodzaj, r.opis, r.data1\n"
                         "  from A_SPRAWA r join M_SLOWNIK s on s.kod = r.rodzaj\n"
                         "  join A_SPRAWA_OBIEKT so on so.kop = r.kop and so.ksp = r.kod\n"
                         " where r.kop = :stan and so.obiekt_rodzaj = public.rodzaj_dzialka() and so.obiekt in (select kod from dz)\n"
                         "   and r.typ = %1\n"
                         " order by so.obiekt, r.data1 desc, r.kod";
    // As in Rejestr, arg fills only the r.typ placeholder, since zs adds no '%'.
    q.QROSZ = zs(sprawy).arg(1);
    q.QPOST = zs(sprawy).arg(2);
    q.QWD = zs("select w.obiekt as kd, s.opis as metoda, s1.opis as biegly, w.data, w.wartosc, w.wartoscB, w.opis,\n"
               "       w.wartoscL\n"
               "  from A_WYCENA w left join M_SLOWNIK s on s.kod = w.metoda\n"
               "  left join M_SLOWNIK s1 on s1.kod = w.biegly\n"
               " where w.kop = :stan and w.rodzaj_obiekt = public.rodzaj_dzialka() and w.wycena = 1 and w.obiekt in (select kod from dz)\n"
               " order by w.obiekt, w.data desc, w.kod");
    return q;
}
