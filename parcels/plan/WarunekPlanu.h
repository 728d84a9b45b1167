#pragma once
// The condition of the spatial-plan filter over the plan entries (alias p of
// M_PLAN): the cadastral unit and three text patterns. The typed texts never
// become SQL text: the condition names parameters and carries their values.
// A text is a pattern as the clerk typed it, "%" standing for any text and
// "_" for one character; nothing is added, so a pattern without "%" matches
// only the whole text. Letter case is ignored; "\" is an ordinary character.

#include <QString>
#include <QVariantMap>

struct WarunekPlanu {
    QString tekst;         // " and ..." appended to the entries' statement
    QVariantMap parametry; // the values of its :parameters

    bool isEmpty() const { return tekst.isEmpty(); }
};

struct KryteriaPlanu {
    int kje = 0; // cadastral unit; 0 = any
    QString symbol;
    QString ustalenia;
    QString zalecenia;
};

// The condition of "&Szukaj"; empty when no criterion is given.
WarunekPlanu WarunekFiltruPlanu(const KryteriaPlanu &kryteria);
