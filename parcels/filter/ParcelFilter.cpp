/*
 * Turns the parcel search criteria into one SQL condition over the parcel table d, plus a sort
 * order, optional person searches and a state-treasury flag. buildParcelFilter sets the sort, then
 * runs a Builder whose build appends one " and ..." fragment per criterion group to its string M,
 * in a fixed order, and finally strips the leading " and". Any bad field throws a Refusal out of
 * the helpers. buildParcelFilter catches it and returns a result that holds only the sort and the
 * error. The three parse functions are also used on their own by the dialog to check fields.
 */
#include "parcels/filter/ParcelFilter.h"

#include "app/GlobalProcedures.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QRegularExpression>

namespace parcels {

using platform::db::quote;

std::optional<QString> parseDecimal(const QString &text)
{
    // Group 1 is the sign, group 2 the whole digits and group 3 the fraction digits. Either digit
    // group may be empty, so the empty-check below is what rejects "" and ".".
    static const QRegularExpression number(
        QStringLiteral("^([+-]?)(\\d*)(?:[.,](\\d*))?$"));
    const QString t = text.trimmed();
    const auto m = number.match(t);
    // The length limit is checked only after the pattern matches. Any text over 40 characters is
    // refused even if it is a well-formed number.
    if (!m.hasMatch() || t.size() > 40)
        return std::nullopt;
    const QString whole = m.captured(2), fraction = m.captured(3);
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    // A "+" sign is dropped and only "-" is kept.
    QString result = m.captured(1) == QLatin1String("-") ? QStringLiteral("-") : QString();
    result += whole.isEmpty() ? QStringLiteral("0") : whole;
    if (!fraction.isEmpty())
        result += u'.' + fraction;
    return result;
}

// At most nine digits are accepted, so every accepted text fits in an int. Ten or more digits give
// nullopt rather than an overflowed value.
std::optional<int> parseInteger(const QString &text)
{
    static const QRegularExpression integer(QStringLiteral("^[+-]?\\d{1,9}$"));
    const QString t = text.trimmed();
    if (!integer.match(t).hasMatch())
        return std::nullopt;
    return t.toInt();
}

// Three outcomes are possible. Nothing typed gives a valid result with an empty iso. A full date
// gives a valid result with an ISO text. Anything else gives valid=false.
ParsedDate parseMaskDate(const QString &text)
{
    // Underscores are the mask's blank places. Removing them first makes an untouched mask reduce
    // to separators only.
    QString t = text;
    t.remove(u'_');
    t = t.trimmed();
    // A mask holding only separators or spaces counts as nothing typed. It returns the default
    // {true, ""}, which callers skip without refusing.
    static const QRegularExpression separatorsOnly(QStringLiteral("^[-/. ]*$"));
    if (separatorsOnly.match(t).hasMatch())
        return {};
    // Spaces are removed only after the blank-mask test, so spaces left between the parts do not
    // break the date pattern.
    t.remove(u' ');
    static const QRegularExpression isoLike(
        QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})$"));
    // Year first, four digits; month and day take one or two digits. The three separators may each
    // be "-", "/" or ".", and need not match one another.
    const auto m = isoLike.match(t);
    if (!m.hasMatch())
        return {false, {}};
    // QDate rejects out-of-range months and days, so a well-shaped but impossible date is refused.
    // A valid one comes back with month and day padded to two digits.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return {false, {}};
    return {true, date.toString(Qt::ISODate)};
}

namespace {

// A field the search refuses.
struct Refusal {
    QString message;
    QString field;
    // Captions default to the generic error caption. Only the list-selection refusals give their
    // own.
    QString caption = QStringLiteral("Błąd");
};

// Each item goes through quote; an empty list gives "()". Every caller checks for an empty list
// before calling.
QString quotedList(const QStringList &items)
{
    QStringList quoted;
    for (const QString &item : items)
        quoted << quote(item);
    return '(' + quoted.join(',') + ')';
}

QString numberList(const QList<int> &codes)
{
    QStringList texts;
    for (int code : codes)
        texts << QString::number(code);
    return '(' + texts.join(',') + ')';
}

// Builder holds a reference to the criteria, so it must not outlive them. buildParcelFilter uses
// it only as a temporary. Its methods append to M, and build must run only once per Builder.
class Builder {
public:
    // kop is kept as text because it is only ever spliced into the T_WYBOR subqueries.
    Builder(const ParcelFilterCriteria &c, int kop, int kodZmiany)
        : c(c), kop(QString::number(kop)), kodZmiany(kodZmiany)
    {
        // S opens a subquery's where clause so that further " and"-stripped criteria can follow.
        // It adds "kz is null" unless closed rows are wanted too. S0 is the same clause with
        // nothing to follow, and is empty when c.deleted is set.
        S = c.deleted ? QStringLiteral("where ") : QStringLiteral(" where kz is null and ");
        S0 = c.deleted ? QString() : QStringLiteral(" where kz is null ");
    }

