/*
 * Builds the document filter dialog. At construction, two dictionary look-ups fill the kind and
 * source lists once, and the edits collect the criteria. Szukaj passes the criteria to
 * WarunekFiltruDokumentow. On an error it shows the message and the dialog stays open; an empty
 * condition also keeps it open, without a message. Only a non-empty condition is stored in Warunek
 * before the dialog is accepted. Anuluj, Escape and the close button all empty Warunek, so a
 * caller reads an empty condition as a cancel.
 */
#include "persons/documents/fmFiltr_Dokument.h"

#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "platform/db/Query.h"
#include "platform/ui/ColumnFit.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/Messages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using platform::db::Query;

namespace {

// Without the data module there is no connection. The queries are still created, and wypelnij then
// leaves both lists empty.
platform::db::Connection *polaczenie() { return dmRolvana ? dmRolvana->ADO : nullptr; }

// Each date edit gets the optional-date mask, so either end of a range can be left blank. Widening
// the edit to the mask keeps the whole pattern visible.
QLineEdit *edycjaDaty(QWidget *rodzic)
{
    auto *e = new QLineEdit(rodzic);
    e->setInputMask(platform::ui::EditMask(QLatin1String(platform::ui::EditMask::OptionalDate)).qtMask());
    platform::ui::widenToMask(e);
    return e;
}

// Reopens the look-up so the list shows the dictionary as it is now, and takes only the opis
// column. It closes the query again, so no cursor stays open while the dialog lives. No entry is
// left selected, so an untouched list gives empty text rather than its first entry.
void wypelnij(QComboBox *lista, Query *q)
{
    lista->clear();
    // A query without a connection cannot open, so the list stays empty.
    if (!q->connection())
        return;
    q->close();
    q->open();
    for (q->first(); !q->eof(); q->next())
        lista->addItem(q->value(QStringLiteral("opis")).toString());
    q->close();
    lista->setCurrentIndex(-1);
}

} // namespace

TfmFiltr_Dokument::TfmFiltr_Dokument(QWidget *parent)
    : QDialog(parent),
      QRodzaj(new Query(polaczenie(), this)),
      QZrodlo(new Query(polaczenie(), this)),
      cbRodzaj(new QComboBox(this)),
      edSygnatura(new QLineEdit(this)),
      cbZrodlo(new QComboBox(this)),
      edDataDokOd(edycjaDaty(this)),
      edDataDokDo(edycjaDaty(this)),
      edDataUprawOd(edycjaDaty(this)),
      edDataUprawDo(edycjaDaty(this)),
      edDataWplywuOd(edycjaDaty(this)),
      edDataWplywuDo(edycjaDaty(this)),
      edOpis(new QLineEdit(this)),
      btSzukaj(new QPushButton(QStringLiteral("&Szukaj"), this)),
      btWyczysc(new QPushButton(QStringLiteral("&Wyczyść"), this)),
      btAnuluj(new QPushButton(QStringLiteral("&Anuluj"), this))
{
    setObjectName(QStringLiteral("fmFiltr_Dokument"));
    setWindowTitle(QStringLiteral("FILTR DOKUMENTÓW"));
    QRodzaj->setSql(QStringLiteral("select kod, opis from M_SLOWNIK where typ=15\n"
                                   "order by kod"));
    QZrodlo->setSql(QStringLiteral("select kod, opis from M_SLOWNIK where typ=11\n"
                                   "order by opis"));
    // Editable lists let the user type part of a description. NoInsert keeps typed text out of the
    // list, so the list holds only dictionary entries.
    for (QComboBox *lista : {cbRodzaj, cbZrodlo}) {
        lista->setEditable(true);
        lista->setInsertPolicy(QComboBox::NoInsert);
        lista->setMinimumWidth(320);
    }
    // Enter in any edit runs Szukaj. Wyczyść and Anuluj never become the default button on focus,
    // so Enter never clears or cancels the form.
    btSzukaj->setDefault(true);
    btSzukaj->setAutoDefault(true);
    btWyczysc->setAutoDefault(false);
    btAnuluj->setAutoDefault(false);

    auto *formularz = new QFormLayout;
    formularz->addRow(QStringLiteral("Rodzaj :"), cbRodzaj);
    formularz->addRow(QStringLiteral("Sygnatura :"), edSygnatura);
    formularz->addRow(QStringLiteral("Źródło :"), cbZrodlo);
    formularz->addRow(QStringLiteral("Opis :"), edOpis);
    auto *daty = new QGroupBox(QStringLiteral("Daty"), this);
    auto *siatka = new QGridLayout(daty);
    siatka->addWidget(new QLabel(QStringLiteral("od"), daty), 0, 1);
    siatka->addWidget(new QLabel(QStringLiteral("do"), daty), 0, 2);
    // Row 0 of the grid holds the "od"/"do" headers, so the date rows start at 1. Each row puts
    // its label in column 0 and its od/do edits in columns 1 and 2. The labels are UTF-8 literals,
    // read with fromUtf8 so the Polish letters survive.
    const struct {
        const char *etykieta;
        QLineEdit *od, *do_;
    } wiersze[] = {{"Data dokumentu :", edDataDokOd, edDataDokDo},
                   {"Data uprawomocnienia :", edDataUprawOd, edDataUprawDo},
                   {"Data wpływu :", edDataWplywuOd, edDataWplywuDo}};
    int wiersz = 1;
    for (const auto &w : wiersze) {
        siatka->addWidget(new QLabel(QString::fromUtf8(w.etykieta), daty), wiersz, 0);
        siatka->addWidget(w.od, wiersz, 1);
        siatka->addWidget(w.do_, wiersz, 2);
        ++wiersz;
    }
    auto *przyciski = new QHBoxLayout;
    przyciski->addStretch();
    przyciski->addWidget(btSzukaj);
    przyciski->addWidget(btWyczysc);
    przyciski->addWidget(btAnuluj);
    auto *uklad = new QVBoxLayout(this);
    uklad->addLayout(formularz);
    uklad->addWidget(daty);
    uklad->addLayout(przyciski);

    connect(btSzukaj, &QPushButton::clicked, this, &TfmFiltr_Dokument::btSzukajClick);
    connect(btWyczysc, &QPushButton::clicked, this, &TfmFiltr_Dokument::btWyczyscClick);
    connect(btAnuluj, &QPushButton::clicked, this, &TfmFiltr_Dokument::btAnulujClick);

    // FormCreate needs the lists and queries built above, so it runs last.
    FormCreate();
}

