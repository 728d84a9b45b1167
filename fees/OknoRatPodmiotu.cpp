/*
 * Adapts the TfrmOplatyRatalne dialog to the holder list's OknoRat interface and installs it, with
 * the fee-year picker, in the shared FormularzePodmiotu hooks. The factory asks
 * TfrmOplatyRatalne::CreateRaty for a dialog in question or edit mode and wraps it in an adapter
 * that owns it. Calls pass straight through, except SaveRaty, which turns the dialog's false into
 * platform::Abort so the caller's open transaction is rolled back.
 */
#include "fees/OknoRatPodmiotu.h"

#include "fees/FormularzePodmiotu.h"
#include "fees/SelectYearDlg.h"
#include "fees/frmOplatyRatalne.h"
#include "platform/db/DbError.h"

namespace {

class OknoRatPodmiotu : public fees::OknoRat {
public:
    explicit OknoRatPodmiotu(TfrmOplatyRatalne *okno) : okno_(okno) {}
    // Owns the dialog CreateRaty returned: it ends together with the adapter.
    ~OknoRatPodmiotu() override { delete okno_; }

    void SetTytul(const QString &tytul) override { okno_->SetTytul(tytul); }
    void SetPytanie(const QString &pytanie) override { okno_->Pytanie = pytanie; }
    void SetRatyWyliczane(bool wyliczane) override { okno_->RatyWyliczane = wyliczane; }
    void CalcRaty(const fees::Decimal &nowa, const fees::Decimal &stara) override
    {
        okno_->CalcRaty(nowa, stara);
    }
    QString StaraOplataBrutto() const override { return okno_->StaraOplataBrutto; }
    QString NowaOplataBrutto() const override { return okno_->NowaOplataBrutto; }
    // The raw modal result, which the holder list compares with mrYes.
    int Pokaz() override { return okno_->exec(); }
    void SaveRaty() override
    {
        // The dialog has shown the server's refusal; the caller's
        // transaction goes back without a second box.
        if (!okno_->SaveRaty())
            throw platform::Abort();
    }
    // These getters read fields the dialog fills itself, such as the instalments it found in edit
    // mode.
    fees::Decimal Rata3() const override { return okno_->Rata3; }
    int LiczbaRat() const override { return okno_->LiczbaRat; }
    int RokOplaty() const override { return okno_->RokOplaty; }

private:
    TfrmOplatyRatalne *okno_;
};

} // namespace

void ZarejestrujOknoRatPodmiotu()
{
    fees::FormularzePodmiotu &f = fees::formularzePodmiotu();
    // Arguments reach CreateRaty in the order the hook declares: mode, owner, fee year, holder
    // row, parcel, person.
    f.oknoRat = [](bool tylkoRaty, QWidget *wlasciciel, int rokOplaty, int kodp, int kodd,
                   int kodOsoby) -> std::unique_ptr<fees::OknoRat> {
        return std::make_unique<OknoRatPodmiotu>(
            TfrmOplatyRatalne::CreateRaty(tylkoRaty, wlasciciel, rokOplaty, kodp, kodd, kodOsoby));
    };
    f.wybierzRokOplaty = [](const QString &tytul, const QString &pytanie, QString &rok, int kodp,
                            int kodd, int kodOsoby) {
        // rok is passed through by reference, so the year the clerk picks reaches the caller's
        // variable.
        return WybierzRokOplaty(tytul, pytanie, rok, kodp, kodd, kodOsoby);
    };
}
