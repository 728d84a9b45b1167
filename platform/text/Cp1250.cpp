#include "platform/text/Cp1250.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace platform::text {

QByteArray toCp1250(const QString &text)
{
    QStringEncoder encoder("windows-1250");
    QByteArray out = encoder.encode(text);
    return out;
}

std::string toCp1250Std(const QString &text)
{
    const QByteArray bytes = toCp1250(text);
    return std::string(bytes.constData(), size_t(bytes.size()));
}

QString fromCp1250(const QByteArray &bytes)
{
    QStringDecoder decoder("windows-1250");
    return decoder.decode(bytes);
}

QString fromCp1250(const char *zeroTerminated)
{
    if (!zeroTerminated)
        return QString();
    return fromCp1250(QByteArray(zeroTerminated));
}

QString decodeLocalFile(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return fromCp1250(bytes);
}

bool inCp1250(QChar c)
{
    if (c.unicode() < 0x80)
        return true;
    // The encoder may put a substitute byte in silently for a character the
    // code page lacks: only a byte that decodes back to it counts.
    QStringEncoder encoder("windows-1250");
    const QByteArray bytes = encoder.encode(QString(c));
    if (encoder.hasError() || bytes.size() != 1)
        return false;
    QStringDecoder decoder("windows-1250");
    return QString(decoder.decode(bytes)) == QString(c);
}

} // namespace platform::text
