/*
 * A modal dialog that collects the parcel search criteria, turns them into a filter condition and
 * leaves that condition in Warunek for its caller. The constructor creates the queries, has the
 * layout build the controls from them, wires the handlers and then opens and fills the lists, in
 * that order. The "z"/"bez" pairs, the fee options and the tab changes show or hide parts of the
 * criteria as boxes are ticked. On search, Kryteria reads every control into one
 * ParcelFilterCriteria, buildParcelFilter turns it into a condition, and work rows are stored
 * under kop_, the code taken in FormCreate, which the destructor drops again.
 */
#include "parcels/filter/fmFILTR_dzialka.h"

#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/Logger.h"
#include "app/dmRolvana.h"
#include "app/fmWybOB_formularz.h"
#include "parcels/filter/ParcelFilterWork.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/CheckListBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TabRows.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using platform::db::Query;
using platform::ui::CheckListBox;

namespace {

// Gives the texts of the ticked items in list order; with nothing ticked the result is empty.
QStringList checkedTexts(const CheckListBox *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        if (list->isChecked(i))
            texts << list->item(i)->text();
    return texts;
}

QString text(const QComboBox *box) { return box->currentText(); }

void uncheck(QCheckBox *box) { box->setChecked(false); }

// Radio buttons of a group set to none.
void clearRadios(std::initializer_list<QRadioButton *> buttons)
{
    for (QRadioButton *b : buttons) {
        // An auto-exclusive radio button ignores being unchecked, so exclusivity is switched off
        // for the change and then restored, leaving the whole group with nothing chosen.
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
}

} // namespace

// Function-local static: one opener shared by every dialog, empty until other code assigns it,
// which is why the button tests it before calling it.
std::function<void(QWidget *)> &TfmFILTR_dzialka::ShowSlownikUnik()
{
    static std::function<void(QWidget *)> opener;
    return opener;
}

TfmFILTR_dzialka::TfmFILTR_dzialka(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("FILTR DZIAŁEK"));
    setModal(true);
    // The layout needs the queries to exist before it is built, and wire connects controls that
    // only exist once zbudujUklad has run.
    createQueries();
    zbudujUklad(this);
    wire();
    FormCreate();
}

