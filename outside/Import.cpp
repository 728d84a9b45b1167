// Stand-in of the SWDE importer. It reads section [Import_SWDE] of
// KXVVelta.ini in its working directory (Serwer, Baza_Danych, Nazwa_zbioru,
// kop), the login and the password from standard input (two lines: never from
// the command line, where every process could read them), reads the SWDE file
// and writes its objects into the staging tables gmina._xxx under kop, all in
// one transaction.
//
// The subset of SWDE it reads, a text file in Windows-1250, one record a line,
// fields separated by ",", a text in double quotes with "" for a quote:
//   NS,<key>,<value>          header lines (kept, not used)
//   RO,<class>,<id>           an object; the lines below belong to it
//   D,<name>,<value>          an attribute; numbers are written with "."
//   R,<name>,<id>             a reference to another object of the file
//   X,KONIEC                  the end of the file
// Classes and what is read of them (other attributes are skipped, as a real
// file carries many more):
//   G5JEW  TERYT, NAZWA                       unit
//   G5OBR  NUMER, NAZWA, R JEW                precinct
//   G5JDR  NUMER, TYP 1-3                     registration unit
//   G5DZE  NUMER "12" or "12/3", ARKUSZ, POW in ha, R OBR, R JDR   parcel
//   G5BUD  R DZE                              building
//   G5LKL  R BUD                              premises
//   G5OSF  NAZWISKO, IMIE1, IMIE2, IMIEO, IMIEM, PESEL, MIASTO, ULICA, NRD,
//          NRM, KODP                          natural person
//   G5INS  NAZWA, RODZAJ, REGON, NIP, MIASTO, ULICA, NRD, NRM, KODP   institution
//   G5OSZ  NAZWA, RODZAJ 32-35, R SKLAD per member   group entity
//   G5MLZ  R OSF twice                        marriage
//   G5UDZ  R JDR, R PODMIOT, KCH, UL, UM, GRUPA   holding of a registration unit
//
// What it leaves in its working directory: bcperr.txt with the objects it
// refused for a wrong type or range (not staged), err.txt with references
// to objects the file lacks (staged, for the load to judge); each only when
// there is something to say. On standard output, for the program that waits
// for it, lines "POSTEP <percent> <stage>" as the work moves. Exit code 0
// when it read and staged the file, 1 when it could not (settings, file,
// format, connection): then nothing is staged and the reason is on standard
// error.

#include "platform/db/ConnectionParams.h"
#include "platform/os/IniFile.h"
#include "platform/text/Cp1250.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iostream>
#include <limits>
#include <libpq-fe.h>
#include <map>
#include <span>
#include <optional>
#include <sys/mman.h>
#include <string>
#include <vector>

namespace {

// The large lists, filled once, in huge pages where the system gives them
// for the asking: taking the first touch of every small page took a fifth of
// the importer's time.
void GrubeStrony(const void *poczatek, size_t bajtow)
{
    constexpr std::uintptr_t strona = std::uintptr_t(2) << 20;
    const auto p = reinterpret_cast<std::uintptr_t>(poczatek);
    const std::uintptr_t od = (p + strona - 1) & ~(strona - 1);
    const std::uintptr_t doo = (p + bajtow) & ~(strona - 1);
    if (doo > od)
        madvise(reinterpret_cast<void *>(od), doo - od, MADV_HUGEPAGE);
}

template <typename T>
void GrubeStrony(const std::vector<T> &lista)
{
    GrubeStrony(lista.data(), lista.capacity() * sizeof(T));
}

// A reason to stop without staging anything.
struct Przerwanie {
    QString komunikat;
};

constexpr qint64 kNajdluzszyWiersz = 64 * 1024;

struct Odwolanie {
    QString nazwa;
    QString id;
    int wiersz = 0;
};

// A run of one of the reader's lists: an object's attributes or references.
struct Zakres {
    std::uint32_t od = 0;
    std::uint32_t ile = 0;
};

struct Atrybut {
    QString nazwa;
    QString wartosc;
};

struct Obiekt {
    QString klasa;
    QString id;
    int wiersz = 0;
    bool zly = false;
    // Its attributes (a later one of a name replacing the earlier) and its
    // references, kept in the reader's lists of all objects' rather than in
    // lists of its own: allocating a few small lists for each of a hundred
    // thousand objects cost more than the rest of the reading.
    Zakres atrybuty;
    Zakres odwolania;
};

// What the reader keeps of the file: the objects, and the attributes and
// references of all of them one object after another.
struct Plik {
    std::vector<Obiekt> obiekty;
    std::vector<Atrybut> atrybuty;
    std::vector<Odwolanie> odwolania;

    std::span<const Odwolanie> odwolaniaObiektu(const Obiekt &o) const
    {
        return std::span<const Odwolanie>(odwolania).subspan(o.odwolania.od, o.odwolania.ile);
    }
    QString wartosc(const Obiekt &o, const QString &nazwa) const
    {
        for (const Atrybut &a : std::span<const Atrybut>(atrybuty).subspan(o.atrybuty.od, o.atrybuty.ile))
            if (a.nazwa == nazwa)
                return a.wartosc;
        return QString();
    }
    // The attribute of the last object read.
    void ustaw(const QString &nazwa, QString wartosc)
    {
        Obiekt &o = obiekty.back();
        for (std::size_t i = o.atrybuty.od; i < atrybuty.size(); ++i)
            if (atrybuty[i].nazwa == nazwa) {
                atrybuty[i].wartosc = std::move(wartosc);
                return;
            }
        atrybuty.push_back(Atrybut{nazwa, std::move(wartosc)});
        ++o.atrybuty.ile;
    }
    void odwolanie(Odwolanie r)
    {
        odwolania.push_back(std::move(r));
        ++obiekty.back().odwolania.ile;
    }
};

// One staging table: its columns and its rows (a null QString is NULL), the
// values of all rows in one list, a row after another.
struct Tabela {
    QString nazwa;
    QStringList kolumny;
    std::vector<QString> wartosci;
    // The object of each row.
    std::vector<std::uint32_t> obiekty;

