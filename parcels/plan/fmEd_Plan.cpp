/*
 * Edits one spatial-plan entry of M_PLAN and the parcels assigned to it through M_DZ_PLAN. QP
 * holds the single entry chosen by Kod, and opening or scrolling it rereads QD, the assigned
 * parcels. QJE's unit row drives QOB, the precincts, whose scroll rereads QDW, the precinct's
 * parcels not yet assigned. The navigator's Post is routed through Zapisz, so a new entry is saved
 * together with the assignment of KodDzialki. Typing an existing symbol, or picking an entry
 * through the filter, takes that entry over instead. Callers set Kod, KodDzialki and Kje after
 * construction, because FormCreate resets them.
 */
#include "parcels/plan/fmEd_Plan.h"

#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "app/fmWybOB_formularz.h"
#include "parcels/changes/ZapisWTransakcji.h"
#include "parcels/plan/ZapisyPlanu.h"
#include "parcels/plan/fmFiltr_plan.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbMemo.h"
#include "platform/ui/Messages.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using platform::db::DatasetState;
using platform::db::Query;
using platform::ui::DBNavigator;

namespace {

// The data module's connection, or null when no data module exists.
platform::db::Connection *polaczenie() { return dmRolvana ? dmRolvana->ADO : nullptr; }

const QString kKod = QStringLiteral("kod");
const QString kKje = QStringLiteral("kje");
const QString kSymbol = QStringLiteral("symbol");
const QString kUstalenia = QStringLiteral("ustalenia");
const QString kInfo = QStringLiteral("info_indywidualna");

void info(const QString &tekst, QWidget *rodzic)
{
    platform::ui::messageBox(tekst, QStringLiteral("INFO"), platform::ui::Icon::Information,
                             platform::ui::btOk, platform::ui::mrOk, rodzic);
}

// A pick list's key counts only as the row its list shows.
int kluczListy(const LookupComboBox *lista, const Query *q)
{
    // A key counts only when the combo's dataset is open and on that same row. For example, key 7
    // while the list sits on kod 5 gives 0, as does any key of 0 or less.
    const int klucz = lista->keyValue().toInt();
    if (klucz <= 0 || !q->isActive() || q->isEmpty() || q->value(kKod).toInt() != klucz)
        return 0;
    return klucz;
}

} // namespace

void PokazEdytorPlanu(int kod, int kodDzialki, int kje, QWidget *wlasciciel)
{
    // exec blocks until the editor closes; WA_DeleteOnClose then frees it, so nothing keeps the
    // pointer.
    auto *edytor = new TfmEd_Plan(wlasciciel);
    edytor->setAttribute(Qt::WA_DeleteOnClose);
    edytor->Kod = kod;
    edytor->KodDzialki = kodDzialki;
    edytor->Kje = kje;
    edytor->exec();
}

