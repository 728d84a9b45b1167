/*
 * Builds the options form of the parcel register printout and runs it. The clerk picks the stock
 * kind, whether that stock's owner is left out of the holders, the parcel sections and a use-plan
 * year. Drukuj turns those choices into a TrepDzialki, fills the key's share rows through the
 * stored procedure, prepares the report, then prints, previews or saves it. The share rows in
 * T_DZIALKA_UDZIAL under Kop are work state shared by GenerujUdzialy, the report's statements and
 * UsunUdzialy. They are deleted after every run and again when the form closes.
 * PokazOpcjeDrukuDzialek wraps the whole modal session and also deletes the key's selection rows.
 */
#include "parcels/register/fmOpcjeDrukDzialki.h"

#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/report/PrintOutput.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ui = platform::ui;
using platform::db::Query;

namespace {

// Shows tekst in a modal information box with one OK button over okno. Drukuj uses it for each
// warning and refusal of a run.
void info(const QString &tekst, QWidget *okno)
{
    ui::messageBox(tekst, QStringLiteral("INFO"), ui::Icon::Information, ui::btOk, ui::mrOk, okno);
}

} // namespace

// Maps a button id of "Rodzaj zasobu" to its code: 0 gives 4, 1 gives 3, 2 gives 36 and 3 gives
// 37. Any other id gives -1, including the -1 that an empty button group reports. The report reads
// -1 as leaving nobody out of the holders.
int TfmOpcjeDrukDzialki::KodZasobu(int pozycja)
{
    static const int kody[] = {4, 3, 36, 37};
    return pozycja >= 0 && pozycja < 4 ? kody[pozycja] : -1;
}

