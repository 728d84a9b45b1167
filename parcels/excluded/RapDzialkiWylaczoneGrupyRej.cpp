/*
 * Builds and prints a two-level report. A master level walks the parcels that have a current
 * holder row in a switched-off sub-group, and under each parcel a sub-level lists its holder rows,
 * linked by the holder's obiekt. The constructor lays out every band once, using lambdas that read
 * the two queries' current rows at print time. prepare reopens both queries before each run.
 * PrintDzialkiWylaczoneGrupyRej prepares and previews the report, and the menu action wraps it in
 * a confirmation and an empty-result message.
 */
#include "parcels/excluded/RapDzialkiWylaczoneGrupyRej.h"

#include "app/Globals.h"
#include "app/TextFormatting.h"
#include "app/dmRolvana.h"
#include "app/fmMenuG.h"
#include "platform/db/Query.h"
#include "platform/report/PrintOutput.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WaitCursor.h"

#include <QDate>

using platform::db::Query;
using platform::report::Context;
using platform::report::Level;

namespace {

// Parcels with a current holder row of a switched-off sub-group, in the order
// of unit, precinct number and parcel number as numbers (n1, n2).
const char *kDzialki =
    "select d.kod, j.nazwa, j.teryt, o.numer as no, o.nazwa as obreb, o.nd_ark,\n"
    "       d.numer as dzialka, d.arkusz, d.pow\n"
    "from M_DZIALKA d\n"
    "  join M_OBREBY o on o.kod = d.ko\n"
    "  join M_JE j on j.kod = o.kje\n"
    "where exists (select 1 from M_PODMIOT pp where pp.obiekt = d.kod and pp.rodzaj_obiekt = public.rodzaj_dzialka()\n"
    "                and pp.grupa_wybor = 0 and pp.kz is null)\n"
    "order by j.teryt, o.numer, d.n1, d.n2, d.arkusz, d.numer, d.kod";

// Every current holder row of those parcels, at once, by parcel and sub-group.
const char *kPodmioty =
    "select p.obiekt, p.grupa, p.grupa_wybor, n.opis,\n"
    "       s.opis as ch, p.ul, p.um\n"
    "from M_PODMIOT p\n"
    "  left join M_SLOWNIK s on s.kod = p.kch\n"
    "  left join V_OPIS_OSOBY n on n.kod = p.osoba\n"
    "where p.kz is null and p.rodzaj_obiekt = public.rodzaj_dzialka()\n"
    "  and exists (select 1 from M_PODMIOT pp where pp.obiekt = p.obiekt and pp.rodzaj_obiekt = public.rodzaj_dzialka()\n"
    "                and pp.grupa_wybor = 0 and pp.kz is null)\n"
    "order by p.obiekt, p.grupa, p.kod";

} // namespace

QString TekstDzialkiRaportu(const QString &jednostka, const QString &obreb, bool arkusze, const QString &arkusz,
                            const QString &numer)
{
    // Example: "Gmina", "Wieś", sheets on, sheet "3" and number "12/4" give
    // "Gmina-Wieś-AR_3.12/4"; with sheets off the same parcel is "Gmina-Wieś-12/4".
    return jednostka + u'-' + obreb + u'-' + (arkusze ? QStringLiteral("AR_") + arkusz + u'.' : QString()) + numer;
}

QString IdDzialkiRaportu(const QString &teryt, const QString &numerObrebu, bool arkusze, const QString &arkusz,
                         const QString &numer)
{
    // The precinct number is trimmed before padding, so " 7" becomes "0007", and a number longer
    // than four characters is kept whole. A teryt that does not parse as a number reaches
    // TerytTekst as 0.
    return TerytTekst(teryt.trimmed().toLongLong()) + u'.' + numerObrebu.trimmed().rightJustified(4, u'0') + u'.' +
           (arkusze ? QStringLiteral("AR_") + arkusz + u'.' : QString()) + numer;
}

