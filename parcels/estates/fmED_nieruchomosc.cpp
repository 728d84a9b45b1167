/*
 * Edits one real estate (a row of M_NIE) in a modal dialog: its designation, value and value kind,
 * and the parcels that belong to it, with its valuations and the holders of its first parcel shown
 * read-only. EdytujNieruchomosc sets Ko, Kod, Kop and TylkoOdczyt, calls FormShow, which opens the
 * row through OtworzQN and QNAfterOpen, then runs the dialog and returns Kod. Saving runs through
 * the QN hooks: QNBeforePost checks the fields, recalculates the holders' fees, posts the row and,
 * for a new real estate, links the parcels picked under Kop, all in one transaction; Przywroc puts
 * the form back when that fails. Parcels are linked and unlinked by direct updates of
 * M_DZIALKA.kn. The flags zapisWiersza_, wierszZapisany_ and usunieta_ carry state between the
 * hooks and the closing checks.
 */
#include "parcels/estates/fmED_nieruchomosc.h"

#include "app/Globals.h"
#include "app/RokOplaty.h"
#include "app/dmRolvana.h"
#include "parcels/ListaPodmiotow.h"
#include "parcels/OknoRatDzialki.h"
#include "parcels/PrzeliczenieOplat.h"
#include "parcels/RegulaWartosci.h"
#include "parcels/PomocZapytan.h"
#include "platform/db/Command.h"
#include "platform/db/DbError.h"
#include "platform/db/ObjectKinds.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/RelatedLists.h"
#include "platform/db/StoredProc.h"
#include "platform/db/TransactionGuard.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/WaitCursor.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

using platform::db::DatasetState;
using platform::db::Decimal;
using platform::db::Query;
using platform::db::QueryModel;
using platform::db::TransactionGuard;
namespace ui = platform::ui;

using pomoc::BezKontrolek;
using pomoc::liczba;

// Hook that opens the valuation list of a real estate: its key, a caption, the read-only flag and
// the parent. While it is empty, a double click on the valuations only reads them again.
std::function<void(int, const QString &, bool, QWidget *)> TfmED_nieruchomosc::PokazWyceny;

namespace {

// Every query and command of the form uses this connection; it is null while dmRolvana is not
// there.
platform::db::Connection *polaczenie() { return dmRolvana ? dmRolvana->ADO : nullptr; }


// Runs one statement outside any dataset and binds every entry of the hash by name.
void wykonaj(const QString &sql, const QVariantHash &parametry)
{
    platform::db::Command c(polaczenie());
    c.setCommandText(sql);
    for (auto it = parametry.begin(); it != parametry.end(); ++it)
        c.setParam(it.key(), it.value());
    c.execute();
}

// A combo box filled from a query: the text of one field, the key of another.
void wypelnij(QComboBox *combo, Query *q, const QString &pokaz)
{
    // With signals blocked, clearing and filling trigger no change handler. The first item added
    // to an empty combo becomes current, so a later setCurrentIndex(0) emits nothing, and callers
    // run the handler themselves.
    const QSignalBlocker cisza(combo);
    combo->clear();
    // An inactive query leaves the combo empty. The key of each item always comes from column 0 of
    // the query.
    if (q->isActive())
        for (int r = 0; r < q->recordCount(); ++r)
            combo->addItem(q->valueAt(r, q->fieldIndex(pokaz)).toString(), q->valueAt(r, 0));
}

} // namespace

