/*
 * Logs an operator in through the external user manager (the KXUM* entry points) and picks a
 * database link for the main login and for the optional extra application types. It then checks
 * the operator's row, roles and server login on the chosen connection and writes the results as
 * name/value pairs into slots the caller provides. DaneOperatora drives the whole run.
 * WybierzLacze filters the manager's links by type, may show TFR_SelDB, and ORs a one-byte code
 * into the status word at a type-specific shift. TOdpowiedzMenedzera owns the arrays the manager
 * returns and frees them through KXUMFree, while the bridge functions at the end read or write a
 * single operator record in the manager.
 */
#include "operators/DaneOperatora.h"

#include "operators/FR_SelDB.h"
#include "operators/Komunikaty.h"
#include "operators/Loginy.h"
#include "operators/MenedzerUzytkownikow.h"
#include "operators/Polaczenia.h"
#include "operators/RoleBD.h"
#include "operators/StanBiblioteki.h"
#include "operators/StanOperatora.h"
#include "operators/Uzytkownicy.h"
#include "operators/v_templog.h"
#include "platform/text/Cp1250.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <cstring>

namespace {

// Prefix of the timestamped log lines written when no link can be chosen.
const QString kFunkcja = QStringLiteral("f. fnDaneOperatoraMarvikVarsaKln :");

// Converts the manager's CP1250 text, giving an empty string for a null pointer.
QString Tekst(const char *t) { return t ? platform::text::fromCp1250(t) : QString(); }

// The arrays and the message of the last user-manager call.
struct TOdpowiedzMenedzera {
    TAppRec *aplikacje = nullptr;
    int32_t liczbaAplikacji = 0;
    TLinkRec *lacza = nullptr;
    int32_t liczbaLaczy = 0;
    char *komunikat = nullptr;

