// Polish letters must read the same in every word processor whatever code
// page the template declares: what the library inserts is written as \uN with
// a Windows-1250 fallback, and a component file of another code page has its
// escapes translated.

#include "RtfFixture.h"

namespace {

const std::string kWordHead = "{\\rtf1\\ansi\\ansicpg1250\\uc1\\deff0{\\fonttbl{\\f0 Arial;}}\\pard ";
// As LibreOffice saves it: \ansi alone, which readers take as Windows-1252.
const std::string kLibreOfficeHead = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset0 Times New Roman;}}\\pard ";

// "Łódź" as the library writes it where \uc1 holds.
const std::string kLodz = "\\u321\\'a3\\u243\\'f3d\\u378\\'9f";

} // namespace

class CodePage : public RtfFixture {};

TEST_F(CodePage, InsertedTextsAreUnicodeWithWindows1250Fallback)
{
    // One run per head: the inserted bytes must not depend on the code page the template declares.
    for (const std::string &head : {kWordHead, kLibreOfficeHead}) {
        SCOPED_TRACE(head);
        DocumentDescription d;
        d.addText("nazwisko", QStringLiteral("Łódź"));
        d.addTable("t_tabela", 1, 1, {QStringLiteral("Łódź")}, {10});
        d.addHyperlink("h_hyperlink", "https://bip.example.pl", QStringLiteral("Łódź"));
        // p_picture has no description. The library writes its own message there, and that message
        // is escaped the same way.
        const std::string out = generate(d, head + bookmark("nazwisko") + bookmark("t_tabela")
                                                + bookmark("h_hyperlink") + bookmark("p_picture") + "}");
        EXPECT_EQ(between(out, "nazwisko"), kLodz);
        EXPECT_NE(between(out, "t_tabela").find("\\intbl " + kLodz + "\\cell "), std::string::npos);
        EXPECT_NE(between(out, "h_hyperlink").find("{\\fldrslt " + kLodz + "}"), std::string::npos);
        EXPECT_EQ(between(out, "p_picture"), "Brak danych graficznych o zasi\\u281\\'eagu.");
        // ASSERT stops at the first byte at or above 0x80. Such a byte would be read through the
        // declared code page and could differ between readers.
        for (unsigned char c : out)
            ASSERT_LT(c, 0x80) << "every byte of the document is ASCII";
    }
}

// The text "ł" (or the escape given) for bookmark "N" in a template whose
// \uc setting at that place varies.
struct UnicodeSkipCase {
    const char *what;
    std::string templateText;
    // Given through addRawText, so these bytes reach the library unconverted.
    std::string value; // Windows-1250 bytes, as the record holds them
    std::string expected;
};

// Lets gtest name a failing case by its description instead of dumping its bytes.
void PrintTo(const UnicodeSkipCase &c, std::ostream *os) { *os << c.what; }

class UnicodeSkip : public RtfFixture, public ::testing::WithParamInterface<UnicodeSkipCase> {};

TEST_P(UnicodeSkip, FallbackFitsTheSkipCount)
{
    DocumentDescription d;
    d.addRawText("N", GetParam().value.c_str());
    EXPECT_EQ(between(generate(d, GetParam().templateText), "N"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnicodeSkip,
    ::testing::Values(
        UnicodeSkipCase{"default skip of one", "{\\rtf1 " + RtfFixture::bookmark("N") + "}", "\xB3",
                        "\\u322\\'b3"},
        UnicodeSkipCase{"no fallback wanted", "{\\rtf1\\uc0 " + RtfFixture::bookmark("N") + "}", "\xB3",
                        "{\\uc1\\u322\\'b3}"},
        UnicodeSkipCase{"two fallback characters wanted",
                        "{\\rtf1\\uc2 " + RtfFixture::bookmark("N") + "}", "a\xB3 b",
                        "a{\\uc1\\u322\\'b3} b"},
        UnicodeSkipCase{"skip count ends with its group",
                        "{\\rtf1 {\\uc0 x}" + RtfFixture::bookmark("N") + "}", "\xB3", "\\u322\\'b3"},
        UnicodeSkipCase{"skip count set by the text itself", "{\\rtf1 " + RtfFixture::bookmark("N") + "}",
                        "{\\uc0 \xB3}\xB3", "{\\uc0 {\\uc1\\u322\\'b3}}\\u322\\'b3"},
        UnicodeSkipCase{"Windows-1250 escape of the text", "{\\rtf1 " + RtfFixture::bookmark("N") + "}",
                        "\\'b3\\'41", "\\u322\\'b3\\'41"},
        UnicodeSkipCase{"fallback given by the text stays", "{\\rtf1 " + RtfFixture::bookmark("N") + "}",
                        "\\u322\\'b3\\u322\xB3", "\\u322\\'b3\\u322\xB3"}),
    [](const ::testing::TestParamInfo<UnicodeSkipCase> &info) { return "case" + std::to_string(info.index); });

// Component file (its own code page) into a template (another code page).
struct ComponentCase {
    const char *what;
    std::string templateHead;
    std::string component;
    std::string expected;
};

void PrintTo(const ComponentCase &c, std::ostream *os) { *os << c.what; }

class ComponentCodePage : public RtfFixture, public ::testing::WithParamInterface<ComponentCase> {};

TEST_P(ComponentCodePage, EscapesReadTheSame)
{
    // The component goes next to the template and is inserted at the x_content bookmark.
    writeFile("czesc.rtf", QByteArray::fromStdString(GetParam().component));
    DocumentDescription d;
    d.addContentFile(dir(), "czesc.rtf");
    const std::string out = generate(d, GetParam().templateHead + bookmark("x_content") + "}");
    // Only the body is expected: the component's header and outer braces are gone, and a second
    // space follows \pard.
    EXPECT_EQ(between(out, "x_content"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComponentCodePage,
    ::testing::Values(
        ComponentCase{"same code page: copied as it is", kWordHead,
                      "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0 A;}}\\pard \\'b3\xB3\\par}",
                      "\\pard  \\'b3\xB3\\par"},
        ComponentCase{"Windows-1250 component into a LibreOffice template", kLibreOfficeHead,
                      "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0 A;}}\\pard \\'a3\\'f3d\xBF\\par}",
                      "\\pard  \\u321\\'a3\\u243\\'f3d\\u380\\'bf\\par"},
        ComponentCase{"Windows-1252 component into a Windows-1250 template", kWordHead,
                      "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 A;}}\\pard Espa\\'f1a \\'e9\\par}",
                      "\\pard  Espa\\u241\\'3fa \\u233\\'e9\\par"},
        ComponentCase{"fallbacks of the component's own \\u stay", kWordHead,
                      "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 A;}}\\pard \\u322\\'b3{\\uc0\\'e9}\\par}",
                      "\\pard  \\u322\\'b3{\\uc0{\\uc1\\u233\\'e9}}\\par"},
        ComponentCase{"binary data is not text", kWordHead,
                      "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 A;}}\\pard {\\*\\x\\bin3 \xE9\\'}\\par}",
                      "\\pard  {\\*\\x\\bin3 \xE9\\'}\\par"}),
    [](const ::testing::TestParamInfo<ComponentCase> &info) { return "case" + std::to_string(info.index); });
