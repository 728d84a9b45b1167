/*
 * Turns one lease row's inputs into the amounts shown for it, without reading the database. The
 * computed fee is periods times area times rate at four decimals; it is zeroed and flagged when it
 * overflows or passes the upper bound of m_dzierzawa.oplata. The net is that fee or the typed one.
 * VAT and gross follow at two decimals, and TOplataDzierzawna splits the net over calendar years.
 * Separate helpers convert a parcel's hectares into the rate's unit and word the message for a
 * leased area that is too large.
 */
#include "fees/leases/CzynszDzierzawny.h"

#include "fees/rules/OplataDzierzawna.h"
#include "platform/db/ValueBounds.h"

#include <QLocale>
#include <algorithm>

namespace fees {

using platform::db::boundOfColumn;

WynikCzynszu PrzeliczCzynsz(const DaneCzynszu &d)
{
    WynikCzynszu w;
    // Only with all three inputs; otherwise oplataWyliczona stays 0.
    if (d.okres && d.powierzchnia && d.stawka) {
        try {
            w.oplataWyliczona = (Decimal(*d.okres) * *d.powierzchnia * *d.stawka).rounded(4);
        } catch (const platform::db::DecimalError &) {
            w.zaDuza = true;
        }
        // Past what the register holds it is refused at the save; nothing
        // is computed from it meanwhile.
        if (w.zaDuza
            || w.oplataWyliczona > boundOfColumn(QStringLiteral("m_dzierzawa"), QStringLiteral("oplata"))->highest()) {
            w.zaDuza = true;
            w.oplataWyliczona = Decimal();
        }
    }
    // A computed row uses the product, and a typed row uses its fee, 0 when none is typed.
    w.netto = d.wyliczana ? w.oplataWyliczona : d.oplata.value_or(Decimal());
    w.procentVAT = ProcentVAT(d.procentVAT);
    // With netto 1000 and procentVAT 23: kwotaVAT = 23000 / 100 = 230.00 and brutto = 1230.00.
    w.kwotaVAT = (w.netto * w.procentVAT).divided(Decimal(100), 2);
    w.brutto = (w.netto + w.kwotaVAT).rounded(2);

    TOplataDzierzawna podzial(d.okres.value_or(0), d.rodzajOkresu, w.netto, d.oplataOd);
    podzial.Wyliczana = d.wyliczana;
    podzial.UstawKwoteVAT(w.kwotaVAT);
    podzial.UstawStawkeVAT(w.procentVAT);
    // The year shown is that of the start date, or 0 without one.
    w.rok = d.oplataOd.isValid() ? d.oplataOd.year() : 0;
    w.dataDo = podzial.DataDo();
    // The yearly figures and years stay 0 unless the split covers at least one year.
    if (podzial.LiczbaLat() > 0) {
        w.rokOd = podzial.RokOd();
        w.rokDo = podzial.RokDo();
        w.nettoRoku = podzial.NettoRoku(w.rok);
        w.vatRoku = podzial.VATRoku(w.rok);
        w.bruttoRoku = w.nettoRoku + w.vatRoku;
    }
    return w;
}

QString OpisOkresu(int rodzajOkresu)
{
    switch (rodzajOkresu) {
    case OkresDzien: return QStringLiteral("dzień/dni");
    case OkresMiesiac: return QStringLiteral("miesiąc-e/miesięcy");
    case OkresRok: return QStringLiteral("rok/lat-a");
    case OkresKwartal: return QStringLiteral("kwartał-y/ów");
    default: return QString();
    }
}

namespace {

// Units by abbreviation: hectares times this many of the unit.
std::optional<int> MnoznikJednostki(const QString &skrot)
{
    // " M2 " becomes "m2", which gives 10000 square metres per hectare.
    const QString s = skrot.trimmed().toLower();
    if (s == QLatin1String("m2"))
        return 10000;
    if (s == QLatin1String("ha"))
        return 1;
    if (s == QLatin1String("ar"))
        return 100;
    return std::nullopt;
}

QString OznaczenieJednostki(const QString &skrot)
{
    const QString s = skrot.trimmed().toLower();
    if (s == QLatin1String("ha"))
        return QStringLiteral("[h]");
    // Units other than ha are shown as their lowercase abbreviation in brackets, e.g. "[m2]".
    return QLatin1Char('[') + s + QLatin1Char(']');
}

} // namespace

std::optional<Decimal> PowierzchniaDzialki(const std::optional<Decimal> &powHa, int dokl,
                                           const QString &skrot)
{
    const auto mnoznik = MnoznikJednostki(skrot);
    if (!mnoznik)
        return std::nullopt;
    // A null area counts as 0, and dokl is clamped to the scale a Decimal allows. E.g. 0.12345 ha
    // with dokl 2 is 0.12, which is 1200 in m2.
    const Decimal ha = powHa ? powHa->rounded(std::clamp(dokl, 0, Decimal::MaxScale)) : Decimal();
    return ha * Decimal(*mnoznik);
}

QString SprawdzPowierzchnie(const Decimal &dzierzawiona, const std::optional<Decimal> &powHa,
                            int dokl, const QString &skrot)
{
    const auto dzialka = PowierzchniaDzialki(powHa, dokl, skrot);
    // An area equal to the parcel's passes, and so does any area when the unit is unknown.
    if (!dzialka || dzierzawiona <= *dzialka)
        return QString();
    // The area as a plain number with the system's decimal separator.
    QString tekst = dzialka->normalized().toString();
    tekst.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return QStringLiteral("Powierzchnia dzierżawiona nie może być większa od powierzchni działki ") +
           tekst + QLatin1Char(' ') + OznaczenieJednostki(skrot);
}

} // namespace fees
