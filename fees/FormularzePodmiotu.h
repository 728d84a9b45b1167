#pragma once
// The forms the holder list opens that come from other units: the instalment
// dialog with its fee-year picker, the lease dialog and the holder-name
// filter. Each installs itself here when it is linked in; until then the
// list keeps the controls that open it disabled (the fee-doubling rule then
// writes the row without offering instalments).

#include "platform/db/Decimal.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QWidget;
class ListaPodmiotow;

namespace fees {

using platform::db::Decimal;

// The instalment dialog as the holder list drives it: created in question
// mode (tylkoRaty false: "Tak"/"Nie") or in edit mode of the stored
// instalments of one holder row and fee year.
class OknoRat {
public:
    virtual ~OknoRat() = default;
    virtual void SetTytul(const QString &tytul) = 0;
    // The question shown in question mode.
    virtual void SetPytanie(const QString &pytanie) = 0;
    virtual void SetRatyWyliczane(bool wyliczane) = 0;
    // Proposes the instalments for the new and the old net fee.
    virtual void CalcRaty(const Decimal &nowa, const Decimal &stara) = 0;
    // Gross fees of the last CalcRaty, "0.00".
    virtual QString StaraOplataBrutto() const = 0;
    virtual QString NowaOplataBrutto() const = 0;
    // Shows the dialog modally; the modal result (mrYes for "Tak"/"OK"). In
    // edit mode "OK" has stored the instalments.
    virtual int Pokaz() = 0;
    // Stores the three instalments shown, on the shared connection (inside
    // the caller's transaction when one is open).
    virtual void SaveRaty() = 0;
    virtual Decimal Rata3() const = 0;
    // Stored instalments found in edit mode.
    virtual int LiczbaRat() const = 0;
    virtual int RokOplaty() const = 0;
};

struct FormularzePodmiotu {
    // CreateRaty(TylkoRaty, owner, RokOplaty, KodPodmiotu, KodDzialki, KodOsoby).
    std::function<std::unique_ptr<OknoRat>(bool tylkoRaty, QWidget *wlasciciel, int rokOplaty,
                                           int kodp, int kodd, int kodOsoby)>
        oknoRat;
    // WybierzRokOplaty(caption, prompt, var year, holder row, parcel, person):
    // false when the clerk cancelled.
    std::function<bool(const QString &tytul, const QString &pytanie, QString &rok, int kodp,
                       int kodd, int kodOsoby)>
        wybierzRokOplaty;
    // PokazDzierzawe(owner, obiekt, osoba, kodp, OplataWUNaliczona): the lease
    // dialog; a non-null result means the leases changed.
    std::function<QVariant(QWidget *wlasciciel, int obiekt, int osoba, int kodp,
                           bool oplataWUNaliczona)>
        pokazDzierzawe;
    // Shows the holder-name filter for the list, non-modal.
    std::function<void(ListaPodmiotow *lista)> filtrNazwy;
};
FormularzePodmiotu &formularzePodmiotu();

} // namespace fees