TfmED_nieruchomosc::TfmED_nieruchomosc(QWidget *parent)
    : QDialog(parent),
      QN(new Query(polaczenie(), this)),
      SP_rodzaj(new platform::db::StoredProc(polaczenie(), this)),
      qob(new Query(polaczenie(), this)),
      QD(new Query(polaczenie(), this)),
      dsD(new QueryModel(QD, this)),
      QJE(new Query(polaczenie(), this)),
      QO(new Query(polaczenie(), this)),
      QDW(new Query(polaczenie(), this)),
      QW(new Query(polaczenie(), this)),
      dsW(new QueryModel(QW, this))
{
    setWindowTitle(QStringLiteral("NIERUCHOMOŚĆ"));
    // One real estate by key; with :KN = 0 no row is found, so a new one is appended in FormShow.
    QN->setSql(QStringLiteral("SELECT KOD, OZNACZ, KO, WARTOSC, WARTOSC_RODZAJ, kz,kz1,kz2 FROM\n"
                              "M_NIE WHERE KOD= :KN"));
    // Posts write back to M_NIE by the kod column.
    QN->setUpdateTable(QStringLiteral("M_NIE"), {QStringLiteral("kod")});
    QN->setDisplayFormat(QStringLiteral("WARTOSC"), QStringLiteral("#########0.00"));
    SP_rodzaj->setProcName(QStringLiteral("M_rodzaj_wartosc"));
    // OBREB is the precinct number when WYR is 'M' and its name otherwise; the result fills the
    // two labels at the top.
    qob->setSql(QStringLiteral("SELECT JE.NAZWA,je.kod as kje, o.kod as ko,CASE O.WYR WHEN 'M' THEN O.NUMER "
                               "ELSE O.NAZWA END AS OBREB\nFROM M_OBREBY O JOIN M_JE JE ON JE.KOD=O.KJE\n"
                               "WHERE O.KOD= :KO"));
    // The parcels of the real estate; of a new one, the parcels handed over.
    QD->setSql(QStringLiteral(
        "SELECT d.KOD,d.numer||case when o.nd_ark=1 then '.AR_'||coalesce(d.arkusz,'') else '' end as dzialka,\n"
        "o.numer,je.teryt,d.dokl,d.pow\n"
        " FROM m_DZIALKA D join M_OBREBY o join M_JE je on je.kod=o.kje on d.ko=o.kod WHERE d.KZ IS NULL AND\n"
        "((:KN > 0 and d.KN=:KN1) or (:KN2 = 0 and d.kod in (select obiekt from T_WYBOR where co=55 and kop=:kop)))\n"
        "ORDER BY D.N1,D.N2"));
    QJE->setSql(QStringLiteral("select kod, teryt,nazwa from M_JE order by teryt"));
    QO->setSql(QStringLiteral("select kod,numer,nazwa from M_OBREBY where kje= :kje\norder by numer"));
    // Parcels that can still be added in the chosen precinct: not closed, in no real estate (kn
    // NULL or 0), and not the object of any current holder with oplaty = 1.
    QDW->setSql(QStringLiteral(
        "select d.kod,d.numer||case when o.nd_ark=1 then '.AR_'||coalesce(d.arkusz,'') else '' end as dzialka\n"
        "from M_DZIALKA d join M_OBREBY o on o.kod=d.ko \n"
        "where d.kz is null and d.ko=:ko and (d.kn is NULL or d.kn = 0) and\n"
        "d.kod not in (select obiekt from M_Podmiot where oplaty = 1 and rodzaj_obiekt = public.rodzaj_dzialka() and kz is null)\n"
        "order by d.n1,d.n2"));
    // Valuations (wycena 1) and negotiations (wycena 0) of this real estate, newest first;
    // btWstawClick relies on that order to take the latest one.
    QW->setSql(QStringLiteral("select kod, wycena, wartosc, data, kz1,\n"
                              "case wycena when 1 then 'WYCENA' else 'NEGOCJACJE' end as rodzaj\n"
                              "from M_WYCENA where rodzaj_obiekt = public.rodzaj_nieruchomosc() and obiekt = :obiekt and wycena in (0, 1)\n"
                              "order by data desc, kod desc"));
    QW->setDisplayFormat(QStringLiteral("wartosc"), QStringLiteral("#########0.00"));

    buildLayout();

    // A new row gets the precinct of the form, and the change code in kz1 and kz2 only when one is
    // set.
    QN->OnNewRecord = [this](Query &q) {
        q.field(QStringLiteral("KO")).setValue(Ko);
        if (KodZmiany > 0) {
            q.field(QStringLiteral("kz1")).setValue(KodZmiany);
            q.field(QStringLiteral("kz2")).setValue(KodZmiany);
        }
    };
    QN->BeforeEdit = [this](Query &q) { QNBeforeEdit(q); };
    QN->BeforePost = [this](Query &q) { QNBeforePost(q); };
    QN->AfterPost = [this](Query &q) { QNAfterPost(q); };
    QN->BeforeDelete = [this](Query &q) { QNBeforeDelete(q); };
    connect(DBLookupComboBox1, &QComboBox::currentIndexChanged, this,
            &TfmED_nieruchomosc::DBLookupComboBox1Change);
    connect(DBLookupComboBox2, &QComboBox::currentIndexChanged, this,
            &TfmED_nieruchomosc::DBLookupComboBox2Change);
    connect(Button1, &QPushButton::clicked, this, &TfmED_nieruchomosc::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfmED_nieruchomosc::Button2Click);
    connect(btWstaw, &QPushButton::clicked, this, &TfmED_nieruchomosc::btWstawClick);
    // The Wstaw button is checked again whenever the value kind changes or QN changes state.
    connect(DBLRODZAJ, &QComboBox::currentIndexChanged, this, &TfmED_nieruchomosc::UstawWstaw);
    connect(QN, &Query::stateChanged, this, &TfmED_nieruchomosc::UstawWstaw);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &TfmED_nieruchomosc::DBGrid1DblClick);

    // The sources of parcels to add: the first unit, its first precinct.
    SP_rodzaj->openProc();
    DBLRODZAJ->fillItems();
    QJE->open();
    wypelnij(DBLookupComboBox1, QJE, QStringLiteral("nazwa"));
    if (DBLookupComboBox1->count() > 0) {
        DBLookupComboBox1->setCurrentIndex(0);
        // Called directly because selecting index 0 after filling emits no signal.
        DBLookupComboBox1Change();
    }
}

