/*
 * Shows the dictionary's entries from M_SLOWNIK_UNIK in the upper grid and, through QSE tied to QS
 * by kod, the persons of the current entry in the lower grid. Adding or editing an entry asks for
 * a non-empty description through the replaceable Pytanie box, posts it through QS, then reopens
 * QS and finds the row again by that description. Deleting an entry reopens QS; deleting a person
 * requeries QSE. Adding persons hands QSE and the entry's kod to the TSelectPersonForm dialog.
 * UstawPrzyciski runs after every open, close, reset and scroll of either query, so each button is
 * enabled only when the row it needs exists.
 */
#include "persons/unique/SlownikUnikForm.h"

#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "persons/unique/SelectPersonForm.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalResult.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using platform::db::DbError;
using platform::db::Query;

namespace {

// The SQLSTATE of a unique-index violation, the only state for which Szczegoly gives its own text
// instead of the server's.
const QString kUniqueViolation = QStringLiteral("23505");

// The server's text, or ours for the duplicate description that the unique
// index refuses.
QString Szczegoly(const DbError &e)
{
    return e.sqlState() == kUniqueViolation ? QStringLiteral("Taki opis unikalny już istnieje.")
                                            : e.message();
}

void BladSlownika(const QString &naglowek, const DbError &e)
{
    platform::ui::error(naglowek + QStringLiteral("\n\n") + Szczegoly(e));
}

} // namespace

// The dialog lives on the stack, so it and its queries are destroyed when exec returns; Zamknij
// calls accept, so closing by that button returns QDialog::Accepted.
int ShowSlownikUnik(QWidget *owner)
{
    TSlownikUnikForm f(owner);
    return f.exec();
}

TSlownikUnikForm::PytanieOTekst &TSlownikUnikForm::Pytanie()
{
    // One function-local static shared by every instance: assigning to the reference Pytanie
    // returns replaces the box for all later calls. The default puts text in the box, writes the
    // answer back only when accepted, and leaves text untouched when cancelled.
    static PytanieOTekst pytanie = [](QWidget *parent, const QString &caption, const QString &prompt,
                                      QString &text) {
        QInputDialog okno(parent);
        okno.setWindowTitle(caption);
        okno.setLabelText(prompt);
        okno.setTextValue(text);
        // Room for a description of a few names, read whole while typed.
        okno.resize(qMax(okno.sizeHint().width(), 520), okno.sizeHint().height());
        if (okno.exec() != QDialog::Accepted)
            return false;
        text = okno.textValue();
        return true;
    };
    return pytanie;
}

