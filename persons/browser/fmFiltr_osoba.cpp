/*
 * The modal person search dialog. It gathers the criteria of the natural-person and legal-person
 * pages, the holding kinds and the four dates of a right. It hands them to persons::SzukajOsob
 * under the selection key Kop and returns that key. Drop-down suggestions come from queries that
 * run only when a list first opens. The global WybranyKod is reset to 0 on each activation and set
 * to the result on search or cancel. PokazFiltrOsoby therefore reads the dialog's own Wynik after
 * exec.
 */
#include "persons/browser/fmFiltr_osoba.h"

#include "persons/browser/OkresPrawa.h"
#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "persons/browser/OkresPrawa.h"
#include "platform/db/Query.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/LazyComboBox.h"
#include "platform/ui/Messages.h"

#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using platform::db::Query;
using platform::ui::LazyComboBox;

namespace {

// Closes q first, so a query left open by an earlier fill is read afresh with the current
// parameters, then replaces the list's items with the first column.
void wypelnij(Query *q, QComboBox *lista)
{
    lista->clear();
    q->close();
    q->open();
    for (q->first(); !q->eof(); q->next())
        lista->addItem(q->field(0).toString());
    q->close();
}

QLineEdit *pole(QWidget *rodzic)
{
    auto *e = new QLineEdit(rodzic);
    return e;
}

} // namespace