TfmED_nieruchomosc::~TfmED_nieruchomosc() = default;

void TfmED_nieruchomosc::buildLayout()
{
    resize(760, 620);
    DBEdit1 = new ui::DbEdit(QN, QStringLiteral("OZNACZ"), this);
    DBEdit1->setMaxLength(100);
    DBEdit2 = new ui::DbEdit(QN, QStringLiteral("WARTOSC"), this);
    DBLRODZAJ = new ui::DbLookupCombo(QN, QStringLiteral("WARTOSC_RODZAJ"), SP_rodzaj, QStringLiteral("kod"),
                                      QStringLiteral("opis"), this);
    DBNavigator1 = new ui::DBNavigator(QN, this);
    // Only delete, save and cancel are offered; appending happens in FormShow.
    DBNavigator1->setVisibleButtons({ui::DBNavigator::Delete, ui::DBNavigator::Post, ui::DBNavigator::Cancel});
    DBNavigator1->setHint(ui::DBNavigator::Delete, QStringLiteral("USUŃ NIERUCHOMOŚĆ"));
    DBNavigator1->setHint(ui::DBNavigator::Post, QStringLiteral("ZAPISZ"));
    DBNavigator1->setHint(ui::DBNavigator::Cancel, QStringLiteral("PORZUĆ"));
    // QNBeforeDelete asks for confirmation itself.
    DBNavigator1->setConfirmDelete(false);
    btWstaw = new QPushButton(QStringLiteral("Wstaw"), this);
    // Stays disabled until UstawWstaw finds a value kind of 1 or 2.
    btWstaw->setEnabled(false);
    LABEL_JE = new QLabel(this);
    LABEL_OBREB = new QLabel(this);

    auto *gora = new QFormLayout;
    gora->addRow(QStringLiteral("Jednostka ewidencyjna :"), LABEL_JE);
    gora->addRow(QStringLiteral("Obręb :"), LABEL_OBREB);
    gora->addRow(QStringLiteral("&Oznaczenie :"), DBEdit1);
    auto *wartosc = new QHBoxLayout;
    wartosc->addWidget(DBEdit2, 1);
    wartosc->addWidget(DBLRODZAJ, 1);
    wartosc->addWidget(btWstaw);
    gora->addRow(QStringLiteral("Wartość :"), wartosc);

    auto *gbDzialki = new QGroupBox(QStringLiteral("Działki"), this);
    DBGrid3 = new ui::DBGrid(dsD, gbDzialki);
    dsD->setColumns({{QStringLiteral("dzialka"), QStringLiteral("Działka")},
                     {QStringLiteral("numer"), QStringLiteral("Obręb")},
                     {QStringLiteral("teryt"), QStringLiteral("Teryt")}});
    DBGrid3->setReadOnly(true);
    DBGrid3->setStriped(true);
    DBLookupComboBox1 = new QComboBox(gbDzialki);
    DBLookupComboBox2 = new QComboBox(gbDzialki);
    dblDZ = new QComboBox(gbDzialki);
    Button1 = new QPushButton(QStringLiteral("Dopisz"), gbDzialki);
    Button2 = new QPushButton(QStringLiteral("Usuń"), gbDzialki);
    auto *dzialki = new QVBoxLayout(gbDzialki);
    dzialki->addWidget(DBGrid3, 1);
    auto *wybor = new QHBoxLayout;
    wybor->addWidget(DBLookupComboBox1, 2);
    wybor->addWidget(DBLookupComboBox2, 1);
    wybor->addWidget(dblDZ, 1);
    wybor->addWidget(Button1);
    wybor->addWidget(Button2);
    dzialki->addLayout(wybor);

    auto *gbWyceny = new QGroupBox(QStringLiteral("Wyceny"), this);
    DBGrid1 = new ui::DBGrid(dsW, gbWyceny);
    dsW->setColumns({{QStringLiteral("kz1"), QStringLiteral(".")},
                     {QStringLiteral("wartosc"), QStringLiteral("Wartość")},
                     {QStringLiteral("data"), QStringLiteral("Data")},
                     {QStringLiteral("rodzaj"), QStringLiteral("Wycena/Negocjacje")}});
    DBGrid1->setReadOnly(true);
    (new QVBoxLayout(gbWyceny))->addWidget(DBGrid1);

    auto *gbWladajacy = new QGroupBox(QStringLiteral("Władający"), this);
    // No model yet: the holders' list is created on the first opening and its model is set in
    // QNAfterOpen.
    DBGrid2 = new ui::DBGrid(gbWladajacy);
    DBGrid2->setReadOnly(true);
    (new QVBoxLayout(gbWladajacy))->addWidget(DBGrid2);

    SB = new QStatusBar(this);
    // Panels: 0 valuation count, 1 holder count, 2 parcel count, 3 total area, 4 progress of a fee
    // recalculation.
    for (QLabel *&p : Panele) {
        p = new QLabel(this);
        SB->addWidget(p, 1);
    }

    auto *uklad = new QVBoxLayout(this);
    uklad->addLayout(gora);
    uklad->addWidget(DBNavigator1);
    uklad->addWidget(gbDzialki, 2);
    auto *dol = new QHBoxLayout;
    dol->addWidget(gbWyceny, 1);
    dol->addWidget(gbWladajacy, 1);
    uklad->addLayout(dol, 1);
    uklad->addWidget(SB);
}

