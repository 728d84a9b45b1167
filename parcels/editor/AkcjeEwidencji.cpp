/*
 * Free functions acting on the parcel editor's list QD. ActionEGExecute starts the viewer with the
 * current parcel's kodSIT as its argument and writes the connection details to its standard input.
 * ActionVarsaExecute collects identifiers through IdentyfikatoryDlaMapy and hands them, together
 * with the editor window's handle, to PokazDzialkiVL. The connection lambdas capture the editor
 * layout by reference, so it must outlive ed.Okno.
 */
#include "parcels/editor/AkcjeEwidencji.h"

#include "app/BibliotekaIntegracji.h"
#include "app/Globals.h"
#include "platform/db/Query.h"
#include "platform/os/Process.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Messages.h"

#include <QAction>
#include <QMainWindow>
#include <QLabel>

#include <algorithm>

using platform::db::Query;
namespace ui = platform::ui;

void ActionEGExecute(UkladEdytoraDzialek &ed)
{
    Query &q = *ed.QD;
    if (!q.isActive() || q.isEmpty() || ed.DBText1->text().trimmed().isEmpty())
        return;
    // A null kodSIT reads as 0 and is passed as "0".
    const QString kodSIT = QString::number(q.value(QStringLiteral("kodSIT")).toInt());
    // The connection line is server;login;password;database followed by a newline, as UTF-8. Every
    // part except the password is trimmed.
    const QByteArray polaczenie =
        (QStringList{BazaSerwer.trimmed(), BazaLogin.trimmed(), BazaHaslo, NazwaBazy.trimmed()}.join(u';')
         + u'\n')
            .toUtf8();
    // A viewer that does not start or fails tells the clerk itself.
    platform::os::runAndWait(ed.ProgramPrzegladarki, {kodSIT}, polaczenie, -1, KatalogRoboczy);
}

QStringList IdentyfikatoryDlaMapy(UkladEdytoraDzialek &ed, bool wszystkie)
{
    Query &q = *ed.QD;
    QStringList id;
    if (!q.isActive() || q.isEmpty())
        return id;
    // Read by row, not by moving the list: a move reopens the current
    // parcel's holders and details.
    const int kolumna = q.fieldIndex(QStringLiteral("cID"));
    if (wszystkie) {
        // Example: with 1500 rows and a cap of 1000, only rows 0 to 999 are read.
        const int liczba = std::min(q.recordCount(), kMaksDzialekVL);
        for (int wiersz = 0; wiersz < liczba; ++wiersz)
            id << q.valueAt(wiersz, kolumna).toString();
        return id;
    }
    // Marked values are taken in the order the grid returns them, stopping at the cap.
    for (const QVariant &v : ed.DBGrid7->markedValues(QStringLiteral("cID"))) {
        if (id.size() == kMaksDzialekVL)
            break;
        id << v.toString();
    }
    return id;
}

void ActionVarsaExecute(UkladEdytoraDzialek &ed)
{
    Query &q = *ed.QD;
    if (!q.isActive() || q.isEmpty() || !VL_raport)
        return;
    const std::size_t zaznaczone = ed.DBGrid7->markedRows().size();
    // With no marked rows the whole list is meant, and the clerk must confirm first; No is the
    // default answer.
    const bool wszystkie = zaznaczone == 0;
    if (wszystkie
        && ui::messageBox(QStringLiteral("Wyświetlić wszystkie działki z listy ?"), QStringLiteral("POTWIERDŹ"),
                          ui::Icon::Question, ui::btYesNo, ui::mrNo, ed.Okno)
               != ui::mrYes)
        return;
    // The uncapped count is compared so the clerk is warned before the list is cut.
    const qsizetype liczba = wszystkie ? q.recordCount() : qsizetype(zaznaczone);
    if (liczba > kMaksDzialekVL)
        ui::messageBox(QStringLiteral("Na mapie zostanie pokazanych pierwszych 1000 działek."),
                       QStringLiteral("Informacja"), ui::Icon::Information, ui::btOk, ui::mrOk, ed.Okno);
    PokazDzialkiVL(IdentyfikatoryDlaMapy(ed, wszystkie), uintptr_t(ed.Okno->winId()));
}

void PodlaczAkcjeEwidencji(UkladEdytoraDzialek &ed)
{
    QObject::connect(ed.ActionEG, &QAction::triggered, ed.Okno, [&ed] { ActionEGExecute(ed); });
    QObject::connect(ed.ActionVarsa, &QAction::triggered, ed.Okno, [&ed] { ActionVarsaExecute(ed); });
    // Only ActionEG is enabled here; ActionVarsa keeps its current enabled state.
    ed.ActionEG->setEnabled(true);
}