void TfmFILTR_dzialka::createQueries()
{
    // The queries are created even without dmRolvana, so the layout always finds its list
    // pointers.
    platform::db::Connection *ado = dmRolvana ? dmRolvana->ADO : nullptr;
    auto query = [&](const char *sql) {
        auto *q = new Query(ado, this);
        q->setSql(QString::fromUtf8(sql));
        return q;
    };
    QJE = query("select kod, nazwa, teryt from M_JE \norder by nazwa");
    // :kje is set from the current unit's kod in QJEAfterScroll. The precinct's text is its numer
    // when wyr is 'M', otherwise its nazwa.
    QO = query("select case wyr when 'M' then numer else nazwa end as obreb from M_obreby\n"
               "where kje=:kje\norder by obreb");
    QUL = query("select distinct(nazwa) from M_ulica\norder by nazwa");
    // :typ is set before each use; FormCreate uses 15 to list the document kinds.
    QSL = query("SELECT OPIS FROM m_SLOWNIK WHERE TYP= :typ ORDER\nBY OPIS");
    QM = query("select distinct(nazwa) as nazwa from M_MIASTO \norder by nazwa");
    QPESEL = query("select distinct(pesel) from M_OSF where pesel is not NULL and pesel<>''\norder by pesel");
    QFINNY = query("select distinct(dokument) from M_OSF where dokument is not NULL and dokument<>''\n"
                   "order by dokument");
    QNIP = query("select nip from M_OSP where nip is not NULL and nip<>''\norder by NIP");
    QREGON = query("select regon from M_OSP where regon is not NULL and regon<>''\norder by REGON");
    QOSP = query("select distinct(nazwa) from M_OSP order by nazwa");
    QZASOB = query("select rodzajSIT from M_ZASOB where rodzajSIT is not NULL");
    // OPIS is computed for each row: rodzajSIT 3 gives "SKARB PAŃSTWA", 4 gives "GMINA", 36 gives
    // "POWIAT", and any other value gives an empty text.
    QZASOB->addCalcField(QStringLiteral("OPIS"));
    QZASOB->OnCalcFields = [](Query &q) {
        const int rodzaj = q.field(QStringLiteral("rodzajSIT")).toInt();
        q.field(QStringLiteral("OPIS")).setValue(rodzaj == 3    ? QStringLiteral("SKARB PAŃSTWA")
                                                 : rodzaj == 4  ? QStringLiteral("GMINA")
                                                 : rodzaj == 36 ? QStringLiteral("POWIAT")
                                                                : QString());
    };
    // Descriptions of dictionary type 6 that occur as kch in M_PODMIOT or S_PODMIOT. They fill
    // LBcharakter once, on the first visit of its tab.
    QCH = query("select opis from M_SLOWNIK where typ=6 and kod in\n(select distinct(kch) from M_PODMIOT \n"
                "union all\nselect distinct(kch) from S_PODMIOT)\norder by kod");
    // Changes with stan=2, newest first. The grid's current row is the change that parcelCriteria
    // sends as changeKod.
    QZ = query("select z.kod,s1.opis as rodzaj_zmiany, z.data_start,z.data_end,dk.sygnatura,"
               "s2.opis as rodzaj_dokumentu,\ndk.data_dok, s3.opis as zrodlo_dokumentu\n"
               "from M_ZMIANA z left outer join M_SLOWNIK s1 on s1.kod=z.rodzaj\n"
               "      left outer join M_DOKUMENT dk left outer join M_SLOWNIK s3 on s3.kod=dk.zrodlo\n"
               "                                                           join M_SLOWNIK s2 on s2.kod=dk.rodzaj\n"
               "     on z.kdok=dk.kod\nwhere stan=2\norder by z.kod desc");
    // Percentages of type 21 that appear on M_PODMIOT rows with kz NULL. They refill
    // cklbStawkiProc on each visit of the fees tab.
    Qstawka = query("select opis,procent from M_SLOWNIK where typ=21 and kod in\n"
                    "(select distinct(stawka) from M_PODMIOT where kz is NULL and stawka is not null)\n"
                    "order by kod");
    QRGR = query("select opis from M_SLOWNIK_RGR where kodN is null\norder by sort");
    QKRST = query("select distinct(krst) from M_SLOWNIK_RGR where kodN is not null and krst is not null\n"
                  "order by krst");
    // Rows with a kodN, as opposed to QRGR's rows without one. These fill clGrupy in FormCreate.
    QRGR1 = query("select opis from M_SLOWNIK_RGR where kodN is not null\norder by sort");
    sp_rodzaj = new platform::db::StoredProc(ado, this);
    sp_rodzaj->setProcName(QStringLiteral("M_rodzaj_wartosc"));

}

TfmFILTR_dzialka::~TfmFILTR_dzialka()
{
    // The work rows belong to this dialog alone; a lost connection leaves
    // them to nobody, which harms no other search.
    if (kop_ > 0 && dmRolvana && dmRolvana->ADO->isOpen()) {
        // Any exception is swallowed, because one escaping a destructor would end the program.
        try {
            parcels::dropFilterWorkRows(dmRolvana->ADO, kop_);
        } catch (...) {
        }
    }
}

