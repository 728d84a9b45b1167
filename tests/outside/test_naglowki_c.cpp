// The records that the program and its libraries share have one layout,
// whether the library is written in C or in C++.
#include "app/BibliotekaIntegracjiInterfejs.h"
#include "app/ParaParametru.h"
#include "rtf/RtfDataRec.h"

#include <gtest/gtest.h>
#include <vector>

extern "C" const size_t rv_uklad_c[];
extern "C" const size_t rv_uklad_c_liczba;

TEST(NaglowkiWspolne, CAndCppSeeTheSameLayout)
{
    const std::vector<size_t> cpp = {
        sizeof(TParaParametru),
        offsetof(TParaParametru, Wartosc),
        sizeof(TDzialkaVL),
        offsetof(TDzialkaVL, Identyfikator),
        sizeof(TRtfFileNameRec),
        sizeof(TRtfBookmarkRec),
        sizeof(TRtfTableRec),
        offsetof(TRtfTableRec, BookmarkName),
        sizeof(TRtfPictureTableRec),
        sizeof(TRtfHiperlinkRec),
        sizeof(TRtfDataRec),
        offsetof(TRtfDataRec, HiperlinkCount),
        sizeof(KxRtfResult),
    };
    EXPECT_EQ(std::vector<size_t>(rv_uklad_c, rv_uklad_c + rv_uklad_c_liczba), cpp);
}
