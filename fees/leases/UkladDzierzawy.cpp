/*
 * Creates the lease dialog's controls and lays them out on the "Czynsze", "Historia" and
 * "Dokumenty" pages. It also gives the dialog helpers that show a row's amounts, check radio
 * buttons, keep the remarks within their limit and enable controls for the current state.
 * ZbudujUklad must run first, because every other method dereferences the pointers it fills. Its
 * steps go in a fixed order: ZbudujWyborStawki makes the groups that ZbudujDane places, and
 * ZbudujStrone adds the panels to the page. UtworzGrupyWlasne adds to the data panel's grid, so it
 * can run only after ZbudujUklad.
 */
#include "fees/leases/UkladDzierzawy.h"

#include "fees/leases/CzynszDzierzawny.h"
#include "fees/leases/DokumentyDzierzawy.h"
#include "fees/leases/HistoriaDzierzawy.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/TabWidget.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QTextCursor>

namespace {

// A label whose text changes while the clerk moves between leases keeps one
// size, big enough for the longest text: a size that follows the text would
// lay out and repaint the whole page at each move. It is measured once for
// the texts, font and style: every window opened again has the same.
void StalyRozmiar(QLabel *l, const QStringList &najdluzsze)
{
    // Kept for the whole program. The key is the style pointer, the font key and the texts, joined
    // with the separator \x1f so that two different text lists cannot give the same key.
    static QHash<QString, QSize> zmierzone;
    const QString klucz = QString::number(quintptr(l->style())) + u'\x1f' + l->font().key() + u'\x1f'
                          + najdluzsze.join(u'\x1f');
    auto rozmiar = zmierzone.constFind(klucz);
    if (rozmiar == zmierzone.cend()) {
        const QString tekst = l->text();
        QSize najwiekszy;
        // Each text is shown in turn and the largest size hint is kept in both directions. The
        // label's own text is put back afterwards.
        for (const QString &t : najdluzsze) {
            l->setText(t);
            najwiekszy = najwiekszy.expandedTo(l->sizeHint());
        }
        l->setText(tekst);
        rozmiar = zmierzone.insert(klucz, najwiekszy);
    }
    // With a fixed size, the layout no longer asks the label for a new size when its text changes.
    l->setFixedSize(*rozmiar);
}

} // namespace

// The list index is the button id, from 0 for dzień to 3 for kwartał. A period id from a row
// therefore checks the matching button through Zaznacz.
const QStringList UkladDzierzawy::OkresyStawki = {QStringLiteral("dzień"), QStringLiteral("miesiąc"),
                                                  QStringLiteral("rok"), QStringLiteral("kwartał")};

QGroupBox *UkladDzierzawy::GrupaRadiowa(const QString &tytul, QButtonGroup *&grupa, QWidget *rodzic)
{
    auto *box = new QGroupBox(tytul, rodzic);
    // The parent argument installs this layout on the box, and DodajPozycje reaches it through
    // box->layout().
    new QHBoxLayout(box);
    // Owned by the box, so it goes with it. It is exclusive, so at most one period or unit is
    // checked.
    grupa = new QButtonGroup(box);
    grupa->setExclusive(true);
    return box;
}

void UkladDzierzawy::DodajPozycje(QGroupBox *box, QButtonGroup *grupa, const QString &tekst, int id)
{
    auto *b = new QRadioButton(tekst, box);
    box->layout()->addWidget(b);
    // The id given here, not the button's position, is what Zaznacz looks up.
    grupa->addButton(b, id);
}

