/*
 * Builds document reference numbers from an office formula and draws the running number from the
 * server. SignatureFormula scans the formula once for its two-character tokens, records which
 * padded widths they ask for, and later replaces each token with a given value. TSygnaturaDok
 * holds one such formula, the date whose month and year texts fill it, and the last document year,
 * and it reaches the database only through the connection of dmRolvana. NextSignature draws a
 * number through a stored procedure and passes it through the formula; GetCurrentNumber and
 * SetCurrentNumber read and set the server's counter directly.
 */
#include "app/SygnaturaDok.h"

#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/Messages.h"

#include <stdexcept>

using platform::db::DbError;
using platform::db::Query;
using platform::db::StoredProc;

namespace {

// Only these eight exact pairs count, so "#x" or a lone "#" stays literal text.
bool isToken(QStringView two)
{
    static const QString tokens[] = {
        QStringLiteral("#n"), QStringLiteral("#N"), QStringLiteral("#m"), QStringLiteral("#M"),
        QStringLiteral("#r"), QStringLiteral("#R"), QStringLiteral("#t"), QStringLiteral("#T")};
    for (const QString &token : tokens)
        if (two == token)
            return true;
    return false;
}

// The year of a stored year text in four digits: older formulas stored two.
int fourDigitYear(int year)
{
    // Example: 26 becomes 2026, while 2026 stays as it is.
    return year < 100 ? 2000 + year : year;
}

std::runtime_error error(const QString &message)
{
    return std::runtime_error(message.toStdString());
}

// "Błąd w procedurze: GetCurrentNumber" and the error's text below it.
void showStepError(const QString &step, const QString &message)
{
    platform::ui::error(
        QStringLiteral("%1\n\r%2").arg(QStringLiteral("Błąd w procedurze: %1").arg(step), message));
}

platform::db::Connection *sharedConnection()
{
    // Every database step throws this error instead of using a missing data module.
    if (!dmRolvana)
        throw error(QStringLiteral("Brak połączenia z bazą danych."));
    return dmRolvana->ADO;
}

} // namespace

// ---- SignatureFormula -------------------------------------------------------

SignatureFormula::SignatureFormula(const QString &formula)
{
    if (formula.size() > kMaxLength)
        throw std::out_of_range(QStringLiteral("Formuła sygnatury może mieć najwyżej %1 znaków.")
                                    .arg(kMaxLength)
                                    .toStdString());
    formula_ = formula;
    // Every position is tested, so in "##n" the token is still found at the second character.
    for (qsizetype i = 0; i + 1 < formula_.size(); ++i) {
        const QStringView two = QStringView(formula_).mid(i, 2);
        if (!isToken(two))
            continue;
        tokens_ << two.toString();
        // The width flags follow only the upper-case tokens; "#n" keeps the number as the server
        // gives it.
        fourDigitNumber_ |= two == u"#N";
        twoDigitMonth_ |= two == u"#M";
        fourDigitYear_ |= two == u"#R";
    }
}

bool SignatureFormula::isAllowed() const
{
    if (tokens_.isEmpty())
        return false;
    QStringList seen;
    for (const QString &token : tokens_) {
        const QString lower = token.toLower();
        // Example: "#n/#r" passes, but "#n/#N" fails because both fold to "#n".
        if (seen.contains(lower))
            return false;
        seen << lower;
    }
    return true;
}

QString SignatureFormula::numberText(const QString &number) const
{
    // Example: "7" becomes "0007"; a number of five or more digits stays as it is, because
    // rightJustified does not cut by default.
    return fourDigitNumber_ ? number.rightJustified(4, u'0') : number;
}

QString SignatureFormula::monthText(const QDate &date) const
{
    return twoDigitMonth_ ? QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'))
                          : QString::number(date.month());
}

QString SignatureFormula::yearText(const QDate &date) const
{
    const QString year = QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
    // The year is padded to four digits first, so right(2) of 2026 gives "26".
    return fourDigitYear_ ? year : year.right(2);
}

QString SignatureFormula::build(const QString &number, const QString &month, const QString &year,
                                const QString &text) const
{
    QString result;
    qsizetype i = 0;
    while (i < formula_.size()) {
        const QStringView two = QStringView(formula_).mid(i, 2);
        // A "#" as the last character gives a one-character view and is copied as literal text.
        if (two.size() < 2 || !isToken(two)) {
            result += formula_[i++];
            continue;
        }
        // Upper and lower case share each branch; only "t" and "T" reach default, since isToken
        // admits nothing else.
        switch (two[1].toLower().unicode()) {
        case 'n':
            result += number;
            break;
        case 'm':
            result += month;
            break;
        case 'r':
            result += year;
            break;
        default:
            result += text;
        }
        // Both characters of the token are skipped so that its letter is not copied again.
        i += 2;
    }
    return result;
}

