/*
 * Browses documents under a condition from the filter. The upper grid shows the documents; the
 * lower grid shows, on demand, the links of the current document to parcels, holders, valuations
 * and changes. In pick mode (TrybWyboru 1), Wybierz or a double click puts the document's key in
 * the global WybranyKod and accepts. In browse mode (0), Edycja opens the document editor for own
 * documents. Moving to another document reopens the links when they are shown. Each link's
 * description comes from a small look-up and is cached by kind and key until the links reopen.
 * FiltrujDokumenty runs the filter and then PrzegladajDokumenty.
 */
#include "persons/documents/fmWyb_dokument.h"

#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "persons/documents/fmED_dokument.h"
#include "persons/documents/fmFiltr_Dokument.h"
#include "platform/db/Decimal.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DBGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <memory>

using platform::db::Query;

namespace {

platform::db::Connection *polaczenie() { return dmRolvana ? dmRolvana->ADO : nullptr; }

const QString kKod = QStringLiteral("kod");
const QString kKdok = QStringLiteral("kdok");
const QString kArch = QStringLiteral("arch");
const QString kDataFormat = QStringLiteral("yyyy-MM-dd");

// Reopens a look-up on the object's key; whether the object is there.
bool otworzWiersz(Query *q, int kod)
{
    q->close();
    q->setParam(kKod, kod);
    q->open();
    return !q->isEmpty();
}

// Puts the kind in the high 32 bits and the key in the low 32. The quint32 cast stops a negative
// key from filling the high bits with ones. For example, kind 4 and key 17 give 4·2^32 + 17.
qint64 kluczOpisu(int rodzaj, int kod) { return (qint64(rodzaj) << 32) | quint32(kod); }

} // namespace

