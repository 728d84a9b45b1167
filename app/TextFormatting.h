#pragma once
// Pure text routines shared by forms, reports and fee documents: the amount of
// a fee in Polish words, Polish upper case and the case of proper names, the
// printed TERYT code, the key tests of incremental grid search and the
// quotient of a share. Only FormatNazwy reads a global (NazwyWlasne).

#include "platform/db/Decimal.h"

#include <QChar>
#include <QDate>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <type_traits>

// The nine Polish lower-case letters with diacritics and their upper-case
// partners at the same positions.
inline const QString PolskieMale = QStringLiteral("ąćęłńóśżź");
inline const QString PolskieWielkie = QStringLiteral("ĄĆĘŁŃÓŚŻŹ");
// The eighteen Polish letters with diacritics, both cases.
inline const QString PolskieLitery = PolskieMale + PolskieWielkie;
inline const QString Cyfry = QStringLiteral("0123456789");

// The amount in Polish words with złote and grosze ("dwa złote",
// "dwanaście zł piętnaście groszy", "pięć gr"); zero gives "zero złotych". The amount is
// exact: whole grosze, from 0 up to 999 999 999,99 zł. Anything outside that
// range throws std::out_of_range.
QString KwotaSlownie(qint64 grosze);
// The same for an exact decimal text with a point ("1234.5", "12.155"),
// rounded half up to the nearest grosz. A text that is no decimal number
// throws std::invalid_argument.
QString KwotaSlownie(const QString &kwota);
// A binary floating-point amount would silently lose grosze on its way to
// whole grosze (12.15 is 12.1499...), so it does not compile.
template <class Kwota, std::enable_if_t<std::is_floating_point_v<Kwota>, int> = 0>
QString KwotaSlownie(Kwota) = delete;

// Polish upper case of one character: a to z, and the nine Polish lower-case
// letters; any other character unchanged.
QChar NaWielkaLitere(QChar znak);
QString NaWielkieLitery(const QString &tekst);

// A name in the case the database option asks for: with NazwyWlasne each
// word capitalised after a blank or "-" ("Kowalski-Nowak"), otherwise upper
// case. A text of blanks only gives "".
QString FormatNazwy(const QString &tekst);

// "abcdef_g" of a seven-digit TERYT code; shorter codes are left-padded with
// "0", longer ones keep their first seven digits.
QString TerytTekst(qint64 teryt);

// Key tests of incremental grid search. A character that fails is replaced by
// NUL when czysc is set, so that a key-press handler swallows the key.
// CzyZnakNazwy: the ASCII range A to z (six signs between Z and a included),
// the Polish letters, digits, "/", ";", blank and "-".
bool CzyZnakNazwy(QChar &znak, bool czysc);
bool CzyCyfra(QChar &znak, bool czysc);

// The quotient of a share; a zero numerator or denominator counts as 1, so
// that a share never divides by zero (0/0 gives 1, 0/4 gives 0.25).
double IlorazBezZera(int licznik, int mianownik);

// A number as a clerk reads it in every window, message and printout: a
// decimal comma and exactly the given places, rounded half away from zero,
// no grouping ("0,8135", "66420,00", "1,000000"). The value may be a
// database number or its text ("0.8135"), an integer or a double; NULL or
// anything that is no number gives "".
QString TekstLiczby(const platform::db::Decimal &liczba, int miejsca);
QString TekstLiczby(const QVariant &liczba, int miejsca);

// The one date format of the program's windows and printouts, its edit mask
// and the text of a date in it ("2026-12-13"; no date gives "").
inline const QString FormatDaty = QStringLiteral("yyyy-MM-dd");
inline const QString MaskaDaty = QStringLiteral("9999-99-99;1;_");
QString TekstDaty(const QDate &data);
