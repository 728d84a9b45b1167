/*
 * Finds persons by a typed text and a kind (natural person, marriage, legal person) and adds the
 * chosen one to the caller's dataset ZbiorDocelowy under KodSlownika. Each search rebuilds Q from
 * ZapytanieBazowe with ZapytanieWyboruOsob for the checked kind. QAfterScroll copies the current
 * row into Osoba. btWybierzClick appends Osoba to ZbiorDocelowy, refreshes it and repeats the
 * search. Dodano turns true after a successful add and is cleared whenever Q is opened, closed or
 * reset. Enter runs the search from the text edit and the pick from the grid.
 */
#include "persons/unique/SelectPersonForm.h"

#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

using platform::db::DbError;
using platform::db::Query;

namespace {
// The standard SQLSTATE for a unique-constraint violation.
const QString kUniqueViolation = QStringLiteral("23505");
}

// Osoba is created here and deleted in the destructor; ZapytanieBazowe is the statement every
// search starts from.
TSelectPersonForm::TSelectPersonForm(QWidget *parent)
    : QDialog(parent),
      Osoba(new TOsoba),
      ZapytanieBazowe(ZapytanieWyboruOsob()),
      edOpis(new QLineEdit(this)),
      rbFizyczna(new QRadioButton(QStringLiteral("osoba fizyczna"), this)),
      rbMalzenstwo(new QRadioButton(QStringLiteral("małżeństwo"), this)),
      rbPrawna(new QRadioButton(QStringLiteral("osoba prawna"), this)),
      btSzukaj(new QPushButton(QStringLiteral("Szukaj"), this)),
      Q(new Query(dmRolvana ? dmRolvana->ADO : nullptr, this)),
      dsQ(new platform::db::QueryModel(Q, this)),
      DBGrid1(new platform::ui::DBGrid(this)),
      btWybierz(new QPushButton(QStringLiteral("Wybierz"), this)),
      btZamknij(new QPushButton(QStringLiteral("Zamknij"), this)),
      SB(new QStatusBar(this)),
      Panel0(new QLabel(this)),
      Panel1(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Wybór osób"));
    resize(760, 520);
    rbFizyczna->setChecked(true);
    auto *rodzaje = new QButtonGroup(this);
    for (QRadioButton *rb : {rbFizyczna, rbMalzenstwo, rbPrawna})
        rodzaje->addButton(rb);
    // Enter belongs to the search edit and to the grid, never to a default
    // button of the dialog.
    for (QPushButton *b : {btSzukaj, btWybierz, btZamknij}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // Enabled only while Q is open with rows; QDataChanged and btSzukajClick keep it so.
    btWybierz->setEnabled(false);

    Q->setSql(ZapytanieBazowe);
    dsQ->setColumns({{QStringLiteral("nazwa"), QStringLiteral("Nazwa / Nazwisko")},
                     {QStringLiteral("opis"), QStringLiteral("Status")}});
    DBGrid1->setQueryModel(dsQ);
    DBGrid1->setReadOnly(true);
    DBGrid1->setStriped(true);
    // The name takes the room the kind leaves; one longer than the window
    // is shown whole in its hint.
    DBGrid1->horizontalHeader()->setStretchLastSection(false);
    DBGrid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    DBGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    DBGrid1->CellHint = [this](int row, int column) {
        return column == 0 ? Q->valueAt(row, Q->fieldIndex(QStringLiteral("nazwa"))).toString() : QString();
    };
    // The filters let eventFilter take Enter from these two widgets.
    DBGrid1->installEventFilter(this);
    edOpis->installEventFilter(this);

    SB->addWidget(Panel0, 1);
    SB->addWidget(Panel1, 1);
    SB->setSizeGripEnabled(false);

    auto *szukanie = new QHBoxLayout;
    szukanie->addWidget(new QLabel(QStringLiteral("Szukany tekst:"), this));
    szukanie->addWidget(edOpis, 1);
    szukanie->addWidget(btSzukaj);
    auto *rodzaj = new QHBoxLayout;
    for (QRadioButton *rb : {rbFizyczna, rbMalzenstwo, rbPrawna})
        rodzaj->addWidget(rb);
    rodzaj->addStretch();
    auto *przyciski = new QHBoxLayout;
    przyciski->addStretch();
    przyciski->addWidget(btWybierz);
    przyciski->addWidget(btZamknij);
    auto *uklad = new QVBoxLayout(this);
    uklad->addLayout(szukanie);
    uklad->addLayout(rodzaj);
    uklad->addWidget(DBGrid1, 1);
    uklad->addLayout(przyciski);
    uklad->addWidget(SB);

    connect(btSzukaj, &QPushButton::clicked, this, &TSelectPersonForm::btSzukajClick);
    connect(btWybierz, &QPushButton::clicked, this, &TSelectPersonForm::btWybierzClick);
    connect(btZamknij, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &TSelectPersonForm::btWybierzClick);
    // Scrolling or opening refreshes Osoba; opening, closing or resetting rows refreshes the
    // button and clears Dodano.
    connect(Q, &Query::scrolled, this, &TSelectPersonForm::QAfterScroll);
    connect(Q, &Query::opened, this, &TSelectPersonForm::QAfterScroll);
    connect(Q, &Query::rowsReset, this, &TSelectPersonForm::QDataChanged);
    connect(Q, &Query::opened, this, &TSelectPersonForm::QDataChanged);
    connect(Q, &Query::closed, this, &TSelectPersonForm::QDataChanged);
}

TSelectPersonForm::~TSelectPersonForm() { delete Osoba; }

void TSelectPersonForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The count is reset on each show, whatever Q still holds.
    Panel0->setText(QStringLiteral("Rekordów: 0"));
    edOpis->setFocus();
}

