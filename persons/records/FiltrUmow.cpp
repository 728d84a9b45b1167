#include "persons/records/FiltrUmow.h"

#include "parcels/filter/ParcelFilter.h"

#include <QDate>

WynikFiltruUmow WarunekFiltruUmow(const KryteriaFiltruUmow &k)
{
    WynikFiltruUmow wynik;
    QString tekst;
    QVariantMap parametry;
    auto wzor = [&](const QString &wpisany, const char *nazwa, const QString &kryterium) {
        const QString t = wpisany.trimmed();
        if (t.isEmpty())
            return;
        tekst += kryterium;
        parametry.insert(QString::fromLatin1(nazwa), t);
    };
    // A bound of a date column; false for a text that is no date.
    auto data = [&](const QString &wpisany, const char *kolumna, bool gorna) {
        const parcels::ParsedDate d = parcels::parseMaskDate(wpisany);
        if (!d.valid)
            return false;
        if (d.iso.isEmpty())
            return true;
        const QString k = QString::fromLatin1(kolumna);
        const QString parametr = k + (gorna ? QStringLiteral("_do") : QStringLiteral("_od"));
        QDate dzien = QDate::fromString(d.iso, Qt::ISODate);
        // Before the next day: the whole last day.
        if (gorna)
            dzien = dzien.addDays(1);
        tekst += QStringLiteral(" and u.%1%2:%3").arg(k, gorna ? QStringLiteral("<") : QStringLiteral(">="),
                                                       parametr);
        parametry.insert(parametr, dzien);
        return true;
    };

    wzor(k.rodzaj, "rodzaj",
         QStringLiteral(" and u.rodzaj in (select kod from M_SLOWNIK where typ=26 and "
                        "patindex(:rodzaj,opis)>0 ) "));
    wzor(k.sygnatura, "sygnatura", QStringLiteral(" and patindex(:sygnatura,u.sygnatura)>0 "));
    const struct {
        const QString &tekst;
        const char *kolumna;
        bool gorna;
        const char *blad;
    } daty[] = {
        {k.dataOd, "data", false, "Zła data umowy OD"},
        {k.dataDo, "data", true, "Zła data umowy DO"},
        {k.koniecOd, "data_koniec", false, "Zła data zakończenia OD"},
        {k.koniecDo, "data_koniec", true, "Zła data zakończenia DO"},
    };
    for (const auto &d : daty) {
        if (!data(d.tekst, d.kolumna, d.gorna)) {
            wynik.blad = QString::fromUtf8(d.blad);
            return wynik;
        }
    }
    wzor(k.sposob, "sposob",
         QStringLiteral(" and u.sposob in (select kod from M_SLOWNIK where typ=27 and "
                        "patindex(:sposob,opis)>0 ) "));
    wzor(k.opis, "opis", QStringLiteral(" and patindex(:opis,u.opis)>0 "));

    if (!tekst.isEmpty()) {
        wynik.tekst = QStringLiteral(" where ") + tekst.mid(4);
        wynik.parametry = parametry;
    }
    return wynik;
}
