/*
 * Drives the update run from the menu: each handler reads the single open run from the IMPORT
 * table, asks the clerk to confirm, and hands one or more server functions to a
 * TExecStoredProcThread while a modal progress window blocks in PrzekazDoWatku. The worker reports
 * through ThreadMessage, which keeps the last message and whether it was the success text, and
 * through ThreadTerminated, which passes that message to the progress window; PrzekazDoWatku then
 * returns the success flag. UstawAkcje sets which steps are enabled from the open run's stan and
 * krok, both for the main menu's actions and for the hidden classic menu. After a successful
 * parcel step, skipped rows are reported and, when share changes qualify, the fee update dialog
 * follows.
 */
#include "update/AktualizacjaMenu.h"

#include "app/dmRolvana.h"
#include "app/fmMenuG.h"
#include "app/Globals.h"
#include "app/StopWatch.h"
#include "fees/update/UpdatePaymentDlg.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/Messages.h"
#include "update/CallbackThread.h"
#include "update/fmImport.h"
#include "update/ImportProgressForm.h"

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

using platform::db::DbError;
using platform::db::Query;
namespace ui = platform::ui;

namespace {

// The worker's exact success text. ThreadMessage counts a step as succeeded only on code 0 with
// this message, so it must match the text the worker sends after its commit.
const QString kWykonano = QStringLiteral("Wykonano pomyślnie!");
// Limit for the description. It is applied to the edit field and again to the text read back, so
// preset or pasted text longer than this is cut.
const int kDlugoscOpisu = 250;

// Holders of the run whose marked share change was applied, of perpetual
// usufruct, whose current register row pays fees.
const char *const kZmianaUdzialow =
    "select\n"
    " IP.kod_podmM kodp\n"
    ",IP.zUdzial\n"
    " from IMP_PODMIOT IP\n"
    "\t\tinner join M_PODMIOT P on IP.kodSIT = P.kodSIT and P.kz is null\n"
    "where\n"
    "IP.kop =:kop  and\n"
    "charindex('wieczyst', IP.kch_opis) > 0 and\n"
    "IP.zUdzial is not null and\n"
    "IP.zapisac = 1 and\n"
    "P.oplaty = 1";

// The run as its progress window names it: by its description as the server
// holds it, or by its number when it has none.
QString nazwaAktualizacji(int kod, const QString &opis)
{
    // Example: kod 7 with opis "  " gives "nr 7". A non-blank description is returned as it is,
    // untrimmed.
    return opis.trimmed().isEmpty() ? QStringLiteral("nr %1").arg(kod) : opis;
}

// Shows a caught server error: the DbError's own message when the exception is one, otherwise
// what() decoded as UTF-8.
void bladSerwera(const std::exception &e)
{
    const auto *db = dynamic_cast<const DbError *>(&e);
    ui::error(db ? db->message() : QString::fromUtf8(e.what()));
}

} // namespace

// qrZmianaUdzialow starts null and is built on first use in SprawdzZmianyUdzialow. The classic
// menu is parented to the menu window, and its items call the step handlers directly.
TAktualizacjaMenu::TAktualizacjaMenu(TfmMenuG *menu)
    : QObject(menu), qrZmianaUdzialow(nullptr), mmMenu(new QMenu(menu)), menu_(menu)
{
    setObjectName(QStringLiteral("AktualizacjaMenu"));
    mmMenu->setObjectName(QStringLiteral("mmMenu"));
    QMenu *akt = mmMenu->addMenu(QStringLiteral("&AKTUALIZACJA"));
    akt->setObjectName(QStringLiteral("mmAktualizacja"));
    // aboutToShow runs before the submenu is drawn, so the enabled state reflects the server's
    // state at the moment it opens.
    connect(akt, &QMenu::aboutToShow, this, [this] { mmAktualizacjaClick(); });
    // This order must match the kolejnosc list in mmAktualizacjaClick, which finds these actions
    // by their position.
    const std::pair<const char *, void (TAktualizacjaMenu::*)()> pozycje[] = {
        {"&START", &TAktualizacjaMenu::aktStartExecute},
        {"&PORZUĆ", &TAktualizacjaMenu::aktPorzucExecute},
        {"RAPORTY", &TAktualizacjaMenu::aktRaportyExecute},
        {"AKTUALIZACJA OSÓB", &TAktualizacjaMenu::aktAktOsobExecute},
        {"AKTUALIZACJA DZIAŁEK", &TAktualizacjaMenu::aktAktDzialekExecute},
    };
    for (const auto &[tytul, obsluga] : pozycje)
        connect(akt->addAction(QString::fromUtf8(tytul)), &QAction::triggered, this, obsluga);
    QMenu *sp = mmMenu->addMenu(QStringLiteral("SPECJALNE"));
    connect(sp->addAction(QStringLiteral("Ładowanie bazy danymi z ewidencji gruntów - GMINA")), &QAction::triggered,
            this, &TAktualizacjaMenu::Action46Execute);
}

