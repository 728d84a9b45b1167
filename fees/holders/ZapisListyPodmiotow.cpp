/*
 * Carries out the holder list's saving decisions on one query row. It produces the validation
 * text, prepares a current row before it is posted, and writes an update, offering the instalment
 * dialog when the fee more than doubles. It also switches instalments on or off, chooses how a
 * deleted row goes and fills a new row's person texts. Every write goes through ZapiszPodmiot, so
 * it is matched on the row version as read. The two instalment paths wrap the row write and the
 * dialog's stored instalments in one TransactionGuard, so a failure of either leaves neither.
 */
#include "fees/holders/ZapisListyPodmiotow.h"

#include "app/Globals.h"
#include "fees/holders/ZapisPodmiotu.h"
#include "fees/rules/OplataRoczna.h"
#include "parcels/changes/RegulyZmian.h"
#include "platform/db/Query.h"
#include "platform/db/DbError.h"
#include "platform/db/TransactionGuard.h"
#include "platform/ui/Messages.h"

#include <optional>

namespace ui = platform::ui;

namespace fees {

// Only the first problem is reported: the fee sign is checked only when the share and discount
// check returned nothing. A null discount goes as std::nullopt, so an empty field is not taken for
// zero.
QString BladWierszaPodmiotu(Query &q)
{
    // The clerk keeps what was typed and is told what to mend.
    QString blad = BladUdzialuLubZnizki(
        q.value("ul").toLongLong(), q.value("um").toLongLong(),
        q.value("znizka").isNull() ? std::nullopt : std::optional<Decimal>(LiczbaPola(q.value("znizka"))));
    if (blad.isEmpty() && LiczbaPola(q.value("oplata")).isNegative())
        blad = QStringLiteral("Opłata nie może być ujemna.");
    return blad;
}

void PrzygotujWierszPodmiotu(Query &q, int kodZmiany, const SlownikiPodmiotow &s, const OtoczenieOplaty &o)
{
    // A null or 0 kz marks a current row; any other kz is a closed one, and the prepare returns
    // without touching it.
    const bool biezacy = q.value("kz").isNull() || q.value("kz").toInt() == 0;
    if (!biezacy)
        return;
    // A null part reads as 0 too, so a new row with both parts left empty is stored as the whole
    // share 1/1.
    if (q.value("ul").toInt() == 0)
        q.field("ul").setValue(1);
    if (q.value("um").toInt() == 0)
        q.field("um").setValue(1);
    reguly_zmian::StemplujZapis(q, kodZmiany, true);
    // A holder without fees keeps its fee empty.
    if (q.value("wyliczana").toInt() == 1 && q.value("oplaty").toInt() == 1)
        q.field("oplata").setValue(
            OplataDoZapisu(OplataWiersza(q, s, o, Decimal(), false, false)).toString(MiejscaOplaty));
}

void ZapiszZmianePodmiotu(Query &q, const ZmianaPodmiotu &z)
{
    // Without a dialog factory raty stays null, and the update goes straight to the plain write
    // below.
    std::unique_ptr<OknoRat> raty;
    if (const auto &fabryka = formularzePodmiotu().oknoRat)
        raty = fabryka(false, z.okno, z.rokOplaty, q.value("kod").toInt(), z.obiekt, q.value("osoba").toInt());
    const Decimal nowa = LiczbaPola(q.value("oplata"));
    // The dialog is offered only when the new fee more than doubles the one stored when the row
    // was reached. Otherwise the row is written with the instalment flag as the row shows it.
    if (!raty || !moreThanDoubles(nowa, z.staraOplata)) {
        // FiltrDzialekZamkniety is cleared after each plain write; the "Tak" branch leaves it as
        // it is.
        ZapiszPodmiot(q.connection(), q, z.naliczRaty, Decimal(), z.rokOplaty);
        FiltrDzialekZamkniety = false;
        return;
    }
    raty->SetRatyWyliczane(q.value("wyliczana").toInt() == 1);
    raty->SetTytul(QStringLiteral("Aktualizacja opłat"));
    raty->CalcRaty(nowa, z.staraOplata);
    raty->SetPytanie(
        QStringLiteral("Nowa wysokość opłaty rocznej %1 przewyższa dwukrotność dotychczasowej "
                       "opłaty rocznej %2. Opłaty dla %3\nzostaną rozłożone na poniższe raty.\n"
                       "Opłatę można aktualizować nie częściej niż raz na trzy lata w przypadku "
                       "rozłożenia opłaty na raty.\nCzy chcesz kontynuować?")
            .arg(raty->NowaOplataBrutto(), raty->StaraOplataBrutto(), q.value("nazwa_osoby").toString()));
    // "Tak" writes the row with raty forced on. Any other answer writes it with naliczRaty, as the
    // path without the dialog does.
    if (raty->Pokaz() == ui::mrYes) {
        // The row and its instalments together, or neither.
        platform::db::TransactionGuard transakcja(q.connection());
        // ZapiszPodmiot runs its own transaction inside this one, so a refused SaveRaty takes the
        // row back with it.
        ZapiszPodmiot(q.connection(), q, true, Decimal(), z.rokOplaty);
        // The dialog has shown the server's refusal; the row goes back
        // without a second box.
        if (!raty->SaveRaty())
            throw platform::Abort();
        transakcja.commit();
    } else {
        ZapiszPodmiot(q.connection(), q, z.naliczRaty, Decimal(), z.rokOplaty);
        FiltrDzialekZamkniety = false;
    }
}

PrzelaczenieRat PrzelaczRaty(platform::db::Connection *polaczenie, const QVariantHash &wiersz, bool wlacz,
                             bool wartoscWlasna, OknoRat &okno, int rok)
{
    // Switching off asks first, and only "Tak" writes. The write has raty false, which also
    // deletes the row's instalments from rok on.
    if (!wlacz) {
        if (ui::messageBox(
                QStringLiteral("Odznaczenie opłat ratalnych usunie bezpowrotnie wszystkie raty na "
                               "przyszłe lata dla tej osoby.\r\nCzy na pewno chcesz usuniąć opłaty "
                               "ratalne dla tej osoby?"),
                QStringLiteral("Opłaty ratalne"), ui::Icon::Warning, ui::btYesNo)
            != ui::mrYes)
            return PrzelaczenieRat::Porzucono;
        ZapiszPodmiot(polaczenie, wiersz, false, Decimal(), rok);
        return PrzelaczenieRat::Zapisano;
    }
    // A row with its own value is refused before any dialog opens or anything is written.
    if (wartoscWlasna)
        return PrzelaczenieRat::WartoscWlasna;
    // The instalments the dialog stores on "OK" and the row's own update are
    // one transaction: a refused update takes the instalments back.
    platform::db::TransactionGuard transakcja(polaczenie);
    // A dialog closed without "OK" leaves the guard uncommitted as it goes out of scope.
    if (okno.Pokaz() != ui::mrYes)
        return PrzelaczenieRat::Porzucono;
    // Rata3 goes as the override: when above 0 it replaces oplata and sets wyliczana to 0.
    ZapiszPodmiot(polaczenie, wiersz, true, okno.Rata3(), rok);
    transakcja.commit();
    return PrzelaczenieRat::Zapisano;
}

UsuniecieWiersza JakUsunac(Query &q, const SlownikiPodmiotow &s, bool edycjaDanychEGB, int kodZmiany)
{
    // The checks run in order and the first match wins: a history row (skad not 0) is never
    // deleted.
    if (q.value("skad").toInt() != 0)
        return UsuniecieWiersza::Nic;
    // A row without obiektSIT is the list's own.
    if (q.value("obiektSIT").isNull())
        return UsuniecieWiersza::PoPytaniu;
    // A register row needs the right to edit register data, or a person kind whose KodSIT is below
    // 0.
    if (!edycjaDanychEGB && !(s.KodSITRodzajuOsoby(q.value("rodzaj_osoby")).toInt() < 0))
        return UsuniecieWiersza::Zabronione;
    // The row is removed only with no change open (kodZmiany 0 or below) and z equal to "x";
    // otherwise it is closed. For example, kodZmiany 5 with z "x" gives Zamknij.
    if (kodZmiany <= 0 && q.value("z").toString() == u"x")
        return UsuniecieWiersza::Usun;
    return UsuniecieWiersza::Zamknij;
}

void OpiszOsobeWiersza(Query &qp, int osoba)
{
    // Reads through the list's own connection. A person not found leaves the three fields as they
    // were.
    Query opis(qp.connection());
    opis.setSql(QStringLiteral("select opis, opis_id, adres from V_OPIS_OSOBY where kod = :kod"));
    opis.setParam(QStringLiteral("kod"), osoba);
    opis.open();
    if (!opis.isEmpty()) {
        qp.field("nazwa_osoby").setValue(opis.value("opis"));
        qp.field("opis_id_osoby").setValue(opis.value("opis_id"));
        qp.field("adres_osoby").setValue(opis.value("adres"));
    }
}

} // namespace fees
