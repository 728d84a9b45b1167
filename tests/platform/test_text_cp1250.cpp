// Windows-1250: which characters the code page holds, and the round trip of
// the texts the binary records carry.
#include "platform/text/Cp1250.h"

#include <gtest/gtest.h>

using namespace platform::text;

TEST(Cp1250, HoldsPolishLettersAndRefusesWhatItLacks)
{
    const struct {
        char16_t c;
        bool held;
    } cases[] = {
        {u'a', true},      {u'ą', true}, {u'Ł', true}, {u'ź', true}, {u'Ż', true},
        {u'§', true},      {u'€', true}, {u'ñ', false}, {u'ø', false}, {u'Ω', false},
        {u'\u4e2d', false},
    };
    for (const auto &k : cases)
        EXPECT_EQ(inCp1250(QChar(k.c)), k.held) << QString(QChar(k.c)).toStdString();
}

TEST(Cp1250, PolishTextRoundTrips)
{
    const QString text = QString::fromUtf8("Zażółć gęślą jaźń ŁÓDŹ");
    EXPECT_EQ(fromCp1250(toCp1250(text)), text);
    EXPECT_EQ(toCp1250(text).size(), text.size());
}
