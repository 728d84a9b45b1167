/*
 * A dialog lists the current members of one group entity, that is, the M_GRUPA rows whose kgr is
 * Kod and whose kz is empty. Each row carries its member's description and address. The calculated
 * fields turn each row into a name, an address and a kind letter. Scrolling copies the name and
 * address into the labels under the grid. On first show FormActivate titles the window, shows the
 * add and remove buttons only when Edycja is set, and reads the members. A new member comes from a
 * person editor that leaves its key in WybranyKod; dodajSkladnik posts that key as a row, and
 * removal stamps kz and rereads. Kod and Edycja must be set before the dialog is shown.
 */
#include "persons/editors/fmSklad_grupy.h"

#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "persons/KlasyOsob.h"
#include "persons/editors/fmED_MALZ.h"
#include "persons/editors/OtwarcieOsobyPrawnej.h"
#include "persons/editors/PolaOsoby.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Messages.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

using platform::db::Query;

TfmSklad_grupy *fmSklad_grupy = nullptr;

TfmSklad_grupy::TfmSklad_grupy(QWidget *parent)
    : QDialog(parent),
      QSklad(new Query(dmRolvana->ADO, this)),
      dsSklad(new platform::db::QueryModel(QSklad, this)),
      DBGrid1(new platform::ui::DBGrid(this)),
      lbNazwa(new QLabel(this)),
      lbAdres(new QLabel(this)),
      btNowa(new QPushButton(QStringLiteral("&Nowa osoba"), this)),
      btUsun(new QPushButton(QStringLiteral("&Usuń osobę"), this)),
      btPelneDane(new QPushButton(QStringLiteral("&Pełne dane"), this)),
      btZamknij(new QPushButton(QStringLiteral("&Zamknij"), this)),
      pmRodzaje(new QMenu(this)),
      miFizyczna(pmRodzaje->addAction(QStringLiteral("osoba &Fizyczna"))),
      miMalzenstwo(pmRodzaje->addAction(QStringLiteral("&Małżeństwo"))),
      miInstytucja(pmRodzaje->addAction(QStringLiteral("&Instytucja")))
{
    // The global always points at the newest instance. The destructor clears it only while it
    // still points here, so destroying an older form leaves a newer one registered.
    fmSklad_grupy = this;
    setWindowTitle(QStringLiteral("Skład podmiotu grupowego"));
    // The members' descriptions come with the rows, each looked up by its key
    // ("offset 0" keeps the key inside the view).
    QSklad->setSql(QStringLiteral(
        "select g.kod, g.osoba, g.rodzaj_osoby, g.kgr, g.kz, g.kz1,\n"
        "       o.opis_id as opis_osoby, o.adres as adres_osoby\n"
        "from M_GRUPA g\n"
        "left join lateral (select v.opis_id, v.adres from V_OPIS_OSOBY v where v.kod = g.osoba offset 0) o on true\n"
        "where g.kgr = :kgr and g.kz is null order by g.kod"));
    // Rows that this form appends or edits are posted to M_GRUPA and identified by kod.
    QSklad->setUpdateTable(QStringLiteral("M_GRUPA"), {QStringLiteral("kod")});
    // QSkladCalcFields fills these three fields. The grid shows cNazwa and cKlasa, and the labels
    // show cNazwa and cAdres.
    for (const char *pole : {"cNazwa", "cAdres", "cKlasa"})
        QSklad->addCalcField(QString::fromLatin1(pole));
    QSklad->OnCalcFields = [this](Query &q) { QSkladCalcFields(q); };
    QSklad->AfterScroll = [this](Query &) { QSkladAfterScroll(); };
    // The labels are refreshed on each open as well as on each scroll, so they never show a row
    // from an earlier read.
    connect(QSklad, &Query::opened, this, &TfmSklad_grupy::QSkladAfterScroll);

    dsSklad->setColumns(
        {{QStringLiteral("cNazwa"), QStringLiteral("Nazwa składnika podmiotu grupowego")},
         {QStringLiteral("cKlasa"), QStringLiteral("Rodzaj")}});
    DBGrid1->setQueryModel(dsSklad);
    // Column 0 is cNazwa and column 1 is cKlasa, in the order given to setColumns.
    DBGrid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    DBGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    DBGrid1->setMinimumSize(480, 260);
    lbNazwa->setWordWrap(true);
    lbAdres->setWordWrap(true);

    auto *przyciski = new QHBoxLayout;
    przyciski->addWidget(btNowa);
    przyciski->addWidget(btUsun);
    przyciski->addWidget(btPelneDane);
    przyciski->addStretch();
    przyciski->addWidget(btZamknij);
    auto *uklad = new QVBoxLayout(this);
    uklad->addWidget(DBGrid1, 1);
    uklad->addWidget(lbNazwa);
    uklad->addWidget(lbAdres);
    uklad->addLayout(przyciski);

    connect(btNowa, &QPushButton::clicked, this, &TfmSklad_grupy::btNowaClick);
    connect(btUsun, &QPushButton::clicked, this, &TfmSklad_grupy::btUsunClick);
    connect(btPelneDane, &QPushButton::clicked, this, &TfmSklad_grupy::btPelneDaneClick);
    connect(btZamknij, &QPushButton::clicked, this, &TfmSklad_grupy::btZamknijClick);
    connect(miFizyczna, &QAction::triggered, this, &TfmSklad_grupy::miFizycznaClick);
    connect(miMalzenstwo, &QAction::triggered, this, &TfmSklad_grupy::miMalzenstwoClick);
    connect(miInstytucja, &QAction::triggered, this, &TfmSklad_grupy::miInstytucjaClick);
}

