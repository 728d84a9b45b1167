/*
 * Edits the M_slownik entries of type 6 in the shared dictionary editor, setting its query,
 * columns and grid tooltip. Every show reopens the query. The row hooks lock the description of
 * land-register rows, refuse to delete them unless EdycjaDanychEGB is set, and stamp typ 6 on each
 * posted row.
 */
#include "app/fmED_SLOWNIK_KCH.h"

#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/Messages.h"

#include <QTableView>

using platform::db::Query;

TfmED_SLOWNIK_KCH::TfmED_SLOWNIK_KCH(QWidget *parent) : DictionaryEditor(parent)
{
    setWindowTitle(QStringLiteral("SŁOWNIK RODZAJÓW WŁADANIA"));
    Q->setSql(QStringLiteral("select kod,typ, opis,kodsit, odliczac, skrot from M_slownik where typ=6\n"
                             "order by kodsit"));
    dsQ->setColumns({{QStringLiteral("opis"), QStringLiteral("Opis elementu słownika")},
                     {QStringLiteral("skrot"), QStringLiteral("Skrót")},
                     {QStringLiteral("odliczac"), QStringLiteral("Typ (0,1,2)")}});
    DBGrid1->setToolTip(QStringLiteral(
        "TYP: 2 - od którego będzie odejmowany udział, 1- udział odejmowany, 0 - pozostali"));

    Q->AfterScroll = [this](Query &q) { QAfterScroll(q); };
    Q->BeforeDelete = [this](Query &q) { QBeforeDelete(q); };
    Q->BeforePost = [this](Query &q) { QBeforePost(q); };
}

void TfmED_SLOWNIK_KCH::showEvent(QShowEvent *event)
{
    DictionaryEditor::showEvent(event);
    FormActivate();
}

void TfmED_SLOWNIK_KCH::FormActivate()
{
    // Read-only is only ever switched on here, so TylkoOdczyt must be set before the window shows.
    if (TylkoOdczyt)
        applyReadOnly(true);
    Q->close();
    Q->open();
    DBGrid1->setFocus();
}

// Entries that come from the land register keep their description.
void TfmED_SLOWNIK_KCH::QAfterScroll(Query &q)
{
    // Any nonzero kodsit locks opis, but deletion is barred only for kodsit above zero. A row with
    // kodsit -1 keeps a fixed description yet can be deleted.
    const bool zEwidencji = !q.isEmpty() && q.field(QStringLiteral("kodsit")).toInt() != 0;
    dsQ->setFieldReadOnly(QStringLiteral("opis"), zEwidencji);
}

void TfmED_SLOWNIK_KCH::QBeforeDelete(Query &q)
{
    if (q.field(QStringLiteral("kodsit")).toInt() > 0 && !EdycjaDanychEGB) {
        platform::ui::messageBox(OperacjaZabronionaEGB(QStringLiteral("Ta pozycja słownika")), QStringLiteral("INFO"),
                                 platform::ui::Icon::None, platform::ui::btOk);
        throw platform::Abort();
    }
}

// Without typ 6 a new row would fall outside the where typ=6 selection and vanish on the next
// open.
void TfmED_SLOWNIK_KCH::QBeforePost(Query &q) { q.field(QStringLiteral("typ")).setValue(6); }

void TfmED_SLOWNIK_KCH::done(int result)
{
    Q->close();
    DictionaryEditor::done(result);
}
