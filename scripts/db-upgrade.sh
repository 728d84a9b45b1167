# The upgrade of an existing database to this version, in place:
#   scripts/db-create NAME --upgrade [--end-sessions] [--check]
# Sourced by scripts/db-create (its PSQL, SAFE, TEMPLATE, owner_role,
# owner_wrapper, owner_run, owner_wrapper_drop, OWNER_SETUP_ACCESS, sql_hash,
# steps_version, step_file, version_of, with_lock and build_template).
#
# Everything happens in ONE transaction of one session on NAME itself: the
# steps of sql/upgrade/ after the database's version, the project's code
# (functions, views, triggers, policies) dropped and made again as the
# template has it, the tables brought to the template's shape (tables,
# columns, defaults, constraints, indexes a step did not make), the grants,
# the version and the record of each step with its checksum. The session is
# fed by this script as a coprocess and the COMMIT is sent last, only when
# everything before it went through: a kill of this script (its psql reads
# the end of its input and goes), of psql, a crash of the server or an error
# leave NAME as it was, open, with nothing beside it. The database itself
# (its locale, settings, grants, comment) is never
# remade, and what the office made by hand (a view, an index, a grant) stays;
# what the upgrade would have to drop for it is named and the upgrade refused.

# The tables that make a database the register's.
UPG_REGISTER="public.m_zmiana public.zmiana_stemple public.zmiana_tabele public.m_dzialka"
# The advisory lock of an upgrade in its database (two runs at once; the
# program tells a clerk whose statement waits on the upgrade by it:
# platform/db/LockWatch.cpp).
UPG_LOCK=7349101

upg_fail() { echo "$1 Nic nie zmieniono." >&2; exit 1; }

# A query of the database NAME (not waiting on its locks). Every session
# of the upgrade searches pg_catalog alone (as scripts/db-create's SAFE): the
# schema public is the owner role's, and a function or an operator of its
# there that matches better than the server's would run in this session.
UPG_OPTIONS="$PGOPTIONS -c search_path=pg_catalog,pg_temp"
upg_q() { PGOPTIONS="$UPG_OPTIONS -c lock_timeout=3s -c row_security=off" "${PSQL[@]}" -d "$UPG_DB" -tA "$@"; }
# Whether the owner role's T (schema.name) is a plain table, which this
# session may read: a view would run the code it calls here (row security,
# whose policies would too, is off in upg_q: refused rather than run).
upg_plain() { [ "$(upg_q -c "select c.relkind from pg_catalog.pg_class c where c.oid = pg_catalog.to_regclass('$1')")" = r ]; }

# What may be checked before anything is touched: the right to run it, that
# the database is the register's, that no other upgrade runs, its version
# and the steps it went through.
upg_precheck() {
  local db=$1 info owner super member createrole
  info=$("${SAFE[@]}" -tA -F'|' -v db="$db" <<'SQL'
select d.datdba::regrole, r.rolsuper, pg_has_role(current_user, d.datdba, 'MEMBER'), r.rolcreaterole, current_user
  from pg_database d, pg_roles r where d.datname = :'db' and r.rolname = current_user
SQL
)
  [ -n "$info" ] || { echo "Brak bazy danych $db." >&2; exit 2; }
  IFS='|' read -r owner super member createrole me <<<"$info"
  if [ "$super" != t ] && [ "$member" != t ]; then
    upg_fail "Aktualizację bazy danych $db uruchamia superużytkownik albo administrator, który ją utworzył (członek roli $owner, właściciela bazy); login $me nie ma tego prawa (brak członkostwa w roli $owner)."
  fi
  local missing
  missing=$("${SAFE[@]}" -tA -v db="$db" -v r="$(owner_role "$db")" <<'SQL'
select string_agg(n, ', ') from unnest(array[:'r', :'db' || '_dostep', :'db' || '_m_adm', :'db' || '_m_przeglad',
                                              :'db' || '_m_slowniki', :'db' || '_m_wydruk', :'db' || '_m_zmiana']) n
 where not exists (select 1 from pg_roles where rolname = n)
SQL
)
  if [ -n "$missing" ] && [ "$super" != t ] && [ "$createrole" != t ]; then
    upg_fail "Aktualizacja bazy danych $db tworzy role $missing, a login $me nie ma prawa CREATEROLE."
  fi
  local busy
  busy=$(upg_q -c "select string_agg(pid::text, ', ') from pg_locks where locktype = 'advisory' and database = (select oid from pg_database where datname = current_database()) and classid = 0 and objid = $UPG_LOCK and granted")
  [ -z "$busy" ] || upg_fail "Aktualizacja bazy danych $db już trwa (sesja $busy): ta nie zaczęła się."
  local reg t
  reg=$(upg_q -c "select string_agg(t, ', ') from unnest(string_to_array('$UPG_REGISTER', ' ')) t where to_regclass(t) is null")
  if [ -n "$reg" ]; then
    upg_fail "Baza danych $db nie jest bazą rejestru (brak tabel: $reg): tej bazy ten program nie aktualizuje."
  fi
  # The serwer schema is the administrator's.
  t=$(upg_q -c "select nspowner::regrole from pg_namespace where nspname = 'serwer' and not pg_has_role(current_user, nspowner, 'MEMBER')")
  [ -z "$t" ] || upg_fail "Schemat serwer bazy danych $db należy do $t: aktualizację uruchamia on albo superużytkownik."
}

# The steps the database went through, as "step checksum" lines.
upg_history() {
  upg_plain public.historia_aktualizacji || return 0
  upg_q -c "select krok || ' ' || suma from public.historia_aktualizacji order by krok" 2>/dev/null || true
}

# A step's checksum: its file and its administrator's part.
step_sum() {
  local f a
  f=$(step_file "$STEPS" "$1")
  a=$(step_file "$STEPS/admin" "$1")
  cat "$f" ${a:+"$a"} | md5sum | cut -c1-32
}

