// Rolvana: the register of public real estate.
#include "app/Logger.h"
#include "app/Startup.h"
#include "fees/ModulOplat.h"
#include "update/ModulAktualizacji.h"
#include "parcels/ModulDzialek.h"
#include "persons/ModulOsob.h"
#include "platform/ui/Application.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <exception>

int main(int argc, char **argv)
{
    platform::ui::Application app(argc, argv);
    // Qt's own dialogs (print, printer set-up, file) in Polish.
    QTranslator qtPolish;
    if (qtPolish.load(QLocale(QLocale::Polish, QLocale::Poland), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtPolish);
    TLogger::CreateEventsLogger();
    ZarejestrujModulDzialek();
    ZarejestrujModulOsob();
    ZarejestrujModulOplat();
    ZarejestrujModulAktualizacji();
    int result = 1;
    try {
        result = runStartup();
    } catch (...) {
        platform::ui::handleException(std::current_exception());
    }
    TLogger::FreeEventsLogger();
    return result;
}
