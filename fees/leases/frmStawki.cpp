/*
 * Lets the clerk browse and edit the rent rates stored in M_StawkiCD, one zone and one year at a
 * time. The constructor binds the grid and edit controls to qrStawki and sets its lookups,
 * calculated period name, new-row defaults and pre-post check. The first show reads the
 * dictionaries and fills the zone and year lists, and any change of either list reopens the rates
 * with new parameters. The state signals of qrStawki keep the buttons in step. Saving and deleting
 * refill the year list and reopen the rows, and done() asks about an unsaved edit before it closes
 * every query.
 */
#include "fees/leases/frmStawki.h"

#include "app/dmRolvana.h"
#include "app/Globals.h"
#include "platform/db/DbError.h"
#include "platform/db/Decimal.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/DbRadioGroup.h"
#include "platform/ui/Messages.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using platform::db::DatasetState;
using platform::db::DbError;
using platform::db::Query;
namespace ui = platform::ui;

namespace {

// Maps rodzaj_okresu 1 to 4 to the same names the radio group offers; a null or any other value
// gives an empty string.
QString OkresStawki(const QVariant &rodzaj)
{
    switch (rodzaj.isNull() ? 0 : rodzaj.toInt()) {
    case 1: return QStringLiteral("dzień");
    case 2: return QStringLiteral("miesiąc");
    case 3: return QStringLiteral("rok");
    case 4: return QStringLiteral("kwartał");
    default: return QString();
    }
}

// Stops a save with the message and the control focused; the row stays in edit.
[[noreturn]] void Odmowa(QWidget *kontrolka, const QString &komunikat)
{
    if (kontrolka)
        kontrolka->setFocus();
    throw DbError(komunikat);
}

} // namespace

