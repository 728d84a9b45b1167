/*
 * Runs the dialog that moves parcels between the property stock and the excluded list. Two queries
 * feed two read-only multi-select grids. After each move or search the affected queries are
 * reopened through OtworzDzialki and OtworzRIO, which refresh the status-bar counts and end in
 * UstawStan, where buttons and "select all" boxes follow the lists. Both queries report scrolling
 * to Przewinieto, which records the current parcel for the remarks editor. Parcels excluded
 * through a switched-off sub-group are not moved back here; the configurator is offered instead.
 */
#include "parcels/excluded/frmRejestrRIO.h"

#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "app/fmMenuG.h"
#include "parcels/details/fmED_uwagi.h"
#include "parcels/excluded/RejestrRIO.h"
#include "parcels/filter/fmFILTR_dzialka.h"
#include "parcels/register/fmOpcjeDrukDzialki.h"
#include "platform/db/ObjectKinds.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/WaitCursor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QStringList>
#include <QVBoxLayout>

using platform::db::Query;
using platform::db::QueryModel;
using platform::ui::DBGrid;
namespace ui = platform::ui;

namespace {

// Parcel numbers in their natural order (2 before 10), as the register lists them.
const QString kPorzadek = QStringLiteral("\norder by obreb, d.n1, d.n2 nulls first, d.numer, d.kod");

// Formats codes as an array literal for an integer[] cast: {3, 7} gives "{3,7}", and an empty list
// gives "{}".
QString tekstListy(const QList<int> &kody)
{
    QStringList t;
    for (int k : kody)
        t << QString::number(k);
    return QStringLiteral("{%1}").arg(t.join(u','));
}

} // namespace