TfmEd_Plan::TfmEd_Plan(QWidget *parent)
    : QDialog(parent),
      QJE(new Query(polaczenie(), this)),
      QP(new Query(polaczenie(), this)),
      QD(new Query(polaczenie(), this)),
      QOB(new Query(polaczenie(), this)),
      QDW(new Query(polaczenie(), this)),
      QPP(new Query(polaczenie(), this)),
      dsD(new platform::db::QueryModel(QD, this)),
      dblJE(new LookupComboBox(QJE, kKod, {QStringLiteral("nazwa"), QStringLiteral("teryt")}, this)),
      DBEdit1(new platform::ui::DbEdit(QP, kSymbol, this)),
      DBMemo1(new platform::ui::DbMemo(QP, kUstalenia, this)),
      DBMemo2(new platform::ui::DbMemo(QP, QStringLiteral("zalecenia"), this)),
      DBN(new DBNavigator(QP, this)),
      BitBtn3(new QPushButton(QStringLiteral("&Filtr"), this)),
      DBGrid1(new platform::ui::DBGrid(this)),
      DBMemo3(new platform::ui::DbMemo(QD, kInfo, this)),
      dblOB(new LookupComboBox(QOB, kKod, {QStringLiteral("obreb")}, this)),
      dblDZ(new LookupComboBox(QDW, kKod, {QStringLiteral("dzialka")}, this)),
      btDopisz(new QPushButton(QStringLiteral("Dopisz"), this)),
      btUsun(new QPushButton(QStringLiteral("Usuń"), this))
{
    setObjectName(QStringLiteral("fmEd_Plan"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);

    QJE->setSql(QStringLiteral("select kod, teryt, nazwa from M_je order by nazwa"));
    QP->setSql(QStringLiteral("select kod, kje, symbol, ustalenia, zalecenia, kz , kz1, kz2 from\n"
                              "M_PLAN where kod=:kod"));
    // Starts at 0; FormActivate opens QP with it when no entry key was given, and replaces it
    // through przejdzDoWpisu otherwise.
    QP->setParam(kKod, 0);
    QP->setUpdateTable(QStringLiteral("M_PLAN"), {kKod});
    // so.kod, renamed kod1, is the assignment's key, used by Usuń and by the note update; d.kod is
    // the parcel. Current assignments and those closed by :kz are listed, or all of them when
    // :arch > 0. The sheet is appended to the number as .AR_ when o.nd_ark is 1.
    QD->setSql(QStringLiteral(
        "select\n"
        "so.kod as kod1,\n"
        "d.kod,\n"
        "case wyr\n"
        " when 'M' then o.numer || ' - ' || o.nazwa\n"
        "else o.nazwa || ' - ' || o.numer end as obreb,\n"
        "d.numer || case\n"
        "            when o.nd_ark=1 then '.AR_'||coalesce(d.arkusz,'')\n"
        "            else '' end as dzialka,\n"
        "so.info_indywidualna\n"
        "from M_DZ_PLAN so join M_DZIALKA d join M_Obreby o on d.ko=o.kod\n"
        "on so.kd=d.kod\n"
        "where  so.kp= :kp and\n"
        "(so.kz is null or so.kz= :kz or :arch >0)\n"
        "order by obreb,d.n1,d.n2,d.arkusz"));
    QOB->setSql(QStringLiteral(
        "select kod, \n"
        "case wyr when 'M' then numer||' - '||nazwa else nazwa||' - '||numer end as obreb\n"
        "from M_OBREBY where kje=:kje\n"
        "order by obreb"));
    // Parcels of precinct :ko with no current assignment to entry :kp, i.e. those that Dopisz may
    // still add.
    QDW->setSql(QStringLiteral(
        "select d.kod,d.numer || case when o.nd_ark=1 then '.AR_'||coalesce(d.arkusz,'') else '' end as dzialka\n"
        "from M_DZIALKA d join M_Obreby o on d.ko=o.kod\n"
        "where d.ko= :ko and not d.kod in\n"
        "(select kd from M_DZ_PLAN where  kz is null and kp=:kp)\n"
        "order by d.n1,d.n2,d.arkusz"));
    // The symbol is matched in the entry's own unit, letter case aside.
    QPP->setSql(QStringLiteral("select kod from M_PLAN where upper(symbol) = upper(:symbol) and \n"
                               "kje=:kje"));

    DBEdit1->setMaxLength(50);
    DBMemo1->setMaxLength(1500);
    DBMemo2->setMaxLength(1500);
    DBMemo3->setMaxLength(255);
    // Read-only until a double click puts QD into Edit; dsDStateChange keeps this in step with
    // QD's state.
    DBMemo3->setReadOnly(true);
    DBMemo3->setToolTip(
        QStringLiteral("Podwójne kliknięcie uruchami tryb edycji informacji indywidualnej dla działki.\n"
                       "Zapis informacji indywidualnej następuje poprzez klawisz Enter.\n"
                       "Wyjście (anulowanie operacji) z trybu edycji klawisz Esc."));
    // Insert is not offered at first; FormActivate adds it only when no entry key was given.
    DBN->setVisibleButtons({DBNavigator::Edit, DBNavigator::Post, DBNavigator::Cancel});
    DBN->setHint(DBNavigator::Edit, QStringLiteral("MODYFIKUJ POZYCJĘ (EDYCJA)"));
    DBN->setHint(DBNavigator::Post, QStringLiteral("ZAPISZ "));
    DBN->setHint(DBNavigator::Cancel, QStringLiteral("PORZUĆ MODYFIKACJĘ/NOWĄ POZYCJĘ"));
    DBN->setHint(DBNavigator::Insert, QStringLiteral("NOWA POZYCJA (WSTAW)"));
    // Shown only while a new entry is typed; see dsPStateChange.
    BitBtn3->setVisible(false);
    for (QPushButton *b : {BitBtn3, btDopisz, btUsun})
        b->setAutoDefault(false);
    // The grid shows only the two labels; the assignment's note is shown by DBMemo3.
    dsD->setColumns({{QStringLiteral("dzialka"), QStringLiteral("Działka")},
                     {QStringLiteral("obreb"), QStringLiteral("Obręb")}});
    DBGrid1->setQueryModel(dsD);
    DBGrid1->setColumnWidth(0, 120);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);

    auto *grupaJE = new QGroupBox(QStringLiteral("&Wybór jednostki ewidencyjnej"), this);
    auto *uJE = new QHBoxLayout(grupaJE);
    uJE->addWidget(dblJE, 1);
    auto etykieta = [this](const QString &tekst, QWidget *pole) {
        auto *l = new QLabel(tekst, this);
        l->setBuddy(pole);
        return l;
    };
    auto *wpis = new QGridLayout;
    wpis->addWidget(etykieta(QStringLiteral("S&ymbol ustaleń :"), DBEdit1), 0, 0);
    wpis->addWidget(DBEdit1, 0, 1);
    wpis->addWidget(BitBtn3, 0, 2);
    wpis->addWidget(etykieta(QStringLiteral("&Treść ustaleń szczegółowych :"), DBMemo1), 1, 0,
                    Qt::AlignTop);
    wpis->addWidget(DBMemo1, 1, 1, 1, 2);
    wpis->addWidget(etykieta(QStringLiteral("&Informacje - zalecenia :"), DBMemo2), 2, 0, Qt::AlignTop);
    wpis->addWidget(DBMemo2, 2, 1, 1, 2);
    wpis->setColumnStretch(1, 1);

    auto *grupaDz = new QGroupBox(QStringLiteral("Działki"), this);
    auto *dopisz = new QGridLayout;
    dopisz->addWidget(etykieta(QStringLiteral("Obręb :"), dblOB), 0, 0);
    dopisz->addWidget(dblOB, 0, 1);
    dopisz->addWidget(etykieta(QStringLiteral("Działka :"), dblDZ), 1, 0);
    dopisz->addWidget(dblDZ, 1, 1);
    dopisz->addWidget(btDopisz, 2, 0);
    dopisz->addWidget(btUsun, 2, 1, Qt::AlignLeft);
    dopisz->addWidget(etykieta(QStringLiteral("Informacja indywidualna dla działki :"), DBMemo3), 3,
                      0, 1, 2);
    dopisz->addWidget(DBMemo3, 4, 0, 1, 2);
    dopisz->setColumnStretch(1, 1);
    auto *uDz = new QHBoxLayout(grupaDz);
    uDz->addWidget(DBGrid1, 1);
    uDz->addLayout(dopisz, 1);

    auto *uklad = new QVBoxLayout(this);
    uklad->addWidget(grupaJE);
    uklad->addWidget(DBN, 0, Qt::AlignLeft);
    uklad->addLayout(wpis, 3);
    uklad->addWidget(grupaDz, 2);
    resize(860, 680);

    // These hooks form the chain: QP's open sets the unit list, QP's scroll rereads the assigned
    // parcels, QJE's scroll the precincts, and QOB's scroll the free parcels.
    QP->AfterOpen = [this](Query &q) { QPAfterOpen(q); };
    QP->AfterScroll = [this](Query &q) { QPAfterScroll(q); };
    QP->BeforeInsert = [this](Query &q) { QPBeforeInsert(q); };
    QP->OnNewRecord = [this](Query &q) { QPNewRecord(q); };
    QP->BeforePost = [this](Query &q) { QPBeforePost(q); };
    QP->AfterPost = [this](Query &q) { QPAfterPost(q); };
    // Entries are never deleted from this form.
    QP->BeforeDelete = [](Query &) { throw platform::Abort(); };
    QJE->AfterScroll = [this](Query &q) { QJEAfterScroll(q); };
    QOB->AfterScroll = [this](Query &q) { QOBAfterScroll(q); };
    QD->BeforePost = [this](Query &q) { QDBeforePost(q); };
    // State changes drive the filter button's visibility and the note's read-only flag and
    // caption.
    connect(QP, &Query::stateChanged, this, &TfmEd_Plan::dsPStateChange);
    connect(QD, &Query::stateChanged, this, &TfmEd_Plan::dsDStateChange);
    // The entry is posted with its assignment in one transaction.
    DBN->BeforeAction = [this](DBNavigator::Button b) {
        if (b == DBNavigator::Post) {
            Zapisz();
            // The abort stops the navigator's own post once Zapisz has written or refused the
            // entry.
            throw platform::Abort();
        }
    };
    // The eventFilter handles focus in and out of the symbol, focus into the parcel combo, and the
    // note's double click and keys. The viewport is watched too, because the memo's mouse events
    // reach it.
    DBEdit1->installEventFilter(this);
    dblDZ->installEventFilter(this);
    DBMemo3->installEventFilter(this);
    DBMemo3->viewport()->installEventFilter(this);
    connect(BitBtn3, &QPushButton::clicked, this, &TfmEd_Plan::BitBtn3Click);
    connect(btDopisz, &QPushButton::clicked, this, &TfmEd_Plan::btDopiszClick);
    connect(btUsun, &QPushButton::clicked, this, &TfmEd_Plan::btUsunClick);

    FormCreate();
}

