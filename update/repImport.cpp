/*
 * Builds the printout of what an import run, keyed kop, does to the parcel register: new parcels,
 * parcels to remove, parcels whose holders change, and removed parcels the run can restore, each
 * with its holders. Sql gives each section's query, and the constructor makes one Query per Sekcja
 * in enum order. It lays out a master level over the run, with four sub-levels linked by kop, and
 * holder sub-levels under each. prepare closes every query, opens the run, then opens each enabled
 * section and its holder lists. WydrukRaportuImportu sets the options and the run key, prepares,
 * then previews or prints.
 */
#include "update/repImport.h"

#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "parcels/excluded/RapDzialkiWylaczoneGrupyRej.h"
#include "platform/db/Query.h"
#include "platform/report/PrintOutput.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/Application.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WaitCursor.h"

#include <QDate>
#include <QDateTime>
#include <QPrinter>
#include <stdexcept>
#include <tuple>

using platform::db::Query;
using platform::report::Band;
using platform::report::Context;
using platform::report::Level;

namespace {

// A precinct's label is its number alone when wyr is 'M', and otherwise its name followed by the
// number.
const QString kObreb = QStringLiteral("case o.wyr when 'M' then o.numer else o.nazwa || ' ' || o.numer end");
// These holder columns are shared by the holder lists, so the podmiot band reads the same names
// from any of them.
const QString kPodmiot = QStringLiteral("p.kod, p.nazwa, p.adres, p.rodzaj_opis, p.kch_opis, p.ul, p.um, p.zapisac, "
                                        "p.grupa");

// The function-local static exists on first use; while it is empty, the printer is left as
// QPrinter sets it up.
std::function<void(QPrinter &)> &drukarkaHook()
{
    static std::function<void(QPrinter &)> hook;
    return hook;
}

} // namespace

QString UdzialTekst(const QVariant &ul, const QVariant &um)
{
    // A null or zero part prints as 1: ul 3 with um null gives "3/1", and both null give "1/1".
    const int l = ul.isNull() ? 0 : ul.toInt();
    const int m = um.isNull() ? 0 : um.toInt();
    return (l ? QString::number(l) : QStringLiteral("1")) + u'/' + (m ? QString::number(m) : QStringLiteral("1"));
}

QString TrepImport::BrakWylaczonejGrupy(const QString &tabela, const QString &kop, const QString &obiekt, int rodzaj,
                                        const QString &kz)
{
    // Gives a NOT EXISTS test that is true when the object of kind rodzaj has no row in tabela
    // whose group belongs to an M_PODMIOT row with kz null and grupa_wybor 0. An empty kop or kz
    // drops its condition: kop "d.kop" with kz empty gives "g.kop = d.kop and g.rodzaj_obiekt = 1
    // and g.obiekt = d.kd".
    return QStringLiteral("not exists (select 1 from %1 g where %2g.rodzaj_obiekt = %3 and g.obiekt = %4%5"
                          " and g.grupa in (select w.grupa from M_PODMIOT w where w.kz is null"
                          " and w.grupa_wybor = 0))")
        .arg(tabela, kop.isEmpty() ? QString() : QStringLiteral("g.kop = %1 and ").arg(kop), QString::number(rodzaj),
             obiekt, kz.isEmpty() ? QString() : QStringLiteral(" and g.kz = %1").arg(kz));
}

