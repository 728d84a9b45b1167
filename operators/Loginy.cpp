/*
 * Reads and changes server logins, database users and their roles for the operator manager, all
 * through the shared data module DM. Reads open the shared DM->DS_A, take its fields and close it
 * before returning, so the next routine finds the dataset free. Changes go through DM->Wykonaj
 * with named parameters. CzytajOperatora chains the reads into one TStanOperatora: the users-table
 * row, its database user by uid, the server login, its administrator flag and a password trial.
 * ScalOperatorow runs the login merge and then the column updates listed in PolaOperatora under
 * one transaction guard.
 */
#include "operators/Loginy.h"

#include "operators/DM.h"
#include "operators/Komunikaty.h"
#include "operators/ObiektPolaczenia.h"
#include "operators/Pattern.h"
#include "operators/RoleBD.h"
#include "operators/Scram.h"
#include "operators/StanBiblioteki.h"
#include "operators/Uzytkownicy.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/text/Cp1250.h"

// Holds only the part before the first dot. CzytajNumerWersji clears it first, so a failed read
// leaves it empty rather than stale.
QString WersjaSerwera;

// ScalOperatorow walks these pairs in this order. The count of 21 must match the extern
// declaration in the header.
const TPoleOperatora PolaOperatora[21] = {
    {"ewg_zmiana", "uid_wprowadzil"},
    {"ewg_zmiana", "uid_zatwierdzil"},
    {"ewg_zmiana", "uid_anulowal"},
    {"ewg_zmiana", "uid_zmienil"},
    {"ewg_zmiana_hist", "uid_wprowadzil"},
    {"ewg_zmiana_hist", "uid_zatwierdzil"},
    {"ewg_zmiana_hist", "uid_anulowal"},
    {"ewg_zmiana_hist", "uid_zmienil"},
    {"ewg_dzialka_arch", "uid_oper"},
    {"ewg_dzialka_arch_usun", "uid_oper"},
    {"ewg_jedn_rej_arch", "uid_oper"},
    {"ewg_jedn_rej_arch_usun", "uid_oper"},
    {"ewg_podmiot_arch", "uid_oper"},
    {"ewg_podmiot_arch_usun", "uid_oper"},
    {"ewg_operacja", "uid_oper"},
    {"kor_pismo", "uid_autor"},
    {"kor_pismo_osoba", "uid_oper"},
    {"ewg_statystyka", "uid_oper"},
    {"map_warstwa", "uid_oper"},
    {"map_obiekt", "uid_oper"},
    {"ewg_akcja", "uid_oper"},
};

namespace {

using platform::db::Connection;

// Wraps the id as qlonglong, so the parameter is bound as a 64-bit integer.
QVariant Uid(int64_t uid) { return QVariant(qlonglong(uid)); }

// "host:port" of an open connection, as OtworzObiekt takes it.
QString SerwerPolaczenia(const Connection &polaczenie)
{
    const platform::db::ConnectionParams &p = polaczenie.params();
    // For example, host "db" with port 5432 gives "db:5432". A port of 0 or less gives the host
    // alone.
    return p.port > 0 ? p.host + QLatin1Char(':') + QString::number(p.port) : p.host;
}

// A change through one of the server functions; its text names only
// parameters, so a failure shows no value.
bool Zmiana(Connection *polaczenie, const QString &sql, TParametrySQL parametry)
{
    // Answers with DM->Wykonaj's own result. Callers show the message and turn false into 0.
    return DM->Wykonaj(polaczenie, sql, parametry);
}

// Any value that converts to true gives 1 and everything else gives 0. For example, a null
// ServerAdmin field reads as 0.
int16_t Flaga(const QVariant &v) { return int16_t(v.toBool() ? 1 : 0); }

} // namespace

int CzytajNumerWersji(Connection *polaczenie)
{
    WersjaSerwera.clear();
    if (!DM->Otworz(polaczenie, QStringLiteral("select current_setting('server_version') as Character_Value"))) {
        ZglosKomunikat(QStringLiteral("Błąd pobrania numeru wersji SQL Server."));
        return 0;
    }
    const QString wersja = DM->DS_A->field(0).toString();
    DM->DS_A->close();
    // For example, "15.4" has its dot at 2 and leaves "15". A text with no dot, or one starting
    // with a dot, is kept whole.
    const int kropka = int(wersja.indexOf(QLatin1Char('.')));
    WersjaSerwera = kropka > 0 ? wersja.left(kropka) : wersja;
    return 1;
}