TfmFiltr_osoba::TfmFiltr_osoba(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("KRYTERIA WYBORU OSOBY/OSÓB"));
    setModal(true);
    platform::db::Connection *ado = dmRolvana->ADO;
    // Each query is a child of the dialog on the application's connection, and none is opened
    // here.
    auto zapytanie = [&](const char *sql) {
        auto *q = new Query(ado, this);
        q->setSql(QString::fromUtf8(sql));
        return q;
    };
    // QSL is shared by every dictionary list; its typ parameter is set just before each fill.
    QSL = zapytanie("select opis from M_SLOWNIK where typ = :typ order by opis");
    QPESEL = zapytanie("select distinct pesel from M_OSF where pesel is not null and pesel <> '' order by pesel");
    QINNY = zapytanie("select distinct dokument from M_OSF where dokument is not null and dokument <> '' "
                      "order by dokument");
    QMIASTO = zapytanie("select distinct nazwa from M_MIASTO where nazwa is not null order by nazwa");
    QULICA = zapytanie("select distinct nazwa from M_ULICA where nazwa is not null order by nazwa");
    QOSP = zapytanie("select distinct nazwa from M_OSP where nazwa is not null order by nazwa");
    // NIP and REGON are read without distinct, so a number held by two legal persons is listed
    // twice.
    QNIP = zapytanie("select nip from M_OSP where nip is not null and nip <> '' order by nip");
    QREGON = zapytanie("select regon from M_OSP where regon is not null and regon <> '' order by regon");

    // Suggestions are read when a list first drops down: the form opens at
    // once however many persons the register holds.
    auto slownik = [this](int typ) -> QComboBox * {
        return new LazyComboBox([this, typ](QComboBox *lista) {
            QSL->setParam(QStringLiteral("typ"), typ);
            wypelnij(QSL, lista);
        }, true, this);
    };
    auto lista = [this](Query *q) -> QComboBox * {
        return new LazyComboBox([q](QComboBox *l) { wypelnij(q, l); }, true, this);
    };

    PageControl1 = new QTabWidget(this);
    auto *fizyczna = new QWidget(PageControl1);
    auto *prawna = new QWidget(PageControl1);
    PageControl1->addTab(fizyczna, QStringLiteral("FIZYCZNA"));
    PageControl1->addTab(prawna, QStringLiteral("PRAWNA"));

    cbNazwisko = slownik(16);
    cbImie = slownik(17);
    cbPESEL = lista(QPESEL);
    cbINNY = lista(QINNY);
    // The city and street lists of both pages share the same two queries, and each list fills
    // itself separately.
    cbMiastoF = lista(QMIASTO);
    cbUlicaF = lista(QULICA);
    edKodPF = pole(fizyczna);
    edNrdF = pole(fizyczna);
    edNrMF = pole(fizyczna);
    auto *ff = new QFormLayout(fizyczna);
    ff->addRow(QStringLiteral("Nazwisko :"), cbNazwisko);
    ff->addRow(QStringLiteral("Imię :"), cbImie);
    ff->addRow(QStringLiteral("PESEL :"), cbPESEL);
    ff->addRow(QStringLiteral("Inny ID :"), cbINNY);
    ff->addRow(QStringLiteral("Miasto :"), cbMiastoF);
    ff->addRow(QStringLiteral("Kod pocztowy :"), edKodPF);
    ff->addRow(QStringLiteral("Ulica :"), cbUlicaF);
    ff->addRow(QStringLiteral("NRD:"), edNrdF);
    ff->addRow(QStringLiteral("M:"), edNrMF);

    cbNazwa = lista(QOSP);
    cbNIP = lista(QNIP);
    cbREGON = lista(QREGON);
    cbMiastoP = lista(QMIASTO);
    cbUlicaP = lista(QULICA);
    edKodPP = pole(prawna);
    edNrdP = pole(prawna);
    edNrMP = pole(prawna);
    auto *fp = new QFormLayout(prawna);
    fp->addRow(QStringLiteral("Nazwa :"), cbNazwa);
    fp->addRow(QStringLiteral("NIP :"), cbNIP);
    fp->addRow(QStringLiteral("REGON :"), cbREGON);
    fp->addRow(QStringLiteral("Miasto :"), cbMiastoP);
    fp->addRow(QStringLiteral("Kod pocztowy :"), edKodPP);
    fp->addRow(QStringLiteral("Ulica :"), cbUlicaP);
    fp->addRow(QStringLiteral("NRD:"), edNrdP);
    fp->addRow(QStringLiteral("M:"), edNrMP);

    cbKCH = slownik(6);
    cbRodzajOsoby = slownik(12);
    auto *gora = new QFormLayout;
    gora->addRow(QStringLiteral("Charakter władania :"), cbKCH);
    gora->addRow(QStringLiteral("Rodzaj osoby :"), cbRodzajOsoby);

    // The struct is a temporary. Its boxes live on as children of the dialog through the group,
    // and their pointers are kept in the form's fields.
    const persons::OkresPrawa okres = persons::UtworzOkresPrawa(this);
    gbOkres = okres.grupa;
    edPoczatekOd = okres.poczatekOd;
    edPoczatekDo = okres.poczatekDo;
    edKoniecOd = okres.koniecOd;
    edKoniecDo = okres.koniecDo;

    btWyczysc = new QPushButton(QStringLiteral("Wyczyść filtr"), this);
    btSzukaj = new QPushButton(QStringLiteral("&Szukaj"), this);
    btPorzuc = new QPushButton(QStringLiteral("&Porzuć"), this);
    btSzukaj->setDefault(true);
    auto *przyciski = new QHBoxLayout;
    przyciski->addWidget(btWyczysc);
    przyciski->addStretch();
    przyciski->addWidget(btSzukaj);
    przyciski->addWidget(btPorzuc);

    auto *uklad = new QVBoxLayout(this);
    uklad->addLayout(gora);
    uklad->addWidget(gbOkres);
    uklad->addWidget(PageControl1, 1);
    uklad->addLayout(przyciski);

    connect(btWyczysc, &QPushButton::clicked, this, &TfmFiltr_osoba::btWyczyscClick);
    connect(btSzukaj, &QPushButton::clicked, this, &TfmFiltr_osoba::btSzukajClick);
    connect(btPorzuc, &QPushButton::clicked, this, &TfmFiltr_osoba::btPorzucClick);
    // Runs only after every widget exists, because it clears all of them.
    FormCreate();
}

void TfmFiltr_osoba::FormCreate()
{
    btWyczyscClick();
    WybranyKod = 0;
}

void TfmFiltr_osoba::FormActivate()
{
    // Every activation resets the global WybranyKod to 0, so a key from before is not read as this
    // dialog's result.
    WybranyKod = 0;
    // Kop is drawn only while it is 0 and is then kept for every later search in the same dialog.
    if (Kop == 0)
        Kop = NowyKod(2);
}

void TfmFiltr_osoba::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

