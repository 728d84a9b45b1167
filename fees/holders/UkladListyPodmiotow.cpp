/*
 * Builds the holder list's controls into its dialog and sets how its grids draw. ZbudujUklad runs
 * the section builders top to bottom: grid and navigator, person data, holding beside documents,
 * fees, then status bar and menu. Each builder stores the widgets it creates in the class's public
 * pointers, and the Qt parent chain under the dialog owns them. The data controls are bound by
 * field name to the holder query qp, and the grids to the models dsP and dsDOK.
 * PokazKolumnyHistorii and UstawStyleSiatek touch DBGrid1 and DBGridDok, so ZbudujUklad must have
 * run first.
 */
#include "fees/holders/UkladListyPodmiotow.h"

#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DbCheckBox.h"
#include "platform/ui/DbDateEdit.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupCombo.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

namespace ui = platform::ui;

void UkladListyPodmiotow::ZbudujUklad(QDialog *okno, const Zrodla &z)
{
    // Only the starting size; the layouts below still enforce the minimum height set on the holder
    // grid.
    okno->resize(900, 720);
    auto *glowny = new QVBoxLayout(okno);
    // The calls run in the order of the sections from top to bottom. ZbudujOplaty must follow
    // ZbudujWladanie, because it sizes edDataOd and edDataDo, which are created there.
    ZbudujSiatke(okno, glowny, z);
    ZbudujDaneOsobowe(okno, glowny);
    QLayout *wladanie = ZbudujWladanie(okno, z);
    QWidget *dokumenty = ZbudujDokumenty(okno, z);
    // The holding and the documents share the middle row with equal stretch, so each takes half
    // the width.
    auto *srodek = new QHBoxLayout;
    srodek->addLayout(wladanie, 1);
    srodek->addWidget(dokumenty, 1);
    glowny->addLayout(srodek);
    ZbudujOplaty(okno, glowny, z);
    ZbudujStatus(okno, glowny);
    // The groups shown for some holders only keep their place when hidden:
    // the grid and its navigator stay put from row to row, and a click
    // meant for "+" never lands on "−".
    for (QWidget *w : {static_cast<QWidget *>(gbOkresPrawa), static_cast<QWidget *>(gbOplaty), pnOplatySzczegoly}) {
        // All three pointers are set by the builders above, so this loop must stay after them.
        QSizePolicy p = w->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        w->setSizePolicy(p);
    }
}

// Shows or hides the six register-history columns together and sets their width of 60 only when
// showing. The column numbers come from Kolumna, which follows the order of setColumns in
// ZbudujSiatke.
void UkladListyPodmiotow::PokazKolumnyHistorii(bool pokaz)
{
    for (int c : {kolData1, kolDatax, kolKto1, kolKtox, kolKz1, kolKz}) {
        DBGrid1->setColumnHidden(c, !pokaz);
        if (pokaz)
            DBGrid1->setColumnWidth(c, 60);
    }
}

void UkladListyPodmiotow::UstawStyleSiatek(platform::db::Query *qp, platform::db::Query *qdok,
                                           std::function<bool(int kodp)> ratyWToku)
{
    // Both lambdas keep raw query pointers, so each query must outlive its grid. Fields are looked
    // up by name for every cell drawn. A mark of X, x or U paints the row red and Z paints it dark
    // green; a row with no kodSIT is bold.
    DBGrid1->DrawColumnCell = [qp, ratyWToku](int row, int column, ui::CellStyle &styl) {
        const QString z = qp->valueAt(row, qp->fieldIndex("z")).toString();
        if (z == u"X" || z == u"x" || z == u"U")
            styl.color = Qt::red;
        else if (z == u"Z")
            styl.color = Qt::darkGreen;
        styl.bold = qp->valueAt(row, qp->fieldIndex("kodSIT")).isNull();
        // On a row with raty 1, the gross fee cell overrides the mark's colour. A red X row with
        // running instalments still shows that cell dark green, and black once they stop.
        if (column == kolOplataBrutto && qp->valueAt(row, qp->fieldIndex("raty")).toInt() == 1) {
            const bool wToku = ratyWToku(qp->valueAt(row, qp->fieldIndex("kod")).toInt());
            styl.color = wToku ? QColor(Qt::darkGreen) : QColor(Qt::black);
        }
    };
    DBGridDok->DrawColumnCell = [qdok](int row, int, ui::CellStyle &styl) {
        // A document link with a positive kz is red. An ewid other than 1 makes it bold, and a
        // Null is read as 0, so it counts too.
        if (qdok->valueAt(row, qdok->fieldIndex("kz")).toInt() > 0)
            styl.color = Qt::red;
        styl.bold = qdok->valueAt(row, qdok->fieldIndex("ewid")).toInt() != 1;
    };
}

