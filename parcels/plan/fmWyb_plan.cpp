/*
 * Browses or picks current plan entries (M_PLAN rows with no kz) that satisfy a WarunekPlanu, and
 * lists for the current entry the parcels linked to it through M_DZ_PLAN. The list's statement is
 * the designed select, taken once at construction, with the filter's text and an order clause
 * appended; it is rebuilt every time the window is shown. Scrolling the list rebinds the parcel
 * query for the new entry and reopens it only if it was already open, and Relacje toggles it. A
 * pick leaves the dialog through the global WybranyKod. The free functions reset WybranyKod before
 * exec and read it once the dialog is gone.
 */
#include "parcels/plan/fmWyb_plan.h"

#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "parcels/plan/OknaPlanu.h"
#include "parcels/plan/TekstyPlanu.h"
#include "parcels/plan/fmFiltr_plan.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DbMemo.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

using platform::db::Query;

namespace {

// Every query gets this at construction; it is null while the data module does not exist.
platform::db::Connection *polaczenie() { return dmRolvana ? dmRolvana->ADO : nullptr; }

const QString kKod = QStringLiteral("kod");
// The columns of dsPLAN are nazwa 0, symbol 1, ustalenia 2, zalecenia 3, data1 4, kto1 5 and kz1
// 6, so 5 is the creator's login, the column whose click opens the change record.
constexpr int kKolumnaLoginu = 5; // "Login tw."

} // namespace

// The filter runs modally in its own scope, so it is destroyed before the browser opens. An empty
// condition ends here with no browser. The browser frees itself on close, even though it runs
// through exec.
void PokazPlanZagospodarowania()
{
    QWidget *menu = QApplication::activeWindow();
    WarunekPlanu warunek;
    {
        TfmFiltr_plan filtr(menu);
        filtr.exec();
        warunek = filtr.Warunek;
    }
    if (warunek.isEmpty())
        return;
    auto *przegladarka = new TfmWyb_plan(menu);
    przegladarka->setAttribute(Qt::WA_DeleteOnClose);
    przegladarka->Warunek = warunek;
    przegladarka->TrybWyboru = 0;
    WybranyKod = 0;
    przegladarka->exec();
}