void TfmFILTR_dzialka::wire()
{
    // ---- handlers ------------------------------------------------------
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(PageControl1, &platform::ui::TabRows::currentChanged, this, [this] { PageControl1Change(); });
    connect(QJE, &Query::scrolled, this, [this] { QJEAfterScroll(); });
    // Each pair is wired by its Zachowanie, in table order.
    for (const ParaKryteriow &p : paryKryteriow())
        wirePair(p);
    connect(ckSelAllUzytki, &QCheckBox::toggled, this, [this] { ckSelAllUzytkiClick(); });
    connect(CBoplaty, &QCheckBox::toggled, this, [this] { CBoplatyClick(); });
    // rbBezOplat has no handler of its own. A switch between the two buttons reaches RGoplatyClick
    // through rbZOplatami, whose toggled signal fires on untick too.
    connect(rbZOplatami, &QRadioButton::toggled, this, [this] { RGoplatyClick(); });
    // Both VAT buttons are connected, since after clearRadios neither is checked and ticking
    // rbBezVAT would not toggle rbZVAT.
    connect(rbZVAT, &QRadioButton::toggled, this, [this] { rgVATClick(); });
    connect(rbBezVAT, &QRadioButton::toggled, this, [this] { rgVATClick(); });
    connect(cbCykl, &QCheckBox::toggled, this, [this] { cbCyklClick(); });
    connect(cklbStawkiProc, &CheckListBox::checkChanged, this, [this] { cklbStawkiProcClickCheck(); });
    // The opener is tested before each call because it may never have been set.
    connect(btnSlownikUnik, &QPushButton::clicked, this, [this] {
        if (ShowSlownikUnik())
            ShowSlownikUnik()(this);
    });
    // Filters every child that exists now, so double clicks on the captions and "." keys reach
    // eventFilter. Widgets created later are not filtered.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

void TfmFILTR_dzialka::wirePair(const ParaKryteriow &p)
{
    // The table holds pointers to members of UkladFiltraDzialek; they are resolved against this
    // dialog.
    QCheckBox *z = this->*p.z;
    QCheckBox *bez = this->*p.bez;
    // Each box calls the handler with itself first. Ticking cbZdok calls otherPair(cbZdok,
    // cbBEZdok), and ticking cbBEZdok calls otherPair(cbBEZdok, cbZdok).
    const auto both = [&](void (TfmFILTR_dzialka::*handler)(QCheckBox *, QCheckBox *)) {
        connect(z, &QCheckBox::toggled, this, [=, this] { (this->*handler)(z, bez); });
        connect(bez, &QCheckBox::toggled, this, [=, this] { (this->*handler)(bez, z); });
    };
    switch (p.zachowanie) {
    case Zachowanie::Grupa:
        // Only Grupa pairs carry their own box and page; the other handlers use fixed ones.
        pair(z, bez, this->*p.grupa, this->*p.strona);
        break;
    case Zachowanie::Dokumenty:
        both(&TfmFILTR_dzialka::otherPair);
        break;
    case Zachowanie::Uzytki:
        both(&TfmFILTR_dzialka::landUsePair);
        break;
    case Zachowanie::Wylacznie:
        both(&TfmFILTR_dzialka::exclusivePair);
        break;
    case Zachowanie::Unikalne:
        both(&TfmFILTR_dzialka::uniquePair);
        break;
    }
}

// A pair of the group boxes "z"/"bez": one at a time, showing its group box
// and its tab.
void TfmFILTR_dzialka::pair(QCheckBox *z, QCheckBox *bez, QGroupBox *box, QWidget *tabPage)
{
    // A tick clears the other box, shows the group box and brings its tab forward. Clearing a box
    // hides the group box only when the other box is clear as well, so unticking z while bez is
    // clear hides it.
    auto clicked = [this, box, tabPage](QCheckBox *self, QCheckBox *other) {
        if (self->isChecked()) {
            {
                const QSignalBlocker b(other);
                other->setChecked(false);
            }
            box->setVisible(true);
            PageControl1->setCurrentWidget(tabPage);
        } else if (!other->isChecked()) {
            box->setVisible(false);
        }
    };
    connect(z, &QCheckBox::toggled, this, [=] { clicked(z, bez); });
    connect(bez, &QCheckBox::toggled, this, [=] { clicked(bez, z); });
}

void TfmFILTR_dzialka::otherPair(QCheckBox *clicked, QCheckBox *other)
{
    {
        // Without the blocker, clearing the other box would re-enter this handler with the roles
        // swapped and untick the box just ticked.
        const QSignalBlocker b(other);
        other->setChecked(false);
    }
    // Runs on untick as well: after unticking cbZdok both boxes are clear, gbDokument hides, yet
    // tsDokumenty still becomes the current page.
    gbDokument->setVisible(clicked->isChecked());
    PageControl1->setCurrentWidget(tsDokumenty);
}

void TfmFILTR_dzialka::landUsePair(QCheckBox *clicked, QCheckBox *other)
{
    {
        const QSignalBlocker b(other);
        other->setChecked(false);
    }
    // The land uses are refilled on every tick, not only the first.
    if (clicked->isChecked())
        WypelnijUzytki(static_cast<QListWidget *>(clbUzytki));
    clbUzytki->setVisible(clicked->isChecked());
    ckSelAllUzytki->setVisible(clicked->isChecked());
    PageControl1->setCurrentWidget(tsUzytki);
}

void TfmFILTR_dzialka::exclusivePair(QCheckBox *clicked, QCheckBox *other)
{
    // Only a tick acts; unticking leaves the other box as it is.
    if (clicked->isChecked()) {
        const QSignalBlocker b(other);
        other->setChecked(false);
    }
}

void TfmFILTR_dzialka::uniquePair(QCheckBox *clicked, QCheckBox *other)
{
    exclusivePair(clicked, other);
    // The page switch happens on every toggle, untick included.
    PageControl1->setCurrentWidget(tsUnikalne);
}

void TfmFILTR_dzialka::ckSelAllUzytkiClick()
{
    clbUzytki->setAllChecked(ckSelAllUzytki->isChecked());
}

void TfmFILTR_dzialka::FormCreate()
{
    MoznaZmienic = true;
    // A new code each time the dialog is created. It keys this dialog's work rows until the
    // destructor drops them.
    kop_ = NowyKod(2);
    sp_rodzaj->openProc();
    QZASOB->open();
    // Clears before any list is filled; it also empties cklbStawkiProc and closes QZ.
    WyczyscKryteria();
    Warunek.clear();
    // The check lists are shown on their tabs at once; the pick lists of the
    // combo boxes fill when they first drop down.
    fillFromQuery(QRGR1, clGrupy, QStringLiteral("opis"));
    // Closed before its parameter changes, as QO is in QJEAfterScroll.
    QSL->close();
    QSL->setParam(QStringLiteral("typ"), 15);
    fillFromQuery(QSL, CheckListBox2, QStringLiteral("OPIS"));
    QJE->open();
    // The first unit is chosen and its precincts listed. Then the unit used last replaces it, if
    // it is still present.
    if (!QJE->isEmpty()) {
        QJE->first();
        cbEDje->setKeyValue(QJE->field(QStringLiteral("kod")).value());
        QJEAfterScroll();
    }
    // OstatniaJednostka is stored by FormClose; zero or less means there is no earlier choice.
    if (OstatniaJednostka > 0 && QJE->locate(QStringLiteral("kod"), {OstatniaJednostka}))
        cbEDje->setKeyValue(OstatniaJednostka);
}

void TfmFILTR_dzialka::QJEAfterScroll()
{
    // The typed text is read first and put back after the refill, so a precinct typed by hand
    // survives a change of unit. When QJE is inactive or empty, the method returns before putting
    // it back.
    const QString typed = cbEDobreb->currentText();
    cbEDobreb->clear();
    if (!QJE->isActive() || QJE->isEmpty())
        return;
    QO->close();
    QO->setParam(QStringLiteral("kje"), QJE->field(QStringLiteral("kod")).toInt());
    fillFromQuery(QO, cbEDobreb, QStringLiteral("obreb"));
    cbEDobreb->setEditText(typed);
}

void TfmFILTR_dzialka::showEvent(QShowEvent *event)
{
    // WybranyKod is reset on each show, before a search may set it. The height is fitted here
    // because Qt has sized the dialog by now.
    FormActivate();
    dopasujWysokosc();
    QDialog::showEvent(event);
}

void TfmFILTR_dzialka::FormActivate()
{
    WybranyKod = 0;
}

void TfmFILTR_dzialka::done(int result)
{
    // QDialog's close, accept and reject all pass through done, so the unit is saved however the
    // dialog ends.
    FormClose();
    QDialog::done(result);
}

void TfmFILTR_dzialka::FormClose()
{
    OstatniaJednostka = cbEDje->keyValue().toInt();
    FiltrDzialekZamkniety = true;
}

// A double click on the unit's or the stock's caption clears its choice.
// "." clears the criteria, except while a text or number is being typed, so
// that "1.5" can be entered; the key goes on to the control either way.
bool TfmFILTR_dzialka::eventFilter(QObject *watched, QEvent *event)
{
    // A key goes first to the focused control, then to its parents while
    // none takes it: only its first receiver decides.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == lbJE)
            lbJEDblClick();
        else if (watched == lbZASOB)
            lbZASOBDblClick();
    }
    // The same KeyPress reaches this filter again for each parent it is offered to. dotEvent_
    // keeps only the first receiver's decision, so a "." passed on by a line edit does not clear
    // the criteria at its parent. A key release forgets the event.
    if (event->type() == QEvent::KeyRelease)
        dotEvent_ = nullptr;
    else if (event->type() == QEvent::KeyPress && event != dotEvent_
             && static_cast<QKeyEvent *>(event)->text() == QLatin1String(".")) {
        dotEvent_ = event;
        QWidget *w = qobject_cast<QWidget *>(watched);
        const auto *combo = qobject_cast<QComboBox *>(w);
        const bool typing = qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w)
            || (combo && combo->isEditable());
        if (!typing)
            WyczyscKryteria();
    }
    // Never consumes the event, so the key or click still reaches the control.
    return QDialog::eventFilter(watched, event);
}

