#include "outside/import/CzytnikSWDE.h"
#include "platform/text/Cp1250.h"

#include <QByteArrayView>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <deque>

namespace swde {

namespace {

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

// A stretch of the file, from a line's start to another's: its objects,
// attributes and references, its lines numbered from its first.
struct Czesc {
    Plik plik;
    int wierszy = 0;
    bool koniec = false;
    bool blad = false;
};

// Reads stretches of the file, decoded into the reader's text; each stretch
// on a thread of its own for a large file.
class CzytnikCzesci {
public:
    CzytnikCzesci(const QByteArray &plik8, QChar *tekst) : plik8_(plik8), tekst_(tekst) {}

    // Throws Przerwanie for the first fault, its line numbered within the
    // stretch.
    void czytaj(qsizetype od, qsizetype doo, Czesc &cz, Postep *postep) const
    {
        rezerwuj(od, doo, cz.plik);
        const char *b = plik8_.constData();
        Rekord rekord;
        for (qsizetype poczatek = od; poczatek < doo;) {
            if (postep)
                postep->pozycja(poczatek - od, doo - od);
            const auto *lf = static_cast<const char *>(std::memchr(b + poczatek, '\n', size_t(doo - poczatek)));
            const qsizetype nastepny = lf ? lf - b + 1 : doo;
            qsizetype dlugosc = (lf ? lf - b : doo) - poczatek;
            ++cz.wierszy;
            while (dlugosc > 0 && b[poczatek + dlugosc - 1] == '\r')
                --dlugosc;
            const QStringView linia = dekoduj(poczatek, dlugosc, cz.wierszy);
            poczatek = nastepny;
            if (!linia.trimmed().isEmpty())
                czytajRekord(linia, cz, rekord);
        }
    }

private:
    // What reading a line needs, kept from line to line.
    struct Rekord {
        std::vector<QStringView> pola;
        std::vector<QString> zapas;
        Nazwy nazwy;
    };

    // The line from the byte od on, checked and decoded into the text.
    QStringView dekoduj(qsizetype od, qsizetype dlugosc, int nr) const
    {
        if (dlugosc > kNajdluzszyWiersz)
            throw Przerwanie{QStringLiteral("Wiersz %1 pliku SWDE jest dłuższy niż %2 znaków.")
                                 .arg(nr)
                                 .arg(kNajdluzszyWiersz)};
        const QByteArrayView bajty(plik8_.constData() + od, dlugosc);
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
        dekoder_(bajty, tekst_ + od);
        return QStringView(tekst_ + od, dlugosc);
    }

    // A line that is not blank: an object, its attribute or reference, or
    // the header or end of the file.
    void czytajRekord(QStringView linia, Czesc &cz, Rekord &r) const
    {
        const int nr = cz.wierszy;
        if (cz.koniec)
            throw Przerwanie{QStringLiteral("Wiersz %1 pliku SWDE leży za rekordem X,KONIEC.")
                                 .arg(nr)};
        if (!Pola(linia, r.pola, r.zapas))
            throw Przerwanie{QStringLiteral("Wiersz %1 pliku SWDE: tekst w cudzysłowie nie "
                                            "jest zamknięty.")
                                 .arg(nr)};
        const std::vector<QStringView> &pola = r.pola;
        const QStringView rodzaj = pola.at(0).trimmed();
        if (rodzaj == QLatin1String("NS")) {
            wymagaj(pola, 3, nr);
        } else if (rodzaj == QLatin1String("RO")) {
            wymagaj(pola, 3, nr);
            cz.plik.obiekty.push_back(Obiekt{r.nazwy(pola.at(1), false), zPliku(pola.at(2), true), nr, false,
                                             Zakres{std::uint32_t(cz.plik.listy[0].atrybuty.size()), 0},
                                             Zakres{std::uint32_t(cz.plik.listy[0].odwolania.size()), 0}});
        } else if (rodzaj == QLatin1String("D") || rodzaj == QLatin1String("R")) {
            wymagaj(pola, 3, nr);
            if (cz.plik.obiekty.empty())
                throw Przerwanie{QStringLiteral("Wiersz %1 pliku SWDE: rekord %2 przed "
                                                "pierwszym obiektem (RO).")
                                     .arg(nr)
                                     .arg(rodzaj)};
            const QString &nazwa = r.nazwy(pola.at(1), true);
            if (rodzaj == QLatin1String("D"))
                cz.plik.ustaw(nazwa, zPliku(pola.at(2), false));
            else
                cz.plik.odwolanie(Odwolanie{nazwa, zPliku(pola.at(2), true), nr});
        } else if (rodzaj == QLatin1String("X")) {
            cz.koniec = true;
        } else {
            throw Przerwanie{QStringLiteral("Wiersz %1 pliku SWDE: nieznany rodzaj rekordu %2.")
                                 .arg(nr)
                                 .arg(Cudzyslow(rodzaj.left(20).toString()))};
        }
    }