TfmSklad_grupy::~TfmSklad_grupy()
{
    if (fmSklad_grupy == this)
        fmSklad_grupy = nullptr;
}

void TfmSklad_grupy::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormActivate sets aktywowano_ to true. That flag is passed to AktywujPoPokazaniu together
    // with the callback.
    AktywujPoPokazaniu(this, aktywowano_, [this] { FormActivate(); });
}

void TfmSklad_grupy::FormActivate()
{
    aktywowano_ = true;
    QString nazwa, adres;
    // The title changes only when a name comes back for Kod as a group entity.
    OpisOsoby(Kod, RodzajOsobyKoduSIT(KOD_SIT_PODMIOT_GRUPOWY), true, false, nazwa, adres);
    if (!nazwa.isEmpty())
        setWindowTitle(QStringLiteral("Podmiot grupowy:") + nazwa);
    // In view mode only "Pełne dane" and "Zamknij" stay visible.
    btNowa->setVisible(Edycja);
    btUsun->setVisible(Edycja);
    czytajSklad();
    // An editable group with no members opens the menu of member kinds at once. QMenu::popup takes
    // a global position, so the menu appears at a fixed screen point, not one tied to the dialog.
    if (!QSklad->isEmpty())
        DBGrid1->setFocus();
    else if (Edycja)
        pmRodzaje->popup(QPoint(360, 280));
}

void TfmSklad_grupy::czytajSklad()
{
    // The query is closed before kgr is set so that the next open uses the new parameter. Because
    // the select requires an empty kz, a reread after removal drops the removed row.
    QSklad->close();
    QSklad->setParam(QStringLiteral("kgr"), Kod);
    QSklad->open();
}

void TfmSklad_grupy::QSkladCalcFields(Query &q)
{
    const int rodzaj = q.field(QStringLiteral("rodzaj_osoby")).toInt();
    q.field(QStringLiteral("cNazwa")).setValue(q.value(QStringLiteral("opis_osoby")).toString());
    q.field(QStringLiteral("cAdres")).setValue(q.value(QStringLiteral("adres_osoby")).toString());
    // btPelneDaneClick compares this letter with "M".
    q.field(QStringLiteral("cKlasa")).setValue(QString(KlasaRodzajuOsoby(rodzaj)));
}

void TfmSklad_grupy::QSkladAfterScroll()
{
    // With no open or no current row, both labels are cleared.
    const bool wiersz = QSklad->isActive() && !QSklad->isEmpty();
    lbNazwa->setText(wiersz ? QSklad->field(QStringLiteral("cNazwa")).toString() : QString());
    lbAdres->setText(wiersz ? QSklad->field(QStringLiteral("cAdres")).toString() : QString());
}

void TfmSklad_grupy::btNowaClick()
{
    // The chosen menu action calls miFizycznaClick, miMalzenstwoClick or miInstytucjaClick.
    pmRodzaje->popup(QPoint(380, 280));
}

void TfmSklad_grupy::miFizycznaClick()
{
    // WybranyKod is cleared first, so a key left over from an earlier pick is not taken for the
    // new person. After the editor returns, a value above 0 is read as the member's key.
    WybranyKod = 0;
    OtworzOsobeFizyczna(0);
    if (WybranyKod > 0)
        dodajSkladnik(WybranyKod, RodzajOsobyKoduSIT(KOD_SIT_OSOBA_FIZYCZNA));
    // Cleared again so the next caller starts from 0.
    WybranyKod = 0;
}

