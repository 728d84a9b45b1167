/*
 * Builds area and value statements through T_ZESTAW_generuj. The user picks the kind (RG1),
 * current figures or the difference from a saved snapshot (RG2, with qZ and DBLDATA), and the area
 * scope (RG3, with the unit and precinct grids). btGenerujClick writes the scope's precincts as
 * kind-8 rows and the stock kind as a kind-99 row into T_WYBOR under kop, and then opens the
 * procedure. It then lays out the result columns from KolumnyWyniku and builds the heading, and
 * PoOtwarciuWyniku sums the result and enables printing. Wydruk and Podgląd use the kind and
 * difference flag saved when the statement was generated, so changing the radio buttons afterwards
 * does not alter the printout.
 */
#include "update/fmPrzeglad_zestawienie.h"

#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "app/fmWybOB_formularz.h"
#include "platform/db/Command.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/StoredProc.h"
#include "platform/report/PrintOutput.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WaitCursor.h"
#include "update/Zestawienie.h"
#include "update/repZestawienia.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

using platform::db::DbError;
using platform::db::Query;
using platform::db::QueryModel;
namespace ui = platform::ui;

namespace {

// Builds a titled box of radio buttons whose ids are their positions in opcje (0 for the first)
// and checks the first one, so checkedId() starts at 0. opcje must not be empty, because button(0)
// is dereferenced.
QGroupBox *grupaOpcji(const QString &tytul, QButtonGroup *grupa, const QStringList &opcje, QWidget *rodzic)
{
    auto *box = new QGroupBox(tytul, rodzic);
    auto *uklad = new QVBoxLayout(box);
    for (int i = 0; i < opcje.size(); ++i) {
        auto *r = new QRadioButton(opcje[i], box);
        grupa->addButton(r, i);
        uklad->addWidget(r);
    }
    grupa->button(0)->setChecked(true);
    return box;
}

} // namespace

