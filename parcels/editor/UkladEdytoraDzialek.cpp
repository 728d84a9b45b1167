/*
 * Builds the parcel editor's window from a set of data sources. ZbudujUklad stores the main
 * window, adds the action tool bar, and sets a horizontal splitter as the central widget. The
 * splitter holds the parcel list on the left and a scrolling middle column, stacked by
 * ZbudujSrodek from header, details, value box, buttons, related-list grids and holder grid; the
 * status bar comes last. Each builder stores its widgets in the struct's fields, which commands
 * read later. So ZbudujUklad must run once before any command, and QD must already be set, since
 * the navigator and every detail editor bind to it. Apart from the filter action, each command's
 * control starts disabled.
 */
#include "parcels/editor/UkladEdytoraDzialek.h"

#include "app/GlobalProcedures.h"
#include "platform/db/QueryModel.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupCombo.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace ui = platform::ui;

namespace {

// Columns of the parcel grid.
enum { kolX, kolCnrd, kolCobreb };

} // namespace

void UkladEdytoraDzialek::ZbudujUklad(QMainWindow *okno, const Zrodla &zrodla)
{
    // Okno is stored first because ZbudujPasekAkcji adds the tool bar to it and ZbudujStatus
    // installs the status bar on it.
    Okno = okno;
    ZbudujPasekAkcji();
    auto *splitter = new QSplitter(Qt::Horizontal, okno);
    okno->setCentralWidget(splitter);
    splitter->addWidget(ZbudujListe(splitter, zrodla));
    splitter->addWidget(ZbudujSrodek(splitter, zrodla));
    // The stretch factors split any extra width 1:3, so the middle grows three times as fast as
    // the list. 330 and 900 pixels are only the starting widths.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    splitter->setSizes({330, 900});
    ZbudujStatus();
}

void UkladEdytoraDzialek::ZbudujPasekAkcji()
{
    ActionToolBar1 = Okno->addToolBar(QStringLiteral("Akcje"));
    ActionToolBar1->setMovable(false);
    // Each action is named after the field that holds it, carries its tooltip, and starts
    // disabled.
    const auto akcja = [this](const QString &nazwa, const QString &tytul, const QString &podpowiedz) {
        auto *a = ActionToolBar1->addAction(tytul);
        a->setObjectName(nazwa);
        a->setToolTip(podpowiedz);
        // The commands of the tool bar come with the forms they open.
        a->setEnabled(false);
        return a;
    };
    ActionPlanWyk = akcja("ActionPlanWyk", "Plan wyk. :", "Plan wykorzystania nieruchomości");
    ActionUzbrojenie = akcja("ActionUzbrojenie", "Uzbrojenie :", "Uzbrojenie działki");
    ActionUwagi = akcja("ActionUwagi", "Uwagi :", "Uwagi do działki");
    ActionRoszczenia = akcja("ActionRoszczenia", "Roszczenia :", "Roszczenie do działki");
    ActionPostepowania = akcja("ActionPostepowania", "Postepowania :", "Postepowania działki");
    ActionUmowy = akcja("ActionUmowy", "Umowy :", "Umowy do działki");
    ActionOgrPrawaRzecz = akcja("ActionOgrPrawaRzecz", "Ogr. prawa rzecz.", "Obciążenia prawem rzeczowym");
    ActionVarsa = akcja("ActionVarsa", "Varsa", "Podgląd działki na mapie");
    ActionExcel = akcja("ActionExcel", "Excel", "Export listy działek do programu Excel");
    ActionRapDzialki = akcja("ActionRapDzialki", "Raport działki", "Raport działki");
    ActionRapOplat = akcja("ActionRapOplat", "Raport opłaty", "Raport opłat");
    ActionRelacje = akcja("ActionRelacje", "Relacje", "Relacje");
    ActionEG = akcja("ActionEG", "EG", "ewidencja gruntów");
    ActionFiltr = akcja("ActionFiltr", "Filtr", "Powrót do filtra działek");
    // Filter is the only action enabled from the start. With a window shortcut context, Ctrl+F
    // fires anywhere in the editor window, not only when the tool bar has focus.
    ActionFiltr->setEnabled(true);
    ActionFiltr->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    ActionFiltr->setShortcutContext(Qt::WindowShortcut);
    // This must come after every action is added, because it walks the tool bar's actions and
    // sizes the buttons already on it.
    UstalSzerokosciPrzyciskow();
}

