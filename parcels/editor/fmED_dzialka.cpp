#include "parcels/editor/fmED_dzialka.h"

#include "parcels/ZapisDzialki.h"
#include "platform/db/FieldLabels.h"

#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/GeneratorDokumentow.h"
#include "app/BibliotekaIntegracji.h"
#include "app/RokOplaty.h"
#include "app/Settings.h"
#include "app/WydrukOplat.h"
#include "app/TextFormatting.h"
#include "app/TrzymanieZmiany.h"
#include "app/dmRolvana.h"
#include "app/fmMenuG.h"
#include "parcels/ListaObiektu.h"
#include "parcels/ListaWersji.h"
#include "parcels/ListaPodmiotow.h"
#include "parcels/ZapisDzialki.h"
#include "parcels/editor/AkcjeEwidencji.h"
#include "parcels/editor/AkcjeNieruchomosci.h"
#include "parcels/editor/WydrukiListyDzialek.h"
#include "parcels/details/fmED_ADRES.h"
#include "parcels/details/fmED_OPR.h"
#include "parcels/details/fmED_Wycena.h"
#include "parcels/details/fmED_WartoscKsiegowa.h"
#include "parcels/details/fmED_dzialka_RGR.h"
#include "parcels/plan/fmED_plan_wykorzystania.h"
#include "parcels/details/fmED_uwagi.h"
#include "parcels/details/fmED_uzbrojenie.h"
#include "parcels/filter/ParcelFilterWork.h"
#include "parcels/filter/fmFILTR_dzialka.h"
#include "parcels/PomocZapytan.h"
#include "parcels/plan/fmPrzeglad_plan_dzialki.h"
#include "platform/db/ObjectKinds.h"
#include "platform/ui/DiscardEdit.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalResult.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QInputDialog>
#include <QLineEdit>
#include <QTimer>

using platform::db::Decimal;
using platform::db::Query;
using platform::db::QueryModel;
namespace ui = platform::ui;

using pomoc::BezKontrolek;
using pomoc::liczba;

