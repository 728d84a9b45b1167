// The records that the program and its libraries share have one layout,
// whether the library is written in C or in C++.
#include "tests/outside/UkladNaglowkow.h"

#include <gtest/gtest.h>
#include <vector>

extern "C" const size_t rv_uklad_c[];
extern "C" const size_t rv_uklad_c_liczba;

TEST(NaglowkiWspolne, CAndCppSeeTheSameLayout)
{
    const std::vector<size_t> cpp = {RV_UKLAD_NAGLOWKOW};
    EXPECT_EQ(std::vector<size_t>(rv_uklad_c, rv_uklad_c + rv_uklad_c_liczba), cpp);
}
