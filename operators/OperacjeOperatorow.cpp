#include "operators/OperacjeOperatorow.h"

#include "operators/Biblioteka.h"
#include "operators/DM.h"
#include "operators/Komunikaty.h"
#include "operators/Loginy.h"
#include "operators/RoleBD.h"
#include "operators/Uzytkownicy.h"
#include "operators/v_templog.h"
#include "platform/db/Connection.h"
#include "platform/db/TransactionGuard.h"

#include <exception>

namespace {

using platform::db::Connection;

const QString kPrzerwanoI = QStringLiteral("Operacja przerwana przez operatora (I).");
const QString kPrzerwanoII = QStringLiteral("Operacja przerwana przez operatora (II).");
const QString kPrzerwanoIII = QStringLiteral("Operacja przerwana przez operatora (III).");
const QString kBladZmiany = QStringLiteral("Błąd procedury zmiany użytkownika.");

// The row handed to a save, from the caller's record.
TWierszUzytkownika WierszZRekordu(const TUserRec &r, const QString &login)
{
    TWierszUzytkownika w;
    UstawPole(w.login, login);
    UstawPole(w.password, TekstPola(r.Password));
    UstawPole(w.imie, TekstPola(r.Imie));
    UstawPole(w.nazwisko, TekstPola(r.Nazwisko));
    w.isadmin = r.IsAdmin ? 1 : 0;
    w.isactive = r.IsActive ? 1 : 0;
    w.zrodlo = 1;
    return w;
}

// Stands in for the administration window: the administrator confirms.
bool Potwierdzone(const QString &tytul, const QString &tekst)
{
    return PytanieTakNie(tekst, NazwaProduktu + tytul);
}

QString Opis(const QString &login, const TCzescUzytkownika &u)
{
    QString tekst = QStringLiteral("Operator: [") + login + QLatin1Char(']');
    const QString nazwa = (TekstPola(u.imie) + QLatin1Char(' ') + TekstPola(u.nazwisko)).trimmed();
    if (!nazwa.isEmpty())
        tekst += QLatin1Char(' ') + nazwa;
    return tekst;
}

// Runs the work in one transaction: true when it succeeded and was committed.
template <class F> bool WTransakcji(Connection *polaczenie, F &&praca)
{
    try {
        platform::db::TransactionGuard transakcja(polaczenie);
        if (!praca())
            return false;
        transakcja.commit();
        return true;
    } catch (const std::exception &e) {
        ZglosKomunikat(QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace

int ZapiszOperatora(Connection *polaczenie, const TWierszUzytkownika &wiersz, bool ustawRole, int64_t maskaRolBD)
{
    const QString login = TekstPola(wiersz.login).trimmed().toLower();
    const QString haslo = TekstPola(wiersz.password);
    if (login.isEmpty())
        return 0;
    TStanOperatora stan;
    if (CzytajUzytkownika(polaczenie, login, stan.Uzytkownik) < 0 || !CzytajLoginSerwera(polaczenie, login, stan))
        return 0;
    const bool jestLogin = stan.LoginSerwera.status == scCzytany;
    if (!jestLogin && haslo.isEmpty()) {
        PokazKomunikat(QStringLiteral("Błąd utworzenia loginu serwera: ") + login +
                       QStringLiteral("\rNie podano hasła."));
        return 0;
    }
    // The trial connection sees only what is committed: before the transaction.
    bool zmienHaslo = false;
    if (jestLogin && !haslo.isEmpty()) {
        TStanOperatora proba;
        UstawPole(proba.Uzytkownik.login, login);
        UstawPole(proba.Uzytkownik.password, haslo);
        zmienHaslo = SprawdzHaslo(polaczenie, proba) != 1;
    }

    return WTransakcji(polaczenie, [&] {
               if (!jestLogin && !UtworzLoginSerwera(polaczenie, login, haslo))
                   return false;
               if (zmienHaslo && !ZmienHaslo(polaczenie, login, QString(), haslo))
                   return false;
               if (!CzytajLoginSerwera(polaczenie, login, stan) || stan.LoginSerwera.status != scCzytany)
                   return false;
               if (stan.LoginSerwera.dbUid < 0) {
                   if (!UtworzUzytkownikaBD(polaczenie, login, login) ||
                       !CzytajLoginSerwera(polaczenie, login, stan))
                       return false;
               }
               const int64_t uid = stan.LoginSerwera.dbUid;
               if (uid < 0)
                   return false;
               int64_t maska = 0;
               if (!MaskaRolBD(polaczenie, uid, maska))
                   return false;
               if (ustawRole) {
                   if (!ZmienRoleBD(polaczenie, uid, login, maskaRolBD, maska) || !MaskaRolBD(polaczenie, uid, maska))
                       return false;
               }
               if ((stan.LoginSerwera.serverAdmin == 1) != (wiersz.isadmin != 0) &&
                   !UstawRoleSysadmin(polaczenie, login, wiersz.isadmin != 0))
                   return false;

               TWierszUzytkownika w = wiersz;
               w.kod = 0;
               UstawPole(w.login, login);
               w.uid = uid;
               w.uprawnienia_db = maska;
               if (haslo.isEmpty())
                   std::memcpy(w.password, stan.Uzytkownik.password, sizeof w.password);
               if (stan.Uzytkownik.statusWiersza != scCzytany)
                   return DodajUzytkownika(polaczenie, w) == 1;
               bool bezZmian = false;
               return AktualizujUzytkownika(polaczenie, w, stan, &bezZmian) == 1 || bezZmian;
           })
               ? 1
               : 0;
}

int UtworzLubAktualizujOperatora(Connection *polaczenie, const QString &stary, const TUserRec *rekord)
{
    OstatniBlad.clear();
    const QString nowy = rekord ? TekstPola(rekord->Login).trimmed() : QString();
    if (nowy.isEmpty()) {
        UstawOstatniBlad(QStringLiteral("Do funkcji CreateOrUpdateUser przekazano pusty parametr pUser.\r"
                                        "Sytuacja nie jest przewidziana w programie."));
        return 1;
    }
    const QString P = stary.trimmed();
    TStanOperatora A;
    int przypadek = 1;
    if (!P.isEmpty()) {
        const int r = CzytajUzytkownika(polaczenie, P, A.Uzytkownik);
        if (r < 0) {
            UstawOstatniBlad(QStringLiteral("Błąd pobrania danych użytkownika."));
            return 1;
        }
        if (r == 1) {
            TStanOperatora B;
            const int rb = P.compare(nowy, Qt::CaseInsensitive) == 0 ? 1
                                                                      : CzytajUzytkownika(polaczenie, nowy, B.Uzytkownik);
            if (rb < 0) {
                UstawOstatniBlad(QStringLiteral("Błąd pobrania danych użytkownika."));
                return 1;
            }
            przypadek = P.compare(nowy, Qt::CaseInsensitive) == 0 ? 2 : rb == 0 ? 3 : 10;
        }
    }

    TWierszUzytkownika w = WierszZRekordu(*rekord, nowy);
    // An update without a password keeps the stored one.
    if (TekstPola(w.password).isEmpty() && przypadek != 1)
        std::memcpy(w.password, A.Uzytkownik.password, sizeof w.password);

    if (przypadek == 10) {
        if (!Potwierdzone(QStringLiteral(" - Łaczenie operatorów"),
                          QStringLiteral("Użytkownik, który pozostanie po scaleniu : [") + nowy +
                              QStringLiteral("]\rUżytkownik, który zostanie usunięty z bazy : [") + P +
                              QStringLiteral("]"))) {
            UstawOstatniBlad(kPrzerwanoII);
            return 1;
        }
        QString blad;
        const bool ok = WTransakcji(polaczenie, [&] {
            if (!ZapiszOperatora(polaczenie, w, false, 0)) {
                blad = kBladZmiany;
                return false;
            }
            TStanOperatora pozostaje;
            CzytajUzytkownika(polaczenie, nowy, pozostaje.Uzytkownik);
            if (!ScalOperatorow(polaczenie, A.Uzytkownik.uid, pozostaje.Uzytkownik.uid)) {
                blad = QStringLiteral("Błąd zmiany przyporządkowań użytkownika. Operacja przerwana");
                return false;
            }
            CzytajUzytkownikaBD(polaczenie, A.Uzytkownik.uid, A);
            if (UsunOperatora(polaczenie, A) == 1 && SprawdzLogin(polaczenie, P) == 10)
                return UsunLoginSerwera(polaczenie, P) == 1;
            return true;
        });
        if (!ok)
            UstawOstatniBlad(blad.isEmpty() ? kBladZmiany : blad);
        return ok ? 0 : 1;
    }

    if (przypadek == 1 &&
        !Potwierdzone(QStringLiteral(" - Tworzenie / aktualizacja danych operatora"),
                      QStringLiteral("Zapisać operatora [") + nowy + QStringLiteral("] ?"))) {
        UstawOstatniBlad(kPrzerwanoI);
        return 1;
    }
    const bool ok = WTransakcji(polaczenie, [&] {
        if (przypadek == 3) {
            // The login is renamed, so the operator keeps its id, database
            // user and roles; its row follows under the new login.
            if (SprawdzLogin(polaczenie, P) != 1 && SprawdzLogin(polaczenie, nowy) == 1 &&
                !DM->Wykonaj(polaczenie, QStringLiteral("select kxu_zmien_nazwe_loginu(:stary, :nowy)"),
                             {{QStringLiteral("stary"), P}, {QStringLiteral("nowy"), nowy}}))
                return false;
            if (!UsunWierszUzytkownika(polaczenie, P))
                return false;
        }
        return ZapiszOperatora(polaczenie, w, false, 0) == 1;
    });
    if (!ok) {
        UstawOstatniBlad(kBladZmiany);
        return 1;
    }
    return 0;
}

int UsunLubDezaktywujOperatora(Connection *polaczenie, const QString &login)
{
    OstatniBlad.clear();
    TStanOperatora stan;
    TWierszUzytkownika wiersz;
    CzytajUzytkownika(polaczenie, login, stan.Uzytkownik, &wiersz);
    CzytajLoginSerwera(polaczenie, login, stan);
    const int64_t uid = stan.Uzytkownik.statusWiersza == scCzytany && stan.Uzytkownik.uid > 0
                            ? stan.Uzytkownik.uid
                            : stan.LoginSerwera.dbUid;
    CzytajUzytkownikaBD(polaczenie, uid, stan);

    const int odwolania = LiczOdwolania(polaczenie, login);
    if (odwolania == 0) {
        UstawOstatniBlad(QStringLiteral("Błąd w procedurze uniemożliwia usunięcie użytkownika"));
        return 1;
    }
    const bool dezaktywuj = odwolania >= 2;
    if (dezaktywuj)
        PokazKomunikat(QStringLiteral("W tabelach bazy danych znajdują sie odwołania do usuwanego użytkownika!\r"
                                      "Użytkownik zostanie jedynie zaznaczony jako nieaktywny."));
    if (stan.Uzytkownik.statusWiersza != scCzytany && stan.UzytkownikBD.status != scCzytany) {
        ZapiszSlad(QStringLiteral("KXUDeleteUser:pszLogin:Nie ma nic do usuniecia.\r\n"));
        return 0;
    }
    if (!Potwierdzone(QStringLiteral(" - Usunięcie/deaktywacja operatora"),
                      Opis(login, stan.Uzytkownik) +
                          (dezaktywuj ? QStringLiteral("\rOznaczyć operatora jako nieaktywnego ?")
                                      : QStringLiteral("\rUsunąć operatora ?")))) {
        UstawOstatniBlad(kPrzerwanoIII);
        return 1;
    }
    if (dezaktywuj) {
        if (stan.Uzytkownik.statusWiersza == scCzytany) {
            wiersz.isactive = 0;
            wiersz.zrodlo = 0;
            if (!WTransakcji(polaczenie, [&] { return AktualizujUzytkownika(polaczenie, wiersz, stan) == 1; })) {
                UstawOstatniBlad(QStringLiteral("Błąd procedury aktualizacji użytkownika."));
                return 1;
            }
        }
        return 0;
    }
    const bool ok = WTransakcji(polaczenie, [&] {
        if (UsunOperatora(polaczenie, stan) != 1)
            return false;
        return SprawdzLogin(polaczenie, login) != 10 || UsunLoginSerwera(polaczenie, login) == 1;
    });
    if (!ok) {
        UstawOstatniBlad(QStringLiteral("Nastąpił błąd w trakcie usuwania użytkownika.\r"
                                        "Operacja nie została zakończona poprawnie"));
        return 1;
    }
    return 0;
}
