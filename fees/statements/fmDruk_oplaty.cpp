/*
 * Lets the user choose an area of the register and kinds of holding, writes the choice into
 * T_WYBOR under the window's key Kop (parcels as co 9, kinds as co 10), then either totals the
 * fees or hands over to the fee statement. Both buttons rebuild the choice with PrzygotujWybor and
 * stop in Wybrano unless at least one kind and one parcel were chosen. SUMA generates the run's
 * fee rows itself and sums their rounded kwota; WYDRUK OPŁAT passes the key to PokazWydrukOplat.
 * The destructor deletes the window's choice and fee rows.
 */
#include "fees/statements/fmDruk_oplaty.h"

#include "app/GlobalProcedures.h"
#include "app/TextFormatting.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "fees/statements/KwotyWykazu.h"
#include "fees/statements/fmOpcjeM_wieczysci.h"
#include "platform/db/Command.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StatusProgress.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStringList>
#include <QVBoxLayout>

using platform::db::Query;
namespace ui = platform::ui;

namespace {

// Runs a statement on the shared WYKONAJ command with only :kop bound; each call replaces the
// command text left by the last one.
void wykonaj(const QString &sql, int kop)
{
    dmRolvana->WYKONAJ->setCommandText(sql);
    dmRolvana->WYKONAJ->setParam(QStringLiteral("kop"), kop);
    dmRolvana->WYKONAJ->execute();
}

void info(const QString &tekst, QWidget *okno)
{
    ui::messageBox(tekst, QStringLiteral("INFO"), ui::Icon::Information, ui::btOk, 0, okno);
}

} // namespace