void UkladDzierzawy::ZbudujUklad(QDialog *okno, platform::db::QueryModel *model)
{
    // addTab reparents the three pages to the tab widget.
    pgcCzynsze = new platform::ui::TabWidget(okno);
    tsCzynsze = new QWidget;
    tsHistoria = new THistoriaDzierzawy;
    tsListaDokumentow = new TDokumentyDzierzawy;
    pgcCzynsze->addTab(tsCzynsze, QStringLiteral("Czynsze"));
    pgcCzynsze->addTab(tsHistoria, QStringLiteral("Historia"));
    pgcCzynsze->addTab(tsListaDokumentow, QStringLiteral("Dokumenty"));

    // The lease rows of the holder row, to move through.
    gridDzierzawy = new platform::ui::DBGrid(model, tsCzynsze);
    // The grid shows only these five columns of the model, in this order and under these headers.
    model->setColumns({{QStringLiteral("oplata_od"), QStringLiteral("Czynsz od")},
                             {QStringLiteral("okres_dzierzawy"), QStringLiteral("Okres")},
                             {QStringLiteral("oplata"), QStringLiteral("Opłata netto")},
                             {QStringLiteral("procent"), QStringLiteral("VAT")},
                             {QStringLiteral("uwagi"), QStringLiteral("Uwagi")}});
    gridDzierzawy->setReadOnly(true);
    gridDzierzawy->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Kept short so the rate and data panels below it keep their room.
    gridDzierzawy->setMaximumHeight(120);

    // Order matters: ZbudujDane places the period and unit groups made here, ZbudujStrone places
    // the panels of both, and ZbudujPrzyciski puts the finished pages into the dialog.
    ZbudujWyborStawki();
    ZbudujDane();
    ZbudujStrone();
    ZbudujPrzyciski(okno);
}

void UkladDzierzawy::ZbudujWyborStawki()
{
    pnlWyborStawki = new QGroupBox(QStringLiteral("Wybór stawki"), tsCzynsze);
    lookupcbStrefa = new QComboBox(pnlWyborStawki);
    cbxRokStawki = new QComboBox(pnlWyborStawki);
    lookupcbRodzajDzialalnosci = new QComboBox(pnlWyborStawki);
    edtStawka = new QLineEdit(pnlWyborStawki);
    // This field only shows the rate of the chosen zone, activity and year.
    edtStawka->setReadOnly(true);
    // The rate's period and unit groups are made here but placed in row 0 of ZbudujDane's grid.
    // The unit group gets no buttons here.
    DBRadioGroup1 = GrupaRadiowa(QStringLiteral("Stawka na"), grOkresStawki, pnlWyborStawki);
    for (int i = 0; i < OkresyStawki.size(); ++i)
        DodajPozycje(DBRadioGroup1, grOkresStawki, OkresyStawki[i], i);
    DBRadioGroup2 = GrupaRadiowa(QStringLiteral("Stawka od"), grJednostkaStawki, pnlWyborStawki);
    auto *stawki = new QGridLayout(pnlWyborStawki);
    stawki->addWidget(new QLabel(QStringLiteral("Strefa"), pnlWyborStawki), 0, 0);
    stawki->addWidget(lookupcbStrefa, 0, 1);
    stawki->addWidget(new QLabel(QStringLiteral("Rok stawki"), pnlWyborStawki), 0, 2);
    stawki->addWidget(cbxRokStawki, 0, 3);
    stawki->addWidget(new QLabel(QStringLiteral("Rodzaj działalności"), pnlWyborStawki), 1, 0);
    stawki->addWidget(lookupcbRodzajDzialalnosci, 1, 1);
    stawki->addWidget(new QLabel(QStringLiteral("Stawka :"), pnlWyborStawki), 1, 2);
    stawki->addWidget(edtStawka, 1, 3);
    // The zones and activities take the room; the year and the rate keep
    // the width of what they show.
    stawki->setColumnStretch(1, 1);
}

