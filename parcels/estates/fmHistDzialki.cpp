/*
 * Shows, read-only, the live rows and the superseded versions of the parcels under one selection
 * key in one grid, with four client-side columns for the parcel number, the change mark, the
 * rounded area and the name of the kind of value. PokazHistorieDzialek keeps a single window in
 * fmHistDzialki. It sets Kop, and FormShow binds that key to both halves of the union query and
 * opens it. The two search buttons narrow the opened rows with a client-side filter, and emptying
 * either search field lifts the filter and restores the caption kept in tytul_. Closing or
 * destroying the window drops the selection rows of the key once, because UsunWybor zeroes Kop
 * first.
 */
#include "parcels/estates/fmHistDzialki.h"

#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "parcels/PomocZapytan.h"
#include "parcels/filter/ParcelFilterWork.h"
#include "platform/db/Decimal.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Messages.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <utility>

using platform::db::Decimal;
using platform::db::Query;
using platform::db::QueryModel;
using pomoc::liczba;

// The destructor clears it, so the next PokazHistorieDzialek creates a window instead of raising a
// freed one.
TfmHistDzialki *fmHistDzialki = nullptr;

namespace {

// Live rows (skad 0) and superseded versions (skad 1) of the parcels of the
// set; within a parcel number the live row first, then the versions by the
// time they were superseded.
const char *const kZapytanie = R"(select 0 as skad,d.numer,d.arkusz,o.nd_ark,d.kodSIT,d.numer as ndz,
d.kod, d.ko, d.n1, d.n2, d.kn, d.pow, d.dokl,
s1.opis as komuna,
d.karta_inw, d.stary_nrdz,
d.wartosc, d.wartosc_rodzaj, d.zasob, d.kz, d.kz1,
d.data_in, d.data_out,d.data_wyceny,d.data_akt_oplata,
d.datax, d.data1, d.ktox, d.kto1, 0::smallint as usun,je.nazwa,o.numer as numer_obrebu,
je.teryt, case o.wyr when 'M' then o.numer||'-'||o.nazwa else o.nazwa||'-'||o.numer end as obreb
from M_dzialka d left outer join M_SLOWNIK s1 on s1.kod=d.komuna
join M_obreby o join M_je je on je.kod=o.kje on d.ko=o.kod
where d.kod in (select obiekt from  T_WYBOR where kop= :kop)
union all
select 1 as skad,d.numer,d.arkusz,o.nd_ark,d.kodSIT,d.numer as ndz,
d.kod, d.ko, d.n1, d.n2, d.kn, d.pow, d.dokl,
s1.opis as komuna,
d.karta_inw, d.stary_nrdz,
d.wartosc, d.wartosc_rodzaj, d.zasob, d.kz, d.kz1,
d.data_in, d.data_out,d.data_wyceny,d.data_akt_oplata,
d.datax, d.data1, d.ktox, d.kto1, d.usun, je.nazwa, o.numer as numer_obrebu,
je.teryt, case o.wyr when 'M' then o.numer||'-'||o.nazwa else o.nazwa||'-'||o.numer end as obreb
from S_dzialka d left outer join M_SLOWNIK s1 on s1.kod=d.komuna
join M_obreby o join M_je je on je.kod=o.kje on d.ko=o.kod
where d.kod in (select obiekt from  T_WYBOR where kop= :kop1)
order by nazwa, numer_obrebu, n1, n2, arkusz, skad, datax)";

// A text as a literal of the client-side filter: in single quotes, inner
// quotes doubled.
QString literal(const QString &tekst)
{
    QString s = tekst;
    // Doubling keeps a quote in the typed number from ending the literal: 1'2 becomes '1''2'.
    s.replace(u'\'', QStringLiteral("''"));
    return u'\'' + s + u'\'';
}

} // namespace