TfmPrzeglad_zestawienie::TfmPrzeglad_zestawienie(QWidget *owner)
    : QDialog(owner),
      RG1(new QButtonGroup(this)),
      RG2(new QButtonGroup(this)),
      RG3(new QButtonGroup(this)),
      Panel3(new QWidget(this)),
      DBText1(new QLabel(Panel3)),
      PanelZasob(new QWidget(this)),
      btGeneruj(new QPushButton(QStringLiteral("Generuj"), this)),
      btWydruk(new QPushButton(QStringLiteral("Wydruk"), this)),
      btPodglad(new QPushButton(QStringLiteral("Podgląd"), this)),
      cbUstaw(new QCheckBox(QStringLiteral("Ustawienia"), this)),
      SB(new QStatusBar(this)),
      SBPanel1(new QLabel(this)),
      SBPanel2(new QLabel(this)),
      qZ(new Query(dmRolvana->ADO, this)),
      QZasob(new Query(dmRolvana->ADO, this)),
      QJE(new Query(dmRolvana->ADO, this)),
      QO(new Query(dmRolvana->ADO, this)),
      spZ(new platform::db::StoredProc(dmRolvana->ADO, this))
{
    setWindowTitle(QStringLiteral("ZESTAWIENIA"));
    // Snapshots are listed newest first, and kod desc orders snapshots taken at the same time.
    // data_tekst is the text the combo shows.
    qZ->setSql(QStringLiteral("SELECT kod, data, to_char(data, 'YYYY-MM-DD HH24:MI:SS') as data_tekst, opis\n"
                              "from M_ZESTAW order by data desc, kod desc"));
    // Stock kinds other than 3, 4 and 36 get a null description.
    QZasob->setSql(QStringLiteral("select rodzajSIT, case rodzajSIT when 3 then 'SKARB PAŃSTWA' when 4 then 'GMINA'\n"
                                  " when 36 then 'POWIAT' end as cOPIS\n"
                                  "from M_ZASOB where rodzajSIT is not NULL\n"
                                  "order by rodzajSIT"));
    QJE->setSql(QStringLiteral("select kod, nazwa from M_JE order by nazwa"));
    // A precinct is labelled by its number when wyr is 'M' and by its name otherwise, and it is
    // sorted by that label.
    QO->setSql(QStringLiteral("select kod, case wyr when 'M' then numer else nazwa end as obreb,\n"
                              " numer, nazwa from M_OBREBY where kje= :kje order by obreb"));
    spZ->setProcName(QStringLiteral("T_ZESTAW_generuj"));

    // The snapshot combo shows data_tekst and its key is the snapshot's kod. The stock combo's key
    // is rodzajSIT.
    DBLDATA = new LookupComboBox(qZ, QStringLiteral("kod"), {QStringLiteral("data_tekst")}, Panel3);
    dblZasob = new LookupComboBox(QZasob, QStringLiteral("rodzajSIT"), {QStringLiteral("cOPIS")}, PanelZasob);

    auto siatka = [this](Query *q, const std::vector<QueryModel::Column> &kolumny) {
        auto *m = new QueryModel(q, this);
        m->setColumns(kolumny);
        auto *g = new ui::DBGrid(m, this);
        g->setReadOnly(true);
        g->setStriped(true);
        return g;
    };
    DBGrid1 = siatka(QJE, {{QStringLiteral("nazwa"), QStringLiteral("Nazwa Jedn. Ewid.")}});
    DBGrid2 = siatka(QO, {{QStringLiteral("obreb"), QStringLiteral("Obręb")},
                          {QStringLiteral("numer"), QStringLiteral("Numer")},
                          {QStringLiteral("nazwa"), QStringLiteral("Nazwa")}});
    // Only the precinct grid allows several marks. Its marked rows are the "Wybrane obręby" scope.
    DBGrid2->setMultiSelect(true);
    // The unit's and the precinct's names fill their grids instead of being
    // cut to the default column width.
    for (ui::DBGrid *g : {DBGrid1, DBGrid2})
        g->horizontalHeader()->setStretchLastSection(true);
    DBGrid3 = siatka(spZ, {{QStringLiteral("opis1"), QStringLiteral("Opis1")},
                           {QStringLiteral("opis2"), QStringLiteral("Opis2")},
                           {QStringLiteral("opis3"), QStringLiteral("Opis3")},
                           {QStringLiteral("pow"), QStringLiteral("Pow. [ha]")},
                           {QStringLiteral("wart"), QStringLiteral("Wartość [zł]")},
                           {QStringLiteral("dpow"), QStringLiteral("Zm. pow. [ha]")},
                           {QStringLiteral("dwart"), QStringLiteral("Zm. wartości [zł]")}});
    // Kept so that each run can replace the titles of the seven result columns to suit the kind of
    // statement.
    modelWyniku = DBGrid3->queryModel();

    // Choices.
    auto *rg1 = grupaOpcji(QStringLiteral("Rodzaj zestawienia"), RG1,
                           {QStringLiteral("Obręby i jedn.ewid."), QStringLiteral("Rodzaje osób"),
                            QStringLiteral("Charakter władania"), QStringLiteral("Rodzaj użytkowania"),
                            QStringLiteral("Sposób pozyskania")},
                           this);
    // Id 0 is "Aktualne" and id 1 is "Różnicowe". UstawWidocznosc and btGenerujClick compare the
    // checked id with 1.
    auto *rg2 = grupaOpcji(QString(), RG2, {QStringLiteral("Aktualne"), QStringLiteral("Różnicowe")}, this);
    auto *rg3 = grupaOpcji(QStringLiteral("Zakres obszarowy"), RG3,
                           {QStringLiteral("Cała baza"), QStringLiteral("Jednostka ewidencyjna"),
                            QStringLiteral("Wybrane obręby")},
                           this);
    auto *p3 = new QVBoxLayout(Panel3);
    p3->setContentsMargins(0, 0, 0, 0);
    p3->addWidget(new QLabel(QStringLiteral("Wybierz zestawienie :"), Panel3));
    p3->addWidget(DBLDATA);
    p3->addWidget(DBText1);
    DBText1->setWordWrap(true);
    auto *pz = new QVBoxLayout(PanelZasob);
    pz->setContentsMargins(0, 0, 0, 0);
    pz->addWidget(new QLabel(QStringLiteral("Rodzaj zasobu :"), PanelZasob));
    pz->addWidget(dblZasob);

    auto *lewa = new QVBoxLayout;
    lewa->addWidget(rg1);
    lewa->addWidget(PanelZasob);
    lewa->addWidget(rg2);
    lewa->addWidget(Panel3);
    lewa->addWidget(rg3);
    lewa->addStretch();
    auto *siatki = new QHBoxLayout;
    siatki->addWidget(DBGrid1, 1);
    siatki->addWidget(DBGrid2, 2);
    auto *przyciski = new QHBoxLayout;
    przyciski->addWidget(btGeneruj);
    przyciski->addStretch();
    przyciski->addWidget(cbUstaw);
    przyciski->addWidget(btWydruk);
    przyciski->addWidget(btPodglad);
    auto *prawa = new QVBoxLayout;
    prawa->addLayout(siatki, 1);
    prawa->addLayout(przyciski);
    prawa->addWidget(DBGrid3, 2);
    auto *gora = new QHBoxLayout;
    gora->addLayout(lewa);
    gora->addLayout(prawa, 1);
    SB->addWidget(SBPanel1);
    SB->addWidget(SBPanel2, 1);
    auto *uklad = new QVBoxLayout(this);
    uklad->addLayout(gora, 1);
    uklad->addWidget(SB);
    resize(1100, 700);

    // Each move in the unit list reopens its precincts. An empty list binds 0.
    QJE->AfterScroll = [this](Query &q) {
        QO->close();
        QO->setParam(QStringLiteral("kje"), q.isEmpty() ? 0 : q.value(QStringLiteral("kod")).toInt());
        QO->open();
    };
    // Clearing the marks leaves "Wybrane obręby" with no precinct at all.
    connect(DBGrid2, &QAbstractItemView::doubleClicked, this, [this] { DBGrid2->clearMarks(); });
    connect(RG1, &QButtonGroup::idClicked, this, [this] { UstawWidocznosc(); });
    connect(RG2, &QButtonGroup::idClicked, this, [this] { UstawWidocznosc(); });
    connect(DBLDATA, &QComboBox::activated, this, [this] { PokazOpisStanu(); });
    connect(btGeneruj, &QPushButton::clicked, this, &TfmPrzeglad_zestawienie::btGenerujClick);
    connect(btWydruk, &QPushButton::clicked, this, &TfmPrzeglad_zestawienie::btWydrukClick);
    connect(btPodglad, &QPushButton::clicked, this, &TfmPrzeglad_zestawienie::btPodgladClick);
    // Runs after every signal is connected, so the first visibility and snapshot description
    // follow the same rules as later clicks.
    FormCreate();
}

