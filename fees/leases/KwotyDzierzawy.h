#pragma once
// The amounts the lease dialog shows for one lease row, as texts: the
// computed fee, the VAT and gross of the whole period, the year's split, the
// end of the charged period and the holder row's gross total of the year.

#include "fees/leases/CzynszDzierzawny.h"
#include "fees/rules/OplataDzierzawna.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace fees {

// A number read from the database (null: none).
std::optional<Decimal> Liczba(const QVariant &v);
// An amount as an edit shows it: two decimals, more only when it has them;
// empty for null.
QString Kwota(const Decimal &d);
QString Kwota(const QVariant &v);
// An area with the decimals it has; empty for null.
QString Powierzchnia(const QVariant &v);

struct KwotyWiersza {
    QString wyliczona;                          // empty for a typed fee
    bool podzial = false;                       // the lease splits over years
    QString nettoRoku, vatRoku, bruttoRoku, rok; // of the year shown, when split
    int rokOd = 0, rokDo = 0, rokPokazany = 0;  // the years to pick from
    QString oplataDo;                           // "Opłata do:" with the last day
    QString kwotaVAT, brutto;                   // of the whole period
    QString razem;                              // the year's gross; empty when none
};

// The texts of the row's amounts. A computed row's total is the holder row's
// gross rent of the year over all its stored lease rows, read through
// `wierszePodmiotu` only then.
KwotyWiersza KwotyDoPokazania(const DaneCzynszu &dane,
                              const std::function<const QList<WierszDzierzawy> &()> &wierszePodmiotu);

} // namespace fees