// Every member gets the window as its Qt parent and is freed with it; without dmRolvana the query
// and the procedure get no connection.
TfmHistDzialki::TfmHistDzialki(QWidget *parent)
    : QDialog(parent),
      QDH(new Query(dmRolvana ? dmRolvana->ADO : nullptr, this)),
      dsDH(new QueryModel(QDH, this)),
      SP_rodzaj(new platform::db::StoredProc(dmRolvana ? dmRolvana->ADO : nullptr, this)),
      DBGrid1(new platform::ui::DBGrid(this)),
      edtNumerDzialki(new QLineEdit(this)),
      btnSzukajNrDzialki(new QPushButton(QStringLiteral("Szukaj"), this)),
      edtWartoscDzialki(new QLineEdit(this)),
      btnSzukajWartoscDzialki(new QPushButton(QStringLiteral("Szukaj"), this))
{
    setWindowTitle(QStringLiteral("Historia działek"));
    // Closing frees the window, and its destructor then clears fmHistDzialki.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowMinMaxButtonsHint);
    resize(1100, 520);
    // At the left screen edge, beside the parcel editor.
    move(0, y());
    // Kept before any filter changes the caption; each filtered caption is built from it, so
    // captions never pile up.
    tytul_ = windowTitle();

    QDH->setSql(QString::fromUtf8(kZapytanie));
    SP_rodzaj->setProcName(QStringLiteral("M_rodzaj_wartosc"));
    // These columns exist only on the client side, and QDHCalcFields fills them for each row.
    for (const char *pole : {"cZ", "cNrd", "cPOW", "cWartosc_Rodzaj"})
        QDH->addCalcField(QString::fromLatin1(pole));
    QDH->setDisplayFormat(QStringLiteral("wartosc"), QStringLiteral("########.00"));
    // Dates of the parcel's life are days, not moments: no " 00:00".
    for (const char *pole : {"data_in", "data_out", "data_wyceny", "data_akt_oplata"})
        QDH->setDisplayFormat(QLatin1String(pole), QStringLiteral("yyyy-MM-dd"));
    QDH->OnCalcFields = [this](Query &q) { QDHCalcFields(q); };

    // Kolumna looks up the grid column of kz and kz1 by field, so reordering this list does not
    // break the click on change keys.
    dsDH->setColumns({
        {QStringLiteral("cZ"), QStringLiteral(".")},
        {QStringLiteral("cNrd"), QStringLiteral("Działka")},
        {QStringLiteral("obreb"), QStringLiteral("Obręb")},
        {QStringLiteral("nazwa"), QStringLiteral("Nazwa jedn.ewid.")},
        {QStringLiteral("cPOW"), QStringLiteral("Pow.dz.[ha]")},
        {QStringLiteral("wartosc"), QStringLiteral("Wartość")},
        {QStringLiteral("cWartosc_Rodzaj"), QStringLiteral("Rodzaj wartości")},
        {QStringLiteral("komuna"), QStringLiteral("Sposób pozyskania")},
        {QStringLiteral("data_in"), QStringLiteral("Data pozyskania")},
        {QStringLiteral("data_wyceny"), QStringLiteral("Data wyceny")},
        {QStringLiteral("data_akt_oplata"), QStringLiteral("Data akt. opłaty")},
        {QStringLiteral("karta_inw"), QStringLiteral("Karta inw.")},
        {QStringLiteral("stary_nrdz"), QStringLiteral("Stary nr dz.")},
        {QStringLiteral("datax"), QStringLiteral("Data usuniecia")},
        {QStringLiteral("ktox"), QStringLiteral("Login usuwa.")},
        {QStringLiteral("kz"), QStringLiteral("Id. zm. us.")},
        {QStringLiteral("data1"), QStringLiteral("Data utw.")},
        {QStringLiteral("kto1"), QStringLiteral("Login. tw.")},
        {QStringLiteral("kz1"), QStringLiteral("Id. zm. tw.")},
        {QStringLiteral("kod"), QStringLiteral("Id wewn. dz.")},
    });
    DBGrid1->setQueryModel(dsDH);
    DBGrid1->setReadOnly(true);
    DBGrid1->setStriped(true);
    // Closed rows and removals in red, earlier versions in green.
    DBGrid1->DrawColumnCell = [this](int row, int, platform::ui::CellStyle &styl) {
        const QString z = QDH->valueAt(row, QDH->fieldIndex(QStringLiteral("cZ"))).toString();
        // Any other mark, including an empty one, keeps the grid's own colour.
        if (z == QLatin1String("X") || z == QLatin1String("U") || z == QLatin1String("x"))
            styl.color = Qt::red;
        else if (z == QLatin1String("Z"))
            styl.color = QColor(0, 128, 0);
    };

    auto *uklad = new QVBoxLayout(this);
    uklad->addWidget(DBGrid1, 1);
    auto *dol = new QGridLayout;
    dol->addWidget(new QLabel(QStringLiteral("Numer działki:"), this), 0, 0);
    dol->addWidget(edtNumerDzialki, 0, 1);
    dol->addWidget(btnSzukajNrDzialki, 0, 2);
    dol->addWidget(new QLabel(QStringLiteral("Wartość działki:"), this), 1, 0);
    dol->addWidget(edtWartoscDzialki, 1, 1);
    dol->addWidget(btnSzukajWartoscDzialki, 1, 2);
    // Only the empty column 3 stretches, so the edits and buttons keep their width at the left.
    dol->setColumnStretch(3, 1);
    uklad->addLayout(dol);

    connect(btnSzukajNrDzialki, &QPushButton::clicked, this, &TfmHistDzialki::btnSzukajNrDzialkiClick);
    connect(btnSzukajWartoscDzialki, &QPushButton::clicked, this,
            &TfmHistDzialki::btnSzukajWartoscDzialkiClick);
    connect(edtNumerDzialki, &QLineEdit::textChanged, this, &TfmHistDzialki::edtNumerDzialkiChange);
    connect(edtWartoscDzialki, &QLineEdit::textChanged, this, &TfmHistDzialki::edtWartoscDzialkiChange);
    connect(DBGrid1, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &i) { DBGrid1CellClick(i.row(), i.column()); });
}

