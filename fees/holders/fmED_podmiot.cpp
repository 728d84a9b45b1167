/*
 * Implements the holder list window. One query, QP, reads the live holder rows and, in history
 * mode, also the superseded ones, with further queries for the dictionaries, person remarks and
 * documents. Each show or activation reopens QP for the current object and lands on the row left,
 * or once on the owner's KodPodmiotu or KodOsoby. Moving to a row updates the derived state (old
 * fee, VAT percent, instalment box, register-field locks, fee panels) and then reads the detail
 * queries. Buttons and dialog hooks from formularzePodmiotu write through the fees functions, then
 * requery and locate the same kod.
 */
#include "fees/holders/fmED_podmiot.h"

#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/RokOplaty.h"
#include "app/dmRolvana.h"
#include "fees/holders/FormularzePodmiotu.h"
#include "fees/holders/MaxRataZaRok.h"
#include "fees/holders/WierszeListyPodmiotow.h"
#include "fees/holders/OsobyListyPodmiotow.h"
#include "fees/holders/ZapisListyPodmiotow.h"
#include "fees/holders/ZapisPodmiotu.h"
#include "fees/rules/OplataRoczna.h"
#include "fees/rules/StawkaVAT.h"
#include "platform/db/DbError.h"
#include "platform/db/FieldLink.h"
#include "platform/db/ObjectKinds.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/RelatedLists.h"
#include "platform/ui/DbCheckBox.h"
#include "platform/ui/DbDateEdit.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/Messages.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>

using platform::db::DatasetState;
using platform::db::DbError;
using platform::db::Query;
using platform::db::QueryModel;
namespace ui = platform::ui;

using fees::KwotaPola;
using fees::LiczbaPola;

TfmED_podmiot::TfmED_podmiot(QWidget *parent) : ListaPodmiotow(parent)
{
    setWindowTitle(QStringLiteral("LISTA WŁAŚCICIELI/WŁADAJĄCYCH DZIAŁKĄ/NIERUCHOMOŚCIĄ"));
    // Without the data module every query gets a null connection, and openLookups and
    // OdswiezStawki then do nothing.
    platform::db::Connection *ado = dmRolvana ? dmRolvana->ADO : nullptr;

    QP = new Query(ado, this);
    QP->setSql(fees::SqlListyPodmiotow());
    // The computed amounts show as the stored ones do, with a decimal comma.
    const QStringList kwoty{"cOplata", "cKwotaVAT", "cKwotaBonifikaty", "cOplataBrutto", "cOplataBruttoDanyRok"};
    // Each name in PolaObliczanePodmiotow becomes a calculated field: the five amounts are
    // numbers, the rest text.
    for (const QString &pole : fees::PolaObliczanePodmiotow)
        QP->addCalcField(pole, kwoty.contains(pole) ? Query::CalcKind::Number : Query::CalcKind::Text);
    // Every parameter starts at 0 and nazwa at empty text, so QP has a value for each placeholder
    // before an object is set.
    for (const char *param : {"ro", "obiekt", "kz", "arch", "ro1", "obiekt1"})
        QP->setParam(QString::fromLatin1(param), 0);
    QP->setParam(QStringLiteral("nazwa"), QString());
    for (const char *pole : {"oplata", "wartosc", "cOplataBrutto"})
        QP->setDisplayFormat(QString::fromLatin1(pole), QStringLiteral("0.00"));
    dsP = new QueryModel(QP, this);
    QKCH = new Query(ado, this);
    QKCH->setSql(fees::SqlRodzajowWladania());
    QKCHLista = new Query(ado, this);
    // QKCHLista reads the same dictionary as QKCH. The layout is given QKCHLista, while Slowniki()
    // uses QKCH.
    QKCHLista->setSql(QKCH->sql());
    QRodzajOsoby = new Query(ado, this);
    QRodzajOsoby->setSql(fees::SqlRodzajowOsob());
    QStawki = new Query(ado, this);
    QStawki->setSql(fees::SqlStawekOplaty());
    QVAT = new Query(ado, this);
    QVAT->setSql(fees::SqlStawekVATListy());
    QM = new Query(ado, this);
    QM->setSql(fees::SqlUwagOsoby());
    QDOK = new Query(ado, this);
    QDOK->setSql(fees::SqlDokumentowObiektu());
    QDOK->setParam(QStringLiteral("obiekt"), 0);
    QDOK->setParam(QStringLiteral("rodzaj"), 4);
    dsDOK = new QueryModel(QDOK, this);

    // The layout must exist first, because connectHandlers connects its widgets.
    ZbudujUklad(this, {QP, dsP, dsDOK, QKCHLista, QStawki, QVAT});
    connectHandlers();

    PokazMenuOsob = [](QMenu *menu, const QPoint &gdzie) { return menu->exec(gdzie); };
    // The register-change view of history is not shown while a change is open.
    btHistoria->setVisible(KodZmiany <= 0);
    openLookups();
}