TfmWyb_dokument::TfmWyb_dokument(QWidget *parent)
    : QDialog(parent),
      QD(new Query(polaczenie(), this)),
      dsD(new platform::db::QueryModel(QD, this)),
      QO(new Query(polaczenie(), this)),
      dsO(new platform::db::QueryModel(QO, this)),
      QDzialka(new Query(polaczenie(), this)),
      QPodmiot(new Query(polaczenie(), this)),
      QZmiana(new Query(polaczenie(), this)),
      DBGrid1(new platform::ui::DBGrid(dsD, this)),
      DBGrid2(new platform::ui::DBGrid(dsO, this)),
      btWybierz(new QPushButton(QStringLiteral("&Wybierz"), this)),
      btEdycja(new QPushButton(QStringLiteral("Edycja"), this)),
      btRelacje(new QPushButton(QStringLiteral("&Relacje"), this))
{
    setObjectName(QStringLiteral("fmWyb_dokument"));
    setWindowTitle(QStringLiteral("Wybierz dokument"));
    // There is no where clause here, because FormActivate appends the filter's condition to this
    // text.
    QD->setSql(QStringLiteral(
        "select d.kod, d.kodSIT, s.opis as rodzaj_dokumentu, d.sygnatura, s1.opis as zrodlo,\n"
        "d.data_dok, d.data_upraw, d.data_wplywu, d.opis, d.data, d.kwota,d.skan\n"
        "from  M_DOKUMENT d\n"
        "left outer join M_SLOWNIK s on s.kod=d.rodzaj\n"
        "left outer join M_SLOWNIK s1 on s1.kod=d.zrodlo"));
    for (const char *pole : {"data_dok", "data_upraw", "data_wplywu"})
        QD->setDisplayFormat(QString::fromLatin1(pole), kDataFormat);
    QD->setDisplayFormat(QStringLiteral("kwota"), QStringLiteral("0.00"));
    dsD->setColumns({{"rodzaj_dokumentu", "Rodzaj"},
                     {"sygnatura", "Sygnatura"},
                     {"zrodlo", "Źródło"},
                     {"data_dok", "Data dok."},
                     {"data_wplywu", "Data wpł."},
                     {"opis", "Opis"},
                     {"kwota", "Wartość"}});

    // With :arch above 0, closed links (kz set) are listed too. OtworzLinki always binds 1, so
    // closed links appear and are drawn red.
    QO->setSql(QStringLiteral("select kod, obiekt_rodzaj, obiekt, datax, data1, ktox, kto1, kz, kz1,ewid\n"
                              "from M_DOKUMENT_OBIEKT where kdok= :kdok and\n"
                              "(kz is null or :arch >0) order by obiekt_rodzaj, kod"));
    // Both parameters are bound here, so the query has a value for each before the first
    // OtworzLinki.
    QO->setParam(kKdok, 0);
    QO->setParam(kArch, 1);
    for (const char *pole : {"cZ", "cRodzaj", "cNazwa"})
        QO->addCalcField(QString::fromLatin1(pole));
    for (const char *pole : {"data1", "datax"})
        QO->setDisplayFormat(QString::fromLatin1(pole), kDataFormat);
    dsO->setColumns({{"cZ", "."},
                     {"cRodzaj", "Rodzaj"},
                     {"cNazwa", "Określenie obiektu"},
                     {"data1", "Data dop."},
                     {"datax", "Data us."},
                     {"kto1", "Login tw."},
                     {"ktox", "Login us."},
                     {"kz1", "Id zm. tw."},
                     {"kz", "Id zm. us."}});

    // Gives the unit, precinct and parcel parts that OpisDzialki joins with dots. The parcel
    // number carries its sheet when the precinct's nd_ark is 1.
    QDzialka->setSql(QStringLiteral(
        "select je.nazwa, case o.wyr when 'M' then o.numer else o.nazwa end as obreb,\n"
        "case o.nd_ark when 1 then 'AR_'||d.arkusz||'.'||d.numer else d.numer end as dzialka\n"
        "from M_DZIALKA d join M_OBREBY o on o.kod=d.ko join M_JE je on je.kod=o.kje\n"
        "where d.kod= :kod"));
    // The left lateral join keeps the holder row even when V_OPIS_OSOBY has no description for the
    // person.
    QPodmiot->setSql(QStringLiteral(
        "select p.rodzaj_osoby, p.osoba, p.rodzaj_obiekt,p.obiekt, p.ul, p.um, s1.skrot,p.oplaty,p.oplata,\n"
        "p.datax, p.data1,p.kz, p.kz1, o.opis_id as opis_osoby\n"
        "from M_PODMIOT p join M_SLOWNIK s on p.rodzaj_osoby=s.kod\n"
        "join M_SLOWNIK s1 on s1.kod=p.kch\n"
        "left join lateral (select v.opis_id from V_OPIS_OSOBY v where v.kod = p.osoba offset 0) o on true\n"
        "where p.kod= :kod"));
    QZmiana->setSql(QStringLiteral("select z.kod, z.opis, z.data_end, z.kto, s.opis as rodzaj\n"
                                   "from M_ZMIANA z left outer join M_SLOWNIK s on z.rodzaj=s.kod\n"
                                   "where z.kod= :kod"));

    for (platform::ui::DBGrid *siatka : {DBGrid1, DBGrid2}) {
        siatka->setSelectionBehavior(QAbstractItemView::SelectRows);
        siatka->setSelectionMode(QAbstractItemView::SingleSelection);
        siatka->horizontalHeader()->setStretchLastSection(true);
        siatka->setColumnsSortable();
    }
    DBGrid1->setColumnWidth(0, 160);
    DBGrid1->setColumnWidth(1, 150);
    DBGrid1->setColumnWidth(2, 160);
    DBGrid1->setColumnWidth(5, 260);
    DBGrid2->setColumnWidth(0, 20);
    DBGrid2->setColumnWidth(2, 420);
    // Own documents bold, those taken over from the land register plain.
    DBGrid1->DrawColumnCell = [this](int row, int, platform::ui::CellStyle &styl) {
        styl.bold = QD->valueAt(row, QD->fieldIndex(QStringLiteral("kodSIT"))).toInt() == 0;
    };
    // Closed links red; land-register links plain, the others bold.
    DBGrid2->DrawColumnCell = [this](int row, int, platform::ui::CellStyle &styl) {
        if (QO->valueAt(row, QO->fieldIndex(QStringLiteral("kz"))).toInt() > 0)
            styl.color = Qt::red;
        styl.bold = QO->valueAt(row, QO->fieldIndex(QStringLiteral("ewid"))).toInt() == 0;
    };

    // The object's description in full, however narrow its column.
    DBGrid2->CellHint = [this](int row, int column) {
        return column == 2 ? QO->displayTextAt(row, QO->fieldIndex(QStringLiteral("cNazwa"))) : QString();
    };

    auto *przyciski = new QHBoxLayout;
    przyciski->addWidget(btRelacje);
    przyciski->addStretch();
    przyciski->addWidget(btEdycja);
    przyciski->addWidget(btWybierz);
    auto *podzial = new QSplitter(Qt::Vertical, this);
    podzial->addWidget(DBGrid1);
    podzial->addWidget(DBGrid2);
    podzial->setStretchFactor(0, 3);
    podzial->setStretchFactor(1, 1);
    auto *uklad = new QVBoxLayout(this);
    uklad->addWidget(podzial, 1);
    uklad->addLayout(przyciski);
    resize(1000, 600);

    QD->AfterScroll = [this](Query &q) { QDAfterScroll(q); };
    // UstawPrzyciski runs on open and on close, so the buttons always match whether there is a
    // current document.
    QD->AfterOpen = [this](Query &) { UstawPrzyciski(); };
    connect(QD, &Query::closed, this, [this] { UstawPrzyciski(); });
    QO->OnCalcFields = [this](Query &q) { QOCalcFields(q); };
    connect(btWybierz, &QPushButton::clicked, this, &TfmWyb_dokument::btWybierzClick);
    connect(btEdycja, &QPushButton::clicked, this, &TfmWyb_dokument::btEdycjaClick);
    connect(btRelacje, &QPushButton::clicked, this, &TfmWyb_dokument::btRelacjeClick);
    // A double click picks only in pick mode; in browse mode it does nothing.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        if (TrybWyboru == 1)
            btWybierzClick();
    });

    FormCreate();
}

