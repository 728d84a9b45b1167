/*
 * Builds the main window's menu from one table of action descriptions and decides which actions
 * may run. Subsystems plug in through three registries held in function-local statics: openers by
 * action name, handlers called when a top-level menu is about to open, and the data-configurator
 * dialog. Openers and the configurator are read while the menu is built, so they count only if
 * registered before TfmMenuG is constructed; menu-open handlers are looked up each time a menu
 * opens. FormCreate disables all but four actions, and FormActivate enables whole categories by
 * the bits of Uprawnienia on each show and activation. Closing the window closes every other
 * visible top-level window and ends the running event loop.
 */
#include "app/fmMenuG.h"

#include "app/AboutBox.h"
#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/KonfiguracjaBibliotek.h"
#include "app/RokOplaty.h"
#include "app/Settings.h"
#include "app/SplashForm.h"
#include "app/fmDokumentacja.h"
#include "app/fmED_Slownik_RGR.h"
#include "platform/os/Process.h"
#include "platform/ui/Messages.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QMenuBar>
#include <QShowEvent>
#include <QStatusBar>
#include <QThread>
#include <algorithm>
#include <map>

TfmMenuG *fmMenuG = nullptr;

namespace {

// A function-local static, so registrations made during other files' static initialisation find it
// already constructed.
std::map<QString, OtwieraczAkcji> &rejestrAkcji()
{
    static std::map<QString, OtwieraczAkcji> rejestr;
    return rejestr;
}

// Names of the two dynamic properties each action carries: its category and whether it has
// something to run.
const char *const kKategoria = "kategoria";
const char *const kDostepna = "dostepna";

// Category keys, compared only between actions and never shown, so they need not match the menu
// titles.
const QString kSlownik = QStringLiteral("&Słownik");
const QString kObiekty = QStringLiteral("&Obiekty");
const QString kPrzegladanie = QStringLiteral("&Przeglądanie");
const QString kAktualizacja = QStringLiteral("&Aktualizacja");
const QString kWydruki = QStringLiteral("&Wydruki");
const QString kSpecjalne = QStringLiteral("&Specjalne");
const QString kPomoc = QStringLiteral("&Pomoc");

// Actions that are enabled whatever the rights.
const QStringList kZawszeWlaczone = {"ActionKoniec", "ActionWyloguj", "ActionAbout",
                                     "ActionDokumentacja"};

// ZbudujMenu reads this once to decide whether &Konfigurator danych is ever available; a later
// registration only reaches ShowDataConfigDlg.
std::function<int()> &dialogKonfiguratora()
{
    static std::function<int()> dialog;
    return dialog;
}

// The configuration file of the working directory, which names the
// operator library.
QString PlikKonfiguracjiMenu() { return KatalogRoboczy + QStringLiteral("/KXVVelta.ini"); }

// The operator library's users manager, on the program's database as the
// operator logged in.
void ActionOperatorzyExecute()
{
    // Uses the login globals as they stand when the action runs.
    AdministracjaOperatorow(PlikKonfiguracjiMenu(), BazaSerwer, NazwaBazy, BazaLogin, BazaHaslo);
}

void slownik(int typ, const QString &tytul = QString())
{
    // Dictionaries open read-only unless EdycjaSlownikow is set.
    OtworzSlownik(typ, !EdycjaSlownikow, tytul);
}

} // namespace

void ZarejestrujAkcjeMenu(const QString &nazwaAkcji, OtwieraczAkcji otwieracz)
{
    // A second registration under the same name replaces the first.
    rejestrAkcji()[nazwaAkcji] = std::move(otwieracz);
}

static std::map<QString, std::function<void(TfmMenuG &)>> &rejestrOtwarcMenu()
{
    static std::map<QString, std::function<void(TfmMenuG &)>> rejestr;
    return rejestr;
}

// Keyed by the top-level menu title exactly as written in the table, ampersand included, e.g.
// "&Słowniki".
void ZarejestrujOtwarcieMenu(const QString &tytulMenu, std::function<void(TfmMenuG &)> obsluga)
{
    rejestrOtwarcMenu()[tytulMenu] = std::move(obsluga);
}

