/*
 * Turns one holding's register amounts into a document's wording, rethrowing VAT-rate and decimal
 * errors as EOplataDokumentu. It also prepares a person's name and amounts for printing.
 * ObliczOplate checks the rate and computes only the share and its value; the other helpers format
 * text on their own.
 */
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
    // A share needs both parts positive: ul 1 with um 0 prints "1/1" and takes the whole value.
    const bool czesc = p.ul > 0 && p.um > 0;
    w.udzial = czesc ? QStringLiteral("%1/%2").arg(p.ul).arg(p.um) : QStringLiteral("1/1");
    try {
        // Called only so that an unreadable VAT rate throws; the parsed rate is not kept.
        fees::ProcentVAT(p.procentVat);
    } catch (const fees::EStawkaVAT &e) {
        throw EOplataDokumentu(e.message());
    }
    // A fixed fee was not computed at any rate.
    if (p.wyliczana)
        w.stawka = p.stawka;
    w.netto = p.netto.value_or(Decimal());
    w.kwotaVat = p.kwotaVat.value_or(Decimal());
    w.brutto = p.brutto.value_or(Decimal());
    try {
        // The share as a fraction, so that 1/3 costs no grosz on the way.
        const Decimal wartosc = p.wartosc.value_or(Decimal());
        // Multiplies before dividing once to two places: 100.00 with share 2/4 gives 200.00 / 4 =
        // 50.00.
        w.wartoscUdzialu = czesc ? (wartosc * Decimal(p.ul)).divided(Decimal(p.um), 2) : wartosc.rounded(2);
    } catch (const platform::db::DecimalError &e) {
        throw EOplataDokumentu(e.message());
    }
    return w;
}

QString NazwaNaDokument(const QString &nazwa)
{
    QString t = nazwa;
    const qsizetype kreska = t.indexOf(QLatin1Char('|'));
    // Drops the character after "|" too: "abc| Jan" loses five characters and becomes "Jan".
    if (kreska >= 0)
        t.remove(0, kreska + 2);
    const qsizetype pesel = t.indexOf(QLatin1String("PESEL:"));
    // Runs before the "rodzice:" search, so that position is found in the already shortened text;
    // QString::remove stops at the end when fewer characters follow.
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
