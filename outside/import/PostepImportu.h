#pragma once

#include <QtGlobal>
#include <cstdio>
#include <limits>

namespace swde {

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

} // namespace swde
