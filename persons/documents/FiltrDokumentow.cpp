/*
 * Turns the clerk's filter criteria into a parameterised condition by passing each criterion to
 * one WarunekKryteriow, which collects the condition text and the named parameters. The order is:
 * kind, signature and source patterns, then the three date ranges, then the description pattern.
 * The first date text that is no date stops the work and returns its message. In that case the
 * condition text stays empty.
 */
#include "persons/documents/FiltrDokumentow.h"

#include "persons/WarunekKryteriow.h"

WynikFiltruDokumentow WarunekFiltruDokumentow(const KryteriaFiltruDokumentow &k)
{
    WynikFiltruDokumentow wynik;
    WarunekKryteriow w;
    // Kind and source are matched by their M_SLOWNIK descriptions (typ 15 and typ 11). A document
    // passes when its code is that of any description the pattern matches.
    w.Wzor(k.rodzaj, QStringLiteral("rodzaj"),
           QStringLiteral(" and d.rodzaj in (select kod from M_SLOWNIK where typ=15 and "
                          "patindex(:rodzaj,opis)>0 ) "));
    w.Wzor(k.sygnatura, QStringLiteral("sygnatura"), QStringLiteral(" and patindex(:sygnatura,d.sygnatura)>0 "));
    w.Wzor(k.zrodlo, QStringLiteral("zrodlo"),
           QStringLiteral(" and d.zrodlo in (select kod from M_SLOWNIK where typ=11 and "
                          "patindex(:zrodlo,opis)>0 ) "));

    // Each entry names a column, the two edit texts bound by reference to k, and the message for
    // each bound. The table lives only in this call, inside k's lifetime.
    const struct {
        const char *kolumna;
        const QString &od, &do_;
        const char *bladOd, *bladDo;
    } daty[] = {
        {"data_dok", k.dataDokOd, k.dataDokDo, "Zła data dokumentu OD", "Zła data dokumentu DO"},
        {"data_upraw", k.dataUprawOd, k.dataUprawDo, "Zła data uprawomocnienia dokumentu OD",
         "Zła data uprawomocnienia dokumentu DO"},
        {"data_wplywu", k.dataWplywuOd, k.dataWplywuDo, "Zła data wpływu dokumentu OD",
         "Zła data wpływu dokumentu DO"},
    };
    for (const auto &d : daty) {
        const QString kolumna = QString::fromLatin1(d.kolumna);
        // The parameter names come from the column name, for example data_dok_od and data_dok_do.
        // The last argument is false for the lower bound and true for the upper bound.
        if (!w.Data(d.od, QStringLiteral("d.") + kolumna, kolumna + QStringLiteral("_od"), false)) {
            wynik.blad = QString::fromUtf8(d.bladOd);
            // Returning here leaves warunek empty and only blad set. Anything gathered so far is
            // dropped.
            return wynik;
        }
        if (!w.Data(d.do_, QStringLiteral("d.") + kolumna, kolumna + QStringLiteral("_do"), true)) {
            wynik.blad = QString::fromUtf8(d.bladDo);
            return wynik;
        }
    }
    w.Wzor(k.opis, QStringLiteral("opis"), QStringLiteral(" and patindex(:opis,d.opis)>0 "));

    wynik.warunek.tekst = w.Tekst();
    // Parameters are attached only when some criterion produced text. With no criteria the result
    // has neither text nor parameters.
    if (!wynik.warunek.tekst.isEmpty())
        wynik.warunek.parametry = w.Parametry();
    return wynik;
}
