// The band-report engine on a small fixture report: pages and the order of
// texts in the PDF (pdftotext), the page count (pdfinfo), footers "Strona
// n/N", exact sums, empty sub-details, groups moved whole or continued under
// their heading on the next page, PDF text as typed (no ligatures), hidden and
// coloured fields, the preview's page count, printing
// cancelled in its dialog, and PDF files that cannot be written.
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/report/PrintOutput.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace platform::report;
using platform::db::Decimal;
using platform::db::Query;

namespace {

QString tool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The texts of each page of a PDF, as pdftotext -layout gives them.
QStringList pdfPages(const QString &path)
{
    QStringList pages = tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")})
                            .split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

int pdfPageCount(const QString &path)
{
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                       .match(tool(QStringLiteral("pdfinfo"), {path}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Whether the texts occur in this order in the text.
bool inOrder(const QString &text, const QStringList &expected, QString *missing = nullptr)
{
    qsizetype at = 0;
    for (const QString &e : expected) {
        const qsizetype i = text.indexOf(e, at);
        if (i < 0) {
            if (missing)
                *missing = e;
            return false;
        }
        at = i + e.size();
    }
    return true;
}

QString longText()
{
    QStringList words;
    for (int i = 1; i <= 1500; ++i)
        words << QStringLiteral("słowo%1").arg(i);
    return words.join(u' ');
}

// Groups with their items: a header with a counter, a hidden and a coloured
// field, a word-wrapped description, the items under a heading, the group's
// sum in its footer and the report's in the summary.
class FixtureReport : public Report {
public:
    Query groups, items;
    Level *group = nullptr;
    Level *item = nullptr;

    FixtureReport(platform::db::Connection *c, const QString &where, QPageLayout::Orientation o,
                  bool onlyWithItems = false)
        : groups(c), items(c)
    {
        title = QStringLiteral("Raport próbny");
        orientation = o;
        groups.setSql(QStringLiteral("select g.id, g.nazwa, g.opis, g.tajne from grupa g where %1 order by g.nazwa")
                          .arg(where));
        items.setSql(QStringLiteral("select p.grupa_id, p.nazwa, p.kwota from pozycja p join grupa g on g.id = "
                                    "p.grupa_id where %1 order by p.grupa_id, p.nr")
                         .arg(where));
        pageHeader().add(0, 100, QStringLiteral("Nagłówek strony"));
        titleBand().add(0, 190, QStringLiteral("TYTUŁ RAPORTU")).bold().size(12).align(Qt::AlignHCenter);
        columnHeader().add(0, 15, QStringLiteral("Lp.")).frame().bold();
        columnHeader().add(15, 80, QStringLiteral("Nazwa")).frame().bold();
        Level &g = master(&groups);
        group = &g;
        g.keyField = QStringLiteral("id");
        g.repeatHeader = true;
        g.header.add(0, 15, counter(g, QStringLiteral("%d.")));
        g.header.field(15, 60, QStringLiteral("nazwa")).bold();
        g.header.field(80, 30, QStringLiteral("tajne")).hidden();
        g.header.add(120, 30, QStringLiteral("czerwony")).color(Qt::red);
        g.detail.field(15, 170, QStringLiteral("opis")).wrap();
        Level &p = g.sub(&items, QStringLiteral("grupa_id"));
        item = &p;
        if (onlyWithItems)
            g.requireRowsOf = &p;
        p.heading.add(15, 50, QStringLiteral("Pozycje:")).italic();
        p.detail.add(15, 10, counter(p, QStringLiteral("%d)")));
        p.detail.field(25, 60, QStringLiteral("nazwa"));
        p.detail.field(90, 30, QStringLiteral("kwota"), QStringLiteral("#,##0.00")).align(Qt::AlignRight);
        auto amount = [this] { return *Decimal::fromString(items.field(QStringLiteral("kwota")).toDecimalString()); };
        Sum &perGroup = sum(p, amount, &g);
        Sum &all = sum(p, amount);
        g.footer.rule(15, 105).add(15, 80, [&perGroup](const Context &) {
            return QStringLiteral("Suma grupy: ") + perGroup.group().toPolishString(2);
        });
        summary().add(0, 80, [&all](const Context &) {
            return QStringLiteral("Razem: ") + all.total().toPolishString(2);
        });
        pageFooter().add(100, 90, pageOfPages()).align(Qt::AlignRight);
    }
    void prepare() override
    {
        groups.open();
        items.open();
    }
};

class ReportTest : public testsupport::DatabaseSuite<ReportTest> {
public:
    static QString databaseName() { return QStringLiteral("t_report"); }
    static void prepareDatabase()
    {
        sql(QStringLiteral(
                "create table grupa (id integer primary key, nazwa text, opis text, tajne text);"
                "create table pozycja (grupa_id integer, nr integer, nazwa text, kwota numeric(12,2));"
                "insert into grupa values (1, 'A grupa', 'krótki opis Zofia Filipek, flota, offline', 'TAJNE1'), (2, 'B pusta', 'bez pozycji', "
                "'TAJNE2'), (3, 'C długa', '%1', 'TAJNE3'), (4, 'D wiele', 'wiele pozycji', 'TAJNE4');"
                "insert into pozycja values (1, 1, 'poz 1', 0.10), (1, 2, 'poz 2', 0.20), (3, 1, 'jedyna', 1);"
                "insert into pozycja select 4, n, 'poz ' || n, 0.01 from generate_series(1, 150) n;"
                // Many small groups: page breaks fall between every kind of line.
                "insert into grupa select g, 'G' || g, 'opis G' || g, '' from generate_series(100, 199) g;"
                "insert into pozycja select g, n, 'el G' || g || '/' || n, 1 from generate_series(100, 199) g, "
                "generate_series(1, 2) n;")
                .arg(longText()));
    }

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        connection.setParams(admin());
        connection.open();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        setPrintDialogHook({});
        DatabaseSuite::TearDown();
    }
    // Builds the report and writes its PDF; the pages' texts.
    QStringList pdf(Report &r, const QString &name)
    {
        EXPECT_TRUE(r.build());
        const QString path = dir.filePath(name);
        QString error;
        EXPECT_TRUE(savePdf(r, path, &error)) << error.toStdString();
        EXPECT_EQ(pdfPageCount(path), r.pageCount());
        return pdfPages(path);
    }

    platform::db::Connection connection;
    QTemporaryDir dir;
};

TEST_F(ReportTest, PagesAndTextsInOrder)
{
    const auto P = QPageLayout::Portrait, L = QPageLayout::Landscape;
    const struct {
        const char *name;
        QString where;
        QPageLayout::Orientation orientation;
        bool onlyWithItems;
        int headings; // "Pozycje:" printed
        QStringList expected; // in order over the whole document
    } cases[] = {
        {"an empty sub-detail prints no heading",
         "g.id in (1, 2)",
         P,
         false,
         1,
         {"Nagłówek strony", "TYTUŁ RAPORTU", "Lp.", "Nazwa", "1.", "A grupa", "czerwony", "krótki opis", "Pozycje:",
          "1)", "poz 1", "0,10", "2)", "poz 2", "0,20", "Suma grupy: 0,30", "2.", "B pusta", "bez pozycji",
          "Suma grupy: 0,00", "Razem: 0,30", "Strona 1/1"}},
        {"a master row without sub-detail rows left out",
         "g.id in (1, 2, 3)",
         L,
         true,
         2,
         {"1.", "A grupa", "Suma grupy: 0,30", "2.", "C długa", "słowo1 ", "jedyna", "1,00", "Razem: 1,30"}},
        {"no rows", "false", L, false, 0, {"Nagłówek strony", "TYTUŁ RAPORTU", "Lp.", "Razem: 0,00", "Strona 1/1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FixtureReport r(&connection, c.where, c.orientation, c.onlyWithItems);
        const QStringList pages = pdf(r, QStringLiteral("fixture.pdf"));
        const QString all = pages.join(u'\f');
        QString missing;
        EXPECT_TRUE(inOrder(all, c.expected, &missing)) << "missing or out of order: " << missing.toStdString();
        EXPECT_FALSE(all.contains(QStringLiteral("TAJNE")));
        EXPECT_EQ(all.count(QStringLiteral("Pozycje:")), c.headings);
        EXPECT_EQ(r.hasRows(), QString(c.where) != QStringLiteral("false"));
    }
}

// Rows that do not fit go to the next page with the column header and the
// group header again; a text longer than a page continues over pages with
// nothing lost; every page has its footer.
TEST_F(ReportTest, BandsContinueOnNextPages)
{
    for (auto o : {QPageLayout::Portrait, QPageLayout::Landscape}) {
        SCOPED_TRACE(o == QPageLayout::Portrait ? "portrait" : "landscape");
        FixtureReport r(&connection, QStringLiteral("g.id in (3, 4)"), o);
        const QStringList pages = pdf(r, QStringLiteral("long.pdf"));
        ASSERT_GE(pages.size(), 3);
        ASSERT_EQ(pages.size(), r.pageCount());
        for (int i = 0; i < pages.size(); ++i) {
            const QString footer = QStringLiteral("Strona %1/%2").arg(i + 1).arg(pages.size());
            EXPECT_TRUE(inOrder(pages[i], {QStringLiteral("Nagłówek strony"), QStringLiteral("Lp."), footer}))
                << "page " << i + 1;
        }
        // The long description: every word once, in order, over two pages at least.
        const QString all = pages.join(u'\f');
        QStringList words;
        for (int i = 1; i <= 1500; ++i)
            words << QStringLiteral("słowo%1 ").arg(i);
        words.last() = QStringLiteral("słowo1500");
        QString missing;
        EXPECT_TRUE(inOrder(all.simplified() + u' ', words, &missing)) << missing.toStdString();
        EXPECT_FALSE(pages[0].contains(QStringLiteral("słowo1500")));
        // Each item keeps its amount on its line; the group header repeats
        // on the pages that continue the group.
        for (int n = 1; n <= 150; ++n)
            EXPECT_TRUE(QRegularExpression(QStringLiteral("\\b%1\\) +poz %1 +0,01").arg(n)).match(all).hasMatch())
                << "item " << n;
        EXPECT_TRUE(pages.last().contains(QStringLiteral("D wiele")));
        EXPECT_TRUE(pages.last().contains(QStringLiteral("Suma grupy: 1,50")));
        EXPECT_TRUE(pages.last().contains(QStringLiteral("Razem: 2,50")));
    }
    // Every page after the first goes on with a group begun before it and
    // repeats its header, marked; the group of 150 items, longer than a
    // page, begins where the long one ends instead of on a page of its own.
    FixtureReport r(&connection, QStringLiteral("g.id in (3, 4)"), QPageLayout::Portrait);
    ASSERT_TRUE(r.build());
    int starts = 0;
    for (int i = 1; i < r.pageCount(); ++i) {
        const QStringList t = r.pageTexts(i);
        ASSERT_GE(t.size(), 5);
        EXPECT_EQ(t.mid(0, 3), (QStringList{"Nagłówek strony", "Lp.", "Nazwa"})) << "page " << i + 1;
        const QString head = t[4];
        EXPECT_TRUE(QStringList({"C długa (cd.)", "D wiele (cd.)"}).contains(head))
            << "page " << i + 1 << ": " << head.toStdString();
        if (t.contains(QStringLiteral("D wiele"))) {
            ++starts;
            EXPECT_EQ(head, QStringLiteral("C długa (cd.)")) << "page " << i + 1;
            EXPECT_LT(t.indexOf(QStringLiteral("Suma grupy: 1,00")), t.indexOf(QStringLiteral("D wiele")));
        } else if (head == QStringLiteral("D wiele (cd.)")) {
            EXPECT_EQ(starts, 1) << "page " << i + 1 << " continues a group not begun";
        }
    }
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(r.pageTexts(0).join(u' ').contains(QStringLiteral("(cd.)")));
}

// A group longer than a page begins where it is, under a short group, and
// goes on under its repeated header; nested the same: a section longer than
// a page holds short groups that each move whole to the next page, and a
// long one that begins mid-page. Every page but the last is well filled.
TEST_F(ReportTest, LongGroupBeginsMidPage)
{
    FixtureReport flat(&connection, QStringLiteral("g.id in (1, 4)"), QPageLayout::Portrait);
    ASSERT_TRUE(flat.build());
    ASSERT_GE(flat.pageCount(), 2);
    const QStringList first = flat.pageTexts(0);
    EXPECT_TRUE(inOrder(first.join(u'|'), {QStringLiteral("A grupa"), QStringLiteral("Suma grupy: 0,30"),
                                            QStringLiteral("D wiele"), QStringLiteral("Pozycje:"),
                                            QStringLiteral("1)"), QStringLiteral("poz 1")}))
        << first.join(u'|').toStdString();
    EXPECT_EQ(flat.pageTexts(1).value(4), QStringLiteral("D wiele (cd.)"));

    class NestedReport : public Report {
    public:
        Query sections, groups, items;
        NestedReport(platform::db::Connection *c) : sections(c), groups(c), items(c)
        {
            const QString ids = QStringLiteral("(id between 100 and 139 or id = 4)");
            sections.setSql(QStringLiteral("select 1 as id, 'SEKCJA' as nazwa"));
            groups.setSql(QStringLiteral("select 1 as sekcja, id, nazwa from grupa where %1 "
                                         "order by case id when 4 then 110 else id end, id")
                              .arg(ids));
            items.setSql(QStringLiteral("select grupa_id, nazwa from pozycja where grupa_id in (select id from "
                                        "grupa where %1) order by case grupa_id when 4 then 110 else grupa_id "
                                        "end, grupa_id, nr")
                             .arg(ids));
            Level &s = master(&sections);
            s.keyField = QStringLiteral("id");
            s.header.field(0, 60, QStringLiteral("nazwa")).bold();
            Level &g = s.sub(&groups, QStringLiteral("sekcja"));
            g.keyField = QStringLiteral("id");
            g.header.field(5, 60, QStringLiteral("nazwa"));
            Level &p = g.sub(&items, QStringLiteral("grupa_id"));
            p.heading.add(10, 60, QStringLiteral("Pozycje"));
            p.detail.field(15, 60, QStringLiteral("nazwa"));
            pageFooter().add(100, 90, pageOfPages()).align(Qt::AlignRight);
        }
        void prepare() override
        {
            sections.open();
            groups.open();
            items.open();
        }
    };
    NestedReport nested(&connection);
    ASSERT_TRUE(nested.build());
    ASSERT_GE(nested.pageCount(), 3);
    qsizetype fullest = 0;
    for (int page = 0; page < nested.pageCount(); ++page)
        fullest = std::max(fullest, nested.pageTexts(page).size());
    int longStarts = 0;
    bool inLong = false;
    for (int page = 0; page < nested.pageCount(); ++page) {
        const QStringList t = nested.pageTexts(page);
        SCOPED_TRACE(QStringLiteral("page %1: %2").arg(page + 1).arg(t.mid(0, 6).join(u'|')).toStdString());
        if (page > 0) {
            EXPECT_EQ(t.value(0), QStringLiteral("SEKCJA (cd.)"));
        }
        // A short group stays whole on one page.
        for (int g = 100; g < 140; ++g) {
            const QString n = QString::number(g);
            const bool header = t.contains(QStringLiteral("G") + n);
            EXPECT_EQ(header, t.contains(QStringLiteral("el G%1/1").arg(n)));
            EXPECT_EQ(header, t.contains(QStringLiteral("el G%1/2").arg(n)));
        }
        if (inLong) {
            EXPECT_EQ(t.value(1), QStringLiteral("D wiele (cd.)"));
        }
        inLong = (inLong || t.contains(QStringLiteral("D wiele"))) && !t.contains(QStringLiteral("G110"));
        if (t.contains(QStringLiteral("D wiele"))) {
            ++longStarts;
            // Begun under the short groups before it, not on a page of its own.
            EXPECT_TRUE(t.contains(QStringLiteral("G109")));
            EXPECT_LT(t.indexOf(QStringLiteral("G109")), t.indexOf(QStringLiteral("D wiele")));
            EXPECT_EQ(t.value(t.indexOf(QStringLiteral("D wiele")) + 1), QStringLiteral("Pozycje"));
        }
        // Every page but the last is full but for the lines of a short
        // group that moved on.
        if (page + 1 < nested.pageCount()) {
            EXPECT_GE(t.size(), fullest - 4);
        }
    }
    EXPECT_EQ(longStarts, 1);
}

// The PDF's text reads back as the letters drawn: "fi", "fl" and "ffl" stay
// letters (no ligature characters), so a search for "Zofia" finds it.
TEST_F(ReportTest, PdfTextReadsAsTyped)
{
    FixtureReport r(&connection, QStringLiteral("g.id = 1"), QPageLayout::Portrait);
    const QString all = pdf(r, QStringLiteral("ligatury.pdf")).join(u'\f');
    EXPECT_TRUE(all.contains(QStringLiteral("krótki opis Zofia Filipek, flota, offline"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QRegularExpression(QStringLiteral("[\\x{FB00}-\\x{FB06}]"))));
}

TEST_F(ReportTest, BuildCancelledInProgress)
{
    // "Anuluj" in the progress window stops the layout.
    FixtureReport r(&connection, QStringLiteral("true"), QPageLayout::Portrait);
    EXPECT_FALSE(r.build([](int, int) { return false; }));
    EXPECT_FALSE(r.isBuilt());
}

// A heading stays with its first line, and a group (its header, its line,
// its heading and its items) stays on one page, wherever the page breaks:
// the title's height moves the breaks over every line of the groups.
TEST_F(ReportTest, PageBreakKeepsLinesWithTheirParent)
{
    class KeepReport : public Report {
    public:
        Query groups, items;
        KeepReport(platform::db::Connection *c, double titleMm) : groups(c), items(c)
        {
            groups.setSql(QStringLiteral("select id, nazwa, opis from grupa where id >= 100 order by id"));
            items.setSql(QStringLiteral("select grupa_id, nazwa from pozycja where grupa_id >= 100 "
                                        "order by grupa_id, nr"));
            titleBand().minHeight(titleMm);
            Level &g = master(&groups);
            g.keyField = QStringLiteral("id");
            g.heading.add(0, 60, QStringLiteral("GRUPY"));
            g.header.field(0, 60, QStringLiteral("nazwa"));
            g.detail.field(10, 60, QStringLiteral("opis"));
            Level &p = g.sub(&items, QStringLiteral("grupa_id"));
            p.heading.add(10, 60, [this](const Context &) {
                return QStringLiteral("Pozycje ") + groups.field(QStringLiteral("nazwa")).displayText();
            });
            p.detail.field(20, 60, QStringLiteral("nazwa"));
            pageFooter().add(100, 90, pageOfPages()).align(Qt::AlignRight);
        }
        void prepare() override
        {
            groups.open();
            items.open();
        }
    };
    for (double titleMm = 0; titleMm < 12; titleMm += 0.25) {
        KeepReport r(&connection, titleMm);
        ASSERT_TRUE(r.build());
        ASSERT_GE(r.pageCount(), 2);
        for (int page = 0; page < r.pageCount(); ++page) {
            const QStringList texts = r.pageTexts(page);
            const auto on = [&](const QString &text) { return texts.contains(text); };
            EXPECT_EQ(on(QStringLiteral("GRUPY")), on(QStringLiteral("G100")));
            for (int g = 100; g < 200; ++g) {
                const QString n = QString::number(g);
                SCOPED_TRACE(QStringLiteral("title %1 mm, page %2, group %3").arg(titleMm).arg(page + 1).arg(g)
                                 .toStdString());
                // Any line of the group on the page implies every other.
                const QStringList lines = {QStringLiteral("G") + n, QStringLiteral("opis G") + n,
                                           QStringLiteral("Pozycje G") + n, QStringLiteral("el G%1/1").arg(n),
                                           QStringLiteral("el G%1/2").arg(n)};
                if (std::any_of(lines.begin(), lines.end(), on)) {
                    EXPECT_TRUE(std::all_of(lines.begin(), lines.end(), on));
                }
            }
        }
    }
}

// Texts of cells side by side never touch, however full their cells: a
// number at the right of its cell beside a title at the left of the next,
// a wrapped title beside another; a text run past its cell is found.
TEST(ReportLayout, TextsOfNeighbouringCellsKeepApart)
{
    Report full;
    full.summary().add(0, 20, QStringLiteral("123 456,78")).align(Qt::AlignRight);
    full.summary().add(20, 16, QStringLiteral("Bonifikata %")).italic().wrap();
    full.summary().add(36, 24, QStringLiteral("Wartość Dz.")).italic().wrap();
    full.summary().add(60, 14, QStringLiteral("99,00")).align(Qt::AlignRight);
    full.summary().add(74, 14, QStringLiteral("100,00")).align(Qt::AlignRight);
    // A word that fits its cell only without the cell's insets stays whole.
    QFont font(full.fontFamily);
    font.setPixelSize(qRound(full.fontSize * 600 / 72)); // the engine's 600 dots per inch
    font.setKerning(false);
    const double slowo = QFontMetricsF(font).horizontalAdvance(QStringLiteral("Wyliczana")) * 25.4 / 600 + 0.3;
    full.summary().line();
    full.summary().add(0, slowo, QStringLiteral("Wyliczana")).wrap();
    full.summary().add(slowo + 1, 18, QStringLiteral("Data nal.")).wrap();
    ASSERT_TRUE(full.build());
    EXPECT_EQ(full.crowdedTexts(0), QStringList());
    for (const char *whole : {"Bonifikata", "Wyliczana"})
        EXPECT_TRUE(full.pageTexts(0).contains(QString::fromUtf8(whole))) << full.pageTexts(0).join(u'/').toStdString();

    Report over;
    over.summary().add(0, 5, QStringLiteral("tekst dłuższy niż komórka"));
    over.summary().add(5, 20, QStringLiteral("obok"));
    ASSERT_TRUE(over.build());
    EXPECT_EQ(over.crowdedTexts(0), QStringList{QStringLiteral("tekst dłuższy niż komórka|obok")});
}

// Texts written to the PDF as the glyphs of their characters come out as the
// painter shapes them: the same words at the same places as painted text by
// text, ligatures ("fi", "ffl"), Polish letters, bold and italic, numbers at
// the right of their cells, and characters outside the map among them. The
// places agree to a thousandth of a point: the writer keeps nine digits of a
// number, and the glyphs of a run are placed one from another, not each text
// from the corner of the page.
TEST(ReportGlyphs, TextsAtTheSamePlacesAsShaped)
{
    QTemporaryDir dir;
    Report r;
    r.titleBand().add(0, 190, QStringLiteral("Wykaz opłat: Żółć, gęśla jaźń; ZAŻÓŁĆ GĘŚLĄ JAŹŃ")).bold().size(12);
    r.titleBand().line();
    r.titleBand().add(0, 60, QStringLiteral("Zofia Filipek, ul. Grafficka 5/7")).italic();
    r.titleBand().add(60, 40, QStringLiteral("waffle flow office")).wrap();
    r.titleBand().add(100, 30, QStringLiteral("1 234 567,89")).align(Qt::AlignRight);
    r.titleBand().add(130, 30, QStringLiteral("0.0000")).align(Qt::AlignHCenter).bold();
    r.titleBand().add(160, 30, QStringLiteral("cena 5 € → 7 ½ ™")).italic().bold();
    r.summary().add(0, 190, QStringLiteral("AVAVA To Ty? „cytat” — koniec… x² ø Ω")).wrap();
    r.pageFooter().add(100, 90, Report::pageOfPages()).align(Qt::AlignRight);
    ASSERT_TRUE(r.build());

    const QString mapped = dir.filePath(QStringLiteral("mapped.pdf"));
    QString error;
    ASSERT_TRUE(savePdf(r, mapped, &error)) << error.toStdString();
    const QString shaped = dir.filePath(QStringLiteral("shaped.pdf"));
    {
        QPdfWriter writer(shaped);
        writer.setResolution(600);
        writer.setPageLayout(r.pageLayout());
        QPainter painter(&writer);
        r.paintPage(painter, 0);
    }
    struct Word {
        QString text;
        double box[4];
    };
    auto words = [](const QString &path) {
        static const QRegularExpression word(
            QStringLiteral("<word xMin=\"(.*)\" yMin=\"(.*)\" xMax=\"(.*)\" yMax=\"(.*)\">(.*)</word>"));
        std::vector<Word> out;
        for (const QString &line : tool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")})
                                       .split(u'\n'))
            if (const auto m = word.match(line); m.hasMatch())
                out.push_back({m.captured(5), {m.captured(1).toDouble(), m.captured(2).toDouble(),
                                               m.captured(3).toDouble(), m.captured(4).toDouble()}});
        return out;
    };
    const std::vector<Word> expected = words(shaped), got = words(mapped);
    EXPECT_GT(expected.size(), 30u);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].text, expected[i].text);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(got[i].box[k], expected[i].box[k], 0.001) << expected[i].text.toStdString();
    }
}

TEST_F(ReportTest, ColouredFieldIsPaintedInItsColour)
{
    FixtureReport r(&connection, QStringLiteral("g.id = 1"), QPageLayout::Portrait);
    ASSERT_TRUE(r.build());
    QImage image(827, 1170, QImage::Format_RGB32); // A4 at 100 dpi
    image.setDotsPerMeterX(qRound(100 / 0.0254));
    image.setDotsPerMeterY(qRound(100 / 0.0254));
    image.fill(Qt::white);
    {
        QPainter p(&image);
        r.paintPage(p, 0);
    }
    int red = 0, dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 180 && c.green() < 100 && c.blue() < 100;
            dark += c.red() < 80 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_GT(red, 20);
    EXPECT_GT(dark, 200);
}

// The preview shows the PDF's pages; a print dialog cancelled prints
// nothing, an accepted one prints every page.
TEST_F(ReportTest, PreviewAndPrintDialog)
{
    FixtureReport r(&connection, QStringLiteral("g.id in (3, 4)"), QPageLayout::Portrait);
    const QStringList pages = pdf(r, QStringLiteral("p.pdf"));
    {
        ReportPreview preview(r);
        EXPECT_EQ(preview.pageCount(), pages.size());
        ASSERT_GE(pages.size(), 3);
        const int n = int(pages.size());
        auto shows = [&](int page) {
            EXPECT_EQ(preview.currentPage(), page);
            EXPECT_EQ(preview.lbStrona->text(), QStringLiteral("Strona %1 z %2").arg(page).arg(n));
        };
        shows(1);
        // Each move, the ends included, is told on the label.
        const std::pair<QPushButton *, int> moves[] = {{preview.btNastepna, 2}, {preview.btOstatnia, n},
                                                       {preview.btNastepna, n}, {preview.btPoprzednia, n - 1},
                                                       {preview.btPierwsza, 1}, {preview.btPoprzednia, 1}};
        for (const auto &[button, page] : moves) {
            SCOPED_TRACE(button->text().toStdString());
            button->click();
            shows(page);
        }
    }
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    for (bool accept : {false, true}) {
        int asked = 0;
        setPrintDialogHook([&](QPrinter &printer, QWidget *) {
            ++asked;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
            return accept;
        });
        EXPECT_EQ(print(r), accept);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(QFile::exists(printed), accept);
    }
    EXPECT_EQ(pdfPageCount(printed), pages.size());
}

TEST_F(ReportTest, PdfThatCannotBeWrittenLeavesNothing)
{
    FixtureReport r(&connection, QStringLiteral("g.id = 1"), QPageLayout::Portrait);
    ASSERT_TRUE(r.build());
    const QString blocker = dir.filePath(QStringLiteral("plik"));
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("stary");
    f.close();
    QString error;
    EXPECT_FALSE(savePdf(r, blocker + QStringLiteral("/raport.pdf"), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Nie można zapisać pliku"))) << error.toStdString();
    // The reason too is Polish.
    EXPECT_TRUE(error.endsWith(QStringLiteral("część ścieżki nie jest katalogiem"))) << error.toStdString();
    // A good save replaces the old file whole; no temporary file stays.
    EXPECT_TRUE(savePdf(r, blocker, &error));
    EXPECT_EQ(pdfPageCount(blocker), 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("plik")});
}

TEST(ReportWindowImage, OnePagePdf)
{
    QTemporaryDir dir;
    QLabel label(QStringLiteral("Okno do wydruku"));
    label.resize(400, 200);
    const QString path = dir.filePath(QStringLiteral("okno.pdf"));
    QString error;
    ASSERT_TRUE(saveWidgetImagePdf(&label, path, &error)) << error.toStdString();
    EXPECT_EQ(pdfPageCount(path), 1);
}

} // namespace