namespace {

// Whether the role (an expression) administers the operators of the
// connection's database: a superuser, the database's owner, or a member of
// its m_adm group. Written out rather than through kxu_administrator(), so
// that it also answers on the server's own database.
QString WarunekAdministratora(const QString &rola)
{
    // %1 is pasted in as SQL text, so rola must be an expression such as session_user or
    // lower(:login). The group name comes from the database's name: database "ewid" gives
    // "ewid_m_adm".
    return QStringLiteral("exists (select 1 from pg_roles r where r.rolname = %1 and (r.rolsuper "
                          "or pg_has_role(r.oid, 'pg_database_owner', 'usage') "
                          "or exists (select 1 from pg_roles g where g.rolname = current_database() || '_m_adm' "
                          "and pg_has_role(r.oid, g.oid, 'member'))))")
        .arg(rola);
}

int Administrator(Connection *polaczenie, const QString &sql, const QString &login)
{
    // A null login means the SQL holds no :login parameter (the session_user form), so nothing is
    // bound. An empty but non-null login would still be bound.
    const bool ok = login.isNull() ? DM->Otworz(polaczenie, sql)
                                   : DM->Otworz(polaczenie, sql, {{QStringLiteral("login"), login}});
    if (!ok) {
        ZglosKomunikat(QStringLiteral("Błąd podczas sprawdzania uprawnień."));
        return 0;
    }
    // The test sits in the where clause, so a row means administrator (1) and no row means -1. A
    // login that does not exist also produces no row, and so also gives -1.
    const int wynik = DM->DS_A->isEmpty() ? -1 : 1;
    DM->DS_A->close();
    return wynik;
}

// The server login of that name with its database user here.
const QString kLoginSerwera = QStringLiteral(
    "select r.rolname::text as name, r.oid::text as sid, u.uid, u.name as dbname, u.sid as dbsid,\r"
    "kxu_administrator(r.rolname) as ServerAdmin\r"
    "from pg_roles r\r"
    "left join kxu_uzytkownicy_bd() u on u.uid = r.oid::bigint\r"
    "where r.rolcanlogin and r.rolname = lower(:login)");

} // namespace

int CzyJestemAdminem(Connection *polaczenie)
{
    // Tests session_user, the role that opened the connection, not a role switched to later in the
    // session.
    return Administrator(polaczenie,
                         QStringLiteral("select 1 where ") + WarunekAdministratora(QStringLiteral("session_user")),
                         QString());
}

int PytanieBrakUprawnien(platform::db::Connection *polaczenie, const QString &serwer,
                         const QString &login)
{
    // Only a clear 1 skips the question. A failed check (0) also leads to asking.
    if (CzyJestemAdminem(polaczenie) == 1)
        return 0;
    const QString tekst =
        QStringLiteral("Zalogowany użytkownik: [") + login + QStringLiteral("]\r") +
        QStringLiteral("nie posiada odpowiednich uprawnien na serwerze [") + serwer +
        QStringLiteral("]\r") + QStringLiteral("do zarządzania użytkownikami programu ") +
        NazwaProduktu + QStringLiteral(".\r") +
        QStringLiteral("Wymagana jest rola serwerowa [sysadmin].\r\r") +
        QStringLiteral("Czy chcesz zalogować się na innego użytkownika ?");
    return PytanieTakNie(tekst, QStringLiteral("Brak uprawnień")) ? 1 : -1;
}

int CzyLoginJestAdminem(Connection *polaczenie, const QString &login)
{
    return Administrator(polaczenie,
                         QStringLiteral("select 1 where ") + WarunekAdministratora(QStringLiteral("lower(:login)")),
                         login);
}

// ---- Reads -------------------------------------------------------------------