void TfmEd_Plan::FormCreate()
{
    // FormCreate resets the caller's fields, so they must be set between construction and showing.
    tytul_ = QStringLiteral("Plan zagospodarowania przestrzennego");
    setWindowTitle(tytul_);
    dblJE->setKeyValue(QVariant());
    QJE->open();
    KodDzialki = 0;
    Kje = 0;
    Kod = 0;
    WybranyKod = 0;
    zapamietanySymbol_.clear();
}

void TfmEd_Plan::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TfmEd_Plan::FormActivate()
{
    // A unit fixed by the caller selects the unit list and locks it.
    if (Kje > 0) {
        QJE->locate(kKod, {Kje});
        dblJE->setKeyValue(Kje);
        dblJE->setEnabled(false);
    }
    // Without an entry key QP opens on its initial parameter and Insert is offered; with a key the
    // entry is loaded and its unit locked.
    if (Kod < 1) {
        if (!QP->isActive())
            QP->open();
        DBN->setVisibleButtons(
            {DBNavigator::Insert, DBNavigator::Edit, DBNavigator::Post, DBNavigator::Cancel});
    } else {
        przejdzDoWpisu(Kod);
        dblJE->setEnabled(false);
    }
    if (Kje > 0 || Kod > 0)
        DBEdit1->setFocus();
    else
        dblJE->setFocus();
}