void UkladListyPodmiotow::ZbudujSiatke(QDialog *okno, QVBoxLayout *glowny, const Zrodla &z)
{
    // This order defines the column numbers. Kolumna must list the same fields in the same order,
    // or widths, sorting, hiding and the fee colour hit the wrong columns.
    z.dsP->setColumns({{"z", ""},
                       {"teczka", "Teczka"},
                       {"WLADANIE", "Władanie"},
                       {"NAZWA", "Nazwa"},
                       {"data1", "Utworzono"},
                       {"datax", "Zmieniono"},
                       {"kto1", "Utworzył"},
                       {"ktox", "Zmienił"},
                       {"kz1", "kz1"},
                       {"kz", "kz"},
                       {"wartosc", "Wartość działki"},
                       {"cOplataBrutto", "Opłata brutto"}});
    DBGrid1 = new ui::DBGrid(z.dsP, okno);
    DBGrid1->setStriped(true);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // These headers sort by a field other than the one shown: the name column by nazwa_osoby and
    // the gross fee by oplata.
    DBGrid1->setSortField(kolNazwa, QStringLiteral("nazwa_osoby"));
    DBGrid1->setSortField(kolOplataBrutto, QStringLiteral("oplata"));
    DBGrid1->setColumnWidth(kolZ, 18);
    DBGrid1->setColumnWidth(kolWladanie, 180);
    DBGrid1->setColumnWidth(kolNazwa, 320);
    // The history columns start hidden; PokazKolumnyHistorii brings them back.
    for (int c : {kolData1, kolDatax, kolKto1, kolKtox, kolKz1, kolKz})
        DBGrid1->setColumnHidden(c, true);
    // Five holders stay in view whatever the groups below take; the rest of
    // the height goes to the grid too.
    DBGrid1->setMinimumHeight(DBGrid1->horizontalHeader()->sizeHint().height()
                              + 5 * DBGrid1->verticalHeader()->defaultSectionSize()
                              + 2 * DBGrid1->frameWidth());
    glowny->addWidget(DBGrid1, 1);

    // The navigator drives the query qp, not the grid's model, so inserts and deletes go through
    // qp's event handlers.
    DBNavigator1 = new ui::DBNavigator(z.qp, okno);
    DBNavigator1->setConfirmDelete(false); // the list asks itself
    const std::pair<ui::DBNavigator::Button, const char *> podpowiedzi[] = {
        {ui::DBNavigator::First, "PIERWSZA POZYCJA"},
        {ui::DBNavigator::Prior, "POPRZEDNIA POZYCJA"},
        {ui::DBNavigator::Next, "NASTĘPNA POZYCJA"},
        {ui::DBNavigator::Last, "OSTATNIA POZYCJA"},
        {ui::DBNavigator::Insert, "NOWA POZYCJA (WSTAW)"},
        {ui::DBNavigator::Delete, "USUŃ POZYCJĘ"},
        {ui::DBNavigator::Edit, "MODYFIKUJ POZYCJĘ (EDYCJA)"},
        {ui::DBNavigator::Post, "ZAPISZ "},
        {ui::DBNavigator::Cancel, "PORZUĆ MODYFIKACJĘ/NOWĄ POZYCJĘ"}};
    // The hints hold Polish letters in narrow literals, hence the UTF-8 decoding.
    for (const auto &[przycisk, tekst] : podpowiedzi)
        DBNavigator1->setHint(przycisk, QString::fromUtf8(tekst));
    glowny->addWidget(DBNavigator1);
}

