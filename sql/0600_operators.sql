-- The operator library's users table: one row per operator, tying the login
-- to the database user id (the role's OID), with the operator's values in a
-- sealed copy (dane). The library creates the same table, with the same
-- protection, in a database that lacks it.
--
-- Protection: an operator reads only the row of their own login; server
-- administrators (CREATEROLE or superuser) read and write every row. Nothing
-- is granted to PUBLIC; the database's access group gets its rights from
-- db_setup_access(), within these policies.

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

-- Server administrators: roles that may create roles, and superusers.
create or replace function m_uzytkownicy_administrator() returns boolean
  language sql stable as $$
    select coalesce((select rolsuper or rolcreaterole from pg_roles
                     where rolname = current_user), false)
  $$;

revoke all on M_Uzytkownicy from public;
alter table M_Uzytkownicy enable row level security;
create policy M_Uzytkownicy_wlasny on M_Uzytkownicy for select
  using (lower(login) = current_user::text);
create policy M_Uzytkownicy_administrator on M_Uzytkownicy for all
  using (m_uzytkownicy_administrator()) with check (m_uzytkownicy_administrator());

-- The database's access group may use the table within those policies. (A
-- database made by scripts/db-create gets this from db_setup_access(); the
-- library runs this whole file where the table is missing.)
do $$
begin
  if to_regproc('db_access_role') is not null
     and exists (select 1 from pg_roles where rolname = db_access_role()) then
    execute format('grant select, insert, update, delete on M_Uzytkownicy to %I', db_access_role());
  end if;
end $$;