    qsizetype wierszy() const { return qsizetype(obiekty.size()); }
    QString &wartosc(qsizetype wiersz, qsizetype kolumna) { return wartosci[size_t(wiersz * kolumny.size() + kolumna)]; }
};

// One field from i, as the file writes it: a text in quotes with "" for a
// quote, whatever follows the closing quote up to the comma taken as it is.
// i ends at the comma or the line's end; false when a quoted text does not
// end. The runs between quotes and commas are copied whole.
bool PoleOd(const QChar *z, qsizetype n, qsizetype &i, QString &pole)
{
    bool wCudzyslowie = false;
    bool bylCudzyslow = false;
    while (i < n) {
        if (wCudzyslowie) {
            qsizetype j = i;
            while (j < n && z[j] != u'"')
                ++j;
            pole.append(z + i, j - i);
            if (j == n)
                return false;
            if (j + 1 < n && z[j + 1] == u'"') {
                pole += u'"';
                i = j + 2;
            } else {
                wCudzyslowie = false;
                i = j + 1;
            }
            continue;
        }
        const QChar c = z[i];
        if (c == u',') {
            return true;
        } else if (c == u'"' && pole.isEmpty() && !bylCudzyslow) {
            wCudzyslowie = true;
            bylCudzyslow = true;
            ++i;
        } else {
            qsizetype j = i + 1;
            while (j < n && z[j] != u',' && z[j] != u'"')
                ++j;
            pole.append(z + i, j - i);
            i = j;
        }
    }
    return !wCudzyslowie;
}

// Splits a line into fields; false when a quoted text does not end. The
// fields are views into the line, or into `zapas` for the few a quote
// inside makes different from the line: a file has hundreds of thousands of
// lines, and a string of its own for every field cost more than the rest of
// the reading.
bool Pola(QStringView linia, std::vector<QStringView> &pola, std::vector<QString> &zapas)
{
    pola.clear();
    zapas.clear();
    const QChar *z = linia.data();
    const qsizetype n = linia.size();
    qsizetype i = 0;
    for (;;) {
        const qsizetype p = i;
        if (i < n && z[i] == u'"') {
            qsizetype j = i + 1;
            while (j < n && z[j] != u'"')
                ++j;
            if (j < n && (j + 1 == n || z[j + 1] == u',')) {
                pola.push_back(QStringView(z + i + 1, j - i - 1));
                i = j + 1;
            } else {
                QString pole;
                if (!PoleOd(z, n, i, pole))
                    return false;
                zapas.push_back(std::move(pole));
                pola.push_back(zapas.back());
            }
        } else {
            while (i < n && z[i] != u',')
                ++i;
            pola.push_back(QStringView(z + p, i - p));
        }
        if (i >= n)
            return true;
        ++i;
    }
}

// A field kept: null when the file leaves it empty.
QString Tekst(QStringView pole, bool przytnij)
{
    if (pole.isEmpty())
        return QString();
    return (przytnij ? pole.trimmed() : pole).toString();
}

// The names of classes, attributes and references: a few dozen, each kept
// once rather than once for every object of the file.
class Nazwy {
public:
    const QString &operator()(QStringView pole, bool wielkie)
    {
        for (const Nazwa &n : nazwy_)
            if (n.wielkie == wielkie && n.pole == pole)
                return n.wartosc;
        const QString w = Tekst(pole, true);
        nazwy_.push_back(Nazwa{pole.toString(), wielkie, wielkie ? w.toUpper() : w});
        return nazwy_.back().wartosc;
    }

private:
    struct Nazwa {
        QString pole;
        bool wielkie;
        QString wartosc;
    };
    std::deque<Nazwa> nazwy_;
};

// Windows-1250 decoded through a table of the 256 bytes, filled once from
// the platform's codec, rather than opening the codec anew for each of the
// hundreds of thousands of lines of a large file.
class Cp1250 {
public:
    Cp1250()
    {
        for (int b = 0; b < 256; ++b) {
            const QString z = platform::text::fromCp1250(QByteArray(1, char(b)));
            znaki_[b] = z.size() == 1 ? z.at(0) : QChar(QChar::ReplacementCharacter);
        }
    }
    // Into d, a character for each byte.
    void operator()(QByteArrayView bajty, QChar *d) const
    {
        for (const char b : bajty)
            *d++ = znaki_[static_cast<unsigned char>(b)];
    }

private:
    QChar znaki_[256];
};

bool NieznanyBajt(unsigned char b)
{
    // Control characters (but the tab) and the five bytes Windows-1250 leaves
    // undefined.
    return (b < 0x20 && b != '\t') || b == 0x7F || b == 0x81 || b == 0x83 || b == 0x88
           || b == 0x90 || b == 0x98;
}

// Whether the bytes are well-formed UTF-8 (shortest forms, no surrogates).
bool PoprawneUtf8(QByteArrayView bajty)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bajty.constData());
    const qsizetype n = bajty.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = p[i];
        int dalej = 0;
        unsigned min = 0;
        unsigned kod = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            dalej = 1, min = 0x80, kod = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            dalej = 2, min = 0x800, kod = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            dalej = 3, min = 0x10000, kod = b & 0x07;
        } else {
            return false;
        }
        if (i + dalej >= n)
            return false;
        for (int k = 1; k <= dalej; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            kod = (kod << 6) | (p[i + k] & 0x3F);
        }
        if (kod < min || kod > 0x10FFFF || (kod >= 0xD800 && kod <= 0xDFFF))
            return false;
        i += dalej + 1;
    }
    return true;
}

QString Cudzyslow(const QString &s) { return QStringLiteral("„%1”").arg(s); }

// The progress lines on standard output: a line only when the percent moves,
// written at once, so that the waiting program shows where a long file is.
// A stage covers a span of the percents; positions within it are counted in
// its own units (bytes read, rows written).
class Postep {
public:
    void etap(int od, int doProcentu, const char *opis)
    {
        od_ = od;
        do_ = doProcentu;
        opis_ = opis;
        zIlu_ = 0;
        nastepny_ = 0;
        wypisz(od);
    }
    // Cheap when called for every line: the next position worth a line is
    // kept, so that most calls are one comparison.
    void pozycja(qint64 ile, qint64 zIlu)
    {
        if (ile < nastepny_ && zIlu == zIlu_)
            return;
        zIlu_ = zIlu;
        const int zakres = do_ - od_;
        const int procent = zIlu > 0 && zakres > 0 ? od_ + int(ile * zakres / zIlu) : do_;
        wypisz(procent);
        nastepny_ = procent >= do_ ? std::numeric_limits<qint64>::max()
                                   : ((procent - od_ + 1) * zIlu + zakres - 1) / zakres;
    }

private:
    void wypisz(int procent)
    {
        if (procent == ostatni_)
            return;
        ostatni_ = procent;
        std::printf("POSTEP %d %s\n", procent, opis_);
        std::fflush(stdout);
    }

    int od_ = 0;
    int do_ = 0;
    const char *opis_ = "";
    qint64 zIlu_ = 0;
    qint64 nastepny_ = 0;
    int ostatni_ = -1;
};

class Czytnik {
public:
    Plik plik;
    QStringList bledyTypu;
    QStringList bledyOdwolan;

