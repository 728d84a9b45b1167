/*
 * Wraps the instalment dialog TfrmOplatyRatalne in the OknoRatDzialki interface and installs
 * factories that build it, so the parcel and real-estate editors and the holder list reach it only
 * through these factories. The adapter owns one dialog and forwards each call to it. Ustaw copies
 * a question's codes, year and amounts onto the dialog. The registration also hands the holder
 * list the fee-year picker.
 */
#include "fees/instalments/OknoRatOplatyRatalne.h"

#include "fees/holders/FormularzePodmiotu.h"
#include "fees/instalments/frmOplatyRatalne.h"
#include "fees/instalments/SelectYearDlg.h"
#include "parcels/OknoRatDzialki.h"

#include <QPointer>

namespace {

class OknoRatOplatyRatalne final : public OknoRatDzialki {
public:
    explicit OknoRatOplatyRatalne(TfrmOplatyRatalne *okno) : d(okno) {}
    // QPointer turns null once the dialog is destroyed elsewhere, for instance together with its
    // parent widget, so deleting through data() then deletes nothing instead of freeing the dialog
    // twice.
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
    }
    void SetRatyWyliczane(bool wyliczane) override { d->RatyWyliczane = wyliczane; }
    void CalcRaty(const Decimal &nowa, const Decimal &stara) override { d->CalcRaty(nowa, stara); }
    QString NowaOplataBrutto() const override { return d->NowaOplataBrutto; }
    QString StaraOplataBrutto() const override { return d->StaraOplataBrutto; }
    void SetPytanie(const QString &pytanie) override { d->Pytanie = pytanie; }
    bool NiePytaj() const override { return d->NiePytaj; }
    int Pokaz() override { return d->exec(); }
    int GetMaxRataZaRok() override { return d->GetMaxRataZaRok(); }
    bool SaveRaty() override { return d->SaveRaty(); }
    Decimal Rata3() const override { return d->Rata3; }
    int LiczbaRat() const override { return d->LiczbaRat; }
    int RokOplaty() const override { return d->RokOplaty; }

private:
    QPointer<TfrmOplatyRatalne> d;
};

} // namespace

void ZarejestrujOknoRatOplatyRatalne()
{
    ZarejestrujOknoRatDzialki([](QWidget *wlasciciel) -> std::unique_ptr<OknoRatDzialki> {
        return std::make_unique<OknoRatOplatyRatalne>(new TfrmOplatyRatalne(wlasciciel));
    });
    fees::FormularzePodmiotu &f = fees::formularzePodmiotu();
    // The holder list's factory builds its dialog through CreateRaty, passing the tylkoRaty flag
    // and the holder's codes, whereas the parcel factory above only constructs a dialog under its
    // owner.
    f.oknoRat = [](bool tylkoRaty, QWidget *wlasciciel, int rokOplaty, int kodp, int kodd,
                   int kodOsoby) -> std::unique_ptr<fees::OknoRat> {
        return std::make_unique<OknoRatOplatyRatalne>(
            TfrmOplatyRatalne::CreateRaty(tylkoRaty, wlasciciel, rokOplaty, kodp, kodd, kodOsoby));
    };
    f.wybierzRokOplaty = [](const QString &tytul, const QString &pytanie, QString &rok, int kodp,
                            int kodd, int kodOsoby) {
        return WybierzRokOplaty(tytul, pytanie, rok, kodp, kodd, kodOsoby);
    };
}
