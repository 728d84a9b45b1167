#include "parcels/changes/ZapisWTransakcji.h"

#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"

#include <QVariant>
#include <vector>

using platform::db::DatasetState;

namespace {

// Posted in the dataset but rolled back on the server: the row is shown
// again as not yet posted, with the values the clerk typed.
void pokazNiezapisany(platform::db::Query &q, const QString &poleKlucza, bool nowy, const QVariant &klucz,
                      const QStringList &polaWpisane, const std::vector<QVariant> &wpisane)
{
    if (q.state() != DatasetState::Browse)
        return;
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

} // namespace

void ZapiszWTransakcji(platform::db::Connection *polaczenie, platform::db::Query &q,
                       const QString &poleKlucza, const QStringList &polaWpisane)
{
    const bool nowy = q.state() == DatasetState::Insert;
    const QVariant klucz = q.value(poleKlucza);
    std::vector<QVariant> wpisane;
    for (const QString &pole : polaWpisane)
        wpisane.push_back(q.value(pole));
    // Shown again as not posted, a save another one broke off goes once more.
    platform::db::saveTriedTwice(polaczenie, [&] {
        try {
            platform::db::TransactionGuard transakcja(polaczenie);
            q.post();
            transakcja.commit();
        } catch (...) {
            pokazNiezapisany(q, poleKlucza, nowy, klucz, polaWpisane, wpisane);
            throw;
        }
    });
}
