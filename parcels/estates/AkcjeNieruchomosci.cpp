/*
 * Implements the parcel editor's buttons that open the real-estate, parcel-history and division
 * windows, working on the editor's list query QD, its grid DBGrid7 and its holders list. Each
 * handler first checks the list, then reads keys from the current row. Parcels handed to another
 * window go in as selection rows under a fresh key from NowyKod(2), filled by WypelnijWybor or
 * DodajDoWyboru before that window opens. PodlaczAkcjeNieruchomosci needs the buttons to exist
 * already.
 */
#include "parcels/estates/AkcjeNieruchomosci.h"

#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "parcels/ListaPodmiotow.h"
#include "parcels/OplatyListy.h"
#include "parcels/filter/ParcelFilterWork.h"
#include "parcels/estates/PodzialyScaleniaForm.h"
#include "parcels/editor/fmED_dzialka.h"
#include "parcels/estates/fmED_nieruchomosc.h"
#include "parcels/estates/fmHistDzialki.h"
#include "platform/db/Command.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Messages.h"

#include <QPushButton>
#include <exception>

using platform::db::Query;
namespace ui = platform::ui;

namespace {

// True only when the list is open and has a current row; handlers that read the current parcel's
// columns stop otherwise.
bool lista(TfmED_dzialka &ed) { return ed.QD->isActive() && !ed.QD->isEmpty(); }

} // namespace

void WypelnijWybor(TfmED_dzialka &ed, int co, int kop)
{
    // The marked parcels; none marked: every parcel of the editor's condition.
    const QVariantList kody = ed.DBGrid7->markedValues(QStringLiteral("kod"));
    if (!kody.isEmpty()) {
        // The kn values of the same marked rows go along with the codes, so each selection row
        // carries its parcel's real estate.
        DodajDoWyboru(kody, co, kop, ed.DBGrid7->markedValues(QStringLiteral("kn")));
        return;
    }
    // With nothing marked, the set is built from the editor's Warunek rather than from the grid's
    // rows.
    parcels::WypelnijWyborListy(dmRolvana->ADO, ed.Warunek, co, kop);
}

void btHistoriaClick(TfmED_dzialka &ed)
{
    if (!ed.QD->isActive())
        return;
    // An open window keeps the set of its first showing: only brought to the front.
    if (fmHistDzialki) {
        // The open window's own key is reused, so it is shown again with its first set and the
        // current marks are ignored.
        PokazHistorieDzialek(fmHistDzialki->Kop, &ed);
        return;
    }
    const int kop = NowyKod(2);
    WypelnijWybor(ed, 5, kop);
    // The clerk reads why the history cannot show; an abandonment is silent.
    try {
        // platform::Abort is swallowed on purpose; database and other standard errors reach the
        // clerk in a message.
        PokazHistorieDzialek(kop, &ed);
    } catch (const platform::Abort &) {
    } catch (const platform::db::DbError &e) {
        ui::messageBox(e.message(), QStringLiteral("Historia"), ui::Icon::Error, ui::btOk, ui::mrOk, &ed);
    } catch (const std::exception &e) {
        ui::messageBox(QString::fromLocal8Bit(e.what()), QStringLiteral("Historia"), ui::Icon::Error,
                       ui::btOk, ui::mrOk, &ed);
    }
}

void btNieruchomoscClick(TfmED_dzialka &ed)
{
    if (!lista(ed))
        return;
    Query &q = *ed.QD;
    // This check comes before the kn test, so a parcel with a value is refused even when it
    // already belongs to a real estate.
    if (!q.value(QStringLiteral("wartosc")).isNull()) {
        ui::messageBox(QStringLiteral("Nie można utworzyć nowej nieruchomości, ponieważ istnieje\nwycena dla "
                                      "działki. Aby dodać nieruchomość należy usunąć wycenę dla wybranej działki."),
                       QStringLiteral("Dodawanie nieruchomości"), ui::Icon::Error, ui::btOk, ui::mrOk, &ed);
        return;
    }
    const int kn = q.value(QStringLiteral("kn")).toInt();
    // kn of zero or less means the parcel has no real estate: a read-only editor stops silently,
    // otherwise the clerk confirms, with No as the default.
    if (kn <= 0) {
        if (ed.TylkoOdczyt)
            return;
        if (ui::messageBox(QStringLiteral("Utworzyć nową nieruchomość?"), QStringLiteral("Pytanie"),
                           ui::Icon::Question, ui::btYesNo, ui::mrNo, &ed)
            != ui::mrYes)
            return;
    }
    const int kod = q.value(QStringLiteral("kod")).toInt();
    // The current holder's key is read before the real-estate window opens, because the requery
    // below moves the holders list; 0 when there is no holder row.
    const int kodp = ed.Podmioty && ed.Podmioty->QP->isActive() && !ed.Podmioty->QP->isEmpty()
                         ? ed.Podmioty->QP->value(QStringLiteral("kod")).toInt()
                         : 0;
    const int kop = NowyKod(2);
    // Only a new real estate gets the parcel as its seed, one row of kind 55 under kop.
    if (kn <= 0)
        DodajDoWyboru(kod, 55, kop, 0);
    EdytujNieruchomosc(q.value(QStringLiteral("ko")).toInt(), kn > 0 ? kn : 0, kop,
                       kn > 0 ? ed.TylkoOdczyt : false, &ed);
    // The list as the real estate left it, on the same parcel and holder.
    q.requeryAndLocate(QStringLiteral("kod"), {kod});
    // A holder key of 0 means there was no holder to return to.
    if (ed.Podmioty && kodp > 0)
        ed.Podmioty->QP->locate(QStringLiteral("kod"), {kodp});
}

void btnPodzialyScaleniaClick(TfmED_dzialka &ed)
{
    if (!lista(ed))
        return;
    PokazPodzialyScalenia(ed.QD->value(QStringLiteral("kodSIT")).toInt(), &ed);
}

void PodlaczAkcjeNieruchomosci(TfmED_dzialka &ed)
{
    QObject::connect(ed.btHistoria, &QPushButton::clicked, &ed, [&ed] { btHistoriaClick(ed); });
    QObject::connect(ed.btNieruchomosc, &QPushButton::clicked, &ed, [&ed] { btNieruchomoscClick(ed); });
    QObject::connect(ed.btnPodzialyScalenia, &QPushButton::clicked, &ed, [&ed] { btnPodzialyScaleniaClick(ed); });
    for (QPushButton *b : {ed.btHistoria, ed.btNieruchomosc, ed.btnPodzialyScalenia})
        b->setEnabled(true);
}