void UkladListyPodmiotow::ZbudujDaneOsobowe(QDialog *okno, QVBoxLayout *glowny)
{
    gbDaneOsobowe = new QGroupBox(QStringLiteral("Dane osobowe"), okno);
    auto *osoba = new QGridLayout(gbDaneOsobowe);
    edNAZWA = new QLineEdit(gbDaneOsobowe);
    edADRES = new QLineEdit(gbDaneOsobowe);
    edRodzajOpis = new QLineEdit(gbDaneOsobowe);
    // The person's name, address and kind are only shown here, never edited.
    for (QLineEdit *e : {edNAZWA, edADRES, edRodzajOpis})
        e->setReadOnly(true);
    SpeedButton1 = new QPushButton(QStringLiteral("Filtr"), gbDaneOsobowe);
    btSKLAD = new QPushButton(QStringLiteral("&Skład"), gbDaneOsobowe);
    btHistoria = new QPushButton(QStringLiteral("Historia"), gbDaneOsobowe);
    btDaneOsobowe = new QPushButton(QStringLiteral("Dane osobowe"), gbDaneOsobowe);
    // Two lines: the name and the buttons; the address and the kind.
    osoba->addWidget(edNAZWA, 0, 0, 1, 3);
    // The four buttons take columns 3 to 6 of the first line. The kind's field spans columns 2 to
    // 6 below them, so both lines end together.
    int kolumna = 3;
    for (QPushButton *b : {SpeedButton1, btSKLAD, btHistoria, btDaneOsobowe})
        osoba->addWidget(b, 0, kolumna++);
    osoba->addWidget(edADRES, 1, 0);
    osoba->addWidget(new QLabel(QStringLiteral("Rodzaj osoby :")), 1, 1);
    osoba->addWidget(edRodzajOpis, 1, 2, 1, 5);
    // The name and address column gets three times the stretch of the kind's column.
    osoba->setColumnStretch(0, 3);
    osoba->setColumnStretch(2, 1);
    glowny->addWidget(gbDaneOsobowe);
}

// The kind of holding, the share, the holder's number and folder, and the
// period of the right.
QLayout *UkladListyPodmiotow::ZbudujWladanie(QDialog *okno, const Zrodla &z)
{
    using ui::DbEdit;
    // Returned without a parent; ZbudujUklad adds it to the middle row, which then owns it.
    auto *wladanie = new QGridLayout;
    // The combo writes the kod from kchLista into qp's kch field and shows that entry's opis.
    cbKCH = new ui::DbLookupCombo(z.qp, "kch", z.kchLista, "kod", "opis", okno);
    edUL = new DbEdit(z.qp, "ul", okno);
    edUM = new DbEdit(z.qp, "um", okno);
    edNumer = new DbEdit(z.qp, "numer", okno);
    edNumer->setDataReadOnly(true); // the holder number is never written here
    edTeczka = new DbEdit(z.qp, "teczka", okno);
    edTeczka->setMaxLength(255);
    auto *lbKCH = new QLabel(QStringLiteral("&Rodzaj władania :"), okno);
    lbKCH->setBuddy(cbKCH);
    auto *lbUdzial = new QLabel(QStringLiteral("&Udział -  L/M :"), okno);
    lbUdzial->setBuddy(edUL);
    auto *lbNumer = new QLabel(QStringLiteral("&Numer osoby :"), okno);
    lbNumer->setBuddy(edNumer);
    wladanie->addWidget(lbKCH, 0, 0);
    wladanie->addWidget(cbKCH, 0, 1, 1, 5);
    wladanie->addWidget(lbUdzial, 1, 0);
    wladanie->addWidget(edUL, 1, 1);
    wladanie->addWidget(new QLabel(QStringLiteral("/")), 1, 2);
    wladanie->addWidget(edUM, 1, 3);
    wladanie->addWidget(lbNumer, 1, 4);
    wladanie->addWidget(edNumer, 1, 5);
    wladanie->addWidget(new QLabel(QStringLiteral("Teczka:")), 2, 0);
    wladanie->addWidget(edTeczka, 2, 1, 1, 5);

    gbOkresPrawa = new QGroupBox(QStringLiteral("Okres prawa:"), okno);
    auto *okres = new QGridLayout(gbOkresPrawa);
    // Created without a parent; adding them to the period's grid puts them under gbOkresPrawa.
    edDataOd = new ui::DbDateEdit(z.qp, "data_od");
    edDataDo = new ui::DbDateEdit(z.qp, "data_do");
    Button1 = new QPushButton(QStringLiteral("KASUJ"), gbOkresPrawa);
    Button2 = new QPushButton(QStringLiteral("KASUJ"), gbOkresPrawa);
    auto *lbOd = new QLabel(QStringLiteral("&Od daty :"), gbOkresPrawa);
    lbOd->setBuddy(edDataOd);
    auto *lbDo = new QLabel(QStringLiteral("&Do daty :"), gbOkresPrawa);
    lbDo->setBuddy(edDataDo);
    okres->addWidget(lbOd, 0, 0);
    okres->addWidget(edDataOd, 0, 1);
    okres->addWidget(Button1, 0, 2);
    okres->addWidget(lbDo, 0, 3);
    okres->addWidget(edDataDo, 0, 4);
    okres->addWidget(Button2, 0, 5);
    wladanie->addWidget(gbOkresPrawa, 3, 0, 1, 6);
    // The empty fifth row takes the spare height, so the fields stay at the top.
    wladanie->setRowStretch(4, 1);
    return wladanie;
}

