-- A register row as the clerk knows it, the one description every refusal
-- and lock message names rows by: what kind of row it is and what a clerk
-- calls it (a parcel by its number and sheet, precinct and unit; a contract
-- or a document by its signature; a plan entry by its symbol and unit; an
-- instalment by its holder and year; an address by its street and number).
-- Never a key nor a column's name: a row with nothing a clerk knows it by is
-- named by its kind alone. Each helper is a plain function of one row, so
-- that a list names its rows in the statement that reads them.

-- A parcel: "14.AR_1 (obręb 0001 Łęgi, jednostka Zielonka - gmina)"; the sheet only
-- in a precinct that numbers its parcels by sheet, as the parcel list shows it.
-- From the row's own values, so that a row deleted a moment ago is named too.
create or replace function public.opis_dzialki_pol(p_numer text, p_n1 integer, p_n2 integer, p_arkusz text,
                                                   p_ko integer) returns text
  language sql stable set search_path = public, pg_temp as $$
  select coalesce(nullif(pg_catalog.btrim(p_numer), ''), p_n1 || coalesce('/' || p_n2, ''), 'bez numeru')
         -- the sheet as the parcel list writes it, where the precinct numbers by sheet
         || case when o.nd_ark = 1 then '.AR_' || coalesce(pg_catalog.btrim(p_arkusz), '') else '' end
         || coalesce(' (' || nullif(pg_catalog.concat_ws(', ',
                       'obręb ' || nullif(pg_catalog.concat_ws(' ', o.numer,
                                                               case when o.wyr = 'M' then null else o.nazwa end), ''),
                       'jednostka ' || nullif(pg_catalog.btrim(j.nazwa), '')), '') || ')', '')
    from (select 1) x
    left join public.M_OBREBY o on o.kod = p_ko
    left join public.M_JE j on j.kod = o.kje
$$;

create or replace function public.opis_dzialki(p_kod integer) returns text
  language sql stable set search_path = public, pg_temp as $$
  select public.opis_dzialki_pol(d.numer, d.n1, d.n2, d.arkusz, d.ko) from public.M_DZIALKA d where d.kod = p_kod
$$;

-- A person of any kind by name (natural, legal, a group, a marriage).
create or replace function public.opis_osoby(p_kod integer) returns text
  language sql stable set search_path = public, pg_temp as $$
  select nullif(pg_catalog.btrim(public.M_generuj_opis_osoba(p_kod)), '')
$$;

-- A natural person by the names of his row (a row deleted a moment ago too).
create or replace function public.opis_osoby_fizycznej_pol(p_kn integer, p_ki1 integer, p_ki2 integer) returns text
  language sql stable set search_path = public, pg_temp as $$
  select nullif(pg_catalog.concat_ws(' ', (select n.opis from public.M_SLOWNIK n where n.kod = p_kn),
                                     (select n.opis from public.M_SLOWNIK n where n.kod = p_ki1),
                                     (select n.opis from public.M_SLOWNIK n where n.kod = p_ki2)), '')
$$;

-- A real estate by its marking.
create or replace function public.opis_nieruchomosci_pol(p_oznacz text) returns text
  language sql immutable set search_path = public, pg_temp as $$
  select coalesce(nullif(pg_catalog.btrim(p_oznacz), ''), 'bez oznaczenia')
$$;

create or replace function public.opis_nieruchomosci(p_kod integer) returns text
  language sql stable set search_path = public, pg_temp as $$
  select public.opis_nieruchomosci_pol(n.oznacz) from public.M_NIE n where n.kod = p_kod
$$;

-- A document by its signature, else its date and description.
create or replace function public.opis_dokumentu_pol(p_sygnatura text, p_data timestamp, p_opis text) returns text
  language sql stable set search_path = public, pg_temp as $$
  select coalesce(nullif(pg_catalog.btrim(p_sygnatura), ''),
                  nullif(pg_catalog.concat_ws(' ', 'z dnia ' || pg_catalog.to_char(p_data, 'YYYY-MM-DD'),
                                              '«' || pg_catalog.left(nullif(pg_catalog.btrim(p_opis), ''), 60) || '»'), ''),
                  'bez sygnatury')
