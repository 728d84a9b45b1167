/*
 * Lists the plan contours assigned to one parcel by joining M_DZ_PLAN links with their M_PLAN
 * entries, newest link first. On each show, FormActivate looks up the parcel's unit through its
 * precinct and reopens the list. Insert and Edit on the navigator are turned into calls to the
 * plan editor, followed by a re-read. Delete is turned into removing the link under KodZmiany.
 * Button1 toggles between current links and the full history with its audit columns.
 */
#include "parcels/plan/fmPrzeglad_plan_dzialki.h"

#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "parcels/ListaWersji.h"
#include "parcels/plan/TekstyPlanu.h"
#include "parcels/plan/ZapisyPlanu.h"
#include "parcels/plan/fmEd_Plan.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DbMemo.h"
#include "platform/ui/Messages.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using platform::db::Query;
using platform::ui::DBNavigator;

namespace {

platform::db::Connection *polaczenie() { return dmRolvana ? dmRolvana->ADO : nullptr; }

const QString kPodpis = QStringLiteral("Lista konturów planu dla działki");
const QString kKod = QStringLiteral("kod");
const QString kKod1 = QStringLiteral("kod1");
const QString kKz = QStringLiteral("kz");
// Grid columns 4 to 9 are data1, datax, kto1, ktox, kz1 and kz, following the order given to
// setColumns. DBGrid1CellClick depends on 8 and 9 being kz1 and kz.
constexpr int kPierwszaKolumnaHistorii = 4;
constexpr int kOstatniaKolumnaHistorii = 9;

} // namespace

// The window is modeless and deletes itself on close. TylkoOdczyt must be set after construction,
// because FormCreate in the constructor resets it to false.
void PokazPlanDzialki(int kodDzialki, bool tylkoOdczyt, QWidget *wlasciciel)
{
    const QString numer = CzytajDzialke(polaczenie(), kodDzialki).numer;
    auto *f = new TfmPrzeglad_plan_dzialki(wlasciciel);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->TylkoOdczyt = tylkoOdczyt;
    f->KodDzialki = kodDzialki;
    f->NazwijDzialke(numer);
    f->show();
}

