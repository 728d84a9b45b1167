// Documents written through the export: every kind of bookmark, the way the
// template is cut, component files and Polish texts.

#include "RtfFixture.h"

#include "platform/text/Cp1250.h"

#include <QImage>

using platform::ui::Icon;

namespace {

const std::string kHead = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0 Arial;}}\\pard ";

} // namespace

class Generation : public RtfFixture {};

// The kind of each bookmark comes from its name suffix: _tabela, _picture, _hyperlink, _content,
// and no suffix for text.
TEST_F(Generation, FillsEveryKindOfBookmark)
{
    QImage picture(200, 100, QImage::Format_RGB888);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(path("mapa.png")));
    writeFile("uzasadnienie.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard Uzasadnienie decyzji.\\par}");

    DocumentDescription d;
    d.addText("nazwisko", "Kowalski");
    // Cells are column-major: with 2 columns and 1 row, cells[0] "Rok" is column 0 and cells[1]
    // "2024" is column 1.
    d.addTable("oplata_tabela", 2, 1, {"Rok", "2024"}, {10, 20});
    d.addPictures("mapa_picture", {path("mapa.png")});
    d.addHyperlink("bip_hyperlink", "https://bip.example.pl", "BIP");
    d.addContentFile(dir(), "uzasadnienie.rtf");
    const std::string out = generate(d, kHead + "Pan " + bookmark("nazwisko") + "\\par "
                                            + bookmark("oplata_tabela") + bookmark("mapa_picture")
                                            + bookmark("bip_hyperlink") + bookmark("tresc_content")
                                            + "\\par}");

    EXPECT_EQ(between(out, "nazwisko"), "Kowalski");
    // Each \cellx is the running width sum times 85: 10*85 = 850 and (10+20)*85 = 2550.
    EXPECT_EQ(between(out, "oplata_tabela"),
              "\\trowd\\irow0\\irowband0\\lastrow\\trgaph40\\ltrrow\\trftsWidth2\\trwWidth5000"
              "\\clbrdrt\\brdrw15\\brdrs\\clbrdrb\\brdrw15\\brdrs\\clbrdrl\\brdrw15\\brdrs"
              "\\clbrdrr\\brdrw15\\brdrs\\cellx850 "
              "\\clbrdrt\\brdrw15\\brdrs\\clbrdrb\\brdrw15\\brdrs\\clbrdrl\\brdrw15\\brdrs"
              "\\clbrdrr\\brdrw15\\brdrs\\cellx2550 "
              "\\pard\\intbl Rok\\cell 2024\\cell \\row\\pard\\par");
    const std::string pict = between(out, "mapa_picture");
    // rfind from position 0 checks a prefix. The 200x100 pixel image gets goal sizes 3000 and
    // 1500, fifteen per pixel.
    EXPECT_EQ(pict.rfind("{\\pict\\wmetafile8\\picw200\\pich100\\picwgoal3000\\pichgoal1500"
                         "\\picbmp\\picbpp24 010009000003",
                         0),
              0u)
        << pict.substr(0, 120);
    EXPECT_EQ(pict.substr(pict.size() - 6), "}\\par ");
    EXPECT_EQ(between(out, "bip_hyperlink"),
              "{\\field{\\*\\fldinst HYPERLINK \"https://bip.example.pl\"}{\\fldrslt BIP}}");
    EXPECT_EQ(between(out, "tresc_content"), "\\pard  Uzasadnienie decyzji.\\par");
    EXPECT_TRUE(boxes_->shown().empty());
    // The component file is removed after a successful run.
    EXPECT_FALSE(files().contains("uzasadnienie.rtf")) << "component files are deleted afterwards";
}

// What each template gives when the description holds the text "T" for the
// bookmark "N" and nothing else.
struct CutCase {
    const char *what;
    std::string templateText;
    std::string expected;
};

void PrintTo(const CutCase &c, std::ostream *os) { *os << c.what; }

class TemplateCut : public RtfFixture, public ::testing::WithParamInterface<CutCase> {};

TEST_P(TemplateCut, WritesSegmentsAndBookmarks)
{
    DocumentDescription d;
    d.addText("N", "T");
    EXPECT_EQ(generate(d, GetParam().templateText), GetParam().expected);
}

