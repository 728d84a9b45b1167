/*
 * Edits the usage groups of one parcel. QD_RGR unions the rows of M_DZ_RGR (skad 0, filtered by
 * the change-visibility rule) with the rows of S_DZ_RGR (skad 1), and QS is the group dictionary
 * that both lookup combos, the calculated fields and the value sums read. Opening binds the parcel
 * key, fills the status panels with the row count, the area sum and the value, and sets the area
 * format from Dokladnosc. Edits, posts and deletes go through lista_, which also tells whether the
 * current row is a history version and therefore read-only. Closing compares the area sum with the
 * parcel's area and may ask before the window goes.
 */
#include "parcels/details/fmED_dzialka_RGR.h"

#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "platform/db/FieldLink.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/RelatedLists.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/Messages.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

using platform::db::Decimal;
using platform::db::Query;

namespace {

const QString kPow = QStringLiteral("pow");
const QString kKrgr = QStringLiteral("krgr");
const QString kZ = QStringLiteral("Z");
// Grid columns 3 to 8 of the setColumns list (data1 through kz) are the audit columns that the
// constructor hides and BtHistoriaClick toggles, so they must stay contiguous and in that
// position.
constexpr int kPierwszaKolumnaAudytu = 3;
constexpr int kKolumnyAudytu = 6;

// Queries built while the data module does not exist get a null connection.
platform::db::Connection *polaczenie() { return dmRolvana ? dmRolvana->ADO : nullptr; }

// The marker of a row from its stored columns (the calculated Z is not needed).
QString znacznikWiersza(const Query &q, int wiersz)
{
    // Reads skad, kz and usun by row index rather than from the current record, so the grid
    // painter and the sums can ask about any row without moving the cursor.
    return reguly_zmian::Znacznik(q.valueAt(wiersz, q.fieldIndex(QStringLiteral("skad"))).toInt(),
                                  q.valueAt(wiersz, q.fieldIndex(QStringLiteral("kz"))),
                                  q.valueAt(wiersz, q.fieldIndex(QStringLiteral("usun"))).toInt() == 1);
}

} // namespace

SumyGrup PoliczSumyGrup(const Query &lista, Query &grupy)
{
    SumyGrup sumy;
    const Decimal metryNaHektar(10000);
    const int krgr = lista.fieldIndex(kKrgr);
    for (int wiersz = 0; wiersz < lista.recordCount(); ++wiersz) {
        // A non-empty marker is a closed or history row; only rows with an empty marker add area
        // or value.
        if (!znacznikWiersza(lista, wiersz).isEmpty())
            continue;
        const Decimal pow = LiczbaPola(lista, wiersz, kPow);
        sumy.powierzchnia += pow;
        const QVariant grupa = lista.valueAt(wiersz, krgr);
        // A row with no group, or a dictionary that is not open, still adds its area but nothing
        // to the value.
        if (grupa.isNull() || !grupy.isActive())
            continue;
        const QVariant wartosc = grupy.lookup(QStringLiteral("kod"), {grupa}, QStringLiteral("wartosc"));
        if (wartosc.isNull())
            continue;
        // The unit value is per square metre and pow is in hectares, hence the factor 10000: 0.5
        // ha at 2 per m² adds 0.5 × (2 × 10000) = 10000. A unit value that does not parse falls
        // back to a default-constructed Decimal.
        sumy.wartosc += pow * (Decimal::fromString(wartosc.toString()).value_or(Decimal()) * metryNaHektar);
    }
    return sumy;
}

QString PytanieOPowierzchni(const Decimal &powierzchniaDzialki, const Decimal &suma, int dokladnosc,
                            bool saWiersze)
{
    // Example at dokladnosc 4: parcel 1.2345 ha, sum 1.2340 ha; the difference 0.0005 is over the
    // tolerance, so the question shows both figures with four decimals.
    if (!saWiersze || (powierzchniaDzialki - suma).abs() <= Decimal::fromUnits(4, 5))
        return QString();
    return QStringLiteral("POW.działki=%1<>POW.GRUP=%2.KONTYNUOWAĆ ?")
        .arg(TekstStaly(powierzchniaDzialki, dokladnosc), TekstStaly(suma, dokladnosc));
}