void TfmFILTR_dzialka::lbJEDblClick()
{
    cbEDje->setKeyValue(0);
    cbEDobreb->clear();
    cbEDobreb->setEditText(QString());
}

void TfmFILTR_dzialka::lbZASOBDblClick()
{
    dblZASOB->setKeyValue(0);
}

void TfmFILTR_dzialka::WyczyscKryteria()
{
    // Texts of the criteria: every edit and every editable box. The
    // unique-name choice, a pick-only list, stays.
    for (QLineEdit *e : findChildren<QLineEdit *>()) {
        // Line edits inside combo boxes are skipped; their text is cleared through setEditText
        // below.
        if (qobject_cast<QComboBox *>(e->parentWidget()))
            continue;
        e->clear();
    }
    for (QComboBox *c : findChildren<QComboBox *>())
        if (c->isEditable())
            c->setEditText(QString());
    // Unticking runs each pair's handler wherever the state changes, hiding group boxes and
    // switching tabs. When several pairs were ticked, the last one in table order decides the
    // current page.
    for (const ParaKryteriow &p : paryKryteriow()) {
        uncheck(this->*p.z);
        uncheck(this->*p.bez);
    }
    // Unticking CBoplaty runs CBoplatyClick, which hides the fee options.
    for (QCheckBox *c : {cbBezGrupRodzajowych, cbWartosc, CBoplaty, cbRaty, cbZMdz_wartosc, cbZMosoba_dopis,
                         CBZMfiltr_osoby, CBCharaktery})
        uncheck(c);
    cbEDje->setKeyValue(0);
    dblZASOB->setKeyValue(0);
    dblWartosc->setKeyValue(0);
    // The rates come back on the next visit of tsOplaty.
    cklbStawkiProc->clearItems();
    // With QZ closed, parcelCriteria sends no change.
    QZ->close();
}