$$;

create or replace function public.opis_dokumentu(p_kod integer) returns text
  language sql stable set search_path = public, pg_temp as $$
  select public.opis_dokumentu_pol(d.sygnatura, d.data_dok, d.opis) from public.M_DOKUMENT d where d.kod = p_kod
$$;

-- A contract by its number (signature), else its date.
create or replace function public.opis_umowy_pol(p_sygnatura text, p_data timestamp) returns text
  language sql stable set search_path = public, pg_temp as $$
  select coalesce(nullif(pg_catalog.btrim(p_sygnatura), ''), 'z dnia ' || pg_catalog.to_char(p_data, 'YYYY-MM-DD'),
                  'bez numeru')
$$;

create or replace function public.opis_umowy(p_kod integer) returns text
  language sql stable set search_path = public, pg_temp as $$
  select public.opis_umowy_pol(u.sygnatura, u.data) from public.M_UMOWA u where u.kod = p_kod
$$;

-- A case by its kind and description.
create or replace function public.opis_sprawy_pol(p_rodzaj integer, p_opis text) returns text
  language sql stable set search_path = public, pg_temp as $$
  select coalesce(nullif(pg_catalog.concat_ws(' ',
                    (select nullif(pg_catalog.btrim(k.opis), '') from public.M_SLOWNIK k where k.kod = p_rodzaj),
                    '«' || pg_catalog.left(nullif(pg_catalog.btrim(p_opis), ''), 60) || '»'), ''), 'bez opisu')
$$;

create or replace function public.opis_sprawy(p_kod integer) returns text
  language sql stable set search_path = public, pg_temp as $$
  select public.opis_sprawy_pol(s.rodzaj, s.opis) from public.M_SPRAWA s where s.kod = p_kod
$$;

-- A plan entry by its symbol and unit.
create or replace function public.opis_planu_pol(p_symbol text, p_kje integer) returns text
  language sql stable set search_path = public, pg_temp as $$
  select coalesce(nullif(pg_catalog.btrim(p_symbol), ''), 'bez symbolu')
         || coalesce(' (jednostka ' || (select nullif(pg_catalog.btrim(j.nazwa), '') from public.M_JE j
                                         where j.kod = p_kje) || ')', '')
$$;

create or replace function public.opis_planu(p_kod integer) returns text
  language sql stable set search_path = public, pg_temp as $$
  select public.opis_planu_pol(p.symbol, p.kje) from public.M_PLAN p where p.kod = p_kod
$$;

-- An address by its street and number.
create or replace function public.opis_adresu(p_ku integer, p_nrd text, p_nrl text, p_kod_p text) returns text
  language sql stable set search_path = public, pg_temp as $$
  select coalesce(nullif(pg_catalog.concat_ws(' ',
                    (select nullif(pg_catalog.concat_ws(' ', nullif(pg_catalog.btrim(u.przed), ''),
                                                        nullif(pg_catalog.btrim(u.nazwa), '')), '')
                       from public.M_ULICA u where u.kod = p_ku),
                    nullif(pg_catalog.btrim(p_nrd), '') || coalesce('/' || nullif(pg_catalog.btrim(p_nrl), ''), ''),
                    nullif(pg_catalog.btrim(p_kod_p), '')), ''), 'bez ulicy i numeru')
$$;

-- A land-use group of the dictionary by its symbol and description.
create or replace function public.opis_grupy_rgr(p_kod integer) returns text
  language sql stable set search_path = public, pg_temp as $$
  select coalesce(nullif(pg_catalog.concat_ws(' ', nullif(pg_catalog.btrim(g.krst), ''),
                                              nullif(pg_catalog.btrim(g.opis), '')), ''), 'bez opisu')
    from public.M_SLOWNIK_RGR g where g.kod = p_kod
$$;

