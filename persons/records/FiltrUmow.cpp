/*
 * Builds the contract picker's condition by feeding the criteria, in a fixed order, to one
 * WarunekKryteriow: kind and signature patterns, the four date bounds, then way of use and
 * description. The first date that fails stops the build and returns that date's message, with
 * empty text and no parameters. Otherwise the collected text and parameters are returned.
 */
#include "persons/records/FiltrUmow.h"

#include "persons/WarunekKryteriow.h"

WynikFiltruUmow WarunekFiltruUmow(const KryteriaFiltruUmow &k)
{
    WynikFiltruUmow wynik;
    WarunekKryteriow w;
    w.Wzor(k.rodzaj, QStringLiteral("rodzaj"),
           QStringLiteral(" and u.rodzaj in (select kod from M_SLOWNIK where typ=26 and "
                          "patindex(:rodzaj,opis)>0 ) "));
    w.Wzor(k.sygnatura, QStringLiteral("sygnatura"), QStringLiteral(" and patindex(:sygnatura,u.sygnatura)>0 "));
    // The table's order decides which message wins: a bad dataOd is reported before a bad dataDo.
    // gorna marks the upper bounds.
    const struct {
        const QString &tekst;
        const char *kolumna, *parametr;
        bool gorna;
        const char *blad;
    } daty[] = {
        {k.dataOd, "u.data", "data_od", false, "Zła data umowy OD"},
        {k.dataDo, "u.data", "data_do", true, "Zła data umowy DO"},
        {k.koniecOd, "u.data_koniec", "data_koniec_od", false, "Zła data zakończenia OD"},
        {k.koniecDo, "u.data_koniec", "data_koniec_do", true, "Zła data zakończenia DO"},
    };
    for (const auto &d : daty) {
        if (!w.Data(d.tekst, QString::fromLatin1(d.kolumna), QString::fromLatin1(d.parametr), d.gorna)) {
            wynik.blad = QString::fromUtf8(d.blad);
            return wynik;
        }
    }
    w.Wzor(k.sposob, QStringLiteral("sposob"),
           QStringLiteral(" and u.sposob in (select kod from M_SLOWNIK where typ=27 and "
                          "patindex(:sposob,opis)>0 ) "));
    w.Wzor(k.opis, QStringLiteral("opis"), QStringLiteral(" and patindex(:opis,u.opis)>0 "));
    wynik.tekst = w.Tekst();
    // Parameters are carried only together with a condition text that names them.
    if (!wynik.tekst.isEmpty())
        wynik.parametry = w.Parametry();
    return wynik;
}
