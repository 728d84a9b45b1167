/*
 * Runs the parcel list's printouts and exports: the parcel report, the fee report, the Excel
 * workbook and the document generator. The first three write the parcels to work on as rows under
 * a selection key, KopRaportow, and pass that key on. The fee report and the workbook also
 * generate fee rows under the same key before printing or writing. The parcels come from the rows
 * marked in DBGrid7 or, when none are marked, from the editor's condition Warunek; the workbook
 * always uses the condition. A pending edit of the current parcel is posted first, so the
 * selection includes it. The document generator takes a condition string instead of a key, and the
 * long commands report their steps in status panel 8 and show database errors in a message box.
 */
#include "parcels/editor/WydrukiListyDzialek.h"

#include "app/GeneratorDokumentow.h"
#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/WydrukOplat.h"
#include "app/dmRolvana.h"
#include "parcels/EksportExcel.h"
#include "parcels/OplatyListy.h"
#include "parcels/filter/ParcelFilterWork.h"
#include "parcels/register/fmOpcjeDrukDzialki.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WaitCursor.h"

#include <QLabel>
#include <QMainWindow>
#include <optional>

namespace ui = platform::ui;

// The marked rows' "kn" values go along with their "kod" values. co is passed through unchanged by
// the callers: 5 for the parcel report and 9 for fees.
void WypelnijWybor(UkladEdytoraDzialek &ed, int co, int kop)
{
    // The marked parcels; none marked: every parcel of the editor's condition.
    const QVariantList kody = ed.DBGrid7->markedValues(QStringLiteral("kod"));
    if (!kody.isEmpty()) {
        DodajDoWyboru(kody, co, kop, ed.DBGrid7->markedValues(QStringLiteral("kn")));
        return;
    }
    parcels::WypelnijWyborListy(dmRolvana->ADO, ed.Warunek, co, kop);
}

void ActionRapDzialkiExecute(UkladEdytoraDzialek &ed)
{
    // With no active list there is nothing to print.
    if (!ed.QD->isActive())
        return;
    if (ed.QD->isEditing())
        ed.QD->post();
    // A key of 0 means none has been taken yet.
    if (ed.KopRaportow == 0)
        ed.KopRaportow = NowyKod(2);
    // The options form deletes the key's rows when it is done.
    WypelnijWybor(ed, 5, ed.KopRaportow);
    PokazOpcjeDrukuDzialek(ed.Okno, ed.KopRaportow);
}

namespace {

// Status panel 8 shows the steps of a long command and gets its text back on
// every way out.
class TekstPostepu {
public:
    // The panel's text at construction is remembered, and the destructor writes it back. This
    // happens also when an exception leaves the command.
    explicit TekstPostepu(QLabel *panel) : panel_(panel), stary_(panel->text()) {}
    ~TekstPostepu() { panel_->setText(stary_); }
    TekstPostepu(const TekstPostepu &) = delete;
    TekstPostepu &operator=(const TekstPostepu &) = delete;
    void operator()(const QString &tekst)
    {
        panel_->setText(tekst);
        // repaint draws the text at once, so it shows during the blocking steps that follow rather
        // than only after the event loop runs again.
        panel_->repaint();
    }

private:
    QLabel *panel_;
    QString stary_;
};

void PokazBlad(const QString &tekst, const QString &tytul, QWidget *wlasciciel)
{
    ui::messageBox(tekst, tytul, ui::Icon::Error, ui::btOk, ui::mrOk, wlasciciel);
}

} // namespace

void ActionRapOplatExecute(UkladEdytoraDzialek &ed)
{
    // The command does nothing when WydrukOplat() tests false.
    if (!ed.QD->isActive() || !WydrukOplat())
        return;
    if (ed.QD->isEditing())
        ed.QD->post();
    if (ed.KopRaportow == 0)
        ed.KopRaportow = NowyKod(2);
    TekstPostepu postep(ed.Panele[8]);
    try {
        parcels::ZestawOplatListy zestaw(dmRolvana->ADO, ed.KopRaportow);
        postep(QStringLiteral("Przygotowanie działek.Proszę czekać..."));
        WypelnijWybor(ed, 9, ed.KopRaportow);
        postep(QStringLiteral("Przygotowanie praw.Proszę czekać..."));
        zestaw.DodajRodzajePraw(true);
        ZlecenieWydrukuOplat zlecenie;
        zlecenie.kop = ed.KopRaportow;
        zlecenie.wlasciciel = ed.Okno;
        zlecenie.wykazGotowy = true;
        WypelnijRodzajePraw(&zlecenie.rodzaje, ed.KopRaportow);
        postep(QStringLiteral("Przygotowanie opłat.Proszę czekać..."));
        int ile = 0;
        {
            ui::WaitCursor czekaj;
            // The wait cursor covers only fee generation. Its result, ile, counts the fees; with
            // none, the clerk gets a message and nothing is printed.
            ile = zestaw.GenerujOplaty();
        }
        postep(QStringLiteral("WYDRUK..."));
        if (ile < 1)
            ui::messageBox(QStringLiteral("Brak opłat dla działek !"), QStringLiteral("INFO"), ui::Icon::None,
                           ui::btOk, ui::mrOk, ed.Okno);
        else
            WydrukOplat()(zlecenie);
        postep(QStringLiteral("Usuwanie danych tymczasowych.Proszę czekać..."));
    } catch (const platform::db::DbError &e) {
        PokazBlad(e.message(), QStringLiteral("Raport opłaty"), ed.Okno);
    }
}