TfmED_dzialka::TfmED_dzialka(QWidget *parent) : QMainWindow(parent), zapis_(*this)
{
    setObjectName(QStringLiteral("fmED_dzialka"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("DZIAŁKI"));
    setMinimumSize(800, 600);
    ProgramPrzegladarki = QCoreApplication::applicationDirPath() + QStringLiteral("/Orvant");
    // The whole screen (1366x768 and up), so that the holder grid is in view
    // also where no window manager maximises the window.
    if (const QScreen *ekran = QGuiApplication::primaryScreen())
        resize(ekran->availableGeometry().size().expandedTo(minimumSize()));
    setWindowState(Qt::WindowMaximized);
    move(0, 0);
    PokazFiltr = [](TfmFILTR_dzialka &filtr) { return filtr.exec(); };

    auto *ado = dmRolvana->ADO;
    UtworzListe(ado);
    UtworzRelacje(ado, this);
    UkladEdytoraDzialek::Zrodla zrodla;
    zrodla.dsD = dsD;
    zrodla.QKOMUNA = QKOMUNA;
    zrodla.SP_rodzaj = SP_rodzaj;
    zrodla.dsDOK_OBIEKT = dsDOK_OBIEKT;
    zrodla.dsD_RGR = dsD_RGR;
    zrodla.dsA = dsA;
    zrodla.dsUZ = dsUZ;
    zrodla.dsPLAN_DZ = dsPLAN_DZ;
    zrodla.dsP = dsP;
    ZbudujUklad(this, zrodla);
    connectHandlers();
    PodlaczAkcjeNieruchomosci(*this);
    PodlaczAkcjeEwidencji(*this);

    // Creation: the dictionaries and precincts are read now, the list at
    // the first show.
    SP_rodzaj->openProc();
    QKOMUNA->open();
    QB->open();
    WczytajObreby();
}

// The parcel list, the precincts and the dictionaries its edits look up.
void TfmED_dzialka::UtworzListe(platform::db::Connection *ado)
{
    Zapytanie = parcels::parcelListHead();
    QD = new Query(ado, this);
    QD->setUpdateTable(QStringLiteral("M_DZIALKA"), {QStringLiteral("kod")});
    for (const char *pole : {"Cnrd", "kje", "nazwa", "obreb", "Cobreb", "X", "cID"})
        QD->addCalcField(QString::fromLatin1(pole));
    QD->setDisplayFormat(QStringLiteral("wartosc"), QStringLiteral("########0.00"));
    QD->setEditFormat(QStringLiteral("wartosc"), QStringLiteral("########0.00"));
    QD->setDisplayFormat(QStringLiteral("znizka_generalna"), QStringLiteral("0.00"));
    QD->setDisplayFormat(QStringLiteral("data_in"), QStringLiteral("yyyy-MM-dd"));
    QD->setDisplayFormat(QStringLiteral("data_akt_oplata"), QStringLiteral("yyyy-MM-dd"));
    QD->setDisplayFormat(QStringLiteral("data_wyceny"), QStringLiteral("yyyy-MM-dd"));
    for (const char *pole : {"data_in", "data_akt_oplata", "data_wyceny"})
        QD->setEditFormat(QString::fromLatin1(pole), QStringLiteral("yyyy-MM-dd"));
    // The parts of a parcel that no edit of the window holds, named as the
    // list shows them when the server finds one empty.
    platform::db::setFieldLabel(QD, QStringLiteral("ko"), QStringLiteral("Obręb"));
    platform::db::setFieldLabel(QD, QStringLiteral("n1"), QStringLiteral("Działka"));
    platform::db::setFieldLabel(QD, QStringLiteral("numer"), QStringLiteral("Działka"));
    dsD = new QueryModel(QD, this);
    dsD->setColumns({{QStringLiteral("X"), QStringLiteral(".")},
                     {QStringLiteral("Cnrd"), QStringLiteral("Działka")},
                     {QStringLiteral("Cobreb"), QStringLiteral("Obręb + JE")}});

    QB = new Query(ado, this);
    QB->setSql(QStringLiteral(
        "select o.kod as ko, o.kje, o.numer as numer_obrebu, o.nazwa as nazwa_obrebu, je.teryt, je.nazwa,\n"
        "case o.wyr when 'M' then o.numer else o.nazwa end as obreb\n"
        "from M_obreby o join M_je je on o.kje=je.kod "));
    QKOMUNA = new Query(ado, this);
    QKOMUNA->setSql(QStringLiteral("select kod, opis from M_SLOWNIK where typ=1\norder by kod"));
    SP_rodzaj = new platform::db::StoredProc(ado, this);
    SP_rodzaj->setProcName(QStringLiteral("M_rodzaj_wartosc"));
}

TfmED_dzialka::~TfmED_dzialka()
{
    // The holder list's rows are shown by this form's grid; the list goes
    // first, while the grid's model can still let go of them.
    if (fmED_podmiot == Podmioty)
        fmED_podmiot = nullptr;
}

// ---- Wiring ---------------------------------------------------------------------

void TfmED_dzialka::connectHandlers()
{
    QD->AfterOpen = [this](Query &q) { QDAfterOpen(q); };
    QD->AfterScroll = [this](Query &q) { QDAfterScroll(q); };
    QD->BeforeScroll = [this](Query &) { RozstrzygnijListyWEdycji(); };
    QD->OnCalcFields = [this](Query &q) { QDCalcFields(q); };
    QD->BeforeEdit = [this](Query &q) { zapis_.QDBeforeEdit(q); };
    QD->BeforePost = [this](Query &q) { zapis_.QDBeforePost(q); };
    QD->AfterPost = [this](Query &q) { zapis_.QDAfterPost(q); };
    zapis_.ZnizkaPozaZakresem = [this] {
        ui::messageBox(QStringLiteral("Bonifikata generalna musi mieścić się w przedziale od 0 do 100%."),
                       QStringLiteral("Błąd"), ui::Icon::Error);
        DBEdit10->setFocus();
    };
    zapis_.WartoscUjemna = [this](const QString &pole) {
        const bool wartosc = pole == u"wartosc";
        ui::messageBox(wartosc ? QStringLiteral("Wartość działki nie może być ujemna.")
                               : QStringLiteral("Powierzchnia działki nie może być ujemna."),
                       QStringLiteral("Błąd"), ui::Icon::Error);
        (wartosc ? DBEdit7 : DBEdit4)->setFocus();
    };
    // Read again once the statement that found the change lost is over.
    if (dmRolvana && dmRolvana->Zmiana)
        connect(dmRolvana->Zmiana, &TTrzymanieZmiany::Utracona, this,
                [this] { QTimer::singleShot(0, this, [this] { PokazPoUtracieZmiany(); }); });
    connect(QD, &Query::closed, this, [this] { Panele[0]->clear(); });
    // The identifier follows the current parcel and its edits.
    const auto pokazID = [this] { lbCID->setText(cID()); };
    connect(QD, &Query::scrolled, this, pokazID);
    connect(QD, &Query::closed, this, pokazID);

    connect(ActionFiltr, &QAction::triggered, this, &TfmED_dzialka::ActionFiltrExecute);
    connect(ActionRapDzialki, &QAction::triggered, this, [this] { ActionRapDzialkiExecute(*this); });
    ActionRapDzialki->setEnabled(true);
    connect(ActionExcel, &QAction::triggered, this, [this] { ActionExcelExecute(*this); });
    ActionExcel->setEnabled(true);
    connect(ActionRapOplat, &QAction::triggered, this, [this] { ActionRapOplatExecute(*this); });
    // The statement lives in the fees subsystem: without it nothing to show.
    ActionRapOplat->setEnabled(static_cast<bool>(WydrukOplat()));

    DBGrid7->DrawColumnCell = [this](int row, int, ui::CellStyle &styl) {
        const int x = QD->fieldIndex(QStringLiteral("X"));
        if (QD->valueAt(row, x).toString() == u"X")
            styl.color = Qt::red;
    };
    // Quick search on the number: digits and "/" build the text, any other
    // key empties it.
    DBGrid7->setQuickSearch(QStringLiteral("ndz"), [](QChar znak) {
        return CzyCyfra(znak, false) || znak == u'/';
    });
    connect(DBGrid7, &ui::DBGrid::searchTextChanged, this, [this](const QString &tekst) {
        SzukanyNumer = tekst;
        Panel2->setText(tekst);
    });
    connect(DBGrid7, &ui::DBGrid::titleClicked, this, [this] { DBGrid7->clearMarks(); });

    DBEdit2->installEventFilter(this);
    DBEdit8->installEventFilter(this);
    connect(DBGrid6, &QAbstractItemView::doubleClicked, this, &TfmED_dzialka::DBGrid6DblClick);
    DBGrid6->installEventFilter(this);
    UstawSiatkiRelacji();
    UstawAkcjeRelacji();
    PodlaczPrzyciski();
}

void TfmED_dzialka::PodlaczPrzyciski()
{
    connect(BitBtn2, &QPushButton::clicked, this, &TfmED_dzialka::gbWartoscDblClick);
    connect(btnWartoscKsiegowa, &QPushButton::clicked, this, &TfmED_dzialka::btnWartoscKsiegowaClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TfmED_dzialka::BitBtn1Click);
    connect(btnRokOplaty, &QPushButton::clicked, this, &TfmED_dzialka::btnRokOplatyClick);
    connect(btnGeneratorDok, &QPushButton::clicked, this, [this] { btnGeneratorDokClick(*this); });
    BitBtn2->setEnabled(true);
    btnWartoscKsiegowa->setEnabled(true);
    // The valuation date shown follows the row: "Wstaw", a cancel, a save.
    connect(QD, &Query::dataChanged, this, [this] {
        if (QD->isActive() && !QD->isEmpty())
            DBText5->setText(QD->field(QStringLiteral("data_wyceny")).displayText());
    });
    // Deleting a valuation may have taken the parcel's value: shown as stored,
    // on the same parcel and the same holder row.
    connect(Wyceny, &QDialog::finished, this, [this] {
        if (!QD->isActive() || QD->isEmpty() || QD->isEditing())
            return;
        Query *qp = Podmioty ? Podmioty->QP : nullptr;
        const int kodp = qp && qp->isActive() && !qp->isEmpty() ? qp->value(QStringLiteral("kod")).toInt() : 0;
        QD->requeryAndLocate(QStringLiteral("kod"), {QD->value(QStringLiteral("kod"))});
        OtworzPodmioty(kodp);
    });
}

void TfmED_dzialka::WczytajObreby()
{
    // The precinct of a row is read for every row drawn: from a table by key
    // rather than by a search through QB.
    obreby_.clear();
    for (QB->first(); !QB->eof(); QB->next()) {
        Obreb o;
        o.kje = QB->value(QStringLiteral("kje")).toInt();
        o.nazwa = QB->value(QStringLiteral("nazwa")).toString();
        o.obreb = QB->value(QStringLiteral("obreb")).toString();
        o.numer = QB->value(QStringLiteral("numer_obrebu")).toString();
        o.teryt = QB->value(QStringLiteral("teryt")).toString().trimmed();
        obreby_.insert(QB->value(QStringLiteral("ko")).toInt(), o);
    }
}

// ---- Life cycle ------------------------------------------------------------------

void TfmED_dzialka::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (pokazany_)
        return;
    pokazany_ = true;
    // The first search runs once the window is on the screen, so that the
    // filter shows over it.
    QTimer::singleShot(0, this, [this] { FormShow(); });
}