    void czytaj(const QString &sciezka, Postep &postep)
    {
        QFile f(sciezka);
        if (!f.open(QIODevice::ReadOnly))
            throw Przerwanie{QStringLiteral("Nie można otworzyć pliku SWDE %1: %2")
                                 .arg(sciezka, f.errorString())};
        // The whole file at once, decoded into one text that lives as long as
        // the reader: identifiers and values point into it rather than each
        // of the hundreds of thousands being copied into a string of its own.
        QByteArray plik8(f.size(), Qt::Uninitialized);
        GrubeStrony(plik8.constData(), size_t(plik8.size()));
        const qint64 przeczytane = f.read(plik8.data(), plik8.size());
        if (przeczytane >= 0) {
            plik8.resize(przeczytane);
            plik8 += f.readAll(); // what came since its size was taken
        }
        if (przeczytane < 0 || f.error() != QFileDevice::NoError)
            throw Przerwanie{QStringLiteral("Nie można czytać pliku SWDE %1: %2").arg(sciezka, f.errorString())};
        tekst_.resize(plik8.size());
        GrubeStrony(tekst_.constData(), size_t(tekst_.size()) * sizeof(QChar));
        const Cp1250 dekoder;
        // The objects, attributes and references are not copied over and
        // over as hundreds of thousands of them come.
        // Room for as many as the file has lines: what is not used of it is
        // never touched.
        const auto wierszy = size_t(std::count(plik8.cbegin(), plik8.cend(), '\n')) + 1;
        plik.obiekty.reserve(wierszy);
        plik.atrybuty.reserve(wierszy);
        plik.odwolania.reserve(wierszy);
        GrubeStrony(plik.obiekty);
        GrubeStrony(plik.atrybuty);
        GrubeStrony(plik.odwolania);
        int nr = 0;
        bool koniec = false;
        std::vector<QStringView> pola;
        std::vector<QString> zapas;
        Nazwy nazwy;
        const char *b = plik8.constData();
        const qsizetype rozmiar = plik8.size();
        for (qsizetype poczatek = 0; poczatek < rozmiar;) {
            postep.pozycja(poczatek, rozmiar);
            const auto *lf = static_cast<const char *>(std::memchr(b + poczatek, '\n', size_t(rozmiar - poczatek)));
            const qsizetype nastepny = lf ? lf - b + 1 : rozmiar;
            qsizetype dlugosc = (lf ? lf - b : rozmiar) - poczatek;
            ++nr;
            while (dlugosc > 0 && b[poczatek + dlugosc - 1] == '\r')
                --dlugosc;
            if (dlugosc > kNajdluzszyWiersz)
                throw Przerwanie{QStringLiteral("Wiersz %1 pliku SWDE jest dłuższy niż %2 znaków.")
                                     .arg(nr)
                                     .arg(kNajdluzszyWiersz)};
            const QByteArrayView bajty(b + poczatek, dlugosc);
            QChar *znaki = tekst_.data() + poczatek;
            poczatek = nastepny;
            bool wysokie = false;
            int nieznany = -1;
            for (const char c : std::as_const(bajty)) {
                const auto u = static_cast<unsigned char>(c);
                if (nieznany < 0 && NieznanyBajt(u))
                    nieznany = u;
                wysokie = wysokie || u >= 0x80;
            }
            // Polish text in Windows-1250 is almost never valid UTF-8: a file
            // that is was written in the wrong encoding.
            if (wysokie && PoprawneUtf8(bajty))
                throw Przerwanie{QStringLiteral("Plik SWDE jest zapisany w kodowaniu UTF-8 "
                                                "(wiersz %1), a powinien w Windows-1250.")
                                     .arg(nr)};
            if (nieznany >= 0)
                throw Przerwanie{QStringLiteral("Wiersz %1 pliku SWDE zawiera znak spoza "
                                                "kodowania Windows-1250 (bajt 0x%2).")
                                     .arg(nr)
                                     .arg(nieznany, 2, 16, QLatin1Char('0'))};
            dekoder(bajty, znaki);
            const QStringView linia(znaki, dlugosc);
            if (linia.trimmed().isEmpty())
                continue;
            if (koniec)
                throw Przerwanie{QStringLiteral("Wiersz %1 pliku SWDE leży za rekordem X,KONIEC.")
                                     .arg(nr)};
            if (!Pola(linia, pola, zapas))
                throw Przerwanie{QStringLiteral("Wiersz %1 pliku SWDE: tekst w cudzysłowie nie "
                                                "jest zamknięty.")
                                     .arg(nr)};
            const QStringView rodzaj = pola.at(0).trimmed();
            if (rodzaj == QLatin1String("NS")) {
                wymagaj(pola, 3, nr);
            } else if (rodzaj == QLatin1String("RO")) {
                wymagaj(pola, 3, nr);
                plik.obiekty.push_back(Obiekt{nazwy(pola.at(1), false), zPliku(pola.at(2), true), nr, false,
                                              Zakres{std::uint32_t(plik.atrybuty.size()), 0},
                                              Zakres{std::uint32_t(plik.odwolania.size()), 0}});
            } else if (rodzaj == QLatin1String("D") || rodzaj == QLatin1String("R")) {
                wymagaj(pola, 3, nr);
                if (plik.obiekty.empty())
                    throw Przerwanie{QStringLiteral("Wiersz %1 pliku SWDE: rekord %2 przed "
                                                    "pierwszym obiektem (RO).")
                                         .arg(nr)
                                         .arg(rodzaj)};
                const QString &nazwa = nazwy(pola.at(1), true);
                if (rodzaj == QLatin1String("D"))
                    plik.ustaw(nazwa, zPliku(pola.at(2), false));
                else
                    plik.odwolanie(Odwolanie{nazwa, zPliku(pola.at(2), true), nr});
            } else if (rodzaj == QLatin1String("X")) {
                koniec = true;
            } else {
                throw Przerwanie{QStringLiteral("Wiersz %1 pliku SWDE: nieznany rodzaj rekordu %2.")
                                     .arg(nr)
                                     .arg(Cudzyslow(rodzaj.left(20).toString()))};
            }
        }
        if (!koniec)
            throw Przerwanie{QStringLiteral("Plik SWDE jest niekompletny: brak rekordu X,KONIEC "
                                            "(ostatni wiersz %1).")
                                 .arg(nr)};
    }

private:
    // A field kept, null when the file leaves it empty: pointing into the
    // file's text (the reader outlives every use of its objects), or copied
    // when unquoting made it a string of its own.
    QString zPliku(QStringView pole, bool przytnij) const
    {
        if (pole.isEmpty())
            return QString();
        const QStringView v = przytnij ? pole.trimmed() : pole;
        if (v.data() >= tekst_.constData() && v.data() + v.size() <= tekst_.constData() + tekst_.size())
            return QString::fromRawData(v.data(), v.size());
        return v.toString();
    }

