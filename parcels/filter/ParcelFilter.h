#pragma once
// The condition of the parcel search filter, built from its criteria without
// any widget: the criteria as the clerk left them in the dialog go in; the
// condition over the parcel table (alias d), the sort order, the person
// searches to run first, or the refusal of a bad field come out.
//
// Every text the clerk typed reaches the condition only through
// platform::db::quote; numbers are parsed and written back in the server's
// form; dates are ISO literals. Search texts are patterns of the database
// function patindex (see sql/0400_parcel_filter.sql).

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace parcels {

// A "with"/"without" pair of boxes of a detail group.
struct WithWithout {
    bool with = false;
    bool without = false;
};

struct ParcelFilterCriteria {
    // ---- the parcel row ------------------------------------------------
    bool deleted = false;           // cbUsuniete: closed parcels too
    int sort = 0;                   // item of "Sort :" (-1: none chosen)
    // Tab "Zmiany": the key of the current ended change, 0 when the list is
    // closed or empty.
    int changeKod = 0;
    bool changedValue = false;      // cbZMdz_wartosc
    bool personsOfChange = false;   // cbZMosoba_dopis
    bool limitPersons = false;      // CBZMfiltr_osoby
    QString remarks;                // edUwagi
    int unit = 0;                   // cbEDje
    QString precinct;               // cbEDobreb
    QString inventoryNumber;        // edtNrInwentarzowy
    WithWithout inventory;          // chbxZnrInwentarzowym / chbxBezNrInwentarzowego
    int stockKind = 0;              // dblZASOB
    QString number;                 // edn1
    QString sheet;                  // EDn2
    QString oldNumber;              // ED_stary_NRDZ
    QString documentFile;           // EDkarta
    QString acquisition;            // edKomuna1
    QString areaFrom, areaTo;       // ED_pow_OD, ED_pow_DO
    QString valueFrom, valueTo;     // ED_wartosc_szacunek_OD, _DO
    QString valueM2From, valueM2To; // ED_WARTOSC_M2_OD, ed_WARTOSC_M2_DO
    bool useValueKind = false;      // cbWartosc
    int valueKind = 0;              // dblWartosc
    bool ownership = false;         // cbUwzgledniac
    QString street;                 // cbULICA
    QString houseNumber;            // Ed_nrd
    QString feeUpdateFrom, feeUpdateTo; // me_data_akt_oplaty_od, _do

    // ---- details of the parcel -----------------------------------------
    struct PlanUse {
        WithWithout boxes;          // cbPlanWykZ / cbPlanWykBez
        QString yearFrom, yearTo;   // edROK_od, edROK_do
        QString kind;               // cbRodzaj_plan
        QString description;        // edPlan_opis
    } planUse;
    struct Contracts {
        WithWithout boxes;          // cbUmowyZ / cbUmowyBez
        QString kind;               // cbRodzaj
        QString signature;          // edSygnatura
        QString dateFrom, dateTo;   // edData_OD, edData_DO
        QString endFrom, endTo;     // edData_koniec_OD, edData_koniec_DO
        QString use;                // cbSposob
        QString description;        // edOPIS
    } contracts;
    struct Cases {
        WithWithout boxes;
        QString kind;
        QString content;
    } claims, proceedings;          // cbRoszczenia*, cbPostepowania*
    struct Fees {
        bool use = false;           // CBoplaty
        bool without = false;       // RGoplaty: "BEZ opłat"
        bool instalments = false;   // "Uwzględniać raty?"
        bool charges = false;       // cbPrzypisyUwzgl
        bool cyclic = false;        // cbCykl
        QStringList percentages;    // checked items of cklbStawkiProc
        bool discountUse = false;   // cbZnizka
        QString discount;           // edZNIZKA
        enum Vat { None, With, Without } vat = None; // rgVAT
        QList<int> vatCodes;        // checked VAT rates
    } fees;
    struct LandUses {
        WithWithout boxes;          // ckKlasouzytkiIN / ckKlasouzytkiNOTIN
        QStringList checked;
    } landUses;
    struct Valuations {
        WithWithout boxes;          // cbWycenyZ / CBWYCENY
        QString dateFrom, dateTo;   // ED_DATA_WYCENY_OD, _DO
        QString method;             // ED_RODZAJ_WYCENY
        bool bookValue = false;     // chbxWartoscEwidencyna
    } valuations;
    struct Documents {
        WithWithout boxes;          // cbZdok / cbBEZdok
        QString kinds;              // "(k1,k2)" of the checked document kinds
        QString signature;          // ED_SYGNATURA_DOK
        QString source;             // ed_Zrodlo1
        QString description;        // ED_OPIS_DOK
        QString dateFrom, dateTo;
        QString receivedFrom, receivedTo;
        QString validFrom, validTo;
    } documents;
    struct Utilities {
        WithWithout boxes;          // cbUzbrojenieZ / cbUzbrojenieBez
        QString kind;               // cbUzbrojenie
        QString description;        // edOpisUzbrojenie
    } utilities;
    struct UsageGroups {
        QString krst;               // edKRST
        QString parent;             // edGrupaN
        QString description;        // Ed_uzytk_opis
        bool listUse = false;       // cbGrupy
        bool listWithout = false;   // rgGrupy: "działki Bez"
        QStringList listChecked;    // clGrupy
        bool none = false;          // cbBezGrupRodzajowych
    } usageGroups;
    struct SpatialPlan {
        WithWithout boxes;          // cbPlanZagZ / cbPlanZagBez
        QString symbol, content, info;
    } spatialPlan;
    struct Rights {
        WithWithout boxes;          // cbOgrPrawoZ / cbOgrPrawoBez
        QString kind;               // edPrawaRodzaj
        QString description;        // ED_PRAWA_OPIS
    } rights;

    // ---- holders and persons -------------------------------------------
    struct NaturalPerson {
        QString surname, firstName, pesel, otherId, city, street, houseNumber, flatNumber,
            postalCode;
    } natural;
    struct LegalPerson {
        QString name, nip, regon, city, street, houseNumber, flatNumber, postalCode;
    } legal;
    QString holdingKind;            // cbKCH
    QString uniqueName;             // cbSlownikUnik
    bool withUniqueName = false;    // ckbZnazwaUnik
    bool withoutUniqueName = false; // ckbBezNazwyUnik
    QString file;                   // edteczka
    QString personCount;            // edOsob
    bool holdingKindsUse = false;   // CBCharaktery
    bool holdingKindsWithout = false; // rgCharakter: "Działki BEZ "
    QStringList holdingKinds;       // checked items of LBcharakter
    QString shareNumerator, shareDenominator; // edLICZNIK, edMIANOWNIK
    QString personKind;             // cbRODZAJ_OSOBY
    QString rightStartFrom, rightStartTo; // edOP_POCZ_OD, edOP_POCZ_DO
    QString rightEndFrom, rightEndTo;     // edOP_KON_OD, edOP_KON_DO
};

// The person searches the condition relies on, run before the caller's query.
struct NaturalPersonSearch {
    QString nazwisko, imie, pesel, dokument, miasto, ulica, nrd, nrM, kodp;
};
struct LegalPersonSearch {
    QString nazwa, nip, regon, miasto, ulica, nrd, nrM, kodp;
};

// The kind code of the work rows of parcels held as owner by the State
// Treasury: a kind of its own beside the persons' 1 and 2.
constexpr int StateTreasuryKind = 11;

struct ParcelFilterResult {
    QString sortowanie;             // always set
    // A refused field: the message, its caption and the object name of the
    // control to focus. Nothing else is set then.
    QString error;
    QString errorCaption;
    QString errorField;
    bool failed() const { return !error.isEmpty(); }
    // No criterion at all: the dialog stays open.
    bool empty = false;
    QString warunek;
    std::optional<NaturalPersonSearch> naturalPersons;
    std::optional<LegalPersonSearch> legalPersons;
    bool stateTreasury = false;     // the State Treasury work rows are needed
    // The change whose persons the parcel editor is to limit its holders to
    // (WybranyKod); 0 = leave it.
    int limitToChange = 0;
};

// kop: the dialog's own selection key of its work rows; kodZmiany: the open
// register change (0 = none).
ParcelFilterResult buildParcelFilter(const ParcelFilterCriteria &c, int kop, int kodZmiany);

// ---- helpers, shared with the dialog ------------------------------------

// A number typed with "," or "." as decimal separator, as the server reads
// it ("1.5"); nullopt when it is not one.
std::optional<QString> parseDecimal(const QString &text);
// A whole number ("12"); nullopt when it is not one or out of range.
std::optional<int> parseInteger(const QString &text);
// Parsed date of a date mask as an ISO text: an empty optional inside a
// valid result for a mask with nothing typed.
struct ParsedDate {
    bool valid = true;
    QString iso;   // empty: nothing typed
};
ParsedDate parseMaskDate(const QString &text);

} // namespace parcels
