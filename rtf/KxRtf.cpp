/*
 * Holds the exported entry points. KxRtfMakeRtfDocument rejects a null record, loads the
 * description into a report instance and generates the document. Any C++ exception becomes
 * kxRtfInternalError after a message box.
 */
#include "rtf/KxRtf.h"

#include "rtf/LibraryMessage.h"
#include "rtf/RtfReportInstance.h"

#include <exception>

namespace {

// Nothing may unwind into the caller, which is not necessarily C++.
int32_t reportInternalError(const char *what)
{
    // The inner try keeps a failure of the message box itself from escaping.
    try {
        ShowLibraryMessage(QStringLiteral("Błąd tworzenia dokumentu: %1").arg(QString::fromUtf8(what)),
                           platform::ui::Icon::Error);
    } catch (...) {
    }
    return kxRtfInternalError;
}

int32_t makeDocument(void *parentWindow, const TRtfDataRec *data)
{
    CRtfReportInstance report(parentWindow, data);
    // A description that fails to load ends here with kxRtfInvalidDescription; otherwise the
    // result of Generate is passed on as it is.
    if (!report.LoadDescription())
        return kxRtfInvalidDescription;
    return report.Generate();
}

} // namespace

extern "C" KXRTF_EXPORT int32_t KxRtfMakeRtfDocument(void *parentWindow, const TRtfDataRec *data)
{
    if (!data)
        return kxRtfInvalidDescription;
    try {
        return makeDocument(parentWindow, data);
    } catch (const std::exception &e) {
        return reportInternalError(e.what());
    } catch (...) {
        return reportInternalError("nieznany wyjątek");
    }
}

extern "C" KXRTF_EXPORT int32_t KxRtfTest()
{
    return 0;
}
