// Tries the documents of an object and the holder list's name filter by hand
// until the parcel editor opens them: connects to the database the PG*
// settings name (PGDATABASE, e.g. the demo ROLVANA) and shows
//   dokumenty KIND KEY   the document list of an object (1 parcel, 4 holder row)
//   podmioty PARCEL      the holder list of a parcel ("Filtr", its documents)
//   PGDATABASE=rolvana build/bin/persons_documents_harness podmioty 12
#include "app/DMsp.h"
#include "app/Globals.h"
#include "app/Logger.h"
#include "app/dmRolvana.h"
#include "fees/ModulOplat.h"
#include "parcels/ListaPodmiotow.h"
#include "persons/ModulOsob.h"
#include "persons/documents/fmPrzeglad_dokumenty.h"
#include "platform/db/Connection.h"
#include "platform/ui/Application.h"
#include "platform/ui/Messages.h"

int main(int argc, char **argv)
{
    platform::ui::Application app(argc, argv);
    const QStringList argumenty = QCoreApplication::arguments();
    if (argumenty.size() < 3) {
        qWarning("dokumenty RODZAJ OBIEKT | podmioty DZIALKA");
        return 2;
    }
    TLogger::CreateEventsLogger();
    dmRolvana = new TdmRolvana;
    int wynik = 0;
    try {
        dmRolvana->ADO->setParams(platform::db::ConnectionParams::fromEnvironment());
        dmRolvana->ADO->open();
        DMsp = new TDMsp;
        ZarejestrujModulOsob();
        ZarejestrujModulOplat();
        if (argumenty[1] == QLatin1String("dokumenty") && argumenty.size() >= 4)
            OtworzDokumentyObiektu(argumenty[2].toInt(), argumenty[3].toInt(), QString(), false, nullptr);
        else if (argumenty[1] == QLatin1String("podmioty"))
            PokazListePodmiotow(argumenty[2].toInt(), false, nullptr);
        else
            wynik = 2;
    } catch (const std::exception &e) {
        platform::ui::error(QString::fromUtf8(e.what()));
        wynik = 1;
    }
    delete DMsp;
    delete dmRolvana;
    TLogger::FreeEventsLogger();
    return wynik;
}
