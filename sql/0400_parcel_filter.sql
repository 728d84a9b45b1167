-- The parcel search filter: the pattern functions its conditions use, the
-- person searches that fill its work rows and the indexes its criteria need.

-- ---- Patterns --------------------------------------------------------------
--
-- Search texts are patterns as clerks type them: "%" any run of characters,
-- "_" one character, "[abc]", "[a-f]" and "[^abc]" one character of (or not
-- of) a class, letter case ignored (Polish letters included). A pattern
-- matches the whole text: "12" finds 12 only, "12%" everything starting with
-- 12. patindex(pattern, text) gives the position of the first match (1 when
-- the pattern does not begin with "%"), 0 when there is none; NULL text gives 0.

-- The pattern as an anchored regular expression; every character that is no
-- pattern character stands for itself.
create or replace function patindex_regex(pattern text) returns text
  language plpgsql immutable strict parallel safe as $$
declare
  r text := '';
  i integer := 1;
  n integer := length(pattern);
  c text;
  j integer;
  cls text;
  k integer;
begin
  while i <= n loop
    c := substr(pattern, i, 1);
    if c = '%' then
      r := r || '.*';
    elsif c = '_' then
      r := r || '.';
    elsif c = '[' and strpos(substr(pattern, i + 2), ']') > 0 then
      -- "[]...]" is no class; the closing bracket is searched from the
      -- second character on, so "[]]" is the class of "]".
      j := i + 1 + strpos(substr(pattern, i + 2), ']');
      cls := substr(pattern, i + 1, j - i - 1);
      r := r || '[';
      k := 1;
      if left(cls, 1) = '^' and length(cls) > 1 then
        r := r || '^';
        k := 2;
      end if;
      while k <= length(cls) loop
        c := substr(cls, k, 1);
        if c in ('\', '[', ']') then
          r := r || '\' || c;
        else
          r := r || c;
        end if;
        k := k + 1;
      end loop;
      r := r || ']';
      i := j;
    elsif strpos('.^$*+?()[]{}|\-', c) > 0 then
      r := r || '\' || c;
    else
      r := r || c;
    end if;
    i := i + 1;
  end loop;
  return '^(?:' || r || ')$';
end $$;

-- The pattern without its anchor at the start, for the search of a match.
create or replace function patindex_regex_tail(pattern text) returns text
  language sql immutable strict parallel safe as $$
  select '(?:' || substr(patindex_regex(pattern), 5, length(patindex_regex(pattern)) - 6) || ')$'
$$;

-- Where the first match starts: the leftmost place from which the rest of
-- the pattern (after its leading "%") matches up to the end of the text.
create or replace function patindex_start(pattern text, expression text) returns integer
  language sql immutable strict parallel safe as $$
  select case when left(pattern, 1) <> '%' then 1
              else coalesce(nullif(regexp_instr(expression,
                     patindex_regex_tail(ltrim(pattern, '%')), 1, 1, 0, 'i'), 0), 1)
         end
$$;


-- Written as one expression so that the planner inlines it into the
-- statement: the regular expression of a constant pattern is built once per
-- statement, not once per row.
create or replace function patindex(pattern text, expression text) returns integer
  language sql immutable parallel safe as $$
  select case when expression ~* patindex_regex(pattern)
              then patindex_start(pattern, expression) else 0 end
$$;

-- Where a text first occurs in another, letter case ignored; 0 when it does
-- not occur.
create or replace function charindex(search text, expression text) returns integer
  language sql immutable parallel safe as $$
  select coalesce(strpos(lower(expression), lower(search)), 0)
$$;

-- ---- Person searches of the filter -----------------------------------------
--
-- Each writes into T_WYBOR, under the caller's key kop, one row per person
-- whose data match every given text (a pattern as above; an empty or blank
-- text does not restrict), and one row per marriage or group entity such a
-- person currently belongs to, since those hold parcels in the person's
-- name too. Natural persons get co = 1, legal persons co = 2. The result is
-- the number of persons found.

-- The address part of a person search over a person's address key ka.
create or replace function filter_address_condition(alias text, miasto text, ulica text,
                                                    nrd text, kodp text)
  returns text language plpgsql immutable as $$
declare
  w text := '';
begin
  if miasto <> '' or ulica <> '' or nrd <> '' or kodp <> '' then
    w := format(' and %s.ka in (select a.kod from M_ADRES a join M_ULICA ul on ul.kod = a.ku'
                || ' join M_miasto m on m.kod = ul.km where true', alias);
    if miasto <> '' then w := w || ' and patindex($5, m.nazwa) > 0'; end if;
    if ulica <> '' then w := w || ' and patindex($6, ul.nazwa) > 0'; end if;
    if nrd <> '' then w := w || ' and patindex($7, a.nrd) > 0'; end if;
    if kodp <> '' then w := w || ' and patindex($9, a.kod_p) > 0'; end if;
    w := w || ')';
  end if;
  return w;
end $$;

-- Runs a person search over the persons table (alias o) with the conditions
-- w on the texts t ($1 to $9) and stores what it finds under kop.
create or replace function filter_person_search(persons_table text, w text, t text[],
                                                co integer, kop integer)
  returns integer language plpgsql as $$
declare
  found_persons integer[];
begin
  if kop is null then
    raise exception 'Nie podano klucza wyboru osób.';
  end if;
  if w = '' then
    return 0;
  end if;
  execute 'select array_agg(o.kod) from ' || persons_table || ' o where true' || w
     into found_persons
    using t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9];
  insert into T_WYBOR (obiekt, co, kop, obiekt1)
  select p, filter_person_search.co, filter_person_search.kop, 0
    from (select unnest(found_persons) as p
          union
          select g.kgr from M_GRUPA g where g.kz is null and g.osoba = any (found_persons)) x;
  return coalesce(array_length(found_persons, 1), 0);
