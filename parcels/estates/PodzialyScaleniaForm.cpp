/*
 * A modal dialog that shows the divisions and mergers of one land-register parcel, each as a
 * "before" grid of sources above an "after" grid of products. FormShow chooses the "before"
 * statements by whether the genesis table exists, opens them with the parcel key in obiektN1 and
 * obiektN2, and shows only the panels that found rows. Scrolling a "before" query reopens its
 * "after" query for the current source. PokazPodzialyScalenia sets both keys and calls FormShow
 * before exec, since nothing else opens the "before" queries.
 */
#include "parcels/estates/PodzialyScaleniaForm.h"

#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ModalResult.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using platform::db::Query;
using platform::db::QueryModel;

namespace {

// Null while the data module does not exist, so the queries are built without a connection.
platform::db::Connection *polaczenie() { return dmRolvana ? dmRolvana->ADO : nullptr; }

// Value and valuation date of a land-register parcel as the register keeps
// them; of several register rows with the key (a parcel closed and taken
// over again) the current one.
QString zRejestru(const char *kolumna)
{
    // Rows without kz sort first, then the highest kod, and limit 1 keeps one; for register rows
    // kod 7 with kz, 9 without kz and 12 with kz, row 9 gives the value.
    return QStringLiteral("(select m.%1 from M_Dzialka m where m.kodSIT = gmina.dzialka.kod"
                          " order by (m.kz is null) desc, m.kod desc limit 1) %1")
        .arg(QLatin1String(kolumna));
}

const QString kArkusz =
    QStringLiteral("(select tresc from gmina.dz_arkusz where kod = gmina.dzialka.kar) arkusz");

// The source of the division that made the parcel, or the parcel itself
// when it was divided (both, when it was made by one division and divided
// by another).
QString podzialPrzed()
{
    // Sources of division genesis rows (operation 2, kind 100) where the parcel is the product or
    // the source; when the parcel was itself divided, it appears among them. The group by drops
    // repeated sources.
    return QStringLiteral("select\n kod\n,n1\n,n2\n,") + kArkusz + QStringLiteral("\n,ko\n,pow\n,")
        + zRejestru("wartosc") + QStringLiteral("\n,") + zRejestru("data_wyceny")
        + QStringLiteral("\nfrom\ngmina.dzialka\nwhere kod in\n(select\n\tobiektS\n"
                         " from gmina.geneza\n where (obiektN =:obiektN1 or obiektS=:obiektN2)\n"
                         " and operacja = 2 and rodzaj = 100\n group by obiektS\n)\n"
                         "order by gmina.dzialka.n1,gmina.dzialka.n2");
}

// The sources of the merger that made the parcel, or of every merger the
// parcel itself went into.
QString scaleniaPrzed()
{
    // Takes the sources of merger rows (operation 1, kind 100) whose product is the parcel or is
    // any product of a merger the parcel went into, so the parcel shows beside its co-sources.
    return QStringLiteral("select\nkod kod\n,n1\n,n2\n,") + kArkusz + QStringLiteral("\n,ko\n,pow\n,")
        + zRejestru("wartosc") + QStringLiteral("\n,") + zRejestru("data_wyceny")
        + QStringLiteral("\nfrom\ngmina.dzialka\nwhere kod in\n(select \n\tobiektS \n"
                         " from gmina.geneza \n where (obiektN =:obiektN1 or obiektN in\n"
                         "                              (\n"
                         "                                select obiektN\n"
                         "                                from gmina.geneza\n"
                         "                                where obiektS =:obiektN2 and\n"
                         "                                operacja = 1 and rodzaj = 100\n"
                         "                                group by obiektN\n"
                         "                               )\n"
                         "       )\n"
                         " and operacja = 1 and rodzaj = 100\n)\n"
                         "order by gmina.dzialka.n1,gmina.dzialka.n2");
}

// The same columns without rows, for a land register without its genesis
// table.
const QString kPustePrzed = QStringLiteral(
    "select 0 as kod, 0 as n1, null::integer as n2, null::varchar as arkusz, 0 as ko,"
    " null::numeric as pow, null::numeric as wartosc, null::timestamp as data_wyceny where false");

// The products of the operation (2 division, 1 merger) on one source.
QString po(int operacja)
{
    // Builds the number on the server, n1 alone or "n1/n2" (12 and 3 give "12/3"), and takes value
    // and valuation date from gmina.dzialka itself rather than from the register.
    return QStringLiteral("select \nkod\n,kod kodSIT\n,case when n2 is null then cast(n1 as varchar) else "
                          "cast(n1 as varchar) || '/' || cast(n2 as varchar) end numer\n,")
        + kArkusz
        + QStringLiteral("\n,ko\n,pow\n,wartosc\n,data_wyceny\n,kz\nfrom gmina.dzialka where kod in\n"
                         "(select\n obiektN \n from gmina.geneza\n where rodzaj = 100 and operacja = %1\n"
                         " and obiektS =:obiektS )\norder by gmina.dzialka.n1,gmina.dzialka.n2")
              .arg(operacja);
}

QGroupBox *panel(const QString &tytul, platform::ui::DBGrid *przed, platform::ui::DBGrid *po, QWidget *rodzic)
{
    // The "after" grid gets stretch 2 against 1, so it takes twice the extra height of the
    // "before" grid.
    auto *p = new QGroupBox(tytul, rodzic);
    auto *uklad = new QVBoxLayout(p);
    uklad->addWidget(new QLabel(QStringLiteral("Przed :"), p));
    uklad->addWidget(przed, 1);
    uklad->addWidget(new QLabel(QStringLiteral("Po :"), p));
    uklad->addWidget(po, 2);
    return p;
}

} // namespace