TfmED_dzialka_RGR::TfmED_dzialka_RGR(QWidget *parent)
    : QDialog(parent),
      QD_RGR(new Query(polaczenie(), this)),
      QS(new Query(polaczenie(), this)),
      dsD_RGR(new platform::db::QueryModel(QD_RGR, this)),
      DBGrid1(new platform::ui::DBGrid(this)),
      DBLsposob(new platform::ui::DbLookupCombo(QD_RGR, kKrgr, QS, QStringLiteral("kod"),
                                                QStringLiteral("opis"), this)),
      DBLkrst(new platform::ui::DbLookupCombo(QD_RGR, kKrgr, QS, QStringLiteral("kod"),
                                              QStringLiteral("krst"), this)),
      DBEdit1(new platform::ui::DbEdit(QD_RGR, kPow, this)),
      DBN(new platform::ui::DBNavigator(QD_RGR, this)),
      BtHistoria(new QPushButton(QStringLiteral("Historia"), this)),
      SB(new QStatusBar(this)),
      lista_(QD_RGR, OpisListyWersji{QStringLiteral("M_DZ_RGR"), QStringLiteral("kd"), {kKrgr, kPow}, true,
                                     true, reguly_zmian::PozaZmiana::ZamknijAZamknieteUsun})
{
    resize(720, 420);
    // Ordering by kod, then skad, usun and datax descending puts each M_DZ_RGR row ahead of the
    // S_DZ_RGR rows with the same kod, newest first. The visibility condition applies to the first
    // branch only; :kd is bound in QD_RGRBeforeOpen.
    QD_RGR->setSql(QStringLiteral("select 0 as skad,kod, kd, krgr, kz,kz1,kz2,pow,datax,data1,ktox, kto1,0 as usun from\n"
                                  "M_DZ_RGR where kd=:kd and %1\n"
                                  "union all\n"
                                  "select 1 as skad,kod, kd, krgr, kz, kz1, kz1 as kz2, pow, datax, data1, ktox, kto1, usun\n"
                                  "from S_DZ_RGR \n"
                                  "where kd= :kd1\n"
                                  "order by kod, skad ,usun,datax desc")
                       .arg(reguly_zmian::WarunekWidocznosci(QString(), true)));
    // Filled in QD_RGRCalcFields: opis is the group's name, CALY the cell hint text, Z the row
    // marker shown in the first column.
    for (const char *pole : {"opis", "CALY", "Z"})
        QD_RGR->addCalcField(QString::fromLatin1(pole));
    QD_RGR->setDisplayFormat(QStringLiteral("datax"), QStringLiteral("yyyy-MM-dd"));
    QD_RGR->setDisplayFormat(QStringLiteral("data1"), QStringLiteral("yyyy-MM-dd"));
    QS->setSql(QStringLiteral("select kod, krst, opis,wartosc FROM M_SLOWNIK_RGR where kodN is  not NULL\n"
                              "order by opis"));

    // The order here fixes the column indices used below: 0 for Z, 1 for opis, 3 to 8 for audit.
    dsD_RGR->setColumns({{kZ, QStringLiteral(".")},
                         {QStringLiteral("opis"), QStringLiteral("Opis sposobu użytkowania")},
                         {kPow, QStringLiteral("Pow. w działce [ha]")},
                         {QStringLiteral("data1"), QStringLiteral("data utw.")},
                         {QStringLiteral("datax"), QStringLiteral("data us.")},
                         {QStringLiteral("kto1"), QStringLiteral("login tw.")},
                         {QStringLiteral("ktox"), QStringLiteral("login us.")},
                         {QStringLiteral("kz1"), QStringLiteral("id. zm.tw.")},
                         {QStringLiteral("kz"), QStringLiteral("id.zm.us.")}});
    DBGrid1->setQueryModel(dsD_RGR);
    DBGrid1->setColumnWidth(0, 20);
    DBGrid1->setColumnWidth(1, 300);
    // History starts off, so the audit columns start hidden.
    for (int c = kPierwszaKolumnaAudytu; c < kPierwszaKolumnaAudytu + kKolumnyAudytu; ++c)
        DBGrid1->setColumnHidden(c, true);
    // Each row is coloured by its marker, computed from stored columns so it works for rows that
    // are not current.
    DBGrid1->DrawColumnCell = [this](int wiersz, int, platform::ui::CellStyle &styl) {
        styl.color = KolorZnacznika(znacznikWiersza(*QD_RGR, wiersz));
    };
    DBGrid1->CellHint = [this](int wiersz, int) {
        return QD_RGR->valueAt(wiersz, QD_RGR->fieldIndex(QStringLiteral("CALY"))).toString();
    };
    DBN->setConfirmDelete(false);
    BtHistoria->setAutoDefault(false);

    // Panel 0 holds the row count, 1 the area sum, 2 the parcel's area, 3 the total value.
    for (QLabel *&panel : Panele) {
        panel = new QLabel(this);
        SB->addWidget(panel, 1);
    }

    auto *pola = new QFormLayout;
    auto *grupa = new QHBoxLayout;
    grupa->addWidget(DBLsposob, 3);
    grupa->addWidget(new QLabel(QStringLiteral("K.R.Ś.T.:"), this));
    grupa->addWidget(DBLkrst, 1);
    pola->addRow(QStringLiteral("Sposób użytkowania :"), grupa);
    pola->addRow(QStringLiteral("Powierzchnia [ha] :"), DBEdit1);
    auto *dol = new QHBoxLayout;
    dol->addWidget(DBN);
    dol->addStretch();
    dol->addWidget(BtHistoria);
    auto *uklad = new QVBoxLayout(this);
    uklad->addWidget(DBGrid1, 1);
    uklad->addLayout(pola);
    uklad->addLayout(dol);
    uklad->addWidget(SB);

    QD_RGR->BeforeOpen = [this](Query &q) { QD_RGRBeforeOpen(q); };
    QD_RGR->AfterOpen = [this](Query &q) { QD_RGRAfterOpen(q); };
    // The count and sums go with the rows they were taken from.
    platform::db::followList(QD_RGR, this, [this] {
        // Panel 2 stays: it describes the parcel, not the rows, and PokazDzialke keeps it.
        if (!QD_RGR->isActive())
            for (int panel : {0, 1, 3})
                Panele[size_t(panel)]->clear();
    });
    QD_RGR->OnCalcFields = [this](Query &q) { QD_RGRCalcFields(q); };
    QD_RGR->BeforeInsert = [this](Query &q) { QD_RGRBeforeInsert(q); };
    QD_RGR->AfterInsert = [this](Query &q) { QD_RGRAfterInsert(q); };
    QD_RGR->BeforeEdit = [this](Query &q) { QD_RGRBeforeEdit(q); };
    QD_RGR->BeforePost = [this](Query &q) { QD_RGRBeforePost(q); };
    QD_RGR->BeforeDelete = [this](Query &q) { QD_RGRBeforeDelete(q); };
    connect(QD_RGR, &Query::scrolled, this, &TfmED_dzialka_RGR::UstawEdycje);
    connect(BtHistoria, &QPushButton::clicked, this, &TfmED_dzialka_RGR::BtHistoriaClick);

    // FormCreate.
    QS->open();
    // Decided once here: the button is visible only when KodZmiany is not positive.
    BtHistoria->setVisible(KodZmiany <= 0);
}

