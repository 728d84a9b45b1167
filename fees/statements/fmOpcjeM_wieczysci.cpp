/*
 * Shows the statement options for a generated run and prints or previews the fee statement,
 * grouped by persons or by parcels. PokazWydrukOplat is the entry point: it generates or counts
 * the run's T_WIECZYSCI rows, fills the kind list from the request, shows this window modally and
 * deletes the rows however it returns. In the window, the memo repeats the chosen kind and year
 * and becomes the statement's criteria text. DrukujOplaty builds the report, sets it up with
 * Ustaw, prepares it and sends it to the preview, the print dialog or the default printer.
 */
#include "fees/statements/fmOpcjeM_wieczysci.h"

#include "app/Globals.h"
#include "app/Settings.h"
#include "app/dmRolvana.h"
#include "fees/statements/repOplatyDzialka.h"
#include "fees/statements/repOplatyOsoba.h"
#include "platform/db/Command.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/report/PrintOutput.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WaitCursor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <memory>

namespace {

// The fee year of the settings; "" when they have none (the list then
// offers its first year, without a box over the options).
QString RokOplatProgramu()
{
    // Any std::exception while loading the settings yields an empty year instead of stopping the
    // window.
    try {
        TSettings ustawienia;
        ustawienia.LoadSettings();
        return ustawienia.RokOplaty();
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace

TfmOpcjeM_wieczysci::TfmOpcjeM_wieczysci(QWidget *parent)
    : QDialog(parent),
      lblRodzajOplat(new QLabel(QStringLiteral("Rodzaj opłat:"), this)),
      cbRodzajOplat(new QComboBox(this)),
      cbRokOplat(new QComboBox(this)),
      rbOsobami(new QRadioButton(QStringLiteral("Osobami"), this)),
      rbDzialkami(new QRadioButton(QStringLiteral("Działkami"), this)),
      cbustaw(new QCheckBox(QStringLiteral("Ustawienia"), this)),
      Memo1(new QPlainTextEdit(this)),
      BitBtn1(new QPushButton(QStringLiteral("Wydruk"), this)),
      BitBtn2(new QPushButton(QStringLiteral("Podgląd"), this)),
      btZamknij(new QPushButton(QStringLiteral("Zamknij"), this)),
      qrLataOplat(new platform::db::Query(dmRolvana->ADO, this)),
      RG1(new QButtonGroup(this))
{
    setWindowTitle(QStringLiteral("OPCJE WYDRUKU OPŁAT Z BAZY ROLVANY"));
    qrLataOplat->setSql(QStringLiteral("select rok from M_lata_oplat()"));
    Memo1->setReadOnly(true);
    // Ids 0 and 1 in RG1; DrukujOplaty only asks whether rbOsobami is checked.
    RG1->addButton(rbOsobami, 0);
    RG1->addButton(rbDzialkami, 1);
    rbOsobami->setChecked(true);

    auto *wybor = new QFormLayout;
    wybor->addRow(lblRodzajOplat, cbRodzajOplat);
    wybor->addRow(QStringLiteral("Rok opłat:"), cbRokOplat);
    auto *sortowanie = new QGroupBox(QStringLiteral("Sortowanie"), this);
    auto *uSort = new QHBoxLayout(sortowanie);
    uSort->addWidget(rbOsobami);
    uSort->addWidget(rbDzialkami);
    auto *opis = new QGroupBox(QStringLiteral("Opis zawartości (filtra)"), this);
    (new QVBoxLayout(opis))->addWidget(Memo1);
    auto *przyciski = new QHBoxLayout;
    przyciski->addWidget(cbustaw);
    przyciski->addStretch();
    przyciski->addWidget(BitBtn1);
    przyciski->addWidget(BitBtn2);
    przyciski->addWidget(btZamknij);
    auto *uklad = new QVBoxLayout(this);
    uklad->addLayout(wybor);
    uklad->addWidget(sortowanie);
    uklad->addWidget(opis);
    uklad->addLayout(przyciski);
    resize(520, 300);

    qrLataOplat->open();
    for (qrLataOplat->first(); !qrLataOplat->eof(); qrLataOplat->next())
        cbRokOplat->addItem(qrLataOplat->field(0).toString());
    // The years are copied into the list, so the query is not needed afterwards.
    qrLataOplat->close();
    // The program's fee year when the list has it, else the first.
    cbRokOplat->setCurrentIndex(std::max(0, cbRokOplat->findText(RokOplatProgramu())));

    // From here on the memo follows both lists; showEvent writes it first, since the kinds are
    // added after construction.
    connect(cbRodzajOplat, &QComboBox::currentIndexChanged, this, [this] { OpiszFiltr(); });
    connect(cbRokOplat, &QComboBox::currentIndexChanged, this, [this] { OpiszFiltr(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { DrukujOplaty(true); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { DrukujOplaty(false); });
    connect(btZamknij, &QPushButton::clicked, this, &QDialog::reject);
}

TfmOpcjeM_wieczysci::~TfmOpcjeM_wieczysci() = default;

void TfmOpcjeM_wieczysci::showEvent(QShowEvent *event)
{
    OpiszFiltr();
    QDialog::showEvent(event);
}

void TfmOpcjeM_wieczysci::OpiszFiltr()
{
    Memo1->setPlainText(
        QStringLiteral("Rodzaj opłat : %1 za rok %2").arg(cbRodzajOplat->currentText(), cbRokOplat->currentText()));
}

void TfmOpcjeM_wieczysci::DrukujOplaty(bool drukuj)
{
    // The kind is the chosen item's data; with no item, the invalid data reads as 0.
    const int rodzaj = cbRodzajOplat->currentData().toInt();
    std::unique_ptr<TRaportOplat> raport;
    if (rbOsobami->isChecked())
        raport = std::make_unique<TrepOplatyOsoba>(dmRolvana->ADO);
    else
        raport = std::make_unique<TrepOplatyDzialka>(dmRolvana->ADO);
    // The year is the list text as a number; the memo's lines become the criteria text, the first
    // of them also the title.
    raport->Ustaw(Kop, rodzaj, cbRokOplat->currentText().toInt(), Memo1->toPlainText().split(u'\n'));
    {
        // The wait cursor covers only the preparation and is restored before any message or
        // preview.
        platform::ui::WaitCursor czekaj;
        // A false from prepare ends the call without a message.
        if (!platform::report::prepare(*raport, this))
            return;
    }
    if (!raport->hasRows()) {
        platform::ui::messageBox(QStringLiteral("Brak danych do raportu!"), QString(), platform::ui::Icon::None,
                                 platform::ui::btOk, 0, this);
        return;
    }
    if (!drukuj) {
        platform::report::ReportPreview podglad(*raport, this);
        podglad.exec();
        return;
    }
    if (cbustaw->isChecked()) {
        // The print dialog first; cancelled, nothing is printed.
        platform::report::print(*raport, this);
        return;
    }
    // Otherwise the statement goes straight to a high-resolution default printer, and any error
    // text it reports is shown.
    QPrinter drukarka(QPrinter::HighResolution);
    QString blad;
    if (!platform::report::printOn(*raport, drukarka, &blad))
        platform::ui::error(blad);
}

namespace {

// Deletes the run's fee rows however the statement ends.
class UsunWykaz {
public:
    explicit UsunWykaz(int kop) : kop_(kop) {}
    // A failed delete is swallowed, because this destructor may run while an exception is already
    // unwinding.
    ~UsunWykaz()
    {
        try {
            platform::db::Command c(dmRolvana->ADO);
            c.setCommandText(QStringLiteral("delete from T_WIECZYSCI where kop = :kop"));
            c.setParam(QStringLiteral("kop"), kop_);
            c.execute();
        } catch (...) {
            // the connection is gone: the rows go with the run's key
        }
    }
    // Not copyable, so the delete runs only once per run key.
    UsunWykaz(const UsunWykaz &) = delete;
    UsunWykaz &operator=(const UsunWykaz &) = delete;

private:
    int kop_;
};

} // namespace

// Fills T_WIECZYSCI for run kop through the stored procedure, passing kodOsoby on (the area window
// passes 0), and returns the procedure's return value, which callers take as the row count.
int GenerujWykazOplat(int kop, int kodOsoby)
{
    platform::db::StoredProc sp(dmRolvana->ADO);
    sp.setProcName(QStringLiteral("T_WIECZYSCI_generuj"));
    sp.setStatementTimeout(300000);
    sp.setParameter(QStringLiteral("@kop"), kop);
    sp.setParameter(QStringLiteral("@kod_osoba"), kodOsoby);
    sp.setParameter(QStringLiteral("@jeden_obiekt"), false);
    sp.execProc();
    return sp.parameter(QStringLiteral("@RETURN_VALUE")).toInt();
}

int PokazWydrukOplat(const ZlecenieWydrukuOplat &zlecenie)
{
    // Made first, so the run's rows are deleted on every return, the empty one included, and on an
    // exception.
    UsunWykaz usun(zlecenie.kop);
    int ile = 0;
    // A list the caller has already generated is only counted.
    if (zlecenie.wykazGotowy) {
        platform::db::Query qx(dmRolvana->ADO);
        qx.setSql(QStringLiteral("select count(*) from T_WIECZYSCI where kop = :kop"));
        qx.setParam(QStringLiteral("kop"), zlecenie.kop);
        qx.open();
        ile = qx.valueAt(0, 0).toInt();
    } else {
        platform::ui::WaitCursor czekaj;
        ile = GenerujWykazOplat(zlecenie.kop, zlecenie.kodOsoby);
    }
    // An empty list returns 0 without the options window; the caller shows its own message.
    if (ile < 1)
        return 0;
    if (zlecenie.przedOpcjami)
        zlecenie.przedOpcjami();
    TfmOpcjeM_wieczysci f(zlecenie.wlasciciel);
    f.Kop = zlecenie.kop;
    for (const PozycjaListy &p : zlecenie.rodzaje)
        f.cbRodzajOplat->addItem(p.tekst, p.obiekt);
    // With more than one kind the second is preselected, otherwise the first.
    f.cbRodzajOplat->setCurrentIndex(f.cbRodzajOplat->count() > 1 ? 1 : 0);
    // Hidden when the caller fixes the kind.
    f.lblRodzajOplat->setVisible(!zlecenie.ukryjRodzaje);
    f.cbRodzajOplat->setVisible(!zlecenie.ukryjRodzaje);
    // Modal; the rows are deleted only after the window closes, so every preview or print made in
    // it can use them.
    f.exec();
    return ile;
}
