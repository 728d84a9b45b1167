// The detail tables of parcels, records and holdings against the real
// server: audit stamps and history versions written by the database, the keys
// that keep holder dependants, document links and files from being orphaned,
// the access group's rights on every table, and the demo rows.
#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/sql/SqlSuite.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace platform::db;
using sqltest::exec;
using sqltest::intOf;
using sqltest::valueOf;

namespace {

// The SQLSTATE of the error the statement raises; empty when it succeeds.
QString failureOf(Connection &c, const QString &sql)
{
    // Only DbError is caught, so any other exception still propagates. A statement that succeeds
    // has taken effect, so the tests also use this for writes they expect to pass.
    try {
        exec(c, sql);
    } catch (const DbError &e) {
        return e.sqlState();
    }
    return QString();
}

// This is PostgreSQL's SQLSTATE for a foreign key violation. The codes 23505 (unique violation)
// and 42501 (insufficient privilege) are used inline below.
const QString foreignKeyViolation = "23503";

class RegisterDetails : public sqltest::SqlSuite<RegisterDetails> {
public:
    static QString databaseName() { return "t_sql_register_details"; }
    // The database starts without demo rows, and prepareDatabase gives each detail table just the
    // rows the tests need.
    static bool demoData() { return false; }
    static void prepareDatabase()
    {
        // The subgroup is inserted by selecting from M_SLOWNIK_RGR while only the group exists, so
        // it gets one row whose kodN is the group's key. Persons 1, 77 and 78 get fixed keys, and
        // setval moves seq_osoba to 100, so the next key from the sequence is 101 and cannot
        // collide with them.
        sql("insert into M_JE (teryt, nazwa) values ('1234012', 'Próbna'); "
            "insert into M_OBREBY (kje, numer, nazwa) select kod, '0001', 'Próbny' from M_JE; "
            "insert into M_miasto (nazwa) values ('Próbów'); "
            "insert into M_ULICA (km, nazwa) select kod, 'Długa' from M_miasto; "
            "insert into M_ADRES (ku, nrd) select kod, '1' from M_ULICA; "
            "insert into M_SLOWNIK_RGR (kodN, opis) values (null, 'Grupa'); "
            "insert into M_SLOWNIK_RGR (kodN, opis, wartosc) select kod, 'Podgrupa', 10 from M_SLOWNIK_RGR; "
            "insert into M_UZYTKI (kuf, uzytek, klasouzytek) values (1, 'R', 'RIIIa'); "
            "insert into M_SLOWNIK_UNIK (opis_unikalny) values ('Nazwa'); "
            "insert into M_StawkiCD (kod_strefy, kod_przedmiotu, rok, wartosc, kod_jednostki) "
            "  values (1, 1, 2024, 2.5, 1); "
            // The persons the holders, leases and addresses below refer to.
            "insert into M_OSF (kod, plec, pesel) values (1, 1, '70010112345'), (77, 0, '75020254321'), "
            "  (78, 1, '80030312345'); "
            "select setval('seq_osoba', 100);");
    }

protected:
    void SetUp() override
    {
        SqlSuite::SetUp();
        if (IsSkipped())
            return;
        // Both clerks get m_zmiana and m_slowniki. Their logins differ, so kto1 and ktox can be
        // told apart.
        clerkA.setParams(clerkParams("szcz_urzednik_a", {"m_zmiana", "m_slowniki"}));
        clerkA.open();
        clerkB.setParams(clerkParams("szcz_urzednik_b", {"m_zmiana", "m_slowniki"}));
        clerkB.open();
    }

    int newParcel()
    {
        // kodSIT 4711 is the value the M_DZ_PLAN_WYK insert of the stamp test uses as kdSIT. Each
        // call makes another parcel with the same kodSIT.
        return intOf(clerkA, "insert into M_DZIALKA (ko, n1, numer, pow, kodSIT) "
                             "select kod, 5, '5', 0.5, 4711 from M_OBREBY returning kod");
    }
    int newHolder(int parcel)
    {
        // Inserts a holder on the given parcel for person 1, with ul = um = 1, oplaty 1 and fee
        // 10.
        return intOf(clerkA, QString("insert into M_PODMIOT (obiekt, osoba, ul, um, oplaty, oplata) "
                                     "values (%1, 1, 1, 1, 1, 10) returning kod").arg(parcel));
    }
    int newDocument()
    {
        // All documents share one signature, so the tests tell them apart by key.
        return intOf(clerkA, "insert into M_DOKUMENT (sygnatura) values ('Rep. A 1/2024') returning kod");
    }