TfmED_dzialka_RGR *TfmED_dzialka_RGR::Otworz(int kodDzialki, bool tylkoOdczyt, QWidget *wlasciciel)
{
    return PokazDlaDzialki<TfmED_dzialka_RGR>(polaczenie(), kodDzialki, tylkoOdczyt, wlasciciel,
                                              [](TfmED_dzialka_RGR &forma, const DaneDzialki &dzialka) {
                                                  forma.UstawDzialke(dzialka);
                                              });
}

void TfmED_dzialka_RGR::UstawDzialke(int kodDzialki) { UstawDzialke(CzytajDzialke(polaczenie(), kodDzialki)); }

void TfmED_dzialka_RGR::NazwijDzialke(const DaneDzialki &dzialka)
{
    KodDzialki = dzialka.kod;
    // The leading space separates the number from the caption text; no number leaves the caption
    // bare.
    OpisDzialki = dzialka.numer.isEmpty() ? QString() : u' ' + dzialka.numer;
    PowierzchniaDzialki = dzialka.pow;
    Dokladnosc = dzialka.dokl;
    PokazDzialke();
}

void TfmED_dzialka_RGR::PokazDzialke()
{
    setWindowTitle(QStringLiteral("SPOSOBY UŻYTKOWNIA DLA DZIAŁKI:") + OpisDzialki);
    // No parcel, no area of one.
    if (KodDzialki == 0)
        Panele[2]->clear();
    else
        Panele[2]->setText(QStringLiteral("POW.DZ.[ha]:") + TekstStaly(PowierzchniaDzialki, Dokladnosc));
}