void UkladDzierzawy::ZbudujDane()
{
    pnlDane = new QWidget(tsCzynsze);
    DBEdit1 = new QLineEdit(pnlDane);
    txtJednostka = new QLabel(pnlDane);
    DBEdit2 = new QLineEdit(pnlDane);
    lblOkresDzierzawy = new QLabel(pnlDane);
    DBEdit3 = new QLineEdit(pnlDane);
    DBEdit7 = new QLineEdit(pnlDane);
    DBEdit7->setReadOnly(true);
    dtpOplataOd = new QDateEdit(pnlDane);
    dtpOplataOd->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // Dates outside 1990-01-01 to 2110-12-31 cannot be entered.
    dtpOplataOd->setDateRange(QDate(1990, 1, 1), QDate(2110, 12, 31));
    dtpOplataOd->setCalendarPopup(true);
    lookupcbStawkaVAT = new QComboBox(pnlDane);
    edtKwotaVAT = new QLineEdit(pnlDane);
    edtOplataBrutto = new QLineEdit(pnlDane);
    edtKwotaNettoRok = new QLineEdit(pnlDane);
    edtKwotaVATRok = new QLineEdit(pnlDane);
    edtKwotaBruttoRok = new QLineEdit(pnlDane);
    edtObecnyRok = new QLineEdit(pnlDane);
    // Every computed amount is read-only; PokazKwoty fills them and WyczyscKwoty empties them.
    for (QLineEdit *e : {edtKwotaVAT, edtOplataBrutto, edtKwotaNettoRok, edtKwotaVATRok, edtKwotaBruttoRok, edtObecnyRok})
        e->setReadOnly(true);
    Label27 = new QLabel(QStringLiteral("Opłata do:"), pnlDane);
    // Measured for two lines, the caption and a date in yyyy-MM-dd form below it, so a date always
    // fits under "Opłata do:".
    StalyRozmiar(Label27, {QStringLiteral("Opłata do:\n0000-00-00")});
    // The label keeps the width of "Opłata brutto", whatever text it shows.
    StalyRozmiar(txtJednostka, {QStringLiteral("Opłata brutto")});
    {
        QStringList okresy;
        for (int i = 0; i < OkresyStawki.size(); ++i)
            okresy << fees::OpisOkresu(i);
        // Measured for the description of each of the four period ids, so the longest one fits.
        StalyRozmiar(lblOkresDzierzawy, okresy);
    }
    auto *dane = new QGridLayout(pnlDane);
    dane->setContentsMargins(0, 0, 0, 0);
    // Row 0 holds the rate's period and unit groups, two columns each. UtworzGrupyWlasne later
    // puts the typed fee's own groups into the same cells.
    dane->addWidget(DBRadioGroup1, 0, 0, 1, 2);
    dane->addWidget(DBRadioGroup2, 0, 2, 1, 2);
    dane->addWidget(new QLabel(QStringLiteral("Jednostka dzierżawiona"), pnlDane), 1, 0);
    dane->addWidget(DBEdit1, 1, 1);
    dane->addWidget(txtJednostka, 1, 2);
    dane->addWidget(new QLabel(QStringLiteral("Okres dzierżawy"), pnlDane), 2, 0);
    dane->addWidget(DBEdit2, 2, 1);
    dane->addWidget(lblOkresDzierzawy, 2, 2);
    dane->addWidget(new QLabel(QStringLiteral("Opłata netto za cały okres"), pnlDane), 3, 0);
    dane->addWidget(DBEdit3, 3, 1);
    dane->addWidget(new QLabel(QStringLiteral("Opłata wyliczona"), pnlDane), 3, 2);
    dane->addWidget(DBEdit7, 3, 3);
    dane->addWidget(new QLabel(QStringLiteral("Naliczać oplatę od"), pnlDane), 4, 0);
    dane->addWidget(dtpOplataOd, 4, 1);
    // Spans the last two columns, so the two-line text has room.
    dane->addWidget(Label27, 4, 2, 1, 2);
    dane->addWidget(new QLabel(QStringLiteral("Stawka VAT:"), pnlDane), 5, 0);
    dane->addWidget(lookupcbStawkaVAT, 5, 1);
    dane->addWidget(new QLabel(QStringLiteral("Kwota VAT cał.ok."), pnlDane), 6, 0);
    dane->addWidget(edtKwotaVAT, 6, 1);
    dane->addWidget(new QLabel(QStringLiteral("Opłata brutto za cały okres"), pnlDane), 6, 2);
    dane->addWidget(edtOplataBrutto, 6, 3);
    dane->addWidget(new QLabel(QStringLiteral("Obecny rok:"), pnlDane), 7, 0);
    dane->addWidget(edtObecnyRok, 7, 1);
    dane->addWidget(new QLabel(QStringLiteral("Netto / VAT / brutto za rok"), pnlDane), 8, 0);
    auto *rok = new QHBoxLayout;
    rok->addWidget(edtKwotaNettoRok);
    rok->addWidget(edtKwotaVATRok);
    rok->addWidget(edtKwotaBruttoRok);
    dane->addLayout(rok, 8, 1, 1, 3);
}