void ActionExcelExecute(UkladEdytoraDzialek &ed)
{
    if (!ed.QD->isActive() || ed.QD->isEmpty())
        return;
    // Nothing is computed for a file the clerk did not name.
    const QString plik = parcels::WybierzPlikExcel(ed.Okno);
    // The list is checked again after the file dialog returns, since the list's state may have
    // changed while the dialog was open.
    if (plik.isEmpty() || !ed.QD->isActive() || ed.QD->isEmpty())
        return;
    if (ed.QD->isEditing())
        ed.QD->post();
    // Unlike the printouts, each export takes a fresh key instead of reusing the kept one.
    ed.KopRaportow = NowyKod(2);
    TekstPostepu postep(ed.Panele[8]);
    postep(QStringLiteral("ZAPIS DANYCH DO PLIKU.Proszę czekać..."));
    ui::WaitCursor czekaj;
    try {
        // The list's parcels as the grid shows them, without moving the editor.
        QList<parcels::DzialkaEksportu> dzialki;
        const auto kolumna = [&ed](const char *nazwa) { return ed.QD->fieldIndex(QLatin1String(nazwa)); };
        const int kod = kolumna("kod"), kz = kolumna("kz"), nazwa = kolumna("nazwa"), obreb = kolumna("obreb"),
                  id = kolumna("cID"), pow = kolumna("pow"), dokl = kolumna("dokl"), wartosc = kolumna("wartosc");
        for (int w = 0; w < ed.QD->recordCount(); ++w) {
            // Rows whose kz is set are left out of the workbook. valueAt reads by row index, so
            // the current row does not move.
            if (!ed.QD->valueAt(w, kz).isNull())
                continue;
            parcels::DzialkaEksportu d;
            d.kod = ed.QD->valueAt(w, kod).toInt();
            d.nazwa = ed.QD->valueAt(w, nazwa).toString();
            d.obreb = ed.QD->valueAt(w, obreb).toString();
            d.cID = ed.QD->valueAt(w, id).toString();
            d.pow = ed.QD->valueAt(w, pow);
            d.dokl = ed.QD->valueAt(w, dokl).toInt();
            d.wartosc = ed.QD->valueAt(w, wartosc);
            dzialki.append(d);
        }
        QList<std::optional<parcels::WierszSkoroszytu>> wiersze;
        {
            parcels::ZestawOplatListy zestaw(dmRolvana->ADO, ed.KopRaportow);
            // The fee rows come from the whole condition, even when rows are marked in the grid.
            parcels::WypelnijWyborListy(dmRolvana->ADO, ed.Warunek, 9, ed.KopRaportow);
            zestaw.DodajRodzajePraw(false);
            zestaw.GenerujOplaty();
            wiersze = parcels::WierszeSkoroszytu(dmRolvana->ADO, ed.KopRaportow, KodZmiany, dzialki);
        }
        // The workbook is written only after the block above has ended.
        parcels::ZapiszSkoroszyt(wiersze, plik);
    } catch (const platform::db::DbError &e) {
        PokazBlad(e.message(), QStringLiteral("Excel"), ed.Okno);
    } catch (const parcels::BladZapisuSkoroszytu &e) {
        PokazBlad(e.komunikat(), QStringLiteral("Excel"), ed.Okno);
    }
}

void btnGeneratorDokClick(UkladEdytoraDzialek &ed)
{
    if (!ed.QD->isActive() || !GeneratorDokumentow())
        return;
    const QVariantList wybrane = ed.DBGrid7->markedValues(QStringLiteral("kod"));
    // Two or more marked parcels are refused. One marked parcel gives a condition for that parcel
    // alone, and none gives the editor's condition.
    if (wybrane.size() >= 2) {
        ui::messageBox(QStringLiteral("Wybór wielokrotny dla generatora dokumentów nie jest obsługiwany."),
                       QStringLiteral("Generator dokumentów"), ui::Icon::Information, ui::btOk, ui::mrOk, ed.Okno);
        return;
    }
    if (wybrane.size() == 1) {
        // The marked parcel, which need not be the row under the cursor.
        const int kod = wybrane[0].toInt();
        // The condition is built from an integer code, so only digits are inserted into it.
        GeneratorDokumentow()(QStringLiteral(" d.kz is null and d.rio = 0 and d.kod = %1").arg(kod), KodZmiany,
                              ed.Okno);
        return;
    }
    GeneratorDokumentow()(ed.Warunek, KodZmiany, ed.Okno);
}