// With a null menu, one program-wide instance is created on the first call and returned ever
// after. Otherwise a direct child of that window is reused, so repeated calls for one window
// return the same instance.
TAktualizacjaMenu *TAktualizacjaMenu::Dla(TfmMenuG *menu)
{
    if (!menu) {
        static TAktualizacjaMenu *programu = new TAktualizacjaMenu(nullptr);
        return programu;
    }
    if (auto *jest = menu->findChild<TAktualizacjaMenu *>(QString(), Qt::FindDirectChildrenOnly))
        return jest;
    return new TAktualizacjaMenu(menu);
}

// Status text goes only to the owning window; the program-wide instance has none and drops it.
void TAktualizacjaMenu::Status(const QString &text)
{
    if (menu_)
        menu_->SetStatusMsg(text);
}

// Takes the lowest-numbered run whose stan is not 2. With no such row the defaults stay: kod 0,
// stan and krok -1, empty opis. Exceptions from open() are not caught here but reach the caller.
TAktualizacjaMenu::Aktualizacja TAktualizacjaMenu::OtwartaAktualizacja()
{
    Query QIMP(dmRolvana->ADO);
    QIMP.setSql(QStringLiteral("select kod,stan, krok, data_start, data_koniec,kto, opis from IMPORT\n"
                               "where stan<>2 order by kod limit 1"));
    QIMP.open();
    Aktualizacja a;
    if (!QIMP.isEmpty()) {
        a.kod = QIMP.field(QStringLiteral("kod")).toInt();
        a.stan = QIMP.field(QStringLiteral("stan")).toInt();
        a.krok = QIMP.field(QStringLiteral("krok")).toInt();
        a.opis = QIMP.field(QStringLiteral("opis")).toString();
    }
    return a;
}

// The steps the open run allows: Start without one, then abandon and the
// review with the persons step (stan 0) or the parcels step (stan 1); any
// other state leaves them as they are. A run whose preparation never ended
// (the program was stopped during Start) has nothing to review or apply:
// Start prepares it again, or it is abandoned.
void TAktualizacjaMenu::UstawAkcje(const std::function<QAction *(const QString &)> &akcja)
{
    const Aktualizacja a = OtwartaAktualizacja();
    // A run whose stan is neither 0 nor 1 leaves every action's enabled state as it was.
    if (a.kod != 0 && a.stan != 0 && a.stan != 1)
        return;
    // Example: kod 5, stan 0, krok 0 makes przerwana true, so only Start and abandon are enabled.
    // With krok 1, Start is disabled, abandon, review and persons are enabled, and parcels stays
    // disabled.
    const bool przerwana = a.kod != 0 && a.krok == 0;
    const bool gotowa = a.kod != 0 && !przerwana;
    const std::pair<const char *, bool> stany[] = {
        {"aktStart", a.kod == 0 || przerwana}, {"aktPorzuc", a.kod != 0}, {"aktRaporty", gotowa},
        {"aktAktOsob", gotowa && a.stan == 0}, {"aktAktDzialek", gotowa && a.stan == 1},
    };
    // Names the callback cannot resolve come back null and are skipped.
    for (const auto &[nazwa, wlaczona] : stany)
        if (QAction *x = akcja(QString::fromUtf8(nazwa)))
            x->setEnabled(wlaczona);
}