TfmDruk_oplaty::TfmDruk_oplaty(QWidget *parent)
    : QDialog(parent),
      qJE(new Query(dmRolvana->ADO, this)),
      QOB(new Query(dmRolvana->ADO, this)),
      QP(new Query(dmRolvana->ADO, this)),
      dblJE(new QComboBox(this)),
      rbCalaBaza(new QRadioButton(QStringLiteral("Cała baza"), this)),
      rbJednostka(new QRadioButton(QStringLiteral("Jednostka ewidencyjna"), this)),
      rbObreby(new QRadioButton(QStringLiteral("Wybrane obręby"), this)),
      rbWszystkie(new QRadioButton(QStringLiteral("Wszystkie prawa"), this)),
      rbWybrane(new QRadioButton(QStringLiteral("Wybrane prawa"), this)),
      rbWieczyste(new QRadioButton(QStringLiteral("Wieczyste użytkowanie"), this)),
      Button4(new QPushButton(QStringLiteral("WYDRUK OPŁAT"), this)),
      BitBtn3(new QPushButton(QStringLiteral("SUMA"), this)),
      Panel4(new QLabel(this)),
      SB(new QStatusBar(this)),
      SB0(new QLabel(this)),
      SB1(new QLabel(this)),
      SB2(new QLabel(this))
{
    setWindowTitle(QStringLiteral("WYBÓR DZIAŁEK I PRAW DO WYDRUKU OPŁAT"));
    // The key that keeps this window's T_WYBOR and T_WIECZYSCI rows apart from other runs.
    Kop = NowyKod(2);
    qJE->setSql(QStringLiteral("SELECT KOD, NAZWA, TERYT FROM m_JE ORDER BY NAZWA"));
    // The precinct label is the number alone where wyr is 'M', else the name and the number.
    QOB->setSql(QStringLiteral("select kod, case wyr when 'M' then numer else nazwa || '  -  ' || numer end as obreb\n"
                               "from M_OBREBY where kje = :kje order by obreb"));
    // Kinds of holding (dictionary typ 6) are listed only where some M_PODMIOT row with a null kz
    // and oplaty 1 uses them, in kodSIT order.
    QP->setSql(QStringLiteral("select kod, opis from M_SLOWNIK where typ = 6 and kod in\n"
                              "  (select kch from M_PODMIOT where kz is null and oplaty = 1) order by kodSIT, kod"));

    // Both lists are multi-select grids over one column of their query; their marks drive
    // PrzygotujWybor.
    auto siatka = [this](Query *q, const QString &pole, const QString &tytul) {
        auto *m = new platform::db::QueryModel(q, this);
        m->setColumns({{pole, tytul}});
        auto *g = new ui::DBGrid(m, this);
        g->setMultiSelect(true);
        g->horizontalHeader()->setStretchLastSection(true);
        return g;
    };
    DBGrid1 = siatka(QOB, QStringLiteral("obreb"), QStringLiteral("Obręb"));
    DBGrid2 = siatka(QP, QStringLiteral("opis"), QStringLiteral("Prawo"));

    auto *obszar = new QGroupBox(QStringLiteral("JEDNOSTKA EWIDENCYJNA:"), this);
    auto *uObszar = new QVBoxLayout(obszar);
    uObszar->addWidget(dblJE);
    auto *obreby = new QGroupBox(QStringLiteral("OBRĘBY"), this);
    (new QVBoxLayout(obreby))->addWidget(DBGrid1);
    uObszar->addWidget(obreby);
    auto *rg1 = new QGroupBox(QStringLiteral("Obszar"), this);
    auto *uRg1 = new QVBoxLayout(rg1);
    for (QRadioButton *rb : {rbCalaBaza, rbJednostka, rbObreby})
        uRg1->addWidget(rb);
    uObszar->addWidget(rg1);
    rbCalaBaza->setChecked(true);

    auto *prawa = new QGroupBox(QStringLiteral("WYBÓR PRAW RZECZOWYCH"), this);
    auto *uPrawa = new QVBoxLayout(prawa);
    uPrawa->addWidget(DBGrid2);
    auto *rgPrawa = new QGroupBox(QStringLiteral("Wybierz rodzaj praw"), this);
    auto *uRgPrawa = new QVBoxLayout(rgPrawa);
    for (QRadioButton *rb : {rbWszystkie, rbWybrane, rbWieczyste})
        uRgPrawa->addWidget(rb);
    uPrawa->addWidget(rgPrawa);
    rbWszystkie->setChecked(true);

    auto *gora = new QHBoxLayout;
    gora->addWidget(obszar);
    gora->addWidget(prawa);
    auto *przyciski = new QHBoxLayout;
    przyciski->addWidget(Panel4, 1);
    przyciski->addWidget(BitBtn3);
    przyciski->addWidget(Button4);
    SB->addWidget(SB0);
    SB->addWidget(SB1);
    SB->addWidget(SB2, 1);
    auto *uklad = new QVBoxLayout(this);
    uklad->addLayout(gora, 1);
    uklad->addLayout(przyciski);
    uklad->addWidget(SB);
    resize(760, 520);

    // Each unit shows its name and keeps its kod as the item data that OtworzObreby and
    // PrzygotujWybor read.
    qJE->open();
    for (qJE->first(); !qJE->eof(); qJE->next())
        dblJE->addItem(qJE->value(QStringLiteral("nazwa")).toString(), qJE->value(QStringLiteral("kod")));
    QP->open();
    // Fills the precincts of the first unit, or binds kje 0 when there is no unit.
    OtworzObreby();

    // Connected only after the list is filled, so adding the items does not reopen the precincts
    // for each one.
    connect(dblJE, &QComboBox::currentIndexChanged, this, [this] { OtworzObreby(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
}

TfmDruk_oplaty::~TfmDruk_oplaty()
{
    // Runs even when the window closes without printing, removing the choice and any fee rows SUMA
    // left; a destructor must not throw, so failures are dropped.
    try {
        wykonaj(QStringLiteral("delete from T_WYBOR where kop = :kop"), Kop);
        wykonaj(QStringLiteral("delete from T_WIECZYSCI where kop = :kop"), Kop);
    } catch (...) {
        // the connection is gone; nothing more to tidy
    }
}

void TfmDruk_oplaty::OtworzObreby()
{
    QOB->close();
    QOB->setParam(QStringLiteral("kje"), dblJE->currentData().isValid() ? dblJE->currentData().toInt() : 0);
    QOB->open();
}

// Replaces the grid's marks with the rows of QP, counted from 0, for which czy is true.
void TfmDruk_oplaty::OznaczPrawa(const std::function<bool(int wiersz)> &czy)
{
    DBGrid2->clearMarks();
    std::vector<int> wiersze;
    for (int w = 0; w < QP->recordCount(); ++w)
        if (czy(w))
            wiersze.push_back(w);
    DBGrid2->markRows(wiersze);
}

void TfmDruk_oplaty::PrzygotujWybor()
{
    // Clears this window's parcels and kinds first, so every click starts from the current
    // choices.
    wykonaj(QStringLiteral("delete from T_WYBOR where co in (9, 10) and kop = :kop"), Kop);
    IloscPraw = 0;

    const int opisKolumna = QP->fieldIndex(QStringLiteral("opis"));
    // All rights marks every kind, and perpetual usufruct marks those whose upper-cased
    // description contains WIECZYST; chosen rights keeps the user's own marks.
    if (rbWszystkie->isChecked())
        OznaczPrawa([](int) { return true; });
    else if (rbWieczyste->isChecked())
        OznaczPrawa([this, opisKolumna](int w) {
            return NaWielkieLitery(QP->valueAt(w, opisKolumna).toString()).contains(QStringLiteral("WIECZYST"));
        });
    // The marked kinds' codes are stored as co 10, and IloscPraw counts them, so no marks gives 0
    // and Wybrano stops.
    const QVariantList prawa = DBGrid2->markedValues(QStringLiteral("kod"));
    DodajDoWyboru(prawa, 10, Kop);
    IloscPraw = int(prawa.size());

    IloscDzialek = 0;
    // Every parcel with a null kz; the branches below narrow this to the unit's precincts or to
    // the marked ones.
    const QString wstaw = QStringLiteral("insert into T_WYBOR (kop, co, obiekt) select :kop, 9, kod from M_DZIALKA "
                                         "where kz is null");
    if (rbCalaBaza->isChecked()) {
        wykonaj(wstaw, Kop);
    } else if (rbJednostka->isChecked()) {
        const int je = dblJE->currentData().toInt();
        // With no unit chosen, nothing is inserted and the count below stays 0.
        if (je > 0)
            wykonaj(wstaw + QStringLiteral(" and ko in (select kod from M_OBREBY where kje = %1)").arg(je), Kop);
    } else {
        QStringList obreby;
        for (const QVariant &kod : DBGrid1->markedValues(QStringLiteral("kod")))
            obreby << QString::number(kod.toInt());
        // No marked precinct inserts nothing; the codes pass through toInt into an in-list, e.g.
        // "3,7".
        if (!obreby.isEmpty()) {
            wykonaj(wstaw + QStringLiteral(" and ko in (%1)").arg(obreby.join(u',')), Kop);
        }
    }
    // IloscDzialek is read back from what was actually inserted, not from the grid.
    Query qw(dmRolvana->ADO);
    qw.setSql(QStringLiteral("select count(*) as ile from T_WYBOR where co = 9 and kop = :kop"));
    qw.setParam(QStringLiteral("kop"), Kop);
    qw.open();
    IloscDzialek = qw.value(QStringLiteral("ile")).toInt();
    SB0->setText(QStringLiteral("DZIAŁEK:") + QString::number(IloscDzialek));
    SB1->setText(QStringLiteral(" PRAW:") + QString::number(IloscPraw));
}

bool TfmDruk_oplaty::Wybrano()
{
    if (IloscPraw > 0 && IloscDzialek > 0)
        return true;
    info(QStringLiteral("BRAK ZAZNACZONYCH PRAW LUB OBSZARU !"), this);
    return false;
}

// The choice is rebuilt before the checks, so the status counts match what is in T_WYBOR.
void TfmDruk_oplaty::Button4Click()
{
    PrzygotujWybor();
    Panel4->clear();
    if (!Wybrano())
        return;
    SB2->setText(QStringLiteral("PRZYGOTOWANIE WYDRUKU.PROSZĘ CZEKAĆ..."));
    ui::StatusProgress::processEvents();
    ZlecenieWydrukuOplat z;
    z.kop = Kop;
    // Two kinds for the options window: the lease rent, and the fee of all kinds labelled with the
    // chosen rights button.
    z.rodzaje = {{QStringLiteral("Czynsz dzierżawny"), fees::RodzajCzynsz},
                 {rbWybrane->isChecked()     ? rbWybrane->text()
                  : rbWieczyste->isChecked() ? rbWieczyste->text()
                                             : rbWszystkie->text(),
                  fees::RodzajWszystkie}};
    // The kind list is hidden and PokazWydrukOplat preselects the second item, so the fee
    // statement is printed, not the lease rent.
    z.ukryjRodzaje = true;
    z.wlasciciel = this;
    // Clears the waiting text once the rows exist, just before the options window shows.
    z.przedOpcjami = [this] { SB2->clear(); };
    int ile = 0;
    // On any failure the waiting text is cleared and the exception passes on.
    try {
        ile = PokazWydrukOplat(z);
    } catch (...) {
        SB2->clear();
        throw;
    }
    SB2->clear();
    // PokazWydrukOplat returns 0 for an empty generated list without showing the options.
    if (ile < 1)
        info(QStringLiteral("Brak danych !"), this);
}

// Generates the run's fee rows with kodOsoby 0 and totals their net fees; the rows are not deleted
// here, but stay until a statement's run or the destructor removes them.
void TfmDruk_oplaty::BitBtn3Click()
{
    Panel4->clear();
    PrzygotujWybor();
    if (!Wybrano())
        return;
    SB2->setText(QStringLiteral("PRZYGOTOWANIE DANYCH.PROSZĘ CZEKAĆ..."));
    ui::StatusProgress::processEvents();
    try {
        GenerujWykazOplat(Kop, 0);
    } catch (...) {
        SB2->clear();
        throw;
    }
    SB2->clear();
    Query qop(dmRolvana->ADO);
    // Each row's kwota is rounded to grosze before adding, matching the per-line rounding of the
    // statement; VAT is not included.
    qop.setSql(QStringLiteral("select count(*) as ile, sum(round(kwota, 2)) as suma from T_WIECZYSCI where kop = :kop"));
    qop.setParam(QStringLiteral("kop"), Kop);
    qop.open();
    if (qop.value(QStringLiteral("ile")).toInt() < 1) {
        info(QStringLiteral("Brak danych !"), this);
        return;
    }
    // A null sum, as when every kwota is null, shows as the default Decimal.
    const auto suma = platform::db::Decimal::fromString(qop.value(QStringLiteral("suma")).toString());
    Panel4->setText(QStringLiteral("SUMA OPŁAT:") + suma.value_or(platform::db::Decimal()).toPolishString(2));
}
