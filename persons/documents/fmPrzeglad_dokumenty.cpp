#include "persons/documents/fmPrzeglad_dokumenty.h"

#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "parcels/changes/DokumentyObiektu.h"
#include "parcels/changes/RegulyZmian.h"
#include "persons/OdlaczanieLinkow.h"
#include "persons/documents/fmED_dokument.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Messages.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using platform::db::Query;
using platform::ui::DBNavigator;

namespace {

platform::db::Connection *polaczenie() { return dmRolvana ? dmRolvana->ADO : nullptr; }

const QString kKod = QStringLiteral("kod");
const QString kKod1 = QStringLiteral("kod1");
const QString kKz = QStringLiteral("kz");
const QString kKz1 = QStringLiteral("kz1");
const QString kObiekt = QStringLiteral("obiekt");
const QString kRodzaj = QStringLiteral("rodzaj");
const QString kArch = QStringLiteral("arch");
const QString kDataFormat = QStringLiteral("yyyy/MM/dd");

// The six history columns follow the nine of the list.
constexpr int kPierwszaKolumnaHistorii = 9;
constexpr int kKolumnyHistorii = 6;

} // namespace

TfmPrzeglad_dokumenty::TfmPrzeglad_dokumenty(QWidget *parent)
    : QDialog(parent),
      QDOK(new Query(polaczenie(), this)),
      dsDOK(new platform::db::QueryModel(QDOK, this)),
      DBGrid1(new platform::ui::DBGrid(dsDOK, this)),
      DBNavigator1(new DBNavigator(QDOK, this)),
      btHistoria(new QPushButton(QStringLiteral("Historia"), this))
{
    setObjectName(QStringLiteral("fmPrzeglad_dokumenty"));
    setWindowTitle(QStringLiteral("Lista dokumentów dla działki"));
    QDOK->setSql(
        QStringLiteral("select d.kod,dd.kod as kod1, d.kodSIT, s.opis as rodzaj_dokumentu, d.sygnatura, "
                       "s1.opis as zrodlo,\n"
                       "d.data_dok, d.data_upraw, d.data_wplywu, d.opis, d.data, d.kwota,\n"
                       "dd.podstawa, dd.kz, dd.kz1, dd.datax, dd.data1, dd.ktox, dd.kto1,dd.ewid\n"
                       "from M_DOKUMENT_OBIEKT dd join M_DOKUMENT d on dd.kdok=d.kod\n"
                       "left outer join M_SLOWNIK s on s.kod=d.rodzaj\n"
                       "left outer join M_SLOWNIK s1 on s1.kod=d.zrodlo\n"
                       "where dd.obiekt= :obiekt and dd.obiekt_rodzaj= :rodzaj\n"
                       "and ")
        + reguly_zmian::WarunekWidocznosci(QStringLiteral("dd"), true)
        + QStringLiteral("\norder by dd.podstawa desc, d.data_dok desc, dd.kod"));
    for (const QString &p : {kObiekt, kRodzaj, kKz, kArch})
        QDOK->setParam(p, 0);
    QDOK->addCalcField(QStringLiteral("cZ"));
    QDOK->addCalcField(QStringLiteral("cPodstawa"));
    for (const char *pole : {"data_dok", "data_upraw", "data_wplywu", "data1", "datax"})
        QDOK->setDisplayFormat(QString::fromLatin1(pole), kDataFormat);
    QDOK->setDisplayFormat(QStringLiteral("kwota"), QStringLiteral("0.00"));
    dsDOK->setColumns({{"cZ", "."},
                       {"cPodstawa", "Zasób ?"},
                       {"rodzaj_dokumentu", "Rodzaj"},
                       {"sygnatura", "Sygnatura"},
                       {"zrodlo", "Źródło"},
                       {"data_dok", "Data dok."},
                       {"data_wplywu", "Data wpł."},
                       {"opis", "Opis"},
                       {"kwota", "Wartość"},
                       {"data1", "Data utw."},
                       {"datax", "Data us."},
                       {"kto1", "Login tw."},
                       {"ktox", "Login us."},
                       {"kz1", "Id zm.tw."},
                       {"kz", "Id.zm.us."}});

    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setColumnWidth(0, 20);
    DBGrid1->setColumnWidth(1, 55);
    DBGrid1->setColumnWidth(2, 170);
    DBGrid1->setColumnWidth(3, 150);
    DBGrid1->setColumnWidth(4, 160);
    DBGrid1->setColumnWidth(7, 240);
    UstawSiatke(DBGrid1);
    UstawKolumnyHistorii();

    DBNavigator1->setVisibleButtons({DBNavigator::First, DBNavigator::Prior, DBNavigator::Next,
                                     DBNavigator::Last, DBNavigator::Insert, DBNavigator::Delete,
                                     DBNavigator::Edit});
    DBNavigator1->setHint(DBNavigator::Insert, QStringLiteral("Dodaj dokument"));
    DBNavigator1->setHint(DBNavigator::Edit, QStringLiteral("Edytuj dokument"));
    DBNavigator1->setHint(DBNavigator::Delete, QStringLiteral("Odłącz dokument"));
    DBNavigator1->setConfirmDelete(false);
    // The list never edits its own rows: its buttons add, edit and unlink
    // documents.
    DBNavigator1->BeforeAction = [this](DBNavigator::Button przycisk) {
        switch (przycisk) {
        case DBNavigator::Insert:
            Dodaj();
            throw platform::Abort();
        case DBNavigator::Edit:
            Edytuj();
            throw platform::Abort();
        case DBNavigator::Delete:
            Odlacz();
            throw platform::Abort();
        default:
            break;
        }
    };

    auto *przyciski = new QHBoxLayout;
    przyciski->addWidget(DBNavigator1);
    przyciski->addStretch();
    przyciski->addWidget(btHistoria);
    auto *uklad = new QVBoxLayout(this);
    uklad->addWidget(DBGrid1, 1);
    uklad->addLayout(przyciski);
    resize(1000, 400);

    QDOK->OnCalcFields = [this](Query &q) { QDOKCalcFields(q); };
    connect(btHistoria, &QPushButton::clicked, this, &TfmPrzeglad_dokumenty::btHistoriaClick);
}