QWidget *UkladListyPodmiotow::ZbudujDokumenty(QDialog *okno, const Zrodla &z)
{
    gbDokumenty = new QGroupBox(QStringLiteral("Dokument osoby"), okno);
    auto *dokumenty = new QVBoxLayout(gbDokumenty);
    z.dsDOK->setColumns({{"rodzaj", "Rodzaj"}, {"sygnatura", "Sygnatura"}, {"data_dok", "Data"}, {"opis", "Opis"}});
    DBGridDok = new ui::DBGrid(z.dsDOK, gbDokumenty);
    DBGridDok->horizontalHeader()->setStretchLastSection(true);
    memUwagi = new QPlainTextEdit(gbDokumenty);
    memUwagi->setReadOnly(true);
    // A few documents and lines of remarks: the height left goes to the
    // holder grid.
    DBGridDok->setMaximumHeight(DBGridDok->horizontalHeader()->sizeHint().height()
                                + 4 * DBGridDok->verticalHeader()->defaultSectionSize()
                                + 2 * DBGridDok->frameWidth());
    // Four lines of text, plus the frame and the document margin on both sides.
    memUwagi->setMaximumHeight(4 * memUwagi->fontMetrics().lineSpacing() + 2 * memUwagi->frameWidth()
                               + 2 * int(memUwagi->document()->documentMargin()));
    // The documents and the remarks split their capped heights 2 to 1.
    dokumenty->addWidget(DBGridDok, 2);
    dokumenty->addWidget(memUwagi, 1);
    return gbDokumenty;
}

void UkladListyPodmiotow::ZbudujOplaty(QDialog *okno, QVBoxLayout *glowny, const Zrodla &z)
{
    auto *oplatyWiersz = new QHBoxLayout;
    // The fees switch sits outside gbOplaty, so it stays shown when that group is hidden.
    cbOplaty = new ui::DbCheckBox(QStringLiteral("NALICZAĆ OPŁATY"), z.qp, "oplaty", okno);
    btnCzynszeDzierzawne = new QPushButton(QStringLiteral("&Czynsze dzierżawne..."), okno);
    oplatyWiersz->addWidget(cbOplaty);
    oplatyWiersz->addStretch();
    oplatyWiersz->addWidget(btnCzynszeDzierzawne);
    glowny->addLayout(oplatyWiersz);

    gbOplaty = new QGroupBox(QStringLiteral("Opłaty"), okno);
    auto *oplaty = new QGridLayout(gbOplaty);
    cbCykl = new ui::DbCheckBox(QStringLiteral("Opłata cykliczna"), z.qp, "cykl", gbOplaty);
    cbWyliczana = new ui::DbCheckBox(QStringLiteral("Opłata wyliczana"), z.qp, "wyliczana", gbOplaty);
    // Not bound to a field; the list reads its state when it saves an edited row.
    cbxNaliczRaty = new QCheckBox(QStringLiteral("Nalicz raty"), gbOplaty);
    edOdData = new ui::DbDateEdit(z.qp, "oddata");
    lbWartosc = new QLabel(QStringLiteral("Wart. dz.:"), gbOplaty);
    edWartosc = new ui::DbEdit(z.qp, "wartosc", gbOplaty);
    lbWartosc->setBuddy(edWartosc);
    auto *lbOdData = new QLabel(QStringLiteral("&Od daty:"), gbOplaty);
    lbOdData->setBuddy(edOdData);
    oplaty->addWidget(cbCykl, 0, 0);
    oplaty->addWidget(cbWyliczana, 0, 1);
    oplaty->addWidget(cbxNaliczRaty, 0, 2);
    oplaty->addWidget(lbOdData, 0, 3);
    oplaty->addWidget(edOdData, 0, 4);
    oplaty->addWidget(lbWartosc, 0, 5);
    oplaty->addWidget(edWartosc, 0, 6);

    // Dates are shown whole, typed or still blank.
    for (ui::DbDateEdit *data : {edDataOd, edDataDo, edOdData}) {
        // Room for the wider of a full date and the blank mask, plus two average characters and 8
        // pixels.
        const QFontMetrics fm = data->fontMetrics();
        data->setMinimumWidth(std::max(fm.horizontalAdvance(QStringLiteral("0000-00-00")),
                                       fm.horizontalAdvance(QStringLiteral("____-__-__")))
                              + 2 * fm.averageCharWidth() + 8);
    }

    // The detail panel fills the group's second row across all seven columns.
    oplaty->addWidget(ZbudujSzczegolyOplat(z), 1, 0, 1, 7);
    glowny->addWidget(gbOplaty);
}

