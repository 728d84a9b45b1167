/*
 * Splits a lease's net rent over the calendar years of its period. The constructor fixes the
 * inclusive end date and the count of charged days; Przelicz spreads a four-decimal daily rate
 * over each year, rounds each year to grosze and gives the last year the remainder, and
 * PrzeliczVAT then sets each year's VAT from the VAT percent. Each VAT setter reruns the whole
 * split. CzynszRoku builds one split per lease row, and OplataDzierzawnaBrutto adds the rows' net
 * and VAT for one year.
 */
#include "OplataDzierzawna.h"

namespace fees {

namespace {

constexpr int MiejscaDzienne = 4; // daily amounts
constexpr int MiejscaRoku = 2;    // a year's net

// Gives kwota x stawka / 100, left unrounded for the caller.
Decimal procent(const Decimal &kwota, const Decimal &stawka)
{
    return kwota * stawka * Decimal::fromUnits(1, 2);
}

} // namespace

int RodzajOkresuOplaty(int rodzaj)
{
    switch (rodzaj) {
    case 2: return OkresMiesiac;
    case 3: return OkresRok;
    case 4: return OkresKwartal;
    default: return OkresDzien;
    }
}

TOplataDzierzawna::TOplataDzierzawna(int Ilosc, int RodzajOkresu, const Decimal &Netto,
                                     const QDate &DataOd)
    : DataOd_(DataOd), Netto_(Netto), Ilosc_(Ilosc), RodzajOkresu_(RodzajOkresu)
{
    // Without a start, DataDo_ stays invalid, so Przelicz leaves both maps empty.
    RokOd_ = DataOd.isValid() ? DataOd.year() : 0;
    // No period: an unknown kind, no periods at all, or no start.
    if (DataOd.isValid() && Ilosc > 0) {
        // End dates are inclusive: 3 days from 2024-03-15 end on 2024-03-17, and one month ends on
        // 2024-04-14.
        switch (RodzajOkresu) {
        case OkresDzien:
            DataDo_ = DataOd.addDays(Ilosc - 1);
            break;
        case OkresMiesiac:
            DataDo_ = DataOd.addMonths(Ilosc).addDays(-1);
            break;
        case OkresKwartal:
            DataDo_ = DataOd.addMonths(3 * Ilosc).addDays(-1);
            break;
        case OkresRok:
            // A lease starting on 1 January ends on 31 December, so 2 years from 2024-01-01 end on
            // 2025-12-31; from 2023-03-01 they end on 2025-02-28.
            if (DataOd.month() == 1 && DataOd.day() == 1)
                DataDo_ = QDate(RokOd_ + Ilosc - 1, 12, 31);
            else
                DataDo_ = DataOd.addYears(Ilosc).addDays(-1);
            break;
        default:
            break;
        }
    }
    if (DataDo_.isValid()) {
        RokDo_ = DataDo_.year();
        // Inclusive count. Three years from 2023-01-01 give 1096 days, and dropping 2024's leap
        // day leaves 1095.
        LiczbaDni_ = int(DataOd_.daysTo(DataDo_)) + 1;
        // A lease of several years charges every year as 365 days.
        for (int rok = RokOd_; rok <= RokDo_; ++rok) {
            if (liczRokBezDniaPrzestepnego(rok))
                --LiczbaDni_;
        }
    }
    Przelicz();
}

bool TOplataDzierzawna::liczRokBezDniaPrzestepnego(int rok) const
{
    // Only a yearly lease of more than one period drops the leap day; a single year, or a lease
    // counted in days, months or quarters, keeps it.
    return QDate::isLeapYear(rok) && Ilosc_ > 1 && RodzajOkresu_ == OkresRok;
}

void TOplataDzierzawna::UstawKwoteVAT(const Decimal &kwota)
{
    KwotaVAT_ = kwota;
    PierwszyPodzial_ = false;
    Przelicz();
}

void TOplataDzierzawna::UstawStawkeVAT(const Decimal &procentVAT)
{
    StawkaVAT_ = procentVAT;
    PierwszyPodzial_ = false;
    Przelicz();
}

Decimal TOplataDzierzawna::DzienneNetto() const
{
    return LiczbaDni_ > 0 ? Netto_.divided(Decimal(LiczbaDni_), MiejscaDzienne) : Decimal();
}

Decimal TOplataDzierzawna::DziennyVAT() const
{
    return LiczbaDni_ > 0 ? KwotaVAT_.divided(Decimal(LiczbaDni_), MiejscaDzienne) : Decimal();
}

void TOplataDzierzawna::Przelicz()
{
    NettoLat_.clear();
    VATLat_.clear();
    SumaNetto_ = Decimal();
    SumaVAT_ = Decimal();
    SumaDni_ = 0;
    // With no end date, every year then reads as 0.
    if (!DataDo_.isValid())
        return;

    const Decimal dzienneNetto = DzienneNetto();
    const Decimal dziennyVAT = DziennyVAT();
    for (int rok = RokOd_; rok <= RokDo_; ++rok) {
        // The first and last years are cut at the lease's start and end; the years between are
        // whole.
        const QDate od = rok == RokOd_ ? DataOd_ : QDate(rok, 1, 1);
        const QDate doDnia = rok == RokDo_ ? DataDo_ : QDate(rok, 12, 31);
        int dni = int(od.daysTo(doDnia)) + 1;
        if (liczRokBezDniaPrzestepnego(rok))
            --dni;
        if (dni <= 0)
            continue;
        // The four-decimal daily rate makes the rounded years drift from Netto_. For example,
        // 1000.00 over 1095 days is 0.9132 a day, so each of three years gets 333.32, which is
        // 999.96 in all.
        const Decimal netto = (dzienneNetto * Decimal(dni)).rounded(MiejscaRoku);
        const Decimal vat = (dziennyVAT * Decimal(dni)).rounded(MiejscaRoku);
        SumaNetto_ += netto;
        SumaVAT_ += vat;
        SumaDni_ += dni;
        NettoLat_.insert(rok, netto);
        VATLat_.insert(rok, vat);
    }

    // The last year takes what the earlier years leave, so that the years add
    // up to the whole rent.
    const Decimal reszta = (Netto_ - SumaNettoPoprzednichLat()).rounded(MiejscaRoku);
    // In that example the last year becomes 1000.00 - 666.64 = 333.36, while SumaNetto_ keeps
    // 999.96.
    if (NettoLat_.value(RokDo_) != reszta)
        NettoLat_.insert(RokDo_, reszta);
    // Runs after the remainder so that the last year's VAT follows its corrected net.
    PrzeliczVAT();
}

void TOplataDzierzawna::PrzeliczVAT()
{
    // Every key of VATLat_ is also in NettoLat_, so each year's VAT from DziennyVAT is replaced;
    // KwotaVAT_ still shows in SumaVAT_.
    for (auto it = NettoLat_.cbegin(); it != NettoLat_.cend(); ++it)
        VATLat_.insert(it.key(), procent(it.value(), StawkaVAT_));
}

Decimal TOplataDzierzawna::SumaNettoPoprzednichLat() const
{
    Decimal suma;
    for (auto it = NettoLat_.cbegin(); it != NettoLat_.cend(); ++it) {
        if (it.key() != RokDo_)
            suma += it.value();
    }
    return suma;
}

Decimal TOplataDzierzawna::NettoRoku(int rok) const { return NettoLat_.value(rok); }

Decimal TOplataDzierzawna::VATRoku(int rok) const { return VATLat_.value(rok); }

Decimal CzynszRoku(const WierszDzierzawy &w, int rok, Decimal &vat)
{
    // Built without VAT; each setter below splits again, and the percent goes last because
    // PrzeliczVAT takes every year's VAT from it.
    TOplataDzierzawna oplata(w.okres_dzierzawy, RodzajOkresuOplaty(w.rodzaj_okresu), w.netto, w.oplata_od);
    oplata.Wyliczana = w.wyliczana;
    oplata.UstawKwoteVAT(procent(w.netto, w.vat_procent).rounded(2));
    oplata.UstawStawkeVAT(w.vat_procent);
    vat = oplata.VATRoku(rok);
    return oplata.NettoRoku(rok);
}

Decimal OplataDzierzawnaBrutto(int rok, const QList<WierszDzierzawy> &wiersze, Decimal &vat)
{
    // Reset so that it holds only this year's VAT over these rows.
    vat = Decimal();
    Decimal brutto;
    for (const WierszDzierzawy &w : wiersze) {
        Decimal vatRoku;
        brutto += CzynszRoku(w, rok, vatRoku) + vatRoku;
        vat += vatRoku;
    }
    return brutto;
}

} // namespace fees