// "{\rtf1 {" is 8 bytes, so with this pad the bookmark's start group begins at byte 999 of the
// template.
const std::string kPad(990, 'a');

// Traced: each \n gains a \r before it, even one already after \r, but bytes after \bin are copied
// unchanged. Text goes before a placeholder group, which stays. An undescribed bookmark is
// emptied. The name ignores blanks. A start group right after "{" is not recognised. An end group
// before any start leaves the placeholder dropped and "T" written after the last brace. A \bin16
// swallows a whole 16-byte marker.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateCut,
    ::testing::Values(
        CutCase{"no bookmarks, line ends through text mode", "{\\rtf1 a\nb\r\nc}", "{\\rtf1 a\r\nb\r\r\nc}"},
        CutCase{"bare placeholder replaced", "{\\rtf1 x" + RtfFixture::bookmark("N", "XXX") + "y}",
                "{\\rtf1 x" + RtfFixture::bookmark("N", "T") + "y}"},
        CutCase{"placeholder in braces stays after the text",
                "{\\rtf1 " + RtfFixture::bookmark("N", "{\\b XXX}") + "}",
                "{\\rtf1 " + RtfFixture::bookmark("N", "T{\\b XXX}") + "}"},
        CutCase{"undescribed bookmark left empty", "{\\rtf1 " + RtfFixture::bookmark("M", "XXX") + "}",
                "{\\rtf1 " + RtfFixture::bookmark("M", "") + "}"},
        CutCase{"name is every non-blank byte of the start group",
                "{\\rtf1 {\\*\\bkmkstart  N }XXX{\\*\\bkmkend N}}",
                "{\\rtf1 {\\*\\bkmkstart  N }T{\\*\\bkmkend N}}"},
        CutCase{"start marker right after a brace is not seen",
                "{\\rtf1 {{\\*\\bkmkstart N}XXX{\\*\\bkmkend N}}}",
                "{\\rtf1 {{\\*\\bkmkstart N}XXX{\\*\\bkmkend N}}}"},
        CutCase{"end marker first pairs the next start with an empty name",
                "{\\rtf1 {\\*\\bkmkend N}" + RtfFixture::bookmark("N", "XXX") + "}",
                "{\\rtf1 {\\*\\bkmkend N}" + RtfFixture::bookmark("N", "") + "}T"},
        CutCase{"binary data copied byte for byte",
                "{\\rtf1 a\n{\\pict\\bin5 \n\r\n}{}" + RtfFixture::bookmark("N") + "}",
                "{\\rtf1 a\r\n{\\pict\\bin5 \n\r\n}{}" + RtfFixture::bookmark("N", "T") + "}"},
        CutCase{"a marker inside binary data is no bookmark",
                "{\\rtf1 {\\pict\\bin16 {\\*\\bkmkstart N}}" + RtfFixture::bookmark("N") + "}",
                "{\\rtf1 {\\pict\\bin16 {\\*\\bkmkstart N}}" + RtfFixture::bookmark("N", "T") + "}"},
        CutCase{"markers across read blocks", "{\\rtf1 {" + kPad + "}" + RtfFixture::bookmark("N") + "}",
                "{\\rtf1 {" + kPad + "}" + RtfFixture::bookmark("N", "T") + "}"}),
    [](const ::testing::TestParamInfo<CutCase> &info) { return "case" + std::to_string(info.index); });

TEST_F(Generation, EmptyDescriptionRemovesPlaceholders)
{
    DocumentDescription d;
    // A plain bookmark without data becomes empty, but a _tabela bookmark gets a message naming
    // itself.
    const std::string out = generate(d, "{\\rtf1 " + bookmark("a") + bookmark("b_tabela") + "}");
    EXPECT_EQ(between(out, "a"), "");
    EXPECT_EQ(between(out, "b_tabela"), "Brak danych dla tabeli o nazwie <b_tabela>");
}

