#pragma once
// Cuts an RTF template at its bookmarks. Segment k is the template up to and
// including the k-th bookmark-start group; the last segment is the rest.
// Name k is the k-th bookmark's name, taken when its end marker is seen. The
// text right after a start group up to the next brace (the placeholder) is
// dropped. The input may come in blocks of any size: all state carries over.
// The same pass checks that the template is well formed. \bin data is no RTF
// text: a marker or brace inside it means nothing.

#include "rtf/KxArray.h"
#include "rtf/MarkerMatch.h"
#include "rtf/RtfSyntaxCheck.h"

#include <cstddef>
#include <string>

class TemplateScanner {
public:
    TemplateScanner() { syntax_.RequireRtfStart(); }

    void Feed(const char *data, size_t size);
    // Ends the template; returns the first syntax fault.
    RtfSyntaxCheck::Fault Finish();

    const CKxArray<std::string> &Segments() const { return segments_; }
    const CKxArray<std::string> &BookmarkNames() const { return names_; }
    const RtfSyntaxCheck &Syntax() const { return syntax_; }

private:
    void FeedByte(char c);
    void FeedBinary(char c);

    CKxArray<std::string> segments_;
    CKxArray<std::string> names_;
    std::string segment_;
    std::string name_;
    MarkerMatch start_{"{\\*\\bkmkstart "};
    MarkerMatch end_{"{\\*\\bkmkend "};
    bool nameMode_ = false;
    bool skip_ = false;
    bool endPending_ = false;
    RtfSyntaxCheck syntax_;
};
