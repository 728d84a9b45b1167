-- 5b4c12e -> 3f9666f, the administrator's part: the list of the database's
-- logins (serwer.loginy) is new. The logins its access role holds are the
-- ones its administrators managed until now: they stay theirs to manage.
-- Runs in the upgraded database, under its own name, as the administrator.
insert into serwer.loginy (rola)
select m.member
  from pg_catalog.pg_auth_members m
  join pg_catalog.pg_roles g on g.oid = m.roleid
  join pg_catalog.pg_roles r on r.oid = m.member
 where g.rolname = pg_catalog.current_database() || '_dostep' and r.rolcanlogin
on conflict do nothing;