// A later call replaces the dialog. An empty function makes ShowDataConfigDlg return mrCancel.
void ZarejestrujDialogKonfiguratora(std::function<int()> pokaz)
{
    dialogKonfiguratora() = std::move(pokaz);
}

OtwieraczAkcji OtwieraczAkcjiMenu(const QString &nazwaAkcji)
{
    auto it = rejestrAkcji().find(nazwaAkcji);
    // An unknown name gives an empty opener, which leaves the action unavailable.
    return it == rejestrAkcji().end() ? OtwieraczAkcji() : it->second;
}

// One action of the menu: where it stands, its caption and name, its
// category and what it does (nothing: the form is registered by its
// subsystem, or the action is inert).
struct TfmMenuG::OpisAkcji {
    QString menu;      // "" = top level of the menu bar
    QString podmenu;   // "" = directly in the menu
    QString tytul;
    QString nazwa;
    QString kategoria;
    std::function<void()> wykonaj;
    // When set, wykonaj is ignored and the opener registered under nazwa is taken at build time.
    // With none registered, the action can never be enabled.
    bool zarejestrowana = false;
};

TfmMenuG::TfmMenuG(QWidget *parent)
    : QMainWindow(parent), SB(new QStatusBar(this)), Image1(new QLabel(this))
{
    setObjectName("fmMenuG");
    setWindowTitle(QStringLiteral("MENU GŁÓWNE "));
    setMinimumSize(800, 600);
    // Opens maximised; the minimum size applies once the user restores the window.
    setWindowState(Qt::WindowMaximized);
    setPalette(QPalette(Qt::white));
    setAutoFillBackground(true);
    setStatusBar(SB);
    // Panel 0 shows the fee year, 1 the title and version, 2 the server, 3 the database and 4
    // status messages.
    for (QLabel *&panel : Panele) {
        panel = new QLabel(SB);
        panel->setFixedWidth(200);
        SB->addWidget(panel);
    }
    Image1->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    Image1->setContentsMargins(0, 0, 20, 20);
    setCentralWidget(Image1);
    // Must come before FormCreate, which looks actions up by name and uses what Akcja returns
    // without a null check. It must also come before the minimum width below, which needs the
    // finished bar.
    ZbudujMenu();
    // Never narrower than its menu bar: a "Pomoc" folded behind the bar's
    // extension arrow is not found.
    setMinimumWidth(std::max(minimumWidth(), menuBar()->sizeHint().width()));
    FormCreate();
}