// The rate, VAT, discount and fee, and what follows from them.
QWidget *UkladListyPodmiotow::ZbudujSzczegolyOplat(const Zrodla &z)
{
    using ui::DbEdit;
    pnOplatySzczegoly = new QWidget(gbOplaty);
    auto *szczegoly = new QGridLayout(pnOplatySzczegoly);
    // With no margins, the panel's fields line up with the group's first row.
    szczegoly->setContentsMargins(0, 0, 0, 0);
    // Both rate combos write the same stawka field: one shows the percent and description, the
    // other only the description.
    cbStawka = new ui::DbLookupCombo(z.qp, "stawka", z.stawki, "kod", "procent;opis", pnOplatySzczegoly);
    cbStawkaOpis = new ui::DbLookupCombo(z.qp, "stawka", z.stawki, "kod", "opis", pnOplatySzczegoly);
    cbVAT = new ui::DbLookupCombo(z.qp, "vat", z.vat, "kod", "procent", pnOplatySzczegoly);
    edZnizka = new DbEdit(z.qp, "znizka", pnOplatySzczegoly);
    edOplata = new DbEdit(z.qp, "oplata", pnOplatySzczegoly);
    // These fields are not bound to the query and are read-only.
    edcOplata = new QLineEdit(pnOplatySzczegoly);
    lbZnacznikOplata = new QLabel(pnOplatySzczegoly);
    edcOplataBrutto = new QLineEdit(pnOplatySzczegoly);
    edcKwotaVAT = new QLineEdit(pnOplatySzczegoly);
    edcKwotaBonifikaty = new QLineEdit(pnOplatySzczegoly);
    for (QLineEdit *e : {edcOplata, edcOplataBrutto, edcKwotaVAT, edcKwotaBonifikaty})
        e->setReadOnly(true);
    // Two lines: what the clerk sets, then what follows from it.
    szczegoly->addWidget(new QLabel(QStringLiteral("Stawka:")), 0, 0);
    szczegoly->addWidget(cbStawka, 0, 1);
    szczegoly->addWidget(cbStawkaOpis, 0, 2);
    szczegoly->addWidget(new QLabel(QStringLiteral("VAT:")), 0, 3);
    szczegoly->addWidget(cbVAT, 0, 4);
    szczegoly->addWidget(new QLabel(QStringLiteral("Bonifikata %:")), 0, 5);
    szczegoly->addWidget(edZnizka, 0, 6);
    szczegoly->addWidget(new QLabel(QStringLiteral("Opłata:")), 0, 7);
    szczegoly->addWidget(edOplata, 0, 8);
    szczegoly->addWidget(new QLabel(QStringLiteral("Opłata netto:")), 1, 0);
    szczegoly->addWidget(edcOplata, 1, 1);
    szczegoly->addWidget(lbZnacznikOplata, 1, 2);
    szczegoly->addWidget(new QLabel(QStringLiteral("Opłata brutto:")), 1, 3);
    szczegoly->addWidget(edcOplataBrutto, 1, 4);
    szczegoly->addWidget(new QLabel(QStringLiteral("Kwota VAT:")), 1, 5);
    szczegoly->addWidget(edcKwotaVAT, 1, 6);
    szczegoly->addWidget(new QLabel(QStringLiteral("Kwota bon.:")), 1, 7);
    szczegoly->addWidget(edcKwotaBonifikaty, 1, 8);
    return pnOplatySzczegoly;
}

void UkladListyPodmiotow::ZbudujStatus(QDialog *okno, QVBoxLayout *glowny)
{
    StatusBar1 = new QStatusBar(okno);
    StatusPanel0 = new QLabel(StatusBar1);
    StatusPanel1 = new QLabel(StatusBar1);
    StatusBar1->addWidget(StatusPanel0);
    // The share summary takes the spare width, while the row count keeps its own.
    StatusBar1->addWidget(StatusPanel1, 1);
    glowny->addWidget(StatusBar1);

    // The actions are not connected here. The four keep the order of RodzajNowejOsoby, and the
    // list picks the kind by comparing the action the menu returns with them.
    PopupMenu1 = new QMenu(okno);
    OSOBAFIZYCZNA1 = PopupMenu1->addAction(QStringLiteral("OSOBA &FIZYCZNA"));
    MALZENSTWO1 = PopupMenu1->addAction(QStringLiteral("&MAŁŻEŃSTWO"));
    INSTYTUCJA1 = PopupMenu1->addAction(QStringLiteral("&INSTYTUCJA/OSOBA PRAWNA"));
    PODMIOTGRUPOWY1 = PopupMenu1->addAction(QStringLiteral("PODMIOT &GRUPOWY"));
}