// The captions count the parcel's rows: each button keeps the width of its
// caption with a four-digit count, so that no button moves under the mouse
// as the counts change from parcel to parcel.
void UkladEdytoraDzialek::UstalSzerokosciPrzyciskow()
{
    for (QAction *a : ActionToolBar1->actions()) {
        QWidget *przycisk = ActionToolBar1->widgetForAction(a);
        // An action with no button widget on the bar has nothing to size.
        if (!przycisk)
            continue;
        const QString podpis = a->text();
        // For example, "Uwagi :" is measured as "Uwagi ::0000", the button is fixed at that width,
        // and the plain caption is put back.
        a->setText(podpis + QStringLiteral(":0000"));
        przycisk->setFixedWidth(przycisk->sizeHint().width());
        a->setText(podpis);
    }
}

// Left: the parcel list and the quick-search strip.
QWidget *UkladEdytoraDzialek::ZbudujListe(QWidget *rodzic, const Zrodla &zrodla)
{
    auto *lewy = new QWidget(rodzic);
    auto *lewyUklad = new QVBoxLayout(lewy);
    lewyUklad->setContentsMargins(0, 0, 0, 0);
    // The list is bound to dsD and is read-only. Multiple selection lets the printouts act on the
    // marked rows that WypelnijWybor reads through markedValues.
    DBGrid7 = new ui::DBGrid(zrodla.dsD, lewy);
    DBGrid7->setObjectName(QStringLiteral("DBGrid7"));
    DBGrid7->setReadOnly(true);
    DBGrid7->setMultiSelect(true);
    DBGrid7->setTitleBold(kolCnrd);
    DBGrid7->setTitleBold(kolCobreb);
    DBGrid7->horizontalHeader()->setStretchLastSection(true);
    // The kolX column is a narrow 18-pixel strip and the parcel-number column is 110 pixels. The
    // last column stretches to fill the rest.
    DBGrid7->setColumnWidth(kolX, 18);
    DBGrid7->setColumnWidth(kolCnrd, 110);
    KolorujWierszeSiatki(DBGrid7);
    lewyUklad->addWidget(DBGrid7, 1);
    Panel2 = new QLabel(lewy);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::StyledPanel);
    Panel2->setMinimumHeight(22);
    lewyUklad->addWidget(Panel2);
    // The navigator works on QD itself, not on the grid's model, so QD must be set before the
    // layout is built.
    DBN = new ui::DBNavigator(QD, lewy);
    // Only moving, editing, saving and cancelling are offered. The navigator has no insert or
    // delete buttons.
    DBN->setVisibleButtons({ui::DBNavigator::First, ui::DBNavigator::Prior, ui::DBNavigator::Next,
                            ui::DBNavigator::Last, ui::DBNavigator::Edit, ui::DBNavigator::Post,
                            ui::DBNavigator::Cancel});
    DBN->setHint(ui::DBNavigator::First, QStringLiteral("PIERWSZA POZYCJA"));
    DBN->setHint(ui::DBNavigator::Prior, QStringLiteral("POPRZEDNIA POZYCJA"));
    DBN->setHint(ui::DBNavigator::Next, QStringLiteral("NASTĘPNA POZYCJA"));
    DBN->setHint(ui::DBNavigator::Last, QStringLiteral("OSTATNIA POZYCJA"));
    DBN->setHint(ui::DBNavigator::Edit, QStringLiteral("MODYFIKUJ POZYCJĘ (EDYCJA)"));
    DBN->setHint(ui::DBNavigator::Post, QStringLiteral("ZAPISZ "));
    DBN->setHint(ui::DBNavigator::Cancel, QStringLiteral("PORZUĆ MODYFIKACJĘ/NOWĄ POZYCJĘ"));
    lewyUklad->addWidget(DBN);
    return lewy;
}

