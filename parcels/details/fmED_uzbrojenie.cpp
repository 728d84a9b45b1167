/*
 * Lists one parcel's utility rows and edits the current one through a lookup combo and a memo. A
 * single union query reads the live rows of M_DZ_UZB together with their superseded versions from
 * S_DZ_UZB. The constructor builds that query, its calculated fields, the grid columns and the
 * layout, then routes the query's events to the QUZ... handlers. Those handlers set the parcel key
 * on open, fill in the kind name and version marker of each row, stamp new rows, and pass edit,
 * post and delete through lista_. Showing the window reopens QUZ with KodDzialki, so the key must
 * be set before the window is shown. UstawEdycje keeps the controls' read-only state in step after
 * every scroll and every history toggle.
 */
#include "parcels/details/fmED_uzbrojenie.h"

#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/RelatedLists.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/DbMemo.h"
#include "platform/ui/Messages.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

using platform::db::Query;

namespace {

// The kind column's name. The combo writes it, QUZCalcFields looks it up, and QUZBeforePost
// requires it.
const QString kKuz = QStringLiteral("kuz");
// The caption prefix. NazwijDzialke appends the parcel's description to it.
const QString kPodpis = QStringLiteral("UZBROJENIE TERENU");
const QString kOpis = QStringLiteral("opis");
// The calculated marker field. It is shown as grid column 0, and DrawColumnCell colours each row
// from it.
const QString kZ = QStringLiteral("cZ");
// The audit columns are grid columns 2 to 7 (2 + 6 = 8 is the loop bound): data1 through kz, in
// the order setColumns gives them.
constexpr int kPierwszaKolumnaAudytu = 2;
constexpr int kKolumnyAudytu = 6;
// These two indexes follow the setColumns order: 4 is "kz1" and 7 is "kz". Reordering the columns
// means changing these and the audit range together.
constexpr int kKolumnaKz1 = 4;
constexpr int kKolumnaKz = 7;

// Gives a null connection while dmRolvana does not exist, so each Query here is built on whatever
// the data module holds at construction.
platform::db::Connection *polaczenie() { return dmRolvana ? dmRolvana->ADO : nullptr; }

} // namespace

