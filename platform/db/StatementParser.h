#pragma once
// Splits SQL text into statements and turns :name parameters into the
// driver's positional "?" placeholders, leaving alone what only looks like a
// parameter: "::" casts, quoted texts and identifiers, dollar-quoted texts and
// comments.

#include <QString>
#include <QStringList>
#include <vector>

namespace platform::db {

class StatementParser {
public:
    struct Statement {
        QString text;               // with "?" for each parameter
        QStringList params;         // names in order of appearance; a repeated name repeats
        std::vector<int> positions; // offset of each "?" in text
    };

    // The statements of the text, separated by ";" outside quotes; empty
    // statements (only blanks and comments) are dropped.
    static std::vector<Statement> parse(const QString &sql);
};

} // namespace platform::db
