/*
 * A dialog that lists the links of one object, chosen by kind and key in Ustaw, from the SQL and
 * columns it is given. The query's obiekt, rodzaj, kz and arch parameters are bound before each
 * open. The navigator's Insert, Edit and Delete buttons are redirected to Dodaj, Edytuj and
 * Odlacz, which write through EdytujRekord or odlaczanie_linkow and then reopen or requery the
 * list. Rows with a positive change code are drawn red, and clicking a kz or kz1 cell shows that
 * change. The history button toggles the last six columns and the arch parameter. Each showing
 * resets history and reopens for the current object.
 */
#include "persons/ListaLinkow.h"

#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "platform/ui/Messages.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using platform::db::Query;
using platform::ui::DBNavigator;

namespace {

const QString kKod = QStringLiteral("kod");
const QString kKod1 = QStringLiteral("kod1");
const QString kKz = QStringLiteral("kz");
const QString kKz1 = QStringLiteral("kz1");
const QString kObiekt = QStringLiteral("obiekt");
const QString kRodzaj = QStringLiteral("rodzaj");
const QString kArch = QStringLiteral("arch");
// The last six of the given columns are the history columns; with 10 columns,
// pierwszaKolumnaHistorii_ is 4 and columns 4 to 9 hide or show together.
constexpr int kKolumnyHistorii = 6;

} // namespace

ListaLinkow::ListaLinkow(QWidget *parent, odlaczanie_linkow::TabelaLinkow tabela, const QString &sql,
                         const std::vector<platform::db::QueryModel::Column> &kolumny)
    : QDialog(parent),
      Q(new Query(dmRolvana ? dmRolvana->ADO : nullptr, this)),
      ds(new platform::db::QueryModel(Q, this)),
      DBGrid1(new platform::ui::DBGrid(ds, this)),
      DBNavigator1(new DBNavigator(Q, this)),
      btHistoria(new QPushButton(QStringLiteral("Historia"), this)),
      tabela_(tabela),
      pierwszaKolumnaHistorii_(int(kolumny.size()) - kKolumnyHistorii)
{
    Q->setSql(sql);
    // Each parameter starts at 0 until Ustaw and Otworz bind the object, kind, change code and
    // history flag.
    for (const QString &p : {kObiekt, kRodzaj, kKz, kArch})
        Q->setParam(p, 0);
    Q->addCalcField(QStringLiteral("cZ"));
    for (const char *pole : {"data", "data_koniec", "data1", "datax"})
        Q->setDisplayFormat(QString::fromLatin1(pole), QStringLiteral("yyyy-MM-dd"));
    ds->setColumns(kolumny);
    // cZ is "x" when the row's kz equals this dialog's positive KodZmiany and "X" for any other
    // positive kz; for example, with KodZmiany 5, kz 5 gives x, kz 7 gives X and kz 0 leaves it
    // empty. Obliczenia then runs on the same row.
    Q->OnCalcFields = [this](Query &q) {
        const int kz = q.value(kKz).toInt();
        QString z;
        if (KodZmiany > 0 && kz == KodZmiany)
            z = QStringLiteral("x");
        else if (kz > 0)
            z = QStringLiteral("X");
        q.field(QStringLiteral("cZ")).setValue(z);
        Obliczenia(q);
    };

    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setColumnWidth(0, 20);
    UstawSiatke(DBGrid1);
    UstawKolumnyHistorii();

    DBNavigator1->setVisibleButtons({DBNavigator::First, DBNavigator::Prior, DBNavigator::Next,
                                     DBNavigator::Last, DBNavigator::Insert, DBNavigator::Delete,
                                     DBNavigator::Edit});
    DBNavigator1->setConfirmDelete(false);
    // Throwing platform::Abort after each handler keeps the navigator from inserting, editing or
    // deleting in Q itself; the handlers reopen or requery the list instead.
    DBNavigator1->BeforeAction = [this](DBNavigator::Button przycisk) {
        switch (przycisk) {
        case DBNavigator::Insert:
            Dodaj();
            throw platform::Abort();
        case DBNavigator::Edit:
            Edytuj();
            throw platform::Abort();
        case DBNavigator::Delete:
            Odlacz();
            throw platform::Abort();
        default:
            break;
        }
    };
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { Edytuj(); });

    auto *przyciski = new QHBoxLayout;
    przyciski->addWidget(DBNavigator1);
    przyciski->addStretch();
    przyciski->addWidget(btHistoria);
    auto *uklad = new QVBoxLayout(this);
    uklad->addWidget(DBGrid1, 1);
    uklad->addLayout(przyciski);
    resize(900, 360);
    connect(btHistoria, &QPushButton::clicked, this, &ListaLinkow::btHistoriaClick);
}

void ListaLinkow::UstawSiatke(platform::ui::DBGrid *siatka)
{
    // Every cell asks StylWiersza about its row, so the whole row turns red when its kz is
    // positive.
    siatka->DrawColumnCell = [this](int wiersz, int, platform::ui::CellStyle &styl) {
        StylWiersza(wiersz, styl);
    };
    connect(siatka, &QAbstractItemView::clicked, this, [this, siatka](const QModelIndex &indeks) {
        if (siatka->queryModel() && indeks.isValid())
            PokazZmianePola(indeks.row(), siatka->queryModel()->fieldIndex(indeks.column()));
    });
}