// Both showing and regaining activation run FormActivate. Running it twice is harmless, because
// Kop is drawn only while 0.
void TfmFiltr_osoba::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TfmFiltr_osoba::btWyczyscClick()
{
    // Clears the typed text of every combo box; the items already read stay in the lists.
    for (QComboBox *c : {cbNazwisko, cbImie, cbPESEL, cbINNY, cbMiastoF, cbUlicaF, cbNazwa, cbNIP, cbREGON,
                         cbMiastoP, cbUlicaP, cbKCH, cbRodzajOsoby})
        c->setEditText(QString());
    for (QLineEdit *e : {edKodPF, edNrdF, edNrMF, edKodPP, edNrdP, edNrMP, edPoczatekOd, edPoczatekDo,
                         edKoniecOd, edKoniecDo})
        e->clear();
}

QLineEdit *TfmFiltr_osoba::dataPrawa(int ktora) const
{
    const std::array<QLineEdit *, 4> daty{edPoczatekOd, edPoczatekDo, edKoniecOd, edKoniecDo};
    // ktora must be 0 to 3, as the zlaData that SzukajOsob reports for a wrong date is.
    return daty[size_t(ktora)];
}

persons::KryteriaOsob TfmFiltr_osoba::Kryteria() const
{
    persons::KryteriaOsob k;
    k.fizyczna = {cbNazwisko->currentText(), cbImie->currentText(), cbPESEL->currentText(),
                  cbINNY->currentText(), cbMiastoF->currentText(), cbUlicaF->currentText(),
                  edKodPF->text(), edNrdF->text(), edNrMF->text()};
    k.prawna = {cbNazwa->currentText(), cbNIP->currentText(), cbREGON->currentText(),
                cbMiastoP->currentText(), cbUlicaP->currentText(), edKodPP->text(),
                edNrdP->text(), edNrMP->text()};
    k.wladanie.kch = cbKCH->currentText();
    k.wladanie.rodzaj = cbRodzajOsoby->currentText();
    for (int i = 0; i < 4; ++i)
        k.wladanie.daty[size_t(i)] = dataPrawa(i)->text();
    return k;
}

void TfmFiltr_osoba::btSzukajClick()
{
    // Drawn here too, for a search that runs before any activation has given the dialog a key.
    if (Kop == 0)
        Kop = NowyKod(2);
    const persons::KryteriaOsob k = Kryteria();
    const persons::WynikSzukania wynik = persons::SzukajOsob(dmRolvana->ADO, k, Kop);
    // A wrong date means nothing was written. The message names the date, and focus goes to its
    // box.
    if (!wynik.blad.isEmpty()) {
        platform::ui::messageBox(wynik.blad, QStringLiteral("Błąd"), platform::ui::Icon::Error,
                                 platform::ui::btOk, platform::ui::mrOk, this);
        dataPrawa(wynik.zlaData)->setFocus();
        return;
    }
    // The global FiltrPodmiotu is set only when a holding search ran. Its dates are kept as typed,
    // not as ISO text, and its text is cleared.
    if (wynik.wladanie) {
        FiltrPodmiotu.RodzajWladania = k.wladanie.kch.trimmed();
        FiltrPodmiotu.RodzajOsoby = k.wladanie.rodzaj.trimmed();
        FiltrPodmiotu.Liczba1 = 0;
        FiltrPodmiotu.Liczba2 = 0;
        FiltrPodmiotu.PoczatekOd = k.wladanie.daty[0];
        FiltrPodmiotu.PoczatekDo = k.wladanie.daty[1];
        FiltrPodmiotu.KoniecOd = k.wladanie.daty[2];
        FiltrPodmiotu.KoniecDo = k.wladanie.daty[3];
        FiltrPodmiotu.Tekst.clear();
    }
    // Kop 57 gives 57 when some search ran, and -57 when no criterion was given at all.
    Wynik = wynik.znaleziono ? Kop : -Kop;
    WybranyKod = Wynik;
    done(QDialog::Accepted);
}

void TfmFiltr_osoba::btPorzucClick()
{
    // Cancel gives 0, which is neither a key nor its negative.
    Wynik = 0;
    WybranyKod = 0;
    done(QDialog::Rejected);
}

int PokazFiltrOsoby(QWidget *owner)
{
    // Each call builds a new dialog, and FormCreate starts all its boxes empty.
    TfmFiltr_osoba okno(owner);
    okno.exec();
    // The window's own result: its closing may pass through an activation,
    // which clears the global.
    WybranyKod = okno.Wynik;
    return WybranyKod;
}