TfmWyb_plan::TfmWyb_plan(QWidget *parent)
    : QDialog(parent),
      QPLAN(new Query(polaczenie(), this)),
      QD(new Query(polaczenie(), this)),
      dsPLAN(new platform::db::QueryModel(QPLAN, this)),
      dsD(new platform::db::QueryModel(QD, this)),
      DBGrid1(new platform::ui::DBGrid(this)),
      DBGrid2(new platform::ui::DBGrid(this)),
      DBNavigator1(new platform::ui::DBNavigator(QPLAN, this)),
      DBMemo1(new platform::ui::DbMemo(QPLAN, QStringLiteral("ustalenia"), this)),
      DBMemo2(new platform::ui::DbMemo(QPLAN, QStringLiteral("zalecenia"), this)),
      btWybierz(new QPushButton(QStringLiteral("&Wybierz"), this)),
      btEdycja(new QPushButton(QStringLiteral("Edycja"), this)),
      btNowy(new QPushButton(QStringLiteral("Nowy"), this)),
      BtRelacje(new QPushButton(QStringLiteral("&Relacje"), this)),
      StatusBar1(new QStatusBar(this)),
      Panel1(new QLabel(this)),
      Panel2(new QLabel(this))
{
    setObjectName(QStringLiteral("fmWyb_plan"));
    setWindowTitle(QStringLiteral("Wybierz kontur planu"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);

    // FormCreate stores this text as Zapytanie, and Warunek.tekst is appended straight after
    // "where p.kz is null". The condition must therefore continue that where clause.
    QPLAN->setSql(QStringLiteral(
        "select je.nazwa,p.kod, p.symbol, p.ustalenia, p.zalecenia,p.data1,p.kto1,p.kz1\n"
        "\n"
        "from M_PLAN p join M_JE je on je.kod=p.kje where p.kz is null"));
    // Deletes made through the navigator go to M_PLAN, keyed by kod.
    QPLAN->setUpdateTable(QStringLiteral("M_PLAN"), {kKod});
    // Rows are the parcels linked to entry :kp whose link is current, closed by change :kz, or any
    // link when :arch > 0. The precinct shows number first when wyr is 'M' and name first
    // otherwise.
    QD->setSql(QStringLiteral(
        "select d.kod, case wyr when 'M' then o.numer||' - '||o.nazwa  else o.nazwa||' - '||o.numer "
        "end as obreb,\n"
        "case when o.nd_ark=1 then 'AR_'||coalesce(d.arkusz,'') else '' end || d.numer as dzialka,\n"
        "je.nazwa\n"
        "from M_DZ_PLAN so join M_DZIALKA d join M_Obreby o join M_JE je on je.kod=o.kje   on "
        "d.ko=o.kod\n"
        "on so.kd=d.kod\n"
        "where  so.kp= :kp and\n"
        "(so.kz is null or so.kz= :kz or :arch >0)\n"
        "\n"
        "order by je.nazwa,obreb,d.n1,d.n2,d.arkusz"));
    // The parameters start at 0, so the statement is complete before the first scroll binds real
    // values.
    QD->setParam(QStringLiteral("kp"), 0);
    QD->setParam(QStringLiteral("kz"), 0);
    QD->setParam(QStringLiteral("arch"), 0);

    dsPLAN->setColumns({{QStringLiteral("nazwa"), QStringLiteral("Nazwa JE")},
                        {QStringLiteral("symbol"), QStringLiteral("Symbol")},
                        {QStringLiteral("ustalenia"), QStringLiteral("Ustalenia")},
                        {QStringLiteral("zalecenia"), QStringLiteral("Zalecenia")},
                        {QStringLiteral("data1"), QStringLiteral("Data utw.")},
                        {QStringLiteral("kto1"), QStringLiteral("Login tw.")},
                        {QStringLiteral("kz1"), QStringLiteral("Id zm. tw.")}});
    DBGrid1->setQueryModel(dsPLAN);
    // Column 6 is kz1. It is hidden, but DBGrid1CellClick still reads it from the query.
    DBGrid1->setColumnHidden(6, true);
    DBGrid1->setColumnWidth(0, 140);
    DBGrid1->setColumnWidth(1, 80);
    DBGrid1->setColumnWidth(2, 260);
    DBGrid1->setColumnWidth(3, 220);
    DBGrid1->setColumnsSortable();
    dsD->setColumns({{QStringLiteral("dzialka"), QStringLiteral("Działka")},
                     {QStringLiteral("obreb"), QStringLiteral("Obręb")},
                     {QStringLiteral("nazwa"), QStringLiteral("Nazwa j. ewid.")}});
    DBGrid2->setQueryModel(dsD);
    DBGrid2->horizontalHeader()->setStretchLastSection(true);
    DBNavigator1->setVisibleButtons({platform::ui::DBNavigator::First, platform::ui::DBNavigator::Prior,
                                     platform::ui::DBNavigator::Next, platform::ui::DBNavigator::Last,
                                     platform::ui::DBNavigator::Delete});
    // The deletion asks its own question.
    DBNavigator1->setConfirmDelete(false);
    // QPLANAfterOpen enables the button only when rows exist, and QPLANAfterClose disables it
    // again.
    btWybierz->setEnabled(false);
    // With autoDefault off, none of these buttons becomes the dialog's default, so Enter in a grid
    // does not press one.
    for (QPushButton *b : {btWybierz, btEdycja, btNowy, BtRelacje})
        b->setAutoDefault(false);
    StatusBar1->addWidget(Panel1);
    StatusBar1->addWidget(Panel2, 1);
    Panel1->setMinimumWidth(120);

    QBoxLayout *teksty = UkladTekstowPlanu(this, DBMemo1, DBMemo2);
    auto *dzialki = RamkaZTytulem(this, QStringLiteral("Działki"), DBGrid2);
    auto *przyciski = new QHBoxLayout;
    przyciski->addWidget(DBNavigator1);
    przyciski->addStretch();
    przyciski->addWidget(BtRelacje);
    przyciski->addWidget(btEdycja);
    przyciski->addWidget(btNowy);
    przyciski->addWidget(btWybierz);
    auto *gora = new QWidget(this);
    auto *uGora = new QVBoxLayout(gora);
    uGora->setContentsMargins(0, 0, 0, 0);
    uGora->addWidget(DBGrid1, 2);
    uGora->addLayout(teksty, 1);
    auto *podzial = new QSplitter(Qt::Vertical, this);
    podzial->addWidget(gora);
    podzial->addWidget(dzialki);
    podzial->setStretchFactor(0, 3);
    podzial->setStretchFactor(1, 1);
    auto *uklad = new QVBoxLayout(this);
    uklad->addLayout(przyciski);
    uklad->addWidget(podzial, 1);
    uklad->addWidget(StatusBar1);
    resize(980, 640);

    // BeforeDelete may throw platform::Abort, which cancels the deletion. AfterScroll keeps QD on
    // the current entry.
    QPLAN->AfterOpen = [this](Query &q) { QPLANAfterOpen(q); };
    QPLAN->AfterScroll = [this](Query &q) { QPLANAfterScroll(q); };
    QPLAN->BeforeDelete = [this](Query &q) { QPLANBeforeDelete(q); };
    connect(QPLAN, &Query::closed, this, &TfmWyb_plan::QPLANAfterClose);
    QD->AfterOpen = [this](Query &q) { QDAfterOpen(q); };
    connect(QD, &Query::closed, this, &TfmWyb_plan::QDAfterClose);
    connect(BtRelacje, &QPushButton::clicked, this, &TfmWyb_plan::BtRelacjeClick);
    connect(btEdycja, &QPushButton::clicked, this, &TfmWyb_plan::btEdycjaClick);
    connect(btNowy, &QPushButton::clicked, this, &TfmWyb_plan::btNowyClick);
    connect(btWybierz, &QPushButton::clicked, this, &TfmWyb_plan::btWybierzClick);
    connect(DBGrid1, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &i) { DBGrid1CellClick(i.column()); });
    // In pick mode a double click picks; in browse mode (0) it edits. Any other mode also falls to
    // editing.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        if (TrybWyboru == 1)
            btWybierzClick();
        else
            btEdycjaClick();
    });

    // This runs after setSql, so Zapytanie holds the designed statement with no condition and no
    // order.
    FormCreate();
}

