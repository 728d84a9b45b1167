/*
 * Edits addresses in a dialog, either all M_ADRES rows or, once Otworz binds a parcel, the
 * parcel's address links. QA holds the rows, QM the places, QU the streets of the chosen place,
 * and QUM every street with its place, used for lookups. A street chosen in the TfmWyb_UL picker
 * comes back through the shared WybranyKod when the picker closes. FormActivate then writes it
 * into the current row. For a parcel the post and delete handlers write through adresy_dzialki
 * instead of letting QA post, then reopen the list on the resulting link.
 */
#include "parcels/details/fmED_ADRES.h"

#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "parcels/details/AdresyDzialki.h"
#include "parcels/ListaWersji.h"
#include "parcels/changes/RegulyZmian.h"
#include "parcels/details/fmWyb_UL.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupCombo.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

using platform::db::DatasetState;
using platform::db::Query;
using platform::ui::DBNavigator;

namespace {

const QString kKod = QStringLiteral("kod");
const QString kPodpis = QStringLiteral("ADRESY");
const QString kKu = QStringLiteral("ku");
const QString kKm = QStringLiteral("km");
const QString kNrd = QStringLiteral("nrd");
const QString kKodP = QStringLiteral("kod_p");
const QString kLink = QStringLiteral("kl");
const QString kKzLinku = QStringLiteral("kzl");
const QString kCaly = QStringLiteral("CALY");
const QString kZ = QStringLiteral("Z");

// All four queries are built on the data module's connection; without the module they get none.
platform::db::Connection *polaczenie() { return dmRolvana ? dmRolvana->ADO : nullptr; }

} // namespace

