/*
 * Runs the share-change dialog and its two reports. Ticking a box enables Zastosuj, and Zastosuj
 * or OK runs the server procedures for the ticked updates through procedura. Each "Pokaż osoby..."
 * button builds a report and previews it through pokaz. The dialog's Kop selects the update run
 * for every procedure call and report, so ShowUpdatePaymentDlg sets it before exec. Both the
 * instalment report and the instalment update rely on work rows in T_RATY that
 * M_aktualizuj_oplaty_ratalne fills, and both delete that run's rows afterwards.
 */
#include "fees/update/UpdatePaymentDlg.h"

#include "app/dmRolvana.h"
#include "app/Globals.h"
#include "app/RokOplaty.h"
#include "fees/update/rapUpdateParitalPaymentsForm.h"
#include "fees/update/rapUpdatePaymentForm.h"
#include "platform/db/Command.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "platform/report/PrintOutput.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WaitCursor.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

using platform::db::DbError;
namespace ui = platform::ui;

namespace {

const QString kGenerowanie = QStringLiteral("Generowanie raportu...Proszę czekać.");

QString komunikat(const std::exception &e)
{
    // A DbError carries its own message; any other exception falls back to what(), read as UTF-8.
    const auto *db = dynamic_cast<const DbError *>(&e);
    return db ? db->message() : QString::fromUtf8(e.what());
}

QGroupBox *grupa(QWidget *parent, const QString &tytul, const QString &tekst, const QString &pytanie,
                 QCheckBox *cb, QPushButton *pokaz)
{
    auto *g = new QGroupBox(tytul, parent);
    auto *l = new QVBoxLayout(g);
    // The description and the question share one word-wrapped label, split by a newline.
    auto *opis = new QLabel(tekst + QStringLiteral("\n") + pytanie, g);
    opis->setWordWrap(true);
    l->addWidget(opis);
    auto *wiersz = new QHBoxLayout;
    wiersz->addWidget(cb);
    wiersz->addStretch();
    wiersz->addWidget(pokaz);
    l->addLayout(wiersz);
    // Both groups get the same tooltip, since each button shows a report of holders whose shares
    // changed.
    pokaz->setToolTip(QStringLiteral("Pokazuje raport osób ze zmienionymi udziałami"));
    return g;
}

// Builds the report behind its progress window and shows its preview; false
// when it has no rows.
bool pokaz(platform::report::Report &raport, QWidget *owner)
{
    {
        // The wait cursor lasts only while the report is prepared, so the normal cursor is back
        // while the preview is open.
        ui::WaitCursor wait;
        // A cancelled preparation returns true, so the caller shows no "nothing to update" warning
        // for it.
        if (!platform::report::prepare(raport, owner))
            return true; // cancelled by the clerk
    }
    if (!raport.hasRows())
        return false;
    platform::report::ReportPreview podglad(raport, owner);
    podglad.exec();
    return true;
}

void procedura(const QString &nazwa, const std::vector<std::pair<QString, QVariant>> &parametry)
{
    platform::db::StoredProc sp(dmRolvana->ADO);
    // kCzasProcedury is in seconds; times 1000 gives 300000, passed as the timeout in
    // milliseconds.
    sp.setStatementTimeout(TUpdatePaymentDlg::kCzasProcedury * 1000);
    sp.setProcName(nazwa);
    for (const auto &[n, v] : parametry)
        sp.setParameter(n, v);
    sp.execProc();
}

// The run's recomputed instalments (T_RATY): work rows of one fill, for its
// report or its update, never kept after it.
void UsunRatyRobocze(int kop)
{
    // This also runs from a destructor, where an escaping exception would call std::terminate, so
    // every error is swallowed here.
    try {
        platform::db::Command usun(dmRolvana->ADO);
        usun.setCommandText(QStringLiteral("delete from T_RATY where kop = :kop"));
        usun.setParam(QStringLiteral("kop"), kop);
        usun.execute();
    } catch (...) {
        // The next fill deletes them first anyway.
    }
}

} // namespace