// The stamp for kz1 and kz2: the open change, or 1 when none is open.
int TfmEd_Plan::stempel() const { return StempelZmiany(KodZmiany); }

// 0 while the entry has no saved key, so nothing is assigned to or listed under an unsaved row.
int TfmEd_Plan::kodWpisu() const
{
    if (!QP->isActive() || QP->isEmpty() || QP->state() == DatasetState::Insert)
        return 0;
    return QP->value(kKod).toInt();
}

// Reopening fires QPAfterOpen, which sets the unit list to the entry's unit.
void TfmEd_Plan::przejdzDoWpisu(int kod)
{
    QP->close();
    QP->setParam(kKod, kod);
    QP->open();
}

void TfmEd_Plan::QPAfterOpen(Query &q)
{
    if (q.isEmpty())
        return;
    // The first row is not current yet while the dataset opens.
    const QVariant kje = q.valueAt(0, q.fieldIndex(kKje));
    QJE->locate(kKod, {kje});
    dblJE->setKeyValue(kje);
}

void TfmEd_Plan::otworzPrzypisane(int kz)
{
    // Current assignments plus those closed by kz; this form sets arch only to 0, so older ones
    // are never listed here.
    QD->close();
    QD->setParam(QStringLiteral("kp"), kodWpisu());
    QD->setParam(QStringLiteral("kz"), kz);
    QD->setParam(QStringLiteral("arch"), 0);
    QD->open();
}