void TfmFILTR_dzialka::BitBtn2Click()
{
    WyczyscKryteria();
}

void TfmFILTR_dzialka::BitBtn3Click()
{
    // Cleared before closing, so the caller finds no condition.
    Warunek.clear();
    close();
}

void TfmFILTR_dzialka::PageControl1Change()
{
    QWidget *page = PageControl1->currentWidget();
    // Holding kinds are filled once, the changes are opened only when closed, and the rates are
    // refilled on every visit.
    if (page == tsCharakter)
        fillHoldingKinds();
    else if (page == tsZmiany) {
        if (!QZ->isActive())
            QZ->open();
        gridZ->setFocus();
    } else if (page == tsOplaty)
        fillRates();
}

void TfmFILTR_dzialka::fillHoldingKinds()
{
    if (holdingKindsFilled_)
        return;
    // Later visits keep the user's ticks because the list is not refilled.
    holdingKindsFilled_ = true;
    fillFromQuery(QCH, LBcharakter, QStringLiteral("opis"));
}

void TfmFILTR_dzialka::fillRates()
{
    fillFromQuery(Qstawka, cklbStawkiProc, QStringLiteral("procent"));
    // cbPrzypisyUwzgl follows whether any rate is ticked after the refill.
    cklbStawkiProcClickCheck();
}

