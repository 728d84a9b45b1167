/*
 * Builds the landscape statement printout as report bands: a title band with the print date and
 * heading, a column header and framed detail fields over the result query, a summary row of
 * totals, and a page footer with the page number and heading. Column widths are fixed in
 * millimetres. Hidden and change columns drop to zero, and the third description column takes what
 * remains of the 277 mm line. Headers, fields and totals step along the same widths, so they line
 * up.
 */
#include "update/repZestawienia.h"

#include "platform/db/Query.h"

#include <QDate>

using platform::report::Context;
using platform::report::Level;

TrepZestawienia::TrepZestawienia(platform::db::Query *wynik, const KolumnyZestawienia &kolumny, bool roznicowy,
                                 const QString &naglowek, const SumyZestawienia &sumy)
    : Label_zestawienie(naglowek)
{
    title = QStringLiteral("Zestawienie");
    orientation = QPageLayout::Landscape;
    const double szerokosc = 277;

    // Widths on paper (mm) of the seven columns; the description columns that
    // the grid hides are left out and the third takes what they leave.
    const char *const pola[7] = {"opis1", "opis2", "opis3", "pow", "wart", "dpow", "dwart"};
    const QString naglowki[7] = {kolumny.tytuly[0], kolumny.tytuly[1], kolumny.tytuly[2], QStringLiteral("POW.[ha]"),
                                 QStringLiteral("WARTOŚĆ [zł]"), QStringLiteral("ZM.POW.[ha]"),
                                 QStringLiteral("ZM.WARTOŚCI [zł]")};
    const char *const formaty[7] = {"", "", "", "#######0.0000", "#########0.00", "########0.0000", "#########0.00"};
    double mm[7] = {25, 60, 0, 32, 38, 32, 38};
    for (int i = 0; i < 2; ++i)
        if (kolumny.szerokosci[i] < 1)
            mm[i] = 0;
    if (!roznicowy)
        mm[5] = mm[6] = 0;
    // Example: with all columns shown and roznicowy set, 277-25-60-32-38-32-38 gives 52 mm;
    // without the change columns it gives 122 mm.
    mm[2] = szerokosc - mm[0] - mm[1] - mm[3] - mm[4] - mm[5] - mm[6];

    const QString data = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    titleBand().add(0, 60, QStringLiteral("Data wydruku: ") + data);
    titleBand().line();
    titleBand().add(0, szerokosc, Label_zestawienie).bold().size(11).wrap();
    titleBand().spaceAfter(3);

    Level &wiersze = master(wynik);
    double x = 0;
    for (int i = 0; i < 7; ++i) {
        // A zero-width column gets neither header nor field, and x does not advance, so the later
        // columns close up.
        if (mm[i] <= 0)
            continue;
        // Indices 3 to 6 are the numeric columns: right-aligned and unwrapped, while the
        // description columns wrap.
        const bool liczba = i >= 3;
        const Qt::Alignment wyrownanie = liczba ? Qt::AlignRight : Qt::AlignLeft;
        columnHeader().add(x, mm[i], naglowki[i]).bold().frame().align(wyrownanie);
        wiersze.detail.field(x, mm[i], QString::fromLatin1(pola[i]), QString::fromLatin1(formaty[i]))
            .frame()
            .wrap(!liczba)
            .align(wyrownanie);
        x += mm[i];
    }

    // The totals under their columns.
    double xs = mm[0] + mm[1] + mm[2];
    // The label spans all three description columns, so xs starts each total at the same x as its
    // detail column.
    summary().add(0, xs, QStringLiteral("Razem:")).bold().align(Qt::AlignRight);
    // With the decimal comma of the detail lines above them.
    const QString teksty[4] = {sumy.pow.toPolishString(4), sumy.wart.toPolishString(2), sumy.dpow.toPolishString(4),
                               sumy.dwart.toPolishString(2)};
    // Column i takes teksty[i - 3], and zero-width columns are skipped here as in the detail loop,
    // so xs stays in step with x.
    for (int i = 3; i < 7; ++i) {
        if (mm[i] <= 0)
            continue;
        summary().add(xs, mm[i], teksty[i - 3]).bold().frame().align(Qt::AlignRight);
        xs += mm[i];
    }

    // The page number is read from the render context of each page.
    pageFooter().add(0, 40, [](const Context &c) { return QStringLiteral("numer strony: %1").arg(c.page); });
    pageFooter().add(45, szerokosc - 45, Label_zestawienie).size(7).align(Qt::AlignRight);
}