void TfmWyb_dokument::FormCreate()
{
    // The bare statement is kept so each showing appends its condition to it, not to a statement
    // that already has one.
    Zapytanie = QD->sql();
    TrybWyboru = 1;
}

void TfmWyb_dokument::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TfmWyb_dokument::FormActivate()
{
    // The mode is read when the dialog is shown, so TrybWyboru must be set before exec.
    btWybierz->setVisible(TrybWyboru == 1);
    btEdycja->setVisible(TrybWyboru == 0);
    // The global pick is cleared, so closing without Wybierz leaves 0.
    WybranyKod = 0;
    QD->close();
    if (Warunek.tekst.isEmpty()) {
        QD->setSql(Zapytanie);
    } else {
        // The condition's text supplies the where clause. Its parameters are bound by name after
        // setSql, before the query opens.
        QD->setSql(Zapytanie + u'\n' + Warunek.tekst);
        for (auto it = Warunek.parametry.cbegin(); it != Warunek.parametry.cend(); ++it)
            QD->setParam(it.key(), it.value());
    }
    QD->open();
    DBGrid1->setFocus();
    UstawPrzyciski();
}

void TfmWyb_dokument::UstawPrzyciski()
{
    // Edycja is enabled only for own documents (kodSIT 0); documents from the land register cannot
    // be edited from here.
    const bool wiersz = QD->isActive() && !QD->isEmpty();
    btWybierz->setEnabled(wiersz);
    btEdycja->setEnabled(wiersz && QD->value(QStringLiteral("kodSIT")).toInt() == 0);
}

void TfmWyb_dokument::QDAfterScroll(Query &)
{
    // The links are refreshed only while they are shown, so moving through documents runs no link
    // queries otherwise.
    if (QO->isActive())
        OtworzLinki();
    UstawPrzyciski();
}

