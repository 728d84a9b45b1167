/*
 * Computes the calculated fields of one holder row for the holder list, and what its share sums
 * and holder count need, looking every code up in the open dictionaries of SlownikiPodmiotow.
 * PolaObliczaneWiersza fills a row's fields in a fixed order: flags, name and address, change
 * marker, dictionary texts, share, then the annual fee and the lease rent. OplataWiersza collects
 * the row's inputs through WejscieOplaty and passes them to OplataRoczna. It may write the VAT,
 * gross and discount amounts back into the row. WierszeUdzialow and LiczbaBiezacychPodmiotow walk
 * the rows by index instead of moving the current row.
 */
#include "fees/holders/OplatyListyPodmiotow.h"

#include "app/GlobalProcedures.h"
#include "fees/leases/DzierzawyPodmiotu.h"
#include "fees/rules/OplataRoczna.h"
#include "fees/rules/StawkaVAT.h"
#include "parcels/changes/RegulyZmian.h"
#include "platform/db/Query.h"

#include <QDateTime>

namespace fees {

// Lists all sixteen names that the code below sets on a row through Ustaw and field().
const QStringList PolaObliczanePodmiotow{
    "cOplaty", "NAZWA",    "ADRES",           "z",                "WLADANIE",      "wlasnyKCH",
    "cSIT",    "Rodzaj_opis", "rodzajSIT",    "UDZIAL",           "cOplata",       "cZnacznikOplata",
    "cKwotaVAT", "cKwotaBonifikaty", "cOplataBrutto", "cOplataBruttoDanyRok"};

int SlownikiPodmiotow::OdliczacWladania(const QVariant &kod) const
{
    // A row without a kind of holding deducts nothing, and no lookup is made.
    if (kod.isNull())
        return 0;
    return kch->lookup(QStringLiteral("kod"), {kod}, QStringLiteral("odliczac")).toInt();
}

QString SlownikiPodmiotow::KodSITRodzajuOsoby(const QVariant &rodzaj) const
{
    // A row without a person kind gives an empty code, which WierszeUdzialow turns into 0 through
    // toInt.
    if (rodzaj.isNull())
        return QString();
    return rodzajOsoby->lookup(QStringLiteral("kod"), {rodzaj}, QStringLiteral("kodSIT")).toString();
}

Decimal LiczbaPola(const QVariant &v)
{
    // Null, blank or unparseable text all give the default Decimal, so one bad field does not stop
    // the list.
    if (v.isNull())
        return {};
    return Decimal::fromUserText(v.toString().trimmed()).value_or(Decimal());
}

QString KwotaPola(const QVariant &v)
{
    // Empty text shows as empty, not as a zero amount; any other text goes through LiczbaPola, so
    // unreadable text shows as the default amount.
    if (v.isNull() || v.toString().isEmpty())
        return QString();
    return LiczbaPola(v).toString(2).replace(u'.', u',');
}

namespace {

FeeInputs WejscieOplaty(Query &q, const SlownikiPodmiotow &s, const OtoczenieOplaty &o, const Decimal &wartosc)
{
    FeeInputs in;
    in.oplaty = q.value("oplaty").toInt() == 1;
    // Both rates by the dictionaries' one rule. A rate stored before the
    // database refused such texts, which the rule cannot read, shows as none
    // here; the letters refuse it.
    const auto procent = [](Query *slownik, const QVariant &kod) {
        // A code of 0, a negative code or null (toInt gives 0) means no rate; otherwise the rate's
        // text is parsed by CzytajStawkeVAT.
        if (kod.toInt() <= 0)
            return Decimal();
        return CzytajStawkeVAT(slownik->lookup(QStringLiteral("kod"), {kod}, QStringLiteral("procent")).toString())
            .value_or(Decimal());
    };
    in.wyliczana = q.value("wyliczana").toInt() == 1;
    in.stawkaProcent = procent(s.stawki, q.value("stawka"));
    in.vatProcent = procent(s.vat, q.value("vat"));
    in.wartosc = LiczbaPola(q.value("wartosc"));
    // Both the parcel's default value and the caller's override go in, and the fee rule picks
    // between them; PolaObliczaneWiersza passes a zero override.
    in.WartoscDomyslna = o.wartoscDomyslna;
    in.wartoscNadpisana = wartosc;
    in.ul = q.value("ul").toLongLong();
    in.um = q.value("um").toLongLong();
    in.oplata = LiczbaPola(q.value("oplata"));
    in.znizka = LiczbaPola(q.value("znizka"));
    in.ZnizkaGeneralna = LiczbaPola(o.znizkaGeneralna);
    return in;
}

void Ustaw(Query &q, const char *pole, const QVariant &v)
{
    q.field(QString::fromLatin1(pole)).setValue(v);
}

// The kind of holding and the person kind as the list names them.
void PolaSlownikow(Query &q, const SlownikiPodmiotow &s)
{
    const QVariant kch = q.value("kch");
    if (kch.toInt() > 0) {
        const QVariant opis = s.kch->lookup(QStringLiteral("kod"), {kch}, QStringLiteral("opis"));
        Ustaw(q, "WLADANIE", opis.isNull() ? QStringLiteral("??") : opis.toString().trimmed());
    }
    const QVariant kchSIT = kch.isNull()
        ? QVariant() : s.kch->lookup(QStringLiteral("kod"), {kch}, QStringLiteral("kodSIT"));
    // True when the kind has no positive SIT code, so a null or unknown kind counts as own.
    Ustaw(q, "wlasnyKCH", !(kchSIT.toInt() > 0));
    const QVariant rodzaj = q.value("rodzaj_osoby");
    const QVariant rodzajOpis = rodzaj.isNull()
        ? QVariant() : s.rodzajOsoby->lookup(QStringLiteral("kod"), {rodzaj}, QStringLiteral("opis"));
    const QVariant rodzajSIT = rodzaj.isNull()
        ? QVariant() : s.rodzajOsoby->lookup(QStringLiteral("kod"), {rodzaj}, QStringLiteral("kodSIT"));
    Ustaw(q, "Rodzaj_opis", rodzajOpis.isNull() ? QStringLiteral("??") : rodzajOpis.toString());
    Ustaw(q, "rodzajSIT", rodzajSIT);
    // T only when obiektSIT is at least 1 and the person kind has a SIT code; otherwise N.
    Ustaw(q, "cSIT", q.value("obiektSIT").toInt() >= 1 && !rodzajSIT.isNull() ? "T" : "N");
}

} // namespace

Decimal OplataWiersza(Query &q, const SlownikiPodmiotow &s, const OtoczenieOplaty &o, const Decimal &wartosc,
                      bool zapisz, bool liczone)
{
    // A row without fees returns the default Decimal and writes nothing.
    if (q.value("oplaty").toInt() != 1)
        return Decimal();
    const FeeInputs in = WejscieOplaty(q, s, o, wartosc);
    const FeeResult wynik = OplataRoczna(in);
    // Outside editing, only a caller passing liczone writes; PolaObliczaneWiersza passes it, so
    // each calculation pass refreshes VAT and gross.
    if (zapisz && (liczone || q.isEditing())) {
        // A positive general discount of the parcel wins over the row's own discount when deciding
        // whether to write the discount amount.
        const Decimal znizka = in.ZnizkaGeneralna > Decimal() ? in.ZnizkaGeneralna : in.znizka;
        // Without a discount its amount is left as it was.
        if (znizka > Decimal::fromUnits(4, 3))
            q.field("cKwotaBonifikaty").setValue(wynik.kwotaBonifikaty.toString(MiejscaOplaty));
        q.field("cKwotaVAT").setValue(wynik.kwotaVAT.toString(MiejscaOplaty));
        q.field("cOplataBrutto").setValue(wynik.oplataBrutto.toString(MiejscaOplaty));
    }
    return wynik.oplata;
}

void PolaObliczaneWiersza(Query &q, const SlownikiPodmiotow &s, const OtoczenieOplaty &o, int rokSerwera)
{
    Ustaw(q, "cOplaty", q.value("oplaty").toInt() == 1 ? "T" : "N");
    // Name and address are copied only when a person is linked; otherwise these fields keep what
    // they had.
    if (q.value("osoba").toInt() > 0) {
        Ustaw(q, "NAZWA", q.value("opis_id_osoby").toString());
        Ustaw(q, "ADRES", q.value("adres_osoby").toString());
    }
    Ustaw(q, "z", reguly_zmian::Znacznik(q.value("skad").toInt(), q.value("kz"), q.value("usun").toInt() == 1));
    PolaSlownikow(q, s);
    const int ul = q.value("ul").toInt();
    const int um = q.value("um").toInt();
    // Both parts of a share must be positive: 1 and 3 give "1/3", while 0 in either part gives an
    // empty share.
    Ustaw(q, "UDZIAL", ul > 0 && um > 0 ? QStringLiteral("%1/%2").arg(ul).arg(um) : QString());
    if (q.value("oplaty").toInt() == 1) {
        const Decimal oplata = OplataWiersza(q, s, o, Decimal(), true, true);
        Ustaw(q, "cOplata", oplata.toString(MiejscaOplaty));
        // Marks a computed fee that differs from the stored one by more than a grosz in either
        // direction: computed 120,00 against stored 119,50 differs by 0,50 and shows "!".
        const Decimal roznica = oplata - LiczbaPola(q.value("oplata"));
        const Decimal grosz = Decimal::fromUnits(1, 2);
        Ustaw(q, "cZnacznikOplata", roznica > grosz || roznica < Decimal() - grosz ? "!" : "");
    }
    // Only rows with oplata_od_dz get a lease rent, for the given year or else the year of the
    // server's date; the VAT out value is not used, and a gross that is not positive leaves the
    // field unset.
    if (!q.value("oplata_od_dz").isNull()) {
        Decimal vat;
        const int rok = rokSerwera > 0 ? rokSerwera : DataSerwera().date().year();
        const Decimal brutto = OplataDzierzawnaBrutto(rok, q.value("kod").toInt(), vat);
        if (brutto > Decimal())
            Ustaw(q, "cOplataBruttoDanyRok", brutto.toString(2));
    }
}

QList<WierszUdzialu> WierszeUdzialow(Query &qp, const SlownikiPodmiotow &s)
{
    QList<WierszUdzialu> wiersze;
    const int fSkad = qp.fieldIndex("skad"), fKz = qp.fieldIndex("kz"), fUl = qp.fieldIndex("ul"),
              fUm = qp.fieldIndex("um"), fKch = qp.fieldIndex("kch"), fRodzaj = qp.fieldIndex("rodzaj_osoby");
    // Reads by row index with valueAt, so the current row does not move; an inactive query gives
    // an empty list.
    for (int r = 0; qp.isActive() && r < qp.recordCount(); ++r) {
        WierszUdzialu w;
        w.skad = qp.valueAt(r, fSkad).toInt();
        const QVariant kz = qp.valueAt(r, fKz);
        // A null change code leaves kz at its default instead of reading it as 0.
        if (!kz.isNull())
            w.kz = kz.toInt();
        w.ul = qp.valueAt(r, fUl).toLongLong();
        w.um = qp.valueAt(r, fUm).toLongLong();
        w.odliczac = s.OdliczacWladania(qp.valueAt(r, fKch));
        w.rodzajSIT = s.KodSITRodzajuOsoby(qp.valueAt(r, fRodzaj)).toInt();
        wiersze << w;
    }
    return wiersze;
}

int LiczbaBiezacychPodmiotow(Query &qp)
{
    int biezacych = 0;
    const int fSkad = qp.fieldIndex("skad"), fKz = qp.fieldIndex("kz");
    // A null kz reads as 0 here, so such a row counts as a holder in force.
    for (int r = 0; qp.isActive() && r < qp.recordCount(); ++r)
        if (qp.valueAt(r, fSkad).toInt() == 0 && qp.valueAt(r, fKz).toInt() == 0)
            ++biezacych;
    return biezacych;
}

} // namespace fees