// ---- TSygnaturaDok ----------------------------------------------------------

TSygnaturaDok::TSygnaturaDok() : TSygnaturaDok(QString()) {}

TSygnaturaDok::TSygnaturaDok(const QString &formula) : formula_(formula)
{
    // The server's date, not the workstation's, sets the year and month texts and the year sent
    // with each number.
    SetDate(DataSerwera().date());
    ReadLastDocYear();
}

void TSygnaturaDok::SetDate(const QDate &date)
{
    date_ = date;
    yearText_ = formula_.yearText(date);
    monthText_ = formula_.monthText(date);
}

void TSygnaturaDok::ReadLastDocYear()
{
    const QString text = GetCurrentNumber(QStringLiteral("Last_Doc_Year")).trimmed();
    bool ok = false;
    const int year = text.toInt(&ok);
    if (!ok)
        throw std::invalid_argument(
            QStringLiteral("'%1' nie jest poprawną liczbą całkowitą").arg(text).toStdString());
    lastDocYear_ = fourDigitYear(year);
}

QString TSygnaturaDok::NextSignature()
{
    if (!formula_.isAllowed()) {
        // An empty formula has no tokens, so it fails isAllowed and gets its empty result here
        // before the throw.
        if (formula_.isEmpty())
            return lastSignature_ = QString();
        throw error(QStringLiteral("Niepoprawny format sygnatury %1").arg(formula_.formula()));
    }
    const QString number = GetNextNumber();
    lastSignature_ = formula_.build(formula_.numberText(number), monthText_, yearText_, text_);
    return lastSignature_;
}

// The server restarts the counter itself when the year is newer than the
// last document's, under a lock, so that two workstations drawing the first
// number of a year cannot both restart it. The year always goes as four
// digits, whatever year token the formula shows.
QString TSygnaturaDok::GetNextNumber()
{
    StoredProc sp(sharedConnection());
    sp.setProcName(QStringLiteral("M_nowy_numer_dok;1"));
    sp.setParameter(QStringLiteral("@rok"), date_.year());
    sp.execProc();
    const QString number = sp.parameter(QStringLiteral("@RETURN_VALUE")).toString().trimmed();
    // After the first number of a newer year, the last-document year is read again, so later calls
    // in that year skip this read.
    if (lastDocYear_ < date_.year())
        ReadLastDocYear();
    currentNumber_ = number;
    return number;
}

QString TSygnaturaDok::GetCurrentNumber(const QString &name)
{
    try {
        Query q(sharedConnection());
        q.setSql(QStringLiteral("select c_value as Value from DBOPropertiesTbl\n"
                                "where c_name = ")
                 + platform::db::quote(name));
        q.open();
        // When no row matches, the result is an empty string, which ReadLastDocYear then rejects
        // as not an integer.
        return q.isEmpty() ? QString() : q.field(QStringLiteral("Value")).toString();
    } catch (const DbError &e) {
        // The server's own errors reach the caller; the layer's are shown.
        if (!e.sqlState().isEmpty())
            throw;
        showStepError(QStringLiteral("GetCurrentNumber"), e.message());
        return QString();
    }
}

int TSygnaturaDok::SprawdzNumer(const QString &number)
{
    bool ok = false;
    const int value = number.trimmed().toInt(&ok);
    if (!ok)
        throw error(QStringLiteral("Bierzący numer dokumentu musi być liczbą całkowitą!"));
    // Examples: " 42 " gives 42, while "0" and "10000" throw before the server is called.
    if (value < 1 || value > kMaxNumber)
        throw error(
            QStringLiteral("Bierzący numer dokumentu musi być z zakresu <1,%1>!").arg(kMaxNumber));
    return value;
}

void TSygnaturaDok::SetCurrentNumber(const QString &number)
{
    const int value = SprawdzNumer(number);
    StoredProc sp(sharedConnection());
    sp.setProcName(QStringLiteral("M_ustaw_numer_dok;1"));
    // The value goes out as its plain integer text, so "007" is sent and kept as "7".
    sp.setParameter(QStringLiteral("@numer"), QString::number(value));
    sp.execProc();
    currentNumber_ = QString::number(value);
}
