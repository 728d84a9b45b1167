/*
 * Adds and removes links between register documents and objects. Each runs as one transaction
 * inside saveTriedTwice and commits before returning its result. Removal also deletes the document
 * and its file row once no link to it is left.
 */
#include "parcels/changes/DokumentyObiektu.h"

#include "platform/db/ObjectKinds.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"

#include <QVariant>

using platform::db::Query;

bool PolaczDokument(platform::db::Connection *polaczenie, int rodzajObiektu, int obiekt, int kdok,
                    int kodZmiany, bool podstawa)
{
    // The lambda creates its own guard and queries, so nothing from one run of it carries into
    // another.
    return platform::db::saveTriedTwice(polaczenie, [&] {
        platform::db::TransactionGuard transakcja(polaczenie);
        Query wstaw(polaczenie);
        wstaw.setSql(QStringLiteral(
            "insert into M_DOKUMENT_OBIEKT (obiekt, obiekt_rodzaj, kdok, ewid, podstawa, kz1) "
            "select cast(:obiekt as integer), cast(:rodzaj as integer), cast(:kdok as integer), 0, "
            "cast(:podstawa as smallint), cast(:kz1 as integer) "
            "on conflict (kdok, obiekt, obiekt_rodzaj) where kz is null do nothing"));
        wstaw.setParam(QStringLiteral("obiekt"), obiekt);
        wstaw.setParam(QStringLiteral("rodzaj"), rodzajObiektu);
        wstaw.setParam(QStringLiteral("kdok"), kdok);
        // The basis flag is stored only for the parcel kind; any other kind gets 0 whatever
        // podstawa says.
        wstaw.setParam(QStringLiteral("podstawa"), rodzajObiektu == platform::db::kRodzajDzialka && podstawa ? 1 : 0);
        // A kodZmiany of 0 or below stores kz1 as a typed null.
        wstaw.setParam(QStringLiteral("kz1"), kodZmiany > 0 ? QVariant(kodZmiany)
                                                            : QVariant(QMetaType::fromType<int>()));
        const bool dodany = wstaw.execSql() > 0;
        transakcja.commit();
        return dodany;
    });
}

bool UsunDokumentObiektu(platform::db::Connection *polaczenie, int rodzajObiektu, int obiekt,
                         int kdok)
{
    return platform::db::saveTriedTwice(polaczenie, [&] {
        platform::db::TransactionGuard transakcja(polaczenie);
        Query zapis(polaczenie);
        zapis.setSql(QStringLiteral("delete from M_DOKUMENT_OBIEKT "
                                    "where obiekt_rodzaj = :rodzaj and obiekt = :obiekt and kdok = :kdok"));
        zapis.setParam(QStringLiteral("rodzaj"), rodzajObiektu);
        zapis.setParam(QStringLiteral("obiekt"), obiekt);
        zapis.setParam(QStringLiteral("kdok"), kdok);
        zapis.execSql();

        // Runs in the same transaction after the delete, so the links just removed are no longer
        // counted.
        Query reszta(polaczenie);
        reszta.setSql(QStringLiteral("select 1 from M_DOKUMENT_OBIEKT where kdok = :kdok limit 1"));
        reszta.setParam(QStringLiteral("kdok"), kdok);
        reszta.open();
        const bool bezLinkow = reszta.isEmpty();
        reszta.close();
        if (bezLinkow) {
            // The file row keyed by the document's kod goes first, then the document itself; when
            // other links remain, both stay and the result is false.
            zapis.setSql(QStringLiteral("delete from M_Files where File_Id = :kdok"));
            zapis.setParam(QStringLiteral("kdok"), kdok);
            zapis.execSql();
            zapis.setSql(QStringLiteral("delete from M_DOKUMENT where kod = :kdok"));
            zapis.setParam(QStringLiteral("kdok"), kdok);
            zapis.execSql();
        }
        transakcja.commit();
        return bezLinkow;
    });
}