TfrmRejestrRIO::TfrmRejestrRIO(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Odznaczanie działek z zasobu"));
    resize(1000, 600);
    // The filter's return value is not read; btnFiltrClick looks at its Warunek instead.
    PokazFiltr = [](TfmFILTR_dzialka &filtr) { return filtr.exec(); };
    PokazKonfigurator = [] { return ShowDataConfigDlg(); };

    // The queries and models are created with the dialog as parent, so the destructor has nothing
    // of its own to free.
    qrDzialki = new Query(dmRolvana->ADO, this);
    qrRIO = new Query(dmRolvana->ADO, this);
    dsDzialki = new QueryModel(qrDzialki, this);
    dsDzialki->setColumns({{QStringLiteral("obreb"), QStringLiteral("Obręb")},
                           {QStringLiteral("numer"), QStringLiteral("Działka")},
                           {QStringLiteral("pow_dz"), QStringLiteral("Pow. [ha]")},
                           {QStringLiteral("uwagi"), QStringLiteral("Uwagi")}});
    dsRIO = new QueryModel(qrRIO, this);
    dsRIO->setColumns({{QStringLiteral("obreb"), QStringLiteral("Obręb")},
                       {QStringLiteral("numer"), QStringLiteral("Działka")},
                       {QStringLiteral("pow_dz"), QStringLiteral("Pow. [ha]")},
                       {QStringLiteral("uwagi"), QStringLiteral("Uwagi")}});
    DBGridDzialki = new DBGrid(dsDzialki, this);
    DBGridRIO = new DBGrid(dsRIO, this);
    // The marks are what WybraneKody and the print button read.
    for (DBGrid *g : {DBGridDzialki, DBGridRIO}) {
        g->setMultiSelect(true);
        g->setReadOnly(true);
    }
    // Parcels excluded through a switched-off sub-group are green.
    DBGridRIO->DrawColumnCell = [this](int row, int, ui::CellStyle &style) {
        // A row whose grupa is null was excluded by rio alone and keeps the default colour.
        const int grupa = qrRIO->fieldIndex(QStringLiteral("grupa"));
        if (grupa >= 0 && !qrRIO->valueAt(row, grupa).isNull())
            style.background = QColor(0x90, 0xEE, 0x90);
    };

    btnDodaj = new QPushButton(QStringLiteral("Dodaj -->"), this);
    btnUsunx = new QPushButton(QStringLiteral("<-- Usuń"), this);
    btnFiltr = new QPushButton(QStringLiteral("Szukaj"), this);
    btnUwagi = new QPushButton(QStringLiteral("Uwagi..."), this);
    btnUwagi->setToolTip(QStringLiteral("Uwagi do działki"));
    btnDrukujDzialkiRIO = new QPushButton(QStringLiteral("Drukuj działki"), this);
    btnDrukujDzialkiRIO->setToolTip(QStringLiteral("Drukuje zaznaczone działki wyłączone z zasobu"));
    btnZamknij = new QPushButton(QStringLiteral("Zamknij"), this);
    CheckBox1 = new QCheckBox(QStringLiteral("Zaznacz wszystko"), this);
    CheckBox2 = new QCheckBox(QStringLiteral("Zaznacz wszystko"), this);
    CheckBox3 = new QCheckBox(QStringLiteral("Filtruj wg grup rejestrowych"), this);
    SB = new QStatusBar(this);
    Panel1 = new QLabel(SB);
    Panel2 = new QLabel(SB);
    SB->addWidget(Panel1, 1);
    SB->addWidget(Panel2, 1);

    auto *lewa = new QVBoxLayout;
    lewa->addWidget(new QLabel(QStringLiteral("Dostępne działki"), this));
    lewa->addWidget(DBGridDzialki, 1);
    lewa->addWidget(CheckBox2);
    auto *srodek = new QVBoxLayout;
    srodek->addStretch();
    srodek->addWidget(btnDodaj);
    srodek->addWidget(btnUsunx);
    srodek->addSpacing(20);
    srodek->addWidget(btnFiltr);
    srodek->addWidget(btnUwagi);
    srodek->addWidget(btnDrukujDzialkiRIO);
    srodek->addStretch();
    srodek->addWidget(btnZamknij);
    auto *prawa = new QVBoxLayout;
    prawa->addWidget(new QLabel(QStringLiteral("Działki wyłączone z zasobu"), this));
    prawa->addWidget(DBGridRIO, 1);
    auto *podPrawa = new QHBoxLayout;
    podPrawa->addWidget(CheckBox1);
    podPrawa->addWidget(CheckBox3);
    prawa->addLayout(podPrawa);
    auto *listy = new QHBoxLayout;
    listy->addLayout(lewa, 1);
    listy->addLayout(srodek);
    listy->addLayout(prawa, 1);
    auto *glowny = new QVBoxLayout(this);
    glowny->addLayout(listy, 1);
    glowny->addWidget(SB);

    connect(btnDodaj, &QPushButton::clicked, this, [this] { btnDodajClick(); });
    connect(btnUsunx, &QPushButton::clicked, this, [this] { btnUsunxClick(); });
    connect(btnFiltr, &QPushButton::clicked, this, [this] { btnFiltrClick(); });
    connect(btnUwagi, &QPushButton::clicked, this, [this] { btnUwagiClick(); });
    connect(btnDrukujDzialkiRIO, &QPushButton::clicked, this, [this] { btnDrukujDzialkiRIOClick(); });
    connect(btnZamknij, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGridRIO, &QAbstractItemView::doubleClicked, this, [this] { btnUwagiClick(); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this](bool z) { ZaznaczWszystkieWiersze(DBGridRIO, z); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this](bool z) { ZaznaczWszystkieWiersze(DBGridDzialki, z); });
    // Unchecking only switches filtering off; the filter text set when the box was last checked
    // stays on the query.
    connect(CheckBox3, &QCheckBox::toggled, this, [this](bool z) {
        if (z)
            qrRIO->setFilter(QStringLiteral("grupa <> null"));
        qrRIO->setFiltered(z);
        UstawStan();
    });
    // Marking or unmarking rows on the right re-runs UstawStan, so the print button follows the
    // marks.
    connect(DBGridRIO, &DBGrid::marksChanged, this, [this] { UstawStan(); });
    // Ctrl+F searches wherever the focus is, also inside a grid.
    auto *szukaj = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    connect(szukaj, &QShortcut::activated, this, [this] { btnFiltrClick(); });
    // Both lists feed one current parcel, so aktualna_ follows whichever list scrolled last.
    qrDzialki->AfterScroll = [this](Query &q) { Przewinieto(q); };
    qrRIO->AfterScroll = [this](Query &q) { Przewinieto(q); };

    // The unfiltered statement is kept so that each search is built on it afresh, not on the
    // previous search.
    tekstDzialek_ = TekstDzialekWZasobie();
    qrDzialki->setSql(tekstDzialek_ + kPorzadek);
    qrRIO->setSql(TekstDzialekWylaczonych());
    // Remarks stay disabled until a scroll lands on a row that has remarks.
    btnUwagi->setEnabled(false);
}