// ---- Opening ---------------------------------------------------------------------

void TfmED_nieruchomosc::FormShow()
{
    qob->close();
    qob->setParam(QStringLiteral("KO"), Ko);
    qob->open();
    // When the precinct is not found, both labels stay blank.
    LABEL_JE->setText(qob->isEmpty() ? QString() : qob->value(QStringLiteral("NAZWA")).toString());
    LABEL_OBREB->setText(qob->isEmpty() ? QString() : qob->value(QStringLiteral("OBREB")).toString());
    // Kod 0 opens an empty row and loads the parcels handed over under Kop.
    OtworzQN(Kod);
    // A new real estate is only prepared here; it is written when saved.
    if (Kod == 0 && !TylkoOdczyt)
        QN->append();
    // In read-only mode the fields cannot be edited and every control that adds, removes or saves
    // is hidden.
    const bool odczyt = TylkoOdczyt;
    DBEdit1->setDataReadOnly(odczyt);
    DBEdit2->setDataReadOnly(odczyt);
    DBLRODZAJ->setDataReadOnly(odczyt);
    DBNavigator1->setVisible(!odczyt);
    for (QWidget *w : {static_cast<QWidget *>(Button1), static_cast<QWidget *>(Button2),
                       static_cast<QWidget *>(btWstaw), static_cast<QWidget *>(DBLookupComboBox1),
                       static_cast<QWidget *>(DBLookupComboBox2), static_cast<QWidget *>(dblDZ)})
        w->setVisible(!odczyt);
    DBEdit1->setFocus();
    // Read again on each showing; PrzeliczOplaty passes it to the fee recalculation.
    RodzajeWieczyste = WczytajRodzajeWieczyste(polaczenie());
}

void TfmED_nieruchomosc::OtworzQN(int kod)
{
    // Its parcels, valuations and holders are read with it: when one cannot
    // be read, none of the lists keeps the rows read before.
    std::vector<Query *> listy{QN, QD, QW};
    // On the first opening the holders' list does not exist yet, so its query is not among these.
    if (Podmioty)
        listy.push_back(Podmioty->QP);
    platform::db::followMasterRow(
        listy,
        [&] {
            QN->close();
            QN->setParam(QStringLiteral("KN"), kod);
            QN->open();
            QNAfterOpen();
        },
        [this] {
            for (QLabel *panel : Panele)
                panel->clear();
        });
}

void TfmED_nieruchomosc::QNAfterOpen()
{
    // The value as stored; PrzeliczOplaty compares the new value against it, and it is the default
    // value for the holders.
    ZapisanaWartosc = liczba(QN->value(QStringLiteral("WARTOSC")));
    // A missing row gives key 0, so QD lists the parcels picked in T_WYBOR under Kop, and QW finds
    // no valuations.
    const int kod = QN->isEmpty() ? 0 : QN->value(QStringLiteral("KOD")).toInt();
    QD->close();
    QD->setParam(QStringLiteral("KN"), kod);
    QD->setParam(QStringLiteral("KN1"), kod);
    // KN and KN2 get the same key: with a key above 0 only the real estate's own parcels match,
    // and with 0 only the picked ones.
    QD->setParam(QStringLiteral("KN2"), kod);
    QD->setParam(QStringLiteral("kop"), Kop);
    QD->open();
    Sumuj();
    QW->close();
    QW->setParam(QStringLiteral("obiekt"), kod);
    QW->open();
    Panele[0]->setText(QStringLiteral("WYCEN: ") + QString::number(QW->recordCount()));
    // The holders' list is made once per form, kept hidden, and only its model is shown in
    // DBGrid2.
    if (!Podmioty) {
        Podmioty = UtworzListePodmiotow(this);
        if (Podmioty) {
            Podmioty->hide();
            DBGrid2->setQueryModel(Podmioty->dsP);
        }
    }
    OtworzPodmioty();
    UstawWstaw();
}

