// ProcOperator and ProcWersjeV as the tests steer them: the file named by
// RV_TEST_PARAMETRY holds the status word on its first line (decimal, or hexadecimal after
// "0x") and then "name=value" lines that go into the result slots in order.
// The table received is written to the same path + ".wejscie", one
// "name=value" line per pair ahead of the slots, then "pozycje=" and the
// number of entries up to and including the ending pair.

#include "app/ParaParametru.h"
#include "platform/text/Cp1250.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

void Wpisz(char *bufor, size_t rozmiar, const QString &tekst)
{
    const QByteArray bajty = platform::text::toCp1250(tekst);
    const size_t n = std::min(size_t(bajty.size()), rozmiar - 1);
    std::memcpy(bufor, bajty.constData(), n);
    bufor[n] = '\0';
}

int32_t Odpowiedz(TParaParametru *pierwszy)
{
    const QString plik = qEnvironmentVariable("RV_TEST_PARAMETRY");
    QFile odpowiedz(plik);
    if (plik.isEmpty() || !odpowiedz.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    QStringList linie = QString::fromUtf8(odpowiedz.readAll()).split(QLatin1Char('\n'));
    const QString pierwsza = linie.takeFirst().trimmed();
    bool ok = false;
    const uint32_t status = pierwsza.startsWith(QLatin1String("0x"))
                                ? pierwsza.mid(2).toUInt(&ok, 16)
                                : uint32_t(pierwsza.toInt(&ok));

    QStringList wejscie;
    int dlugoscPola = 0;
    TParaParametru *sloty = nullptr;
    int liczbaSlotow = 0;
    int pozycje = 0;
    for (TParaParametru *p = pierwszy;; ++p) {
        ++pozycje;
        if (!p->Nazwa)
            break;
        const QString nazwa = platform::text::fromCp1250(p->Nazwa);
        wejscie << nazwa + QLatin1Char('=') + platform::text::fromCp1250(p->Wartosc);
        if (strcasecmp(p->Nazwa, "Tablica_Dlugosc_Pola") == 0)
            dlugoscPola = atoi(p->Wartosc);
        if (strcasecmp(p->Nazwa, "Tablica_Wynikow") == 0) {
            liczbaSlotow = atoi(p->Wartosc);
            sloty = p + 1;
            p += liczbaSlotow;
            pozycje += liczbaSlotow;
        }
    }
    wejscie << QStringLiteral("pozycje=%1").arg(pozycje);
    QFile zapis(plik + QStringLiteral(".wejscie"));
    if (zapis.open(QIODevice::WriteOnly | QIODevice::Truncate))
        zapis.write(wejscie.join(QLatin1Char('\n')).toUtf8());

    int k = 0;
    for (const QString &linia : linie) {
        const int rowne = int(linia.indexOf(QLatin1Char('=')));
        if (rowne < 0 || !sloty || k >= liczbaSlotow)
            continue;
        Wpisz(sloty[k].Nazwa, DLUGOSC_NAZWY_SLOTU + 1, linia.left(rowne));
        Wpisz(sloty[k].Wartosc, size_t(dlugoscPola) + 1, linia.mid(rowne + 1));
        ++k;
    }
    return int32_t(status);
}

} // namespace

extern "C" __attribute__((visibility("default"))) int32_t ProcOperator(TParaParametru *pierwszy)
{
    return Odpowiedz(pierwszy);
}

extern "C" __attribute__((visibility("default"))) int32_t ProcWersjeV(TParaParametru *pierwszy)
{
    return Odpowiedz(pierwszy);
}
