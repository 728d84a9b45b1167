/*
 * Turns filter text into groups of conditions by walking it with a position-based Scanner. parse()
 * reads a field, an operator and a value; "and" adds the next condition to the current group, "or"
 * opens a new group. Blank text gives no groups, and any malformed piece throws DbError holding
 * the whole text.
 */
#include "platform/db/FilterExpression.h"

#include "platform/db/DbError.h"

namespace platform::db {

namespace {

// Keeps a reference to the text, so it must not outlive parse()'s argument.
class Scanner {
public:
    explicit Scanner(const QString &text) : text_(text) {}

    void skipBlanks()
    {
        while (pos_ < text_.size() && text_[pos_].isSpace())
            ++pos_;
    }
    bool atEnd()
    {
        skipBlanks();
        return pos_ >= text_.size();
    }
    QString word()
    {
        skipBlanks();
        const int start = pos_;
        // Letters, digits, "_" and "." make a name, so "t.grupa" is a single field.
        while (pos_ < text_.size()
               && (text_[pos_].isLetterOrNumber() || text_[pos_] == u'_' || text_[pos_] == u'.'))
            ++pos_;
        return text_.mid(start, pos_ - start);
    }
    // Matches without regard to case, but not as the start of a longer word: "order" is not "or"
    // followed by "der".
    bool keyword(const char *word)
    {
        skipBlanks();
        const QString w = QString::fromLatin1(word);
        if (text_.mid(pos_, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        const int after = pos_ + int(w.size());
        if (after < text_.size() && (text_[after].isLetterOrNumber() || text_[after] == u'_'))
            return false;
        pos_ = after;
        return true;
    }
    FilterCondition::Op op()
    {
        skipBlanks();
        // Two-character operators come first, so "<=" is not read as "<" followed by "=".
        static const std::pair<const char *, FilterCondition::Op> ops[] = {
            {"<>", FilterCondition::NotEqual}, {"!=", FilterCondition::NotEqual},
            {"<=", FilterCondition::LessOrEqual}, {">=", FilterCondition::GreaterOrEqual},
            {"=", FilterCondition::Equal}, {"<", FilterCondition::Less},
            {">", FilterCondition::Greater}};
        for (const auto &[symbol, op] : ops) {
            const QString s = QString::fromLatin1(symbol);
            if (text_.mid(pos_, s.size()) == s) {
                pos_ += int(s.size());
                return op;
            }
        }
        fail();
    }
    void value(FilterCondition &condition)
    {
        skipBlanks();
        // A doubled quote inside gives one quote: 'O''Brien' becomes O'Brien. A missing closing
        // quote fails.
        if (pos_ < text_.size() && text_[pos_] == u'\'') {
            QString value;
            for (++pos_;; ++pos_) {
                if (pos_ >= text_.size())
                    fail();
                if (text_[pos_] == u'\'') {
                    if (pos_ + 1 < text_.size() && text_[pos_ + 1] == u'\'') {
                        value += u'\'';
                        ++pos_;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                value += text_[pos_];
            }
            condition.value = value;
            return;
        }
        if (keyword("null")) {
            condition.value = QVariant();
            return;
        }
        const int start = pos_;
        if (pos_ < text_.size() && (text_[pos_] == u'-' || text_[pos_] == u'+'))
            ++pos_;
        while (pos_ < text_.size() && (text_[pos_].isDigit() || text_[pos_] == u'.'))
            ++pos_;
        const QString number = text_.mid(start, pos_ - start);
        bool ok = false;
        number.toDouble(&ok);
        if (!ok)
            fail();
        condition.value = number;
        condition.number = true;
    }
    [[noreturn]] void fail() const
    {
        throw DbError(QStringLiteral("Błędny warunek filtru: %1").arg(text_));
    }

private:
    const QString &text_;
    int pos_ = 0;
};

} // namespace

FilterExpression FilterExpression::parse(const QString &text)
{
    FilterExpression expression;
    Scanner s(text);
    if (s.atEnd())
        return expression;
    expression.groups.emplace_back();
    for (;;) {
        FilterCondition condition;
        condition.field = s.word();
        if (condition.field.isEmpty())
            s.fail();
        condition.op = s.op();
        s.value(condition);
        // Null compares only by = and <> or !=; "a < null" fails.
        if (condition.value.isNull() && condition.op != FilterCondition::Equal
            && condition.op != FilterCondition::NotEqual)
            s.fail();
        expression.groups.back().push_back(condition);
        if (s.atEnd())
            break;
        if (s.keyword("or"))
            expression.groups.emplace_back();
        else if (!s.keyword("and"))
            s.fail();
    }
    return expression;
}

} // namespace platform::db
