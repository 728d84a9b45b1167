#pragma once
// The proposal of three yearly instalments when an annual fee more than
// doubles: the first year pays twice the old gross fee, the second half-way
// to the new one, the third the new gross fee. The instalment dialog holds
// one of these; the arithmetic lives here, free of widgets.

#include "platform/db/Decimal.h"

#include <QString>
#include <array>
#include <optional>

namespace fees {

using platform::db::Decimal;

class InstalmentProposal {
public:
    // Amounts of the old and the new fee, each kept rounded to cents.
    void SetStaryVAT(const Decimal &kwota);
    void SetNowyVAT(const Decimal &kwota);
    void SetStaraBonifikata(const Decimal &kwota);
    void SetNowaBonifikata(const Decimal &kwota);

    // Proposes the instalments for the new and the old annual fee, both net
    // after the discount. Gross = fee rounded to cents + its VAT: the discount
    // is already out of the fee and is not taken again. When the instalments
    // are not computed (`RatyWyliczane` False) they keep their values.
    void CalcRaty(const Decimal &nowa, const Decimal &stara);

    // Instalments are computed, not typed.
    bool RatyWyliczane = true;
    // The fee year: the year of the first instalment.
    int RokOplaty = 0;
    // The three instalments in cents.
    Decimal Rata1, Rata2, Rata3;

    const Decimal &StaryVAT() const { return StaryVAT_; }
    const Decimal &NowyVAT() const { return NowyVAT_; }
    const Decimal &StaraBonifikata() const { return StaraBonifikata_; }
    const Decimal &NowaBonifikata() const { return NowaBonifikata_; }
    // Gross fees of the last CalcRaty, "0.00" with a point.
    QString StaraOplataBrutto() const { return StaraOplataBrutto_; }
    QString NowaOplataBrutto() const { return NowaOplataBrutto_; }
    // The years of the three instalments.
    std::array<int, 3> LataRat() const { return {RokOplaty, RokOplaty + 1, RokOplaty + 2}; }

private:
    Decimal StaryVAT_, NowyVAT_, StaraBonifikata_, NowaBonifikata_;
    QString StaraOplataBrutto_ = QStringLiteral("0,00");
    QString NowaOplataBrutto_ = QStringLiteral("0,00");
};

// An instalment amount as the dialog stores it (`kwota_brutto`, four
// decimals) from the text of its edit, "," or "." as the separator; none when
// the text is not a number or past what the register holds.
std::optional<Decimal> KwotaRaty(const QString &tekst);

} // namespace fees