void TfmEd_Plan::otworzWolne()
{
    // An entry without a key gets no free-parcel list; the previous list stays as it was.
    if (!QP->isActive() || QP->isEmpty() || QP->state() == DatasetState::Insert)
        return;
    QDW->close();
    // No precinct row gives ko 0.
    QDW->setParam(QStringLiteral("ko"), QOB->isActive() && !QOB->isEmpty() ? QOB->value(kKod).toInt() : 0);
    QDW->setParam(QStringLiteral("kp"), QP->value(kKod).toInt());
    QDW->open();
    // The parcel chosen stays chosen while the list still offers it.
    const QVariant wybrana = dblDZ->keyValue();
    // Otherwise the combo is cleared, so Dopisz cannot add a parcel the list no longer offers.
    if (wybrana.isNull() || !QDW->locate(kKod, {wybrana}))
        dblDZ->setKeyValue(QVariant());
}

// With no open change, stempel gives 1, so rows whose kz is 1 are listed along with the current
// ones.
void TfmEd_Plan::QPAfterScroll(Query &) { otworzPrzypisane(stempel()); }

void TfmEd_Plan::QJEAfterScroll(Query &q)
{
    QOB->close();
    // With no unit row, kje 0 is used.
    QOB->setParam(kKje, q.isEmpty() ? 0 : q.value(kKod).toInt());
    QOB->open();
}

void TfmEd_Plan::QOBAfterScroll(Query &) { otworzWolne(); }

// Entering the parcel combo rereads the free list, so parcels assigned in the meantime drop out.
void TfmEd_Plan::dblDZEnter() { otworzWolne(); }

void TfmEd_Plan::QPBeforeInsert(Query &)
{
    // A new entry needs a unit: either the caller's Kje or a unit picked in the list that QJE is
    // positioned on.
    if (Kje == 0 && kluczListy(dblJE, QJE) <= 0) {
        info(QStringLiteral("Nie wybrano jednostki ewidencyjnej!"), this);
        throw platform::Abort();
    }
}

void TfmEd_Plan::QPNewRecord(Query &q)
{
    // The same rule as the check above decides the unit written into the new row.
    q.field(kKje).setValue(Kje > 0 ? Kje : kluczListy(dblJE, QJE));
    q.field(QStringLiteral("kz1")).setValue(stempel());
    q.field(QStringLiteral("kz2")).setValue(stempel());
    DBEdit1->setFocus();
}

void TfmEd_Plan::QPBeforePost(Query &q)
{
    // Symbol and provisions must hold more than blanks; the abort keeps the row in insert or edit.
    if (q.value(kSymbol).toString().trimmed().isEmpty()
        || q.value(kUstalenia).toString().trimmed().isEmpty()) {
        info(QStringLiteral("SYMBOL i USTALENIA są atrybutami obligatoryjnymi"), this);
        throw platform::Abort();
    }
    reguly_zmian::StemplujZapis(q, KodZmiany);
    // Recorded here because the state is no longer Insert after the post; QPAfterPost and Zapisz
    // read it.
    wstawiany_ = q.state() == DatasetState::Insert;
}

// Inside the entry's transaction: the parcel goes with its new entry.
void TfmEd_Plan::QPAfterPost(Query &q)
{
    // Only a newly inserted entry assigns the caller's parcel; saving an edited entry adds none.
    if (wstawiany_ && KodDzialki > 0)
        PrzypiszDzialkeDoPlanu(polaczenie(), q.value(kKod).toInt(), KodDzialki, KodZmiany);
}

bool TfmEd_Plan::Zapisz()
{
    // With nothing pending, the entry counts as saved.
    if (!QP->isEditing())
        return true;
    // Cleared first, so a post refused before QPBeforePost leaves no stale true behind.
    wstawiany_ = false;
    ZapiszWTransakcji(polaczenie(), *QP, kKod,
                      {kKje, kSymbol, kUstalenia, QStringLiteral("zalecenia"), QStringLiteral("kz1"),
                       QStringLiteral("kz2")});
    if (QP->isEditing())
        return false; // refused before anything was written
    // After a new entry for a parcel, both lists are reread, so the assignment shows and the
    // parcel leaves the free list.
    if (wstawiany_ && KodDzialki > 0) {
        otworzPrzypisane(KodZmiany);
        otworzWolne();
    }
    return true;
}