TfmED_ADRES::TfmED_ADRES(QWidget *parent)
    : QDialog(parent),
      QA(new Query(polaczenie(), this)),
      QUM(new Query(polaczenie(), this)),
      QM(new Query(polaczenie(), this)),
      QU(new Query(polaczenie(), this)),
      dsA(new platform::db::QueryModel(QA, this)),
      dsU(new platform::db::QueryModel(QU, this)),
      DBGrid1(new platform::ui::DBGrid(this)),
      dblM(new QComboBox(this)),
      dblU(new platform::ui::DbLookupCombo(QA, kKu, QU, kKod, QStringLiteral("nazwa;przed"), this)),
      DBEdit1(new platform::ui::DbEdit(QA, kNrd, this)),
      DBEdit2(new platform::ui::DbEdit(QA, kKodP, this)),
      DBN(new DBNavigator(QA, this)),
      BitBtn1(new QPushButton(QStringLiteral("&Lista"), this)),
      BitBtn2(new QPushButton(QStringLiteral("U&suń kod pocztowy"), this)),
      fmWyb_UL(nullptr)
{
    setWindowTitle(kPodpis);
    resize(620, 420);

    // Outside a parcel the list is the whole M_ADRES table, posted by QA itself through its update
    // table keyed by kod.
    QA->setSql(QStringLiteral("select kod, ku, kod_p, nrd, kz, kz1 from M_ADRES"));
    QA->setUpdateTable(QStringLiteral("M_ADRES"), {kKod});
    QA->addCalcField(kCaly);
    QA->addCalcField(kZ);
    // Opened once in the constructor and never reopened here, so street, place and place key
    // lookups by ku come from this snapshot.
    QUM->setSql(QStringLiteral("select u.kod as ku, u.przed, u.nazwa as ulica, m.nazwa as miasto, m.teryt , m.kod as km\n"
                               "from M_ULICA u join M_Miasto m on m.kod=u.km\n"
                               "order by m.kod, u.kod"));
    QM->setSql(QStringLiteral("select kod, teryt, nazwa from M_Miasto"));
    // An empty :c1 disables the name filter. :km starts as a typed NULL, so no street is listed
    // until a place is chosen.
    QU->setSql(QStringLiteral("select kod, przed, nazwa from M_ULICA where km=:km AND ( coalesce(:c1, '') = '' or "
                              "patindex(:c2,nazwa)>0)\norder by nazwa"));
    QU->setParam(kKm, QVariant(QMetaType(QMetaType::Int)));
    QU->setParam(QStringLiteral("c1"), QStringLiteral(""));
    QU->setParam(QStringLiteral("c2"), QStringLiteral(""));

    // Only the two calculated columns are shown: the marker in column 0 (20 px wide) and the
    // address line.
    dsA->setColumns({{kZ, QStringLiteral(".")}, {kCaly, QStringLiteral("Adres")}});
    DBGrid1->setQueryModel(dsA);
    DBGrid1->setStriped(true);
    DBGrid1->horizontalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setColumnWidth(0, 20);
    DBGrid1->DrawColumnCell = [this](int wiersz, int, platform::ui::CellStyle &styl) {
        styl.color = KolorZnacznika(QA->valueAt(wiersz, QA->fieldIndex(kZ)).toString());
    };
    DBGrid1->CellHint = [this](int wiersz, int) { return QA->valueAt(wiersz, QA->fieldIndex(kCaly)).toString(); };
    dblU->setMinimumWidth(260);
    DBEdit1->setMaxLength(40);
    DBEdit2->setEditMask(QStringLiteral("00-000"));
    DBN->setVisibleButtons({DBNavigator::First, DBNavigator::Prior, DBNavigator::Next, DBNavigator::Last,
                            DBNavigator::Insert, DBNavigator::Delete, DBNavigator::Edit, DBNavigator::Post,
                            DBNavigator::Cancel});
    DBN->setConfirmDelete(false);
    // With autoDefault off, pressing Enter in an edit does not trigger the list or clear button.
    for (QPushButton *b : {BitBtn1, BitBtn2})
        b->setAutoDefault(false);

    auto *pola = new QFormLayout;
    auto *ulica = new QHBoxLayout;
    ulica->addWidget(dblU, 1);
    ulica->addWidget(BitBtn1);
    // A row of several widgets gets its label's buddy by hand.
    auto etykieta = [this](const QString &tekst, QWidget *pole) {
        auto *l = new QLabel(tekst, this);
        l->setBuddy(pole);
        return l;
    };
    pola->addRow(QStringLiteral("&Miejscowość:"), dblM);
    pola->addRow(etykieta(QStringLiteral("&Ulica:"), dblU), ulica);
    pola->addRow(QStringLiteral("&Nr domu:"), DBEdit1);
    auto *kod = new QHBoxLayout;
    kod->addWidget(DBEdit2);
    kod->addWidget(BitBtn2);
    kod->addStretch();
    pola->addRow(etykieta(QStringLiteral("&Kod pocztowy:"), DBEdit2), kod);
    auto *uklad = new QVBoxLayout(this);
    uklad->addWidget(DBGrid1, 1);
    uklad->addLayout(pola);
    uklad->addWidget(DBN);

    // Only the parcel query text contains :kd; the base query has no parameters, so nothing is
    // bound for it.
    QA->BeforeOpen = [this](Query &q) {
        if (q.paramNames().contains(QStringLiteral("kd"))) {
            q.setParam(QStringLiteral("kd"), Obiekt);
            q.setParam(QStringLiteral("kz"), KodZmiany);
        }
    };
    QA->OnCalcFields = [this](Query &q) { QACalcFields(q); };
    QA->BeforePost = [this](Query &q) { QABeforePost(q); };
    QA->BeforeDelete = [this](Query &q) { QABeforeDelete(q); };
    connect(QA, &Query::scrolled, this, &TfmED_ADRES::QAAfterScroll);
    // The place box is refilled whenever QM opens, closes or resets its rows, so it always matches
    // QM's rows in order.
    for (auto sygnal : {&Query::opened, &Query::closed, &Query::rowsReset})
        connect(QM, sygnal, this, &TfmED_ADRES::WypelnijMiejscowosci);
    connect(dblM, &QComboBox::activated, this, [this](int indeks) {
        // Box index i is QM record i + 1 because WypelnijMiejscowosci adds rows in order and
        // record numbers start at 1, e.g. index 0 is record 1.
        if (indeks < 0 || !QM->isActive() || indeks >= QM->recordCount())
            return;
        QM->setRecNo(indeks + 1);
        QMAfterScroll();
    });
    connect(BitBtn1, &QPushButton::clicked, this, &TfmED_ADRES::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfmED_ADRES::BitBtn2Click);

    // FormCreate.
    bazaQA_ = QA->sql();
    bazaQM_ = QM->sql();
    QUM->open();
    fmWyb_UL = new TfmWyb_UL(this);
    fmWyb_UL->UstawUlice(dsU);
    // The picker hands the street over when it closes.
    // The picker hands the street over when it closes: only then is the
    // shared picked code this form's; any other left there is not a street.
    connect(fmWyb_UL, &QDialog::finished, this, [this] {
        // The code is moved out of the shared WybranyKod and zeroed there, so another form cannot
        // take it. If the form is hidden, the code waits in wybranaUlica_ until the next
        // activation.
        wybranaUlica_ = WybranyKod;
        WybranyKod = 0;
        if (isVisible())
            FormActivate();
    });
}

