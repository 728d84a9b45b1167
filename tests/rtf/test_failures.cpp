// A document that cannot be made is reported by a non-zero result and an
// error box, and leaves no output, not even a partial one.

#include "RtfFixture.h"

using platform::ui::Icon;

class Failure : public RtfFixture {
protected:
    // Besides the result code, checks that neither the output nor any file named after it or
    // starting with a dot is left. It also checks that the last box is an error naming boxText.
    // Earlier warning boxes are allowed because only back() is read.
    void expectNoOutput(int32_t result, int32_t expected, const char *boxText)
    {
        EXPECT_EQ(result, expected);
        EXPECT_FALSE(files().contains("wynik.rtf"));
        for (const QString &file : files())
            EXPECT_TRUE(!file.startsWith("wynik.rtf") && !file.startsWith("."))
                << "left behind: " << file.toStdString();
        // ASSERT first, so back() is never called on an empty list.
        ASSERT_FALSE(boxes_->shown().empty());
        EXPECT_EQ(boxes_->shown().back().icon, Icon::Error);
        EXPECT_TRUE(boxes_->shown().back().text.contains(QString::fromUtf8(boxText)))
            << boxes_->shown().back().text.toStdString();
    }
};

struct MalformedCase {
    const char *what;
    std::string templateText;
};

void PrintTo(const MalformedCase &c, std::ostream *os) { *os << c.what; }

class MalformedTemplate : public Failure, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedTemplate, IsRefused)
{
    DocumentDescription d;
    // The description is valid, so the refusal can only come from the template.
    d.addText("N", "T");
    useTemplate(d, GetParam().templateText);
    expectNoOutput(make(d), kxRtfTemplateMalformed, "jest uszkodzony");
}

// The cases cover a document that ends early, unbalanced braces, over-long words and parameters, a
// \bin count larger than the bytes left, and input that is not an RTF document at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedTemplate,
    ::testing::Values(
        MalformedCase{"ends inside a group", "{\\rtf1 " + RtfFixture::bookmark("N") + " tekst"},
        MalformedCase{"ends inside a bookmark name", "{\\rtf1 {\\*\\bkmkstart N"},
        MalformedCase{"closing brace without opening", "{\\rtf1 " + RtfFixture::bookmark("N") + "}}"},
        MalformedCase{"endless control word", "{\\rtf1 \\" + std::string(100000, 'x') + "}"},
        MalformedCase{"endless parameter", "{\\rtf1 \\fs" + std::string(50, '1') + " x}"},
        MalformedCase{"binary data cut short", "{\\rtf1 {\\pict\\bin100 abc}}"},
        MalformedCase{"empty", ""},
        MalformedCase{"plain text", "Szanowny Panie,\n"},
        MalformedCase{"a group that is no RTF document", "{\\pard tekst}"}),
    [](const ::testing::TestParamInfo<MalformedCase> &info) { return "case" + std::to_string(info.index); });

TEST_F(Failure, EscapedBracesAndBinaryDataAreWellFormed)
{
    DocumentDescription d;
    d.addText("N", "T");
    // After "\bin2 " the two bytes "}{" are data, and the next "}" closes the \pict group. Escaped
    // braces and an empty group also leave the nesting balanced.
    const std::string out = generate(d, "{\\rtf1 \\{ \\} \\\\ {\\pict\\bin2 }{}" + bookmark("N") + "}");
    EXPECT_EQ(between(out, "N"), "T");
}

TEST_F(Failure, UnreadableTemplate)
{
    DocumentDescription d;
    // brak.rtf is never written, so the template cannot be opened.
    d.setTemplate(dir(), "brak.rtf");
    d.setOutput(dir(), "wynik.rtf");
    expectNoOutput(make(d), kxRtfTemplateUnreadable, "Nie można odczytać szablonu");
}

TEST_F(Failure, UnwritableOutput)
{
    DocumentDescription d;
    useTemplate(d, "{\\rtf1 tekst}");
    // The output directory does not exist, so the template is read but writing fails.
    d.setOutput(dir() + "/nie-ma-katalogu", "wynik.rtf");
    expectNoOutput(make(d), kxRtfOutputUnwritable, "Nie można zapisać dokumentu");
}

TEST_F(Failure, MalformedComponentFile)
{
    // The component lacks its closing brace.
    writeFile("czesc.rtf", "{\\rtf1\\pard czesc\\par");
    DocumentDescription d;
    d.addContentFile(dir(), "czesc.rtf");
    useTemplate(d, "{\\rtf1 " + bookmark("x_content") + "}");
    expectNoOutput(make(d), kxRtfContentFileFailed, "Plik składowy");
}

TEST_F(Failure, InvalidDescriptions)
{
    DocumentDescription d;
    d.addText("N", "T");
    d.addTable("t_tabela", 1, 1, {"a"}, {1});
    useTemplate(d, "{\\rtf1 tekst}");

    // A null record only returns the code; this call's boxes are not checked.
    EXPECT_EQ(library_.makeRtfDocument(nullptr), kxRtfInvalidDescription);

    // Each case changes one copy of a valid record, so only the named change can cause the
    // refusal.
    TRtfDataRec negative = d.record();
    negative.BookmarkCount = -1;
    expectNoOutput(library_.makeRtfDocument(&negative), kxRtfInvalidDescription, "Niepoprawny opis");

    TRtfDataRec missingArray = d.record();
    missingArray.Hiperlinks = nullptr;
    missingArray.HiperlinkCount = 2;
    expectNoOutput(library_.makeRtfDocument(&missingArray), kxRtfInvalidDescription, "Niepoprawny opis");

    TRtfDataRec missingCells = d.record();
    // The table is copied and Tables pointed at the copy, so the description's own array keeps its
    // Cells. The error box must name the table.
    TRtfTableRec table = missingCells.Tables[0];
    table.Cells = nullptr;
    missingCells.Tables = &table;
    expectNoOutput(library_.makeRtfDocument(&missingCells), kxRtfInvalidDescription, "t_tabela");
}

TEST_F(Failure, OldOutputIsReplacedOnlyBySuccess)
{
    // A failed run must leave the earlier file as it was, and only a successful run replaces it.
    writeFile("wynik.rtf", "stary");
    DocumentDescription d;
    useTemplate(d, "{\\rtf1 nowy");
    EXPECT_EQ(make(d), kxRtfTemplateMalformed);
    EXPECT_EQ(readFile("wynik.rtf"), "stary");
    useTemplate(d, "{\\rtf1 nowy}");
    EXPECT_EQ(make(d), kxRtfOk);
    EXPECT_EQ(readFile("wynik.rtf"), "{\\rtf1 nowy}");
}