void TfmEd_Plan::DBEdit1Enter()
{
    // A new row has no positive kod, so the symbol remembered from the last saved entry seen
    // stays; leaving the field with that symbol triggers no takeover.
    if (QP->isActive() && !QP->isEmpty() && QP->value(kKod).toInt() > 0)
        zapamietanySymbol_ = QP->value(kSymbol).toString();
}

void TfmEd_Plan::DBEdit1Exit()
{
    // A takeover applies only to a new entry made for a parcel.
    if (QP->state() != DatasetState::Insert || KodDzialki <= 0)
        return;
    const QString symbol = QP->value(kSymbol).toString().trimmed();
    if (symbol.isEmpty() || symbol == zapamietanySymbol_)
        return;
    // Only an entry of the unit of the new one is taken over.
    QPP->close();
    QPP->setParam(kSymbol, symbol);
    QPP->setParam(kKje, QP->value(kKje).toInt());
    QPP->open();
    // Exactly one match in the unit is needed; none or several leave the new entry as typed.
    if (QPP->recordCount() != 1)
        return;
    const int kod = QPP->value(kKod).toInt();
    // The parcel is assigned to the existing entry and the typed row is abandoned, so that entry
    // is shown instead.
    PrzypiszDzialkeDoPlanu(polaczenie(), kod, KodDzialki, KodZmiany);
    QP->cancel();
    przejdzDoWpisu(kod);
    // Kod now names the taken-over entry, as if the caller had given it.
    Kod = kod;
    otworzWolne();
}

void TfmEd_Plan::BitBtn3Click()
{
    // The filter dialog is made once and kept, so its criteria persist between uses.
    if (!filtr_)
        filtr_ = new TfmFiltr_plan(this);
    // A new entry's unit is chosen before it is begun; an entry taken over
    // must be of that unit.
    filtr_->Kje = Kje > 0 ? Kje
                          : (QP->state() == DatasetState::Insert ? QP->value(kKje).toInt() : 0);
    filtr_->exec();
    // With no condition, nothing is listed.
    if (filtr_->Warunek.isEmpty())
        return;
    ostatniWarunek_ = filtr_->Warunek;
    WybierzKonturPlanu(ostatniWarunek_);
}

void TfmEd_Plan::WybierzKonturPlanu(const WarunekPlanu &warunek)
{
    // Lists the entries matching the condition; 0 means nothing was picked.
    const int kod = WybierzWpisPlanu(warunek, this);
    if (kod <= 0)
        return;
    // PrzypiszDzialkeDoPlanu adds nothing when the parcel is already assigned to the picked entry.
    if (KodDzialki > 0) {
        PrzypiszDzialkeDoPlanu(polaczenie(), kod, KodDzialki, KodZmiany);
        otworzWolne();
    }
    // A new entry being typed is abandoned in favour of the picked one.
    if (QP->state() == DatasetState::Insert)
        QP->cancel();
    przejdzDoWpisu(kod);
    Kod = kod;
    WybranyKod = 0;
    otworzWolne();
}

void TfmEd_Plan::btDopiszClick()
{
    const int obreb = kluczListy(dblOB, QOB);
    const int dzialka = kluczListy(dblDZ, QDW);
    const int wpis = kodWpisu();
    // All three keys must be real and the entry must not be in edit; otherwise the click does
    // nothing.
    if (obreb <= 0 || dzialka <= 0 || wpis <= 0 || QP->isEditing())
        return;
    // A parcel already current on the entry would get no second row; the free list does not offer
    // one anyway.
    PrzypiszDzialkeDoPlanu(polaczenie(), wpis, dzialka, KodZmiany);
    otworzPrzypisane(stempel());
    otworzWolne();
}

void TfmEd_Plan::btUsunClick()
{
    if (!QD->isActive() || QD->isEmpty())
        return;
    // kod1 is the assignment's key, not the parcel's; the change rules decide whether the row is
    // deleted or closed.
    UsunPrzypisanieDoPlanu(polaczenie(), QD->value(QStringLiteral("kod1")).toInt(), KodZmiany);
    // Both lists are reread, so the parcel leaves the assigned list and may reappear among the
    // free ones.
    QD->close();
    QD->open();
    if (QDW->isActive()) {
        QDW->close();
        QDW->open();
    }
}