// Middle: the parcel's details, its buttons, its related lists and its holders.
QWidget *UkladEdytoraDzialek::ZbudujSrodek(QWidget *rodzic, const Zrodla &zrodla)
{
    // With a resizable scroll area, a small window scrolls the details instead of squeezing them
    // below their minimum sizes.
    auto *przewijanie = new QScrollArea(rodzic);
    przewijanie->setWidgetResizable(true);
    auto *srodek = new QWidget(przewijanie);
    przewijanie->setWidget(srodek);
    auto *uklad = new QVBoxLayout(srodek);
    // The call order sets the top-to-bottom order. ZbudujPrzyciski must also follow ZbudujWartosc,
    // because it disables BitBtn1 and BitBtn2, which are created there.
    ZbudujNaglowek(srodek, uklad);
    ZbudujDane(srodek, uklad, zrodla);
    ZbudujWartosc(srodek, uklad, zrodla);
    ZbudujPrzyciski(srodek, uklad);
    ZbudujRelacje(srodek, uklad, zrodla);
    ZbudujWladajacych(srodek, uklad, zrodla);
    return przewijanie;
}

void UkladEdytoraDzialek::ZbudujNaglowek(QWidget *srodek, QVBoxLayout *uklad)
{
    lbCID = new QLabel(srodek);
    lbCID->setObjectName(QStringLiteral("lbCID"));
    // The label's own font is copied with only the weight changed, so the size and family follow
    // the window.
    QFont pogrubiona = lbCID->font();
    pogrubiona.setBold(true);
    lbCID->setFont(pogrubiona);
    // Making the text selectable lets the clerk copy the parcel identifier.
    lbCID->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label9 = new QLabel(srodek);
    Label9->setObjectName(QStringLiteral("Label9"));
    // Texts that change with every parcel have fixed sizes: the details are
    // then not laid out again, and repainted, on each move.
    lbCID->setFixedSize(340, lbCID->sizeHint().height());
    Label9->setFixedSize(180, Label9->sizeHint().height());
    auto *naglowek = new QHBoxLayout;
    naglowek->addWidget(lbCID);
    // The stretch pushes Label9 to the right edge.
    naglowek->addStretch(1);
    naglowek->addWidget(Label9);
    uklad->addLayout(naglowek);
}

