#pragma once
// The exports of the RTF document library. The program loads the library by
// path and looks these up by name; the types of RtfDataRec.h describe them.

#include "rtf/RtfDataRec.h"

#define KXRTF_EXPORT __attribute__((visibility("default")))

extern "C" {

// Writes the document that data describes. 0 when it was written, else a
// KxRtfResult; the reason has been shown in a message box.
KXRTF_EXPORT int32_t KxRtfMakeRtfDocument(void *parentWindow, const TRtfDataRec *data);

// Answers 0: the library is present.
KXRTF_EXPORT int32_t KxRtfTest();
}
