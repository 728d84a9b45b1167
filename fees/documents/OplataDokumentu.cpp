#include "fees/documents/OplataDokumentu.h"

#include "app/TextFormatting.h"
#include "fees/rules/StawkaVAT.h"
#include "platform/db/DisplayFormat.h"

using platform::db::Decimal;

EOplataDokumentu::EOplataDokumentu(const QString &message)
    : std::runtime_error(message.toStdString()), message_(message)
{
}

std::optional<Decimal> CzytajProcent(const QString &tekst)
{
    const QString t = tekst.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return Decimal::fromUserText(t);
}

WynikOplaty ObliczOplate(const PozycjaOplaty &p)
{
    WynikOplaty w;
    const bool czesc = p.ul > 0 && p.um > 0;
    w.udzial = czesc ? QStringLiteral("%1/%2").arg(p.ul).arg(p.um) : QStringLiteral("1/1");
    // The share as a fraction, so that 1/3 costs no grosz on the way.
    const Decimal licznik = czesc ? Decimal(p.ul) : Decimal(1);
    const Decimal mianownik = czesc ? Decimal(p.um) : Decimal(1);
    const Decimal wartosc = p.wartosc.value_or(Decimal());
    const Decimal znizka =
        p.znizka && p.znizka->sign() > 0 ? *p.znizka : Decimal();
    const Decimal reszta = Decimal(100) - znizka; // what the discount leaves, per cent

    Decimal vat;
    try {
        vat = fees::ProcentVAT(p.procentVat);
    } catch (const fees::EStawkaVAT &e) {
        throw EOplataDokumentu(e.message());
    }

    try {
        w.stawka = p.stawka;
        if (wartosc.isZero() || !p.wyliczana) {
            if (!wartosc.isZero())
                w.stawka.clear();
            const Decimal oplata = p.oplata.value_or(Decimal());
            w.netto = (oplata * reszta).divided(Decimal(100), 2);
        } else {
            const Decimal stawka = CzytajProcent(p.stawka).value_or(Decimal());
            // value x share x rate / 100 x (100 - discount) / 100, rounded once
            w.netto = (wartosc * licznik * stawka * reszta)
                          .divided(mianownik * Decimal(10000), 2);
        }
        w.wartoscUdzialu = (wartosc * licznik).divided(mianownik, 2);
        // The VAT before rounding, exact to 18 places; none when exempt.
        const Decimal kwotaVat = (w.netto * vat).divided(Decimal(100), Decimal::MaxScale);
        w.kwotaVat = kwotaVat.rounded(2);
        w.brutto = (w.netto + kwotaVat).rounded(2);
    } catch (const platform::db::DecimalError &e) {
        throw EOplataDokumentu(e.message());
    }
    return w;
}

QString NazwaNaDokument(const QString &nazwa)
{
    QString t = nazwa;
    const qsizetype kreska = t.indexOf(QLatin1Char('|'));
    if (kreska >= 0)
        t.remove(0, kreska + 2);
    const qsizetype pesel = t.indexOf(QLatin1String("PESEL:"));
    if (pesel >= 0)
        t.remove(pesel, 18);
    const qsizetype rodzice = t.indexOf(QLatin1String("rodzice:"));
    if (rodzice >= 0)
        t.remove(rodzice, 50);
    return t;
}

QString KwotaTekst(const Decimal &kwota, int places)
{
    const QString wzor = places > 0 ? QStringLiteral("#,##0.") + QString(places, QLatin1Char('0'))
                                    : QStringLiteral("#,##0");
    return platform::db::formatDecimal(kwota.toString(), wzor);
}

QString KwotaSlownieDokumentu(const Decimal &kwota) { return KwotaSlownie(qint64(kwota.toUnits(2))); }
