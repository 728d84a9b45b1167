#include "rtf/RtfSyntaxCheck.h"

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

void RtfSyntaxCheck::Feed(const char *data, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        Feed(data[i]);
}

void RtfSyntaxCheck::Feed(char c)
{
    if (fault_ == Fault::None) {
        switch (state_) {
        case State::Text: FeedText(c); break;
        case State::Backslash:
            if (isLetter(c)) {
                state_ = State::Letters;
                word_.assign(1, c);
                letters_ = 1;
            } else {
                state_ = State::Text; // a control symbol such as \{ or \'
            }
            break;
        case State::Letters: FeedLetters(c); break;
        case State::Digits: FeedDigits(c); break;
        case State::Binary:
            if (--binaryLeft_ == 0)
                state_ = State::Text;
            break;
        }
    }
    ++offset_;
}

void RtfSyntaxCheck::FeedText(char c)
{
    if (c == '\\') {
        state_ = State::Backslash;
    } else if (c == '{') {
        ++depth_;
    } else if (c == '}') {
        if (depth_ == 0)
            SetFault(Fault::UnbalancedBrace);
        else
            --depth_;
    }
}

void RtfSyntaxCheck::FeedLetters(char c)
{
    if (isLetter(c)) {
        if (++letters_ > kMaxWordLetters)
            SetFault(Fault::EndlessControlWord);
        else
            word_ += c;
        return;
    }
    if (isDigit(c) || c == '-') {
        state_ = State::Digits;
        negative_ = c == '-';
        digits_ = negative_ ? 0 : 1;
        parameter_ = negative_ ? 0 : uint64_t(c - '0');
        return;
    }
    EndControlWord(c);
}

void RtfSyntaxCheck::FeedDigits(char c)
{
    if (isDigit(c)) {
        if (++digits_ > kMaxParameterDigits)
            SetFault(Fault::EndlessControlWord);
        else
            parameter_ = parameter_ * 10 + uint64_t(c - '0');
        return;
    }
    EndControlWord(c);
}

// \binN is followed by N raw bytes, braces included, that are no RTF text.
void RtfSyntaxCheck::EndControlWord(char delimiter)
{
    const bool binary = word_ == "bin" && !negative_ && parameter_ > 0;
    state_ = State::Text;
    word_.clear();
    negative_ = false;
    const uint64_t length = parameter_;
    parameter_ = 0;
    if (binary) {
        state_ = State::Binary;
        binaryLeft_ = length;
        if (delimiter != ' ' && --binaryLeft_ == 0)
            state_ = State::Text;
        return;
    }
    if (delimiter != ' ')
        FeedText(delimiter);
}

RtfSyntaxCheck::Fault RtfSyntaxCheck::Finish()
{
    if (fault_ == Fault::None && (depth_ > 0 || state_ == State::Binary))
        SetFault(Fault::EndsInsideGroup);
    return fault_;
}

void RtfSyntaxCheck::SetFault(Fault fault)
{
    fault_ = fault;
    faultOffset_ = offset_;
}

const char *RtfSyntaxCheck::Describe(Fault fault)
{
    switch (fault) {
    case Fault::None: return "";
    case Fault::UnbalancedBrace: return "nawias zamykający bez otwierającego";
    case Fault::EndsInsideGroup: return "tekst kończy się wewnątrz grupy";
    case Fault::EndlessControlWord: return "słowo sterujące bez końca";
    }
    return "";
}
