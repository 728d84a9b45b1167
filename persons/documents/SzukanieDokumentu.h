#pragma once
// The search for an existing document like the one being entered, and the
// way the document editor reaches the document filter and browser.
//
// The typed texts and dates never become SQL text: the condition names
// parameters and carries their values. Texts are patterns as the clerk typed
// them (a "%" or "_" of theirs stays a wildcard), found anywhere in the
// column, without regard to letter case.

#include <QDate>
#include <QString>
#include <QVariantMap>
#include <functional>

class QWidget;

struct KryteriaDokumentu {
    int rodzaj = 0;
    QString sygnatura;
    int zrodlo = 0;
    QDate dataDok;
    QDate dataUpraw;
    QDate dataWplywu;
    QString opis;
};

struct WarunekDokumentow {
    QString tekst;          // " where ... order by d.sygnatura " over M_DOKUMENT d
    QVariantMap parametry;  // the values of its :parameters
};

// The condition of "Szuka&j": the kind and the signature, and each other
// criterion that is given.
WarunekDokumentow WarunekSzukania(const KryteriaDokumentu &kryteria);

// The document filter and browser in pick mode, installed by the part of the
// program that holds them. Each returns the key of the picked document, 0
// when none was picked.
struct WyborDokumentow {
    // The browser over the documents of the condition.
    std::function<int(QWidget *wlasciciel, const WarunekDokumentow &warunek)> przegladaj;
    // The filter dialog, then the browser over what it found.
    std::function<int(QWidget *wlasciciel)> filtruj;
};
WyborDokumentow &wyborDokumentow();
