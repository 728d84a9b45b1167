#include "persons/unique/WyborOsobSql.h"

QString ZapytanieWyboruOsob()
{
    // The descriptions come from the view by joins rather than from the
    // description function per holder row: the function per row takes a
    // minute on a county's register. Each person once (distinct), also when
    // it holds many parcels.
    return QStringLiteral(
        "select distinct coalesce(V.opis, '') as nazwa, P.rodzaj_osoby, P.osoba, S.opis\n"
        "from M_PODMIOT P\n"
        "join M_SLOWNIK S on S.kod = P.rodzaj_osoby and S.typ = 12\n"
        "left join V_OPIS_OSOBY V on V.kod = P.osoba\n"
        "where P.kz is null and P.osoba is not null\n"
        "and not exists (select 1 from M_SLOWNIK_UNIK_ELEM E\n"
        "                 where E.osoba = P.osoba and E.rodzaj_osoba = P.rodzaj_osoby)\n"
        "and strpos(lower(coalesce(V.opis, '')), lower(cast(:opis as varchar) collate pl)) > 0\n");
}

QString WarunekRodzajuOsob(RodzajWyboru rodzaj)
{
    switch (rodzaj) {
    case RodzajWyboru::OsobaFizyczna:
        return QStringLiteral("and S.kodSIT = 0\n");
    case RodzajWyboru::Malzenstwo:
        return QStringLiteral("and S.kodSIT = 1\n");
    case RodzajWyboru::OsobaPrawna:
        break;
    }
    // Legal persons and group entities.
    return QStringLiteral("and S.kodSIT not in (0,1)\n");
}

QString ZapytanieWyboruOsob(const QString &zapytanieBazowe, RodzajWyboru rodzaj)
{
    return zapytanieBazowe + WarunekRodzajuOsob(rodzaj) + QStringLiteral("order by 1, 3");
}
