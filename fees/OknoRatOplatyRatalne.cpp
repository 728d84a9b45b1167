/*
 * Adapts the TfrmOplatyRatalne dialog to the parcel editor's OknoRatDzialki interface. Each
 * adapter makes its own dialog when constructed and deletes it when destroyed, and every call is
 * forwarded to that dialog. Ustaw copies one question's keys, VAT rates and discounts into the
 * dialog before CalcRaty and Pokaz run. The registered factory gives the parcel editor a new
 * adapter for each request.
 */
#include "fees/OknoRatOplatyRatalne.h"

#include "fees/frmOplatyRatalne.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace {

class OknoRatOplatyRatalne final : public OknoRatDzialki {
public:
    explicit OknoRatOplatyRatalne(QWidget *wlasciciel) : d(new TfrmOplatyRatalne(wlasciciel)) {}
    // The QPointer turns null if the owner widget has already destroyed the dialog, and deleting
    // null does nothing.
    ~OknoRatOplatyRatalne() override { delete d.data(); }

    void SetTytul(const QString &tytul) override { d->SetTytul(tytul); }
    void Ustaw(const PytanieORaty &p) override
    {
        d->KodOsoby = p.KodOsoby;
        d->KodDzialki = p.KodDzialki;
        d->KodPodmiotu = p.KodPodmiotu;
        d->RokOplaty = p.RokOplaty;
        d->RatyWyliczane = p.RatyWyliczane;
        d->SetStaryVAT(p.StaryVAT);
        d->SetNowyVAT(p.NowyVAT);
        d->SetStaraBonifikata(p.StaraBonifikata);
        d->SetNowaBonifikata(p.NowaBonifikata);
        // The dialog serves every holder of one post: the instalments stored
        // for the previous holder are not this holder's rows to update.
        for (QLineEdit *e : d->edtRata)
            e->setProperty("kod_raty", 0);
    }
    void CalcRaty(const Decimal &nowa, const Decimal &stara) override { d->CalcRaty(nowa, stara); }
    QString NowaOplataBrutto() const override { return d->NowaOplataBrutto; }
    QString StaraOplataBrutto() const override { return d->StaraOplataBrutto; }
    void SetPytanie(const QString &pytanie) override { d->Pytanie = pytanie; }
    bool NiePytaj() const override { return d->NiePytaj; }
    int Pokaz() override
    {
        // The dialog serves every holder of one post: the question of this one.
        d->lblPytanie->setText(d->Pytanie);
        // Returns exec's modal result unchanged, for the parcel editor to compare.
        return d->exec();
    }
    int GetMaxRataZaRok() override { return d->GetMaxRataZaRok(); }
    bool SaveRaty() override { return d->SaveRaty(); }

private:
    // Guarded pointer, so the destructor never deletes a dialog its owner widget already
    // destroyed.
    QPointer<TfrmOplatyRatalne> d;
};

} // namespace

void ZarejestrujOknoRatOplatyRatalne()
{
    // Called once for each instalment question, so every question gets a fresh dialog.
    ZarejestrujOknoRatDzialki([](QWidget *wlasciciel) -> std::unique_ptr<OknoRatDzialki> {
        return std::make_unique<OknoRatOplatyRatalne>(wlasciciel);
    });
}
