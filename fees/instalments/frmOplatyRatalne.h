#pragma once
// The instalment dialog ("Opłaty ratalne"): proposes three yearly instalments
// when an annual fee more than doubles, and edits the stored instalments
// (M_RATY) of one holder row and fee year. Three ways of working:
// - the question with four buttons of the parcel and real-estate editors
//   (constructor with an owner): Tak (mrYes), Tak wszystko (mrYesToAll),
//   Nie przeliczaj (mrNo), Anuluj (mrCancel);
// - the yes/no question of the holder list's fee-doubling rule (CreateRaty
//   with TylkoRaty false): Tak (mrYes) and Nie (mrCancel);
// - the editor of stored instalments (CreateRaty with TylkoRaty true): OK
//   (mrYes) stores them, Anuluj (mrCancel).
// exec() returns the modal result.

#include "fees/instalments/OplatyRatalne.h"
#include "platform/db/Decimal.h"

#include <QDialog>
#include <QString>
#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace platform::db {
class Query;
}

class TfrmOplatyRatalne : public QDialog {
    Q_OBJECT
public:
    using Decimal = platform::db::Decimal;

    // The question with four buttons.
    explicit TfrmOplatyRatalne(QWidget *owner = nullptr);
    // The editor of stored instalments (TylkoRaty) or the yes/no question.
    static TfrmOplatyRatalne *CreateRaty(bool TylkoRaty, QWidget *owner, int RokOplaty, int KodPodmiotu,
                                         int KodDzialki, int KodOsoby);

    int KodOsoby = 0;
    int KodDzialki = 0;
    int KodPodmiotu = 0;
    // The fee year: the year of the first instalment.
    int RokOplaty = 0;
    bool TylkoRaty = false;
    QString Pytanie;
    bool RatyWyliczane = true;

    // Results.
    Decimal Rata1, Rata2, Rata3;
    QString StaraOplataBrutto = QStringLiteral("0,00");
    QString NowaOplataBrutto = QStringLiteral("0,00");
    bool NiePytaj = false;
    int MaxRokRaty = 0;
    int LiczbaRat = 0;

    void SetTytul(const QString &tytul);
    QString Tytul() const { return Tytul_; }
    // VAT and discount of the old and the new fee, each rounded to cents.
    void SetStaryVAT(const Decimal &kwota);
    void SetNowyVAT(const Decimal &kwota);
    void SetStaraBonifikata(const Decimal &kwota);
    void SetNowaBonifikata(const Decimal &kwota);

    // Proposes the instalments for the new and the old annual fee (net after
    // the discount) and shows them.
    void CalcRaty(const Decimal &nowa, const Decimal &stara);
    // Stores the three instalments shown in one transaction; false (after
    // the error box) when the server refused them.
    bool SaveRaty();
    // Deletes the instalments of the holder row from the fee year on; false
    // (after the error box) on a server error.
    static bool DeleteRaty(int kodOsoby, int kodDzialki, int kodPodmiotu, int rokOplaty);
    // The last instalment year of the holder row, 0 without instalments; the
    // fee year on a read error.
    int GetMaxRataZaRok();

    QLabel *lblPytanie;
    QWidget *pnlPytanie;
    QCheckBox *ckbRatyWyliczane;
    QGroupBox *grpRaty;
    std::array<QLineEdit *, 3> edtRata{};
    std::array<QLabel *, 3> lblWaluta{};
    std::array<QSpinBox *, 3> sedtRok{};
    QPushButton *btnOK;
    QPushButton *btnYesToAll;
    QPushButton *btnNo;
    QPushButton *btnAnuluj;
    platform::db::Query *qrRaty;

    void FormShow();
    void ckbRatyWyliczaneClick();
    // The stored row's key behind amount edit i (0..2) of the holder row
    // set now; 0 for a new one.
    int KodRaty(int i) const;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    void reject() override;

private:
    enum class Tryb { Pytanie4, Pytanie2, Raty };
    TfrmOplatyRatalne(QWidget *owner, Tryb tryb, int rokOplaty, int kodPodmiotu, int kodDzialki, int kodOsoby);
    void FormCreate();
    void PokazKwoty();
    bool CzytajKwoty();

    Tryb tryb_;
    QString Tytul_;
    fees::InstalmentProposal propozycja_;
    // The holder row whose stored instalments the amount edits' keys name.
    struct WierszRat {
        int osoba = 0, dzialka = 0, podmiot = 0;
        bool operator==(const WierszRat &) const = default;
    };
    WierszRat wiersz() const { return {KodOsoby, KodDzialki, KodPodmiotu}; }
    WierszRat wierszKluczy_;
};
