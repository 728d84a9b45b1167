// The pattern engine: the library's three patterns over the cases that
// matter to their callers, and the set text of a character run.

#include "operators/Pattern.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

struct LinkCase {
    const char *subject;
    bool matched;
    TCzesciLacza expected;
};

class LinkPattern : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkPattern, TakesTheLinkApart)
{
    const LinkCase &c = GetParam();
    const TCzesciLacza got = RozbierzTekstLacza(c.subject);
    EXPECT_EQ(got.Prefix, c.expected.Prefix);
    EXPECT_EQ(got.KluczSerwera, c.matched ? "Data Source=" : "");
    EXPECT_EQ(got.KluczBazy, c.matched ? "Initial Catalog=" : "");
    EXPECT_EQ(got.Serwer, c.expected.Serwer);
    EXPECT_EQ(got.Baza, c.expected.Baza);
    EXPECT_EQ(got.Reszta, c.expected.Reszta);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkPattern,
    ::testing::Values(
        // The library's own form with a login part: first form.
        LinkCase{"Provider=QPSQL;Persist Security Info=True;Data Source=db1:5432;Initial Catalog=rolvana;"
                 "User ID=jan;Password=x;",
                 true,
                 {"Provider=QPSQL;Persist Security Info=True;", "", "", "User ID=jan;Password=x;", "db1:5432",
                  "rolvana"}},
        // No ";" after the database: the second form, the database runs to the end.
        LinkCase{"Provider=QPSQL;Persist Security Info=True;Data Source=db1;Initial Catalog=rolvana", true,
                 {"Provider=QPSQL;Persist Security Info=True;", "", "", "", "db1", "rolvana"}},
        // The prefix needs at least one character.
        LinkCase{"Data Source=db1;Initial Catalog=rolvana;", false, {}},
        // The catalog before the data source matches nothing.
        LinkCase{"Provider=X;Initial Catalog=rolvana;Data Source=db1;", false, {}},
        // Two data sources: the prefix ends before the first that lets the rest match.
        LinkCase{"P;Data Source=a;Data Source=b;Initial Catalog=c;", true,
                 {"P;Data Source=a;", "", "", "", "b", "c"}},
        LinkCase{"P;Data Source=a;Initial Catalog=b;Data Source=c;Initial Catalog=d;", true,
                 {"P;", "", "", "Data Source=c;Initial Catalog=d;", "a", "b"}}));

TEST(NamePattern, SplitsTheFirstWordFromTheRest)
{
    const struct {
        const char *name, *first, *rest;
    } cases[] = {
        {"Jan Kowalski", "Jan", "Kowalski"},
        {"Jan Maria Kowalski", "Jan", "Maria Kowalski"},
        {"Jan", "Jan", ""},
        {"Jan Kowalski   ", "Jan", "Kowalski"},
        {"Jan   Kowalski", "Jan", "Kowalski"},
        {" Jan Kowalski", "", ""},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        std::string first = "stale", rest = "stale";
        PodzielTekstNazwy(c.name, first, rest);
        EXPECT_EQ(first, c.first) << c.name;
        EXPECT_EQ(rest, c.rest) << c.name;
    }
}

bool MatchesWhole(const std::string &setText, const std::string &subject)
{
    std::unique_ptr<TPattern> p(Seq(CharSet(setText)));
    p->SetSubject(subject);
    return p->MatchAll();
}

TEST(CharSetText, DotsBetweenTwoCharactersMakeARange)
{
    EXPECT_TRUE(MatchesWhole("a..d", "abcd"));
    EXPECT_FALSE(MatchesWhole("a..d", "abe"));
    EXPECT_FALSE(MatchesWhole("a..d", "."));
    // Trailing dots stand for themselves.
    EXPECT_TRUE(MatchesWhole("a..", "a.a."));
    EXPECT_FALSE(MatchesWhole("a..", "ab"));
    // A run needs a character unless the set holds code 0.
    EXPECT_FALSE(MatchesWhole("a", ""));
    EXPECT_TRUE(MatchesWhole(std::string("a") + '\0', ""));
}

TEST(CharSetText, MaxLenBoundsTheRun)
{
    for (const auto &[subject, whole] : {std::pair{"ab", true}, {"abc", false}}) {
        std::unique_ptr<TPattern> p(Seq(CharSet("a..z", 2)));
        p->SetSubject(subject);
        EXPECT_EQ(p->MatchAll(), whole) << subject;
    }
}

} // namespace