void TfmFILTR_dzialka::CBoplatyClick()
{
    gbOplaty->setVisible(CBoplaty->isChecked());
    // Re-derives the rate panel and cbRaty, then clears both VAT buttons, so the VAT list empties
    // and the criteria read VAT as None.
    RGoplatyClick();
    clearRadios({rbZVAT, rbBezVAT});
    rgVATClick();
    cbRaty->setChecked(false);
    cbRaty->setEnabled(CBoplaty->isChecked());
}

void TfmFILTR_dzialka::RGoplatyClick()
{
    // With CBoplaty and rbZOplatami ticked, the rates panel and VAT box show and cbRaty is
    // enabled. Choosing rbBezOplat hides them, clears cbRaty and disables it.
    const bool with = rbZOplatami->isChecked();
    pnStawki->setVisible(with);
    if (!with)
        cbRaty->setChecked(false);
    cbRaty->setEnabled(with && CBoplaty->isChecked());
    gbVAT->setVisible(with);
    rgVATClick();
}

void TfmFILTR_dzialka::rgVATClick()
{
    // The list is rebuilt on each call, so earlier ticks are lost. When rbZVAT is chosen every
    // rate is listed and ticked, and the select-all menu is offered only when there is at least
    // one rate.
    const bool with = rbZVAT->isChecked();
    checkLBVAT->setVisible(with);
    checkLBVAT->clearItems();
    checkLBVAT->setSelectAllMenu(false);
    if (!with)
        return;
    QList<PozycjaListy> rates;
    WypelnijStawkiProcentowe(&rates);
    for (const PozycjaListy &rate : std::as_const(rates))
        checkLBVAT->addItem(rate.tekst, rate.obiekt);
    if (checkLBVAT->count() > 0) {
        checkLBVAT->setSelectAllMenu(true);
        checkLBVAT->setAllChecked(true);
    }
}

void TfmFILTR_dzialka::cbCyklClick()
{
    gbCykl->setVisible(cbCykl->isChecked());
    // cklbStawkiProcClickCheck also sets cbPrzypisyUwzgl; whichever handler ran last decides it.
    cbPrzypisyUwzgl->setChecked(cbCykl->isChecked());
}

void TfmFILTR_dzialka::cklbStawkiProcClickCheck()
{
    cbPrzypisyUwzgl->setChecked(cklbStawkiProc->checkedCount() > 0);
}

parcels::ParcelFilterCriteria TfmFILTR_dzialka::Kryteria() const
{
    // Only reads the controls; the three parts fill disjoint fields of one struct.
    parcels::ParcelFilterCriteria c;
    parcelCriteria(c);
    pageCriteria(c);
    personCriteria(c);
    return c;
}

// The parcel's own fields, the change and the sort.
void TfmFILTR_dzialka::parcelCriteria(parcels::ParcelFilterCriteria &c) const
{
    c.deleted = cbUsuniete->isChecked();
    c.sort = cbSort->currentIndex();
    // A change is sent only when QZ is open and positioned on a row.
    if (QZ->isActive() && !QZ->isEmpty() && !QZ->eof())
        c.changeKod = QZ->field(QStringLiteral("kod")).toInt();
    c.changedValue = cbZMdz_wartosc->isChecked();
    c.personsOfChange = cbZMosoba_dopis->isChecked();
    c.limitPersons = CBZMfiltr_osoby->isChecked();
    c.remarks = edUwagi->text();
    c.unit = cbEDje->keyValue().toInt();
    c.precinct = text(cbEDobreb);
    c.inventoryNumber = edtNrInwentarzowy->text();
    c.inventory = {chbxZnrInwentarzowym->isChecked(), chbxBezNrInwentarzowego->isChecked()};
    c.stockKind = dblZASOB->keyValue().toInt();
    c.number = edn1->text();
    c.sheet = EDn2->text();
    c.oldNumber = ED_stary_NRDZ->text();
    c.documentFile = EDkarta->text();
    c.acquisition = text(edKomuna1);
    c.areaFrom = ED_pow_OD->text();
    c.areaTo = ED_pow_DO->text();
    c.valueFrom = ED_wartosc_szacunek_OD->text();
    c.valueTo = ED_wartosc_szacunek_DO->text();
    c.valueM2From = ED_WARTOSC_M2_OD->text();
    c.valueM2To = ed_WARTOSC_M2_DO->text();
    c.useValueKind = cbWartosc->isChecked();
    c.valueKind = dblWartosc->keyValue().toInt();
    c.ownership = cbUwzgledniac->isChecked();
    c.street = text(cbULICA);
    c.houseNumber = Ed_nrd->text();
    c.feeUpdateFrom = me_data_akt_oplaty_od->text();
    c.feeUpdateTo = me_data_akt_oplaty_do->text();
}