namespace {

using TLoginSerwera = decltype(TStanOperatora::LoginSerwera);

// The server login of that name into the part; false when the query failed.
bool CzytajLogin(Connection *polaczenie, const QString &login, TLoginSerwera &l)
{
    // Reset first. A login that is not found leaves the part empty with its status unset, yet the
    // query counts as run and the result is true.
    l = {};
    if (!DM->Otworz(polaczenie, kLoginSerwera, {{QStringLiteral("login"), login}}))
        return false;
    platform::db::Query &q = *DM->DS_A;
    if (!q.isEmpty()) {
        UstawPole(l.login, q.field(QStringLiteral("name")).toString());
        UstawPole(l.sid, q.field(QStringLiteral("sid")).toString());
        // The left join gives a null uid when the login has no database user here. The db fields
        // then keep their reset values.
        if (!q.field(QStringLiteral("uid")).isNull()) {
            l.dbUid = q.field(QStringLiteral("uid")).toLongLong();
            UstawPole(l.dbNazwa, q.field(QStringLiteral("dbname")).toString());
            UstawPole(l.dbSid, q.field(QStringLiteral("dbsid")).toString());
        }
        l.serverAdmin = Flaga(q.field(QStringLiteral("ServerAdmin")).value());
        l.status = scCzytany;
    }
    q.close();
    return true;
}

} // namespace

int CzytajLoginSerwera(Connection *polaczenie, const QString &login, TStanOperatora &stan)
{
    if (!CzytajLogin(polaczenie, login, stan.LoginSerwera)) {
        ZglosKomunikat(QStringLiteral("Błąd pobrania server login."));
        return 0;
    }
    return 1;
}

int CzytajLoginSerweraPoOperacji(Connection *polaczenie, const QString &login, TStanOperatora &stan)
{
    // Reads into a local, then copies chosen fields into LoginPoOperacji after resetting it. The
    // copy runs even when the read failed, so the part ends up cleared, not stale.
    TLoginSerwera l;
    const bool ok = CzytajLogin(polaczenie, login, l);
    auto &po = stan.LoginPoOperacji;
    po = {};
    po.status = l.status;
    std::memcpy(po.login, l.login, sizeof po.login);
    std::memcpy(po.sid, l.sid, sizeof po.sid);
    po.dbUid = l.dbUid;
    std::memcpy(po.dbNazwa, l.dbNazwa, sizeof po.dbNazwa);
    po.serverAdmin = l.serverAdmin;
    if (!ok) {
        PokazKomunikat(QStringLiteral("Błąd pobrania server login po operacji."));
        return 0;
    }
    return 1;
}

int CzytajUzytkownikaBD(Connection *polaczenie, int64_t uid, TStanOperatora &stan)
{
    auto &u = stan.UzytkownikBD;
    // Reset first. The uid -1 that CzytajOperatora passes for a missing row matches nothing, so
    // this part stays empty with its status unset.
    u = {};
    if (!DM->Otworz(polaczenie,
                    QStringLiteral("select uid, name as dbname, sid as dbsid\rfrom kxu_uzytkownicy_bd()\r"
                                   "where uid = :uid"),
                    {{QStringLiteral("uid"), Uid(uid)}})) {
        PokazKomunikat(QStringLiteral("Błąd pobrania server login."));
        return 0;
    }
    platform::db::Query &q = *DM->DS_A;
    if (!q.isEmpty()) {
        u.uid = q.field(QStringLiteral("uid")).toLongLong();
        UstawPole(u.nazwa, q.field(QStringLiteral("dbname")).toString());
        UstawPole(u.sid, q.field(QStringLiteral("dbsid")).toString());
        u.status = scCzytany;
    }
    q.close();
    return 1;
}