    void build(ParcelFilterResult &r);

private:
    static QString T(const QString &text) { return text.trimmed(); }

    // " and patindex('pattern',expr)>0 " around the text's pattern.
    static QString patindex(const QString &text, const QString &expr)
    {
        return QStringLiteral("patindex(") + quote(T(text)) + u',' + expr + QStringLiteral(")>0");
    }
    // A pattern criterion: prefix + the quoted pattern + suffix, when given.
    static void pattern(QString &to, const QString &text, const QString &prefix,
                        const QString &suffix)
    {
        // Blank or whitespace-only text adds nothing. Otherwise the trimmed, quoted text sits
        // between prefix and suffix, so the prefix normally ends with "patindex(".
        if (!T(text).isEmpty())
            to += prefix + quote(T(text)) + suffix;
    }
    // Each date prefix ends with an opening quote, and this closes it, giving for example " and
    // u.data>='<iso>'". An unreadable date throws before anything is appended; a blank mask
    // appends nothing.
    static void date(QString &to, const QString &text, const QString &prefix,
                     const QString &message, const QString &field)
    {
        const ParsedDate d = parseMaskDate(text);
        if (!d.valid)
            throw Refusal{message, field};
        if (!d.iso.isEmpty())
            to += prefix + d.iso + u'\'';
    }
    // decimal and integer share one rule: blank text is skipped, and unparsable text throws a
    // Refusal naming the field. Only the normalised number is appended, never the raw text.
    static void decimal(QString &to, const QString &text, const QString &prefix,
                        const QString &message, const QString &field)
    {
        if (T(text).isEmpty())
            return;
        const auto n = parseDecimal(text);
        if (!n)
            throw Refusal{message, field};
        to += prefix + *n;
    }
    static void integer(QString &to, const QString &text, const QString &prefix,
                        const QString &message, const QString &field)
    {
        if (T(text).isEmpty())
            return;
        const auto n = parseInteger(text);
        if (!n)
            throw Refusal{message, field};
        to += prefix + QString::number(*n);
    }

    void planUse();
    void contracts();
    void cases(const ParcelFilterCriteria::Cases &g, int typ, int sprawa);
    void parcelRow();
    void fees();
    void landUses();
    void valuations();
    void documents();
    void utilities();
    void usageGroups();
    void spatialPlan();
    void rights();
    void holders(ParcelFilterResult &r);