TfrmRejestrRIO::~TfrmRejestrRIO() = default;

// The queries are opened on first show only; showing the dialog again keeps their rows and
// positions.
void TfrmRejestrRIO::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!qrDzialki->isActive())
        OtworzDzialki();
    if (!qrRIO->isActive())
        OtworzRIO();
}

void TfrmRejestrRIO::OtworzDzialki(int pozycja)
{
    qrDzialki->close();
    qrDzialki->open();
    if (pozycja >= 0)
        qrDzialki->locate(QStringLiteral("kod"), {pozycja});
    // The count is of the left list after its search condition.
    Panel1->setText(qrDzialki->isEmpty()
                        ? QStringLiteral("Brak działek spełniajacych podane kryteria!")
                        : QStringLiteral("Działki w zasobie : %1").arg(qrDzialki->recordCount()));
    UstawStan();
}

void TfrmRejestrRIO::OtworzRIO(int pozycja)
{
    qrRIO->close();
    qrRIO->open();
    if (pozycja >= 0)
        qrRIO->locate(QStringLiteral("kod"), {pozycja});
    // The count of all excluded rows, also while the group filter is on.
    const int grupa = qrRIO->fieldIndex(QStringLiteral("grupa"));
    const bool filtr = qrRIO->filtered();
    if (filtr)
        qrRIO->setFiltered(false);
    const int wszystkie = qrRIO->recordCount();
    int wgGrup = 0;
    // Example: 10 excluded rows, 3 of them with a group, read "10 w tym wg grup rejestrowych : 3"
    // and enable CheckBox3; with no grouped row the box is disabled.
    for (int w = 0; w < wszystkie; ++w)
        if (!qrRIO->valueAt(w, grupa).isNull())
            ++wgGrup;
    if (filtr)
        qrRIO->setFiltered(true);
    Panel2->setText(QStringLiteral("Działki wyłączone z zasobu : %1 w tym wg grup rejestrowych : %2")
                        .arg(wszystkie)
                        .arg(wgGrup));
    CheckBox3->setEnabled(wgGrup > 0);
    UstawStan();
}

// An empty or exhausted query leaves aktualna_ and the remarks button as they were.
void TfrmRejestrRIO::Przewinieto(Query &q)
{
    if (q.eof() || q.isEmpty())
        return;
    aktualna_ = q.value(QStringLiteral("kod")).toInt();
    // The button is enabled only when the current row's remarks text is non-empty.
    btnUwagi->setEnabled(!q.value(QStringLiteral("uwagi")).toString().isEmpty());
}

// Called at the end of every reopen, select-all, filter toggle and mark change. Each "select all"
// box is cleared when its list is empty, so it never stays checked over no rows.
void TfrmRejestrRIO::UstawStan()
{
    const bool lewe = qrDzialki->isActive() && !qrDzialki->isEmpty();
    const bool prawe = qrRIO->isActive() && !qrRIO->isEmpty();
    btnDodaj->setEnabled(lewe);
    btnUsunx->setEnabled(prawe);
    if (!lewe)
        CheckBox2->setChecked(false);
    if (!prawe)
        CheckBox1->setChecked(false);
    btnDrukujDzialkiRIO->setEnabled(DBGridRIO->hasMarks());
}

// Clearing first means unchecking leaves no marks and checking starts from none.
void TfrmRejestrRIO::ZaznaczWszystkieWiersze(DBGrid *siatka, bool zaznacz)
{
    siatka->clearMarks();
    if (zaznacz)
        siatka->markAll();
    UstawStan();
}

QList<int> TfrmRejestrRIO::WybraneKody(DBGrid *siatka) const
{
    QList<int> kody;
    for (const QVariant &k : siatka->markedValues(QStringLiteral("kod")))
        kody << k.toInt();
    Query *q = siatka->query();
    // Example: with nothing marked and a current row of kod 42 the result is {42}; a closed or
    // empty list gives an empty result, on which the callers return without doing anything.
    if (kody.isEmpty() && q->isActive() && !q->isEmpty())
        kody << q->value(QStringLiteral("kod")).toInt();
    return kody;
}

void TfrmRejestrRIO::btnDodajClick()
{
    const QList<int> kody = WybraneKody(DBGridDzialki);
    if (kody.isEmpty())
        return;
    ui::WaitCursor kursor;
    SetRIO(kody, 1);
    // The kod is read from the left list before that list is reopened, so the right list opens on
    // the parcel just added; swapping the two calls would read a row left after the move.
    OtworzRIO(qrDzialki->value(QStringLiteral("kod")).toInt());
    OtworzDzialki();
}

