/*
 * Turns directory and library values from the configuration into absolute local paths.
 * RozwinKatalog and RozwinSciezkeBiblioteki trim the value and sort it into empty, rooted, drive
 * or relative cases, then build a path from the matching base directory. Both finish through
 * PelnaSciezka, which makes the path local, absolute against the working directory and cleaned.
 * KatalogProjektu reads Katalog_Projektu from [Konfiguracja_Velta] and resolves it against the ini
 * file's own directory.
 */
#include "app/KonfiguracjaBibliotekSciezki.h"

#include "platform/os/IniFile.h"
#include "platform/os/Library.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool Bezwzgledna(const QString &wartosc)
{
    return wartosc.startsWith(QLatin1Char('\\')) || wartosc.startsWith(QLatin1Char('/'));
}

// "C:..." (any character before the colon, as the configuration was read).
bool ZDyskiem(const QString &wartosc)
{
    // The star check keeps a value such as "*:x" in its starred meaning instead of reading it as a
    // drive path.
    return wartosc.size() >= 2 && wartosc[1] == QLatin1Char(':') &&
           !wartosc.startsWith(QLatin1Char('*'));
}

// A drive path on a platform without drives: the rest lies under the root.
QString BezDysku(const QString &wartosc)
{
    // The backslash left after the drive letter, as in "D:\dane", is handled by PelnaSciezka,
    // which reads "\" as "/" and cleans the doubled separator.
    return QLatin1Char('/') + wartosc.mid(2);
}

QString ZUkosnikiem(const QString &katalog)
{
    return katalog.endsWith(QLatin1Char('/')) ? katalog : katalog + QLatin1Char('/');
}

} // namespace

QString PelnaSciezka(const QString &sciezka)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(platform::os::toLocalPath(sciezka)));
}

QString KatalogPliku(const QString &sciezka)
{
    return ZUkosnikiem(QFileInfo(PelnaSciezka(sciezka)).absolutePath());
}

QString RozwinKatalog(const QString &katalogBazowy, const QString &wartosc)
{
    const QString v = wartosc.trimmed();
    QString wynik;
    if (v.isEmpty())
        wynik = katalogBazowy;
    else if (Bezwzgledna(v))
        wynik = v;
    else if (ZDyskiem(v))
        wynik = BezDysku(v);
    else
        wynik = ZUkosnikiem(katalogBazowy) + (v.startsWith(QLatin1Char('*')) ? v.mid(1) : v);
    // The slash is added after cleaning because cleanPath removes any trailing one.
    return ZUkosnikiem(PelnaSciezka(wynik));
}

QString RozwinSciezkeBiblioteki(const QString &katalogKonfiguracji,
                                const QString &katalogProjektu, const QString &nazwaDomyslna,
                                const QString &wartosc)
{
    const QString v = wartosc.trimmed();
    QString wynik;
    if (v.isEmpty() || v == QLatin1String("*"))
        wynik = ZUkosnikiem(katalogProjektu) + nazwaDomyslna;
    else if (Bezwzgledna(v))
        wynik = v;
    else if (ZDyskiem(v))
        wynik = BezDysku(v);
    else if (v.startsWith(QLatin1Char('*')))
        wynik = ZUkosnikiem(katalogProjektu) + v.mid(1);
    else
        wynik = ZUkosnikiem(katalogKonfiguracji) + v;
    return PelnaSciezka(wynik);
}

QString KatalogProjektu(const QString &sciezkaIni)
{
    const platform::os::IniFile ini(PelnaSciezka(sciezkaIni));
    return RozwinKatalog(KatalogPliku(sciezkaIni),
                         ini.readString(QStringLiteral("Konfiguracja_Velta"),
                                        QStringLiteral("Katalog_Projektu")));
}