TfmED_ADRES *TfmED_ADRES::Otworz(int kodDzialki, bool tylkoOdczyt, QWidget *wlasciciel)
{
    // The setup lambda fills the object fields first, since UstawZapytanieAdresow and
    // OgraniczMiejscowosci return early without a parcel. QM is opened last so the place box fills
    // under the precinct filter.
    return PokazDlaDzialki<TfmED_ADRES>(
        polaczenie(), kodDzialki, tylkoOdczyt, wlasciciel, [](TfmED_ADRES &forma, const DaneDzialki &dzialka) {
            Query obreb(polaczenie());
            obreb.setSql(QStringLiteral("select ko from M_DZIALKA where kod = :kod"));
            obreb.setParam(kKod, dzialka.kod);
            obreb.open();
            forma.NazwijDzialke(dzialka.numer);
            forma.RodzajObiektu = platform::db::kRodzajDzialka;
            forma.Obiekt = dzialka.kod;
            forma.KodObrebu = obreb.value(QStringLiteral("ko")).toInt();
            forma.UstawZapytanieAdresow();
            forma.OgraniczMiejscowosci();
            forma.QM->open();
            // A code left over in WybranyKod from before this form opened is discarded so it is
            // never taken as a street.
            WybranyKod = 0;
        });
}

void TfmED_ADRES::NazwijDzialke(const QString &numer) { setWindowTitle(kPodpis + OpisDzialkiOkna(numer)); }

// Each row is a link of the parcel, current or closed by the open change,
// with its address: a parcel linked twice to one address shows both links.
void TfmED_ADRES::UstawZapytanieAdresow()
{
    // Outside a parcel the base query set in the constructor is left in place.
    if (!DlaDzialki())
        return;
    QA->close();
    QA->setSql(QStringLiteral("select a.kod, a.ku, a.kod_p, a.nrd, a.kz, a.kz1, l.kod as kl, l.kz as kzl\n"
                              "from M_DZ_ADR l join M_ADRES a on a.kod = l.ka\n"
                              "where l.kd = :kd and %1\n"
                              " order by a.ku, a.nrd, l.kod ")
                   .arg(reguly_zmian::WarunekWidocznosci(QStringLiteral("l"))));
}

void TfmED_ADRES::OgraniczMiejscowosci()
{
    if (!DlaDzialki())
        return;
    QM->close();
    // Places are limited to those mapped to the parcel's precinct. A precinct with no entries in
    // M_obreby_miasto lists every place, and one parameter serves both uses of :ko.
    QM->setSql(bazaQM_
               + QStringLiteral(" where kod in (select km from M_obreby_miasto where ko=:ko) "
                                "or not exists (select 1 from M_obreby_miasto where ko=:ko)"
                                " order by nazwa,teryt"));
    QM->setParam(QStringLiteral("ko"), KodObrebu);
}