TPodzialyScaleniaForm::TPodzialyScaleniaForm(QWidget *parent)
    : QDialog(parent),
      lblOpis(new QLabel(this)),
      qrPodzialPrzed(new Query(polaczenie(), this)),
      qrPodzialPo(new Query(polaczenie(), this)),
      qrScaleniaPrzed(new Query(polaczenie(), this)),
      qrScaleniaPo(new Query(polaczenie(), this)),
      dsPodzialPrzed(new QueryModel(qrPodzialPrzed, this)),
      dsPodzialPo(new QueryModel(qrPodzialPo, this)),
      dsScaleniaPrzed(new QueryModel(qrScaleniaPrzed, this)),
      dsScaleniaPo(new QueryModel(qrScaleniaPo, this)),
      grPodzialPrzed(new platform::ui::DBGrid(this)),
      grPodzialPo(new platform::ui::DBGrid(this)),
      grScaleniaPrzed(new platform::ui::DBGrid(this)),
      grScaleniaPo(new platform::ui::DBGrid(this)),
      btnZamknij(new QPushButton(QStringLiteral("Zamknij"), this))
{
    setWindowTitle(QStringLiteral("Podziały i scalenia działek"));
    resize(720, 440);
    QFont f = lblOpis->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    lblOpis->setFont(f);

    qrPodzialPo->setSql(po(2));
    qrScaleniaPo->setSql(po(1));
    // Both "before" queries share one calculation handler, which fills cNumer from n1 and n2.
    for (Query *q : {qrPodzialPrzed, qrScaleniaPrzed}) {
        q->addCalcField(QStringLiteral("cNumer"));
        q->OnCalcFields = [this](Query &x) { qrPodzialPrzedCalcFields(x); };
    }
    for (Query *q : {qrPodzialPrzed, qrPodzialPo, qrScaleniaPrzed, qrScaleniaPo})
        q->setDisplayFormat(QStringLiteral("wartosc"), QStringLiteral(".00"));
    for (QueryModel *m : {dsPodzialPrzed, dsScaleniaPrzed})
        m->setColumns({{QStringLiteral("cNumer"), QStringLiteral("Numer")},
                       {QStringLiteral("arkusz"), QStringLiteral("Arkusz")},
                       {QStringLiteral("pow"), QStringLiteral("Powie.")},
                       {QStringLiteral("wartosc"), QStringLiteral("Wartość")},
                       {QStringLiteral("data_wyceny"), QStringLiteral("Data wyceny")}});
    for (QueryModel *m : {dsPodzialPo, dsScaleniaPo})
        m->setColumns({{QStringLiteral("numer"), QStringLiteral("Numer")},
                       {QStringLiteral("arkusz"), QStringLiteral("Arkusz")},
                       {QStringLiteral("pow"), QStringLiteral("Powie.")},
                       {QStringLiteral("wartosc"), QStringLiteral("Wartość")},
                       {QStringLiteral("data_wyceny"), QStringLiteral("Data wyceny")}});
    // Each grid is tied to its model, made read-only and striped in one loop.
    const std::pair<platform::ui::DBGrid *, QueryModel *> siatki[] = {
        {grPodzialPrzed, dsPodzialPrzed},
        {grPodzialPo, dsPodzialPo},
        {grScaleniaPrzed, dsScaleniaPrzed},
        {grScaleniaPo, dsScaleniaPo}};
    for (const auto &[siatka, model] : siatki) {
        siatka->setQueryModel(model);
        siatka->setReadOnly(true);
        siatka->setStriped(true);
    }

    pnlPodzialy = panel(QString(), grPodzialPrzed, grPodzialPo, this);
    pnlScalenia = panel(QString(), grScaleniaPrzed, grScaleniaPo, this);
    // Wide enough for the five columns of its grids.
    for (QGroupBox *p : {pnlPodzialy, pnlScalenia}) {
        p->setMinimumWidth(520);
        // Both panels start hidden; FormShow shows only those whose "before" query has rows.
        p->hide();
    }

    auto *uklad = new QVBoxLayout(this);
    uklad->addWidget(lblOpis);
    auto *panele = new QHBoxLayout;
    panele->addWidget(pnlPodzialy);
    panele->addWidget(pnlScalenia);
    uklad->addLayout(panele, 1);
    auto *dol = new QHBoxLayout;
    dol->addStretch();
    dol->addWidget(btnZamknij);
    uklad->addLayout(dol);

    // Closing ends the dialog with mrOk, the only result this dialog sets itself.
    connect(btnZamknij, &QPushButton::clicked, this, [this] { done(platform::ui::mrOk); });
    // Each scroll of a "before" query reloads the matching "after" grid through otworzPo.
    connect(qrPodzialPrzed, &Query::scrolled, this, &TPodzialyScaleniaForm::qrPodzialPrzedAfterScroll);
    connect(qrScaleniaPrzed, &Query::scrolled, this, &TPodzialyScaleniaForm::qrScaleniaPrzedAfterScroll);
}