    Connection clerkA;
    Connection clerkB;
};

// Every register table of the details gets its stamps from the database:
// who and when created it, who and when changed it last.
TEST_F(RegisterDetails, registerRowsAreStampedByTheDatabase)
{
    // The rows that later inserts point at come first: a parcel, a document, a claim, a contract
    // and a plan.
    const int parcel = newParcel();
    const int document = newDocument();
    const int claim = intOf(clerkA, "insert into M_SPRAWA (typ, rodzaj) values (1, 1) returning kod");
    const int contract = intOf(clerkA, "insert into M_UMOWA (opis) values ('Umowa') returning kod");
    const int plan = intOf(clerkA, "insert into M_PLAN (symbol) values ('MN') returning kod");
    const QString p = QString::number(parcel);
    // The M_SPRAWA and M_UMOWA inserts send kto1 or data1 empty on purpose. The M_DZ_ADR and
    // M_DZ_UZ inserts select the single address and the single land use that prepareDatabase made.
    const std::vector<std::pair<QString, QString>> tables = {
        {"M_DOKUMENT", "insert into M_DOKUMENT (opis) values ('Decyzja') returning kod"},
        {"M_DOKUMENT_OBIEKT", QString("insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj) "
                                      "values (%1, %2, 1) returning kod").arg(document).arg(parcel)},
        {"M_DZ_RGR", "insert into M_DZ_RGR (kd, pow) values (" + p + ", 0.5) returning kod"},
        {"M_DZ_UZB", "insert into M_DZ_UZB (kd, kuz) values (" + p + ", 1) returning kod"},
        {"M_OPR", "insert into M_OPR (obiekt, opis) values (" + p + ", 'Służebność') returning kod"},
        {"M_UWAGI", "insert into M_UWAGI (obiekt, tresc) values (" + p + ", 'Uwaga') returning kod"},
        {"M_DZ_ADR", "insert into M_DZ_ADR (kd, ka) select " + p + ", kod from M_ADRES returning kod"},
        {"M_DZ_UZ", "insert into M_DZ_UZ (kd, ku, pow) select " + p + ", kod, 0.5 from M_UZYTKI returning kod"},
        {"M_PLAN", "insert into M_PLAN (symbol) values ('U') returning kod"},
        {"M_DZ_PLAN", QString("insert into M_DZ_PLAN (kp, kd) values (%1, %2) returning kod").arg(plan).arg(parcel)},
        {"M_DZ_PLAN_WYK", "insert into M_DZ_PLAN_WYK (kdSIT, rok) values (4711, 2024) returning kod"},
        {"M_WYCENA", "insert into M_WYCENA (obiekt, wartosc) values (" + p + ", 1000) returning kod"},
        {"M_NIE", "insert into M_NIE (oznacz) values ('Zespół') returning kod"},
        {"M_SPRAWA", "insert into M_SPRAWA (typ, rodzaj, kto1) values (2, 1, null) returning kod"},
        {"M_SPRAWA_OBIEKT", QString("insert into M_SPRAWA_OBIEKT (ksp, obiekt) values (%1, %2) returning kod")
                                .arg(claim).arg(parcel)},
        {"M_UMOWA", "insert into M_UMOWA (opis, data1) values ('Najem', null) returning kod"},
        {"M_UMOWA_OBIEKT", QString("insert into M_UMOWA_OBIEKT (kum, obiekt) values (%1, %2) returning kod")
                               .arg(contract).arg(parcel)},
    };
    // One change of clerk B serves all the tables.
    const int zmianaB = intOf(clerkB, "insert into M_ZMIANA (stan) values (1) returning kod");
    for (const auto &[table, insert] : tables) {
        SCOPED_TRACE(table.toStdString());
        // The key comes from the returning clause, so each check reads exactly the row just
        // inserted.
        const int kod = intOf(clerkA, insert);
        const QString row = QString(" from %1 where kod = %2").arg(table).arg(kod);
        // Exactly one row must carry A's login and a creation time within the last minute, and no
        // change stamp.
        EXPECT_EQ(intOf(clerkA, "select count(*)" + row + " and kto1 = 'szcz_urzednik_a' "
                        "and data1 > localtimestamp - interval '1 minute' and datax is null"), 1);

        // B sets kz2 and tries to rewrite the creation stamps.
        exec(clerkB, QString("update %1 set kz2 = %3, kto1 = 'ktos', data1 = '2000-01-01' where kod = %2")
                         .arg(table).arg(kod).arg(zmianaB));
        // The creation stamps must still be A's, while ktox names B and datax is not before data1.
        EXPECT_EQ(intOf(clerkA, "select count(*)" + row + " and kto1 = 'szcz_urzednik_a' "
                        "and ktox = 'szcz_urzednik_b' and datax >= data1"), 1);
    }
}

// Usage groups and utilities keep their superseded versions, as parcels do;
// the utilities' history also names the superseding change as kzX.
TEST_F(RegisterDetails, versionedDetailsKeepTheirHistory)
{
    const int parcel = newParcel();
    struct Case {
        QString table, history, insert, change, column, oldValue;
    };
    const QString p = QString::number(parcel);
    // The variable is declared outside the loop so that afterwards it holds the key of the last
    // case's change, the M_DZ_UZB one. The kzX check at the end looks for that key.
    int zmiana = 0;
    // The M_DZ_RGR case picks the subgroup (kodN not null). The expected old values are 0.5 at
    // scale four, 0.5000, and the utility's first description.
    for (const Case &c :
         {Case{"M_DZ_RGR", "S_DZ_RGR", "insert into M_DZ_RGR (kd, krgr, pow) select " + p +
                                           ", kod, 0.5 from M_SLOWNIK_RGR where kodN is not null returning kod",
               "pow = 0.4", "pow", "0.5000"},
          Case{"M_DZ_UZB", "S_DZ_UZB", "insert into M_DZ_UZB (kd, kuz, opis) values (" + p +
                                           ", 1, 'Wodociąg') returning kod",
               "opis = 'Wodociąg i kanalizacja'", "opis", "Wodociąg"}}) {
        SCOPED_TRACE(c.table.toStdString());
        const int kod = intOf(clerkA, c.insert);
        const QString versions = QString("select count(*) from %1 where kod = %2").arg(c.history).arg(kod);
        // Each case opens its own change by B, so the kz in history names that case's change.
        zmiana = intOf(clerkB, "insert into M_ZMIANA (stan) values (1) returning kod");

        // B changes the contents inside its change, and exactly one history row must follow.
        exec(clerkB, QString("update %1 set %2, kz2 = %4 where kod = %3").arg(c.table, c.change).arg(kod).arg(zmiana));
        EXPECT_EQ(intOf(clerkA, versions), 1);
        // Besides the old value, kz, usun and ktox, the history row keeps kd, the parcel the
        // detail belongs to.
        EXPECT_EQ(valueOf(clerkA, QString("select %1::text || '/' || kz || '/' || usun || '/' || ktox || '/' || kd "
                                          "from %2 where kod = %3")
                                      .arg(c.column, c.history).arg(kod)).toString(),
                  QString("%1/%3/0/szcz_urzednik_b/%2").arg(c.oldValue).arg(parcel).arg(zmiana));

        // Closing is no new version; removal, once the change ended, is.
        exec(clerkB, QString("update %1 set kz = %3 where kod = %2").arg(c.table).arg(kod).arg(zmiana));
        // Setting kz closes the row without adding a version.
        EXPECT_EQ(intOf(clerkA, versions), 1);
        exec(clerkB, QString("update M_ZMIANA set stan = 2 where kod = %1").arg(zmiana));
        // Once the change has ended, the delete adds the removal version with usun 1 and kz 1.
        exec(clerkB, QString("delete from %1 where kod = %2").arg(c.table).arg(kod));
        EXPECT_EQ(intOf(clerkA, versions + " and usun = 1 and kz = 1"), 1);
    }
    // Every utility history row must have kzX equal to kz. With is distinct from, a null on only
    // one side counts as a difference, while rows with both values null pass.
    EXPECT_EQ(intOf(clerkA, "select count(*) from S_DZ_UZB where kzX is distinct from kz"), 0);
    // At least one utility history row must name the last change in kzX.
    EXPECT_GT(intOf(clerkA, QString("select count(*) from S_DZ_UZB where kzX = %1").arg(zmiana)), 0);
}

// A holder row with lease rows, instalments or linked documents cannot be
// deleted out from under them; without them it can.
TEST_F(RegisterDetails, aHolderRowKeepsItsDependants)
{
    const int parcel = newParcel();
    // Each template takes the parcel as %1 and the holder as %2. QString::arg fills the
    // lowest-numbered marker left, so the document link puts %1 in a where clause that is true for
    // any positive parcel key. Without a %1 there, arg(parcel) would fill %2 and arg(holder) would
    // have no marker left. Kind 4 links the document to the holder.
    const std::vector<std::pair<QString, QString>> dependants = {
        {"M_DZIERZAWA", "insert into M_DZIERZAWA (kod_dzialka, kod_osoba, kodp, kod_stawki, oplata) "
                        "select %1, 1, %2, kod, 100 from M_StawkiCD"},
        {"M_RATY", "insert into M_RATY (kod_osoba, kodd, kodp, kwota_brutto, rata_za_rok, rok_oplaty) "
                   "values (1, %1, %2, 20.5, 2024, 2024)"},
        {"M_DOKUMENT_OBIEKT", "insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj) "
                              "select max(kod), %2, 4 from M_DOKUMENT where %1 > 0"},
    };
    // Makes sure a document exists for max(kod) to find in the link template.
    newDocument();
    for (const auto &[table, insert] : dependants) {
        SCOPED_TRACE(table.toStdString());
        // Each dependant gets a fresh holder, so one case's leftovers cannot hold back the next.
        const int holder = newHolder(parcel);
        exec(clerkA, insert.arg(parcel).arg(holder));
        const QString remove = QString("delete from M_PODMIOT where kod = %1").arg(holder);
        // B's delete of the holder must fail on the foreign key, leaving the row in place and no
        // history version behind.
        EXPECT_EQ(failureOf(clerkB, remove), foreignKeyViolation);
        EXPECT_EQ(intOf(clerkA, QString("select count(*) from M_PODMIOT where kod = %1").arg(holder)), 1);
        EXPECT_EQ(intOf(clerkA, QString("select count(*) from S_PODMIOT where kod = %1").arg(holder)), 0);

        // The dependants and then the holder go in one transaction.
        clerkB.beginTrans();
        exec(clerkB, QString("delete from %1 where %2 = %3")
                         .arg(table, table == "M_DOKUMENT_OBIEKT" ? "obiekt" : "kodp").arg(holder));
        exec(clerkB, remove);
        clerkB.commitTrans();
        EXPECT_EQ(intOf(clerkA, QString("select count(*) from M_PODMIOT where kod = %1").arg(holder)), 0);
    }

    // Links of other kinds to the same key are no holder's: a parcel's of
    // that key (both keys given, far above those the sequences hand out).
    const int holder = 900001;
    // A parcel and a holder both take key 900001, and a document links to that key with kind 1.
    // Deleting the holder must succeed, because the link is of the parcel's kind and not of the
    // holder's kind 4.
    exec(clerkA, QString("insert into M_DZIALKA (kod, ko, n1, numer, pow) select %1, kod, 6, '6', 0.5 from M_OBREBY")
                     .arg(holder));
    exec(clerkA, QString("insert into M_PODMIOT (kod, obiekt, osoba, ul, um, oplaty, oplata) "
                         "values (%1, %2, 1, 1, 1, 1, 10)").arg(holder).arg(parcel));
    exec(clerkA, QString("insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj) "
                         "select max(kod), %1, 1 from M_DOKUMENT").arg(holder));
    EXPECT_EQ(failureOf(clerkB, QString("delete from M_PODMIOT where kod = %1").arg(holder)), QString());
}

// A document's links and file never outlive it: a document still linked is
// refused at commit, a document and its links go together in either order,
// its file goes with it. A valuation takes its own links along; a link to a
// missing holder, valuation or change is refused, one without an object yet
// (-1) is not.
TEST_F(RegisterDetails, documentsLinksAndFilesStayConsistent)
{
    const int parcel = newParcel();
    // Makes a new document, links it to the object with the given kind, and returns the document's
    // key.
    const auto linked = [&](int kind, int object) {
        const int document = newDocument();
        exec(clerkA, QString("insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj) values (%1, %2, %3)")
                         .arg(document).arg(object).arg(kind));
        return document;
    };
    // Counts the links of a document, whether current or closed.
    const auto links = [&](int document) {
        return intOf(clerkA, QString("select count(*) from M_DOKUMENT_OBIEKT where kdok = %1").arg(document));
    };

    // The delete itself passes, and the refusal comes only at commit, so the link check runs at
    // the end of the transaction.
    int document = linked(1, parcel);
    clerkB.beginTrans();
    exec(clerkB, QString("delete from M_DOKUMENT where kod = %1").arg(document));
    try {
        clerkB.commitTrans();
        ADD_FAILURE() << "a linked document was deleted";
    } catch (const DbError &e) {
        EXPECT_EQ(e.sqlState(), foreignKeyViolation);
        // After a failed commit the connection may still be in a transaction, and only then is it
        // rolled back.
        if (clerkB.inTransaction())
            clerkB.rollbackTrans();
    }
    // The refused commit must leave the link in place.
    EXPECT_EQ(links(document), 1);

    // Document first, then its links (as an abandoned lease change does).
    exec(clerkA, QString("insert into M_Files (File_Id, File_Name, File_Length, File_Content) "
                         "values (%1, 'skan aktu ł.pdf', 3, '\\x010203')").arg(document));
    // The file row takes the document's key as File_Id, and the server fills Person with the
    // inserting login.
    EXPECT_EQ(valueOf(clerkA, QString("select Person from M_Files where File_Id = %1").arg(document)).toString(),
              "szcz_urzednik_a");
    clerkB.beginTrans();
    // Deleting the document first and its links second, in one transaction, passes because nothing
    // is linked by commit time. The file must go with the document.
    exec(clerkB, QString("delete from M_DOKUMENT where kod = %1").arg(document));
    exec(clerkB, QString("delete from M_DOKUMENT_OBIEKT where kdok = %1").arg(document));
    clerkB.commitTrans();
    EXPECT_EQ(links(document), 0);
    EXPECT_EQ(intOf(clerkA, QString("select count(*) from M_Files where File_Id = %1").arg(document)), 0);

    // A document is linked to an object once while the link is current.
    document = linked(1, parcel);
    const QString again = QString("insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj) values (%1, %2, 1)")
                              .arg(document).arg(parcel);
    // While the first link is current, a second identical link fails with 23505. Once kz closes
    // the first link, the same insert passes and stays.
    EXPECT_EQ(failureOf(clerkA, again), "23505");
    exec(clerkA, QString("update M_DOKUMENT_OBIEKT set kz = 1 where kdok = %1").arg(document));
    EXPECT_EQ(failureOf(clerkA, again), QString());

    const int valuation = intOf(clerkA, QString("insert into M_WYCENA (obiekt, wartosc) values (%1, 5) "
                                                "returning kod").arg(parcel));
    document = linked(5, valuation);
    // Deleting the valuation, here by B, must remove the document's kind 5 link along with it.
    exec(clerkB, QString("delete from M_WYCENA where kod = %1").arg(valuation));
    EXPECT_EQ(links(document), 0);

    // Links of kinds 4, 5 and 7 that point at the missing object 999999 must be refused on the
    // foreign key.
    for (int kind : {4, 5, 7})
        EXPECT_EQ(failureOf(clerkA, QString("insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj) "
                                            "values (%1, 999999, %2)").arg(document).arg(kind)),
                  foreignKeyViolation) << kind;
    // Object -1 of kind 7 must be accepted.
    EXPECT_EQ(failureOf(clerkA, QString("insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj) "
                                        "values (%1, -1, 7)").arg(document)), QString());
    // Opens a change at stan 0 and links a document to it.
    const int change = intOf(clerkA, "insert into M_ZMIANA (stan) values (0) returning kod");
    linked(7, change);
    // Its opener is held back by the link; another clerk may not delete it at
    // all, nor its opener once it started.
    EXPECT_EQ(failureOf(clerkA, QString("delete from M_ZMIANA where kod = %1").arg(change)), foreignKeyViolation);
    EXPECT_EQ(failureOf(clerkB, QString("delete from M_ZMIANA where kod = %1").arg(change)), "42501");
    exec(clerkA, QString("update M_ZMIANA set stan = 1 where kod = %1").arg(change));
    EXPECT_EQ(failureOf(clerkA, QString("delete from M_ZMIANA where kod = %1").arg(change)), "42501");
}

// Rows that would point nowhere or break a rule of the forms are refused.
TEST_F(RegisterDetails, refusesRowsTheFormsMustNotWrite)
{
    const int parcel = newParcel();
    // Each case must fail with some SQLSTATE, and which one is not checked. The two union all
    // statements write the same person's row twice in a single statement.
    const std::vector<std::pair<const char *, QString>> cases = {
        {"use plan of a parcel without a land-register key",
         "insert into M_DZ_PLAN_WYK (kdSIT, rok) values (0, 2024)"},
        {"usage group of a missing parcel", "insert into M_DZ_RGR (kd, pow) values (999999, 1)"},
        {"address link to a missing address",
         QString("insert into M_DZ_ADR (kd, ka) values (%1, 999999)").arg(parcel)},
        {"correspondence address without a place",
         "insert into M_ADRES_KORESP (obiekt, km) values (1, null)"},
        {"second correspondence address of a person", "insert into M_ADRES_KORESP (obiekt, km) "
                                                      "select 77, kod from M_miasto union all "
                                                      "select 77, kod from M_miasto"},
        {"person under two unique names", "insert into M_SLOWNIK_UNIK_ELEM (kod_slownik_unik, osoba, rodzaj_osoba) "
                                          "select kod, 1, 1 from M_SLOWNIK_UNIK union all "
                                          "select kod, 1, 1 from M_SLOWNIK_UNIK"},
        {"lease of a missing rate",
         "insert into M_DZIERZAWA (kod_dzialka, kod_osoba, kodp, kod_stawki) "
         "select obiekt, 1, kod, 999999 from M_PODMIOT limit 1"},
        {"lease history of an unknown operation",
         "insert into A_DZIERZAWA (kod_dzierzawy, rodzaj_operacji) values (1, 'X')"},
    };
    // The lease cases select a holder from M_PODMIOT. Without this holder they would insert
    // nothing and raise nothing.
    newHolder(parcel);
    for (const auto &[what, sql] : cases)
        EXPECT_NE(failureOf(clerkA, sql), QString()) << what;

    // A street or place still used by a correspondence address stays.
    const int place = intOf(clerkA, "insert into M_miasto (nazwa) values ('Nowa Wieś') returning kod");
    const int street = intOf(clerkA, QString("insert into M_ULICA (km, nazwa) values (%1, 'Krótka') "
                                             "returning kod").arg(place));
    // Person 78 gets a correspondence address that uses both the new place and the new street.
    exec(clerkA, QString("insert into M_ADRES_KORESP (obiekt, km, ku) values (78, %1, %2)").arg(place).arg(street));
    // While the address uses the street, deleting it is refused. Clearing ku frees the street, but
    // km still holds the place.
    EXPECT_EQ(failureOf(clerkB, QString("delete from M_ULICA where kod = %1").arg(street)), foreignKeyViolation);
    exec(clerkA, "update M_ADRES_KORESP set ku = null where obiekt = 78");
    exec(clerkB, QString("delete from M_ULICA where kod = %1").arg(street));
    EXPECT_EQ(failureOf(clerkB, QString("delete from M_miasto where kod = %1").arg(place)), foreignKeyViolation);
    // A rate in use stays.
    exec(clerkA, "insert into M_DZIERZAWA (kod_dzialka, kod_osoba, kodp, kod_stawki) "
                 "select p.obiekt, 1, p.kod, s.kod from M_PODMIOT p, M_StawkiCD s limit 1");
    // The lease just inserted uses the only rate prepareDatabase made, so deleting all rates is
    // refused.
    EXPECT_EQ(failureOf(clerkB, "delete from M_StawkiCD"), foreignKeyViolation);
}

// Every table is written by some right of the database (the history tables
// by their trigger only; the update run's buffers, the snapshots and the
// tables registered as nobody's by their own functions only), and every view
// is read by every operator.
TEST_F(RegisterDetails, everyTableIsWrittenBySomeRight)
{
    // (A list of privileges would ask for any one of them: each is asked alone.)
    EXPECT_EQ(valueOf(clerkA, "select string_agg(c.relname || ' ' || p.priv, ', ' order by c.relname) "
                              "from pg_class c cross join unnest(array['select', 'insert', 'update', 'delete']) p(priv) "
                              "where c.relnamespace = 'public'::regnamespace and c.relkind in ('r', 'v') "
                              "and (c.relkind = 'r' or p.priv = 'select') "
                              "and c.relname not like 's\\_%' and c.relname <> 'db_prawa_obiektow' "
                              "and c.relname !~ '^(a_|imp_|import$)' "
                              "and not exists (select 1 from db_prawa_obiektow o where o.rodzaj = 't' "
                              "and o.nazwa = c.relname and o.prawo = 'brak') "
                              "and not exists (select 1 from unnest(array['dostep', 'm_zmiana', 'm_slowniki', "
                              "'m_wydruk', 'm_adm']) r where has_table_privilege(db_role(r), c.oid, p.priv))")
                  .toString(),
              QString());
    // Each view must be readable by clerk A. EXPECT_NO_THROW reports any exception the count
    // raises, and names the view.
    for (const char *view : {"V_OPLATY", "M_UW"})
        EXPECT_NO_THROW(intOf(clerkA, QString("select count(*) from %1").arg(view))) << view;
}

// --- the demo --------------------------------------------------------------

class DemoDetails : public testsupport::ConnectedSuite<DemoDetails> {
public:
    static QString databaseName() { return "t_sql_register_details_demo"; }
    // Uses a database with demo data, unlike RegisterDetails.
    static bool demoData() { return true; }
};

TEST_F(DemoDetails, everyFormToComeHasRowsToShow)
{
    // Each query must find at least one row, and a count of 0 fails and prints the query. The
    // M_Files query counts only files whose stored length matches their content. The M_RATY query
    // counts holders with exactly three instalments in one year.
    for (const char *sql :
         {"select count(*) from M_DOKUMENT_OBIEKT where obiekt_rodzaj = 1 and podstawa = 1",
          "select count(*) from M_DOKUMENT_OBIEKT where obiekt_rodzaj = 4",
          "select count(*) from M_DOKUMENT_OBIEKT where obiekt_rodzaj = 5",
          "select count(*) from M_DOKUMENT_OBIEKT l join M_ZMIANA z on z.kod = l.obiekt and z.kdok = l.kdok "
          "  where l.obiekt_rodzaj = 7 and z.stan = 2",
          "select count(*) from M_DOKUMENT_OBIEKT where obiekt_rodzaj = 8",
          "select count(*) from M_DOKUMENT_OBIEKT where obiekt_rodzaj = 100",
          "select count(*) from M_Files where octet_length(File_Content) = File_Length",
          "select count(*) from M_DZ_RGR where kz is null", "select count(*) from S_DZ_RGR",
          "select count(*) from M_DZ_UZB", "select count(*) from S_DZ_UZB", "select count(*) from M_OPR",
          "select count(*) from M_UWAGI where rodzaj = 10", "select count(*) from M_UWAGI where rodzaj = 236",
          "select count(*) from M_DZ_ADR", "select count(*) from M_DZ_UZ", "select count(*) from M_DZ_PLAN",
          "select count(*) from M_DZ_PLAN_WYK", "select count(*) from M_WYCENA where wycena = 1",
          "select count(*) from M_WYCENA where wycena = 0", "select count(*) from M_WYCENA where wycena = 3",
          "select count(*) from M_NIE n where (select count(*) from M_DZIALKA d where d.kn = n.kod) = 2",
          "select count(*) from M_SPRAWA_OBIEKT so join M_SPRAWA s on s.kod = so.ksp where s.typ = 1",
          "select count(*) from M_SPRAWA_OBIEKT so join M_SPRAWA s on s.kod = so.ksp where s.typ = 2",
          "select count(*) from M_UMOWA_OBIEKT", "select count(*) from M_ADRES_KORESP",
          "select count(*) from M_SLOWNIK_UNIK_ELEM", "select count(*) from M_ZASOB",
          "select count(*) from M_OBREBY_MIASTO",
          "select count(*) from M_DZIERZAWA l join M_PODMIOT p on p.kod = l.kodp and p.oplata_dzierzawna = l.kod "
          "  join M_StawkiCD s on s.kod = l.kod_stawki",
          "select count(*) from M_DZIERZAWA where kod_stawki is null and wyliczana = 0",
          "select count(*) from A_DZIERZAWA", "select count(*) from V_OPLATY where suma_oplat_stara > 0",
          "select count(*) from M_UW where uw > 0",
          "select count(*) from (select kodp from M_RATY group by kodp, rok_oplaty having count(*) = 3) r"})
        EXPECT_GT(intOf(db, sql), 0) << sql;
}

TEST_F(DemoDetails, demoRowsAgreeWithTheRegister)
{
    // Each rule counts the demo rows that break it and must give 0. The usage-group rule looks
    // only at current groups (kz null), while the land uses of a parcel must add up to its area
    // exactly.
    const std::vector<std::pair<const char *, const char *>> rules = {
        {"usage groups of a parcel larger than the parcel",
         "select count(*) from (select g.kd from M_DZ_RGR g join M_DZIALKA d on d.kod = g.kd "
         "where g.kz is null group by g.kd, d.pow having sum(g.pow) > d.pow) x"},
        {"land uses that do not add up to the parcel's area",
         "select count(*) from (select u.kd from M_DZ_UZ u join M_DZIALKA d on d.kod = u.kd "
         "group by u.kd, d.pow having sum(u.pow) <> d.pow) x"},
        {"parcel valued by a valuation that is not there",
         "select count(*) from M_DZIALKA d where d.kz is null and d.wartosc_rodzaj = 1 "
         "and d.data_wyceny is not null and not exists (select 1 from M_WYCENA w where w.obiekt = d.kod "
         "and w.rodzaj_obiekt = 1 and w.wycena = 1 and w.wartosc = d.wartosc and w.data = d.data_wyceny)"},
        {"lease of a holder that is not a lease holder",
         "select count(*) from M_DZIERZAWA l join M_PODMIOT p on p.kod = l.kodp join M_SLOWNIK s on s.kod = p.kch "
         "where s.opis <> 'DZIERŻAWA' or p.obiekt <> l.kod_dzialka or p.osoba <> l.kod_osoba"},
        {"instalments of another person or parcel than their holder's",
         "select count(*) from M_RATY r join M_PODMIOT p on p.kod = r.kodp "
         "where p.osoba <> r.kod_osoba or p.obiekt <> r.kodd or p.raty <> 1"},
        {"parcel link to a parcel that is not there",
         "select count(*) from M_DOKUMENT_OBIEKT l where l.obiekt_rodzaj in (1, 8) "
         "and not exists (select 1 from M_DZIALKA d where d.kod = l.obiekt)"},
        {"parcel of a real estate in another precinct",
         "select count(*) from M_DZIALKA d join M_NIE n on n.kod = d.kn where n.ko <> d.ko"},
    };
    // All rules are checked even after one fails, and each failure is named.
    for (const auto &[rule, sql] : rules)
        EXPECT_EQ(intOf(db, sql), 0) << rule;
}

} // namespace
