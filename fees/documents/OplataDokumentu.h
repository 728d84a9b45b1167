#pragma once
// What a fee document says about one holding and one person, free of widgets
// and of the database: the annual fee of a holding (net, VAT, gross, share,
// the value of the share) and the person's name as the document prints it.
// Every amount is an exact decimal; nothing goes through double.
//
// A letter prints the fee the register holds: its value, discount, net, VAT
// and gross come from the server's rule (V_OPLATA_ROCZNA) as the query reads
// them, never computed here again. What this adds is the document's wording:
//  - the share "ul/um", or "1/1";
//  - the rate shown, none for a fixed fee, whatever the value;
//  - the value of the share, value x share rounded to the grosz;
//  - a VAT rate the letter cannot read is an error (StawkaVAT.h), so that
//    no letter goes out with a rate nobody can tell.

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
    int ul = 0;
    int um = 0;
    bool wyliczana = false;
    QString stawka;     // rate, per cent, as the dictionary text has it
    QString procentVat; // VAT, per cent; empty: no VAT
    // The register's amounts in grosze (V_OPLATA_ROCZNA).
    std::optional<platform::db::Decimal> netto;
    std::optional<platform::db::Decimal> kwotaVat;
    std::optional<platform::db::Decimal> brutto;
};

struct WynikOplaty {
    QString udzial;  // cUdzial: "ul/um", or "1/1"
    QString stawka;  // the rate text shown: empty for a fixed fee
    platform::db::Decimal netto;
    platform::db::Decimal kwotaVat; // 0 without VAT
    platform::db::Decimal brutto;
    platform::db::Decimal wartoscUdzialu;
};

// The document's fields of one holding. Throws EOplataDokumentu.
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
