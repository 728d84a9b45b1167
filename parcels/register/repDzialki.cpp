/*
 * Lays out the parcel register printout as a band report. A master level runs over the real
 * estates and loose parcels, with their valuations and parcels linked by klucz beneath it. Under
 * each parcel come its sections, linked by kd, along with per-real-estate and whole-printout sums
 * of areas and values. Each statement from ZapytaniaRapDzialki becomes a Query that the report
 * owns. prepare binds :kop, :rodzaj, :rok and :stan from the report's fields, opens only the
 * sections switched on, and reads the grand total into lblTotalWartosc. The text callbacks read
 * the queries' current rows, and biezace caches each parcel's computed shares so that its columns
 * and sums share one computation.
 */
#include "parcels/register/repDzialki.h"

#include "platform/db/Query.h"

#include <QDate>

using platform::db::Decimal;
using platform::db::Query;
using platform::report::Band;
using platform::report::Context;
using platform::report::Level;
using platform::report::Sum;
using namespace rap_dzialki;

namespace {

// Columns of the parcel line (mm across the printable width of 277).
struct Kolumna {
    // The column's left edge and width, both in mm.
    double x, w;
};
// The columns sit edge to edge from 0 to 204, then leave a 1 mm gap before kJednostka. kDataAkt
// ends at 259 + 18 = 277, the full width, so moving one column means shifting its neighbours too.
constexpr Kolumna kLp{0, 8}, kNumer{8, 22}, kNrInw{30, 16}, kUdzial{46, 14}, kPow{60, 16}, kWart{76, 20},
    kPowWL{96, 16}, kWartWL{112, 20}, kPowWU{132, 16}, kWartWU{148, 20}, kPowWLWU{168, 16}, kWartWLWU{184, 20},
    kJednostka{205, 28}, kObreb{233, 26}, kDataAkt{259, 18};
constexpr double kSzer = 277;
// Sections are indented under the parcel line.
constexpr double kWciecie = 8;

const QString kData = QStringLiteral("yyyy-MM-dd");
const QString kKwota = QStringLiteral("#########0.00");

} // namespace

