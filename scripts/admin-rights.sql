-- What the administrator running scripts/db-create lacks, in Polish, or no
-- row when he lacks nothing: checked before anything is made or changed.
-- A superuser lacks nothing. Any other administrator creates databases and
-- roles (CREATEDB, CREATEROLE) and ends an operator's session that holds
-- what others wait for (M_zakoncz_sesje, a save waiting for a session idle
-- past the database's limit: serwer.zakoncz_bezczynne, which runs with his
-- rights): he sees other logins' sessions (pg_read_all_stats) and may end
-- them (pg_signal_backend).
select pg_catalog.format(
         'Administrator %s nie jest superużytkownikiem i brakuje mu: %s. Nic nie zrobiono. %s',
         r.rolname, pg_catalog.array_to_string(b.brak, ', '),
         case when b.role is not null
              then pg_catalog.format('Role serwera nadaje mu administrator serwera (superużytkownik) w psql: '
                                     'grant %s to %I; (na PostgreSQL 15 może je sobie nadać sam, mając CREATEROLE).',
                                     b.role, r.rolname)
              else '' end)
  from pg_catalog.pg_roles r
  cross join lateral (
    select pg_catalog.array_agg(x.opis order by x.n) as brak,
           pg_catalog.string_agg(x.rola, ', ' order by x.n) as role
      from (values (1, 'CREATEDB (tworzenie baz danych)', null, r.rolcreatedb),
                   (2, 'CREATEROLE (tworzenie ról)', null, r.rolcreaterole),
                   (3, 'pg_read_all_stats (widok sesji innych loginów, by wiedzieć, które kończyć)',
                    'pg_read_all_stats', pg_catalog.pg_has_role(r.oid, 'pg_read_all_stats', 'usage')),
                   (4, 'pg_signal_backend (kończenie sesji operatorów)',
                    'pg_signal_backend', pg_catalog.pg_has_role(r.oid, 'pg_signal_backend', 'usage'))
           ) x(n, opis, rola, jest)
     where not x.jest) b
 where r.rolname = current_user and not r.rolsuper and b.brak is not null;
