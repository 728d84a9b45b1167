#pragma once
// The report of one export call: copies the caller's description record into
// the report's own maps and lists at the start, and never touches the record
// afterwards.

#include "rtf/RtfDataRec.h"
#include "rtf/RtfReport.h"

#include <string>

class CRtfReportInstance : public CRtfReport {
public:
    CRtfReportInstance(void *parentWindow, const TRtfDataRec *description);

    bool LoadDescription() override;

private:
    QString DescriptionFault() const;
    void LoadPaths();
    void LoadContentFiles();
    void LoadBookmarks();
    void LoadTables();
    void LoadPictures();
    void LoadHyperlinks();

    static std::string FullPath(const TRtfFileNameRec &file);
    static std::string FieldText(const char (&field)[128]);
    static std::string PointerText(const char *text);

    void *ParentWindow;
    const TRtfDataRec *Description;
};
