#include "parcels/editor/fmED_dzialka.h"

#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/GeneratorDokumentow.h"
#include "app/BibliotekaIntegracji.h"
#include "app/RokOplaty.h"
#include "app/Settings.h"
#include "app/WydrukOplat.h"
#include "app/TextFormatting.h"
#include "app/dmRolvana.h"
#include "app/fmMenuG.h"
#include "parcels/ListaObiektu.h"
#include "parcels/ListaWersji.h"
#include "parcels/ListaPodmiotow.h"
#include "parcels/EksportExcel.h"
#include "parcels/OplatyListy.h"
#include "parcels/OknoRatDzialki.h"
#include "parcels/filter/ParcelFilterWork.h"
#include "parcels/estates/AkcjeNieruchomosci.h"
#include "parcels/editor/AkcjeEwidencji.h"
#include "parcels/editor/PrzeliczenieOplat.h"
#include "parcels/editor/RegulaWartosci.h"
#include "parcels/editor/ZapisDzialki.h"
#include "parcels/changes/RegulyZmian.h"
#include "parcels/details/fmED_ADRES.h"
#include "parcels/details/fmED_OPR.h"
#include "parcels/details/fmED_Wycena.h"
#include "parcels/details/fmED_WartoscKsiegowa.h"
#include "parcels/details/fmED_dzialka_RGR.h"
#include "parcels/plan/fmED_plan_wykorzystania.h"
#include "parcels/details/fmED_uwagi.h"
#include "parcels/details/fmED_uzbrojenie.h"
#include "parcels/filter/fmFILTR_dzialka.h"
#include "parcels/PomocZapytan.h"
#include "parcels/plan/fmPrzeglad_plan_dzialki.h"
#include "parcels/register/fmOpcjeDrukDzialki.h"
#include "platform/ui/DiscardEdit.h"
#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/StoredProc.h"
#include "platform/db/TransactionGuard.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QInputDialog>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <optional>

using platform::db::DatasetState;
using platform::db::Decimal;
using platform::db::Query;
using platform::db::QueryModel;
using platform::db::TransactionGuard;
namespace ui = platform::ui;

using pomoc::BezKontrolek;
using pomoc::liczba;

namespace {

// Columns of the parcel grid.
enum { kolX, kolCnrd, kolCobreb };

QVariant sqlValue(const QString &sql)
{
    Query q(dmRolvana->ADO);
    q.setSql(sql);
    q.open();
    return q.isEmpty() ? QVariant() : q.field(0).value();
}

// The holder list's own reaction to a move (its remarks, documents and
// controls) is left out while the fee rules go through its rows; the list is
// reopened after them.
struct BezPrzewijania {
    Query *q;
    std::function<void(Query &)> zachowany;
    explicit BezPrzewijania(Query *query) : q(query), zachowany(std::move(query->AfterScroll))
    {
        q->AfterScroll = nullptr;
    }
    ~BezPrzewijania() { q->AfterScroll = std::move(zachowany); }
    BezPrzewijania(const BezPrzewijania &) = delete;
    BezPrzewijania &operator=(const BezPrzewijania &) = delete;
};

// Locks the parcel's holder rows until the commit, so that another clerk's
// change in between is not overwritten; true when the holder list qp holds
// them as they are now (then it need not be read again).
bool ZablokujPodmioty(Query &qp, int kodDzialki)
{
    Query blokada(qp.connection());
    blokada.setSql(QStringLiteral("select kod, xmin::text as wersja, (kz is null or kz = :kz or :arch = 1) as w_liscie\n"
                                  "from M_PODMIOT where obiekt = :obiekt and rodzaj_obiekt = 1 order by kod for update"));
    blokada.setParam(QStringLiteral("obiekt"), kodDzialki);
    blokada.setParam(QStringLiteral("kz"), qp.param(QStringLiteral("kz")).toInt());
    blokada.setParam(QStringLiteral("arch"), qp.param(QStringLiteral("arch")).toInt());
    blokada.open();
    // A list of another parcel or cut down by a holder's name is read again.
    if (qp.param(QStringLiteral("ro")).toInt() != 1 || qp.param(QStringLiteral("obiekt")).toInt() != kodDzialki
        || !qp.param(QStringLiteral("nazwa")).toString().isEmpty())
        return false;
    const int kod = qp.fieldIndex(QStringLiteral("kod")), wersja = qp.fieldIndex(QStringLiteral("wersja")),
              skad = qp.fieldIndex(QStringLiteral("skad"));
    if (kod < 0 || wersja < 0 || skad < 0)
        return false;
    std::vector<zapis_dzialki::WersjaWiersza> lista, zablokowane;
    for (int w = 0; w < qp.recordCount(); ++w)
        lista.push_back({qp.valueAt(w, kod).toInt(), qp.valueAt(w, wersja).toString(),
                         qp.valueAt(w, skad).toInt() != 0, true});
    for (blokada.first(); !blokada.eof(); blokada.next())
        zablokowane.push_back({blokada.value(QStringLiteral("kod")).toInt(),
                               blokada.value(QStringLiteral("wersja")).toString(), false,
                               blokada.field(QStringLiteral("w_liscie")).toBool()});
    return zapis_dzialki::ListaAktualna(lista, zablokowane);
}


} // namespace

TfmED_dzialka::TfmED_dzialka(QWidget *parent) : QMainWindow(parent)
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
    QDG = new Query(ado, this);
    QDG->setSql(QStringLiteral("select pow, dokl, kod from\n"
                               "gmina.dzialka where kod=:kd"));
    QDG->setParam(QStringLiteral("kd"), 0);
    QN = new Query(ado, this);
    QN->setSql(QStringLiteral("select wartosc from M_NIE where kod=:kn"));
    QN->setParam(QStringLiteral("kn"), 0);
    QUZ = new Query(ado, this);
    QUZ->setSql(QStringLiteral("select u.klasouzytek,du.pow from M_DZ_UZ du join M_UZYTKI u on u.kod=du.ku\n"
                               "where du.kz is null and du.kd=:kd"));
    QUZ->setParam(QStringLiteral("kd"), 0);
    QUZ->addCalcField(QStringLiteral("cPOW"));
    dsUZ = new QueryModel(QUZ, this);
    dsUZ->setColumns({{QStringLiteral("klasouzytek"), QStringLiteral("Użytek")},
                      {QStringLiteral("cPOW"), QStringLiteral("Pow. [ha]")}});
    QUW = new Query(ado, this);
    QUW->setSql(QStringLiteral("select uw from M_UW where obiekt= :kd and rodzaj_obiekt=1"));
    QUW->setParam(QStringLiteral("kd"), 0);
    QWK = new Query(ado, this);
    QWK->setSql(QStringLiteral("select wartosc from M_WYCENA where rodzaj_obiekt=1 and obiekt=:kd and wycena=3\n"
                               "order by data desc, kod desc limit 1"));
    QWK->setParam(QStringLiteral("kd"), 0);
    // Without the land register's genesis table no parcel was divided or
    // merged there: asked once, not for every parcel.
    if (!sqlValue(QStringLiteral("select to_regclass('gmina.geneza')")).isNull()) {
        qrScaleniaPodzialy = new Query(ado, this);
        qrScaleniaPodzialy->setSql(QStringLiteral(
            "select case operacja when 1 then 'Scalenie...' when 2 then 'Podział...' else '(brak)' end as Operacja\n"
            "from gmina.geneza where (obiektN =:obiektN1 or obiektS=:obiektN2) and rodzaj = 100 limit 1"));
        qrScaleniaPodzialy->setParam(QStringLiteral("obiektN1"), 0);
        qrScaleniaPodzialy->setParam(QStringLiteral("obiektN2"), 0);
    }

    UtworzPodformularze();
    Podmioty = UtworzListePodmiotow(this);
    dsP = Podmioty ? new QueryModel(Podmioty->QP, this) : nullptr;
    if (dsP)
        dsP->setColumns({{QStringLiteral("z"), QStringLiteral(".")},
                         {QStringLiteral("teczka"), QStringLiteral("Teczka")},
                         {QStringLiteral("WLADANIE"), QStringLiteral("Rodzaj wład.")},
                         {QStringLiteral("NAZWA"), QStringLiteral("Nazwa")},
                         {QStringLiteral("ADRES"), QStringLiteral("Adres")},
                         {QStringLiteral("oplata"), QStringLiteral("Opłata")},
                         {QStringLiteral("cOplataBrutto"), QStringLiteral("Opłata brutto")},
                         {QStringLiteral("cOplataBruttoDanyRok"), QStringLiteral("Czynsz dzierż.")}});

    buildLayout();
    connectHandlers();
    PodlaczAkcjeNieruchomosci(*this);
    PodlaczAkcjeEwidencji(*this);

    // Creation: the dictionaries and precincts are read now, the list at
    // the first show.
    SP_rodzaj->openProc();
    QKOMUNA->open();
    QB->open();
    WczytajObreby();
    tabelaGminy_ = !sqlValue(QStringLiteral("select to_regclass('gmina.dzialka')")).isNull();
}