// The holders of the first parcel; the grid does not follow later moves in
// the parcel list.
void TfmED_nieruchomosc::OtworzPodmioty()
{
    if (!Podmioty)
        return;
    Podmioty->RodzajObiektu = platform::db::kRodzajDzialka;
    // The holders shown are those of the first parcel row; with no parcels the object is 0.
    Podmioty->Obiekt = QD->isEmpty() ? 0 : QD->valueAt(0, QD->fieldIndex(QStringLiteral("KOD"))).toInt();
    Podmioty->TylkoOdczyt = true;
    // Set to the stored value, not to a value being typed.
    Podmioty->WartoscDomyslna = ZapisanaWartosc;
    Podmioty->QP->setParam(QStringLiteral("ro"), 1);
    Podmioty->QP->setParam(QStringLiteral("obiekt"), Podmioty->Obiekt);
    Podmioty->QP->setParam(QStringLiteral("kz"), KodZmiany);
    Podmioty->QP->setParam(QStringLiteral("arch"), 0);
    Podmioty->Odswiez();
    Panele[1]->setText(QStringLiteral("OSÓB: ") + QString::number(Podmioty->QP->recordCount()));
}

void TfmED_nieruchomosc::Sumuj()
{
    // Panel 4 shows fee recalculation progress, which never outlasts a save.
    Panele[4]->clear();
    Decimal suma;
    int dokl = 2;
    for (int r = 0; r < QD->recordCount(); ++r) {
        suma += liczba(QD->valueAt(r, QD->fieldIndex(QStringLiteral("pow"))));
        dokl = qMax(dokl, QD->valueAt(r, QD->fieldIndex(QStringLiteral("dokl"))).toInt());
    }
    dokl = qMin(dokl, 15);
    Panele[2]->setText(QStringLiteral("Liczba działek: ") + QString::number(QD->recordCount()));
    Panele[3]->setText(QStringLiteral("Pow.[ha]: ") + suma.rounded(dokl).toPolishString(dokl));
}

// ---- Parcels -------------------------------------------------------------------------

void TfmED_nieruchomosc::DBLookupComboBox1Change()
{
    QO->close();
    // When no unit is chosen the data is invalid, the precinct list comes back empty, and the
    // parcel combo is emptied below.
    QO->setParam(QStringLiteral("kje"), DBLookupComboBox1->currentData());
    QO->open();
    wypelnij(DBLookupComboBox2, QO, QStringLiteral("numer"));
    if (DBLookupComboBox2->count() > 0)
        DBLookupComboBox2->setCurrentIndex(0);
    DBLookupComboBox2Change();
}

void TfmED_nieruchomosc::DBLookupComboBox2Change()
{
    QDW->close();
    // An empty precinct combo gives key 0, which matches no parcel.
    QDW->setParam(QStringLiteral("ko"), DBLookupComboBox2->currentData().isValid()
                                            ? DBLookupComboBox2->currentData()
                                            : QVariant(0));
    QDW->open();
    wypelnij(dblDZ, QDW, QStringLiteral("dzialka"));
    dblDZ->setCurrentIndex(-1); // nothing picked yet
}

void TfmED_nieruchomosc::Button1Click()
{
    // Nothing happens without a picked parcel in the current candidate list.
    if (TylkoOdczyt || !QDW->isActive() || QDW->isEmpty() || dblDZ->currentIndex() < 0)
        return;
    const int kod = QN->isEmpty() || QN->state() == DatasetState::Insert
                        ? 0
                        : QN->value(QStringLiteral("KOD")).toInt();
    // Parcels join a real estate that is saved.
    if (kod <= 0)
        return;
    const int dzialka = dblDZ->currentData().toInt();
    // The picked parcel must still be among the candidates read for the precinct.
    if (!QDW->locate(QStringLiteral("kod"), {dzialka}))
        return;
    // The change code goes into kz2 only when one is set; the link is written at once, outside the
    // save of the row.
    wykonaj(KodZmiany > 0 ? QStringLiteral("update M_DZIALKA set kn=:kn,kz2=:kz2 where kod=:kod")
                          : QStringLiteral("update M_DZIALKA set kn=:kn where kod=:kod"),
            {{QStringLiteral("kn"), kod}, {QStringLiteral("kz2"), KodZmiany}, {QStringLiteral("kod"), dzialka}});
    QD->requery();
    Sumuj();
    // Reading the candidates again drops the parcel just added from the combo.
    DBLookupComboBox2Change();
}

void TfmED_nieruchomosc::Button2Click()
{
    // Only a saved real estate with a current parcel row can lose a parcel; the one removed is the
    // row under the cursor in QD.
    if (TylkoOdczyt || !QD->isActive() || QD->isEmpty() || QN->isEmpty() || QN->state() == DatasetState::Insert)
        return;
    if (ui::messageBox(QStringLiteral("USUNĄĆ DZIAŁKĘ Z NIERUCHOMOŚCI ?"), QStringLiteral("POTWIERDŹ"),
                       ui::Icon::Question, ui::btYesNo, ui::mrNo, this)
        != ui::mrYes)
        return;
    // Unlinks at once, without waiting for the row to be saved.
    wykonaj(KodZmiany > 0 ? QStringLiteral("update M_DZIALKA set kn=NULL,kz2=:kz2 where kod=:kod")
                          : QStringLiteral("update M_DZIALKA set kn=NULL where kod=:kod"),
            {{QStringLiteral("kz2"), KodZmiany}, {QStringLiteral("kod"), QD->value(QStringLiteral("KOD")).toInt()}});
    QD->requery();
    Sumuj();
    DBLookupComboBox2Change();
}

