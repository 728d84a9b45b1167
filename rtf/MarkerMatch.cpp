/*
 * count_ is the number of marker bytes matched so far, and so the position of the marker byte
 * compared next.
 */
#include "rtf/MarkerMatch.h"

#include <cstring>

MarkerMatch::MarkerMatch(const char *marker)
    : marker_(marker), length_(int(std::strlen(marker)))
{
}

bool MarkerMatch::Feed(char c)
{
    if (c != marker_[count_]) {
        count_ = 0;
        return false;
    }
    if (++count_ < length_)
        return false;
    count_ = 0;
    return true;
}
