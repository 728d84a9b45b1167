/*
 * Lists and edits the parcel links of one claim, proceeding or contract. UstawRekord sets the
 * record, reopens the linked parcels (QDZ) and the parcels that can still be added (QDZW), and
 * sets whether the controls are enabled. The pickers cascade: choosing a unit reopens its
 * precincts (QOB), and choosing a precinct reopens QDZW. Dopisz and Usuń write through
 * linki_rekordow and then reopen the queries, so the grid and the picker match the server. Whether
 * the controls are enabled depends only on rekord_ and tylkoOdczyt_.
 */
#include "persons/records/DzialkiRekordu.h"

#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "app/fmWybOB_formularz.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DBGrid.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using platform::db::Query;

namespace {

const QString kKod = QStringLiteral("kod");

// A picker's choice is a key above 0 that is still its list's current row.
bool wybrany(const LookupComboBox *combo, const Query *lista)
{
    // A picker can keep a key after its list has moved on. For example, it may still hold 42 while
    // the reopened list's current row is another parcel; in that case this returns false.
    const int kod = combo->keyValue().toInt();
    return kod > 0 && lista->isActive() && !lista->isEmpty() && lista->value(kKod).toInt() == kod;
}

} // namespace

DzialkiRekordu::DzialkiRekordu(linki_rekordow::Rekord rekord, bool zamknieteWZmianie, QWidget *parent)
    : QGroupBox(QStringLiteral("Działki"), parent),
      QDZ(new Query(dmRolvana ? dmRolvana->ADO : nullptr, this)),
      dsDZ(new platform::db::QueryModel(QDZ, this)),
      QJE(new Query(dmRolvana ? dmRolvana->ADO : nullptr, this)),
      QOB(new Query(dmRolvana ? dmRolvana->ADO : nullptr, this)),
      QDZW(new Query(dmRolvana ? dmRolvana->ADO : nullptr, this)),
      DBGrid1(new platform::ui::DBGrid(dsDZ, this)),
      dblJE(new LookupComboBox(QJE, kKod, {QStringLiteral("nazwa"), QStringLiteral("teryt")}, this)),
      dblOB(new LookupComboBox(QOB, kKod, {QStringLiteral("obreb")}, this)),
      dblDZ(new LookupComboBox(QDZW, kKod, {QStringLiteral("dzialka")}, this)),
      btDopisz(new QPushButton(QStringLiteral("Dopisz"), this)),
      btUsun(new QPushButton(QStringLiteral("Usuń"), this)),
      rodzajRekordu_(rekord),
      zamknieteWZmianie_(zamknieteWZmianie)
{
    // Enter typed in an editor's field never links or unlinks a parcel.
    for (QPushButton *przycisk : {btDopisz, btUsun})
        przycisk->setAutoDefault(false);
    // Only Sprawa selects M_SPRAWA_OBIEKT/ksp; any other kind uses the contract table, as tabela
    // in LinkiRekordow does.
    const bool sprawa = rekord == linki_rekordow::Rekord::Sprawa;
    const QString tabela = sprawa ? QStringLiteral("M_SPRAWA_OBIEKT") : QStringLiteral("M_UMOWA_OBIEKT");
    const QString klucz = sprawa ? QStringLiteral("ksp") : QStringLiteral("kum");
    // The table and column come from the fixed strings above; record and change go in as
    // parameters. A parcel number gets ".AR_" and its sheet when its precinct has nd_ark=1. Rows
    // with null kz always show, and closed rows show only when their kz equals the :kz bound.
    QDZ->setSql(QStringLiteral(
        "select so.kod as kod1, d.kod, so.kz, so.kz1, je.nazwa,\n"
        "case wyr when 'M' then o.numer||' - '||o.nazwa else o.nazwa||' - '||o.numer end as obreb,\n"
        "d.numer || case when o.nd_ark=1 then '.AR_'||d.arkusz else '' end as dzialka\n"
        "from %1 so join M_DZIALKA d on so.obiekt=d.kod and so.obiekt_rodzaj=public.rodzaj_dzialka()\n"
        "join M_Obreby o on d.ko=o.kod join M_je je on je.kod=o.kje\n"
        "where so.%2= :rekord and (so.kz is null or so.kz= :kz)\n"
        "order by d.n1,d.n2,d.arkusz")
                    .arg(tabela, klucz));
    QDZ->setParam(QStringLiteral("rekord"), 0);
    QDZ->setParam(QStringLiteral("kz"), 0);
    dsDZ->setColumns({{QStringLiteral("dzialka"), QStringLiteral("działka")},
                      {QStringLiteral("obreb"), QStringLiteral("obręb")},
                      {QStringLiteral("nazwa"), QStringLiteral("jedn.ewid.")}});
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows with kz above 0 are links closed by a change and are drawn red; they appear only when
    // zamknieteWZmianie_ is set.
    DBGrid1->DrawColumnCell = [this](int wiersz, int, platform::ui::CellStyle &styl) {
        if (QDZ->valueAt(wiersz, QDZ->fieldIndex(QStringLiteral("kz"))).toInt() > 0)
            styl.color = Qt::red;
    };

    QJE->setSql(QStringLiteral("select kod, nazwa, teryt from M_JE order by nazwa"));
    QOB->setSql(QStringLiteral("select kod,\n"
                               "case wyr when 'M' then numer||' - '||nazwa else nazwa||' - '||numer end as obreb\n"
                               "from M_OBREBY where kje=:kje\n"
                               "order by obreb"));
    QOB->setParam(QStringLiteral("kje"), 0);
    // The exclusion covers every link of the record, current or closed, so a parcel unlinked by
    // closing is not offered again here.
    QDZW->setSql(QStringLiteral(
        "select d.kod, case when o.nd_ark=1 then 'AR_'||d.arkusz else '' end || d.numer as dzialka\n"
        "from M_DZIALKA d join M_Obreby o on d.ko=o.kod\n"
        "where d.ko= :ko and not d.kod in\n"
        "(select obiekt from %1 where obiekt_rodzaj=public.rodzaj_dzialka() and %2=:rekord)\n"
        "order by d.n1,d.n2,d.arkusz")
                     .arg(tabela, klucz));
    QDZW->setParam(QStringLiteral("ko"), 0);
    QDZW->setParam(QStringLiteral("rekord"), 0);

    auto *wybor = new QGridLayout;
    wybor->addWidget(new QLabel(QStringLiteral("Jedn.ewid. :"), this), 0, 0);
    wybor->addWidget(dblJE, 0, 1);
    wybor->addWidget(new QLabel(QStringLiteral("Obręb :"), this), 1, 0);
    wybor->addWidget(dblOB, 1, 1);
    wybor->addWidget(new QLabel(QStringLiteral("Działka :"), this), 2, 0);
    wybor->addWidget(dblDZ, 2, 1);
    wybor->addWidget(btDopisz, 2, 2);
    wybor->addWidget(btUsun, 3, 2);
    wybor->setColumnStretch(1, 1);
    auto *uklad = new QVBoxLayout(this);
    uklad->addWidget(DBGrid1, 1);
    uklad->addLayout(wybor);

    connect(dblJE, &QComboBox::activated, this, [this] {
        // The parcel list is closed first, because its precinct does not belong to the newly
        // chosen unit.
        QDZW->close();
        QOB->close();
        QOB->setParam(QStringLiteral("kje"), dblJE->keyValue().toInt());
        QOB->open();
    });
    connect(dblOB, &QComboBox::activated, this, [this] { OtworzWybor(); });
    connect(btDopisz, &QPushButton::clicked, this, &DzialkiRekordu::btDopiszClick);
    connect(btUsun, &QPushButton::clicked, this, &DzialkiRekordu::btUsunClick);
    UstawPrzyciski();
}