void TfmED_dzialka::FormShow()
{
    UstawDostepnosc();
    OdswiezRokOplaty();
    zapis_.WypelnijRodzajeWieczyste();
    if (TylkoOdczyt)
        UstawTrybPrzegladania();
    if (Podmioty) {
        Podmioty->TylkoOdczyt = TylkoOdczyt;
        Podmioty->RodzajObiektu = platform::db::kRodzajDzialka;
    }
    for (const auto *lista : {&Dokumenty, &Umowy, &Roszczenia, &Postepowania})
        if (*lista)
            (*lista)->UstawTylkoOdczyt(TylkoOdczyt);
    PlanDzialki->TylkoOdczyt = TylkoOdczyt;
    GrupyRodzajowe->TylkoOdczyt = TylkoOdczyt;
    OgraniczonePrawa->TylkoOdczyt = TylkoOdczyt;
    Adresy->TylkoOdczyt = TylkoOdczyt;
    Adresy->RodzajObiektu = platform::db::kRodzajDzialka;
    Uzbrojenie->TylkoOdczyt = TylkoOdczyt;
    Uwagi->TylkoOdczyt = TylkoOdczyt;
    PlanWykorzystania->TylkoOdczyt = TylkoOdczyt;
    // The valuations follow browse mode too: in it nothing may be changed.
    Wyceny->TylkoOdczyt = TylkoOdczyt;
    if (!Szukaj()) {
        close();
        return;
    }
    if (PierwszaAktywacja) {
        if (!RelacjeWlaczone)
            ActionRelacjeExecute();
        PierwszaAktywacja = false;
    }
    DBGrid7->setFocus();
}

