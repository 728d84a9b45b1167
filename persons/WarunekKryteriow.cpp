/*
 * Appends criteria to a WHERE text and keeps each typed value as a named parameter; Tekst then
 * drops the leading " and" of the first criterion. Wzor and Data may be called in any order, and a
 * parameter name given twice keeps its last value.
 */
#include "persons/WarunekKryteriow.h"

#include "parcels/filter/ParcelFilter.h"

#include <QDate>

void WarunekKryteriow::Wzor(const QString &wpisany, const QString &nazwa, const QString &kryterium)
{
    const QString t = wpisany.trimmed();
    if (t.isEmpty())
        return;
    tekst_ += kryterium;
    parametry_.insert(nazwa, t);
}

bool WarunekKryteriow::Data(const QString &wpisany, const QString &kolumna, const QString &parametr, bool gorna)
{
    const parcels::ParsedDate d = parcels::parseMaskDate(wpisany);
    if (!d.valid)
        return false;
    // A valid but empty mask gives no bound and no error.
    if (d.iso.isEmpty())
        return true;
    QDate dzien = QDate::fromString(d.iso, Qt::ISODate);
    // Before the next day: the whole last day, to its last fraction of a
    // second.
    if (gorna)
        dzien = dzien.addDays(1);
    tekst_ += QStringLiteral(" and %1%2:%3").arg(kolumna, gorna ? QStringLiteral("<") : QStringLiteral(">="),
                                                 parametr);
    parametry_.insert(parametr, dzien);
    return true;
}

QString WarunekKryteriow::Tekst() const
{
    // mid(4) removes " and": " and a=:x" gives " where  a=:x".
    return tekst_.isEmpty() ? QString() : QStringLiteral(" where ") + tekst_.mid(4);
}