TEST_F(Generation, TableWinsOverContentInOneName)
{
    writeFile("czesc.rtf", "{\\rtf1\\pard czesc\\par}");
    DocumentDescription d;
    // The name carries both suffixes. The table is written (one column of width 1 gives \cellx85)
    // and the component text appears nowhere.
    d.addTable("x_tabela_content", 1, 1, {"A"}, {1});
    d.addContentFile(dir(), "czesc.rtf");
    const std::string out = generate(d, "{\\rtf1 " + bookmark("x_tabela_content") + "}");
    EXPECT_NE(between(out, "x_tabela_content").find("\\cellx85 "), std::string::npos);
    EXPECT_EQ(out.find("czesc"), std::string::npos);
}

TEST_F(Generation, LaterDuplicateNameWins)
{
    DocumentDescription d;
    d.addText("N", "pierwszy");
    d.addText("N", "drugi");
    EXPECT_EQ(between(generate(d, "{\\rtf1 " + bookmark("N") + "}"), "N"), "drugi");
}

// Both components go, in order, into each content bookmark. Still no box appears and only the
// template and output remain, so each file is deleted once.
TEST_F(Generation, EveryContentBookmarkGetsAllComponentsDeletedOnce)
{
    writeFile("a.rtf", "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\pard A\\par}");
    writeFile("b.rtf", "{\\rtf1{\\f0\\pard B}\\par}");
    DocumentDescription d;
    d.addContentFile(dir(), "a.rtf");
    d.addContentFile(dir(), "b.rtf");
    const std::string out = generate(d, "{\\rtf1 " + bookmark("x_content") + bookmark("y_content") + "}");
    const std::string both = "\\pard  A\\par{\\f0\\pard B}\\par";
    EXPECT_EQ(between(out, "x_content"), both);
    EXPECT_EQ(between(out, "y_content"), both);
    EXPECT_TRUE(boxes_->shown().empty());
    EXPECT_EQ(files(), QStringList({"szablon.rtf", "wynik.rtf"}));
}

TEST_F(Generation, BinaryDataOfComponentCopiedByteForByte)
{
    // After "\bin4 " the bytes "\n}\n{" are data and the next "}" closes the group. Only the later
    // \n outside gains a \r.
    writeFile("obraz.rtf", "{\\rtf1{\\fonttbl{\\f0 A;}}\\pard x{\\*\\blip\\bin4 \n}\n{}\n\\par}");
    DocumentDescription d;
    d.addContentFile(dir(), "obraz.rtf");
    EXPECT_EQ(between(generate(d, "{\\rtf1 " + bookmark("x_content") + "}"), "x_content"),
              "\\pard  x{\\*\\blip\\bin4 \n}\n{}\r\n\\par");
}

TEST_F(Generation, ComponentWithoutParagraphGivesEmptyBody)
{
    // Without \pard the component yields an empty body.
    writeFile("pusty.rtf", "{\\rtf1{\\fonttbl{\\f0 Arial;}} tekst}");
    DocumentDescription d;
    d.addContentFile(dir(), "pusty.rtf");
    EXPECT_EQ(between(generate(d, "{\\rtf1 " + bookmark("x_content") + "}"), "x_content"), "");
}

// One warning appears while building and one while deleting temporary files, and the text bookmark
// is still filled.
TEST_F(Generation, MissingComponentWarnsTwiceAndGoesOn)
{
    DocumentDescription d;
    d.addContentFile(dir(), "brak.rtf");
    d.addText("N", "T");
    const std::string out = generate(d, "{\\rtf1 " + bookmark("x_content") + bookmark("N") + "}");
    EXPECT_EQ(between(out, "N"), "T");
    ASSERT_EQ(boxes_->shown().size(), 2u);
    const QString missing = path("brak.rtf");
    const QString output = path("wynik.rtf");
    EXPECT_EQ(boxes_->shown()[0].text,
              QString("Tworzenie wydruku z plików składowych.\n\nBrak pliku składowego <%1> tworzonego "
                      "wydruku <%2>.\nOperacja będzie kontynuowana z pominięciem brakującego pliku.")
                  .arg(missing, output));
    EXPECT_EQ(boxes_->shown()[0].icon, Icon::Warning);
    EXPECT_EQ(boxes_->shown()[1].text,
              QString("Kasowanie plików tymczasowych.\n\nBrak pliku składowego <%1> tworzonego wydruku "
                      "<%2>.\nOperacja kasowania będzie kontynuowana z pominięciem brakującego pliku.")
                  .arg(missing, output));
}