void UkladDzierzawy::ZbudujStrone()
{
    DBCheckBox1 = new QCheckBox(QStringLiteral("Opłata wyliczana"), tsCzynsze);
    memoUwagi = new QPlainTextEdit(tsCzynsze);
    memoUwagi->setMaximumHeight(60);
    lblUwagiZnakow = new QLabel(tsCzynsze);
    // Measured with the count at its top, 500 of 500, which is the highest count UstawUwagi lets
    // it show.
    StalyRozmiar(lblUwagiZnakow, {QString::asprintf(" (Znaków %d z %d)", MaksZnakowUwag, MaksZnakowUwag)});
    edtData1 = new QLineEdit(tsCzynsze);
    edtKto1 = new QLineEdit(tsCzynsze);
    edtData1->setReadOnly(true);
    edtKto1->setReadOnly(true);
    cbxObecnyRok = new QComboBox(tsCzynsze);
    cbxObecnyRok->setToolTip(QStringLiteral("Dostępne lata dzierżawy"));
    cbxRodzajeDzialalnosciFltr = new QComboBox(tsCzynsze);
    edtTotal = new QLineEdit(tsCzynsze);
    edtTotal->setReadOnly(true);
    auto *filtr = new QHBoxLayout;
    filtr->addWidget(new QLabel(QStringLiteral("Rodzaj działalności:"), tsCzynsze));
    // Only the activity filter stretches; the year picker and the total keep their own width.
    filtr->addWidget(cbxRodzajeDzialalnosciFltr, 1);
    filtr->addWidget(new QLabel(QStringLiteral("Lata dzierżawy:"), tsCzynsze));
    filtr->addWidget(cbxObecnyRok);
    filtr->addWidget(new QLabel(QStringLiteral("Razem brutto wg lat:"), tsCzynsze));
    filtr->addWidget(edtTotal);
    auto *uwagi = new QHBoxLayout;
    uwagi->addWidget(new QLabel(QStringLiteral("Uwagi"), tsCzynsze));
    uwagi->addWidget(lblUwagiZnakow);
    uwagi->addStretch();
    uwagi->addWidget(new QLabel(QStringLiteral("Data wprowadzenia"), tsCzynsze));
    uwagi->addWidget(edtData1);
    uwagi->addWidget(new QLabel(QStringLiteral("Operator"), tsCzynsze));
    uwagi->addWidget(edtKto1);
    auto *strona = new QVBoxLayout(tsCzynsze);
    strona->addLayout(filtr);
    // From top to bottom: the filter row, the lease grid, the computed-fee switch, the rate panel,
    // the data panel, the remarks header and the remarks.
    strona->addWidget(gridDzierzawy);
    strona->addWidget(DBCheckBox1);
    strona->addWidget(pnlWyborStawki);
    strona->addWidget(pnlDane);
    strona->addLayout(uwagi);
    strona->addWidget(memoUwagi);
}

void UkladDzierzawy::ZbudujPrzyciski(QDialog *okno)
{
    btnDefinicjeStawek = new QPushButton(QStringLiteral("Definicje stawek..."), okno);
    btnListaDokumentow = new QPushButton(QStringLiteral("Lista dokumentów..."), okno);
    btnDodaj = new QPushButton(QStringLiteral("Dodaj"), okno);
    btnUsun = new QPushButton(QStringLiteral("Usuń"), okno);
    btnZmien = new QPushButton(QStringLiteral("Zmień..."), okno);
    btnAnuluj = new QPushButton(QStringLiteral("Anuluj"), okno);
    btnZapisz = new QPushButton(QStringLiteral("Zapisz"), okno);
    btnOK = new QPushButton(QStringLiteral("OK"), okno);
    // With autoDefault off on these buttons, having focus does not make one of them the default,
    // so Enter goes to OK.
    for (QPushButton *b : {btnDefinicjeStawek, btnListaDokumentow, btnDodaj, btnUsun, btnZmien, btnAnuluj, btnZapisz})
        b->setAutoDefault(false);
    btnOK->setDefault(true);
    auto *przyciski = new QHBoxLayout;
    for (QPushButton *b : {btnDefinicjeStawek, btnListaDokumentow})
        przyciski->addWidget(b);
    przyciski->addStretch();
    for (QPushButton *b : {btnDodaj, btnUsun, btnZmien, btnAnuluj, btnZapisz, btnOK})
        przyciski->addWidget(b);
    auto *uklad = new QVBoxLayout(okno);
    // With stretch 1 the pages take any extra height, and the button row keeps its own height.
    uklad->addWidget(pgcCzynsze, 1);
    uklad->addLayout(przyciski);
}

