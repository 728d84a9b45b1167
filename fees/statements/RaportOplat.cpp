/*
 * Builds the parts the fee statements share over two queries: the master lists the run's persons
 * or parcels, and the detail lists every fee or lease row of the run, ordered by the same key.
 * Ustaw picks the fee kind's detail SQL and parameters, prepare opens both queries, and Obramuj
 * lays out the title, the calculated amount fields and the group, summary and page footers. Each
 * detail row's net, VAT and gross come from KwotyPozycji through calculated fields, and the sums
 * add those fields. Obramuj must run before Ustaw for the lease description lines to be added.
 */
#include "fees/statements/RaportOplat.h"

#include "fees/rules/OplataDzierzawna.h"
#include "fees/rules/StawkaVAT.h"
#include "platform/db/DisplayFormat.h"
#include "platform/db/Query.h"

#include <QDate>

using platform::db::Decimal;
using platform::db::Query;
using platform::report::Context;
using platform::report::Level;

namespace {

// Holders or parcels of the run that the fee kind lists.
const char *kOsoby =
    "select opis, adres, kos, kop from T_WIECZYSCI\n"
    "where kop = :kop and (1 = :kch1 or kch = :kch2)\n"
    "group by opis, adres, kos, opis_sort, kop\n"
    "order by opis_sort, kos";
// Parcels of the run; grouping also by obreb, n1 and n2 lets them be ordered by precinct and
// number.
const char *kDzialki =
    "select dzialka, dz_adres, kd from T_WIECZYSCI\n"
    "where kop = :kop and (1 = :kch1 or kch = :kch2)\n"
    "group by dzialka, dz_adres, kd, obreb, n1, n2\n"
    "order by obreb, n1, n2, kd";

// The columns every detail row shows.
const char *kKolumny =
    "select t.kop, t.kos, t.kd, t.kodp, t.opis, t.adres, t.dzialka, t.dz_adres, s.skrot,\n"
    "       t.udzial, t.stawka, t.znizka, t.wartosc, t.powdz * 10000 as powdz,\n"
    "       t.udzial * t.powdz * 10000 as pow_udz,\n";

// Fees: one row per holder row, the instalment of the year joined by the
// holder row (the latest set's when sets overlap), so that every fee comes
// out once. One kind of holding leaves out rows that pay a lease rent.
const char *kOplaty =
    "       t.kwota, t.vat, t.vat_procent, r.kwota_brutto as kwota_brutto_rata\n"
    "from T_WIECZYSCI t\n"
    "  join M_SLOWNIK s on s.kod = t.kch\n"
    "  left join lateral (select r.kwota_brutto from M_RATY r\n"
    "                      where r.kodp = t.kodp and r.rata_za_rok = :rata_za_rok\n"
    "                      order by r.rok_oplaty desc, r.kod desc limit 1) r on true\n"
    "where t.kop = :kop and (1 = :wu or t.kch = :kchpoz)\n"
    "  and (0 = :czd or not exists (select 1 from M_DZIERZAWA z\n"
    "                               where z.kodp = t.kodp and z.oplata is not null))\n";

// Lease rents: one row per lease row of a holder row, joined by the holder
// row; the VAT rate as the dictionary has it, read by the VAT rule.
const char *kCzynsze =
    "       round(dz.oplata, 2) as oplata_dz, s1.procent as procent_vat_cdz,\n"
    "       dz.oplata_od as oplata_od_czd, dz.okres_dzierzawy as okres_dzierzawy_czd, dz.wyliczana,\n"
    "       dz.uwagi, coalesce(st.rodzaj_okresu, dz.rodzaj_okresu) as rodzaj_okresu_czd,\n"
    "       od.opis as opis_dz, dz.kod as kod_dz\n"
    "from T_WIECZYSCI t\n"
    "  join M_SLOWNIK s on s.kod = t.kch\n"
    "  join M_DZIERZAWA dz on dz.kodp = t.kodp and dz.oplata is not null\n"
    "  left join M_SLOWNIK s1 on s1.typ = 22 and s1.kod = dz.kod_stawki_vat\n"
    "  left join M_StawkiCD st on st.kod = dz.kod_stawki\n"
    "  left join V_OPIS_DZIERZAWY od on od.kod = dz.kod\n"
    "where t.kop = :kop\n";

// A database number as a Decimal; a null, or a text Decimal::fromString cannot read, gives the
// default Decimal instead of failing.
Decimal liczba(const QVariant &v)
{
    return v.isNull() ? Decimal() : Decimal::fromString(v.toString()).value_or(Decimal());
}

} // namespace

// The master SQL is fixed here by the grouping; the detail SQL waits for Ustaw, which knows the
// fee kind.
TRaportOplat::TRaportOplat(platform::db::Connection *connection, bool poOsobach)
    : QMaster(new Query(connection)), QPozycja(new Query(connection)), poOsobach_(poOsobach)
{
    orientation = QPageLayout::Landscape;
    fontSize = 7;
    QMaster->setSql(QString::fromUtf8(poOsobach ? kOsoby : kDzialki));
}

