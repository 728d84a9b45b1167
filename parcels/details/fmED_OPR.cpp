/*
 * Edits the limited property rights that weigh on one object. QOPR reads the M_OPR rows matching
 * the object's kind and key, and the change-visibility condition decides which of them appear. QS
 * holds the dictionary of right kinds, which serves both the lookup combo and the calculated
 * description. The owner sets the object through UstawObiekt, or Otworz does it for a parcel key.
 * Showing the window then opens QOPR, whose BeforeOpen hook binds the object and prepares lista_.
 * lista_ vets every post and delete.
 */
#include "parcels/details/fmED_OPR.h"

#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/DbMemo.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QVBoxLayout>

using platform::db::Query;

namespace {

platform::db::Connection *polaczenie() { return dmRolvana ? dmRolvana->ADO : nullptr; }

} // namespace

TfmED_OPR::TfmED_OPR(QWidget *parent)
    : QDialog(parent),
      QOPR(new Query(polaczenie(), this)),
      QS(new Query(polaczenie(), this)),
      dsOPR(new platform::db::QueryModel(QOPR, this)),
      DBGrid1(new platform::ui::DBGrid(this)),
      DBLprawo(new platform::ui::DbLookupCombo(QOPR, QStringLiteral("kpr"), QS, QStringLiteral("kod"),
                                               QStringLiteral("opis"), this)),
      DBMemo1(new platform::ui::DbMemo(QOPR, QStringLiteral("opis"), this)),
      DBN(new platform::ui::DBNavigator(QOPR, this)),
      lista_(QOPR, OpisListyWersji{QStringLiteral("M_OPR"), QStringLiteral("obiekt"), {}, false, true,
                                   reguly_zmian::PozaZmiana::Usun})
{
    resize(680, 460);
    // The %1 slot takes the visibility condition of the register change, while :ro and :obiekt are
    // bound in QOPRBeforeOpen.
    QOPR->setSql(QStringLiteral("select kod, kpr, rodzaj_obiekt, obiekt, opis, kz, kz1, kz2 from M_OPR\n"
                                "where rodzaj_obiekt=:ro and obiekt=:obiekt and %1\n"
                                "order by kod")
                     .arg(reguly_zmian::WarunekWidocznosci()));
    QOPR->setUpdateTable(QStringLiteral("M_OPR"), {QStringLiteral("kod")});
    // Cprawo and Z exist only in memory. QOPRCalcFields fills them for each row, and they are the
    // only two columns of the grid.
    QOPR->addCalcField(QStringLiteral("Cprawo"));
    QOPR->addCalcField(QStringLiteral("Z"));
    QS->setSql(QStringLiteral("select kod, opis from M_SLOWNIK where typ=5\n"
                              "order by kod"));
    DBMemo1->setMaxLength(2000);

    // The headers are left empty and then hidden. The narrow first column holds the marker.
    dsOPR->setColumns({{QStringLiteral("Z"), QString()}, {QStringLiteral("Cprawo"), QString()}});
    DBGrid1->setQueryModel(dsOPR);
    DBGrid1->horizontalHeader()->hide();
    DBGrid1->setColumnWidth(0, 20);
    DBGrid1->setColumnWidth(1, 590);
    // Every cell of a row is coloured by that row's Z marker, read by row index rather than from
    // the current record.
    DBGrid1->DrawColumnCell = [this](int wiersz, int, platform::ui::CellStyle &styl) {
        styl.color = KolorZnacznika(QOPR->valueAt(wiersz, QOPR->fieldIndex(QStringLiteral("Z"))).toString());
    };
    DBN->setConfirmDelete(false);

    auto *pola = new QFormLayout;
    pola->addRow(QStringLiteral("&Rodzaj prawa :"), DBLprawo);
    pola->addRow(QStringLiteral("&Opis prawa :"), DBMemo1);
    auto *uklad = new QVBoxLayout(this);
    uklad->addWidget(DBGrid1, 1);
    uklad->addLayout(pola);
    uklad->addWidget(DBN);

    QOPR->BeforeOpen = [this](Query &q) { QOPRBeforeOpen(q); };
    QOPR->OnCalcFields = [this](Query &q) { QOPRCalcFields(q); };
    QOPR->AfterInsert = [this](Query &q) { QOPRAfterInsert(q); };
    QOPR->BeforePost = [this](Query &q) { QOPRBeforePost(q); };
    QOPR->AfterPost = [this](Query &q) { QOPRAfterPost(q); };
    QOPR->BeforeDelete = [this](Query &q) { QOPRBeforeDelete(q); };

    // FormCreate.
    QS->open();
}