# The coprocess: one psql session on NAME, fed through upg_send; upg_sync
# waits until it has run everything sent, printing what it says.
upg_open() {
  coproc UPG_PSQL { PGOPTIONS=$UPG_OPTIONS exec psql -X -q -v ON_ERROR_STOP=1 -d "$UPG_DB" 2>"$UPG_ERR"; }
  UPG_PID=$UPG_PSQL_PID
  # Copies of its ends: bash closes the coprocess's own when it ends.
  exec {UPG_IN}>&"${UPG_PSQL[1]}" {UPG_OUT}<&"${UPG_PSQL[0]}"
  eval "exec ${UPG_PSQL[1]}>&- ${UPG_PSQL[0]}<&-"
}
upg_send() { printf '%s\n' "$@" >&"$UPG_IN" 2>/dev/null || true; }
# A session that stopped on an error reads nothing more: what is piped here
# is read to its end all the same, so that the command writing it does not
# fail on a closed pipe and end the upgrade before it says why.
upg_sendf() { cat "$@" >&"$UPG_IN" 2>/dev/null || { [ $# -gt 0 ] || cat >/dev/null; }; }
# The session's settings: set first, and again after the owner role's code
# ran (upg_as_owner), which may have changed any of them (a search_path
# that puts its schema first would have this session run its functions).
UPG_SETTINGS=('set search_path = pg_catalog, pg_temp;' 'set idle_in_transaction_session_timeout = 0;'
              "set lock_timeout = '10s';" 'set client_min_messages = warning;')
# Statements read, run with the owner role's rights only (owner_run).
upg_as_owner() {
  owner_run | upg_sendf
  upg_send "reset all;" "${UPG_SETTINGS[@]}"
}
upg_sync() {
  local mark="@@$1" line
  upg_send "\\echo $mark"
  while IFS= read -r line <&"$UPG_OUT"; do
    [ "$line" = "$mark" ] && return 0
    case "$line" in @@info\ *) echo "${line#@@info }" ;; esac
  done
  return 1
}
# The error the session stopped on, without psql's prefix.
upg_error() {
  sed -E 's/^(psql:[^:]*:[0-9]+: )?[^ :]+: +//; /^(LINE|WIERSZ|KONTEKST|CONTEXT|SZCZEGÓŁY|DETAIL|PODPOWIEDŹ|HINT|ZAPYTANIE|QUERY|PL\/pgSQL)/d; /^ /d' \
    "$UPG_ERR" | grep -v '^\s*$' | head -3  || true
}
# A stage reached: a test may stop the upgrade there.
upg_stage() {
  upg_sync "$1" || upg_abort "$2"
  if [ "${ROLVANA_UPGRADE_PAUSE:-}" = "$1" ]; then
    echo "Etap $1: wstrzymano." >&2
    sleep 3600 {UPG_IN}>&- {UPG_OUT}<&-
  fi
}
upg_abort() {
  local msg
  msg=$(upg_error)
  exec {UPG_IN}>&-
  wait "$UPG_PID" 2>/dev/null || true
  rm -f "$UPG_ERR"; rm -rf "$UPG_WORK"
  echo "$1${msg:+: $msg}" >&2
  echo "Aktualizacja bazy danych $UPG_DB przerwana: baza pozostała bez zmian. Nic nie zmieniono." >&2
  exit 1
}

# The template's shape, as COPY rows the session reads into its own
# temporary tables (pg_temp.t_*), to compare with NAME's.
upg_facts() {
  local tpl=$1 own_tpl=$2 out=$3
  "${SAFE[@]}" -d "$tpl" -v o="$own_tpl" >"$out" <<'SQL'
set search_path = pg_catalog, pg_temp;
\echo 'create temp table t_schematy (nsp text, wl text);'
\echo 'copy t_schematy from stdin;'
copy (select nspname, case when nspowner = :'o'::regrole then 'own' when nspowner = 'pg_database_owner'::regrole
                           then 'pg_database_owner' else 'admin' end
        from pg_namespace where nspname not in ('pg_catalog', 'information_schema', 'pg_toast')
         and nspname !~ '^pg_(temp|toast_temp)_') to stdout;
\echo '\\.'
\echo 'create temp table t_tabele (nsp text, nazwa text, rls boolean, force boolean);'
\echo 'copy t_tabele from stdin;'
copy (select n.nspname, c.relname, c.relrowsecurity, c.relforcerowsecurity
        from pg_class c join pg_namespace n on n.oid = c.relnamespace
       where n.nspname in ('public', 'gmina', 'serwer') and c.relkind in ('r', 'p')) to stdout;
\echo '\\.'
\echo 'create temp table t_kolumny (nsp text, tabela text, nazwa text, nr integer, typ text, niepusta boolean, domyslna text, generowana text);'
\echo 'copy t_kolumny from stdin;'
copy (select n.nspname, c.relname, a.attname, a.attnum, format_type(a.atttypid, a.atttypmod), a.attnotnull,
             case when a.attgenerated = '' then pg_get_expr(d.adbin, d.adrelid) end,
             case when a.attgenerated <> '' then pg_get_expr(d.adbin, d.adrelid) end
        from pg_attribute a join pg_class c on c.oid = a.attrelid join pg_namespace n on n.oid = c.relnamespace
        left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum
       where n.nspname in ('public', 'gmina', 'serwer') and c.relkind in ('r', 'p')
         and a.attnum > 0 and not a.attisdropped) to stdout;
\echo '\\.'
\echo 'create temp table t_tozsame (nsp text, tabela text, nazwa text, def text);'
\echo 'copy t_tozsame from stdin;'
copy (select n.nspname, c.relname, a.attname,
             format('%s generated %s as identity (sequence name %s start %s increment %s minvalue %s maxvalue %s%s)',
                    format_type(a.atttypid, a.atttypmod), case a.attidentity when 'a' then 'always' else 'by default' end,
                    s.seqrelid::regclass, s.seqstart, s.seqincrement, s.seqmin, s.seqmax,
                    case when s.seqcycle then ' cycle' else '' end)
        from pg_attribute a join pg_class c on c.oid = a.attrelid join pg_namespace n on n.oid = c.relnamespace
        join pg_depend dp on dp.refobjid = c.oid and dp.refobjsubid = a.attnum and dp.deptype = 'i'
                         and dp.classid = 'pg_class'::regclass
        join pg_sequence s on s.seqrelid = dp.objid
       where n.nspname in ('public', 'gmina', 'serwer') and a.attidentity <> '') to stdout;
\echo '\\.'
\echo 'create temp table t_sekwencje (nsp text, nazwa text, def text, wlasna text);'
\echo 'copy t_sekwencje from stdin;'
copy (select n.nspname, c.relname,
             format('as %s increment %s minvalue %s maxvalue %s start %s%s', s.seqtypid::regtype, s.seqincrement,
                    s.seqmin, s.seqmax, s.seqstart, case when s.seqcycle then ' cycle' else ' no cycle' end),
             (select format('%s.%I', dp.refobjid::regclass, a.attname) from pg_depend dp
                join pg_attribute a on a.attrelid = dp.refobjid and a.attnum = dp.refobjsubid
               where dp.objid = c.oid and dp.classid = 'pg_class'::regclass and dp.deptype = 'a')
        from pg_class c join pg_namespace n on n.oid = c.relnamespace join pg_sequence s on s.seqrelid = c.oid
       where n.nspname in ('public', 'gmina', 'serwer')
         and not exists (select 1 from pg_depend dp where dp.objid = c.oid and dp.classid = 'pg_class'::regclass
                                                      and dp.deptype = 'i')) to stdout;
\echo '\\.'
\echo 'create temp table t_ograniczenia (nsp text, tabela text, nazwa text, rodzaj text, def text);'
\echo 'copy t_ograniczenia from stdin;'
copy (select n.nspname, c.relname, k.conname, k.contype, pg_get_constraintdef(k.oid)
        from pg_constraint k join pg_class c on c.oid = k.conrelid join pg_namespace n on n.oid = c.relnamespace
       where n.nspname in ('public', 'gmina', 'serwer')) to stdout;
\echo '\\.'
\echo 'create temp table t_indeksy (nsp text, tabela text, nazwa text, def text);'
\echo 'copy t_indeksy from stdin;'
copy (select n.nspname, c.relname, x.relname, pg_get_indexdef(i.indexrelid)
        from pg_index i join pg_class x on x.oid = i.indexrelid join pg_class c on c.oid = i.indrelid
        join pg_namespace n on n.oid = c.relnamespace
       where n.nspname in ('public', 'gmina', 'serwer')
         and not exists (select 1 from pg_constraint k where k.conindid = i.indexrelid and k.conrelid = i.indrelid)) to stdout;
\echo '\\.'
\echo 'create temp table t_kod (rodzaj text, nsp text, nazwa text);'
\echo 'copy t_kod from stdin;'
copy (select 'f', n.nspname, p.proname from pg_proc p join pg_namespace n on n.oid = p.pronamespace
       where n.nspname in ('public', 'gmina', 'serwer')
      union
      select 'v', n.nspname, c.relname from pg_class c join pg_namespace n on n.oid = c.relnamespace
       where n.nspname in ('public', 'gmina', 'serwer') and c.relkind in ('v', 'm')) to stdout;
\echo '\\.'
SQL
  # Code of earlier versions that this one no longer has.
  echo 'copy t_kod from stdin;' >>"$out"
  sed -n 's/^\(function\|view\) \([a-z_]*\)\.\([a-z0-9_]*\)$/\1\t\2\t\3/p' "$ROOT/sql/upgrade/gone" \
    | sed 's/^function/f/; s/^view/v/' >>"$out"
  echo '\.' >>"$out"
}

# The template's code (functions, views, triggers, policies, their comments
# and grants) as SQL: the owner's schemas' in $2, the schema serwer's in $3.
upg_code() {
  local dump=$1 own_part=$2 srv_part=$3 own_tpl=$4 own=$5 list
  list=$(mktemp -p "$UPG_WORK")
  pg_restore -l "$dump" >"$list"
  # ID; OID OID TYPE SCHEMA NAME OWNER; ACL and COMMENT name their object.
  local pick='
    /^[0-9]+; [0-9]+ [0-9]+ (FUNCTION|PROCEDURE|AGGREGATE|VIEW|TRIGGER|POLICY|RULE) / { print; next }
    /^[0-9]+; 0 0 (ACL|COMMENT) [a-z_]+ (FUNCTION|PROCEDURE|AGGREGATE) / { print; next }'
  local views
  views=$(awk '$4 == "VIEW" {print $6}' "$list" | paste -sd'|')
  [ -n "$views" ] && pick="$pick
    /^[0-9]+; 0 0 (ACL|COMMENT) [a-z_]+ (TABLE|VIEW) ($views) / { print; next }"
  awk "$pick" "$list" | awk '$5 != "serwer" && !($4 ~ /ACL|COMMENT/ && $5 == "serwer")' >"$list.own"
  # The administrator's schema: its tables' grants too (a table made here).
  { awk "$pick" "$list"; awk '$4 == "ACL" && $5 == "serwer" && $6 == "TABLE"' "$list"; } \
    | awk '$5 == "serwer"' >"$list.srv"
  local fix="s/(^|[^a-z0-9_])${own_tpl}([^a-z0-9_]|\$)/\\1${own}\\2/g"
  pg_restore --no-owner -L "$list.own" -f - "$dump" | sed -E "$fix" | grep -v '^\\\(un\)\?restrict ' >"$own_part"
  pg_restore --no-owner -L "$list.srv" -f - "$dump" | grep -v '^\\\(un\)\?restrict ' >"$srv_part"
}

upgrade() {
  local db=$1 end_sessions=$2 check=$3 have current own hist v f sum msg
  UPG_DB=$db
  own=$(owner_role "$db")
  upg_precheck "$db"
  current=$(steps_version "$STEPS")
  have=
  if upg_plain public.wersja_schematu; then
    have=$(upg_q -c "select wersja::text from public.wersja_schematu" 2>/dev/null || true)
  fi
  [ -n "$have" ] || have=$(upg_q -f "$STEPS/fingerprint.sql")
  if ! [[ $have =~ ^[0-9]{1,6}$ ]]; then
    upg_fail "Nie rozpoznano wersji schematu bazy danych $db: nie została utworzona przez żadną ze znanych wersji programu."
  fi
  have=$((10#$have))
  if [ "$have" -gt "$current" ]; then
    upg_fail "Baza danych $db ma wersję schematu $have, nowszą niż ten program (wersja $current): zaktualizuj program."
  fi
  # A step edited after it ran here is refused: the database went through
  # another one than this program has.
  hist=$(upg_history)
  while read -r v sum; do
    [ -n "$v" ] || continue
    f=$(step_file "$STEPS" "$v")
    if [ -z "$f" ]; then
      upg_fail "Baza danych $db przeszła krok aktualizacji $(printf %04d "$v"), którego ten program nie ma."
    fi
    if [ "$(step_sum "$v")" != "$sum" ]; then
      upg_fail "Krok aktualizacji $(basename "$f") zmieniono po tym, jak przeszła go baza danych $db (inna suma kontrolna): przywróć go."
    fi
  done <<<"$hist"
  if [ "$have" = "$current" ]; then
    case "$(upg_plain public.wersja_schematu && upg_q -c "select pliki from public.wersja_schematu" 2>/dev/null || true)" in
      "$(sql_hash)"|"$(sql_hash --demo)")
        echo "Baza danych $db ma już bieżącą wersję schematu ($current): nie ma czego aktualizować."
        return 0 ;;
    esac
  fi

  # What the template has, read while its lock is held (another db-create
  # waits only for this).
  UPG_WORK=$(mktemp -d) UPG_ERR=$(mktemp)
  chmod 700 "$UPG_WORK"
  trap 'rm -rf "$UPG_WORK"; rm -f "$UPG_ERR"' EXIT
  trap 'exit 130' INT TERM HUP
  local own_tpl; own_tpl=$(owner_role "$TEMPLATE")
  upg_read_template() {
    build_template
    upg_facts "$TEMPLATE" "$own_tpl" "$UPG_WORK/facts.sql"
    pg_dump --schema-only -Fc -f "$UPG_WORK/template.dump" "$TEMPLATE"
    local x=() t
    while read -r t; do [[ $t =~ ^[a-z_]+\.[a-z_0-9]+$ ]] && x+=(-t "$t"); done < "$ROOT/sql/upgrade/template_tables"
    # As statements (no COPY from the session's input), for upg_as_owner.
    pg_dump --data-only --no-owner --no-privileges --column-inserts "${x[@]}" "$TEMPLATE" \
      | grep -v '^\\\(un\)\?restrict ' >"$UPG_WORK/rows.sql"
  }
  with_lock upg_read_template
  upg_code "$UPG_WORK/template.dump" "$UPG_WORK/code.sql" "$UPG_WORK/code-serwer.sql" "$own_tpl" "$own"

  trap '' PIPE
  upg_open
  local plan="$UPG_WORK/plan"
  upg_send '\o /dev/null' "${UPG_SETTINGS[@]}" 'begin;'
  upg_send "do \$\$ begin
  if not pg_catalog.pg_try_advisory_xact_lock($UPG_LOCK) then
    raise exception 'Aktualizacja bazy danych % już trwa w innej sesji: ta nie zaczęła się.', pg_catalog.current_database();
  end if; end \$\$;"
  upg_sessions "$end_sessions"
  upg_stage sesje "Nie można zacząć aktualizacji bazy danych $db"

  # The tables held: a program that connects waits and is told so.
  upg_send "select 'lock table ' || string_agg(c.oid::regclass::text, ', ') || ' in access exclusive mode'
  from pg_class c join pg_namespace n on n.oid = c.relnamespace
 where n.nspname in ('public', 'gmina', 'serwer') and c.relkind in ('r', 'p') \\gexec"
  upg_roles "$db" "$own"
  upg_sendf "$UPG_WORK/facts.sql"
  upg_schemas "$own"
  upg_stage przygotowanie "Przygotowanie aktualizacji bazy danych $db nie powiodło się"
  # What it would do (--check) and what the office should know (always):
  # a step notes there what it could not carry over whole. The session's
  # own tables, which the owner role's code may only add to: a table it
  # owned could get a trigger of its that this session would fire.
  upg_send "create temp table h_plan (n serial, opis text);" "create temp table h_uwagi (n serial, opis text);" \
           "grant insert on pg_temp.h_uwagi to $own;" "grant usage on sequence pg_temp.h_uwagi_n_seq to $own;"
  # Everything of the owner role's this session runs, runs through this,
  # with that role's rights only (scripts/db-create: owner_wrapper).
  owner_wrapper "$own" | upg_sendf
  upg_drop_code
  upg_stage kod-usuniety "Usunięcie kodu bazy danych $db nie powiodło się"

  # The steps, with the owner role's rights, against the old shapes, with
  # no trigger and no policy of the old code left.
  local ran=()
  for v in $(seq $((have + 1)) "$current"); do
    f=$(step_file "$STEPS" "$v")
    upg_as_owner <"$f"
    upg_send "insert into h_plan (opis) values ('krok $(basename "$f")');"
    upg_sync "krok-$v" || upg_abort "Krok aktualizacji $(basename "$f") nie powiódł się"
    ran+=("$v")
  done
  upg_stage kroki "Kroki aktualizacji nie powiodły się"

  upg_tables "$own" "$UPG_WORK/code.sql" "$UPG_WORK/code-serwer.sql"
  upg_stage schemat "Doprowadzenie schematu bazy danych $db do tej wersji nie powiodło się"

  # The administrator's steps (searching pg_catalog alone: public is the
  # owner role's), his schema's rights for the owner role, the rights of
  # the operators.
  for v in "${ran[@]}"; do
    f=$(step_file "$STEPS/admin" "$v")
    [ -n "$f" ] || continue
    upg_sendf "$f"
    upg_send "" "set search_path = pg_catalog, pg_temp;"
    upg_sync "admin-$v" || upg_abort "Krok aktualizacji admin/$(basename "$f") nie powiódł się"
  done
  # The server its logins are of: a database of a version that kept none is
  # of this one (a copy of another server's is bound by --restored after
  # the upgrade of its version, there); their names, as this server has them.
  upg_send "insert into serwer.serwer (identyfikator) select s.system_identifier from pg_catalog.pg_control_system() s
 where not exists (select 1 from serwer.serwer);" "select serwer.odswiez_loginy();"
  owner_serwer_rights "$own" | upg_sendf
  upg_as_owner <<<"$OWNER_SETUP_ACCESS"
  upg_stage prawa "Nadanie praw w bazie danych $db nie powiodło się"

  # The version and the record of each step: the owner role's tables,
  # written with its rights (a trigger on them is its code).
  {
    echo "update public.wersja_schematu set wersja = $current;"
    echo "insert into public.wersja_schematu (wersja) select $current where not exists (select 1 from public.wersja_schematu);"
    for v in "${ran[@]}"; do
      echo "insert into public.historia_aktualizacji (krok, plik, suma) values ($v, '$(basename "$(step_file "$STEPS" "$v")")', '$(step_sum "$v")')
  on conflict (krok) do update set plik = excluded.plik, suma = excluded.suma, kiedy = excluded.kiedy, kto = excluded.kto;"
    done
    echo "update public.wersja_schematu set pliki = '$(sql_hash)';"
  } | upg_as_owner
  owner_wrapper_drop | upg_sendf
  [ "$check" != 1 ] || upg_send "select coalesce(string_agg(opis, '; ' order by n), '') as plan from h_plan \\gset" \
                                 '\echo @@info Zmiany: :plan'
  upg_send '\o' '\pset tuples_only on' '\pset format unaligned' \
           "select '@@info Uwaga: ' || replace(opis, E'\\n', ' ') from h_uwagi order by n;" '\o /dev/null'
  upg_stage gotowe "Zapis wersji bazy danych $db nie powiódł się"

  if [ "$check" = 1 ]; then
    upg_send "rollback;"
  else
    upg_send "commit;"
  fi
  upg_sync koniec || upg_abort "Zatwierdzenie aktualizacji bazy danych $db nie powiodło się"
  exec {UPG_IN}>&-
  wait "$UPG_PID" || true
  if [ "$check" = 1 ]; then
    echo "Sprawdzenie: baza danych $db przeszłaby z wersji schematu $have do $current; wszystko wycofano, nic nie zmieniono."
    return 0
  fi
  # Statistics for the planner, after the rows moved.
  "${SAFE[@]}" -d "$db" -c "set client_min_messages = error" -c "analyze" >/dev/null 2>&1 || true
  echo "Baza danych $db ma wersję schematu $current (miała $have); zaktualizowano ją w miejscu, w jednej transakcji."
}

# Other sessions on the database: named and refused, or ended when told so.
upg_sessions() {
  local end=$1
  upg_send "do \$\$
declare
  lista text;
  pidy integer[];
  i integer := 0;
begin
  loop
    select pg_catalog.string_agg(pg_catalog.format('%s (od %s, sesja %s)', coalesce(a.usename::text, '?'),
                                 coalesce(pg_catalog.to_char(a.backend_start, 'YYYY-MM-DD HH24:MI:SS'), '?'), a.pid),
                                 ', ' order by a.backend_start, a.pid),
           pg_catalog.array_agg(a.pid)
      into lista, pidy
      from pg_catalog.pg_stat_activity a
     where a.datname = pg_catalog.current_database() and a.pid <> pg_catalog.pg_backend_pid()
       and (a.backend_type = 'client backend' or (a.backend_type is null and a.usesysid is not null));
    exit when lista is null or i >= 10;
    i := i + 1;
    perform pg_catalog.pg_sleep(0.2);
  end loop;
  if lista is null then
    return;
  end if;
  if not $( [ "$end" = 1 ] && echo true || echo false ) then
    raise exception 'Z bazą danych % są połączone sesje: %. Zamknij programy (albo użyj --end-sessions, by je zakończyć).',
      pg_catalog.current_database(), lista;
  end if;
  if not (select r.rolsuper from pg_catalog.pg_roles r where r.rolname = current_user)
     and not pg_catalog.pg_has_role('pg_signal_backend', 'MEMBER') then
    raise exception 'Z bazą danych % są połączone sesje: %. Zakończyć cudze sesje może superużytkownik albo członek roli pg_signal_backend; login % nim nie jest.',
      pg_catalog.current_database(), lista, current_user;
  end if;
  perform pg_catalog.set_config('rolvana.zakonczone', lista, false);
  perform pg_catalog.pg_terminate_backend(p, 10000) from pg_catalog.unnest(pidy) p;
end \$\$;"
  [ "$end" = 1 ] || return 0
  upg_send "select coalesce(current_setting('rolvana.zakonczone', true), '') as zakonczone \\gset"
  upg_send "select current_setting('rolvana.zakonczone', true) <> '' as byly \\gset" \
           "\\if :byly" "\\echo @@info Kończę sesje połączone z bazą danych $UPG_DB: :zakonczone." "\\endif"
}

# The owner role and the database's groups (made when missing: a database
# of a version before them), the database and its schemas handed to the
# owner role, the tables of this version too.
upg_roles() {
  local db=$1 own=$2
  upg_send "select set_config('rolvana.role', '$own,${db}_dostep,${db}_m_adm,${db}_m_przeglad,${db}_m_slowniki,${db}_m_wydruk,${db}_m_zmiana', false);"
  upg_sendf <<SQL
select format('create role %I nologin', n) from unnest(string_to_array(current_setting('rolvana.role'), ',')) n
 where not exists (select 1 from pg_roles where rolname = n) \gexec
do \$\$ declare zla text; begin
  select string_agg(rolname, ', ') into zla from pg_catalog.pg_roles
   where rolname = any (pg_catalog.string_to_array(pg_catalog.current_setting('rolvana.role'), ','))
     and (rolcanlogin or rolsuper or rolcreaterole or rolcreatedb or rolreplication or rolbypassrls);
  if zla is not null then
    raise exception 'Role % istnieją, lecz mają login lub uprawnienia serwera: nie mogą być rolami bazy danych.', zla;
  end if;
end \$\$;
select format('grant %I to %I with admin option', g, '$own')
  from unnest(string_to_array(current_setting('rolvana.role'), ',')) g
 where g <> '$own' and not exists (select 1 from pg_auth_members m where m.roleid = g::regrole and m.member = '$own'::regrole
                                      and m.admin_option) \gexec
select format('grant %I to %I', '$own', current_user)
 where not (select rolsuper from pg_roles where rolname = current_user)
   and not pg_has_role(current_user, '$own', 'MEMBER') \gexec
select format('alter database %I owner to %I', current_database(), '$own')
  from pg_database where datname = current_database() and datdba <> '$own'::regrole \gexec
SQL
}

# The schemas of this version, with the template's owners.
upg_schemas() {
  local own=$1
  upg_sendf <<SQL
select format('create schema %I', s.nsp) from t_schematy s
 where not exists (select 1 from pg_namespace n where n.nspname = s.nsp) \gexec
select format('alter schema %I owner to %I', s.nsp, case s.wl when 'own' then '$own' when 'admin' then current_user::text else s.wl end)
  from t_schematy s join pg_namespace n on n.nspname = s.nsp
 where n.nspowner <> (case s.wl when 'own' then '$own' when 'admin' then current_user::text else s.wl end)::regrole
   and (s.wl <> 'admin' or not pg_has_role(current_user, n.nspowner, 'MEMBER')) \gexec
SQL
}

# The project's code dropped: functions and views of the names this
# version (or an earlier one, sql/upgrade/gone) has, and every trigger and
# policy of the tables of its schemas. What else depends on them (an
# office's view on a project's view) is named and the upgrade refused.
upg_drop_code() {
  upg_sendf <<'SQL'
create temp table h_kod as
select 'pg_proc'::regclass as klasa, p.oid as obiekt, p.prokind::text as rodzaj
  from pg_proc p join pg_namespace n on n.oid = p.pronamespace
  join t_kod k on k.rodzaj = 'f' and k.nsp = n.nspname and k.nazwa = p.proname
 where not exists (select 1 from pg_depend d where d.objid = p.oid and d.deptype = 'e')
union all
select 'pg_class'::regclass, c.oid, c.relkind::text from pg_class c join pg_namespace n on n.oid = c.relnamespace
  join t_kod k on k.rodzaj = 'v' and k.nsp = n.nspname and k.nazwa = c.relname
 where c.relkind in ('v', 'm')
union all
select 'pg_trigger'::regclass, t.oid, 't' from pg_trigger t join pg_class c on c.oid = t.tgrelid
  join pg_namespace n on n.oid = c.relnamespace
 where not t.tgisinternal and n.nspname in ('public', 'gmina', 'serwer')
union all
select 'pg_policy'::regclass, p.oid, 'p' from pg_policy p join pg_class c on c.oid = p.polrelid
  join pg_namespace n on n.oid = c.relnamespace
 where n.nspname in ('public', 'gmina', 'serwer');
insert into h_kod
select 'pg_rewrite'::regclass, r.oid, 'r' from pg_rewrite r join h_kod k on k.klasa = 'pg_class'::regclass and k.obiekt = r.ev_class;
do $$
declare obce text;
begin
  select string_agg(distinct coalesce(
           (select format('widok %s', r.ev_class::regclass) from pg_rewrite r
             where d.classid = 'pg_rewrite'::regclass and r.oid = d.objid),
           pg_describe_object(d.classid, d.objid, d.objsubid)), ', ')
    into obce
    from pg_depend d join h_kod k on k.klasa = d.refclassid and k.obiekt = d.refobjid
   where d.deptype in ('n', 'a')
     and not exists (select 1 from h_kod x where x.klasa = d.classid and x.obiekt = d.objid)
     and not (d.classid = 'pg_attrdef'::regclass)
     and not (d.classid = 'pg_constraint'::regclass and exists (
               select 1 from pg_constraint c join pg_class t on t.oid = c.conrelid
                 join pg_namespace n on n.oid = t.relnamespace
                 join t_ograniczenia o on o.nsp = n.nspname and o.tabela = t.relname and o.nazwa = c.conname
                where c.oid = d.objid))
     and not (d.classid = 'pg_class'::regclass and exists (
               select 1 from pg_class i join pg_namespace n on n.oid = i.relnamespace
                 join t_indeksy o on o.nsp = n.nspname and o.nazwa = i.relname where i.oid = d.objid))
     and not (d.classid = 'pg_type'::regclass);
  if obce is not null then
    raise exception 'Obiekty bazy danych % zrobione poza programem zależą od jego kodu, który aktualizacja musi zrobić na nowo: %. Usuń je (i zrób po aktualizacji) albo zmień tak, by nie zależały od kodu programu.',
      current_database(), obce;
  end if;
end $$;
do $$
declare o record;
begin
  for o in select format('drop trigger %I on %s', t.tgname, t.tgrelid::regclass) as s
             from h_kod k join pg_trigger t on t.oid = k.obiekt where k.klasa = 'pg_trigger'::regclass loop
    execute o.s;
  end loop;
  for o in select format('drop policy %I on %s', p.polname, p.polrelid::regclass) as s
             from h_kod k join pg_policy p on p.oid = k.obiekt where k.klasa = 'pg_policy'::regclass loop
    execute o.s;
  end loop;
  for o in select format('drop %s if exists %s cascade', case k.rodzaj when 'm' then 'materialized view' else 'view' end,
                         k.obiekt::regclass) as s
             from h_kod k where k.klasa = 'pg_class'::regclass loop
    execute o.s;
  end loop;
  for o in select k.obiekt, case k.rodzaj when 'p' then 'procedure' when 'a' then 'aggregate' else 'function' end as r
             from h_kod k where k.klasa = 'pg_proc'::regclass loop
    if exists (select 1 from pg_proc p where p.oid = o.obiekt) then
      execute format('drop %s %s cascade', o.r, o.obiekt::regprocedure);
    end if;
  end loop;
end $$;
-- Every table of the schemas unforced: the steps run as the owner, whom a
-- forced row security with no policy left would show nothing.
select format('alter table %s no force row level security', c.oid::regclass)
  from pg_class c join pg_namespace n on n.oid = c.relnamespace
 where n.nspname in ('public', 'gmina', 'serwer') and c.relkind in ('r', 'p') and c.relforcerowsecurity \gexec
SQL
  # The register's tables and sequences become the owner role's (an old
  # version left them to the administrator).
  upg_sendf <<SQL
select format('alter %s %s owner to %I', case c.relkind when 'S' then 'sequence' else 'table' end, c.oid::regclass,
              '$(owner_role "$UPG_DB")')
  from pg_class c join pg_namespace n on n.oid = c.relnamespace
 where n.nspname in ('public', 'gmina') and c.relkind in ('r', 'p', 'S')
   and c.relowner <> '$(owner_role "$UPG_DB")'::regrole
   and (exists (select 1 from t_tabele t where t.nsp = n.nspname and t.nazwa = c.relname)
        or exists (select 1 from t_sekwencje t where t.nsp = n.nspname and t.nazwa = c.relname))
   and not exists (select 1 from pg_depend d where d.objid = c.oid and d.classid = 'pg_class'::regclass
                                               and d.deptype in ('i', 'a') and c.relkind = 'S') \gexec
select format('alter type %s owner to %I', t.oid::regtype, '$(owner_role "$UPG_DB")')
  from pg_type t join pg_namespace n on n.oid = t.typnamespace
 where n.nspname in ('public', 'gmina') and t.typtype in ('d', 'e', 'r') and t.typrelid = 0
   and t.typowner <> '$(owner_role "$UPG_DB")'::regrole \gexec
select format('alter collation %I.%I owner to %I', n.nspname, c.collname, '$(owner_role "$UPG_DB")')
  from pg_collation c join pg_namespace n on n.oid = c.collnamespace
 where n.nspname in ('public', 'gmina') and c.collowner <> '$(owner_role "$UPG_DB")'::regrole \gexec
SQL
}

# The tables brought to the template's shape after the steps; then the code
# made again, and what depends on it (defaults, constraints, indexes, row
# security) last. The owner's schemas as the owner role, serwer as the
# administrator. A column the template lacks or of another type is a step
# missing: refused.
upg_tables() {
  local own=$1 code=$2 code_srv=$3
  upg_sendf <<SQL
do \$\$
declare zle text;
begin
  select string_agg(format('%I.%I.%I', n.nspname, c.relname, a.attname) ||
                    coalesce(' (' || pg_catalog.format_type(a.atttypid, a.atttypmod) || ', ta wersja: ' || k.typ || ')', ''), ', ')
    into zle
    from pg_attribute a join pg_class c on c.oid = a.attrelid join pg_namespace n on n.oid = c.relnamespace
    join t_tabele t on t.nsp = n.nspname and t.nazwa = c.relname
    left join t_kolumny k on k.nsp = n.nspname and k.tabela = c.relname and k.nazwa = a.attname
   where a.attnum > 0 and not a.attisdropped
     and (k.nazwa is null or k.typ <> pg_catalog.format_type(a.atttypid, a.atttypmod));
  if zle is not null then
    raise exception 'Kolumny, których ta wersja nie ma albo ma innego typu (brak kroku aktualizacji): %.', zle;
  end if;
end \$\$;
-- Sequences and tables of this version the database lacks.
insert into h_plan (opis) select format('nowa tabela %I.%I', t.nsp, t.nazwa) from t_tabele t
 where to_regclass(format('%I.%I', t.nsp, t.nazwa)) is null;
select public.db_jako_wlasciciel(format('create sequence %I.%I %s', s.nsp, s.nazwa, s.def)) from t_sekwencje s
 where to_regclass(format('%I.%I', s.nsp, s.nazwa)) is null and s.nsp <> 'serwer';
select public.db_jako_wlasciciel(format('create table %I.%I ()', t.nsp, t.nazwa)) from t_tabele t
 where to_regclass(format('%I.%I', t.nsp, t.nazwa)) is null and t.nsp <> 'serwer';
reset all;
${UPG_SETTINGS[*]}
select format('create table %I.%I ()', t.nsp, t.nazwa) from t_tabele t
 where to_regclass(format('%I.%I', t.nsp, t.nazwa)) is null and t.nsp = 'serwer' \gexec
insert into h_plan (opis) select format('nowa kolumna %I.%I.%I', k.nsp, k.tabela, k.nazwa) from t_kolumny k
 where not exists (select 1 from pg_attribute a where a.attrelid = format('%I.%I', k.nsp, k.tabela)::regclass
                      and a.attname = k.nazwa and not a.attisdropped)
   and exists (select 1 from t_tabele t join pg_class c on c.oid = format('%I.%I', t.nsp, t.nazwa)::regclass
                where t.nsp = k.nsp and t.nazwa = k.tabela and c.relnatts > 0);
select format('alter table %I.%I add column %I %s', k.nsp, k.tabela, k.nazwa,
              coalesce(z.def, k.typ || coalesce(' generated always as (' || k.generowana || ') stored', '')))
  from t_kolumny k
  left join t_tozsame z on z.nsp = k.nsp and z.tabela = k.tabela and z.nazwa = k.nazwa
 where not exists (select 1 from pg_attribute a where a.attrelid = format('%I.%I', k.nsp, k.tabela)::regclass
                      and a.attname = k.nazwa and not a.attisdropped)
 order by k.nsp, k.tabela, k.nr \gexec
select format('alter sequence %I.%I owned by %s', s.nsp, s.nazwa, s.wlasna) from t_sekwencje s
 where s.wlasna is not null and s.nsp <> 'serwer' \gexec
-- Defaults, constraints and indexes that differ go before the code.
select format('alter table %s drop constraint %I', c.conrelid::regclass, c.conname)
  from pg_constraint c join pg_class t on t.oid = c.conrelid join pg_namespace n on n.oid = t.relnamespace
  join t_ograniczenia o on o.nsp = n.nspname and o.tabela = t.relname and o.nazwa = c.conname
 where o.def <> pg_get_constraintdef(c.oid) order by c.contype = 'f' desc \gexec
select format('drop index %s', i.indexrelid::regclass)
  from pg_index i join pg_class x on x.oid = i.indexrelid join pg_class t on t.oid = i.indrelid
  join pg_namespace n on n.oid = t.relnamespace
  join t_indeksy o on o.nsp = n.nspname and o.tabela = t.relname and o.nazwa = x.relname
 where o.def <> pg_get_indexdef(i.indexrelid) \gexec
SQL
  # The rows the schema itself keeps, from the template; then its code:
  # the owner role's, made with its rights.
  local t
  {
    while read -r t; do
      [[ $t =~ ^[a-z_]+\.[a-z_0-9]+$ ]] && echo "delete from $t;"
    done < "$ROOT/sql/upgrade/template_tables"
    cat "$UPG_WORK/rows.sql"
  } | upg_as_owner
  upg_sync wiersze-schematu || upg_abort "Wiersze schematu z szablonu nie weszły do bazy danych $UPG_DB"
  upg_as_owner <"$code"
  upg_sync kod || upg_abort "Kod tej wersji nie powstał w bazie danych $UPG_DB"
  upg_sendf "$code_srv"
  # The administrator's tables are nobody else's (as sql/admin/ leaves them).
  upg_send "" "reset row_security;" "reset check_function_bodies;" "set search_path = pg_catalog, pg_temp;" \
           "revoke all on all tables in schema serwer from public;"
  upg_sync kod-serwer || upg_abort "Kod schematu serwer nie powstał w bazie danych $UPG_DB"
  upg_sendf <<SQL
select format('alter table %I.%I alter column %I %s', k.nsp, k.tabela, k.nazwa,
              coalesce('set default ' || k.domyslna, 'drop default'))
  from t_kolumny k join pg_attribute a on a.attrelid = format('%I.%I', k.nsp, k.tabela)::regclass and a.attname = k.nazwa
  left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum
 where k.generowana is null and k.domyslna is distinct from pg_get_expr(d.adbin, d.adrelid) \gexec
select format('alter table %I.%I alter column %I %s not null', k.nsp, k.tabela, k.nazwa, case when k.niepusta then 'set' else 'drop' end)
  from t_kolumny k join pg_attribute a on a.attrelid = format('%I.%I', k.nsp, k.tabela)::regclass and a.attname = k.nazwa
 where k.niepusta <> a.attnotnull \gexec
-- A constraint checks the rows with the code it calls: on the owner role's
-- tables with that role's rights (an index is built with its table owner's
-- by the server itself).
select case when o.nsp = 'serwer' then x.s else format('select public.db_jako_wlasciciel(%L)', x.s) end
  from t_ograniczenia o, format('alter table %I.%I add constraint %I %s', o.nsp, o.tabela, o.nazwa, o.def) x(s)
 where not exists (select 1 from pg_constraint c where c.conrelid = format('%I.%I', o.nsp, o.tabela)::regclass
                      and c.conname = o.nazwa)
 order by o.rodzaj = 'f', o.rodzaj <> 'p', o.nsp, o.tabela, o.nazwa \gexec
reset all;
${UPG_SETTINGS[*]}
select o.def from t_indeksy o
 where to_regclass(format('%I.%I', o.nsp, o.nazwa)) is null \gexec
select format('alter table %I.%I %s row level security, %s force row level security', t.nsp, t.nazwa,
              case when t.rls then 'enable' else 'disable' end, case when t.force then '' else 'no' end)
  from t_tabele t join pg_class c on c.oid = format('%I.%I', t.nsp, t.nazwa)::regclass
 where (c.relrowsecurity, c.relforcerowsecurity) <> (t.rls, t.force) \gexec
SQL
}