// The queries are created without a parent and are deleted by the destructor.
TfrmRapDzialkiWylaczoneGrupyRej::TfrmRapDzialkiWylaczoneGrupyRej(platform::db::Connection *connection)
    : qrDzialkiWylaczoneGrupyRej(new Query(connection)), qrPodmiotyGrupyRej(new Query(connection))
{
    title = QStringLiteral("Działki z wyłączonych grup rejestrowych");
    orientation = QPageLayout::Portrait;
    qrDzialkiWylaczoneGrupyRej->setSql(QString::fromUtf8(kDzialki));
    qrPodmiotyGrupyRej->setSql(QString::fromUtf8(kPodmioty));

    // The print date is fixed when the report object is built, not when a page is printed.
    const QString data = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    pageHeader().add(130, 60, QStringLiteral("data wydruku: ") + data).align(Qt::AlignRight);
    titleBand().add(0, 190, title).bold().size(12).align(Qt::AlignHCenter);
    titleBand().spaceAfter(3);
    columnHeader().add(0, 12, QStringLiteral("Lp.")).bold();
    columnHeader().add(12, 110, QStringLiteral("Jedn.ewid. - obręb - działka")).bold();
    columnHeader().add(125, 65, QStringLiteral("ID działki")).bold();
    columnHeader().rule(0, 190, true);

    // Its key kod is what the holder level below is linked to through the holders' obiekt column.
    Level &dzialki = master(qrDzialkiWylaczoneGrupyRej);
    dzialki.keyField = QStringLiteral("kod");
    dzialki.detail.add(0, 12, counter(dzialki, QStringLiteral("%d."))).bold();
    dzialki.detail.add(12, 110, [this](const Context &) {
        Query *q = qrDzialkiWylaczoneGrupyRej;
        // A precinct uses sheets only when nd_ark reads exactly "1"; any other text, an empty one
        // included, leaves the sheet out of both columns.
        return TekstDzialkiRaportu(value(q, "nazwa"), value(q, "obreb"), value(q, "nd_ark") == u'1',
                                   value(q, "arkusz"), value(q, "dzialka"));
    }).bold().continuedMark();
    dzialki.detail.add(125, 65, [this](const Context &) {
        Query *q = qrDzialkiWylaczoneGrupyRej;
        return IdDzialkiRaportu(value(q, "teryt"), value(q, "no"), value(q, "nd_ark") == u'1', value(q, "arkusz"),
                                value(q, "dzialka"));
    }).bold();
    dzialki.detail.rule(0, 190);

    Level &podmioty = dzialki.sub(qrPodmiotyGrupyRej, QStringLiteral("obiekt"));
    podmioty.detail.add(12, 10, counter(podmioty, QStringLiteral("%d.")));
    // "ch" is the description of the holder's kch code, and it stays empty when the left join
    // finds no dictionary row.
    podmioty.detail.add(22, 70, [this](const Context &) { return value(qrPodmiotyGrupyRej, "ch"); });
    podmioty.detail.add(95, 50, [this](const Context &) {
        // Example: ul "1" and um "2" print "Udział: 1/2".
        return QStringLiteral("Udział: %1/%2").arg(value(qrPodmiotyGrupyRej, "ul"), value(qrPodmiotyGrupyRej, "um"));
    });
    podmioty.detail.add(150, 40, [this](const Context &) {
        return QStringLiteral("Grupa rej.: ") + value(qrPodmiotyGrupyRej, "grupa");
    });
    podmioty.detail.line();
    // The holder's description gets a line of its own and wraps within 168 units of width.
    podmioty.detail.add(22, 168, [this](const Context &) { return value(qrPodmiotyGrupyRej, "opis"); }).wrap();
    podmioty.detail.spaceAfter(1);

    pageFooter().add(100, 90, pageOfPages()).align(Qt::AlignRight);
}

// Frees the two queries allocated in the constructor, which have no parent to do it.
TfrmRapDzialkiWylaczoneGrupyRej::~TfrmRapDzialkiWylaczoneGrupyRej()
{
    delete qrPodmiotyGrupyRej;
    delete qrDzialkiWylaczoneGrupyRej;
}

// Every field is read as text from the query's current row, so numbers such as grupa print as
// their digits.
QString TfrmRapDzialkiWylaczoneGrupyRej::value(Query *q, const char *field) const
{
    return q->value(QLatin1String(field)).toString();
}

// Closing first makes each run re-read the database even when the queries are still open from an
// earlier run. The holders statement repeats the parcels' filter, so when no parcel qualifies it
// is left closed.
void TfrmRapDzialkiWylaczoneGrupyRej::prepare()
{
    qrDzialkiWylaczoneGrupyRej->close();
    qrPodmiotyGrupyRej->close();
    qrDzialkiWylaczoneGrupyRej->open();
    if (!qrDzialkiWylaczoneGrupyRej->isEmpty())
        qrPodmiotyGrupyRej->open();
}

// The report is built on the main data module's connection and lives only for this call. The
// result is false only when the prepared report has no rows; it is true after the preview and
// after a cancel.
bool PrintDzialkiWylaczoneGrupyRej(QWidget *owner)
{
    TfrmRapDzialkiWylaczoneGrupyRej raport(dmRolvana->ADO);
    {
        // The wait cursor covers only the preparing and ends before the preview or the early
        // return.
        platform::ui::WaitCursor wait;
        if (!platform::report::prepare(raport, owner))
            return true; // the clerk cancelled a report that had rows
    }
    if (!raport.hasRows())
        return false;
    platform::report::ReportPreview podglad(raport, owner);
    podglad.exec();
    return true;
}

void RapDzialkiWylaczoneGrupyRej()
{
    // Any answer other than Yes ends here without running the report.
    if (platform::ui::messageBox(QStringLiteral("Nastąpi wygenerowanie raportu działek z wyłączonych grup "
                                                "rejestrowych, może to chwilę potrwać.\r\nCzy chcesz kontynuować?"),
                                 QStringLiteral("Pytanie"), platform::ui::Icon::Question, platform::ui::btYesNo,
                                 0, fmMenuG) != platform::ui::mrYes)
        return;
    // Only a false result, meaning no rows, brings up the "no parcels" message.
    if (!PrintDzialkiWylaczoneGrupyRej(fmMenuG))
        platform::ui::messageBox(QStringLiteral("Brak działek do wydruku!"), QStringLiteral("Raport"),
                                 platform::ui::Icon::Information, platform::ui::btOk, 0, fmMenuG);
}