-- An object by its kind (obiekt_rodzaj, rodzaj_obiekt; 0006_object_kinds.sql),
-- as what a row belongs to ("działki 14 (…)"): a parcel (also by its book
-- value or a clerk's remark), a real estate, a holder row, a valuation, a
-- register change, a lease, a person.
create or replace function public.opis_obiektu(p_rodzaj integer, p_obiekt integer) returns text
  language sql stable set search_path = public, pg_temp as $$
  select case
           when p_rodzaj in (public.rodzaj_dzialka(), public.rodzaj_wartosc_ksiegowa(),
                           public.rodzaj_uwaga_dzialki()) then 'działki ' || coalesce(public.opis_dzialki(p_obiekt), 'już usuniętej')
           when p_rodzaj = public.rodzaj_nieruchomosc() then 'nieruchomości ' || coalesce(public.opis_nieruchomosci(p_obiekt), 'już usuniętej')
           when p_rodzaj = public.rodzaj_podmiot() then (select pg_catalog.concat_ws(': ', 'podmiotu działki ' || public.opis_dzialki(p.obiekt),
                                                                public.opis_osoby(p.osoba))
                                     from public.M_PODMIOT p where p.kod = p_obiekt)
           when p_rodzaj = public.rodzaj_wycena() then (select 'wyceny z dnia ' || coalesce(pg_catalog.to_char(w.data, 'YYYY-MM-DD'), '?')
                                     from public.M_WYCENA w where w.kod = p_obiekt)
           when p_rodzaj = public.rodzaj_zmiana() then 'zmiany ' || p_obiekt
           when p_rodzaj = public.rodzaj_dzierzawa() then (select 'dzierżawy działki ' || coalesce(public.opis_dzialki(z.kod_dzialka), '')
                                            || coalesce(' przez ' || public.opis_osoby(z.kod_osoba), '')
                                       from public.M_DZIERZAWA z where z.kod = p_obiekt)
           when p_rodzaj = public.rodzaj_osoba() then public.opis_osoby(p_obiekt)
         end
$$;

-- An open change as what holds a row: "zmiana 12 operatora jan", or, the
-- change of an update run, "zmiana 12 aktualizacji z ewidencji gruntów
-- (uruchomił ją jan)"; p_kto: the login that opened it.
create or replace function public.opis_zmiany_otwartej(p_kod integer, p_kto text) returns text
  language sql stable set search_path = public, pg_temp as $$
  select case when exists (select 1 from public.IMPORT i where i.kod = p_kod)
              then pg_catalog.format('zmiana %s aktualizacji z ewidencji gruntów (uruchomił ją %s)', p_kod,
                                     coalesce(p_kto, '(nieznany)'))
              else pg_catalog.format('zmiana %s operatora %s', p_kod, coalesce(p_kto, '(nieznany)')) end
$$;

-- Why a change is not the session's, for its refusal: "Zmiana 12 należy do
-- operatora jan: porzucić ją może tylko on." (p_powod: what only he may,
-- "porzucić ją może tylko on"). Said to jan himself that would be nonsense:
-- then the change is of another login of his name, either of the server a
-- database restored here was copied from (not yet bound to this server's
-- logins: login_bazy refuses every name until then) or of one dropped
-- and made again under that name.
create or replace function public.opis_cudzej_zmiany(p_kod integer, p_kto text, p_powod text) returns text
  language plpgsql stable set search_path = public, pg_temp as $$
declare
  baza constant text := pg_catalog.current_database();
begin
  if p_kto is distinct from session_user then
    return pg_catalog.format('Zmiana %s należy do operatora %s: %s.', p_kod, coalesce(p_kto, '(nieznany)'), p_powod);
  end if;
  begin
    perform public.login_bazy(session_user);
  exception when object_not_in_prerequisite_state then
    return pg_catalog.format('Zmianę %s otworzył login %s na innym serwerze: baza danych "%s" została odtworzona '
                             'z kopii tamtego serwera, a jej loginów nie przypisano jeszcze loginom tego serwera. '
                             'Przypisuje je administrator serwera poleceniem scripts/db-create %s --restored.',
                             p_kod, p_kto, baza, baza);
  end;
  return pg_catalog.format('Zmianę %s otworzył login %s, który później usunięto: login założony potem pod tą samą '
                           'nazwą to inny operator i nie przejmuje jego zmian.', p_kod, p_kto);
