/*
 * Lists and edits a parcel's yearly use plan in M_DZ_PLAN_WYK, keyed by the land-register key
 * KodSIT rather than by the parcel key. QPLAN feeds the grid and the year, kind and description
 * editors. Its hooks stamp new and posted rows with the open change and replace the dataset's
 * delete with the register-change deletion. The owner sets the parcel with UstawDzialke before
 * showing, since every show reopens the list for KodSIT. The history button switches between the
 * current rows and all rows with the change columns shown, and read-only mode keeps editing off.
 */
#include "parcels/plan/fmED_plan_wykorzystania.h"

#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "parcels/ListaWersji.h"
#include "parcels/plan/ZapisyPlanu.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/DbMemo.h"
#include "platform/ui/Messages.h"

#include <QDate>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

using platform::db::DatasetState;
using platform::db::Query;

namespace {

// The data module's connection, or null when no data module exists.
platform::db::Connection *polaczenie() { return dmRolvana ? dmRolvana->ADO : nullptr; }

const QString kPodpis = QStringLiteral("Plan wykorzystania nieruchomości");
const QString kKod = QStringLiteral("kod");
const QString kKz = QStringLiteral("kz");
// Grid columns 2 to 8 (data utw. through id ost.zm. in the column list below) form the change
// history, which is shown only in history mode.
constexpr int kPierwszaKolumnaHistorii = 2;
constexpr int kOstatniaKolumnaHistorii = 8;

} // namespace

void PokazPlanWykorzystania(int kodDzialki, bool tylkoOdczyt, QWidget *wlasciciel)
{
    // A parcel missing from M_DZIALKA gives a null key, which UstawDzialke turns into 0;
    // QPLANBeforeInsert then refuses new rows.
    Query dzialka(polaczenie());
    dzialka.setSql(QStringLiteral("select kodSIT from M_DZIALKA where kod = :kod"));
    dzialka.setParam(kKod, kodDzialki);
    dzialka.open();
    const QString numer = CzytajDzialke(polaczenie(), kodDzialki).numer;
    // Not modal and deleted on close, so the function returns at once and keeps no pointer.
    auto *f = new TfmED_plan_wykorzystania(wlasciciel);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->TylkoOdczyt = tylkoOdczyt;
    // QPLAN is still closed here, so this only sets the parameters; the showEvent opens the list.
    f->UstawDzialke(dzialka.isEmpty() ? QVariant() : dzialka.value(QStringLiteral("kodSIT")));
    f->NazwijDzialke(numer);
    f->show();
}