TSlownikUnikForm::TSlownikUnikForm(QWidget *parent)
    : QDialog(parent),
      WyborOsob(new TSelectPersonForm(this)),
      QS(new Query(dmRolvana ? dmRolvana->ADO : nullptr, this)),
      QSE(new Query(dmRolvana ? dmRolvana->ADO : nullptr, this)),
      dsQS(new platform::db::QueryModel(QS, this)),
      dsQSE(new platform::db::QueryModel(QSE, this)),
      gridSlownik(new platform::ui::DBGrid(this)),
      gridElementy(new platform::ui::DBGrid(this)),
      btDodaj(new QPushButton(QStringLiteral("Dodaj"), this)),
      btEdytuj(new QPushButton(QStringLiteral("Edytuj"), this)),
      btUsun(new QPushButton(QStringLiteral("Usuń"), this)),
      btDodajElement(new QPushButton(QStringLiteral("Dodaj"), this)),
      btUsunElement(new QPushButton(QStringLiteral("Usuń"), this)),
      btZamknij(new QPushButton(QStringLiteral("Zamknij"), this))
{
    setWindowTitle(QStringLiteral("Nadawanie nazw unikalnych"));
    resize(720, 560);
    btDodajElement->setObjectName(QStringLiteral("btDodajElement"));
    btUsunElement->setObjectName(QStringLiteral("btUsunElement"));

    // Edits and deletes through QS go to M_SLOWNIK_UNIK with kod named as its key; data1 is
    // displayed with date and time.
    QS->setSql(QStringLiteral("select * from M_SLOWNIK_UNIK\norder by opis_unikalny, kod"));
    QS->setUpdateTable(QStringLiteral("M_SLOWNIK_UNIK"), {QStringLiteral("kod")});
    QS->setDisplayFormat(QStringLiteral("data1"), QStringLiteral("yyyy-MM-dd hh:mm"));
    QSE->setSql(QStringLiteral("select * from M_SLOWNIK_UNIK_ELEM\nwhere kod_slownik_unik = :kod\n"
                               "order by nazwa, kod"));
    QSE->setUpdateTable(QStringLiteral("M_SLOWNIK_UNIK_ELEM"), {QStringLiteral("kod")});
    // QSE takes its :kod parameter from QS's kod field, which is how the lower grid follows the
    // entry under the cursor.
    QSE->setMaster(QS, {QStringLiteral("kod")});

    dsQS->setColumns({{QStringLiteral("opis_unikalny"), QStringLiteral("Opis")},
                      {QStringLiteral("data1"), QStringLiteral("Data dodania")},
                      {QStringLiteral("kto1"), QStringLiteral("Użytkownik")}});
    dsQSE->setColumns({{QStringLiteral("nazwa"), QStringLiteral("Nazwa")},
                       {QStringLiteral("status_opis"), QStringLiteral("Status")}});
    // The same setup for both grids; q and pole pick each grid's query and its long text column.
    for (auto [grid, model] : {std::pair{gridSlownik, dsQS}, std::pair{gridElementy, dsQSE}}) {
        grid->setQueryModel(model);
        grid->setReadOnly(true);
        grid->setStriped(true);
        // The description and the name take the room the short columns
        // leave; one longer than the window is shown whole in its hint.
        QHeaderView *naglowek = grid->horizontalHeader();
        naglowek->setStretchLastSection(false);
        naglowek->setSectionResizeMode(QHeaderView::ResizeToContents);
        naglowek->setSectionResizeMode(0, QHeaderView::Stretch);
        Query *q = grid == gridSlownik ? QS : QSE;
        // pole must be the column given first to setColumns, because only column 0 gets a hint and
        // the hint reads pole from q at that row.
        const QString pole = grid == gridSlownik ? QStringLiteral("opis_unikalny") : QStringLiteral("nazwa");
        grid->CellHint = [q, pole](int row, int column) {
            return column == 0 ? q->valueAt(row, q->fieldIndex(pole)).toString() : QString();
        };
    }

    auto *wpisy = new QGroupBox(QStringLiteral("Nazwy unikalne"), this);
    auto *wpisyPrzyciski = new QVBoxLayout;
    for (QPushButton *b : {btDodaj, btEdytuj, btUsun})
        wpisyPrzyciski->addWidget(b);
    wpisyPrzyciski->addStretch();
    auto *wpisyUklad = new QHBoxLayout(wpisy);
    wpisyUklad->addWidget(gridSlownik, 1);
    wpisyUklad->addLayout(wpisyPrzyciski);
    auto *elementy = new QGroupBox(QStringLiteral("Osoby"), this);
    auto *elementyPrzyciski = new QVBoxLayout;
    for (QPushButton *b : {btDodajElement, btUsunElement})
        elementyPrzyciski->addWidget(b);
    elementyPrzyciski->addStretch();
    auto *elementyUklad = new QHBoxLayout(elementy);
    elementyUklad->addWidget(gridElementy, 1);
    elementyUklad->addLayout(elementyPrzyciski);
    auto *dol = new QHBoxLayout;
    dol->addStretch();
    dol->addWidget(btZamknij);
    auto *uklad = new QVBoxLayout(this);
    uklad->addWidget(wpisy, 1);
    uklad->addWidget(elementy, 1);
    uklad->addLayout(dol);
    // No button becomes the default, so Enter in the dialog presses none of them.
    for (QPushButton *b : {btDodaj, btEdytuj, btUsun, btDodajElement, btUsunElement, btZamknij})
        b->setAutoDefault(false);

    connect(btDodaj, &QPushButton::clicked, this, &TSlownikUnikForm::btDodajClick);
    connect(btEdytuj, &QPushButton::clicked, this, &TSlownikUnikForm::btEdytujClick);
    connect(btUsun, &QPushButton::clicked, this, &TSlownikUnikForm::btUsunClick);
    connect(btDodajElement, &QPushButton::clicked, this, &TSlownikUnikForm::btDodajElementClick);
    connect(btUsunElement, &QPushButton::clicked, this, &TSlownikUnikForm::btUsunElementClick);
    connect(btZamknij, &QPushButton::clicked, this, &QDialog::accept);
    for (Query *q : {QS, QSE}) {
        connect(q, &Query::opened, this, &TSlownikUnikForm::UstawPrzyciski);
        connect(q, &Query::closed, this, &TSlownikUnikForm::UstawPrzyciski);
        connect(q, &Query::rowsReset, this, &TSlownikUnikForm::UstawPrzyciski);
        connect(q, &Query::scrolled, this, &TSlownikUnikForm::UstawPrzyciski);
    }
    // Before the first showing both queries are closed, so only Dodaj and Zamknij start enabled.
    UstawPrzyciski();
}

void TSlownikUnikForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TSlownikUnikForm::FormShow()
{
    // Both queries are reopened on every showing, so the lists are read again from the server each
    // time the dialog opens.
    QS->close();
    QS->open();
    // The current entry's members show at once; they follow every move.
    QSE->close();
    QSE->open();
    UstawPrzyciski();
}