namespace {

// The login of a database user id: name (and sid) into the given fields.
bool LoginUzytkownika(Connection *polaczenie, int64_t uid, char (&login)[129], char *sid, int32_t &status,
                      const QString &blad)
{
    // Clears the outputs before the query. The sid buffer is cleared for 86 characters only when
    // one is given; LoginSerweraWgUid passes null and gets the login alone.
    status = 0;
    std::memset(login, 0, sizeof login);
    if (sid)
        std::memset(sid, 0, 86);
    if (!DM->Otworz(polaczenie,
                    QStringLiteral("select login as name, sid\rfrom kxu_uzytkownicy_bd()\rwhere uid = :uid"),
                    {{QStringLiteral("uid"), Uid(uid)}})) {
        PokazKomunikat(blad);
        return false;
    }
    platform::db::Query &q = *DM->DS_A;
    if (!q.isEmpty()) {
        UstawPole(login, q.field(QStringLiteral("name")).toString());
        if (sid)
            UstawPole(sid, 86, q.field(QStringLiteral("sid")).toString());
        status = scCzytany;
    }
    q.close();
    return true;
}

} // namespace

int LoginSerweraUzytkownikaBD(Connection *polaczenie, int64_t uid, TStanOperatora &stan)
{
    auto &l = stan.LoginUzytkownikaBD;
    return LoginUzytkownika(polaczenie, uid, l.login, l.sid, l.status,
                            QStringLiteral("Błąd pobrania server login (uid)."))
               ? 1
               : 0;
}

int LoginSerweraWgUid(Connection *polaczenie, int64_t uid, TStanOperatora &stan)
{
    auto &l = stan.LoginSerweraWgUid;
    return LoginUzytkownika(polaczenie, uid, l.login, nullptr, l.status,
                            QStringLiteral("Błąd pobrania loginu na podstawie DBUid"))
               ? 1
               : 0;
}

int CzytajOperatora(Connection *polaczenie, const QString &login, TStanOperatora &stan)
{
    // The result is not checked. statusWiersza alone decides whether a row was read.
    CzytajUzytkownika(polaczenie, login, stan.Uzytkownik);
    const bool wiersz = stan.Uzytkownik.statusWiersza == scCzytany;
    // A missing row, or a row with uid 0, gives -1.
    const int64_t uid = wiersz && stan.Uzytkownik.uid != 0 ? stan.Uzytkownik.uid : -1;
    CzytajUzytkownikaBD(polaczenie, uid, stan);
    CzytajLoginSerwera(polaczenie, login, stan);
    // The row's isadmin is overwritten only when the login was read and the check itself worked: 1
    // gives 1, -1 gives 0. An error (0) keeps the row's value.
    if (stan.LoginSerwera.status == scCzytany) {
        const int admin = CzyLoginJestAdminem(polaczenie, login);
        if (admin != 0)
            stan.Uzytkownik.isadmin = admin == 1 ? 1 : 0;
    }
    // Reset before the trial, so it reads 0 when no trial runs. hasloBlad is then left as it was.
    stan.LoginSerwera.hasloOk = 0;
    if (wiersz && stan.LoginSerwera.status == scCzytany)
        SprawdzHaslo(polaczenie, stan);
    // Always 0. Callers read the parts of stan and their statuses.
    return 0;
}

// ---- Checks ------------------------------------------------------------------

int SprawdzLogin(Connection *polaczenie, const QString &login)
{
    // Login names are stored in lower case, so the name is lowered for pg_roles. kxu_login_uzywany
    // gets the name exactly as given.
    if (!DM->Otworz(polaczenie,
                    QStringLiteral("select exists (select 1 from pg_roles where rolcanlogin and "
                                   "rolname = lower(:login)) as jest, kxu_login_uzywany(:login) as uzywany"),
                    {{QStringLiteral("login"), login}})) {
        PokazKomunikat(QStringLiteral("Błąd sprawdzenia loginu (krok:1) :") + login);
        return 0;
    }
    const bool jest = DM->DS_A->field(QStringLiteral("jest")).toBool();
    const bool uzywany = DM->DS_A->field(QStringLiteral("uzywany")).toBool();
    DM->DS_A->close();
    // No login gives 1 whatever uzywany says. A login that exists and is used gives 2; one that
    // exists and is unused gives 10.
    return !jest ? 1 : uzywany ? 2 : 10;
}