void TfmED_dzialka::UstawDostepnosc()
{
    // The global is the settings object for the length of the set-up only.
    CurrentSettings = new TSettings;
    const auto zwolnij = qScopeGuard([] {
        delete CurrentSettings.data();
        CurrentSettings = nullptr;
    });
    CurrentSettings->setUseRegistry(false);
    bool varsa = false;
    try {
        CurrentSettings->LoadSettings();
        varsa = CurrentSettings->IntegracjaVarsa();
    } catch (const std::exception &) {
        // An unreadable settings file leaves the map off; the caption says so.
    }
    const bool wydruki = (Uprawnienia & PRAWO_WYDRUKI) != 0;
    btnRokOplaty->setEnabled(wydruki);
    // Without the fees part there is no generator to show.
    btnGeneratorDok->setEnabled(wydruki && static_cast<bool>(GeneratorDokumentow()));
    // The map needs the library's entry point as well as the switch.
    ActionVarsa->setEnabled(varsa && VL_raport != nullptr);
    // Browse mode puts nothing into the parcel.
    BitBtn1->setEnabled(!TylkoOdczyt);
}

void TfmED_dzialka::UstawTrybPrzegladania()
{
    for (ui::DbEdit *e : {DBEdit8, DBEdit3, DBEdit4, DBEdit6, DBEdit7, DBEdit9, DBEdit2, DBEdit10})
        e->setDataReadOnly(true);
    DBLkomuna->setDataReadOnly(true);
    dblRodzaj->setDataReadOnly(true);
    DBN->setMovingOnly(true);
}