// ---- Value ---------------------------------------------------------------------------

void TfmED_nieruchomosc::UstawWstaw()
{
    const int rodzaj = DBLRODZAJ->keyValue().toInt();
    // Kinds 1 and 2 take their value from the valuation list; any other kind is typed by hand.
    btWstaw->setEnabled(!TylkoOdczyt && QN->isActive() && (rodzaj == 1 || rodzaj == 2));
}

void TfmED_nieruchomosc::btWstawClick()
{
    const int rodzaj = DBLRODZAJ->keyValue().toInt();
    if (TylkoOdczyt || (rodzaj != 1 && rodzaj != 2) || !QW->isActive())
        return;
    // The newest valuation (kind 1) or negotiation (kind 2).
    const int wycena = rodzaj == 1 ? 1 : 0;
    for (QW->first(); !QW->eof(); QW->next()) {
        if (QW->value(QStringLiteral("wycena")).toInt() != wycena)
            continue;
        if (!QN->isEditing())
            QN->edit();
        QN->field(QStringLiteral("WARTOSC")).setValue(QW->value(QStringLiteral("wartosc")));
        break;
    }
    // Returns the cursor of the valuation list to the newest row.
    QW->first();
}

void TfmED_nieruchomosc::DBGrid1DblClick()
{
    if (PokazWyceny && !QN->isEmpty() && QN->state() != DatasetState::Insert)
        PokazWyceny(QN->value(QStringLiteral("KOD")).toInt(),
                    QStringLiteral("NIERUCHOMOŚĆ: ") + QN->value(QStringLiteral("OZNACZ")).toString(), TylkoOdczyt,
                    this);
    // The list is read again even when the hook is not set or the row is not yet saved.
    QW->requery();
    Panele[0]->setText(QStringLiteral("WYCEN: ") + QString::number(QW->recordCount()));
}

// ---- Saving --------------------------------------------------------------------------

void TfmED_nieruchomosc::QNBeforeEdit(Query &q)
{
    // Aborting here keeps a read-only form from ever entering edit state.
    if (TylkoOdczyt)
        throw platform::Abort();
    // The value before this edit; each parcel's fee recalculation gets it as the old value.
    WartoscPrzedEdycja = liczba(q.value(QStringLiteral("WARTOSC")));
}

void TfmED_nieruchomosc::QNBeforePost(Query &q)
{
    // q.post() below runs this hook again; the flag lets that inner post write the row without
    // checks or a second transaction.
    if (zapisWiersza_)
        return; // the post below, which writes the row itself
    if (TylkoOdczyt) {
        q.cancel();
        throw platform::Abort();
    }
    // The designation must hold more than spaces, and the value must not be null; each refusal
    // focuses the field and aborts the post.
    if (q.value(QStringLiteral("OZNACZ")).toString().trimmed().isEmpty()) {
        ui::messageBox(QStringLiteral("Podaj oznaczenie nieruchomości!"), QStringLiteral("Uwaga"), ui::Icon::Error,
                       ui::btOk, ui::mrOk, this);
        DBEdit1->setFocus();
        throw platform::Abort();
    }
    if (q.value(QStringLiteral("WARTOSC")).isNull()) {
        ui::messageBox(QStringLiteral("Podaj wartość nieruchomości!"), QStringLiteral("Uwaga"), ui::Icon::Error,
                       ui::btOk, ui::mrOk, this);
        DBEdit2->setFocus();
        throw platform::Abort();
    }
    const bool nowa = q.state() == DatasetState::Insert;
    // Kept before posting, so that Przywroc can type them into a new row again after a rollback.
    const QVariantList wpisane = {q.value(QStringLiteral("OZNACZ")), q.value(QStringLiteral("WARTOSC")),
                                  q.value(QStringLiteral("WARTOSC_RODZAJ"))};
    // QNAfterPost sets it again when the inner post succeeds, so it tells Przywroc whether the
    // dataset took the row as saved.
    wierszZapisany_ = false;
    // The real estate, its parcels, the holders' fees and their instalments:
    // all of them or none.
    TransactionGuard transakcja(q.connection());
    try {
        // The fees are recalculated before the row is posted, both inside the same transaction.
        PrzeliczOplaty(q);
        {
            const QScopedValueRollback<bool> wTrakcie(zapisWiersza_, true);
            q.post();
        }
        // For a new real estate the database gives the key only after posting; the picked parcels
        // are linked under it before commit.
        if (nowa) {
            const int kod = q.value(QStringLiteral("KOD")).toInt();
            wykonaj(KodZmiany > 0
                        ? QStringLiteral("update m_dzialka set kn=:kn,kz2=:kz2 where kod in (select obiekt from "
                                         "T_WYBOR where co=55 and kop=:kop)")
                        : QStringLiteral("update m_dzialka set kn=:kn where kod in (select obiekt from T_WYBOR "
                                         "where co=55 and kop=:kop)"),
                    {{QStringLiteral("kn"), kod}, {QStringLiteral("kz2"), KodZmiany}, {QStringLiteral("kop"), Kop}});
            transakcja.commit();
            // Kept for the reopening below and as the return value of EdytujNieruchomosc.
            Kod = kod;
        } else {
            transakcja.commit();
        }
    } catch (const platform::Abort &) {
        transakcja.rollback();
        // An abandoned save: the form shows the row as saved.
        Przywroc(nowa, true, wpisane);
        throw;
    } catch (...) {
        transakcja.rollback();
        Przywroc(nowa, false, wpisane);
        throw;
    }
    // Reads the row, parcels, valuations and holders again after commit.
    OtworzQN(Kod);
}