TfmED_dzialka::~TfmED_dzialka()
{
    // The holder list's rows are shown by this form's grid; the list goes
    // first, while the grid's model can still let go of them.
    if (fmED_podmiot == Podmioty)
        fmED_podmiot = nullptr;
}

// ---- Layout ---------------------------------------------------------------------

void TfmED_dzialka::buildLayout()
{
    using ui::DbEdit;
    ActionToolBar1 = addToolBar(QStringLiteral("Akcje"));
    ActionToolBar1->setMovable(false);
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
    ActionFiltr->setEnabled(true);
    ActionFiltr->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    ActionFiltr->setShortcutContext(Qt::WindowShortcut);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    setCentralWidget(splitter);

    // Left: the parcel list and the quick-search strip.
    auto *lewy = new QWidget(splitter);
    auto *lewyUklad = new QVBoxLayout(lewy);
    lewyUklad->setContentsMargins(0, 0, 0, 0);
    DBGrid7 = new ui::DBGrid(dsD, lewy);
    DBGrid7->setObjectName(QStringLiteral("DBGrid7"));
    DBGrid7->setReadOnly(true);
    DBGrid7->setMultiSelect(true);
    DBGrid7->setTitleBold(kolCnrd);
    DBGrid7->setTitleBold(kolCobreb);
    DBGrid7->horizontalHeader()->setStretchLastSection(true);
    DBGrid7->setColumnWidth(kolX, 18);
    DBGrid7->setColumnWidth(kolCnrd, 110);
    KolorujWierszeSiatki(DBGrid7);
    lewyUklad->addWidget(DBGrid7, 1);
    Panel2 = new QLabel(lewy);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::StyledPanel);
    Panel2->setMinimumHeight(22);
    lewyUklad->addWidget(Panel2);
    DBN = new ui::DBNavigator(QD, lewy);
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

    // Middle: the parcel's details, its buttons and its holders.
    auto *przewijanie = new QScrollArea(splitter);
    przewijanie->setWidgetResizable(true);
    auto *srodek = new QWidget(przewijanie);
    przewijanie->setWidget(srodek);
    auto *uklad = new QVBoxLayout(srodek);

    lbCID = new QLabel(srodek);
    lbCID->setObjectName(QStringLiteral("lbCID"));
    QFont pogrubiona = lbCID->font();
    pogrubiona.setBold(true);
    lbCID->setFont(pogrubiona);
    lbCID->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label9 = new QLabel(srodek);
    Label9->setObjectName(QStringLiteral("Label9"));
    // Texts that change with every parcel have fixed sizes: the details are
    // then not laid out again, and repainted, on each move.
    lbCID->setFixedSize(340, lbCID->sizeHint().height());
    Label9->setFixedSize(180, Label9->sizeHint().height());
    auto *naglowek = new QHBoxLayout;
    naglowek->addWidget(lbCID);
    naglowek->addStretch(1);
    naglowek->addWidget(Label9);
    uklad->addLayout(naglowek);

    auto *dane = new QGridLayout;
    const auto edycja = [this, srodek](const char *pole) {
        auto *e = new DbEdit(QD, QString::fromLatin1(pole), srodek);
        e->setObjectName(QString::fromLatin1(pole));
        return e;
    };
    DBEdit8 = edycja("data_in");
    DBEdit8->setEditMask(QStringLiteral("0000-00-00;1;_"));
    DBLkomuna = new ui::DbLookupCombo(QD, QStringLiteral("komuna"), QKOMUNA, QStringLiteral("kod"),
                                      QStringLiteral("opis"), srodek);
    DBEdit3 = edycja("stary_nrdz");
    DBEdit6 = edycja("karta_inw");
    DBEdit9 = edycja("nr_inwentarzowy");
    DBEdit5 = edycja("dokl");
    DBEdit4 = edycja("pow");
    DBEdit1 = edycja("arkusz");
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
    int w = 0, k = 0;
    const auto pole = [&](const QString &etykieta, QWidget *a) {
        auto *l = new QLabel(etykieta, srodek);
        l->setBuddy(a);
        dane->addWidget(l, w, 2 * k);
        dane->addWidget(a, w, 2 * k + 1);
        if (++k == 4) {
            k = 0;
            ++w;
        }
    };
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
    for (int kolumna : {1, 3, 5, 7})
        dane->setColumnStretch(kolumna, 1);
    uklad->addLayout(dane);

    gbWartosc = new QGroupBox(QStringLiteral("Wartość działki"), srodek);
    auto *wartosc = new QHBoxLayout(gbWartosc);
    DBEdit7 = new DbEdit(QD, QStringLiteral("wartosc"), gbWartosc);
    DBEdit7->setObjectName(QStringLiteral("wartosc"));
    dblRodzaj = new ui::DbLookupCombo(QD, QStringLiteral("wartosc_rodzaj"), SP_rodzaj,
                                      QStringLiteral("kod"), QStringLiteral("opis"), gbWartosc);
    BitBtn1 = new QPushButton(QStringLiteral("Wstaw"), gbWartosc);
    BitBtn2 = new QPushButton(QStringLiteral("Wyceny"), gbWartosc);
    wartosc->addWidget(DBEdit7, 2);
    wartosc->addWidget(dblRodzaj, 1);
    wartosc->addWidget(BitBtn1);
    wartosc->addWidget(BitBtn2);
    uklad->addWidget(gbWartosc);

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
    przyciski->addStretch();
    uklad->addLayout(przyciski);

    // The related lists shown here: grids over the sub-forms' rows.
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
    DBGrid2 = siatka(QStringLiteral("Dokumenty"), gbDokumenty, dsDOK_OBIEKT);
    DBGrid1 = siatka(QStringLiteral("Rodzaje użytkowania - Grupy rodzajowe"), gbGrupy, dsD_RGR);
    DBGrid3 = siatka(QStringLiteral("Adresy"), gbAdresy, dsA);
    DBGrid4 = siatka(QStringLiteral("Użytki"), gbUzytki, dsUZ);
    DBGrid5 = siatka(QStringLiteral("PZP"), gbPZP, dsPLAN_DZ);
    for (auto [g, nazwa] : {std::pair{DBGrid1, "DBGrid1"}, {DBGrid2, "DBGrid2"}, {DBGrid3, "DBGrid3"},
                            {DBGrid4, "DBGrid4"}, {DBGrid5, "DBGrid5"}})
        g->setObjectName(QString::fromLatin1(nazwa));
    if (dsDOK_OBIEKT) {
        DBGrid2->setColumnHidden(2, true); // kz: the look only
        DBGrid2->setColumnWidth(0, 160);
    }
    DBGrid1->setColumnWidth(0, 260);
    DBGrid3->horizontalHeader()->hide();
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

    gbWladajacy = new QGroupBox(QStringLiteral("Władający"), srodek);
    auto *wladajacy = new QVBoxLayout(gbWladajacy);
    DBGrid6 = new ui::DBGrid(gbWladajacy);
    DBGrid6->setObjectName(QStringLiteral("DBGrid6"));
    if (dsP) {
        DBGrid6->setQueryModel(dsP);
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
    uklad->addWidget(gbWladajacy, 1);

    splitter->addWidget(lewy);
    splitter->addWidget(przewijanie);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    splitter->setSizes({330, 900});

    SB = new QStatusBar(this);
    setStatusBar(SB);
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

void TfmED_dzialka::connectHandlers()
{
    QD->AfterOpen = [this](Query &q) { QDAfterOpen(q); };
    QD->AfterScroll = [this](Query &q) { QDAfterScroll(q); };
    QD->OnCalcFields = [this](Query &q) { QDCalcFields(q); };
    QD->BeforeEdit = [this](Query &q) { QDBeforeEdit(q); };
    QD->BeforePost = [this](Query &q) { QDBeforePost(q); };
    QD->AfterPost = [this](Query &q) { QDAfterPost(q); };
    connect(QD, &Query::closed, this, [this] { Panele[0]->clear(); });
    // The identifier follows the current parcel and its edits.
    const auto pokazID = [this] { lbCID->setText(cID()); };
    connect(QD, &Query::scrolled, this, pokazID);
    connect(QD, &Query::closed, this, pokazID);

    connect(ActionFiltr, &QAction::triggered, this, &TfmED_dzialka::ActionFiltrExecute);
    connect(ActionRapDzialki, &QAction::triggered, this, &TfmED_dzialka::ActionRapDzialkiExecute);
    ActionRapDzialki->setEnabled(true);
    connect(ActionExcel, &QAction::triggered, this, &TfmED_dzialka::ActionExcelExecute);
    ActionExcel->setEnabled(true);
    connect(ActionRapOplat, &QAction::triggered, this, &TfmED_dzialka::ActionRapOplatExecute);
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

    connect(BitBtn2, &QPushButton::clicked, this, &TfmED_dzialka::gbWartoscDblClick);
    connect(btnWartoscKsiegowa, &QPushButton::clicked, this, &TfmED_dzialka::btnWartoscKsiegowaClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TfmED_dzialka::BitBtn1Click);
    connect(btnRokOplaty, &QPushButton::clicked, this, &TfmED_dzialka::btnRokOplatyClick);
    connect(btnGeneratorDok, &QPushButton::clicked, this, &TfmED_dzialka::btnGeneratorDokClick);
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
    WypelnijRodzajeWieczyste();
    if (TylkoOdczyt)
        UstawTrybPrzegladania();
    if (Podmioty) {
        Podmioty->TylkoOdczyt = TylkoOdczyt;
        Podmioty->RodzajObiektu = 1;
    }
    for (const auto *lista : {&Dokumenty, &Umowy, &Roszczenia, &Postepowania})
        if (*lista)
            (*lista)->UstawTylkoOdczyt(TylkoOdczyt);
    PlanDzialki->TylkoOdczyt = TylkoOdczyt;
    GrupyRodzajowe->TylkoOdczyt = TylkoOdczyt;
    OgraniczonePrawa->TylkoOdczyt = TylkoOdczyt;
    Adresy->TylkoOdczyt = TylkoOdczyt;
    Adresy->RodzajObiektu = 1;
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
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && pokazany_
        && !PierwszaAktywacja)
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
    if (QD->isEditing())
        QD->post();
    Szukaj();
}