void UkladEdytoraDzialek::ZbudujDane(QWidget *srodek, QVBoxLayout *uklad, const Zrodla &zrodla)
{
    using ui::DbEdit;
    // Each editor is bound to the QD field whose name it is given, and that name also becomes its
    // object name.
    const auto edycja = [this, srodek](const char *pole) {
        auto *e = new DbEdit(QD, QString::fromLatin1(pole), srodek);
        e->setObjectName(QString::fromLatin1(pole));
        return e;
    };
    DBEdit8 = edycja("data_in");
    // The date is typed as digits in the pattern 0000-00-00, with an underscore shown for each
    // unfilled place.
    DBEdit8->setEditMask(QStringLiteral("0000-00-00;1;_"));
    DBLkomuna = new ui::DbLookupCombo(QD, QStringLiteral("komuna"), zrodla.QKOMUNA, QStringLiteral("kod"),
                                      QStringLiteral("opis"), srodek);
    DBEdit3 = edycja("stary_nrdz");
    DBEdit6 = edycja("karta_inw");
    DBEdit9 = edycja("nr_inwentarzowy");
    DBEdit5 = edycja("dokl");
    DBEdit4 = edycja("pow");
    DBEdit1 = edycja("arkusz");
    // Accuracy, area and sheet are shown but both disabled and read-only at the data level, so
    // they cannot change through this form.
    for (DbEdit *e : {DBEdit5, DBEdit4, DBEdit1}) {
        e->setEnabled(false);
        e->setDataReadOnly(true);
    }
    DBText1 = new QLabel(srodek);
    DBText5 = new QLabel(srodek);
    for (QLabel *l : {DBText1, DBText5})
        l->setFixedSize(140, DBEdit3->sizeHint().height());
    DBEdit2 = edycja("data_akt_oplata");
    DBEdit2->setEditMask(QStringLiteral("0000-00-00;1;_"));
    DBEdit10 = edycja("znizka_generalna");
    DBEdit10->setToolTip(QStringLiteral("Bonifikata generalna dla działki"));

    // The details in three lines of four, so that the holders below stay in
    // view on a 1366x768 screen.
    auto *dane = new QGridLayout;
    int w = 0, k = 0;
    // Each label goes in column 2k and its control in column 2k+1. After four pairs, k returns to
    // 0 and w moves down a row. For example, the fifth call (Nr inwe.) lands in row 1, columns 0
    // and 1, and the twelfth (Bonifikata gen.) in row 2, columns 6 and 7.
    const auto pole = [&](const QString &etykieta, QWidget *a) {
        auto *l = new QLabel(etykieta, srodek);
        // The buddy makes a mnemonic such as the "&b" in "Sposó&b pozysk." move focus to that
        // control.
        l->setBuddy(a);
        dane->addWidget(l, w, 2 * k);
        dane->addWidget(a, w, 2 * k + 1);
        if (++k == 4) {
            k = 0;
            ++w;
        }
    };
    // The discount editor and its "%" sign share one widget, so together they fill a single cell
    // of the grid.
    auto *znizka = new QWidget(srodek);
    auto *znizkaUklad = new QHBoxLayout(znizka);
    znizkaUklad->setContentsMargins(0, 0, 0, 0);
    znizkaUklad->addWidget(DBEdit10);
    znizkaUklad->addWidget(new QLabel(QStringLiteral("%"), znizka));
    pole(QStringLiteral("Data pozyskania:"), DBEdit8);
    pole(QStringLiteral("Sposó&b pozysk.:"), DBLkomuna);
    pole(QStringLiteral("Stary nr:"), DBEdit3);
    pole(QStringLiteral("Zbiór dok.:"), DBEdit6);
    pole(QStringLiteral("Nr inwe.:"), DBEdit9);
    pole(QStringLiteral("Arkusz:"), DBEdit1);
    pole(QStringLiteral("Powierzchnia:"), DBEdit4);
    pole(QStringLiteral("Dokładność:"), DBEdit5);
    pole(QStringLiteral("POW.EG:"), DBText1);
    pole(QStringLiteral("Data wyceny:"), DBText5);
    pole(QStringLiteral("Data akt.opłaty:"), DBEdit2);
    pole(QStringLiteral("Bonifikata gen.:"), znizka);
    // Only the odd columns, which hold the controls, stretch. The labels keep their natural width.
    for (int kolumna : {1, 3, 5, 7})
        dane->setColumnStretch(kolumna, 1);
    uklad->addLayout(dane);
}

