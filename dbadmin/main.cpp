// rolvana-db: the administrator's work on a register database of the
// server the PG* settings name (scripts/db-create runs it):
//   rolvana-db create NAME SQLHASH SQLHASH_DEMO [--replace] [--demo] [--volume N]
//                 (with --demo the demo operator's password on standard input)
//   rolvana-db template SQLHASH
//   rolvana-db upgrade NAME SQLHASH SQLHASH_DEMO [--end-sessions] [--check]
//   rolvana-db restored NAME
// Exit codes: 0 done, 1 refused or failed (nothing changed unless said),
// 2 wrong use or no such database.
#include "dbadmin/Create.h"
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
        if (args.size() == 2 && args[0] == "template") {
            s.sqlHash = args[1];
            return create(s);
        }
        if (args.size() >= 4 && args[0] == "create") {
            s.database = args[1];
            s.sqlHash = args[2];
            s.sqlHashDemo = args[3];
            for (size_t i = 4; i < args.size(); ++i) {
                if (args[i] == "--replace")
                    s.replace = true;
                else if (args[i] == "--demo")
                    s.demo = true;
                else if (args[i] == "--volume" && i + 1 < args.size())
                    s.volume = args[++i];
                else
                    throw Failure("nieznana opcja: " + args[i], 2);
            }
            if (s.demo && !std::getline(std::cin, s.demoPassword))
                throw Failure("Brak hasła operatora demonstracyjnego na standardowym wejściu.", 2);
            return create(s);
        }
        if (args.size() >= 4 && args[0] == "upgrade") {
            s.database = args[1];
            s.sqlHash = args[2];
            s.sqlHashDemo = args[3];
            for (size_t i = 4; i < args.size(); ++i) {
                if (args[i] == "--end-sessions")
                    s.endSessions = true;
                else if (args[i] == "--check")
                    s.check = true;
                else
                    throw Failure("nieznana opcja: " + args[i], 2);
            }
            return upgrade(s);
        }
        if (args.size() == 2 && args[0] == "restored") {
            s.database = args[1];
            return restored(s);
        }
        std::cerr << "użycie: rolvana-db create NAZWA SUMA SUMA_DEMO [--replace] [--demo] [--volume N]"
                     " | rolvana-db template SUMA"
                     " | rolvana-db upgrade NAZWA SUMA SUMA_DEMO [--end-sessions] [--check]"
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
