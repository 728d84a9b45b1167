-- Numbers and dates get bounds (checks of the template, added after this
-- step). A row an earlier version stored past a bound (a lease of millions of
-- years that no printout could count, a date of the year 20 230) is brought
-- to the nearest bound rather than stopping the upgrade of the whole
-- register, which the office could not mend with the version it has (its
-- forms hang on such a row): each row mended is named in the notes, with the
-- value it had, for a clerk to check. The rows open changes keep of these
-- tables are mended the same, so that abandoning a change puts back a value
-- the register takes.
do $$
declare
  g record;
  w record;
  ile integer;
  wiersz_sql text;
begin
  -- A lease runs at most 99 years in its own kind of period (the rate's,
  -- else its own).
  if pg_catalog.to_regclass('public.m_dzierzawa') is not null then
    for w in
      select d.kod, d.okres_dzierzawy as bylo,
             case coalesce(s.rodzaj_okresu, d.rodzaj_okresu) when 2 then 1188 when 3 then 99 when 4 then 396
               else 36159 end as jest
        from public.m_dzierzawa d
        left join public.m_stawkicd s on s.kod = d.kod_stawki
       where d.okres_dzierzawy > case coalesce(s.rodzaj_okresu, d.rodzaj_okresu)
                                   when 2 then 1188 when 3 then 99 when 4 then 396 else 36159 end
    loop
      update public.m_dzierzawa set okres_dzierzawy = w.jest where kod = w.kod;
      insert into pg_temp.h_uwagi (opis)
      values (pg_catalog.format('m_dzierzawa, wiersz %s: okres dzierżawy %s dłuższy niż 99 lat; zapisano %s. '
                                'Sprawdź ten wiersz.', w.kod, w.bylo, w.jest));
    end loop;
  end if;

  for g in
    select b.tabela, b.kolumna, b.od, b.do_
      from (values
        ('m_dzierzawa', 'okres_dzierzawy', '1', '36159'),
        ('m_dzierzawa', 'oplata', '0', '99999999999.99'),
        ('m_dzierzawa', 'powierzchnia', '0', '1000000000'),
        ('m_dzierzawa', 'oplata_od', '1800-01-01', '2200-12-31'),
        ('a_dzierzawa', 'okres_dzierzawy', '1', '36159'),
        ('a_dzierzawa', 'oplata', '0', '99999999999.99'),
        ('a_dzierzawa', 'powierzchnia', '0', '1000000000'),
        ('a_dzierzawa', 'oplata_od', '1800-01-01', '2200-12-31'),
        ('a_dzierzawa', 'data_modyfikacji', '1800-01-01', '2200-12-31'),
        ('m_dzialka', 'pow', '0', '1000000'),
        ('m_dzialka', 'wartosc', '0', '99999999999.99'),
        ('m_dzialka', 'data_akt_oplata', '1800-01-01', '2200-12-31'),
        ('m_dzialka', 'data_in', '1800-01-01', '2200-12-31'),
        ('m_dzialka', 'data_out', '1800-01-01', '2200-12-31'),
        ('m_dzialka', 'data_wyceny', '1800-01-01', '2200-12-31'),
        ('m_dz_rgr', 'pow', '0', '1000000'),
        ('m_dz_uz', 'pow', '0', '1000000'),
        ('m_dz_plan_wyk', 'rok', '1800', '2200'),
        ('m_podmiot', 'oplata', '0', '9999999999.99'),
        ('m_podmiot', 'wartosc', '0', '99999999999.99'),
        ('m_podmiot', 'data_od', '1800-01-01', '2200-12-31'),
        ('m_podmiot', 'data_do', '1800-01-01', '2200-12-31'),
        ('m_podmiot', 'oddata', '1800-01-01', '2200-12-31'),
        ('m_raty', 'kwota_brutto', '-99999999999.99', '99999999999.99'),
        ('m_raty', 'rata_za_rok', '1800', '2200'),
        ('m_raty', 'rok_oplaty', '1800', '2200'),
        ('m_nie', 'wartosc', '0', '99999999999.99'),
        ('m_wycena', 'wartosc', '0', '99999999999.99'),
        ('m_wycena', 'wartoscb', '0', '99999999999.99'),
        ('m_wycena', 'wartoscl', '0', '99999999999.99'),
        ('m_wycena', 'data', '1800-01-01', '2200-12-31'),
        ('m_dokument', 'kwota', '-99999999999.99', '99999999999.99'),
        ('m_dokument', 'data', '1800-01-01', '2200-12-31'),
        ('m_dokument', 'data_dok', '1800-01-01', '2200-12-31'),
        ('m_dokument', 'data_upraw', '1800-01-01', '2200-12-31'),
        ('m_dokument', 'data_wplywu', '1800-01-01', '2200-12-31'),
        ('m_umowa', 'data', '1800-01-01', '2200-12-31'),
        ('m_umowa', 'data_koniec', '1800-01-01', '2200-12-31'),
        ('m_zmiana', 'data_start', '1800-01-01', '2200-12-31'),
        ('m_zmiana', 'data_end', '1800-01-01', '2200-12-31'),
        ('m_files', 'file_upload_date', '1800-01-01', '2200-12-31'),
        ('m_stawkicd', 'wartosc', '0', '99999999999.99'),
        ('m_slownik_rgr', 'wartosc', '0', '99999999999.99')
      ) b(tabela, kolumna, od, do_)
     where exists (select 1 from pg_catalog.pg_attribute a
                    where a.attrelid = pg_catalog.to_regclass('public.' || b.tabela)
                      and a.attname = b.kolumna and not a.attisdropped)
  loop
    -- A date's bound is a whole day: its last moment is the day's end.
    for w in execute pg_catalog.format(
        'select t.kod, t.%1$I::text as bylo, '
        '       case when t.%1$I < %2$L::%3$s then %2$L::%3$s else %4$L::%3$s end::text as jest '
        '  from public.%5$I t '
        ' where t.%1$I < %2$L::%3$s or t.%1$I > %4$L::%3$s',
        g.kolumna, g.od,
        case when g.od like '____-__-__' then 'timestamp' else 'numeric' end,
        case when g.od like '____-__-__' then g.do_ || ' 23:59:59.999' else g.do_ end,
        g.tabela)
    loop
      execute pg_catalog.format('update public.%I set %I = $1::%s where kod = $2', g.tabela, g.kolumna,
                                case when g.od like '____-__-__' then 'timestamp' else 'numeric' end)
        using w.jest, w.kod;
      insert into pg_temp.h_uwagi (opis)
      values (pg_catalog.format('%s, wiersz %s: %s było %s, poza zakresem, jaki przyjmuje rejestr; zapisano %s. '
                                'Sprawdź ten wiersz.', g.tabela, w.kod, g.kolumna, w.bylo, w.jest));
    end loop;
    -- The rows open changes keep, as their table's row in text.
    if pg_catalog.to_regclass('public.zmiana_stemple') is not null then
      wiersz_sql := pg_catalog.format(
        'update public.zmiana_stemple s '
        '   set wiersz = pg_catalog.jsonb_populate_record(s.wiersz::public.%1$I, '
        '         pg_catalog.jsonb_build_object(%2$L, greatest(%3$L::%5$s, least(%4$L::%5$s, '
        '           (s.wiersz::public.%1$I).%2$I))))::text '
        ' where s.tabela = %1$L and s.wiersz is not null '
        '   and ((s.wiersz::public.%1$I).%2$I < %3$L::%5$s or (s.wiersz::public.%1$I).%2$I > %4$L::%5$s)',
        g.tabela, g.kolumna, g.od,
        case when g.od like '____-__-__' then g.do_ || ' 23:59:59.999' else g.do_ end,
        case when g.od like '____-__-__' then 'timestamp' else 'numeric' end);
      if exists (select 1 from pg_catalog.pg_attribute a
                  where a.attrelid = 'public.zmiana_stemple'::pg_catalog.regclass and a.attname = 'wiersz'
                    and a.atttypid = 'text'::pg_catalog.regtype) then
        execute wiersz_sql;
        get diagnostics ile = row_count;
        if ile > 0 then
          insert into pg_temp.h_uwagi (opis)
          values (pg_catalog.format('%s: %s wierszy, które zachowały otwarte zmiany, miało %s poza zakresem; '
                                    'porzucenie zmiany przywróci wartość graniczną.', g.tabela, ile, g.kolumna));
        end if;
      end if;
    end if;
  end loop;

end $$;