void TfmED_dzialka::ActionRapDzialkiExecute()
{
    if (!QD->isActive())
        return;
    if (QD->isEditing())
        QD->post();
    if (KopRaportow == 0)
        KopRaportow = NowyKod(2);
    // The options form deletes the key's rows when it is done.
    WypelnijWybor(*this, 5, KopRaportow);
    PokazOpcjeDrukuDzialek(this, KopRaportow);
}

namespace {

// Status panel 8 shows the steps of a long command and gets its text back on
// every way out.
class TekstPostepu {
public:
    explicit TekstPostepu(QLabel *panel) : panel_(panel), stary_(panel->text()) {}
    ~TekstPostepu() { panel_->setText(stary_); }
    TekstPostepu(const TekstPostepu &) = delete;
    TekstPostepu &operator=(const TekstPostepu &) = delete;
    void operator()(const QString &tekst)
    {
        panel_->setText(tekst);
        panel_->repaint();
    }

private:
    QLabel *panel_;
    QString stary_;
};

void PokazBlad(const QString &tekst, const QString &tytul, QWidget *wlasciciel)
{
    ui::messageBox(tekst, tytul, ui::Icon::Error, ui::btOk, ui::mrOk, wlasciciel);
}

} // namespace

void TfmED_dzialka::ActionRapOplatExecute()
{
    if (!QD->isActive() || !WydrukOplat())
        return;
    if (QD->isEditing())
        QD->post();
    if (KopRaportow == 0)
        KopRaportow = NowyKod(2);
    TekstPostepu postep(Panele[8]);
    try {
        parcels::ZestawOplatListy zestaw(dmRolvana->ADO, KopRaportow);
        postep(QStringLiteral("Przygotowanie działek.Proszę czekać..."));
        WypelnijWybor(*this, 9, KopRaportow);
        postep(QStringLiteral("Przygotowanie praw.Proszę czekać..."));
        zestaw.DodajRodzajePraw(true);
        ZlecenieWydrukuOplat zlecenie;
        zlecenie.kop = KopRaportow;
        zlecenie.wlasciciel = this;
        zlecenie.wykazGotowy = true;
        WypelnijRodzajePraw(&zlecenie.rodzaje, KopRaportow);
        postep(QStringLiteral("Przygotowanie opłat.Proszę czekać..."));
        int ile = 0;
        {
            ui::WaitCursor czekaj;
            ile = zestaw.GenerujOplaty();
        }
        postep(QStringLiteral("WYDRUK..."));
        if (ile < 1)
            ui::messageBox(QStringLiteral("Brak opłat dla działek !"), QStringLiteral("INFO"), ui::Icon::None,
                           ui::btOk, ui::mrOk, this);
        else
            WydrukOplat()(zlecenie);
        postep(QStringLiteral("Usuwanie danych tymczasowych.Proszę czekać..."));
    } catch (const platform::db::DbError &e) {
        PokazBlad(e.message(), QStringLiteral("Raport opłaty"), this);
    }
}

void TfmED_dzialka::ActionExcelExecute()
{
    if (!QD->isActive() || QD->isEmpty())
        return;
    // Nothing is computed for a file the clerk did not name.
    const QString plik = parcels::WybierzPlikExcel(this);
    if (plik.isEmpty() || !QD->isActive() || QD->isEmpty())
        return;
    if (QD->isEditing())
        QD->post();
    KopRaportow = NowyKod(2);
    TekstPostepu postep(Panele[8]);
    postep(QStringLiteral("ZAPIS DANYCH DO PLIKU.Proszę czekać..."));
    ui::WaitCursor czekaj;
    try {
        // The list's parcels as the grid shows them, without moving the editor.
        QList<parcels::DzialkaEksportu> dzialki;
        const auto kolumna = [this](const char *nazwa) { return QD->fieldIndex(QLatin1String(nazwa)); };
        const int kod = kolumna("kod"), kz = kolumna("kz"), nazwa = kolumna("nazwa"), obreb = kolumna("obreb"),
                  id = kolumna("cID"), pow = kolumna("pow"), dokl = kolumna("dokl"), wartosc = kolumna("wartosc");
        for (int w = 0; w < QD->recordCount(); ++w) {
            if (!QD->valueAt(w, kz).isNull())
                continue;
            parcels::DzialkaEksportu d;
            d.kod = QD->valueAt(w, kod).toInt();
            d.nazwa = QD->valueAt(w, nazwa).toString();
            d.obreb = QD->valueAt(w, obreb).toString();
            d.cID = QD->valueAt(w, id).toString();
            d.pow = QD->valueAt(w, pow);
            d.dokl = QD->valueAt(w, dokl).toInt();
            d.wartosc = QD->valueAt(w, wartosc);
            dzialki.append(d);
        }
        QList<std::optional<parcels::WierszSkoroszytu>> wiersze;
        {
            parcels::ZestawOplatListy zestaw(dmRolvana->ADO, KopRaportow);
            parcels::WypelnijWyborListy(dmRolvana->ADO, Warunek, 9, KopRaportow);
            zestaw.DodajRodzajePraw(false);
            zestaw.GenerujOplaty();
            wiersze = parcels::WierszeSkoroszytu(dmRolvana->ADO, KopRaportow, KodZmiany, dzialki);
        }
        parcels::ZapiszSkoroszyt(wiersze, plik);
    } catch (const platform::db::DbError &e) {
        PokazBlad(e.message(), QStringLiteral("Excel"), this);
    } catch (const parcels::BladZapisuSkoroszytu &e) {
        PokazBlad(e.komunikat(), QStringLiteral("Excel"), this);
    }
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
        btnRokOplaty->setText(QStringLiteral("Rok opłat:\r\n%1").arg(ustawienia.RokOplaty()));
    } catch (const std::exception &) {
        btnRokOplaty->setText(QStringLiteral("Rok opłat:"));
    }
    if (fmMenuG)
        fmMenuG->OdswiezRokOplaty();
}