void TAktualizacjaMenu::ActionMainMenuBar1Popup()
{
    // Without the objects right, or for the program-wide instance that has no window, the main
    // menu's actions are not touched.
    if (!(Uprawnienia & PRAWO_OBIEKTY) || !menu_)
        return;
    UstawAkcje([this](const QString &nazwa) { return menu_->Akcja(nazwa); });
}

// The classic items stand in the order of the actions.
void TAktualizacjaMenu::mmAktualizacjaClick()
{
    const QList<QAction *> pozycje = mmMenu->findChild<QMenu *>(QStringLiteral("mmAktualizacja"))->actions();
    UstawAkcje([&pozycje](const QString &nazwa) -> QAction * {
        static const QStringList kolejnosc = {"aktStart", "aktPorzuc", "aktRaporty", "aktAktOsob", "aktAktDzialek"};
        // Maps each action name to the submenu action at the same index. A name outside the list,
        // or an index beyond the item count, gives null and is skipped.
        const int i = int(kolejnosc.indexOf(nazwa));
        return i >= 0 && i < pozycje.size() ? pozycje[i] : nullptr;
    });
}

// On cancel, opis is left unchanged. On acceptance it is replaced by the typed text, never longer
// than the limit.
bool TAktualizacjaMenu::ZapytajOOpis(QString &opis, QWidget *owner)
{
    QInputDialog pytanie(owner);
    pytanie.setWindowTitle(QStringLiteral("OPIS AKTUALIZACJI"));
    pytanie.setLabelText(QStringLiteral("Wpisz ciąg znaków:"));
    pytanie.setTextValue(opis.left(kDlugoscOpisu));
    pytanie.setOkButtonText(QStringLiteral("OK"));
    pytanie.setCancelButtonText(QStringLiteral("Anuluj"));
    if (auto *edycja = pytanie.findChild<QLineEdit *>())
        edycja->setMaxLength(kDlugoscOpisu);
    if (pytanie.exec() != QDialog::Accepted)
        return false;
    opis = pytanie.textValue().left(kDlugoscOpisu);
    return true;
}

// Blocks in the progress window's exec() until it closes. Meanwhile the worker's callbacks are
// delivered in the main thread through that event loop and set powodzenie_.
bool TAktualizacjaMenu::PrzekazDoWatku(const QString &opis, const QString &faza,
                                       std::vector<WywolanieProcedury> procedury, bool nowePolaczenie)
{
    auto *dialog = new TImportProgressForm(menu_);
    dialog->setWindowTitle(QStringLiteral("%1 - %2").arg(dialog->windowTitle(), opis));
    dialog->SetMsg1(faza);
    dialog->SetMsg2(QStringLiteral("Proszę czekać"));
    dialog->StopWatch1->Start();
    // Postep and Watek are guarded pointers. They turn null once the window is deleted or the
    // thread has deleted itself, so later callbacks skip them.
    Postep = dialog;

    // Worker connection parameters are rebuilt from the globals only when asked (Start) or when
    // none are stored yet. The computer name is set as the application name. Other steps reuse the
    // parameters of the last build.
    if (nowePolaczenie || !PolaczenieWatku) {
        platform::db::ConnectionParams p = TdmRolvana::ParametryZGlobalnych();
        p.applicationName = NazwaKomputera();
        PolaczenieWatku = p;
    }
    // Reset before the worker starts, so a run that never sends the success text returns false.
    powodzenie_ = false;
    OstatniKomunikat.clear();
    auto *watek = new TExecStoredProcThread(*PolaczenieWatku, std::move(procedury),
                                            [this](const QString &m, int k) { ThreadMessage(m, k); });
    // OnTerminate runs in the main thread after the worker's body has returned.
    watek->OnTerminate = [this] { ThreadTerminated(); };
    watek->SetOpis(faza);
    Watek = watek;
    watek->start();
    // The worker starts before exec(), so its first messages may wait in the queue until the
    // window's loop runs. The dialog is deleted once exec() returns, which nulls Postep.
    dialog->exec();
    delete dialog;
    return powodzenie_;
}

