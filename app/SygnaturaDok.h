#pragma once
// Reference numbers ("sygnatura") of fee documents, built from the formula
// the office sets: tokens for the running document number, the month, the
// year and a free text (the file number), mixed with literal text. The
// running number lives on the server (DBOPropertiesTbl) and restarts from 1
// when a new year begins.
//
// Tokens, matched case-sensitively:
//   #n  the document number as the server gives it   #N  the same, four digits (0007)
//   #m  the month (9)                                 #M  the month, two digits (09)
//   #r  the year, two digits (26)                     #R  the year, four digits (2026)
//   #t, #T  the free text set with SetText
// Each token may occur once, in any order; everything else is literal text.

#include <QDate>
#include <QString>
#include <QStringList>

// The formula alone: parsing, the check of its tokens and the building of a
// reference from given values. Touches no database.
class SignatureFormula {
public:
    static constexpr int kMaxLength = 255;

    // Parses the formula; a formula longer than kMaxLength throws
    // std::out_of_range.
    explicit SignatureFormula(const QString &formula = QString());

    const QString &formula() const { return formula_; }
    bool isEmpty() const { return formula_.isEmpty(); }
    // The tokens in the order they occur in the formula, as written.
    const QStringList &tokens() const { return tokens_; }
    // True when every token occurs once (upper and lower case being the same
    // token) and there is at least one.
    bool isAllowed() const;

    // Values in the widths the formula asks for.
    QString numberText(const QString &number) const;
    QString monthText(const QDate &date) const;
    QString yearText(const QDate &date) const;

    // The formula with each token replaced by its value. The formula is never
    // used as a format string, so "%" and other text stay as written.
    QString build(const QString &number, const QString &month, const QString &year,
                  const QString &text) const;

private:
    QString formula_;
    QStringList tokens_;
    bool fourDigitNumber_ = false;
    bool twoDigitMonth_ = false;
    bool fourDigitYear_ = false;
};

// The numbering of one run of fee documents on the shared connection of
// dmRolvana. Main thread only; the server hands out each number once, also
// to several workstations at a time.
class TSygnaturaDok {
public:
    // Create: no formula (a two-digit year and an unpadded month).
    TSygnaturaDok();
    // CreateFormula: parses the formula (a range error above 255 characters),
    // takes the server's date and reads the last document year; a missing or
    // non-numeric "Last_Doc_Year" throws std::invalid_argument.
    explicit TSygnaturaDok(const QString &formula);

    // The value of #t and #T.
    void SetText(const QString &text) { text_ = text; }

    // The next reference: draws a number from the server and fills the
    // formula. An empty formula gives "" and draws nothing; a formula whose
    // tokens are not allowed throws "Niepoprawny format sygnatury %s".
    QString NextSignature();

    // c_value of the row of DBOPropertiesTbl named name ("Current_Doc_No",
    // "Last_Doc_Year"); "" when there is none. An error of the data layer
    // itself is shown in an error box and gives ""; server errors are thrown.
    QString GetCurrentNumber(const QString &name);

    // Sets the counter: an integer from 1 to 9999, else a Polish message is
    // thrown and the server is left alone.
    void SetCurrentNumber(const QString &number);
    // The check of SetCurrentNumber alone: the number, or its error thrown.
    static int SprawdzNumer(const QString &number);

    const SignatureFormula &Formula() const { return formula_; }
    QString CurrentNumber() const { return currentNumber_; }
    QString LastSignature() const { return lastSignature_; }
    QString YearText() const { return yearText_; }
    QString MonthText() const { return monthText_; }
    // The year of the last document, in four digits.
    int LastDocYear() const { return lastDocYear_; }

    static constexpr int kMaxNumber = 9999;

private:
    void SetDate(const QDate &date);
    void ReadLastDocYear();
    QString GetNextNumber();

    SignatureFormula formula_;
    QDate date_;
    QString yearText_;
    QString monthText_;
    int lastDocYear_ = 0;
    QString currentNumber_;
    QString text_;
    QString lastSignature_;
};