void TfmMenuG::ZbudujMenu()
{
    const QString sl = QStringLiteral("&Słowniki");
    const QString ob = QStringLiteral("O&biekty");
    const QString pr = QStringLiteral("&Przeglądanie");
    const QString ak = QStringLiteral("&Aktualizacja");
    const QString wy = QStringLiteral("&Wydruki");
    const QString sp = QStringLiteral("Sp&ecjalne");
    const QString po = QStringLiteral("P&omoc");
    const QString czynsze = QStringLiteral("&Czynsze dzierżawne");
    const QString dokumenty = QStringLiteral("&Dokumenty");
    const QString zestawienia = QStringLiteral("&Zestawienia");

    // Table order is menu order: a top-level menu takes the place of its first entry. Entries with
    // an empty menu sit on the bar itself between the menus, as &Zmiana does. &Import - SWDE sits
    // on the bar too, yet belongs to the Aktualizacja category. Entries with neither a function
    // nor the registered flag, such as &Umowy, stay disabled whatever the rights.
    const std::vector<OpisAkcji> opisy = {
        {sl, czynsze, "&Strefy", "ActionStrefyCzynszu", kSlownik, [] { slownik(29); }},
        {sl, czynsze, "&Rodzaje działalności", "ActionPrzedmiotDzialalnosci", kSlownik,
         [] { slownik(30); }},
        {sl, czynsze, "&Definicje stawek", "ActionStawkiCzynszuDzierzawnego", kSlownik, {}, true},
        {sl, "", "&Sposoby pozyskania", "ActionSposobyPozyskania", kSlownik, [] { slownik(1); }},
        {sl, "", "&Metody ustalenia wartości", "ActionMetodyUstaleniaWartosci", kSlownik,
         [] { slownik(2); }},
        {sl, "", "&Lista biegłych", "ActionListaBieglych", kSlownik, [] { slownik(3); }},
        {sl, "", "&Rodzaje obciążeń prawem rzeczowym", "ActionRodzajeObciazenPrawemRzeczowym",
         kSlownik, [] { slownik(5); }},
        {sl, "", "R&odzaje władania gruntem", "Action1", kSlownik,
         [] { OtworzSlownikWladania(!EdycjaSlownikow); }},
        {sl, dokumenty, "Ź&ródła dokumentów", "Action2", kSlownik, [] { slownik(11); }},
        {sl, dokumenty, "R&odzaje dokumentów", "Action4", kSlownik, [] { slownik(15); }},
        {sl, "", "Rod&zaje osób", "Action3", kSlownik, [] { slownik(12); }},
        {sl, "", "Rodz&aje użytkowania gruntem - grupy rodzajowe", "Action5", kSlownik,
         [] {
             // Each click opens a new window, which deletes itself on close.
             auto *form = new TfmED_Slownik_RGR(nullptr);
             form->TylkoOdczyt = !EdycjaSlownikow;
             form->setAttribute(Qt::WA_DeleteOnClose);
             form->show();
         }},
        {sl, "", "M&iejscowości i ulice", "Action6", kSlownik, {}, true},
        {sl, "", "Rodza&je zmian", "Action7", kSlownik, [] { slownik(20); }},
        {sl, "", "R&ejestr osób prawnych", "Action8", kSlownik, [] { slownik(18); }},
        {sl, "", "Sąd&y rejestrowe", "Action9", kSlownik, [] { slownik(19); }},
        {sl, "", "S&tawki procentowe opłat", "Action10", kSlownik,
         [] { OtworzSlownikVAT(21, false); }},
        {sl, "", "Sta&wki VAT", "Action11", kSlownik, [] { OtworzSlownikVAT(22, false); }},
        {sl, "", "Rodzaje &uzbrojenia", "Action12", kSlownik, [] { slownik(23); }},
        {sl, "", "Rodzaje roszczeń", "Action13", kSlownik,
         [] { slownik(24, QStringLiteral("RODZAJE ROSZCZEŃ DO NIERUCHOMOŚCI")); }},
        {sl, "", "Rodzaje &postępowań administracyjnych", "Action14", kSlownik,
         [] { slownik(25, QStringLiteral("RODZAJE POSTĘPOWAŃ ADMINISTRACYJNYCH")); }},
        {sl, "", "Rodzaje umów", "Action15", kSlownik,
         [] { slownik(26, QStringLiteral("RODZAJE UMÓW")); }},
        {sl, "", "Sposo&by wykorzystania przedmiotu umowy", "Action16", kSlownik,
         [] { slownik(27, QStringLiteral("SPOSOBY WYKORZYSTANIA PRZEDM. UMOWY")); }},
        {sl, "", "Rodzaje zbycia nieruc&homości", "Action23", kSlownik, [] { slownik(13); }},
        {sl, "", "Rodzaje lo&kali", "Action22", kSlownik, [] { slownik(10); }},
        {sl, "", "Przeznaczenie budynków", "Action21", kSlownik, [] { slownik(9); }},
        {sl, "", "Rodzaje władania lokalem", "Action20", kSlownik, [] { slownik(8); }},
        {sl, "", "Rodzaje pla&nów wykorzystania nieruchomości", "Action17", kSlownik,
         [] { slownik(28, QStringLiteral("PLANY WYKORZYSTANIA NIERUCHOMOŚCI")); }},
        {sl, "", "Nadawanie nazw unikalnych", "SlownikUnikAction", kSlownik, {}, true},
        {ob, "", "&Działki", "Action24", kObiekty, {}, true},
        {ob, "", "&Plan zagospodarowania przestrzennego", "Action25", kObiekty, {}, true},
        {ob, "", "Do&kumenty", "Action26", kObiekty, {}, true},
        {ob, "", "&Umowy", "Action27", kObiekty, {}},
        {ob, "", "&Roszczenia", "Action28", kObiekty, {}},
        {ob, "", "P&ostępowania", "Action29", kObiekty, {}},
        {ob, "", "D&ziałki wyłączone z zasobu", "actionRejestrRIO", kObiekty, {}, true},
        {ob, "", "&Eksport opłat do pliku", "actionExport", kObiekty,
         [this] { actionExportExecute(); }},
        {"", "", "&Zmiana", "ActionZmiana", QString(), {}, true},
        {pr, "", "&Działki", "Action30", kPrzegladanie, {}, true},
        {pr, "", "&Osoby", "Action31", kPrzegladanie, {}, true},
        {pr, "", "&Rodzaje użytkowania gruntu", "Action32", kPrzegladanie, {}, true},
        {pr, "", "O&bręby", "Action33", kPrzegladanie, {}, true},
        {pr, zestawienia, "&Zapis stanu bazy danych", "Action35", kPrzegladanie, {}, true},
        {pr, zestawienia, "&Generowanie zestawienia", "Action36", kPrzegladanie, {}, true},
        {pr, "", "&Stany bazy", "Action37", kPrzegladanie, {}, true},
        {ak, "", "&Start", "aktStart", kAktualizacja, {}, true},
        {ak, "", "&Porzuć", "aktPorzuc", kAktualizacja, {}, true},
        {ak, "", "&Raporty", "aktRaporty", kAktualizacja, {}, true},
        {ak, "", "&Aktualizacja osób", "aktAktOsob", kAktualizacja, {}, true},
        {ak, "", "A&ktualizacja działek", "aktAktDzialek", kAktualizacja, {}, true},
        {wy, "", "&Opłaty", "Action43", kWydruki, {}, true},
        {wy, "", "&Generowanie dokumentów - Zmiana opłat", "Action44", kWydruki, {}, true},
        {wy, "", "&Działki z wyłączonych grup rejestrowych", "RapDzialkiWylaczoneGrupyRej",
         kWydruki, {}, true},
        {"", "", "&Import - SWDE bazy GMINA", "ImportSWDE", kAktualizacja, {}, true},
        {sp, "", "Ładowanie bazy danymi z ewidencji gruntów - GMINA", "Action46", kSpecjalne, {}, true},
        {sp, "", "&Konfigurator danych", "DataConfigAction", kSpecjalne,
         dialogKonfiguratora() ? std::function<void()>([] { ShowDataConfigDlg(); })
                               : std::function<void()>()},
        {sp, "", "&Operatorzy", "ActionOperatorzy", kSpecjalne,
         AdministracjaOperatorowDostepna(PlikKonfiguracjiMenu())
             ? std::function<void()>([] { ActionOperatorzyExecute(); })
             : std::function<void()>()},
        {"", "", "&Koniec", "ActionKoniec", QString(), [this] { ActionKoniecExecute(); }},
        {"", "", "W&yloguj", "ActionWyloguj", QString(), [] { RestartProgramu(); }},
        {po, "", "&Dokumentacja", "ActionDokumentacja", kPomoc,
         [this] { ActionDokumentacjaExecute(); }},
        {po, "", "&O programie...", "ActionAbout", kPomoc, [] { ShowAboutBox(); }},
    };

    // Keys are the menu title, or title/submenu, so each menu and submenu is created once.
    std::map<QString, QMenu *> menus;
    for (const OpisAkcji &opis : opisy) {
        QMenu *menu = nullptr;
        if (!opis.menu.isEmpty()) {
            QMenu *&top = menus[opis.menu];
            if (!top) {
                top = menuBar()->addMenu(opis.menu);
                // The handler is looked up when the menu opens, so it may be registered after the
                // window is built.
                connect(top, &QMenu::aboutToShow, this, [this, tytul = opis.menu] {
                    auto it = rejestrOtwarcMenu().find(tytul);
                    if (it != rejestrOtwarcMenu().end() && it->second)
                        it->second(*this);
                });
            }
            menu = top;
            if (!opis.podmenu.isEmpty()) {
                QMenu *&sub = menus[opis.menu + "/" + opis.podmenu];
                if (!sub)
                    sub = top->addMenu(opis.podmenu);
                menu = sub;
            }
        }
        // A null menu places the action directly on the menu bar.
        DodajAkcje(menu, opis);
    }
}