// Both queries were made with new in the constructor and belong to this report.
TRaportOplat::~TRaportOplat()
{
    delete QPozycja;
    delete QMaster;
}

void TRaportOplat::Ustaw(int kop, int rodzajOplat, int rok, const QStringList &opis)
{
    RodzajOplat = rodzajOplat;
    // Kinds 0 and 1 get fixed parameters; any other kind is used as the holding code. For example,
    // kind 5 makes 1 = :kch1 false, so only holders with kch 5 are listed, only rows with kch 5
    // are printed, and czd 1 drops rows that pay a lease rent.
    parametry_ = fees::ParametryRodzajuOplat(rodzajOplat);
    rok_ = rok;
    Label_opis = opis;
    title = QStringLiteral("Opłaty - ") + opis.value(0);

    // The master is closed before its parameters change, so that prepare reopens it with the new
    // ones.
    QMaster->close();
    QMaster->setParam(QStringLiteral("kop"), kop);
    QMaster->setParam(QStringLiteral("kch1"), parametry_.kch1);
    QMaster->setParam(QStringLiteral("kch2"), parametry_.kch2);

    // The detail's order begins with the master's key, kos by person or kd by parcel, so each
    // group's rows come together; kodp keeps a holder row's lines adjacent.
    const QString porzadek = poOsobach_ ? QStringLiteral("order by t.kos, t.obreb, t.n1, t.n2, t.kodp")
                                        : QStringLiteral("order by t.kd, t.opis_sort, t.kodp");
    // A lease statement also orders by the lease's start and code, so one holder row's leases
    // print in start order.
    QPozycja->setSql(QString::fromUtf8(kKolumny) + QString::fromUtf8(parametry_.czynsz ? kCzynsze : kOplaty) +
                     porzadek + (parametry_.czynsz ? QStringLiteral(", dz.oplata_od, dz.kod") : QString()));
    QPozycja->setParam(QStringLiteral("kop"), kop);
    // These lines are added to the detail band only once, and only after Obramuj has stored the
    // band and xOpisu_; opis_dz and uwagi exist only in the lease SQL.
    if (parametry_.czynsz && !opisCzynszu_ && pozycje_) {
        // Under a lease rent: the lease and its remarks.
        opisCzynszu_ = true;
        pozycje_->detail.line();
        pozycje_->detail.add(xOpisu_, 180 - xOpisu_, [this](const Context &) { return Pole(QPozycja, "opis_dz"); })
            .italic().wrap();
        pozycje_->detail.add(180, 97, [this](const Context &) { return Pole(QPozycja, "uwagi"); }).italic().wrap();
    }
    // Only the fee SQL has these parameters; the lease SQL binds :kop alone.
    if (!parametry_.czynsz) {
        QPozycja->setParam(QStringLiteral("rata_za_rok"), rok);
        QPozycja->setParam(QStringLiteral("wu"), parametry_.wu);
        QPozycja->setParam(QStringLiteral("czd"), parametry_.czd);
        QPozycja->setParam(QStringLiteral("kchpoz"), parametry_.kchpoz);
    }
}

// Both queries are closed first so that a repeated run starts fresh; the detail opens only when
// the master has rows, so an empty run leaves it closed.
void TRaportOplat::prepare()
{
    QMaster->close();
    QPozycja->close();
    QMaster->open();
    if (!QMaster->isEmpty())
        QPozycja->open();
}

QString TRaportOplat::NaglowekKwoty() const
{
    return parametry_.czynsz ? QStringLiteral("Czynsz dzierż.") : QStringLiteral("Opłata");
}

// Reads the detail query's current row, so its result belongs to whichever row the query stands
// on, as in the calculated-field callback.
fees::Kwoty TRaportOplat::KwotyPozycji() const
{
    const Query *q = QPozycja;
    if (parametry_.czynsz) {
        fees::WierszDzierzawy w;
        w.okres_dzierzawy = q->value(QStringLiteral("okres_dzierzawy_czd")).toInt();
        w.rodzaj_okresu = q->value(QStringLiteral("rodzaj_okresu_czd")).toInt();
        w.netto = liczba(q->value(QStringLiteral("oplata_dz")));
        w.oplata_od = q->value(QStringLiteral("oplata_od_czd")).toDate();
        const QVariant wyliczana = q->value(QStringLiteral("wyliczana"));
        // A null wyliczana counts as calculated; only a non-null 0 turns it off.
        w.wyliczana = wyliczana.isNull() || wyliczana.toInt() != 0;
        // A rate text the VAT rule rejects throws EStawkaVAT out of the row's calculation; a lease
        // with no matching dictionary row reads as an empty text, which charges no VAT.
        w.vat_procent = fees::ProcentVAT(q->value(QStringLiteral("procent_vat_cdz")).toString());
        return fees::KwotyCzynszu(w, rok_);
    }
    // A null instalment sends KwotyOplaty to the annual net and VAT; otherwise it splits the
    // instalment's gross, e.g. 123.00 at 23 gives 12300 / 123 = 100.00 net and 23.00 VAT.
    const QVariant rata = q->value(QStringLiteral("kwota_brutto_rata"));
    return fees::KwotyOplaty(liczba(q->value(QStringLiteral("kwota"))), liczba(q->value(QStringLiteral("vat"))),
                             liczba(q->value(QStringLiteral("vat_procent"))),
                             rata.isNull() ? std::nullopt : std::optional<Decimal>(liczba(rata)));
}

