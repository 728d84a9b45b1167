#pragma once
// The RTF of one raster picture for a "_picture" bookmark: a picture group
// holding a Windows metafile whose only drawing is the bitmap stretched over
// its own size, followed by a paragraph mark.

#include <QString>
#include <string>

// Empty, after a message box, when the file cannot be decoded.
std::string PictureToRtf(const QString &path);