    QString tekst_;

    static void wymagaj(const std::vector<QStringView> &pola, int ile, int nr)
    {
        if (qsizetype(pola.size()) != ile)
            throw Przerwanie{QStringLiteral("Wiersz %1 pliku SWDE ma %2 pól zamiast %3.")
                                 .arg(nr)
                                 .arg(qsizetype(pola.size()))
                                 .arg(ile)};
    }
};

// The whole-text pattern, compiled once for the whole file.
const QRegularExpression &Wyrazenie(const QString &wzor)
{
    static QHash<QString, QRegularExpression> skompilowane;
    auto it = skompilowane.find(wzor);
    if (it == skompilowane.end())
        it = skompilowane.insert(wzor, QRegularExpression(QStringLiteral("^(?:%1)$").arg(wzor)));
    return *it;
}

// Whole texts that surely match the patterns of the commonest attributes,
// checked without the regular expression: a file has hundreds of thousands
// of them. What these do not take, the pattern itself judges.
using Pewne = bool (*)(QStringView);

// From i on, ASCII digits, at most doo of them and at least od; i moves past.
bool Cyfry(QStringView v, qsizetype &i, int od, int doo)
{
    const qsizetype p = i;
    while (i < v.size() && i - p < doo && v[i] >= u'0' && v[i] <= u'9')
        ++i;
    return i - p >= od;
}

bool Niezerowa(QStringView v, qsizetype &i)
{
    if (i >= v.size() || v[i] < u'1' || v[i] > u'9')
        return false;
    ++i;
    return true;
}

// -?\d{1,12}
bool PewnaLiczba(QStringView v)
{
    qsizetype i = v.startsWith(u'-') ? 1 : 0;
    return Cyfry(v, i, 1, 12) && i == v.size();
}

// [1-9]\d{0,8}(/[1-9]\d{0,8})?
bool PewnyNumerDzialki(QStringView v)
{
    qsizetype i = 0;
    if (!Niezerowa(v, i) || !Cyfry(v, i, 0, 8))
        return false;
    if (i < v.size() && v[i] == u'/') {
        ++i;
        if (!Niezerowa(v, i) || !Cyfry(v, i, 0, 8))
            return false;
    }
    return i == v.size();
}

// \d{1,8}(\.\d{1,4})?
bool PewnaPowierzchnia(QStringView v)
{
    qsizetype i = 0;
    if (!Cyfry(v, i, 1, 8))
        return false;
    if (i < v.size() && v[i] == u'.') {
        ++i;
        if (!Cyfry(v, i, 1, 4))
            return false;
    }
    return i == v.size();
}

// \d{2}-\d{3}
bool PewnyKodPocztowy(QStringView v)
{
    qsizetype i = 0;
    if (!Cyfry(v, i, 2, 2) || i >= v.size() || v[i] != u'-')
        return false;
    ++i;
    return Cyfry(v, i, 3, 3) && i == v.size();
}

// Type and range checks of one object; the first fault refuses it.
class Sprawdzenie {
public:
    Sprawdzenie(const Plik &plik, Obiekt &o, QStringList &bledy) : plik_(plik), o_(o), bledy_(bledy) {}

    // A text attribute, null when absent or blank.
    QString tekst(const QString &nazwa, int dlugosc, bool wymagany = false)
    {
        const QString v = plik_.wartosc(o_, nazwa).trimmed();
        if (v.isEmpty()) {
            if (wymagany)
                blad(QStringLiteral("brak atrybutu %1").arg(nazwa));
            return QString();
        }
        if (v.size() > dlugosc)
            blad(QStringLiteral("%1 ma %2 znaków, dozwolone najwyżej %3")
                     .arg(nazwa)
                     .arg(v.size())
                     .arg(dlugosc));
        return v;
    }
    QString wzor(const QString &nazwa, const QString &wyrazenie, const QString &opis,
                 bool wymagany = false, Pewne pewne = nullptr)
    {
        const QString v = tekst(nazwa, 200, wymagany);
        if (!v.isNull() && !(pewne && pewne(v)) && !Wyrazenie(wyrazenie).match(v).hasMatch())
            blad(QStringLiteral("%1 %2 nie jest %3").arg(nazwa, Cudzyslow(v.left(40)), opis));
        return v;
    }
    // An integer from od to do; null when absent and not required.
    QString liczba(const QString &nazwa, qint64 od, qint64 doo, bool wymagany = false)
    {
        const QString v = wzor(nazwa, QStringLiteral("-?\\d{1,12}"), QStringLiteral("liczbą całkowitą"),
                               wymagany, PewnaLiczba);
        if (!v.isNull() && !zle_) {
            const qint64 n = v.toLongLong();
            if (n < od || n > doo)
                blad(QStringLiteral("%1 = %2 spoza zakresu %3–%4").arg(nazwa, v).arg(od).arg(doo));
        }
        // Written as the server would print it; mostly it already is.
        if (v.isNull() || (!v.startsWith(u'0') && !v.startsWith(QLatin1String("-0"))) || v == u'0')
            return v;
        return QString::number(v.toLongLong());
    }
    // The identifier of the one reference of the name; a required one missing
    // refuses the object.
    QString odwolanie(const QString &nazwa, bool wymagany = true)
    {
        QString wynik;
        int ile = 0;
        for (const Odwolanie &r : plik_.odwolaniaObiektu(o_))
            if (r.nazwa == nazwa) {
                ++ile;
                wynik = r.id;
            }
        if (ile == 0 && wymagany)
            blad(QStringLiteral("brak odwołania R %1").arg(nazwa));
        if (ile > 1)
            blad(QStringLiteral("odwołanie R %1 występuje %2 razy").arg(nazwa).arg(ile));
        return wynik.isEmpty() ? QString() : wynik;
    }
    void blad(const QString &tekst)
    {
        if (zle_)
            return;
        zle_ = true;
        o_.zly = true;
        bledy_ << QStringLiteral("wiersz %1: %2 %3: %4")
                      .arg(o_.wiersz)
                      .arg(o_.klasa, Cudzyslow(o_.id.left(60)), tekst);
    }
    bool zle() const { return zle_; }

private:
    const Plik &plik_;
    Obiekt &o_;
    QStringList &bledy_;
    bool zle_ = false;
};

const QString kKodP = QStringLiteral("\\d{2}-\\d{3}");