void UkladDzierzawy::Zaznacz(QButtonGroup *grupa, int id)
{
    // A null group is ignored, such as the typed fee's own groups before UtworzGrupyWlasne has
    // made them.
    if (!grupa)
        return;
    if (QAbstractButton *b = grupa->button(id)) {
        b->setChecked(true);
        return;
    }
    // No item: every button unchecked.
    grupa->setExclusive(false);
    for (QAbstractButton *b : grupa->buttons())
        b->setChecked(false);
    // Exclusiveness is turned back on only after every button is unchecked. An exclusive group
    // would not let its checked button be unchecked.
    grupa->setExclusive(true);
}

void UkladDzierzawy::UstawUwagi()
{
    // The length is counted in QChar units. A text of 503 characters is cut to its first 500.
    if (memoUwagi->toPlainText().size() > MaksZnakowUwag) {
        // The signals are blocked, so setting the cut text emits no textChanged.
        const QSignalBlocker blokada(memoUwagi);
        memoUwagi->setPlainText(memoUwagi->toPlainText().left(MaksZnakowUwag));
        // setPlainText puts the cursor at the start, so it is moved to the end where typing goes
        // on.
        memoUwagi->moveCursor(QTextCursor::End);
    }
    // The count is taken after any cut, so it never shows more than 500.
    lblUwagiZnakow->setText(QString::asprintf(" (Znaków %d z %d)", int(memoUwagi->toPlainText().size()), MaksZnakowUwag));
}

// The typed fee's own period and unit, over the rate's read-only groups.
void UkladDzierzawy::UtworzGrupyWlasne(const QList<std::pair<QString, int>> &jednostki)
{
    // This is the grid that ZbudujDane set on pnlDane, which is why the cast holds.
    auto *dane = static_cast<QGridLayout *>(pnlDane->layout());
    rgbStawkaNa = GrupaRadiowa(QStringLiteral("Stawka na."), grStawkaNa, pnlDane);
    for (int i = 0; i < OkresyStawki.size(); ++i)
        DodajPozycje(rgbStawkaNa, grStawkaNa, OkresyStawki[i], i);
    // Placed in the same cells as DBRadioGroup1 and DBRadioGroup2.
    dane->addWidget(rgbStawkaNa, 0, 0, 1, 2);
    rgbStawkaOd = GrupaRadiowa(QStringLiteral("Stawka od."), grStawkaOd, pnlDane);
    for (const auto &[skrot, kod] : jednostki)
        DodajPozycje(rgbStawkaOd, grStawkaOd, skrot, kod);
    dane->addWidget(rgbStawkaOd, 0, 2, 1, 2);
}

