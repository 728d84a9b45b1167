/*
 * Button handlers of the parcel editor that open the history, real-estate and division windows for
 * the editor's list QD. PodlaczAkcjeNieruchomosci connects them with lambdas that capture the
 * editor layout by reference, so it must outlive ed.Okno. Each handler returns without effect on
 * an empty or closed list, except that history needs only an open list.
 */
#include "parcels/editor/AkcjeNieruchomosci.h"

#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "parcels/ListaPodmiotow.h"
#include "parcels/estates/PodzialyScaleniaForm.h"
#include "parcels/editor/WydrukiListyDzialek.h"
#include "parcels/estates/fmED_nieruchomosc.h"
#include "parcels/estates/fmHistDzialki.h"
#include "platform/db/Command.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Messages.h"

#include <QMainWindow>
#include <QPushButton>
#include <exception>

using platform::db::Query;
namespace ui = platform::ui;

namespace {

// True only for an open list with at least one row.
bool lista(UkladEdytoraDzialek &ed) { return ed.QD->isActive() && !ed.QD->isEmpty(); }

} // namespace

void btHistoriaClick(UkladEdytoraDzialek &ed)
{
    if (!ed.QD->isActive())
        return;
    // An open window keeps the set of its first showing: only brought to the front.
    if (fmHistDzialki) {
        PokazHistorieDzialek(fmHistDzialki->Kop, ed.Okno);
        return;
    }
    // A fresh key from NowyKod, filled with the command's parcels by WypelnijWybor before the
    // window is shown under it.
    const int kop = NowyKod(2);
    WypelnijWybor(ed, 5, kop);
    // The clerk reads why the history cannot show; an abandonment is silent.
    try {
        PokazHistorieDzialek(kop, ed.Okno);
    } catch (const platform::Abort &) {
    } catch (const platform::db::DbError &e) {
        ui::messageBox(e.message(), QStringLiteral("Historia"), ui::Icon::Error, ui::btOk, ui::mrOk, ed.Okno);
    } catch (const std::exception &e) {
        ui::messageBox(QString::fromLocal8Bit(e.what()), QStringLiteral("Historia"), ui::Icon::Error,
                       ui::btOk, ui::mrOk, ed.Okno);
    }
}

void btNieruchomoscClick(UkladEdytoraDzialek &ed)
{
    if (!lista(ed))
        return;
    Query &q = *ed.QD;
    // Any non-null wartosc blocks creating or opening a real estate for the parcel.
    if (!q.value(QStringLiteral("wartosc")).isNull()) {
        ui::messageBox(QStringLiteral("Nie można utworzyć nowej nieruchomości, ponieważ istnieje\nwycena dla "
                                      "działki. Aby dodać nieruchomość należy usunąć wycenę dla wybranej działki."),
                       QStringLiteral("Dodawanie nieruchomości"), ui::Icon::Error, ui::btOk, ui::mrOk, ed.Okno);
        return;
    }
    const int kn = q.value(QStringLiteral("kn")).toInt();
    // kn <= 0 means the parcel has no real estate: a read-only editor stops silently, otherwise
    // the clerk is asked, with No as the default.
    if (kn <= 0) {
        if (ed.TylkoOdczyt)
            return;
        if (ui::messageBox(QStringLiteral("Utworzyć nową nieruchomość?"), QStringLiteral("Pytanie"),
                           ui::Icon::Question, ui::btYesNo, ui::mrNo, ed.Okno)
            != ui::mrYes)
            return;
    }
    const int kod = q.value(QStringLiteral("kod")).toInt();
    // The current holder's kod is kept so it can be found again after the requery; it is 0 when
    // there is no holder list or it is empty.
    const int kodp = ed.Podmioty && ed.Podmioty->QP->isActive() && !ed.Podmioty->QP->isEmpty()
                         ? ed.Podmioty->QP->value(QStringLiteral("kod")).toInt()
                         : 0;
    const int kop = NowyKod(2);
    // Only a new real estate puts the parcel into the selection under the new key.
    if (kn <= 0)
        DodajDoWyboru(kod, 55, kop, 0);
    // An existing real estate opens read-only when the editor is read-only. A new one always opens
    // editable, since read-only mode has already returned.
    EdytujNieruchomosc(q.value(QStringLiteral("ko")).toInt(), kn > 0 ? kn : 0, kop,
                       kn > 0 ? ed.TylkoOdczyt : false, ed.Okno);
    // The list as the real estate left it, on the same parcel and holder.
    q.requeryAndLocate(QStringLiteral("kod"), {kod});
    if (ed.Podmioty && kodp > 0)
        ed.Podmioty->QP->locate(QStringLiteral("kod"), {kodp});
}

void btnPodzialyScaleniaClick(UkladEdytoraDzialek &ed)
{
    if (!lista(ed))
        return;
    // The divisions window is keyed by the parcel's kodSIT, not by its kod.
    PokazPodzialyScalenia(ed.QD->value(QStringLiteral("kodSIT")).toInt(), ed.Okno);
}

void PodlaczAkcjeNieruchomosci(UkladEdytoraDzialek &ed)
{
    QObject::connect(ed.btHistoria, &QPushButton::clicked, ed.Okno, [&ed] { btHistoriaClick(ed); });
    QObject::connect(ed.btNieruchomosc, &QPushButton::clicked, ed.Okno, [&ed] { btNieruchomoscClick(ed); });
    QObject::connect(ed.btnPodzialyScalenia, &QPushButton::clicked, ed.Okno, [&ed] { btnPodzialyScaleniaClick(ed); });
    for (QPushButton *b : {ed.btHistoria, ed.btNieruchomosc, ed.btnPodzialyScalenia})
        b->setEnabled(true);
}
