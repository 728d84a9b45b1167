-- Demo land register of persons and holdings: a mirror of the register's
-- persons, marriages, groups and holders under their land-register keys, with
-- what an update run then finds: a person renamed and moved, a new person
-- holding the merged parcel, a share change of a fee-paying perpetual
-- usufruct holder with instalments, and a parcel the register removed that
-- the land register still has (to restore). The new and vanished parcels are
-- those of the merger and the division in gmina.dzialka.

-- A person who holds a land-register holding, alone, in a marriage or in a
-- group, is a person of the land register, and the register keeps its key:
-- the register's persons entered by hand hold nothing the land register
-- records, so that a run names every holder it meets.
with recursive trzymajacy(osoba) as (
  select p.osoba from M_PODMIOT p
   where p.kz is null and p.kodSIT is not null and p.rodzaj_obiekt = public.rodzaj_dzialka()
  union
  select g.osoba from trzymajacy t join M_GRUPA g on g.kgr = t.osoba and g.kz is null
)
update M_OSF f
   set kodSIT = k.nastepny + k.n
  from (select x.kod, (select max(y.kodSIT) from M_OSF y) as nastepny,
               row_number() over (order by x.kod) as n
          from M_OSF x
         where x.kz is null and x.kodSIT is null
           and x.kod in (select t.osoba from trzymajacy t)) k
 where f.kod = k.kod;

\ir gmina_z_rejestru.psql

-- The first natural person took another surname and moved.
update gmina.osf
   set nazwisko = nazwisko || '-Zielińska', ulica = 'Klonowa', nrd = '12', nrm = null
 where kod = (select min(kod) from gmina.osf where plec = 0);

-- A new person holds the parcel made by the merger.
insert into gmina.osf (kod, nazwisko, imie1, plec, pesel, miasto, teryt, ulica, nrd, kod_p)
select 900001, 'Zawadzka', 'Marta', 0, '85071712348', m.nazwa, m.teryt, 'Lipowa', '4', '05-120'
  from M_miasto m order by m.kod limit 1;
insert into gmina.udzial (kod, dzialka, osoba, rodzaj, kch, ul, um, grupa)
select 900001, d.kod, 900001, 0, 1, 1, 1, 4
  from gmina.dzialka d
 where d.kz is null and not exists (select 1 from M_DZIALKA r where r.kodSIT = d.kod)
 order by d.kod limit 1;

-- The parts of the divided parcel keep its holders.
insert into gmina.udzial (kod, dzialka, osoba, rodzaj, kch, ul, um, grupa)
select 910000 + (n.kod - 300010) * 100 + row_number() over (partition by n.kod order by u.kod),
       n.kod, u.osoba, u.rodzaj, u.kch, u.ul, u.um, u.grupa
  from gmina.dzialka n
  join gmina.geneza g on g.obiektN = n.kod and g.operacja = 2
  join gmina.dzialka s on s.kod = g.obiektS and s.kz is not null
  join gmina.udzial u on u.dzialka = s.kod
 where n.kz is null and not exists (select 1 from M_DZIALKA r where r.kodSIT = n.kod);

-- The fee-paying perpetual usufruct holder with instalments holds two thirds
-- of its share in the land register.
update gmina.udzial u
   set ul = coalesce(nullif(u.ul, 0), 1) * 2, um = coalesce(nullif(u.um, 0), 1) * 3
 where u.kod = (select min(p.kodSIT) from M_PODMIOT p
                 where p.kz is null and p.oplaty = 1 and p.raty = 1 and p.kodSIT is not null);

-- A parcel the register removed outside any change, with its holders, that
-- the land register still has: the current parcel with the fewest holders,
-- in no real estate and without instalments or leases.
create temp table przywrocic as
select x.kod from M_DZIALKA x
 where x.kz is null and x.kodSIT is not null and coalesce(x.kn, 0) = 0
   and exists (select 1 from gmina.dzialka g where g.kod = x.kodSIT and g.kz is null)
   and not exists (select 1 from M_RATY r where r.kodd = x.kod)
   and not exists (select 1 from M_DZIERZAWA r where r.kod_dzialka = x.kod)
 order by (select count(*) from M_PODMIOT p where p.obiekt = x.kod), x.kod
 limit 1;
alter table M_DZIALKA disable trigger m_dzialka_version_upd;
update M_DZIALKA d set kz = 1 where d.kod in (select kod from przywrocic);
alter table M_DZIALKA enable trigger m_dzialka_version_upd;
alter table M_PODMIOT disable trigger m_podmiot_version_upd;
update M_PODMIOT p set kz = 1
 where p.obiekt in (select kod from przywrocic) and p.rodzaj_obiekt = public.rodzaj_dzialka() and p.kz is null;
alter table M_PODMIOT enable trigger m_podmiot_version_upd;