void TfmFiltr_Dokument::FormCreate()
{
    wypelnij(cbRodzaj, QRodzaj);
    wypelnij(cbZrodlo, QZrodlo);
    // Until a search succeeds, the caller sees an empty condition, which means cancelled.
    Warunek = {};
    btWyczyscClick();
}

void TfmFiltr_Dokument::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TfmFiltr_Dokument::FormActivate() { cbRodzaj->setFocus(); }

void TfmFiltr_Dokument::btWyczyscClick()
{
    // Both steps are needed: an editable list keeps typed text even when it has no current entry.
    for (QComboBox *lista : {cbRodzaj, cbZrodlo}) {
        lista->setCurrentIndex(-1);
        lista->setEditText(QString());
    }
    for (QLineEdit *e : {edSygnatura, edOpis, edDataDokOd, edDataDokDo, edDataUprawOd, edDataUprawDo,
                         edDataWplywuOd, edDataWplywuDo})
        e->clear();
}

KryteriaFiltruDokumentow TfmFiltr_Dokument::Kryteria() const
{
    KryteriaFiltruDokumentow k;
    // currentText of an editable list is whatever was typed, so it need not match a dictionary
    // entry. The date edits pass their masked text unchecked; checking it is left to
    // WarunekFiltruDokumentow.
    k.rodzaj = cbRodzaj->currentText();
    k.sygnatura = edSygnatura->text();
    k.zrodlo = cbZrodlo->currentText();
    k.opis = edOpis->text();
    k.dataDokOd = edDataDokOd->text();
    k.dataDokDo = edDataDokDo->text();
    k.dataUprawOd = edDataUprawOd->text();
    k.dataUprawDo = edDataUprawDo->text();
    k.dataWplywuOd = edDataWplywuOd->text();
    k.dataWplywuDo = edDataWplywuDo->text();
    return k;
}

void TfmFiltr_Dokument::btSzukajClick()
{
    // Reset first, so an error or an empty result leaves no condition from an earlier search.
    Warunek = {};
    const WynikFiltruDokumentow wynik = WarunekFiltruDokumentow(Kryteria());
    if (!wynik.blad.isEmpty()) {
        platform::ui::messageBox(wynik.blad, QStringLiteral("Błąd"), platform::ui::Icon::Error,
                                 platform::ui::btOk, 0, this);
        return;
    }
    // When the criteria give no condition, the dialog stays open. Returning an empty condition
    // here would look like a cancel to callers.
    if (wynik.warunek.tekst.isEmpty())
        return;
    Warunek = wynik.warunek;
    accept();
}

void TfmFiltr_Dokument::btAnulujClick() { reject(); }

// Escape and the window's close button cancel as "Anuluj" does, so that a
// condition of an earlier showing is never taken for a new one.
void TfmFiltr_Dokument::reject()
{
    Warunek = {};
    QDialog::reject();
}