void TfmED_dzialka_RGR::UstawDzialke(const DaneDzialki &dzialka)
{
    NazwijDzialke(dzialka);
    // A closed list stays closed; FormActivate opens it when the window is shown.
    if (QD_RGR->isActive()) {
        QD_RGR->close();
        QD_RGR->open();
    }
}

void TfmED_dzialka_RGR::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TfmED_dzialka_RGR::FormActivate()
{
    PokazDzialke();
    // In read-only mode the navigator may only move between rows.
    if (TylkoOdczyt)
        DBN->setMovingOnly(true);
    if (!QD_RGR->isActive())
        QD_RGR->open();
    UstawEdycje();
    DBGrid1->setFocus();
}

// The controls write into the row only where it may change: never in
// read-only mode, never into a superseded version.
void TfmED_dzialka_RGR::UstawEdycje()
{
    // A history version is read-only even when the form is not.
    const bool tylkoOdczyt = TylkoOdczyt || lista_.WersjaHistoryczna();
    DBLsposob->setDataReadOnly(tylkoOdczyt);
    DBLkrst->setDataReadOnly(tylkoOdczyt);
    DBEdit1->setDataReadOnly(tylkoOdczyt);
}

void TfmED_dzialka_RGR::QD_RGRBeforeOpen(Query &q)
{
    q.setParam(QStringLiteral("kd"), KodDzialki);
    lista_.UstawParametry(KodDzialki);
    // Clearing the flag keeps the hints from using sums of the previous opening; the first
    // calculated field then recomputes them.
    sumyAktualne_ = false;
}

void TfmED_dzialka_RGR::QD_RGRAfterOpen(Query &q)
{
    PrzeliczSumy();
    // Four decimals when the parcel is measured to four places, otherwise two.
    q.setDisplayFormat(kPow, Dokladnosc == 4 ? QStringLiteral("####0.0000") : QStringLiteral("####0.00"));
}

void TfmED_dzialka_RGR::ObliczSumy()
{
    const SumyGrup sumy = PoliczSumyGrup(*QD_RGR, *QS);
    SumaPowierzchni = sumy.powierzchnia;
    WartoscCalkowita = sumy.wartosc;
    sumyAktualne_ = true;
}

void TfmED_dzialka_RGR::PrzeliczSumy()
{
    ObliczSumy();
    Panele[1]->setText(QStringLiteral("SUMA:") + TekstStaly(SumaPowierzchni, Dokladnosc));
    // The value panel stays empty unless the value is positive, for example when no group has a
    // unit value.
    if (WartoscCalkowita.sign() > 0)
        Panele[3]->setText(QStringLiteral("WARTOŚĆ:") + TekstStaly(WartoscCalkowita, 2) + QStringLiteral(" zł"));
    else
        Panele[3]->clear();
    Panele[0]->setText(QString::number(QD_RGR->recordCount()));
}

