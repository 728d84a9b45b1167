/*
 * Handles the row events of the list's holder query QP, which the constructor hooks along with the
 * exit of the start date. Inserting a row sets its defaults, shows the menu of person kinds and
 * opens the person editor, cancelling the row when nothing is chosen or saved. Posting validates
 * the row, writes it through the fees save calls and reloads the list on the saved holder.
 * Deleting always aborts the query's own delete, after deleting, refusing or closing the row with
 * a change code.
 */
#include "fees/holders/WierszeListyPodmiotow.h"

#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "fees/holders/OsobyListyPodmiotow.h"
#include "fees/holders/ZapisListyPodmiotow.h"
#include "fees/holders/ZapisPodmiotu.h"
#include "fees/holders/fmED_podmiot.h"
#include "parcels/changes/RegulyZmian.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/DbDateEdit.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/FieldExit.h"
#include "platform/ui/Messages.h"

#include <QAction>
#include <QCheckBox>
#include <QLayout>
#include <QMenu>
#include <QRegularExpression>

using platform::db::DatasetState;
using platform::db::DbError;
using platform::db::Query;
namespace ui = platform::ui;

// The handlers capture this, so this object must live as long as QP can fire them.
WierszeListyPodmiotow::WierszeListyPodmiotow(TfmED_podmiot &lista) : l_(lista)
{
    Query *qp = l_.QP;
    qp->OnNewRecord = [this](Query &q) { QPNewRecord(q); };
    qp->AfterInsert = [this](Query &q) { QPAfterInsert(q); };
    qp->AfterEdit = [](Query &q) { reguly_zmian::OznaczEdycjeWZmianie(q, KodZmiany); };
    qp->BeforePost = [this](Query &q) { QPBeforePost(q); };
    qp->BeforeDelete = [this](Query &q) { QPBeforeDelete(q); };
    // The exit goes with the edit. A date left as it was on a row in edit
    // fills the end of the period too, as one typed.
    new ui::FieldExit(l_.edDataOd, [this] { edDataOdExit(); }, ui::FieldExit::Leaving::InEdit);
}

// ---- Adding a holder ------------------------------------------------------------

void WierszeListyPodmiotow::QPNewRecord(Query &q)
{
    // A new row is current (skad 0) and not deleted, with fees off and computed fees on, tied to
    // the list's object.
    q.field("wyliczana").setValue(1);
    q.field("obiekt").setValue(l_.Obiekt);
    q.field("obiektSIT").setValue(0);
    q.field("oplaty").setValue(0);
    q.field("raty").setValue(0);
    q.field("rodzaj_obiekt").setValue(l_.RodzajObiektu);
    q.field("skad").setValue(0);
    q.field("usun").setValue(0);
    // kz1 records the change that opened the row, only while a change is open.
    if (KodZmiany > 0)
        q.field("kz1").setValue(KodZmiany);
    l_.UstawPolaEGB(false);
}

void WierszeListyPodmiotow::QPAfterInsert(Query &)
{
    // QMenu::exec has fired the chosen action already; its handler is not
    // connected to the action, so the person editor opens here, once.
    // The new row has hidden the fee group: the "+" is put where the clerk
    // will see it before the menu is placed under it.
    if (l_.layout())
        l_.layout()->activate();
    QAction *wybor = l_.PokazMenuOsob(l_.PopupMenu1, l_.MiejsceMenuOsob());
    const QAction *rodzaje[] = {l_.OSOBAFIZYCZNA1, l_.MALZENSTWO1, l_.INSTYTUCJA1, l_.PODMIOTGRUPOWY1};
    // The index of the chosen action is the RodzajNowejOsoby value: MAŁŻEŃSTWO gives 1, which is
    // Malzenstwo. No choice, or any other action, cancels the new row.
    for (int rodzaj = 0; rodzaj < 4; ++rodzaj)
        if (wybor && wybor == rodzaje[rodzaj]) {
            DodajOsobe(rodzaj);
            return;
        }
    l_.QP->cancel();
}

void WierszeListyPodmiotow::DodajOsobe(int rodzaj)
{
    Query *qp = l_.QP;
    // The row may already have been cancelled.
    if (qp->state() != DatasetState::Insert)
        return;
    const fees::NowaOsoba osoba = fees::EdytujNowaOsobe(static_cast<fees::RodzajNowejOsoby>(rodzaj), &l_);
    // Below 1 the editor saved or chose no person, so the row is dropped and focus returns to the
    // grid.
    if (osoba.kod < 1) {
        qp->cancel();
        l_.DBGrid1->setFocus();
        return;
    }
    qp->field("osoba").setValue(osoba.kod);
    // Natural persons and marriages have kodSIT 0 and 1, equal to their menu index, so their
    // person kind is looked up in QRodzajOsoby by kodSIT. Institutions and groups bring the kind
    // chosen in the editor.
    if (rodzaj <= 1)
        qp->field("rodzaj_osoby")
            .setValue(l_.QRodzajOsoby->lookup(QStringLiteral("kodSIT"), {rodzaj}, QStringLiteral("kod")));
    else
        qp->field("rodzaj_osoby").setValue(osoba.rodzajOsoby);
    fees::OpiszOsobeWiersza(*qp, osoba.kod);
    l_.cbKCH->setFocus();
}

// ---- Posting --------------------------------------------------------------------