void TfmWyb_dokument::OtworzLinki()
{
    QO->close();
    // The cache is emptied on each reopen, so descriptions changed in the editor are read again
    // and the cache never grows past one document's links.
    opisy_.clear();
    // With no current document, kdok is bound to 0.
    QO->setParam(kKdok, QD->isActive() && !QD->isEmpty() ? QD->value(kKod).toInt() : 0);
    QO->setParam(kArch, 1);
    QO->open();
}

void TfmWyb_dokument::btRelacjeClick()
{
    // Relacje toggles the links: a second press closes them.
    if (QO->isActive()) {
        QO->close();
        return;
    }
    OtworzLinki();
}

QString TfmWyb_dokument::OpisDzialki(int kod)
{
    QString opis;
    const bool jest = otworzWiersz(QDzialka, kod);
    if (jest)
        opis = QDzialka->value(QStringLiteral("nazwa")).toString() + u'.'
               + QDzialka->value(QStringLiteral("obreb")).toString() + u'.'
               + QDzialka->value(QStringLiteral("dzialka")).toString();
    QDzialka->close();
    return opis;
}

QString TfmWyb_dokument::OpisPodmiotu(int kod)
{
    QString opis;
    const bool jest = otworzWiersz(QPodmiot, kod);
    // A missing holder row or osoba 0 gives an empty description.
    const int osoba = !jest ? 0 : QPodmiot->value(QStringLiteral("osoba")).toInt();
    if (osoba > 0) {
        const QString nazwa = QPodmiot->value(QStringLiteral("opis_osoby")).toString();
        // A share part of 0 is shown as 1. For example, ul 0 and um 2 show as "1/2".
        auto udzial = [this](const char *pole) {
            const int n = QPodmiot->value(QString::fromLatin1(pole)).toInt();
            return QString::number(n == 0 ? 1 : n);
        };
        // The fee is read through its decimal text. When that gives no value, "0.00" is shown.
        const auto oplata =
            platform::db::Decimal::fromString(QPodmiot->field(QStringLiteral("oplata")).toDecimalString());
        opis = QPodmiot->value(QStringLiteral("skrot")).toString() + QStringLiteral(" | udział:")
               + udzial("ul") + u'/' + udzial("um") + u' ' + nazwa + QStringLiteral(" oplata:")
               + (oplata ? oplata->toString(2) : QStringLiteral("0.00"));
        // For a holder of a parcel (rodzaj_obiekt 1), the parcel's "unit.precinct.parcel" text is
        // put in front. Every holder value is already read, so QPodmiot can be closed first.
        if (QPodmiot->value(QStringLiteral("rodzaj_obiekt")).toInt() == 1) {
            const int dzialka = QPodmiot->value(QStringLiteral("obiekt")).toInt();
            QPodmiot->close();
            opis = QStringLiteral("DZ:") + OpisDzialki(dzialka) + QStringLiteral(" | ") + opis;
        }
    }
    QPodmiot->close();
    return opis;
}

QString TfmWyb_dokument::OpisZmiany(int kod)
{
    QString opis;
    const bool jest = otworzWiersz(QZmiana, kod);
    if (jest)
        opis = QStringLiteral("ID:") + QZmiana->value(kKod).toString() + QStringLiteral(" data wpr.:")
               + QZmiana->value(QStringLiteral("data_end")).toDate().toString(QStringLiteral("yyyy-MM-dd"))
               + u' ' + QZmiana->value(QStringLiteral("rodzaj")).toString() + QStringLiteral(" opis:")
               + QZmiana->value(QStringLiteral("opis")).toString();
    QZmiana->close();
    return opis;
}