    ~TOdpowiedzMenedzera() { Zwolnij(); }
    // An array is freed only when its count is positive, and only when KXUMFree is loaded.
    // Pointers and counts are reset either way, so a second call, for example from the destructor
    // after Komunikat, does nothing.
    void Zwolnij()
    {
        if (KXUMFree) {
            if (aplikacje && liczbaAplikacji > 0)
                KXUMFree(aplikacje);
            if (lacza && liczbaLaczy > 0)
                KXUMFree(lacza);
            if (komunikat)
                KXUMFree(komunikat);
        }
        aplikacje = nullptr;
        lacza = nullptr;
        komunikat = nullptr;
        liczbaAplikacji = 0;
        liczbaLaczy = 0;
    }
    // The manager's message, freed.
    QString Komunikat()
    {
        // The text is converted before the buffer is freed, and komunikat is nulled so that the
        // destructor does not free it again.
        const QString tekst = Tekst(komunikat);
        if (komunikat && KXUMFree)
            KXUMFree(komunikat);
        komunikat = nullptr;
        return tekst;
    }
};

void Slad(const QString &tekst) { ZapiszSlad(tekst + QStringLiteral("\r\n")); }

void Znacznik(const QString &znacznik) { Slad(QStringLiteral("|wybierzLinkDomyslnyLubOkno:") + znacznik); }

// TekstPola reads the fixed-size field within its size, and the result is then cut to najwyzej
// characters: 1023 for a link, 31 for a name, 255 for a path.
QString Kopia(const char *pole, size_t rozmiar, int najwyzej)
{
    return TekstPola(pole, rozmiar).left(najwyzej);
}

// The link, name and configuration path of a sibling application.
struct TLaczeAplikacji {
    QString lacze, nazwa, sciezka;
};

// The map-module or Kalnor login: flag, type, record, traces and status byte.
void LogowanieDodatkowe(int typ, const QString &login, const QString &haslo, uint32_t &status,
                        TLaczeAplikacji &wynik, const QString &mainLogin)
{
    // Selects between the KXU_APL_VARSA and KXU_APL_KALNOR variants of every trace and message
    // below.
    const bool mapa = typ == KXU_APL_VARSA;
    TUserRec rekord{};
    TOdpowiedzMenedzera odp;
    Slad(mapa ? QStringLiteral("->KXUMLogin VARSA:;") : QStringLiteral("->KXUMLogin ") + NazwaProduktu + QLatin1Char(';'));
    const QByteArray l = platform::text::toCp1250(login), h = platform::text::toCp1250(haslo);
    // A non-interactive login with the main operator's credentials, both converted to CP1250.
    const int32_t r = KXUMAPILogin(typ, l.constData(), h.constData(), &rekord, &odp.aplikacje, &odp.liczbaAplikacji,
                                   &odp.lacza, &odp.liczbaLaczy, &odp.komunikat);
    Slad(mapa ? QStringLiteral("<-KXUMLogin VARSA:;") : QStringLiteral("<-KXUMLogin ") + NazwaProduktu + QLatin1Char(';'));
    if (r != 0) {
        // On failure, code 5 is put into this type's status byte. 0x50000 is 5 shifted by 16, the
        // KXU_APL_VARSA byte used in WybierzLacze; 0x5000000 is 5 shifted by 24, the
        // KXU_APL_KALNOR byte.
        status |= mapa ? 0x50000u : 0x5000000u;
        DopiszLinieZCzasem((mapa ? QStringLiteral("Błąd logowania do Varsy: f. fnDaneOperatoraMarvikVarsaKln:")
                                 : QStringLiteral("Błąd logowania do Kalnora: f. fnDaneOperatoraMarvikVarsaKln:")) +
                           QString::number(r));
        const QString komunikat = odp.Komunikat();
        if (!komunikat.isEmpty())
            DopiszLinie(komunikat);
        return;
    }
    int indeks = -1;
    // With tryb 0 no dialog is ever shown. A single link is taken, the default of several is
    // taken, and several links with no default give code 6 in this type's status byte.
    WybierzLacze(typ, odp.aplikacje, odp.liczbaAplikacji, status, wynik.sciezka, wynik.nazwa, wynik.lacze, indeks, 0,
                 mainLogin, odp.liczbaLaczy, odp.lacza);
}

} // namespace

void TWyniki::Zapisz(const QString &nazwa, const QString &wartosc)
{
    // Slots are filled in call order. Once the caller's count is used up, or when there is no slot
    // array, further results are dropped.
    if (!sloty || indeks >= liczba)
        return;
    TParaParametru &slot = sloty[indeks++];
    // Names of at most 32 characters, values of at most the caller's length.
    const QByteArray n = platform::text::toCp1250(nazwa).left(DLUGOSC_NAZWY_SLOTU);
    const QByteArray w = platform::text::toCp1250(wartosc).left(dlugoscPola);
    // A null name or value buffer is skipped, but the slot is still consumed. Each buffer has to
    // hold its cut length plus the terminating zero.
    if (slot.Nazwa) {
        std::memcpy(slot.Nazwa, n.constData(), size_t(n.size()));
        slot.Nazwa[n.size()] = '\0';
    }
    if (slot.Wartosc) {
        std::memcpy(slot.Wartosc, w.constData(), size_t(w.size()));
        slot.Wartosc[w.size()] = '\0';
    }
}

QString NazwaTypuAplikacji(int typ)
{
    // An unknown type gives an empty name, which then appears empty in the messages.
    switch (typ) {
    case KXU_APL_VARSA:
        return QStringLiteral("VARSA");
    case KXU_APL_MARVIK:
        return QStringLiteral("Marvik");
    case KXU_APL_KALNOR:
        return QStringLiteral("Kalnor");
    case KXU_APL_VELTA:
        return QStringLiteral("Velta");
    case KXU_APL_SORVIN:
        return QStringLiteral("Sorvin");
    default:
        return QString();
    }
}

