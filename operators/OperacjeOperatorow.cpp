/*
 * Saves an operator: the server login, its database user and roles, and the row in the users
 * table, all in one transaction. The public ZapiszOperatora reads the current state, records in a
 * TDecyzjeZapisu which steps are needed (rename a role, create a login, change a password, add or
 * update the row), checks the password with a trial connection before any change, then runs Zapisz
 * inside a TransactionGuard and commits only when every step succeeded. The second overload builds
 * the state from the database for a bare row. LosoweHaslo supplies a password when a new login has
 * none, and it is shown once unless the caller takes it or the transaction is nested.
 */
#include "operators/OperacjeOperatorow.h"

#include "operators/DM.h"
#include "operators/Komunikaty.h"
#include "operators/Loginy.h"
#include "operators/RoleBD.h"
#include "operators/StanBiblioteki.h"
#include "operators/Uzytkownicy.h"
#include "platform/db/Connection.h"
#include "platform/db/TransactionGuard.h"

#include <QRandomGenerator>

#include <exception>

using platform::db::Connection;

namespace {

// The parts of the save that run inside its transaction; false when one
// failed (reported by the routine).
bool Zapisz(Connection *polaczenie, const QString &login, const QString &haslo, const QString &rolaWybranego,
            const TCzescUzytkownika &zapisany, const TWierszUzytkownika &wiersz, const TOpcjeZapisu &opcje,
            TDecyzjeZapisu &d)
{
    // The rename comes first so that every later step finds the role under the new login name.
    if (d.zmienNazweLoginu &&
        !DM->Wykonaj(polaczenie, QStringLiteral("select kxu_zmien_nazwe_loginu(:stary, :nowy)"),
                     {{QStringLiteral("stary"), rolaWybranego}, {QStringLiteral("nowy"), login}})) {
        PokazKomunikat(QStringLiteral("Błąd połączenia loginu i użytkownika bazy danych: ") + login +
                       QStringLiteral("   ") + rolaWybranego);
        return false;
    }
    if (d.utworzLogin && !UtworzLoginSerwera(polaczenie, login, haslo))
        return false;
    if (d.zmienHaslo && !ZmienHaslo(polaczenie, login, QString(), haslo))
        return false;
    TStanOperatora po;
    // Re-read inside the transaction, so dbUid reflects the rename or creation just made.
    if (!CzytajLoginSerweraPoOperacji(polaczenie, login, po) || po.LoginPoOperacji.status != scCzytany)
        return false;
    // A negative dbUid means the login has no database user; one is created under the same name
    // and the state read again, and the decision is recorded for the caller.
    if (po.LoginPoOperacji.dbUid < 0) {
        d.utworzUzytkownikaBD = true;
        if (!UtworzUzytkownikaBD(polaczenie, login, login) || !CzytajLoginSerweraPoOperacji(polaczenie, login, po))
            return false;
    }
    const int64_t uid = po.LoginPoOperacji.dbUid;
    if (uid < 0)
        return false;
    int64_t maska = 0;
    // The mask is read even when no role change is asked for, and read again after a change, so
    // the row stores the roles actually in force.
    if (!MaskaRolBD(polaczenie, uid, maska))
        return false;
    if (opcje.ustawRoleBD &&
        (!ZmienRoleBD(polaczenie, uid, login, opcje.maskaRolBD, maska) || !MaskaRolBD(polaczenie, uid, maska)))
        return false;
    // The sysadmin role is touched only when the server's state differs from what the row asks
    // for.
    if ((po.LoginPoOperacji.serverAdmin == 1) != (wiersz.isadmin != 0) &&
        !UstawRoleSysadmin(polaczenie, login, wiersz.isadmin != 0))
        return false;

    TWierszUzytkownika w = wiersz;
    w.kod = 0;
    UstawPole(w.login, login);
    // An empty password keeps the stored one in the row, since the login's own password was then
    // left as it was.
    UstawPole(w.password, haslo.isEmpty() ? TekstPola(zapisany.password) : haslo);
    w.uid = uid;
    w.uprawnienia_db = maska;
    // Application rights come from the options when asked for, else from the stored row when it
    // was read, else from the incoming row.
    w.uprawnienia_apl = opcje.ustawRoleApl                        ? opcje.maskaRolApl
                        : zapisany.statusWiersza == scCzytany ? zapisany.uprawnienia_apl
                                                              : wiersz.uprawnienia_apl;
    if (d.dodajWiersz)
        return DodajUzytkownika(polaczenie, w) == 1;
    TStanOperatora stan;
    stan.Uzytkownik = zapisany;
    bool bezZmian = false;
    // An update that changed nothing still counts as success.
    return AktualizujUzytkownika(polaczenie, w, stan, &bezZmian) == 1 || bezZmian;
}

} // namespace