bool TSelectPersonForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter is consumed on both widgets, even when the grid is empty, so it never reaches the
        // dialog; other keys take the usual path.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == edOpis) {
                btSzukajClick();
                return true;
            }
            if (watched == DBGrid1) {
                if (Q->isActive() && !Q->isEmpty())
                    btWybierzClick();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

RodzajWyboru TSelectPersonForm::Rodzaj() const
{
    // Marriage is checked first, then legal person; anything else counts as a natural person.
    if (rbMalzenstwo->isChecked())
        return RodzajWyboru::Malzenstwo;
    if (rbPrawna->isChecked())
        return RodzajWyboru::OsobaPrawna;
    return RodzajWyboru::OsobaFizyczna;
}

void TSelectPersonForm::btSzukajClick()
{
    // Closing first lets the statement change, and it is rebuilt from ZapytanieBazowe on every
    // search.
    Q->close();
    // The typed text is a parameter: quotes, "%" and the rest are searched
    // for as typed.
    Q->setSql(ZapytanieWyboruOsob(ZapytanieBazowe, Rodzaj()));
    Q->setParam(QStringLiteral("opis"), edOpis->text());
    {
        // The wait cursor lasts until the end of this block, covering the open.
        platform::ui::WaitCursor kursor;
        Panel1->setText(QStringLiteral("Szukanie..."));
        Panel0->setText(QStringLiteral("Rekordów: "));
        // Only DbError is caught; after it the count stays at "Rekordów: " without a number.
        try {
            Q->open();
            Panel0->setText(QStringLiteral("Rekordów: %1").arg(Q->recordCount()));
        } catch (const DbError &e) {
            Panel1->clear();
            platform::ui::error(QStringLiteral("Błąd:\n%1.\nKlasa %2.")
                                    .arg(e.message(), QStringLiteral("DbError")));
        }
        // Panel1 is cleared on success and failure alike.
        Panel1->clear();
    }
    // Set from Q's state after the attempt, so a failed open is covered too.
    btWybierz->setEnabled(Q->isActive() && !Q->isEmpty());
}

void TSelectPersonForm::QAfterScroll()
{
    // With no current row Osoba is reset to a default TOsoba, so it does not keep a person from an
    // earlier result.
    if (!Q->isActive() || Q->isEmpty()) {
        *Osoba = TOsoba{};
        return;
    }
    Osoba->Nazwa = Q->field(QStringLiteral("nazwa")).toString();
    Osoba->RodzajOsoby = Q->field(QStringLiteral("rodzaj_osoby")).toInt();
    Osoba->KodOsoby = Q->field(QStringLiteral("osoba")).toInt();
    Osoba->Status = Q->field(QStringLiteral("opis")).toString();
}

void TSelectPersonForm::QDataChanged()
{
    Dodano = false;
    btWybierz->setEnabled(Q->isActive() && !Q->isEmpty());
}

void TSelectPersonForm::btWybierzClick()
{
    // Nothing is added without a target dataset, a current row and a person key.
    if (!ZbiorDocelowy || !Q->isActive() || Q->isEmpty() || Osoba->KodOsoby == 0)
        return;
    try {
        ZbiorDocelowy->append();
        ZbiorDocelowy->field(QStringLiteral("kod_slownik_unik")).setValue(KodSlownika);
        ZbiorDocelowy->field(QStringLiteral("nazwa")).setValue(Osoba->Nazwa);
        // Q's rodzaj_osoby, kept in Osoba, goes to the target's rodzaj_osoba, and kod_slownik_unik
        // gets the caller's KodSlownika.
        ZbiorDocelowy->field(QStringLiteral("rodzaj_osoba")).setValue(Osoba->RodzajOsoby);
        ZbiorDocelowy->field(QStringLiteral("osoba")).setValue(Osoba->KodOsoby);
        ZbiorDocelowy->field(QStringLiteral("status_opis")).setValue(Osoba->Status);
        ZbiorDocelowy->post();
    } catch (const DbError &e) {
        // The half-filled row is cancelled so the target is not left inserting. SQLSTATE 23505
        // gets its own message, and any other error shows its text.
        if (ZbiorDocelowy->isEditing())
            ZbiorDocelowy->cancel();
        // Another clerk may have named the person meanwhile: the unique index
        // refuses the row and the list is refreshed without the person.
        platform::ui::error(e.sqlState() == kUniqueViolation
                                ? QStringLiteral("Osoba ma już nazwę unikalną.")
                                : QStringLiteral("Błąd zapisu do słownika. Szczegóły błędu:\n\n")
                                      + e.message());
        // The target and the search are refreshed as on success, but Dodano is not set.
        ZbiorDocelowy->requery();
        btSzukajClick();
        return;
    }
    ZbiorDocelowy->requery();
    // btSzukajClick enables the button again when the refreshed search still has rows.
    btWybierz->setEnabled(false);
    btSzukajClick();
    // Set last because reopening Q in btSzukajClick runs QDataChanged, which clears Dodano.
    Dodano = true;
}
