#pragma once
// INI files with the Windows rules: sections and keys matched without regard to
// letter case, keys may contain blanks, comments and layout survive a rewrite.
// Every write goes to disk at once (as the profile API did), atomically.

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace platform::os {

// A configuration file could not be written; what() is the Polish message in UTF-8.
class IniFileError : public std::runtime_error {
public:
    explicit IniFileError(const QString &message);
    QString message() const { return message_; }

private:
    QString message_;
};

class IniFile {
public:
    explicit IniFile(const QString &fileName);

    QString fileName() const { return fileName_; }

    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue = QString()) const;
    // A value that is not a whole number gives the default.
    int readInteger(const QString &section, const QString &key, int defaultValue = 0) const;
    // "0" is false, any other whole number true; anything else gives the default.
    bool readBool(const QString &section, const QString &key, bool defaultValue = false) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);

    // Key names of the section, in file order.
    QStringList readSection(const QString &section) const;
    // "key=value" for each key of the section, in file order.
    QStringList readSectionValues(const QString &section) const;
    QStringList readSections() const;

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;

    void deleteKey(const QString &section, const QString &key);
    void eraseSection(const QString &section);

    // Nothing is ever pending, since the writers above save at once; kept for
    // callers written against buffered INI files. Rewrites the file as it is.
    void updateFile();

private:
    struct Range {
        int header = -1; // line of "[section]", -1 when absent
        int end = 0;     // one past the section's last line
    };

    void reload() const;
    void save();
    Range findSection(const QString &section) const;
    int findKey(const Range &range, const QString &key) const;
    int insertionPoint(const Range &range) const;

    QString fileName_;
    mutable QStringList lines_;
    mutable QString eol_ = QStringLiteral("\n");
};

} // namespace platform::os