// Builds every query and band once but reads nothing. prepare opens the queries, and the callbacks
// read them as the engine moves through their rows.
TrepDzialki::TrepDzialki(platform::db::Connection *c, const ZapytaniaRapDzialki &z)
{
    // Owned by the report: the destructor deletes each query made here.
    const auto zapytanie = [c](const QString &sql) {
        auto *q = new Query(c);
        q->setSql(sql);
        return q;
    };
    QN = zapytanie(z.QN);
    Q1D = zapytanie(z.Q1D);
    qrTotalWartosc = zapytanie(z.qrTotalWartosc);
    QWN = zapytanie(z.QWN);
    QDA = zapytanie(z.QDA);
    QDOS = zapytanie(z.QDOS);
    QDok = zapytanie(z.QDok);
    QGrupy = zapytanie(z.QGrupy);
    QDUZ = zapytanie(z.QDUZ);
    QDuw = zapytanie(z.QDuw);
    Qplan = zapytanie(z.Qplan);
    QROSZ = zapytanie(z.QROSZ);
    QPOST = zapytanie(z.QPOST);
    QUM = zapytanie(z.QUM);
    QWD = zapytanie(z.QWD);
    QPLAN_WYK = zapytanie(z.QPLAN_WYK);
    QOPR = zapytanie(z.QOPR);
    QPozyskanie = zapytanie(z.QPozyskanie);
    qrWartoscKsiegowa = zapytanie(z.qrWartoscKsiegowa);
    qrAdresKoresp = zapytanie(z.qrAdresKoresp);

    title = QStringLiteral("Raport działki");
    orientation = QPageLayout::Landscape;
    fontSize = 7;

    // ---- Title and column headings -------------------------------------------------
    Band &t = titleBand();
    t.add(0, kSzer, QStringLiteral("WYDRUK DZIAŁEK Z BAZY ROLVANY")).bold().size(12).align(Qt::AlignHCenter);
    // Printed only for a snapshot (Stan non-zero), with StanNaDzien as the date.
    t.add(227, 22, QStringLiteral("stan na dzień:")).bold().printIf([this] { return Stan != 0; });
    t.add(249, 28, [this](const Context &) { return StanNaDzien; }).bold().printIf([this] { return Stan != 0; });
    t.line();
    t.add(0, 75, QStringLiteral("OPIS KRYTERIUM WYBORU POZYCJI DO WYDRUKU:")).bold();
    t.add(75, 150, [this](const Context &) { return Kryterium; }).wrap();
    t.add(227, 22, QStringLiteral("data wydruku:"));
    // The printing date is fixed when the report is built, not when a page is drawn. The form
    // builds a new report for each run.
    t.add(249, 28, QDate::currentDate().toString(kData));
    t.spaceAfter(2);

    Band &h = columnHeader();
    const auto naglowek = [&h](Kolumna k, const QString &tekst) {
        return &h.add(k.x, k.w, tekst).bold().size(6);
    };
    naglowek(kLp, QStringLiteral("Lp."));
    naglowek(kNumer, QStringLiteral("numer dz."));
    // The inventory number exists only in the register, so both this heading and its column print
    // only with Stan 0. A snapshot uses that space for the full parcel identifier.
    naglowek(kNrInw, QStringLiteral("nr inw."))->printIf([this] { return Stan == 0; });
    naglowek(kUdzial, QStringLiteral("UDZIAŁ"))->align(Qt::AlignRight);
    naglowek(kPow, QStringLiteral("POW.DZ."))->align(Qt::AlignRight);
    naglowek(kWart, QStringLiteral("WARTOŚĆ"))->align(Qt::AlignRight);
    naglowek(kPowWL, QStringLiteral("POW.*UDZ."))->align(Qt::AlignRight);
    naglowek(kWartWL, QStringLiteral("WART.* UDZ."))->align(Qt::AlignRight);
    naglowek(kPowWU, QStringLiteral("POW.W.UŻ."))->align(Qt::AlignRight);
    naglowek(kWartWU, QStringLiteral("WART. W.UŻ."))->align(Qt::AlignRight);
    naglowek(kPowWLWU, QStringLiteral("POW.WŁ-WU"))->align(Qt::AlignRight);
    naglowek(kWartWLWU, QStringLiteral("WART.WŁ-WU"))->align(Qt::AlignRight);
    // Texts longer than their columns wrap, so that no two run together.
    naglowek(kJednostka, QStringLiteral("Jednostka ewidencyjna"))->wrap();
    naglowek(kObreb, QStringLiteral("Obręb"))->wrap();
    naglowek(kDataAkt, QStringLiteral("Data akt.opłaty"))->wrap();
    h.line();
    for (Kolumna k : {kPow, kPowWL, kPowWU, kPowWLWU})
        h.add(k.x, k.w, QStringLiteral("[ha]")).size(6).align(Qt::AlignRight);
    for (Kolumna k : {kWart, kWartWL, kWartWU, kWartWLWU})
        h.add(k.x, k.w, QStringLiteral("[zł]")).size(6).align(Qt::AlignRight);
    h.rule(0, kSzer, true);
    h.spaceAfter(1);

    // ---- Real estates and loose parcels ---------------------------------------------
    Level &n = master(QN);
    // Groups follow klucz, the 'N' or 'D' key of the statements, so a real estate's parcels and
    // valuations stay under one header and footer.
    n.keyField = QStringLiteral("klucz");
    // rodzaj 0 marks a real estate. A loose parcel prints neither a header nor a footer of its
    // own.
    const auto nieruchomosc = [this] { return QN->value(QStringLiteral("rodzaj")).toInt() == 0; };
    n.header.add(0, kSzer, [this](const Context &) { return QStringLiteral("NIERUCHOMOŚĆ: ") + v(QN, "oznaczenie"); })
        .bold();
    n.header.printIf(nieruchomosc);
    n.header.spaceAfter(1);

    // The real estate's own valuations, linked by klucz. prepare opens them only when Wyceny is
    // on, the same box that governs the parcels' valuations.
    Level &wn = n.sub(QWN, QStringLiteral("klucz"));
    wn.heading.add(kWciecie, 60, QStringLiteral("WYCENY NIERUCHOMOŚCI")).bold();
    wn.heading.line();
    // The same layout serves both the real estate's valuations and the parcels'. The parcels'
    // version adds a "wartość lokali" column that ends at 8 + 246 + 22 = 276, inside the 277
    // width.
    const auto wycenyNaglowek = [](Band &b, bool lokale) {
        b.add(kWciecie, 22, QStringLiteral("wartość")).italic().align(Qt::AlignRight);
        b.add(kWciecie + 24, 20, QStringLiteral("data wyceny")).italic();
        b.add(kWciecie + 46, 40, QStringLiteral("metoda")).italic();
        b.add(kWciecie + 88, 40, QStringLiteral("biegły")).italic();
        b.add(kWciecie + 130, 90, QStringLiteral("opis")).italic();
        b.add(kWciecie + 222, 22, QStringLiteral("wartość budynków")).italic().align(Qt::AlignRight);
        if (lokale)
            b.add(kWciecie + 246, 22, QStringLiteral("wartość lokali")).italic().align(Qt::AlignRight);
    };
    const auto wycenyWiersz = [](Band &b, bool lokale) {
        b.field(kWciecie, 22, QStringLiteral("wartosc"), kKwota).align(Qt::AlignRight);
        b.field(kWciecie + 24, 20, QStringLiteral("data"), kData);
        b.field(kWciecie + 46, 40, QStringLiteral("metoda"));
        b.field(kWciecie + 88, 40, QStringLiteral("biegly"));
        b.field(kWciecie + 130, 90, QStringLiteral("opis")).wrap();
        b.field(kWciecie + 222, 22, QStringLiteral("wartoscB"), kKwota).align(Qt::AlignRight);
        if (lokale)
            b.field(kWciecie + 246, 22, QStringLiteral("wartoscL"), kKwota).align(Qt::AlignRight);
    };
    wycenyNaglowek(wn.heading, false);
    wycenyWiersz(wn.detail, false);
    wn.detail.spaceAfter(0.5);

    // ---- Parcels --------------------------------------------------------------------
    Level &p = n.sub(Q1D, QStringLiteral("klucz"));
    // The parcel's key field; its sections link to it through kd.
    p.keyField = QStringLiteral("kod");
    Band &l = p.detail;
    // Licznik keeps the last number printed; prepare resets it to 0 for each run.
    l.add(kLp.x, kLp.w, [this, &p](const Context &) {
        Licznik = p.numberInReport();
        return QString::number(Licznik) + u'.';
    });
    const auto rejestr = [this] { return Stan == 0; };
    // A parcel line printed again over its continued sections says so here.
    l.field(kNumer.x, kNumer.w, QStringLiteral("dzialka")).bold().printIf(rejestr).continuedMark();
    l.field(kNrInw.x, kNrInw.w, QStringLiteral("nr_inwentarzowy")).printIf(rejestr);
    // A snapshot's parcel by its full identifier, across both columns.
    l.add(kNumer.x, kUdzial.x - kNumer.x, [this](const Context &) {
         return IdentyfikatorDzialki(v(Q1D, "teryt"), v(Q1D, "numer_obrebu"), v(Q1D, "dzialka"));
     }).bold().printIf([this] { return Stan != 0; }).continuedMark();
    // The share column prints wl as text. The area uses the parcel's own precision, dokl.
    l.add(kUdzial.x, kUdzial.w, [this](const Context &) { return TekstUdzialu(d(Q1D, "wl")); }).align(Qt::AlignRight);
    l.add(kPow.x, kPow.w, [this](const Context &) { return d(Q1D, "pow").toPolishString(dokl()); })
        .align(Qt::AlignRight);
    l.field(kWart.x, kWart.w, QStringLiteral("wartosc"), kKwota).align(Qt::AlignRight);
    // Each part (wl, wu, wl_wu) takes an area column and a value column. Both read the current
    // parcel's cached shares through the member pointer ktora.
    const auto czesc = [this, &l](Kolumna kp, Kolumna kw, CzescDzialki UdzialyDzialki::*ktora) {
        l.add(kp.x, kp.w, [this, ktora](const Context &) {
             return TekstPowierzchni((biezace().*ktora).pow, dokl());
         }).align(Qt::AlignRight);
        l.add(kw.x, kw.w, [this, ktora](const Context &) {
             return TekstKwoty((biezace().*ktora).wartosc);
         }).align(Qt::AlignRight);
    };
    czesc(kPowWL, kWartWL, &UdzialyDzialki::wl);
    czesc(kPowWU, kWartWU, &UdzialyDzialki::wu);
    czesc(kPowWLWU, kWartWLWU, &UdzialyDzialki::wl_wu);
    l.field(kJednostka.x, kJednostka.w, QStringLiteral("nazwa")).wrap();
    l.field(kObreb.x, kObreb.w, QStringLiteral("obreb")).wrap();
    l.field(kDataAkt.x, kDataAkt.w, QStringLiteral("data_akt_oplata"), kData);
    l.rule(0, kSzer, true);

    // The sums of a real estate and of the printout.
    const auto suma = [this, &p, &n](std::function<Decimal()> wartosc) { return &sum(p, std::move(wartosc), &n); };
    // A missing part area or value counts as zero in the sums.
    const auto czescSuma = [this, &suma](CzescDzialki UdzialyDzialki::*ktora, bool pow) {
        return suma([this, ktora, pow] {
            const CzescDzialki &c = biezace().*ktora;
            return (pow ? c.pow : c.wartosc).value_or(Decimal());
        });
    };
    Sum *sPow = suma([this] { return d(Q1D, "pow"); });
    Sum *sWart = suma([this] { return d(Q1D, "wartosc"); });
    Sum *sPowWL = czescSuma(&UdzialyDzialki::wl, true), *sWartWL = czescSuma(&UdzialyDzialki::wl, false);
    Sum *sPowWU = czescSuma(&UdzialyDzialki::wu, true), *sWartWU = czescSuma(&UdzialyDzialki::wu, false);
    Sum *sPowWLWU = czescSuma(&UdzialyDzialki::wl_wu, true), *sWartWLWU = czescSuma(&UdzialyDzialki::wl_wu, false);
    // Sums outgrow their columns, so the areas take one line and the values
    // the next, each value free to run left over the area column above it:
    // no two sums ever touch, however large the register.
    const auto sumy = [=](Band &b, bool grupa, platform::report::TextFn wartosc) {
        // grupa chooses between the real estate's sum and the printout's total.
        const auto tekst = [grupa](Sum *s, int miejsca) {
            return [s, grupa, miejsca](const Context &) {
                return (grupa ? s->group() : s->total()).toPolishString(miejsca);
            };
        };
        b.add(kPow.x - 14, kPow.w + 14, tekst(sPow, 4)).bold().align(Qt::AlignRight);
        for (auto [k, s] : {std::pair{kPowWL, sPowWL}, {kPowWU, sPowWU}, {kPowWLWU, sPowWLWU}})
            b.add(k.x, k.w, tekst(s, 4)).bold().align(Qt::AlignRight);
        b.line();
        // The parcel value column takes the caller's text instead of a Sum, because the footer and
        // the summary compute it differently.
        b.add(kPow.x, kPow.w + kWart.w, std::move(wartosc)).bold().align(Qt::AlignRight);
        for (auto [k, s] : {std::pair{kWartWL, sWartWL}, {kWartWU, sWartWU}, {kWartWLWU, sWartWLWU}})
            b.add(k.x - kPow.w, k.w + kPow.w, tekst(s, 2)).bold().align(Qt::AlignRight);
    };

    // ---- Sections of a parcel ------------------------------------------------------------
    const auto sekcja = [&p](Query *q) -> Level & { return p.sub(q, QStringLiteral("kd")); };
    const auto naglowekSekcji = [](Level &s, const QString &tekst) {
        s.heading.add(kWciecie, 60, tekst).bold().italic();
        s.heading.line();
    };

    Level &adresy = sekcja(QDA);
    adresy.heading.add(kWciecie, 22, QStringLiteral("Adres(y):")).bold().italic();
    adresy.detail.field(kWciecie + 22, 180, QStringLiteral("adres"));

    Level &wlad = sekcja(QDOS);
    // The holders have no title, only a rule running from the indent to the right edge (8 + 269 =
    // 277).
    wlad.heading.rule(kWciecie, kSzer - kWciecie);
    wlad.detail.field(kWciecie, 50, QStringLiteral("charakter"));
    wlad.detail.add(kWciecie + 52, 12, QStringLiteral("udział:"));
    wlad.detail.add(kWciecie + 64, 14, [this](const Context &) {
        return UdzialPodmiotu(QDOS->value(QStringLiteral("ul")), QDOS->value(QStringLiteral("um")));
    });
    wlad.detail.field(kWciecie + 80, 100, QStringLiteral("nazwa")).wrap();
    wlad.detail.field(kWciecie + 182, kSzer - kWciecie - 182, QStringLiteral("adres")).wrap();

    Level &dok = sekcja(QDok);
    naglowekSekcji(dok, QStringLiteral("Dokumenty"));
    const double dx[] = {kWciecie, kWciecie + 42, kWciecie + 84, kWciecie + 102, kWciecie + 120, kWciecie + 138,
                         kWciecie + 180, kWciecie + 194};
    const QString dn[] = {QStringLiteral("rodzaj"), QStringLiteral("sygnatura"), QStringLiteral("data dok."),
                          QStringLiteral("data upraw."), QStringLiteral("data wpływu"), QStringLiteral("źródło"),
                          QStringLiteral("skan ?"), QStringLiteral("opis")};
    // Each heading ends 1 mm before the next column starts, and the last one runs to the right
    // edge. The detail widths below keep the same gaps; for example, the 42 mm rodzaj column gets
    // a width of 41.
    for (int i = 0; i < 8; ++i)
        dok.heading.add(dx[i], (i < 7 ? dx[i + 1] : kSzer) - dx[i] - 1, dn[i]).italic();
    dok.detail.field(dx[0], 41, QStringLiteral("rodzaj"));
    dok.detail.field(dx[1], 41, QStringLiteral("sygnatura"));
    dok.detail.field(dx[2], 17, QStringLiteral("data_dok"), kData);
    dok.detail.field(dx[3], 17, QStringLiteral("data_upraw"), kData);
    dok.detail.field(dx[4], 17, QStringLiteral("data_wplywu"), kData);
    dok.detail.field(dx[5], 41, QStringLiteral("zrodlo"));
    dok.detail.add(dx[6], 13, [this](const Context &) {
        // Any non-zero jest_skan prints "tak".
        return QDok->value(QStringLiteral("jest_skan")).toInt() ? QStringLiteral("tak") : QStringLiteral("nie");
    });
    dok.detail.field(dx[7], kSzer - dx[7], QStringLiteral("opis")).wrap();

    Level &grupy = sekcja(QGrupy);
    naglowekSekcji(grupy, QStringLiteral("Grupy rodzajowe"));
    grupy.heading.add(kWciecie, 20, QStringLiteral("pow. [ha]:")).italic().align(Qt::AlignRight);
    grupy.heading.add(kWciecie + 24, 30, QStringLiteral("K.R.Ś.T.")).italic();
    grupy.heading.add(kWciecie + 56, 120, QStringLiteral("grupa rodzajowa")).italic();
    // Group areas use a fixed four-decimal format, whereas the land uses below follow the parcel's
    // dokl.
    grupy.detail.field(kWciecie, 20, QStringLiteral("pow"), QStringLiteral("######0.0000")).align(Qt::AlignRight);
    grupy.detail.add(kWciecie + 24, 30, [this](const Context &) { return QStringLiteral("KRŚT: ") + v(QGrupy, "krst"); });
    grupy.detail.field(kWciecie + 56, 180, QStringLiteral("opis"));

    Level &uzytki = sekcja(QDUZ);
    naglowekSekcji(uzytki, QStringLiteral("Użytki gruntowe"));
    uzytki.heading.add(kWciecie, 20, QStringLiteral("pow. [ha]:")).italic().align(Qt::AlignRight);
    uzytki.heading.add(kWciecie + 24, 40, QStringLiteral("symbol użytku:")).italic();
    // dokl reads Q1D, which is still on the parcel whose sections are printing, so each land use
    // gets its own parcel's precision.
    uzytki.detail.add(kWciecie, 20, [this](const Context &) { return d(QDUZ, "pow").toPolishString(dokl()); })
        .align(Qt::AlignRight);
    uzytki.detail.field(kWciecie + 24, 40, QStringLiteral("symbol"));

    Level &uwagi = sekcja(QDuw);
    uwagi.detail.add(kWciecie, 12, QStringLiteral("Uwagi:")).bold().italic();
    uwagi.detail.field(kWciecie + 12, kSzer - kWciecie - 12, QStringLiteral("tresc")).wrap();

    Level &plan = sekcja(Qplan);
    naglowekSekcji(plan, QStringLiteral("Plan"));
    plan.detail.field(kWciecie, 30, QStringLiteral("symbol"));
    plan.detail.field(kWciecie + 32, kSzer - kWciecie - 32, QStringLiteral("ustalenia")).wrap();

    // Claims and administrative proceedings share one layout: a kind followed by a wrapped
    // description.
    const auto sprawy = [&](Query *q, const QString &tytul) {
        Level &s = sekcja(q);
        naglowekSekcji(s, tytul);
        s.heading.add(kWciecie, 50, QStringLiteral("rodzaj")).italic();
        s.heading.add(kWciecie + 52, 150, QStringLiteral("treść")).italic();
        s.detail.field(kWciecie, 50, QStringLiteral("rodzaj"));
        s.detail.field(kWciecie + 52, kSzer - kWciecie - 52, QStringLiteral("opis")).wrap();
    };
    sprawy(QROSZ, QStringLiteral("Roszczenia"));
    sprawy(QPOST, QStringLiteral("Post. adm."));

    Level &umowy = sekcja(QUM);
    naglowekSekcji(umowy, QStringLiteral("Umowy"));
    const double ux[] = {kWciecie, kWciecie + 40, kWciecie + 60, kWciecie + 80, kWciecie + 120, kWciecie + 170};
    const QString un[] = {QStringLiteral("rodzaj"), QStringLiteral("data"), QStringLiteral("data zakończ."),
                          QStringLiteral("sygnatura"), QStringLiteral("sposób wykorzystania przedm. umowy"),
                          QStringLiteral("opis")};
    for (int i = 0; i < 6; ++i)
        umowy.heading.add(ux[i], (i < 5 ? ux[i + 1] : kSzer) - ux[i] - 1, un[i]).italic();
    umowy.detail.field(ux[0], 39, QStringLiteral("rodzaj"));
    umowy.detail.field(ux[1], 19, QStringLiteral("data"), kData);
    umowy.detail.field(ux[2], 19, QStringLiteral("data_koniec"), kData);
    umowy.detail.field(ux[3], 39, QStringLiteral("sygnatura"));
    umowy.detail.field(ux[4], 49, QStringLiteral("sposob"));
    umowy.detail.field(ux[5], kSzer - ux[5], QStringLiteral("opis")).wrap();

    Level &wyceny = sekcja(QWD);
    naglowekSekcji(wyceny, QStringLiteral("Wyceny"));
    wycenyNaglowek(wyceny.heading, true);
    wycenyWiersz(wyceny.detail, true);

    Level &planWyk = sekcja(QPLAN_WYK);
    naglowekSekcji(planWyk, QStringLiteral("Plan wykorzystania nieruchomości"));
    planWyk.heading.add(kWciecie, 12, QStringLiteral("ROK")).italic();
    planWyk.heading.add(kWciecie + 14, 50, QStringLiteral("RODZAJ")).italic();
    planWyk.heading.add(kWciecie + 66, 150, QStringLiteral("OPIS")).italic();
    planWyk.detail.field(kWciecie, 12, QStringLiteral("rok"));
    planWyk.detail.field(kWciecie + 14, 50, QStringLiteral("rodzaj"));
    planWyk.detail.field(kWciecie + 66, kSzer - kWciecie - 66, QStringLiteral("opis")).wrap();

    Level &opr = sekcja(QOPR);
    naglowekSekcji(opr, QStringLiteral("Ograniczone prawa rzeczowe"));
    opr.heading.add(kWciecie, 50, QStringLiteral("rodzaj")).italic();
    opr.heading.add(kWciecie + 52, 150, QStringLiteral("opis")).italic();
    opr.detail.field(kWciecie, 50, QStringLiteral("rodzaj"));
    opr.detail.field(kWciecie + 52, kSzer - kWciecie - 52, QStringLiteral("opis")).wrap();

    Level &pozyskanie = sekcja(QPozyskanie);
    pozyskanie.heading.add(kWciecie, 60, QStringLiteral("Sposób pozyskania")).bold().italic();
    pozyskanie.heading.add(kWciecie + 62, 30, QStringLiteral("Data pozyskania")).italic();
    pozyskanie.detail.field(kWciecie, 60, QStringLiteral("pozyskanie"));
    pozyskanie.detail.field(kWciecie + 62, 30, QStringLiteral("data_in"), kData);

    Level &ksiegowa = sekcja(qrWartoscKsiegowa);
    const double kx[] = {kWciecie, kWciecie + 32, kWciecie + 52, kWciecie + 92, kWciecie + 132, kWciecie + 152,
                         kWciecie + 172, kWciecie + 192};
    const QString kn[] = {QStringLiteral("Wartość księgow./ewidenc."), QStringLiteral("Data wpr."),
                          QStringLiteral("Rodzaj dok."), QStringLiteral("Sygnatura"), QStringLiteral("Data dok."),
                          QStringLiteral("Data wpł."), QStringLiteral("Data upr."), QStringLiteral("Opis dokumentu")};
    for (int i = 0; i < 8; ++i)
        ksiegowa.heading.add(kx[i], (i < 7 ? kx[i + 1] : kSzer) - kx[i] - 1, kn[i]).italic().wrap();
    ksiegowa.detail.field(kx[0], 30, QStringLiteral("wartosc"), QStringLiteral("0.00")).align(Qt::AlignRight);
    ksiegowa.detail.field(kx[1], 19, QStringLiteral("data"), kData);
    ksiegowa.detail.field(kx[2], 39, QStringLiteral("rodzaj"));
    ksiegowa.detail.field(kx[3], 39, QStringLiteral("sygnatura"));
    ksiegowa.detail.field(kx[4], 19, QStringLiteral("data_dok"), kData);
    ksiegowa.detail.field(kx[5], 19, QStringLiteral("data_wplywu"), kData);
    ksiegowa.detail.field(kx[6], 19, QStringLiteral("data_upraw"), kData);
    ksiegowa.detail.field(kx[7], kSzer - kx[7], QStringLiteral("opis_1")).wrap();
    // Adds the book value of every printed row; only the summary reads its total.
    Sum *sKsiegowa = &sum(ksiegowa, [this] { return d(qrWartoscKsiegowa, "wartosc"); });

    Level &koresp = sekcja(qrAdresKoresp);
    koresp.detail.add(kWciecie, 40, QStringLiteral("Adres korespondencyjny:")).bold().italic();
    // nrl is passed as the raw value, unlike the other parts, which are passed as text.
    koresp.detail.add(kWciecie + 40, 180, [this](const Context &) {
        Query *q = qrAdresKoresp;
        return rap_dzialki::AdresKorespondencyjny(v(q, "przed"), v(q, "nazwa"), v(q, "nrd"), q->value(QStringLiteral("nrl")),
                                     v(q, "kod_p"), v(q, "nazwa_1"));
    });
    p.detail.spaceAfter(0.5);

    // ---- Footer of a real estate, summary, page footer --------------------------------------
    n.footer.printIf(nieruchomosc);
    // Printed only under a real estate, like its header.
    n.footer.add(0, 44, QStringLiteral("SUMA W NIERUCHOMOŚCI:")).bold();
    // A real estate without a value of its own is worth its parcels.
    sumy(n.footer, true, [this, sWart](const Context &) {
        // A value below 0.004 counts as none. For example, a real estate with wartosc 0 whose
        // parcels are worth 1200.00 and 300.50 prints 1500.50, while one with a value of 0.004 or
        // more prints its own value whatever its parcels sum to.
        const Decimal w = d(QN, "wartosc");
        return (w >= *Decimal::fromString(u"0.004") ? w : sWart->group()).toPolishString(2);
    });
    n.footer.rule(0, kSzer, true);
    n.footer.spaceAfter(2);

    Band &s = summary();
    s.rule(0, kSzer);
    s.add(0, 44, QStringLiteral("RAZEM:")).bold();
    // The printout's value total is the statement's Total read in prepare, not the sum of the
    // printed parcel values.
    sumy(s, false, [this](const Context &) { return lblTotalWartosc; });
    s.line();
    // The book value total prints only when that section was asked for.
    s.add(0, 60, QStringLiteral("Wartość księgowa razem:")).bold().printIf([this] { return Drukuje(WartoscKsiegowa); });
    s.add(60, 36, [sKsiegowa](const Context &) { return sKsiegowa->total().toPolishString(2); })
        .bold()
        .align(Qt::AlignRight)
        .printIf([this] { return Drukuje(WartoscKsiegowa); });

    Band &f = pageFooter();
    f.rule(0, kSzer);
    f.add(0, 20, QStringLiteral("numer strony:"));
    f.add(20, 12, [](const Context &c) { return QString::number(c.page); });
    // The criterion is repeated in every page footer.
    f.add(40, kSzer - 40, [this](const Context &) { return Kryterium; });
}

