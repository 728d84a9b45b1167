/*
 * Moves a TAdresKoresp to and from M_ADRES_KORESP with bound parameters: read the object's row of
 * the kind with the lowest key, insert one and return its new key, update by object and kind, or
 * delete by key. Insert and update bind the same seven parameters through ustawPola, which turns a
 * key of 0 or less and blank texts into typed nulls and cuts texts to the column widths.
 */
#include "persons/editors/AdresKoresp.h"

#include "platform/db/Command.h"
#include "platform/db/Query.h"

using platform::db::Command;
using platform::db::Query;

namespace {

constexpr int DlugoscKoduPocztowego = 6;
constexpr int DlugoscNumeru = 50;

// A key of 0 or below is bound as a typed integer null, so no place or street is stored.
QVariant kluczLubNull(int kod) { return kod > 0 ? QVariant(kod) : QVariant(QMetaType(QMetaType::Int)); }

// Cuts first and tests blankness on the cut text, but keeps its spaces. Example: "00-950 X"
// becomes "00-950", and "   " becomes null.
QVariant tekstLubNull(const QString &tekst, int dlugosc)
{
    const QString t = tekst.left(dlugosc);
    return t.trimmed().isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t);
}

// The columns of an address as parameters of a statement or a query.
template <class Polecenie>
void ustawPola(Polecenie &polecenie, const TAdresKoresp &adres)
{
    // Works for both Query and Command. The update uses obiekt and rodzaj_obiekt only in its where
    // clause.
    polecenie.setParam(QStringLiteral("obiekt"), adres.obiekt);
    polecenie.setParam(QStringLiteral("rodzaj_obiekt"), adres.rodzaj_obiekt);
    polecenie.setParam(QStringLiteral("km"), kluczLubNull(adres.km));
    polecenie.setParam(QStringLiteral("ku"), kluczLubNull(adres.ku));
    polecenie.setParam(QStringLiteral("kod_p"), tekstLubNull(adres.kod_p, DlugoscKoduPocztowego));
    polecenie.setParam(QStringLiteral("nrd"), tekstLubNull(adres.nrd, DlugoscNumeru));
    polecenie.setParam(QStringLiteral("nrl"), tekstLubNull(adres.nrl, DlugoscNumeru));
}

} // namespace

bool TAdresKoresp::pusty() const
{
    return km <= 0 && ku <= 0 && kod_p.trimmed().isEmpty() && nrd.trimmed().isEmpty()
           && nrl.trimmed().isEmpty();
}

// With several rows for the object and kind, the one with the lowest key is returned. A null km or
// ku reads back as 0.
std::optional<WierszAdresuKoresp> CzytajAdresKoresp(platform::db::Connection *polaczenie, int obiekt,
                                                    int rodzajObiektu)
{
    Query q(polaczenie);
    q.setSql(QStringLiteral("select kod, obiekt, rodzaj_obiekt, km, ku, kod_p, nrd, nrl "
                            "from M_ADRES_KORESP where obiekt = :obiekt and rodzaj_obiekt = :rodzaj "
                            "order by kod limit 1"));
    q.setParam(QStringLiteral("obiekt"), obiekt);
    q.setParam(QStringLiteral("rodzaj"), rodzajObiektu);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    WierszAdresuKoresp w;
    w.kod = q.field(QStringLiteral("kod")).toInt();
    w.adres.obiekt = q.field(QStringLiteral("obiekt")).toInt();
    w.adres.rodzaj_obiekt = q.field(QStringLiteral("rodzaj_obiekt")).toInt();
    w.adres.km = q.field(QStringLiteral("km")).toInt();
    w.adres.ku = q.field(QStringLiteral("ku")).toInt();
    w.adres.kod_p = q.field(QStringLiteral("kod_p")).toString();
    w.adres.nrd = q.field(QStringLiteral("nrd")).toString();
    w.adres.nrl = q.field(QStringLiteral("nrl")).toString();
    return w;
}

int WstawAdresKoresp(platform::db::Connection *polaczenie, const TAdresKoresp &adres)
{
    Query q(polaczenie);
    q.setSql(QStringLiteral("insert into M_ADRES_KORESP (obiekt, rodzaj_obiekt, km, ku, kod_p, nrd, nrl) "
                            "values (:obiekt, :rodzaj_obiekt, :km, :ku, :kod_p, :nrd, :nrl) returning kod"));
    ustawPola(q, adres);
    q.open();
    // Column 0 is the key that the returning clause gives back.
    return q.field(0).toInt();
}

// Changes every row of the object and kind and inserts nothing. It returns 0 when the object has
// no row.
int ZmienAdresKoresp(platform::db::Connection *polaczenie, const TAdresKoresp &adres)
{
    Command polecenie(polaczenie);
    polecenie.setCommandText(QStringLiteral(
        "update M_ADRES_KORESP set km = :km, ku = :ku, kod_p = :kod_p, nrd = :nrd, nrl = :nrl "
        "where obiekt = :obiekt and rodzaj_obiekt = :rodzaj_obiekt"));
    ustawPola(polecenie, adres);
    return polecenie.execute();
}

void UsunAdresKoresp(platform::db::Connection *polaczenie, int kod)
{
    Command polecenie(polaczenie);
    polecenie.setCommandText(QStringLiteral("delete from M_ADRES_KORESP where kod = :kod"));
    polecenie.setParam(QStringLiteral("kod"), kod);
    polecenie.execute();
}