end $$;

-- What kind of register row a table holds.
create or replace function public.opis_rodzaju(p_tabela text) returns text
  language sql immutable set search_path = public, pg_temp as $$
  select coalesce((select x.nazwa from (values
      ('m_dzialka', 'działka'), ('m_podmiot', 'podmiot'), ('m_osf', 'osoba fizyczna'),
      ('m_osp', 'osoba prawna lub grupa'), ('m_grupa', 'członek małżeństwa lub grupy'),
      ('m_uwagi', 'uwaga'), ('m_dz_rgr', 'grupa użytkowa działki'), ('m_dz_uzb', 'uzbrojenie działki'),
      ('m_dz_uz', 'użytek działki'), ('m_dz_adr', 'adres działki'), ('m_dz_plan', 'przypisanie do planu'),
      ('m_dz_plan_wyk', 'plan wykorzystania nieruchomości'), ('m_plan', 'wpis planu zagospodarowania'),
      ('m_opr', 'ograniczone prawo rzeczowe'), ('m_nie', 'nieruchomość'), ('m_wycena', 'wycena'),
      ('m_dokument', 'dokument'), ('m_dokument_obiekt', 'powiązanie dokumentu'), ('m_sprawa', 'sprawa'),
      ('m_sprawa_obiekt', 'obiekt sprawy'), ('m_umowa', 'umowa'), ('m_umowa_obiekt', 'obiekt umowy'),
      ('m_adres', 'adres'), ('m_adres_koresp', 'adres korespondencyjny'),
      ('m_slownik_rgr', 'grupa użytkowa w słowniku'), ('a_dzierzawa', 'wpis historii dzierżawy'),
      ('m_ar_str', 'zapis zmian aktualizacji'), ('m_raty', 'rata'), ('m_dzierzawa', 'dzierżawa'),
      ('m_files', 'plik dokumentu'), ('m_zmiana', 'zmiana'), ('malzenstwo_blokada', 'para małżeńska'),
      ('m_slownik_unik_elem', 'wpis słownika nazw unikalnych'), ('m_slownik_unik', 'nazwa unikalna'),
      ('m_slownik', 'pozycja słownika'), ('m_obreby', 'obręb'), ('m_je', 'jednostka ewidencyjna'),
      ('m_miasto', 'miejscowość'), ('m_ulica', 'ulica'), ('m_uzytki', 'użytek w słowniku'),
      ('m_stawkicd', 'stawka czynszu'))
      x(tabela, nazwa) where x.tabela = pg_catalog.lower(p_tabela)), 'wiersz rejestru')
$$;

