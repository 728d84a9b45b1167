#include "app/TrzymanieZmiany.h"

#include "app/Globals.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/SqlStates.h"

#include <QRegularExpression>

using platform::db::DbError;
using platform::db::Query;

TTrzymanieZmiany::TTrzymanieZmiany(platform::db::Connection *polaczenie, QObject *parent)
    : QObject(parent), polaczenie_(polaczenie)
{
}

TTrzymanieZmiany::Stan TTrzymanieZmiany::StanZmiany(int kz)
{
    Query q(polaczenie_);
    q.setSql(QStringLiteral("select z.stan, zmiana_trzymajacy(z.kod) as pid, pg_backend_pid() as ja "
                            "from M_ZMIANA z where z.kod = :kz"));
    q.setParam(QStringLiteral("kz"), kz);
    q.open();
    Stan z;
    if (q.isEmpty())
        return z;
    z.stan = q.value(QStringLiteral("stan")).toInt();
    const QVariant pid = q.value(QStringLiteral("pid"));
    z.trzymana = !pid.isNull();
    z.nasza = z.trzymana && pid.toInt() == q.value(QStringLiteral("ja")).toInt();
    return z;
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
    Utrac(kz);
    throw DbError(KomunikatUtraty(kz, odmowa));
}

void TTrzymanieZmiany::Utrac(int kz)
{
    trzymana_ = 0;
    if (KodZmiany == kz)
        KodZmiany = 0;
    emit Utracona(kz);
}

void TTrzymanieZmiany::PoOdmowieSerwera(DbError &blad)
{
    if (blad.sqlState() != platform::db::changeNotOpenState() || trzymana_ < 2)
        return;
    // The server names the change it refused: only the held one is lost.
    static const QRegularExpression zmiana(QStringLiteral("^Zmiana (\\d+) jest już (zakończona|porzucona)"));
    const QRegularExpressionMatch m = zmiana.match(blad.message());
    const int kz = trzymana_;
    if (!m.hasMatch() || m.captured(1).toInt() != kz)
        return;
    // The server has let go of it with the refusal.
    Utrac(kz);
    Stan z;
    z.stan = m.captured(2) == QStringLiteral("zakończona") ? 2 : 11;
    blad = DbError(QStringLiteral("Zmiana nr %1 %2.\n"
                                  "Ostatniej operacji nie wykonano, a to, co zapiszesz dalej, nie będzie należało do "
                                  "tej zmiany. Aby zapisywać w zmianie, rozpocznij nową zmianę (menu „Zmiana”).")
                       .arg(kz)
                       .arg(LosZmiany(z)),
                   blad.sqlState());
}

QString TTrzymanieZmiany::Sprawdz()
{
    const int kz = trzymana_;
    if (kz < 2)
        return {};
    Stan z;
    try {
        z = StanZmiany(kz);
    } catch (const DbError &e) {
        // A reconnect on the way that could not take the change back has
        // lost it and says why; a server gone tells at the next statement.
        return trzymana_ == kz ? QString() : e.message();
    }
    const bool otwarta = z.stan == 0 || z.stan == 1;
    if (otwarta && z.nasza)
        return {};
    // Open and held by no session: this one takes it again.
    if (otwarta && !z.trzymana) {
        try {
            NaSerwerze(kz, true);
            return {};
        } catch (const DbError &) {
            // Taken meanwhile: lost as below.
        }
    }
    Utrac(kz);
    return QStringLiteral("Zmiana nr %1 %2.\n"
                          "To, co zapiszesz dalej, nie będzie należało do tej zmiany. Aby zapisywać w zmianie, "
                          "rozpocznij nową zmianę (menu „Zmiana”).")
        .arg(kz)
        .arg(LosZmiany(z));
}

QString TTrzymanieZmiany::LosZmiany(const Stan &z)
{
    if (z.trzymana && !z.nasza)
        return QStringLiteral("jest teraz otwarta w innym programie. Zakończyć lub porzucić ją można tylko tam");
    if (z.stan == 2)
        return QStringLiteral("została w tym czasie zakończona (w innym programie lub poza programem). To, co w "
                              "niej zapisano, pozostaje zapisane w tej zmianie");
    if (z.stan == 11)
        return QStringLiteral("została w tym czasie porzucona (w innym programie lub poza programem). To, co w "
                              "niej zapisano, zostało cofnięte");
    return QStringLiteral("nie jest już otwarta");
}

QString TTrzymanieZmiany::KomunikatUtraty(int kz, const QString &odmowa)
{
    QString powod = QStringLiteral("nie jest już otwarta w tym programie (%1)").arg(odmowa);
    try {
        Stan z = StanZmiany(kz);
        // Held by no session, the change is another program's as far as
        // this one is concerned: it could not take it.
        z.nasza = false;
        if (z.trzymana || z.stan == 2 || z.stan == 11)
            powod = LosZmiany(z);
    } catch (const DbError &) {
        // The server's refusal says why.
    }
    return QStringLiteral("Połączenie z serwerem bazy danych zostało nawiązane ponownie, ale zmiana nr %1 %2.\n"
                          "Ostatniej operacji nie wykonano, a to, co zapiszesz dalej, nie będzie należało do "
                          "tej zmiany. Aby zapisywać w zmianie, rozpocznij nową zmianę (menu „Zmiana”).")
        .arg(kz)
        .arg(powod);
}
