/*
 * Builds an RTF HYPERLINK field: the target quoted in the instruction, and the text as the shown
 * result.
 */
#include "rtf/Hyperlink.h"

std::string HyperlinkToRtf(const std::string &target, const std::string &text)
{
    return "{\\field{\\*\\fldinst HYPERLINK \"" + target + "\"}{\\fldrslt " + text + "}}";
}