// Members are initialised in the header's declaration order, which puts QUZ and QS before the
// combo and navigator that take them, and lista_ last. Reordering the header's members would hand
// these constructors pointers that are not yet set.
TfmED_uzbrojenie::TfmED_uzbrojenie(QWidget *parent)
    : QDialog(parent),
      QUZ(new Query(polaczenie(), this)),
      QS(new Query(polaczenie(), this)),
      QS1(new Query(polaczenie(), this)),
      dsUZ(new platform::db::QueryModel(QUZ, this)),
      DBGrid1(new platform::ui::DBGrid(this)),
      DBLookupComboBox1(new platform::ui::DbLookupCombo(QUZ, kKuz, QS, QStringLiteral("kod"), kOpis, this)),
      DBMemo1(new platform::ui::DbMemo(QUZ, kOpis, this)),
      DBN(new platform::ui::DBNavigator(QUZ, this)),
      btHistoria(new QPushButton(QStringLiteral("Historia"), this)),
      SB(new QStatusBar(this)),
      lista_(QUZ, OpisListyWersji{QStringLiteral("M_DZ_UZB"), QStringLiteral("kd"), {kKuz, kOpis}, true, true,
                                  reguly_zmian::PozaZmiana::Usun})
{
    setWindowTitle(kPodpis);
    resize(640, 420);
    // Both branches must keep the same thirteen columns in the same order. The live branch
    // supplies constants for skad (0) and usun, filtered by the visibility rule. The history
    // branch supplies skad 1, renames kzX to kz and leaves kz2 null. Ordering by kod, skad and
    // data1 puts each row's live version first, followed by its older versions by creation date.
    QUZ->setSql(QStringLiteral("select 0 as skad, kod, kd, kuz, opis, kz,kz1, kz2,datax,data1,ktox, kto1,0::smallint as usun \n"
                               "from M_DZ_UZB\n"
                               "where kd= :kd and  %1\n"
                               "union all\n"
                               "select 1 as skad,kod,kd, kuz, opis,kzX as kz, kz1,null as kz2,datax, data1, ktox, kto1,usun\n"
                               "from S_DZ_UZB where kd=:kd1\n"
                               "order by kod,skad,data1")
                    .arg(reguly_zmian::WarunekWidocznosci(QString(), true)));
    // Both calculated fields are filled per row in QUZCalcFields.
    QUZ->addCalcField(QStringLiteral("CUZBROJENIE"));
    QUZ->addCalcField(kZ);
    // QS feeds the combo's list, sorted by description. QS1 reads the same dictionary without
    // ordering and is used only for lookups by kod.
    QS->setSql(QStringLiteral("select kod, typ, opis from M_SLOWNIK where typ=23 order by opis"));
    QS1->setSql(QStringLiteral("select kod, opis from M_SLOWNIK where typ=23"));
    DBMemo1->setMaxLength(1000);

    // This order fixes the grid's column indexes: 0 is the marker, 1 is the kind name, 2 to 7 are
    // the audit columns.
    dsUZ->setColumns({{kZ, QStringLiteral(".")},
                      {QStringLiteral("CUZBROJENIE"), QStringLiteral("Rodzaj")},
                      {QStringLiteral("data1"), QStringLiteral("data utw.")},
                      {QStringLiteral("kto1"), QStringLiteral("login tw.")},
                      {QStringLiteral("kz1"), QStringLiteral("id.zm.tw.")},
                      {QStringLiteral("datax"), QStringLiteral("data us.")},
                      {QStringLiteral("ktox"), QStringLiteral("login us.")},
                      {QStringLiteral("kz"), QStringLiteral("id.zm.us.")}});
    DBGrid1->setQueryModel(dsUZ);
    DBGrid1->setColumnWidth(0, 20);
    DBGrid1->setColumnWidth(1, 150);
    // The audit columns start hidden; btHistoriaClick shows them in history mode.
    for (int c = kPierwszaKolumnaAudytu; c < kPierwszaKolumnaAudytu + kKolumnyAudytu; ++c)
        DBGrid1->setColumnHidden(c, true);
    // The colour is taken from the painted row's own marker through valueAt, not from the current
    // record, so scrolling does not recolour other rows.
    DBGrid1->DrawColumnCell = [this](int wiersz, int, platform::ui::CellStyle &styl) {
        styl.color = KolorZnacznika(QUZ->valueAt(wiersz, QUZ->fieldIndex(kZ)).toString());
    };
    btHistoria->setAutoDefault(false);

    auto *pola = new QFormLayout;
    pola->addRow(QStringLiteral("Rodzaj uzbrojenia :"), DBLookupComboBox1);
    pola->addRow(QStringLiteral("Opis :"), DBMemo1);
    auto *dol = new QHBoxLayout;
    dol->addWidget(DBN);
    dol->addStretch();
    dol->addWidget(btHistoria);
    auto *uklad = new QVBoxLayout(this);
    uklad->addWidget(DBGrid1, 1);
    uklad->addLayout(pola);
    uklad->addLayout(dol);
    uklad->addWidget(SB);

    QUZ->BeforeOpen = [this](Query &q) { QUZBeforeOpen(q); };
    QUZ->AfterOpen = [this](Query &q) { QUZAfterOpen(q); };
    // When QUZ closes, the record count shown by QUZAfterOpen is cleared so it does not describe a
    // list that is gone.
    platform::db::followList(QUZ, this, [this] {
        if (!QUZ->isActive())
            SB->clearMessage();
    });
    QUZ->OnCalcFields = [this](Query &q) { QUZCalcFields(q); };
    QUZ->AfterInsert = [this](Query &q) { QUZAfterInsert(q); };
    QUZ->BeforeEdit = [this](Query &q) { QUZBeforeEdit(q); };
    QUZ->BeforePost = [this](Query &q) { QUZBeforePost(q); };
    QUZ->BeforeDelete = [this](Query &q) { QUZBeforeDelete(q); };
    // The read-only state is rechecked on every move, because rows in one list may be live or
    // historical.
    connect(QUZ, &Query::scrolled, this, &TfmED_uzbrojenie::UstawEdycje);
    connect(DBGrid1, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &indeks) { DBGrid1CellClick(indeks.column()); });
    connect(btHistoria, &QPushButton::clicked, this, &TfmED_uzbrojenie::btHistoriaClick);

    // FormCreate.
    QS->open();
}

TfmED_uzbrojenie *TfmED_uzbrojenie::Otworz(int kodDzialki, bool tylkoOdczyt, QWidget *wlasciciel)
{
    // The callback runs with the loaded parcel's data: it names the window and sets the key that
    // QUZBeforeOpen binds.
    return PokazDlaDzialki<TfmED_uzbrojenie>(
        polaczenie(), kodDzialki, tylkoOdczyt, wlasciciel, [](TfmED_uzbrojenie &forma, const DaneDzialki &dzialka) {
            forma.NazwijDzialke(dzialka.numer);
            forma.KodDzialki = dzialka.kod;
        });
}

void TfmED_uzbrojenie::NazwijDzialke(const QString &numer) { setWindowTitle(kPodpis + OpisDzialkiOkna(numer)); }