void DzialkiRekordu::OtworzJednostki()
{
    // Without a connection the pickers stay empty and keep their keys.
    if (!QJE->connection())
        return;
    QJE->close();
    QJE->open();
    // All three keys are cleared so that no choice made against the old lists survives the reopen.
    dblJE->setKeyValue(QVariant());
    dblOB->setKeyValue(QVariant());
    dblDZ->setKeyValue(QVariant());
}

void DzialkiRekordu::UstawRekord(int kod)
{
    rekord_ = kod;
    // rekord_ must be set before both reopens: QDZ filters by it, and QDZW excludes the parcels
    // already linked to it.
    OtworzDzialki();
    OtworzWybor();
    UstawPrzyciski();
}

void DzialkiRekordu::UstawTylkoOdczyt(bool tylkoOdczyt)
{
    tylkoOdczyt_ = tylkoOdczyt;
    UstawPrzyciski();
}

void DzialkiRekordu::UstawPrzyciski()
{
    // For example, with rekord_ 0 (a record not yet saved) everything is disabled, even when the
    // editor is not read-only.
    const bool zapis = rekord_ > 0 && !tylkoOdczyt_;
    for (QWidget *w : std::initializer_list<QWidget *>{btDopisz, btUsun, dblJE, dblOB, dblDZ})
        w->setEnabled(zapis);
}