    // M holds the fragments in order, each starting with " and". build relies on that
    // four-character prefix when it calls mid(4).
    const ParcelFilterCriteria &c;
    const QString kop;
    const int kodZmiany;
    QString S, S0;
    QString M;
};

// The fragment order is fixed here. It matters only for which Refusal is thrown first when several
// fields are bad, since the fragments are all joined by "and".
void Builder::build(ParcelFilterResult &r)
{
    // Both change conditions use the same key. limitToChange is set only when persons of the
    // change are wanted and the person limit is checked too.
    if (c.changeKod > 0) {
        const QString kod = QString::number(c.changeKod);
        if (c.changedValue)
            M += " and d.kod in (select obiekt from m_ar_str where np=11 and kz=" + kod + ")";
        if (c.personsOfChange) {
            M += " and d.kod in (select obiekt from m_podmiot where rodzaj_obiekt=public.rodzaj_dzialka() and kz1=" + kod + ")";
            if (c.limitPersons)
                r.limitToChange = c.changeKod;
        }
    }
    planUse();
    // Through S this becomes "where kz is null and  rodzaj ..." normally, or "where  rodzaj ..."
    // when closed remarks are included.
    pattern(M, c.remarks, " and d.kod in (select obiekt from M_UWAGI " + S + "  rodzaj in (0,1,10) and patindex(",
            ",tresc)>0 )");
    contracts();
    cases(c.claims, 24, 1);
    cases(c.proceedings, 25, 2);
    parcelRow();
    fees();
    if (c.ownership)
        M += QStringLiteral(" and d.zasob=1 ");
    landUses();
    pattern(M, c.street,
            " and d.kod in (select kd from M_DZ_ADR where kz is null and ka in (select kod from M_ADRES where ku in (select kod from M_ULICA where patindex(",
            ",nazwa)>0 ))) ");
    pattern(M, c.houseNumber,
            " and d.kod in (select kd from M_DZ_ADR where kz is null and ka in (select kod from M_ADRES where patindex(",
            ",nrd)>0 ))");
    date(M, c.feeUpdateFrom, " and d.data_akt_oplata>='", "Zła data akt. opłaty  OD",
         "me_data_akt_oplaty_od");
    {
        QString to;
        // The upper date is built apart from M. That way parcels with no fee-update date also pass
        // an upper bound, which a plain <= would drop.
        date(to, c.feeUpdateTo, "", "Zła data akt. opłaty  DO", "me_data_akt_oplaty_do");
        if (!to.isEmpty())
            M += " and ( d.data_akt_oplata is null or d.data_akt_oplata<='" + to + ")";
    }
    valuations();
    documents();
    utilities();
    usageGroups();
    spatialPlan();
    rights();
    holders(r);
    // The closed-parcel filter is put in front last, so whenever closed parcels are excluded M is
    // not empty. In that case M can be empty below only when c.deleted is set.
    if (!c.deleted)
        M = " and d.kz is NULL " + M;
    if (M.isEmpty()) {
        r.empty = true;
        return;
    }
    // mid(4) drops the leading " and" of the first fragment. For example " and d.kz is NULL  and
    // d.zasob=1 " becomes " d.kz is NULL  and d.zasob=1 ".
    r.warunek = M.mid(4);
}

// If both boxes are checked, "with" wins. The plan rows are matched on kodSIT, not on the parcel
// key used by the other groups.
void Builder::planUse()
{
    const auto &g = c.planUse;
    if (!g.boxes.with && !g.boxes.without)
        return;
    QString P;
    integer(P, g.yearFrom, " and rok>=", "Zły rok planu wykorzystania OD", "edROK_od");
    integer(P, g.yearTo, " and rok<=", "Zły rok planu wykorzystania DO", "edROK_do");
    pattern(P, g.kind, " and rodzaj in (select kod from M_SLOWNIK where typ=28 and patindex(",
            ",opis)>0 )");
    pattern(P, g.description, " and patindex(", ",opis)>0 ");
    const QString head = g.boxes.with ? QStringLiteral(" and d.kodSIT in (select kdSIT from M_DZ_PLAN_WYK ")
                                      : QStringLiteral(" and not d.kodSIT in (select kdSIT from M_DZ_PLAN_WYK ");
    // P's leading " and" is cut so that its first criterion follows S's "where ... and ". With no
    // criteria, S0 alone limits the subquery to open rows, or to all rows when c.deleted is set.
    if (!P.isEmpty())
        M += head + S + P.mid(4) + ")";
    else
        M += head + S0 + ")";
}

// Contract criteria all sit on the joined M_UMOWA row u. The link row uo must be open and tied to
// a parcel, and "with" wins over "without".
void Builder::contracts()
{
    const auto &g = c.contracts;
    if (!g.boxes.with && !g.boxes.without)
        return;
    QString U;
    pattern(U, g.kind, " and u.rodzaj in (select kod from M_SLOWNIK where typ=26 and patindex(",
            ",opis)>0 ) ");
    pattern(U, g.signature, " and patindex(", ",u.sygnatura)>0 ");
    date(U, g.dateFrom, " and u.data>='", "Zła data umowy OD", "edData_OD");
    date(U, g.dateTo, " and u.data<='", "Zła data umowy DO", "edData_DO");
    date(U, g.endFrom, " and u.data_koniec>='", "Zła data zakończenia OD", "edData_koniec_OD");
    date(U, g.endTo, " and u.data_koniec<='", "Zła data zakończenia DO", "edData_koniec_DO");
    pattern(U, g.use, " and u.sposob in (select kod from M_SLOWNIK where typ=27 and patindex(",
            ",opis)>0 ) ");
    pattern(U, g.description, " and patindex(", ",u.opis)>0 ");
    M += (g.boxes.with ? QStringLiteral(" and d.kod in") : QStringLiteral(" and not d.kod in"))
        + QStringLiteral(" (select uo.obiekt from M_UMOWA_OBIEKT uo join M_UMOWA u on uo.kum=u.kod"
                         " where uo.kz is null and uo.obiekt_rodzaj=public.rodzaj_dzialka() ")
        + U + ")";
}

// typ picks the dictionary of kinds and sprawa the case type in M_SPRAWA. build calls this with
// 24/1 for claims and 25/2 for proceedings.
void Builder::cases(const ParcelFilterCriteria::Cases &g, int typ, int sprawa)
{
    if (!g.boxes.with && !g.boxes.without)
        return;
    QString R;
    pattern(R, g.kind,
            " and s.rodzaj in (select kod from M_SLOWNIK where typ=" + QString::number(typ)
                + " and patindex(",
            ",opis)>0 ) ");
    pattern(R, g.content, " and patindex(", ",s.opis)>0 ");
    M += (g.boxes.with ? QStringLiteral(" and d.kod in") : QStringLiteral(" and not d.kod in"))
        + " (select so.obiekt from M_SPRAWA_OBIEKT so join M_SPRAWA s on s.kod=so.ksp and so.kz is null where s.typ="
        + QString::number(sprawa) + " and so.obiekt_rodzaj=public.rodzaj_dzialka() " + R + " )";
}

// Criteria on the parcel row itself, each added directly to M.
void Builder::parcelRow()
{
    if (c.unit > 0)
        M += " and d.ko in (select kod from M_obreby where kje=" + QString::number(c.unit) + ")";
    if (!T(c.precinct).isEmpty())
        M += " and d.ko in (select kod from M_obreby where  ((" + patindex(c.precinct, "numer") + ")or("
            + patindex(c.precinct, "nazwa") + ")) )";
    // A typed inventory number overrides both boxes. Otherwise the "with" box wins over "without".
    if (!T(c.inventoryNumber).isEmpty())
        M += " and d.nr_inwentarzowy = " + quote(c.inventoryNumber);
    else if (c.inventory.with)
        M += QStringLiteral(" and d.nr_inwentarzowy is not null");
    else if (c.inventory.without)
        M += QStringLiteral(" and d.nr_inwentarzowy is null");
    // Keeps parcels having an open holder row whose person kind maps through dictionary 12 to
    // stockKind. The row's holding-kind description must also contain "właścic" or "wieczyst".
    if (c.stockKind > 0)
        M += " and d.kod in (select obiekt from M_PODMIOT where kz is null and rodzaj_obiekt=public.rodzaj_dzialka()"
             " and rodzaj_osoby in (select kod from M_SLOWNIK where typ=12 and kodSIT="
            + QString::number(c.stockKind)
            + ") and kch in (select kod from M_SLOWNIK where typ=6 and (charindex('właścic',opis)>0"
              " or charindex('wieczyst',opis)>0)))";
    pattern(M, c.number, " and patindex(", ",ltrim(d.numer))>0 ");
    pattern(M, c.sheet, " and patindex(", ",ltrim(d.arkusz))>0 ");
    pattern(M, c.oldNumber, " and patindex(", ",d.stary_nrdz)>0 ");
    pattern(M, c.documentFile, " and patindex(", ",d.karta_inw)>0 ");
    pattern(M, c.acquisition, " and d.komuna in (select kod from M_SLOWNIK where typ=1 and patindex(",
            ",opis)>0 ) ");
    // Area and value bounds go through parseDecimal, so "12,5" is written as "12.5".
    decimal(M, c.areaFrom, " and d.pow>=", "Zła powierzchnia działki OD", "ED_pow_OD");
    decimal(M, c.areaTo, " and d.pow<=", "Zła powierzchnia działki DO", "ED_pow_DO");
    decimal(M, c.valueFrom, " and d.wartosc>=", "Zła wartość działki OD", "ED_wartosc_szacunek_OD");
    decimal(M, c.valueTo, " and d.wartosc<=", "Zła wartość działki DO", "ED_wartosc_szacunek_DO");
    // A parcel of area 0 has no value per square metre: it is left out rather
    // than failing the whole search on a division by zero.
    decimal(M, c.valueM2From, " and d.wartosc/nullif(d.pow*10000,0)>=", "Zła wartość 1 m2 działki OD",
            "ED_WARTOSC_M2_OD");
    decimal(M, c.valueM2To, " and d.wartosc/nullif(d.pow*10000,0)<=", "Zła wartość 1 m2 działki DO",
            "ed_WARTOSC_M2_DO");
    // The value kind counts only when its box is checked and a kind is chosen.
    if (c.useValueKind && c.valueKind > 0)
        M += " and d.wartosc_rodzaj=" + QString::number(c.valueKind);
}

// Every fee condition is a test on one open M_Podmiot row that has oplaty=1.
void Builder::fees()
{
    const auto &g = c.fees;
    if (!g.use)
        return;
    // "Without fees" is exclusive: it returns before any of the other fee settings are read.
    if (g.without) {
        M += QStringLiteral(" and not d.kod in (select obiekt from M_Podmiot where kz is null and oplaty=1)");
        return;
    }
    QString F = QStringLiteral(" and oplaty=1");
    if (g.instalments)
        F += QStringLiteral(" and raty=1");
    // A cyclic charge may further require one of the checked percentages. A non-cyclic charge
    // accepts cykl 0 or null, and in that case the percentages are ignored.
    if (g.charges) {
        if (g.cyclic) {
            F += QStringLiteral(" and cykl = 1");
            if (!g.percentages.isEmpty())
                F += " and stawka in (select kod from M_SLOWNIK where typ=21 and procent in "
                    + quotedList(g.percentages) + ")";
        } else {
            F += QStringLiteral(" and (cykl=0 or cykl is NULL)");
        }
    }
    if (g.discountUse) {
        F += QStringLiteral(" and znizka is not null ");
        decimal(F, g.discount, " and znizka=", "Zła bonifikata", "edZNIZKA");
    }
    // With VAT and no codes chosen, the search is refused rather than matching nothing.
    if (g.vat == ParcelFilterCriteria::Fees::With) {
        if (g.vatCodes.isEmpty())
            throw Refusal{QStringLiteral("Wybierz stawki VAT dla opłat!"), QStringLiteral("checkLBVAT"),
                          QStringLiteral("VAT")};
        F += " and vat in " + numberList(g.vatCodes);
    } else if (g.vat == ParcelFilterCriteria::Fees::Without) {
        F += QStringLiteral(" and vat is null");
    }
    M += " and d.kod in (select obiekt from M_podmiot where kz is null " + F + ")";
}

void Builder::landUses()
{
    const auto &g = c.landUses;
    if (!g.boxes.with && !g.boxes.without)
        return;
    // An empty fragment from WarunekUzytkow is refused and asks the clerk to pick a land use.
    const QString fragment = WarunekUzytkow(g.checked, g.boxes.with);
    if (fragment.isEmpty())
        throw Refusal{QStringLiteral("Wybierz użytek z listy!"), QStringLiteral("clbUzytki"),
                      QStringLiteral("Użytek")};
    M += " and d.kod in (select kd from M_DZ_UZ du join M_UZYTKI u on du.ku=u.kod and du.kz is null "
        + fragment + ")";
}

// Unlike most groups here, "without" wins when both boxes are checked.
void Builder::valuations()
{
    const auto &g = c.valuations;
    if (!g.boxes.with && !g.boxes.without)
        return;
    QString W;
    date(W, g.dateFrom, " and data>='", "Zła data wyceny OD", "ED_DATA_WYCENY_OD");
    date(W, g.dateTo, " and data<='", "Zła data wyceny DO", "ED_DATA_WYCENY_DO");
    pattern(W, g.method, " and metoda in (select kod from M_SLOWNIK where typ=2 and patindex(",
            ",opis)>0 ) ");
    // The head leaves the subquery open, ending in "wycena=1 ", so the criteria or the closing
    // bracket follow directly.
    const QString head = g.boxes.without
        ? QStringLiteral(" and not d.kod in (select obiekt from M_WYCENA where kz is null and rodzaj_obiekt=public.rodzaj_dzialka() and wycena=1 ")
        : QStringLiteral(" and d.kod in (select obiekt from M_WYCENA where kz is null and rodzaj_obiekt=public.rodzaj_dzialka() and wycena=1 ");
    if (!W.isEmpty()) {
        M += head + W + " )";
        return;
    }
    // Without a date or method the test may concern the book values instead.
    QString bare = head + ") ";
    if (g.bookValue)
        bare.replace(QStringLiteral("wycena=1"), QStringLiteral("wycena=3"));
    M += bare;
}

// When both boxes are checked, "without" wins, as for valuations.
void Builder::documents()
{
    const auto &g = c.documents;
    if (!g.boxes.with && !g.boxes.without)
        return;
    QString D;
    // kinds is used as it stands, already in brackets.
    if (!g.kinds.isEmpty())
        D += " and  rodzaj in " + g.kinds;
    pattern(D, g.signature, " and patindex(", ",sygnatura)>0 ");
    pattern(D, g.source, " and zrodlo in (select kod from M_SLOWNIK where typ=11 and patindex(",
            ",opis)>0 ) ");
    pattern(D, g.description, " and patindex(", ",opis)>0 ");
    date(D, g.dateFrom, " and data_dok>='", "Zła data dokumentu OD", "ED_DATA_DOK_OD");
    date(D, g.dateTo, " and data_dok<='", "Zła data dokumentu DO", "ED_DATA_DOK_DO");
    date(D, g.receivedFrom, " and data_wplywu>='", "Zła data wpływu dokumentu OD", "ED_DATA_WPLYWU_OD");
    date(D, g.receivedTo, " and data_wplywu<='", "Zła data wpływu dokumentu DO", "ED_DATA_WPLYWU_DO");
    date(D, g.validFrom, " and data_upraw>='", "Zła data uprawomocnienia dokumentu OD",
         "ED_DATA_UPRAW_OD");
    date(D, g.validTo, " and data_upraw<='", "Zła data uprawomocnienia dokumentu DO", "ED_DATA_UPRAW_DO");
    // A checked box with no document criterion adds nothing here, unlike the other groups, which
    // then test for any row at all.
    if (D.isEmpty())
        return;
    // A document of a lease counts for the lease's parcel; a lease without
    // one gives 0, no parcel's key, so that "not in" still holds for the others.
    M += (g.boxes.without ? QStringLiteral(" and not d.kod in") : QStringLiteral(" and d.kod in"))
        + QStringLiteral(" (select case when obiekt_rodzaj = public.rodzaj_dzialka() then obiekt else coalesce((select kod_dzialka"
                         " from M_Dzierzawa where kod = obiekt),0) end obiekt from M_DOKUMENT_OBIEKT"
                         " where obiekt_rodzaj in (1,100) and kz is null and kdok in (select kod from"
                         " M_DOKUMENT where ")
        + D.mid(4) + " ))";
}

// Same shape as rights: "with" wins, and with no kind or description any open utility row counts.
void Builder::utilities()
{
    const auto &g = c.utilities;
    if (!g.boxes.with && !g.boxes.without)
        return;
    QString Z;
    pattern(Z, g.kind, " and kuz in (select kod from M_SLOWNIK where typ=23 and patindex(", ",opis)>0)");
    pattern(Z, g.description, " and patindex(", ",opis)>0 ");
    M += (g.boxes.with ? QStringLiteral(" and d.kod in") : QStringLiteral(" and not d.kod in"))
        + QStringLiteral(" (select kd from M_DZ_UZB where kz is null ") + Z + ")";
}

// Usage groups have no with/without boxes. The pattern criteria, the checked list and "none" each
// add their own independent condition.
void Builder::usageGroups()
{
    const auto &g = c.usageGroups;
    QString G;
    pattern(G, g.krst, " and patindex(", ",KRST)>0 ");
    pattern(G, g.parent, " and kodn in (select kod from M_slownik_RGR where kodn is null and patindex(",
            ",opis)>0 )");
    pattern(G, g.description, " and patindex(", ",opis)>0 ");
    // G's leading " and" is cut because it follows "where " directly.
    if (!G.isEmpty())
        M += " and d.kod in (select kd from M_DZ_RGR where krgr in (select kod from M_SLOWNIK_RGR where "
            + G.mid(4) + " )) ";
    // The list counts only with its box checked and at least one item. listWithout turns it into
    // an exclusion.
    if (g.listUse && !g.listChecked.isEmpty())
        M += (g.listWithout ? QStringLiteral(" and not d.kod in") : QStringLiteral(" and d.kod in"))
            + " (select kd from M_DZ_RGR where kz is null and krgr in (select kod from M_SLOWNIK_RGR where opis in "
            + quotedList(g.listChecked) + "))";
    if (g.none)
        M += QStringLiteral(" and not d.kod in (select kd from M_DZ_RGR where kz is null)");
}

// Symbol, content and info are matched on the plan row p. Both the link row and the plan must be
// open.
void Builder::spatialPlan()
{
    const auto &g = c.spatialPlan;
    if (!g.boxes.with && !g.boxes.without)
        return;
    QString Q;
    pattern(Q, g.symbol, " and patindex(", ",symbol)>0 ");
    pattern(Q, g.content, " and patindex(", ",ustalenia)>0 ");
    pattern(Q, g.info, " and patindex(", ",zalecenia)>0 ");
    if (g.boxes.with)
        M += " and d.kod in (select kd from M_DZ_PLAN dp join M_PLAN p on dp.kp=p.kod where dp.kz is null and p.kz is null "
            + Q + " ) ";
    else
        M += " and not d.kod in (select kd from M_DZ_PLAN dp join M_PLAN p on dp.kp=p.kod  where dp.kz is null and p.kz is null "
            + Q + " ) ";
}

// The kind goes through dictionary 5, and "with" wins over "without".
void Builder::rights()
{
    const auto &g = c.rights;
    if (!g.boxes.with && !g.boxes.without)
        return;
    QString O;
    pattern(O, g.kind, " and kpr in (select kod from M_SLOWNIK where typ=5 and patindex(", ",opis)>0 )");
    pattern(O, g.description, " and patindex(", ",opis)>0 ");
    M += (g.boxes.with ? QStringLiteral(" and d.kod in") : QStringLiteral(" and not d.kod in"))
        + QStringLiteral(" (select obiekt from M_OPR where kz is NULL and rodzaj_obiekt=public.rodzaj_dzialka() ") + O + " )";
}

// H gathers conditions that must all hold on a single holder row of M_PODMIOT. They are wrapped
// into one subquery at the end.
void Builder::holders(ParcelFilterResult &r)
{
    const auto &n = c.natural;
    const auto &l = c.legal;
    QString H;
    // A group counts as given if any one of its texts is non-blank after trimming.
    auto given = [](std::initializer_list<QString> texts) {
        for (const QString &t : texts)
            if (!t.trimmed().isEmpty())
                return true;
        return false;
    };
    // These rows are expected in T_WYBOR under this dialog's kop: co=1 for natural and co=2 for
    // legal persons. They are filled by the searches returned in r.
    const QString natural = "osoba in (select obiekt from T_WYBOR where co=1 and kop=" + kop + ")";
    const QString legal = "osoba in (select obiekt from T_WYBOR where co=2 and kop=" + kop + ")";
    const bool naturalGiven = given({n.surname, n.firstName, n.pesel, n.otherId, n.city, n.postalCode,
                                     n.street, n.houseNumber, n.flatNumber});
    const bool legalGiven = given({l.name, l.nip, l.regon, l.city, l.street, l.postalCode,
                                   l.houseNumber, l.flatNumber});
    // Aggregate initialisation follows the search struct's member order, which puts the postal
    // code last. Reordering either struct would silently shift the fields.
    if (naturalGiven)
        r.naturalPersons = NaturalPersonSearch{n.surname, n.firstName, n.pesel, n.otherId, n.city,
                                               n.street, n.houseNumber, n.flatNumber, n.postalCode};
    if (legalGiven)
        r.legalPersons = LegalPersonSearch{l.name, l.nip, l.regon, l.city, l.street, l.houseNumber,
                                           l.flatNumber, l.postalCode};
    // Natural or legal persons found: one alternative, bound by the other
    // holder conditions.
    if (naturalGiven && legalGiven)
        H += " and (" + natural + " or " + legal + ")";
    else if (naturalGiven)
        H += " and " + natural;
    else if (legalGiven)
        H += " and " + legal;
    pattern(H, c.holdingKind, " and kch in (select kod from M_SLOWNIK where typ=6 and patindex(",
            ",opis)>0 )");
    // Either unique-name box needs a name chosen. The withoutUniqueName box then also turns the
    // final holder test into "not in".
    if (c.withUniqueName || c.withoutUniqueName) {
        if (c.uniqueName.isEmpty())
            throw Refusal{QStringLiteral("Wybierz nazwę unikalną z listy!"), QStringLiteral("cbSlownikUnik"),
                          QStringLiteral("Nazwa unikalna")};
        H += " and osoba in (select SUE.osoba from M_SLOWNIK_UNIK SU inner join M_SLOWNIK_UNIK_ELEM SUE"
             " on Su.kod = SUE.kod_slownik_unik where SU.opis_unikalny = "
            + quote(c.uniqueName) + ")";
    }
    pattern(H, c.file, " and patindex(", ",teczka)>0 ");
    {
        // A person count such as "2" keeps parcels with exactly two open holder rows. It is
        // checked through a nested grouping subquery on obiekt.
        QString count;
        integer(count, c.personCount, "", "Zła ilość osób", "edOsob");
        if (!count.isEmpty())
            H += " and obiekt in (select obiekt from M_PODMIOT where kz is null and rodzaj_obiekt=public.rodzaj_dzialka() group by obiekt having count(*)="
                + count + ")";
    }
    // The "without" form is a plain exclusion. The "with" form sets stateTreasury, because it
    // reads T_Wybor rows of StateTreasuryKind under this kop.
    if (c.holdingKindsUse && !c.holdingKinds.isEmpty()) {
        const QString L = quotedList(c.holdingKinds);
        if (c.holdingKindsWithout) {
            H += " and not obiekt in (select obiekt from M_podmiot where kz is null and kch in(select kod from M_SLOWNIK where typ=6 and opis in "
                + L + "))";
        } else {
            // Both alternatives in one pair of parentheses, so that the row
            // conditions of the holder subquery hold for either.
            r.stateTreasury = true;
            H += " and (kch in (select kod from M_SLOWNIK where typ=6 and opis in " + L + ")"
                + " or kch in (select kod from M_SLOWNIK where typ=6 and opis in " + L
                + ") and osoba not in (select obiekt from T_WYBOR where co=2 and kop=" + kop
                + ") and obiekt not in (select obiekt from T_Wybor where co="
                + QString::number(StateTreasuryKind) + " and kop=" + kop + "))";
        }
    }
    // Share numerator and denominator are matched exactly, each through parseInteger.
    integer(H, c.shareNumerator, " and ul=", "Zły licznik udziału", "edLICZNIK");
    integer(H, c.shareDenominator, " and um=", "Zły mianownik udziału", "edMIANOWNIK");
    pattern(H, c.personKind, " and rodzaj_osoby in (select kod from M_SLOWNIK where typ=12 and patindex(",
            ",opis)>0 )");
    date(H, c.rightStartFrom, " and data_od>='", "Zła data okresu początku prawa OD", "edOP_POCZ_OD");
    date(H, c.rightStartTo, " and data_od<='", "Zła data okresu początku prawa DO", "edOP_POCZ_DO");
    date(H, c.rightEndFrom, " and data_do>='", "Zła data okresu końca prawa OD", "edOP_KON_OD");
    date(H, c.rightEndTo, " and data_do<='", "Zła data okresu końca prawa DO", "edOP_KON_DO");
    // No holder criterion at all means no holder subquery. The with/without unique-name boxes
    // cannot reach here empty, since they add a condition or throw.
    if (H.isEmpty())
        return;
    // "Bez nazwy unikalnej": parcels none of whose holder rows meets every
    // holder condition.
    M += QStringLiteral(" and d.kod ") + (c.withoutUniqueName ? "not in" : "in")
        + " (select obiekt from M_PODMIOT where (kz is NULL or kz=" + QString::number(kodZmiany)
        + ") and rodzaj_obiekt=public.rodzaj_dzialka() and " + H.mid(4) + ")";
}

} // namespace

