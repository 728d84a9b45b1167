#include "OplatyRatalne.h"

#include "app/TextFormatting.h"
#include "platform/db/ValueBounds.h"

namespace fees {

namespace {

constexpr int Grosze = 2;

} // namespace

void InstalmentProposal::SetStaryVAT(const Decimal &kwota) { StaryVAT_ = kwota.rounded(Grosze); }

void InstalmentProposal::SetNowyVAT(const Decimal &kwota) { NowyVAT_ = kwota.rounded(Grosze); }

void InstalmentProposal::SetStaraBonifikata(const Decimal &kwota)
{
    StaraBonifikata_ = kwota.rounded(Grosze);
}

void InstalmentProposal::SetNowaBonifikata(const Decimal &kwota)
{
    NowaBonifikata_ = kwota.rounded(Grosze);
}

void InstalmentProposal::CalcRaty(const Decimal &nowa, const Decimal &stara)
{
    const Decimal staraBrutto = stara.rounded(Grosze) + StaryVAT_;
    const Decimal nowaBrutto = nowa.rounded(Grosze) + NowyVAT_;
    if (RatyWyliczane) {
        Rata1 = staraBrutto * Decimal(2);
        // Half-way lands on half a cent when the difference is odd; the
        // instalment is rounded to cents as it is shown and stored.
        Rata2 = (Rata1 + (nowaBrutto - Rata1).divided(Decimal(2), 3)).rounded(Grosze);
        Rata3 = nowaBrutto;
    }
    // The amounts as the question shows them to the clerk.
    StaraOplataBrutto_ = TekstLiczby(staraBrutto, Grosze);
    NowaOplataBrutto_ = TekstLiczby(nowaBrutto, Grosze);
}

std::optional<Decimal> KwotaRaty(const QString &tekst)
{
    const std::optional<Decimal> kwota = Decimal::fromUserText(tekst);
    // Past what the register holds it is none.
    if (!kwota || !platform::db::boundOfColumn(QStringLiteral("m_raty"), QStringLiteral("kwota_brutto"))->holds(*kwota))
        return std::nullopt;
    return kwota->rounded(4);
}

} // namespace fees
