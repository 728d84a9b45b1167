/*
 * Turns an edit mask in the form library's notation into a Qt input mask and reads displayed texts
 * through it. The constructor splits off the optional literals flag and blank character. It then
 * walks the mask once, building qtMask_ and one Position per displayed character, while case
 * markers and '!' add no position. typed, isEmpty, isComplete and value read display[i] against
 * positions_[i], so they assume one display character per Position.
 */
#include "platform/ui/EditMask.h"

#include <QStringList>

namespace platform::ui {

namespace {

// Qt's mask characters: a literal that is one of them must be escaped.
bool qtMeta(QChar c)
{
    static const QString meta = QStringLiteral("AaNnXx90Dd#HhBb><!\\[]{}");
    return meta.contains(c);
}

} // namespace

EditMask::EditMask(const QString &mask) : source_(mask)
{
    if (mask.isEmpty())
        return;
    // "mask;literals;blank": the last two parts are optional. A ';' inside the
    // mask itself is escaped with '\'.
    QString body = mask;
    QStringList tail;
    for (int part = 0; part < 2; ++part) {
        const int at = body.lastIndexOf(u';');
        // At most two parts come off the right, and a ';' after '\' stays in the mask.
        // "00-000;1;_" gives tail ["1", "_"] and body "00-000".
        if (at < 0 || (at > 0 && body[at - 1] == u'\\'))
            break;
        tail.prepend(body.mid(at + 1));
        body.truncate(at);
    }
    if (tail.size() == 2) {
        // Any flag other than "0", including an empty one, keeps the literals in the stored value.
        saveLiterals_ = tail[0].trimmed() != QLatin1String("0");
        if (!tail[1].isEmpty())
            blank_ = tail[1][0];
    } else if (tail.size() == 1) {
        saveLiterals_ = tail[0].trimmed() != QLatin1String("0");
    }

    for (int i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        QString qt;
        bool literal = false;
        bool required = false;
        switch (c.unicode()) {
        case '!': // trimming of blanks: the stored value is trimmed anyway
            continue;
        case '>': qtMask_ += u'>'; continue;
        case '<':
            // The pair "<>" turns case conversion off, which Qt writes as '!'.
            if (i + 1 < body.size() && body[i + 1] == u'>') {
                qtMask_ += u'!';
                ++i;
            } else {
                qtMask_ += u'<';
            }
            continue;
        case '\\':
            if (i + 1 < body.size()) {
                ++i;
                literal = true;
            }
            break;
        case 'L': qt = QStringLiteral("A"); required = true; break;
        case 'l': qt = QStringLiteral("a"); break;
        case 'A': qt = QStringLiteral("N"); required = true; break;
        case 'a': qt = QStringLiteral("n"); break;
        case 'C': qt = QStringLiteral("X"); required = true; break;
        case 'c': qt = QStringLiteral("x"); break;
        case '0': qt = QStringLiteral("9"); required = true; break;
        case '9': qt = QStringLiteral("0"); break;
        case '#': qt = QStringLiteral("#"); break;
        default: literal = true; break;
        }
        // This is read again because an escape has moved i onto the escaped character.
        const QChar ch = body[i];
        if (literal) {
            qt = qtMeta(ch) ? QString(u'\\') + ch : QString(ch);
        }
        qtMask_ += qt;
        positions_.push_back({literal, required, ch});
    }
    // A mask made only of case markers has no positions and leaves the edit unmasked. Otherwise
    // Qt's blank suffix is added, so "0000-00-00;1;_" becomes "9999-99-99;_".
    if (positions_.empty())
        qtMask_.clear();
    else
        qtMask_ += u';' + QString(blank_);
}

QString EditMask::typed(const QString &display) const
{
    QString result;
    for (size_t i = 0; i < positions_.size(); ++i) {
        if (positions_[i].literal)
            continue;
        // Positions past the end of the text count as blanks, and blanks become spaces so that
        // trimming can drop them.
        const QChar c = int(i) < display.size() ? display[int(i)] : blank_;
        result += c == blank_ ? QChar(u' ') : c;
    }
    return result;
}

bool EditMask::isEmpty(const QString &display) const
{
    return typed(display).trimmed().isEmpty();
}

bool EditMask::isComplete(const QString &display) const
{
    for (size_t i = 0; i < positions_.size(); ++i) {
        if (positions_[i].literal || !positions_[i].required)
            continue;
        // A space counts as untyped, just as the blank character does.
        if (int(i) >= display.size() || display[int(i)] == blank_ || display[int(i)] == u' ')
            return false;
    }
    return true;
}

QString EditMask::value(const QString &display) const
{
    // Without a mask the text is stored exactly as displayed.
    if (isNull())
        return display;
    if (isEmpty(display))
        return QString();
    if (!saveLiterals_)
        return typed(display).trimmed();
    QString result;
    for (size_t i = 0; i < positions_.size(); ++i) {
        if (positions_[i].literal) {
            result += positions_[i].ch;
            continue;
        }
        const QChar c = int(i) < display.size() ? display[int(i)] : blank_;
        result += c == blank_ ? QChar(u' ') : c;
    }
    // Trimming drops untyped positions only at the ends, and inner ones stay as spaces.
    return result.trimmed();
}

} // namespace platform::ui