void WierszeListyPodmiotow::QPBeforePost(Query &q)
{
    // A row whose lease fee is already charged cannot be saved, so its edit is cancelled as well
    // as aborted.
    if (!q.value("oplata_dz").isNull()) {
        ui::messageBox(QStringLiteral("Opłata za wieczyste użytkowanie nie może być naliczona,\n"
                                      "ponieważ naliczono już opłatę z tytułu czynszu dzierżawnego."),
                       QStringLiteral("Uwaga"), ui::Icon::Error);
        q.cancel();
        throw platform::Abort();
    }
    // A failed check aborts without cancelling, so the clerk can correct the row.
    if (const QString blad = fees::BladWierszaPodmiotu(q); !blad.isEmpty()) {
        ui::messageBox(blad, QStringLiteral("Błąd"), ui::Icon::Error);
        throw platform::Abort();
    }
    fees::PrzygotujWierszPodmiotu(q, KodZmiany, l_.Slowniki(), l_.Otoczenie());
    int kod = q.value("kod").toInt();
    // An edited row goes through ZapiszZmianePodmiotu with the old fee, the fee year and the
    // instalment box. A new row is inserted instead, and kod becomes its new key.
    if (q.state() == DatasetState::Edit) {
        fees::ZmianaPodmiotu z;
        z.okno = &l_;
        z.obiekt = l_.Obiekt;
        z.rokOplaty = l_.PobierzRokOplaty();
        z.staraOplata = l_.StaraOplata;
        z.naliczRaty = l_.cbxNaliczRaty->isChecked();
        fees::ZapiszZmianePodmiotu(q, z);
    } else {
        kod = fees::WstawPodmiot(q.connection(), q);
        FiltrDzialekZamkniety = false;
    }
    // The calls above have already written the row, so the query's own edit is dropped. The list
    // is then reopened on kod, after the remembered person and holder are cleared.
    q.cancel();
    l_.KodOsoby = 0;
    l_.KodPodmiotu = 0;
    l_.ZnajdzPodmiot(kod);
}

// ---- Deleting -------------------------------------------------------------------

void WierszeListyPodmiotow::QPBeforeDelete(Query &q)
{
    if (l_.TylkoOdczyt)
        throw platform::Abort();
    // Key and version of the row the clerk asked about, read before the question.
    const int kod = q.value("kod").toInt();
    const QVariant wersja = q.value("wersja");
    // On a database error the message is shown and the list is not reopened.
    const auto usun = [&] {
        try {
            fees::UsunPodmiot(q.connection(), kod, wersja);
        } catch (const DbError &e) {
            ui::messageBox(QStringLiteral("Błąd usuwania podmiotu z listy władających!\n\r")
                               + e.message(),
                           QStringLiteral("Błąd"), ui::Icon::Error);
            return;
        }
        l_.OtworzQP();
    };
    // Every case ends in Abort, so the query's own delete never runs: rows go through UsunPodmiot
    // or are closed below.
    switch (fees::JakUsunac(q, l_.Slowniki(), EdycjaDanychEGB, KodZmiany)) {
    case fees::UsuniecieWiersza::Nic:
        throw platform::Abort();
    case fees::UsuniecieWiersza::PoPytaniu:
        if (ui::messageBox(QStringLiteral("Czy usunąć dany podmiot z listy?"),
                           QStringLiteral("Pytanie"), ui::Icon::Question, ui::btYesNo)
            == ui::mrYes)
            usun();
        throw platform::Abort();
    case fees::UsuniecieWiersza::Zabronione:
        ui::messageBox(OperacjaZabronionaEGB(QStringLiteral("Ten podmiot")), QStringLiteral("INFO"),
                       ui::Icon::Information);
        throw platform::Abort();
    case fees::UsuniecieWiersza::Usun:
        usun();
        throw platform::Abort();
    case fees::UsuniecieWiersza::Zamknij:
        break;
    }
    // Closing keeps the row and sets kz to the open change, or to 1 when none is open.
    q.edit();
    q.field("kz").setValue(KodZmiany > 0 ? KodZmiany : 1);
    q.post();
    throw platform::Abort();
}


// ---- The period's exit ------------------------------------------------------------

void WierszeListyPodmiotow::edDataOdExit()
{
    const QString tekst = l_.edDataOd->text();
    const QDateTime od = l_.edDataOd->dateTime();
    if (!od.isValid()) {
        // A blank mask with no digits leaves silently. A text with digits that does not parse is
        // reported and gets the focus back, unless the list is read-only.
        if (tekst.contains(QRegularExpression(QStringLiteral("\\d"))) && !l_.TylkoOdczyt) {
            l_.edDataOd->setFocus();
            ui::messageBox(QStringLiteral("Data od okresu prawa ") + tekst
                               + QStringLiteral(" nie jest poprawną datą!"),
                           QStringLiteral("Błąd"), ui::Icon::Error);
        }
        return;
    }
    if (l_.TylkoOdczyt || !l_.QP->isActive())
        return;
    // The right ends 99 years after its start, at the same time of day.
    const QDate doDnia = od.date().addYears(99);
    // When both dates already match, the row is not put into edit.
    if (l_.QP->value("data_do").toDate() == doDnia && l_.QP->value("data_od").toDate() == od.date())
        return;
    l_.QP->edit();
    // The edit may not take effect, and then nothing is written.
    if (!l_.QP->isEditing())
        return;
    l_.QP->field("data_od").setValue(od);
    l_.QP->field("data_do").setValue(QDateTime(doDnia, od.time()));
}