void TfmED_dzialka_RGR::QD_RGRCalcFields(Query &q)
{
    // The value line of the hint needs the sums of this opening.
    if (!sumyAktualne_)
        ObliczSumy();
    QString opis;
    QString caly;
    const QVariant krgr = q.value(kKrgr);
    // Without a group key, or with one missing from the dictionary, opis stays empty and the hint
    // has only the value line.
    if (krgr.toInt() > 0) {
        const QVariant nazwa = QS->lookup(QStringLiteral("kod"), {krgr}, QStringLiteral("opis"));
        if (!nazwa.isNull()) {
            opis = nazwa.toString();
            caly = QStringLiteral("SPOSÓB:") + opis + QStringLiteral(";\r")
                   + QStringLiteral("KRŚT:")
                   + QS->lookup(QStringLiteral("kod"), {krgr}, QStringLiteral("krst")).toString()
                   + QStringLiteral(";\r");
        }
    }
    caly += QStringLiteral("WARTOŚĆ CAŁKOWITA:") + TekstStaly(WartoscCalkowita, 2);
    q.field(QStringLiteral("opis")).setValue(opis);
    q.field(QStringLiteral("CALY")).setValue(caly);
    q.field(kZ).setValue(reguly_zmian::Znacznik(q.value(QStringLiteral("skad")).toInt(),
                                                q.value(QStringLiteral("kz")),
                                                q.value(QStringLiteral("usun")).toInt() == 1));
}

// Taken before the insert, because afterwards the list already holds the new row and is never
// empty.
void TfmED_dzialka_RGR::QD_RGRBeforeInsert(Query &q) { pustaPrzedWstawieniem_ = q.isEmpty(); }

void TfmED_dzialka_RGR::QD_RGRAfterInsert(Query &q)
{
    // A new row is stamped with the current change when one is set.
    if (KodZmiany > 0)
        q.field(QStringLiteral("kz1")).setValue(KodZmiany);
    q.field(QStringLiteral("kd")).setValue(KodDzialki);
    // The first group takes the whole parcel.
    if (pustaPrzedWstawieniem_)
        q.field(kPow).setValue(PowierzchniaDzialki.toSqlValue());
    DBLsposob->setFocus();
}

void TfmED_dzialka_RGR::QD_RGRBeforeEdit(Query &q) { lista_.PrzedEdycja(q); }

void TfmED_dzialka_RGR::QD_RGRBeforePost(Query &q) { lista_.PrzedZapisem(q); }

void TfmED_dzialka_RGR::QD_RGRBeforeDelete(Query &q) { lista_.PrzedUsunieciem(q); }

void TfmED_dzialka_RGR::BtHistoriaClick()
{
    // historia is the state being switched to: true shows the audit columns at width 70, false
    // hides them again.
    const bool historia = !lista_.Historia();
    for (int c = kPierwszaKolumnaAudytu; c < kPierwszaKolumnaAudytu + kKolumnyAudytu; ++c) {
        DBGrid1->setColumnHidden(c, !historia);
        if (historia)
            DBGrid1->setColumnWidth(c, 70);
    }
    lista_.PrzelaczHistorie();
}

bool TfmED_dzialka_RGR::FormCloseQuery()
{
    // With the list closed or empty no question is asked, whatever the sums.
    const QString pytanie = PytanieOPowierzchni(PowierzchniaDzialki, SumaPowierzchni, Dokladnosc,
                                                QD_RGR->isActive() && !QD_RGR->isEmpty());
    if (pytanie.isEmpty())
        return true;
    // No is the default button; only Yes lets the window close.
    return platform::ui::messageBox(pytanie, QStringLiteral("POTWIERDŹ"), platform::ui::Icon::Question,
                                    platform::ui::btYesNo, platform::ui::mrNo, this)
           == platform::ui::mrYes;
}

// Closing by the window's box or by Escape comes here.
void TfmED_dzialka_RGR::reject()
{
    // When the answer is No the dialog stays open.
    if (FormCloseQuery())
        QDialog::reject();
}