namespace {

// A connection of its own to the same server as the given one, opened with
// the login and password and closed at once: the database first, the
// server's own database when the login may not use it.
bool ProbaPolaczenia(Connection *polaczenie, const QString &login, const QString &haslo)
{
    // With no connection the trial fails, so SprawdzHaslo records a wrong password.
    if (!polaczenie)
        return false;
    const QString serwer = SerwerPolaczenia(*polaczenie);
    auto proba = NowyObiektPolaczenia();
    // The server database is tried only after the connection's own database refused the login.
    const bool otwarte = OtworzObiekt(*proba, serwer, login, haslo, polaczenie->params().database) ||
                         OtworzObiekt(*proba, serwer, login, haslo, BazaSerwera);
    proba->setKeepConnection(false);
    // The trial object is closed whether or not either attempt opened it.
    proba->close();
    return otwarte;
}

} // namespace

int SprawdzHaslo(Connection *polaczenie, TStanOperatora &stan)
{
    const QString login = TekstPola(stan.Uzytkownik.login);
    const QString haslo = TekstPola(stan.Uzytkownik.password);
    // A password that does not open the login is an expected answer here.
    PokazujBledySQL = false;
    // An empty password is never tried. It records hasloBlad 1 without connecting.
    const bool ok = !haslo.isEmpty() && ProbaPolaczenia(polaczenie, login, haslo);
    // Restored right after the trial, so later statements report their SQL errors again.
    PokazujBledySQL = true;
    stan.LoginSerwera.hasloOk = ok ? 1 : 0;
    // Both words are always set, one the opposite of the other.
    stan.LoginSerwera.hasloBlad = ok ? 0 : 1;
    return ok ? 1 : 0;
}

int LiczOdwolania(Connection *polaczenie, const QString &login)
{
    // Register changes keep the login of whoever opened them, in whatever
    // letter case the server reported it.
    if (!DM->Otworz(polaczenie,
                    QStringLiteral("select count(*) + 1 as liczba from m_zmiana\r"
                                   " where lower(kto) = lower(:login)"),
                    {{QStringLiteral("login"), login.trimmed()}})) {
        PokazKomunikat(QStringLiteral("Błąd sprawdzenia powiązań użytkownika."));
        return 0;
    }
    const int liczba = DM->DS_A->field(0).toInt();
    DM->DS_A->close();
    return liczba;
}

// ---- Changes -----------------------------------------------------------------

int UtworzLoginSerwera(Connection *polaczenie, const QString &login, const QString &haslo)
{
    // Refreshes WersjaSerwera. Its result is not checked.
    CzytajNumerWersji(polaczenie);
    // The password itself is never bound; only WeryfikatorScram's output goes to the server.
    if (!Zmiana(polaczenie, QStringLiteral("select kxu_utworz_login(:login, :weryfikator)"),
                {{QStringLiteral("login"), login}, {QStringLiteral("weryfikator"), WeryfikatorScram(haslo)}})) {
        PokazKomunikat(QStringLiteral("Błąd utworzenia loginu serwera: ") + login);
        return 0;
    }
    return 1;
}

int UsunLoginSerwera(Connection *polaczenie, const QString &login)
{
    if (!Zmiana(polaczenie, QStringLiteral("select kxu_usun_login(:login)"), {{QStringLiteral("login"), login}})) {
        PokazKomunikat(QStringLiteral("Błąd usunięcia loginu serwera: ") + login);
        return 0;
    }
    return 1;
}

int ZmienHaslo(Connection *polaczenie, const QString &login, const QString &stare, const QString &nowe)
{
    const QString blad = QStringLiteral("Błąd zmiany hasła dla loginu: ") + login;
    // Only a clear 1 skips the proof. A failed check (0) is handled as not an administrator.
    if (CzyJestemAdminem(polaczenie) != 1) {
        TStanOperatora proba;
        UstawPole(proba.Uzytkownik.login, login);
        UstawPole(proba.Uzytkownik.password, nowe);
        // When the new password already opens the login, the answer is 1 and nothing is changed.
        if (SprawdzHaslo(polaczenie, proba) == 1)
            return 1;
        // Without administrator rights the old password must be proved.
        UstawPole(proba.Uzytkownik.password, stare);
        // The old password must open the login; if it does not, nothing is changed and the error
        // is shown.
        if (SprawdzHaslo(polaczenie, proba) != 1) {
            PokazKomunikat(blad);
            return 0;
        }
    }
    if (!Zmiana(polaczenie, QStringLiteral("select kxu_zmien_haslo(:login, :weryfikator)"),
                {{QStringLiteral("login"), login}, {QStringLiteral("weryfikator"), WeryfikatorScram(nowe)}})) {
        PokazKomunikat(blad);
        return 0;
    }
    return 1;
}

