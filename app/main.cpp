// Rolvana: the register of public real estate.
#include "app/Logger.h"
#include "app/Startup.h"
#include "fees/ModulOplat.h"
#include "update/ModulAktualizacji.h"
#include "parcels/ModulDzialek.h"
#include "persons/ModulOsob.h"
#include "platform/ui/Application.h"

#include <exception>

int main(int argc, char **argv)
{
    platform::ui::Application app(argc, argv);
    // The events logger is created before the modules register and is freed only after startup
    // returns or throws, so everything in between can log.
    TLogger::CreateEventsLogger();
    ZarejestrujModulDzialek();
    ZarejestrujModulOsob();
    ZarejestrujModulOplat();
    ZarejestrujModulAktualizacji();
    int result = 1;
    try {
        // result stays 1 when runStartup throws, because the exception is handed to
        // handleException instead of leaving main.
        result = runStartup();
    } catch (...) {
        platform::ui::handleException(std::current_exception());
    }
    TLogger::FreeEventsLogger();
    return result;
}