void TfmFILTR_dzialka::pageCriteria(parcels::ParcelFilterCriteria &c) const
{
    // Each group opens with its {z, bez} ticks, followed by its fields in the struct's order.
    c.planUse = {{cbPlanWykZ->isChecked(), cbPlanWykBez->isChecked()}, edROK_od->text(), edROK_do->text(),
                 text(cbRodzaj_plan), edPlan_opis->text()};
    c.contracts = {{cbUmowyZ->isChecked(), cbUmowyBez->isChecked()}, text(cbRodzaj), edSygnatura->text(),
                   edData_OD->text(), edData_DO->text(), edData_koniec_OD->text(),
                   edData_koniec_DO->text(), text(cbSposob), edOPIS->text()};
    c.claims = {{cbRoszczeniaZ->isChecked(), cbRoszczeniaBez->isChecked()}, text(cbRodzajRoszczenia),
                edTrescRoszczenia->text()};
    c.proceedings = {{cbPostepowaniaZ->isChecked(), cbPostepowaniaBez->isChecked()},
                     text(cbRodzajPostepowania), edTrescPostepowania->text()};
    auto &f = c.fees;
    f.use = CBoplaty->isChecked();
    f.without = rbBezOplat->isChecked();
    f.instalments = cbRaty->isChecked();
    f.charges = cbPrzypisyUwzgl->isChecked();
    f.cyclic = cbCykl->isChecked();
    f.percentages = checkedTexts(cklbStawkiProc);
    f.discountUse = cbZnizka->isChecked();
    f.discount = edZNIZKA->text();
    // None is the state left by CBoplatyClick, where neither button is checked.
    f.vat = rbZVAT->isChecked() ? parcels::ParcelFilterCriteria::Fees::With
        : rbBezVAT->isChecked() ? parcels::ParcelFilterCriteria::Fees::Without
                                : parcels::ParcelFilterCriteria::Fees::None;
    // The VAT items carry their codes as data, which are sent as integers.
    for (const QVariant &code : checkLBVAT->checkedData())
        f.vatCodes << code.toInt();
    c.landUses = {{ckKlasouzytkiIN->isChecked(), ckKlasouzytkiNOTIN->isChecked()}, checkedTexts(clbUzytki)};
    c.valuations = {{cbWycenyZ->isChecked(), CBWYCENY->isChecked()}, ED_DATA_WYCENY_OD->text(),
                    ED_DATA_WYCENY_DO->text(), text(ED_RODZAJ_WYCENY), chbxWartoscEwidencyna->isChecked()};
    auto &d = c.documents;
    d.boxes = {cbZdok->isChecked(), cbBEZdok->isChecked()};
    // Document kinds are worked out only when one of the two document boxes is ticked.
    if (d.boxes.with || d.boxes.without)
        d.kinds = WarunekRodzajowDokumentow(CheckListBox2, false);
    d.signature = ED_SYGNATURA_DOK->text();
    d.source = text(ed_Zrodlo1);
    d.description = ED_OPIS_DOK->text();
    d.dateFrom = ED_DATA_DOK_OD->text();
    d.dateTo = ED_DATA_DOK_DO->text();
    d.receivedFrom = ED_DATA_WPLYWU_OD->text();
    d.receivedTo = ED_DATA_WPLYWU_DO->text();
    d.validFrom = ED_DATA_UPRAW_OD->text();
    d.validTo = ED_DATA_UPRAW_DO->text();
    c.utilities = {{cbUzbrojenieZ->isChecked(), cbUzbrojenieBez->isChecked()}, text(cbUzbrojenie),
                   edOpisUzbrojenie->text()};
    c.usageGroups = {text(edKRST), text(edGrupaN), Ed_uzytk_opis->text(), cbGrupy->isChecked(),
                     rbGrupyBez->isChecked(), checkedTexts(clGrupy), cbBezGrupRodzajowych->isChecked()};
    c.spatialPlan = {{cbPlanZagZ->isChecked(), cbPlanZagBez->isChecked()}, ED_PLAN_SYMBOL->text(),
                     ED_PLAN_TRESC->text(), ED_PLAN_INFO->text()};
    c.rights = {{cbOgrPrawoZ->isChecked(), cbOgrPrawoBez->isChecked()}, text(edPrawaRodzaj),
                ED_PRAWA_OPIS->text()};
}