TfmED_plan_wykorzystania::TfmED_plan_wykorzystania(QWidget *parent)
    : QDialog(parent),
      QPLAN(new Query(polaczenie(), this)),
      QS(new Query(polaczenie(), this)),
      dsPLAN(new platform::db::QueryModel(QPLAN, this)),
      DBGrid1(new platform::ui::DBGrid(this)),
      btHistoria(new QPushButton(QStringLiteral("&Historia"), this))
{
    setObjectName(QStringLiteral("fmED_plan_wykorzystania"));
    setWindowTitle(kPodpis);

    // Current rows have a null kz, rows closed by the open change (:kz) stay listed, and :arch = 1
    // lists every row.
    QPLAN->setSql(QStringLiteral("select kod, kdSIT, rok, rodzaj, opis, kz, kz1, kz2, datax, data1, "
                                 "ktox, kto1\n"
                                 "from M_DZ_PLAN_WYK where kdSIT=:kd\n"
                                 "and (kz is NULL or (kz=:kz)or :arch = 1)\n"
                                 "\n"
                                 "order by rok desc"));
    QPLAN->setParam(QStringLiteral("kd"), 0);
    // A null int, so kz=:kz matches nothing until UstawDzialke sets the open change.
    QPLAN->setParam(kKz, QVariant(QMetaType::fromType<int>()));
    QPLAN->setParam(QStringLiteral("arch"), 0);
    QPLAN->setUpdateTable(QStringLiteral("M_DZ_PLAN_WYK"), {kKod});
    // The calculated z holds the change marker that the first column shows and the row colouring
    // tests.
    QPLAN->addCalcField(QStringLiteral("z"));
    QS->setSql(QStringLiteral("select kod, opis from M_SLOWNIK where typ=28\n"
                              "order by opis"));

    dsPLAN->setColumns({{QStringLiteral("z"), QStringLiteral(".")},
                        {QStringLiteral("rok"), QStringLiteral("Rok")},
                        {QStringLiteral("data1"), QStringLiteral("data utw.")},
                        {QStringLiteral("kto1"), QStringLiteral("login tw.")},
                        {QStringLiteral("kz1"), QStringLiteral("id zm. tw.")},
                        {QStringLiteral("datax"), QStringLiteral("data us.")},
                        {QStringLiteral("ktox"), QStringLiteral("login us.")},
                        {kKz, QStringLiteral("id zm.us.")},
                        {QStringLiteral("kz2"), QStringLiteral("id ost.zm.")}});
    DBGrid1->setQueryModel(dsPLAN);
    DBGrid1->setColumnWidth(0, 20);
    DBGrid1->setColumnWidth(1, 60);
    for (int c = kPierwszaKolumnaHistorii; c <= kOstatniaKolumnaHistorii; ++c)
        DBGrid1->setColumnHidden(c, true);
    // Any row with a non-empty marker is painted red; the marker is computed from the row's kz in
    // QPLANCalcFields.
    DBGrid1->DrawColumnCell = [this](int row, int, platform::ui::CellStyle &styl) {
        if (!QPLAN->valueAt(row, QPLAN->fieldIndex(QStringLiteral("z"))).toString().isEmpty())
            styl.color = Qt::red;
    };

    DBEdit1 = new platform::ui::DbEdit(QPLAN, QStringLiteral("rok"), this);
    DBEdit1->setMaxLength(4);
    DBLookupComboBox1 = new platform::ui::DbLookupCombo(QPLAN, QStringLiteral("rodzaj"), QS, kKod,
                                                        QStringLiteral("opis"), this);
    DBMemo1 = new platform::ui::DbMemo(QPLAN, QStringLiteral("opis"), this);
    DBMemo1->setMaxLength(4000);
    dbnplan = new platform::ui::DBNavigator(QPLAN, this);
    dbnplan->setConfirmDelete(false);
    btHistoria->setAutoDefault(false);

    auto *pola = new QFormLayout;
    pola->addRow(QStringLiteral("Rok :"), DBEdit1);
    pola->addRow(QStringLiteral("Rodzaj :"), DBLookupComboBox1);
    pola->addRow(QStringLiteral("Opis :"), DBMemo1);
    auto *dol = new QHBoxLayout;
    dol->addWidget(dbnplan);
    dol->addStretch();
    dol->addWidget(btHistoria);
    auto *prawa = new QVBoxLayout;
    prawa->addLayout(pola, 1);
    auto *srodek = new QHBoxLayout;
    srodek->addWidget(DBGrid1, 1);
    srodek->addLayout(prawa, 2);
    auto *uklad = new QVBoxLayout(this);
    uklad->addLayout(srodek, 1);
    uklad->addLayout(dol);
    resize(760, 380);

    QPLAN->OnCalcFields = [this](Query &q) { QPLANCalcFields(q); };
    QPLAN->BeforeInsert = [this](Query &q) { QPLANBeforeInsert(q); };
    QPLAN->OnNewRecord = [this](Query &q) { QPLANNewRecord(q); };
    QPLAN->BeforePost = [this](Query &q) { QPLANBeforePost(q); };
    QPLAN->BeforeDelete = [this](Query &q) { QPLANBeforeDelete(q); };
    connect(DBGrid1, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &i) { DBGrid1CellClick(i.column()); });
    connect(btHistoria, &QPushButton::clicked, this, &TfmED_plan_wykorzystania::btHistoriaClick);

    // Opens the dictionary of kinds before the combo box is used and resets the mode flags.
    FormCreate();
}