TfmHistDzialki::~TfmHistDzialki()
{
    if (fmHistDzialki == this)
        fmHistDzialki = nullptr;
    // closeEvent has usually called this already; the second call returns at once because Kop is
    // then 0.
    UsunWybor();
}

void TfmHistDzialki::UsunWybor()
{
    // 0 means no key was set, or its rows were already dropped.
    if (Kop == 0)
        return;
    // Zeroed before the drop, so a failed drop is not attempted again when the destructor follows
    // closeEvent.
    const int kop = std::exchange(Kop, 0);
    // The rows are the window's own; a failure here (the connection gone at
    // the program's end) leaves nothing the clerk could act on.
    try {
        parcels::dropFilterWorkRows(dmRolvana->ADO, kop);
    } catch (const std::exception &) {
    }
}

void TfmHistDzialki::FormShow()
{
    // Closing first lets a repeated call reopen the rows with the current Kop. Both parameters get
    // the same key because the union names it twice.
    QDH->close();
    QDH->setParam(QStringLiteral("kop"), Kop);
    QDH->setParam(QStringLiteral("kop1"), Kop);
    QDH->open();
    DBGrid1->setFocus();
}

void TfmHistDzialki::closeEvent(QCloseEvent *event)
{
    QDH->close();
    UsunWybor();
    QDialog::closeEvent(event);
}

void TfmHistDzialki::QDHCalcFields(Query &q)
{
    // With nd_ark 1, numer 15/2 and arkusz 3 this gives 15/2.AR_3; with any other nd_ark it gives
    // just 15/2.
    QString nrd = q.value(QStringLiteral("numer")).toString();
    if (q.value(QStringLiteral("nd_ark")).toInt() == 1)
        nrd += QStringLiteral(".AR_") + q.value(QStringLiteral("arkusz")).toString();
    q.field(QStringLiteral("cNrd")).setValue(nrd);

    QString z;
    ZnacznikZmiany(q.value(QStringLiteral("skad")).toInt(), q.value(QStringLiteral("kz")).toInt(),
                   q.value(QStringLiteral("usun")).toInt() == 1, z);
    q.field(QStringLiteral("cZ")).setValue(z);

    // The clamp keeps the places in range: a null or negative dokl gives 0 places and 20 gives 15.
    // With dokl 4, pow 1.23456 becomes 1.2346.
    const int dokl = qBound(0, q.value(QStringLiteral("dokl")).toInt(), 15);
    q.field(QStringLiteral("cPOW"))
        .setValue(liczba(q.value(QStringLiteral("pow"))).rounded(dokl).toPolishString(dokl));

    QString rodzaj;
    const int kodRodzaju = q.value(QStringLiteral("wartosc_rodzaj")).toInt();
    // A kind of 0 or null leaves the text empty. The procedure opens at the first nonzero kind,
    // stays open, and is then looked up for each row.
    if (kodRodzaju > 0) {
        if (!SP_rodzaj->isActive())
            SP_rodzaj->openProc();
        rodzaj = SP_rodzaj->lookup(QStringLiteral("kod"), {kodRodzaju}, QStringLiteral("opis")).toString();
    }
    q.field(QStringLiteral("cWartosc_Rodzaj")).setValue(rodzaj);
}