TfmED_OPR *TfmED_OPR::Otworz(int kodDzialki, bool tylkoOdczyt, QWidget *wlasciciel)
{
    // The callback fixes the kind to 1 and the key to the parcel's kod, and builds the caption
    // text from the parcel number.
    return PokazDlaDzialki<TfmED_OPR>(polaczenie(), kodDzialki, tylkoOdczyt, wlasciciel,
                                      [](TfmED_OPR &forma, const DaneDzialki &dzialka) {
                                          forma.UstawObiekt(1, dzialka.kod, OpisDzialkiOkna(dzialka.numer));
                                      });
}

// Only stores the object and renames the caption. It does not reopen QOPR, so an already open list
// keeps its rows until the query is opened again.
void TfmED_OPR::UstawObiekt(int rodzaj, int obiekt, const QString &opis)
{
    RodzajObiektu = rodzaj;
    Obiekt = obiekt;
    OpisObiektu = opis;
    setWindowTitle(QStringLiteral("OBCIĄŻENIA  PRAWEM RZECZOWYM ") + OpisObiektu);
}

void TfmED_OPR::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TfmED_OPR::FormActivate()
{
    setWindowTitle(QStringLiteral("OBCIĄŻENIA  PRAWEM RZECZOWYM ") + OpisObiektu);
    // Read-only mode is applied on each activation, but nothing here lifts it again.
    if (TylkoOdczyt) {
        DBN->setMovingOnly(true);
        DBLprawo->setDataReadOnly(true);
        DBMemo1->setDataReadOnly(true);
    }
    // Opens once. The parameters come from the BeforeOpen hook at that moment.
    if (!QOPR->isActive())
        QOPR->open();
    DBGrid1->setFocus();
}

// The owner's parameters: the object of the list and the open change.
void TfmED_OPR::QOPRBeforeOpen(Query &q)
{
    q.setParam(QStringLiteral("ro"), RodzajObiektu);
    q.setParam(QStringLiteral("obiekt"), Obiekt);
    // lista_ is given the object key each time the query opens, so its checks follow the same
    // object as the rows.
    lista_.UstawParametry(Obiekt);
}

void TfmED_OPR::QOPRCalcFields(Query &q)
{
    const QVariant kpr = q.value(QStringLiteral("kpr"));
    // A kpr of zero, negative or null leaves Cprawo empty, and no lookup in QS is made.
    if (kpr.toInt() > 0)
        q.field(QStringLiteral("Cprawo"))
            .setValue(QS->lookup(QStringLiteral("kod"), {kpr}, QStringLiteral("opis")).toString());
    // The marker comes from the row's kz change code and drives the cell colour above.
    q.field(QStringLiteral("Z")).setValue(reguly_zmian::Znacznik(0, q.value(QStringLiteral("kz"))));
}

void TfmED_OPR::QOPRAfterInsert(Query &q)
{
    q.field(QStringLiteral("rodzaj_obiekt")).setValue(RodzajObiektu);
    q.field(QStringLiteral("obiekt")).setValue(Obiekt);
    // kz1 is stamped only when there is an open change, meaning KodZmiany is greater than 0.
    // Otherwise it stays unset.
    if (KodZmiany > 0)
        q.field(QStringLiteral("kz1")).setValue(KodZmiany);
    DBLprawo->setFocus();
}

// The post may be refused or adjusted by lista_ according to the register change.
void TfmED_OPR::QOPRBeforePost(Query &q) { lista_.PrzedZapisem(q); }

void TfmED_OPR::QOPRAfterPost(Query &) { DBGrid1->setFocus(); }

// Whether the row is really deleted is left to lista_.
void TfmED_OPR::QOPRBeforeDelete(Query &q) { lista_.PrzedUsunieciem(q); }
