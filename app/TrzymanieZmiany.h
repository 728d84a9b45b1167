#pragma once
// The register change this program holds open on the server
// (M_trzymaj_zmiane): one for the whole program, taken by whoever opens the
// change (the change form, a lease fee's change) and let go by it. The hold
// belongs to the server session; when the connection is opened again after
// the server ended the session, the change is taken back on the new one
// before the statement that found the session ended runs.

#include <QObject>
#include <QString>

namespace platform::db {
class Connection;
class DbError;
} // namespace platform::db

class TTrzymanieZmiany : public QObject {
    Q_OBJECT
public:
    explicit TTrzymanieZmiany(platform::db::Connection *polaczenie, QObject *parent = nullptr);

    // This session takes change kz (refused when another program holds it
    // or it is not open); from now on it is the program's held change.
    void Trzymaj(int kz);
    // Lets go of the held change, if any.
    void Pusc();
    int Trzymana() const { return trzymana_; }

    // The connection was opened again: the held change is taken on the new
    // session. When that is refused (another program took the change, or it
    // was ended or abandoned meanwhile), the program stops stamping with it:
    // KodZmiany is cleared, Utracona is emitted and the clerk's message is
    // thrown as DbError, so that the statement waiting is not run.
    void PoPonownymPolaczeniu();

    // Asks the server whether the held change is still open and this
    // session's. One ended, abandoned or taken by another program meanwhile
    // (from psql, say) is lost as a refused take-back is, and the clerk's
    // message, saying what became of it, is returned; nothing otherwise, nor
    // when nothing is held or the server cannot be asked (the next statement
    // tells then).
    QString Sprawdz();

    // Why change kz could not be taken back, as the clerk is told.
    QString KomunikatUtraty(int kz, const QString &odmowa);

    // A statement the server refused (the connection's AfterServerError):
    // a write refused because the held change is no longer open (ended or
    // abandoned meanwhile, changeNotOpenState()) loses the change as a refused
    // take-back does, and the clerk's message says so.
    void PoOdmowieSerwera(platform::db::DbError &blad);

signals:
    void Utracona(int kz);

private:
    // Change kz as the server has it now: its state (-1 when there is no
    // such change), whether a session holds it and whether that is this one.
    struct Stan {
        int stan = -1;
        bool trzymana = false, nasza = false;
    };
    Stan StanZmiany(int kz);
    // What became of change z, as the clerk reads it after "Zmiana nr N":
    // with what became of what was saved in it.
    static QString LosZmiany(const Stan &z);
    void NaSerwerze(int kz, bool trzymaj);
    // The program stops stamping with change kz and its forms are told.
    void Utrac(int kz);

    platform::db::Connection *polaczenie_;
    int trzymana_ = 0;
};