QAction *TfmMenuG::DodajAkcje(QMenu *menu, const OpisAkcji &opis)
{
    auto *akcja = new QAction(opis.tytul, this);
    akcja->setObjectName(opis.nazwa);
    akcja->setProperty(kKategoria, opis.kategoria);
    std::function<void()> wykonaj = opis.wykonaj;
    if (opis.zarejestrowana)
        wykonaj = OtwieraczAkcjiMenu(opis.nazwa);
    // Available means there is something to run; UstawAkcje never enables an action without it.
    akcja->setProperty(kDostepna, bool(wykonaj));
    if (wykonaj)
        connect(akcja, &QAction::triggered, this, [wykonaj] { wykonaj(); });
    if (menu)
        menu->addAction(akcja);
    else
        menuBar()->addAction(akcja);
    // akcje_ keeps creation order. Akcja searches it linearly and returns the first match, or
    // null.
    akcje_ << akcja;
    return akcja;
}

QAction *TfmMenuG::Akcja(const QString &nazwa) const
{
    for (QAction *a : akcje_)
        if (a->objectName() == nazwa)
            return a;
    return nullptr;
}

void TfmMenuG::UstawAkcje(QAction *akcja, bool wartosc)
{
    // Enabled only when asked for and available. ActionKoniec is always available, while Action27
    // stays disabled even with PRAWO_OBIEKTY set.
    akcja->setEnabled(wartosc && akcja->property(kDostepna).toBool());
}