-- The row w of table t as the clerk knows it, its kind first:
-- "umowa GN.6845.3.2024", "rata za rok 2024: Jan Kowalski, działka 14.AR_1 (…)".
create or replace function public.opis_wiersza(p_tabela regclass, p_wiersz jsonb) returns text
  language sql stable set search_path = public, pg_temp as $$
  with t as (select c.relname::text as t from pg_catalog.pg_class c where c.oid = p_tabela),
       w as (select p_wiersz as j,
                    nullif(p_wiersz ->> 'kd', '')::integer as kd,
                    nullif(p_wiersz ->> 'kod', '')::integer as kod)
  select public.opis_rodzaju(t.t) || coalesce(' ' || nullif(case t.t
      when 'm_dzialka' then public.opis_dzialki_pol(w.j ->> 'numer', (w.j ->> 'n1')::integer, (w.j ->> 'n2')::integer,
                                                w.j ->> 'arkusz', (w.j ->> 'ko')::integer)
      when 'm_nie' then public.opis_nieruchomosci_pol(w.j ->> 'oznacz')
      when 'm_osf' then coalesce(public.opis_osoby_fizycznej_pol((w.j ->> 'kn')::integer, (w.j ->> 'ki1')::integer,
                                                                 (w.j ->> 'ki2')::integer), public.opis_osoby(w.kod))
      when 'm_osp' then coalesce(nullif(pg_catalog.btrim(w.j ->> 'nazwa'), ''), public.opis_osoby(w.kod))
      when 'm_grupa' then public.opis_osoby((w.j ->> 'osoba')::integer)
                          || coalesce(' (' || public.opis_osoby((w.j ->> 'kgr')::integer) || ')', '')
      when 'm_podmiot' then pg_catalog.concat_ws(': ', public.opis_obiektu((w.j ->> 'rodzaj_obiekt')::integer,
                                                                     (w.j ->> 'obiekt')::integer),
                                                 public.opis_osoby((w.j ->> 'osoba')::integer))
      when 'm_uwagi' then public.opis_obiektu(case when (w.j ->> 'rodzaj')::integer = any (public.rodzaje_uwag_dzialki())
                                                   then public.rodzaj_dzialka()
                                                   else (w.j ->> 'rodzaj')::integer end, (w.j ->> 'obiekt')::integer)
      when 'm_opr' then public.opis_obiektu((w.j ->> 'rodzaj_obiekt')::integer, (w.j ->> 'obiekt')::integer)
      when 'm_wycena' then pg_catalog.concat_ws(' ',
                             public.opis_obiektu((w.j ->> 'rodzaj_obiekt')::integer, (w.j ->> 'obiekt')::integer),
                             'z dnia ' || pg_catalog.to_char((w.j ->> 'data')::timestamp, 'YYYY-MM-DD'))
      when 'm_dokument' then public.opis_dokumentu_pol(w.j ->> 'sygnatura', (w.j ->> 'data_dok')::timestamp, w.j ->> 'opis')
      when 'm_umowa' then public.opis_umowy_pol(w.j ->> 'sygnatura', (w.j ->> 'data')::timestamp)
      when 'm_sprawa' then public.opis_sprawy_pol((w.j ->> 'rodzaj')::integer, w.j ->> 'opis')
      when 'm_plan' then public.opis_planu_pol(w.j ->> 'symbol', (w.j ->> 'kje')::integer)
      when 'm_dokument_obiekt' then pg_catalog.concat_ws(': ',
                             public.opis_dokumentu((w.j ->> 'kdok')::integer),
                             public.opis_obiektu((w.j ->> 'obiekt_rodzaj')::integer, (w.j ->> 'obiekt')::integer))
      when 'm_sprawa_obiekt' then pg_catalog.concat_ws(': ', public.opis_sprawy((w.j ->> 'ksp')::integer),
                             public.opis_obiektu((w.j ->> 'obiekt_rodzaj')::integer, (w.j ->> 'obiekt')::integer))
      when 'm_umowa_obiekt' then pg_catalog.concat_ws(': ', public.opis_umowy((w.j ->> 'kum')::integer),
                             public.opis_obiektu((w.j ->> 'obiekt_rodzaj')::integer, (w.j ->> 'obiekt')::integer))
      when 'm_dz_plan' then pg_catalog.concat_ws(' ', public.opis_planu((w.j ->> 'kp')::integer),
                                                 'działki ' || public.opis_dzialki(w.kd))
      when 'm_dz_plan_wyk' then pg_catalog.concat_ws(' ', 'na rok ' || (w.j ->> 'rok'),
                             (select 'działki ' || public.opis_dzialki(min(d.kod))
                                from public.M_DZIALKA d where d.kodsit = (w.j ->> 'kdsit')::integer))
      when 'm_adres' then public.opis_adresu((w.j ->> 'ku')::integer, w.j ->> 'nrd', null, w.j ->> 'kod_p')
      when 'm_adres_koresp' then pg_catalog.concat_ws(': ', public.opis_osoby((w.j ->> 'obiekt')::integer),
                             public.opis_adresu((w.j ->> 'ku')::integer, w.j ->> 'nrd', w.j ->> 'nrl', w.j ->> 'kod_p'))
      when 'm_slownik_rgr' then pg_catalog.concat_ws(' ', nullif(pg_catalog.btrim(w.j ->> 'krst'), ''),
                                                     nullif(pg_catalog.btrim(w.j ->> 'opis'), ''))
      when 'm_raty' then pg_catalog.concat_ws(': ',
                             'za rok ' || coalesce(w.j ->> 'rata_za_rok', w.j ->> 'rok_oplaty'),
                             pg_catalog.concat_ws(', ', public.opis_osoby((w.j ->> 'kod_osoba')::integer),
                                                  'działka ' || public.opis_dzialki((w.j ->> 'kodd')::integer)))
      when 'm_dzierzawa' then pg_catalog.concat_ws(' ', 'działki ' || public.opis_dzialki((w.j ->> 'kod_dzialka')::integer),
                             'przez ' || public.opis_osoby((w.j ->> 'kod_osoba')::integer))
      when 'a_dzierzawa' then pg_catalog.concat_ws(' ', 'działki ' || public.opis_dzialki((w.j ->> 'kod_dzialka')::integer),
                             'przez ' || public.opis_osoby((w.j ->> 'kod_osoba')::integer),
                             'z dnia ' || pg_catalog.to_char((w.j ->> 'data_modyfikacji')::timestamp, 'YYYY-MM-DD'))
      when 'm_ar_str' then public.opis_obiektu(public.rodzaj_dzialka(), (w.j ->> 'obiekt')::integer)
      when 'm_files' then pg_catalog.concat_ws(' ', '«' || nullif(pg_catalog.btrim(w.j ->> 'file_name'), '') || '»',
                             'dokumentu ' || public.opis_dokumentu((w.j ->> 'file_id')::integer))
      when 'm_zmiana' then pg_catalog.concat_ws(' ', w.kod::text,
                             '«' || nullif(pg_catalog.btrim(w.j ->> 'opis'), '') || '»')
      when 'm_slownik_unik_elem' then pg_catalog.concat_ws(': ',
                             (select '«' || u.opis_unikalny || '»' from public.M_SLOWNIK_UNIK u
                               where u.kod = (w.j ->> 'kod_slownik_unik')::integer),
                             coalesce(public.opis_osoby((w.j ->> 'osoba')::integer),
                                      nullif(pg_catalog.btrim(w.j ->> 'nazwa'), '')))
      when 'malzenstwo_blokada' then pg_catalog.concat_ws(' i ', public.opis_osoby((w.j ->> 'osoba1')::integer),
                                                          public.opis_osoby((w.j ->> 'osoba2')::integer))
      else
        -- A row of a parcel's details names its parcel.
        case when w.kd is not null
             then case when public.opis_rodzaju(t.t) like '%działki' then '' else 'działki ' end
                  || public.opis_dzialki(w.kd) end
    end, ''), '')
    from t, w
$$;

select db_function_right('opis_dzialki', 'dostep');
select db_function_right('opis_dzialki_pol', 'dostep');
select db_function_right('opis_osoby_fizycznej_pol', 'dostep');
select db_function_right('opis_nieruchomosci_pol', 'dostep');
select db_function_right('opis_dokumentu_pol', 'dostep');
select db_function_right('opis_umowy_pol', 'dostep');
select db_function_right('opis_sprawy_pol', 'dostep');
select db_function_right('opis_planu_pol', 'dostep');
select db_function_right('opis_osoby', 'dostep');
select db_function_right('opis_nieruchomosci', 'dostep');
select db_function_right('opis_dokumentu', 'dostep');
select db_function_right('opis_umowy', 'dostep');
select db_function_right('opis_sprawy', 'dostep');
select db_function_right('opis_planu', 'dostep');
select db_function_right('opis_adresu', 'dostep');
select db_function_right('opis_grupy_rgr', 'dostep');
select db_function_right('opis_obiektu', 'dostep');
select db_function_right('opis_zmiany_otwartej', 'dostep');
select db_function_right('opis_cudzej_zmiany', 'dostep');
select db_function_right('opis_rodzaju', 'dostep');
select db_function_right('opis_wiersza', 'dostep');