// Every query shares the dmRolvana->ADO connection and is owned by the dialog; the edits and
// lookup combos write straight into the current qrStawki row.
TfrmStawki::TfrmStawki(QWidget *owner)
    : QDialog(owner),
      qrStawki(new Query(dmRolvana->ADO, this)),
      qrPrzedmiot(new Query(dmRolvana->ADO, this)),
      qrJednostki(new Query(dmRolvana->ADO, this)),
      qrStrefa(new Query(dmRolvana->ADO, this)),
      dsStawki(new platform::db::QueryModel(qrStawki, this)),
      cbStrefy(new QComboBox(this)),
      cbRokStawki(new QComboBox(this)),
      gridStawki(new ui::DBGrid(dsStawki, this)),
      pnlEdycja(new QWidget(this)),
      edWartosc(new ui::DbEdit(qrStawki, QStringLiteral("wartosc"), pnlEdycja)),
      lookupRodzajDzialalnosci(new ui::DbLookupCombo(qrStawki, QStringLiteral("kod_przedmiotu"), qrPrzedmiot,
                                                     QStringLiteral("kod"), QStringLiteral("opis"), pnlEdycja)),
      lookupJednostka(new ui::DbLookupCombo(qrStawki, QStringLiteral("kod_jednostki"), qrJednostki,
                                            QStringLiteral("kod"), QStringLiteral("skrot;opis"), pnlEdycja)),
      lblednostkaOpis(new QLabel(pnlEdycja)),
      rgOkresStawki(new ui::DbRadioGroup(QStringLiteral("Okres stawki"), qrStawki,
                                         QStringLiteral("rodzaj_okresu"), pnlEdycja)),
      edRok(new ui::DbEdit(qrStawki, QStringLiteral("rok"), pnlEdycja)),
      pnlPrzyciski(new QWidget(this)),
      btnDodaj(new QPushButton(QStringLiteral("Dodaj"), pnlPrzyciski)),
      btnUsun(new QPushButton(QStringLiteral("Usuń"), pnlPrzyciski)),
      btnAnuluj(new QPushButton(QStringLiteral("Anuluj"), pnlPrzyciski)),
      btnZapisz(new QPushButton(QStringLiteral("Zapisz"), pnlPrzyciski)),
      btnOK(new QPushButton(QStringLiteral("OK"), this))
{
    setWindowTitle(QStringLiteral(" DEFINICJE STAWEK CZYNSZU DZIERŻAWNEGO"));
    // Both parameters must be set before opening; OtworzStawki sets them from the zone and year
    // lists.
    qrStawki->setSql(QStringLiteral("select * from M_StawkiCD where kod_strefy = :kod_strefy and rok=:rok\n"
                                    "order by kod"));
    // Posts and deletes go to M_StawkiCD, with rows identified by kod.
    qrStawki->setUpdateTable(QStringLiteral("M_StawkiCD"), {QStringLiteral("kod")});
    qrPrzedmiot->setSql(QStringLiteral("select * from M_slownik where typ = 30 order by opis"));
    qrJednostki->setSql(QStringLiteral("select * from M_slownik where typ = 31 order by kod"));
    qrStrefa->setSql(QStringLiteral("select * from M_slownik where typ = 29 order by kod"));
    // The grid shows the activity description and the unit's skrot, while the unit combo lists
    // both skrot and opis.
    qrStawki->addLookupField(QStringLiteral("lRodzajDzialalnosci"), QStringLiteral("kod_przedmiotu"), qrPrzedmiot,
                             QStringLiteral("kod"), QStringLiteral("opis"));
    qrStawki->addLookupField(QStringLiteral("lJednostka"), QStringLiteral("kod_jednostki"), qrJednostki,
                             QStringLiteral("kod"), QStringLiteral("skrot"));
    qrStawki->addCalcField(QStringLiteral("cOkresStawki"));
    // The period name is recomputed for each row from rodzaj_okresu, so it never needs storing.
    qrStawki->OnCalcFields = [](Query &q) {
        q.field(QStringLiteral("cOkresStawki")).setValue(OkresStawki(q.value(QStringLiteral("rodzaj_okresu"))));
    };
    // At least two decimals and up to four, so 12.5 shows as 12.50 and 3.125 as 3.125.
    qrStawki->setDisplayFormat(QStringLiteral("wartosc"), QStringLiteral("###########0.00##"));
    qrStawki->setDisplayFormat(QStringLiteral("data1"), QStringLiteral("yyyy-MM-dd"));
    // A new row starts with the period set to day and the year chosen in the list; with no year
    // chosen, WybranyRok gives 0 and the save refuses it.
    qrStawki->OnNewRecord = [this](Query &q) {
        q.field(QStringLiteral("rodzaj_okresu")).setValue(1);
        q.field(QStringLiteral("rok")).setValue(WybranyRok());
    };
    // The checks run again on every post, including posts not started by Zapisz.
    qrStawki->BeforePost = [this](Query &) { SprawdzStawke(); };

    dsStawki->setColumns({{QStringLiteral("lRodzajDzialalnosci"), QStringLiteral("Rodzaj działalności")},
                          {QStringLiteral("cOkresStawki"), QStringLiteral("Okres stawki")},
                          {QStringLiteral("wartosc"), QStringLiteral("Wartość stawki")},
                          {QStringLiteral("lJednostka"), QStringLiteral("Jednostka")},
                          {QStringLiteral("data1"), QStringLiteral("Data wprowadzenia")}});
    // The grid only selects rows; all editing goes through pnlEdycja.
    gridStawki->setReadOnly(true);
    gridStawki->setSelectionBehavior(QAbstractItemView::SelectRows);

    // These values must match those that OkresStawki names.
    rgOkresStawki->addItem(QStringLiteral("dzień"), 1);
    rgOkresStawki->addItem(QStringLiteral("miesiąc"), 2);
    rgOkresStawki->addItem(QStringLiteral("rok"), 3);
    rgOkresStawki->addItem(QStringLiteral("kwartał"), 4);

    auto *listy = new QFormLayout;
    listy->addRow(QStringLiteral("Strefa"), cbStrefy);
    listy->addRow(QStringLiteral("Rok"), cbRokStawki);
    auto *jednostka = new QHBoxLayout;
    jednostka->addWidget(lookupJednostka);
    jednostka->addWidget(lblednostkaOpis, 1);
    auto *edycja = new QFormLayout(pnlEdycja);
    edycja->addRow(QStringLiteral("Wartość"), edWartosc);
    edycja->addRow(QStringLiteral("Rodzaj działalności"), lookupRodzajDzialalnosci);
    edycja->addRow(QStringLiteral("Jednostka"), jednostka);
    edycja->addRow(rgOkresStawki);
    edycja->addRow(QStringLiteral("Rok obowiązywania stawki "), edRok);
    auto *przyciski = new QHBoxLayout(pnlPrzyciski);
    for (QPushButton *b : {btnDodaj, btnUsun, btnAnuluj, btnZapisz}) {
        b->setAutoDefault(false);
        przyciski->addWidget(b);
    }
    przyciski->addStretch();
    btnOK->setAutoDefault(false);
    auto *dol = new QHBoxLayout;
    dol->addWidget(pnlPrzyciski, 1);
    dol->addWidget(btnOK);
    auto *uklad = new QVBoxLayout(this);
    uklad->addLayout(listy);
    uklad->addWidget(gridStawki, 1);
    uklad->addWidget(pnlEdycja);
    uklad->addLayout(dol);
    resize(640, 520);

    // FormShow and WypelnijLata block these signals while they fill the lists, so a fill does not
    // reopen the rates once per item.
    connect(cbStrefy, &QComboBox::currentIndexChanged, this, [this] { OtworzStawki(); });
    connect(cbRokStawki, &QComboBox::currentIndexChanged, this, [this] { OtworzStawki(); });
    // Opening, state changes and row resets all recompute which buttons are enabled.
    connect(qrStawki, &Query::stateChanged, this, &TfrmStawki::UstawPrzyciski);
    connect(qrStawki, &Query::opened, this, &TfrmStawki::UstawPrzyciski);
    connect(qrStawki, &Query::rowsReset, this, &TfrmStawki::UstawPrzyciski);
    // Shows the full description of the chosen unit beside its combo.
    connect(lookupJednostka, &QComboBox::currentIndexChanged, this, [this] {
        lblednostkaOpis->setText(
            qrJednostki->lookup(QStringLiteral("kod"), {lookupJednostka->keyValue()}, QStringLiteral("opis")).toString());
    });
    connect(btnDodaj, &QPushButton::clicked, this, &TfrmStawki::btnDodajClick);
    connect(btnUsun, &QPushButton::clicked, this, &TfrmStawki::btnUsunClick);
    connect(btnAnuluj, &QPushButton::clicked, this, &TfrmStawki::btnAnulujClick);
    connect(btnZapisz, &QPushButton::clicked, this, &TfrmStawki::btnZapiszClick);
    // OK goes through done(), so an unsaved edit is asked about first.
    connect(btnOK, &QPushButton::clicked, this, [this] { done(ui::mrOk); });
}