QString TrepImport::Sql(Sekcja s)
{
    // This is the FROM clause shared by sQDN and sQDPZ: the run's parcels with their precinct and
    // unit.
    const QString dzialkiRejestru =
        QStringLiteral(" from IMP_DZIALKA d join M_OBREBY o on o.kod = d.ko join M_JE je on je.kod = o.kje");
    switch (s) {
    case sQIMP:
        return QStringLiteral("select kod, data_start, opis from IMPORT where kod = :kod");
    case sQDN:
        // Selects the run's parcels with jest null, and brak_wyl feeds the group filter. Rows sort
        // by unit name, precinct label, then n1, n2 and kd.
        return "select d.kop, je.nazwa, je.teryt, o.numer as no, d.kd, " + kObreb
               + " as obreb, d.numer as dzialka, d.arkusz, o.nd_ark, "
               + BrakWylaczonejGrupy(QStringLiteral("IMP_PODMIOT"), QStringLiteral("d.kop"), QStringLiteral("d.kd"), 1)
               + " as brak_wyl" + dzialkiRejestru
               + " where d.kop = :kop and d.jest is null order by je.nazwa, obreb, d.n1, d.n2, d.kd";
    case sQPN:
        // The lists of holders read their buffer alone, by the run: a join of
        // two buffers of a fresh run can take minutes before the server's
        // statistics know the run. Rows of parcels not printed are not used.
        return "select p.obiekt, " + kPodmiot
               + " from IMP_PODMIOT p where p.kop = :kop and p.rodzaj_obiekt = public.rodzaj_dzialka()"
                 " order by p.obiekt, p.kch_opis, p.nazwa, p.kod";
    case sQDU1:
        // The unit name and precinct come from the removal buffer itself, while the sheet and
        // number come from M_DZIALKA through kdM. The group test here uses object kind -1.
        return "select iu.kop, iu.nazwa_je, iu.teryt, iu.obreb, iu.nob, iu.kdM, iu.zapisac, o.nd_ark, d.arkusz,"
               " d.numer as dzialka, "
               + BrakWylaczonejGrupy(QStringLiteral("IMP_PODMIOT_USUN"), QStringLiteral("iu.kop"),
                                     QStringLiteral("iu.kdM"), -1)
               + " as brak_wyl from IMP_DZIALKA_USUN iu join M_DZIALKA d on d.kod = iu.kdM"
                 " join M_OBREBY o on o.kod = d.ko"
                 " where iu.kop = :kop order by iu.nazwa_je, iu.obreb, iu.n1, iu.n2, iu.kdM";
    case sQPU:
        return "select p.obiekt, " + kPodmiot
               + " from IMP_PODMIOT_USUN p where p.kop = :kop and p.rodzaj_obiekt = public.rodzaj_dzialka_rejestru()"
                 " order by p.obiekt, p.kch_opis, p.nazwa, p.kod";
    case sQDPZ:
        // Selects parcels with jest = 1 that have holder rows in the run: new holders under kd, or
        // holders to remove under the register parcel kd1 or under kd itself.
        return "select d.kop, je.nazwa, je.teryt, o.numer as no, o.nd_ark, d.kd, " + kObreb
               + " as obreb, d.kd1, d.numer as dzialka, d.arkusz, "
               + BrakWylaczonejGrupy(QStringLiteral("IMP_PODMIOT"), QStringLiteral("d.kop"), QStringLiteral("d.kd"), 1)
               + " as brak_wyl" + dzialkiRejestru
               + " where d.kop = :kop and d.jest = 1 and ("
                 "d.kd in (select obiekt from IMP_PODMIOT where kop = :kop)"
                 " or d.kd1 in (select obiekt from IMP_PODMIOT_USUN where rodzaj_obiekt = public.rodzaj_dzialka_rejestru() and kop = :kop)"
                 " or d.kd in (select obiekt from IMP_PODMIOT_USUN where rodzaj_obiekt = public.rodzaj_dzialka() and kop = :kop))"
                 " order by je.nazwa, obreb, d.n1, d.n2, d.kd";
    case sQPZ1:
        // A holder with jest null gets status 'N' and any other gets 'Z'; only this list prints
        // the status.
        return "select p.obiekt, case when p.jest is null then 'N' else 'Z' end as status, " + kPodmiot
               + ", p.kod_podmM from IMP_PODMIOT p where p.kop = :kop and p.rodzaj_obiekt = public.rodzaj_dzialka()"
                 " order by p.obiekt, p.kch_opis, p.nazwa, p.kod";
    case sQPZ2:
        // The parcel's holders to remove by its land-register key and by its
        // register parcel (kd1), both under the land-register key that links
        // them: the register parcel kd1 carries it as kodSIT.
        return "select p.obiekt as dz, " + kPodmiot
               + ", p.kod_podmM from IMP_PODMIOT_USUN p where p.kop = :kop and p.rodzaj_obiekt = public.rodzaj_dzialka()"
                 " union all select m.kodSIT, "
               + kPodmiot
               + ", p.kod_podmM from IMP_PODMIOT_USUN p join M_DZIALKA m on m.kod = p.obiekt"
                 " where p.kop = :kop and p.rodzaj_obiekt = public.rodzaj_dzialka_rejestru() and m.kodSIT is not null"
                 " order by dz, nazwa, kod";
    case sQDP:
        // kd: the removed register parcel, whose holders its removal closed.
        return "select a.kod as kd, b.kop, j.nazwa, j.teryt, o.numer as no, o.nazwa as obreb, o.nd_ark,"
               " b.numer as dzialka, b.arkusz, a.pow, a.kz as ZmianaUsuwajaca, i.opis as OpisImportu, b.Przywrocic, "
               + BrakWylaczonejGrupy(QStringLiteral("M_PODMIOT"), QString(), QStringLiteral("a.kod"), 1,
                                     QStringLiteral("a.kz"))
               + " as brak_wyl from M_DZIALKA a join IMP_DZIALKA b on a.kodSIT = b.kd"
                 " join IMPORT i on i.kod = b.kop join M_OBREBY o on o.kod = a.ko join M_JE j on j.kod = o.kje"
                 " where a.kz is not null and b.kop = :kop order by j.nazwa, o.numer, b.n1, b.n2, a.kod";
    case sQrPodmiot:
        // The name with identifiers and the parents' first names, and the
        // address, as the person description gives them for print.
        return QStringLiteral(
            "select p.obiekt, p.kod, p.rodzaj_osoby, p.osoba, s.opis, p.kch, p.ul, p.um, p.kz, p.grupa,"
            " case when f.kod is null then v.opis_id"
            " else left(concat_ws(' ', v.opis, '(' || nullif(concat_ws(', ', so.opis, sm.opis), '') || ')')"
            " || coalesce(' PESEL: ' || nullif(trim(f.pesel), ''), ''), 183) end as cNazwaOsoby,"
            " v.adres as cAdresOsoby"
            " from M_PODMIOT p"
            " join M_DZIALKA a on a.kod = p.obiekt and a.kz = p.kz"
            " join IMP_DZIALKA b on b.kd = a.kodSIT and b.kop = :kop"
            " left join M_SLOWNIK s on s.kod = p.kch and s.typ = 6"
            " left join V_OPIS_OSOBY v on v.kod = p.osoba"
            " left join M_OSF f on f.kod = p.osoba"
            " left join M_SLOWNIK so on so.kod = f.kio"
            " left join M_SLOWNIK sm on sm.kod = f.kim"
            " where p.rodzaj_obiekt = public.rodzaj_dzialka()"
            " order by p.obiekt, p.kod");
    case sIle:
        // sIle only counts the sections, so it, like any value outside the enum, gives an empty
        // SQL text.
        break;
    }
    return {};
}