// What the file gives, table by table.
class Przygotowanie {
public:
    Przygotowanie(Plik &plik, QStringList &bledyTypu, QStringList &bledyOdwolan, int kop)
        : plik_(plik), obiekty_(plik.obiekty), bledyTypu_(bledyTypu), bledyOdwolan_(bledyOdwolan),
          kop_(QString::number(kop))
    {
        dodaj(QStringLiteral("_jew"), {QStringLiteral("teryt"), QStringLiteral("nazwa")});
        dodaj(QStringLiteral("_obr"), {QStringLiteral("numer"), QStringLiteral("nazwa"), QStringLiteral("jew")});
        dodaj(QStringLiteral("_jdr"), {QStringLiteral("numer"), QStringLiteral("tjr")});
        dodaj(QStringLiteral("_dze"), {QStringLiteral("n1"), QStringLiteral("n2"), QStringLiteral("arkusz"),
                                       QStringLiteral("pow"), QStringLiteral("dokl"), QStringLiteral("obr"),
                                       QStringLiteral("jdr")});
        dodaj(QStringLiteral("_bud"), {QStringLiteral("dze")});
        dodaj(QStringLiteral("_lkl"), {QStringLiteral("bud")});
        const QStringList adres{QStringLiteral("miasto"), QStringLiteral("ulica"), QStringLiteral("nrd"),
                                QStringLiteral("nrm"), QStringLiteral("kod_p")};
        dodaj(QStringLiteral("_osf"), QStringList{QStringLiteral("nazwisko"), QStringLiteral("imie1"),
                                                  QStringLiteral("imie2"), QStringLiteral("imieo"),
                                                  QStringLiteral("imiem"), QStringLiteral("plec"),
                                                  QStringLiteral("pesel")}
                                          + adres);
        dodaj(QStringLiteral("_ins"), QStringList{QStringLiteral("nazwa"), QStringLiteral("rodzaj"),
                                                  QStringLiteral("regon"), QStringLiteral("nip")}
                                          + adres);
        dodaj(QStringLiteral("_osz"), {QStringLiteral("nazwa"), QStringLiteral("rodzaj"), QStringLiteral("sklad")});
        dodaj(QStringLiteral("_mlz"), {QStringLiteral("osf1"), QStringLiteral("osf2")});
        dodaj(QStringLiteral("_udz"), {QStringLiteral("jdr"), QStringLiteral("podmiot"),
                                       QStringLiteral("podmiot_klasa"), QStringLiteral("kch"),
                                       QStringLiteral("ul"), QStringLiteral("um"), QStringLiteral("grupa")});
    }

    std::vector<Tabela> tabele;

    void przygotuj()
    {
        // Types and ranges first: a refused object is not there for the
        // references of the others. Each object's row goes into its table at
        // once; the rows of objects refused later leave it at the end.
        std::vector<std::uint32_t> wierszObiektu(obiekty_.size(), 0);
        rezerwuj();
        for (size_t i = 0; i < obiekty_.size(); ++i) {
            sprawdz(obiekty_[i]);
            Tabela *t = tabelaKlasy(obiekty_[i].klasa);
            if (!t || wiersz_.size() != t->kolumny.size()) {
                obiekty_[i].zly = true;
                continue;
            }
            wierszObiektu[i] = std::uint32_t(t->wierszy());
            for (QString &w : wiersz_)
                t->wartosci.push_back(std::move(w));
            t->obiekty.push_back(std::uint32_t(i));
        }
        std::map<QString, QHash<QString, bool>> ids;
        for (const Tabela &t : tabele)
            if (!t.obiekty.empty())
                ids[obiekty_[t.obiekty.front()].klasa].reserve(t.wierszy());
        for (size_t i = 0; i < obiekty_.size(); ++i) {
            Obiekt &o = obiekty_[i];
            if (o.zly)
                continue;
            if (ids[o.klasa].contains(o.id)) {
                Sprawdzenie(plik_, o, bledyTypu_).blad(QStringLiteral("identyfikator powtórzony w pliku"));
                continue;
            }
            ids[o.klasa].insert(o.id, true);
        }
        auto jest = [&](const QString &klasa, const QString &id) {
            return ids.count(klasa) && ids[klasa].contains(id);
        };
        // A reference the file cannot resolve: reported; the object is staged
        // with it, for the land register may hold the object already.
        auto sprawdzOdw = [&](const Obiekt &o, const QString &nazwa, const QString &id,
                              const QStringList &klasy) -> QString {
            if (id.isNull())
                return QString();
            for (const QString &k : klasy)
                if (jest(k, id))
                    return k;
            int wiersz = o.wiersz;
            for (const Odwolanie &r : plik_.odwolaniaObiektu(o))
                if (r.nazwa == nazwa && r.id == id)
                    wiersz = r.wiersz;
            bledyOdwolan_ << QStringLiteral("wiersz %1: %2 %3: odwołanie R %4 do nieznanego obiektu %5")
                                 .arg(wiersz)
                                 .arg(o.klasa, Cudzyslow(o.id.left(60)), nazwa, Cudzyslow(id.left(60)));
            return QString();
        };
        const QString G5 = QStringLiteral("G5");
        for (size_t i = 0; i < obiekty_.size(); ++i) {
            const Obiekt &o = obiekty_[i];
            if (o.zly)
                continue;
            // The class's columns, after kop and id_ob.
            Tabela &t = *tabelaKlasy(o.klasa);
            const auto kol = [&t, w = wierszObiektu[i]](qsizetype nr) -> QString & { return t.wartosc(w, 2 + nr); };
            const QString k = o.klasa;
            if (k == QLatin1String("G5OBR")) {
                sprawdzOdw(o, QStringLiteral("JEW"), kol(2), {G5 + QStringLiteral("JEW")});
            } else if (k == QLatin1String("G5DZE")) {
                sprawdzOdw(o, QStringLiteral("OBR"), kol(5), {G5 + QStringLiteral("OBR")});
                sprawdzOdw(o, QStringLiteral("JDR"), kol(6), {G5 + QStringLiteral("JDR")});
            } else if (k == QLatin1String("G5BUD")) {
                sprawdzOdw(o, QStringLiteral("DZE"), kol(0), {G5 + QStringLiteral("DZE")});
            } else if (k == QLatin1String("G5LKL")) {
                sprawdzOdw(o, QStringLiteral("BUD"), kol(0), {G5 + QStringLiteral("BUD")});
            } else if (k == QLatin1String("G5MLZ")) {
                sprawdzOdw(o, QStringLiteral("OSF"), kol(0), {G5 + QStringLiteral("OSF")});
                sprawdzOdw(o, QStringLiteral("OSF"), kol(1), {G5 + QStringLiteral("OSF")});
            } else if (k == QLatin1String("G5UDZ")) {
                sprawdzOdw(o, QStringLiteral("JDR"), kol(0), {G5 + QStringLiteral("JDR")});
                const QString klasa = sprawdzOdw(o, QStringLiteral("PODMIOT"), kol(1),
                                                 {QStringLiteral("G5OSF"), QStringLiteral("G5MLZ"),
                                                  QStringLiteral("G5INS"), QStringLiteral("G5OSZ")});
                kol(2) = klasa.isNull() ? QString() : klasa.mid(2);
            } else if (k == QLatin1String("G5OSZ")) {
                QStringList sklad;
                for (const Odwolanie &r : plik_.odwolaniaObiektu(o)) {
                    if (r.nazwa != QLatin1String("SKLAD"))
                        continue;
                    const QString klasa = sprawdzOdw(o, r.nazwa, r.id,
                                                     {QStringLiteral("G5OSF"), QStringLiteral("G5MLZ"),
                                                      QStringLiteral("G5INS")});
                    if (!klasa.isNull())
                        sklad << klasa.mid(2) + u':' + r.id;
                }
                kol(2) = TablicaTekstow(sklad);
            }
        }
        for (Tabela &t : tabele)
            usunOdrzucone(t);
    }

private:
    // Room in each table for a row of every object of its class.
    void rezerwuj()
    {
        std::vector<size_t> ile(tabele.size());
        for (const Obiekt &o : obiekty_)
            if (const Tabela *t = tabelaKlasy(o.klasa))
                ++ile[size_t(t - tabele.data())];
        for (size_t i = 0; i < tabele.size(); ++i) {
            tabele[i].wartosci.reserve(ile[i] * size_t(tabele[i].kolumny.size()));
            tabele[i].obiekty.reserve(ile[i]);
            GrubeStrony(tabele[i].wartosci);
        }
    }

