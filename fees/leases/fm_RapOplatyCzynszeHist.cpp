/*
 * Builds the archive printout of one holder row's leases on a chosen day. The constructor lays out
 * the title band, the column headings, the detail band and the page footer against one query
 * holding ArchiwumDzierzawSql. prepare binds Kodp and Dzien and opens that query.
 * PodgladOplatArchiwalnych fills the public fields, prepares the report under a wait cursor and
 * previews it. The band closures read the query's current row, or the fields, while the report
 * prints, so the fields must be set before prepare. The report owns the query until its
 * destructor.
 */
#include "fees/leases/fm_RapOplatyCzynszeHist.h"

#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "fees/leases/ZapytaniaDzierzawy.h"
#include "platform/db/Decimal.h"
#include "platform/db/Query.h"
#include "platform/report/PrintOutput.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/WaitCursor.h"

using platform::db::Query;
using platform::report::Context;
using platform::report::Level;

namespace {

// Columns across the 277 mm of a landscape page: x, width, heading.
struct Kolumna {
    double x, w;
    const char *naglowek;
};
// Each x equals the previous x plus its width, so the columns abut. The last one ends at 255 + 22
// = 277, the printable width used by the rules.
constexpr Kolumna kKolumny[] = {
    {0, 34, "Działka"},         {34, 40, "Adres nieruchomości"}, {74, 24, "Okres dzierżawy"},
    {98, 16, "Stawka"},         {114, 16, "Pow.[m2]"},           {130, 18, "Wyliczana"},
    {148, 18, "Data nal."},     {166, 18, "Czynsz od"},          {184, 17, "Pow. dz.[h]"},
    {201, 26, "Wprowadził"},    {227, 28, "Data modyfikacji"},   {255, 22, "Czynsz dzierż."},
};

QString Data(const QVariant &v) { return v.isNull() ? QString() : v.toDate().toString(QStringLiteral("yyyy-MM-dd")); }

// The text is parsed as a Decimal so that the server's digits are formatted, not those of a binary
// double. Text that does not parse is printed as received.
QString Kwota(const QVariant &v, int miejsca)
{
    if (v.isNull())
        return QString();
    const auto d = platform::db::Decimal::fromString(v.toString());
    return d ? d->toPolishString(miejsca) : v.toString();
}

} // namespace