// Returns a code that is also ORed into status: 0 when a link is chosen, 1 when there is no link
// of this type, 2 when the dialog is cancelled, 3 when it is accepted without a valid selection, 6
// when there are several links, none is default and tryb is 0. Any nonzero tryb shows the dialog
// when there is no default, and tryb 2 shows it even when there is one.
int WybierzLacze(int typ, const TAppRec *aplikacje, int liczbaAplikacji, uint32_t &status, QString &sciezka,
                 QString &nazwa, QString &lacze, int &indeks, int tryb, const QString &login, int liczbaLaczy,
                 const TLinkRec *lacza)
{
    // The outputs are reset first, so callers see empty strings and -1 whenever nothing is chosen.
    indeks = -1;
    sciezka.clear();
    nazwa.clear();
    lacze.clear();
    int kod = 0;
    int wybrany = -1;
    {
        // The dialog's list acts as the working list even when the dialog is never shown: both the
        // single-row case and the final selection are read back from it.
        TFR_SelDB okno;
        int liczba = 0;
        int domyslny = -1;
        // Links are listed only when the manager returned any; otherwise liczba stays 0 and the
        // code becomes 1.
        if (liczbaLaczy > 0 && lacza) {
            Znacznik(QStringLiteral("1;"));
            okno.LB_DostepnePolacz->setText(QStringLiteral("Połączenia dostępne dla operatora [") + login +
                                            QStringLiteral("] do bazy Korvex ") + NazwaTypuAplikacji(typ));
            for (int k = 0; k < liczbaLaczy; ++k) {
                const TLinkRec &l = lacza[k];
                if (l.TypAplikacji != typ)
                    continue;
                ++liczba;
                auto *wiersz = new QTreeWidgetItem(okno.LV_ListaPolaczen);
                wiersz->setText(0, TekstPola(l.Nazwa));
                // The row stores the index into lacza rather than its position among the shown
                // rows, because links of other types are skipped.
                wiersz->setData(0, Qt::UserRole, k);
                if (l.Domyslne) {
                    wiersz->setText(1, QStringLiteral("Domyślne"));
                    // A default row becomes current; when several links are marked default, the
                    // last one wins.
                    okno.LV_ListaPolaczen->setCurrentItem(wiersz);
                    domyslny = k;
                }
                // Only KXU_APL_VELTA links fill the server and database columns, which are parsed
                // from the link text.
                if (typ == KXU_APL_VELTA) {
                    TRozbiorLacza czesci;
                    RozbierzLacze(TekstPola(l.Lacze), czesci);
                    wiersz->setText(2, czesci.Serwer);
                    wiersz->setText(3, czesci.Baza);
                }
            }
        }
        Znacznik(QStringLiteral("2;"));
        if (liczba == 0) {
            kod = 1;
        } else if (liczba == 1) {
            // Exactly one matching link is taken without a dialog, whether it is the default or
            // not.
            wybrany = okno.LV_ListaPolaczen->topLevelItem(0)->data(0, Qt::UserRole).toInt();
        } else if (domyslny >= 0 || tryb != 0) {
            // With no default, the first row is preselected so that OK has something to accept.
            if (!okno.LV_ListaPolaczen->currentItem())
                okno.LV_ListaPolaczen->setCurrentItem(okno.LV_ListaPolaczen->topLevelItem(0));
            okno.BT_OK->setFocus();
            okno.BT_OK->setDefault(true);
            int wynik = QDialog::Accepted;
            Znacznik(QStringLiteral("3;"));
            // When a default exists and tryb is not 2, the default is taken without showing the
            // dialog.
            if (domyslny < 0 || tryb == 2)
                wynik = okno.exec();
            QTreeWidgetItem *zaznaczony = okno.LV_ListaPolaczen->currentItem();
            const int pozycja = zaznaczony ? zaznaczony->data(0, Qt::UserRole).toInt() : -1;
            if (wynik == QDialog::Accepted) {
                // The range check makes sure the stored row data is a valid index into lacza
                // before it is used.
                if (pozycja >= 0 && pozycja < liczbaLaczy)
                    wybrany = pozycja;
                else
                    kod = 3;
            } else {
                kod = 2;
                DopiszLinieZCzasem(kFunkcja);
                DopiszLinie(QStringLiteral("Anulowano wybór bazy."));
            }
        } else {
            kod = 6;
            DopiszLinieZCzasem(kFunkcja);
            DopiszLinie(QStringLiteral("Brak połączenia domyślnego (") + NazwaTypuAplikacji(typ) +
                        QStringLiteral(") dla zalogowanego użytkownika."));
        }
    }
    Znacznik(QStringLiteral("4:") + QString::number(kod) + QLatin1Char(';'));
    // Why no link was chosen, for Komunikat and the events log.
    if (kod == 1 || kod == 3) {
        const QString powod =
            kod == 1 ? QStringLiteral("Operator [") + login + QStringLiteral("] nie ma połączenia typu ") +
                           QString::number(typ) + QStringLiteral(" (") + NazwaTypuAplikacji(typ) +
                           QStringLiteral(") z bazą danych; ma połączeń: ") + QString::number(liczbaLaczy) +
                           QLatin1Char('.')
                     : QStringLiteral("Nie wybrano połączenia z listy (") + NazwaTypuAplikacji(typ) +
                           QStringLiteral(").");
        DopiszLinieZCzasem(kFunkcja);
        DopiszLinie(powod);
        Slad(powod);
    }
    if (wybrany >= 0) {
        indeks = wybrany;
        // Copies the chosen link text and name, bounded by the fields' sizes and cut to 1023 and
        // 31 characters.
        lacze = Kopia(lacza[wybrany].Lacze, sizeof lacza[wybrany].Lacze, 1023);
        nazwa = Kopia(lacza[wybrany].Nazwa, sizeof lacza[wybrany].Nazwa, 31);
        Znacznik(QStringLiteral("6:") + lacze + QLatin1Char(';') + nazwa + QLatin1Char(';'));
    }
    // The configuration path comes from the first application record of this type, whether or not
    // a link was chosen.
    for (int k = 0; aplikacje && k < liczbaAplikacji; ++k) {
        if (aplikacje[k].TypAplikacji == typ) {
            sciezka = Kopia(aplikacje[k].SciezkaKonfiguracji, sizeof aplikacje[k].SciezkaKonfiguracji, 255);
            break;
        }
    }
    // Each type has its own status byte: shift 16 for KXU_APL_VARSA, 24 for KXU_APL_KALNOR,
    // kPrzesuniecieLaczaGlownego for the rest. For example, kod 2 for KXU_APL_KALNOR sets
    // 0x02000000.
    const int przesuniecie = typ == KXU_APL_VARSA    ? 16
                             : typ == KXU_APL_KALNOR ? 24
                                                     : kPrzesuniecieLaczaGlownego;
    status |= uint32_t(kod & 0xFF) << przesuniecie;
    Znacznik(QStringLiteral("5;"));
    return kod;
}