    // Drops the rows of the objects refused after their rows were made.
    void usunOdrzucone(Tabela &t) const
    {
        const qsizetype n = t.kolumny.size();
        qsizetype zostaje = 0;
        for (qsizetype w = 0; w < t.wierszy(); ++w) {
            if (obiekty_[t.obiekty[size_t(w)]].zly)
                continue;
            if (zostaje != w) {
                std::move(t.wartosci.begin() + w * n, t.wartosci.begin() + (w + 1) * n,
                          t.wartosci.begin() + zostaje * n);
                t.obiekty[size_t(zostaje)] = t.obiekty[size_t(w)];
            }
            ++zostaje;
        }
        t.wartosci.erase(t.wartosci.begin() + zostaje * n, t.wartosci.end());
        t.obiekty.resize(size_t(zostaje));
    }

    void dodaj(const QString &nazwa, const QStringList &kolumny)
    {
        tabele.push_back(Tabela{nazwa, QStringList{QStringLiteral("kop"), QStringLiteral("id_ob")} + kolumny, {}, {}});
    }
    // The table of a class: G5DZE into _dze. Each class the file names is
    // looked up once.
    Tabela *tabelaKlasy(const QString &klasa)
    {
        for (const auto &[k, t] : klasy_)
            if (k == klasa)
                return t;
        Tabela *tabela = nullptr;
        if (klasa.startsWith(QLatin1String("G5")))
            for (Tabela &t : tabele)
                if (QStringView(t.nazwa).mid(1).compare(QStringView(klasa).mid(2), Qt::CaseInsensitive) == 0)
                    tabela = &t;
        klasy_.emplace_back(klasa, tabela);
        return tabela;
    }

    // A PostgreSQL array literal of texts.
    static QString TablicaTekstow(const QStringList &elementy)
    {
        QStringList cz;
        for (QString e : elementy) {
            e.replace(u'\\', QStringLiteral("\\\\"));
            e.replace(u'"', QStringLiteral("\\\""));
            cz << u'"' + e + u'"';
        }
        return u'{' + cz.join(u',') + u'}';
    }

