#pragma once
// The WHERE text of a search dialog built from the clerk's criteria, each
// beginning with " and ", with what the clerk typed as named parameters and
// never as SQL text: a pattern as typed (patindex reads "%" and "_" as
// wildcards, letter case ignored), a date as a date, an upper date bound
// taking in the whole of its day.

#include <QString>
#include <QVariantMap>

class WarunekKryteriow {
public:
    // The criterion with the trimmed pattern as :nazwa; nothing when the
    // text is blank.
    void Wzor(const QString &wpisany, const QString &nazwa, const QString &kryterium);
    // " and kolumna>=:parametr", or "<:parametr" of the next day for an
    // upper bound, from the text of a date mask; nothing typed: no bound.
    // False for a text that is no date.
    bool Data(const QString &wpisany, const QString &kolumna, const QString &parametr, bool gorna);

    // " where ..." without the first " and"; empty without criteria.
    QString Tekst() const;
    const QVariantMap &Parametry() const { return parametry_; }

private:
    QString tekst_;
    QVariantMap parametry_;
};