void TfmED_ADRES::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TfmED_ADRES::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Activation runs FormActivate again, which picks up a street handed over while the window was
    // in the background.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible())
        FormActivate();
}

void TfmED_ADRES::hideEvent(QHideEvent *event)
{
    // The picker is a child window of this form and is hidden together with it.
    fmWyb_UL->hide();
    QDialog::hideEvent(event);
}

void TfmED_ADRES::FormActivate()
{
    if (!QA->isActive())
        QA->open();
    // Reopening the street list with the current place also clears any name filter and brings in
    // streets added meanwhile.
    if (QU->isActive())
        WczytajUlice(km_);
    // The picked street is taken once; zeroing it stops later activations from writing it again.
    const int ulica = std::exchange(wybranaUlica_, 0);
    if (ulica > 0 && QA->isActive()) {
        // With an empty list the picked street starts a new address; otherwise the current row is
        // put into edit and its street replaced.
        if (!QA->isEditing()) {
            if (QA->isEmpty())
                QA->insert();
            else
                QA->edit();
        }
        QA->field(kKu).setValue(ulica);
    }
    // Read-only mode leaves only the navigation buttons. It runs on every activation, yet only
    // disables, so it cannot re-enable anything.
    if (TylkoOdczyt) {
        DBN->setMovingOnly(true);
        BitBtn1->hide();
        BitBtn2->hide();
        dblM->setEnabled(false);
        dblU->setDataReadOnly(true);
        dblU->setEnabled(false);
        DBEdit1->setDataReadOnly(true);
        DBEdit2->setDataReadOnly(true);
        DBGrid1->setReadOnly(true);
    }
}

void TfmED_ADRES::BitBtn1Click()
{
    fmWyb_UL->show();
    fmWyb_UL->raise();
}

void TfmED_ADRES::BitBtn2Click()
{
    // Nothing happens on a closed or empty list; otherwise clearing the postal code puts the row
    // into edit first.
    if (!QA->isActive() || QA->isEmpty())
        return;
    if (!QA->isEditing())
        QA->edit();
    QA->field(kKodP).setNull();
}

void TfmED_ADRES::WczytajUlice(const QVariant &km)
{
    // The place key is stored as an int or a typed null, and ZaznaczMiejscowosc compares against
    // this value.
    km_ = km.isNull() ? QVariant(QMetaType(QMetaType::Int)) : QVariant(km.toInt());
    QU->close();
    QU->setParam(kKm, km_);
    QU->setParam(QStringLiteral("c1"), QStringLiteral(""));
    QU->setParam(QStringLiteral("c2"), QStringLiteral(""));
    QU->open();
    ZaznaczMiejscowosc();
}

void TfmED_ADRES::QMAfterScroll()
{
    if (QM->isActive() && !QM->isEmpty())
        WczytajUlice(QM->value(kKod));
}

void TfmED_ADRES::WypelnijMiejscowosci()
{
    // Signals are blocked so that filling and selecting the box do not fire activated, which would
    // reload the streets.
    const QSignalBlocker cicho(dblM);
    dblM->clear();
    if (!QM->isActive())
        return;
    const int kod = QM->fieldIndex(kKod);
    const int nazwa = QM->fieldIndex(QStringLiteral("nazwa"));
    const int teryt = QM->fieldIndex(QStringLiteral("teryt"));
    for (int wiersz = 0; wiersz < QM->recordCount(); ++wiersz)
        dblM->addItem(QM->valueAt(wiersz, nazwa).toString() + QStringLiteral("  ")
                          + QM->valueAt(wiersz, teryt).toString(),
                      QM->valueAt(wiersz, kod));
    // Until an address shows its place, the streets of the first place.
    if (km_.isNull() && QM->recordCount() > 0)
        WczytajUlice(QM->valueAt(0, kod));
    else
        ZaznaczMiejscowosc();
}

void TfmED_ADRES::ZaznaczMiejscowosc()
{
    const QSignalBlocker cicho(dblM);
    // A place missing from the box (findData gives -1) leaves the box blank.
    dblM->setCurrentIndex(km_.isNull() ? -1 : dblM->findData(km_));
}