TfmPrzeglad_plan_dzialki::TfmPrzeglad_plan_dzialki(QWidget *parent)
    : QDialog(parent),
      QPLAN_DZ(new Query(polaczenie(), this)),
      qje(new Query(polaczenie(), this)),
      dsPLAN_DZ(new platform::db::QueryModel(QPLAN_DZ, this)),
      DBGrid1(new platform::ui::DBGrid(this)),
      DBMemo1(new platform::ui::DbMemo(QPLAN_DZ, QStringLiteral("ustalenia"), this)),
      DBMemo2(new platform::ui::DbMemo(QPLAN_DZ, QStringLiteral("zalecenia"), this)),
      DBNavigator1(new DBNavigator(QPLAN_DZ, this)),
      Button1(new QPushButton(QStringLiteral("Historia"), this))
{
    setObjectName(QStringLiteral("fmPrzeglad_plan_dzialki"));
    setWindowTitle(kPodpis);

    // Without history, only live links (kz null) and links removed under the current change are
    // shown. For example, with kz = 5 and arch = 0, a link with kz 3 is hidden, while one with kz
    // 5 shows in red. With arch > 0, every link is shown.
    QPLAN_DZ->setSql(QStringLiteral(
        "select p.kod, pd.kod as kod1, p.symbol, p.ustalenia, p.zalecenia,\n"
        "pd.kz, pd.kz1, pd.datax,pd.data1, pd.ktox, pd.kto1, p.kz as kzx_plan\n"
        "from M_DZ_PLAN pd join M_PLAN p on p.kod=pd.kp\n"
        "where pd.kd= :kd\n"
        "and (pd.kz is null or pd.kz= :kz or :arch >0)\n"
        "order by pd.data1 desc"));
    // Placeholder values so the parameters exist before the first open. otworzListe supplies the
    // real ones.
    QPLAN_DZ->setParam(QStringLiteral("kd"), 0);
    QPLAN_DZ->setParam(kKz, 0);
    QPLAN_DZ->setParam(QStringLiteral("arch"), 0);
    QPLAN_DZ->addCalcField(QStringLiteral("cZ"));
    // The parcel's unit is the kje of the precinct the parcel belongs to.
    qje->setSql(QStringLiteral("select kje from M_OBREBY o join M_DZIALKA d on d.ko=o.kod\n"
                               "where d.kod= :kd"));

    dsPLAN_DZ->setColumns({{QStringLiteral("cZ"), QStringLiteral(".")},
                           {QStringLiteral("symbol"), QStringLiteral("Symbol")},
                           {QStringLiteral("ustalenia"), QStringLiteral("Ustalenia")},
                           {QStringLiteral("zalecenia"), QStringLiteral("Zalecenia")},
                           {QStringLiteral("data1"), QStringLiteral("Data utw.")},
                           {QStringLiteral("datax"), QStringLiteral("Data us.")},
                           {QStringLiteral("kto1"), QStringLiteral("Login tw.")},
                           {QStringLiteral("ktox"), QStringLiteral("Login us.")},
                           {QStringLiteral("kz1"), QStringLiteral("Id zm. tw.")},
                           {kKz, QStringLiteral("Id. zm. us.")}});
    DBGrid1->setQueryModel(dsPLAN_DZ);
    DBGrid1->setColumnWidth(0, 20);
    DBGrid1->setColumnWidth(2, 200);
    DBGrid1->setColumnWidth(3, 250);
    // Audit columns start hidden, matching historia_ = false set in FormCreate.
    for (int c = kPierwszaKolumnaHistorii; c <= kOstatniaKolumnaHistorii; ++c)
        DBGrid1->setColumnHidden(c, true);
    // Links removed by a change (kz > 0) are drawn in red.
    DBGrid1->DrawColumnCell = [this](int row, int, platform::ui::CellStyle &styl) {
        if (QPLAN_DZ->isActive() && QPLAN_DZ->valueAt(row, QPLAN_DZ->fieldIndex(kKz)).toInt() > 0)
            styl.color = Qt::red;
    };
    // No prompt is shown, because QPLAN_DZBeforeDelete replaces the navigator's delete entirely.
    DBNavigator1->setConfirmDelete(false);
    Button1->setAutoDefault(false);

    QBoxLayout *teksty = UkladTekstowPlanu(this, DBMemo1, DBMemo2);
    auto *dol = new QHBoxLayout;
    dol->addWidget(DBNavigator1);
    dol->addStretch();
    dol->addWidget(Button1);
    auto *uklad = new QVBoxLayout(this);
    uklad->addWidget(DBGrid1, 2);
    uklad->addLayout(teksty, 1);
    uklad->addLayout(dol);
    resize(820, 480);

    QPLAN_DZ->OnCalcFields = [this](Query &q) { QPLAN_DZCalcFields(q); };
    QPLAN_DZ->BeforeDelete = [this](Query &q) { QPLAN_DZBeforeDelete(q); };
    // The list is never edited in place: adding and editing go to the plan
    // editor, after which the list is read again.
    DBNavigator1->BeforeAction = [this](DBNavigator::Button b) {
        if (b == DBNavigator::Insert) {
            NowyKontur();
            // Aborting stops the navigator's own insert or edit, since the editor has already done
            // the work.
            throw platform::Abort();
        }
        if (b == DBNavigator::Edit) {
            EdytujKontur();
            throw platform::Abort();
        }
    };
    connect(DBGrid1, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &i) { DBGrid1CellClick(i.column()); });
    connect(Button1, &QPushButton::clicked, this, &TfmPrzeglad_plan_dzialki::Button1Click);

    FormCreate();
}

void TfmPrzeglad_plan_dzialki::FormCreate()
{
    historia_ = false;
    TylkoOdczyt = false;
    kje_ = 0;
}

void TfmPrzeglad_plan_dzialki::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TfmPrzeglad_plan_dzialki::FormActivate()
{
    // Reopened on every show, so a KodDzialki changed since the last show picks up its own unit.
    qje->close();
    qje->setParam(QStringLiteral("kd"), KodDzialki);
    qje->open();
    if (qje->isEmpty()) {
        // No unit of another parcel is carried over: the plan editor then
        // has the clerk choose one.
        kje_ = 0;
        platform::ui::messageBox(QStringLiteral("BRAK JE "), QStringLiteral("BŁĄD SYSTEMU"),
                                 platform::ui::Icon::Error, platform::ui::btOk, platform::ui::mrOk,
                                 this);
    } else {
        kje_ = qje->value(QStringLiteral("kje")).toInt();
    }
    // In read-only mode the navigator only moves between rows.
    DBNavigator1->setMovingOnly(TylkoOdczyt);
    otworzListe();
}