void TfmED_uzbrojenie::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TfmED_uzbrojenie::FormActivate()
{
    // In read-only mode the navigator only moves between rows.
    if (TylkoOdczyt)
        DBN->setMovingOnly(true);
    // Closing and reopening reruns QUZBeforeOpen with the current KodDzialki, so every showing
    // reloads the rows.
    QUZ->close();
    QUZ->open();
}

// The controls write into the row only where it may change: never in
// read-only mode or the history view, never into a superseded version.
void TfmED_uzbrojenie::UstawEdycje()
{
    // A superseded version stays read-only even in an editable window and outside history mode.
    const bool tylkoOdczyt = TylkoOdczyt || lista_.Historia() || lista_.WersjaHistoryczna();
    DBLookupComboBox1->setDataReadOnly(tylkoOdczyt);
    DBMemo1->setDataReadOnly(tylkoOdczyt);
}

void TfmED_uzbrojenie::QUZBeforeOpen(Query &q)
{
    // Only kd is bound here; lista_ receives the same parcel key for its own parameters.
    q.setParam(QStringLiteral("kd"), KodDzialki);
    lista_.UstawParametry(KodDzialki);
}

void TfmED_uzbrojenie::QUZAfterOpen(Query &q)
{
    // The count includes history rows, since the union returns them with the live ones.
    SB->showMessage(u' ' + QString::number(q.recordCount()));
}

void TfmED_uzbrojenie::QUZCalcFields(Query &q)
{
    const QVariant kuz = q.value(kKuz);
    if (kuz.toInt() > 0) {
        if (!QS1->isActive())
            QS1->open();
        const QVariant nazwa = QS1->lookup(QStringLiteral("kod"), {kuz}, kOpis);
        q.field(QStringLiteral("CUZBROJENIE")).setValue(nazwa.isNull() ? QStringLiteral("???") : nazwa.toString());
    }
    // The marker is derived from the row's source (0 live, 1 history), its kz and whether usun
    // equals 1.
    q.field(kZ).setValue(reguly_zmian::Znacznik(q.value(QStringLiteral("skad")).toInt(), q.value(QStringLiteral("kz")),
                                                q.value(QStringLiteral("usun")).toInt() == 1));
}

void TfmED_uzbrojenie::QUZAfterInsert(Query &q)
{
    // A new row belongs to the window's parcel; kz1 is stamped only with a positive change code
    // and is otherwise left as inserted.
    q.field(QStringLiteral("kd")).setValue(KodDzialki);
    if (KodZmiany > 0)
        q.field(QStringLiteral("kz1")).setValue(KodZmiany);
}

void TfmED_uzbrojenie::QUZBeforeEdit(Query &q) { lista_.PrzedEdycja(q); }

void TfmED_uzbrojenie::QUZBeforePost(Query &q)
{
    // Throwing Abort after the message stops the post, and lista_.PrzedZapisem is not reached.
    if (q.field(kKuz).isNull()) {
        platform::ui::messageBox(QStringLiteral("Rodzaj uzbrojenia jest atrybutem obligatoryjnym !"),
                                 QStringLiteral("INFO"), platform::ui::Icon::Information, platform::ui::btOk,
                                 platform::ui::mrOk, this);
        throw platform::Abort();
    }
    lista_.PrzedZapisem(q);
}

void TfmED_uzbrojenie::QUZBeforeDelete(Query &q) { lista_.PrzedUsunieciem(q); }

void TfmED_uzbrojenie::DBGrid1CellClick(int kolumna)
{
    // Only clicks on the kz1 and kz columns react. A null or zero change code reads as 0 and opens
    // nothing.
    if (kolumna != kKolumnaKz1 && kolumna != kKolumnaKz)
        return;
    const int kz = QUZ->field(kolumna == kKolumnaKz1 ? QStringLiteral("kz1") : QStringLiteral("kz")).toInt();
    if (kz > 0)
        PokazZmiane(kz, this);
}

void TfmED_uzbrojenie::btHistoriaClick()
{
    // historia is the state being entered. Entering it always shows the audit columns at width 70
    // and disables the navigator. Leaving it hides the columns and re-enables the navigator only
    // in an editable window; in read-only mode both stay as they are.
    const bool historia = !lista_.Historia();
    if (historia || !TylkoOdczyt) {
        DBN->setEnabled(!historia);
        for (int c = kPierwszaKolumnaAudytu; c < kPierwszaKolumnaAudytu + kKolumnyAudytu; ++c) {
            DBGrid1->setColumnHidden(c, !historia);
            if (historia)
                DBGrid1->setColumnWidth(c, 70);
        }
    }
    // The toggle comes after the column changes, and UstawEdycje follows it because Historia() has
    // just changed.
    lista_.PrzelaczHistorie();
    UstawEdycje();
}