// Returns the status word. It is 0xFFFFFFFF when the manager or its login entry points are not
// loaded; otherwise it is 0 on full success, with bits set for each failure. The result slots are
// written in every case, left empty where a step did not run.
int32_t DaneOperatora(TWyniki &wyniki, int flagi, const char *loginWe, const char *hasloWe, const char *laczeWe)
{
    TUserRec glowny{};
    TStanOperatora stan;
    TLinkRec laczeGlowne{};
    QString tekstLacza, serwer, baza;
    TLaczeAplikacji mapa, kalnor;
    uint32_t status = 0xFFFFFFFFu;

    if (MenedzerZaladowany() && KXUMLogin && KXUMAPILogin) {
        status = 0;
        bool dalej = true;
        // Without flGlowny the main login and the checks are skipped, and the map login takes its
        // credentials from loginWe and hasloWe.
        if (flagi & flGlowny) {
            TOdpowiedzMenedzera odp;
            const bool interaktywny = flagi & flInteraktywny;
            const QString funkcja = interaktywny ? QStringLiteral("KXUMLogin") : QStringLiteral("KXUMAPILogin");
            Slad(QStringLiteral("->") + funkcja + QLatin1Char(' ') + NazwaProduktu + QLatin1Char(';'));
            // In interactive mode the manager asks for the credentials itself; otherwise loginWe
            // and hasloWe are passed, with a null pointer becoming an empty string.
            const int32_t r = interaktywny
                                  ? KXUMLogin(KXU_APL_VELTA, &glowny, &odp.aplikacje, &odp.liczbaAplikacji, &odp.lacza,
                                              &odp.liczbaLaczy, &odp.komunikat)
                                  : KXUMAPILogin(KXU_APL_VELTA, loginWe ? loginWe : "", hasloWe ? hasloWe : "", &glowny,
                                                 &odp.aplikacje, &odp.liczbaAplikacji, &odp.lacza, &odp.liczbaLaczy,
                                                 &odp.komunikat);
            Slad(QStringLiteral("<-") + funkcja + QLatin1Char(' ') + NazwaProduktu + QStringLiteral(";Wynik:") +
                 QString::number(r) + QLatin1Char(';'));
            if (r != 0) {
                // The low byte of the manager's code becomes the status, and a code whose low byte
                // is zero maps to 128, so a failure never leaves the status at 0. For example, -1
                // gives 0xFF.
                status = (uint32_t(r) & 0xFFu) ? (uint32_t(r) & 0xFFu) : 128u;
                DopiszLinieZCzasem(QStringLiteral("f. fnDaneOperatoraMarvikVarsaKln :  f. ") + funkcja + QStringLiteral(" :"));
                DopiszLinie(QStringLiteral("Logowanie do systemu ") + NazwaProduktu + QStringLiteral(" nieudane."));
                const QString komunikat = odp.Komunikat();
                // The manager's own message takes precedence; otherwise -1 and -2 get fixed texts
                // and any other code is printed.
                DopiszLinie(!komunikat.isEmpty() ? komunikat
                            : r == -1           ? QStringLiteral("Błedna nazwa użytkownika lub hasło.")
                            : r == -2           ? QStringLiteral("Anulowano logowanie.")
                                                : QStringLiteral("Kod błędu:") + QString::number(r));
                dalej = false;
            }

            // The link of the main login.
            if (dalej && interaktywny) {
                if (odp.liczbaLaczy <= 0) {
                    DopiszLinieZCzasem(kFunkcja);
                    DopiszLinie(QStringLiteral("Zalogowany operator [") + TekstPola(glowny.Login) + QStringLiteral("]\r\n") +
                                QStringLiteral("nie ma zdefiniowanego żadnego połączenia do bazy danych.\r\n") +
                                QStringLiteral("Uruchomienie programu ") + NazwaProduktu +
                                QStringLiteral(" nie jest możliwe."));
                    status |= stBrakLacza;
                    dalej = false;
                } else {
                    Slad(QStringLiteral("->wybierzLinkDomyslnyLubOkno:;"));
                    QString sciezka, nazwa;
                    int indeks = -1;
                    const int kod = WybierzLacze(KXU_APL_VELTA, odp.aplikacje, odp.liczbaAplikacji, status, sciezka,
                                                 nazwa, tekstLacza, indeks, 2, TekstPola(glowny.Login), odp.liczbaLaczy,
                                                 odp.lacza);
                    Slad(QStringLiteral("<-wybierzLinkDomyslnyLubOkno:;"));
                    // indeks is valid only when kod is 0, which is why the link record is copied
                    // in this branch alone.
                    if (kod != 0)
                        dalej = false;
                    else
                        laczeGlowne = odp.lacza[indeks];
                }
            } else if (dalej) {
                // Builds a link record from laczeWe, with a fixed name and the KXU_APL_MARVIK
                // type; the link text is cut to 1023 characters.
                laczeGlowne.Rozmiar = KXU_ROZMIAR_LINKREC;
                UstawPole(laczeGlowne.Nazwa, QStringLiteral("Nieznana"));
                tekstLacza = Tekst(laczeWe).left(1023);
                UstawPole(laczeGlowne.Lacze, tekstLacza);
                laczeGlowne.TypAplikacji = KXU_APL_MARVIK;
            }

            // Connection and the checks of the operator on it.
            if (dalej) {
                TRozbiorLacza czesci;
                RozbierzLacze(tekstLacza, czesci);
                serwer = czesci.Serwer;
                baza = czesci.Baza;
                char *blad = nullptr;
                platform::db::Connection *polaczenie =
                    OtworzPolaczenie(TekstPola(glowny.Login), TekstPola(glowny.Password), laczeGlowne, 0, &blad,
                                     tpLancuchLogowania);
                // Any error text from OtworzPolaczenie is added to the messages and freed, whether
                // or not the connection opened.
                if (blad) {
                    DopiszKomunikatPChar(blad);
                    ZwolnijTekst(blad);
                }
                if (!polaczenie) {
                    status |= stBrakPolaczenia;
                    dalej = false;
                } else {
                    TCzescUzytkownika &u = stan.Uzytkownik;
                    // Roles, server login and admin flag are read only when the user row is read
                    // (result 1). If the role read fails, the row's own permissions are kept.
                    if (CzytajUzytkownika(polaczenie, TekstPola(glowny.Login), u) == 1) {
                        int64_t maska = u.uprawnienia_db;
                        if (MaskaRolBD(polaczenie, u.uid, maska) == 1)
                            u.uprawnienia_db = maska;
                        CzytajLoginSerwera(polaczenie, TekstPola(u.login), stan);
                        if (stan.LoginSerwera.status == scCzytany) {
                            const int admin = CzyLoginJestAdminem(polaczenie, TekstPola(u.login));
                            // A result of 0 keeps the row's isadmin, 1 sets it, and any other
                            // nonzero value clears it.
                            if (admin != 0)
                                u.isadmin = admin == 1 ? 1 : 0;
                        } else {
                            status |= stBrakLoginu;
                        }
                    }
                    // The row and seal statuses are checked even when CzytajUzytkownika did not
                    // return 1.
                    if (u.statusWiersza != scCzytany)
                        status |= stBrakWiersza;
                    else if (u.statusPieczeci != scCzytany)
                        status |= stPieczec;
                    char *bladZamkniecia = nullptr;
                    // The connection serves only these checks and is closed before any results are
                    // written.
                    ZamknijPolaczenie(polaczenie, &bladZamkniecia);
                    ZwolnijTekst(bladZamkniecia);
                    // Any failed check so far stops the extra logins.
                    if (status != 0) {
                        dalej = false;
                    } else {
                        // Both permission masks are traced as eight hex digits; for example, 255
                        // becomes 000000ff.
                        Slad(QStringLiteral("UprawnieniaDB:%1;UprawnieniaApl:%2;")
                                 .arg(quint32(u.uprawnienia_db), 8, 16, QLatin1Char('0'))
                                 .arg(quint32(u.uprawnienia_apl), 8, 16, QLatin1Char('0')));
                    }
                }
            }
        }

        if (dalej && (flagi & flMapa)) {
            if (TekstPola(glowny.Login).isEmpty()) {
                UstawPole(glowny.Login, Tekst(loginWe).left(31));
                UstawPole(glowny.Password, Tekst(hasloWe).left(31));
            }
            LogowanieDodatkowe(KXU_APL_VARSA, TekstPola(glowny.Login), TekstPola(glowny.Password), status, mapa,
                               TekstPola(glowny.Login));
        }
        // The extra logins reuse the main credentials. Their failures only add status bits and do
        // not stop one another.
        if (dalej && (flagi & flKalnor))
            LogowanieDodatkowe(KXU_APL_KALNOR, TekstPola(glowny.Login), TekstPola(glowny.Password), status, kalnor,
                               TekstPola(glowny.Login));
    }

    // Results, written while slots remain.
    const TCzescUzytkownika &u = stan.Uzytkownik;
    // The slot order is fixed, so a caller with four slots receives only the login, password,
    // first name and last name.
    wyniki.Zapisz(QStringLiteral("Baza_Login"), TekstPola(glowny.Login));
    wyniki.Zapisz(QStringLiteral("Baza_haslo"), TekstPola(glowny.Password));
    wyniki.Zapisz(QStringLiteral("User_Imie"), TekstPola(glowny.Imie));
    wyniki.Zapisz(QStringLiteral("User_Nazwisko"), TekstPola(glowny.Nazwisko));
    wyniki.Zapisz(QStringLiteral("Baza_nazwaBazy"), baza);
    wyniki.Zapisz(QStringLiteral("Baza_Serwer"), serwer);
    wyniki.Zapisz(QStringLiteral("Link"), tekstLacza);
    wyniki.Zapisz(QStringLiteral("Status_UserMarvik"), QString::number(u.statusWiersza));
    wyniki.Zapisz(QStringLiteral("Status_Kodowanie"), QString::number(u.statusPieczeci));
    wyniki.Zapisz(QStringLiteral("Uprawnienia_db"), QString::number(qlonglong(u.uprawnienia_db)));
    wyniki.Zapisz(QStringLiteral("Uprawnienia_apl"), QString::number(qlonglong(u.uprawnienia_apl)));
    wyniki.Zapisz(QStringLiteral("IsAdmin"), u.isadmin ? QStringLiteral("1") : QStringLiteral("0"));
    wyniki.Zapisz(QStringLiteral("IsActive"), u.isactive ? QStringLiteral("1") : QStringLiteral("0"));
    // UID is reported only for a row that was read, and 0 otherwise.
    wyniki.Zapisz(QStringLiteral("UID"), QString::number(qlonglong(u.statusWiersza == scCzytany ? u.uid : 0)));
    wyniki.Zapisz(QStringLiteral("Link_VARSA"), mapa.lacze);
    wyniki.Zapisz(QStringLiteral("LinkNazwa_VARSA"), mapa.nazwa);
    wyniki.Zapisz(QStringLiteral("SciezkaKonfig_VARSA"), mapa.sciezka);
    wyniki.Zapisz(QStringLiteral("Link_KALNOR"), kalnor.lacze);
    wyniki.Zapisz(QStringLiteral("LinkNazwa_KALNOR"), kalnor.nazwa);
    wyniki.Zapisz(QStringLiteral("SciezkaKonfig_KALNOR"), kalnor.sciezka);
    return int32_t(status);
}