int ZapiszOperatora(Connection *polaczenie, const TStanOperatora &stan, const TWierszUzytkownika &wiersz,
                    const TOpcjeZapisu &opcje, TDecyzjeZapisu *decyzje, QString *noweHaslo)
{
    TDecyzjeZapisu d;
    // The outputs are reset first, so an early return leaves no decisions and no password from an
    // earlier call.
    if (decyzje)
        *decyzje = d;
    if (noweHaslo)
        noweHaslo->clear();
    // Trimmed and lower-cased to match the server's logins, e.g. " Jan " becomes "jan".
    const QString login = TekstPola(wiersz.login).trimmed().toLower();
    if (login.isEmpty()) {
        PokazKomunikat(QStringLiteral("Brak loginu operatora."));
        return 0;
    }
    // A seal error on the stored row blocks saving when the row's source is 0.
    if (wiersz.zrodlo == 0 && stan.Uzytkownik.statusPieczeci == scBladPieczeci) {
        PokazKomunikat(QStringLiteral("W tym oknie aktualizacja danych wskazanego użytkownika niemożliwa.\r"
                                      "(Błąd w tabeli '%1' uniemożliwia poprawną operację")
                           .arg(NazwaTabeliUzytkownikow));
        return 0;
    }
    TStanOperatora teraz;
    if (!CzytajLoginSerwera(polaczenie, login, teraz))
        return 0;
    const bool jestLogin = teraz.LoginSerwera.status == scCzytany;

    // The role of the chosen database user, when one was chosen.
    QString rolaWybranego;
    if (stan.WybranyUzytkownikBD.status == scWybrany && stan.WybranyUzytkownikBD.uid > 0) {
        TStanOperatora wybrany;
        if (!LoginSerweraUzytkownikaBD(polaczenie, stan.WybranyUzytkownikBD.uid, wybrany))
            return 0;
        if (wybrany.LoginUzytkownikaBD.status == scCzytany)
            rolaWybranego = TekstPola(wybrany.LoginUzytkownikaBD.login);
    }
    // A rename is needed only when the chosen user's role differs from the login, ignoring case,
    // e.g. role "kowalski" with login "jkowalski".
    d.zmienNazweLoginu = !rolaWybranego.isEmpty() && rolaWybranego.compare(login, Qt::CaseInsensitive) != 0;
    // Both roles already exist on the server, and a rename cannot merge them.
    if (d.zmienNazweLoginu && jestLogin) {
        PokazKomunikat(QStringLiteral("Użytkownik bazy danych [") + rolaWybranego + QStringLiteral("] i login [") +
                       login +
                       QStringLiteral("] są na tym serwerze odrębnymi rolami i nie mogą zostać połączone.\r"
                                      "Wskaż użytkownika bazy danych tego loginu albo nowego użytkownika."));
        return 0;
    }
    // A new login is created only when none exists and no existing role is being renamed into it.
    d.utworzLogin = !jestLogin && !d.zmienNazweLoginu;

    // The stored row: the panel's, else the one of the login, if any.
    TCzescUzytkownika zapisany = stan.Uzytkownik;
    // A negative result is a read error; otherwise a row not read means a new row must be added.
    if (zapisany.statusWiersza != scCzytany && CzytajUzytkownika(polaczenie, login, zapisany) < 0)
        return 0;
    d.dodajWiersz = zapisany.statusWiersza != scCzytany;

    QString haslo = TekstPola(wiersz.password);
    QString wylosowane;
    // Only a new login without a password gets a generated one.
    if (d.utworzLogin && haslo.isEmpty()) {
        wylosowane = LosoweHaslo();
        haslo = wylosowane;
    }
    // A trial connection sees only what is committed: before the transaction.
    if (!d.utworzLogin && !haslo.isEmpty()) {
        // The trial is skipped when the panel already verified this login and password; the trial
        // uses the old role name while a rename is pending, and a refused trial means the password
        // must be changed.
        const bool sprawdzone = !d.zmienNazweLoginu && stan.LoginSerwera.hasloOk == 1 &&
                                TekstPola(stan.Uzytkownik.login).compare(login, Qt::CaseInsensitive) == 0 &&
                                TekstPola(stan.Uzytkownik.password) == haslo;
        if (!sprawdzone) {
            TStanOperatora proba;
            UstawPole(proba.Uzytkownik.login, d.zmienNazweLoginu ? rolaWybranego : login);
            UstawPole(proba.Uzytkownik.password, haslo);
            d.zmienHaslo = SprawdzHaslo(polaczenie, proba) != 1;
        }
    }

    bool ok = false;
    bool zagniezdzona = false;
    try {
        platform::db::TransactionGuard transakcja(polaczenie);
        // Recorded so that a nested save leaves showing a generated password to its caller.
        zagniezdzona = transakcja.nested();
        ok = Zapisz(polaczenie, login, haslo, rolaWybranego, zapisany, wiersz, opcje, d);
        if (ok)
            transakcja.commit();
    } catch (const std::exception &e) {
        // The guard was not committed, so leaving its scope does not keep the partial changes.
        ZglosKomunikat(QString::fromUtf8(e.what()));
        ok = false;
    }
    // Reported even on failure, including utworzUzytkownikaBD set inside Zapisz.
    if (decyzje)
        *decyzje = d;
    if (ok && !wylosowane.isEmpty()) {
        if (noweHaslo)
            *noweHaslo = wylosowane;
        else if (!zagniezdzona)
            PokazNoweHaslo(login, wylosowane);
    }
    return ok ? 1 : 0;
}

