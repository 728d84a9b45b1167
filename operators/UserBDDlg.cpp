/*
 * Runs the modal operator window and the operations built on it: creating, updating, renaming or
 * merging an operator, deleting or deactivating one, and the users-manager loop that links
 * database users to operators. Each operation first resets the window's state and builds one or
 * two TUser panels through Uaktualnij_dane_uzytkownika. It then lays the window out with
 * rozstaw_elementy, usually runs exec, and saves through the panel's Zapisz. The create, merge and
 * delete saves run inside one transaction. The window owns the panels and the database-user list
 * and frees them at the end of each operation and in its destructor. The free functions at the end
 * forward to the single UserBDDlg object, so it must be created before they are called.
 */
#include "operators/UserBDDlg.h"

#include "operators/DaneOperatora.h"
#include "operators/Komunikaty.h"
#include "operators/ListyUzyt.h"
#include "operators/MenedzerUzytkownikow.h"
#include "operators/OperacjeOperatorow.h"
#include "operators/Polaczenia.h"
#include "operators/StanBiblioteki.h"
#include "operators/User.h"
#include "operators/Uzytkownicy.h"
#include "operators/v_templog.h"
#include "platform/db/Connection.h"
#include "platform/db/TransactionGuard.h"
#include "platform/ui/ModalResult.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

// The one window the exported operations use. It stays null until it is created elsewhere, and
// every forwarding function dereferences it without checking.
TUserBDDlg *UserBDDlg = nullptr;

using platform::db::Connection;