// ---- The parcel list ---------------------------------------------------------------

void TfmED_dzialka::QDAfterOpen(Query &q)
{
    Panele[0]->setText(QStringLiteral("D:") + QString::number(q.recordCount()));
    if (q.isEmpty()) {
        // No parcel: the lists of the last one are not left showing. The
        // optional lists keep their state for the next parcel.
        ZamknijListy(false);
        UstawPodzialy(q);
        return;
    }
    if (Podmioty)
        Podmioty->UstawZnizkeGeneralna(q.value(QStringLiteral("znizka_generalna")).isNull()
                                           ? QVariant(0)
                                           : q.value(QStringLiteral("znizka_generalna")));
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
    ZmianaDzialki(q);
}

void TfmED_dzialka::PokazWladajacych(bool Modalnie)
{
    if (!Podmioty || !QD->isActive() || QD->isEmpty())
        return;
    ui::WaitCursor klepsydra;
    Podmioty->setWindowTitle(
        QStringLiteral("LISTA WŁAŚCICIELI/WŁADAJĄCYCH DZIAŁKĄ/NIERUCHOMOŚCIĄ OBRĘB:")
        + QD->value(QStringLiteral("Cobreb")).toString() + QStringLiteral(" DZIAŁKA:")
        + QD->value(QStringLiteral("Cnrd")).toString());
    // Holders without a value of their own pay from the real estate's value,
    // or from the parcel's.
    bool zNieruchomosci = false;
    const int kn = QD->value(QStringLiteral("kn")).toInt();
    if (kn > 0) {
        QN->close();
        QN->setParam(QStringLiteral("kn"), kn);
        QN->open();
        if (!QN->isEmpty()) {
            Podmioty->WartoscDomyslna = liczba(QN->value(QStringLiteral("wartosc")));
            // The real estate's holders pay without the parcel's discount,
            // nor keep the one of the parcel shown before.
            Podmioty->UstawZnizkeGeneralna(QVariant());
            zNieruchomosci = true;
        }
        QN->close();
    }
    if (!zNieruchomosci) {
        Podmioty->WartoscDomyslna = liczba(QD->value(QStringLiteral("wartosc")));
        Podmioty->UstawZnizkeGeneralna(QD->value(QStringLiteral("znizka_generalna")));
    }
    Podmioty->TylkoOdczyt = TylkoOdczyt;
    // The list opens on the holder row the clerk is on.
    if (Podmioty->QP->isActive() && !Podmioty->QP->isEmpty()) {
        Podmioty->KodOsoby = Podmioty->QP->value(QStringLiteral("osoba")).toInt();
        Podmioty->KodPodmiotu = Podmioty->QP->value(QStringLiteral("kod")).toInt();
    }
    fmED_podmiot = Podmioty;
    if (Modalnie) {
        Podmioty->exec();
        return;
    }
    if (Podmioty->RodzajObiektu == 1) {
        Podmioty->QP->setParam(QStringLiteral("ro"), Podmioty->RodzajObiektu);
        Podmioty->QP->setParam(QStringLiteral("obiekt"), Podmioty->Obiekt);
        Podmioty->Odswiez();
    }
}

void TfmED_dzialka::DBGrid6DblClick() { PokazWladajacych(true); }

// ---- Related lists ---------------------------------------------------------------

void TfmED_dzialka::UtworzPodformularze()
{
    Roszczenia = UtworzListeObiektu(RodzajListyObiektu::Roszczenia, this);
    PlanWykorzystania = new TfmED_plan_wykorzystania(this);
    Umowy = UtworzListeObiektu(RodzajListyObiektu::Umowy, this);
    Postepowania = UtworzListeObiektu(RodzajListyObiektu::Postepowania, this);
    Dokumenty = UtworzListeObiektu(RodzajListyObiektu::Dokumenty, this);
    PlanDzialki = new TfmPrzeglad_plan_dzialki(this);
    GrupyRodzajowe = new TfmED_dzialka_RGR(this);
    OgraniczonePrawa = new TfmED_OPR(this);
    Adresy = new TfmED_ADRES(this);
    Wyceny = new TfmED_Wycena(this);
    Uzbrojenie = new TfmED_uzbrojenie(this);
    Uwagi = new TfmED_uwagi(this);
    Adresy->RodzajObiektu = 1;

    // The editor's grids show a few columns of the sub-forms' rows.
    if (Dokumenty) {
        dsDOK_OBIEKT = new QueryModel(Dokumenty->Lista(), this);
        dsDOK_OBIEKT->setColumns({{QStringLiteral("sygnatura"), QStringLiteral("Sygnatura")},
                                  {QStringLiteral("rodzaj_dokumentu"), QStringLiteral("Rodzaj")},
                                  {QStringLiteral("kz"), QStringLiteral("kz")},
                                  {QStringLiteral("cPodstawa"), QStringLiteral("Podstawa")}});
    }
    dsD_RGR = new QueryModel(GrupyRodzajowe->QD_RGR, this);
    dsD_RGR->setColumns({{QStringLiteral("opis"), QStringLiteral("Opis")},
                         {QStringLiteral("pow"), QStringLiteral("Pow. [ha]")}});
    dsA = new QueryModel(Adresy->QA, this);
    dsA->setColumns({{QStringLiteral("CALY"), QStringLiteral("Adres")}});
    dsPLAN_DZ = new QueryModel(PlanDzialki->QPLAN_DZ, this);
    dsPLAN_DZ->setColumns({{QStringLiteral("symbol"), QStringLiteral("Symbol")}});
}

