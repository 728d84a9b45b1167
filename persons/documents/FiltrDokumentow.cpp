#include "persons/documents/FiltrDokumentow.h"

#include "parcels/filter/ParcelFilter.h"

#include <QDate>

WynikFiltruDokumentow WarunekFiltruDokumentow(const KryteriaFiltruDokumentow &k)
{
    WynikFiltruDokumentow wynik;
    QString tekst;
    QVariantMap parametry;
    auto wzor = [&](const QString &wpisany, const char *nazwa, const QString &kryterium) {
        const QString t = wpisany.trimmed();
        if (t.isEmpty())
            return;
        tekst += kryterium;
        parametry.insert(QString::fromLatin1(nazwa), t);
    };
    wzor(k.rodzaj, "rodzaj",
         QStringLiteral(" and d.rodzaj in (select kod from M_SLOWNIK where typ=15 and "
                        "patindex(:rodzaj,opis)>0 ) "));
    wzor(k.sygnatura, "sygnatura", QStringLiteral(" and patindex(:sygnatura,d.sygnatura)>0 "));
    wzor(k.zrodlo, "zrodlo",
         QStringLiteral(" and d.zrodlo in (select kod from M_SLOWNIK where typ=11 and "
                        "patindex(:zrodlo,opis)>0 ) "));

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
        const parcels::ParsedDate od = parcels::parseMaskDate(d.od);
        if (!od.valid) {
            wynik.blad = QString::fromUtf8(d.bladOd);
            return wynik;
        }
        if (!od.iso.isEmpty()) {
            tekst += QStringLiteral(" and d.%1>=:%1_od").arg(kolumna);
            parametry.insert(kolumna + QStringLiteral("_od"), QDate::fromString(od.iso, Qt::ISODate));
        }
        const parcels::ParsedDate do_ = parcels::parseMaskDate(d.do_);
        if (!do_.valid) {
            wynik.blad = QString::fromUtf8(d.bladDo);
            return wynik;
        }
        if (!do_.iso.isEmpty()) {
            // Before the next day: the whole last day, to its last fraction
            // of a second.
            tekst += QStringLiteral(" and d.%1<:%1_do").arg(kolumna);
            parametry.insert(kolumna + QStringLiteral("_do"),
                             QDate::fromString(do_.iso, Qt::ISODate).addDays(1));
        }
    }
    wzor(k.opis, "opis", QStringLiteral(" and patindex(:opis,d.opis)>0 "));

    if (!tekst.isEmpty()) {
        wynik.warunek.tekst = QStringLiteral(" where ") + tekst.mid(4);
        wynik.warunek.parametry = parametry;
    }
    return wynik;
}