void TfmED_nieruchomosc::Przywroc(bool nowa, bool porzucony, const QVariantList &wpisane)
{
    if (nowa) {
        // A new real estate is not there: it is prepared again with what the
        // clerk typed, unless the row still waits unposted.
        if (!wierszZapisany_)
            return;
        // The posted row was rolled back, so the form opens empty (the picked parcels again) and a
        // fresh row is appended.
        OtworzQN(0);
        QN->append();
        const QStringList pola = {QStringLiteral("OZNACZ"), QStringLiteral("WARTOSC"),
                                  QStringLiteral("WARTOSC_RODZAJ")};
        for (int i = 0; i < pola.size(); ++i)
            QN->field(pola[i]).setValue(wpisane.value(i));
        return;
    }
    if (porzucony) {
        // Typed changes are dropped and the row is read again from the database.
        if (QN->isEditing())
            QN->cancel();
        OtworzQN(Kod);
    } else if (wierszZapisany_) {
        // A row shown as posted is read again as the database has it; an
        // unposted one keeps what the clerk typed.
        OtworzQN(Kod);
    } else {
        // The row was never posted and stays in edit state with its typed values; only the holders
        // are read again after the rollback.
        OtworzPodmioty();
    }
}

void TfmED_nieruchomosc::QNAfterPost(Query &q)
{
    // Only the inner post of QNBeforePost reaches here. If the transaction later rolls back,
    // Przywroc reopens QN, which reads ZapisanaWartosc again.
    wierszZapisany_ = true;
    ZapisanaWartosc = liczba(q.value(QStringLiteral("WARTOSC")));
}