void TSlownikUnikForm::UstawPrzyciski()
{
    // Editing, deleting and adding persons need a current entry; deleting a person also needs a
    // current person, so an entry with no persons leaves only the lower Usuń disabled.
    const bool wpisy = QS->isActive() && !QS->isEmpty();
    btEdytuj->setEnabled(wpisy);
    btUsun->setEnabled(wpisy);
    btDodajElement->setEnabled(wpisy);
    btUsunElement->setEnabled(wpisy && QSE->isActive() && !QSE->isEmpty());
}

bool TSlownikUnikForm::PodajOpis(QString &opis)
{
    // Loops until a non-blank answer or a cancel. Each round starts again from the unchanged opis,
    // so after an answer of only spaces the box shows the previous description again.
    for (;;) {
        QString tekst = opis;
        if (!Pytanie()(this, QStringLiteral("Opis słownika"), QStringLiteral("Podaj opis:"), tekst))
            return false;
        // Surrounding spaces are dropped, so "  Nowak  " is saved as "Nowak" and an answer of
        // spaces counts as empty.
        tekst = tekst.trimmed();
        if (!tekst.isEmpty()) {
            opis = tekst;
            return true;
        }
        platform::ui::warning(QStringLiteral("Unikalny opis nie może być pusty!"));
    }
}

void TSlownikUnikForm::ZapiszOpis(const QString &opis, bool nowy)
{
    // Whichever step throws, a row still in edit is cancelled before the message, and the query is
    // not reopened.
    try {
        if (nowy)
            QS->append();
        else
            QS->edit();
        QS->field(QStringLiteral("opis_unikalny")).setValue(opis);
        QS->post();
    } catch (const DbError &e) {
        if (QS->isEditing())
            QS->cancel();
        BladSlownika(nowy ? QStringLiteral("Błąd zapisu do słownika. Szczegóły błędu:")
                          : QStringLiteral("Błąd edycji do słownika. Szczegóły błędu:"),
                     e);
        return;
    }
    // Reopening reads the rows back from the server; locate then puts the cursor on the saved
    // description, which the unique index makes at most one row.
    QS->close();
    QS->open();
    QS->locate(QStringLiteral("opis_unikalny"), {opis});
}

void TSlownikUnikForm::btDodajClick()
{
    QString opis;
    if (PodajOpis(opis))
        ZapiszOpis(opis, true);
}

void TSlownikUnikForm::btEdytujClick()
{
    // With no current entry there is nothing to edit; otherwise the box opens with the current
    // description.
    if (!QS->isActive() || QS->isEmpty())
        return;
    QString opis = QS->field(QStringLiteral("opis_unikalny")).toString();
    if (PodajOpis(opis))
        ZapiszOpis(opis, false);
}

void TSlownikUnikForm::btUsunClick()
{
    if (!QS->isActive() || QS->isEmpty())
        return;
    if (platform::ui::confirmation(QStringLiteral("Czy usunąć ten element słownika i powiązane elementy?"))
        != platform::ui::mrYes)
        return;
    // One statement: the members go with their entry (on delete cascade),
    // all or nothing.
    try {
        QS->deleteRecord();
    } catch (const DbError &e) {
        BladSlownika(QStringLiteral("Błąd usuwania ze słownika. Szczegóły błędu:"), e);
    }
    // Reopened whether the delete succeeded or failed, so the grid shows what the server holds.
    QS->close();
    QS->open();
}

void TSlownikUnikForm::btUsunElementClick()
{
    if (!QSE->isActive() || QSE->isEmpty())
        return;
    if (platform::ui::confirmation(QStringLiteral("Czy usunąć ten element słownika?")) != platform::ui::mrYes)
        return;
    try {
        QSE->deleteRecord();
    } catch (const DbError &e) {
        BladSlownika(QStringLiteral("Błąd usuwania ze słownika. Szczegóły błędu:"), e);
    }
    // Rereads the persons for the same :kod whether or not the delete went through.
    QSE->requery();
    UstawPrzyciski();
}

void TSlownikUnikForm::btDodajElementClick()
{
    if (!QS->isActive() || QS->isEmpty())
        return;
    // QSE is reopened for this kod only when it is closed or bound to another entry, for example
    // the current entry is 7 while QSE still holds :kod 3.
    const int kod = QS->field(QStringLiteral("kod")).toInt();
    // The members of this entry, open whatever the entries went through.
    if (!QSE->isActive() || QSE->param(QStringLiteral("kod")).toInt() != kod) {
        QSE->close();
        QSE->setParam(QStringLiteral("kod"), kod);
        QSE->open();
    }
    // Both are set before every exec because the one select dialog is created in the constructor
    // and reused for every entry.
    WyborOsob->ZbiorDocelowy = QSE;
    WyborOsob->KodSlownika = kod;
    WyborOsob->exec();
    // The select dialog may have added persons, so the lower Usuń is evaluated again.
    UstawPrzyciski();
}