// The holders: the person, the holding and the unique name.
void TfmFILTR_dzialka::personCriteria(parcels::ParcelFilterCriteria &c) const
{
    c.natural = {text(cbNazwisko), text(cbImie), text(cbPESEL), text(cbINNY), text(cbMiastoF),
                 text(cbULICAF), edNRDF->text(), ednrMF->text(), cbKODPF->text()};
    c.legal = {text(edNazwaP1), text(cbNIP), text(cbREGON), text(cbMiastoP), text(cbUlicaP),
               edNrdP->text(), edNrLP->text(), cbKODPP->text()};
    c.holdingKind = text(cbKCH);
    // No chosen item, index -1, sends an empty name.
    c.uniqueName = cbSlownikUnik->currentIndex() >= 0 ? cbSlownikUnik->currentText() : QString();
    c.withUniqueName = ckbZnazwaUnik->isChecked();
    c.withoutUniqueName = ckbBezNazwyUnik->isChecked();
    c.file = edteczka->text();
    c.personCount = edOsob->text();
    c.holdingKindsUse = CBCharaktery->isChecked();
    c.holdingKindsWithout = rbCharakterBez->isChecked();
    c.holdingKinds = checkedTexts(LBcharakter);
    c.shareNumerator = edLICZNIK->text();
    c.shareDenominator = edMIANOWNIK->text();
    c.personKind = text(cbRODZAJ_OSOBY);
    c.rightStartFrom = edOP_POCZ_OD->text();
    c.rightStartTo = edOP_POCZ_DO->text();
    c.rightEndFrom = edOP_KON_OD->text();
    c.rightEndTo = edOP_KON_DO->text();
}

void TfmFILTR_dzialka::BitBtn1Click()
{
    // KodZmiany is passed along with kop_. Sortowanie is taken even when the build fails.
    const parcels::ParcelFilterResult r = parcels::buildParcelFilter(Kryteria(), kop_, KodZmiany);
    Sortowanie = r.sortowanie;
    if (r.failed()) {
        platform::ui::messageBox(r.error, r.errorCaption, platform::ui::Icon::Error, platform::ui::btOk);
        // errorField is matched against the widgets' object names. The pages holding the field are
        // shown before it takes focus; when no widget matches, only the message is shown.
        if (auto *field = findChild<QWidget *>(r.errorField)) {
            platform::ui::showPagesOf(field);
            field->setFocus();
        }
        return;
    }
    // An empty result keeps the dialog open and leaves Warunek unchanged.
    if (r.empty)
        return;
    // The rows are stored under kop_, and the destructor drops them again.
    parcels::prepareFilterWorkRows(dmRolvana->ADO, r, kop_);
    // Only a positive limit sets WybranyKod; otherwise the 0 set in FormActivate stays.
    if (r.limitToChange > 0)
        WybranyKod = r.limitToChange;
    Warunek = r.warunek;
    // The condition is logged before the dialog closes.
    TLogger::Log(EventsLogger, QStringLiteral("Filtr:") + Warunek);
    close();
}