// Builds the widgets, wires their dependencies and preselects the stock kind from the database.
// The M_ZASOB query runs here, so dmRolvana's connection must already be open when the form is
// built.
TfmOpcjeDrukDzialki::TfmOpcjeDrukDzialki(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("OPCJE WYDRUKU DZIAŁEK ZASOBU ROLVANY"));
    setObjectName(QStringLiteral("fmOpcjeDrukDzialki"));
    auto *uklad = new QVBoxLayout(this);

    gbFiltr = new QGroupBox(QStringLiteral("Opis zawartości filtra"), this);
    auto *ukladFiltra = new QVBoxLayout(gbFiltr);
    edKryterium = new QLineEdit(gbFiltr);
    edKryterium->setMaxLength(250);
    ukladFiltra->addWidget(edKryterium);
    uklad->addWidget(gbFiltr);

    auto *srodek = new QHBoxLayout;
    auto *gbDane = new QGroupBox(QStringLiteral("Rodzaj danych na wydruku"), this);
    auto *siatka = new QGridLayout(gbDane);
    using S = TrepDzialki;
    const auto pole = [gbDane](const QString &tekst) { return new QCheckBox(tekst, gbDane); };
    // Drukuj reads every cbSekcje entry, so each TrepDzialki section needs its box set here.
    // cbUzbrojenie and cbSposobPozyskania are kept outside the array because neither is a section.
    cbSekcje[S::Wladajacy] = pole(QStringLiteral("Władający"));
    cbSekcje[S::Uzytki] = pole(QStringLiteral("Użytki gruntowe"));
    cbSekcje[S::Grupy] = pole(QStringLiteral("Rodzaje użytkowania"));
    cbSekcje[S::PlanZagospodarowania] = pole(QStringLiteral("Plan zagospodarowania"));
    cbSekcje[S::Adres] = pole(QStringLiteral("Adres działki"));
    cbSekcje[S::Dokument] = pole(QStringLiteral("dokument działki"));
    cbUzbrojenie = pole(QStringLiteral("Uzbrojenie gruntu"));
    // Disabled, so ZaznaczWszystkoClick skips it and it never reaches the report.
    cbUzbrojenie->setEnabled(false);
    cbSekcje[S::Uwagi] = pole(QStringLiteral("Uwagi"));
    cbSekcje[S::Roszczenia] = pole(QStringLiteral("Roszczenia"));
    cbSekcje[S::Postepowania] = pole(QStringLiteral("Postępowania"));
    cbSekcje[S::Umowy] = pole(QStringLiteral("Umowy"));
    cbSekcje[S::Wyceny] = pole(QStringLiteral("Wyceny"));
    cbSekcje[S::PlanWykorzystania] = pole(QStringLiteral("Plan wykorzystania"));
    cbSekcje[S::OgraniczonePrawa] = pole(QStringLiteral("Ograniczone prawa rzeczowe"));
    cbSposobPozyskania = pole(QStringLiteral("Sposób pozyskania"));
    cbSekcje[S::WartoscKsiegowa] = pole(QStringLiteral("Wartość księgowa"));
    cbSekcje[S::AdresKorespondencyjny] = pole(QStringLiteral("Adres korespondencyjny"));
    // The on-screen order, which is independent of the Sekcja order.
    const QList<QCheckBox *> kolejnosc = {
        cb(S::Wladajacy), cb(S::Uzytki), cb(S::Grupy), cb(S::PlanZagospodarowania), cb(S::Adres),
        cb(S::Dokument), cbUzbrojenie, cb(S::Uwagi), cb(S::Roszczenia), cb(S::Postepowania), cb(S::Umowy),
        cb(S::Wyceny), cb(S::PlanWykorzystania), cb(S::OgraniczonePrawa), cbSposobPozyskania,
        cb(S::WartoscKsiegowa), cb(S::AdresKorespondencyjny)};
    // The grid holds nine rows per column. The 17 boxes fill column 0 in rows 0–8 and column 1 in
    // rows 0–7, leaving row 9 for "Zaznacz wszystko" and the year field.
    for (int i = 0; i < kolejnosc.size(); ++i)
        siatka->addWidget(kolejnosc[i], i % 9, i / 9);
    auto *rok = new QHBoxLayout;
    lbRok = new QLabel(QStringLiteral("Rok :"), gbDane);
    edRok = new QLineEdit(gbDane);
    edRok->setMaxLength(4);
    edRok->setFixedWidth(60);
    rok->addWidget(lbRok);
    rok->addWidget(edRok);
    rok->addStretch();
    siatka->addLayout(rok, 9, 1);
    // The year is asked for only while "Plan wykorzystania" is checked; the toggled handler below
    // shows it.
    lbRok->setVisible(false);
    edRok->setVisible(false);
    cbZaznaczWszystko = new QCheckBox(QStringLiteral("Zaznacz wszystko"), gbDane);
    siatka->addWidget(cbZaznaczWszystko, 9, 0);
    srodek->addWidget(gbDane, 1);

    auto *prawy = new QVBoxLayout;
    auto *gbZasob = new QGroupBox(QStringLiteral("Rodzaj zasobu"), this);
    auto *ukladZasobu = new QVBoxLayout(gbZasob);
    rgRodzajZasobu = new QButtonGroup(this);
    rbGmina = new QRadioButton(QStringLiteral("Gmina"), gbZasob);
    rbSkarbPanstwa = new QRadioButton(QStringLiteral("Skarb Państwa"), gbZasob);
    rbPowiat = new QRadioButton(QStringLiteral("Powiat"), gbZasob);
    rbWojewodztwo = new QRadioButton(QStringLiteral("Województwo"), gbZasob);
    int id = 0;
    // Button ids 0..3 follow this order and are the positions that KodZasobu and Drukuj work with.
    for (QRadioButton *rb : {rbGmina, rbSkarbPanstwa, rbPowiat, rbWojewodztwo}) {
        rgRodzajZasobu->addButton(rb, id++);
        ukladZasobu->addWidget(rb);
    }
    prawy->addWidget(gbZasob);
    cbBezWlasciciela = new QCheckBox(QStringLiteral("Bez właściciela"), this);
    // Checked by default, so a run leaves the chosen stock's owner out of the holders unless the
    // clerk unticks it.
    cbBezWlasciciela->setChecked(true);
    prawy->addWidget(cbBezWlasciciela);
    prawy->addStretch();
    btWydruk = new QPushButton(QStringLiteral("Wydruk"), this);
    btPodglad = new QPushButton(QStringLiteral("Podgląd"), this);
    btDoPliku = new QPushButton(QStringLiteral("Do pliku"), this);
    // Hidden, so the DoPliku mode is not offered to the clerk.
    btDoPliku->setVisible(false);
    btAnuluj = ui::standardButton(ui::btCancel, this);
    for (QPushButton *b : {btWydruk, btPodglad, btDoPliku, btAnuluj}) {
        // No button becomes a default that Enter would press, so pressing Enter in the criterion
        // or year field starts no run.
        b->setAutoDefault(false);
        prawy->addWidget(b);
    }
    srodek->addLayout(prawy);
    uklad->addLayout(srodek);

    SB = new QStatusBar(this);
    SB->setSizeGripEnabled(false);
    Panel1 = new QLabel(SB);
    Panel2 = new QLabel(SB);
    // Panel1 carries Drukuj's progress text; Panel2 is given no text in this file.
    SB->addWidget(Panel1, 3);
    SB->addWidget(Panel2, 1);
    uklad->addWidget(SB);

    // The interplay of the boxes.
    connect(cbZaznaczWszystko, &QCheckBox::toggled, this, &TfmOpcjeDrukDzialki::ZaznaczWszystkoClick);
    // Showing the field refills it with the current year each time, overwriting any year typed
    // before.
    connect(cb(S::PlanWykorzystania), &QCheckBox::toggled, this, [this](bool on) {
        lbRok->setVisible(on);
        edRok->setVisible(on);
        if (on)
            edRok->setText(QString::number(QDate::currentDate().year()));
    });
    // The correspondence address is a holder's: it needs the holders.
    connect(cb(S::AdresKorespondencyjny), &QCheckBox::toggled, this, [this](bool on) {
        // Ticking the address ticks the holders, and the handler below unticks the address when
        // the holders go. Together they keep the address from being on without the holders.
        if (on)
            cb(TrepDzialki::Wladajacy)->setChecked(true);
    });
    connect(cb(S::Wladajacy), &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            cb(TrepDzialki::AdresKorespondencyjny)->setChecked(false);
    });
    connect(btWydruk, &QPushButton::clicked, this, [this] { Drukuj(Wydruk); });
    connect(btPodglad, &QPushButton::clicked, this, [this] { Drukuj(Podglad); });
    connect(btDoPliku, &QPushButton::clicked, this, [this] { Drukuj(DoPliku); });
    connect(btAnuluj, &QPushButton::clicked, this, &QDialog::reject);

    // The office's first stock decides: the municipality's is preselected.
    Query QZasob(dmRolvana->ADO);
    // Only the first stock by kod with a non-null rodzajSIT is examined. When its code is
    // KodZasobu(0), Gmina is preselected. Otherwise no kind is chosen and Drukuj refuses to run
    // until the clerk picks one.
    QZasob.setSql(QStringLiteral("select rodzajSIT from M_ZASOB where rodzajSIT is not null order by kod limit 1"));
    QZasob.open();
    if (!QZasob.isEmpty() && QZasob.value(QStringLiteral("rodzajSIT")).toInt() == 4)
        rbGmina->setChecked(true);
    QZasob.close();
}