    // The staged row of the object, into wiersz_.
    void sprawdz(Obiekt &o)
    {
        Sprawdzenie s(plik_, o, bledyTypu_);
        if (o.id.isEmpty() || o.id.size() > 60)
            s.blad(QStringLiteral("identyfikator obiektu pusty lub dłuższy niż 60 znaków"));
        const QString k = o.klasa;
        // The row as staged: kop and id_ob, then the class's columns. One list
        // for every object's row, emptied and filled again.
        QStringList &w = wiersz_;
        w.clear();
        w << kop_ << o.id;
        auto adres = [&] {
            return QStringList{s.tekst(QStringLiteral("MIASTO"), 40), s.tekst(QStringLiteral("ULICA"), 50),
                               s.tekst(QStringLiteral("NRD"), 50), s.tekst(QStringLiteral("NRM"), 10),
                               s.wzor(QStringLiteral("KODP"), kKodP, QStringLiteral("kodem pocztowym"), false,
                                      PewnyKodPocztowy)};
        };
        if (k == QLatin1String("G5JEW")) {
            QString teryt = s.wzor(QStringLiteral("TERYT"), QStringLiteral("\\d{6}_?\\d"),
                                   QStringLiteral("kodem TERYT jednostki"), true);
            w << teryt.remove(u'_') << s.tekst(QStringLiteral("NAZWA"), 60);
        } else if (k == QLatin1String("G5OBR")) {
            w << s.tekst(QStringLiteral("NUMER"), 10, true) << s.tekst(QStringLiteral("NAZWA"), 60)
              << s.odwolanie(QStringLiteral("JEW"));
        } else if (k == QLatin1String("G5JDR")) {
            w << s.tekst(QStringLiteral("NUMER"), 20, true) << s.liczba(QStringLiteral("TYP"), 1, 3, true);
        } else if (k == QLatin1String("G5DZE")) {
            const QString numer = s.wzor(QStringLiteral("NUMER"), QStringLiteral("[1-9]\\d{0,8}(/[1-9]\\d{0,8})?"),
                                         QStringLiteral("numerem działki"), true, PewnyNumerDzialki);
            const QString arkusz = s.tekst(QStringLiteral("ARKUSZ"), 20);
            const QString pow = s.wzor(QStringLiteral("POW"), QStringLiteral("\\d{1,8}(\\.\\d{1,4})?"),
                                       QStringLiteral("powierzchnią w ha (do 4 miejsc po kropce)"), true,
                                       PewnaPowierzchnia);
            const qsizetype kropka = pow.indexOf(u'.');
            const qsizetype kreska = numer.indexOf(u'/');
            const QString n2 = kreska < 0 ? QString() : numer.mid(kreska + 1);
            w << (kreska < 0 ? numer : numer.left(kreska)) << (n2.isEmpty() ? QString() : n2) << arkusz << pow
              << QString::number(kropka < 0 ? 2 : std::max<qsizetype>(2, pow.size() - kropka - 1))
              << s.odwolanie(QStringLiteral("OBR")) << s.odwolanie(QStringLiteral("JDR"));
        } else if (k == QLatin1String("G5BUD")) {
            w << s.odwolanie(QStringLiteral("DZE"));
        } else if (k == QLatin1String("G5LKL")) {
            w << s.odwolanie(QStringLiteral("BUD"));
        } else if (k == QLatin1String("G5OSF")) {
            w << s.tekst(QStringLiteral("NAZWISKO"), 50, true) << s.tekst(QStringLiteral("IMIE1"), 30)
              << s.tekst(QStringLiteral("IMIE2"), 30) << s.tekst(QStringLiteral("IMIEO"), 30)
              << s.tekst(QStringLiteral("IMIEM"), 30);
            const QString pesel = s.wzor(QStringLiteral("PESEL"), QStringLiteral("\\d{11}"),
                                         QStringLiteral("numerem PESEL"));
            // The tenth digit of PESEL is odd for a man.
            w << (pesel.size() == 11 ? QString::number(pesel.at(9).digitValue() % 2) : QString()) << pesel
              << adres();
        } else if (k == QLatin1String("G5INS")) {
            w << s.tekst(QStringLiteral("NAZWA"), 150, true);
            const QString rodzaj = s.liczba(QStringLiteral("RODZAJ"), 1, 99);
            if (!rodzaj.isNull() && rodzaj.toInt() >= 32 && rodzaj.toInt() <= 35)
                s.blad(QStringLiteral("RODZAJ = %1 jest rodzajem podmiotu grupowego").arg(rodzaj));
            w << rodzaj
              << s.wzor(QStringLiteral("REGON"), QStringLiteral("\\d{9}|\\d{14}"), QStringLiteral("numerem REGON"))
              << s.wzor(QStringLiteral("NIP"), QStringLiteral("[0-9-]{10,13}"), QStringLiteral("numerem NIP"))
              << adres();
        } else if (k == QLatin1String("G5OSZ")) {
            w << s.tekst(QStringLiteral("NAZWA"), 150, true) << s.liczba(QStringLiteral("RODZAJ"), 32, 35, true)
              << QString();
        } else if (k == QLatin1String("G5MLZ")) {
            QStringList osoby;
            for (const Odwolanie &r : plik_.odwolaniaObiektu(o))
                if (r.nazwa == QLatin1String("OSF"))
                    osoby << r.id;
            if (osoby.size() != 2)
                s.blad(QStringLiteral("małżeństwo wymaga dwóch odwołań R OSF, jest %1").arg(osoby.size()));
            w << osoby.value(0) << osoby.value(1);
        } else if (k == QLatin1String("G5UDZ")) {
            w << s.odwolanie(QStringLiteral("JDR")) << s.odwolanie(QStringLiteral("PODMIOT")) << QString()
              << s.liczba(QStringLiteral("KCH"), 0, 999, true);
            const QString ul = s.liczba(QStringLiteral("UL"), 1, 2147483647, true);
            const QString um = s.liczba(QStringLiteral("UM"), 1, 2147483647, true);
            if (!s.zle() && ul.toLongLong() > um.toLongLong())
                s.blad(QStringLiteral("udział %1/%2 większy od całości").arg(ul, um));
            w << ul << um << s.liczba(QStringLiteral("GRUPA"), 0, 153);
        } else {
            s.blad(QStringLiteral("nieznana klasa obiektu"));
        }
    }

    Plik &plik_;
    std::vector<Obiekt> &obiekty_;
    QStringList wiersz_;
    QStringList &bledyTypu_;
    QStringList &bledyOdwolan_;
    QString kop_;
    std::vector<std::pair<QString, Tabela *>> klasy_;
};

// A value in COPY's text format.
// Encoded into UTF-8 in place: converting each of the million values into a
// byte array of its own took more than the rest of the writing.
// Written through a pointer into room made once for the value (three bytes
// a character at most): appending byte by byte took a third of the writing.
void Pole(QByteArray &out, const QString &v)
{
    if (v.isNull()) {
        out += "\\N";
        return;
    }
    const QChar *z = v.constData();
    const qsizetype n = v.size();
    const qsizetype poczatek = out.size();
    out.resize(poczatek + 3 * n);
    char *d = out.data() + poczatek;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = z[i].unicode();
        if (u < 0x80) {
            switch (u) {
            case '\\': *d++ = '\\', *d++ = '\\'; break;
            case '\t': *d++ = '\\', *d++ = 't'; break;
            case '\n': *d++ = '\\', *d++ = 'n'; break;
            case '\r': *d++ = '\\', *d++ = 'r'; break;
            default: *d++ = char(u);
            }
        } else if (u < 0x800) {
            *d++ = char(0xC0 | (u >> 6));
            *d++ = char(0x80 | (u & 0x3F));
        } else if (!z[i].isSurrogate()) {
            *d++ = char(0xE0 | (u >> 12));
            *d++ = char(0x80 | ((u >> 6) & 0x3F));
            *d++ = char(0x80 | (u & 0x3F));
        } else {
            const qsizetype dl = z[i].isHighSurrogate() && i + 1 < n && z[i + 1].isLowSurrogate() ? 2 : 1;
            const QByteArray utf8 = QStringView(z + i, dl).toUtf8();
            d = std::copy(utf8.begin(), utf8.end(), d);
            i += dl - 1;
        }
    }
    out.resize(d - out.constData());
}

QString BladPolaczenia(PGconn *c) { return QString::fromUtf8(PQerrorMessage(c)).trimmed(); }

