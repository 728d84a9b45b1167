// Tries the parcel filter by hand until the parcel editor opens it from the
// menu: connects to the database the PG* settings name (PGDATABASE, e.g. the
// demo ROLVANA), shows the filter and, after each search, the parcels found;
// closing the list shows the filter again, "Anuluj" ends.
//   PGDATABASE=rolvana build/bin/parcels_filter_harness
#include "app/DMsp.h"
#include "app/Globals.h"
#include "app/Logger.h"
#include "app/dmRolvana.h"
#include "parcels/filter/ParcelFilterWork.h"
#include "parcels/filter/fmFILTR_dzialka.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Messages.h"

#include <QDialog>
#include <QVBoxLayout>

int main(int argc, char **argv)
{
    platform::ui::Application app(argc, argv);
    TLogger::CreateEventsLogger();
    dmRolvana = new TdmRolvana;
    try {
        dmRolvana->ADO->setParams(platform::db::ConnectionParams::fromEnvironment());
        dmRolvana->ADO->open();
        DMsp = new TDMsp;
        TfmFILTR_dzialka filtr;
        for (;;) {
            filtr.exec();
            if (filtr.Warunek.isEmpty())
                break;
            QDialog lista;
            lista.setWindowTitle(QStringLiteral("DZIAŁKI"));
            platform::db::Query q(dmRolvana->ADO);
            q.setSql(parcels::parcelListStatement(filtr.Warunek, filtr.Sortowanie));
            q.open();
            platform::db::QueryModel model(&q);
            auto *grid = new platform::ui::DBGrid(&model, &lista);
            (new QVBoxLayout(&lista))->addWidget(grid);
            lista.resize(900, 500);
            lista.exec();
        }
    } catch (const std::exception &e) {
        platform::ui::error(QString::fromUtf8(e.what()));
    }
    delete DMsp;
    delete dmRolvana;
    TLogger::FreeEventsLogger();
    return 0;
}
