#pragma once
// Edit masks written as the form library wrote them ("0000-00-00;1;_",
// "00-000"): the mask, whether the literals are stored with the value, and the
// character shown for a position not yet typed. They are read into Qt's input
// masks, whose characters mean other things (in the form library "0" is a
// required digit and "9" an optional one; in Qt the reverse), and they tell
// what a displayed text holds.

#include <QString>
#include <vector>

namespace platform::ui {

class EditMask {
public:
    EditMask() = default;
    explicit EditMask(const QString &mask); // an empty mask masks nothing

    // The masks the forms use.
    static inline const char *const Date = "0000-00-00;1;_";
    static inline const char *const OptionalDate = "9999-99-99;1;_";
    static inline const char *const SlashDate = "9999/99/99;1;_";
    static inline const char *const PostalCode = "00-000;1;_";

    bool isNull() const { return positions_.empty(); }
    QString source() const { return source_; }
    // The same mask in QLineEdit::setInputMask's syntax.
    QString qtMask() const { return qtMask_; }
    QChar blank() const { return blank_; }
    bool savesLiterals() const { return saveLiterals_; }
    int length() const { return int(positions_.size()); }

    // What a displayed text holds: no position typed; every required
    // position typed.
    bool isEmpty(const QString &display) const;
    bool isComplete(const QString &display) const;
    // The characters typed into input positions, blanks as spaces.
    QString typed(const QString &display) const;
    // The value stored for a displayed text: with or without the literals,
    // untyped positions as spaces, trimmed; "" when nothing was typed.
    QString value(const QString &display) const;

private:
    struct Position {
        bool literal;
        bool required;
        QChar ch; // the literal, or the form library's mask character
    };
    QString source_;
    QString qtMask_;
    QChar blank_ = u'_';
    bool saveLiterals_ = true;
    std::vector<Position> positions_;
};

} // namespace platform::ui
