#pragma once
// The document description that the program hands to KxRtf, and the exports
// through which it does so. Both sides include this one header, so the layout
// is the same on both. Texts are NUL-terminated Windows-1250; the name fields
// hold at most 127 characters. Pointers have the platform's natural size; the
// offsets below are checked for 32-bit (the historic layout) and 64-bit builds.

#include <cstddef>
#include <cstdint>

extern "C" {

// A file: name and directory ("\" or "/" as separator, trailing one optional).
struct TRtfFileNameRec {
    int32_t Reserved;
    char FileName[128];
    char Dir[128];
};
using TRtfFileNameTab = const TRtfFileNameRec *;

// A text bookmark; Value is written as it stands (it may carry RTF control
// words); null is an empty text.
struct TRtfBookmarkRec {
    const char *Value;
    char Name[128];
};
using TRtfBookmarkTab = const TRtfBookmarkRec *;

using TRtfCellValueRec = const char *;
using TRtfCellValueTab = const TRtfCellValueRec *;

// A bordered table. Cells are column-major: row r, column c is element
// c * RowCount + r. Widths are in units of 85 twips.
struct TRtfTableRec {
    int32_t Reserved;
    int32_t ColCount;
    int32_t RowCount;
    TRtfCellValueTab Cells;
    int32_t CellCount;
    const int32_t *ColWidths;
    int32_t ColWidthCount;
    char BookmarkName[128];
};
using TRtfTableTab = const TRtfTableRec *;

// Raster pictures put in place of one bookmark, one after another.
struct TRtfPictureTableRec {
    int32_t Reserved;
    TRtfFileNameTab Files;
    int32_t FileCount;
    char BookmarkName[128];
};
using TRtfPictureTableTab = const TRtfPictureTableRec *;

struct TRtfHiperlinkRec {
    const char *Text;
    const char *Target;
    char BookmarkName[128];
};
using TRtfHiperlinkTab = const TRtfHiperlinkRec *;

// One document: output, template and what goes in place of the bookmarks.
// A pointer whose count is 0 may be null.
struct TRtfDataRec {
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
};

// Results of KxRtfMakeRtfDocument: 0 only when the document was written.
enum KxRtfResult : int32_t {
    kxRtfOk = 0,
    kxRtfInvalidDescription = 1,  // null record, negative count, null array
    kxRtfTemplateUnreadable = 2,
    kxRtfTemplateMalformed = 3,   // unbalanced braces, endless control word
    kxRtfContentFileFailed = 4,   // a component file unreadable or malformed
    kxRtfOutputUnwritable = 5,
    kxRtfInternalError = 6
};

// parentWindow is accepted for the historic signature and not used.
using TKxRtfMakeRtfDocument = int32_t (*)(void *parentWindow, const TRtfDataRec *data);
using TKxRtfTest = int32_t (*)();

} // extern "C"

namespace kxrtf_layout {

constexpr bool kWide = sizeof(void *) == 8;
constexpr size_t at(size_t narrow, size_t wide) { return kWide ? wide : narrow; }

static_assert(sizeof(void *) == 4 || sizeof(void *) == 8, "unexpected pointer size");

static_assert(sizeof(TRtfFileNameRec) == 260);
static_assert(offsetof(TRtfFileNameRec, FileName) == 4);
static_assert(offsetof(TRtfFileNameRec, Dir) == 132);

static_assert(sizeof(TRtfBookmarkRec) == at(132, 136));
static_assert(offsetof(TRtfBookmarkRec, Name) == at(4, 8));

static_assert(sizeof(TRtfTableRec) == at(156, 176));
static_assert(offsetof(TRtfTableRec, ColCount) == 4);
static_assert(offsetof(TRtfTableRec, RowCount) == 8);
static_assert(offsetof(TRtfTableRec, Cells) == at(12, 16));
static_assert(offsetof(TRtfTableRec, CellCount) == at(16, 24));
static_assert(offsetof(TRtfTableRec, ColWidths) == at(20, 32));
static_assert(offsetof(TRtfTableRec, ColWidthCount) == at(24, 40));
static_assert(offsetof(TRtfTableRec, BookmarkName) == at(28, 44));

static_assert(sizeof(TRtfPictureTableRec) == at(140, 152));
static_assert(offsetof(TRtfPictureTableRec, Files) == at(4, 8));
static_assert(offsetof(TRtfPictureTableRec, FileCount) == at(8, 16));
static_assert(offsetof(TRtfPictureTableRec, BookmarkName) == at(12, 20));

static_assert(sizeof(TRtfHiperlinkRec) == at(136, 144));
static_assert(offsetof(TRtfHiperlinkRec, Target) == at(4, 8));
static_assert(offsetof(TRtfHiperlinkRec, BookmarkName) == at(8, 16));

static_assert(sizeof(TRtfDataRec) == at(564, 608));
static_assert(offsetof(TRtfDataRec, Output) == 4);
static_assert(offsetof(TRtfDataRec, Template) == 264);
static_assert(offsetof(TRtfDataRec, ContentFiles) == at(524, 528));
static_assert(offsetof(TRtfDataRec, ContentFileCount) == at(528, 536));
static_assert(offsetof(TRtfDataRec, Bookmarks) == at(532, 544));
static_assert(offsetof(TRtfDataRec, BookmarkCount) == at(536, 552));
static_assert(offsetof(TRtfDataRec, PictureTables) == at(540, 560));
static_assert(offsetof(TRtfDataRec, PictureTableCount) == at(544, 568));
static_assert(offsetof(TRtfDataRec, Tables) == at(548, 576));
static_assert(offsetof(TRtfDataRec, TableCount) == at(552, 584));
static_assert(offsetof(TRtfDataRec, Hiperlinks) == at(556, 592));
static_assert(offsetof(TRtfDataRec, HiperlinkCount) == at(560, 600));

} // namespace kxrtf_layout
