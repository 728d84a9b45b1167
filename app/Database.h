#pragma once
// A developer database link: one line of section [SQLConn] in the program's
// own link file, "[*]description,server,login,password,database", where "*"
// marks the default link and the password is kept scrambled as "#" and two
// hexadecimal digits per character. Used only in developer mode.

#include <QString>
#include <QStringList>
#include <stdexcept>

// An error in a link definition; what() is the Polish message in UTF-8.
class EDefinicjaPolaczenia : public std::runtime_error {
public:
    explicit EDefinicjaPolaczenia(const QString &komunikat)
        : std::runtime_error(komunikat.toStdString())
    {
    }
};

class TDatabase {
public:
    TDatabase();

    QString Server;
    QString Database;
    QString Password;
    QString Login;
    QString Description;
    bool IsDefault = false;
    bool IsInvalid = false;
    bool PasswordScrambled = false;
    QString Definition;
    QString Key = QStringLiteral("1");
    QStringList Lines;
    QString FileName;

    // Fills the connection fields with the description "Opis połączenia".
    void CreateLink(const QString &server, const QString &database, const QString &password,
                    const QString &login);
    // An empty text raises; a leading "*" marks the default link.
    void SetDescription(const QString &text);
    // A line is split into the five fields; an empty one rebuilds the line
    // from the fields.
    void SetDefinition(const QString &line);
    QString GetDefinition() const { return Definition; }
    void SetKey(const QString &key) { Key = key; }
    void SetFileName(const QString &fileName) { FileName = fileName; }
    // The plain password; a scrambled one is decoded in place first.
    QString GetPassword();

    // Reads the link of the key. A plain password is scrambled in the file at
    // once; a line of fewer than five fields marks the link invalid (with a
    // warning); an empty line or an empty description raises.
    void LoadFromIni(const QString &file, const QString &key);
    // Writes the link under the key with its password scrambled. A file that
    // does not exist yet is created readable by its owner only.
    void SaveToIni(const QString &file, const QString &key);

    // Scrambled form of a text (without the "#"), or the text of one
    // (decode). Each character's Windows-1250 code is complemented and
    // written as two upper-case hexadecimal digits.
    static QString ScramblePassword(const QString &text, bool decode);
    // The fields of a definition line: "," and ";" separate, blanks at the
    // start of a field are skipped. Empty fields keep their place, so a link
    // may leave its login and password empty; an empty line has no fields.
    static QStringList SplitDefinition(const QString &line);

private:
    QString FormatLine(const QString &password) const;
};
