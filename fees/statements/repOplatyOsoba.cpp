/*
 * Lays out the person-grouped fee statement. A master level of holders is keyed by "kos", and
 * under each holder sits a level of its parcel fee rows linked on "kos". That level's heading
 * repeats for each holder, where the parcel statement uses one page-wide header. Every cell reads
 * its value through Pole when it prints, and each heading slot shares its x and width with the
 * detail cell below it.
 */
#include "fees/statements/repOplatyOsoba.h"

#include "platform/db/Query.h"

using platform::report::Context;
using platform::report::Level;

TrepOplatyOsoba::TrepOplatyOsoba(platform::db::Connection *connection) : TRaportOplat(connection, true)
{
    Level &osoby = master(QMaster);
    osoby.keyField = QStringLiteral("kos");
    // Name takes 0–150 and address 152–277, leaving a two-unit gap; spaceAfter then separates the
    // holder line from the heading of its rows.
    osoby.detail.add(0, 150, [this](const Context &) { return Pole(QMaster, "opis"); }).bold().wrap();
    osoby.detail.add(152, 125, [this](const Context &) { return Pole(QMaster, "adres"); }).bold().wrap();
    osoby.detail.spaceAfter(1);

    Level &pozycje = osoby.sub(QPozycja, QStringLiteral("kos"));
    struct Kolumna {
        double x, w;
        const char *tytul;
    };
    const Kolumna naglowki[] = {{0, 30, "Działka"},       {30, 50, "Adres nieruchomości"},
                                {80, 14, "Prawo"},        {116, 16, "udział"},
                                {132, 14, "Stawka %"},    {146, 16, "Bonifikata %"},
                                {162, 24, "Wartość Dz."}, {186, 20, "Pow. dz.[m2]"},
                                {206, 22, "Pow.dz*Udział [m2]"}, {228, 22, "Kwota VAT"},
                                {250, 27, "Brutto"}};
    for (const Kolumna &k : naglowki)
        pozycje.heading.add(k.x, k.w, QString::fromUtf8(k.tytul)).italic().wrap();
    // The amount title is dynamic, so it is added apart from the table. It goes in the 94/22 slot
    // between "Prawo" (80–94) and "udział" (from 116), which the cKwota cell at 94 fills.
    pozycje.heading.add(94, 22, [this](const Context &) { return NaglowekKwoty(); }).italic().wrap();
    pozycje.heading.rule(0, 277, true);

    const auto prawo = Qt::AlignRight;
    pozycje.detail.add(0, 30, [this](const Context &) { return Pole(QPozycja, "dzialka"); }).wrap();
    pozycje.detail.add(30, 50, [this](const Context &) { return Pole(QPozycja, "dz_adres"); }).wrap();
    pozycje.detail.add(80, 14, [this](const Context &) { return Pole(QPozycja, "skrot"); });
    pozycje.detail.add(94, 22, [this](const Context &) { return Pole(QPozycja, "cKwota", "######0.00"); })
        .align(prawo);
    pozycje.detail.add(116, 16, [this](const Context &) { return Pole(QPozycja, "udzial", "0.0000"); }).align(prawo);
    pozycje.detail.add(132, 14, [this](const Context &) { return Pole(QPozycja, "stawka", "#0.00"); }).align(prawo);
    // An empty or unparsable "znizka" becomes 0 through value_or before TekstZnizki formats it.
    pozycje.detail.add(146, 16, [this](const Context &) {
        return fees::TekstZnizki(platform::db::Decimal::fromString(Pole(QPozycja, "znizka")).value_or(0));
    }).align(prawo);
    pozycje.detail.add(162, 24, [this](const Context &) { return Pole(QPozycja, "wartosc", "########0.00"); })
        .align(prawo);
    pozycje.detail.add(186, 20, [this](const Context &) { return Pole(QPozycja, "powdz", "########0.00"); })
        .align(prawo);
    pozycje.detail.add(206, 22, [this](const Context &) { return Pole(QPozycja, "pow_udz", "########0"); })
        .align(prawo);
    pozycje.detail.add(228, 22, [this](const Context &) { return Pole(QPozycja, "cVat", "##0.00"); }).align(prawo);
    pozycje.detail.add(250, 27, [this](const Context &) { return Pole(QPozycja, "cBrutto", "######0.00"); })
        .align(prawo);
    // The figures are the parcel column's width (30) and the x and width of the amount, VAT and
    // gross columns, the same roles as in the parcel statement's call.
    Obramuj(osoby, pozycje, 30, 94, 22, 228, 22, 250, 27);
}