TrepDzialki::~TrepDzialki()
{
    // Deletes each query the constructor made.
    for (Query *q : {QN, Q1D, qrTotalWartosc, QWN, QDA, QDOS, QDok, QGrupy, QDUZ, QDuw, Qplan, QROSZ, QPOST, QUM,
                     QWD, QPLAN_WYK, QOPR, QPozyskanie, qrWartoscKsiegowa, qrAdresKoresp})
        delete q;
}

QString TrepDzialki::v(Query *q, const char *pole) const
{
    // A null value converts to an empty text.
    return q->value(QLatin1String(pole)).toString();
}

Decimal TrepDzialki::d(Query *q, const char *pole) const
{
    return Liczba(q->value(QLatin1String(pole)));
}

int TrepDzialki::dokl() const
{
    // The parcel's area precision, clamped to 0..8: a stored 12 gives 8, and a null or negative
    // value gives 0.
    return qBound(0, Q1D->value(QStringLiteral("dokl")).toInt(), 8);
}

const UdzialyDzialki &TrepDzialki::biezace()
{
    // Recomputed only when Q1D has moved to another row. That way the six part columns and the six
    // part sums of one parcel share a single call of Udzialy.
    if (Q1D->recNo() != biezacyWiersz_) {
        biezacyWiersz_ = Q1D->recNo();
        biezace_ = Udzialy(d(Q1D, "wl"), d(Q1D, "wu"), d(Q1D, "wl_wu"), d(Q1D, "pow"), dokl(), d(Q1D, "wartosc"));
    }
    return biezace_;
}

