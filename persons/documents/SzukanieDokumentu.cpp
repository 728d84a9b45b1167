/*
 * Builds the parameterised condition of the editor's search, and holds the one shared
 * WyborDokumentow.
 */
#include "persons/documents/SzukanieDokumentu.h"

WarunekDokumentow WarunekSzukania(const KryteriaDokumentu &k)
{
    WarunekDokumentow w;
    QString tekst;
    // Each text is trimmed and wrapped in "%", so a signature typed as " A1 " is found anywhere in
    // the column through ilike.
    auto wzor = [](const QString &t) { return QVariant(u'%' + t.trimmed() + u'%'); };
    // Kind and signature are always added, even when zero or empty. An empty signature becomes
    // "%%", which matches any non-null signature.
    tekst += QStringLiteral(" and d.rodzaj = :rodzaj");
    w.parametry.insert(QStringLiteral("rodzaj"), k.rodzaj);
    tekst += QStringLiteral(" and d.sygnatura ilike :sygnatura");
    w.parametry.insert(QStringLiteral("sygnatura"), wzor(k.sygnatura));
    if (k.zrodlo > 0) {
        tekst += QStringLiteral(" and d.zrodlo = :zrodlo");
        w.parametry.insert(QStringLiteral("zrodlo"), k.zrodlo);
    }
    const struct {
        const char *kolumna;
        QDate data;
    } daty[] = {{"data_dok", k.dataDok}, {"data_upraw", k.dataUpraw}, {"data_wplywu", k.dataWplywu}};
    for (const auto &d : daty) {
        if (!d.data.isValid())
            continue;
        const QString nazwa = QString::fromLatin1(d.kolumna);
        // The whole day, whatever time of day the column holds.
        tekst += QStringLiteral(" and d.%1 >= :%1 and d.%1 < :%1_do").arg(nazwa);
        w.parametry.insert(nazwa, d.data);
        w.parametry.insert(nazwa + QStringLiteral("_do"), d.data.addDays(1));
    }
    if (!k.opis.trimmed().isEmpty()) {
        tekst += QStringLiteral(" and d.opis ilike :opis");
        w.parametry.insert(QStringLiteral("opis"), wzor(k.opis));
    }
    // mid(5) drops the " and " of the first clause. The kind clause is always first, so there is
    // always one to drop.
    w.tekst = QStringLiteral(" where ") + tekst.mid(5) + QStringLiteral(" order by d.sygnatura ");
    return w;
}

WyborDokumentow &wyborDokumentow()
{
    // A function-local static: one instance for the whole program, created on the first call.
    static WyborDokumentow wybor;
    return wybor;
}
