/* The headers that the program shares with its libraries, compiled as C (the
 * build fails when one of them is C++ only), and the layout that a library
 * written in C sees, for the test to compare with C++'s. */
#include "app/BibliotekaIntegracjiInterfejs.h"
#include "app/ParaParametru.h"
#include "rtf/RtfDataRec.h"

const size_t rv_uklad_c[] = {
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
    sizeof(enum KxRtfResult),
};

const size_t rv_uklad_c_liczba = sizeof rv_uklad_c / sizeof rv_uklad_c[0];