// Must run once Kop, RodzajWlasciciela, RokPlanu, Stan, SposobPozyskania and the section flags are
// set, and before the engine walks the levels.
void TrepDzialki::prepare()
{
    Licznik = 0;
    // -1 matches no row, so the first parcel of this run recomputes its shares instead of reusing
    // a previous run's at the same row number.
    biezacyWiersz_ = -1;
    // A section left out is not read at all: the engine skips a closed level.
    const auto otworz = [this](Query *q, bool drukuj) {
        // Closing first matters when the report runs again: a section switched off since the last
        // run stays closed instead of printing stale rows.
        q->close();
        if (!drukuj)
            return;
        // Parameters are bound by name, case-insensitively. Each statement gets only the names it
        // declares, and any other parameter is left as it was.
        for (const QString &nazwa : q->paramNames()) {
            if (nazwa.compare(QLatin1String("kop"), Qt::CaseInsensitive) == 0)
                q->setParam(nazwa, Kop);
            else if (nazwa.compare(QLatin1String("rodzaj"), Qt::CaseInsensitive) == 0)
                q->setParam(nazwa, RodzajWlasciciela);
            else if (nazwa.compare(QLatin1String("rok"), Qt::CaseInsensitive) == 0)
                q->setParam(nazwa, RokPlanu);
            else if (nazwa.compare(QLatin1String("stan"), Qt::CaseInsensitive) == 0)
                q->setParam(nazwa, Stan);
        }
        q->open();
    };
    otworz(QN, true);
    // An empty selection opens no parcel and no section; only the total still runs.
    const bool dzialki = !QN->isEmpty();
    otworz(Q1D, dzialki);
    // The real estate valuations follow the same Wyceny box as the parcels'.
    otworz(QWN, dzialki && Drukuje(Wyceny));
    otworz(QDA, dzialki && Drukuje(Adres));
    otworz(QDOS, dzialki && Drukuje(Wladajacy));
    otworz(QDok, dzialki && Drukuje(Dokument));
    otworz(QGrupy, dzialki && Drukuje(Grupy));
    otworz(QDUZ, dzialki && Drukuje(Uzytki));
    otworz(QDuw, dzialki && Drukuje(Uwagi));
    otworz(Qplan, dzialki && Drukuje(PlanZagospodarowania));
    otworz(QROSZ, dzialki && Drukuje(Roszczenia));
    otworz(QPOST, dzialki && Drukuje(Postepowania));
    otworz(QUM, dzialki && Drukuje(Umowy));
    otworz(QWD, dzialki && Drukuje(Wyceny));
    otworz(QPLAN_WYK, dzialki && Drukuje(PlanWykorzystania));
    otworz(QOPR, dzialki && Drukuje(OgraniczonePrawa));
    // Acquisition has no section flag of its own and follows SposobPozyskania instead.
    otworz(QPozyskanie, dzialki && SposobPozyskania);
    otworz(qrWartoscKsiegowa, dzialki && Drukuje(WartoscKsiegowa));
    // The address is the first holder's: none without the holders.
    otworz(qrAdresKoresp, dzialki && Drukuje(Wladajacy) && Drukuje(AdresKorespondencyjny));

    // Read once into text and then closed, because the summary band prints lblTotalWartosc rather
    // than reading the query.
    otworz(qrTotalWartosc, true);
    lblTotalWartosc = d(qrTotalWartosc, "Total").toPolishString(2);
    qrTotalWartosc->close();
}