void TfmWyb_plan::FormCreate()
{
    Zapytanie = QPLAN->sql();
    OstatniaJednostka = 0;
}

void TfmWyb_plan::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

// This runs on every show. Only pick mode (1) shows Wybierz, and only browse mode (0) shows Edycja
// and Nowy.
void TfmWyb_plan::FormActivate()
{
    const bool wybor = TrybWyboru == 1;
    btWybierz->setVisible(wybor);
    btEdycja->setVisible(TrybWyboru == 0);
    btNowy->setVisible(TrybWyboru == 0);
    WybranyKod = 0;
    otworzListe();
    DBGrid1->setFocus();
}

// The designed statement with the filter's condition and its values (with no
// condition every current entry), in the order of units and symbols.
void TfmWyb_plan::otworzListe()
{
    QPLAN->close();
    // The order clause goes after the condition, giving units by name, then symbols, with kod to
    // break ties.
    QPLAN->setSql(Zapytanie + u'\n' + Warunek.tekst + QStringLiteral("\norder by je.nazwa, p.symbol, p.kod"));
    for (auto it = Warunek.parametry.cbegin(); it != Warunek.parametry.cend(); ++it)
        QPLAN->setParam(it.key(), it.value());
    QPLAN->open();
}

void TfmWyb_plan::QPLANAfterOpen(Query &q)
{
    // Picking needs a current row, so an empty result leaves Wybierz disabled.
    btWybierz->setEnabled(!q.isEmpty());
    Panel1->setText(QStringLiteral("PLAN:") + QString::number(q.recordCount()));
}

void TfmWyb_plan::QPLANAfterClose() { btWybierz->setEnabled(false); }

// QD closes whether or not it was open. It reopens only if it was open, so the parcels stay hidden
// until Relacje is pressed. An empty list binds kp 0. arch stays 0, so the only closed links shown
// are those closed by the global KodZmiany.
void TfmWyb_plan::QPLANAfterScroll(Query &q)
{
    const bool byloOtwarte = QD->isActive();
    QD->close();
    QD->setParam(QStringLiteral("kp"), q.isEmpty() ? 0 : q.value(kKod).toInt());
    QD->setParam(QStringLiteral("kz"), KodZmiany);
    QD->setParam(QStringLiteral("arch"), 0);
    if (byloOtwarte)
        QD->open();
}