void TAktualizacjaMenu::ThreadMessage(const QString &msg, int code)
{
    OstatniKomunikat = msg;
    // Success is recomputed on every message. The start message (code 0 with the phase text) sets
    // it to false, and only the final success text sets it to true.
    powodzenie_ = code == 0 && msg == kWykonano;
    Status(msg);
    // An error or the success ends the step; an error box may follow.
    if (Postep && (code != 0 || powodzenie_))
        Postep->KoniecKroku(msg);
}

void TAktualizacjaMenu::ThreadTerminated()
{
    // Clears the status line. The text given to the window is the worker's last message, whether
    // success or error.
    Status(QString());
    if (Postep)
        Postep->Zakoncz(OstatniKomunikat);
}

void TAktualizacjaMenu::aktStartExecute()
{
    // An open run whose preparation was cut off is prepared again under its
    // own key and description.
    const Aktualizacja przerwana = OtwartaAktualizacja();
    // A run that is open at krok 0 is offered for preparation again, with no new description
    // asked.
    const bool ponownie = przerwana.kod != 0 && przerwana.krok == 0;
    if (ponownie) {
        if (ui::messageBox(QStringLiteral("Przygotowanie aktualizacji nr %1 zostało przerwane.\n"
                                          "Przygotować ją ponownie?")
                               .arg(przerwana.kod),
                           QStringLiteral("Potwierdzenie"), ui::Icon::Question, ui::btYesNo, 0, menu_)
            != ui::mrYes)
            return;
        OpisAktualizacji = przerwana.opis;
        KodAktualizacji = przerwana.kod;
    } else {
        QString opis = OpisAktualizacji;
        if (!ZapytajOOpis(opis, menu_))
            return;
        OpisAktualizacji = opis;
    }
    // Step kind 0 marks Start; the other handlers set 1 to 3.
    RodzajAktualizacji = 0;
    // The run and its register change are written together by the server,
    // which refuses a second open run, whichever workstation opened it.
    if (!ponownie) {
        try {
            Query otworz(dmRolvana->ADO);
            // The server function returns the new run's key. Any server error is shown and ends
            // Start before any worker is started.
            otworz.setSql(QStringLiteral("select IMP_OTWORZ(:opis) as kod"));
            otworz.setParam(QStringLiteral("opis"), OpisAktualizacji);
            otworz.open();
            KodAktualizacji = otworz.field(QStringLiteral("kod")).toInt();
        } catch (const std::exception &e) {
            bladSerwera(e);
            return;
        }
    }
    Status(QStringLiteral("Przygotowanie aktualizacji. Proszę czekać..."));
    // Start always builds a fresh worker connection (last argument true) and passes @ID_DZ as
    // true.
    const bool ok = PrzekazDoWatku(nazwaAktualizacji(KodAktualizacji, OpisAktualizacji),
                                   QStringLiteral("Przygotowanie aktualizacji"),
                                   {{QStringLiteral("IMP_START"),
                                     {{QStringLiteral("@kop"), KodAktualizacji}, {QStringLiteral("@ID_DZ"), true}}}},
                                   true);
    // A run prepared again may be another workstation's, prepared meanwhile:
    // it is never abandoned here.
    if (!ok && ponownie)
        return;
    // Example: a new run 12 whose IMP_START fails is abandoned with IMP_PORZUC on the main
    // connection. This call is synchronous, with no progress window, and any error from it is only
    // shown.
    if (!ok) {
        // Nothing to review on empty buffers: the run is given up, so that
        // Start is offered again.
        try {
            platform::db::StoredProc porzuc(dmRolvana->ADO);
            porzuc.setProcName(QStringLiteral("IMP_PORZUC"));
            porzuc.setParameter(QStringLiteral("@kop"), KodAktualizacji);
            porzuc.execProc();
        } catch (const std::exception &e) {
            bladSerwera(e);
        }
        return;
    }
    // On success, the run's review window is shown for its key.
    PokazImport(KodAktualizacji);
}