void TfmPrzeglad_plan_dzialki::otworzListe()
{
    QPLAN_DZ->close();
    QPLAN_DZ->setParam(QStringLiteral("kd"), KodDzialki);
    QPLAN_DZ->setParam(kKz, KodZmiany);
    // The list stays in the view that the switch and the columns show.
    QPLAN_DZ->setParam(QStringLiteral("arch"), historia_ ? 1 : 0);
    QPLAN_DZ->open();
}

void TfmPrzeglad_plan_dzialki::NazwijDzialke(const QString &numer)
{
    setWindowTitle(kPodpis + OpisDzialkiOkna(numer));
}

// Reloads the list for another parcel in the current view. It returns, for example, "PLAN:3" for
// three rows, or an empty string when there are none. The window title is left unchanged.
QString TfmPrzeglad_plan_dzialki::UstawDzialke(int kodDzialki)
{
    KodDzialki = kodDzialki;
    otworzListe();
    const int liczba = QPLAN_DZ->recordCount();
    return liczba > 0 ? QStringLiteral("PLAN:") + QString::number(liczba) : QString();
}

void TfmPrzeglad_plan_dzialki::QPLAN_DZCalcFields(Query &q)
{
    q.field(QStringLiteral("cZ")).setValue(reguly_zmian::Znacznik(0, q.value(kKz)));
}

// The editor receives the entry (0 for a new one), the parcel and the unit found in FormActivate.
// After it returns, the list is reopened with the same parameters so new or changed links appear.
void TfmPrzeglad_plan_dzialki::pokazEdytor(int kod)
{
    PokazEdytorPlanu(kod, KodDzialki, kje_, this);
    QPLAN_DZ->close();
    QPLAN_DZ->open();
}

void TfmPrzeglad_plan_dzialki::NowyKontur()
{
    if (TylkoOdczyt)
        return;
    pokazEdytor(0);
}

void TfmPrzeglad_plan_dzialki::EdytujKontur()
{
    // Edit needs a current row. kod here is the M_PLAN entry, not the link, which is kod1.
    if (TylkoOdczyt || !QPLAN_DZ->isActive() || QPLAN_DZ->isEmpty())
        return;
    pokazEdytor(QPLAN_DZ->value(kKod).toInt());
}

// Read-only mode removes nothing. In both modes Abort stops the navigator from deleting the row
// itself. After the link is removed under KodZmiany, the list is re-read and kept on the same
// link. That link stays visible in red because its kz now equals KodZmiany.
void TfmPrzeglad_plan_dzialki::QPLAN_DZBeforeDelete(Query &q)
{
    if (!TylkoOdczyt) {
        const int kod1 = q.value(kKod1).toInt();
        UsunPowiazanieZKonturem(polaczenie(), kod1, KodZmiany);
        q.requeryAndLocate(kKod1, {kod1});
    }
    throw platform::Abort();
}

void TfmPrzeglad_plan_dzialki::DBGrid1CellClick(int column)
{
    // Only column 8 (kz1, the change that created the link) and column 9 (kz, the change that
    // removed it) open a change.
    if ((column != 8 && column != 9) || !QPLAN_DZ->isActive() || QPLAN_DZ->isEmpty())
        return;
    const int kz = QPLAN_DZ->value(column == 8 ? QStringLiteral("kz1") : kKz).toInt();
    if (kz > 0)
        PokazZmiane(kz, this);
}

// arch is taken from historia_ before the flip, so the new query matches the new state. For
// example, when false it becomes 1, the audit columns appear 70 wide, and historia_ becomes true.
// otworzListe relies on this same flag.
void TfmPrzeglad_plan_dzialki::Button1Click()
{
    QPLAN_DZ->close();
    QPLAN_DZ->setParam(QStringLiteral("arch"), historia_ ? 0 : 1);
    for (int c = kPierwszaKolumnaHistorii; c <= kOstatniaKolumnaHistorii; ++c) {
        DBGrid1->setColumnHidden(c, historia_);
        if (!historia_)
            DBGrid1->setColumnWidth(c, 70);
    }
    historia_ = !historia_;
    QPLAN_DZ->open();
}