TfmPrzeglad_zestawienie::~TfmPrzeglad_zestawienie()
{
    // The window's selection rows go with it; a failure here only leaves
    // work rows behind.
    try {
        // kop is positive only once FormCreate has obtained a key. The delete removes rows of
        // every kind under it.
        if (kop > 0) {
            dmRolvana->WYKONAJ->setCommandText(QStringLiteral(" delete from T_WYBOR where kop= :kop"));
            dmRolvana->WYKONAJ->setParam(QStringLiteral("kop"), kop);
            dmRolvana->WYKONAJ->execute();
        }
    } catch (const DbError &) {
    }
}

void TfmPrzeglad_zestawienie::FormCreate()
{
    // The first stock kind and the newest snapshot are preselected. An empty query leaves a null
    // key.
    QZasob->open();
    dblZasob->setKeyValue(QZasob->isEmpty() ? QVariant() : QZasob->value(QStringLiteral("rodzajSIT")));
    move(0, 0);
    qZ->open();
    DBLDATA->setKeyValue(qZ->isEmpty() ? QVariant() : qZ->value(QStringLiteral("kod")));
    PokazOpisStanu();
    QJE->open();
    // The key under which every T_WYBOR row of this window is written.
    kop = NowyKod(2);
    // Printing stays off until a result has been opened.
    btWydruk->setEnabled(false);
    btPodglad->setEnabled(false);
    UstawWidocznosc();
}

void TfmPrzeglad_zestawienie::UstawWidocznosc()
{
    // The stock choice matters only for the land-use statement, and the snapshot choice only for
    // the difference statement.
    PanelZasob->setVisible(RG1->checkedId() == zsUzytkowanie);
    Panel3->setVisible(RG2->checkedId() == 1);
}

void TfmPrzeglad_zestawienie::PokazOpisStanu()
{
    // Reads the description from qZ's current row and shows nothing when there are no snapshots.
    DBText1->setText(qZ->isEmpty() ? QString() : qZ->value(QStringLiteral("opis")).toString());
}

// Closes the result and turns printing off until PoOtwarciuWyniku turns it on again.
void TfmPrzeglad_zestawienie::ZamknijWynik()
{
    spZ->close();
    SB->clearMessage();
    btWydruk->setEnabled(false);
    btPodglad->setEnabled(false);
}