void UkladDzierzawy::UstawDostep(const Dostep &d)
{
    // The computed-fee switch decides which half can be edited. When it is on, the rate panel can
    // be edited. When it is off, the typed fee and its own period and unit can be edited.
    const bool wyliczana = DBCheckBox1->isChecked();
    pnlWyborStawki->setEnabled(d.pola && wyliczana);
    for (QWidget *w : {static_cast<QWidget *>(DBEdit1), static_cast<QWidget *>(DBEdit2)})
        w->setEnabled(d.pola);
    DBEdit3->setEnabled(d.pola && !wyliczana);
    // The own groups exist only after UtworzGrupyWlasne, which makes both together, so testing one
    // of them is enough.
    if (rgbStawkaNa) {
        rgbStawkaNa->setEnabled(d.pola && !wyliczana);
        rgbStawkaOd->setEnabled(d.pola && !wyliczana);
    }
    // The rate's period and unit groups only show the chosen rate's values, and they are never
    // editable.
    DBRadioGroup1->setEnabled(false);
    DBRadioGroup2->setEnabled(false);
    DBCheckBox1->setEnabled(d.pola);
    memoUwagi->setEnabled(d.pola);
    // The VAT rate and the start date can also be edited for a stored row that is shown outside
    // editing, unless the dialog is read-only.
    lookupcbStawkaVAT->setEnabled(!d.tylkoOdczyt && (d.wiersz || d.edycja));
    dtpOplataOd->setEnabled(!d.tylkoOdczyt && (d.wiersz || d.edycja));
    // While a row is added or changed, the grid and the filter are locked, so the current row
    // cannot move.
    gridDzierzawy->setEnabled(!d.edycja);
    cbxRodzajeDzialalnosciFltr->setEnabled(!d.edycja);
    btnDodaj->setEnabled(!d.tylkoOdczyt && !d.edycja);
    btnUsun->setEnabled(d.usuwanie);
    btnZapisz->setEnabled(d.edycja);
    btnAnuluj->setEnabled(d.edycja);
    btnDefinicjeStawek->setEnabled(!d.edycja);
    btnZmien->setToolTip(QStringLiteral("Zmiana opłaty na podstawie dokumentu"));
    // The same button opens a change by document and, while one is open, abandons it.
    btnZmien->setText(d.zmianaWToku ? QStringLiteral("Porzuć zmianę") : QStringLiteral("Zmień..."));
    btnZmien->setEnabled(d.zmiana);
}

// Only a changed text is set: the same text set again still repaints.
void UkladDzierzawy::Tekst(QLineEdit *e, const QString &tekst)
{
    if (e->text() != tekst)
        e->setText(tekst);
}

void UkladDzierzawy::PokazKwoty(const fees::KwotyWiersza &k)
{
    Tekst(DBEdit7, k.wyliczona);
    Tekst(edtKwotaNettoRok, k.nettoRoku);
    Tekst(edtKwotaVATRok, k.vatRoku);
    Tekst(edtKwotaBruttoRok, k.bruttoRoku);
    Tekst(edtObecnyRok, k.rok);
    // Label27 is a label, not a line edit, so its text is set directly.
    Label27->setText(k.oplataDo);
    Tekst(edtKwotaVAT, k.kwotaVAT);
    Tekst(edtOplataBrutto, k.brutto);
    Tekst(edtTotal, k.razem);
    PokazLata(k);
}

// The years of the lease to pick from, with the one shown.
void UkladDzierzawy::PokazLata(const fees::KwotyWiersza &k)
{
    // When the amounts have no split into years, the year list is emptied, and only if it has
    // items.
    if (!k.podzial) {
        if (cbxObecnyRok->count() > 0)
            cbxObecnyRok->clear();
        return;
    }
    // While the list is rebuilt and its index set, no currentIndexChanged is emitted.
    const QSignalBlocker blokada(cbxObecnyRok);
    // The years are listed again only when they are others.
    if (cbxObecnyRok->count() != k.rokDo - k.rokOd + 1 || cbxObecnyRok->itemText(0) != QString::number(k.rokOd)) {
        cbxObecnyRok->clear();
        for (int rok = k.rokOd; rok <= k.rokDo; ++rok)
            cbxObecnyRok->addItem(QString::number(rok));
    }
    // findText gives -1 when rokPokazany is not in the list, which leaves no year selected.
    cbxObecnyRok->setCurrentIndex(cbxObecnyRok->findText(QString::number(k.rokPokazany)));
}

void UkladDzierzawy::WyczyscKwoty()
{
    for (QLineEdit *e : {DBEdit7, edtKwotaVAT, edtOplataBrutto, edtKwotaNettoRok, edtKwotaVATRok, edtKwotaBruttoRok,
                         edtObecnyRok, edtTotal})
        Tekst(e, QString());
    if (cbxObecnyRok->count() > 0)
        cbxObecnyRok->clear();
    // Back to the caption alone, with no date under it.
    Label27->setText(QStringLiteral("Opłata do:"));
}