// ---- The bridge to the user manager --------------------------------------------

bool PobierzOperatoraUserMgr(const QString &login, TUserRec &operator_)
{
    // The record is zeroed first, so a missing manager or a failed call leaves no stale data in
    // it.
    std::memset(&operator_, 0, sizeof operator_);
    if (!KXUMGetUser)
        return false;
    // odp takes the arrays the call returns and frees them on return; only the record is kept.
    TOdpowiedzMenedzera odp;
    const QByteArray l = platform::text::toCp1250(login);
    return KXUMGetUser(l.constData(), &operator_, &odp.aplikacje, &odp.liczbaAplikacji, &odp.lacza, &odp.liczbaLaczy,
                       &odp.komunikat) == 0;
}

// Returns 1 when the operator has a link with that name (compared case-insensitively), -1 when the
// operator was found but has no such link, and 0 when the manager is missing or the lookup fails.
int CzyOperatorMaLacze(const QString &nazwaLacza, const QString &login, TUserRec &operator_)
{
    std::memset(&operator_, 0, sizeof operator_);
    if (!KXUMGetUser)
        return 0;
    TOdpowiedzMenedzera odp;
    const QByteArray l = platform::text::toCp1250(login);
    if (KXUMGetUser(l.constData(), &operator_, &odp.aplikacje, &odp.liczbaAplikacji, &odp.lacza, &odp.liczbaLaczy,
                    &odp.komunikat) != 0)
        return 0;
    for (int k = 0; k < odp.liczbaLaczy; ++k)
        if (TekstPola(odp.lacza[k].Nazwa).compare(nazwaLacza, Qt::CaseInsensitive) == 0)
            return 1;
    return -1;
}