void TfmED_nieruchomosc::PrzeliczOplaty(Query &q)
{
    const Decimal nowa = liczba(q.value(QStringLiteral("WARTOSC")));
    const Decimal prog = Decimal::fromUnits(4, 3);
    // No recalculation when the value counts as unchanged against the stored one, or when it is
    // not above prog.
    if (!regula_wartosci::WartoscZmieniona(ZapisanaWartosc, nowa) || nowa <= prog)
        return;
    // Without a fee year no instalment can be told apart: nothing is written.
    const int rokOplaty = PobierzRokOplaty();
    // Aborting here makes QNBeforePost roll back and restore the form, so the row is not saved.
    if (rokOplaty <= 0)
        throw platform::Abort();
    // A separate list with no parent, used only for the recalculation and freed on return; when
    // none can be made the save goes on without it.
    std::unique_ptr<ListaPodmiotow> ukryta(UtworzListePodmiotow(nullptr));
    if (!ukryta)
        return;
    ukryta->hide();
    // The instalment window may be missing; the recalculation then gets a null pointer.
    std::unique_ptr<OknoRatDzialki> okno = UtworzOknoRatDzialki(this);
    const QString tytul = QStringLiteral("Aktualizacja opłat");
    if (okno)
        okno->SetTytul(tytul);

    // On every exit, thrown or not, the progress panel is cleared and QD goes back to the row it
    // was on before the loop.
    struct Koniec {
        TfmED_nieruchomosc *f;
        int wiersz;
        ~Koniec()
        {
            f->Panele[4]->clear();
            if (f->QD->isActive() && wiersz > 0)
                f->QD->setRecNo(wiersz);
        }
    } koniec{this, QD->recNo()};
    ui::WaitCursor klepsydra;
    BezKontrolek ciszaD(QD);
    BezKontrolek ciszaP(ukryta->QP);
    ukryta->WartoscDomyslna = nowa;
    Panele[4]->setText(QStringLiteral("%1. Proszę czekać...").arg(tytul));

    PrzeliczenieOplat przeliczenie(polaczenie(), *ukryta, okno.get());
    przeliczenie.RodzajeWieczyste = RodzajeWieczyste;
    przeliczenie.RokOplaty = rokOplaty;
    przeliczenie.KodZmiany = KodZmiany;
    przeliczenie.NiePrzeliczajZapisujeNowa = false;
    // Shows the warning only; whether the recalculation then stops is left to PrzeliczenieOplat.
    przeliczenie.OstrzezenieORatach = [this](const QString &) {
        ui::messageBox(QStringLiteral("Nie można zmienić opłaty w przypadku rozłożenia na raty.\n\r"
                                      "Opłatę można aktualizować nie częściej niż raz na trzy lata.\n\r"
                                      "Operacja zostanie przerwana."),
                       QStringLiteral("Uwaga"), ui::Icon::Warning, ui::btOk, ui::mrOk, this);
    };
    przeliczenie.Postep = [this](const QString &tekst) {
        Panele[4]->setText(tekst);
        // The status text shows; the clerk's input waits for the save.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // Every parcel in QD is recalculated; for a new real estate these are the picked parcels,
    // before they are linked.
    for (QD->first(); !QD->eof(); QD->next()) {
        const int dzialka = QD->value(QStringLiteral("KOD")).toInt();
        ukryta->RodzajObiektu = platform::db::kRodzajDzialka;
        ukryta->Obiekt = dzialka;
        ukryta->QP->setParam(QStringLiteral("ro"), 1);
        ukryta->QP->setParam(QStringLiteral("obiekt"), dzialka);
        ukryta->QP->setParam(QStringLiteral("arch"), 0);
        ukryta->QP->setParam(QStringLiteral("kz"), KodZmiany);
        // The holders as locked, not as read before another clerk's save.
        ZablokujPodmiotyDzialki(*ukryta->QP, dzialka);
        ukryta->Odswiez();
        // Each parcel gets the value from before this edit as its old value.
        przeliczenie.PrzeliczDzialke(dzialka, WartoscPrzedEdycja);
    }
}

// ---- Deleting and closing ------------------------------------------------------------

void TfmED_nieruchomosc::QNBeforeDelete(Query &q)
{
    if (TylkoOdczyt)
        throw platform::Abort();
    // An unsaved new row is only cancelled; the delete itself is aborted.
    if (q.state() == DatasetState::Insert) {
        q.cancel();
        throw platform::Abort();
    }
    if (ui::messageBox(QStringLiteral("USUNĄĆ NIERUCHOMOŚĆ ?"), QStringLiteral("POTWIERDŹ"), ui::Icon::Question,
                       ui::btYesNo, ui::mrNo, this)
        != ui::mrYes)
        throw platform::Abort();
    const int kod = q.value(QStringLiteral("KOD")).toInt();
    // Its parcels, current or closed, leave it together with the row.
    TransactionGuard transakcja(q.connection());
    // Unlinking uses kn only, so closed parcels lose the link too; both statements commit
    // together.
    wykonaj(QStringLiteral("update m_dzialka set kn = null where kn = :kn"), {{QStringLiteral("kn"), kod}});
    wykonaj(QStringLiteral("delete from M_NIE where kod = :kod"), {{QStringLiteral("kod"), kod}});
    transakcja.commit();
    // Lets done close without asking about unsaved changes, since the row is gone.
    usunieta_ = true;
    // EdytujNieruchomosc then returns 0.
    Kod = 0;
    QN->close();
    // Closing waits until the delete call has unwound.
    QTimer::singleShot(0, this, [this] { done(ui::mrOk); });
    // The row is already deleted here; aborting stops the dataset's own delete.
    throw platform::Abort();
}

bool TfmED_nieruchomosc::FormCloseQuery()
{
    // Nothing is pending, so the dialog may close.
    if (!QN->isActive() || !QN->isEditing())
        return true;
    const int odpowiedz = ui::messageBox(QStringLiteral("Dane zostały zmienione i nie zapisane. Czy zapisać?"),
                                         QStringLiteral("Uwaga"), ui::Icon::Warning, ui::btYesNo, ui::mrNo, this);
    if (odpowiedz != ui::mrYes) {
        QN->cancel();
        return true;
    }
    QN->post(); // refusals and an abandoned save leave it open
    // The dialog closes only if the post left edit state and a row is still there.
    return !QN->isEditing() && !QN->isEmpty();
}

void TfmED_nieruchomosc::done(int r)
{
    // Every close that goes through done is checked here; refusing keeps the dialog open. After a
    // delete there is no row to check.
    if (!usunieta_ && !FormCloseQuery())
        return;
    QDialog::done(r);
}

int EdytujNieruchomosc(int ko, int kod, int kop, bool tylkoOdczyt, QWidget *wlasciciel)
{
    TfmED_nieruchomosc fm(wlasciciel);
    fm.Ko = ko;
    fm.Kod = kod;
    fm.Kop = kop;
    fm.TylkoOdczyt = tylkoOdczyt;
    fm.FormShow();
    fm.exec();
    // The key of the saved real estate: a new one's key once it is saved, 0 when it was deleted or
    // a new one was never saved.
    return fm.Kod;
}
