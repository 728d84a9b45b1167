/*
 * Recomputes the holders' annual fees for a parcel after its value changes. PrzeliczDzialke walks
 * every holder row of the list's QP and asks regula_wartosci whether the fee follows from the
 * value. It then reads the old and new fee by briefly editing the row, and either records the new
 * fee directly or goes through OknoRatDzialki for instalments. Recorded fees collect in oplaty_
 * and are written at the end by ZapiszNoweOplaty. Porzuc, Postep and OstrzezenieORatach are
 * optional callbacks. Every abandonment calls Porzuc and throws platform::Abort, which skips the
 * final write.
 */
#include "parcels/editor/PrzeliczenieOplat.h"

#include "parcels/ListaPodmiotow.h"
#include "parcels/OknoRatDzialki.h"
#include "parcels/editor/RegulaWartosci.h"
#include "parcels/PomocZapytan.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Connection.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalResult.h"

using platform::db::DatasetState;
using platform::db::Decimal;
using platform::db::Query;
namespace ui = platform::ui;

using pomoc::liczba;

namespace {

} // namespace

// Each line is trimmed and parsed; a line that is not a number never matches. Example: " 12 "
// matches 12, while "abc" parses to 0 with ok false, so it does not match kod 0.
bool KodNaLiscie(int kod, const QStringList &lista)
{
    for (const QString &linia : lista) {
        bool ok = false;
        if (linia.trimmed().toInt(&ok) == kod && ok)
            return true;
    }
    return false;
}

// The codes of typ 6 whose description contains "Wieczyst" in any case, via ilike, as strings for
// KodNaLiscie.
QStringList WczytajRodzajeWieczyste(platform::db::Connection *polaczenie)
{
    QStringList kody;
    Query q(polaczenie);
    // The descriptions are upper case in the dictionary.
    q.setSql(QStringLiteral("select kod from M_slownik\nwhere opis ilike %1 and typ = 6\norder by kod")
                 .arg(platform::db::quote(QStringLiteral("%Wieczyst%"))));
    q.open();
    for (q.first(); !q.eof(); q.next())
        kody << q.value(QStringLiteral("kod")).toString();
    return kody;
}

// odpowiedz_ starts as Cancel and is kept across holders, so when the instalment window says not
// to ask again, the previous answer is reused.
PrzeliczenieOplat::PrzeliczenieOplat(platform::db::Connection *polaczenie, ListaPodmiotow &lista,
                                     OknoRatDzialki *okno)
    : polaczenie_(polaczenie), lista_(lista), okno_(okno), odpowiedz_(ui::mrCancel)
{
}

void PrzeliczenieOplat::PrzeliczDzialke(int kodDzialki, const Decimal &staraWartosc)
{
    // Each call starts with no recorded fees; a closed or missing holder list writes nothing.
    OplatyZapisane = false;
    oplaty_.clear();
    Query *qp = lista_.QP;
    if (!qp || !qp->isActive())
        return;
    const auto porzuc = [this] {
        if (Porzuc)
            Porzuc();
        throw platform::Abort();
    };
    // The loop moves QP's current row through every holder.
    for (qp->first(); !qp->eof(); qp->next()) {
        regula_wartosci::WierszPodmiotu w;
        w.wNieruchomosci = WNieruchomosci;
        w.oplaty = qp->value(QStringLiteral("oplaty")).toInt() == 1;
        w.wyliczana = qp->value(QStringLiteral("wyliczana")).toInt() == 1;
        w.wartosc = liczba(qp->value(QStringLiteral("wartosc")));
        // Read before edit(), so the rule sees whether the row was already being edited by the
        // clerk.
        w.edytowany = qp->isEditing();
        if (!regula_wartosci::OplataZWartosci(w))
            continue;
        // The old fee from the value before the edit, the new one from the
        // list's value; the amounts of VAT and discount of each.
        qp->edit();
        // Each fee is computed with the row in edit, and the calculated VAT and discount amounts
        // are read right after it, before the next call replaces them. An empty Decimal means the
        // list's own value.
        const Decimal stara = lista_.OplataRoczna(staraWartosc);
        PytanieORaty p;
        p.StaryVAT = liczba(qp->value(QStringLiteral("cKwotaVAT")));
        p.StaraBonifikata = liczba(qp->value(QStringLiteral("cKwotaBonifikaty")));
        const Decimal nowaOplata = lista_.OplataRoczna(Decimal());
        p.NowyVAT = liczba(qp->value(QStringLiteral("cKwotaVAT")));
        p.NowaBonifikata = liczba(qp->value(QStringLiteral("cKwotaBonifikaty")));
        const int kodp = qp->value(QStringLiteral("kod")).toInt();
        const int osoba = qp->value(QStringLiteral("osoba")).toInt();
        const QString nazwa = qp->value(QStringLiteral("nazwa_osoby")).toString();
        const QString nazwaWiersza = qp->value(QStringLiteral("NAZWA")).toString();
        const int kch = qp->value(QStringLiteral("kch")).toInt();
        // The edit only served the calculation, so it is cancelled and the row is left unchanged.
        qp->cancel();

        // When no instalment question is needed, the new fee is recorded without instalments.
        if (!regula_wartosci::PytacORaty(nowaOplata, stara, KodNaLiscie(kch, RodzajeWieczyste))) {
            if (Postep)
                Postep(QStringLiteral("Aktualizacja opłat dla %1...").arg(nazwa));
            ZapiszOplate(nowaOplata, false, kodp, osoba);
            continue;
        }
        // Without an instalment window the question cannot be asked, so the whole recalculation is
        // abandoned.
        if (!okno_) {
            ui::messageBox(QStringLiteral("Brak okna opłat ratalnych: opłaty nie zostaną zmienione."),
                           QStringLiteral("Uwaga"), ui::Icon::Warning);
            porzuc();
        }
        p.KodOsoby = osoba;
        p.KodDzialki = kodDzialki;
        p.KodPodmiotu = kodp;
        p.RokOplaty = RokOplaty;
        p.RatyWyliczane = w.wyliczana;
        okno_->Ustaw(p);
        okno_->CalcRaty(nowaOplata, stara);
        okno_->SetPytanie(
            QStringLiteral("Nowa wysokość opłaty rocznej %1 przewyższa dwukrotność dotychczasowej "
                           "opłaty rocznej %2. Opłaty dla %3\n\rzostaną rozłożone na poniższe raty.\n\r"
                           "Opłatę można aktualizować nie częściej niż raz na trzy lata w przypadku "
                           "rozłożenia opłaty na raty.\n\rCzy chcesz kontynuować?")
                .arg(okno_->NowaOplataBrutto(), okno_->StaraOplataBrutto(), nazwa));
        if (Postep)
            Postep(QStringLiteral("%1 dla %2...").arg(QStringLiteral("Aktualizacja opłat"), nazwa));
        // The window is shown only when it does not suppress the question; otherwise odpowiedz_
        // still holds the last answer.
        if (!okno_->NiePytaj())
            odpowiedz_ = okno_->Pokaz();
        if (odpowiedz_ == ui::mrYes || odpowiedz_ == ui::mrYesToAll) {
            // Instalments already reaching the fee year stop the recalculation after the warning.
            // Otherwise the fee is recorded with instalments, and a failed instalment save
            // abandons everything.
            if (okno_->GetMaxRataZaRok() >= RokOplaty) {
                if (OstrzezenieORatach)
                    OstrzezenieORatach(nazwaWiersza);
                porzuc();
            }
            ZapiszOplate(nowaOplata, true, kodp, osoba);
            if (!okno_->SaveRaty())
                porzuc();
        } else if (odpowiedz_ == ui::mrNo) {
            // On No, the new fee is recorded without instalments only if NiePrzeliczajZapisujeNowa
            // is set; otherwise this holder's fee stays as it is.
            if (NiePrzeliczajZapisujeNowa)
                ZapiszOplate(nowaOplata, false, kodp, osoba);
        } else {
            // Cancel, or any other answer, abandons the recalculation.
            porzuc();
        }
    }
    ZapiszNoweOplaty(polaczenie_, oplaty_, KodZmiany, kodDzialki, RokOplaty);
}

