#include "rtf/TemplateScanner.h"

void TemplateScanner::Feed(const char *data, size_t size)
{
    syntax_.Feed(data, size);
    for (size_t i = 0; i < size; ++i)
        FeedByte(data[i]);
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

    if (endPending_) {
        names_.push_back(std::move(name_));
        name_.clear();
        endPending_ = false;
    }
}