TfmED_podmiot::~TfmED_podmiot()
{
    // The global pointer is cleared only when it points at this window.
    if (fmED_podmiot == this)
        fmED_podmiot = nullptr;
}

void TfmED_podmiot::connectHandlers()
{
    QP->AfterOpen = [this](Query &q) { QPAfterOpen(q); };
    QP->AfterScroll = [this](Query &q) { QPAfterScroll(q); };
    QP->OnCalcFields = [this](Query &q) { QPCalcFields(q); };
    // wiersze_ binds the insert, post and delete handlers and the exit of "Od daty".
    wiersze_ = std::make_unique<WierszeListyPodmiotow>(*this);
    // Read-only mode holds at the dataset, whichever control or key asks.
    const auto tylkoOdczyt = [this](Query &) {
        // Throwing Abort from BeforeEdit or BeforeInsert cancels the edit or the insert.
        if (TylkoOdczyt)
            throw platform::Abort();
    };
    QP->BeforeEdit = tylkoOdczyt;
    QP->BeforeInsert = tylkoOdczyt;
    // Any field change shows the fee panels and the current-row texts again.
    connect(QP, &Query::dataChanged, this, [this] {
        PokazOplaty();
        PokazBiezacy();
    });
    // Nothing of the last holder stays on show once the list is closed (a
    // parcel list that found nothing): his name, shares, documents, remarks.
    connect(QP, &Query::closed, this, [this] {
        StatusPanel0->clear();
        StatusPanel1->clear();
        gbDokumenty->setTitle(QStringLiteral("Dokumenty dla podmiotu:"));
        QDOK->close();
        memUwagi->clear();
        PokazBiezacy();
    });

    connect(SpeedButton1, &QPushButton::clicked, this, &TfmED_podmiot::SpeedButton1Click);
    connect(btSKLAD, &QPushButton::clicked, this, &TfmED_podmiot::btSKLADClick);
    connect(btHistoria, &QPushButton::clicked, this, &TfmED_podmiot::btHistoriaClick);
    connect(btDaneOsobowe, &QPushButton::clicked, this, &TfmED_podmiot::btDaneOsoboweClick);
    connect(btnCzynszeDzierzawne, &QPushButton::clicked, this,
            &TfmED_podmiot::btnCzynszeDzierzawneClick);
    connect(Button1, &QPushButton::clicked, this, &TfmED_podmiot::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfmED_podmiot::Button2Click);
    // Only a click of the clerk runs the handler; the list sets the box with
    // its signals blocked.
    connect(cbxNaliczRaty, &QCheckBox::clicked, this, &TfmED_podmiot::cbxNaliczRatyClick);
    connect(cbOplaty, &QCheckBox::clicked, this, [this](bool zaznaczone) {
        // Checking "Opłaty" on an edited row with no cycle gives cykl 1 and okres 0, so
        // PokazOplaty shows the detail panel.
        if (zaznaczone && QP->isEditing() && QP->value("cykl").isNull()) {
            QP->field("cykl").setValue(1);
            QP->field("okres").setValue(0);
        }
        PokazOplaty();
    });

    // Row styles use the year up to which a holder's instalments run, taken from MaxRataZaRok and
    // cached per kod in raty_.
    UstawStyleSiatek(QP, QDOK, [this](int kodp) { return fees::RatyWToku(MaxRataZaRok(kodp), RokSerwera_); });
    DBGrid1->SortRequested = [this](const QString &pole, Qt::SortOrder porzadek) {
        // Sorting goes to the query, not to the view.
        QP->setSort(pole, porzadek);
    };
    connect(DBGrid1, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &i) { DBGrid1CellClick(i.column()); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    // Watched on the viewport: an empty grid has no cell to double-click,
    // and a holder without documents must still get its first one.
    DBGridDok->viewport()->installEventFilter(this);
}

void TfmED_podmiot::openLookups()
{
    if (!QP->connection())
        return;
    // QKCH and QKCHLista are opened separately, each over the same dictionary.
    for (Query *q : {QKCH, QKCHLista, QRodzajOsoby, QStawki, QVAT})
        q->open();
}

// A rate saved in its dictionary: the rates are read again and the rows
// computed with them, on the same holder; a row being edited keeps its
// values until it is saved.
void TfmED_podmiot::OdswiezStawki()
{
    if (!QP->connection())
        return;
    for (Query *q : {QStawki, QVAT}) {
        q->close();
        q->open();
    }
    if (QP->isActive() && !QP->isEditing() && !QP->isEmpty())
        ZnajdzPodmiot(QP->value("kod").toInt());
}

// ---- Opening ------------------------------------------------------------------

void TfmED_podmiot::showEvent(QShowEvent *event)
{
    ListaPodmiotow::showEvent(event);
    // FiltrAktywny is cleared on each show, before FormActivate reads the list.
    FiltrAktywny = false;
    FormActivate();
}

void TfmED_podmiot::changeEvent(QEvent *event)
{
    ListaPodmiotow::changeEvent(event);
    // Each activation, not only the first show, runs FormActivate.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TfmED_podmiot::FormActivate()
{
    // A row being added or edited stays as it is when the list comes back
    // from the person editor.
    if (QP->isEditing())
        return;
    applyReadOnly();
    if (RodzajObiektu == platform::db::kRodzajDzialka) {
        // Back from another window the clerk stays on the row left: the
        // list is re-read (a person or a fee may have changed elsewhere)
        // and that row found again.
        const bool tenSam = QP->isActive() && QP->param(QStringLiteral("obiekt")).toInt() == Obiekt
            && QP->param(QStringLiteral("ro")).toInt() == 1;
        const int biezacy = tenSam && !QP->isEmpty() ? QP->value("kod").toInt() : 0;
        QP->setParam(QStringLiteral("ro"), 1);
        QP->setParam(QStringLiteral("obiekt"), Obiekt);
        // An owner request (KodOsoby or KodPodmiotu above 0) wins over the row left, and Odswiez
        // locates it.
        if (biezacy > 0 && KodOsoby <= 0 && KodPodmiotu <= 0)
            ZnajdzPodmiot(biezacy);
        else
            Odswiez();
        // The row the owner asked for is found once, at the opening; a
        // later activation must not take the clerk back to it.
        KodOsoby = 0;
        KodPodmiotu = 0;
    }
}

void TfmED_podmiot::done(int result)
{
    QDOK->close();
    // A name filter on the window in fmED_podmiot is cleared and that list re-read before the
    // dialog closes.
    if (fmED_podmiot && fmED_podmiot->FiltrAktywny && fmED_podmiot->QP) {
        fmED_podmiot->QP->setParam(QStringLiteral("nazwa"), QString());
        fmED_podmiot->Odswiez();
        fmED_podmiot->FiltrNazwy.clear();
    }
    ListaPodmiotow::done(result);
}

void TfmED_podmiot::Odswiez()
{
    OtworzQP();
    // KodPodmiotu is tried first; the person is located only when that kod is 0 or no row has it.
    if (KodPodmiotu > 0 && QP->locate(QStringLiteral("kod"), {KodPodmiotu}))
        return;
    if (KodOsoby > 0)
        QP->locate(QStringLiteral("osoba"), {KodOsoby});
}

void TfmED_podmiot::OtworzQP()
{
    // History mode points the second half at the same object and shows closed rows too (arch 1).
    // Otherwise ro1 and obiekt1 are 0 and only rows current or closed by :kz show.
    QP->setParam(QStringLiteral("ro1"), Historia_ ? QP->param("ro") : QVariant(0));
    QP->setParam(QStringLiteral("obiekt1"), Historia_ ? QP->param("obiekt") : QVariant(0));
    QP->setParam(QStringLiteral("arch"), Historia_ ? 1 : 0);
    if (QP->param(QStringLiteral("nazwa")).isNull())
        QP->setParam(QStringLiteral("nazwa"), QString());
    if (QP->param(QStringLiteral("kz")).isNull())
        QP->setParam(QStringLiteral("kz"), 0);
    // The server year is read once and then kept for the calculated fields and the instalment
    // years.
    if (RokSerwera_ == 0)
        RokSerwera_ = DataSerwera().date().year();
    // Closing first makes the open read with the new parameters, even when QP was already open.
    QP->close();
    QP->open();
}

void TfmED_podmiot::ZnajdzPodmiot(int kod)
{
    QP->requeryAndLocate(QStringLiteral("kod"), {kod});
}

void TfmED_podmiot::QPAfterOpen(Query &q)
{
    // Cached instalment years are dropped on each open, so they are read again for the new rows.
    raty_.clear();
    PrzeliczUdzialy();
    UstawStatus();
    // An empty list still runs QPAfterScroll, so the panels of the last holder are cleared.
    if (q.isEmpty())
        QPAfterScroll(q);
}

void TfmED_podmiot::UstawStatus()
{
    StatusPanel0->setText(QStringLiteral("OSÓB:") + QString::number(fees::LiczbaBiezacychPodmiotow(*QP)));
    Decimal UG, WU;
    // UG and WU serve only as outputs of OpisUdzialow; here only the text is used.
    StatusPanel1->setText(OpisUdzialow(UG, WU));
}

void TfmED_podmiot::applyReadOnly()
{
    const bool ro = TylkoOdczyt;
    DBNavigator1->setMovingOnly(ro);
    for (platform::db::FieldLink *link :
         {cbKCH->link(), edUL->link(), edUM->link(), edDataOd->link(), edDataDo->link(),
          cbOplaty->link(), edTeczka->link(), cbCykl->link(), cbWyliczana->link(), edOdData->link(),
          edWartosc->link(), cbStawka->link(), cbStawkaOpis->link(), cbVAT->link(),
          edZnizka->link(), edOplata->link()})
        link->setReadOnly(ro);
    Button1->setVisible(!ro);
    Button2->setVisible(!ro);
    // Every button that writes, directly or through the dialog it opens.
    // The lease dialog opens read-only in read-only mode.
    btnCzynszeDzierzawne->setEnabled(static_cast<bool>(fees::formularzePodmiotu().pokazDzierzawe));
    cbxNaliczRaty->setEnabled(!ro && static_cast<bool>(fees::formularzePodmiotu().oknoRat));
    btDaneOsobowe->setEnabled(!ro);
    SpeedButton1->setEnabled(static_cast<bool>(fees::formularzePodmiotu().filtrNazwy));
    OSOBAFIZYCZNA1->setEnabled(static_cast<bool>(edytoryOsob().osobaFizyczna));
}

// ---- Moving to a row ------------------------------------------------------------

void TfmED_podmiot::QPAfterScroll(Query &q)
{
    const bool pusty = !q.isActive() || q.isEmpty();
    // StaraOplata holds the fee as stored when the row was reached; it is 0 on an empty list.
    StaraOplata = pusty ? Decimal() : LiczbaPola(q.value("oplata"));
    // A VAT text that cannot be read gives 0.
    VATProcent = pusty ? Decimal() : fees::CzytajStawkeVAT(q.value("vat_procent").toString()).value_or(Decimal());
    ZaznaczRaty(!pusty && q.value("raty").toInt() == 1);
    if (!pusty) {
        // A register row (cSIT "T") locks its share and holding fields when the clerk lacks the
        // register right. Any other row unlocks them unless the list is read-only.
        if (q.value("cSIT").toString() == u"T" && !EdycjaDanychEGB)
            UstawPolaEGB(true);
        else if (!TylkoOdczyt)
            UstawPolaEGB(false);
        // The folder is edited only on a current row.
        if (!TylkoOdczyt && !q.value("kz").isNull() && q.value("kz").toInt() != 0)
            edTeczka->link()->setReadOnly(true);
    }
    // The period box shows for every kind of holding whose odliczac value is not KchWlasnosc, and
    // on an empty list.
    gbOkresPrawa->setVisible(pusty || Slowniki().OdliczacWladania(q.value("kch")) != fees::KchWlasnosc);
    PokazOplaty();
    // An uppercase "X" in z disables the row's main controls.
    UstawKontrolkiZamkniete(!pusty && q.value("z").toString() == u"X");
    PokazBiezacy();
    // The holder's documents and remarks, read last: none of the last
    // holder's stays when they cannot be read.
    platform::db::followMasterRow(
        {QDOK, QM},
        [this] {
            OdswiezDokumenty();
            OdswiezUwagi();
        },
        [this] { memUwagi->clear(); });
}

void TfmED_podmiot::UstawPolaEGB(bool tylkoOdczyt)
{
    for (platform::db::FieldLink *link : {cbKCH->link(), edUL->link(), edUM->link(), edTeczka->link()})
        link->setReadOnly(tylkoOdczyt);
    cbKCH->setEnabled(!tylkoOdczyt);
    for (QLineEdit *e : {static_cast<QLineEdit *>(edUL), static_cast<QLineEdit *>(edUM),
                         static_cast<QLineEdit *>(edTeczka)})
        e->setReadOnly(tylkoOdczyt);
}

void TfmED_podmiot::UstawKontrolkiZamkniete(bool zamkniety)
{
    for (QWidget *w : std::initializer_list<QWidget *>{cbKCH, edUL, edUM, edNumer, edDataOd,
                                                       edDataDo, edTeczka, cbOplaty, cbCykl})
        w->setEnabled(!zamkniety);
}

void TfmED_podmiot::PokazOplaty()
{
    const bool dane = QP->isActive() && !QP->isEmpty();
    const bool oplaty = dane && QP->value("oplaty").toInt() == 1;
    gbOplaty->setVisible(oplaty);
    // The detail panel shows only for a row with fees and cykl 1.
    pnOplatySzczegoly->setVisible(oplaty && QP->value("cykl").toInt() == 1);
    const bool wyliczana = dane && QP->value("wyliczana").toInt() == 1;
    lbWartosc->setEnabled(wyliczana);
    edWartosc->setEnabled(wyliczana);
}

void TfmED_podmiot::PokazBiezacy()
{
    const bool dane = QP->isActive() && !QP->isEmpty();
    const auto tekst = [&](const char *pole) {
        return dane ? QP->value(QString::fromLatin1(pole)).toString() : QString();
    };
    edNAZWA->setText(tekst("NAZWA"));
    edADRES->setText(tekst("ADRES"));
    edRodzajOpis->setText(tekst("Rodzaj_opis"));
    edcOplata->setText(dane ? KwotaPola(QP->value("cOplata")) : QString());
    lbZnacznikOplata->setText(tekst("cZnacznikOplata"));
    edcOplataBrutto->setText(dane ? KwotaPola(QP->value("cOplataBrutto")) : QString());
    edcKwotaVAT->setText(dane ? KwotaPola(QP->value("cKwotaVAT")) : QString());
    edcKwotaBonifikaty->setText(dane ? KwotaPola(QP->value("cKwotaBonifikaty")) : QString());
}

void TfmED_podmiot::OdswiezUwagi()
{
    // Cleared first, so a row without a person (osoba 0 or less) shows no remarks.
    memUwagi->clear();
    if (!QP->isActive() || QP->isEmpty() || QP->value("osoba").toInt() <= 0)
        return;
    QM->setParam(QStringLiteral("osoba"), QP->value("osoba").toInt());
    QM->close();
    QM->open();
    // The aggregate gives one row; with no remark its null tresc becomes empty text.
    memUwagi->setPlainText(QM->value("tresc").toString());
}

void TfmED_podmiot::OdswiezDokumenty()
{
    const bool dane = QP->isActive() && !QP->isEmpty();
    const int kod = dane ? QP->value("kod").toInt() : 0;
    gbDokumenty->setTitle(QStringLiteral("Dokumenty dla podmiotu:")
                          + (dane ? QP->value("NAZWA").toString() : QString()));
    QDOK->setParam(QStringLiteral("obiekt"), kod);
    QDOK->setParam(QStringLiteral("rodzaj"), 4);
    // The parameters are always set, but QDOK is read only while the window is visible and
    // connected.
    if (isVisible() && QP->connection()) {
        QDOK->close();
        QDOK->open();
    }
}

void TfmED_podmiot::ZaznaczRaty(bool zaznacz)
{
    const QSignalBlocker blokada(cbxNaliczRaty);
    cbxNaliczRaty->setChecked(zaznacz);
}

// ---- Calculated fields and fees ----------------------------------------------

fees::SlownikiPodmiotow TfmED_podmiot::Slowniki() const
{
    return {QKCH, QRodzajOsoby, QStawki, QVAT};
}

fees::OtoczenieOplaty TfmED_podmiot::Otoczenie() const
{
    return {WartoscDomyslna, ZnizkaGeneralna};
}

void TfmED_podmiot::QPCalcFields(Query &q)
{
    fees::PolaObliczaneWiersza(q, Slowniki(), Otoczenie(), RokSerwera_);
}

TfmED_podmiot::Decimal TfmED_podmiot::OplataRoczna(const Decimal &wartosc)
{
    return fees::OplataDoZapisu(fees::OplataWiersza(*QP, Slowniki(), Otoczenie(), wartosc, true, false));
}

void TfmED_podmiot::UstawZnizkeGeneralna(const QVariant &znizka) { ZnizkaGeneralna = znizka; }

void TfmED_podmiot::PrzeliczUdzialy()
{
    Sumy_ = fees::PrzeliczUdzialy(fees::WierszeUdzialow(*QP, Slowniki()));
}

QString TfmED_podmiot::OpisUdzialow(Decimal &UG, Decimal &WU)
{
    fees::Udzial ug, wu;
    const QString opis = fees::OpisUdzialow(Sumy_, ug, wu);
    UG = ug.wartosc(6);
    WU = wu.wartosc(6);
    return opis;
}

int TfmED_podmiot::MaxRataZaRok(int kodp)
{
    // The cache is filled even when the read fails, so an error box shows at most once per kod
    // until the next open.
    const auto znany = raty_.find(kodp);
    if (znany != raty_.end())
        return znany->second;
    // The fallbacks in turn: RokSerwera_, then the server year if it can be read, then the query's
    // result.
    int wynik = RokSerwera_;
    try {
        wynik = DataSerwera().date().year();
        Query q(QP->connection());
        q.setSql(fees::MaxRataZaRokSql());
        q.setParam(QStringLiteral("kodp"), kodp);
        q.open();
        // A query with no row passes an empty value to fees::MaxRataZaRok.
        wynik = fees::MaxRataZaRok(q.isEmpty() ? QVariant() : q.valueAt(0, 0));
    } catch (const std::exception &e) {
        ui::messageBox(QStringLiteral("Błąd w funckcji MaxRataZaRok()\r\n%1")
                           .arg(QString::fromUtf8(e.what())),
                       QStringLiteral("Błąd"), ui::Icon::Error);
    }
    raty_[kodp] = wynik;
    return wynik;
}

int TfmED_podmiot::PobierzRokOplaty() { return ::PobierzRokOplaty(); }

// ---- Adding a holder ------------------------------------------------------------

QPoint TfmED_podmiot::MiejsceMenuOsob() const
{
    // Under the "+" that asked for it, wherever the list's window is.
    const QWidget *plus = DBNavigator1->button(ui::DBNavigator::Insert);
    // The bottom-left corner of the "+" button, in screen coordinates.
    return plus->mapToGlobal(QPoint(0, plus->height()));
}

// ---- Buttons --------------------------------------------------------------------

void TfmED_podmiot::SpeedButton1Click()
{
    if (const auto &filtr = fees::formularzePodmiotu().filtrNazwy)
        filtr(this);
}

void TfmED_podmiot::btSKLADClick()
{
    if (!QP->isActive() || QP->isEmpty())
        return;
    // The composition is shown only for a person with a rodzajSIT.
    if (!QP->value("rodzajSIT").isNull())
        fees::PokazSklad(QP->value("osoba").toInt(), QP->value("rodzajSIT").toInt(), this);
}

void TfmED_podmiot::btHistoriaClick()
{
    // Each click flips history mode, shows or hides its columns and reopens the list without
    // looking for the row left.
    Historia_ = !Historia_;
    PokazKolumnyHistorii(Historia_);
    OtworzQP();
}

void TfmED_podmiot::btDaneOsoboweClick()
{
    if (TylkoOdczyt || !QP->isActive() || QP->isEmpty() || QP->isEditing())
        return;
    // kod is taken before the editor opens, since a reactivation may re-read the list under it.
    const int kod = QP->value("kod").toInt();
    fees::EdytujOsobe(QP->value("osoba").toInt(), QP->value("rodzajSIT").toInt(), this);
    ZnajdzPodmiot(kod);
}

void TfmED_podmiot::btnCzynszeDzierzawneClick()
{
    const auto &dzierzawa = fees::formularzePodmiotu().pokazDzierzawe;
    if (!dzierzawa || !QP->isActive() || QP->isEmpty() || QP->isEditing())
        return;
    const int kod = QP->value("kod").toInt();
    // naliczona is true when the stored fee is not 0.
    const bool naliczona = LiczbaPola(QP->value("oplata")) != Decimal();
    const QVariant wynik = dzierzawa(this, QP->value("obiekt").toInt(), QP->value("osoba").toInt(),
                                     kod, naliczona, TylkoOdczyt);
    // A null result means nothing changed; any other result reloads the list and returns to the
    // row.
    if (!wynik.isNull())
        ZnajdzPodmiot(kod);
}

void TfmED_podmiot::Button1Click()
{
    // edit() can be refused, for example by Abort in read-only mode, leaving QP not editing;
    // nothing is cleared then.
    QP->edit();
    if (!QP->isEditing())
        return;
    // Both dates are cleared here; Button2 clears only data_do.
    QP->field("data_od").setNull();
    QP->field("data_do").setNull();
}

void TfmED_podmiot::Button2Click()
{
    QP->edit();
    if (!QP->isEditing())
        return;
    QP->field("data_do").setNull();
}

void TfmED_podmiot::cbxNaliczRatyClick()
{
    const bool wlacz = cbxNaliczRaty->isChecked();
    // cofnij sets the box back to its state before the click.
    const auto cofnij = [&] { ZaznaczRaty(!wlacz); };
    const auto &fabryka = fees::formularzePodmiotu().oknoRat;
    // Refused without writing: read-only, no dialog, an empty or closed list, a row being edited,
    // or a history row.
    if (TylkoOdczyt || !fabryka || !QP->isActive() || QP->isEmpty() || QP->isEditing()
        || QP->value("skad").toInt() != 0) {
        cofnij();
        return;
    }
    const int rok = PobierzRokOplaty();
    // A fee year of 0 stops here, and nothing is asked.
    if (rok == 0) {
        cofnij();
        return;
    }
    // The row the clerk acted on: the dialogs below let the window be
    // left and re-activated, which re-reads the list.
    const QVariantHash wiersz = fees::WierszPodmiotu(*QP);
    const int kod = wiersz.value(QStringLiteral("kod")).toInt();
    std::unique_ptr<fees::OknoRat> okno = fabryka(true, this, rok, kod, wiersz.value(QStringLiteral("obiekt")).toInt(),
                                                  wiersz.value(QStringLiteral("osoba")).toInt());
    okno->SetTytul(QStringLiteral("Naliczanie rat"));
    okno->SetRatyWyliczane(false);
    // A refused write leaves the box as the row is.
    fees::PrzelaczenieRat wynik = fees::PrzelaczenieRat::Porzucono;
    try {
        // The row counts as having its own value when wartosc is not null.
        wynik = fees::PrzelaczRaty(QP->connection(), wiersz, wlacz, !QP->value("wartosc").isNull(), *okno, rok);
    } catch (...) {
        cofnij();
        // The box is set back and the error passed on.
        throw;
    }
    if (wynik == fees::PrzelaczenieRat::WartoscWlasna)
        ui::messageBox(QStringLiteral("Istnieje indywidualna wartość działki dla tej osoby!\r\n"
                                      "Operacja niedozwolona."),
                       QStringLiteral("Opłaty ratalne"), ui::Icon::Warning);
    if (wynik != fees::PrzelaczenieRat::Zapisano) {
        cofnij();
        if (wynik == fees::PrzelaczenieRat::WartoscWlasna && edWartosc->isEnabled() && edWartosc->isVisible())
            edWartosc->setFocus();
        return;
    }
    // Only a stored change reloads the list and finds the row again by the kod copied before the
    // dialogs.
    ZnajdzPodmiot(kod);
}

void TfmED_podmiot::PokazRaty(const QString &tytul)
{
    if (TylkoOdczyt || !QP->isActive() || QP->isEmpty())
        return;
    const auto &fabryka = fees::formularzePodmiotu().oknoRat;
    if (!fabryka)
        return;
    const int kod = QP->value("kod").toInt();
    const int osoba = QP->value("osoba").toInt();
    QString rok = QString::number(PobierzRokOplaty());
    // The year chooser may change rok; cancelling it ends here without the dialog.
    if (const auto &wybor = fees::formularzePodmiotu().wybierzRokOplaty) {
        if (!wybor(QStringLiteral("Wybierz rok"), QStringLiteral("Wybierz rok naliczenia pierwszej raty:"),
                   rok, kod, Obiekt, osoba))
            return;
    }
    bool liczbowy = false;
    // Any text that is not a number, for example "abc" or empty text, stops with a message.
    const int rokOplaty = rok.trimmed().toInt(&liczbowy);
    if (!liczbowy) {
        ui::messageBox(QStringLiteral("Podaj rok. Rok musi być liczbą"), QStringLiteral("Rok opłaty"),
                       ui::Icon::Error);
        return;
    }
    std::unique_ptr<fees::OknoRat> okno = fabryka(true, this, rokOplaty, kod, Obiekt, osoba);
    okno->SetTytul(tytul);
    // The dialog shows only when it has at least one instalment.
    if (okno->LiczbaRat() > 0)
        okno->Pokaz();
}

// ---- Grids and edits --------------------------------------------------------------

void TfmED_podmiot::DBGrid1CellClick(int column)
{
    if (!QP->isActive() || QP->isEmpty())
        return;
    // A click on the kz1 or kz column of a row whose value is above 0 opens that change.
    if (column == kolKz1 && QP->value("kz1").toInt() > 0)
        PokazZmiane(QP->value("kz1").toInt(), this);
    else if (column == kolKz && QP->value("kz").toInt() > 0)
        PokazZmiane(QP->value("kz").toInt(), this);
}

void TfmED_podmiot::DBGrid1DblClick()
{
    // A double click shows instalments only for a row with raty 1.
    if (QP->isActive() && !QP->isEmpty() && QP->value("raty").toInt() == 1)
        PokazRaty(QStringLiteral("Raty - ") + QP->value("NAZWA").toString());
}

void TfmED_podmiot::DBGridDokDblClick()
{
    if (!QP->isActive() || QP->isEmpty() || QP->isEditing())
        return;
    const auto &dokumenty = fees::formularzePodmiotu().dokumentyObiektu;
    if (!dokumenty)
        return;
    dokumenty(4, QP->value("kod").toInt(),
              QStringLiteral("Dokumenty dla podmiotu:") + QP->value("NAZWA").toString(), TylkoOdczyt,
              this);
    // The documents are read again after the dialog, whatever it did.
    OdswiezDokumenty();
}

bool TfmED_podmiot::eventFilter(QObject *watched, QEvent *event)
{
    // A double click on the document viewport is handled and consumed; other events go to the base
    // class.
    if (watched == DBGridDok->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        DBGridDokDblClick();
        return true;
    }
    return ListaPodmiotow::eventFilter(watched, event);
}
