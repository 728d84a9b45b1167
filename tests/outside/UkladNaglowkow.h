/* The sizes and offsets of the records shared by the program and its
 * libraries, as one list that the C and the C++ side of the test both
 * compute. */
#pragma once

#include "app/BibliotekaIntegracjiInterfejs.h"
#include "app/ParaParametru.h"
#include "rtf/RtfDataRec.h"

#define RV_UKLAD_NAGLOWKOW                                                                   \
    sizeof(TParaParametru), offsetof(TParaParametru, Wartosc), sizeof(TDzialkaVL),           \
        offsetof(TDzialkaVL, Identyfikator), sizeof(TRtfFileNameRec), sizeof(TRtfBookmarkRec), \
        sizeof(TRtfTableRec), offsetof(TRtfTableRec, BookmarkName),                          \
        sizeof(TRtfPictureTableRec), sizeof(TRtfHiperlinkRec), sizeof(TRtfDataRec),          \
        offsetof(TRtfDataRec, HiperlinkCount), sizeof(enum KxRtfResult)