void TfmPrzeglad_dokumenty::UstawSiatke(platform::ui::DBGrid *siatka)
{
    siatka->DrawColumnCell = [this](int wiersz, int, platform::ui::CellStyle &styl) {
        if (QDOK->valueAt(wiersz, QDOK->fieldIndex(kKz)).toInt() > 0)
            styl.color = Qt::red;
        styl.bold = QDOK->valueAt(wiersz, QDOK->fieldIndex(QStringLiteral("ewid"))).toInt() == 0;
    };
    connect(siatka, &QAbstractItemView::clicked, this, [this, siatka](const QModelIndex &indeks) {
        if (siatka->queryModel() && indeks.isValid())
            PokazZmianePola(indeks.row(), siatka->queryModel()->fieldIndex(indeks.column()));
    });
}

void TfmPrzeglad_dokumenty::DBGrid1CellClick(int kolumna)
{
    if (QDOK->isActive() && !QDOK->isEmpty())
        PokazZmianePola(QDOK->recNo() - 1, dsDOK->fieldIndex(kolumna));
}

// A change code of the link's columns kz1 and kz shows its change; codes 0
// and 1 are none.
void TfmPrzeglad_dokumenty::PokazZmianePola(int wiersz, int pole)
{
    if (!QDOK->isActive() || pole < 0
        || (pole != QDOK->fieldIndex(kKz1) && pole != QDOK->fieldIndex(kKz)))
        return;
    PokazZmiane(QDOK->valueAt(wiersz, pole).toInt(), this);
}

void TfmPrzeglad_dokumenty::Ustaw(int rodzajObiektu, int obiekt, bool otworz)
{
    const bool otwarta = QDOK->isActive();
    Obiekt = obiekt;
    RodzajObiektu = rodzajObiektu;
    QDOK->close();
    QDOK->setParam(kObiekt, obiekt);
    QDOK->setParam(kRodzaj, rodzajObiektu);
    QDOK->setParam(kKz, KodZmiany);
    if (otworz || otwarta)
        Otworz();
}

void TfmPrzeglad_dokumenty::Otworz()
{
    QDOK->setParam(kArch, Historia_ ? 1 : 0);
    QDOK->close();
    if (QDOK->connection())
        QDOK->open();
}

void TfmPrzeglad_dokumenty::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

// Shown as a window the list starts from the current links of its object.
void TfmPrzeglad_dokumenty::FormActivate()
{
    DBNavigator1->setMovingOnly(TylkoOdczyt);
    Historia_ = false;
    UstawKolumnyHistorii();
    QDOK->setParam(kObiekt, Obiekt);
    QDOK->setParam(kRodzaj, RodzajObiektu);
    QDOK->setParam(kKz, KodZmiany);
    Otworz();
}