// The place and street of the current address are shown in the boxes.
void TfmED_ADRES::QAAfterScroll()
{
    // Skipped during editing, so choosing another place while typing an address is not undone by
    // the row's stored street.
    if (!QA->isActive() || QA->isEmpty() || QA->isEditing())
        return;
    const QVariant ku = QA->value(kKu);
    if (ku.isNull())
        return;
    // The street's place comes from QUM. An unknown street leaves the boxes as they are.
    const QVariant km = QUM->lookup(kKu, {ku}, kKm);
    if (km.isNull())
        return;
    if (QM->isActive())
        QM->locate(kKod, {km});
    // Streets are reloaded only when the place differs or the list is closed, so moving between
    // addresses on one place keeps any filter.
    if (km_.isNull() || km_.toInt() != km.toInt() || !QU->isActive())
        WczytajUlice(km);
}

void TfmED_ADRES::QACalcFields(Query &q)
{
    const QVariant ku = q.value(kKu);
    QString caly;
    // The line stays empty for a missing or non-positive street key, or for a street QUM does not
    // hold.
    if (ku.toInt() > 0 && !QUM->lookup(kKu, {ku}, kKm).isNull())
        caly = adresy_dzialki::OpisAdresu(q.value(kNrd).toString(), QUM->lookup(kKu, {ku}, QStringLiteral("ulica")).toString(),
                                          QUM->lookup(kKu, {ku}, QStringLiteral("miasto")).toString(),
                                          q.value(kKodP).toString());
    q.field(kCaly).setValue(caly);
    // The list holds current links and those the open change closed: "X".
    const bool link = DlaDzialki() && q.fieldIndex(kKzLinku) >= 0;
    q.field(kZ).setValue(link ? reguly_zmian::Znacznik(0, q.value(kKzLinku)) : QString());
}

void TfmED_ADRES::OtworzNaLinku(int kodLinku, int pozycja)
{
    // When the link is gone, the cursor stays near where it was, e.g. position 5 after a delete
    // that leaves 4 rows lands on row 4.
    if (!QA->requeryAndLocate(kLink, {kodLinku}) && !QA->isEmpty())
        QA->setRecNo(qBound(1, pozycja, QA->recordCount()));
}

// For a parcel the list never posts itself: a new address is written with
// its link, an edited one re-points the link; the list then reopens on the
// parcel's link.
void TfmED_ADRES::QABeforePost(Query &q)
{
    if (!DlaDzialki())
        return;
    const adresy_dzialki::Adres adres{q.value(kKu), q.value(kNrd).toString(), q.value(kKodP).toString()};
    // The position is read before the cancel, which may move the cursor.
    const int pozycja = q.recNo();
    // A new row adds an address with a link; an edited row re-points its link kl.
    const int kodLinku = q.state() == DatasetState::Insert
                             ? adresy_dzialki::DodajAdres(q.connection(), Obiekt, adres, KodZmiany)
                             : adresy_dzialki::ZmienAdres(q.connection(), q.value(kLink).toInt(), adres, KodZmiany);
    // Reached only when the write succeeded: a thrown error skips the cancel and leaves the row in
    // edit with the clerk's values. The cancel keeps QA from posting the row itself.
    q.cancel();
    OtworzNaLinku(kodLinku, pozycja);
}

void TfmED_ADRES::QABeforeDelete(Query &q)
{
    if (!DlaDzialki())
        return;
    const int kodLinku = q.value(kLink).toInt();
    const int pozycja = q.recNo();
    // The link is located again afterwards: one closed by the change stays listed with its marker,
    // and one removed falls back to the old position.
    adresy_dzialki::UsunAdres(q.connection(), kodLinku, KodZmiany);
    OtworzNaLinku(kodLinku, pozycja);
    // The link is already handled; the abort stops the dataset from going on with its own delete
    // of the M_ADRES row.
    throw platform::Abort();
}