TfmOpcjeDrukDzialki::~TfmOpcjeDrukDzialki() = default;

void TfmOpcjeDrukDzialki::UstawKryterium(const QString &tekst)
{
    edKryterium->setText(tekst);
}

QString TfmOpcjeDrukDzialki::Kryterium() const
{
    return edKryterium->text();
}

void TfmOpcjeDrukDzialki::ZaznaczWszystkoClick(bool zaznacz)
{
    for (QCheckBox *c : findChildren<QCheckBox *>()) {
        // Skips the select-all box itself, the owner option and any disabled box. Unticking the
        // holders here also unticks the correspondence address through its handler.
        if (c == cbZaznaczWszystko || c == cbBezWlasciciela || !c->isEnabled())
            continue;
        c->setChecked(zaznacz);
    }
}

void TfmOpcjeDrukDzialki::UsunUdzialy()
{
    // A zero key means the form was never given a selection. A missing or closed connection leaves
    // nothing to delete.
    if (Kop == 0 || !dmRolvana || !dmRolvana->ADO->isOpen())
        return;
    platform::db::Command c(dmRolvana->ADO);
    c.setCommandText(QStringLiteral("delete from T_DZIALKA_UDZIAL where kop = :kop"));
    c.setParam(QStringLiteral("kop"), Kop);
    c.execute();
}

// Accept, reject and Esc all pass through done, so the key's share rows go here before QDialog
// closes the form.
void TfmOpcjeDrukDzialki::done(int wynik)
{
    try {
        UsunUdzialy();
    } catch (...) {
        // Closing never fails on work rows; they carry the key and are swept with it.
    }
    QDialog::done(wynik);
}