// A column the current SQL lacks, such as a lease column under a fee kind, gives an empty text
// rather than an error, as does a null.
QString TRaportOplat::Pole(Query *q, const char *name, const QString &pattern)
{
    if (q->fieldIndex(QLatin1String(name)) < 0)
        return {};
    const QVariant v = q->value(QLatin1String(name));
    if (v.isNull())
        return {};
    // Without a pattern the raw text is shown; with one, formatDecimal lays the number out.
    return pattern.isEmpty() ? v.toString() : platform::db::formatDecimal(v.toString(), pattern);
}

void TRaportOplat::Obramuj(Level &master, Level &pozycje, double xOpisu, double xKwoty, double wKwoty, double xVat,
                           double wVat, double xBrutto, double wBrutto)
{
    // Kept for Ustaw, which adds the lease description lines to this band.
    pozycje_ = &pozycje;
    xOpisu_ = xOpisu;
    // The date is taken once, when the layout is built, not at each print.
    const QString data = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    titleBand().add(0, 277, QStringLiteral("WYDRUK OPŁAT Z BAZY ROLVANY")).bold().size(12).align(Qt::AlignHCenter);
    titleBand().line();
    titleBand().add(0, 40, QStringLiteral("data wydruku:"));
    titleBand().add(40, 60, data);
    titleBand().line();
    titleBand().add(0, 277, QStringLiteral("OPIS KRYTERIUM WYBORU POZYCJI DO WYDRUKU:")).bold();
    titleBand().line();
    titleBand().add(0, 277, [this](const Context &) { return Label_opis.join(u'\n'); }).wrap();
    titleBand().spaceAfter(3);

    // The amounts of a row, calculated once per row and kept with it.
    QPozycja->addCalcField(QStringLiteral("cKwota"));
    QPozycja->addCalcField(QStringLiteral("cVat"));
    QPozycja->addCalcField(QStringLiteral("cBrutto"));
    // The callback stores the three amounts as texts; the sums read them back through liczba, so
    // lines and sums use the same rounded amounts.
    QPozycja->OnCalcFields = [this](Query &q) {
        const fees::Kwoty k = KwotyPozycji();
        q.field(QStringLiteral("cKwota")).setValue(k.netto.toString());
        q.field(QStringLiteral("cVat")).setValue(k.vat.toString());
        q.field(QStringLiteral("cBrutto")).setValue(k.brutto.toString());
    };
    auto wartosc = [this](const char *pole) {
        return [this, pole] { return liczba(QPozycja->value(QLatin1String(pole))); };
    };
    // Each sum adds its field over the detail rows with the master as its group level; the footer
    // lambdas hold references to these sums, so the sums must live as long as the report.
    auto &sKwota = sum(pozycje, wartosc("cKwota"), &master);
    auto &sVat = sum(pozycje, wartosc("cVat"), &master);
    auto &sBrutto = sum(pozycje, wartosc("cBrutto"), &master);

    // RAZEM: sits right-aligned in the 30 units just left of the net column.
    master.footer.add(xKwoty - 30, 30, QStringLiteral("RAZEM:")).bold().align(Qt::AlignRight);
    master.footer.add(xKwoty, wKwoty, [&sKwota](const Context &) { return Kwota(sKwota.group()); })
        .bold().align(Qt::AlignRight);
    master.footer.add(xVat, wVat, [&sVat](const Context &) { return Kwota(sVat.group()); }).bold().align(Qt::AlignRight);
    master.footer.add(xBrutto, wBrutto, [&sBrutto](const Context &) { return Kwota(sBrutto.group()); })
        .bold().align(Qt::AlignRight);
    master.footer.rule(0, 277, true).spaceAfter(2);

    // The summary shows the totals over the whole report, against each group's sums in the master
    // footer.
    summary().rule(0, 277);
    summary().add(xKwoty - 30, 30, QStringLiteral("SUMA:")).bold().align(Qt::AlignRight);
    summary().add(xKwoty, wKwoty, [&sKwota](const Context &) { return Kwota(sKwota.total()); })
        .bold().align(Qt::AlignRight);
    summary().add(xVat, wVat, [&sVat](const Context &) { return Kwota(sVat.total()); }).bold().align(Qt::AlignRight);
    summary().add(xBrutto, wBrutto, [&sBrutto](const Context &) { return Kwota(sBrutto.total()); })
        .bold().align(Qt::AlignRight);

    master.requireRowsOf = &pozycje;
    pageFooter().add(177, 100, pageOfPages(QStringLiteral("Strona %1/%2"))).align(Qt::AlignRight);
}
