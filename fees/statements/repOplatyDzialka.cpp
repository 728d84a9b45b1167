/*
 * Lays out the parcel-grouped fee statement. A page-wide column header uses the same x positions
 * and widths as the fee-row columns below it. A master level of parcels is keyed by "kd", and
 * under each parcel sits a level of its fee rows linked on the same "kd". Every cell reads its
 * value through Pole when it prints, so the layout is built once and filled from whichever rows
 * are current.
 */
#include "fees/statements/repOplatyDzialka.h"

#include "platform/db/Query.h"

using platform::report::Context;
using platform::report::Level;

TrepOplatyDzialka::TrepOplatyDzialka(platform::db::Connection *connection) : TRaportOplat(connection, false)
{
    struct Kolumna {
        double x, w;
        const char *tytul;
    };
    const Kolumna naglowki[] = {{100, 14, "Prawo"},         {114, 16, "Udział"},     {130, 14, "Stawka %"},
                                {144, 16, "Bonifikata %"},  {160, 24, "Wartość dz."},
                                {184, 24, "Pow. dz.*Udział [m2]"}, {232, 22, "Kwota VAT"}, {254, 23, "Brutto"}};
    for (const Kolumna &k : naglowki)
        columnHeader().add(k.x, k.w, QString::fromUtf8(k.tytul)).bold().wrap();
    // The amount column's title comes from NaglowekKwoty each time it prints, not from the fixed
    // table, so it is added outside the loop. Its 208/24 slot matches the cKwota cell.
    columnHeader().add(208, 24, [this](const Context &) { return NaglowekKwoty(); }).bold().wrap();
    columnHeader().rule(0, 277, true);

    Level &dzialki = master(QMaster);
    dzialki.keyField = QStringLiteral("kd");
    // The parcel cell spans 0–100, the combined width of the two holder columns (0–50 and 50–100)
    // below it, and the address takes 100–277.
    dzialki.detail.add(0, 100, [this](const Context &) { return Pole(QMaster, "dzialka"); })
        .bold()
        .wrap()
        .continuedMark();
    dzialki.detail.add(100, 177, [this](const Context &) { return Pole(QMaster, "dz_adres"); }).bold().wrap();

    Level &pozycje = dzialki.sub(QPozycja, QStringLiteral("kd"));
    pozycje.heading.add(0, 50, QStringLiteral("Podmiot")).italic();
    pozycje.heading.add(50, 50, QStringLiteral("Podmiot adres")).italic();

    const auto prawo = Qt::AlignRight;
    pozycje.detail.add(0, 50, [this](const Context &) { return Pole(QPozycja, "opis"); }).wrap();
    pozycje.detail.add(50, 50, [this](const Context &) { return Pole(QPozycja, "adres"); }).wrap();
    pozycje.detail.add(100, 14, [this](const Context &) { return Pole(QPozycja, "skrot"); });
    pozycje.detail.add(114, 16, [this](const Context &) { return Pole(QPozycja, "udzial", "0.0000"); }).align(prawo);
    pozycje.detail.add(130, 14, [this](const Context &) { return Pole(QPozycja, "stawka", "##0.00"); }).align(prawo);
    // An empty or unparsable "znizka" becomes 0 through value_or before TekstZnizki formats it.
    pozycje.detail.add(144, 16, [this](const Context &) {
        return fees::TekstZnizki(platform::db::Decimal::fromString(Pole(QPozycja, "znizka")).value_or(0));
    }).align(prawo);
    pozycje.detail.add(160, 24, [this](const Context &) { return Pole(QPozycja, "wartosc", "########0.00"); })
        .align(prawo);
    pozycje.detail.add(184, 24, [this](const Context &) { return Pole(QPozycja, "pow_udz", "#######0"); })
        .align(prawo);
    pozycje.detail.add(208, 24, [this](const Context &) { return Pole(QPozycja, "cKwota", "######0.00"); })
        .align(prawo);
    pozycje.detail.add(232, 22, [this](const Context &) { return Pole(QPozycja, "cVat", "####0.00"); }).align(prawo);
    pozycje.detail.add(254, 23, [this](const Context &) { return Pole(QPozycja, "cBrutto", "######0.00"); })
        .align(prawo);
    // The figures passed are the first holder column's width (50) and the x and width of the
    // amount, VAT and gross columns.
    Obramuj(dzialki, pozycje, 50, 208, 24, 232, 22, 254, 23);
}