bool TfmOpcjeDrukDzialki::Drukuj(int tryb)
{
    using S = TrepDzialki;
    // The guard runs on every return and on any exception from the report calls. So the status
    // text and share rows never outlive a run, whether it was refused or not.
    const auto sprzatanie = qScopeGuard([this] {
        Panel1->clear();
        try {
            UsunUdzialy();
        } catch (...) {
            // The error being shown matters more; the rows are the key's only.
        }
    });

    // Created anew for each run through the virtual UtworzRaport, so nothing of a previous run's
    // report carries over.
    const std::unique_ptr<TrepDzialki> wydruk = UtworzRaport();
    TrepDzialki &raport = *wydruk;
    raport.Kop = Kop;
    const int pozycja = rgRodzajZasobu->checkedId();
    // With "Bez właściciela" ticked, the chosen kind's code is left out of the holders; for
    // example, Skarb Państwa gives 3. Unticked gives -1, which leaves nobody out.
    raport.RodzajWlasciciela = cbBezWlasciciela->isChecked() ? KodZasobu(pozycja) : -1;
    for (int s = 0; s < S::LiczbaSekcji; ++s)
        raport.UstawSekcje(S::Sekcja(s), cbSekcje[size_t(s)]->isChecked());
    raport.SposobPozyskania = cbSposobPozyskania->isChecked();
    raport.RokPlanu = 0;
    if (cb(S::PlanWykorzystania)->isChecked()) {
        // A year that RokPlanu cannot read is reported but does not stop the run. RokPlanu then
        // stays 0, which the statements take as every year.
        const std::optional<int> rok = rap_dzialki::RokPlanu(edRok->text());
        if (rok)
            raport.RokPlanu = *rok;
        else
            info(QStringLiteral("BŁĘDNA POSTAĆ ROKU PLANU WYKORZYSTANIA !"), this);
    }
    // The voivodeship's stock is not kept here.
    if (pozycja < 0 || pozycja > 2) {
        // Only positions 0..2 pass. Position 3 and -1 (nothing chosen) are refused, after the
        // options above have already been read.
        info(QStringLiteral("WYBIERZ RODZAJ ZASOBU !"), this);
        return false;
    }
    const int kodSIT = KodZasobu(pozycja);
    Query QROS(dmRolvana->ADO);
    // min(kod) always yields one row, which is NULL when the dictionary has no person kind of this
    // code. That is why the test is for null rather than isEmpty.
    QROS.setSql(QStringLiteral("select min(kod) as kod from M_SLOWNIK where typ = 12 and kodSIT = :kodsit"));
    QROS.setParam(QStringLiteral("kodsit"), kodSIT);
    QROS.open();
    if (QROS.value(QStringLiteral("kod")).isNull()) {
        info(QStringLiteral("Brak rodzaju osoby o kodzie %1 w słowniku!").arg(kodSIT), this);
        return false;
    }

    Panel1->setText(QStringLiteral("PRZYGOTOWANIE UDZIAŁÓW.Proszę czekać..."));
    // Lets the status text paint before the stored procedure blocks the thread, without letting a
    // click start a second run in the meantime.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    {
        ui::WaitCursor czekaj;
        // Fills T_DZIALKA_UDZIAL under Kop for the chosen person kind before the report opens its
        // statements.
        GenerujUdzialy(QROS.value(QStringLiteral("kod")).toInt());
    }

    Panel1->setText(QStringLiteral("GENEROWANIE..."));
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    raport.Kryterium = Kryterium();
    // A cancelled or failed preparation ends the run with no output; the guard still cleans up.
    if (!platform::report::prepare(raport, this))
        return false;
    // Any mode other than Wydruk and DoPliku shows the preview.
    switch (tryb) {
    case Wydruk:
        platform::report::print(raport, this);
        break;
    case DoPliku:
        platform::report::savePdfAs(raport, this);
        break;
    default: {
        platform::report::ReportPreview podglad(raport, this);
        podglad.exec();
        break;
    }
    }
    return true;
}

std::unique_ptr<TrepDzialki> TfmOpcjeDrukDzialki::UtworzRaport()
{
    // Builds the register's report over the main connection; a subclass can supply one over other
    // tables.
    return std::make_unique<TrepDzialki>(dmRolvana->ADO);
}

void TfmOpcjeDrukDzialki::GenerujUdzialy(int gmRodzaj)
{
    platform::db::StoredProc sp(dmRolvana->ADO);
    sp.setProcName(QStringLiteral("T_DZIALKI_UDZIAL_generuj"));
    sp.setParameter(QStringLiteral("@GMrodzaj"), gmRodzaj);
    sp.setParameter(QStringLiteral("@kop"), Kop);
    sp.setParameter(QStringLiteral("@uwzgledniac_zasob"), false);
    sp.setParameter(QStringLiteral("@zasob"), QVariant());
    sp.execProc();
}

void PokazOpcjeDrukuDzialek(QWidget *owner, int kop, const QString &kryterium)
{
    // Declared before the form, so it runs after the form is destroyed, once done has already
    // cleared the share rows. It also runs if the constructor or exec throws. It deletes both the
    // selection rows and the share rows of kop.
    const auto sprzatanie = qScopeGuard([kop] {
        try {
            platform::db::Command c(dmRolvana->ADO);
            c.setCommandText(QStringLiteral("delete from T_WYBOR where kop = :kop"));
            c.setParam(QStringLiteral("kop"), kop);
            c.execute();
            c.setCommandText(QStringLiteral("delete from T_DZIALKA_UDZIAL where kop = :kop"));
            c.setParam(QStringLiteral("kop"), kop);
            c.execute();
        } catch (...) {
            // Nothing to tell the clerk: the rows are the key's only.
        }
    });
    TfmOpcjeDrukDzialki fmOpcjeDrukDzialki(owner);
    fmOpcjeDrukDzialki.Kop = kop;
    // An empty criterion leaves the field as the constructor made it.
    if (!kryterium.isEmpty())
        fmOpcjeDrukDzialki.UstawKryterium(kryterium);
    fmOpcjeDrukDzialki.exec();
}
