/*
 * Turns database values and the rent computation's result into the texts the lease dialog shows.
 * KwotyDoPokazania runs PrzeliczCzynsz once and reads the holder's stored rows only for a computed
 * row that has a year.
 */
#include "fees/leases/KwotyDzierzawy.h"

namespace fees {

std::optional<Decimal> Liczba(const QVariant &v)
{
    return v.isNull() ? std::nullopt : Decimal::fromString(v.toString());
}

QString Kwota(const Decimal &d)
{
    // Normalizing drops trailing zeros so the scale counts only real decimals. For example 12.500
    // has scale 1 and is printed with two decimals, while 12.3456 keeps scale 4 and prints all
    // four.
    const Decimal n = d.normalized();
    return n.scale() <= 2 ? d.toPolishString(2) : n.toPolishString();
}

QString Kwota(const QVariant &v)
{
    const auto d = Liczba(v);
    return d ? Kwota(*d) : QString();
}

QString Powierzchnia(const QVariant &v)
{
    const auto d = Liczba(v);
    return d ? d->normalized().toPolishString() : QString();
}

KwotyWiersza KwotyDoPokazania(const DaneCzynszu &dane,
                              const std::function<const QList<WierszDzierzawy> &()> &wierszePodmiotu)
{
    const WynikCzynszu w = PrzeliczCzynsz(dane);
    KwotyWiersza k;
    k.wyliczona = dane.wyliczana ? Kwota(w.oplataWyliczona) : QString();
    Decimal razem;
    // The year split is shown only when the result has a first year and a gross above zero; razem
    // starts as that year's gross.
    if (w.rokOd > 0 && w.bruttoRoku > Decimal()) {
        k.podzial = true;
        k.nettoRoku = w.nettoRoku.toPolishString(2);
        k.vatRoku = w.vatRoku.toPolishString(2);
        k.bruttoRoku = w.bruttoRoku.toPolishString(2);
        k.rok = QString::number(w.rok);
        k.rokOd = w.rokOd;
        k.rokDo = w.rokDo;
        k.rokPokazany = w.rok;
        razem = w.bruttoRoku;
    }
    k.oplataDo = w.dataDo.isValid() ? QStringLiteral("Opłata do:\n") + w.dataDo.toString(QStringLiteral("yyyy-MM-dd"))
                                    : QStringLiteral("Opłata do:");
    k.kwotaVAT = w.kwotaVAT.toPolishString(2);
    k.brutto = w.brutto.toPolishString(2);
    // For a computed row with a year, razem is replaced by the holder's gross over all stored rows
    // for that year. The callback is called only here, so a typed row triggers no read.
    if (dane.wyliczana && w.rok > 0) {
        Decimal vat;
        razem = OplataDzierzawnaBrutto(w.rok, wierszePodmiotu(), vat);
    }
    // A total of zero or less shows as an empty text.
    k.razem = razem > Decimal() ? razem.toPolishString(2) : QString();
    return k;
}

} // namespace fees