TUpdatePaymentDlg::TUpdatePaymentDlg(QWidget *owner)
    : QDialog(owner),
      cbAktualizujOplaty(new QCheckBox(QStringLiteral("Aktualizuj opłaty"), this)),
      cbAktualizujRaty(new QCheckBox(QStringLiteral("Aktualizuj opłaty ratalne"), this)),
      btPokazOsoby(new QPushButton(QStringLiteral("Pokaż osoby..."), this)),
      btPokazRaty(new QPushButton(QStringLiteral("Pokaż osoby..."), this)),
      btOK(new QPushButton(QStringLiteral("OK"), this)),
      btAnuluj(new QPushButton(QStringLiteral("Anuluj"), this)),
      btZastosuj(new QPushButton(QStringLiteral("Zastosuj"), this)),
      StatusBar(new QStatusBar(this))
{
    setObjectName(QStringLiteral("UpdatePaymentDlg"));
    setWindowTitle(QStringLiteral("Zmiana udziałów - aktualizacja opłat"));
    gbOplaty = grupa(this, QStringLiteral("Aktualizacja opłat"),
                     QStringLiteral("Na niektórych działkach zarejestrowano zmiany udziałów dla osób, które mają "
                                    "już naliczone opłaty."),
                     QStringLiteral("Czy automatycznie zaktualizować opłaty za wieczyste użytkowanie dla tych osób?"),
                     cbAktualizujOplaty, btPokazOsoby);
    gbRaty = grupa(this, QStringLiteral("Aktualizacja opłat ratalnych"),
                   QStringLiteral("Na niektórych działkach zarejestrowano zmiany udziałów dla osób, które mają "
                                  "już naliczone opłaty ratalne."),
                   QStringLiteral("Czy automatycznie zaktualizować opłaty ratalne za wieczyste użytkowanie dla "
                                  "tych osób?"),
                   cbAktualizujRaty, btPokazRaty);
    auto *l = new QVBoxLayout(this);
    l->addWidget(gbOplaty);
    l->addWidget(gbRaty);
    auto *przyciski = new QHBoxLayout;
    przyciski->addStretch();
    przyciski->addWidget(btOK);
    przyciski->addWidget(btAnuluj);
    przyciski->addWidget(btZastosuj);
    l->addLayout(przyciski);
    l->addWidget(StatusBar);
    setMinimumWidth(520);

    // Enter presses Anuluj, so the updates run only on a deliberate click of OK or Zastosuj.
    btAnuluj->setDefault(true);
    btOK->setAutoDefault(false);
    btZastosuj->setAutoDefault(false);
    // Zastosuj stays disabled until Zaznaczono sees a ticked box.
    btZastosuj->setEnabled(false);
    connect(cbAktualizujOplaty, &QCheckBox::toggled, this, [this] { Zaznaczono(); });
    connect(cbAktualizujRaty, &QCheckBox::toggled, this, [this] { Zaznaczono(); });
    connect(btOK, &QPushButton::clicked, this, &TUpdatePaymentDlg::accept);
    connect(btAnuluj, &QPushButton::clicked, this, &TUpdatePaymentDlg::reject);
    // The result is ignored: a failure has already shown its message and leaves Zastosowano false.
    connect(btZastosuj, &QPushButton::clicked, this, [this] { UpdatePeymentAll(); });
    connect(btPokazOsoby, &QPushButton::clicked, this, &TUpdatePaymentDlg::btPokazOsobyClick);
    connect(btPokazRaty, &QPushButton::clicked, this, &TUpdatePaymentDlg::btPokazRatyClick);
}

void TUpdatePaymentDlg::Status(const QString &text) { StatusBar->showMessage(text); }

void TUpdatePaymentDlg::Zaznaczono()
{
    // The flags mirror the boxes so that accept and UpdatePeymentAll can read them. Zastosowano is
    // not reset here, so after one successful apply OK only closes even if a box is ticked again;
    // Zastosuj is enabled again and can still run the updates.
    AktualizujOplaty = cbAktualizujOplaty->isChecked();
    AktualizujRaty = cbAktualizujRaty->isChecked();
    btZastosuj->setEnabled(AktualizujOplaty || AktualizujRaty);
}

bool TUpdatePaymentDlg::UpdatePeymentAll()
{
    ui::WaitCursor wait;
    try {
        // Fees run before instalments. If the instalment call fails after the fee call succeeded,
        // the fee update stays applied and the method still returns false.
        if (AktualizujOplaty) {
            Status(QStringLiteral("Aktualizacja opłat...Proszę czekać."));
            // raty false limits this call to the fee update itself, separate from the instalment
            // procedure below.
            procedura(QStringLiteral("M_aktualizuj_oplaty"), {{QStringLiteral("kop"), Kop}, {QStringLiteral("raty"), false}});
            ui::messageBox(QStringLiteral("Zaktualizowano poprawnie opłaty!"), QStringLiteral("Aktualizacja opłat"),
                           ui::Icon::Information, ui::btOk, 0, this);
        }
        if (AktualizujRaty) {
            Status(QStringLiteral("Aktualizacja opłat ratalnych...Proszę czekać."));
            procedura(QStringLiteral("M_aktualizuj_oplaty_ratalne"),
                      {{QStringLiteral("kop"), Kop},
                       {QStringLiteral("rok_oplaty"), PobierzRokOplaty()},
                       {QStringLiteral("zmien_raty"), true}});
            // Reached only after the procedure succeeded with zmien_raty true; a throw skips
            // straight to the handler.
            UsunRatyRobocze(Kop);
            ui::messageBox(QStringLiteral("Zaktualizowano poprawnie opłaty ratalne!"),
                           QStringLiteral("Aktualizacja opłat ratalnych"), ui::Icon::Information, ui::btOk, 0, this);
        }
    } catch (const std::exception &e) {
        Status(QString());
        // The message names the method and module, followed by the server's text from komunikat.
        ui::messageBox(QStringLiteral("Błąd w procedurze UpdatePeymentAll w module %1:\r\n%2")
                           .arg(QStringLiteral("'uUpdatePaymentDlg'"), komunikat(e)),
                       QStringLiteral("Błąd"), ui::Icon::Error, ui::btOk, 0, this);
        return false;
    }
    // Marking the run applied and disabling Zastosuj keeps OK from repeating the same updates.
    Zastosowano = true;
    btZastosuj->setEnabled(false);
    Status(QString());
    return true;
}