void TfmSklad_grupy::miMalzenstwoClick()
{
    EdytujMalzenstwo(0, this);
    // Only a key above 0 left by the marriage editor becomes a member.
    if (WybranyKod > 0)
        dodajSkladnik(WybranyKod, RodzajOsobyKoduSIT(KOD_SIT_MALZENSTWO));
    WybranyKod = 0;
}

void TfmSklad_grupy::miInstytucjaClick()
{
    // The kind that OtworzOsobePrawna returns is stored as the new member's kind. For an int, the
    // test on WybranyKod below is the same as "above 0".
    const int rodzaj = OtworzOsobePrawna(0, false, QStringLiteral("Nowa Instytucja"), this);
    if (WybranyKod >= 1)
        dodajSkladnik(WybranyKod, rodzaj);
    WybranyKod = 0;
}

// A person is a member once: choosing a current member again adds nothing.
void TfmSklad_grupy::dodajSkladnik(int osoba, int rodzaj)
{
    // locate searches only the loaded rows, which are the current members. A person whose earlier
    // membership was closed with kz can therefore be added again.
    if (QSklad->locate(QStringLiteral("osoba"), {osoba})) {
        platform::ui::messageBox(
            QStringLiteral("Ta osoba jest już składnikiem podmiotu grupowego."),
            QStringLiteral("INFO"), platform::ui::Icon::Information);
        return;
    }
    // kz stays empty so the row counts as current. kz1 gets the register change only when
    // KodZmiany is above 0 and is left unset otherwise.
    QSklad->append();
    QSklad->field(QStringLiteral("osoba")).setValue(osoba);
    QSklad->field(QStringLiteral("rodzaj_osoby")).setValue(rodzaj);
    QSklad->field(QStringLiteral("kgr")).setValue(Kod);
    if (KodZmiany > 0)
        QSklad->field(QStringLiteral("kz1")).setValue(KodZmiany);
    QSklad->post();
    // Requerying brings in the joined description and the calculated fields for the new row.
    // Locating by the kod the row holds after post leaves the cursor on it.
    const int kod = QSklad->field(QStringLiteral("kod")).toInt();
    QSklad->requeryAndLocate(QStringLiteral("kod"), {kod});
}

void TfmSklad_grupy::btUsunClick()
{
    // Nothing happens without a current row or when the row's osoba is below 1.
    if (!QSklad->isActive() || QSklad->isEmpty()
        || QSklad->field(QStringLiteral("osoba")).toInt() < 1)
        return;
    // The member is not deleted. Setting kz to KodZmiany closes the row, and the reread below
    // hides it.
    QSklad->edit();
    QSklad->field(QStringLiteral("kz")).setValue(KodZmiany);
    QSklad->post();
    czytajSklad();
    DBGrid1->setFocus();
}

void TfmSklad_grupy::btPelneDaneClick()
{
    if (!QSklad->isActive() || QSklad->isEmpty())
        return;
    // Only rows whose kind letter is "M" open a detail view. Any other kind does nothing.
    if (QSklad->field(QStringLiteral("cKlasa")).toString() == QLatin1String("M"))
        PokazMalzenstwo(QSklad->field(QStringLiteral("osoba")).toInt(), this);
}

void TfmSklad_grupy::btZamknijClick()
{
    accept();
}

void TfmSklad_grupy::done(int result)
{
    // done is the common path of accept, reject and Esc, so the query is closed however the dialog
    // ends.
    QSklad->close();
    QDialog::done(result);
}

void EdytujSkladGrupy(int kod, bool edycja, QWidget *wlasciciel)
{
    // The dialog is modal and deleted when exec returns. Kod and Edycja are set before exec so
    // that FormActivate, run on show, sees them.
    auto fm = std::make_unique<TfmSklad_grupy>(wlasciciel);
    fm->Kod = kod;
    fm->Edycja = edycja;
    fm->exec();
}

void PokazSkladGrupyWidok(int kod)
{
    // The dialog is non-modal, has no parent and is deleted on close. With Edycja false, the add
    // and remove buttons stay hidden.
    auto *fm = new TfmSklad_grupy;
    fm->setAttribute(Qt::WA_DeleteOnClose);
    fm->Kod = kod;
    fm->Edycja = false;
    fm->show();
}
