#pragma once
// What a fee document says about one holding and one person, free of widgets
// and of the database: the annual fee of a holding (net, VAT, gross, share,
// the value of the share) and the person's name as the document prints it.
// Every amount is an exact decimal; nothing goes through double.
//
// One rule serves the document's lines and the person's total of all fees:
//  - the value is the holding's, else the parcel's, else the real estate's,
//    else 0 (the caller's query picks it);
//  - a value of 0, or a fixed fee, takes the stored fee; a computed fee is
//    value x share x rate / 100; an empty or unreadable rate counts as 0;
//  - a discount takes its per cent off; the net is rounded to the grosz;
//  - VAT = net x rate / 100 rounded, gross = net + the unrounded VAT,
//    rounded; an exempt ("zw") or missing rate charges none (StawkaVAT.h).

#include "platform/db/Decimal.h"

#include <QString>

#include <optional>
#include <stdexcept>

// A fee that cannot be computed (an unreadable VAT rate, a number out of range).
class EOplataDokumentu : public std::runtime_error {
public:
    explicit EOplataDokumentu(const QString &message);
    QString message() const { return message_; }

private:
    QString message_;
};

// One holding as the queries read it; null columns as nullopt / empty text.
struct PozycjaOplaty {
    std::optional<platform::db::Decimal> wartosc; // wartoscDZ
    std::optional<platform::db::Decimal> oplata;  // the stored annual fee
    int ul = 0;
    int um = 0;
    std::optional<platform::db::Decimal> znizka; // discount, per cent
    bool wyliczana = false;
    QString stawka;     // rate, per cent, as the dictionary text has it
    QString procentVat; // VAT, per cent; empty: no VAT
};

struct WynikOplaty {
    QString udzial;  // cUdzial: "ul/um", or "1/1"
    QString stawka;  // the rate text shown: empty for a fixed fee
    platform::db::Decimal netto;
    platform::db::Decimal kwotaVat; // 0 without VAT
    platform::db::Decimal brutto;
    platform::db::Decimal wartoscUdzialu;
};

// The fee of one holding. Throws EOplataDokumentu.
WynikOplaty ObliczOplate(const PozycjaOplaty &pozycja);

// A per cent text of the dictionaries: "1", "1,5", "23.00"; nullopt when it
// is empty or no number.
std::optional<platform::db::Decimal> CzytajProcent(const QString &tekst);

// The person's name as documents print it: the prefix up to the character
// after the first "|", "PESEL:" with the 12 characters after it and
// "rodzice:" with the 42 after it are dropped.
QString NazwaNaDokument(const QString &nazwa);

// The amount as the documents' number format writes it: thousands grouped by
// blanks, a decimal comma, `places` decimals ("1 234,50").
QString KwotaTekst(const platform::db::Decimal &kwota, int places = 2);

// The amount in Polish words, rounded to the grosz ("dwa złote czterdzieści
// sześć groszy").
QString KwotaSlownieDokumentu(const platform::db::Decimal &kwota);