namespace {

// The hint of a grid's cell while its list is open with rows; none otherwise.
void PodpowiedzPola(ui::DBGrid *siatka, std::function<QString(int wiersz)> tekst)
{
    siatka->CellHint = [siatka, tekst = std::move(tekst)](int wiersz, int) {
        const Query *q = siatka->query();
        return q && q->isActive() && !q->isEmpty() ? tekst(wiersz) : QString();
    };
}

// A new font relays the window out: set only when the weight changes.
void Pogrub(QWidget *w, bool pogrubiony)
{
    if (w->font().bold() == pogrubiony)
        return;
    QFont f = w->font();
    f.setBold(pogrubiony);
    w->setFont(f);
}

QString PoleWiersza(const Query *q, int wiersz, const QString &pole)
{
    return q->valueAt(wiersz, q->fieldIndex(pole)).toString();
}

} // namespace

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

    Query *rgr = GrupyRodzajowe->QD_RGR;
    DBGrid1->DrawColumnCell = [rgr](int wiersz, int, ui::CellStyle &styl) {
        styl.color = KolorZnacznika(PoleWiersza(rgr, wiersz, QStringLiteral("Z")));
    };
    PodpowiedzPola(DBGrid1, [rgr](int wiersz) { return PoleWiersza(rgr, wiersz, QStringLiteral("CALY")); });

    Query *qa = Adresy->QA;
    PodpowiedzPola(DBGrid3, [qa](int wiersz) { return PoleWiersza(qa, wiersz, QStringLiteral("CALY")); });

    Query *plan = PlanDzialki->QPLAN_DZ;
    PodpowiedzPola(DBGrid5, [plan](int wiersz) {
        return QStringLiteral("USTALENIA:") + PoleWiersza(plan, wiersz, QStringLiteral("ustalenia"))
               + QStringLiteral(";\rZALECENIA:") + PoleWiersza(plan, wiersz, QStringLiteral("zalecenia"));
    });

    QUZ->OnCalcFields = [this](Query &q) {
        // The area with the parcel's own precision.
        const int dokl = QD->isActive() && !QD->isEmpty() ? QD->value(QStringLiteral("dokl")).toInt() : 2;
        q.field(QStringLiteral("cPOW")).setValue(TekstStaly(liczba(q.value(QStringLiteral("pow"))), qBound(0, dokl, 18)));
    };

    if (!Podmioty)
        return;
    Query *qp = Podmioty->QP;
    DBGrid6->DrawColumnCell = [this, qp](int wiersz, int kolumna, ui::CellStyle &styl) {
        styl.color = KolorZnacznika(PoleWiersza(qp, wiersz, QStringLiteral("z")));
        styl.bold = qp->valueAt(wiersz, qp->fieldIndex(QStringLiteral("kodSIT"))).isNull();
        if (dsP->fieldIndex(kolumna) == qp->fieldIndex(QStringLiteral("cOplataBrutto"))
            && qp->valueAt(wiersz, qp->fieldIndex(QStringLiteral("raty"))).toInt() == 1) {
            const int kodp = qp->valueAt(wiersz, qp->fieldIndex(QStringLiteral("kod"))).toInt();
            // Green while the instalments reach the server's year.
            styl.color = MaxRataZaRok.value(kodp) >= RokSerwera ? QColor(Qt::darkGreen) : QColor(Qt::black);
        }
    };
    DBGrid6->CellHint = [this, qp](int, int kolumna) {
        if (dsP->fieldIndex(kolumna) != qp->fieldIndex(QStringLiteral("cOplataBruttoDanyRok")))
            return QString();
        return QStringLiteral("Opłata dzierżawna za bieżący rok %1").arg(RokSerwera);
    };
    // "Nazwa" sorts by the holder's name, "Opłata brutto" by the fee.
    DBGrid6->setSortField(3, QStringLiteral("nazwa_osoby"));
    DBGrid6->setSortField(6, QStringLiteral("oplata"));
    gbWladajacy->installEventFilter(this);
    gbWartosc->installEventFilter(this);
    DBEdit7->installEventFilter(this);
    connect(qp, &Query::opened, this, &TfmED_dzialka::WczytajRaty);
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
        connect(q, &Query::closed, this, &TfmED_dzialka::PokazLiczniki);
        connect(q, &Query::rowsReset, this, &TfmED_dzialka::PokazLiczniki);
        connect(q, &Query::scrolled, this, &TfmED_dzialka::PokazLiczniki);
    }
}

std::vector<Query *> TfmED_dzialka::ListyRelacji() const
{
    std::vector<Query *> listy{QUZ, QUW, PlanWykorzystania->QPLAN, PlanDzialki->QPLAN_DZ, GrupyRodzajowe->QD_RGR,
                               OgraniczonePrawa->QOPR, Adresy->QA, Wyceny->QW, Uzbrojenie->QUZ, Uwagi->QM};
    for (const auto *lista : {&Dokumenty, &Umowy, &Roszczenia, &Postepowania})
        if (*lista)
            listy.push_back((*lista)->Lista());
    if (Podmioty)
        listy.push_back(Podmioty->QP);
    return listy;
}

void TfmED_dzialka::PokazPodformularz(QWidget *forma)
{
    if (!QD->isActive() || QD->isEmpty())
        return;
    forma->show();
    forma->raise();
    forma->activateWindow();
}

void TfmED_dzialka::WczytajRaty()
{
    // The fee cells are drawn from these, never by asking the server per cell.
    MaxRataZaRok.clear();
    Query *qp = Podmioty->QP;
    QStringList kody;
    const int kod = qp->fieldIndex(QStringLiteral("kod"));
    const int raty = qp->fieldIndex(QStringLiteral("raty"));
    for (int w = 0; w < qp->recordCount() && kod >= 0 && raty >= 0; ++w)
        if (qp->valueAt(w, raty).toInt() == 1)
            kody << qp->valueAt(w, kod).toString();
    Query q(dmRolvana->ADO);
    q.setSql(QStringLiteral(
        "select extract(year from GetDate())::integer as rok, m.kodp, m.rata_za_rok from (select 1) j\n"
        "left join (select kodp, max(rata_za_rok) as rata_za_rok from M_RATY\n"
        "where kodp = any(cast(:kody as integer[])) group by kodp) m on true"));
    q.setParam(QStringLiteral("kody"), QStringLiteral("{%1}").arg(kody.join(u',')));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        RokSerwera = q.value(QStringLiteral("rok")).toInt();
        if (!q.value(QStringLiteral("kodp")).isNull())
            MaxRataZaRok.insert(q.value(QStringLiteral("kodp")).toInt(),
                                q.value(QStringLiteral("rata_za_rok")).toInt());
    }
}

void TfmED_dzialka::ZamknijListy(bool opcjonalne)
{
    const bool zmiana = wZmianie_;
    wZmianie_ = true;
    for (Query *q : {QUZ, Adresy->QA, PlanDzialki->QPLAN_DZ, GrupyRodzajowe->QD_RGR, OgraniczonePrawa->QOPR,
                     Wyceny->QW})
        q->close();
    if (Dokumenty)
        Dokumenty->Lista()->close();
    if (Podmioty)
        Podmioty->QP->close();
    // The share and the land-register area are the parcel's own: gone only
    // with the parcel.
    if (!opcjonalne) {
        QUW->close();
        QDG->close();
        Label9->clear();
        DBText1->clear();
    }
    std::vector<Query *> opcjonalneListy{PlanWykorzystania->QPLAN, Uzbrojenie->QUZ, Uwagi->QM};
    for (const auto *lista : {&Umowy, &Roszczenia, &Postepowania})
        if (*lista)
            opcjonalneListy.push_back((*lista)->Lista());
    for (Query *q : opcjonalneListy) {
        if (!q->isActive())
            continue;
        if (!opcjonalne)
            odlozone_.push_back(q);
        q->close();
    }
    wZmianie_ = zmiana;
    PokazLiczniki();
}

