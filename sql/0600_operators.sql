-- The operator library's users table: one row per operator, tying the login
-- to the database user id (the role's OID), with the operator's values in a
-- sealed copy (dane). The library creates the same table, with the same
-- protection, in a database that lacks it.
--
-- Protection: an operator reads only the row of their own login; the
-- administrators of this database (its m_adm group, its owner, superusers)
-- read and write every row. Nothing is granted to PUBLIC; the database's
-- access group reads and its m_adm group writes, within these policies.

create table M_Uzytkownicy (
  kod             integer not null,
  login           varchar(128) not null,
  password        varchar(256) not null,
  imie            varchar(64) null,
  nazwisko        varchar(256) null,
  uid             bigint null,
  uprawnienia_apl bigint not null,
  uprawnienia_db  bigint not null,
  isadmin         smallint not null,
  isactive        smallint not null,
  dane            varchar(2048),
  constraint priM_Uzytkownicy primary key (kod)
);
create unique index IDX_M_Uzytkownicy_login on M_Uzytkownicy (lower(login));
create unique index IDX_M_Uzytkownicy_uid on M_Uzytkownicy (uid);

-- Administrators of this database's operators: those with the owner's rights
-- (the owner role, a login holding it, a superuser) and the m_adm group.
-- Self-contained: the library
-- also runs this file on a database without the program's schema.
-- Its policies run it under the reader's search_path: the body is bound when
-- it is created, so that a temporary view named pg_roles changes nothing.
create or replace function m_uzytkownicy_administrator() returns boolean
  language sql stable
  return pg_catalog.pg_has_role(session_user, 'pg_database_owner', 'usage')
      or exists (select 1 from pg_catalog.pg_roles g
                 where g.rolname = current_database() || '_m_adm'
                   and pg_has_role(session_user, g.oid, 'member'));

revoke all on M_Uzytkownicy from public;
alter table M_Uzytkownicy enable row level security;
create policy M_Uzytkownicy_wlasny on M_Uzytkownicy for select
  using (lower(login) = current_user::text);
create policy M_Uzytkownicy_administrator on M_Uzytkownicy for all
  using (m_uzytkownicy_administrator()) with check (m_uzytkownicy_administrator());

-- The same rights as db_setup_access() gives a database made by
-- scripts/db-create, for the library, which runs this whole file where the
-- table is missing.
do $$
begin
  if exists (select 1 from pg_roles where rolname = current_database() || '_dostep') then
    execute format('grant select on M_Uzytkownicy to %I', current_database() || '_dostep');
  end if;
  if exists (select 1 from pg_roles where rolname = current_database() || '_m_adm') then
    execute format('grant insert, update, delete on M_Uzytkownicy to %I', current_database() || '_m_adm');
  end if;
end $$;
