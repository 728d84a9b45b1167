#include "app/TrzymanieZmiany.h"

#include "app/Globals.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

using platform::db::DbError;
using platform::db::Query;

TTrzymanieZmiany::TTrzymanieZmiany(platform::db::Connection *polaczenie, QObject *parent)
    : QObject(parent), polaczenie_(polaczenie)
{
}

void TTrzymanieZmiany::NaSerwerze(int kz, bool trzymaj)
{
    Query q(polaczenie_);
    q.setSql(QStringLiteral("select M_trzymaj_zmiane(:kz, :trzymaj)"));
    q.setParam(QStringLiteral("kz"), kz);
    q.setParam(QStringLiteral("trzymaj"), trzymaj);
    q.open();
}

void TTrzymanieZmiany::Trzymaj(int kz)
{
    if (kz < 2)
        return;
    NaSerwerze(kz, true);
    trzymana_ = kz;
}

void TTrzymanieZmiany::Pusc()
{
    const int kz = trzymana_;
    // Forgotten first: a reconnect on the way must not take it back.
    trzymana_ = 0;
    if (kz >= 2)
        NaSerwerze(kz, false);
}

void TTrzymanieZmiany::PoPonownymPolaczeniu()
{
    const int kz = trzymana_;
    if (kz < 2)
        return;
    QString odmowa;
    try {
        NaSerwerze(kz, true);
        return;
    } catch (const DbError &e) {
        // Lost again: still the program's, taken back on the next attempt.
        if (!polaczenie_->isOpen())
            throw;
        odmowa = e.message();
    }
    trzymana_ = 0;
    if (KodZmiany == kz)
        KodZmiany = 0;
    emit Utracona(kz);
    throw DbError(KomunikatUtraty(kz, odmowa));
}

QString TTrzymanieZmiany::KomunikatUtraty(int kz, const QString &odmowa)
{
    QString powod = QStringLiteral("nie jest już otwarta w tym programie (%1)").arg(odmowa);
    try {
        Query q(polaczenie_);
        q.setSql(QStringLiteral("select z.stan, zmiana_trzymajacy(z.kod) is not null as trzymana "
                                "from M_ZMIANA z where z.kod = :kz"));
        q.setParam(QStringLiteral("kz"), kz);
        q.open();
        const int stan = q.isEmpty() ? -1 : q.value(QStringLiteral("stan")).toInt();
        if (!q.isEmpty() && q.value(QStringLiteral("trzymana")).toBool())
            powod = QStringLiteral("jest teraz otwarta w innym programie");
        else if (stan == 2)
            powod = QStringLiteral("została w tym czasie zakończona i nie jest już otwarta");
        else if (stan == 11)
            powod = QStringLiteral("została w tym czasie porzucona i nie jest już otwarta");
    } catch (const DbError &) {
        // The server's refusal says why.
    }
    return QStringLiteral("Połączenie z serwerem bazy danych zostało nawiązane ponownie, ale zmiana nr %1 %2.\n"
                          "Ostatniej operacji nie wykonano, a to, co zapiszesz dalej, nie będzie należało do "
                          "tej zmiany. Aby zapisywać w zmianie, rozpocznij nową zmianę (menu „Zmiana”) albo "
                          "pracuj dalej w programie, w którym ta zmiana jest otwarta.")
        .arg(kz)
        .arg(powod);
}