void TfrmStawki::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The lists are built only on the first show; later shows keep them.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfrmStawki::FormShow()
{
    qrStrefa->open();
    qrPrzedmiot->open();
    qrJednostki->open();
    // With no zones the year list stays empty, and OtworzStawki then only updates the buttons.
    // WypelnijLata(0) finds no year "0" and so selects the newest.
    if (!qrStrefa->isEmpty()) {
        const QSignalBlocker blokada(cbStrefy);
        for (qrStrefa->first(); !qrStrefa->eof(); qrStrefa->next())
            cbStrefy->addItem(qrStrefa->value(QStringLiteral("opis")).toString(), qrStrefa->value(QStringLiteral("kod")));
        cbStrefy->setCurrentIndex(0);
        WypelnijLata(0);
    }
    OtworzStawki();
    // Read-only mode disables everything once; UstawPrzyciski returns early, so nothing re-enables
    // them.
    if (!Edycja) {
        pnlEdycja->setEnabled(false);
        pnlPrzyciski->setEnabled(false);
        for (QPushButton *b : {btnDodaj, btnUsun, btnAnuluj, btnZapisz})
            b->setEnabled(false);
    }
}

int TfrmStawki::WybranyRok() const
{
    // The year text is parsed as a number; text that is not a number gives 0.
    return cbRokStawki->currentIndex() < 0 ? 0 : cbRokStawki->currentText().toInt();
}

// The distinct years of the rate table, newest first (the current year when
// it has none); the year asked for is chosen, else the newest.
void TfrmStawki::WypelnijLata(int rokDoWyboru)
{
    Query lata(dmRolvana->ADO);
    // Years come from the whole table, not only from the chosen zone.
    lata.setSql(QStringLiteral("select distinct rok from M_STAWKICD order by rok desc"));
    lata.open();
    // Signals stay blocked while the list is rebuilt; every caller reopens the rates itself
    // afterwards.
    const QSignalBlocker blokada(cbRokStawki);
    cbRokStawki->clear();
    for (lata.first(); !lata.eof(); lata.next())
        cbRokStawki->addItem(QString::number(lata.value(QStringLiteral("rok")).toInt()));
    if (cbRokStawki->count() == 0)
        cbRokStawki->addItem(QString::number(QDate::currentDate().year()));
    // For example, asking for 2023 when only 2025 and 2024 exist selects index 0, which is 2025.
    const int i = cbRokStawki->findText(QString::number(rokDoWyboru));
    cbRokStawki->setCurrentIndex(i >= 0 ? i : 0);
}