    // Room for as many as the stretch has lines: what is not used of it is
    // never touched. The objects, attributes and references are not copied
    // over and over as hundreds of thousands of them come.
    void rezerwuj(qsizetype od, qsizetype doo, Plik &plik) const
    {
        const auto wierszy = size_t(std::count(plik8_.cbegin() + od, plik8_.cbegin() + doo, '\n')) + 1;
        plik.obiekty.reserve(wierszy);
        plik.listy.resize(1);
        plik.listy[0].atrybuty.reserve(wierszy);
        plik.listy[0].odwolania.reserve(wierszy);
        GrubeStrony(plik.obiekty);
        GrubeStrony(plik.listy[0].atrybuty);
        GrubeStrony(plik.listy[0].odwolania);
    }

    // A field kept, null when the file leaves it empty: pointing into the
    // file's text (the reader outlives every use of its objects), or copied
    // when unquoting made it a string of its own.
    QString zPliku(QStringView pole, bool przytnij) const
    {
        if (pole.isEmpty())
            return QString();
        const QStringView v = przytnij ? pole.trimmed() : pole;
        if (v.data() >= tekst_ && v.data() + v.size() <= tekst_ + plik8_.size())
            return QString::fromRawData(v.data(), v.size());
        return v.toString();
    }

    static void wymagaj(const std::vector<QStringView> &pola, int ile, int nr)
    {
        if (qsizetype(pola.size()) != ile)
            throw Przerwanie{QStringLiteral("Wiersz %1 pliku SWDE ma %2 pól zamiast %3.")
                                 .arg(nr)
                                 .arg(qsizetype(pola.size()))
                                 .arg(ile)};
    }

    const QByteArray &plik8_;
    QChar *tekst_;
    const Cp1250 dekoder_;
};

// Where the stretches of a large file begin: at the lines of objects (RO),
// so that each stretch holds whole objects.
std::vector<qsizetype> Granice(const QByteArray &plik8, int czesci)
{
    std::vector<qsizetype> granice{0};
    const QByteArrayView obiekt("\nRO,");
    for (int c = 1; c < czesci; ++c) {
        const qsizetype od = std::max(granice.back(), plik8.size() * c / czesci);
        const qsizetype ro = QByteArrayView(plik8).indexOf(obiekt, od);
        if (ro < 0)
            break;
        if (ro + 1 > granice.back())
            granice.push_back(ro + 1);
    }
    granice.push_back(plik8.size());
    return granice;
}

// The objects of the stretches one after another, each keeping the lists of
// its stretch; the line numbers moved past those of the stretches before.
void Polacz(std::vector<Czesc> &czesci, Plik &plik)
{
    std::vector<size_t> poczatek{0};
    std::vector<int> wiersze{0};
    for (Czesc &cz : czesci) {
        poczatek.push_back(poczatek.back() + cz.plik.obiekty.size());
        wiersze.push_back(wiersze.back() + cz.wierszy);
        plik.listy.push_back(std::move(cz.plik.listy[0]));
    }
    plik.obiekty.reserve(poczatek.back());
    GrubeStrony(plik.obiekty);
    plik.obiekty.resize(poczatek.back());
    Rownolegle(int(czesci.size()), [&](int c) {
        const auto n = size_t(c);
        for (Obiekt &o : czesci[n].plik.obiekty) {
            o.wiersz += wiersze[n];
            o.czesc = std::uint8_t(n);
        }
        for (Odwolanie &r : plik.listy[n].odwolania)
            r.wiersz += wiersze[n];
        std::move(czesci[n].plik.obiekty.begin(), czesci[n].plik.obiekty.end(),
                  plik.obiekty.begin() + qsizetype(poczatek[n]));
    });
}

} // namespace

void Czytnik::czytaj(const QString &sciezka, Postep &postep)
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
    const CzytnikCzesci czytnik(plik8, tekst_.data());
    // Some sixteen bytes a line.
    const std::vector<qsizetype> granice = Granice(plik8, Czesci(size_t(plik8.size()) / 16));
    std::vector<Czesc> czesci(granice.size() - 1);
    if (czesci.size() == 1) {
        czytnik.czytaj(0, plik8.size(), czesci[0], &postep);
    } else {
        // A large file in stretches on several threads: reading it took a
        // fifth of the importer's time. The progress is the first stretch's.
        Rownolegle(int(czesci.size()), [&](int c) {
            try {
                const auto n = size_t(c);
                czytnik.czytaj(granice[n], granice[n + 1], czesci[n], c ? nullptr : &postep);
            } catch (const Przerwanie &) {
                czesci[size_t(c)].blad = true;
            }
        });
        // A fault, or the end record anywhere but in the last stretch: the
        // file read again whole, for the fault as a reading in one piece
        // names it.
        const bool zle = std::any_of(czesci.begin(), czesci.end() - 1,
                                     [](const Czesc &cz) { return cz.blad || cz.koniec; })
                         || czesci.back().blad || !czesci.back().koniec;
        if (zle) {
            czesci.assign(1, Czesc{});
            czytnik.czytaj(0, plik8.size(), czesci[0], nullptr);
        }
    }
    if (!czesci.back().koniec)
        throw Przerwanie{QStringLiteral("Plik SWDE jest niekompletny: brak rekordu X,KONIEC "
                                        "(ostatni wiersz %1).")
                             .arg(czesci.back().wierszy)};
    if (czesci.size() == 1)
        plik = std::move(czesci[0].plik);
    else
        Polacz(czesci, plik);
}

} // namespace swde
