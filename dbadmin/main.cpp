// rolvana-db: the administrator's work on a register database of the
// server the PG* settings name (scripts/db-create runs it):
//   rolvana-db upgrade NAME TEMPLATE SQLHASH SQLHASH_DEMO [--end-sessions] [--check]
//   rolvana-db restored NAME
//   rolvana-db precheck NAME   (the upgrade's checks alone)
// Exit codes: 0 done, 1 refused or failed (nothing changed unless said),
// 2 wrong use or no such database.
#include "dbadmin/Upgrade.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

int main(int argc, char **argv)
{
    using namespace dbadmin;
    std::vector<std::string> args(argv + 1, argv + argc);
    Settings s;
    const char *steps = std::getenv("ROLVANA_UPGRADE_DIR");
    s.steps = steps && *steps ? steps : sourceRoot() + "/sql/upgrade";
    try {
        if (args.size() >= 5 && args[0] == "upgrade") {
            s.database = args[1];
            s.templateName = args[2];
            s.sqlHash = args[3];
            s.sqlHashDemo = args[4];
            for (size_t i = 5; i < args.size(); ++i) {
                if (args[i] == "--end-sessions")
                    s.endSessions = true;
                else if (args[i] == "--check")
                    s.check = true;
                else
                    throw Failure("nieznana opcja: " + args[i], 2);
            }
            return upgrade(s);
        }
        // Who may upgrade NAME and whether it is the register's, before
        // anything else is made (the template).
        if (args.size() == 2 && args[0] == "precheck") {
            auto admin = adminSession();
            const Ownership who = checkOwnership(*admin, args[1]);
            checkDatabase(*adminSession(args[1]), who, args[1]);
            return 0;
        }
        if (args.size() == 2 && args[0] == "restored") {
            s.database = args[1];
            return restored(s);
        }
        std::cerr << "użycie: rolvana-db upgrade NAZWA SZABLON SUMA SUMA_DEMO [--end-sessions] [--check]"
                     " | rolvana-db restored NAZWA" << std::endl;
        return 2;
    } catch (const Failure &f) {
        std::cerr << f.what() << std::endl;
        return f.code();
    } catch (const DbError &e) {
        std::cerr << e.what() << "\nNic nie zmieniono." << std::endl;
        return 1;
    } catch (const std::exception &e) {
        std::cerr << e.what() << std::endl;
        return 1;
    }
}