end $$;

create or replace function M_LISTA_OSOBF(nazwisko varchar(50) default '', imie varchar(30) default '',
                                         pesel varchar(15) default '', dokument varchar(40) default '',
                                         miasto varchar(40) default '', ulica varchar(50) default '',
                                         nrd varchar(15) default '', nrm varchar(10) default '',
                                         kodp varchar(10) default '', kop integer default null,
                                         out return_value integer)
  language plpgsql as $$
declare
  t text[] := array[btrim(coalesce(nazwisko, '')), btrim(coalesce(imie, '')),
                    btrim(coalesce(pesel, '')), btrim(coalesce(dokument, '')),
                    btrim(coalesce(miasto, '')), btrim(coalesce(ulica, '')),
                    btrim(coalesce(nrd, '')), btrim(coalesce(nrm, '')),
                    btrim(coalesce(kodp, ''))];
  w text := '';
begin
  if t[1] <> '' then
    w := w || ' and o.kn in (select s.kod from M_SLOWNIK s where s.typ = 16 and patindex($1, s.opis) > 0)';
  end if;
  if t[2] <> '' then
    w := w || ' and o.ki1 in (select s.kod from M_SLOWNIK s where s.typ = 17 and patindex($2, s.opis) > 0)';
  end if;
  if t[3] <> '' then w := w || ' and patindex($3, o.pesel) > 0'; end if;
  if t[4] <> '' then w := w || ' and patindex($4, o.dokument) > 0'; end if;
  if t[8] <> '' then w := w || ' and patindex($8, o.nrm) > 0'; end if;
  w := w || filter_address_condition('o', t[5], t[6], t[7], t[9]);
  return_value := filter_person_search('M_OSF', w, t, 1, kop);
end $$;

create or replace function M_LISTA_OSOBP(nazwa varchar(200) default '', nip varchar(20) default '',
                                         regon varchar(30) default '', miasto varchar(40) default '',
                                         ulica varchar(50) default '', nrd varchar(15) default '',
                                         nrm varchar(10) default '', kodp varchar(10) default '',
                                         kop integer default null, out return_value integer)
  language plpgsql as $$
declare
  -- In the order of M_LISTA_OSOBF's texts, so that the address part serves both.
  t text[] := array[btrim(coalesce(nazwa, '')), btrim(coalesce(nip, '')),
                    btrim(coalesce(regon, '')), '',
                    btrim(coalesce(miasto, '')), btrim(coalesce(ulica, '')),
                    btrim(coalesce(nrd, '')), btrim(coalesce(nrm, '')),
                    btrim(coalesce(kodp, ''))];
  w text := '';
begin
  if t[1] <> '' then w := w || ' and patindex($1, o.nazwa) > 0'; end if;
  if t[2] <> '' then w := w || ' and patindex($2, o.nip) > 0'; end if;
  if t[3] <> '' then w := w || ' and patindex($3, o.regon) > 0'; end if;
  if t[8] <> '' then w := w || ' and patindex($8, o.nrl) > 0'; end if;
  w := w || filter_address_condition('o', t[5], t[6], t[7], t[9]);
  return_value := filter_person_search('M_OSP', w, t, 2, kop);
end $$;

-- Searches of every operator fill the work tables.
select db_function_right('filter_person_search', 'dostep');
select db_function_right('m_lista_osobf', 'dostep');
select db_function_right('m_lista_osobp', 'dostep');