// The count takes every M_DZ_PLAN row of the entry, closed ones included, so even a closed
// assignment blocks the deletion. The confirmation defaults to No, and any answer but Yes throws
// Abort.
void TfmWyb_plan::QPLANBeforeDelete(Query &q)
{
    // The parcels' assignments are register rows of their own: an entry
    // that has any stays.
    Query przypisane(q.connection());
    przypisane.setSql(QStringLiteral("select count(*) as ile from M_DZ_PLAN where kp = :kp"));
    przypisane.setParam(QStringLiteral("kp"), q.value(kKod).toInt());
    przypisane.open();
    const int ile = przypisane.value(QStringLiteral("ile")).toInt();
    if (ile > 0) {
        platform::ui::messageBox(
            QStringLiteral("Nie można usunąć wpisu: przypisano do niego działki (%1). "
                           "Najpierw usuń ich przypisania do tego wpisu.")
                .arg(ile),
            QStringLiteral("Usuwanie"), platform::ui::Icon::Warning, platform::ui::btOk, platform::ui::mrOk, this);
        throw platform::Abort();
    }
    if (platform::ui::messageBox(QStringLiteral("Czy usunąć wpis?"), QStringLiteral("Usuwanie"),
                                 platform::ui::Icon::Question, platform::ui::btYesNo,
                                 platform::ui::mrNo, this)
        != platform::ui::mrYes)
        throw platform::Abort();
}

void TfmWyb_plan::QDAfterOpen(Query &q)
{
    Panel2->setText(QStringLiteral("DZ:") + QString::number(q.recordCount()));
}

void TfmWyb_plan::QDAfterClose() { Panel2->clear(); }

// Opening QD shows "DZ:" with its count in Panel2, and closing it clears the panel.
void TfmWyb_plan::BtRelacjeClick()
{
    if (QD->isActive())
        QD->close();
    else
        QD->open();
}

// When the editor call returns, the list is reread so that edits show, and the cursor is moved
// back to the same entry by kod.
void TfmWyb_plan::btEdycjaClick()
{
    if (!QPLAN->isActive() || QPLAN->isEmpty())
        return;
    const int kod = QPLAN->value(kKod).toInt();
    PokazEdytorPlanu(kod, 0, 0, nullptr);
    QPLAN->close();
    QPLAN->open();
    QPLAN->locate(kKod, {kod});
}

// After the call the list is reread with no locate, so the cursor is on the first row.
void TfmWyb_plan::btNowyClick()
{
    PokazEdytorPlanu(0, 0, 0, nullptr);
    QPLAN->close();
    QPLAN->open();
}

// WybranyKod is set before done, so WybierzWpisPlanu can read it after the dialog is destroyed.
void TfmWyb_plan::btWybierzClick()
{
    if (!QPLAN->isActive() || QPLAN->isEmpty())
        return;
    WybranyKod = QPLAN->value(kKod).toInt();
    done(platform::ui::mrOk);
}

// Only the login column reacts. A kz1 of 0 or null opens nothing.
void TfmWyb_plan::DBGrid1CellClick(int column)
{
    if (column != kKolumnaLoginu || !QPLAN->isActive() || QPLAN->isEmpty())
        return;
    const int kz1 = QPLAN->value(QStringLiteral("kz1")).toInt();
    if (kz1 > 0)
        PokazZmiane(kz1, this);
}

void TfmWyb_plan::FormClose() { QPLAN->close(); }

// Esc and closing the window reach done through reject, so every way out closes QPLAN first.
void TfmWyb_plan::done(int result)
{
    FormClose();
    QDialog::done(result);
}

// The dialog lives in the inner scope, and the result is read from the global after it is
// destroyed. The result is 0 when nothing was picked, since WybranyKod is reset here and again in
// FormActivate.
int WybierzWpisPlanu(const WarunekPlanu &warunek, QWidget *wlasciciel)
{
    {
        TfmWyb_plan wybor(wlasciciel);
        wybor.Warunek = warunek;
        wybor.TrybWyboru = 1;
        WybranyKod = 0;
        wybor.exec();
    }
    return WybranyKod;
}
