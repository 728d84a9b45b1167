/*
 * Moves texts between QString and the fixed Windows-1250 fields of the operator records.
 */
#include "operators/StanOperatora.h"

#include "platform/text/Cp1250.h"

void UstawPole(char *pole, size_t rozmiar, const QString &tekst)
{
    std::memset(pole, 0, rozmiar);
    if (rozmiar == 0)
        return;
    const QByteArray bajty = platform::text::toCp1250(tekst);
    // At most rozmiar-1 bytes are copied, so the last byte stays zero.
    std::memcpy(pole, bajty.constData(), std::min(size_t(bajty.size()), rozmiar - 1));
}

QString TekstPola(const char *pole, size_t rozmiar)
{
    return platform::text::fromCp1250(QByteArray(pole, int(strnlen(pole, rozmiar))));
}