void TfmWyb_dokument::QOCalcFields(Query &q)
{
    // "X" marks a closed link; an open link shows nothing.
    q.field(QStringLiteral("cZ")).setValue(q.value(QStringLiteral("kz")).toInt() > 0 ? QStringLiteral("X")
                                                                                     : QString());
    const int rodzaj = q.value(QStringLiteral("obiekt_rodzaj")).toInt();
    const int obiekt = q.value(QStringLiteral("obiekt")).toInt();
    QString nazwaRodzaju;
    switch (rodzaj) {
    case 1:
        nazwaRodzaju = QStringLiteral("Działka");
        break;
    case 4:
        nazwaRodzaju = QStringLiteral("Podmiot");
        break;
    case 5:
        nazwaRodzaju = QStringLiteral("Wycena");
        break;
    case 7:
        nazwaRodzaju = QStringLiteral("Zmiana");
        break;
    default:
        break;
    }
    q.field(QStringLiteral("cRodzaj")).setValue(nazwaRodzaju);
    // Valuations (5) and unknown kinds get no description look-up.
    if (rodzaj != 1 && rodzaj != 4 && rodzaj != 7)
        return;
    const qint64 klucz = kluczOpisu(rodzaj, obiekt);
    // Each kind and key is looked up once per opening of the links. For example, two links to
    // holder 17 run QPodmiot only for the first.
    auto it = opisy_.constFind(klucz);
    if (it == opisy_.cend()) {
        const QString opis = rodzaj == 1   ? OpisDzialki(obiekt)
                             : rodzaj == 4 ? OpisPodmiotu(obiekt)
                                           : OpisZmiany(obiekt);
        it = opisy_.insert(klucz, opis);
    }
    q.field(QStringLiteral("cNazwa")).setValue(*it);
}

void TfmWyb_dokument::btWybierzClick()
{
    // There is nothing to pick without a current document.
    if (!QD->isActive() || QD->isEmpty())
        return;
    WybranyKod = QD->value(kKod).toInt();
    accept();
}

void TfmWyb_dokument::btEdycjaClick()
{
    if (!QD->isActive() || QD->isEmpty())
        return;
    const int kod = QD->value(kKod).toInt();
    {
        // With Obiekt and RodzajObiektu 0, the editor has no object to link the document to.
        TfmED_dokument edytor(this);
        edytor.Obiekt = 0;
        edytor.RodzajObiektu = 0;
        edytor.Kod = kod;
        edytor.exec();
    }
    // The editor leaves no pick behind in browse mode.
    WybranyKod = 0;
    // Requerying shows the edits and keeps the cursor on the same document.
    QD->requeryAndLocate(kKod, {kod});
    if (QO->isActive())
        OtworzLinki();
}

void TfmWyb_dokument::done(int result)
{
    // Both queries are closed however the dialog ends, so no cursor outlives it.
    QO->close();
    QD->close();
    QDialog::done(result);
}

int PrzegladajDokumenty(QWidget *wlasciciel, const WarunekDokumentow &warunek, int trybWyboru)
{
    TfmWyb_dokument przeglad(wlasciciel);
    przeglad.Warunek = warunek;
    przeglad.TrybWyboru = trybWyboru;
    // Cleared before showing. In browse mode, 0 is returned even if WybranyKod was set.
    WybranyKod = 0;
    przeglad.exec();
    return trybWyboru == 1 ? WybranyKod : 0;
}

int FiltrujDokumenty(QWidget *wlasciciel, int trybWyboru)
{
    // The document editor keeps its filter, with what was typed, from one
    // showing to the next; the main menu's goes after use.
    std::unique_ptr<TfmFiltr_Dokument> jednorazowy;
    TfmFiltr_Dokument *filtr = nullptr;
    // In pick mode, an owner's existing direct child filter is reused, keeping what was typed.
    // Otherwise a new filter is made. The unique_ptr deletes it only when it is one-off; in pick
    // mode with an owner, the owner keeps it for the next time.
    if (trybWyboru == 1 && wlasciciel)
        filtr = wlasciciel->findChild<TfmFiltr_Dokument *>(QString(), Qt::FindDirectChildrenOnly);
    if (!filtr) {
        filtr = new TfmFiltr_Dokument(wlasciciel);
        if (trybWyboru != 1 || !wlasciciel)
            jednorazowy.reset(filtr);
    }
    filtr->exec();
    // The condition is copied before a one-off filter is destroyed.
    const WarunekDokumentow warunek = filtr->Warunek;
    jednorazowy.reset();
    // An empty condition means the filter was cancelled, so no browser opens.
    if (warunek.tekst.isEmpty())
        return 0;
    return PrzegladajDokumenty(wlasciciel, warunek, trybWyboru);
}