void TUpdatePaymentDlg::accept()
{
    // OK applies the ticked updates only if Zastosuj has not already done so. The dialog closes
    // whether or not they succeed, after any error message.
    if (!Zastosowano && (AktualizujOplaty || AktualizujRaty))
        UpdatePeymentAll();
    QDialog::accept();
}

void TUpdatePaymentDlg::btPokazOsobyClick()
{
    Status(kGenerowanie);
    try {
        // Only a report with no rows gives the warning; an exception goes to the error box
        // instead.
        if (!PokazRaportAktualizacjiOplat(Kop, this)) {
            Status(QString());
            ui::messageBox(QStringLiteral("Brak opłat do zaktualizowania!"), QStringLiteral("Aktualizacja opłat"),
                           ui::Icon::Warning, ui::btOk, 0, this);
        }
    } catch (const std::exception &e) {
        Status(QString());
        ui::messageBox(QStringLiteral("Błąd generowania raportu.\r\n") + komunikat(e), QStringLiteral("Błąd"),
                       ui::Icon::Error, ui::btOk, 0, this);
    }
    Status(QString());
}

void TUpdatePaymentDlg::btPokazRatyClick()
{
    Status(kGenerowanie);
    try {
        if (!PokazRaportAktualizacjiRat(Kop, this)) {
            Status(QString());
            ui::messageBox(QStringLiteral("Brak opłat ratalnych do zaktualizowania!"),
                           QStringLiteral("Aktualizacja opłat ratalnych"), ui::Icon::Warning, ui::btOk, 0, this);
        }
    } catch (const std::exception &e) {
        Status(QString());
        // No prefix is added here, because a failing procedure already arrives as a DbError whose
        // message names M_aktualizuj_oplaty_ratalne.
        ui::messageBox(komunikat(e), QStringLiteral("Błąd"), ui::Icon::Error, ui::btOk, 0, this);
    }
    Status(QString());
}

void ShowUpdatePaymentDlg(int kop)
{
    // Modal and without a parent; Kop must be set before exec, since every button reads it.
    TUpdatePaymentDlg dlg;
    dlg.Kop = kop;
    dlg.exec();
}

bool PokazRaportAktualizacjiOplat(int kop, QWidget *owner)
{
    TrapUpdatePaymentForm raport(dmRolvana->ADO, kop);
    return pokaz(raport, owner);
}

bool PokazRaportAktualizacjiRat(int kop, QWidget *owner)
{
    // The run's work rows go again on every way out, a failure included.
    struct Sprzatanie {
        int kop;
        // Declared before raport, it is destroyed after it, so the work rows are deleted only once
        // the report and its queries are gone.
        ~Sprzatanie() { UsunRatyRobocze(kop); }
    } sprzatanie{kop};
    // The year is read once, so the procedure and the report's query use the same fee year.
    const int rok = PobierzRokOplaty();
    try {
        // zmien_raty false here, unlike the update in UpdatePeymentAll, which passes true.
        procedura(QStringLiteral("M_aktualizuj_oplaty_ratalne"),
                  {{QStringLiteral("kop"), kop}, {QStringLiteral("rok_oplaty"), rok}, {QStringLiteral("zmien_raty"), false}});
    } catch (const DbError &e) {
        // Only a DbError is rewrapped, keeping its SQL state; other exceptions pass through
        // unchanged. In every case sprzatanie still deletes the run's work rows.
        throw DbError(QStringLiteral("Błąd wykonania procedury M_aktualizuj_oplaty_ratalne.\r\n") + e.message(),
                      e.sqlState());
    }
    TrapUpdateParitalPaymentsForm raport(dmRolvana->ADO, kop, rok);
    return pokaz(raport, owner);
}