void TfmED_dzialka::ZmianaDzialki(Query &q)
{
    const int kod = q.value(QStringLiteral("kod")).toInt();
    const QVariant kodSIT = q.value(QStringLiteral("kodSIT"));
    const QString cnrd = q.value(QStringLiteral("Cnrd")).toString();
    const QString id = q.value(QStringLiteral("cID")).toString();
    const Decimal pow = liczba(q.value(QStringLiteral("pow")));
    const int dokl = q.value(QStringLiteral("dokl")).toInt();
    // Captions and panels once, after every list has been reopened.
    struct Liczniki {
        TfmED_dzialka *f;
        ~Liczniki()
        {
            f->wZmianie_ = false;
            f->liczniki_ = true;
            f->PokazLiczniki();
        }
    } liczniki{this};
    wZmianie_ = true;
    // Each list is closed and opened again: its grids and edits hear of it
    // once, when the move is done.
    struct Cisza {
        std::vector<Query *> listy;
        ~Cisza()
        {
            for (Query *l : listy)
                l->enableControls();
        }
    } cisza{ListyRelacji()};
    for (Query *l : cisza.listy)
        l->disableControls();
    const std::vector<Query *> odlozone = std::move(odlozone_);
    odlozone_.clear();
    const auto wasOpen = [&odlozone](Query *lista) {
        return lista->isActive() || std::find(odlozone.begin(), odlozone.end(), lista) != odlozone.end();
    };

    StaraWartosc = liczba(q.value(QStringLiteral("wartosc")));

    // Use plan: rows of the land-register key, reread only when open.
    const bool planOtwarty = wasOpen(PlanWykorzystania->QPLAN);
    PlanWykorzystania->UstawDzialke(kodSIT);
    if (planOtwarty && !PlanWykorzystania->QPLAN->isActive())
        PlanWykorzystania->QPLAN->open();

    QUZ->close();
    QUZ->setParam(QStringLiteral("kd"), kod);
    QUZ->open();

    // Contracts, claims and proceedings: reread only when open.
    const std::pair<ListaObiektu *, QString> sprawy[] = {
        {Umowy.get(), QStringLiteral("Umowy dla działki: ")},
        {Roszczenia.get(), QStringLiteral("Roszczenia dla działki: ")},
        {Postepowania.get(), QStringLiteral("Postępowania dla działki: ")}};
    for (const auto &[lista, tytul] : sprawy) {
        if (!lista)
            continue;
        const bool otwarta = wasOpen(lista->Lista());
        lista->Okno()->setWindowTitle(tytul + id);
        lista->Ustaw(1, kod);
        if (otwarta)
            lista->Lista()->open();
    }

    QUW->close();
    QUW->setParam(QStringLiteral("kd"), kod);
    QUW->open();
    const Decimal uw = QUW->isEmpty() ? Decimal() : liczba(QUW->value(QStringLiteral("uw")));
    Label9->setText(QStringLiteral("UDZIAŁ:") + TekstStaly(uw, 6));

    q.setDisplayFormat(QStringLiteral("pow"), dokl == 4 ? QStringLiteral("####0.0000") : QStringLiteral("####0.00"));
    DBText5->setText(q.field(QStringLiteral("data_wyceny")).displayText());

    if (Dokumenty) {
        Dokumenty->Okno()->setWindowTitle(QStringLiteral("Dokumenty dla działki: ") + id);
        Dokumenty->Ustaw(1, kod);
        Dokumenty->Lista()->open();
    }

    PlanDzialki->UstawDzialke(kod);

    GrupyRodzajowe->KodDzialki = kod;
    GrupyRodzajowe->OpisDzialki = u' ' + cnrd;
    GrupyRodzajowe->PowierzchniaDzialki = pow;
    GrupyRodzajowe->Dokladnosc = dokl;
    GrupyRodzajowe->QD_RGR->close();
    GrupyRodzajowe->QD_RGR->open();

    OgraniczonePrawa->Obiekt = kod;
    OgraniczonePrawa->RodzajObiektu = 1;
    OgraniczonePrawa->OpisObiektu = QStringLiteral(" - DZIAŁKA: ") + cnrd;
    OgraniczonePrawa->QOPR->close();
    OgraniczonePrawa->QOPR->open();

    Adresy->QA->close();
    Adresy->KodObrebu = q.value(QStringLiteral("ko")).toInt();
    Adresy->Obiekt = kod;
    Adresy->UstawZapytanieAdresow();
    Adresy->QA->open();

    Wyceny->RodzajObiektu = 1;
    Wyceny->Obiekt = kod;
    // Deleting the valuation the parcel's value came from takes the value too.
    Wyceny->WartoscDzialki = q.value(QStringLiteral("wartosc"));
    Wyceny->RodzajWartosci = q.value(QStringLiteral("wartosc_rodzaj"));
    Wyceny->DataWyceny = q.value(QStringLiteral("data_wyceny"));
    Wyceny->Tytul = QStringLiteral("DZIAŁKA:") + cnrd;
    Wyceny->QW->close();
    Wyceny->QW->setParam(QStringLiteral("ro"), 1);
    Wyceny->QW->setParam(QStringLiteral("obiekt"), kod);
    Wyceny->QW->open();

    // Holders: prepared and reopened once, by PokazWladajacych below.
    if (Podmioty) {
        Podmioty->RodzajObiektu = 1;
        Podmioty->Obiekt = kod;
        Podmioty->QP->close();
        Podmioty->QP->setParam(QStringLiteral("ro"), 1);
        Podmioty->QP->setParam(QStringLiteral("obiekt"), kod);
        Podmioty->QP->setParam(QStringLiteral("kz"), KodZmiany);
        Podmioty->QP->setParam(QStringLiteral("arch"), 0);
    }

    // Utilities and remarks: reread only when open.
    Uzbrojenie->KodDzialki = kod;
    if (wasOpen(Uzbrojenie->QUZ)) {
        Uzbrojenie->QUZ->close();
        Uzbrojenie->QUZ->open();
    }
    Uwagi->UstawObiekt(kod, 10);
    Uwagi->Rodzaje = QStringLiteral("(0,1,10)");
    if (wasOpen(Uwagi->QM)) {
        Uwagi->QM->close();
        Uwagi->QM->open();
    }

    DBText1->clear();
    if (tabelaGminy_) {
        QDG->close();
        QDG->setParam(QStringLiteral("kd"), kodSIT.toInt());
        QDG->open();
        if (!QDG->isEmpty())
            DBText1->setText(TekstLiczby(QDG->value(QStringLiteral("pow")), QDG->value(QStringLiteral("dokl")).toInt()));
    }

    Pogrub(btNieruchomosc, q.value(QStringLiteral("kn")).toInt() > 0);
    if (btnWartoscKsiegowa->isVisibleTo(this))
        Pogrub(btnWartoscKsiegowa, !PobierzWartoscKsiegowa().isNull());

    PokazWladajacych(false);
    // The holder list opened with its controls quiet: what its grid draws
    // is read here.
    if (Podmioty && Podmioty->QP->isActive())
        WczytajRaty();
    UstawPodzialy(q);
}

QVariant TfmED_dzialka::PobierzWartoscKsiegowa()
{
    if (!QD->isActive() || QD->isEmpty())
        return {};
    QWK->close();
    QWK->setParam(QStringLiteral("kd"), QD->value(QStringLiteral("kod")).toInt());
    QWK->open();
    return QWK->isEmpty() ? QVariant() : QWK->value(QStringLiteral("wartosc"));
}

void TfmED_dzialka::UstawPodzialy(Query &q)
{
    if (!q.isActive() || q.isEmpty()) {
        btnPodzialyScalenia->setText(QStringLiteral("---"));
        btnPodzialyScalenia->setEnabled(false);
        return;
    }
    // Without the genesis table every parcel reads a null operation.
    if (!qrScaleniaPodzialy) {
        btnPodzialyScalenia->setVisible(false);
        return;
    }
    qrScaleniaPodzialy->close();
    qrScaleniaPodzialy->setParam(QStringLiteral("obiektN1"), q.value(QStringLiteral("kodSIT")));
    qrScaleniaPodzialy->setParam(QStringLiteral("obiektN2"), q.value(QStringLiteral("kodSIT")));
    qrScaleniaPodzialy->open();
    if (qrScaleniaPodzialy->isEmpty()) {
        btnPodzialyScalenia->setVisible(false);
        btnPodzialyScalenia->setText(QStringLiteral("---"));
        btnPodzialyScalenia->setEnabled(false);
        return;
    }
    btnPodzialyScalenia->setVisible(true);
    btnPodzialyScalenia->setText(qrScaleniaPodzialy->value(QStringLiteral("Operacja")).toString());
    btnPodzialyScalenia->setEnabled(true);
}