// Components are deleted even when the template has no content bookmark.
TEST_F(Generation, ComponentFilesDeletedWithoutContentBookmark)
{
    writeFile("a.rtf", "{\\rtf1\\pard A\\par}");
    DocumentDescription d;
    d.addContentFile(dir(), "a.rtf");
    generate(d, "{\\rtf1 tekst}");
    EXPECT_FALSE(files().contains("a.rtf"));
}

TEST_F(Generation, HyperlinkWithoutDataWritesNothing)
{
    DocumentDescription d;
    EXPECT_EQ(between(generate(d, "{\\rtf1 " + bookmark("x_hyperlink") + "}"), "x_hyperlink"), "");
}

// unicodeText turns the escapes back into characters, so the text must survive the round trip
// unchanged.
TEST_F(Generation, PolishTextsReadTheSameInEveryCodePage)
{
    const QString name = QStringLiteral("Zażółć gęślą jaźń ŁÓDŹ");
    DocumentDescription d;
    d.addText("nazwisko", name);
    d.addTable("t_tabela", 1, 1, {QStringLiteral("Opłata roczna")}, {10});
    const std::string out = generate(d, kHead + bookmark("nazwisko") + bookmark("t_tabela") + "}");
    EXPECT_EQ(unicodeText(between(out, "nazwisko")), name);
    EXPECT_TRUE(unicodeText(between(out, "t_tabela")).contains(QStringLiteral("Opłata roczna\\cell")));
}

// The name of a file may take 255 bytes; Polish letters take two each.
TEST_F(Generation, LongOutputNameIsWritten)
{
    // 123 letters of two UTF-8 bytes each, plus ".rtf", make 250 bytes.
    const QString name = QString(123, QChar(u'ż')) + ".rtf";
    ASSERT_EQ(name.toUtf8().size(), 250);
    DocumentDescription d;
    useTemplate(d, "{\\rtf1 tekst}");
    d.setOutput(dir(), name);
    EXPECT_EQ(make(d), kxRtfOk);
    EXPECT_EQ(readFile(name), "{\\rtf1 tekst}");
}

TEST_F(Generation, DirectoryRuleForPaths)
{
    QString nested = dir() + "/Dokumenty Łódź";
    ASSERT_TRUE(QDir().mkpath(nested));
    writeFile("Dokumenty Łódź/szablon.rtf", "{\\rtf1 " + QByteArray::fromStdString(bookmark("N")) + "}");
    QString windowsStyle = nested;
    windowsStyle.replace('/', '\\');

    // Forward slashes, backslashes and a trailing backslash must all name the same directory, for
    // the output as well.
    for (const QString &templateDir : {nested, nested + "\\", windowsStyle, windowsStyle + "\\"}) {
        SCOPED_TRACE(templateDir.toStdString());
        DocumentDescription d;
        d.addText("N", "T");
        d.setTemplate(templateDir, "szablon.rtf");
        d.setOutput(windowsStyle, "wynik.rtf");
        // The old output is removed first, so readFile sees only this run's result.
        QFile::remove(nested + "/wynik.rtf");
        EXPECT_EQ(make(d), kxRtfOk);
        EXPECT_EQ(readFile("Dokumenty Łódź/wynik.rtf").toStdString(), "{\\rtf1 " + bookmark("N", "T") + "}");
    }
}

TEST_F(Generation, NameFieldWithoutTerminatorIsReadToItsEnd)
{
    // The 128-byte name fills its field with no terminator. The next record's name must not be
    // read as part of it.
    const std::string name(128, 'n');
    DocumentDescription d;
    d.addRawText(name, "pelna");
    d.addRawText("inna", "druga");
    EXPECT_EQ(between(generate(d, "{\\rtf1 " + bookmark(name) + "}"), name), "pelna");
}

TEST_F(Generation, LibraryAnswersTest)
{
    EXPECT_EQ(library_.test(), 0);
    // A mangled internal name must not resolve, while the exports do.
    EXPECT_EQ(library_.symbol("_ZN10CTableData5ToRtfEv"), nullptr) << "only the exports are visible";
}