void PrzeliczenieOplat::ZapiszOplate(const Decimal &oplata, bool zRatami, int kodp, int osoba)
{
    // raty is 1 with instalments and 0 without.
    oplaty_.push_back({kodp, osoba, oplata, zRatami ? 1 : 0});
    OplatyZapisane = true;
}

void ZapiszNoweOplaty(platform::db::Connection *polaczenie, std::vector<NowaOplata> &oplaty, int zmiana,
                      int kodDzialki, int rokOplaty)
{
    if (oplaty.empty())
        return;
    // One statement for the fees and one for the instalments, whatever the
    // number of holders: arrays of numbers bound as parameters.
    QStringList kody, kwoty, raty, osobyBezRat, kodyBezRat;
    for (const NowaOplata &o : oplaty) {
        kody << QString::number(o.kodp);
        kwoty << o.oplata.toString();
        // A negative raty binds NULL, which the coalesce in the update turns into the stored
        // value.
        raty << (o.raty < 0 ? QStringLiteral("NULL") : QString::number(o.raty));
        // Only fees recorded without instalments have their instalments deleted.
        if (o.raty == 0) {
            osobyBezRat << QString::number(o.osoba);
            kodyBezRat << QString::number(o.kodp);
        }
    }
    // Example: codes 12 and 15 become the array literal "{12,15}".
    const auto tablica = [](const QStringList &l) { return QStringLiteral("{%1}").arg(l.join(u',')); };
    Query u(polaczenie);
    u.setSql(QStringLiteral(
        "update M_PODMIOT p set oplata = v.oplata, raty = coalesce(v.raty, p.raty), kz2 = coalesce(:kz2, p.kz2)\n"
        "from unnest(cast(:kody as integer[]), cast(:oplaty as numeric[]), cast(:raty as smallint[])) "
        "v(kod, oplata, raty) where p.kod = v.kod"));
    // A change code below 1 binds a null int, so coalesce keeps the stored kz2.
    u.setParam(QStringLiteral("kz2"), zmiana >= 1 ? QVariant(zmiana) : QVariant(QMetaType(QMetaType::Int)));
    u.setParam(QStringLiteral("kody"), tablica(kody));
    u.setParam(QStringLiteral("oplaty"), tablica(kwoty));
    u.setParam(QStringLiteral("raty"), tablica(raty));
    u.execSql();
    if (!kodyBezRat.isEmpty()) {
        // Written without instalments: the holder's instalments from the fee year on go.
        if (rokOplaty <= 0)
            throw platform::Abort();
        Query d(polaczenie);
        // One select runs M_DeleteRaty once per pair of holder and code.
        d.setSql(QStringLiteral("select M_DeleteRaty(v.osoba, :kodd, :rok, v.kod) from "
                                "unnest(cast(:osoby as integer[]), cast(:kody as integer[])) v(osoba, kod)"));
        d.setParam(QStringLiteral("kodd"), kodDzialki);
        d.setParam(QStringLiteral("rok"), QString::number(rokOplaty));
        d.setParam(QStringLiteral("osoby"), tablica(osobyBezRat));
        d.setParam(QStringLiteral("kody"), tablica(kodyBezRat));
        d.open();
    }
    // Cleared so a later call does not write the same fees again.
    oplaty.clear();
}
