#include "platform/db/StatementParser.h"

#include <QHash>

namespace platform::db {

namespace {

bool isIdentStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// Turns a text into a standard string literal. The driver's own placeholder
// scan skips '...' but not $$...$$, so a statement with parameters carries
// its dollar-quoted texts in the standard form (standard_conforming_strings
// is on, so only quotes need doubling).
QString toStandardLiteral(const QString &body)
{
    QString out = body;
    out.replace(u'\'', QStringLiteral("''"));
    return u'\'' + out + u'\'';
}

class Scanner {
public:
    explicit Scanner(const QString &sql) : s_(sql) {}

    std::vector<StatementParser::Statement> run()
    {
        while (i_ < s_.size())
            step();
        finishStatement();
        return std::move(result_);
    }

private:
    void step()
    {
        const QChar c = s_[i_];
        const QChar n = i_ + 1 < s_.size() ? s_[i_ + 1] : QChar();
        if (c == u'\'')
            quoted(u'\'', escapeStringPrefix());
        else if (c == u'"')
            quoted(u'"', false);
        else if (c == u'-' && n == u'-')
            lineComment();
        else if (c == u'/' && n == u'*')
            blockComment();
        else if (c == u'$' && dollarQuote())
            return;
        else if (c == u':' && n == u':')
            copy(2);
        else if (c == u':' && isIdentStart(n) && !(i_ > 0 && isIdentChar(s_[i_ - 1])))
            parameter();
        else if (c == u':')
            sliceColon(n);
        else if (c == u';')
            ++i_, finishStatement();
        else
            copy(1);
    }

    void copy(int count)
    {
        const QString part = s_.mid(i_, count);
        plain_ += part;
        converted_ += part;
        i_ += count;
    }

    // E'...' strings take backslash escapes.
    bool escapeStringPrefix() const
    {
        if (i_ == 0 || (s_[i_ - 1] != u'E' && s_[i_ - 1] != u'e'))
            return false;
        return i_ < 2 || !isIdentChar(s_[i_ - 2]);
    }

    void quoted(QChar quote, bool backslashEscapes)
    {
        int j = i_ + 1;
        while (j < s_.size()) {
            if (backslashEscapes && s_[j] == u'\\') {
                j += 2;
            } else if (s_[j] == quote) {
                if (j + 1 < s_.size() && s_[j + 1] == quote)
                    j += 2;
                else
                    break;
            } else {
                ++j;
            }
        }
        copy(qMin(j + 1, int(s_.size())) - i_);
    }

    void lineComment()
    {
        while (i_ < s_.size() && s_[i_] != u'\n')
            ++i_;
    }

    void blockComment() // PostgreSQL's block comments nest
    {
        int depth = 0;
        while (i_ < s_.size()) {
            if (s_.mid(i_, 2) == QLatin1String("/*")) {
                ++depth, i_ += 2;
            } else if (s_.mid(i_, 2) == QLatin1String("*/")) {
                i_ += 2;
                if (--depth == 0)
                    break;
            } else {
                ++i_;
            }
        }
        plain_ += u' ';
        converted_ += u' ';
    }

    bool dollarQuote()
    {
        if (i_ > 0 && isIdentChar(s_[i_ - 1]))
            return false; // part of an identifier such as a$b
        int j = i_ + 1;
        if (j < s_.size() && isIdentStart(s_[j]))
            while (j < s_.size() && isIdentChar(s_[j]) && s_[j] != u'$')
                ++j;
        if (j >= s_.size() || s_[j] != u'$')
            return false; // $1 and the like
        const QString tag = s_.mid(i_, j - i_ + 1);
        const int bodyStart = j + 1;
        int end = s_.indexOf(tag, bodyStart);
        if (end < 0)
            end = s_.size();
        const int stop = qMin(int(s_.size()), end + int(tag.size()));
        plain_ += s_.mid(i_, stop - i_);
        converted_ += toStandardLiteral(s_.mid(bodyStart, end - bodyStart));
        i_ = stop;
        return true;
    }

    void parameter()
    {
        int j = i_ + 1;
        while (j < s_.size() && (s_[j].isLetterOrNumber() || s_[j] == u'_'))
            ++j;
        current_.params << s_.mid(i_ + 1, j - i_ - 1);
        current_.positions.push_back(int(converted_.size()));
        plain_ += u'?';
        converted_ += u'?';
        i_ = j;
    }

    // An array slice such as a[lo:hi] or a[1:2]. The driver would take ":hi"
    // and ":2" for parameters of its own, so the prepared form gets a blank.
    void sliceColon(QChar next)
    {
        copy(1);
        if (next.isLetterOrNumber())
            converted_ += u' ';
    }

    void finishStatement()
    {
        current_.text = current_.params.isEmpty() ? plain_ : converted_;
        if (!current_.text.trimmed().isEmpty())
            result_.push_back(std::move(current_));
        current_ = {};
        plain_.clear();
        converted_.clear();
    }

    const QString &s_;
    int i_ = 0;
    QString plain_;     // the statement as written, comments dropped
    QString converted_; // the same with dollar quotes in the standard form
    StatementParser::Statement current_;
    std::vector<StatementParser::Statement> result_;
};

} // namespace

std::vector<StatementParser::Statement> StatementParser::parse(const QString &sql)
{
    // Forms reopen the same few statements on every move; each text is
    // scanned once. The texts are the program's own, so the cache stays small;
    // it starts afresh should a caller ever build texts without end.
    thread_local QHash<QString, std::vector<Statement>> scanned;
    if (const auto found = scanned.constFind(sql); found != scanned.cend())
        return *found;
    if (scanned.size() >= 1024)
        scanned.clear();
    return *scanned.insert(sql, Scanner(sql).run());
}

} // namespace platform::db