int TfmHistDzialki::Kolumna(const QString &pole) const
{
    // A field that is unknown (index -1) skips the loop. A field not listed in the columns runs
    // through it. Both give -1. kz is the sixteenth column listed, so it gives 15.
    const int indeks = QDH->fieldIndex(pole);
    for (int c = 0; indeks >= 0 && c < dsDH->columnCount(); ++c) {
        if (dsDH->fieldIndex(c) == indeks)
            return c;
    }
    return -1;
}

void TfmHistDzialki::DBGrid1CellClick(int row, int column)
{
    // Ignores clicks while the query is closed and row indexes beyond its records.
    if (!QDH->isActive() || row < 0 || row >= QDH->recordCount())
        return;
    // The change that closed the row, or the one that created it.
    if (column == Kolumna(QStringLiteral("kz")) || column == Kolumna(QStringLiteral("kz1"))) {
        // The value is read from the clicked row, not from the current record. A key of 0 or null
        // opens nothing.
        const int kz = QDH->valueAt(row, dsDH->fieldIndex(column)).toInt();
        if (kz > 0)
            PokazZmiane(kz, this);
    }
}

void TfmHistDzialki::ZdejmijFiltr()
{
    // The filter text stays set; only its use is switched off.
    QDH->setFiltered(false);
    setWindowTitle(tytul_);
}

void TfmHistDzialki::btnSzukajNrDzialkiClick()
{
    if (edtNumerDzialki->text().isEmpty()) {
        platform::ui::showMessage(QStringLiteral("Podaj numer działki"));
        setWindowTitle(tytul_);
        edtNumerDzialki->setFocus();
        return;
    }
    // Only one search is in force at a time: each search replaces the other's condition. The match
    // is exact, so 12 does not find 12/3.
    QDH->setFiltered(false);
    QDH->setFilter(QStringLiteral("numer = ") + literal(edtNumerDzialki->text()));
    QDH->setFiltered(true);
    setWindowTitle(QStringLiteral("%1 - Filtr : numer działki = %2").arg(tytul_, edtNumerDzialki->text()));
}

void TfmHistDzialki::btnSzukajWartoscDzialkiClick()
{
    const QString tekst = edtWartoscDzialki->text();
    if (tekst.isEmpty()) {
        platform::ui::showMessage(QStringLiteral("Podaj wartość działki."));
        setWindowTitle(tytul_);
        edtWartoscDzialki->setFocus();
        return;
    }
    // The value goes into the filter as a number; a decimal comma is read as
    // the point, and text that is no number is refused before the filter.
    const auto wartosc = Decimal::fromUserText(tekst.trimmed());
    if (!wartosc) {
        platform::ui::messageBox(QStringLiteral("Niepoprawna wartość działki: %1").arg(tekst),
                                 QStringLiteral("Błąd"), platform::ui::Icon::Error);
        edtWartoscDzialki->setFocus();
        return;
    }
    QDH->setFiltered(false);
    // The caption shows the text as typed, while the filter compares against the parsed number.
    QDH->setFilter(QStringLiteral("wartosc = ") + wartosc->toString());
    QDH->setFiltered(true);
    setWindowTitle(QStringLiteral("%1 - Filtr : wartość działki = %2").arg(tytul_, tekst));
}

void TfmHistDzialki::edtNumerDzialkiChange()
{
    // The filter lifts only when the field is emptied, so an edited search text has no effect
    // until Szukaj is pressed. Emptying either field also lifts the other field's filter.
    if (edtNumerDzialki->text().isEmpty() && QDH->filtered())
        ZdejmijFiltr();
}

void TfmHistDzialki::edtWartoscDzialkiChange()
{
    if (edtWartoscDzialki->text().isEmpty() && QDH->filtered())
        ZdejmijFiltr();
}

TfmHistDzialki *PokazHistorieDzialek(int kop, QWidget *wlasciciel)
{
    // An open window keeps its own key; the kop passed here is then unused.
    if (fmHistDzialki) {
        fmHistDzialki->raise();
        fmHistDzialki->activateWindow();
        return fmHistDzialki;
    }
    auto *okno = new TfmHistDzialki(wlasciciel);
    // Set before FormShow, so deleting the window in the catch clears it again through the
    // destructor and drops the key's rows.
    fmHistDzialki = okno;
    okno->Kop = kop;
    try {
        okno->FormShow();
        // Modeless: the call returns while the window stays open.
        okno->show();
    } catch (...) {
        delete okno;
        throw;
    }
    return okno;
}