void TfrmRejestrRIO::btnUsunxClick()
{
    const QList<int> kody = WybraneKody(DBGridRIO);
    if (kody.isEmpty())
        return;
    // Parcels excluded through a sub-group come back only with their group.
    Query grupy(dmRolvana->ADO);
    grupy.setSql(QStringLiteral("select 1 from M_PODMIOT where obiekt = any(cast(:kody as integer[])) "
                                "and grupa_wybor = 0 and kz is null and rodzaj_obiekt = public.rodzaj_dzialka() limit 1"));
    grupy.setParam(QStringLiteral("kody"), tekstListy(kody));
    grupy.open();
    // If any chosen parcel has a switched-off holder, none of the chosen parcels is moved. The
    // clerk can only go to the configurator or stop, and one limited read answers this for the
    // whole choice.
    if (!grupy.isEmpty()) {
        const int odp = ui::messageBox(
            QStringLiteral("Brak możliwości przywrócenia do zasobu działek, które należą do wyłączonej grupy "
                           "rejestrowej. Przywrócenie grup rejestrowych odbywa się poprzez Konfigurator danych. "
                           "Czy chcesz przejśc do Konfiguratora danych?"),
            QStringLiteral("Pytanie"), ui::Icon::Question, ui::btYesNo, 0, this);
        // Declining returns before any refresh, so both lists stay as they were.
        if (odp != ui::mrYes)
            return;
        // Its "Zastosuj" may have switched groups before "Anuluj": refreshed
        // whatever it returns.
        PokazKonfigurator();
    } else {
        ui::WaitCursor kursor;
        SetRIO(kody, 0);
    }
    ui::WaitCursor kursor;
    // The right list's current kod is read before OtworzRIO reopens it, so the left list opens
    // positioned on a parcel just restored.
    OtworzDzialki(qrRIO->isEmpty() ? -1 : qrRIO->value(QStringLiteral("kod")).toInt());
    OtworzRIO();
}

// The filter form is made once and reused, so its fields keep the last search between uses.
void TfrmRejestrRIO::btnFiltrClick()
{
    if (!filtr_)
        filtr_ = new TfmFILTR_dzialka(this);
    PokazFiltr(*filtr_);
    // An empty condition leaves the list and the last condition untouched.
    if (filtr_->Warunek.isEmpty())
        return;
    warunek_ = filtr_->Warunek;
    // Each search replaces the previous condition instead of adding to it.
    qrDzialki->setSql(tekstDzialek_ + QStringLiteral(" and ") + warunek_ + kPorzadek);
    ui::WaitCursor kursor;
    OtworzDzialki();
}

void TfrmRejestrRIO::btnUwagiClick()
{
    // aktualna_ stays -1 until some list has scrolled onto a row.
    if (aktualna_ == -1) {
        ui::showMessage(QStringLiteral("Nie wybrano działki!"));
        return;
    }
    TfmED_uwagi uwagi(this);
    uwagi.TylkoOdczyt = false;
    uwagi.UstawObiekt(aktualna_, platform::db::kRodzajUwagaDzialki);
    uwagi.Rodzaje = QStringLiteral("(0,1,10)");
    uwagi.DBNavigator1->setVisibleButtons({ui::DBNavigator::Prior, ui::DBNavigator::Next});
    // The lists are not reopened afterwards, so their Uwagi column and the button state come from
    // the last open.
    uwagi.exec();
}

void TfrmRejestrRIO::btnDrukujDzialkiRIOClick()
{
    // Without marks nothing is printed; unlike moving, printing does not fall back to the current
    // row alone.
    if (!DBGridRIO->hasMarks())
        return;
    // The marked codes are stored under this new key, which is then passed to the options form.
    const int kop = NowyKod(2);
    // One statement: a failing insert leaves no rows; the options form
    // deletes the key's work rows on every way out.
    DodajDoWyboru(DBGridRIO->markedValues(QStringLiteral("kod")), 5, kop);
    PokazOpcjeDrukuDzialek(this, kop, QStringLiteral("DZIAŁKI WYŁĄCZONE Z ZASOBU"));
}

// The dialog lives on the stack and runs modally, with no owner widget.
void ShowRejestrRIO()
{
    TfrmRejestrRIO frmRejestrRIO;
    frmRejestrRIO.exec();
}
