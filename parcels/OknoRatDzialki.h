#pragma once
// The instalment dialog as its callers drive it: the parcel and real-estate
// editors ask the four-button question when a saved value raises a
// perpetual-usufruct fee above twice the old one (UtworzOknoRatDzialki); the
// holder list asks its yes/no question and edits the stored instalments
// (fees/holders/FormularzePodmiotu.h). The dialog of the holdings part of the program
// installs itself in both when it is linked in. Every call works on the
// shared connection, inside the caller's transaction.

#include "platform/db/Decimal.h"

#include <QString>
#include <functional>
#include <memory>

class QWidget;

// The holder row asked about and the amounts of its old and new fee.
struct PytanieORaty {
    int KodOsoby = 0;
    int KodDzialki = 0;
    int KodPodmiotu = 0;
    int RokOplaty = 0;
    bool RatyWyliczane = true;
    platform::db::Decimal StaryVAT, NowyVAT, StaraBonifikata, NowaBonifikata;
};

class OknoRatDzialki {
public:
    using Decimal = platform::db::Decimal;
    virtual ~OknoRatDzialki() = default;

    virtual void SetTytul(const QString &tytul) = 0;
    // The holder row and the amounts; the instalments proposed for the new
    // and the old net fee.
    virtual void Ustaw(const PytanieORaty &pytanie) = 0;
    virtual void SetRatyWyliczane(bool wyliczane) = 0;
    virtual void CalcRaty(const Decimal &nowa, const Decimal &stara) = 0;
    virtual QString NowaOplataBrutto() const = 0;
    virtual QString StaraOplataBrutto() const = 0;
    virtual void SetPytanie(const QString &pytanie) = 0;
    // "Tak wszystko" was chosen: the rest of the post is not asked.
    virtual bool NiePytaj() const = 0;
    // Shows the dialog modally; the modal result: 6 "Tak", 10 "Tak
    // wszystko", 7 "Nie przeliczaj", 2 "Anuluj" ("Nie" of the yes/no
    // question). In edit mode "OK" (6) has stored the instalments.
    virtual int Pokaz() = 0;
    // The last instalment year of the holder row (0: none).
    virtual int GetMaxRataZaRok() = 0;
    // Stores the instalments shown; false after the clerk was told why not.
    virtual bool SaveRaty() = 0;
    virtual Decimal Rata3() const = 0;
    // Stored instalments found in edit mode.
    virtual int LiczbaRat() const = 0;
    virtual int RokOplaty() const = 0;
};

using FabrykaOknaRatDzialki = std::function<std::unique_ptr<OknoRatDzialki>(QWidget *wlasciciel)>;
void ZarejestrujOknoRatDzialki(FabrykaOknaRatDzialki fabryka);
// A new four-button question owned by the owner; null when the program has none.
std::unique_ptr<OknoRatDzialki> UtworzOknoRatDzialki(QWidget *wlasciciel);