void UkladEdytoraDzialek::ZbudujWartosc(QWidget *srodek, QVBoxLayout *uklad, const Zrodla &zrodla)
{
    gbWartosc = new QGroupBox(QStringLiteral("Wartość działki"), srodek);
    auto *wartosc = new QHBoxLayout(gbWartosc);
    // The value editor takes twice the stretch of the kind combo. The kind combo looks up
    // wartosc_rodzaj by code in SP_rodzaj and shows its description.
    DBEdit7 = new ui::DbEdit(QD, QStringLiteral("wartosc"), gbWartosc);
    DBEdit7->setObjectName(QStringLiteral("wartosc"));
    dblRodzaj = new ui::DbLookupCombo(QD, QStringLiteral("wartosc_rodzaj"), zrodla.SP_rodzaj,
                                      QStringLiteral("kod"), QStringLiteral("opis"), gbWartosc);
    BitBtn1 = new QPushButton(QStringLiteral("Wstaw"), gbWartosc);
    BitBtn2 = new QPushButton(QStringLiteral("Wyceny"), gbWartosc);
    wartosc->addWidget(DBEdit7, 2);
    wartosc->addWidget(dblRodzaj, 1);
    wartosc->addWidget(BitBtn1);
    wartosc->addWidget(BitBtn2);
    uklad->addWidget(gbWartosc);
}

void UkladEdytoraDzialek::ZbudujPrzyciski(QWidget *srodek, QVBoxLayout *uklad)
{
    auto *przyciski = new QHBoxLayout;
    btHistoria = new QPushButton(QStringLiteral("Historia"), srodek);
    btNieruchomosc = new QPushButton(QStringLiteral("Nieruchomość"), srodek);
    btnWartoscKsiegowa = new QPushButton(QStringLiteral("Wartość księgowa"), srodek);
    btnPodzialyScalenia = new QPushButton(QStringLiteral("Podział..."), srodek);
    btnRokOplaty = new QPushButton(QStringLiteral("Rok opłat:"), srodek);
    btnGeneratorDok = new QPushButton(QStringLiteral("Generator dokumentów"), srodek);
    for (QPushButton *b : {btHistoria, btNieruchomosc, btnWartoscKsiegowa, btnPodzialyScalenia,
                           btnRokOplaty, btnGeneratorDok}) {
        przyciski->addWidget(b);
    }
    // The commands behind these buttons come with the forms they open.
    for (QPushButton *b : {btHistoria, btNieruchomosc, btnWartoscKsiegowa, btnPodzialyScalenia,
                           btnRokOplaty, btnGeneratorDok, BitBtn1, BitBtn2})
        b->setEnabled(false);
    // The trailing stretch keeps the buttons packed to the left.
    przyciski->addStretch();
    uklad->addLayout(przyciski);
}

// The related lists shown here: grids over the sub-forms' rows.
void UkladEdytoraDzialek::ZbudujRelacje(QWidget *srodek, QVBoxLayout *uklad, const Zrodla &zrodla)
{
    // The lambda creates the group box, hands it back through the reference so the caller's field
    // is set, and returns the grid. A null model leaves the grid unbound and empty.
    const auto siatka = [srodek](const QString &tytul, QGroupBox *&grupa, platform::db::QueryModel *model) {
        grupa = new QGroupBox(tytul, srodek);
        auto *u = new QVBoxLayout(grupa);
        u->setContentsMargins(4, 4, 4, 4);
        auto *g = new ui::DBGrid(grupa);
        if (model)
            g->setQueryModel(model);
        g->setReadOnly(true);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->horizontalHeader()->setStretchLastSection(true);
        g->verticalHeader()->hide();
        g->setMinimumHeight(110);
        u->addWidget(g);
        return g;
    };
    DBGrid2 = siatka(QStringLiteral("Dokumenty"), gbDokumenty, zrodla.dsDOK_OBIEKT);
    DBGrid1 = siatka(QStringLiteral("Rodzaje użytkowania - Grupy rodzajowe"), gbGrupy, zrodla.dsD_RGR);
    DBGrid3 = siatka(QStringLiteral("Adresy"), gbAdresy, zrodla.dsA);
    DBGrid4 = siatka(QStringLiteral("Użytki"), gbUzytki, zrodla.dsUZ);
    DBGrid5 = siatka(QStringLiteral("PZP"), gbPZP, zrodla.dsPLAN_DZ);
    for (auto [g, nazwa] : {std::pair{DBGrid1, "DBGrid1"}, {DBGrid2, "DBGrid2"}, {DBGrid3, "DBGrid3"},
                            {DBGrid4, "DBGrid4"}, {DBGrid5, "DBGrid5"}})
        g->setObjectName(QString::fromLatin1(nazwa));
    // These column settings are applied only when the documents model exists, since the column
    // indices refer to its columns.
    if (zrodla.dsDOK_OBIEKT) {
        DBGrid2->setColumnHidden(2, true); // kz: the look only
        DBGrid2->setColumnWidth(0, 160);
    }
    DBGrid1->setColumnWidth(0, 260);
    DBGrid3->horizontalHeader()->hide();
    // Documents span the first two columns of row 0, with addresses beside them. Row 1 holds
    // groups, land uses and the plan, and the columns stretch 3:2:3.
    auto *relacje = new QGridLayout;
    relacje->addWidget(gbDokumenty, 0, 0, 1, 2);
    relacje->addWidget(gbAdresy, 0, 2);
    relacje->addWidget(gbGrupy, 1, 0);
    relacje->addWidget(gbUzytki, 1, 1);
    relacje->addWidget(gbPZP, 1, 2);
    relacje->setColumnStretch(0, 3);
    relacje->setColumnStretch(1, 2);
    relacje->setColumnStretch(2, 3);
    uklad->addLayout(relacje);
}