void TfrmStawki::OtworzStawki()
{
    // With no zone or year the query keeps its current state; on the first show it stays closed.
    if (cbStrefy->currentIndex() < 0 || cbRokStawki->currentIndex() < 0) {
        UstawPrzyciski();
        return;
    }
    // The query is closed first so that the open runs with the new parameters.
    qrStawki->close();
    qrStawki->setParam(QStringLiteral("kod_strefy"), cbStrefy->currentData().toInt());
    qrStawki->setParam(QStringLiteral("rok"), WybranyRok());
    qrStawki->open();
}

void TfrmStawki::UstawPrzyciski()
{
    if (!Edycja)
        return;
    // Adding needs at least one zone and a non-empty activity dictionary.
    const bool listy = cbStrefy->count() > 0 && qrPrzedmiot->isActive() && !qrPrzedmiot->isEmpty();
    const bool edycja = qrStawki->isEditing();
    const bool wstawianie = qrStawki->state() == DatasetState::Insert;
    // An empty grid counts as non-empty while a new row is inserted. After Dodaj on an empty grid,
    // Zapisz and Anuluj turn on and Usuń stays off.
    const bool pusta = !qrStawki->isActive() || (qrStawki->isEmpty() && !wstawianie);
    btnDodaj->setEnabled(listy && !edycja);
    btnZapisz->setEnabled(listy && !pusta && edycja);
    btnAnuluj->setEnabled(listy && !pusta && edycja);
    btnUsun->setEnabled(listy && !pusta && !wstawianie);
    pnlEdycja->setEnabled(listy && !pusta);
}

void TfrmStawki::btnDodajClick()
{
    // The same guards as the button state, so a direct call does nothing where the button would be
    // disabled.
    if (!Edycja || qrStawki->isEditing() || !qrStawki->isActive())
        return;
    qrStawki->append();
    edWartosc->setFocus();
}

void TfrmStawki::SprawdzStawke()
{
    // A number typed that is none: the field's own message.
    const auto wpisano = [](const platform::ui::DbEdit *e) { return !e->text().trimmed().isEmpty(); };
    // Empty text skips this check; the null-field check below then reports the missing value.
    if (wpisano(edWartosc) && !platform::db::Decimal::fromUserText(edWartosc->text()))
        Odmowa(edWartosc, QStringLiteral("\"%1\" nie jest poprawną wartością stawki.").arg(edWartosc->text()));
    bool rokLiczba = false;
    edRok->text().trimmed().toInt(&rokLiczba);
    if (wpisano(edRok) && !rokLiczba)
        Odmowa(edRok, QStringLiteral("\"%1\" nie jest poprawnym rokiem.").arg(edRok->text()));
    // Checks run in this order, and the first failure throws: value text, year text, activity,
    // unit, value, year range.
    if (qrStawki->field(QStringLiteral("kod_przedmiotu")).isNull())
        Odmowa(lookupRodzajDzialalnosci, QStringLiteral("Wybierz rodzaj działalności."));
    if (qrStawki->field(QStringLiteral("kod_jednostki")).isNull())
        Odmowa(lookupJednostka, QStringLiteral("Wybierz jednostkę."));
    if (qrStawki->field(QStringLiteral("wartosc")).isNull())
        Odmowa(edWartosc, QStringLiteral("Wprowadź wartość stawki."));
    const QVariant rok = qrStawki->value(QStringLiteral("rok"));
    // The accepted range is 2000 to 2100 inclusive: 1999 is refused, 2100 is accepted.
    if (rok.isNull() || rok.toInt() < 2000 || rok.toInt() > 2100)
        Odmowa(edRok, QStringLiteral("Niepoprawny rok obowiązywania stawki."));
}