void TfmEd_Plan::DBMemo3DblClick()
{
    // A double click starts editing the selected assignment's note; Enter posts it and Esc cancels
    // it in eventFilter.
    if (QD->isActive() && !QD->isEmpty() && QD->state() != DatasetState::Edit)
        QD->edit();
}

// Only the note of the one assignment is written; no register-change column.
void TfmEd_Plan::QDBeforePost(Query &q)
{
    const QVariant kod1 = q.value(QStringLiteral("kod1"));
    Query zapis(polaczenie());
    zapis.setSql(QStringLiteral("update M_DZ_PLAN set info_indywidualna = :info where kod = :kod"));
    const QString tekst = q.value(kInfo).toString();
    // An empty note is stored as NULL.
    zapis.setParam(QStringLiteral("info"), tekst.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                                           : QVariant(tekst));
    zapis.setParam(kKod, kod1);
    // Exactly one row must change; none means the assignment was removed in the meantime.
    if (zapis.execSql() != 1)
        throw platform::db::DbError(platform::db::rowChangedMessage());
    // After the direct update, the dataset's edit is cancelled and the list is reread, back on the
    // same assignment, to show the saved note.
    q.cancel();
    q.requeryAndLocate(QStringLiteral("kod1"), {kod1});
}

void TfmEd_Plan::dsPStateChange() { BitBtn3->setVisible(QP->state() == DatasetState::Insert); }

void TfmEd_Plan::dsDStateChange()
{
    // The note is editable only in Edit, and the caption marks the dataset's state.
    DBMemo3->setReadOnly(QD->state() != DatasetState::Edit);
    switch (QD->state()) {
    case DatasetState::Edit:
        setWindowTitle(tytul_ + QStringLiteral(" [Edycja]"));
        break;
    case DatasetState::Insert:
        setWindowTitle(tytul_ + QStringLiteral(" [Dodawanie]"));
        break;
    default:
        setWindowTitle(tytul_);
        break;
    }
}

bool TfmEd_Plan::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type typ = event->type();
    if (watched == DBEdit1 && typ == QEvent::FocusIn)
        DBEdit1Enter();
    else if (watched == DBEdit1 && typ == QEvent::FocusOut)
        DBEdit1Exit();
    else if (watched == dblDZ && typ == QEvent::FocusIn
             && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
        dblDZEnter();
    else if ((watched == DBMemo3 || watched == DBMemo3->viewport()) && typ == QEvent::MouseButtonDblClick)
        DBMemo3DblClick();
    else if (watched == DBMemo3 && typ == QEvent::KeyPress && QD->state() == DatasetState::Edit) {
        const int klawisz = static_cast<QKeyEvent *>(event)->key();
        // Enter posts the note and Esc cancels it. The key is consumed, so the memo inserts no
        // line and the dialog does not close on Esc.
        if (klawisz == Qt::Key_Return || klawisz == Qt::Key_Enter) {
            QD->post();
            return true;
        }
        if (klawisz == Qt::Key_Escape) {
            QD->cancel();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TfmEd_Plan::FormCloseQuery()
{
    // With nothing pending, the dialog may close.
    if (!QP->isEditing() && !QD->isEditing())
        return true;
    const int odpowiedz = platform::ui::messageBox(
        QStringLiteral("Dane nie zostały zapisane.\nCzy zapisać dane?"), QStringLiteral("Ostrzeżenie"),
        platform::ui::Icon::Warning, platform::ui::btYesNoCancel, platform::ui::mrYes, this);
    if (odpowiedz == platform::ui::mrCancel)
        return false;
    if (odpowiedz == platform::ui::mrYes) {
        // An entry that was refused keeps the dialog open; otherwise a note in edit is posted as
        // well.
        if (!Zapisz())
            return false;
        if (QD->state() == DatasetState::Edit)
            QD->post();
        return true;
    }
    // No: both pending edits are dropped.
    QP->cancel();
    QD->cancel();
    return true;
}

void TfmEd_Plan::FormClose()
{
    QP->close();
    QJE->close();
}

void TfmEd_Plan::done(int result)
{
    // QDialog's accept, reject and the window's close button all pass through done, so each asks
    // about unsaved data first.
    if (!FormCloseQuery())
        return;
    // The datasets are closed only once closing is allowed.
    FormClose();
    QDialog::done(result);
}
