/*
 * Shows cadastral units with the count, area and value of their current parcels, the precincts of
 * the unit under the cursor, and on request an area and value breakdown from T_JEO_RGR_przygotuj.
 * Each move in the unit query reopens the precinct query with that unit's code, which keeps the
 * upper two grids in step. A statement writes the marked units (kind 6) or precincts (kind 7) into
 * T_Wybor under the window's key kop and opens the procedure with that key, and the scope guard
 * then removes those rows. The destructor removes any rows still left under the key.
 */
#include "update/fmPrzeglad_je_obreby.h"

#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/WaitCursor.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

using platform::db::Query;
using platform::db::QueryModel;
namespace ui = platform::ui;

TfmPrzeglad_je_obreby::TfmPrzeglad_je_obreby(QWidget *owner)
    : QDialog(owner),
      qje(new Query(dmRolvana->ADO, this)),
      QOB(new Query(dmRolvana->ADO, this)),
      spZ(new platform::db::StoredProc(dmRolvana->ADO, this))
{
    setObjectName(QStringLiteral("fmPrzeglad_je_obreby"));
    setWindowTitle(QStringLiteral("PRZEGLĄDANIE JEDNOSTKI EWIDENCYJNE I OBRĘBY"));
    // The joins are inner and take only parcels with a null kz, so a unit with no current parcel
    // has no row here, and count(*) counts its current parcels.
    qje->setSql(QStringLiteral("SELECT je.KOD, je.nazwa, sum(d.pow) as powD, sum(d.wartosc) as wartosc, count(*) as ilosc\n"
                               "from M_JE je join M_OBREBY o join M_DZIALKA d on d.ko=o.kod and d.kz is null on "
                               "je.kod=o.kje\n"
                               "group by je.kod, je.nazwa\n"
                               "order by je.nazwa"));
    // :kje is bound by the unit query's AfterScroll. As above, a precinct with no current parcel
    // does not appear.
    QOB->setSql(QStringLiteral("select o.kod, o.numer, o.nazwa, count(*) as ilosc, sum(d.pow)as powd, sum(d.wartosc) "
                               "as wartosc from\n"
                               "M_OBREBY o join M_DZIALKA d on d.ko=o.kod and d.kz is null\n"
                               "where o.kje=:kje \n"
                               "group by o.kod, o.numer, o.nazwa\n"
                               "order by o.numer"));
    spZ->setProcName(QStringLiteral("T_JEO_RGR_przygotuj"));
    // Both queries show area with four decimal places and value with two.
    for (Query *q : {qje, QOB}) {
        q->setDisplayFormat(QStringLiteral("powd"), QStringLiteral("######0.0000"));
        q->setDisplayFormat(QStringLiteral("wartosc"), QStringLiteral("########0.00"));
    }
    spZ->setDisplayFormat(QStringLiteral("pow"), QStringLiteral("######0.0000"));
    spZ->setDisplayFormat(QStringLiteral("wart"), QStringLiteral("#########0.00"));

    // Builds a read-only striped grid over a query. With wiele the grid allows several marks, and
    // a double click clears them, so the user can go back to "every row" without unmarking one by
    // one.
    const auto siatka = [this](Query *q, const std::vector<QueryModel::Column> &kolumny, bool wiele) {
        auto *m = new QueryModel(q, this);
        m->setColumns(kolumny);
        auto *g = new ui::DBGrid(m, this);
        g->setReadOnly(true);
        g->setStriped(true);
        g->setMultiSelect(wiele);
        if (wiele)
            connect(g, &QAbstractItemView::doubleClicked, g, &ui::DBGrid::clearMarks);
        return g;
    };
    DBGrid1 = siatka(qje, {{QStringLiteral("nazwa"), QStringLiteral("Nazwa JE")},
                           {QStringLiteral("ilosc"), QStringLiteral("Ilość dz.")},
                           {QStringLiteral("powD"), QStringLiteral("Pow.dz[ha]")},
                           {QStringLiteral("wartosc"), QStringLiteral("Wartość dz.")}},
                     true);
    DBGrid2 = siatka(QOB, {{QStringLiteral("numer"), QStringLiteral("Numer")},
                           {QStringLiteral("nazwa"), QStringLiteral("Nazwa")},
                           {QStringLiteral("ilosc"), QStringLiteral("Ilość dz.")},
                           {QStringLiteral("powd"), QStringLiteral("Pow.dz[ha]")},
                           {QStringLiteral("wartosc"), QStringLiteral("Wartość dz.")}},
                     true);
    // The result grid allows one selection only, since nothing is taken from it.
    DBGrid3 = siatka(spZ, {{QStringLiteral("krst"), QStringLiteral("KRŚT")},
                           {QStringLiteral("nadrz"), QStringLiteral("Nadrz.")},
                           {QStringLiteral("opis"), QStringLiteral("Opis")},
                           {QStringLiteral("pow"), QStringLiteral("Pow.[ha]")},
                           {QStringLiteral("wart"), QStringLiteral("Wart.[zł]")}},
                     false);
    // Names and descriptions are wide enough to be read whole.
    DBGrid1->setColumnWidth(0, 170);
    DBGrid2->setColumnWidth(1, 150);
    DBGrid3->setColumnWidth(1, 170);
    DBGrid3->setColumnWidth(2, 220);
    btJE = new QPushButton(QStringLiteral("Zestawienie dla JE"), this);
    btObreby = new QPushButton(QStringLiteral("Zestawienie dla OBRĘBU"), this);

    auto *gora = new QHBoxLayout;
    auto *lewa = new QVBoxLayout;
    lewa->addWidget(DBGrid1, 1);
    lewa->addWidget(btJE);
    auto *prawa = new QVBoxLayout;
    prawa->addWidget(DBGrid2, 1);
    prawa->addWidget(btObreby);
    gora->addLayout(lewa, 1);
    gora->addLayout(prawa, 1);
    auto *uklad = new QVBoxLayout(this);
    uklad->addLayout(gora, 1);
    uklad->addWidget(DBGrid3, 1);
    resize(950, 650);
    move(1, 1);

    // An empty unit list binds 0 instead of reading a field from a row that does not exist.
    qje->AfterScroll = [this](Query &q) {
        QOB->close();
        QOB->setParam(QStringLiteral("kje"), q.isEmpty() ? 0 : q.value(QStringLiteral("kod")).toInt());
        QOB->open();
    };
    connect(btJE, &QPushButton::clicked, this, [this] { Zestawienie(true); });
    connect(btObreby, &QPushButton::clicked, this, [this] { Zestawienie(false); });

    // The key is taken before any statement can run, because every T_Wybor row of this window is
    // written and deleted under it.
    kop = NowyKod(2);
    qje->open();
}

