// The saving rule of the parcel editor without forms or database: which
// value the holders pay from, which holder rows read again inside the save
// still fit what the clerk was asked, and when the holder list may stand for
// the rows read again.
#include "parcels/ZapisDzialki.h"
#include "platform/ui/ModalResult.h"

#include <gtest/gtest.h>

namespace {

using platform::db::Decimal;
using namespace zapis_dzialki;

TEST(ZapisDzialki, WartoscDlaPodmiotow)
{
    struct Przypadek {
        int kn;
        std::optional<Decimal> nieruchomosc;
        Decimal oczekiwana;
    };
    const Przypadek przypadki[] = {
        {0, std::nullopt, Decimal(100000)},
        // kn 0 is no real estate, whatever was read beside it.
        {0, Decimal(50000), Decimal(100000)},
        {7, Decimal(50000), Decimal(50000)},
        {7, Decimal(0), Decimal(0)},
        // A real estate that is gone: the parcel's own value.
        {7, std::nullopt, Decimal(100000)},
    };
    for (const Przypadek &p : przypadki) {
        SCOPED_TRACE(p.kn);
        EXPECT_EQ(WartoscDlaPodmiotow(Decimal(100000), p.kn, p.nieruchomosc), p.oczekiwana);
    }
}

TEST(ZapisDzialki, SprawdzPonownie)
{
    const Decyzja niepytany{Decimal(1500), false, 0, {}};
    const Decyzja pytany{Decimal(3000), true, platform::ui::mrYes, {}};
    struct Przypadek {
        const char *nazwa;
        const Decyzja *decyzja;
        Decimal oplata;
        bool pytac;
        Ponownie oczekiwane;
    };
    const Przypadek przypadki[] = {
        {"not asked, same fee", &niepytany, Decimal(1500), false, Ponownie::Zapisz},
        // Another clerk halved the share: the fee as it comes now.
        {"not asked, fee changed", &niepytany, Decimal(750), false, Ponownie::Zapisz},
        {"a row new since", nullptr, Decimal(750), false, Ponownie::Zapisz},
        {"asked, same fee", &pytany, Decimal(3000), true, Ponownie::Zapisz},
        {"asked, fee changed", &pytany, Decimal(1500), true, Ponownie::Odmow},
        {"asked, no longer a question", &pytany, Decimal(1500), false, Ponownie::Odmow},
        {"a question never put", &niepytany, Decimal(4000), true, Ponownie::Odmow},
        {"a new row that asks", nullptr, Decimal(4000), true, Ponownie::Odmow},
    };
    for (const Przypadek &p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        EXPECT_EQ(SprawdzPonownie(p.decyzja, p.oplata, p.pytac), p.oczekiwane);
    }
}

TEST(ZapisDzialki, ListaAktualna)
{
    using W = WersjaWiersza;
    const std::vector<W> lista{{1, "700"}, {2, "701"}};
    struct Przypadek {
        const char *nazwa;
        std::vector<W> lista, zablokowane;
        bool aktualna;
    };
    const Przypadek przypadki[] = {
        {"the same rows and versions", lista, {{1, "700"}, {2, "701"}}, true},
        {"no holders at all", {}, {}, true},
        {"a row written since", lista, {{1, "700"}, {2, "705"}}, false},
        {"a holder added since", lista, {{1, "700"}, {2, "701"}, {3, "706"}}, false},
        {"a holder deleted since", lista, {{1, "700"}}, false},
        // Closed by another change meanwhile: the list's condition drops it.
        {"a holder closed since", lista, {{1, "700"}, {2, "707", false, false}}, false},
        // Closed before the list was read: never in it.
        {"a holder closed before", lista, {{1, "700"}, {2, "701"}, {3, "690", false, false}}, true},
        {"history mode", {{1, "700"}, {1, "", true}}, {{1, "700"}}, false},
        {"a version unknown", {{1, ""}}, {{1, ""}}, false},
    };
    for (const Przypadek &p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        EXPECT_EQ(ListaAktualna(p.lista, p.zablokowane), p.aktualna);
    }
}

} // namespace