void UkladEdytoraDzialek::ZbudujWladajacych(QWidget *srodek, QVBoxLayout *uklad, const Zrodla &zrodla)
{
    gbWladajacy = new QGroupBox(QStringLiteral("Władający"), srodek);
    auto *wladajacy = new QVBoxLayout(gbWladajacy);
    DBGrid6 = new ui::DBGrid(gbWladajacy);
    DBGrid6->setObjectName(QStringLiteral("DBGrid6"));
    // Column hiding and widths are set only with a bound model, because they index its columns.
    if (zrodla.dsP) {
        DBGrid6->setQueryModel(zrodla.dsP);
        DBGrid6->setColumnHidden(5, true); // "Opłata": the net fee stays in the list
        DBGrid6->setColumnWidth(0, 18);
        DBGrid6->setColumnWidth(3, 260);
        DBGrid6->setColumnWidth(4, 260);
    }
    DBGrid6->setReadOnly(true);
    DBGrid6->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid6->setStriped(true);
    DBGrid6->horizontalHeader()->setStretchLastSection(true);
    // Four holders at the least, over the scroll bar of its wide columns;
    // the grid takes what the window has left.
    DBGrid6->setMinimumHeight(DBGrid6->horizontalHeader()->sizeHint().height()
                              + 4 * DBGrid6->verticalHeader()->defaultSectionSize()
                              + DBGrid6->horizontalScrollBar()->sizeHint().height()
                              + 2 * DBGrid6->frameWidth());
    wladajacy->addWidget(DBGrid6);
    // A stretch of 1 gives the holder box all the height left after the other rows of the middle
    // column.
    uklad->addWidget(gbWladajacy, 1);
}

void UkladEdytoraDzialek::ZbudujStatus()
{
    SB = new QStatusBar(Okno);
    Okno->setStatusBar(SB);
    // There are nine panels. Panel 8 is last, takes the remaining width with a stretch of 1 and
    // has at least 320 pixels for the long progress texts. Panels 0 to 7 are fixed at 90 pixels.
    for (size_t i = 0; i < Panele.size(); ++i) {
        Panele[i] = new QLabel(SB);
        // Counts change with every parcel: panels of a fixed size keep the
        // status bar from being laid out and repainted each time.
        if (i == 8)
            Panele[i]->setMinimumWidth(320);
        else
            Panele[i]->setFixedSize(90, Panele[i]->sizeHint().height());
        SB->addWidget(Panele[i], i == 8 ? 1 : 0);
    }
}