void DzialkiRekordu::OtworzDzialki()
{
    // The query is closed before the checks, so a record of 0, or no connection, leaves the grid
    // empty instead of showing the previous record's parcels.
    QDZ->close();
    if (rekord_ <= 0 || !QDZ->connection())
        return;
    QDZ->setParam(QStringLiteral("rekord"), rekord_);
    // The claim editor shows what the open change has unlinked too; the
    // contract editor only the current links.
    QDZ->setParam(QStringLiteral("kz"), zamknieteWZmianie_ ? KodZmiany : 0);
    QDZ->open();
}

// The parcels of the chosen precinct, only for a record that exists.
void DzialkiRekordu::OtworzWybor()
{
    QDZW->close();
    // Without a valid precinct choice, QDZW stays closed and dblDZ has nothing to offer.
    if (rekord_ <= 0 || !wybrany(dblOB, QOB))
        return;
    QDZW->setParam(QStringLiteral("ko"), dblOB->keyValue().toInt());
    QDZW->setParam(QStringLiteral("rekord"), rekord_);
    QDZW->open();
}

void DzialkiRekordu::btDopiszClick()
{
    // Each picker must hold a key that is its list's current row, so a parcel chosen before the
    // unit or precinct changed is not added.
    if (tylkoOdczyt_ || rekord_ <= 0 || !wybrany(dblJE, QJE) || !wybrany(dblOB, QOB)
        || !wybrany(dblDZ, QDZW))
        return;
    const int dzialka = dblDZ->keyValue().toInt();
    // Polacz adds nothing when a current link already exists; its result is not checked, and the
    // reopen shows the state either way.
    linki_rekordow::Polacz(QDZ->connection(), rodzajRekordu_, rekord_, RodzajObiektu, dzialka,
                           KodZmiany);
    OtworzDzialki();
    // The grid cursor moves to the added parcel, found by its parcel key in column kod.
    QDZ->locate(kKod, {dzialka});
    // Reopening the candidates drops the parcel just linked from dblDZ.
    OtworzWybor();
}

void DzialkiRekordu::btUsunClick()
{
    if (tylkoOdczyt_ || RodzajObiektu <= 0 || rekord_ <= 0 || !QDZ->isActive() || QDZ->isEmpty())
        return;
    // The kz the grid row was read with is passed as kzWidziany, so Usun refuses when another
    // clerk has closed or reopened the link since.
    const int link = QDZ->value(QStringLiteral("kod1")).toInt();
    const QVariant kz = QDZ->value(QStringLiteral("kz"));
    try {
        linki_rekordow::Usun(QDZ->connection(), rodzajRekordu_, rekord_, link, kz, KodZmiany);
    } catch (...) {
        // What another clerk did shows, whatever the answer.
        OtworzDzialki();
        // The error goes on to the caller, for example the rowChangedMessage from Usun.
        throw;
    }
    OtworzDzialki();
    // A deleted link (Usuniety) makes its parcel a candidate again, so the candidate list is
    // refreshed.
    OtworzWybor();
}
