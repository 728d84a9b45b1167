// Clerks of one office at work on the same few rows, each with his own login
// and connection, in seeded random steps checked against a model of what they
// committed: a change owns the rows it wrote until it ends, and abandoning it
// undoes exactly its own work, whatever the others do meanwhile.
//
// ROLVANA_MODEL_SEED picks the walk (a fixed one otherwise; scripts/model-test
// draws new ones),
// ROLVANA_MODEL_STEPS its length; ROLVANA_MODEL_IGNORE lists kinds of failure
// ("message", "history", "stamps", "refused", "ran", "register") that are
// only printed, to look past them (ROLVANA_MODEL_TAIL with the steps before).
#include "tests/sql/ClerkWalk.h"
#include "tests/support/TestDatabase.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>

namespace {

// Four parcels of one precinct, four natural persons, the marriage 31 of
// Kowalski and Nowak (member rows 1 and 2), the partnership 21 (members 3
// and 4), holders in registration groups 60 and 61, usage groups and
// remarks of the parcels, two documents linked to parcels 1 and 2, a street
// for addresses, the persons' correspondence addresses.
const char *const kFixture = R"SQL(
insert into M_JE (kod, teryt, nazwa) values (1, '0986282', 'Zielonka');
insert into M_OBREBY (kod, kje, wyr, numer, nazwa) values (1, 1, 'M', '0001', 'Zielonka');
insert into M_DZIALKA (kod, ko, n1, numer, pow) values
  (1, 1, 1, '1', 0.5000), (2, 1, 2, '2', 0.2500), (3, 1, 3, '3', 0.1000), (4, 1, 4, '4', 0.7500);
insert into M_OSF (kod, plec, pesel) values (11, 1, '70010112345'), (12, 0, '75020254321'),
  (13, 1, '80030312345'), (14, 0, '85040412345');
insert into M_OSP (kod, rodzaj_osoby, nazwa)
select 21, kod, 'Spółka cywilna Kowalscy' from M_SLOWNIK where typ = 12 and kodSIT = 33;
insert into M_GRUPA (kod, kgr, osoba, rodzaj_osoby)
select v.kod, v.kgr, v.osoba, s.kod from (values (1, 31, 11), (2, 31, 12), (3, 21, 13), (4, 21, 14)) v(kod, kgr, osoba)
  join M_SLOWNIK s on s.typ = 12 and s.kodSIT = 0;
insert into M_PODMIOT (kod, obiekt, osoba, rodzaj_osoby, kch, ul, um, grupa)
select v.kod, v.obiekt, v.osoba, s.kod, 1, v.ul, v.um, v.grupa
  from (values (1, 1, 11, 1, 2, 60), (2, 1, 12, 1, 2, 60), (3, 2, 13, 1, 1, 61), (4, 3, 14, 1, 1, 60),
               (5, 4, 11, 1, 1, 61)) v(kod, obiekt, osoba, ul, um, grupa)
  join M_SLOWNIK s on s.typ = 12 and s.kodSIT = 0;
insert into M_DZ_RGR (kod, kd, pow) values (1, 1, 0.2500), (2, 1, 0.2500), (3, 2, 0.2500), (4, 3, 0.1000);
insert into M_UWAGI (kod, obiekt, tresc) values (1, 1, 'Uwaga pierwsza'), (2, 2, 'Uwaga druga'), (3, 3, 'Uwaga trzecia');
select setval(pg_get_serial_sequence(t, 'kod'), 100)
  from unnest(array['m_dzialka', 'm_podmiot', 'm_dz_rgr', 'm_uwagi', 'm_grupa']) t;
insert into M_DOKUMENT (kod, sygnatura) values (1, 'GN.6840.1.2026'), (2, 'GN.6840.2.2026');
insert into M_DOKUMENT_OBIEKT (kod, kdok, obiekt, obiekt_rodzaj) values (1, 1, 1, 1), (2, 2, 2, 1);
insert into M_miasto (kod, nazwa) values (1, 'Zielonka');
insert into M_ULICA (kod, km, nazwa) values (1, 1, 'Kolejowa');
insert into M_ADRES_KORESP (obiekt, rodzaj_obiekt, km, ku, nrd) values
  (11, 1, 1, 1, '1'), (12, 1, 1, 1, '1'), (13, 1, 1, 1, '2'), (14, 1, 1, 1, '3');
select setval(pg_get_serial_sequence(t, 'kod'), 100)
  from unnest(array['m_dz_adr', 'm_adres', 'm_raty', 'm_dzierzawa', 'm_dokument', 'm_dokument_obiekt']) t;
select setval('seq_osoba', 100);
)SQL";

int fromEnvironment(const char *name, int fallback)
{
    const char *v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

class ClerkModel : public testsupport::DatabaseSuite<ClerkModel> {
public:
    // ROLVANA_MODEL_COLLATION (the suite's second run: pl_PL.UTF-8) walks on a
    // database of that collation, where names sort otherwise than in C.
    static QString collation() { return qEnvironmentVariable("ROLVANA_MODEL_COLLATION"); }
    // ROLVANA_MODEL_DATABASE: a database of its own, for walks run side by side.
    static QString databaseName()
    {
        if (const QString own = qEnvironmentVariable("ROLVANA_MODEL_DATABASE"); !own.isEmpty())
            return own;
        return collation().isEmpty() ? "t_sql_clerk_model" : "t_sql_clerk_model_coll";
    }
    static void prepareDatabase() { sql(kFixture); }

protected:
    static platform::db::ConnectionParams login(const QString &name, const QStringList &rights)
    {
        return testsupport::createOperator(databaseName(), name, "Haslo-" + name, rights);
    }
};

TEST_F(ClerkModel, AbandoningUndoesExactlyTheChangesOwnWorkWhateverOtherClerksDo)
{
    clerkmodel::Walk::Options o;
    const char *seed = std::getenv("ROLVANA_MODEL_SEED");
    // One walk the test suite takes every time, so that a run of the suite
    // says the same on every machine; scripts/model-test draws new seeds.
    o.seed = seed && *seed ? static_cast<unsigned>(std::strtoul(seed, nullptr, 10)) : 1257233150u;
    o.steps = fromEnvironment("ROLVANA_MODEL_STEPS", 3000);
    if (const char *ignored = std::getenv("ROLVANA_MODEL_IGNORE")) {
        std::string list = ignored;
        for (size_t at = 0; at <= list.size();) {
            const size_t end = std::min(list.find(',', at), list.size());
            if (end > at)
                o.ignored.insert(list.substr(at, end - at));
            at = end + 1;
        }
    }
    std::cout << "ROLVANA_MODEL_SEED=" << o.seed << " ROLVANA_MODEL_STEPS=" << o.steps << std::endl;

    std::vector<platform::db::ConnectionParams> clerks;
    for (const char *name : {"zm_model_a", "zm_model_b", "zm_model_c"})
        clerks.push_back(login(name, {"m_przeglad", "m_zmiana"}));
    clerkmodel::Walk walk(o, admin(), clerks, login("zm_model_adm", {"m_przeglad", "m_adm"}));
    const auto start = std::chrono::steady_clock::now();
    const std::string failure = walk.run();
    std::cout << walk.stepsRun() << " steps in "
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count()
              << " ms" << std::endl;
    for (const auto &[what, counts] : walk.tally)
        std::cout << "  " << what << ": " << counts.first << " ran, " << counts.second << " refused\n";
    for (const std::string &n : walk.noted)
        std::cout << n << "\n";
    if (!failure.empty())
        ADD_FAILURE() << failure << "ROLVANA_MODEL_SEED=" << o.seed << " reproduces it";
}

} // namespace
