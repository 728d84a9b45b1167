/*
 * A tool window filters the rows of a ListaPodmiotow by the start of a name. It sets the list
 * query's "nazwa" parameter, calls Odswiez, and records the filter in the list's FiltrAktywny and
 * FiltrNazwy. The global frmFiltrOsob keeps one filter at a time: PokazFiltrOsob reuses it for the
 * same list and closes it for another. The window deletes itself on close and also closes when its
 * list finishes. Each button first checks through ListaCzynna that the list is still usable.
 */
#include "persons/editors/frmFiltrOsob.h"

#include "parcels/ListaPodmiotow.h"
#include "platform/db/Query.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmFiltrOsob *frmFiltrOsob = nullptr;

namespace {

// The same parameter name is used both to filter and to clear.
const QString kNazwa = QStringLiteral("nazwa");

} // namespace

// A window of the list's own, so that it closes with the list and stays
// usable while the list is shown modally.
TfrmFiltrOsob::TfrmFiltrOsob(ListaPodmiotow *lista)
    : QDialog(lista, Qt::Tool | Qt::WindowStaysOnTopHint),
      Edit1(new QLineEdit(this)),
      btFiltruj(new QPushButton(QStringLiteral("Filtruj"), this)),
      btCzysc(new QPushButton(QStringLiteral("Czyść"), this)),
      btZamknij(new QPushButton(QStringLiteral("Zamknij"), this)),
      lista_(lista)
{
    setObjectName(QStringLiteral("frmFiltrOsob"));
    setWindowTitle(QStringLiteral("Filtrowanie właścicieli /władających działką"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    btFiltruj->setDefault(true);
    // Only "Filtruj" reacts to Enter.
    btCzysc->setAutoDefault(false);
    btZamknij->setAutoDefault(false);

    auto *przyciski = new QHBoxLayout;
    przyciski->addStretch();
    przyciski->addWidget(btFiltruj);
    przyciski->addWidget(btCzysc);
    przyciski->addWidget(btZamknij);
    auto *uklad = new QVBoxLayout(this);
    uklad->addWidget(new QLabel(QStringLiteral("Nazwa zaczyna się od:"), this));
    uklad->addWidget(Edit1);
    uklad->addLayout(przyciski);
    resize(380, 100);

    connect(btFiltruj, &QPushButton::clicked, this, &TfrmFiltrOsob::btFiltrujClick);
    connect(btCzysc, &QPushButton::clicked, this, &TfrmFiltrOsob::btCzyscClick);
    connect(btZamknij, &QPushButton::clicked, this, &TfrmFiltrOsob::btZamknijClick);
    // The filter closes when its list finishes.
    if (lista)
        connect(lista, &QDialog::finished, this, &QWidget::close);
}

TfrmFiltrOsob::~TfrmFiltrOsob()
{
    if (frmFiltrOsob == this)
        frmFiltrOsob = nullptr;
}

// Closed in any way, it is no longer the filter: the next "Filtr" makes a
// new one.
void TfrmFiltrOsob::done(int result)
{
    if (frmFiltrOsob == this)
        frmFiltrOsob = nullptr;
    QDialog::done(result);
}

void TfrmFiltrOsob::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TfrmFiltrOsob::FormActivate()
{
    Edit1->selectAll();
    Edit1->setFocus();
}

ListaPodmiotow *TfrmFiltrOsob::ListaCzynna()
{
    // The list must exist, have its query and be visible. Otherwise the filter closes itself, and
    // returning null makes the calling button do nothing.
    if (lista_ && lista_->QP && lista_->isVisible())
        return lista_;
    close();
    return nullptr;
}

void TfrmFiltrOsob::btFiltrujClick()
{
    ListaPodmiotow *lista = ListaCzynna();
    if (!lista)
        return;
    const QString tekst = Edit1->text();
    // The new text, even an empty one, is set while QP is closed, and Odswiez is called after it.
    // The filter state is recorded on the list only after the refresh.
    lista->QP->close();
    lista->QP->setParam(kNazwa, tekst);
    lista->Odswiez();
    lista->FiltrAktywny = true;
    lista->FiltrNazwy = tekst;
}

void TfrmFiltrOsob::btCzyscClick()
{
    ListaPodmiotow *lista = ListaCzynna();
    // Clearing does nothing, not even emptying the edit, unless a filter is active and the edit
    // holds text.
    if (!lista || !lista->FiltrAktywny || Edit1->text().isEmpty())
        return;
    // The current row's kod is kept so that, after the unfiltered refresh, the cursor returns to
    // the same person. For example, a row with kod 57 is located again by 57.
    const bool wiersz = lista->QP->isActive() && !lista->QP->isEmpty();
    const QVariant kod = wiersz ? lista->QP->value(QStringLiteral("kod")) : QVariant();
    lista->QP->close();
    lista->QP->setParam(kNazwa, QString());
    lista->Odswiez();
    if (wiersz)
        lista->QP->locate(QStringLiteral("kod"), {kod});
    lista->FiltrNazwy.clear();
    lista->FiltrAktywny = false;
    Edit1->clear();
}

void TfrmFiltrOsob::btZamknijClick() { close(); }

void PokazFiltrOsob(ListaPodmiotow *lista)
{
    if (!lista)
        return;
    if (frmFiltrOsob && frmFiltrOsob->Lista() != lista) {
        // One filter at a time: the one of another list goes.
        TfrmFiltrOsob *stary = frmFiltrOsob;
        // The global is cleared before the old window closes, so a new filter is created below
        // straight away.
        frmFiltrOsob = nullptr;
        stary->close();
    }
    if (!frmFiltrOsob) {
        frmFiltrOsob = new TfrmFiltrOsob(lista);
        // A new filter starts from the list's last filter text. A reused filter keeps whatever its
        // edit holds.
        frmFiltrOsob->Edit1->setText(lista->FiltrNazwy);
    }
    // raise and activateWindow bring an already open filter to the front.
    frmFiltrOsob->show();
    frmFiltrOsob->raise();
    frmFiltrOsob->activateWindow();
}