std::optional<TAktualizacjaMenu::Aktualizacja> TAktualizacjaMenu::PotwierdzKrok(const QString &pytanie,
                                                                            const QString &tytul, int ikona,
                                                                            quint8 rodzaj)
{
    // The clerk is asked before the server is read. RodzajAktualizacji changes only when a run
    // exists; a key below 1 counts as no run.
    if (ui::messageBox(pytanie, tytul, ui::Icon(ikona), ui::btYesNo, 0, menu_) != ui::mrYes)
        return std::nullopt;
    const Aktualizacja a = OtwartaAktualizacja();
    if (a.kod < 1) {
        ui::information(QStringLiteral("Brak otwartej aktualizacji."));
        return std::nullopt;
    }
    RodzajAktualizacji = rodzaj;
    return a;
}

void TAktualizacjaMenu::aktPorzucExecute()
{
    // Abandon reuses the stored worker connection (false), unless none has been built yet.
    const auto a = PotwierdzKrok(QStringLiteral("Porzucić IMPORT ?"), QStringLiteral("POTWIERDŹ"), int(ui::Icon::None), 1);
    if (!a)
        return;
    PrzekazDoWatku(nazwaAktualizacji(a->kod, a->opis), QStringLiteral("Porzucanie aktualizacji"),
                   {{QStringLiteral("IMP_PORZUC"), {{QStringLiteral("@kop"), a->kod}}}}, false);
}

void TAktualizacjaMenu::aktRaportyExecute()
{
    // The review needs no confirmation and does not change RodzajAktualizacji.
    const Aktualizacja a = OtwartaAktualizacja();
    if (a.kod < 1) {
        ui::information(QStringLiteral("Brak otwartej aktualizacji."));
        return;
    }
    PokazImport(a.kod);
}

void TAktualizacjaMenu::aktAktOsobExecute()
{
    const auto a = PotwierdzKrok(QStringLiteral("Zaktualizować osoby?"), QStringLiteral("Potwierdzenie"),
                                 int(ui::Icon::Question), 2);
    if (!a)
        return;
    // Both functions run in order in one worker transaction, on the stored connection.
    Status(QStringLiteral("Aktualizacja słownika osób. Proszę czekać..."));
    // Restoring the parcels and applying the persons succeed or fail together.
    PrzekazDoWatku(nazwaAktualizacji(a->kod, a->opis), QStringLiteral("Aktualizacja słownika osób"),
                   {{QStringLiteral("IMP_PRZYWROC_DZIALKI"), {{QStringLiteral("kop"), a->kod}}},
                    {QStringLiteral("AKTUALIZACJA_OSOB"), {{QStringLiteral("@kop"), a->kod}}}},
                   false);
}

void TAktualizacjaMenu::aktAktDzialekExecute()
{
    const auto a = PotwierdzKrok(QStringLiteral("Zaktualizować działki?"), QStringLiteral("Potwierdzenie"),
                                 int(ui::Icon::Question), 3);
    if (!a)
        return;
    Status(QStringLiteral("Aktualizacja działek i podmiotów. Proszę czekać..."));
    // The parcels and the registration groups in one transaction: a failure
    // leaves the run waiting for this step.
    const bool ok = PrzekazDoWatku(nazwaAktualizacji(a->kod, a->opis),
                                   QStringLiteral("Aktualizacja działek i podmiotów"),
                                   {{QStringLiteral("AKTUALIZACJA_DZIALKI"), {{QStringLiteral("@kop"), a->kod}}},
                                    {QStringLiteral("AKTUALIZACJA_PODMIOT_GRUPA"), {{QStringLiteral("kop"), a->kod}}}},
                                   false);
    // The skipped-rows report and the fee check run only when the worker sent the success text.
    if (ok)
        PokazPominiete(a->kod);
    // Fees follow only shares the register now holds.
    if (ok && SprawdzZmianyUdzialow(a->kod))
        ShowUpdatePaymentDlg(a->kod);
}