void TfmED_dzialka::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Back from another window the list is read again; without the server
    // it keeps what it shows, and the clerk hears of it once, from what he
    // does next.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && pokazany_ && !PierwszaAktywacja
        && (FiltrDzialekZamkniety || pomoc::SerwerOdpowiada(QD)))
        FormActivate();
}

void TfmED_dzialka::FormActivate()
{
    if (FiltrDzialekZamkniety)
        return; // the search that closed the filter has built the list
    if (Warunek.isEmpty() && !FiltrDzialek) {
        Szukaj();
        return;
    }
    // Holder rows were written since: the holder criteria may give another
    // result. The list is rebuilt with the filter's condition and the same
    // exclusions as the search, and keeps its parcel.
    BezKontrolek cisza(QD);
    int kod = 0;
    if (QD->isActive() && !QD->isEmpty())
        kod = QD->value(QStringLiteral("kod")).toInt();
    QD->close();
    OtworzListe();
    if (kod > 0)
        QD->locate(QStringLiteral("kod"), {kod});
}

bool TfmED_dzialka::Szukaj()
{
    if (!FiltrDzialek)
        FiltrDzialek = new TfmFILTR_dzialka(this);
    WybranyKod = 0;
    PokazFiltr(*FiltrDzialek);
    if (FiltrDzialek->Warunek.isEmpty())
        return false;
    warunekFiltra_ = FiltrDzialek->Warunek;
    sortowanie_ = FiltrDzialek->Sortowanie;
    OtworzListe();
    return true;
}

void TfmED_dzialka::OtworzListe()
{
    Warunek = warunekFiltra_;
    if (!Warunek.isEmpty()) {
        // Parcels excluded from the stock, singly or through a switched-off
        // registration sub-group of a current holder, are left out.
        if (RejestrRIOWlaczony)
            Warunek += QStringLiteral(" and d.rio = 0");
        Warunek += QStringLiteral(
            " and d.kod not in (select obiekt from M_PODMIOT where obiekt in (select obiekt from "
            "M_PODMIOT where kz is null and grupa_wybor = 0) and kz is null)");
    }
    QD->close();
    QD->setSql(parcels::parcelListStatement(Warunek, sortowanie_));
    QD->open();
}

void TfmED_dzialka::ActionFiltrExecute()
{
    // A new search leaves the parcel as a move does: a row typed in one of
    // its windows is saved or dropped as the clerk answers, or he stays.
    try {
        RozstrzygnijListyWEdycji();
    } catch (const platform::Abort &) {
        return;
    }
    if (QD->isEditing())
        QD->post();
    Szukaj();
}