void TfmED_dzialka::PokazLiczniki()
{
    if (wZmianie_)
        return;
    const auto otwarta = [](const Query *l) { return l && l->isActive(); };
    const auto licznik = [&](const Query *l, const QString &tekst) {
        return otwarta(l) ? tekst + QString::number(l->recordCount()) : QString();
    };
    const Query *dok = Dokumenty ? Dokumenty->Lista() : nullptr;
    Panele[1]->setText(licznik(dok, QStringLiteral("DOK:")));
    Panele[2]->setText(licznik(GrupyRodzajowe->QD_RGR, QStringLiteral("R.UŻ.:")));
    Panele[3]->setText(licznik(Adresy->QA, QStringLiteral("ADR:")));
    Panele[4]->setText(licznik(OgraniczonePrawa->QOPR, QStringLiteral("OPR:")));
    Panele[5]->setText(licznik(Wyceny->QW, QStringLiteral("WYC:")));
    const Query *kontury = PlanDzialki->QPLAN_DZ;
    Panele[6]->setText(otwarta(kontury) && !kontury->isEmpty() ? licznik(kontury, QStringLiteral("PLAN:"))
                                                               : QString());
    const Query *qp = Podmioty ? Podmioty->QP : nullptr;
    Panele[7]->setText(licznik(qp, QStringLiteral("OSÓB:")));
    if (otwarta(qp)) {
        Decimal ug, wu;
        Panele[8]->setText(Podmioty->OpisUdzialow(ug, wu));
    } else {
        Panele[8]->clear();
    }

    // The design captions stay until the first parcel is current.
    if (!liczniki_)
        return;
    const auto podpis = [&](QAction *akcja, const Query *l, const QString &tekst) {
        akcja->setText(otwarta(l) ? tekst + u':' + QString::number(l->recordCount()) : tekst);
    };
    ActionPlanWyk->setText(PlanWykorzystania->OpisAkcji());
    podpis(ActionUmowy, Umowy ? Umowy->Lista() : nullptr, QStringLiteral("Umowy"));
    podpis(ActionRoszczenia, Roszczenia ? Roszczenia->Lista() : nullptr, QStringLiteral("Roszczenia"));
    podpis(ActionPostepowania, Postepowania ? Postepowania->Lista() : nullptr, QStringLiteral("Postępowania"));
    podpis(ActionUzbrojenie, Uzbrojenie->QUZ, QStringLiteral("Uzbrojenie"));
    podpis(ActionOgrPrawaRzecz, OgraniczonePrawa->QOPR, QStringLiteral("Ogr.prawa rzecz."));
    podpis(ActionUwagi, Uwagi->QM, QStringLiteral("Uwagi"));
}

void TfmED_dzialka::ActionRelacjeExecute()
{
    if (QD->isActive() && !QD->isEmpty()) {
        if (RelacjeWlaczone) {
            ZamknijListy(true);
            odlozone_.clear();
            RelacjeWlaczone = false;
        } else {
            // Every list for the current parcel: the optional ones are opened
            // first, so that the change reads them with the rest.
            odlozone_ = {PlanWykorzystania->QPLAN, Uzbrojenie->QUZ, Uwagi->QM};
            for (const auto *lista : {&Umowy, &Roszczenia, &Postepowania})
                if (*lista)
                    odlozone_.push_back((*lista)->Lista());
            ZmianaDzialki(*QD);
            RelacjeWlaczone = true;
        }
    }
    ActionRelacje->setChecked(RelacjeWlaczone);
}

void TfmED_dzialka::DBGrid2DblClick()
{
    if (Dokumenty)
        PokazPodformularz(Dokumenty->Okno());
}

void TfmED_dzialka::DBGrid1DblClick() { PokazPodformularz(GrupyRodzajowe); }

void TfmED_dzialka::DBGrid3DblClick()
{
    if (!QD->isActive() || QD->isEmpty())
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
    Podmioty->setWindowTitle(QStringLiteral("LISTA WŁAŚCICIELI/WŁADAJĄCYCH DZIAŁKĄ/NIERUCHOMOŚCIĄ OBRĘB:")
                             + QD->value(QStringLiteral("Cobreb")).toString() + QStringLiteral(" DZIAŁKA:")
                             + QD->value(QStringLiteral("Cnrd")).toString());
    PokazPodformularz(Podmioty);
}

void TfmED_dzialka::gbWartoscDblClick() { PokazPodformularz(Wyceny); }

