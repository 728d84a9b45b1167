#pragma once
// Builds a TRtfDataRec the way the program fills it: texts given in Unicode
// are stored as Windows-1250, every array and text is kept alive here.

#include "rtf/RtfDataRec.h"

#include <QString>

#include <deque>
#include <string>
#include <vector>

class DocumentDescription {
public:
    void setTemplate(const QString &dir, const QString &fileName);
    void setOutput(const QString &dir, const QString &fileName);
    void addContentFile(const QString &dir, const QString &fileName);
    void addText(const QString &name, const QString &value);
    void addRawText(const std::string &name, const char *value);
    // Cells column-major: row r, column c is cells[c * rows + r].
    void addTable(const QString &name, int columns, int rows, const std::vector<QString> &cells,
                  const std::vector<int32_t> &widths);
    void addPictures(const QString &name, const std::vector<QString> &paths);
    void addHyperlink(const QString &name, const QString &target, const QString &text);

    // Valid while this object lives and is not changed.
    TRtfDataRec record() const;

    static void copyField(char (&field)[128], const QString &text);
    static TRtfFileNameRec fileName(const QString &dir, const QString &fileName);

private:
    const char *keep(const QString &text);

    TRtfFileNameRec template_{};
    TRtfFileNameRec output_{};
    std::deque<std::string> texts_;
    std::deque<std::vector<TRtfCellValueRec>> cells_;
    std::deque<std::vector<int32_t>> widths_;
    std::deque<std::vector<TRtfFileNameRec>> pictureFiles_;
    std::vector<TRtfFileNameRec> contentFiles_;
    std::vector<TRtfBookmarkRec> bookmarks_;
    std::vector<TRtfTableRec> tables_;
    std::vector<TRtfPictureTableRec> pictures_;
    std::vector<TRtfHiperlinkRec> hyperlinks_;
};
