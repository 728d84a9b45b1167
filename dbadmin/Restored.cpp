#include "dbadmin/Upgrade.h"

#include <iostream>

namespace dbadmin {

// A database restored from a copy made on another server (its roles made
// there again, under other OIDs): its list of logins, changes and work rows
// bound, by name, to the logins of this server. The administrator's part by
// his function in his session, the owner's by the owner role's code in its
// own session; both committed only when both went through. On the
// database's own server nothing changes.
int restored(const Settings &s)
{
    const std::string db = s.database;
    auto admin = adminSession();
    const Ownership who = checkOwnership(*admin, db);
    if (who.adminOwned)
        throw Failure("Baza danych " + db + " należy do administratora, nie do roli " + ownerRole(db)
                      + ": najpierw scripts/db-create " + db + " --upgrade. Nic nie zmieniono.");
    auto inside = adminSession(db);
    checkDatabase(*inside, who, db);
    OwnerLogin login(*admin, db);
    std::unique_ptr<Connection> owner;
    try {
        owner = login.connect();
    } catch (const DbError &e) {
        throw Failure("Nie można połączyć się z bazą danych " + db + " jako jej właściciel " + ownerRole(db) + ": " + e.what()
                      + " Nic nie zmieniono.");
    }
    try {
        inside->run("begin;");
        const Result p = inside->exec(sqlText("restored.sql", "administrator"));
        if (p.null(0, 0)) {
            inside->run("rollback;");
            std::cout << "Loginy bazy danych są loginami tego serwera: nic nie zmieniono." << std::endl;
            return 0;
        }
        owner->run("begin;");
        owner->exec(sqlText("restored.sql", "owner"), {p.text(0, 0), p.text(0, 1)});
        inside->run("commit;");
        owner->run("commit;");
        std::cout << "Loginy bazy danych przypisano loginom tego serwera: " << p.text(0, 2) << " z " << p.text(0, 3) << "."
                  << std::endl;
    } catch (const DbError &e) {
        throw Failure("Przypisanie loginów bazy danych " + db + " loginom tego serwera nie powiodło się: " + e.what()
                      + " Nic nie zmieniono.");
    }
    return 0;
}

} // namespace dbadmin
