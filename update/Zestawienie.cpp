/*
 * Builds the summary window's column layout, caption and totals. KolumnyWyniku starts from seven
 * titles and widths and adjusts them by summary kind and by whether the summary shows differences.
 * TekstZakresu, TekstTytulu and NaglowekZestawienia compose the caption text from range, state and
 * kind. SumujZestawienie adds up the four numeric columns of the result.
 */
#include "update/Zestawienie.h"

#include "platform/db/Query.h"

using platform::db::Decimal;

KolumnyZestawienia KolumnyWyniku(int rodzaj, bool roznicowy)
{
    // The two change columns start at width 0 and get a width only below, for a difference
    // summary.
    KolumnyZestawienia k{{QStringLiteral("Opis1"), QStringLiteral("Opis2"), QStringLiteral("Opis3"),
                          QStringLiteral("Pow. [ha]"), QStringLiteral("Wartość [zł]"), QStringLiteral("Zm. pow. [ha]"),
                          QStringLiteral("Zm. wartości [zł]")},
                         {0, 0, 250, 90, 110, 0, 0}};
    switch (rodzaj) {
    case zsObreby:
        k.tytuly[1] = QStringLiteral("JEDN.EWID");
        k.tytuly[2] = QStringLiteral("OBRĘB");
        k.szerokosci[1] = 161;
        break;
    case zsRodzajeOsob:
        k.tytuly[2] = QStringLiteral("RODZAJ OSOBY");
        break;
    case zsWladanie:
        k.tytuly[2] = QStringLiteral("CHARAKTER WŁADANIA");
        break;
    case zsUzytkowanie:
        k.tytuly[0] = QStringLiteral("KRŚT");
        k.tytuly[1] = QStringLiteral("NADRZĘDNE");
        k.tytuly[2] = QStringLiteral("RODZAJ UŻYTK.GRUNTU");
        k.szerokosci[0] = 66;
        k.szerokosci[1] = 161;
        break;
    // Any kind other than the four named, values out of range included.
    default:
        // The acquisition modes get a title of their own rather than the
        // previous statement's columns.
        k.tytuly[2] = QStringLiteral("SPOSÓB POZYSKANIA");
        break;
    }
    if (roznicowy) {
        k.szerokosci[5] = 85;
        k.szerokosci[6] = 110;
    }
    return k;
}

QString TekstZakresu(int zakres, const QString &jednostka, const QStringList &numeryObrebow)
{
    switch (zakres) {
    case zkCalaBaza:
        return QStringLiteral(" .Zakres: Cała baza ");
    case zkJednostka:
        return QStringLiteral(" .Zakres: ") + jednostka;
    // Every zakres other than the two above. Each precinct number is followed by ", ", then
    // trimmed() drops the trailing space (and the leading one) and chop drops the comma. Jednostka
    // "X" with "1", "2" gives ".Zakres: wybrane obręby z jedn.ewid.: X :1, 2"; with no numbers,
    // chop removes the ":".
    default: {
        QString t = QStringLiteral(" .Zakres: wybrane obręby z jedn.ewid.: ") + jednostka + QStringLiteral(" :");
        for (const QString &n : numeryObrebow)
            t += n + QStringLiteral(", ");
        t = t.trimmed();
        t.chop(1);
        return t;
    }
    }
}

QString TekstTytulu(bool roznicowy, const QString &dataStanu, const QString &opisStanu, const QString &zakres)
{
    QString t;
    if (roznicowy)
        t = QStringLiteral("Różnicowe: Stan aktualny - stan wg daty:") + dataStanu + u' ' + opisStanu.trimmed();
    // Without roznicowy the title is only the range text.
    return t + zakres;
}

QString NaglowekZestawienia(int rodzaj, const QString &tytul)
{
    static const char *const slowa[] = {"Zestawienie obrębowe ", "Zestawienie wg statusu osoby ",
                                        "Zestawienie wg charakteru władania ", "Zestawienie wg grup rodzajowych ",
                                        "Zesatwienie wg sposobu pozyskania "};
    // A kind outside 0..4 falls back to the first heading.
    return QString::fromUtf8(slowa[rodzaj >= 0 && rodzaj <= 4 ? rodzaj : 0]) + tytul;
}

QString SumyZestawienia::tekstStatusu() const
{
    return QStringLiteral("SUMA: POW.[ha]:") + tekstPow() + QStringLiteral(" ZMIANA POW.[ha]:") + tekstDpow() +
           QStringLiteral("  WARTOŚĆ [zł]:") + tekstWart() + QStringLiteral("  ZMIANA WART.[zł]:") + tekstDwart();
}

SumyZestawienia SumujZestawienie(const platform::db::Query &wynik, int rodzaj)
{
    SumyZestawienia s;
    // An inactive result gives the sums in their default state.
    if (!wynik.isActive())
        return s;
    const int o2 = wynik.fieldIndex(QStringLiteral("opis2"));
    const int kolumny[4] = {wynik.fieldIndex(QStringLiteral("pow")), wynik.fieldIndex(QStringLiteral("wart")),
                            wynik.fieldIndex(QStringLiteral("dpow")), wynik.fieldIndex(QStringLiteral("dwart"))};
    Decimal *cele[4] = {&s.pow, &s.wart, &s.dpow, &s.dwart};
    for (int row = 0; row < wynik.recordCount(); ++row) {
        // In the land-use summary, rows whose opis2 is blank after trimming add nothing to the
        // totals.
        if (rodzaj == zsUzytkowanie && wynik.valueAt(row, o2).toString().trimmed().isEmpty())
            continue;
        for (int i = 0; i < 4; ++i) {
            const QVariant v = wynik.valueAt(row, kolumny[i]);
            // Null or unparsable cells add nothing. Each column is summed on its own, so one bad
            // cell does not drop the row's other values.
            if (v.isNull())
                continue;
            if (const auto d = Decimal::fromString(v.toString()))
                *cele[i] += *d;
        }
    }
    return s;
}