void TfmPrzeglad_zestawienie::btGenerujClick()
{
    // The choices are read once, so the rest of the run uses one consistent set of them.
    const int rodzaj = RG1->checkedId();
    const bool roznicowy = RG2->checkedId() == 1;
    const int zakres = RG3->checkedId();
    // Only a difference statement passes a snapshot key. A current statement passes 0.
    const int kodz = roznicowy ? DBLDATA->keyValue().toInt() : 0;
    // A difference statement needs a saved snapshot with a positive key. Otherwise the user is
    // told, and nothing is changed.
    if (roznicowy && (qZ->isEmpty() || kodz <= 0)) {
        ui::messageBox(QStringLiteral("Brak zapisanych stanów bazy."), QStringLiteral("INFO"), ui::Icon::Information,
                       ui::btOk, 0, this);
        return;
    }
    const int jednostka = QJE->isEmpty() ? 0 : QJE->value(QStringLiteral("kod")).toInt();
    // A unit scope with no unit available returns silently, before anything is closed or written.
    if (zakres == zkJednostka && jednostka <= 0)
        return;

    // repaint() draws the message before the blocking database work starts.
    SBPanel2->setText(QStringLiteral("Generowanie zestawienia. Proszę czekać..."));
    repaint();
    // The earlier result is closed first, so an error below leaves no stale result on screen.
    ZamknijWynik();
    QStringList numery;
    try {
        ui::WaitCursor czekaj;
        platform::db::Command *w = dmRolvana->WYKONAJ;
        // Each run states its own scope: precincts of an earlier run of the
        // window never widen this one.
        w->setCommandText(QStringLiteral("delete from T_WYBOR where kop= :kop and co in (8, 99)"));
        w->setParam(QStringLiteral("kop"), kop);
        w->execute();
        // The stock kind is written as a kind-99 row even for statements that do not use it. It is
        // deleted again once the procedure has opened.
        DodajDoWyboru(dblZasob->keyValue().toInt(), 99, kop);
        // The whole base writes every precinct. A unit scope adds " where kje= :kje", so unit 12,
        // for example, writes only the precincts whose kje is 12.
        if (zakres == zkCalaBaza || zakres == zkJednostka) {
            w->setCommandText(
                QStringLiteral(" insert into T_WYBOR (obiekt, co, kop) select kod, 8, :kop from M_obreby") +
                (zakres == zkJednostka ? QStringLiteral(" where kje= :kje") : QString()));
            w->setParam(QStringLiteral("kop"), kop);
            if (zakres == zkJednostka)
                w->setParam(QStringLiteral("kje"), jednostka);
            w->execute();
        } else {
            // The marked precincts in the list's order; none marked: none.
            std::vector<int> wiersze = DBGrid2->markedRows();
            // Sorting puts the marked precincts in grid order for the printed scope. For example,
            // marking rows 5 and then 2 lists row 2 first.
            std::sort(wiersze.begin(), wiersze.end());
            const int pole = QO->fieldIndex(QStringLiteral("kod"));
            const int numer = QO->fieldIndex(QStringLiteral("numer"));
            QVariantList obreby;
            for (int r : wiersze) {
                obreby << QO->valueAt(r, pole);
                numery << QO->valueAt(r, numer).toString();
            }
            DodajDoWyboru(obreby, 8, kop);
        }

        // Parameters are cleared first so that no value is left over from an earlier run.
        spZ->clearParameters();
        spZ->setParameter(QStringLiteral("@kodz"), kodz);
        spZ->setParameter(QStringLiteral("@rodzaj"), rodzaj);
        spZ->setParameter(QStringLiteral("@roznicowy"), roznicowy);
        spZ->setParameter(QStringLiteral("@kop"), kop);
        spZ->openProc();

        // Only the stock row is removed here. The kind-8 precinct rows stay until the next run or
        // the destructor removes them.
        w->setCommandText(QStringLiteral("delete from T_WYBOR where kop= :kop and co=99 "));
        w->setParam(QStringLiteral("kop"), kop);
        w->execute();
    } catch (const DbError &e) {
        SBPanel2->clear();
        ui::messageBox(QStringLiteral("BŁĄD GENEROWANIA ZESTAWIENIA !\n") + e.message(), QStringLiteral("BŁĄD"),
                       ui::Icon::Error, ui::btOk, 0, this);
        return;
    }

    // Titles and widths of the kind.
    const KolumnyZestawienia k = KolumnyWyniku(rodzaj, roznicowy);
    std::vector<QueryModel::Column> kolumny;
    // The procedure always returns these seven fields. A width below 1 hides the column, and a
    // positive width sets it.
    const char *const pola[7] = {"opis1", "opis2", "opis3", "pow", "wart", "dpow", "dwart"};
    for (int i = 0; i < 7; ++i)
        kolumny.push_back({QString::fromLatin1(pola[i]), k.tytuly[size_t(i)]});
    modelWyniku->setColumns(kolumny);
    for (int i = 0; i < 7; ++i) {
        DBGrid3->setColumnHidden(i, k.szerokosci[size_t(i)] < 1);
        if (k.szerokosci[size_t(i)] > 0)
            DBGrid3->setColumnWidth(i, k.szerokosci[size_t(i)]);
    }

    // Saved so that the printout follows this result even if the radio buttons change later.
    rodzajWyniku_ = rodzaj;
    roznicowyWyniku_ = roznicowy;
    const QString jednostkaNazwa = QJE->isEmpty() ? QString() : QJE->value(QStringLiteral("nazwa")).toString();
    QString dataStanu, opisStanu;
    if (!qZ->isEmpty()) {
        // Only the date part of the snapshot's timestamp goes into the title.
        dataStanu = qZ->value(QStringLiteral("data")).toDate().toString(QStringLiteral("yyyy-MM-dd"));
        opisStanu = qZ->value(QStringLiteral("opis")).toString();
    }
    // The title joins the mode, the snapshot's date and description, and the scope. The scope uses
    // the unit's name and the numbers of the chosen precincts.
    const QString tytul =
        TekstTytulu(roznicowy, dataStanu, opisStanu, TekstZakresu(zakres, jednostkaNazwa, numery));
    naglowekWyniku_ = NaglowekZestawienia(rodzaj, tytul);
    PoOtwarciuWyniku();
    DBGrid3->setFocus();
}