void TfmMenuG::UstawKategorie(const QString &kategoria, bool wartosc)
{
    for (QAction *a : akcje_)
        if (a->property(kKategoria).toString() == kategoria)
            UstawAkcje(a, wartosc);
}

void TfmMenuG::FormCreate()
{
    Akcja("aktStart")->setEnabled(false);
    // Hiding does not touch the enabled state, which the rights still set.
    Akcja("actionRejestrRIO")->setVisible(RejestrRIOWlaczony);
    Akcja("Action46")->setVisible(false);
    Panele[0]->setAlignment(Qt::AlignCenter);
    const int rok = PobierzRokOplaty();
    // A year of 0 passes an empty text to TekstRokuOplat.
    Panele[0]->setText(TekstRokuOplat(rok ? QString::number(rok) : QString()));
    // The starting state: every action disabled except the four in kZawszeWlaczone.
    for (QAction *a : akcje_)
        UstawAkcje(a, kZawszeWlaczone.contains(a->objectName()));
}

void TfmMenuG::FormShow()
{
    Panele[1]->setText(TytulAplikacji() + QStringLiteral(" (%1.%2.%3)")
                                              .arg(WersjaGlowna, WersjaPodrzedna, WersjaWydania));
    Panele[2]->setText(QStringLiteral("Serwer : ") + BazaSerwer);
    Panele[3]->setText(QStringLiteral("Baza danych : ") + NazwaBazy);
    PokazLogo();
}

