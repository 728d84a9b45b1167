/*
 * Feed hands each byte to the syntax check first and routes it by what the check says it is: \bin
 * data only follows the current keep-or-drop mode, while every other byte also drives the two
 * marker matchers, the name capture and the cutting of segments. Finish stores the last segment
 * and returns the check's first fault.
 */
#include "rtf/TemplateScanner.h"

void TemplateScanner::Feed(const char *data, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        if (syntax_.Feed(data[i]) == RtfSyntaxCheck::Byte::Binary)
            FeedBinary(data[i]);
        else
            FeedByte(data[i]);
    }
}

RtfSyntaxCheck::Fault TemplateScanner::Finish()
{
    segments_.push_back(std::move(segment_));
    segment_.clear();
    return syntax_.Finish();
}

void TemplateScanner::FeedByte(char c)
{
    if (start_.Feed(c))
        nameMode_ = true;
    if (end_.Feed(c))
        endPending_ = true;
    if (c == '{' || c == '}')
        skip_ = false;

    if (nameMode_) {
        segment_ += c;
        if (c == '}') {
            segments_.push_back(std::move(segment_));
            segment_.clear();
            nameMode_ = false;
            skip_ = true;
        } else if (c != ' ') {
            name_ += c;
        }
    } else if (!skip_) {
        segment_ += c;
    }

    // The name is stored only after the byte that completes the end marker has been handled, so
    // names come in the order their end markers appear.
    if (endPending_) {
        names_.push_back(std::move(name_));
        name_.clear();
        endPending_ = false;
    }
}

// Binary data goes where the bytes around it go: kept, or dropped with the
// placeholder that it belongs to.
void TemplateScanner::FeedBinary(char c)
{
    if (nameMode_ || !skip_)
        segment_ += c;
}