void TfmPrzeglad_dokumenty::QDOKCalcFields(Query &q)
{
    q.field(QStringLiteral("cPodstawa"))
        .setValue(q.value(QStringLiteral("podstawa")).toInt() != 0 ? QStringLiteral("T")
                                                                   : QStringLiteral("N"));
    const int kz = q.value(kKz).toInt();
    QString z;
    if (KodZmiany > 0 && kz == KodZmiany)
        z = QStringLiteral("x");
    else if (kz > 0)
        z = QStringLiteral("X");
    q.field(QStringLiteral("cZ")).setValue(z);
}

// The history columns are 70 pixels wide, or as wide as a date needs in the
// screen's font.
void TfmPrzeglad_dokumenty::UstawKolumnyHistorii()
{
    QFont pogrubiona = DBGrid1->font();
    pogrubiona.setBold(true);
    const int szerokosc =
        std::max(70, QFontMetrics(pogrubiona).horizontalAdvance(QStringLiteral("0000/00/00")) + 20);
    for (int k = kPierwszaKolumnaHistorii; k < kPierwszaKolumnaHistorii + kKolumnyHistorii; ++k) {
        DBGrid1->setColumnHidden(k, !Historia_);
        if (Historia_)
            DBGrid1->setColumnWidth(k, szerokosc);
    }
}

void TfmPrzeglad_dokumenty::btHistoriaClick()
{
    Historia_ = !Historia_;
    UstawKolumnyHistorii();
    Otworz();
}

void TfmPrzeglad_dokumenty::EdytujDokument(int kod)
{
    int zapisany = 0;
    int wybrany = 0;
    {
        TfmED_dokument edytor(this);
        edytor.RodzajObiektu = RodzajObiektu;
        edytor.Obiekt = Obiekt;
        edytor.Kod = kod;
        WybranyKod = 0;
        edytor.exec();
        zapisany = edytor.Kod;
        wybrany = WybranyKod;
    }
    // A document picked through the editor's filter belongs to this object
    // too (linked once).
    if (wybrany > 0 && Obiekt > 0) {
        PolaczDokument(QDOK->connection(), RodzajObiektu, Obiekt, wybrany, KodZmiany);
        zapisany = wybrany;
    }
    WybranyKod = 0;
    QDOK->close();
    QDOK->setParam(kArch, Historia_ ? 1 : 0);
    QDOK->open();
    if (zapisany > 0)
        QDOK->locate(kKod, {zapisany});
}

void TfmPrzeglad_dokumenty::Dodaj()
{
    if (TylkoOdczyt || !QDOK->isActive())
        return;
    EdytujDokument(0);
}

void TfmPrzeglad_dokumenty::Edytuj()
{
    if (TylkoOdczyt || !QDOK->isActive() || QDOK->isEmpty())
        return;
    EdytujDokument(QDOK->value(kKod).toInt());
}

void TfmPrzeglad_dokumenty::Odlacz()
{
    if (TylkoOdczyt || !QDOK->isActive() || QDOK->isEmpty())
        return;
    using odlaczanie_linkow::Odlaczenie;
    const int link = QDOK->value(kKod1).toInt();
    const Odlaczenie wynik = odlaczanie_linkow::Odlacz(
        QDOK->connection(), odlaczanie_linkow::TabelaLinkow::Dokumenty, link, KodZmiany);
    switch (wynik) {
    case Odlaczenie::Zabronione:
        platform::ui::messageBox(QStringLiteral("Operacja zabroniona !"), QStringLiteral("INFO"),
                                 platform::ui::Icon::Information, platform::ui::btOk, 0, this);
        return;
    case Odlaczenie::Brak:
        return;
    case Odlaczenie::Zamknij:
    case Odlaczenie::Usun:
        QDOK->requery();
        return;
    }
}

void OtworzDokumentyObiektu(int rodzajObiektu, int obiekt, const QString &tytul, bool tylkoOdczyt,
                            QWidget *wlasciciel)
{
    TfmPrzeglad_dokumenty lista(wlasciciel);
    if (!tytul.isEmpty())
        lista.setWindowTitle(tytul);
    lista.RodzajObiektu = rodzajObiektu;
    lista.Obiekt = obiekt;
    lista.TylkoOdczyt = tylkoOdczyt;
    lista.exec();
}