namespace {

// Reported for a failed create, update, rename or merge save. kBladAktualizacji is used where only
// an existing row is rewritten, and kBladOdczytu where reading a users-table row fails.
const QString kBladZmiany = QStringLiteral("Błąd procedury zmiany użytkownika.");
const QString kBladAktualizacji = QStringLiteral("Błąd procedury aktualizacji użytkownika.");
const QString kBladOdczytu = QStringLiteral("Błąd pobrania danych użytkownika.");

// The window keeps the returned frame alive by putting it into its layouts. The object name lets
// the frame be found by name.
QFrame *Ramka(const char *nazwa)
{
    auto *f = new QFrame;
    f->setObjectName(QString::fromLatin1(nazwa));
    return f;
}

// Builds a named push button for the window's bottom row.
QPushButton *Przycisk(const QString &tytul, const char *nazwa)
{
    auto *b = new QPushButton(tytul);
    b->setObjectName(QString::fromLatin1(nazwa));
    // Without this, Enter in a dialog could press whichever button has focus. OK is made the only
    // default button in the constructor.
    b->setAutoDefault(false);
    return b;
}

// Runs the work in one transaction: true when it succeeded and was committed.
template <class F> bool WTransakcji(Connection *polaczenie, F &&praca)
{
    // The guard opens the transaction on the connection. If praca answers false, the function
    // returns before commit, so nothing is committed. An exception from the work or from commit is
    // reported to the user and also gives false, so callers only test the result.
    try {
        platform::db::TransactionGuard transakcja(polaczenie);
        if (!praca())
            return false;
        transakcja.commit();
        return true;
    } catch (const std::exception &e) {
        // The message text comes from the exception, so callers add their own general error
        // through UstawOstatniBlad.
        ZglosKomunikat(QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace

// Strips every occurrence of the two prefixes, in any case, from a database name. For example,
// "kxv_Firma" becomes "Firma". The result is the suffix of generated logins.
QString CzescBazyLoginu(const QString &baza)
{
    QString s = baza;
    s.remove(QStringLiteral("KXV_"), Qt::CaseInsensitive);
    s.remove(QStringLiteral("Marvik_"), Qt::CaseInsensitive);
    return s;
}

// Builds candidate login number n. The base is cut to 28 characters, n is padded to three digits
// and the database part is appended, and the whole is cut to 31 characters. For example, base
// "jkowalski", n 7 and part "Firma" give "jkowalski007Firma". With a 28-character base, only 0
// characters of the part survive after the 31 cut.
QString KandydatLoginu(const QString &podstawa, int n, const QString &czescBazy)
{
    return (podstawa.left(28) + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')) + czescBazy).left(31);
}

// Builds the fixed layout: server line, title line, then the user list and the two panel frames
// side by side, then the button row. The TUser panels are added later into Panel1 and Panel2.
TUserBDDlg::TUserBDDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      PanSerw(Ramka("PanSerw")), LB_Serw(new QLabel), PanTyt(Ramka("PanTyt")),
      Label2(new QLabel(QStringLiteral("Użytkownik, który pozostanie po scaleniu :"))),
      Label1(new QLabel(QStringLiteral("Użytkownik, który zostanie usunięty z bazy :"))),
      PN_ListyUzyt(Ramka("PN_ListyUzyt")), Panel1(Ramka("Panel1")), Panel2(Ramka("Panel2")), Pan2(Ramka("Pan2")),
      OKBtn(Przycisk(QStringLiteral("OK"), "OKBtn")), CancelBtn(Przycisk(QStringLiteral("Anuluj"), "CancelBtn")),
      BT_Zastosuj(Przycisk(QStringLiteral("Zastosuj"), "BT_Zastosuj")),
      BT_Polacz(Przycisk(QStringLiteral("Połącz"), "BT_Polacz")),
      BT_TworzPolacz(Przycisk(QStringLiteral("Tworz/Polacz"), "BT_TworzPolacz"))
{
    setObjectName(QStringLiteral("UserBDDlg"));
    LB_Serw->setObjectName(QStringLiteral("LB_Serw"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    setModal(true);

    auto *serwer = new QHBoxLayout(PanSerw);
    serwer->addWidget(LB_Serw);
    QFont pogrubiona = Label1->font();
    pogrubiona.setBold(true);
    Label1->setFont(pogrubiona);
    Label2->setFont(pogrubiona);
    auto *tytul = new QHBoxLayout(PanTyt);
    tytul->addWidget(Label2, 1);
    tytul->addWidget(Label1, 1);
    // The three frames get empty vertical layouts with no margins. Later code adds the list and
    // the panels into them through layout().
    for (QFrame *f : {PN_ListyUzyt, Panel1, Panel2}) {
        auto *u = new QVBoxLayout(f);
        u->setContentsMargins(0, 0, 0, 0);
    }
    // The right panel is only shown: the operator that a merge removes.
    Panel2->setEnabled(false);
    auto *srodek = new QHBoxLayout;
    srodek->setSpacing(0);
    srodek->addWidget(PN_ListyUzyt, 0, Qt::AlignTop);
    srodek->addWidget(Panel1, 0, Qt::AlignTop);
    srodek->addWidget(Panel2, 0, Qt::AlignTop);
    auto *przyciski = new QHBoxLayout(Pan2);
    przyciski->setContentsMargins(9, 6, 17, 6);
    przyciski->setSpacing(8);
    przyciski->addStretch();
    for (QPushButton *b : {OKBtn, CancelBtn, BT_Zastosuj, BT_Polacz, BT_TworzPolacz})
        przyciski->addWidget(b);
    // With auto-default off on every button, Enter triggers only OK.
    OKBtn->setDefault(true);
    auto *uklad = new QVBoxLayout(this);
    uklad->setContentsMargins(0, 0, 0, 0);
    uklad->setSpacing(0);
    uklad->addWidget(PanSerw);
    uklad->addWidget(PanTyt);
    uklad->addLayout(srodek);
    uklad->addWidget(Pan2);
    // The window fits itself to what it shows.
    uklad->setSizeConstraint(QLayout::SetFixedSize);

    // OK, Anuluj and Zastosuj end exec with distinct codes that the callers test. Połącz and
    // Tworz/Polacz close the window only after their own checks.
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(platform::ui::mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(platform::ui::mrCancel); });
    // mrZastosuj ends exec like OK. ZarzadzajOperatorami then saves and opens the window again,
    // instead of leaving the loop.
    connect(BT_Zastosuj, &QPushButton::clicked, this, [this] { done(mrZastosuj); });
    connect(BT_Polacz, &QPushButton::clicked, this, [this] { BT_PolaczClick(); });
    connect(BT_TworzPolacz, &QPushButton::clicked, this, [this] { BT_TworzPolaczClick(); });
}

TUserBDDlg::~TUserBDDlg()
{
    // Frees the panels before the list, the same order every operation uses on its way out.
    Zamknij_okno_uzytkownika();
    ZwolnijListeUzytkownikow();
}

// Shows or hides each part of the window. Frames that hold a panel or list are shown only when
// that object exists, so a stale flag cannot show an empty frame. przyciski is a mask: for
// example, pbOK | pbAnuluj shows only those two buttons and hides Zastosuj, Połącz and
// Tworz/Polacz.
void TUserBDDlg::rozstaw_elementy(bool serwer, bool tytul, const TDanePolaczenia *dane, unsigned przyciski,
                                  bool liniaPrzyciskow, bool prawy, bool lewy, bool lista)
{
    PanSerw->setVisible(serwer);
    if (serwer)
        LB_Serw->setText(dane && !dane->Serwer.isEmpty()
                             ? QStringLiteral("Nazwa połączenia: ") + dane->Nazwa + QStringLiteral("    ") +
                                   QStringLiteral("Login administratora: ") + dane->Login + QLatin1Char('\n') +
                                   QStringLiteral("Serwer: ") + dane->Serwer + QStringLiteral("    ") +
                                   QStringLiteral("Baza danych: ") + dane->Baza
                             : QString());
    PanTyt->setVisible(tytul);
    // ListyUzyt, UzytkownikLewy and UzytkownikPrawy are null after their release, which hides the
    // frame.
    PN_ListyUzyt->setVisible(lista && ListyUzyt);
    Panel1->setVisible(lewy && UzytkownikLewy);
    Panel2->setVisible(prawy && UzytkownikPrawy);
    Pan2->setVisible(liniaPrzyciskow);
    // Pairs each button with its bit in the mask.
    const std::pair<QPushButton *, unsigned> kolejnosc[] = {
        {OKBtn, pbOK}, {CancelBtn, pbAnuluj}, {BT_Zastosuj, pbZastosuj}, {BT_Polacz, pbPolacz},
        {BT_TworzPolacz, pbTworzPolacz}};
    for (const auto &[b, bit] : kolejnosc)
        b->setVisible((przyciski & bit) != 0);
    // Refits the window, since the layout has a fixed size constraint and the visible parts have
    // just changed.
    Panel1Resize();
}

void TUserBDDlg::Panel1Resize() { adjustSize(); }

// Creates a new panel for one side. Any panel still on that side must have been released first,
// because the pointer is overwritten and the old panel would not be deleted.
void TUserBDDlg::Uaktualnij_dane_uzytkownika(const QString &loginDany, const QString &innyLoginDany,
                                             const QString &proponowanaNazwa, bool lewy, int64_t uid,
                                             const QString &haslo, const QString &nazwisko, const QString &imie)
{
    // 1, 2.
    auto *panel = new TUser;
    (lewy ? UzytkownikLewy : UzytkownikPrawy) = panel;
    // The proposed name is set before the fill, so wypelnij_User_Window can use it when it builds
    // the database-user choice.
    UstawPole(panel->Stan.WybranyUzytkownikBD.proponowanaNazwa, proponowanaNazwa);
    // 3.
    QString login = loginDany, innyLogin = innyLoginDany;
    // With no login given, the operator is found by the database uid. The users-table row's login
    // (status 1) wins over the server login. Both login arguments then become that login, so
    // nothing is renamed.
    if (login.isEmpty()) {
        TStanOperatora szukany;
        LoginSerweraWgUid(Polaczenie, uid, szukany);
        LoginWgUid(Polaczenie, uid, szukany);
        if (szukany.LoginWgUid.status == 1)
            login = TekstPola(szukany.LoginWgUid.login);
        else if (szukany.LoginSerweraWgUid.status == scCzytany)
            login = TekstPola(szukany.LoginSerweraWgUid.login);
        // When neither lookup succeeded, both logins stay empty.
        innyLogin = login;
    }
    // 4, 5.
    panel->wypelnij_User_Window(Polaczenie, login, nazwisko, imie, innyLogin);
    // The caller's names and the target login overwrite what the fill put into the edits, so the
    // panel shows the values that will be saved.
    panel->ED_Imie->setText(imie);
    panel->ED_Nazwisko->setText(nazwisko);
    panel->ED_Login->setText(innyLogin);
    // 6.
    panel->ED_Pass->setEchoMode(QLineEdit::Password);
    // On a password mismatch between server and users table, the edit shows the warning as
    // readable text instead of a password.
    if (panel->Stan.LoginSerwera.hasloBlad) {
        panel->ED_Pass->setEchoMode(QLineEdit::Normal);
        panel->ED_Pass->setText(QStringLiteral("Niezgodność haseł (serwer-użytkownik)!"));
    } else {
        // A password from the caller wins. Otherwise the password read from the users-table row is
        // shown.
        panel->ED_Pass->setText(!haslo.isEmpty() ? haslo : TekstPola(panel->Stan.Uzytkownik.password));
    }
    // 7.
    (lewy ? Panel1 : Panel2)->layout()->addWidget(panel);
    // The panel is created without a parent. Adding it to the frame's layout parents it to the
    // frame, and show makes it visible even when the frame was already shown.
    panel->show();
    // 8.
    if (WlasciwosciRozszerzone) {
        panel->CB_WlExt->setChecked(true);
        panel->CB_WlExtClick();
    }
    // 9.
    if (!lewy && UzytkownikLewy) {
        panel->Partner = UzytkownikLewy;
        UzytkownikLewy->Partner = panel;
    }
}

// Keeps the left panel's extended-view choice, so the next panel built by
// Uaktualnij_dane_uzytkownika opens the same way. Deleting a null right panel does nothing.
void TUserBDDlg::Zamknij_okno_uzytkownika()
{
    if (UzytkownikLewy) {
        // Only the left panel's choice is kept. The right panel's checkbox follows it through
        // Partner.
        WlasciwosciRozszerzone = UzytkownikLewy->CB_WlExt->isChecked();
        delete UzytkownikLewy;
    }
    // Both pointers are cleared after deletion, so rozstaw_elementy hides the frames and later
    // calls do not use freed panels.
    delete UzytkownikPrawy;
    UzytkownikLewy = nullptr;
    UzytkownikPrawy = nullptr;
}

// Replaces any previous list with a new one, whose picks are handled by WybranoUzytkownikaBazy.
void TUserBDDlg::NowaListaUzytkownikow(bool pokaz)
{
    ZwolnijListeUzytkownikow();
    // The list calls back into the window with the picked database user.
    ListyUzyt = new TListyUzyt([this](const TDBUserParam &p) { WybranoUzytkownikaBazy(p); });
    PN_ListyUzyt->layout()->addWidget(ListyUzyt);
    ListyUzyt->setVisible(pokaz);
    // A new list starts with the extended view off, even if an earlier operation left it on.
    WlasciwosciRozszerzone = false;
}

void TUserBDDlg::ZwolnijListeUzytkownikow()
{
    delete ListyUzyt;
    ListyUzyt = nullptr;
}

// Rebuilds the row the panel's save writes. The four texts come from the caller. The admin and
// active flags come from the panel's checkboxes as they stand now, so callers that need other
// flags set the checkboxes or the row afterwards.
void TUserBDDlg::WierszPanelu(TUser &panel, const QString &login, const QString &haslo, const QString &imie,
                              const QString &nazwisko, int zrodlo)
{
    TWierszUzytkownika &w = panel.Wiersz;
    // Resetting first means no field from an earlier operation survives in the row.
    w = TWierszUzytkownika();
    UstawPole(w.login, login);
    UstawPole(w.password, haslo);
    UstawPole(w.imie, imie);
    UstawPole(w.nazwisko, nazwisko);
    w.isadmin = panel.CB_AdminBD->isChecked() ? 1 : 0;
    w.isactive = panel.CB_Aktywny->isChecked() ? 1 : 0;
    w.zrodlo = zrodlo;
}

// Puts the window into the state each single-operator operation starts from: no error, no panels,
// no list, only OK and Anuluj among the buttons.
void TUserBDDlg::Przygotuj(Connection *polaczenie)
{
    OstatniBlad.clear();
    Zamknij_okno_uzytkownika();
    ZwolnijListeUzytkownikow();
    // These three buttons belong to the users-manager loop.
    for (QPushButton *b : {BT_Zastosuj, BT_Polacz, BT_TworzPolacz})
        b->hide();
    OKBtn->setEnabled(true);
    CancelBtn->setEnabled(true);
    Polaczenie = polaczenie;
}

// ---- Create, update, rename, merge -----------------------------------------------

int TUserBDDlg::UtworzLubAktualizujOperatora(Connection *polaczenie, const QString &stary, const TUserRec *R)
{
    // 1.
    Przygotuj(polaczenie);
    // 2.
    const QString L = R ? TekstPola(R->Login).trimmed() : QString();
    if (L.isEmpty()) {
        UstawOstatniBlad(QStringLiteral("Do funkcji CreateOrUpdateUser przekazano pusty parametr pUser.\r"
                                        "Sytuacja nie jest przewidziana w programie."));
        return 1;
    }
    // 3.
    const TDanePolaczenia *dane = ZnajdzDanePolaczenia(polaczenie);
    // P is the old login. When it is empty, only the new login L counts.
    const QString P = stary.trimmed();
    // 4. A read that fails ends the operation with its reason.
    TStanOperatora A;
    // The cases below: 1 when P is empty or has no row, so the operator is created or updated as L
    // with the window shown. 2 when P has a row and equals L ignoring case, for example "anowak"
    // and "ANowak". 3 when P has a row and L has none, a rename. 10 when both have rows, a merge.
    int przypadek = 1;
    if (!P.isEmpty()) {
        const int ra = CzytajUzytkownika(polaczenie, P, A.Uzytkownik);
        if (ra < 0) {
            UstawOstatniBlad(kBladOdczytu);
            return 1;
        }
        if (ra == 1) {
            // A match ignoring case counts as the same operator, so no rename or merge happens.
            if (P.compare(L, Qt::CaseInsensitive) == 0) {
                przypadek = 2;
            } else {
                TStanOperatora B;
                const int rb = CzytajUzytkownika(polaczenie, L, B.Uzytkownik);
                if (rb < 0) {
                    UstawOstatniBlad(kBladOdczytu);
                    return 1;
                }
                // A negative read for L ended above, so here 0 means no row for L and any other
                // answer is treated as a row to merge into.
                przypadek = rb == 0 ? 3 : 10;
            }
        }
    }
    // Only reached with a non-empty login, which implies R is not null.
    const QString haslo = TekstPola(R->Password), imie = TekstPola(R->Imie), nazwisko = TekstPola(R->Nazwisko);
    // Locks the left panel's active and admin checkboxes to the record's flags. WierszPanelu reads
    // those checkboxes, so this is how the record's flags reach the saved row.
    auto flagiZRekordu = [&] {
        UzytkownikLewy->CB_Aktywny->setEnabled(false);
        UzytkownikLewy->CB_AdminBD->setEnabled(false);
        UzytkownikLewy->CB_Aktywny->setChecked(R->IsActive != 0);
        UzytkownikLewy->CB_AdminBD->setChecked(R->IsAdmin != 0);
    };

    // 1 means failure and 0 success, the reverse of a panel's Zapisz.
    int wynik = 1;
    QString noweHaslo;
    if (przypadek == 10) {
        // 5.
        NowaListaUzytkownikow(false);
        // The left panel shows L, the operator that remains. The right panel shows P with its
        // stored data, disabled by the constructor.
        Uaktualnij_dane_uzytkownika(L, L, QString(), true, 0, haslo, nazwisko, imie);
        flagiZRekordu();
        // The right panel is built second, which links the two panels as partners.
        Uaktualnij_dane_uzytkownika(P, P, QString(), false, 0, TekstPola(A.Uzytkownik.password),
                                    TekstPola(A.Uzytkownik.nazwisko), TekstPola(A.Uzytkownik.imie));
        setWindowTitle(NazwaProduktu + QStringLiteral(" - Łaczenie operatorów"));
        rozstaw_elementy(true, true, dane, pbOK | pbAnuluj, true, true, true, false);
        if (exec() != platform::ui::mrOk) {
            UstawOstatniBlad(QStringLiteral("Operacja przerwana przez operatora (II)."));
        } else {
            // The remaining operator's row is built from the record, with source 1.
            WierszPanelu(*UzytkownikLewy, L, haslo, imie, nazwisko, 1);
            QString blad;
            TUser &lewy = *UzytkownikLewy, &prawy = *UzytkownikPrawy;
            // Order matters: the left panel is saved first so L's row exists. Its uid is then read
            // for the merge, the right operator is removed, and P's server login goes only when
            // SprawdzLogin answers 10. Any false stops before commit.
            const bool ok = WTransakcji(polaczenie, [&] {
                if (lewy.Zapisz(polaczenie) != 1) {
                    blad = kBladZmiany;
                    return false;
                }
                noweHaslo = lewy.NoweHaslo;
                TCzescUzytkownika pozostaje;
                // Reads back L's row so the merge uses its current uid, which may have just been
                // created by the save.
                if (CzytajUzytkownika(polaczenie, L, pozostaje) != 1 ||
                    !ScalOperatorow(polaczenie, prawy.Stan.Uzytkownik.uid, pozostaje.uid)) {
                    blad = QStringLiteral("Błąd zmiany przyporządkowań użytkownika. Operacja przerwana");
                    return false;
                }
                // The removal belongs to the merge: when it fails, nothing is kept.
                if (UsunOperatora(polaczenie, prawy.Stan) != 1) {
                    blad = kBladZmiany;
                    return false;
                }
                // The last step of the transaction. When SprawdzLogin gives any other answer, the
                // login is kept and the merge still succeeds.
                return SprawdzLogin(polaczenie, P) != 10 || UsunLoginSerwera(polaczenie, P) == 1;
            });
            if (ok)
                wynik = 0;
            else
                UstawOstatniBlad(blad.isEmpty() ? kBladZmiany : blad);
        }
    } else {
        // 6.
        NowaListaUzytkownikow(false);
        // For a rename, the panel is filled from the old operator P but targets login L, so the
        // save renames it. In the other cases both are L.
        Uaktualnij_dane_uzytkownika(przypadek == 3 ? P : L, L, QString(), true, 0, haslo, nazwisko, imie);
        flagiZRekordu();
        setWindowTitle(NazwaProduktu + QStringLiteral(" - Tworzenie / aktualizacja danych operatora"));
        rozstaw_elementy(true, false, dane, pbOK | pbAnuluj, true, false, true, false);
        // Only a new operator (case 1) is shown to the user. Updates and renames are saved at
        // once, as if OK had been pressed.
        const int odpowiedz = przypadek == 1 ? exec() : platform::ui::mrOk;
        if (odpowiedz != platform::ui::mrOk) {
            UstawOstatniBlad(QStringLiteral("Operacja przerwana przez operatora (I)."));
        } else {
            // Every path here saves with source 1 and the record's names and password.
            WierszPanelu(*UzytkownikLewy, L, haslo, imie, nazwisko, 1);
            TUser &lewy = *UzytkownikLewy;
            const bool ok = WTransakcji(polaczenie, [&] {
                if (lewy.Zapisz(polaczenie) != 1)
                    return false;
                noweHaslo = lewy.NoweHaslo;
                // A renamed operator's old login goes when no database uses it.
                return przypadek != 3 || SprawdzLogin(polaczenie, P) != 10 || UsunLoginSerwera(polaczenie, P) == 1;
            });
            if (ok)
                wynik = 0;
            else
                UstawOstatniBlad(kBladZmiany);
        }
    }
    // A generated password is shown only after the whole operation succeeded, with the login in
    // lower case.
    if (wynik == 0 && !noweHaslo.isEmpty())
        PokazNoweHaslo(L.toLower(), noweHaslo);
    // 7.
    ZwolnijListeUzytkownikow();
    Zamknij_okno_uzytkownika();
    return wynik;
}

// ---- Delete or deactivate -------------------------------------------------------

int TUserBDDlg::UsunLubDezaktywujOperatora(Connection *polaczenie, const QString &P)
{
    // 1.
    Przygotuj(polaczenie);
    // Null is allowed: rozstaw_elementy then leaves the server line empty.
    const TDanePolaczenia *dane = ZnajdzDanePolaczenia(polaczenie);
    // 2.
    NowaListaUzytkownikow(false);
    // Fills the panel from the login alone. Empty names and password keep whatever the fill found.
    Uaktualnij_dane_uzytkownika(P, P, QString(), true, 0, QString(), QString(), QString());
    TUser &panel = *UzytkownikLewy;
    // A login without a row still has its database user here.
    if (panel.Stan.UzytkownikBD.status != scCzytany && panel.Stan.LoginSerwera.dbUid >= 0)
        CzytajUzytkownikaBD(polaczenie, panel.Stan.LoginSerwera.dbUid, panel.Stan);
    // 3.
    rozstaw_elementy(true, false, dane, pbOK | pbAnuluj, true, false, true, false);
    setWindowTitle(NazwaProduktu + QStringLiteral(" - Usunięcie/deaktywacja operatora"));
    panel.ED_Imie->setText(TekstPola(panel.Stan.Uzytkownik.imie));
    panel.ED_Nazwisko->setText(TekstPola(panel.Stan.Uzytkownik.nazwisko));
    panel.CB_Aktywny->setEnabled(false);
    panel.CB_AdminBD->setEnabled(false);

    int wynik = 1;
    // Whether the operator has a users-table row. Without one, only the database user can be
    // removed.
    const bool wiersz = panel.Stan.Uzytkownik.statusWiersza == scCzytany;
    // 4. Register changes keep the login of whoever made them.
    const int N = LiczOdwolania(polaczenie, P);
    // LiczOdwolania's answer chooses the path: 0 stops with an error, 1 lets the operator be
    // removed, and 2 or more only marks it inactive.
    if (N == 0) {
        UstawOstatniBlad(QStringLiteral("Błąd w procedurze uniemożliwia usunięcie użytkownika"));
    } else {
        // 5.
        const bool dezaktywuj = N >= 2;
        // The warning is shown before the check for an empty operator, so it can appear even when
        // nothing is then done.
        if (dezaktywuj)
            PokazKomunikat(QStringLiteral("W tabelach bazy danych znajdują sie odwołania do usuwanego użytkownika!\r"
                                          "Użytkownik zostanie jedynie zaznaczony jako nieaktywny."));
        // With neither a row nor a database user there is nothing to delete. This counts as
        // success, skips the window and is only logged.
        if (!wiersz && panel.Stan.UzytkownikBD.status != scCzytany) {
            // 6.
            wynik = 0;
            ZapiszSlad(QStringLiteral("KXUDeleteUser:pszLogin:Nie ma nic do usuniecia.\r\n"));
        } else if (exec() != platform::ui::mrOk) {
            // 7.
            UstawOstatniBlad(QStringLiteral("Operacja przerwana przez operatora (III)."));
        } else if (!dezaktywuj) {
            // 8.
            if (WTransakcji(polaczenie, [&] {
                    // Removes the operator, then its server login only when SprawdzLogin answers
                    // 10. All of it is committed together or not at all.
                    return UsunOperatora(polaczenie, panel.Stan) == 1 &&
                           (SprawdzLogin(polaczenie, P) != 10 || UsunLoginSerwera(polaczenie, P) == 1);
                }))
                wynik = 0;
            else
                UstawOstatniBlad(QStringLiteral("Nastąpił błąd w trakcie usuwania użytkownika.\r"
                                                "Operacja nie została zakończona poprawnie"));
        } else if (!wiersz) {
            // Only the database user: no row to mark.
            wynik = 0;
        } else {
            // Deactivation rewrites the panel's row with source 0, outside any transaction.
            const TWierszUzytkownika &w = panel.Wiersz;
            WierszPanelu(panel, TekstPola(w.login), TekstPola(w.password), TekstPola(w.imie), TekstPola(w.nazwisko),
                         0);
            // Cleared after WierszPanelu, because that call copies the active flag from the
            // disabled checkbox.
            panel.Wiersz.isactive = 0;
            if (panel.Zapisz(polaczenie) == 1)
                wynik = 0;
            else
                UstawOstatniBlad(kBladAktualizacji);
        }
    }
    // 9.
    ZwolnijListeUzytkownikow();
    Zamknij_okno_uzytkownika();
    return wynik;
}

// ---- The users manager ------------------------------------------------------------

void TUserBDDlg::BT_PolaczClick()
{
    // Clearing the result first means a refused confirmation leaves no earlier code behind.
    setResult(0);
    // Needs a picked database user, a panel, and the user's yes to link the login in the login
    // edit. Only then does exec end with mrPolacz.
    if (ListyUzyt && ListyUzyt->CLB_DBUsers->currentItem() && UzytkownikLewy &&
        PytaniePolaczeniaOperatora(UzytkownikLewy->ED_Login->text()) == 1)
        done(mrPolacz);
}

void TUserBDDlg::BT_TworzPolaczClick()
{
    if (!ListyUzyt)
        return;
    // Counts the selected entries that are not yet linked (Polaczony other than 1). One is
    // processed without asking. Two or more need a yes. None does nothing.
    int K = 0;
    for (int k = 0; k < ListyUzyt->CLB_DBUsers->count(); ++k)
        if (ListyUzyt->CLB_DBUsers->item(k)->isSelected() && ListyUzyt->Pozycja(k)->Polaczony != 1)
            ++K;
    if (K == 1 ||
        (K >= 2 && PytanieTakNie(QStringLiteral("Czy wykonać operację połączenia/utworzenia operatorów\r"
                                                "dla zaznaczonych użytkowników bazy danych ?\r"),
                                 QStringLiteral("Operacja dla grupy zaznaczonych użytkowników !"))))
        done(mrTworzPolacz);
}

// Runs the users manager as a loop. Each exec ends with one button, that action is carried out,
// and the window opens again until OK or Anuluj. Unlike Przygotuj, it shows Tworz/Polacz from the
// start.
void TUserBDDlg::ZarzadzajOperatorami(Connection *polaczenie)
{
    // 1.
    OstatniBlad.clear();
    // The list is not released here, because NowaListaUzytkownikow below releases the previous one
    // itself.
    Zamknij_okno_uzytkownika();
    BT_Zastosuj->hide();
    BT_Polacz->hide();
    BT_TworzPolacz->show();
    OKBtn->setEnabled(true);
    CancelBtn->setEnabled(true);
    Polaczenie = polaczenie;
    // Not const: a missing link name is filled into the stored connection data below.
    TDanePolaczenia *dane = ZnajdzDanePolaczenia(polaczenie);
    // 2.
    NowaListaUzytkownikow(true);
    LadujMenedzerUzytkownikow();
    // A connection opened without a link name is known to the user manager
    // by the name of the links to the same database: its login's, else
    // those of the database's users.
    if (dane && dane->Nazwa.isEmpty()) {
        dane->Nazwa = NazwaLaczaWMenedzerze(dane->Login, dane->Serwer, dane->Baza);
        TListaUzytkownikowBD uzytkownicy;
        if (dane->Nazwa.isEmpty())
            ListaUzytkownikowBD(Polaczenie, uzytkownicy);
        // The first user with a server login that yields a name stops the search. The loop does
        // nothing when a name was already found.
        for (const TDBUserParam &p : uzytkownicy)
            if (dane->Nazwa.isEmpty() && !p.servlogin.isEmpty())
                dane->Nazwa = NazwaLaczaWMenedzerze(p.servlogin, dane->Serwer, dane->Baza);
    }
    // The list is filled only after the link name is settled.
    ListyUzyt->Wypelnij_okno(Polaczenie);
    WlasciwosciRozszerzone = false;
    // 3.
    setWindowTitle(NazwaProduktu + QStringLiteral(" - Aktualizacja danych operatora"));
    rozstaw_elementy(true, false, dane, pbOK | pbAnuluj | pbZastosuj | pbPolacz | pbTworzPolacz, true, false, true,
                     true);
    QListWidget *lista = ListyUzyt->CLB_DBUsers;
    // Sets the list's Nazwa and re-runs its click handler, so the window is refreshed before the
    // next exec.
    auto odswiez = [this] {
        ListyUzyt->Nazwa = QStringLiteral("XXX");
        ListyUzyt->CLB_DBUsersClick();
    };
    // 4.
    for (;;) {
        // Set again before each exec so several database users can be selected for Tworz/Polacz.
        lista->setSelectionMode(QAbstractItemView::ExtendedSelection);
        const int wynik = exec();
        // Creates or links an operator for each selected, unlinked database user. Each gets a new
        // left panel, filled by uid with the user's name as the proposal.
        if (wynik == mrTworzPolacz) {
            OstatniBlad.clear();
            // Only the last processed user's result decides whether the list is reloaded. An
            // earlier success followed by a failure leaves it as it was.
            int ostatni = 0;
            for (int k = 0; k < lista->count(); ++k) {
                TDBUserParam *E = ListyUzyt->Pozycja(k);
                if (!lista->item(k)->isSelected() || !E || E->Polaczony == 1)
                    continue;
                Zamknij_okno_uzytkownika();
                Uaktualnij_dane_uzytkownika(QString(), QString(), E->name, true, E->uid, QString(), E->nazwisko,
                                            E->imie);
                ostatni = PolaczUzytkownikaZOperatorem(Polaczenie, UzytkownikLewy->Stan, *E);
            }
            // After a reload the current row goes back to the first entry.
            if (ostatni == 1) {
                ListyUzyt->Wypelnij_okno(Polaczenie);
                lista->setCurrentRow(0);
            }
            odswiez();
            continue;
        }
        // Set only on the Połącz path, where it is used after the save.
        TDBUserParam *E = nullptr;
        if (wynik == mrPolacz) {
            Zamknij_okno_uzytkownika();
            E = ListyUzyt->Pozycja(lista->currentRow());
            if (!E) {
                odswiez();
                continue;
            }
            const TUserRec &u = E->rekord;
            // The panel is filled from the manager's record for the current entry, with -1 as uid
            // and the entry's name proposed.
            Uaktualnij_dane_uzytkownika(TekstPola(u.Login), TekstPola(u.Login), E->name, true, -1,
                                        TekstPola(u.Password), TekstPola(u.Nazwisko), TekstPola(u.Imie));
            WierszPanelu(*UzytkownikLewy, TekstPola(u.Login), TekstPola(u.Password), TekstPola(u.Imie),
                         TekstPola(u.Nazwisko), 1);
            // A linked operator is always saved as active, whatever the checkbox shows.
            UzytkownikLewy->Wiersz.isactive = 1;
        } else if (wynik == platform::ui::mrOk || wynik == mrZastosuj) {
            const TCzescUzytkownika &u = UzytkownikLewy->Stan.Uzytkownik;
            // An operator with a row keeps its login. Otherwise the login typed into the panel is
            // used. Names and password come from the row as read, with source 0.
            const QString login =
                u.statusWiersza == scCzytany ? TekstPola(u.login) : UzytkownikLewy->ED_Login->text().trimmed();
            WierszPanelu(*UzytkownikLewy, login, TekstPola(u.password), TekstPola(u.imie), TekstPola(u.nazwisko), 0);
        } else {
            UstawOstatniBlad(QStringLiteral("Operacja przerwana przez operatora (X)."));
            break;
        }
        // 5.
        const int D = UzytkownikLewy->Zapisz(Polaczenie);
        // The generated password is shown at once, since the loop may go on to other users.
        if (D == 1 && !UzytkownikLewy->NoweHaslo.isEmpty())
            PokazNoweHaslo(TekstPola(UzytkownikLewy->Wiersz.login).toLower(), UzytkownikLewy->NoweHaslo);
        // OK saves and leaves the loop. A failed save there is kept as the error instead of being
        // shown.
        if (wynik == platform::ui::mrOk) {
            if (D != 1)
                UstawOstatniBlad(kBladAktualizacji);
            break;
        }
        // The manager records the link only after the save succeeded. The list entry is then
        // marked as linked.
        if (wynik == mrPolacz && D == 1) {
            if (ZapiszOperatoraUserMgr(Polaczenie, TekstPola(E->rekord.Login)) == 1) {
                PokazKomunikat(QStringLiteral("Uzytkownik połączony poprawnie."));
                // The last two arguments, both true, update the entry's state in the list.
                ListyUzyt->UstawStan(lista->currentRow(), true, true);
                E->Polaczony = 1;
            } else {
                PokazKomunikat(QStringLiteral("Błąd połączenia użytkownika."));
            }
        } else if (D != 1) {
            PokazKomunikat(kBladAktualizacji);
        }
        odswiez();
    }
    // 6.
    Zamknij_okno_uzytkownika();
    ZwolnijListeUzytkownikow();
}

// Links one database user E to an operator in the user manager and saves the operator through a
// panel that is never shown. Returns 1 once the save succeeded, even if the manager's link record
// then fails (that is only reported), and 0 when it stops earlier. K is the operator as the
// caller's panel read it.
int TUserBDDlg::PolaczUzytkownikaZOperatorem(Connection *polaczenie, const TStanOperatora &K, TDBUserParam &E)
{
    // 1.
    TUserRec Q{};
    const TDanePolaczenia *dane = ZnajdzDanePolaczenia(polaczenie);
    const QString N = dane ? dane->Nazwa : QString();
    QString L = E.uzytlogin;
    // Names and flags from K count only when K has a users-table row.
    const bool wiersz = K.Uzytkownik.statusWiersza == scCzytany;
    // 2. The user manager hands out no password where it only looks an
    // operator up: then the names alone decide.
    int przypadek = 0;
    const TUserRec &u = E.rekord;
    auto rowne = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    // Case 3: the manager's record already matches the row, by login and both names ignoring case,
    // and by password unless the record has none. Nothing is created.
    if (wiersz && !L.isEmpty() && rowne(TekstPola(u.Login), L) &&
        (TekstPola(u.Password).isEmpty() || TekstPola(u.Password) == TekstPola(K.Uzytkownik.password)) &&
        rowne(TekstPola(u.Imie), TekstPola(K.Uzytkownik.imie)) &&
        rowne(TekstPola(u.Nazwisko), TekstPola(K.Uzytkownik.nazwisko))) {
        przypadek = 3;
    } else {
        // Without a users-table login, the server login is tried next.
        if (L.isEmpty())
            L = E.servlogin;
        if (!L.isEmpty()) {
            const int C = CzyOperatorMaLacze(N, L, Q);
            // CzyOperatorMaLacze's answer picks the case: 1 or more means the login is already in
            // the manager (case 1), 0 means it is created under L (case 5), and a negative answer
            // means a new unique login is generated (case 15).
            przypadek = C >= 1 ? 1 : C == 0 ? 5 : 15;
        } else {
            L = E.name;
            L.remove(QLatin1Char(' '));
            // With no login at all, the user's name without spaces becomes the base of a generated
            // login. For example, "Jan Kowalski" gives "JanKowalski". An empty result (case 0)
            // stops.
            przypadek = L.isEmpty() ? 0 : 10;
        }
    }
    // 3.
    if (przypadek == 10 || przypadek == 15) {
        // The base stays L as found, and L is cleared so that only a free candidate sets it.
        const QString S = CzescBazyLoginu(dane ? dane->Baza : QString());
        const QString podstawa = L;
        L.clear();
        // Takes the first of up to 999 candidates the manager does not know, for example
        // base007Firma when 001 to 006 are taken.
        for (int n = 1; n <= 999 && L.isEmpty(); ++n) {
            const QString kandydat = KandydatLoginu(podstawa, n, S);
            if (CzyOperatorMaLacze(N, kandydat, Q) == 0)
                L = kandydat;
        }
        // All 999 candidates taken: the operation stops with a message.
        if (L.isEmpty()) {
            PokazKomunikat(QStringLiteral("Nie mozna utworzyc unikalnego loginu dla operatora.\rOperacja przerwana."));
            przypadek = 0;
        }
    }
    // 4. No built-in password: an operator without one gets a random one.
    QString wylosowane;
    if (przypadek == 5 || przypadek == 10 || przypadek == 15) {
        TUserRec nowy{};
        UstawPole(nowy.Login, L);
        QString haslo = TekstPola(K.Uzytkownik.password);
        if (haslo.isEmpty())
            haslo = wylosowane = LosoweHaslo();
        UstawPole(nowy.Password, haslo);
        const QString imie = wiersz ? TekstPola(K.Uzytkownik.imie) : QString();
        const QString nazwisko = wiersz ? TekstPola(K.Uzytkownik.nazwisko) : QString();
        UstawPole(nowy.Imie, imie.isEmpty() ? E.imie : imie);
        UstawPole(nowy.Nazwisko, nazwisko.isEmpty() ? E.nazwisko : nazwisko);
        nowy.IsAdmin = 0;
        // A new record is inactive only when the row exists and is inactive. Without a row it is
        // active.
        nowy.IsActive = wiersz && !K.Uzytkownik.isactive ? 0 : 1;
        // Written without a connection, then read back below under L.
        if (!ZapiszRekordOperatoraUserMgr(nullptr, nowy)) {
            PokazKomunikat(QStringLiteral("Nie udało sie utworzyć operatora: ") + L + QStringLiteral("\rOperacja przerwana."));
            przypadek = 0;
        }
    }
    if (przypadek == 0)
        return 0;
    // 5.
    TUserRec U{};
    if (!PobierzOperatoraUserMgr(L, U)) {
        PokazKomunikat(QStringLiteral("Błąd pobrania danych o operatorze: ") + L + QStringLiteral("\rOperacja przerwana."));
        return 0;
    }
    // The operator to fill is the row's login, else the server login, else L. The fill targets L,
    // so an operator under another login is renamed to L by the save.
    QString X = wiersz ? TekstPola(K.Uzytkownik.login) : QString();
    if (X.isEmpty() && K.LoginSerwera.status == scCzytany)
        X = TekstPola(K.LoginSerwera.login);
    if (X.isEmpty())
        X = L;
    TUser T;
    UstawPole(T.Stan.WybranyUzytkownikBD.proponowanaNazwa, E.name);
    // A panel on the stack, never shown. Its checkboxes, set by the fill, give the row's flags.
    T.wypelnij_User_Window(polaczenie, X, TekstPola(U.Nazwisko), TekstPola(U.Imie), L);
    // The manager keeps no password it would hand out: the one it was given.
    QString haslo = TekstPola(U.Password);
    if (haslo.isEmpty())
        haslo = wylosowane;
    WierszPanelu(T, TekstPola(U.Login), haslo, TekstPola(U.Imie), TekstPola(U.Nazwisko), 1);
    // An operator without a row is created active.
    if (T.Stan.Uzytkownik.statusWiersza != scCzytany)
        T.Wiersz.isactive = 1;
    if (T.Zapisz(polaczenie) != 1) {
        PokazKomunikat(QStringLiteral("Błąd procedury aktualizacji użytkownika: ") + L +
                       QStringLiteral("\rOperacja przerwana."));
        return 0;
    }
    // A password generated here is shown in preference to one the save generated.
    const QString noweHaslo = !wylosowane.isEmpty() ? wylosowane : T.NoweHaslo;
    if (!noweHaslo.isEmpty())
        PokazNoweHaslo(L, noweHaslo);
    if (ZapiszOperatoraUserMgr(polaczenie, L) == 1)
        E.Polaczony = 1;
    else
        PokazKomunikat(QStringLiteral("Błąd połączenia użytkownika: ") + L);
    // The link record failing still counts as success, because the operator itself was saved.
    return 1;
}

// ---- The exports' operations ---------------------------------------------------------

int UtworzLubAktualizujOperatora(Connection *polaczenie, const QString &stary, const TUserRec *rekord)
{
    // Each export forwards to the global window, which must exist. The create and delete forms
    // return 0 on success and 1 on failure, with the reason kept in the window's last error.
    return UserBDDlg->UtworzLubAktualizujOperatora(polaczenie, stary, rekord);
}

int UsunLubDezaktywujOperatora(Connection *polaczenie, const QString &login)
{
    return UserBDDlg->UsunLubDezaktywujOperatora(polaczenie, login);
}

void ZarzadzajOperatorami(Connection *polaczenie) { UserBDDlg->ZarzadzajOperatorami(polaczenie); }

// A database user picked in the list: its panels, and what may be done.
void TUserBDDlg::WybranoUzytkownikaBazy(const TDBUserParam &p)
{
    // Builds the left panel from the list's current login and names, with the picked user's name
    // proposed. OK and Zastosuj are enabled only for a linked user (Polaczony 1).
    const bool polaczony = p.Polaczony == 1;
    const TListyUzyt &l = *ListyUzyt;
    Zamknij_okno_uzytkownika();
    // The login, uid and names come from the list object, not from p. Only p's name and link state
    // are used here.
    Uaktualnij_dane_uzytkownika(l.Login, l.Login, p.name, true, l.Uid, QString(), l.Nazwisko, l.Imie);
    UzytkownikLewy->Przelacz_komponenty_uzyt_polaczony(polaczony);
    OKBtn->setEnabled(polaczony);
    BT_Zastosuj->show();
    BT_Zastosuj->setEnabled(polaczony);
    BT_Polacz->show();
    // Połącz is enabled only when Polaczony is -1. Tworz/Polacz stays enabled for any pick, since
    // its handler checks the selection itself.
    BT_Polacz->setEnabled(p.Polaczony == -1);
    BT_TworzPolacz->show();
    BT_TworzPolacz->setEnabled(true);
}
