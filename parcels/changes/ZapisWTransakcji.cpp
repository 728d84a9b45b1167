#include "parcels/changes/ZapisWTransakcji.h"

#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"

#include <QVariant>
#include <vector>

using platform::db::DatasetState;

void ZapiszWTransakcji(platform::db::Connection *polaczenie, platform::db::Query &q,
                       const QString &poleKlucza, const QStringList &polaWpisane)
{
    const bool nowy = q.state() == DatasetState::Insert;
    const QVariant klucz = q.value(poleKlucza);
    std::vector<QVariant> wpisane;
    for (const QString &pole : polaWpisane)
        wpisane.push_back(q.value(pole));
    try {
        platform::db::TransactionGuard transakcja(polaczenie);
        q.post();
        transakcja.commit();
    } catch (...) {
        // Posted in the dataset but rolled back on the server.
        if (q.state() == DatasetState::Browse) {
            q.close();
            q.open();
            if (nowy) {
                q.append();
            } else {
                q.locate(poleKlucza, {klucz});
                q.edit();
            }
            for (size_t i = 0; i < wpisane.size(); ++i)
                q.field(polaWpisane[int(i)]).setValue(wpisane[i]);
        }
        throw;
    }
}