void Wykonaj(PGconn *c, const char *sql)
{
    PGresult *r = PQexec(c, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    if (!ok)
        throw Przerwanie{QStringLiteral("Błąd serwera: %1").arg(BladPolaczenia(c))};
}

void Zapisz(PGconn *c, const std::vector<Tabela> &tabele, Postep &postep)
{
    qint64 wszystkie = 0;
    for (const Tabela &t : tabele)
        wszystkie += qint64(t.wierszy());
    qint64 wyslane = 0;
    Wykonaj(c, "begin");
    for (const Tabela &t : tabele) {
        if (t.wierszy() == 0)
            continue;
        const QByteArray sql = QStringLiteral("copy gmina.%1 (%2) from stdin")
                                   .arg(t.nazwa, t.kolumny.join(QStringLiteral(", ")))
                                   .toUtf8();
        PGresult *r = PQexec(c, sql.constData());
        const bool ok = PQresultStatus(r) == PGRES_COPY_IN;
        PQclear(r);
        if (!ok)
            throw Przerwanie{QStringLiteral("Błąd serwera: %1").arg(BladPolaczenia(c))};
        // One buffer for the table, emptied but kept after each send.
        QByteArray bufor;
        bufor.reserve((1 << 20) + kNajdluzszyWiersz * 8);
        const qsizetype n = t.kolumny.size();
        for (qsizetype w = 0; w < t.wierszy(); ++w) {
            for (qsizetype i = 0; i < n; ++i) {
                if (i)
                    bufor += '\t';
                Pole(bufor, t.wartosci[size_t(w * n + i)]);
            }
            bufor += '\n';
            ++wyslane;
            if (bufor.size() > (1 << 20)) {
                if (PQputCopyData(c, bufor.constData(), int(bufor.size())) != 1)
                    throw Przerwanie{QStringLiteral("Błąd serwera: %1").arg(BladPolaczenia(c))};
                bufor.resize(0);
                postep.pozycja(wyslane, wszystkie);
            }
        }
        if (PQputCopyData(c, bufor.constData(), int(bufor.size())) != 1 || PQputCopyEnd(c, nullptr) != 1)
            throw Przerwanie{QStringLiteral("Błąd serwera: %1").arg(BladPolaczenia(c))};
        bool dobrze = true;
        while (PGresult *wynik = PQgetResult(c)) {
            dobrze = dobrze && PQresultStatus(wynik) == PGRES_COMMAND_OK;
            PQclear(wynik);
        }
        if (!dobrze)
            throw Przerwanie{QStringLiteral("Błąd zapisu tabeli gmina.%1: %2").arg(t.nazwa, BladPolaczenia(c))};
        postep.pozycja(wyslane, wszystkie);
    }
    Wykonaj(c, "commit");
}

// Writes the error file when there is something to say.
void PlikBledow(const QString &nazwa, const QStringList &linie)
{
    if (linie.isEmpty())
        return;
    QSaveFile f(QDir::current().filePath(nazwa));
    if (!f.open(QIODevice::WriteOnly))
        throw Przerwanie{QStringLiteral("Nie można zapisać pliku %1: %2").arg(nazwa, f.errorString())};
    f.write((linie.join(u'\n') + u'\n').toUtf8());
    if (!f.commit())
        throw Przerwanie{QStringLiteral("Nie można zapisać pliku %1: %2").arg(nazwa, f.errorString())};
}

// The settings file: the one named by INI=, else KXVVelta.ini, found in the
// working directory without regard to letter case (the caller writes
// KXVVELTA.INI on the command line).
QString PlikUstawien(int argc, char **argv)
{
    QString nazwa = QStringLiteral("KXVVelta.ini");
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a.startsWith(QLatin1String("INI="), Qt::CaseInsensitive))
            nazwa = a.mid(4);
    }
    const QDir dir = QDir::current();
    for (const QString &f : dir.entryList(QDir::Files))
        if (f.compare(nazwa, Qt::CaseInsensitive) == 0)
            return dir.filePath(f);
    throw Przerwanie{QStringLiteral("Brak pliku ustawień %1 w katalogu %2.").arg(nazwa, dir.path())};
}

int Import(int argc, char **argv)
{
    QFile::remove(QDir::current().filePath(QStringLiteral("bcperr.txt")));
    QFile::remove(QDir::current().filePath(QStringLiteral("err.txt")));

    const platform::os::IniFile ini(PlikUstawien(argc, argv));
    const QString sekcja = QStringLiteral("Import_SWDE");
    const QString serwer = ini.readString(sekcja, QStringLiteral("Serwer"));
    const QString baza = ini.readString(sekcja, QStringLiteral("Baza_Danych")).trimmed();
    const QString zbior = ini.readString(sekcja, QStringLiteral("Nazwa_zbioru")).trimmed();
    bool kopOk = false;
    const int kop = ini.readString(sekcja, QStringLiteral("kop")).trimmed().toInt(&kopOk);
    if (baza.isEmpty() || zbior.isEmpty() || !kopOk || kop <= 0)
        throw Przerwanie{QStringLiteral("Sekcja [Import_SWDE] pliku %1 nie podaje bazy danych, pliku "
                                        "SWDE lub klucza kop.")
                             .arg(ini.fileName())};

    std::string login;
    std::string haslo;
    std::getline(std::cin, login);
    std::getline(std::cin, haslo);
    if (!login.empty() && login.back() == '\r')
        login.pop_back();
    if (!haslo.empty() && haslo.back() == '\r')
        haslo.pop_back();
    if (login.empty())
        throw Przerwanie{QStringLiteral("Brak loginu na wejściu programu importu.")};

    Postep postep;
    postep.etap(0, 40, "Czytanie pliku SWDE");
    Czytnik czytnik;
    czytnik.czytaj(QDir::current().absoluteFilePath(QString(zbior).replace(u'\\', u'/')), postep);
    postep.etap(40, 50, "Sprawdzanie obiektów");
    Przygotowanie przygotowanie(czytnik.plik, czytnik.bledyTypu, czytnik.bledyOdwolan, kop);
    przygotowanie.przygotuj();

    // The error files first: a run that cannot write them stages nothing.
    PlikBledow(QStringLiteral("bcperr.txt"), czytnik.bledyTypu);
    PlikBledow(QStringLiteral("err.txt"), czytnik.bledyOdwolan);

    platform::db::ConnectionParams p;
    p.setServer(serwer);
    const QByteArray host = p.host.toUtf8();
    const QByteArray port = p.port > 0 ? QByteArray::number(p.port) : QByteArray();
    const QByteArray dbname = baza.toLower().toUtf8();
    const char *klucze[] = {"host", "port", "user", "password", "dbname", "application_name",
                            "client_encoding", nullptr};
    const char *wartosci[] = {host.isEmpty() ? nullptr : host.constData(),
                              port.isEmpty() ? nullptr : port.constData(),
                              login.c_str(),
                              haslo.c_str(),
                              dbname.constData(),
                              "Import SWDE",
                              "UTF8",
                              nullptr};
    PGconn *c = PQconnectdbParams(klucze, wartosci, 0);
    std::fill(haslo.begin(), haslo.end(), '\0');
    if (PQstatus(c) != CONNECTION_OK) {
        const QString blad = BladPolaczenia(c);
        PQfinish(c);
        throw Przerwanie{QStringLiteral("Nie można połączyć się z bazą danych %1: %2").arg(baza, blad)};
    }
    postep.etap(50, 99, "Zapis do bazy danych");
    try {
        Zapisz(c, przygotowanie.tabele, postep);
    } catch (...) {
        PQfinish(c);
        throw;
    }
    PQfinish(c);
    postep.etap(100, 100, "Plik zapisany w bazie danych");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    try {
        return Import(argc, argv);
    } catch (const Przerwanie &p) {
        std::fprintf(stderr, "%s\n", p.komunikat.toUtf8().constData());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "Błąd programu importu SWDE: %s\n", e.what());
    }
    return 1;
}
