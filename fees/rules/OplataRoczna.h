#pragma once
// The annual perpetual-usufruct fee of one holder row: rate % x share x value,
// less the discount, with VAT on top. Exact decimal arithmetic; the holder
// list fills FeeInputs from its current row and writes the result into its
// calculated fields.

#include "fees/rules/OplataZapisywana.h"
#include "platform/db/Decimal.h"

namespace fees {

using platform::db::Decimal;

// One holder row's fee data. A Null column is passed as 0 (every rule below
// treats Null and 0 alike).
struct FeeInputs {
    bool oplaty = false;              // fees are charged at all
    bool wyliczana = true;            // computed from rate, share and value; else `oplata` is the fee
    Decimal stawkaProcent;            // fee rate in percent (`procent` of the row's `stawka`)
    Decimal vatProcent;               // VAT in percent (`procent` of the row's `vat`)
    Decimal wartosc;                  // the row's own value; below 0.004 the default applies
    Decimal WartoscDomyslna;          // value of the parcel or real estate
    Decimal wartoscNadpisana;         // caller's override, used when above 0
    long long ul = 0;                 // share numerator; 0 counts as 1
    long long um = 0;                 // share denominator; 0 counts as 1
    Decimal oplata;                   // stored fee, the fee of a row that is not computed
    Decimal znizka;                   // the row's discount in percent
    Decimal ZnizkaGeneralna;          // the parcel's general discount in percent; above 0 it wins
};

// The fee with four decimals, as it is stored; VAT and gross in grosze, each
// rounded once from the stored fee (OplataZapisywana.h).
struct FeeResult {
    Decimal oplata;                   // net fee after the discount (`cOplata`, stored as `oplata`)
    Decimal kwotaBonifikaty;          // discount amount (`cKwotaBonifikaty`); 0 without a discount
    Decimal kwotaVAT;                 // VAT of the net fee (`cKwotaVAT`)
    Decimal oplataBrutto;             // net fee + VAT (`cOplataBrutto`)
};


// The fee of a row; all zero when the row pays no fees. The net fee and the
// discount amount are each rounded once, half away from zero, from their
// exact values; VAT and gross are taken of the rounded net fee that is
// stored, each rounded once to grosze.
FeeResult OplataRoczna(const FeeInputs &in);

// The fee-doubling rule: instalments are offered when the new fee is more than
// twice the old one and the old one is above 0.
bool moreThanDoubles(const Decimal &newFee, const Decimal &oldFee);

} // namespace fees