// Returns the name of the operator's first link whose server and database both match, compared
// case-insensitively, or an empty string.
QString NazwaLaczaWMenedzerze(const QString &login, const QString &serwer, const QString &baza)
{
    TUserRec operator_{};
    if (!KXUMGetUser || login.isEmpty())
        return QString();
    TOdpowiedzMenedzera odp;
    const QByteArray l = platform::text::toCp1250(login);
    if (KXUMGetUser(l.constData(), &operator_, &odp.aplikacje, &odp.liczbaAplikacji, &odp.lacza, &odp.liczbaLaczy,
                    &odp.komunikat) != 0)
        return QString();
    for (int k = 0; k < odp.liczbaLaczy; ++k) {
        TRozbiorLacza czesci;
        RozbierzLacze(TekstPola(odp.lacza[k].Lacze), czesci);
        if (czesci.Serwer.compare(serwer, Qt::CaseInsensitive) == 0 && czesci.Baza.compare(baza, Qt::CaseInsensitive) == 0)
            return TekstPola(odp.lacza[k].Nazwa);
    }
    return QString();
}

namespace {

// Creates or updates the record in the manager. When the connection is known, its name and link
// text are sent along as a single link.
bool ZapiszWMenedzerze(platform::db::Connection *polaczenie, const TUserRec &rekord)
{
    if (!KXUMCreateOrUpdateUser)
        return false;
    TLinkRec lacze{};
    const TDanePolaczenia *dane = ZnajdzDanePolaczenia(polaczenie);
    if (dane) {
        lacze.Rozmiar = KXU_ROZMIAR_LINKREC;
        UstawPole(lacze.Nazwa, dane->Nazwa);
        // A link of this system with its connection, so that the operator
        // can log in through it (ProcOperator chooses type 4 links only).
        lacze.TypAplikacji = KXU_APL_VELTA;
        UstawPole(lacze.Lacze, dane->Lacze);
    }
    // Filled in by the call and not read afterwards.
    int32_t nieczytany = 0;
    char *komunikat = nullptr;
    const int32_t r = KXUMCreateOrUpdateUser(&rekord, 0, &nieczytany, dane ? &lacze : nullptr, dane ? 1 : 0,
                                             &komunikat);
    // The manager's message is shown only on failure, but it is freed in both cases.
    if (r != 0 && komunikat)
        PokazKomunikat(Tekst(komunikat));
    if (komunikat && KXUMFree)
        KXUMFree(komunikat);
    return r == 0;
}

} // namespace

// Registers an operator by login alone, leaving every other field of the record zero, and returns
// 1 on success and 0 otherwise.
int ZapiszOperatoraUserMgr(platform::db::Connection *polaczenie, const QString &login)
{
    TUserRec rekord{};
    UstawPole(rekord.Login, login);
    return ZapiszWMenedzerze(polaczenie, rekord) ? 1 : 0;
}

bool ZapiszRekordOperatoraUserMgr(platform::db::Connection *polaczenie, const TUserRec &operator_)
{
    return ZapiszWMenedzerze(polaczenie, operator_);
}