void TfmED_plan_wykorzystania::FormCreate()
{
    QS->open();
    // TylkoOdczyt is reset here, so callers set it after construction, as PokazPlanWykorzystania
    // does.
    TylkoOdczyt = false;
    historia_ = false;
}

void TfmED_plan_wykorzystania::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each show rereads the list for the KodSIT set by then.
    FormActivate();
}

void TfmED_plan_wykorzystania::FormActivate()
{
    QPLAN->close();
    QPLAN->setParam(QStringLiteral("kd"), KodSIT);
    QPLAN->open();
    // Editing is only turned off here. btHistoriaClick turns it back on when leaving history
    // outside read-only mode.
    if (TylkoOdczyt)
        ustawEdycje(false);
}

// The edits, the combo box and the navigator; the grid is never edited in
// place.
void TfmED_plan_wykorzystania::ustawEdycje(bool wlaczona)
{
    DBEdit1->setReadOnly(!wlaczona);
    DBEdit1->setDataReadOnly(!wlaczona);
    DBLookupComboBox1->setEnabled(wlaczona);
    DBLookupComboBox1->setDataReadOnly(!wlaczona);
    DBMemo1->setReadOnly(!wlaczona);
    DBMemo1->setDataReadOnly(!wlaczona);
    dbnplan->setEnabled(wlaczona);
}

void TfmED_plan_wykorzystania::NazwijDzialke(const QString &numer)
{
    setWindowTitle(kPodpis + OpisDzialkiOkna(numer));
}

QString TfmED_plan_wykorzystania::UstawDzialke(const QVariant &kodSIT)
{
    // Only a list that was open is reopened, so an owner can move a hidden window to another
    // parcel without a query.
    const bool otwarty = QPLAN->isActive();
    QPLAN->close();
    KodSIT = kodSIT.isNull() ? 0 : kodSIT.toInt();
    QPLAN->setParam(QStringLiteral("kd"), KodSIT);
    // The open change is refreshed too, so rows that this change closed remain listed.
    QPLAN->setParam(kKz, KodZmiany);
    if (otwarty)
        QPLAN->open();
    return OpisAkcji();
}

QString TfmED_plan_wykorzystania::OpisAkcji() const
{
    // The latest year saved: a row being typed, or a year being changed,
    // counts once it is saved.
    QVariant rok;
    if (QPLAN->isActive()) {
        const int kolumna = QPLAN->fieldIndex(QStringLiteral("rok"));
        // recNo counts from 1, valueAt from 0, hence the minus one.
        const int biezacy = QPLAN->recNo() - 1;
        for (int i = 0; i < QPLAN->recordCount(); ++i) {
            QVariant r = QPLAN->valueAt(i, kolumna);
            // A row being inserted has no saved year yet and is skipped.
            if (i == biezacy && QPLAN->state() == platform::db::DatasetState::Insert)
                continue;
            if (i == biezacy && QPLAN->state() == platform::db::DatasetState::Edit)
                r = QPLAN->field(QStringLiteral("rok")).oldValue();
            if (!r.isNull() && (rok.isNull() || r.toInt() > rok.toInt()))
                rok = r;
        }
    }
    // With saved rows for 2020 and 2023 this gives Plan wyk.:2023.
    return rok.isNull() ? QStringLiteral("Plan wyk.") : QStringLiteral("Plan wyk.:") + rok.toString();
}

void TfmED_plan_wykorzystania::QPLANCalcFields(Query &q)
{
    // Recomputed for each fetched row; the grid's red rows depend on it.
    q.field(QStringLiteral("z")).setValue(reguly_zmian::Znacznik(0, q.value(kKz)));
}