int UstawRoleSysadmin(Connection *polaczenie, const QString &login, bool dodaj)
{
    // Compared trimmed and in lower case, so " SA " is also left alone with result 1.
    if (login.trimmed().toLower() == QLatin1String("sa"))
        return 1;
    if (!Zmiana(polaczenie, QStringLiteral("select kxu_ustaw_administratora(:login, :dodaj)"),
                {{QStringLiteral("login"), login}, {QStringLiteral("dodaj"), dodaj}})) {
        PokazKomunikat(dodaj ? QStringLiteral("Bład przyporządkowania roli serwera sysadmin do loginu: ") + login
                             : QStringLiteral("Bład usunięcia roli serwera sysadmin dla loginu: ") + login);
        return 0;
    }
    return 1;
}

namespace {

bool Dostep(Connection *polaczenie, const QString &login, bool dodaj)
{
    // Adds the login to the group from db_access_role() when dodaj is true, and takes it out when
    // false.
    return Zmiana(polaczenie, QStringLiteral("select kxu_czlonkostwo(db_access_role(), :login, :dodaj)"),
                  {{QStringLiteral("login"), login}, {QStringLiteral("dodaj"), dodaj}});
}

bool NazwaLoginu(const QString &login, const QString &nazwa)
{
    // An empty or blank name passes. Otherwise it must equal the login, ignoring case and
    // surrounding spaces. For example, login "jkowal" with name "JKowal " passes, but "kowal"
    // fails before any SQL runs.
    return nazwa.trimmed().isEmpty() || nazwa.trimmed().compare(login.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

int UtworzUzytkownikaBD(Connection *polaczenie, const QString &login, const QString &nazwa)
{
    if (!NazwaLoginu(login, nazwa) || !Dostep(polaczenie, login, true)) {
        PokazKomunikat(QStringLiteral("Błąd utworzenia użytkownika bazy danych: ") + nazwa);
        return 0;
    }
    return 1;
}

int PolaczLoginIUzytkownika(Connection *polaczenie, const QString &login, const QString &nazwa)
{
    if (!NazwaLoginu(login, nazwa) || !Dostep(polaczenie, login, true)) {
        PokazKomunikat(QStringLiteral("Błąd połączenia loginu i użytkownika bazy danych: ") + login +
                       QStringLiteral("   ") + nazwa);
        return 0;
    }
    return 1;
}

int ZmienNazweUzytkownikaBD(Connection *, const QString &, const QString &) { return -10; }

int UsunSchemat(Connection *, const QString &) { return 1; }

int UsunUzytkownikaBD(Connection *polaczenie, const QString &nazwa)
{
    // Its result is not used; it always answers 1.
    UsunSchemat(polaczenie, nazwa);
    if (!Dostep(polaczenie, nazwa, false)) {
        PokazKomunikat(QStringLiteral("Błąd usunięcia użytkownika bazy danych: ") + QLatin1Char('"') + nazwa +
                       QLatin1Char('"'));
        return 0;
    }
    return 1;
}

int ZmienRoleBD(Connection *polaczenie, int64_t, const QString &uzytkownik, int64_t nowa, int64_t stara)
{
    // "dbo" is compared trimmed and in lower case and is left unchanged with result 1.
    if (uzytkownik.trimmed().toLower() == QLatin1String("dbo"))
        return 1;
    for (const TRola &r : TabelaRolBD) {
        const QString nazwa = QString::fromLatin1(r.nazwa);
        // Only roles whose bit differs are touched. For example, with mask 4, nowa 5 and stara 1
        // grants the role, while equal bits skip it.
        if ((nowa & r.maska) == (stara & r.maska) || nazwa == QLatin1String("public"))
            continue;
        // Roles that do not exist here, and ownership, are not granted.
        const QString rola = RolaSerwera(nazwa);
        // An empty name from RolaSerwera means the role has no server counterpart, so it is
        // skipped.
        if (rola.isEmpty())
            continue;
        if (!Zmiana(polaczenie, QStringLiteral("select kxu_czlonkostwo(:rola, :login, :dodaj)"),
                    {{QStringLiteral("rola"), rola},
                     {QStringLiteral("login"), uzytkownik},
                     {QStringLiteral("dodaj"), (nowa & r.maska) != 0}})) {
            // Stops at the first failure. Roles changed earlier in the loop are not undone by this
            // routine.
            PokazKomunikat(QStringLiteral("Błąd zmiany ról bazodanowych: ") + nazwa + QLatin1Char(' ') + uzytkownik);
            return 0;
        }
    }
    return 1;
}

int ZmienPole(Connection *polaczenie, const QString &tabela, const QString &kolumna, const QString &nowa,
              const QString &stara)
{
    // Table and column are pasted in as text; only the two values are bound.
    const QString sql = QStringLiteral("update ") + tabela + QStringLiteral(" set ") + kolumna +
                        QStringLiteral(" = :nowa where ") + kolumna + QStringLiteral(" = :stara");
    // Operator columns hold ids: decimal texts go in as numbers.
    bool liczby = false;
    const qlonglong n = nowa.toLongLong(&liczby);
    bool liczbaStara = false;
    const qlonglong s = stara.toLongLong(&liczbaStara);
    // Numbers are bound only when both texts parse. For example, "42" and "17" go in as integers,
    // while "42" and "abc" both go in as text.
    const bool ok = liczby && liczbaStara
                        ? DM->Wykonaj(polaczenie, sql, {{QStringLiteral("nowa"), n}, {QStringLiteral("stara"), s}})
                        : DM->Wykonaj(polaczenie, sql,
                                      {{QStringLiteral("nowa"), nowa}, {QStringLiteral("stara"), stara}});
    if (!ok) {
        PokazKomunikat(QStringLiteral("Błąd zmiany pola: \"") + kolumna + QStringLiteral("\" w tabeli : \"") +
                       tabela + QLatin1Char('"'));
        return 0;
    }
    return 1;
}

int ScalOperatorow(Connection *polaczenie, int64_t uidUsuwany, int64_t uidPozostaje)
{
    // No connection answers 0 before any transaction starts.
    if (!polaczenie)
        return 0;
    try {
        // commit is reached only after every step worked. Each earlier return leaves the
        // transaction uncommitted, in the hands of the guard as it leaves scope.
        platform::db::TransactionGuard transakcja(polaczenie);
        // The register's own logins of who made its rows go with the
        // operator, in the same transaction.
        if (!DM->Wykonaj(polaczenie, QStringLiteral("select kxu_scal_loginy(:usuwany, :pozostaje)"),
                         {{QStringLiteral("usuwany"), qlonglong(uidUsuwany)},
                          {QStringLiteral("pozostaje"), qlonglong(uidPozostaje)}}))
            return 0;
        // Follows the order of PolaOperatora.
        for (const TPoleOperatora &p : PolaOperatora) {
            // The tables belong to other programs sharing the database; a
            // database without them has nothing of theirs to move.
            if (!DM->Otworz(polaczenie, QStringLiteral("select to_regclass(:tabela) is not null as jest"),
                            {{QStringLiteral("tabela"), QString::fromLatin1(p.tabela)}}))
                return 0;
            const bool jest = DM->DS_A->field(0).toBool();
            DM->DS_A->close();
            // The ids are passed as decimal text, so ZmienPole binds them as integers. A table
            // that is absent is skipped without error.
            if (jest && !ZmienPole(polaczenie, QString::fromLatin1(p.tabela), QString::fromLatin1(p.kolumna),
                                   QString::number(uidPozostaje), QString::number(uidUsuwany)))
                return 0;
        }
        transakcja.commit();
        return 1;
    } catch (const std::exception &e) {
        ZglosKomunikat(QString::fromUtf8(e.what()));
        return 0;
    }
}

int UsunOperatora(Connection *polaczenie, const TStanOperatora &stan)
{
    // Only the parts read earlier (status scCzytany) are deleted. A failure to drop the database
    // user stops before the row is deleted.
    if (stan.UzytkownikBD.status == scCzytany &&
        UsunUzytkownikaBD(polaczenie, TekstPola(stan.UzytkownikBD.nazwa)) != 1)
        return 0;
    if (stan.Uzytkownik.statusWiersza == scCzytany)
        return UsunWierszUzytkownika(polaczenie, TekstPola(stan.Uzytkownik.login));
    return 1;
}

void PodzielNazwe(const QString &nazwa, QString &pierwsze, QString &reszta)
{
    std::string a, b;
    // PodzielTekstNazwy works on std::string, so the name goes through Cp1250 and each half comes
    // back from it.
    PodzielTekstNazwy(platform::text::toCp1250Std(nazwa), a, b);
    pierwsze = platform::text::fromCp1250(QByteArray::fromStdString(a));
    reszta = platform::text::fromCp1250(QByteArray::fromStdString(b));
}

// ---- Database users ------------------------------------------------------------

namespace {

int ListaUzytkownikow(Connection *polaczenie, TListaUzytkownikowBD &lista, bool tylkoNiepolaczeni)
{
    lista.clear();
    // A default entry (uid -1) goes first. It stays as the leading empty choice of the unconnected
    // list.
    lista.emplace_back();
    // %1 is the users table's name. The unconnected form leaves out every uid that a users-table
    // row refers to and fills uzytlogin with null.
    const QString sql =
        tylkoNiepolaczeni
            ? QStringLiteral("select u.uid, u.name, u.sid, u.login as servlogin, null::text as uzytlogin\r"
                             "from kxu_uzytkownicy_bd() u\r"
                             "where u.uid not in (select uid from %1 where uid is not null)\r"
                             "order by u.name, u.login")
            : QStringLiteral("select u.uid, u.name, u.sid, u.login as servlogin, uz.login as uzytlogin\r"
                             "from kxu_uzytkownicy_bd() u\r"
                             "left join %1 uz on uz.uid = u.uid\r"
                             "order by u.name, u.login");
    if (!DM->Otworz(polaczenie, sql.arg(NazwaTabeliUzytkownikow))) {
        PokazKomunikat(tylkoNiepolaczeni ? QStringLiteral("Błąd pobrania niepołączonych użytkownikow bazy danych")
                                         : QStringLiteral("Błąd pobrania użytkownikow bazy danych"));
        return 0;
    }
    platform::db::Query &q = *DM->DS_A;
    for (q.first(); !q.eof(); q.next()) {
        TDBUserParam p;
        p.uid = q.field(QStringLiteral("uid")).toLongLong();
        p.name = q.field(QStringLiteral("name")).toString();
        PodzielNazwe(p.name, p.imie, p.nazwisko);
        p.sid = q.field(QStringLiteral("sid")).toString();
        p.servlogin = q.field(QStringLiteral("servlogin")).toString();
        p.uzytlogin = q.field(QStringLiteral("uzytlogin")).toString();
        lista.push_back(std::move(p));
    }
    q.close();
    // The full list drops the empty entry once it has real rows. For example, 3 users give size 4
    // and then 3; with none, the empty entry stays alone.
    if (!tylkoNiepolaczeni && lista.size() > 1)
        lista.erase(lista.begin());
    return 1;
}

} // namespace

int ListaUzytkownikowBD(Connection *polaczenie, TListaUzytkownikowBD &lista)
{
    return ListaUzytkownikow(polaczenie, lista, false);
}

int ListaNiepolaczonychUzytkownikowBD(Connection *polaczenie, TListaUzytkownikowBD &lista)
{
    return ListaUzytkownikow(polaczenie, lista, true);
}

QString PolaczZNazwa(const QString &pierwsze, const QString &drugie)
{
    // For example, "Jan" and "Kowalski" give "Jan Kowalski", while "" and "Kowalski" give
    // "Kowalski".
    return !pierwsze.isEmpty() && !drugie.isEmpty() ? pierwsze + QLatin1Char(' ') + drugie : pierwsze + drugie;
}