void TfmPrzeglad_zestawienie::PoOtwarciuWyniku()
{
    // The sums are computed from the result rows according to the kind of statement.
    const SumyZestawienia s = SumujZestawienie(*spZ, rodzajWyniku_);
    sumaPow_ = s.tekstPow();
    sumaWart_ = s.tekstWart();
    sumaDpow_ = s.tekstDpow();
    sumaDwart_ = s.tekstDwart();
    SBPanel2->setText(s.tekstStatusu());
    // Printing needs at least one result row and the PRAWO_WYDRUKI bit in Uprawnienia.
    const bool druk = !spZ->isEmpty() && (Uprawnienia & PRAWO_WYDRUKI);
    btWydruk->setEnabled(druk);
    btPodglad->setEnabled(druk);
}

QString TfmPrzeglad_zestawienie::Naglowek() const
{
    return naglowekWyniku_;
}

platform::report::Report *TfmPrzeglad_zestawienie::UtworzWydruk()
{
    // Built from the kind and mode saved at generation, not from the current radio buttons.
    KolumnyZestawienia k = KolumnyWyniku(rodzajWyniku_, roznicowyWyniku_);
    SumyZestawienia s = SumujZestawienie(*spZ, rodzajWyniku_);
    // A current statement has no changes, so both change sums are passed as empty Decimals.
    if (!roznicowyWyniku_)
        s.dpow = s.dwart = platform::db::Decimal();
    // The caller owns the report. Both callers hold it in a unique_ptr.
    return new TrepZestawienia(spZ, k, roznicowyWyniku_, naglowekWyniku_, s);
}

void TfmPrzeglad_zestawienie::btWydrukClick()
{
    // Without an open, non-empty result there is nothing to print.
    if (!spZ->isActive() || spZ->isEmpty())
        return;
    std::unique_ptr<platform::report::Report> raport(UtworzWydruk());
    // When prepare returns false, nothing is printed.
    if (!platform::report::prepare(*raport, this))
        return;
    // With "Ustawienia" checked, printing goes through print() with the window as parent.
    // Otherwise it goes straight to Qt's default printer at high resolution.
    if (cbUstaw->isChecked()) {
        platform::report::print(*raport, this);
        return;
    }
    QPrinter drukarka(QPrinter::HighResolution);
    QString blad;
    // Only a failed printOn shows a message, using the error text it returned.
    if (!platform::report::printOn(*raport, drukarka, &blad))
        ui::messageBox(blad, QStringLiteral("BŁĄD"), ui::Icon::Error, ui::btOk, 0, this);
}

void TfmPrzeglad_zestawienie::btPodgladClick()
{
    if (!spZ->isActive() || spZ->isEmpty())
        return;
    std::unique_ptr<platform::report::Report> raport(UtworzWydruk());
    // The preview is shown while the report is alive, and the report is freed when this method
    // returns.
    platform::report::ReportPreview::showReport(*raport, this);
}

void PokazZestawienia(QWidget *owner)
{
    // Modal. The destructor, and with it the removal of the T_WYBOR rows, runs when exec()
    // returns.
    TfmPrzeglad_zestawienie okno(owner);
    okno.exec();
}