Tfm_RapOplatyCzynszeHist::Tfm_RapOplatyCzynszeHist(platform::db::Connection *connection)
    : qrOplaty(new Query(connection))
{
    title = QStringLiteral("Czynsze dzierzawne - opłaty archiwalne ");
    orientation = QPageLayout::Landscape;
    fontSize = 8;
    qrOplaty->setSql(fees::ArchiwumDzierzawSql());

    // The heading reads Dzien when it prints. The print date next to it is fixed at construction.
    titleBand().add(0, 200, [this](const Context &) {
        return QStringLiteral("ARCHIWALNY WYDRUK OPŁAT Z BAZY ROLVANY NA DZIEŃ : ")
               + Dzien.toString(QStringLiteral("yyyy-MM-dd"));
    }).bold().size(11);
    titleBand().add(207, 70, QStringLiteral("data wydruku: ") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))
        .align(Qt::AlignRight);
    titleBand().line();
    titleBand().add(0, 277, [this](const Context &) { return NazwaOsoby; }).bold().wrap();
    titleBand().line();
    titleBand().add(0, 277, [this](const Context &) { return AdresOsoby; }).wrap();
    titleBand().spaceAfter(3);

    Level &oplaty = master(qrOplaty);
    oplaty.keyField = QStringLiteral("kod");
    for (const Kolumna &k : kKolumny)
        oplaty.heading.add(k.x, k.w, QString::fromUtf8(k.naglowek)).bold().wrap();
    oplaty.heading.rule(0, 277, true);
    oplaty.detail.add(0, 34, [this](const Context &) { return value("dzialka"); }).wrap();
    oplaty.detail.add(34, 40, [this](const Context &) { return value("adres_dzialki"); }).wrap();
    oplaty.detail.add(74, 24, [this](const Context &) {
        // rodzaj_okresu is already the rate's kind, falling back to the row's own, so the word
        // matches the rate shown beside it.
        return fees::OkresDzierzawyTekst(value("okres_dzierzawy"), qrOplaty->value(QStringLiteral("rodzaj_okresu")).toInt());
    });
    // Right-aligned figures end 2 mm short of the next column, so that they do
    // not run into the text printed after them.
    oplaty.detail.add(98, 14, [this](const Context &) { return Kwota(qrOplaty->value(QStringLiteral("stawka1")), 2); })
        .align(Qt::AlignRight);
    // Area is whole square metres. Parcel area (pow_ewid) below has four places in a 15 mm box
    // inside its 17 mm column.
    oplaty.detail.add(114, 14, [this](const Context &) { return Kwota(qrOplaty->value(QStringLiteral("powierzchnia")), 0); })
        .align(Qt::AlignRight);
    oplaty.detail.add(130, 18, [this](const Context &) { return value("wyliczana"); });
    oplaty.detail.add(148, 18, [this](const Context &) { return Data(qrOplaty->value(QStringLiteral("data1"))); });
    oplaty.detail.add(166, 18, [this](const Context &) { return Data(qrOplaty->value(QStringLiteral("oplata_od"))); });
    oplaty.detail.add(184, 15, [this](const Context &) { return Kwota(qrOplaty->value(QStringLiteral("pow_ewid")), 4); })
        .align(Qt::AlignRight);
    oplaty.detail.add(201, 26, [this](const Context &) { return value("modyfikowal"); }).wrap();
    oplaty.detail.add(227, 28, [this](const Context &) {
        // This is the last history change up to the day, else the row's creation time, as the
        // statement coalesces it.
        const QVariant v = qrOplaty->value(QStringLiteral("data_modyfikacji"));
        return v.isNull() ? QString() : v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    });
    oplaty.detail.add(255, 22, [this](const Context &) { return Kwota(qrOplaty->value(QStringLiteral("oplata")), 2); })
        .align(Qt::AlignRight);
    oplaty.detail.spaceAfter(1);

    pageFooter().add(227, 50, [](const Context &c) { return QStringLiteral("Strona %1").arg(c.page); })
        .align(Qt::AlignRight);
}

// The report allocated the query and deletes it itself.
Tfm_RapOplatyCzynszeHist::~Tfm_RapOplatyCzynszeHist() { delete qrOplaty; }

QString Tfm_RapOplatyCzynszeHist::value(const char *field) const
{
    return qrOplaty->value(QLatin1String(field)).toString();
}

void Tfm_RapOplatyCzynszeHist::prepare()
{
    // Closing first lets a second prepare reopen the query with new parameter values.
    qrOplaty->close();
    qrOplaty->setParam(QStringLiteral("kodp"), Kodp);
    // The day goes as ISO text, which the statement casts with ::date.
    qrOplaty->setParam(QStringLiteral("dzien"), Dzien.toString(Qt::ISODate));
    qrOplaty->open();
}

bool PodgladOplatArchiwalnych(int kodp, const QDate &dzien, const QString &nazwa, const QString &adres,
                              QWidget *owner)
{
    Tfm_RapOplatyCzynszeHist raport(dmRolvana->ADO);
    raport.Kodp = kodp;
    raport.Dzien = dzien;
    raport.NazwaOsoby = nazwa;
    raport.AdresOsoby = adres;
    {
        // The wait cursor covers only the query and layout. It is gone before the preview opens.
        platform::ui::WaitCursor wait;
        if (!platform::report::prepare(raport, owner))
            return true; // cancelled by the clerk
    }
    // false is returned before any window opens, so the caller can say that nothing stood on that
    // day.
    if (!raport.hasRows())
        return false;
    platform::report::ReportPreview podglad(raport, owner);
    podglad.exec();
    return true;
}