// kop keys the work rows in T_WYBOR, and kodZmiany lets holder rows closed by that change still
// count.
ParcelFilterResult buildParcelFilter(const ParcelFilterCriteria &c, int kop, int kodZmiany)
{
    ParcelFilterResult r;
    // Values outside 1–3, including -1 for nothing chosen, get the default order.
    switch (c.sort) {
    case 1: r.sortowanie = QStringLiteral(" je.nazwa, o.numer, d.arkusz, d.n1, d.n2 "); break;
    case 2: r.sortowanie = QStringLiteral(" d.n1,d.n2,o.numer, je.nazwa "); break;
    case 3: r.sortowanie = QStringLiteral(" d.n1,d.n2,d.arkusz, je.nazwa"); break;
    default: r.sortowanie = QStringLiteral(" je.nazwa, o.numer, d.n1, d.n2 "); break;
    }
    // The sort is set before building so that a refused result still carries it.
    try {
        Builder(c, kop, kodZmiany).build(r);
    } catch (const Refusal &refusal) {
        // A fresh result is returned, so person searches, flags or a partial condition set before
        // the throw are dropped. Only the sort and the error reach the caller.
        ParcelFilterResult refused;
        refused.sortowanie = r.sortowanie;
        refused.error = refusal.message;
        refused.errorCaption = refusal.caption;
        refused.errorField = refusal.field;
        return refused;
    }
    return r;
}

} // namespace parcels
