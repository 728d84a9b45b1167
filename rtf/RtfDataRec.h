#pragma once
/* The document description that the program hands to KxRtf, and the exports
 * through which it does so. Both sides include this one header, so the layout
 * is the same on both; it is plain C as well as C++, so that a library
 * written in either reads it. Texts are NUL-terminated Windows-1250; the name
 * fields hold at most 127 characters. Pointers have the platform's natural
 * size; the offsets below are checked for 32-bit (the historic layout) and
 * 64-bit builds. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// A file: name and directory ("\" or "/" as separator, trailing one optional).
typedef struct TRtfFileNameRec {
    int32_t Reserved;
    char FileName[128];
    char Dir[128];
} TRtfFileNameRec;
typedef const TRtfFileNameRec *TRtfFileNameTab;

// A text bookmark; Value is written as it stands (it may carry RTF control
// words); null is an empty text.
typedef struct TRtfBookmarkRec {
    const char *Value;
    char Name[128];
} TRtfBookmarkRec;
typedef const TRtfBookmarkRec *TRtfBookmarkTab;

typedef const char *TRtfCellValueRec;
typedef const TRtfCellValueRec *TRtfCellValueTab;

// A bordered table. Cells are column-major: row r, column c is element
// c * RowCount + r. Widths are in units of 85 twips.
typedef struct TRtfTableRec {
    int32_t Reserved;
    int32_t ColCount;
    int32_t RowCount;
    TRtfCellValueTab Cells;
    int32_t CellCount;
    const int32_t *ColWidths;
    int32_t ColWidthCount;
    char BookmarkName[128];
} TRtfTableRec;
typedef const TRtfTableRec *TRtfTableTab;

// Raster pictures put in place of one bookmark, one after another.
typedef struct TRtfPictureTableRec {
    int32_t Reserved;
    TRtfFileNameTab Files;
    int32_t FileCount;
    char BookmarkName[128];
} TRtfPictureTableRec;
typedef const TRtfPictureTableRec *TRtfPictureTableTab;

typedef struct TRtfHiperlinkRec {
    const char *Text;
    const char *Target;
    char BookmarkName[128];
} TRtfHiperlinkRec;
typedef const TRtfHiperlinkRec *TRtfHiperlinkTab;

// One document: output, template and what goes in place of the bookmarks.
// A pointer whose count is 0 may be null.
typedef struct TRtfDataRec {
    int32_t Reserved;
    TRtfFileNameRec Output;
    TRtfFileNameRec Template;
    TRtfFileNameTab ContentFiles;
    int32_t ContentFileCount;
    TRtfBookmarkTab Bookmarks;
    int32_t BookmarkCount;
    TRtfPictureTableTab PictureTables;
    int32_t PictureTableCount;
    TRtfTableTab Tables;
    int32_t TableCount;
    TRtfHiperlinkTab Hiperlinks;
    int32_t HiperlinkCount;
} TRtfDataRec;

// Results of KxRtfMakeRtfDocument: 0 only when the document was written.
// In C++ the enumeration keeps the 32-bit type of the result it names.
enum KxRtfResult
#ifdef __cplusplus
    : int32_t
#endif
{
    kxRtfOk = 0,
    kxRtfInvalidDescription = 1,  // null record, negative count, null array
    kxRtfTemplateUnreadable = 2,
    kxRtfTemplateMalformed = 3,   // unbalanced braces, endless control word
    kxRtfContentFileFailed = 4,   // a component file unreadable or malformed
    kxRtfOutputUnwritable = 5,
    kxRtfInternalError = 6
};

// parentWindow is accepted for the historic signature and not used.
typedef int32_t (*TKxRtfMakeRtfDocument)(void *parentWindow, const TRtfDataRec *data);
typedef int32_t (*TKxRtfTest)(void);

#ifdef __cplusplus
} // extern "C"
#endif

// The layout, checked by the compiler of either language.
#ifdef __cplusplus
#define KXRTF_LAYOUT(c) static_assert(c, #c)
#else
#define KXRTF_LAYOUT(c) _Static_assert(c, #c)
#endif
// An offset or size on a 32-bit (narrow) and a 64-bit (wide) build.
#define KXRTF_AT(narrow, wide) (sizeof(void *) == 8 ? (size_t)(wide) : (size_t)(narrow))

KXRTF_LAYOUT(sizeof(void *) == 4 || sizeof(void *) == 8);

KXRTF_LAYOUT(sizeof(TRtfFileNameRec) == 260);
KXRTF_LAYOUT(offsetof(TRtfFileNameRec, FileName) == 4);
KXRTF_LAYOUT(offsetof(TRtfFileNameRec, Dir) == 132);

KXRTF_LAYOUT(sizeof(TRtfBookmarkRec) == KXRTF_AT(132, 136));
KXRTF_LAYOUT(offsetof(TRtfBookmarkRec, Name) == KXRTF_AT(4, 8));

KXRTF_LAYOUT(sizeof(TRtfTableRec) == KXRTF_AT(156, 176));
KXRTF_LAYOUT(offsetof(TRtfTableRec, ColCount) == 4);
KXRTF_LAYOUT(offsetof(TRtfTableRec, RowCount) == 8);
KXRTF_LAYOUT(offsetof(TRtfTableRec, Cells) == KXRTF_AT(12, 16));
KXRTF_LAYOUT(offsetof(TRtfTableRec, CellCount) == KXRTF_AT(16, 24));
KXRTF_LAYOUT(offsetof(TRtfTableRec, ColWidths) == KXRTF_AT(20, 32));
KXRTF_LAYOUT(offsetof(TRtfTableRec, ColWidthCount) == KXRTF_AT(24, 40));
KXRTF_LAYOUT(offsetof(TRtfTableRec, BookmarkName) == KXRTF_AT(28, 44));

KXRTF_LAYOUT(sizeof(TRtfPictureTableRec) == KXRTF_AT(140, 152));
KXRTF_LAYOUT(offsetof(TRtfPictureTableRec, Files) == KXRTF_AT(4, 8));
KXRTF_LAYOUT(offsetof(TRtfPictureTableRec, FileCount) == KXRTF_AT(8, 16));
KXRTF_LAYOUT(offsetof(TRtfPictureTableRec, BookmarkName) == KXRTF_AT(12, 20));

KXRTF_LAYOUT(sizeof(TRtfHiperlinkRec) == KXRTF_AT(136, 144));
KXRTF_LAYOUT(offsetof(TRtfHiperlinkRec, Target) == KXRTF_AT(4, 8));
KXRTF_LAYOUT(offsetof(TRtfHiperlinkRec, BookmarkName) == KXRTF_AT(8, 16));

KXRTF_LAYOUT(sizeof(TRtfDataRec) == KXRTF_AT(564, 608));
KXRTF_LAYOUT(offsetof(TRtfDataRec, Output) == 4);
KXRTF_LAYOUT(offsetof(TRtfDataRec, Template) == 264);
KXRTF_LAYOUT(offsetof(TRtfDataRec, ContentFiles) == KXRTF_AT(524, 528));
KXRTF_LAYOUT(offsetof(TRtfDataRec, ContentFileCount) == KXRTF_AT(528, 536));
KXRTF_LAYOUT(offsetof(TRtfDataRec, Bookmarks) == KXRTF_AT(532, 544));
KXRTF_LAYOUT(offsetof(TRtfDataRec, BookmarkCount) == KXRTF_AT(536, 552));
KXRTF_LAYOUT(offsetof(TRtfDataRec, PictureTables) == KXRTF_AT(540, 560));
KXRTF_LAYOUT(offsetof(TRtfDataRec, PictureTableCount) == KXRTF_AT(544, 568));
KXRTF_LAYOUT(offsetof(TRtfDataRec, Tables) == KXRTF_AT(548, 576));
KXRTF_LAYOUT(offsetof(TRtfDataRec, TableCount) == KXRTF_AT(552, 584));
KXRTF_LAYOUT(offsetof(TRtfDataRec, Hiperlinks) == KXRTF_AT(556, 592));
KXRTF_LAYOUT(offsetof(TRtfDataRec, HiperlinkCount) == KXRTF_AT(560, 600));

#undef KXRTF_AT
#undef KXRTF_LAYOUT