bool TPodzialyScaleniaForm::JestGeneza()
{
    // Asks the database function whether the genesis table exists and returns its boolean.
    Query q(polaczenie());
    q.setSql(QStringLiteral("select gmina_geneza_jest() as jest"));
    q.open();
    return q.value(QStringLiteral("jest")).toBool();
}

void TPodzialyScaleniaForm::FormShow()
{
    const bool geneza = JestGeneza();
    // Without genesis both take kPustePrzed, whose rows are none, so both panels hide and the
    // label reports no divisions.
    qrPodzialPrzed->setSql(geneza ? podzialPrzed() : kPustePrzed);
    qrScaleniaPrzed->setSql(geneza ? scaleniaPrzed() : kPustePrzed);

    const struct {
        Query *przed;
        QGroupBox *panel;
        QString opis;
        QString tytul;
    } widoki[] = {
        {qrPodzialPrzed, pnlPodzialy, QStringLiteral("Podział"), QStringLiteral("%1 działki")},
        {qrScaleniaPrzed, pnlScalenia, QStringLiteral("Scalenie"), QStringLiteral("%1 działek")},
    };
    QStringList opisy;
    QString tytul;
    for (const auto &w : widoki) {
        // Each query is closed before its parameters change, so open runs the statement with the
        // new keys.
        w.przed->close();
        w.przed->setParam(QStringLiteral("obiektN1"), ObiektN1);
        w.przed->setParam(QStringLiteral("obiektN2"), ObiektN2);
        w.przed->open();
        w.panel->setVisible(!w.przed->isEmpty());
        if (w.przed->isEmpty())
            continue;
        opisy << w.opis;
        // The title comes from the last view that had rows; with only a merger it becomes
        // "Scalenie działek".
        tytul = w.tytul.arg(w.opis);
    }
    // Both views side by side when the parcel has both.
    if (opisy.size() == 2)
        tytul = QStringLiteral("Podział i scalenie działek");
    // With no rows in either view the label says so and the window keeps the title set in the
    // constructor.
    if (opisy.isEmpty()) {
        lblOpis->setText(QStringLiteral("Brak podziałów i scaleń działki w bazie ewidencji gruntów"));
    } else {
        // The label names the views found, for instance "Podział i Scalenie" when both have rows.
        lblOpis->setText(opisy.join(QStringLiteral(" i ")));
        setWindowTitle(tytul);
    }
    // Resizes the dialog to the panels left visible.
    adjustSize();
}

void TPodzialyScaleniaForm::qrPodzialPrzedCalcFields(Query &q)
{
    const QVariant n2 = q.value(QStringLiteral("n2"));
    const QString n1 = q.value(QStringLiteral("n1")).toString();
    // n1 12 with n2 null gives "12"; with n2 3 it gives "12/3".
    q.field(QStringLiteral("cNumer")).setValue(n2.isNull() ? n1 : QStringLiteral("%1/%2").arg(n1, n2.toString()));
}

namespace {

void otworzPo(Query *przed, Query *po)
{
    // The "after" query is closed first, so a closed or empty "before" query leaves its grid
    // empty.
    po->close();
    if (!przed->isActive() || przed->isEmpty())
        return;
    // The current source's key becomes the products' obiektS.
    po->setParam(QStringLiteral("obiektS"), przed->value(QStringLiteral("kod")).toInt());
    po->open();
}

} // namespace

void TPodzialyScaleniaForm::qrPodzialPrzedAfterScroll() { otworzPo(qrPodzialPrzed, qrPodzialPo); }

void TPodzialyScaleniaForm::qrScaleniaPrzedAfterScroll() { otworzPo(qrScaleniaPrzed, qrScaleniaPo); }

void PokazPodzialyScalenia(int kodSIT, QWidget *wlasciciel)
{
    // The dialog lives on the stack and is destroyed when exec returns.
    TPodzialyScaleniaForm okno(wlasciciel);
    // The same key goes into both parameters, as each statement uses the parcel twice under
    // different names.
    okno.ObiektN1 = kodSIT;
    okno.ObiektN2 = kodSIT;
    okno.FormShow();
    okno.exec();
}