TrepImport::TrepImport(platform::db::Connection *connection)
{
    // The order must match Sekcja, because zbiory[i] receives Sql(Sekcja(i)); sIle must not exceed
    // the array's ten entries.
    Query **zbiory[] = {&QIMP, &QDN, &QPN, &QDU1, &QPU, &QDPZ, &QPZ1, &QPZ2, &QDP, &qrPodmiot};
    for (int i = 0; i < sIle; ++i) {
        *zbiory[i] = new Query(connection);
        (*zbiory[i])->setSql(Sql(Sekcja(i)));
    }
    title = QStringLiteral("Zestawienie działek i podmiotów w aktualizacji");
    orientation = QPageLayout::Portrait;

    // The run: the title, printed also when the run is not found.
    Level &run = master(QIMP);
    run.keyField = QStringLiteral("kod");
    // With printWhenEmpty the title also prints for an unknown run, and Context.emptyRow blanks
    // the run's fields.
    run.printWhenEmpty = true;
    run.keepAsGroup = false; // the run only heads the printout
    Band &t = run.detail;
    t.add(0, 190, QStringLiteral("ZESTAWIENIE DZIAŁEK I PODMIOTÓW W AKTUALIZACJI BAZY ROLVANY"))
        .bold()
        .size(12)
        .align(Qt::AlignHCenter);
    t.line();
    t.add(0, 35, QStringLiteral("data wydruku:"));
    // The print date is fixed as text when the report object is built.
    t.add(35, 60, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    t.line();
    t.add(0, 35, QStringLiteral("data aktualizacji:"));
    t.add(35, 60, [this](const Context &c) {
        // The query is not read on the empty row; a null date gives an invalid QDateTime and so an
        // empty cell.
        const QDateTime d = c.emptyRow ? QDateTime() : QIMP->value(QStringLiteral("data_start")).toDateTime();
        return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
    });
    t.line();
    t.add(0, 35, QStringLiteral("opis aktualizacji:"));
    t.add(35, 155, [this](const Context &c) { return c.emptyRow ? QString() : tekst(QIMP, "opis"); }).wrap();
    t.spaceAfter(4);

    // Lays out a section heading: a blank line, the title and the column captions. With lp the
    // place column starts at 10 for the number, and the ID column narrows from 70 to 55 to make
    // room for the restore column at 155.
    auto naglowek = [](Band &b, const QString &tytul, bool lp) {
        b.add(0, 190, QString()); // a blank line between the sections
        b.line();
        b.add(0, 190, tytul).bold().size(10);
        b.line();
        const double x = lp ? 10 : 0;
        if (lp)
            b.add(0, 10, QStringLiteral("Lp.")).bold();
        b.add(x, 100 - x, QStringLiteral("Jedn.ewid. - obręb - działka")).bold();
        b.add(100, lp ? 55 : 70, QStringLiteral("ID działki")).bold();
        if (lp)
            b.add(155, 35, QStringLiteral("Przywrócić do zasobu")).bold();
        b.rule(0, 190, true);
        b.spaceAfter(1);
    };
    auto dzialka = [this](Band &b, Query *q, const char *jednostka, const char *obreb, const char *numerObrebu,
                          bool grupa) {
        // Field names differ per section: the removal list passes nazwa_je and nob where the
        // others pass nazwa and no.
        b.add(0, 100, [this, q, jednostka, obreb](const Context &) { return cDZ(q, jednostka, obreb); }).bold();
        b.add(100, 70, [this, q, numerObrebu](const Context &) { return cID(q, numerObrebu); }).bold();
        // With grupa, the Grupa caption is printed over the holders' group column at 172.
        if (grupa)
            b.add(172, 18, QStringLiteral("Grupa")).bold();
        b.spaceAfter(0.5);
    };
    // A holder of the buffers: name, kind of holding, share, group; address.
    auto podmiot = [this](Band &b, Query *q, bool status) {
        auto pole = [this, q](const char *nazwa) {
            return [this, q, nazwa](const Context &c) { return c.emptyRow ? QString() : tekst(q, nazwa); };
        };
        // With status the name starts at 10, leaving the column at 5 for the one-letter status.
        const double x = status ? 10 : 5;
        if (status)
            b.add(5, 5, pole("status"));
        b.add(x, 105 - x, pole("nazwa")).wrap();
        b.add(106, 42, pole("kch_opis")).wrap();
        // An empty list prints no label without its share.
        b.add(150, 22, [q](const Context &c) {
            return c.emptyRow ? QString()
                              : QStringLiteral("udział: ")
                                    + UdzialTekst(q->value(QStringLiteral("ul")), q->value(QStringLiteral("um")));
        });
        b.add(172, 18, pole("grupa"));
        b.line();
        b.add(x, 105 - x, pole("adres")).wrap().italic();
        b.spaceAfter(1);
    };
    auto filtr = [this](Query *q) {
        // With UkryjWylaczoneGrupy off every parcel prints; with it on, only rows whose brak_wyl
        // is true print.
        return [this, q] { return !UkryjWylaczoneGrupy || q->value(QStringLiteral("brak_wyl")).toBool(); };
    };

    // New parcels and their holders, under the title: the heading keeps
    // with its first parcel, so a page break moves both along.
    Level &nowe = run.sub(QDN, QStringLiteral("kop"));
    nowe.keyField = QStringLiteral("kd");
    naglowek(nowe.heading, QStringLiteral("NOWE DZIAŁKI"), false);
    nowe.rowIf = filtr(QDN);
    dzialka(nowe.detail, QDN, "nazwa", "obreb", "no", true);
    // Holders link by obiekt to the parcel's key kd; printWhenEmpty lets the band print once on an
    // empty row for a parcel with no holders.
    Level &noweP = nowe.sub(QPN, QStringLiteral("obiekt"));
    noweP.printWhenEmpty = true;
    podmiot(noweP.detail, QPN, false);

    // Parcels the land register no longer has, with their register holders.
    Level &usun = run.sub(QDU1, QStringLiteral("kop"));
    usun.keyField = QStringLiteral("kdM");
    naglowek(usun.heading, QStringLiteral("DZIAŁKI DO USUNIĘCIA"), false);
    usun.rowIf = filtr(QDU1);
    dzialka(usun.detail, QDU1, "nazwa_je", "obreb", "nob", true);
    // This holder level is not printWhenEmpty, so a parcel with no holders to remove prints no
    // holder line.
    podmiot(usun.sub(QPU, QStringLiteral("obiekt")).detail, QPU, false);

    // Parcels whose holders change: new and changed holders, holders to remove.
    Level &zmien = run.sub(QDPZ, QStringLiteral("kop"));
    zmien.keyField = QStringLiteral("kd");
    naglowek(zmien.heading, QStringLiteral("DZIAŁKI Z MODYFIKACJĄ PODMIOTU"), false);
    // Besides filtering, this stores the result in DrukujPodmioty for the parcel just tested.
    zmien.rowIf = [this, f = filtr(QDPZ)] {
        DrukujPodmioty = f();
        return DrukujPodmioty;
    };
    dzialka(zmien.detail, QDPZ, "nazwa", "obreb", "no", false);
    // QPZ1 links by obiekt and QPZ2 by its dz alias, which for register parcels carries their
    // kodSIT; only QPZ1 prints the status column.
    for (auto [q, link, tytul] : {std::tuple{QPZ1, "obiekt", "WŁADAJĄCY - NOWE I ZMIENIONE POZYCJE"},
                                  std::tuple{QPZ2, "dz", "WŁADAJĄCY - POZYCJE DO USUNIĘCIA"}}) {
        Level &p = zmien.sub(q, QString::fromUtf8(link));
        // Both lists show their heading under every printed parcel.
        p.printWhenEmpty = true;
        p.heading.add(5, 160, QString::fromUtf8(tytul)).bold().italic();
        p.heading.add(172, 18, QStringLiteral("Grupa")).bold();
        podmiot(p.detail, q, q == QPZ1);
    }

    // Removed parcels the run can bring back, with their holders at the removal.
    Level &przyw = run.sub(QDP, QStringLiteral("kop"));
    przyw.keyField = QStringLiteral("kd");
    naglowek(przyw.heading, QStringLiteral("DZIAŁKI DO PRZYWRÓCENIA DO ZASOBU"), true);
    przyw.rowIf = filtr(QDP);
    Band &d4 = przyw.detail;
    // The running number comes from przyw.number() and is kept in LicznikPozycji, which prepare
    // resets to 0.
    d4.add(0, 10, [this, &przyw](const Context &) {
        LicznikPozycji = przyw.number();
        return QStringLiteral("%1.").arg(LicznikPozycji);
    }).bold();
    d4.add(10, 90, [this](const Context &) { return cDZ(QDP, "nazwa", "obreb"); }).bold();
    d4.add(100, 55, [this](const Context &) { return cID(QDP, "no"); }).bold();
    // Exactly one of Tak and Nie prints: Przywrocic 1 gives Tak, and any other value, null
    // included (toInt gives 0), gives Nie.
    auto przywrocic = [this] { return QDP->value(QStringLiteral("Przywrocic")).toInt() == 1; };
    d4.add(155, 35, QStringLiteral("Tak")).bold().color(Qt::darkGreen).printIf(przywrocic);
    d4.add(155, 35, QStringLiteral("Nie")).bold().color(Qt::red).printIf([przywrocic] { return !przywrocic(); });
    d4.spaceAfter(0.5);
    Level &osoby = przyw.sub(qrPodmiot, QStringLiteral("obiekt"));
    osoby.printWhenEmpty = true;
    auto pole = [this](const char *nazwa) {
        return [this, nazwa](const Context &c) { return c.emptyRow ? QString() : tekst(qrPodmiot, nazwa); };
    };
    Band &d4a = osoby.detail;
    // Holder numbers come from osoby.number(); the empty row gets no number.
    d4a.add(10, 8, [&osoby](const Context &c) {
        return c.emptyRow ? QString() : QStringLiteral("%1.").arg(osoby.number());
    });
    d4a.add(18, 88, pole("cNazwaOsoby")).wrap();
    d4a.add(106, 42, pole("opis")).wrap();
    // Here ul and um print raw, so null parts show empty: both null give "Udział: /".
    d4a.add(150, 25, [this](const Context &c) {
        return c.emptyRow ? QString()
                          : QStringLiteral("Udział: %1/%2").arg(tekst(qrPodmiot, "ul"), tekst(qrPodmiot, "um"));
    });
    d4a.add(172, 18, [this](const Context &c) {
        if (c.emptyRow)
            return QString();
        const QVariant g = qrPodmiot->value(QStringLiteral("grupa"));
        // A null group prints as "(brak)".
        return QStringLiteral("Grupa: ") + (g.isNull() ? QStringLiteral("(brak)") : g.toString());
    });
    d4a.line();
    d4a.add(18, 88, pole("cAdresOsoby")).wrap().italic();
    d4a.spaceAfter(1);

    pageFooter().add(100, 90, pageOfPages()).align(Qt::AlignRight);
}

TrepImport::~TrepImport()
{
    for (Query *q : {qrPodmiot, QDP, QPZ2, QPZ1, QDPZ, QPU, QDU1, QPN, QDN, QIMP})
        delete q;
}

QString TrepImport::tekst(Query *q, const char *pole) const
{
    return q->field(QLatin1String(pole)).toString(); // null: ""
}

QString TrepImport::cID(Query *q, const char *obreb) const
{
    // Passes nd_ark equal to 1 as a flag together with the sheet and the parcel number; the
    // precinct column is chosen by the caller's field name.
    return IdDzialkiRaportu(tekst(q, "teryt"), tekst(q, obreb), q->value(QStringLiteral("nd_ark")).toInt() == 1,
                            tekst(q, "arkusz"), tekst(q, "dzialka"));
}

QString TrepImport::cDZ(Query *q, const char *jednostka, const char *obreb) const
{
    return TekstDzialkiRaportu(tekst(q, jednostka), tekst(q, obreb), q->value(QStringLiteral("nd_ark")).toInt() == 1,
                               tekst(q, "arkusz"), tekst(q, "dzialka"));
}

// The identifier reads the unit's TERYT code as a number; a code that is no
// number ends the report before anything is laid out.
void TrepImport::sprawdzTeryt(Query *q, const char *jednostka)
{
    const int teryt = q->fieldIndex(QStringLiteral("teryt"));
    const int nazwa = q->fieldIndex(QLatin1String(jednostka));
    // Checks every fetched row. A blank TERYT also fails, since an empty string does not parse as
    // a number, and the error names the row's unit.
    for (int row = 0; row < q->recordCount(); ++row) {
        bool liczba = false;
        q->valueAt(row, teryt).toString().trimmed().toLongLong(&liczba);
        if (!liczba)
            throw std::runtime_error(QStringLiteral("Kod TERYT jednostki %1 nie jest liczbą.")
                                         .arg(q->valueAt(row, nazwa).toString())
                                         .toStdString());
    }
}

void TrepImport::prepare()
{
    // Per-run state is reset, so a report prepared twice starts from the same values.
    DrukujPodmioty = true;
    LicznikPozycji = 0;
    // All queries close first, so a section switched off keeps no rows from an earlier
    // preparation.
    for (Query *q : {QIMP, QDN, QPN, QDU1, QPU, QDPZ, QPZ1, QPZ2, QDP, qrPodmiot})
        q->close();
    QIMP->open();
    // The run key is read back from QIMP's parameter and passed to every section and holder list.
    const QVariant kop = QIMP->param(QStringLiteral("kod"));
    // A section whose option is off stays closed and prints nothing.
    const struct {
        bool wlaczona;
        Query *dzialki;
        const char *jednostka;
        std::initializer_list<Query *> podmioty;
    } sekcje[] = {{DrukujNoweDzialki, QDN, "nazwa", {QPN}},
                  {DrukujDzialkiDoUsuniecia, QDU1, "nazwa_je", {QPU}},
                  {DrukujZmienionePodmioty, QDPZ, "nazwa", {QPZ1, QPZ2}},
                  {DrukujDzialkiDoPrzywrocenia, QDP, "nazwa", {qrPodmiot}}};
    for (const auto &s : sekcje) {
        // An unknown run leaves every section closed, so only the title prints.
        if (!s.wlaczona || QIMP->isEmpty())
            continue;
        s.dzialki->setParam(QStringLiteral("kop"), kop);
        s.dzialki->open();
        // The check runs before the holder lists open, so a bad TERYT throws before those queries
        // run.
        sprawdzTeryt(s.dzialki, s.jednostka);
        // Holder lists open only when their section has parcels.
        if (s.dzialki->isEmpty())
            continue;
        for (Query *p : s.podmioty) {
            p->setParam(QStringLiteral("kop"), kop);
            p->open();
        }
    }
}

void setDrukarkaDomyslnaHook(std::function<void(QPrinter &)> hook)
{
    drukarkaHook() = std::move(hook);
}

bool WydrukRaportuImportu(int kop, const OpcjeRaportuImportu &opcje, bool drukuj, QWidget *parent)
{
    try {
        // The report and its queries live only inside this call. Any exception, a bad TERYT
        // included, goes to handleException and gives false.
        TrepImport raport(dmRolvana->ADO);
        raport.DrukujNoweDzialki = opcje.noweDzialki;
        raport.DrukujDzialkiDoUsuniecia = opcje.dzialkiDoUsuniecia;
        raport.DrukujZmienionePodmioty = opcje.zmienionePodmioty;
        raport.DrukujDzialkiDoPrzywrocenia = opcje.dzialkiDoPrzywrocenia;
        raport.UkryjWylaczoneGrupy = opcje.ukryjWylaczoneGrupy;
        raport.QIMP->setParam(QStringLiteral("kod"), kop);
        {
            platform::ui::WaitCursor klepsydra;
            // The wait cursor covers only the preparation; a false result from prepare returns
            // false.
            if (!platform::report::prepare(raport, parent))
                return false;
        }
        if (!drukuj) {
            // The preview blocks until it is closed, and then counts as success.
            platform::report::ReportPreview podglad(raport, parent);
            podglad.exec();
            return true;
        }
        // With ustawieniaWydruku the clerk chooses the printer and settings through
        // platform::report::print.
        if (opcje.ustawieniaWydruku)
            return platform::report::print(raport, parent);
        QPrinter drukarka(QPrinter::HighResolution);
        // A set hook configures the printer and skips the empty-name check; without one, an empty
        // printer name falls back to the chooser.
        if (drukarkaHook())
            drukarkaHook()(drukarka);
        else if (drukarka.printerName().isEmpty())
            return platform::report::print(raport, parent); // no printer set up: the clerk chooses one
        QString blad;
        // On failure the message comes back in blad, is shown, and the call returns false.
        if (!platform::report::printOn(raport, drukarka, &blad)) {
            platform::ui::error(blad);
            return false;
        }
        return true;
    } catch (...) {
        platform::ui::handleException(std::current_exception());
        return false;
    }
}