// Runs on every show made by the program and on every window activation. Rights granted since the
// last run are therefore picked up, and the title follows NazwaUzytkownika.
void TfmMenuG::FormActivate()
{
    // Rights only ever enable here; nothing is disabled on activation.
    if (Uprawnienia & PRAWO_OBIEKTY) {
        UstawKategorie(kObiekty, true);
        UstawKategorie(kAktualizacja, true);
        UstawKategorie(kSpecjalne, true);
    }
    // ActionZmiana has no category, so it is enabled on its own.
    if (Uprawnienia & PRAWO_ZMIANY)
        UstawAkcje(Akcja("ActionZmiana"), true);
    if (Uprawnienia & PRAWO_WYDRUKI)
        UstawKategorie(kWydruki, true);
    if (Uprawnienia & PRAWO_PRZEGLADANIE)
        UstawKategorie(kPrzegladanie, true);
    if (Uprawnienia & PRAWO_SLOWNIKI)
        UstawKategorie(kSlownik, true);
    setWindowTitle(QStringLiteral("MENU GŁÓWNE użytkownik: ") + NazwaUzytkownika);
}

void TfmMenuG::OdswiezRokOplaty()
{
    // Settings are loaded afresh on each call, so a year saved elsewhere shows without a restart.
    TSettings settings;
    settings.LoadSettings();
    const QString rok = settings.RokOplaty();
    Panele[0]->setAlignment(Qt::AlignCenter);
    Panele[0]->setText(TekstRokuOplat(rok));
}

// Status messages go to the last panel and replace any earlier one.
void TfmMenuG::SetStatusMsg(const QString &text) { Panele[4]->setText(text); }

QString TfmMenuG::PanelText(int index) const { return Panele.at(size_t(index))->text(); }

void TfmMenuG::PokazLogo()
{
    // Scaled to 210 pixels wide, with the height in proportion.
    const QImage logo = TSplashForm::ObrazSplash().scaledToWidth(210, Qt::SmoothTransformation);
    Image1->setPixmap(QPixmap::fromImage(logo));
}

// Goes through closeEvent, which closes every other window and ends the loop.
void TfmMenuG::ActionKoniecExecute() { close(); }

QString PlikDokumentacji()
{
    // Resolved against the current directory at call time, not the executable's folder.
    return QDir::current().absoluteFilePath(
        QStringLiteral("Dokumentacja/Dokumentacja_Korvex_6_Velta.html"));
}

void TfmMenuG::ActionDokumentacjaExecute()
{
    PokazDokumentacje(PlikDokumentacji(), this);
}

// The export entry only reports that the option is unavailable.
void TfmMenuG::actionExportExecute()
{
    platform::ui::messageBox(QStringLiteral("Opcja dodatkowa niedostępna."),
                             QStringLiteral("Eksport"), platform::ui::Icon::Information);
}

void TfmMenuG::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window. Only
    // shows made by the program refresh the panels and rights.
    if (!event->spontaneous()) {
        FormShow();
        FormActivate();
    }
}

void TfmMenuG::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    // An ignored close leaves every window open.
    if (!event->isAccepted())
        return;
    // Non-modal windows (dictionaries, browsers) would keep the message loop
    // running after the main window has gone; they close with it.
    for (QWidget *okno : QApplication::topLevelWidgets())
        if (okno != this && okno->isVisible())
            okno->close();
    // Only a running loop is ended: asked with none running, the request
    // would end the next dialog's loop instead.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

bool TfmMenuG::event(QEvent *event)
{
    // Each activation, such as returning from a dictionary window, re-applies the rights.
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QMainWindow::event(event);
}

QString NazwaKomputera() { return platform::os::computerName(); }

int ShowDataConfigDlg()
{
    // The right that enables the Specjalne category is checked again here, for callers outside the
    // menu.
    if (!(Uprawnienia & PRAWO_OBIEKTY)) {
        platform::ui::showMessage(
            QStringLiteral("Brak uprawnień administracyjnych do uruchomienia tego dialogu!"));
        return platform::ui::mrCancel;
    }
    const std::function<int()> &pokaz = dialogKonfiguratora();
    // With no configurator registered the result is mrCancel, the same as with missing rights.
    return pokaz ? pokaz() : platform::ui::mrCancel;
}