void ListaLinkow::StylWiersza(int wiersz, platform::ui::CellStyle &styl)
{
    if (Q->valueAt(wiersz, Q->fieldIndex(kKz)).toInt() > 0)
        styl.color = Qt::red;
}

void ListaLinkow::DBGrid1CellClick(int kolumna)
{
    if (Q->isActive() && !Q->isEmpty())
        PokazZmianePola(Q->recNo() - 1, ds->fieldIndex(kolumna));
}

// "Id zm. tw." (kz1) and "Id zm. us." (kz) show their change; codes 0 and 1
// are none.
void ListaLinkow::PokazZmianePola(int wiersz, int pole)
{
    // Only the kz and kz1 fields open a change; a closed query, a column with no field (index
    // below 0) or any other field does nothing.
    if (!Q->isActive() || pole < 0 || (pole != Q->fieldIndex(kKz1) && pole != Q->fieldIndex(kKz)))
        return;
    PokazZmiane(Q->valueAt(wiersz, pole).toInt(), this);
}

void ListaLinkow::Ustaw(int rodzajObiektu, int obiekt, bool otworz)
{
    // Whether Q was open is read before the close, so rebinding reopens a list that was showing
    // even when otworz is false.
    const bool otwarta = Q->isActive();
    Obiekt = obiekt;
    RodzajObiektu = rodzajObiektu;
    Q->close();
    Q->setParam(kObiekt, obiekt);
    Q->setParam(kRodzaj, rodzajObiektu);
    Q->setParam(kKz, KodZmiany);
    UstawParametry();
    if (otworz || otwarta)
        Otworz();
}

void ListaLinkow::Otworz()
{
    // arch is 1 while the history columns are shown, so the same SQL can return archived rows.
    Q->setParam(kArch, Historia_ ? 1 : 0);
    Q->close();
    // With no connection, which happens when dmRolvana was absent at construction, the list stays
    // closed.
    if (Q->connection())
        Q->open();
}

void ListaLinkow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void ListaLinkow::FormActivate()
{
    DBNavigator1->setMovingOnly(TylkoOdczyt);
    Historia_ = false;
    UstawKolumnyHistorii();
    Ustaw(RodzajObiektu, Obiekt);
}

void ListaLinkow::UstawKolumnyHistorii()
{
    QFont pogrubiona = DBGrid1->font();
    pogrubiona.setBold(true);
    // Each history column fits a bold yyyy-MM-dd date plus 20 pixels, and is never narrower than
    // 70.
    const int szerokosc =
        std::max(70, QFontMetrics(pogrubiona).horizontalAdvance(QStringLiteral("0000-00-00")) + 20);
    for (int k = pierwszaKolumnaHistorii_; k < pierwszaKolumnaHistorii_ + kKolumnyHistorii; ++k) {
        DBGrid1->setColumnHidden(k, !Historia_);
        if (Historia_)
            DBGrid1->setColumnWidth(k, szerokosc);
    }
}

void ListaLinkow::btHistoriaClick()
{
    Historia_ = !Historia_;
    UstawKolumnyHistorii();
    Otworz();
}

void ListaLinkow::Dodaj()
{
    if (TylkoOdczyt || !Q->isActive())
        return;
    // Key 0 asks EdytujRekord for a new record; a positive result is the key to select once the
    // list is reopened.
    const int rekord = EdytujRekord(0);
    Otworz();
    if (rekord > 0)
        Q->locate(kKod, {rekord});
}

void ListaLinkow::Edytuj()
{
    if (TylkoOdczyt || !Q->isActive() || Q->isEmpty())
        return;
    const int rekord = EdytujRekord(Q->value(kKod).toInt());
    // The list is reopened before locating so that the saved record is among the rows.
    Otworz();
    if (rekord > 0)
        Q->locate(kKod, {rekord});
}

void ListaLinkow::Odlacz()
{
    if (TylkoOdczyt || !Q->isActive() || Q->isEmpty())
        return;
    using odlaczanie_linkow::Odlaczenie;
    // Unlinking goes by kod1, not kod, together with this dialog's change code. Zabronione shows a
    // message, Zamknij or Usun requery the list, and any other result leaves it as it is.
    const Odlaczenie wynik =
        odlaczanie_linkow::Odlacz(Q->connection(), tabela_, Q->value(kKod1).toInt(), KodZmiany);
    if (wynik == Odlaczenie::Zabronione)
        platform::ui::messageBox(OperacjaZabronionaEGB(QStringLiteral("To powiązanie")), QStringLiteral("INFO"),
                                 platform::ui::Icon::Information, platform::ui::btOk, 0, this);
    else if (wynik == Odlaczenie::Zamknij || wynik == Odlaczenie::Usun)
        Q->requery();
}
