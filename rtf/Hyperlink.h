#pragma once
// A hyperlink for a "_hyperlink" bookmark, and its RTF field.

#include <string>

struct CHyperlink {
    std::string Target;
    std::string Text;
};

// One field group; target and text are written as they stand.
std::string HyperlinkToRtf(const std::string &target, const std::string &text);
