#include "rtf/LibraryText.h"

#include "platform/text/Cp1250.h"

std::string LibraryText(const char *utf8)
{
    return platform::text::toCp1250Std(QString::fromUtf8(utf8));
}

QString RecordText(const std::string &cp1250)
{
    return platform::text::fromCp1250(QByteArray(cp1250.data(), qsizetype(cp1250.size())));
}