TfmPrzeglad_je_obreby::~TfmPrzeglad_je_obreby()
{
    try {
        // An empty condition removes every row under the key, of any kind.
        UsunWybor("");
    } catch (const platform::db::DbError &) {
        // Work rows of a key no one uses again.
    }
}

void TfmPrzeglad_je_obreby::UsunWybor(const char *warunek)
{
    // kop <= 0 means no key was obtained. An absent or closed connection skips the delete, so a
    // window can still be destroyed after the connection has gone.
    if (kop <= 0 || !dmRolvana || !dmRolvana->ADO->isOpen())
        return;
    platform::db::Command c(dmRolvana->ADO);
    // warunek is appended as raw SQL after the key test, so it must be empty or start with " and".
    // For example, " and co in (6, 7)" gives "delete from T_Wybor where kop= :kop and co in (6,
    // 7)".
    c.setCommandText(QStringLiteral("delete from T_Wybor where kop= :kop") + QString::fromLatin1(warunek));
    c.setParam(QStringLiteral("kop"), kop);
    c.execute();
}

void TfmPrzeglad_je_obreby::Zestawienie(bool je)
{
    ui::WaitCursor czekaj;
    // Each statement counts only its own choice: the rows of an earlier one
    // go before and after it, whatever way it ends.
    UsunWybor(" and co in (6, 7)");
    const auto sprzatanie = qScopeGuard([this] {
        try {
            UsunWybor(" and co in (6, 7)");
        } catch (const platform::db::DbError &) {
        }
    });
    // je true takes the units grid and kind 6. False takes the precincts grid and kind 7.
    ui::DBGrid *g = je ? DBGrid1 : DBGrid2;
    // The units or precincts marked, every one shown when none is.
    DodajDoWyboru(g->markedOrAllValues(QStringLiteral("kod")), je ? 6 : 7, kop);

    // The parameters are cleared before they are set again, so nothing from the previous run is
    // carried over. The procedure gets the kind flag and the key, which limits it to this window's
    // rows.
    spZ->close();
    spZ->clearParameters();
    spZ->setParameter(QStringLiteral("@je"), je);
    spZ->setParameter(QStringLiteral("@kop"), kop);
    spZ->openProc();
}

void PokazJednostkiObreby(QWidget *owner)
{
    // WA_DeleteOnClose frees the window when it is closed, and its destructor then clears its
    // rows. show() returns at once.
    auto *f = new TfmPrzeglad_je_obreby(owner);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->show();
}