bool TfrmStawki::btnZapiszClick()
{
    // Nothing to save counts as success, so FormCloseQuery lets the dialog close.
    if (!Edycja || !qrStawki->isEditing())
        return true;
    // Checked before the zone is set: setting a field shows the row again,
    // which would replace a number typed wrong.
    try {
        SprawdzStawke();
    } catch (const DbError &e) {
        ui::messageBox(e.message(), QStringLiteral("Uwaga"), ui::Icon::Error);
        return false;
    }
    // The row always takes the zone shown now; new rows get no zone in OnNewRecord.
    qrStawki->field(QStringLiteral("kod_strefy")).setValue(cbStrefy->currentData().toInt());
    try {
        qrStawki->post();
    } catch (const DbError &e) {
        QString komunikat;
        QString tytul;
        // The only key a clerk can repeat here is the zone, activity and year.
        if (e.sqlState() == QLatin1String("23505")) {
            tytul = QStringLiteral("Uwaga!");
            komunikat = QStringLiteral("Nie można określić dwóch stawek dla tych samych rodzajów działalności!\n"
                                       "Stawka dla rodzju działalności : ") +
                        lookupRodzajDzialalnosci->currentText() + QStringLiteral(" już istnieje") + QLatin1Char('\n') +
                        QStringLiteral("w strefie ") + cbStrefy->currentText() + QLatin1Char('\n') +
                        QStringLiteral("Operacja zapisu zostanie przerwana.");
        } else {
            tytul = QStringLiteral("Błąd zapisu");
            komunikat = QStringLiteral("Wystąpił błąd zapisu stawek. Operacja zostanie przerwana. \nSzczegóły błędu :") +
                        e.message();
        }
        ui::messageBox(komunikat, tytul, ui::Icon::Error);
        // Any post failure discards the edit, so the typed row is lost and the grid shows the
        // stored rows again.
        qrStawki->cancel();
        return false;
    }
    // The year list and the grid both show the year of the rate saved.
    const int kod = qrStawki->value(QStringLiteral("kod")).toInt();
    const int rok = qrStawki->value(QStringLiteral("rok")).toInt();
    // The saved year may be new to the list; selecting it makes the grid reopen on that year.
    WypelnijLata(rok);
    OtworzStawki();
    qrStawki->locate(QStringLiteral("kod"), {kod});
    return true;
}

void TfrmStawki::btnUsunClick()
{
    if (!Edycja || !qrStawki->isActive() || qrStawki->isEmpty() || qrStawki->state() == DatasetState::Insert)
        return;
    if (ui::messageBox(QStringLiteral("Czy usunąć wybraną stawkę?"), QStringLiteral("Usuwanie stawki"),
                       ui::Icon::Question, ui::btYesNo) != ui::mrYes)
        return;
    // A pending edit is dropped first, so kod is the stored row's key.
    if (qrStawki->isEditing())
        qrStawki->cancel();
    const int kod = qrStawki->value(QStringLiteral("kod")).toInt();
    Query uzycie(dmRolvana->ADO);
    // Counts lease rows of every holder that point at this rate; any use at all blocks the delete.
    uzycie.setSql(QStringLiteral("select count(*) as ile from M_DZIERZAWA where kod_stawki = :kod"));
    uzycie.setParam(QStringLiteral("kod"), kod);
    uzycie.open();
    const int ile = uzycie.value(QStringLiteral("ile")).toInt();
    if (ile > 0) {
        // One use reads "czynszu dzierżawnym", and two or more read "czynszach dzierżawnych".
        ui::messageBox(QStringLiteral("Nie można usunąć stawki, ponieważ jest używana w %1 %2.")
                           .arg(ile)
                           .arg(ile == 1 ? QStringLiteral("czynszu dzierżawnym") : QStringLiteral("czynszach dzierżawnych")),
                       QStringLiteral("Usuwanie stawki"), ui::Icon::Error);
        return;
    }
    qrStawki->deleteRecord();
    // The deleted rate may have been the year's last row; the list then falls back to the newest
    // year left.
    WypelnijLata(WybranyRok());
    OtworzStawki();
}

void TfrmStawki::btnAnulujClick()
{
    if (qrStawki->isEditing())
        qrStawki->cancel();
}

bool TfrmStawki::FormCloseQuery()
{
    if (!Edycja || !qrStawki->isEditing())
        return true;
    switch (ui::messageBox(QStringLiteral("Stawki zostały zmienione i nie zostały zapisane.\nCzy zapisać?"),
                           QStringLiteral("Zapis"), ui::Icon::Warning, ui::btYesNoCancel)) {
    case ui::mrYes:
        // Closes when the save succeeds, or when the post failed and cancelled the edit. A failed
        // check keeps the edit, and the dialog stays open.
        return btnZapiszClick() || !qrStawki->isEditing();
    case ui::mrNo:
        qrStawki->cancel();
        return true;
    // Cancel, or closing the message box, keeps the dialog open with the edit intact.
    default:
        return false;
    }
}

void TfrmStawki::done(int result)
{
    // QDialog::reject also ends in done(), so Esc and the title-bar close are asked about the edit
    // too.
    if (!FormCloseQuery())
        return;
    for (Query *q : {qrStawki, qrPrzedmiot, qrJednostki, qrStrefa})
        q->close();
    QDialog::done(result);
}

void ShowStawki(bool tylkoOdczyt, QWidget *wlasciciel)
{
    // The dialog is modal. Edycja is set before exec, so the first show already sees the mode.
    TfrmStawki okno(wlasciciel);
    okno.Edycja = !tylkoOdczyt;
    okno.exec();
}