// The rows belong to the land-register key; a parcel without one has none
// of its own, and rows under no key would be every such parcel's at once.
void TfmED_plan_wykorzystania::QPLANBeforeInsert(Query &)
{
    if (KodSIT > 0)
        return;
    platform::ui::messageBox(
        QStringLiteral("Działka nie ma identyfikatora ewidencji gruntów (kodSIT).\n"
                       "Planu wykorzystania nie można dla niej zapisać."),
        QStringLiteral("INFO"), platform::ui::Icon::Information, platform::ui::btOk,
        platform::ui::mrOk, this);
    // The abort stops the insert after the message, so no row is begun.
    throw platform::Abort();
}

void TfmED_plan_wykorzystania::QPLANNewRecord(Query &q)
{
    // A new row defaults to this year and the parcel's land-register key. kz1 and kz2 are set here
    // only when a change is open; otherwise QPLANBeforePost stamps them.
    q.field(QStringLiteral("rok")).setValue(QDate::currentDate().year());
    q.field(QStringLiteral("kdSIT")).setValue(KodSIT);
    if (KodZmiany > 0) {
        q.field(QStringLiteral("kz1")).setValue(KodZmiany);
        q.field(QStringLiteral("kz2")).setValue(KodZmiany);
    }
    q.field(QStringLiteral("data1")).setValue(QDateTime(QDate::currentDate(), QTime()));
}

// The form stamps the change itself, 1 when none is open; the database
// stamps who and when.
void TfmED_plan_wykorzystania::QPLANBeforePost(Query &q)
{
    reguly_zmian::StemplujZapis(q, StempelZmiany(KodZmiany), true);
}

void TfmED_plan_wykorzystania::QPLANBeforeDelete(Query &q)
{
    const int kod = q.value(kKod).toInt();
    // The row is deleted or closed in the database by the change rules. The list is then requeried
    // on the same key, and the abort keeps the dataset from issuing its own delete.
    UsunWierszPlanuWykorzystania(polaczenie(), kod, KodZmiany);
    q.requeryAndLocate(kKod, {kod});
    throw platform::Abort();
}

void TfmED_plan_wykorzystania::DBGrid1CellClick(int column)
{
    // The change columns: creating, closing, last modifying.
    QString pole;
    // The case numbers are grid columns: 4 is kz1, 7 is kz and 8 is kz2 in the constructor's
    // column list. A click on any other column does nothing.
    switch (column) {
    case 4: pole = QStringLiteral("kz1"); break;
    case 7: pole = kKz; break;
    case 8: pole = QStringLiteral("kz2"); break;
    default: return;
    }
    if (!QPLAN->isActive() || QPLAN->isEmpty())
        return;
    const int kz = QPLAN->value(pole).toInt();
    // A null or 0 key has no change to show.
    if (kz >= 1)
        PokazZmiane(kz, this);
}

void TfmED_plan_wykorzystania::btHistoriaClick()
{
    // Closed first so that the arch parameter applies when the list reopens.
    QPLAN->close();
    if (!historia_) {
        // History lists every row and locks editing, whatever TylkoOdczyt says.
        QPLAN->setParam(QStringLiteral("arch"), 1);
        ustawEdycje(false);
        for (int c = kPierwszaKolumnaHistorii; c <= kOstatniaKolumnaHistorii; ++c) {
            DBGrid1->setColumnHidden(c, false);
            DBGrid1->setColumnWidth(c, 70);
        }
    } else {
        QPLAN->setParam(QStringLiteral("arch"), 0);
        // In read-only mode, leaving history keeps editing off and the history columns shown; only
        // the row filter returns to current rows.
        if (!TylkoOdczyt) {
            ustawEdycje(true);
            for (int c = kPierwszaKolumnaHistorii; c <= kOstatniaKolumnaHistorii; ++c)
                DBGrid1->setColumnHidden(c, true);
        }
    }
    historia_ = !historia_;
    QPLAN->open();
}
