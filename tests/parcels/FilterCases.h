/*
 * A table of parcel-filter cases. Each case applies its set lambda to a criteria object and gives
 * either the exact condition text expected from the builder, or an empty condition together with a
 * refusal message and the control to focus. Most successful conditions are written as Live,
 * optionally followed by Holders0, and then the text specific to the case. The T_WYBOR subqueries
 * in the expected text hard-code the selection key 77. The expected change code is 0 everywhere
 * except the open register change case.
 */
#pragma once
// Criteria of the parcel filter and the condition each must give, shared by
// the table test of the builder and the test that runs every condition on a
// database. Built with the selection key 77.

#include "parcels/filter/ParcelFilter.h"

#include <QString>
#include <functional>
#include <vector>

namespace testsupport {

struct FilterCase {
    // A human-readable label that states the criteria the case sets and the behaviour it expects,
    // such as a refusal or a clause being dropped.
    const char *name;
    // Sets only the fields the case exercises. The empty lambda of the first case leaves the
    // criteria untouched, and the builder is then expected to give just Live.
    std::function<void(parcels::ParcelFilterCriteria &)> set;
    // The whole condition; empty when the search refuses (error) or has no
    // criterion (empty result).
    QString warunek;
    // Every case that gives a message also gives an empty warunek and a non-empty errorField, so a
    // refusal always names both its text and its control.
    QString error = {};      // the refusal's message
    QString errorField = {}; // the control it focuses
    // Expected change code. It stays 0 in every case but "register change open", which expects 57.
    // In that case the holder subquery reads (kz is NULL or kz=57) instead of the kz=0 of
    // Holders0.
    int kodZmiany = 0;
};

// The key the builder must be given. The case strings write kop=77 literally rather than using
// this constant, so changing the key means editing both the constant and the strings.
constexpr int FilterKop = 77;

// The opening clause for parcels that are not deleted. When deleted is set it disappears, and the
// first remaining clause loses its leading " and". For example, the number case with deleted gives
// " patindex('12%',ltrim(d.numer))>0 " on its own.
inline const QString Live = QStringLiteral(" d.kz is NULL ");
// An open prefix ending in " and ", so each holder case appends its own condition and the closing
// parenthesis. The open register change case and the unique-name case write their holder
// subqueries in full because those differ in kz or in negation.
inline const QString Holders0 = QStringLiteral(
    " and d.kod in (select obiekt from M_PODMIOT where (kz is NULL or kz=0) and rodzaj_obiekt=public.rodzaj_dzialka() and ");

// Builds a fresh vector on every call. Because it is inline in a header, both tests share one
// definition.
inline std::vector<FilterCase> filterCases()
{
    using C = parcels::ParcelFilterCriteria;
    // Adjacent string literals are concatenated, so every space in the expected text counts,
    // including doubled spaces. A comparison against the builder must match character for
    // character.
    return {
        {"nothing set", [](C &) {}, Live},
        {"deleted and nothing set: no condition", [](C &c) { c.deleted = true; }, QString()},
        {"unit", [](C &c) { c.unit = 5; },
         Live + " and d.ko in (select kod from M_obreby where kje=5)"},
        {"deleted with one criterion loses its leading and",
         [](C &c) { c.deleted = true; c.number = " 12% "; },
         " patindex('12%',ltrim(d.numer))>0 "},
        {"number pattern with a quote, % and _",
         [](C &c) { c.number = "O'B_%"; },
         Live + " and patindex('O''B_%',ltrim(d.numer))>0 "},
        {"precinct with Polish letters and a class",
         [](C &c) { c.precinct = "Łód[źz]%"; },
         Live + " and d.ko in (select kod from M_obreby where  ((patindex('Łód[źz]%',numer)>0)or"
                "(patindex('Łód[źz]%',nazwa)>0)) )"},
        {"sheet, old number, document file, acquisition",
         [](C &c) { c.sheet = "3"; c.oldNumber = "1/2"; c.documentFile = "K%"; c.acquisition = "%kup%"; },
         Live + " and patindex('3',ltrim(d.arkusz))>0  and patindex('1/2',d.stary_nrdz)>0 "
                " and patindex('K%',d.karta_inw)>0  and d.komuna in (select kod from M_SLOWNIK where"
                " typ=1 and patindex('%kup%',opis)>0 ) "},
        {"areas with a decimal comma and a bare fraction",
         [](C &c) { c.areaFrom = "1,5"; c.areaTo = " .5 "; },
         Live + " and d.pow>=1.5 and d.pow<=0.5"},
        {"area that is no number", [](C &c) { c.areaTo = "1.5.2"; }, QString(),
         "Zła powierzchnia działki DO", "ED_pow_DO"},
        {"values, value per square metre and value kind",
         [](C &c) {
             // A decimal comma becomes a point and the digits are kept, so "2000,50" gives
             // 2000.50. The per-square-metre bounds divide by nullif(d.pow*10000,0), which avoids
             // a division by zero when the area is 0.
             c.valueFrom = "1000"; c.valueTo = "2000,50"; c.valueM2From = "10"; c.valueM2To = "99.9";
             // valueKind counts only together with useValueKind. The next-but-one case sets
             // valueKind = 2 alone and expects plain Live.
             c.useValueKind = true; c.valueKind = 2;
         },
         Live + " and d.wartosc>=1000 and d.wartosc<=2000.50"
                " and d.wartosc/nullif(d.pow*10000,0)>=10 and d.wartosc/nullif(d.pow*10000,0)<=99.9"
                " and d.wartosc_rodzaj=2"},
        {"value per square metre with letters", [](C &c) { c.valueM2From = "1e3"; }, QString(),
         "Zła wartość 1 m2 działki OD", "ED_WARTOSC_M2_OD"},
        {"value kind without its switch", [](C &c) { c.valueKind = 2; }, Live},
        {"fee update dates as ISO literals; empty masks ignored",
         [](C &c) { c.feeUpdateFrom = "2021-03-04"; c.feeUpdateTo = "2021/12/31"; c.street = ""; },
         Live + " and d.data_akt_oplata>='2021-03-04' and ( d.data_akt_oplata is null or"
                " d.data_akt_oplata<='2021-12-31')"},
        {"empty date masks", [](C &c) { c.feeUpdateFrom = "    -  -  "; c.feeUpdateTo = "____/__/__"; },
         Live},
        {"impossible date", [](C &c) { c.feeUpdateFrom = "2021-02-30"; }, QString(),
         "Zła data akt. opłaty  OD", "me_data_akt_oplaty_od"},
        {"half-typed date", [](C &c) { c.feeUpdateTo = "2021-1_-__"; }, QString(),
         "Zła data akt. opłaty  DO", "me_data_akt_oplaty_do"},
        {"remarks, ownership, street and house number",
         [](C &c) { c.remarks = "%ogród%"; c.ownership = true; c.street = "Polna"; c.houseNumber = "1[ab]"; },
         Live + " and d.kod in (select obiekt from M_UWAGI  where kz is null and   rodzaj in (0,1,10) and"
                " patindex('%ogród%',tresc)>0 ) and d.zasob=1  and d.kod in (select kd from M_DZ_ADR where kz"
                " is null and ka in (select kod from M_ADRES where ku in (select kod from M_ULICA where"
                " patindex('Polna',nazwa)>0 )))  and d.kod in (select kd from M_DZ_ADR where kz is null and"
                " ka in (select kod from M_ADRES where patindex('1[ab]',nrd)>0 ))"},
        {"remarks of deleted parcels too",
         [](C &c) { c.deleted = true; c.remarks = "x"; },
         " d.kod in (select obiekt from M_UWAGI where   rodzaj in (0,1,10) and patindex('x',tresc)>0 )"},
        {"inventory number with a quote, typed as it stands",
         [](C &c) { c.inventoryNumber = " INW'1"; c.inventory.with = true; },
         Live + " and d.nr_inwentarzowy = ' INW''1'"},
        {"without inventory number", [](C &c) { c.inventory.without = true; },
         Live + " and d.nr_inwentarzowy is null"},
        {"stock kind", [](C &c) { c.stockKind = 4; },
         Live + " and d.kod in (select obiekt from M_PODMIOT where kz is null and rodzaj_obiekt=public.rodzaj_dzialka() and"
                " rodzaj_osoby in (select kod from M_SLOWNIK where typ=12 and kodSIT=4) and kch in"
                " (select kod from M_SLOWNIK where typ=6 and (charindex('właścic',opis)>0 or"
                " charindex('wieczyst',opis)>0)))"},
        {"changes of an ended register change",
         [](C &c) { c.changeKod = 9; c.changedValue = true; c.personsOfChange = true; },
         Live + " and d.kod in (select obiekt from m_ar_str where np=11 and kz=9) and d.kod in (select"
                " obiekt from m_podmiot where rodzaj_obiekt=public.rodzaj_dzialka() and kz1=9)"},
        {"change boxes without a change listed",
         [](C &c) { c.changedValue = true; c.personsOfChange = true; }, Live},
        {"plan use with years and kind",
         [](C &c) {
             // The trailing space in "2020 " is trimmed, and both years appear unquoted as
             // rok>=2010 and rok<=2020. A year that does not parse, such as "20x0", is refused
             // with focus on edROK_od.
             c.planUse.boxes.with = true; c.planUse.yearFrom = "2010"; c.planUse.yearTo = "2020 ";
             // The kind goes into a typ=28 dictionary subquery. These texts take effect only while
             // a box is on; the "ignored while both boxes are off" case gives plain Live.
             c.planUse.kind = "rol%";
         },
         Live + " and d.kodSIT in (select kdSIT from M_DZ_PLAN_WYK  where kz is null and  rok>=2010 and"
                " rok<=2020 and rodzaj in (select kod from M_SLOWNIK where typ=28 and patindex('rol%',opis)>0 ))"},
        {"without plan use, bare", [](C &c) { c.planUse.boxes.without = true; c.planUse.yearFrom = ""; },
         Live + " and not d.kodSIT in (select kdSIT from M_DZ_PLAN_WYK  where kz is null )"},
        {"plan use year that is no year",
         [](C &c) { c.planUse.boxes.with = true; c.planUse.yearFrom = "20x0"; }, QString(),
         "Zły rok planu wykorzystania OD", "edROK_od"},
        {"plan use texts ignored while both boxes are off",
         [](C &c) { c.planUse.yearFrom = "nonsense"; c.planUse.description = "x"; }, Live},
        {"contracts: kind and dates hold for one contract",
         [](C &c) {
             // Kind, signature and dates all sit inside one M_UMOWA subquery, so a single contract
             // must meet every one of them. dateFrom maps to u.data>= and endTo maps to
             // u.data_koniec<=.
             c.contracts.boxes.with = true; c.contracts.kind = "dzierż%"; c.contracts.dateFrom = "2020-01-01";
             // The quote in "GN'%" is doubled to 'GN''%' inside the patindex.
             c.contracts.endTo = "2030-12-31"; c.contracts.signature = "GN'%";
         },
         Live + " and d.kod in (select uo.obiekt from M_UMOWA_OBIEKT uo join M_UMOWA u on uo.kum=u.kod"
                " where uo.kz is null and uo.obiekt_rodzaj=public.rodzaj_dzialka()  and u.rodzaj in (select kod from M_SLOWNIK"
                " where typ=26 and patindex('dzierż%',opis)>0 )  and patindex('GN''%',u.sygnatura)>0 "
                " and u.data>='2020-01-01' and u.data_koniec<='2030-12-31')"},
        {"without contracts, bare", [](C &c) { c.contracts.boxes.without = true; },
         Live + " and not d.kod in (select uo.obiekt from M_UMOWA_OBIEKT uo join M_UMOWA u on"
                " uo.kum=u.kod where uo.kz is null and uo.obiekt_rodzaj=public.rodzaj_dzialka() )"},
        {"contract date that is no date",
         [](C &c) { c.contracts.boxes.with = true; c.contracts.dateTo = "2020-13-01"; }, QString(),
         "Zła data umowy DO", "edData_DO"},
        {"claims bare and proceedings with kind and content",
         [](C &c) {
             // Claims with no other field give a bare subquery on M_SPRAWA with s.typ=1.
             c.claims.boxes.with = true;
             // Proceedings use s.typ=2. Because the without box is ticked, that whole subquery is
             // negated with "not d.kod in", and the kind and content filters stay inside the
             // negated part.
             c.proceedings.boxes.without = true; c.proceedings.kind = "wywł%"; c.proceedings.content = "%a%";
         },
         Live + " and d.kod in (select so.obiekt from M_SPRAWA_OBIEKT so join M_SPRAWA s on"
                " s.kod=so.ksp and so.kz is null where s.typ=1 and so.obiekt_rodzaj=public.rodzaj_dzialka()  ) and not d.kod in"
                " (select so.obiekt from M_SPRAWA_OBIEKT so join M_SPRAWA s on s.kod=so.ksp and so.kz is"
                " null where s.typ=2 and so.obiekt_rodzaj=public.rodzaj_dzialka()  and s.rodzaj in (select kod from M_SLOWNIK"
                " where typ=25 and patindex('wywł%',opis)>0 )  and patindex('%a%',s.opis)>0  )"},
        {"fees without", [](C &c) { c.fees.use = true; c.fees.without = true; c.fees.instalments = true; },
         Live + " and not d.kod in (select obiekt from M_Podmiot where kz is null and oplaty=1)"},
        {"fees cyclic with rates, discount and VAT",
         [](C &c) {
             // With cyclic set, the text gives "cykl = 1" and raty=1. In the "fees without" case,
             // instalments is ignored and only oplaty=1 is negated.
             c.fees.use = true; c.fees.instalments = true; c.fees.charges = true; c.fees.cyclic = true;
             // Percentages are quoted as strings with quotes doubled, so "3'" becomes '3'''. The
             // discount "12,5" becomes znizka=12.5, preceded by "znizka is not null".
             c.fees.percentages = {"1", "3'"}; c.fees.discountUse = true; c.fees.discount = "12,5";
             // The VAT codes are joined into vat in (3,7). With VAT and no codes ticked, the
             // search is refused and checkLBVAT is focused.
             c.fees.vat = parcels::ParcelFilterCriteria::Fees::With; c.fees.vatCodes = {3, 7};
         },
         Live + " and d.kod in (select obiekt from M_podmiot where kz is null  and oplaty=1 and raty=1"
                " and cykl = 1 and stawka in (select kod from M_SLOWNIK where typ=21 and procent in"
                " ('1','3''')) and znizka is not null  and znizka=12.5 and vat in (3,7))"},
        {"fees not cyclic, without VAT",
         [](C &c) {
             // Without cyclic, the text gives (cykl=0 or cykl is NULL), so rows with no cycle
             // value also match.
             c.fees.use = true; c.fees.charges = true;
             // Without VAT maps to "vat is null" and needs no codes.
             c.fees.vat = parcels::ParcelFilterCriteria::Fees::Without;
         },
         Live + " and d.kod in (select obiekt from M_podmiot where kz is null  and oplaty=1 and (cykl=0 or"
                " cykl is NULL) and vat is null)"},
        {"fees with VAT but no rate ticked",
         [](C &c) { c.fees.use = true; c.fees.vat = parcels::ParcelFilterCriteria::Fees::With; },
         QString(), "Wybierz stawki VAT dla opłat!", "checkLBVAT"},
        {"discount that is no number",
         [](C &c) { c.fees.use = true; c.fees.discountUse = true; c.fees.discount = "10%"; }, QString(),
         "Zła bonifikata", "edZNIZKA"},
        {"land uses outside the ticked ones",
         [](C &c) { c.landUses.boxes.without = true; c.landUses.checked = {"R", "B'"}; },
         Live + " and d.kod in (select kd from M_DZ_UZ du join M_UZYTKI u on du.ku=u.kod and du.kz is"
                " null AND u.UZYTEK NOT IN ('R','B'''))"},
        {"land uses with none ticked", [](C &c) { c.landUses.boxes.with = true; }, QString(),
         "Wybierz użytek z listy!", "clbUzytki"},
        {"valuations bare, of book values",
         [](C &c) { c.valuations.boxes.with = true; c.valuations.bookValue = true; },
         Live + " and d.kod in (select obiekt from M_WYCENA where kz is null and rodzaj_obiekt=public.rodzaj_dzialka() and"
                " wycena=3 ) "},
        {"valuations with a date keep valuations; a remark about wycena=1 stays as typed",
         [](C &c) {
             // The remark "wycena=1" passes through untouched inside patindex. This shows that the
             // valuation clause does not rewrite the user's text.
             c.remarks = "wycena=1"; c.valuations.boxes.without = true; c.valuations.bookValue = true;
             // Once a date and a method are given, the negated valuation subquery reads wycena=1
             // rather than the wycena=3 of the bare book-value case. It also adds data>= and a
             // typ=2 method subquery.
             c.valuations.dateFrom = "2019-05-06"; c.valuations.method = "por%";
         },
         Live + " and d.kod in (select obiekt from M_UWAGI  where kz is null and   rodzaj in (0,1,10) and"
                " patindex('wycena=1',tresc)>0 ) and not d.kod in (select obiekt from M_WYCENA where kz is"
                " null and rodzaj_obiekt=public.rodzaj_dzialka() and wycena=1  and data>='2019-05-06' and metoda in (select kod"
                " from M_SLOWNIK where typ=2 and patindex('por%',opis)>0 )  )"},
        {"with documents alone adds nothing", [](C &c) { c.documents.boxes.with = true; }, Live},
        {"without documents of kinds and dates",
         [](C &c) {
             // kinds is inserted verbatim as a ready list, so "(4,5)" gives "rodzaj in (4,5)".
             // Ticking with alone adds no clause, but ticking without produces this negated
             // subquery.
             c.documents.boxes.without = true; c.documents.kinds = "(4,5)"; c.documents.signature = "%12%";
             // receivedTo maps to data_wplywu<= and validFrom maps to data_upraw>=. A date typed
             // as "31.12.2020" is refused with focus on ED_DATA_UPRAW_DO.
             c.documents.receivedTo = "2022-02-02"; c.documents.validFrom = "2001-01-01";
         },
         Live + " and not d.kod in (select case when obiekt_rodzaj = public.rodzaj_dzialka() then obiekt else coalesce((select"
                " kod_dzialka from M_Dzierzawa where kod = obiekt),0) end obiekt from M_DOKUMENT_OBIEKT"
                " where obiekt_rodzaj in (1,100) and kz is null and kdok in (select kod from M_DOKUMENT"
                " where   rodzaj in (4,5) and patindex('%12%',sygnatura)>0  and data_wplywu<='2022-02-02'"
                " and data_upraw>='2001-01-01' ))"},
        {"document date that is no date",
         [](C &c) { c.documents.boxes.with = true; c.documents.validTo = "31.12.2020"; }, QString(),
         "Zła data uprawomocnienia dokumentu DO", "ED_DATA_UPRAW_DO"},
        {"utilities without a kind",
         [](C &c) { c.utilities.boxes.without = true; c.utilities.kind = "gaz"; },
         Live + " and not d.kod in (select kd from M_DZ_UZB where kz is null  and kuz in (select kod from"
                " M_SLOWNIK where typ=23 and patindex('gaz',opis)>0))"},
        {"usage groups, the group list and no groups",
         [](C &c) {
             // krst and parent share one positive M_DZ_RGR subquery that has no kz filter.
             c.usageGroups.krst = "1%"; c.usageGroups.parent = "Grunty%"; c.usageGroups.listUse = true;
             // listWithout negates the group-name list, and the quote in "O'a" is doubled to
             // 'O''a'.
             c.usageGroups.listWithout = true; c.usageGroups.listChecked = {"Las", "O'a"};
             // none adds a separate negation of any M_DZ_RGR row with kz null. It is appended
             // after the list clause rather than replacing it.
             c.usageGroups.none = true;
         },
         Live + " and d.kod in (select kd from M_DZ_RGR where krgr in (select kod from M_SLOWNIK_RGR where"
                "  patindex('1%',KRST)>0  and kodn in (select kod from M_slownik_RGR where kodn is null and"
                " patindex('Grunty%',opis)>0 ) ))  and not d.kod in (select kd from M_DZ_RGR where kz is"
                " null and krgr in (select kod from M_SLOWNIK_RGR where opis in ('Las','O''a'))) and not"
                " d.kod in (select kd from M_DZ_RGR where kz is null)"},
        {"spatial plan with and limited rights without",
         [](C &c) {
             // The plan symbol filters a positive join of M_DZ_PLAN and M_PLAN.
             c.spatialPlan.boxes.with = true; c.spatialPlan.symbol = "MN%";
             // The rights kind sits inside the negated M_OPR subquery with typ=5.
             c.rights.boxes.without = true; c.rights.kind = "%służeb%";
         },
         Live + " and d.kod in (select kd from M_DZ_PLAN dp join M_PLAN p on dp.kp=p.kod where dp.kz is"
                " null and p.kz is null  and patindex('MN%',symbol)>0  )  and not d.kod in (select obiekt"
                " from M_OPR where kz is NULL and rodzaj_obiekt=public.rodzaj_dzialka()  and kpr in (select kod from M_SLOWNIK"
                " where typ=5 and patindex('%służeb%',opis)>0 ) )"},
        {"surname only",
         [](C &c) { c.natural.surname = "Kowal%"; },
         Live + Holders0 + " osoba in (select obiekt from T_WYBOR where co=1 and kop=77))"},
        {"legal person only",
         [](C &c) { c.legal.nip = "123"; },
         Live + Holders0 + " osoba in (select obiekt from T_WYBOR where co=2 and kop=77))"},
        {"natural and legal persons: one alternative bound by the other holder conditions",
         [](C &c) { c.natural.pesel = "8%"; c.legal.name = "%SA"; c.holdingKind = "%wiecz%"; },
         Live + Holders0 + " (osoba in (select obiekt from T_WYBOR where co=1 and kop=77) or osoba in"
                           " (select obiekt from T_WYBOR where co=2 and kop=77)) and kch in (select kod"
                           " from M_SLOWNIK where typ=6 and patindex('%wiecz%',opis)>0 ))"},
        {"register change open",
         [](C &c) { c.file = "T/1%"; },
         Live + " and d.kod in (select obiekt from M_PODMIOT where (kz is NULL or kz=57) and"
                " rodzaj_obiekt=public.rodzaj_dzialka() and  patindex('T/1%',teczka)>0 )",
         QString(), QString(), 57},
        {"person count, shares, person kind and the period of the right",
         [](C &c) {
             // The person count gives a group-by on obiekt with "having count(*)=2". The share
             // fields are trimmed and unquoted, giving ul=1 and um=2.
             c.personCount = "2"; c.shareNumerator = "1"; c.shareDenominator = " 2"; c.personKind = "OSOBA%";
             // A slash date becomes ISO, so "2000/01/01" gives '2000-01-01'. An impossible date
             // such as "2000/02/31" is refused instead.
             c.rightStartFrom = "2000/01/01"; c.rightEndTo = "2099-12-31";
         },
         Live + Holders0 + " obiekt in (select obiekt from M_PODMIOT where kz is null and rodzaj_obiekt=public.rodzaj_dzialka()"
                           " group by obiekt having count(*)=2) and ul=1 and um=2 and rodzaj_osoby in"
                           " (select kod from M_SLOWNIK where typ=12 and patindex('OSOBA%',opis)>0 ) and"
                           " data_od>='2000-01-01' and data_do<='2099-12-31')"},
        {"person count that is no number", [](C &c) { c.personCount = "dwie"; }, QString(),
         "Zła ilość osób", "edOsob"},
        {"share that is no number", [](C &c) { c.shareDenominator = "1/2"; }, QString(),
         "Zły mianownik udziału", "edMIANOWNIK"},
        {"period of the right that is no date", [](C &c) { c.rightStartTo = "2000/02/31"; }, QString(),
         "Zła data okresu początku prawa DO", "edOP_POCZ_DO"},
        {"holding kinds: with, both alternatives in parentheses",
         [](C &c) {
             // The natural-person selection (co=1) stays outside the holding-kind alternative,
             // which is wrapped in its own parentheses.
             c.natural.surname = "Nowak"; c.holdingKindsUse = true;
             // Names keep their Polish letters. The second branch repeats the kind list and
             // excludes co=2 persons and co=11 objects of key 77.
             c.holdingKinds = {"WŁASNOŚĆ", "UŻYTKOWANIE WIECZYSTE"};
         },
         Live + Holders0 + " osoba in (select obiekt from T_WYBOR where co=1 and kop=77) and (kch in"
                           " (select kod from M_SLOWNIK where typ=6 and opis in ('WŁASNOŚĆ','UŻYTKOWANIE"
                           " WIECZYSTE')) or kch in (select kod from M_SLOWNIK where typ=6 and opis in"
                           " ('WŁASNOŚĆ','UŻYTKOWANIE WIECZYSTE')) and osoba not in (select obiekt from"
                           " T_WYBOR where co=2 and kop=77) and obiekt not in (select obiekt from T_Wybor"
                           " where co=11 and kop=77)))"},
        {"holding kinds: without",
         [](C &c) { c.holdingKindsUse = true; c.holdingKindsWithout = true; c.holdingKinds = {"DZIERŻAWA"}; },
         Live + Holders0 + " not obiekt in (select obiekt from M_podmiot where kz is null and kch"
                           " in(select kod from M_SLOWNIK where typ=6 and opis in ('DZIERŻAWA'))))"},
        {"holding kinds switched on with none ticked", [](C &c) { c.holdingKindsUse = true; }, Live},
        {"without a unique name negates only the holder subquery",
         [](C &c) {
             // Only the holder subquery becomes "d.kod not in"; the contracts subquery keeps its
             // positive form. The name's quotes are doubled, giving 'Rada ''A'''.
             c.withoutUniqueName = true; c.uniqueName = "Rada 'A'"; c.contracts.boxes.with = true;
         },
         Live + " and d.kod in (select uo.obiekt from M_UMOWA_OBIEKT uo join M_UMOWA u on uo.kum=u.kod"
                " where uo.kz is null and uo.obiekt_rodzaj=public.rodzaj_dzialka() ) and d.kod not in (select obiekt from"
                " M_PODMIOT where (kz is NULL or kz=0) and rodzaj_obiekt=public.rodzaj_dzialka() and  osoba in (select"
                " SUE.osoba from M_SLOWNIK_UNIK SU inner join M_SLOWNIK_UNIK_ELEM SUE on Su.kod ="
                " SUE.kod_slownik_unik where SU.opis_unikalny = 'Rada ''A'''))"},
        {"unique name switched on with no name chosen", [](C &c) { c.withUniqueName = true; }, QString(),
         "Wybierz nazwę unikalną z listy!", "cbSlownikUnik"},
    };
}

} // namespace testsupport