int ZapiszOperatora(Connection *polaczenie, const TWierszUzytkownika &wiersz, bool ustawRole, int64_t maskaRolBD)
{
    // Only trimmed here; the main overload lower-cases the login itself.
    const QString login = TekstPola(wiersz.login).trimmed();
    TStanOperatora stan;
    if (CzytajUzytkownika(polaczenie, login, stan.Uzytkownik) < 0 || !CzytajLoginSerwera(polaczenie, login, stan))
        return 0;
    TOpcjeZapisu opcje;
    opcje.ustawRoleBD = ustawRole;
    opcje.maskaRolBD = maskaRolBD;
    return ZapiszOperatora(polaczenie, stan, wiersz, opcje);
}

QString LosoweHaslo()
{
    // Without the letters and digits that are easily mistaken for one another.
    static const QString znaki = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789");
    QRandomGenerator *los = QRandomGenerator::system();
    // Redrawn until the 14 characters hold at least one capital, one lower-case letter and one
    // digit, so every result has all three kinds.
    for (;;) {
        QString haslo;
        for (int k = 0; k < 14; ++k)
            haslo += znaki.at(int(los->bounded(quint32(znaki.size()))));
        bool duza = false, mala = false, cyfra = false;
        for (const QChar c : haslo) {
            duza = duza || c.isUpper();
            mala = mala || c.isLower();
            cyfra = cyfra || c.isDigit();
        }
        if (duza && mala && cyfra)
            return haslo;
    }
}

void PokazNoweHaslo(const QString &login, const QString &haslo)
{
    // The message says the password is shown this once only, for the operator to pass on.
    PokazKomunikat(QStringLiteral("Operator [") + login + QStringLiteral("] otrzymał hasło:\r\r") + haslo +
                   QStringLiteral("\r\rHasło jest pokazywane tylko ten jeden raz: przekaż je operatorowi."));
}
