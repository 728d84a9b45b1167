#include "fees/holders/fmED_podmiot.h"

#include "app/dmRolvana.h"
#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/RokOplaty.h"
#include "fees/holders/FormularzePodmiotu.h"
#include "fees/holders/MaxRataZaRok.h"
#include "fees/holders/Udzialy.h"
#include "fees/holders/ZapisPodmiotu.h"
#include "fees/leases/DzierzawyPodmiotu.h"
#include "fees/rules/OplataRoczna.h"
#include "fees/rules/StawkaVAT.h"
#include "parcels/changes/RegulyZmian.h"
#include "persons/editors/fmED_MALZ.h"
#include "persons/editors/fmED_OSOBAP.h"
#include "platform/db/DbError.h"
#include "platform/db/FieldLink.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/TransactionGuard.h"
#include "platform/ui/DbCheckBox.h"
#include "platform/ui/DbDateEdit.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/Messages.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

using platform::db::DatasetState;
using platform::db::DbError;
using platform::db::Query;
using platform::db::QueryModel;
namespace ui = platform::ui;

namespace {

// Grid columns.
enum Kolumna {
    kolZ,
    kolTeczka,
    kolWladanie,
    kolNazwa,
    kolData1,
    kolDatax,
    kolKto1,
    kolKtox,
    kolKz1,
    kolKz,
    kolWartosc,
    kolOplataBrutto
};

const QStringList PolaObliczane{"cOplaty",          "NAZWA",         "ADRES",
                                "z",                "WLADANIE",      "wlasnyKCH",
                                "cSIT",             "Rodzaj_opis",   "rodzajSIT",
                                "UDZIAL",           "cOplata",       "cZnacznikOplata",
                                "cKwotaVAT",        "cKwotaBonifikaty", "cOplataBrutto",
                                "cOplataBruttoDanyRok"};

platform::db::Decimal liczba(const QVariant &v)
{
    if (v.isNull())
        return {};
    return platform::db::Decimal::fromUserText(v.toString().trimmed()).value_or(platform::db::Decimal());
}

// Money as the form shows it: two decimals with the decimal comma.
QString kwota(const QVariant &v)
{
    if (v.isNull() || v.toString().isEmpty())
        return QString();
    return liczba(v).toString(2).replace(u'.', u',');
}

} // namespace