void TfmED_dzialka::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TfmED_dzialka::closeEvent(QCloseEvent *event)
{
    if (!platform::ui::confirmDiscard({QD})) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

bool TfmED_dzialka::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == gbWladajacy) {
            gbWladajacyDblClick();
            return true;
        }
        if (watched == gbWartosc || watched == DBEdit7) {
            gbWartoscDblClick();
            return true;
        }
        if (watched == DBEdit2) {
            DBEdit2DblClick();
            return true;
        }
        if (watched == DBEdit8) {
            DBEdit8DblClick();
            return true;
        }
    }
    if (watched == DBGrid6 && event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            PokazWladajacych(true);
            return true;
        }
    }
    // The related lists open by a double-click anywhere on their grid (an
    // empty grid has no row to click, and a parcel without an address must
    // still get its first) or by Enter.
    for (const auto &[siatka, otworz] : siatkiRelacji_) {
        const bool klik = event->type() == QEvent::MouseButtonDblClick && watched == siatka->viewport();
        const bool enter = event->type() == QEvent::KeyPress && watched == siatka
                           && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return
                               || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter);
        if (klik || enter) {
            (this->*otworz)();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfmED_dzialka::WyczyscDate(const QString &pole)
{
    if (TylkoOdczyt || !QD->isActive() || QD->isEmpty())
        return;
    if (!QD->isEditing())
        QD->edit();
    if (QD->isEditing())
        QD->field(pole).setNull();
}

void TfmED_dzialka::DBEdit2DblClick() { WyczyscDate(QStringLiteral("data_akt_oplata")); }

void TfmED_dzialka::DBEdit8DblClick() { WyczyscDate(QStringLiteral("data_in")); }

void TfmED_dzialka::OdswiezRokOplaty()
{
    TSettings ustawienia;
    try {
        ustawienia.LoadSettings();
        btnRokOplaty->setText(TekstRokuOplat(ustawienia.RokOplaty()));
    } catch (const std::exception &) {
        btnRokOplaty->setText(TekstRokuOplat(QString()));
    }
    if (fmMenuG)
        fmMenuG->OdswiezRokOplaty();
}

void TfmED_dzialka::QDAfterOpen(Query &q)
{
    Panele[0]->setText(QStringLiteral("D:") + QString::number(q.recordCount()));
    if (q.isEmpty()) {
        // No parcel: the lists of the last one are not left showing, nor its
        // valuation date, nor its number in any window's caption. The
        // optional lists keep their state for the next parcel.
        BezDzialki();
        DBText5->clear();
        UstawPodzialy(q);
        return;
    }
    // A parcel of a real estate hands no discount on; showing the list reads
    // the real estate and sets the discount and value exactly.
    if (Podmioty) {
        const QVariant znizka = q.value(QStringLiteral("znizka_generalna"));
        Podmioty->UstawZnizkeGeneralna(zapis_dzialki::ZnizkaDlaPodmiotow(
            znizka.isNull() ? QVariant(0) : znizka, q.value(QStringLiteral("kn")).toInt(), true));
    }
}

void TfmED_dzialka::QDCalcFields(Query &q)
{
    const QString numer = q.value(QStringLiteral("numer")).toString();
    const bool arkusze = q.value(QStringLiteral("nd_ark")).toInt() == 1;
    const QString arkusz = q.value(QStringLiteral("arkusz")).toString();
    const QString cnrd = arkusze ? numer + QStringLiteral(".AR_") + arkusz : numer;
    q.field(QStringLiteral("Cnrd")).setValue(cnrd);
    q.field(QStringLiteral("X")).setValue(q.value(QStringLiteral("kz")).isNull() ? QString()
                                                                                : QStringLiteral("X"));
    const auto it = obreby_.constFind(q.value(QStringLiteral("ko")).toInt());
    if (it == obreby_.constEnd())
        return;
    q.field(QStringLiteral("kje")).setValue(it->kje);
    q.field(QStringLiteral("nazwa")).setValue(it->nazwa);
    q.field(QStringLiteral("obreb")).setValue(it->obreb);
    q.field(QStringLiteral("Cobreb")).setValue(it->obreb.trimmed() + QStringLiteral("-") + it->nazwa);
    // A unit code that is not a number gives no identifier rather than an
    // error for every row drawn.
    bool liczba = false;
    const qint64 teryt = it->teryt.toLongLong(&liczba);
    if (!liczba)
        return;
    const QString id = arkusze
        ? TerytTekst(teryt) + u'.' + it->numer + QStringLiteral(".AR_") + arkusz + u'.' + numer
        : TerytTekst(teryt) + u'.' + it->numer + u'.' + cnrd;
    q.field(QStringLiteral("cID")).setValue(id);
}

QString TfmED_dzialka::cID() const
{
    if (!QD->isActive() || QD->isEmpty())
        return QString();
    return QD->value(QStringLiteral("cID")).toString();
}

void TfmED_dzialka::QDAfterScroll(Query &q)
{
    if (!q.isActive() || q.isEmpty())
        return;
    // A record begun by typing into an empty list is no parcel yet: the
    // lists stay closed as for the empty list, none listing every row.
    if (q.state() == platform::db::DatasetState::Insert) {
        BezDzialki();
        return;
    }
    ZmianaDzialki(q);
}

// ---- The parcel list ---------------------------------------------------------------

void TfmED_dzialka::DBGrid6DblClick() { PokazWladajacych(true); }

// ---- Related lists ---------------------------------------------------------------

void TfmED_dzialka::UstawSiatkiRelacji()
{
    siatkiRelacji_ = {{DBGrid2, &TfmED_dzialka::DBGrid2DblClick},
                      {DBGrid1, &TfmED_dzialka::DBGrid1DblClick},
                      {DBGrid3, &TfmED_dzialka::DBGrid3DblClick},
                      {DBGrid5, &TfmED_dzialka::DBGrid5DblClick}};
    for (const auto &siatka : siatkiRelacji_) {
        siatka.first->installEventFilter(this);
        siatka.first->viewport()->installEventFilter(this);
    }
    if (Dokumenty)
        Dokumenty->UstawSiatke(DBGrid2);

    UstawRysowanieSiatek();
    if (!Podmioty)
        return;
    gbWladajacy->installEventFilter(this);
    gbWartosc->installEventFilter(this);
    DBEdit7->installEventFilter(this);
    connect(Podmioty->QP, &Query::opened, this, [this] { WczytajRaty(); });
}

void TfmED_dzialka::UstawAkcjeRelacji()
{
    ActionRelacje->setEnabled(true);
    ActionRelacje->setCheckable(true);
    connect(ActionRelacje, &QAction::triggered, this, [this] { ActionRelacjeExecute(); });
    const auto pokaz = [this](QAction *akcja, QWidget *forma) {
        akcja->setEnabled(forma != nullptr);
        if (forma)
            connect(akcja, &QAction::triggered, this, [this, forma] { PokazPodformularz(forma); });
    };
    pokaz(ActionPlanWyk, PlanWykorzystania);
    pokaz(ActionUzbrojenie, Uzbrojenie);
    pokaz(ActionUwagi, Uwagi);
    pokaz(ActionOgrPrawaRzecz, OgraniczonePrawa);
    pokaz(ActionUmowy, Umowy ? Umowy->Okno() : nullptr);
    pokaz(ActionRoszczenia, Roszczenia ? Roszczenia->Okno() : nullptr);
    pokaz(ActionPostepowania, Postepowania ? Postepowania->Okno() : nullptr);

    // Captions and panels follow the lists, also when a sub-form reopens its
    // own list after a write.
    for (Query *q : ListyRelacji()) {
        const auto pokaz = [this] { PokazLiczniki(); };
        connect(q, &Query::closed, this, pokaz);
        connect(q, &Query::rowsReset, this, pokaz);
        connect(q, &Query::scrolled, this, pokaz);
        // A row typed counts once it is saved.
        connect(q, &Query::stateChanged, this, pokaz);
    }
}

void TfmED_dzialka::PokazPodformularz(QWidget *forma)
{
    // A sub-form lists a saved parcel's rows: none while the list is empty
    // or a new parcel is typed in (its lists are closed then).
    if (!QD->isActive() || QD->isEmpty() || QD->state() == platform::db::DatasetState::Insert)
        return;
    forma->show();
    forma->raise();
    forma->activateWindow();
}

void TfmED_dzialka::DBGrid2DblClick()
{
    if (Dokumenty)
        PokazPodformularz(Dokumenty->Okno());
}

void TfmED_dzialka::DBGrid1DblClick() { PokazPodformularz(GrupyRodzajowe); }

void TfmED_dzialka::DBGrid3DblClick()
{
    if (!QD->isActive() || QD->isEmpty() || QD->state() == platform::db::DatasetState::Insert)
        return;
    Adresy->OgraniczMiejscowosci();
    Adresy->QM->open();
    WybranyKod = 0;
    PokazPodformularz(Adresy);
}

void TfmED_dzialka::DBGrid5DblClick() { PokazPodformularz(PlanDzialki); }

void TfmED_dzialka::gbWladajacyDblClick()
{
    if (!Podmioty || !QD->isActive() || QD->isEmpty())
        return;
    NazwijWladajacych();
    PokazPodformularz(Podmioty);
}

void TfmED_dzialka::gbWartoscDblClick() { PokazPodformularz(Wyceny); }

void TfmED_dzialka::btnWartoscKsiegowaClick()
{
    if (!QD->isActive() || QD->isEmpty())
        return;
    TfmED_WartoscKsiegowa ksiegowa(this);
    ksiegowa.RodzajObiektu = platform::db::kRodzajDzialka;
    ksiegowa.Obiekt = QD->value(QStringLiteral("kod")).toInt();
    ksiegowa.Tytul = QD->value(QStringLiteral("Cnrd")).toString() + QLatin1Char(' ')
                     + QD->value(QStringLiteral("Cobreb")).toString();
    ksiegowa.TylkoOdczyt = TylkoOdczyt;
    ksiegowa.exec();
    Pogrub(btnWartoscKsiegowa, !PobierzWartoscKsiegowa().isNull());
}

void TfmED_dzialka::btnRokOplatyClick()
{
    TSettings ustawienia;
    try {
        ustawienia.LoadSettings();
        QString rok = ustawienia.RokOplaty();
        const bool ok = PytajRokOplaty
                            ? PytajRokOplaty(rok)
                            : [&] {
                                  bool przyjety = false;
                                  rok = QInputDialog::getText(this, QStringLiteral("Rok opłaty"),
                                                              QStringLiteral("Ustaw rok dla naliczanych opłat:"),
                                                              QLineEdit::Normal, rok, &przyjety);
                                  return przyjety;
                              }();
        if (!ok)
            return;
        ustawienia.setRokOplaty(rok); // an invalid year stops here, nothing written
        ustawienia.SaveSettings();
    } catch (const std::exception &e) {
        ui::messageBox(QString::fromStdString(e.what()), QStringLiteral("Błąd"), ui::Icon::Error, ui::btOk,
                       ui::mrOk, this);
        return;
    }
    OdswiezRokOplaty();
}

void TfmED_dzialka::BitBtn1Click()
{
    if (TylkoOdczyt || !QD->isActive() || QD->isEmpty())
        return;
    if (QD->value(QStringLiteral("kn")).toInt() != 0) {
        ui::messageBox(QStringLiteral("Nie można wstawić wyceny działki, ponieważ istnieje wycena dla nieruchomości.\n"
                                      "Aby wstawić wycene dla działki, należy najpierw usunąć wartośc nieruchomości."),
                       QStringLiteral("Wstawianie wyceny"), ui::Icon::Error, ui::btOk, ui::mrOk, this);
        return;
    }
    switch (QD->value(QStringLiteral("wartosc_rodzaj")).toInt()) {
    case 1:
        WstawWycene(1);
        break;
    case 2:
        WstawWycene(0);
        break;
    case 3: {
        // The estimate from the usage groups.
        const Decimal szacunek = GrupyRodzajowe->WartoscCalkowita;
        if (!(szacunek > Decimal()))
            break;
        if (!QD->isEditing())
            QD->edit();
        if (QD->isEditing())
            QD->field(QStringLiteral("wartosc")).setValue(szacunek.toSqlValue());
        break;
    }
    default:
        break;
    }
}

void TfmED_dzialka::WstawWycene(int rodzaj)
{
    Query *qw = Wyceny->QW;
    const bool otwarta = qw->isActive();
    if (!otwarta) {
        // The related lists are switched off: the parcel's valuations for now.
        qw->setParam(QStringLiteral("ro"), 1);
        qw->setParam(QStringLiteral("obiekt"), QD->value(QStringLiteral("kod")).toInt());
        qw->open();
    }
    const auto zamknij = qScopeGuard([&] {
        if (qw->isActive())
            qw->first();
        if (!otwarta)
            qw->close();
    });
    if (!QD->isEditing())
        QD->edit();
    // The list is newest first: the first row of the kind is the newest.
    for (qw->first(); !qw->eof(); qw->next()) {
        if (qw->value(QStringLiteral("wycena")).toInt() != rodzaj)
            continue;
        if (QD->isEditing()) {
            QD->field(QStringLiteral("data_wyceny")).setValue(qw->value(QStringLiteral("data")));
            QD->field(QStringLiteral("wartosc")).setValue(qw->value(QStringLiteral("wartosc")));
        }
        Wyceny->Kod = qw->value(QStringLiteral("kod")).toInt();
        break;
    }
}

TfmED_dzialka *PokazEdytorDzialek(bool tylkoOdczyt, QWidget *wlasciciel)
{
    // A window of its own; owned by a modal form (the register change), it
    // takes input beside it and closes with it.
    auto *f = new TfmED_dzialka(wlasciciel);
    if (wlasciciel)
        f->setWindowFlag(Qt::Window);
    f->TylkoOdczyt = tylkoOdczyt;
    f->show();
    return f;
}