void TfmED_dzialka::btnWartoscKsiegowaClick()
{
    if (!QD->isActive() || QD->isEmpty())
        return;
    TfmED_WartoscKsiegowa ksiegowa(this);
    ksiegowa.RodzajObiektu = 1;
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

void TfmED_dzialka::btnGeneratorDokClick()
{
    if (!QD->isActive() || !GeneratorDokumentow())
        return;
    const QVariantList wybrane = DBGrid7->markedValues(QStringLiteral("kod"));
    if (wybrane.size() >= 2) {
        ui::messageBox(QStringLiteral("Wybór wielokrotny dla generatora dokumentów nie jest obsługiwany."),
                       QStringLiteral("Generator dokumentów"), ui::Icon::Information, ui::btOk, ui::mrOk, this);
        return;
    }
    if (wybrane.size() == 1) {
        // The marked parcel, which need not be the row under the cursor.
        const int kod = wybrane[0].toInt();
        GeneratorDokumentow()(QStringLiteral(" d.kz is null and d.rio = 0 and d.kod = %1").arg(kod), KodZmiany,
                              this);
        return;
    }
    GeneratorDokumentow()(Warunek, KodZmiany, this);
}

// ---- Saving ----------------------------------------------------------------------

void TfmED_dzialka::WypelnijRodzajeWieczyste() { RodzajeWieczyste = WczytajRodzajeWieczyste(dmRolvana->ADO); }

bool TfmED_dzialka::KodNaLiscie(int kod, const QStringList &lista) { return ::KodNaLiscie(kod, lista); }

void TfmED_dzialka::OstrzezenieORatach(const QString &nazwa)
{
    ui::messageBox(QStringLiteral("Nie można zmienić opłaty dla ") + nazwa
                       + QStringLiteral(" w przypadku rozłożenia na raty.\n\r"
                                        "Opłatę można aktualizować nie częściej niż raz na trzy lata.\n\r"
                                        "Operacja zostanie przerwana."),
                   QStringLiteral("Uwaga"), ui::Icon::Warning);
}

void TfmED_dzialka::QDBeforeEdit(Query &)
{
    // Browse mode edits nothing, by no way (the value buttons included).
    if (TylkoOdczyt)
        throw platform::Abort();
    WartoscPrzedEdycja = liczba(QD->value(QStringLiteral("wartosc")));
}

void TfmED_dzialka::QDBeforePost(Query &q)
{
    if (zapisWiersza_)
        return; // the post below, which writes the row itself
    if (TylkoOdczyt) {
        q.cancel();
        throw platform::Abort();
    }
    // The clerk keeps what was typed and is told what to mend.
    const Decimal znizka = liczba(q.value(QStringLiteral("znizka_generalna")));
    if (znizka < Decimal() || znizka > Decimal(100)) {
        ui::messageBox(QStringLiteral("Bonifikata generalna musi mieścić się w przedziale od 0 do 100%."),
                       QStringLiteral("Błąd"), ui::Icon::Error);
        DBEdit10->setFocus();
        throw platform::Abort();
    }
    reguly_zmian::StemplujZapis(q, KodZmiany);
    const int kod = q.value(QStringLiteral("kod")).toInt();
    Query *qp = Podmioty ? Podmioty->QP : nullptr;
    const int kodp = qp && qp->isActive() && !qp->isEmpty() ? qp->value(QStringLiteral("kod")).toInt() : 0;
    wierszZapisany_ = false;
    // The holder list computes from the saved value only once the save has
    // gone through; an abandoned or failed one leaves it as it was.
    const Decimal wartoscListy = Podmioty ? Podmioty->WartoscDomyslna : Decimal();
    // The general discount the holders' fees were computed with until now.
    znizkaPrzedZapisem_ = Podmioty ? Podmioty->ZnizkaGeneralna : QVariant();
    bool zapisano = false;
    const auto przywrocListe = [&] {
        if (!zapisano && Podmioty) {
            Podmioty->WartoscDomyslna = wartoscListy;
            Podmioty->UstawZnizkeGeneralna(znizkaPrzedZapisem_);
        }
    };
    const auto przywroc = qScopeGuard(przywrocListe);
    // The clerk is asked first, with no transaction open; then the holders'
    // fees (from their rows read again, locked), their instalments, the
    // parcel row and the discount pass: all of them or none.
    zapis_dzialki::Decyzje decyzje;
    bool regula = false;
    try {
        regula = RegulaWartosci(q, PrzeliczenieOplat::Tryb::Pytania, decyzje);
    } catch (...) {
        // Abandoned at a question: the holder grid shows the fees as they
        // stand, computed again from the value and discount they stand on.
        przywrocListe();
        OtworzPodmioty(kodp);
        throw;
    }
    TransactionGuard transakcja(q.connection());
    try {
        if (regula)
            RegulaWartosci(q, PrzeliczenieOplat::Tryb::Zapis, decyzje);
        const QScopedValueRollback<bool> wTrakcie(zapisWiersza_, true);
        q.post(); // the row; AfterPost runs the discount pass
        transakcja.commit();
    } catch (...) {
        transakcja.rollback();
        // A row the list shows as posted is read again as the database has it.
        if (wierszZapisany_)
            q.requeryAndLocate(QStringLiteral("kod"), {kod});
        przywrocListe();
        OtworzPodmioty(kodp);
        throw;
    }
    zapisano = true;
    OtworzPodmioty(kodp);
}

bool TfmED_dzialka::RegulaWartosci(Query &q, PrzeliczenieOplat::Tryb tryb, zapis_dzialki::Decyzje &decyzje)
{
    if (!Podmioty)
        return false;
    const Decimal nowa = liczba(q.value(QStringLiteral("wartosc")));
    if (!regula_wartosci::WartoscZmieniona(StaraWartosc, nowa))
        return false;
    // The holders of a parcel of a real estate pay from the real estate's
    // value: the parcel's own changes none of their fees.
    if (q.value(QStringLiteral("kn")).toInt() != 0)
        return false;

    Query *qp = Podmioty->QP;
    const int kodDzialki = q.value(QStringLiteral("kod")).toInt();
    ui::WaitCursor klepsydra;
    struct Sprzatanie {
        TfmED_dzialka *f;
        ~Sprzatanie()
        {
            f->rokOplaty_ = 0;
            f->oplaty_.clear();
        }
    } sprzatanie{this};
    BezKontrolek cisza(qp);
    BezPrzewijania bezPrzewijania(qp);
    // Without a fee year no instalment can be told apart: nothing is written.
    const int rokOplaty = PobierzRokOplaty();
    if (rokOplaty <= 0) {
        q.cancel();
        throw platform::Abort();
    }
    rokOplaty_ = rokOplaty;
    if (!qp->isActive() || !q.isEditing())
        return false;
    Podmioty->WartoscDomyslna = nowa;
    if (tryb == PrzeliczenieOplat::Tryb::Zapis) {
        // The rows the fees are computed from, as they are now, held until
        // the commit: another clerk's change in between is not overwritten.
        // The list is read again only when a row changed since it was read.
        if (!ZablokujPodmioty(*qp, kodDzialki)) {
            qp->close();
            qp->open();
        }
    }

    PrzeliczenieOplat przeliczenie(dmRolvana->ADO, *Podmioty, nullptr);
    przeliczenie.TrybPrzeliczenia = tryb;
    przeliczenie.Decyzje = std::move(decyzje);
    przeliczenie.NoweOkno = [this] {
        auto okno = UtworzOknoRatDzialki(this);
        if (okno)
            okno->SetTytul(QStringLiteral("Aktualizacja opłat"));
        return okno;
    };
    // The old fee as it was, the new one with the discount saved with the value.
    przeliczenie.ZnizkaStara = znizkaPrzedZapisem_;
    przeliczenie.ZnizkaNowa = q.value(QStringLiteral("znizka_generalna"));
    przeliczenie.RodzajeWieczyste = RodzajeWieczyste;
    przeliczenie.RokOplaty = rokOplaty;
    przeliczenie.KodZmiany = KodZmiany;
    // The post is abandoned: nothing of it is written.
    przeliczenie.Porzuc = [&q] {
        q.cancel();
        throw platform::Abort();
    };
    przeliczenie.OstrzezenieORatach = OstrzezenieORatach;
    struct Zapisane {
        PrzeliczenieOplat &p;
        bool &flaga;
        ~Zapisane() { flaga = p.OplatyZapisane; }
    } zapisane{przeliczenie, OplatyZapisane};
    przeliczenie.PrzeliczDzialke(kodDzialki, WartoscPrzedEdycja);
    decyzje = std::move(przeliczenie.Decyzje);
    return true;
}

void TfmED_dzialka::ZapiszOplaty(int zmiana, int kodDzialki)
{
    ZapiszNoweOplaty(dmRolvana->ADO, oplaty_, zmiana, kodDzialki,
                     oplaty_.empty() || rokOplaty_ > 0 ? rokOplaty_ : PobierzRokOplaty());
}

void TfmED_dzialka::QDAfterPost(Query &q)
{
    wierszZapisany_ = true;
    StaraWartosc = liczba(q.value(QStringLiteral("wartosc")));
    const bool zapisane = OplatyZapisane;
    OplatyZapisane = false;
    // A discount, or one just changed (cleared too), is applied to every
    // computed fee, unless the value rule has written them with it.
    const Decimal znizka = liczba(q.value(QStringLiteral("znizka_generalna")));
    if ((znizka > Decimal() || znizka != liczba(znizkaPrzedZapisem_)) && !zapisane)
        PrzeliczZnizkeGeneralna(q);
}

void TfmED_dzialka::PrzeliczZnizkeGeneralna(Query &q)
{
    if (!Podmioty)
        return;
    Query *qp = Podmioty->QP;
    // The caller returns the list to its row once the post has ended.
    BezKontrolek cisza(qp);
    BezPrzewijania bezPrzewijania(qp);
    // From the row as written, and its real estate's value: a value another
    // clerk saved meanwhile stands unless this clerk changed it.
    Query zapisany(q.connection());
    zapisany.setSql(QStringLiteral("select d.wartosc, d.kn, d.znizka_generalna, n.kod as kod_n, n.wartosc as wartosc_n\n"
                                   "from M_DZIALKA d left join M_NIE n on n.kod = d.kn where d.kod = :kod"));
    zapisany.setParam(QStringLiteral("kod"), q.value(QStringLiteral("kod")));
    zapisany.open();
    if (zapisany.isEmpty())
        throw platform::db::DbError(platform::db::rowChangedMessage());
    Podmioty->WartoscDomyslna = zapis_dzialki::WartoscDlaPodmiotow(
        liczba(zapisany.value(QStringLiteral("wartosc"))), zapisany.value(QStringLiteral("kn")).toInt(),
        zapisany.value(QStringLiteral("kod_n")).isNull()
            ? std::nullopt
            : std::optional<Decimal>(liczba(zapisany.value(QStringLiteral("wartosc_n")))));
    Podmioty->UstawZnizkeGeneralna(zapisany.value(QStringLiteral("znizka_generalna")));
    Podmioty->RodzajObiektu = 1;
    Podmioty->Obiekt = q.value(QStringLiteral("kod")).toInt();
    qp->setParam(QStringLiteral("ro"), 1);
    qp->setParam(QStringLiteral("obiekt"), Podmioty->Obiekt);
    qp->setParam(QStringLiteral("arch"), 0);
    qp->setParam(QStringLiteral("kz"), KodZmiany);
    qp->close();
    qp->open();
    ui::WaitCursor klepsydra;
    for (qp->first(); !qp->eof(); qp->next()) {
        regula_wartosci::WierszPodmiotu w;
        w.oplaty = qp->value(QStringLiteral("oplaty")).toInt() == 1;
        w.wyliczana = qp->value(QStringLiteral("wyliczana")).toInt() == 1;
        w.wartosc = liczba(qp->value(QStringLiteral("wartosc")));
        if (!regula_wartosci::OplataZWartosci(w))
            continue;
        if (!qp->isEditing())
            qp->edit();
        const Decimal oplata = Podmioty->OplataRoczna(Decimal());
        oplaty_.push_back({qp->value(QStringLiteral("kod")).toInt(), 0, oplata, -1});
        qp->cancel();
    }
    ZapiszOplaty(KodZmiany, Podmioty->Obiekt);
}

void TfmED_dzialka::OtworzPodmioty(int kodp)
{
    if (!Podmioty || !QD->isActive() || QD->isEmpty())
        return;
    Query *qp = Podmioty->QP;
    qp->cancel();
    qp->setParam(QStringLiteral("ro"), 1);
    qp->setParam(QStringLiteral("obiekt"), QD->value(QStringLiteral("kod")).toInt());
    qp->setParam(QStringLiteral("kz"), KodZmiany);
    if (kodp > 0)
        qp->requeryAndLocate(QStringLiteral("kod"), {kodp});
    else
        Podmioty->Odswiez();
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