TfmED_podmiot::TfmED_podmiot(QWidget *parent) : ListaPodmiotow(parent)
{
    setWindowTitle(QStringLiteral("LISTA WŁAŚCICIELI/WŁADAJĄCYCH DZIAŁKĄ/NIERUCHOMOŚCIĄ"));
    platform::db::Connection *ado = dmRolvana ? dmRolvana->ADO : nullptr;

    QP = new Query(ado, this);
    QP->setSql(fees::SqlListyPodmiotow());
    for (const QString &pole : PolaObliczane)
        QP->addCalcField(pole);
    for (const char *param : {"ro", "obiekt", "kz", "arch", "ro1", "obiekt1"})
        QP->setParam(QString::fromLatin1(param), 0);
    QP->setParam(QStringLiteral("nazwa"), QString());
    for (const char *pole : {"oplata", "wartosc", "cOplataBrutto"})
        QP->setDisplayFormat(QString::fromLatin1(pole), QStringLiteral("0.00"));
    dsP = new QueryModel(QP, this);
    dsP->setColumns({{"z", ""},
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

    QKCH = new Query(ado, this);
    QKCH->setSql(QStringLiteral("select kod, opis, kodSIT, odliczac from M_SLOWNIK where typ = 6 order by kod"));
    QKCHLista = new Query(ado, this);
    QKCHLista->setSql(QKCH->sql());
    QRodzajOsoby = new Query(ado, this);
    QRodzajOsoby->setSql(
        QStringLiteral("select kod, kodSIT, opis from M_SLOWNIK where typ = 12 order by kod"));
    QStawki = new Query(ado, this);
    QStawki->setSql(QStringLiteral(
        "select * from (select kod, procent, opis from M_SLOWNIK where typ = 21"
        " union all select null, '(brak)', '(brak)') s order by opis"));
    QVAT = new Query(ado, this);
    QVAT->setSql(QStringLiteral("select * from (select kod, procent from M_SLOWNIK where typ = 22"
                                " union all select null, '(brak)') s order by kod"));
    QM = new Query(ado, this);
    QM->setSql(QStringLiteral(
        "select left(string_agg(tresc, E'\\r\\n' order by kod), 8000) as tresc from M_uwagi"
        " where rodzaj = 236 and (obiekt = :osoba"
        " or obiekt in (select g.osoba from M_GRUPA g where g.kgr = :osoba))"));
    QDOK = new Query(ado, this);
    QDOK->setSql(QStringLiteral(
        "select o.kod, o.kz, o.ewid, d.kod as kdok, r.opis as rodzaj, d.sygnatura, d.data_dok,"
        " d.opis from M_DOKUMENT_OBIEKT o join M_DOKUMENT d on d.kod = o.kdok"
        " left join M_SLOWNIK r on r.kod = d.rodzaj"
        " where o.obiekt = :obiekt and o.obiekt_rodzaj = :rodzaj order by d.data_dok, o.kod"));
    QDOK->setParam(QStringLiteral("obiekt"), 0);
    QDOK->setParam(QStringLiteral("rodzaj"), 4);
    dsDOK = new QueryModel(QDOK, this);
    dsDOK->setColumns({{"rodzaj", "Rodzaj"},
                       {"sygnatura", "Sygnatura"},
                       {"data_dok", "Data"},
                       {"opis", "Opis"}});

    buildLayout();
    connectHandlers();

    PokazMenuOsob = [](QMenu *menu, const QPoint &gdzie) { return menu->exec(gdzie); };
    // The register-change view of history is not shown while a change is open.
    btHistoria->setVisible(KodZmiany <= 0);
    openLookups();
}

TfmED_podmiot::~TfmED_podmiot()
{
    if (fmED_podmiot == this)
        fmED_podmiot = nullptr;
}

void TfmED_podmiot::buildLayout()
{
    using ui::DbEdit;
    resize(900, 720);
    auto *main = new QVBoxLayout(this);

    DBGrid1 = new ui::DBGrid(dsP, this);
    DBGrid1->setStriped(true);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setSortField(kolNazwa, QStringLiteral("nazwa_osoby"));
    DBGrid1->setSortField(kolOplataBrutto, QStringLiteral("oplata"));
    DBGrid1->setColumnWidth(kolZ, 18);
    DBGrid1->setColumnWidth(kolWladanie, 180);
    DBGrid1->setColumnWidth(kolNazwa, 320);
    for (int c : {kolData1, kolDatax, kolKto1, kolKtox, kolKz1, kolKz})
        DBGrid1->setColumnHidden(c, true);
    // Five holders stay in view whatever the groups below take; the rest of
    // the height goes to the grid too.
    DBGrid1->setMinimumHeight(DBGrid1->horizontalHeader()->sizeHint().height()
                              + 5 * DBGrid1->verticalHeader()->defaultSectionSize()
                              + 2 * DBGrid1->frameWidth());
    main->addWidget(DBGrid1, 1);

    DBNavigator1 = new ui::DBNavigator(QP, this);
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
    for (const auto &[przycisk, tekst] : podpowiedzi)
        DBNavigator1->setHint(przycisk, QString::fromUtf8(tekst));
    main->addWidget(DBNavigator1);

    // Person data.
    gbDaneOsobowe = new QGroupBox(QStringLiteral("Dane osobowe"), this);
    auto *osoba = new QGridLayout(gbDaneOsobowe);
    edNAZWA = new QLineEdit(gbDaneOsobowe);
    edADRES = new QLineEdit(gbDaneOsobowe);
    edRodzajOpis = new QLineEdit(gbDaneOsobowe);
    for (QLineEdit *e : {edNAZWA, edADRES, edRodzajOpis})
        e->setReadOnly(true);
    SpeedButton1 = new QPushButton(QStringLiteral("Filtr"), gbDaneOsobowe);
    btSKLAD = new QPushButton(QStringLiteral("&Skład"), gbDaneOsobowe);
    btHistoria = new QPushButton(QStringLiteral("Historia"), gbDaneOsobowe);
    btDaneOsobowe = new QPushButton(QStringLiteral("Dane osobowe"), gbDaneOsobowe);
    // Two lines: the name and the buttons; the address and the kind.
    osoba->addWidget(edNAZWA, 0, 0, 1, 3);
    int kolumna = 3;
    for (QPushButton *b : {SpeedButton1, btSKLAD, btHistoria, btDaneOsobowe})
        osoba->addWidget(b, 0, kolumna++);
    osoba->addWidget(edADRES, 1, 0);
    osoba->addWidget(new QLabel(QStringLiteral("Rodzaj osoby :")), 1, 1);
    osoba->addWidget(edRodzajOpis, 1, 2, 1, 5);
    osoba->setColumnStretch(0, 3);
    osoba->setColumnStretch(2, 1);
    main->addWidget(gbDaneOsobowe);

    // The holding.
    auto *wladanie = new QGridLayout;
    cbKCH = new ui::DbLookupCombo(QP, "kch", QKCHLista, "kod", "opis", this);
    edUL = new DbEdit(QP, "ul", this);
    edUM = new DbEdit(QP, "um", this);
    edNumer = new DbEdit(QP, "numer", this);
    edNumer->setDataReadOnly(true); // the holder number is never written here
    edTeczka = new DbEdit(QP, "teczka", this);
    edTeczka->setMaxLength(255);
    auto *lbKCH = new QLabel(QStringLiteral("&Rodzaj władania :"), this);
    lbKCH->setBuddy(cbKCH);
    auto *lbUdzial = new QLabel(QStringLiteral("&Udział -  L/M :"), this);
    lbUdzial->setBuddy(edUL);
    auto *lbNumer = new QLabel(QStringLiteral("&Numer osoby :"), this);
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

    gbOkresPrawa = new QGroupBox(QStringLiteral("Okres prawa:"), this);
    auto *okres = new QGridLayout(gbOkresPrawa);
    edDataOd = new ui::DbDateEdit(QP, "data_od");
    edDataDo = new ui::DbDateEdit(QP, "data_do");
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
    wladanie->setRowStretch(4, 1);

    gbDokumenty = new QGroupBox(QStringLiteral("Dokument osoby"), this);
    auto *dokumenty = new QVBoxLayout(gbDokumenty);
    DBGridDok = new ui::DBGrid(dsDOK, gbDokumenty);
    DBGridDok->horizontalHeader()->setStretchLastSection(true);
    memUwagi = new QPlainTextEdit(gbDokumenty);
    memUwagi->setReadOnly(true);
    // A few documents and lines of remarks: the height left goes to the
    // holder grid.
    DBGridDok->setMaximumHeight(DBGridDok->horizontalHeader()->sizeHint().height()
                                + 4 * DBGridDok->verticalHeader()->defaultSectionSize()
                                + 2 * DBGridDok->frameWidth());
    memUwagi->setMaximumHeight(4 * memUwagi->fontMetrics().lineSpacing() + 2 * memUwagi->frameWidth()
                               + 2 * int(memUwagi->document()->documentMargin()));
    dokumenty->addWidget(DBGridDok, 2);
    dokumenty->addWidget(memUwagi, 1);

    auto *srodek = new QHBoxLayout;
    srodek->addLayout(wladanie, 1);
    srodek->addWidget(gbDokumenty, 1);
    main->addLayout(srodek);

    // Fees.
    auto *oplatyWiersz = new QHBoxLayout;
    cbOplaty = new ui::DbCheckBox(QStringLiteral("NALICZAĆ OPŁATY"), QP, "oplaty", this);
    btnCzynszeDzierzawne = new QPushButton(QStringLiteral("&Czynsze dzierżawne..."), this);
    oplatyWiersz->addWidget(cbOplaty);
    oplatyWiersz->addStretch();
    oplatyWiersz->addWidget(btnCzynszeDzierzawne);
    main->addLayout(oplatyWiersz);

    gbOplaty = new QGroupBox(QStringLiteral("Opłaty"), this);
    auto *oplaty = new QGridLayout(gbOplaty);
    cbCykl = new ui::DbCheckBox(QStringLiteral("Opłata cykliczna"), QP, "cykl", gbOplaty);
    cbWyliczana = new ui::DbCheckBox(QStringLiteral("Opłata wyliczana"), QP, "wyliczana", gbOplaty);
    cbxNaliczRaty = new QCheckBox(QStringLiteral("Nalicz raty"), gbOplaty);
    edOdData = new ui::DbDateEdit(QP, "oddata");
    lbWartosc = new QLabel(QStringLiteral("Wart. dz.:"), gbOplaty);
    edWartosc = new DbEdit(QP, "wartosc", gbOplaty);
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
        const QFontMetrics fm = data->fontMetrics();
        data->setMinimumWidth(std::max(fm.horizontalAdvance(QStringLiteral("0000-00-00")),
                                       fm.horizontalAdvance(QStringLiteral("____-__-__")))
                              + 2 * fm.averageCharWidth() + 8);
    }

    pnOplatySzczegoly = new QWidget(gbOplaty);
    auto *szczegoly = new QGridLayout(pnOplatySzczegoly);
    szczegoly->setContentsMargins(0, 0, 0, 0);
    cbStawka = new ui::DbLookupCombo(QP, "stawka", QStawki, "kod", "procent;opis", pnOplatySzczegoly);
    cbStawkaOpis = new ui::DbLookupCombo(QP, "stawka", QStawki, "kod", "opis", pnOplatySzczegoly);
    cbVAT = new ui::DbLookupCombo(QP, "vat", QVAT, "kod", "procent", pnOplatySzczegoly);
    edZnizka = new DbEdit(QP, "znizka", pnOplatySzczegoly);
    edOplata = new DbEdit(QP, "oplata", pnOplatySzczegoly);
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
    oplaty->addWidget(pnOplatySzczegoly, 1, 0, 1, 7);
    main->addWidget(gbOplaty);

    StatusBar1 = new QStatusBar(this);
    StatusPanel0 = new QLabel(StatusBar1);
    StatusPanel1 = new QLabel(StatusBar1);
    StatusBar1->addWidget(StatusPanel0);
    StatusBar1->addWidget(StatusPanel1, 1);
    main->addWidget(StatusBar1);

    PopupMenu1 = new QMenu(this);
    OSOBAFIZYCZNA1 = PopupMenu1->addAction(QStringLiteral("OSOBA &FIZYCZNA"));
    MALZENSTWO1 = PopupMenu1->addAction(QStringLiteral("&MAŁŻEŃSTWO"));
    INSTYTUCJA1 = PopupMenu1->addAction(QStringLiteral("&INSTYTUCJA/OSOBA PRAWNA"));
    PODMIOTGRUPOWY1 = PopupMenu1->addAction(QStringLiteral("PODMIOT &GRUPOWY"));
}

void TfmED_podmiot::connectHandlers()
{
    QP->AfterOpen = [this](Query &q) { QPAfterOpen(q); };
    QP->AfterScroll = [this](Query &q) { QPAfterScroll(q); };
    QP->OnNewRecord = [this](Query &q) { QPNewRecord(q); };
    QP->AfterInsert = [this](Query &q) { QPAfterInsert(q); };
    QP->BeforePost = [this](Query &q) { QPBeforePost(q); };
    QP->BeforeDelete = [this](Query &q) { QPBeforeDelete(q); };
    QP->OnCalcFields = [this](Query &q) { QPCalcFields(q); };
    // Read-only mode holds at the dataset, whichever control or key asks.
    const auto tylkoOdczyt = [this](Query &) {
        if (TylkoOdczyt)
            throw platform::Abort();
    };
    QP->BeforeEdit = tylkoOdczyt;
    QP->BeforeInsert = tylkoOdczyt;
    connect(QP, &Query::dataChanged, this, [this] {
        PokazOplaty();
        PokazBiezacy();
    });
    connect(QP, &Query::closed, this, [this] {
        StatusPanel0->clear();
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
        if (zaznaczone && QP->isEditing() && QP->value("cykl").isNull()) {
            QP->field("cykl").setValue(1);
            QP->field("okres").setValue(0);
        }
        PokazOplaty();
    });
    edDataOd->installEventFilter(this);

    DBGrid1->DrawColumnCell = [this](int row, int column, ui::CellStyle &styl) {
        const QString z = QP->valueAt(row, QP->fieldIndex("z")).toString();
        if (z == u"X" || z == u"x" || z == u"U")
            styl.color = Qt::red;
        else if (z == u"Z")
            styl.color = Qt::darkGreen;
        styl.bold = QP->valueAt(row, QP->fieldIndex("kodSIT")).isNull();
        if (column == kolOplataBrutto && QP->valueAt(row, QP->fieldIndex("raty")).toInt() == 1) {
            const int kod = QP->valueAt(row, QP->fieldIndex("kod")).toInt();
            const bool wToku = fees::RatyWToku(MaxRataZaRok(kod), RokSerwera_);
            styl.color = wToku ? QColor(Qt::darkGreen) : QColor(Qt::black);
        }
    };
    DBGrid1->SortRequested = [this](const QString &pole, Qt::SortOrder porzadek) {
        QP->setSort(pole, porzadek);
    };
    connect(DBGrid1, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &i) { DBGrid1CellClick(i.column()); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    DBGridDok->DrawColumnCell = [this](int row, int, ui::CellStyle &styl) {
        if (QDOK->valueAt(row, QDOK->fieldIndex("kz")).toInt() > 0)
            styl.color = Qt::red;
        styl.bold = QDOK->valueAt(row, QDOK->fieldIndex("ewid")).toInt() != 1;
    };
    // Watched on the viewport: an empty grid has no cell to double-click,
    // and a holder without documents must still get its first one.
    DBGridDok->viewport()->installEventFilter(this);
}

void TfmED_podmiot::openLookups()
{
    if (!QP->connection())
        return;
    for (Query *q : {QKCH, QKCHLista, QRodzajOsoby, QStawki, QVAT})
        q->open();
}

// ---- Opening ------------------------------------------------------------------

void TfmED_podmiot::showEvent(QShowEvent *event)
{
    ListaPodmiotow::showEvent(event);
    FiltrAktywny = false;
    FormActivate();
}

void TfmED_podmiot::changeEvent(QEvent *event)
{
    ListaPodmiotow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TfmED_podmiot::hideEvent(QHideEvent *event)
{
    ListaPodmiotow::hideEvent(event);
}

void TfmED_podmiot::FormActivate()
{
    // A row being added or edited stays as it is when the list comes back
    // from the person editor.
    if (QP->isEditing())
        return;
    applyReadOnly();
    if (RodzajObiektu == 1) {
        // Back from another window the clerk stays on the row left: the
        // list is re-read (a person or a fee may have changed elsewhere)
        // and that row found again.
        const bool tenSam = QP->isActive() && QP->param(QStringLiteral("obiekt")).toInt() == Obiekt
            && QP->param(QStringLiteral("ro")).toInt() == 1;
        const int biezacy = tenSam && !QP->isEmpty() ? QP->value("kod").toInt() : 0;
        QP->setParam(QStringLiteral("ro"), 1);
        QP->setParam(QStringLiteral("obiekt"), Obiekt);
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
    if (KodPodmiotu > 0 && QP->locate(QStringLiteral("kod"), {KodPodmiotu}))
        return;
    if (KodOsoby > 0)
        QP->locate(QStringLiteral("osoba"), {KodOsoby});
}

void TfmED_podmiot::OtworzQP()
{
    QP->setParam(QStringLiteral("ro1"), Historia_ ? QP->param("ro") : QVariant(0));
    QP->setParam(QStringLiteral("obiekt1"), Historia_ ? QP->param("obiekt") : QVariant(0));
    QP->setParam(QStringLiteral("arch"), Historia_ ? 1 : 0);
    if (QP->param(QStringLiteral("nazwa")).isNull())
        QP->setParam(QStringLiteral("nazwa"), QString());
    if (QP->param(QStringLiteral("kz")).isNull())
        QP->setParam(QStringLiteral("kz"), 0);
    if (RokSerwera_ == 0)
        RokSerwera_ = DataSerwera().date().year();
    QP->close();
    QP->open();
}

void TfmED_podmiot::ZnajdzPodmiot(int kod)
{
    QP->requeryAndLocate(QStringLiteral("kod"), {kod});
}

void TfmED_podmiot::QPAfterOpen(Query &q)
{
    raty_.clear();
    PrzeliczUdzialy();
    UstawStatus();
    if (q.isEmpty())
        QPAfterScroll(q);
}

void TfmED_podmiot::UstawStatus()
{
    // Holders in force only: history versions and closed rows are not persons.
    int biezacych = 0;
    const int fSkad = QP->fieldIndex("skad"), fKz = QP->fieldIndex("kz");
    for (int r = 0; QP->isActive() && r < QP->recordCount(); ++r)
        if (QP->valueAt(r, fSkad).toInt() == 0 && QP->valueAt(r, fKz).toInt() == 0)
            ++biezacych;
    StatusPanel0->setText(QStringLiteral("OSÓB:") + QString::number(biezacych));
    Decimal UG, WU;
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
    StaraOplata = pusty ? Decimal() : liczba(q.value("oplata"));
    VATProcent = pusty ? Decimal() : fees::CzytajStawkeVAT(q.value("vat_procent").toString()).value_or(Decimal());
    ZaznaczRaty(!pusty && q.value("raty").toInt() == 1);
    if (!pusty) {
        if (q.value("cSIT").toString() == u"T" && !EdycjaDanychEGB)
            UstawPolaEGB(true);
        else if (!TylkoOdczyt)
            UstawPolaEGB(false);
        // The folder is edited only on a current row.
        if (!TylkoOdczyt && !q.value("kz").isNull() && q.value("kz").toInt() != 0)
            edTeczka->link()->setReadOnly(true);
    }
    OdswiezDokumenty();
    gbOkresPrawa->setVisible(pusty || OdliczacWladania(q.value("kch")) != fees::KchWlasnosc);
    OdswiezUwagi();
    PokazOplaty();
    UstawKontrolkiZamkniete(!pusty && q.value("z").toString() == u"X");
    PokazBiezacy();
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
    edcOplata->setText(dane ? kwota(QP->value("cOplata")) : QString());
    lbZnacznikOplata->setText(tekst("cZnacznikOplata"));
    edcOplataBrutto->setText(dane ? kwota(QP->value("cOplataBrutto")) : QString());
    edcKwotaVAT->setText(dane ? kwota(QP->value("cKwotaVAT")) : QString());
    edcKwotaBonifikaty->setText(dane ? kwota(QP->value("cKwotaBonifikaty")) : QString());
}

void TfmED_podmiot::OdswiezUwagi()
{
    memUwagi->clear();
    if (!QP->isActive() || QP->isEmpty() || QP->value("osoba").toInt() <= 0)
        return;
    QM->setParam(QStringLiteral("osoba"), QP->value("osoba").toInt());
    QM->close();
    QM->open();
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

int TfmED_podmiot::OdliczacWladania(const QVariant &kch) const
{
    if (kch.isNull())
        return 0;
    return QKCH->lookup(QStringLiteral("kod"), {kch}, QStringLiteral("odliczac")).toInt();
}

QString TfmED_podmiot::KodSITRodzajuOsoby(const QVariant &rodzaj) const
{
    if (rodzaj.isNull())
        return QString();
    return QRodzajOsoby->lookup(QStringLiteral("kod"), {rodzaj}, QStringLiteral("kodSIT")).toString();
}

void TfmED_podmiot::QPCalcFields(Query &q)
{
    const auto ustaw = [&q](const char *pole, const QVariant &v) {
        q.field(QString::fromLatin1(pole)).setValue(v);
    };
    ustaw("cOplaty", q.value("oplaty").toInt() == 1 ? "T" : "N");
    if (q.value("osoba").toInt() > 0) {
        ustaw("NAZWA", q.value("opis_id_osoby").toString());
        ustaw("ADRES", q.value("adres_osoby").toString());
    }
    ustaw("z", reguly_zmian::Znacznik(q.value("skad").toInt(), q.value("kz"),
                                      q.value("usun").toInt() == 1));
    const QVariant kch = q.value("kch");
    if (kch.toInt() > 0) {
        const QVariant opis = QKCH->lookup(QStringLiteral("kod"), {kch}, QStringLiteral("opis"));
        ustaw("WLADANIE", opis.isNull() ? QStringLiteral("??") : opis.toString().trimmed());
    }
    const QVariant kchSIT = kch.isNull()
        ? QVariant() : QKCH->lookup(QStringLiteral("kod"), {kch}, QStringLiteral("kodSIT"));
    ustaw("wlasnyKCH", !(kchSIT.toInt() > 0));
    const QVariant rodzaj = q.value("rodzaj_osoby");
    const QVariant rodzajOpis = rodzaj.isNull()
        ? QVariant() : QRodzajOsoby->lookup(QStringLiteral("kod"), {rodzaj}, QStringLiteral("opis"));
    const QVariant rodzajSIT = rodzaj.isNull()
        ? QVariant() : QRodzajOsoby->lookup(QStringLiteral("kod"), {rodzaj}, QStringLiteral("kodSIT"));
    ustaw("Rodzaj_opis", rodzajOpis.isNull() ? QStringLiteral("??") : rodzajOpis.toString());
    ustaw("rodzajSIT", rodzajSIT);
    ustaw("cSIT", q.value("obiektSIT").toInt() >= 1 && !rodzajSIT.isNull() ? "T" : "N");
    const int ul = q.value("ul").toInt();
    const int um = q.value("um").toInt();
    ustaw("UDZIAL", ul > 0 && um > 0 ? QStringLiteral("%1/%2").arg(ul).arg(um) : QString());
    if (q.value("oplaty").toInt() == 1) {
        const Decimal oplata = OplataWiersza(q, Decimal(), true, true);
        ustaw("cOplata", oplata.toString(fees::MiejscaOplaty));
        const Decimal roznica = oplata - liczba(q.value("oplata"));
        const Decimal grosz = Decimal::fromUnits(1, 2);
        ustaw("cZnacznikOplata", roznica > grosz || roznica < Decimal() - grosz ? "!" : "");
    }
    if (!q.value("oplata_od_dz").isNull()) {
        Decimal vat;
        const int rok = RokSerwera_ > 0 ? RokSerwera_ : DataSerwera().date().year();
        const Decimal brutto = fees::OplataDzierzawnaBrutto(rok, q.value("kod").toInt(), vat);
        if (brutto > Decimal())
            ustaw("cOplataBruttoDanyRok", brutto.toString(2));
    }
}

TfmED_podmiot::Decimal TfmED_podmiot::OplataWiersza(Query &q, const Decimal &wartosc, bool zapisz, bool liczone)
{
    fees::FeeInputs in;
    in.oplaty = q.value("oplaty").toInt() == 1;
    if (!in.oplaty)
        return Decimal();
    const auto procent = [](Query *slownik, const QVariant &kod) {
        if (kod.toInt() <= 0)
            return Decimal();
        return liczba(slownik->lookup(QStringLiteral("kod"), {kod}, QStringLiteral("procent")));
    };
    in.wyliczana = q.value("wyliczana").toInt() == 1;
    in.stawkaProcent = procent(QStawki, q.value("stawka"));
    // A rate the VAT rule cannot read shows no VAT here; the fee stored is net.
    in.vatProcent = q.value("vat").toInt() > 0
                        ? fees::CzytajStawkeVAT(
                              QVAT->lookup(QStringLiteral("kod"), {q.value("vat")}, QStringLiteral("procent")).toString())
                              .value_or(Decimal())
                        : Decimal();
    in.wartosc = liczba(q.value("wartosc"));
    in.WartoscDomyslna = WartoscDomyslna;
    in.wartoscNadpisana = wartosc;
    in.ul = q.value("ul").toLongLong();
    in.um = q.value("um").toLongLong();
    in.oplata = liczba(q.value("oplata"));
    in.znizka = liczba(q.value("znizka"));
    in.ZnizkaGeneralna = liczba(ZnizkaGeneralna);
    const fees::FeeResult wynik = fees::OplataRoczna(in);
    if (zapisz && (liczone || q.isEditing())) {
        const Decimal znizka = in.ZnizkaGeneralna > Decimal() ? in.ZnizkaGeneralna : in.znizka;
        // Without a discount its amount is left as it was.
        if (znizka > Decimal::fromUnits(4, 3))
            q.field("cKwotaBonifikaty").setValue(wynik.kwotaBonifikaty.toString(fees::MiejscaOplaty));
        q.field("cKwotaVAT").setValue(wynik.kwotaVAT.toString(fees::MiejscaOplaty));
        q.field("cOplataBrutto").setValue(wynik.oplataBrutto.toString(fees::MiejscaOplaty));
    }
    return wynik.oplata;
}

TfmED_podmiot::Decimal TfmED_podmiot::OplataRoczna(const Decimal &wartosc)
{
    return fees::OplataDoZapisu(OplataWiersza(*QP, wartosc, true, false));
}

void TfmED_podmiot::UstawZnizkeGeneralna(const QVariant &znizka) { ZnizkaGeneralna = znizka; }

void TfmED_podmiot::PrzeliczUdzialy()
{
    // Read row by row without moving the current record: no scroll handler
    // runs, nothing is computed but the two columns the sums need.
    QList<fees::WierszUdzialu> wiersze;
    const int fSkad = QP->fieldIndex("skad"), fKz = QP->fieldIndex("kz"), fUl = QP->fieldIndex("ul"),
              fUm = QP->fieldIndex("um"), fKch = QP->fieldIndex("kch"),
              fRodzaj = QP->fieldIndex("rodzaj_osoby");
    for (int r = 0; QP->isActive() && r < QP->recordCount(); ++r) {
        fees::WierszUdzialu w;
        w.skad = QP->valueAt(r, fSkad).toInt();
        const QVariant kz = QP->valueAt(r, fKz);
        if (!kz.isNull())
            w.kz = kz.toInt();
        w.ul = QP->valueAt(r, fUl).toLongLong();
        w.um = QP->valueAt(r, fUm).toLongLong();
        w.odliczac = OdliczacWladania(QP->valueAt(r, fKch));
        w.rodzajSIT = KodSITRodzajuOsoby(QP->valueAt(r, fRodzaj)).toInt();
        wiersze << w;
    }
    Sumy_ = fees::PrzeliczUdzialy(wiersze);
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
    const auto znany = raty_.find(kodp);
    if (znany != raty_.end())
        return znany->second;
    int wynik = RokSerwera_;
    try {
        wynik = DataSerwera().date().year();
        Query q(QP->connection());
        q.setSql(fees::MaxRataZaRokSql());
        q.setParam(QStringLiteral("kodp"), kodp);
        q.open();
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

void TfmED_podmiot::QPNewRecord(Query &q)
{
    q.field("wyliczana").setValue(1);
    q.field("obiekt").setValue(Obiekt);
    q.field("obiektSIT").setValue(0);
    q.field("oplaty").setValue(0);
    q.field("raty").setValue(0);
    q.field("rodzaj_obiekt").setValue(RodzajObiektu);
    q.field("skad").setValue(0);
    q.field("usun").setValue(0);
    if (KodZmiany > 0)
        q.field("kz1").setValue(KodZmiany);
    UstawPolaEGB(false);
}

void TfmED_podmiot::QPAfterInsert(Query &)
{
    // QMenu::exec has fired the chosen action already; its handler is not
    // connected to the action, so the person editor opens here, once.
    // The new row has hidden the fee group: the "+" is put where the clerk
    // will see it before the menu is placed under it.
    if (layout())
        layout()->activate();
    QAction *wybor = PokazMenuOsob(PopupMenu1, MiejsceMenuOsob());
    if (wybor == OSOBAFIZYCZNA1)
        OSOBAFIZYCZNA1Click();
    else if (wybor == MALZENSTWO1)
        MALZENSTWO1Click();
    else if (wybor == INSTYTUCJA1)
        INSTYTUCJA1Click();
    else if (wybor == PODMIOTGRUPOWY1)
        PODMIOTGRUPOWY1Click();
    else
        QP->cancel();
}

QPoint TfmED_podmiot::MiejsceMenuOsob() const
{
    // Under the "+" that asked for it, wherever the list's window is.
    const QWidget *plus = DBNavigator1->button(ui::DBNavigator::Insert);
    return plus->mapToGlobal(QPoint(0, plus->height()));
}

void TfmED_podmiot::OSOBAFIZYCZNA1Click() { DodajOsobe(0); }
void TfmED_podmiot::MALZENSTWO1Click() { DodajOsobe(1); }
void TfmED_podmiot::INSTYTUCJA1Click() { DodajOsobe(2); }
void TfmED_podmiot::PODMIOTGRUPOWY1Click() { DodajOsobe(3); }

void TfmED_podmiot::DodajOsobe(int rodzaj)
{
    if (QP->state() != DatasetState::Insert)
        return;
    WybranyKod = 0;
    int wynik = 0;
    switch (rodzaj) {
    case 0: OtworzOsobeFizyczna(0); break;
    case 1: EdytujMalzenstwo(0, this); break;
    case 2:
        wynik = EdytujOsobePrawna(0, false, QStringLiteral("Nowa INSTYTUCJA/OSOBA PRAWNA"), nullptr);
        break;
    default: wynik = EdytujOsobePrawna(0, true, QStringLiteral("Nowy podmiot grupowy"), nullptr);
    }
    if (WybranyKod < 1) {
        QP->cancel();
        DBGrid1->setFocus();
        return;
    }
    QP->field("osoba").setValue(WybranyKod);
    if (rodzaj <= 1)
        QP->field("rodzaj_osoby")
            .setValue(QRodzajOsoby->lookup(QStringLiteral("kodSIT"), {rodzaj}, QStringLiteral("kod")));
    else
        QP->field("rodzaj_osoby").setValue(wynik);
    // The new row names its person at once, with the texts the list reads
    // for stored rows.
    Query opis(QP->connection());
    opis.setSql(QStringLiteral("select opis, opis_id, adres from V_OPIS_OSOBY where kod = :kod"));
    opis.setParam(QStringLiteral("kod"), WybranyKod);
    opis.open();
    if (!opis.isEmpty()) {
        QP->field("nazwa_osoby").setValue(opis.value("opis"));
        QP->field("opis_id_osoby").setValue(opis.value("opis_id"));
        QP->field("adres_osoby").setValue(opis.value("adres"));
    }
    cbKCH->setFocus();
}

// ---- Posting --------------------------------------------------------------------

void TfmED_podmiot::QPBeforePost(Query &q)
{
    if (!q.value("oplata_dz").isNull()) {
        ui::messageBox(QStringLiteral("Opłata za wieczyste użytkowanie nie może być naliczona,\n"
                                      "ponieważ naliczono już opłatę z tytułu czynszu dzierżawnego."),
                       QStringLiteral("Uwaga"), ui::Icon::Error);
        q.cancel();
        throw platform::Abort();
    }
    // The clerk keeps what was typed and is told what to mend.
    QString blad = fees::BladUdzialuLubZnizki(
        q.value("ul").toLongLong(), q.value("um").toLongLong(),
        q.value("znizka").isNull() ? std::nullopt : std::optional<Decimal>(liczba(q.value("znizka"))));
    if (blad.isEmpty() && liczba(q.value("oplata")).isNegative())
        blad = QStringLiteral("Opłata nie może być ujemna.");
    if (!blad.isEmpty()) {
        ui::messageBox(blad, QStringLiteral("Błąd"), ui::Icon::Error);
        throw platform::Abort();
    }
    const bool biezacy = q.value("kz").isNull() || q.value("kz").toInt() == 0;
    if (biezacy) {
        if (q.value("ul").toInt() == 0)
            q.field("ul").setValue(1);
        if (q.value("um").toInt() == 0)
            q.field("um").setValue(1);
        reguly_zmian::StemplujZapis(q, KodZmiany, true);
        // A holder without fees keeps its fee empty.
        if (q.value("wyliczana").toInt() == 1 && q.value("oplaty").toInt() == 1)
            q.field("oplata").setValue(fees::OplataDoZapisu(OplataWiersza(q, Decimal(), false, false))
                                           .toString(fees::MiejscaOplaty));
    }
    int kod = q.value("kod").toInt();
    if (q.state() == DatasetState::Edit) {
        ZapiszZmianePodmiotu(q);
    } else {
        kod = fees::WstawPodmiot(q.connection(), q);
        FiltrDzialekZamkniety = false;
    }
    q.cancel();
    KodOsoby = 0;
    KodPodmiotu = 0;
    ZnajdzPodmiot(kod);
}

// The fee-doubling rule, ending in the update of the row.
void TfmED_podmiot::ZapiszZmianePodmiotu(Query &q)
{
    struct Zwolnij {
        std::unique_ptr<fees::OknoRat> &okno;
        ~Zwolnij() { okno.reset(); }
    } zwolnij{Raty_};

    const int rok = PobierzRokOplaty();
    const auto &fabryka = fees::formularzePodmiotu().oknoRat;
    if (fabryka)
        Raty_ = fabryka(false, this, rok, q.value("kod").toInt(), Obiekt, q.value("osoba").toInt());
    const Decimal nowa = liczba(q.value("oplata"));
    const Decimal stara = StaraOplata;
    if (!Raty_ || !fees::moreThanDoubles(nowa, stara)) {
        fees::ZapiszPodmiot(q.connection(), q, cbxNaliczRaty->isChecked(), Decimal(), rok);
        FiltrDzialekZamkniety = false;
        return;
    }
    Raty_->SetRatyWyliczane(q.value("wyliczana").toInt() == 1);
    Raty_->SetTytul(QStringLiteral("Aktualizacja opłat"));
    Raty_->CalcRaty(nowa, stara);
    Raty_->SetPytanie(
        QStringLiteral("Nowa wysokość opłaty rocznej %1 przewyższa dwukrotność dotychczasowej "
                       "opłaty rocznej %2. Opłaty dla %3\nzostaną rozłożone na poniższe raty.\n"
                       "Opłatę można aktualizować nie częściej niż raz na trzy lata w przypadku "
                       "rozłożenia opłaty na raty.\nCzy chcesz kontynuować?")
            .arg(Raty_->NowaOplataBrutto(), Raty_->StaraOplataBrutto(),
                 q.value("nazwa_osoby").toString()));
    if (Raty_->Pokaz() == ui::mrYes) {
        // The row and its instalments together, or neither.
        platform::db::TransactionGuard transakcja(q.connection());
        fees::ZapiszPodmiot(q.connection(), q, true, Decimal(), rok);
        // The dialog has shown the server's refusal; the row goes back
        // without a second box.
        if (!Raty_->SaveRaty())
            throw platform::Abort();
        transakcja.commit();
    } else {
        fees::ZapiszPodmiot(q.connection(), q, cbxNaliczRaty->isChecked(), Decimal(), rok);
        FiltrDzialekZamkniety = false;
    }
}

void TfmED_podmiot::ZapiszPodmiot(bool raty, const Decimal &oplataNadpisana)
{
    fees::ZapiszPodmiot(QP->connection(), *QP, raty, oplataNadpisana, PobierzRokOplaty());
}

// ---- Deleting -------------------------------------------------------------------

void TfmED_podmiot::QPBeforeDelete(Query &q)
{
    if (TylkoOdczyt)
        throw platform::Abort();
    // Key and version of the row the clerk asked about, read before the question.
    const int kod = q.value("kod").toInt();
    const QVariant wersja = q.value("wersja");
    const auto usun = [&] {
        try {
            fees::UsunPodmiot(q.connection(), kod, wersja);
        } catch (const DbError &e) {
            ui::messageBox(QStringLiteral("Błąd usuwania podmiotu z listy władających!\n\r")
                               + e.message(),
                           QStringLiteral("Błąd"), ui::Icon::Error);
            return;
        }
        OtworzQP();
    };
    if (q.value("skad").toInt() != 0)
        throw platform::Abort(); // a superseded version is history, not a row to delete
    if (q.value("obiektSIT").isNull()) {
        if (ui::messageBox(QStringLiteral("Czy usunąć dany podmiot z listy?"),
                           QStringLiteral("Pytanie"), ui::Icon::Question, ui::btYesNo)
            == ui::mrYes)
            usun();
        throw platform::Abort();
    }
    if (!EdycjaDanychEGB && !(KodSITRodzajuOsoby(q.value("rodzaj_osoby")).toInt() < 0)) {
        ui::messageBox(QStringLiteral("Operacja zabroniona !"), QStringLiteral("INFO"),
                       ui::Icon::Information);
        throw platform::Abort();
    }
    if (KodZmiany <= 0 && q.value("z").toString() == u"x") {
        usun();
        throw platform::Abort();
    }
    q.edit();
    q.field("kz").setValue(KodZmiany > 0 ? KodZmiany : 1);
    q.post();
    throw platform::Abort();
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
    const int kodSIT = QP->value("rodzajSIT").toInt();
    const int osoba = QP->value("osoba").toInt();
    if (QP->value("rodzajSIT").isNull())
        return;
    if (kodSIT == 1)
        PokazMalzenstwo(osoba, this);
    else if (kodSIT >= 32 && kodSIT <= 35)
        PokazSkladGrupy(osoba);
}

void TfmED_podmiot::btHistoriaClick()
{
    Historia_ = !Historia_;
    for (int c : {kolData1, kolDatax, kolKto1, kolKtox, kolKz1, kolKz}) {
        DBGrid1->setColumnHidden(c, !Historia_);
        if (Historia_)
            DBGrid1->setColumnWidth(c, 60);
    }
    OtworzQP();
}

void TfmED_podmiot::btDaneOsoboweClick()
{
    if (TylkoOdczyt || !QP->isActive() || QP->isEmpty() || QP->isEditing())
        return;
    const int kod = QP->value("kod").toInt();
    const int osoba = QP->value("osoba").toInt();
    const int kodSIT = QP->value("rodzajSIT").toInt();
    if (kodSIT == 0)
        OtworzOsobeFizyczna(osoba);
    else if (kodSIT == 1)
        EdytujMalzenstwo(osoba, this);
    else
        EdytujOsobePrawna(osoba, kodSIT >= 32 && kodSIT <= 35, QString(), this);
    ZnajdzPodmiot(kod);
}

void TfmED_podmiot::btnCzynszeDzierzawneClick()
{
    const auto &dzierzawa = fees::formularzePodmiotu().pokazDzierzawe;
    if (!dzierzawa || !QP->isActive() || QP->isEmpty() || QP->isEditing())
        return;
    const int kod = QP->value("kod").toInt();
    const bool naliczona = liczba(QP->value("oplata")) != Decimal();
    const QVariant wynik = dzierzawa(this, QP->value("obiekt").toInt(), QP->value("osoba").toInt(),
                                     kod, naliczona, TylkoOdczyt);
    if (!wynik.isNull())
        ZnajdzPodmiot(kod);
}

void TfmED_podmiot::Button1Click()
{
    QP->edit();
    if (!QP->isEditing())
        return;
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
    const auto cofnij = [&] { ZaznaczRaty(!wlacz); };
    const auto &fabryka = fees::formularzePodmiotu().oknoRat;
    if (TylkoOdczyt || !fabryka || !QP->isActive() || QP->isEmpty() || QP->isEditing()
        || QP->value("skad").toInt() != 0) {
        cofnij();
        return;
    }
    const int rok = PobierzRokOplaty();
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
    try {
        if (wlacz) {
            if (!QP->value("wartosc").isNull()) {
                ui::messageBox(QStringLiteral("Istnieje indywidualna wartość działki dla tej osoby!\r\n"
                                              "Operacja niedozwolona."),
                               QStringLiteral("Opłaty ratalne"), ui::Icon::Warning);
                cofnij();
                if (edWartosc->isEnabled() && edWartosc->isVisible())
                    edWartosc->setFocus();
                return;
            }
            // The instalments the dialog stores on "OK" and the row's own
            // update are one transaction: a refused update takes the
            // instalments back.
            platform::db::TransactionGuard transakcja(QP->connection());
            if (okno->Pokaz() != ui::mrYes) {
                cofnij();
                return;
            }
            fees::ZapiszPodmiot(QP->connection(), wiersz, true, okno->Rata3(), rok);
            transakcja.commit();
        } else {
            if (ui::messageBox(
                    QStringLiteral("Odznaczenie opłat ratalnych usunie bezpowrotnie wszystkie raty na "
                                   "przyszłe lata dla tej osoby.\r\nCzy na pewno chcesz usuniąć opłaty "
                                   "ratalne dla tej osoby?"),
                    QStringLiteral("Opłaty ratalne"), ui::Icon::Warning, ui::btYesNo)
                != ui::mrYes) {
                cofnij();
                return;
            }
            fees::ZapiszPodmiot(QP->connection(), wiersz, false, Decimal(), rok);
        }
    } catch (...) {
        cofnij();
        throw;
    }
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
    if (const auto &wybor = fees::formularzePodmiotu().wybierzRokOplaty) {
        if (!wybor(QStringLiteral("Wybierz rok"), QStringLiteral("Wybierz rok naliczenia pierwszej raty:"),
                   rok, kod, Obiekt, osoba))
            return;
    }
    bool liczbowy = false;
    const int rokOplaty = rok.trimmed().toInt(&liczbowy);
    if (!liczbowy) {
        ui::messageBox(QStringLiteral("Podaj rok. Rok musi być liczbą"), QStringLiteral("Rok opłaty"),
                       ui::Icon::Error);
        return;
    }
    std::unique_ptr<fees::OknoRat> okno = fabryka(true, this, rokOplaty, kod, Obiekt, osoba);
    okno->SetTytul(tytul);
    if (okno->LiczbaRat() > 0)
        okno->Pokaz();
}

// ---- Grids and edits --------------------------------------------------------------

void TfmED_podmiot::DBGrid1CellClick(int column)
{
    if (!QP->isActive() || QP->isEmpty())
        return;
    if (column == kolKz1 && QP->value("kz1").toInt() > 0)
        PokazZmiane(QP->value("kz1").toInt(), this);
    else if (column == kolKz && QP->value("kz").toInt() > 0)
        PokazZmiane(QP->value("kz").toInt(), this);
}

void TfmED_podmiot::DBGrid1DblClick()
{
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
    OdswiezDokumenty();
}

void TfmED_podmiot::edDataOdExit()
{
    const QString tekst = edDataOd->text();
    const QDateTime od = edDataOd->dateTime();
    if (!od.isValid()) {
        if (tekst.contains(QRegularExpression(QStringLiteral("\\d"))) && !TylkoOdczyt) {
            edDataOd->setFocus();
            ui::messageBox(QStringLiteral("Data od okresu prawa ") + tekst
                               + QStringLiteral(" nie jest poprawną datą!"),
                           QStringLiteral("Błąd"), ui::Icon::Error);
        }
        return;
    }
    if (TylkoOdczyt || !QP->isActive())
        return;
    const QDate doDnia = od.date().addYears(99);
    if (QP->value("data_do").toDate() == doDnia && QP->value("data_od").toDate() == od.date())
        return;
    QP->edit();
    if (!QP->isEditing())
        return;
    QP->field("data_od").setValue(od);
    QP->field("data_do").setValue(QDateTime(doDnia, od.time()));
}

bool TfmED_podmiot::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edDataOd && event->type() == QEvent::FocusOut)
        edDataOdExit();
    if (watched == DBGridDok->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        DBGridDokDblClick();
        return true;
    }
    return ListaPodmiotow::eventFilter(watched, event);
}
