#pragma once
// What the SWDE importer keeps of a file: its objects with their attributes
// and references, and the staging tables made of them.

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <thread>
#include <vector>

namespace swde {

// The large lists, filled once, in huge pages where the system gives them
// for the asking: taking the first touch of every small page took a fifth of
// the importer's time.
void GrubeStrony(const void *poczatek, size_t bajtow);

template <typename T>
void GrubeStrony(const std::vector<T> &lista)
{
    GrubeStrony(lista.data(), lista.capacity() * sizeof(T));
}

// The parts a list of n items is worked in: one for a small file, one a
// processor (at most four) for a large one.
inline int Czesci(std::size_t n)
{
    return n < 20000 ? 1 : int(std::clamp(std::thread::hardware_concurrency(), 1U, 4U));
}

// f(0) ... f(czesci - 1), the first on this thread and the others on threads
// of their own, all finished on return. f must not throw.
template <typename F>
void Rownolegle(int czesci, const F &f)
{
    std::vector<std::thread> watki;
    for (int c = 1; c < czesci; ++c)
        watki.emplace_back(f, c);
    f(0);
    for (std::thread &w : watki)
        w.join();
}

// f(0) ... f(n - 1) on as many threads as Czesci(wielkosc) gives, each
// thread taking the next item still to do.
template <typename F>
void KazdyRownolegle(std::size_t n, std::size_t wielkosc, const F &f)
{
    std::atomic<std::size_t> nastepny{0};
    Rownolegle(int(std::min<std::size_t>(n, std::size_t(Czesci(wielkosc)))), [&](int) {
        for (std::size_t i = nastepny++; i < n; i = nastepny++)
            f(i);
    });
}

// The items 0 ... n - 1 in parts, a large number of them on several threads:
// f(od, doo, bledy) for each part, the faults of the parts joined in the
// order of the items.
template <typename F>
QStringList PoCzesciach(std::size_t n, const F &f)
{
    const auto czesci = std::size_t(Czesci(n));
    std::vector<QStringList> bledy(czesci);
    Rownolegle(int(czesci), [&](int c) {
        const auto k = std::size_t(c);
        f(n * k / czesci, n * (k + 1) / czesci, bledy[k]);
    });
    QStringList wszystkie;
    for (const QStringList &b : bledy)
        wszystkie += b;
    return wszystkie;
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
    // The stretch of the file it was read in, whose lists hold them.
    std::uint8_t czesc = 0;
};

// The attributes and references of the objects of a stretch of the file,
// one object after another.
struct Listy {
    std::vector<Atrybut> atrybuty;
    std::vector<Odwolanie> odwolania;
};

// What the reader keeps of the file: the objects, and the lists of the
// stretches of the file that were read apart.
struct Plik {
    std::vector<Obiekt> obiekty;
    std::vector<Listy> listy;

    std::span<const Odwolanie> odwolaniaObiektu(const Obiekt &o) const
    {
        return std::span<const Odwolanie>(listy[o.czesc].odwolania).subspan(o.odwolania.od, o.odwolania.ile);
    }
    QString wartosc(const Obiekt &o, const QString &nazwa) const
    {
        for (const Atrybut &a :
             std::span<const Atrybut>(listy[o.czesc].atrybuty).subspan(o.atrybuty.od, o.atrybuty.ile))
            if (a.nazwa == nazwa)
                return a.wartosc;
        return QString();
    }
    // The attribute of the last object read.
    void ustaw(const QString &nazwa, QString wartosc)
    {
        Obiekt &o = obiekty.back();
        std::vector<Atrybut> &atrybuty = listy[o.czesc].atrybuty;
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
        Obiekt &o = obiekty.back();
        listy[o.czesc].odwolania.push_back(std::move(r));
        ++o.odwolania.ile;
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

// A text quoted as the error lists quote it.
QString Cudzyslow(const QString &s);

} // namespace swde