// Reads the two skip counters of run kop. A missing row shows nothing, and only a counter above
// zero adds a line, so with both at zero no box appears.
void TAktualizacjaMenu::PokazPominiete(int kop)
{
    QStringList linie;
    try {
        Query q(dmRolvana->ADO);
        q.setSql(QStringLiteral("select pominiete_dzialki, pominiete_podmioty from IMPORT where kod = :kop"));
        q.setParam(QStringLiteral("kop"), kop);
        q.open();
        if (q.isEmpty())
            return;
        if (const int n = q.field(QStringLiteral("pominiete_dzialki")).toInt(); n > 0)
            linie << QStringLiteral("Nie dodano nowych działek: %1 - ich obrębu nie ma w rejestrze.").arg(n);
        if (const int n = q.field(QStringLiteral("pominiete_podmioty")).toInt(); n > 0)
            linie << QStringLiteral("Pominięto zaznaczone podmioty: %1 - ich działki lub osoby nie ma w rejestrze.")
                         .arg(n);
    } catch (const std::exception &e) {
        bladSerwera(e);
        return;
    }
    if (!linie.isEmpty())
        ui::messageBox(linie.join('\n'), QStringLiteral("Aktualizacja działek"), ui::Icon::Warning, ui::btOk, 0,
                       menu_);
}

// Builds the share-change query once, parented to this object, then closes, rebinds and reopens it
// on each call. It returns true when any holder row qualifies. On a server error, the status is
// cleared, the error is shown and false is returned, so no fee dialog follows.
bool TAktualizacjaMenu::SprawdzZmianyUdzialow(int kop)
{
    Status(QStringLiteral("Sprawdzanie zmian udziałów..."));
    if (!qrZmianaUdzialow) {
        qrZmianaUdzialow = new Query(dmRolvana->ADO, this);
        qrZmianaUdzialow->setSql(QString::fromUtf8(kZmianaUdzialow));
    }
    try {
        qrZmianaUdzialow->close();
        qrZmianaUdzialow->setParam(QStringLiteral("kop"), kop);
        qrZmianaUdzialow->open();
    } catch (const std::exception &e) {
        Status(QString());
        bladSerwera(e);
        return false;
    }
    Status(QString());
    return !qrZmianaUdzialow->isEmpty();
}

// Runs the gmina load function directly on the main connection, not in the worker. processEvents
// lets the panel text paint before the blocking call, and the panel is cleared on both paths.
void TAktualizacjaMenu::Action46Execute()
{
    auto panel = [this](const QString &t) {
        if (menu_)
            menu_->Panele[2]->setText(t);
    };
    panel(QStringLiteral("Import inicjujący.Proszę czekać..."));
    QApplication::processEvents();
    try {
        platform::db::StoredProc sp_laduj_GM(dmRolvana->ADO);
        sp_laduj_GM.setProcName(QStringLiteral("M_generuj_GMINA"));
        sp_laduj_GM.execProc();
    } catch (const std::exception &e) {
        panel(QString());
        bladSerwera(e);
        return;
    }
    panel(QString());
}

// Each registered action resolves, through Dla, the instance of the global menu window at the
// moment it fires, and calls the handler on that instance. The menu-open hook refreshes the
// enabled state for the window being opened.
void ZarejestrujAkcjeAktualizacji()
{
    const std::pair<const char *, void (TAktualizacjaMenu::*)()> akcje[] = {
        {"aktStart", &TAktualizacjaMenu::aktStartExecute},
        {"aktPorzuc", &TAktualizacjaMenu::aktPorzucExecute},
        {"aktRaporty", &TAktualizacjaMenu::aktRaportyExecute},
        {"aktAktOsob", &TAktualizacjaMenu::aktAktOsobExecute},
        {"aktAktDzialek", &TAktualizacjaMenu::aktAktDzialekExecute},
        {"Action46", &TAktualizacjaMenu::Action46Execute},
    };
    for (const auto &[nazwa, obsluga] : akcje)
        ZarejestrujAkcjeMenu(QString::fromUtf8(nazwa), [obsluga] { (TAktualizacjaMenu::Dla(fmMenuG)->*obsluga)(); });
    ZarejestrujOtwarcieMenu(QStringLiteral("&Aktualizacja"),
                            [](TfmMenuG &menu) { TAktualizacjaMenu::Dla(&menu)->ActionMainMenuBar1Popup(); });
}
