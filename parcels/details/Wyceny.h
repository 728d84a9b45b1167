#pragma once
// Valuations, negotiations and book values of parcels and real estates
// (M_WYCENA: wycena 1 a valuation, 0 a negotiation, 3 a book value), as the
// valuation and book-value forms write them. Widget-free.

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace platform::db {
class Connection;
}

namespace wyceny {

constexpr int kWycena = 1;
constexpr int kNegocjacje = 0;
constexpr int kWartoscKsiegowa = 3;

// The parcel's value kind (wartosc_rodzaj: 1 valuation, 2 negotiation) as
// the wycena of the rows it comes from; other kinds come from no row.
std::optional<int> WycenaRodzajuWartosci(const QVariant &rodzajWartosci);

// Whether the parcel's value (its value, kind and date as the owner holds
// them) is the value of this valuation row: equal value, kind and date. The
// values compare exactly, whatever form they come in (numeric text, number).
bool WartoscZWyceny(const QVariant &wartoscDzialki, const QVariant &rodzajWartosci,
                    const QVariant &dataWyceny, const QVariant &wartosc, int wycena,
                    const QVariant &data);

// Removes the valuation (never a book value) in one transaction; with
// wyczyscWartosc, the parcel it belongs to loses its value, kind and date in
// the same transaction when they are, as stored, still this valuation's (a
// second clerk may have given the parcel another value meanwhile). The
// valuation's document links go with it; the documents stay. A valuation
// that is gone already is an error with nothing written. Returns whether the
// parcel's value was cleared.
bool UsunWycene(platform::db::Connection *polaczenie, int kod, bool wyczyscWartosc);

// Keeps the kdok of a valuation equal to its current document link (null
// without one).
void UzgodnijDokumentWyceny(platform::db::Connection *polaczenie, int kod);

// A value typed into the book value's value edit, as it stands while being
// typed: digits and at most one decimal separator, the Polish comma or a
// point.
bool TekstWartosciDozwolony(const QString &tekst);

// A date typed as rrrr-mm-dd; none for any other text.
std::optional<QDate> DataZTekstu(const QString &tekst);

} // namespace wyceny
