/*
 * Checks an existing database before an upgrade or a replacement touches it. checkOwnership runs
 * in the administrator's server session: it reads the login's attributes and who owns the
 * database, and it decides whether the database belongs to the owner role ownerRole(db) or to the
 * administrator himself (adminOwned). checkDatabase then runs in a session inside that database
 * and takes that Ownership, so checkOwnership must be called first. It checks the register tables,
 * the serwer schema and objects of other roles. Every refusal throws Failure with the suffix "Nic
 * nie zmieniono.".
 */
#include "dbadmin/Upgrade.h"

namespace dbadmin {

namespace {

// The exit code defaults to 1. The missing-database case throws its own Failure with code 2 and
// without the suffix.
[[noreturn]] void refuse(const std::string &message, int code = 1)
{
    throw Failure(message + " Nic nie zmieniono.", code);
}

// How a refusal ends: what this program will not do with the database.
std::string wontTouch(Purpose p)
{
    // Upgrade gets one ending; every other purpose gets the remove-or-replace ending.
    return p == Purpose::Upgrade ? "tej bazy ten program nie aktualizuje"
                                 : "tej bazy ten program nie usuwa ani nie zastępuje";
}

} // namespace

Ownership checkOwnership(Connection &admin, const std::string &db, Purpose purpose)
{
    Ownership who;
    // libpq returns booleans as text, so the flags are compared with "t".
    const Result me = admin.exec(sqlText("admin.sql", "me"));
    who.admin = me.text(0, 0);
    who.superuser = me.text(0, 1) == "t";
    who.createRole = me.text(0, 2) == "t";
    const std::string own = ownerRole(db);
    const Result d = admin.exec(sqlText("admin.sql", "database"), {db, own});
    if (d.rows() == 0)
        throw Failure("Brak bazy danych " + db + ".", 2);
    const std::string owner = d.text(0, 0);
    const bool ownerSuper = d.text(0, 1) == "t", member = d.text(0, 2) == "t", ownerRoleOwns = d.text(0, 3) == "t",
               mine = d.text(0, 4) == "t";
    // A login that is not a superuser must be a member of the role that owns the database.
    if (!who.superuser && !member)
        refuse(std::string(purpose == Purpose::Upgrade ? "Aktualizację" : "Zastąpienie") + " bazy danych " + db + " uruchamia superużytkownik albo administrator, który ją utworzył "
               "(członek roli " + owner + ", właściciela bazy); login " + who.admin + " nie ma tego prawa (brak członkostwa w roli "
               + owner + ").");
    // There are three cases. If the owner role owns the database, that role must have no server
    // rights and no logins outside the server's administrators. If the database is the
    // administrator's own, or a superuser meets a superuser owner, it is marked adminOwned.
    // Anything else is refused.
    if (ownerRoleOwns) {
        const Result r = admin.exec(sqlText("admin.sql", "owner_role"), {own});
        if (r.text(0, 0) == "t")
            refuse("Rola " + own + ", właściciel bazy danych " + db + ", ma uprawnienia serwera: nie jest rolą bazy "
                   "rejestru i " + wontTouch(purpose) + ".");
        // A non-null column 1 lists the offending logins.
        if (!r.null(0, 1))
            refuse("Rola " + own + ", właściciel bazy danych " + db + ", należy do loginów, które nie są administratorami "
                   "serwera (" + r.text(0, 1) + "): " + wontTouch(purpose) + ".");
    } else if (mine || (who.superuser && ownerSuper)) {
        who.adminOwned = true;
    } else {
        refuse("Baza danych " + db + " należy do roli " + owner + ", nie do roli " + own
               + " ani do administratora: nie jest bazą rejestru utworzoną na tym serwerze i " + wontTouch(purpose) + ".");
    }
    // Only an upgrade needs CREATEROLE, because it works in a session of the owner role through a
    // login made for its duration.
    if (purpose == Purpose::Upgrade && !who.superuser && !who.createRole)
        refuse("Aktualizacja bazy danych " + db + " pracuje w sesji roli " + own + ", której login daje na czas aktualizacji, "
               "a login " + who.admin + " nie ma prawa CREATEROLE.");
    return who;
}

void checkDatabase(Connection &inside, const Ownership &who, const std::string &db, Purpose purpose)
{
    // (a database of the owner role that lacks them is replaced all the same)
    const std::string missing =
        purpose == Purpose::Upgrade ? inside.exec(sqlText("database.sql", "register")).value() : std::string();
    if (!missing.empty()) {
        // If neither m_zmiana nor m_dzialka is among the missing tables, the older-schema message
        // is given; otherwise the not-a-register message is given.
        if (missing.find("m_zmiana") == std::string::npos && missing.find("m_dzialka") == std::string::npos)
            refuse("Baza danych " + db + " ma schemat wersji programu sprzed 16254b3 (brak tabel: " + missing
                   + "): ta wersja aktualizuje bazy od wersji 16254b3; przenieś ją najpierw do wersji 16254b3, potem "
                     "uruchom aktualizację tej wersji.");
        refuse("Baza danych " + db + " nie jest bazą rejestru (brak tabel: " + missing
               + "): " + wontTouch(purpose) + ".");
    }
    const Result s = inside.exec(sqlText("database.sql", "serwer"));
    if (s.rows() == 0) {
        // Lacking a serwer schema is accepted only for an adminOwned database.
        if (!who.adminOwned)
            refuse("Baza danych " + db + " nie ma schematu serwer administratora: nie jest bazą rejestru utworzoną na tym "
                   "serwerze i " + wontTouch(purpose) + ".");
    } else {
        const std::string owner = s.text(0, 0);
        // The serwer schema is refused if it is owned by the owner role or if either of the two
        // flags the query returns is not "t".
        if (owner == ownerRole(db) || s.text(0, 1) != "t" || s.text(0, 2) != "t")
            refuse("Schemat serwer bazy danych " + db + " należy do " + owner
                   + (purpose == Purpose::Upgrade ? ": aktualizację uruchamia administrator, który go utworzył, albo superużytkownik."
                                                 : ": " + wontTouch(purpose) + "."));
        if (!s.null(0, 3))
            refuse("W schemacie serwer bazy danych " + db + " są obiekty innej roli niż " + owner + ": " + s.text(0, 3)
                   + ". T" + wontTouch(purpose).substr(1) + ".");
    }
    // A database owned by the administrator must hold no objects of any other role.
    if (who.adminOwned) {
        const std::string others = inside.exec(sqlText("database.sql", "others_objects")).value();
        if (!others.empty())
            refuse("Baza danych " + db + " należy do administratora, a ma obiekty innych ról (" + others
                   + "): " + wontTouch(purpose) + ".");
    }
}

} // namespace dbadmin
