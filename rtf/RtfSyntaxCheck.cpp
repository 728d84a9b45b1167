#include "rtf/RtfSyntaxCheck.h"

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

constexpr char kRtfStart[] = "{\\rtf";
constexpr uint64_t kRtfStartLength = sizeof kRtfStart - 1;
constexpr int kMaxUnicodeSkip = 255;

} // namespace

void RtfSyntaxCheck::Feed(const char *data, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        Feed(data[i]);
}

RtfSyntaxCheck::Byte RtfSyntaxCheck::Feed(char c)
{
    // While requireStart_ holds, each of the first five bytes must match "{\rtf"; for example
    // "{\rtx" faults at offset 4.
    if (requireStart_ && offset_ < kRtfStartLength && c != kRtfStart[offset_])
        SetFault(Fault::NotRtf);
    // Reset on every byte, so it is true only when this byte's CountCharacter used up a fallback.
    wasFallback_ = false;
    Byte kind = Byte::Markup;
    switch (state_) {
    case State::Text: kind = FeedText(c); break;
    case State::Backslash:
        if (isLetter(c)) {
            state_ = State::Letters;
            word_.assign(1, c);
            letters_ = 1;
        } else if (c == '\'') {
            state_ = State::Quote;
            kind = Byte::Pending;
        } else {
            state_ = State::Text; // a control symbol such as \{ or \~
            CountCharacter();
        }
        break;
    case State::Letters: kind = FeedLetters(c); break;
    case State::Digits: kind = FeedDigits(c); break;
    case State::Quote:
    case State::Hex: kind = FeedHex(c); break;
    case State::Binary:
        // The byte that brings binaryLeft_ to 0 is the last payload byte; the next byte is read as
        // text again.
        if (--binaryLeft_ == 0)
            state_ = State::Text;
        kind = Byte::Binary;
        break;
    }
    // The offset advances only after the byte is handled, so a fault records the offset of the
    // byte that caused it.
    ++offset_;
    return kind;
}

RtfSyntaxCheck::Byte RtfSyntaxCheck::FeedText(char c)
{
    switch (c) {
    case '\\':
        state_ = State::Backslash;
        return Byte::Pending;
    case '{':
        fallbackLeft_ = 0;
        // A nested group, like any text byte, ends the header, so later charset words no longer
        // change the code page.
        if (++depth_ > 1)
            inHeader_ = false;
        return Byte::Markup;
    case '}':
        fallbackLeft_ = 0;
        if (depth_ == 0) {
            SetFault(Fault::UnbalancedBrace);
            return Byte::Markup;
        }
        --depth_;
        while (!ucChanges_.empty() && ucChanges_.back().first > depth_)
            ucChanges_.pop_back();
        return Byte::Markup;
    case '\r':
    case '\n':
        return Byte::Markup; // readers ignore line ends
    default:
        inHeader_ = false;
        CountCharacter();
        return Byte::Text;
    }
}

RtfSyntaxCheck::Byte RtfSyntaxCheck::FeedLetters(char c)
{
    if (isLetter(c)) {
        // Letters past kMaxWordLetters fault and are not added, so word_ never grows beyond the
        // limit.
        if (++letters_ > kMaxWordLetters)
            SetFault(Fault::EndlessControlWord);
        else
            word_ += c;
        return Byte::Markup;
    }
    if (isDigit(c) || c == '-') {
        state_ = State::Digits;
        // A '-' starts the parameter with no digits yet: \li-25 gives negative_ with parameter_
        // 25, read later as -25.
        negative_ = c == '-';
        digits_ = negative_ ? 0 : 1;
        parameter_ = negative_ ? 0 : uint64_t(c - '0');
        return Byte::Markup;
    }
    return EndControlWord(c);
}

RtfSyntaxCheck::Byte RtfSyntaxCheck::FeedDigits(char c)
{
    if (isDigit(c)) {
        // Digits past kMaxParameterDigits fault and are not added to parameter_.
        if (++digits_ > kMaxParameterDigits)
            SetFault(Fault::EndlessControlWord);
        else
            parameter_ = parameter_ * 10 + uint64_t(c - '0');
        return Byte::Markup;
    }
    return EndControlWord(c);
}

// \' takes two hex digits; anything else ends it, and the byte is read anew.
RtfSyntaxCheck::Byte RtfSyntaxCheck::FeedHex(char c)
{
    const int value = hexValue(c);
    // A non-hex byte is read as text. In "\'4x" the half byte from '4' is dropped and 'x' becomes
    // text.
    if (value < 0) {
        state_ = State::Text;
        return FeedText(c);
    }
    if (state_ == State::Quote) {
        state_ = State::Hex;
        // The first digit gives the high half: "\'e9" gives 0xE0 here and 0xE9 after the second
        // digit.
        escaped_ = static_cast<unsigned char>(value << 4);
        return Byte::Pending;
    }
    state_ = State::Text;
    escaped_ = static_cast<unsigned char>(escaped_ | value);
    inHeader_ = false;
    CountCharacter();
    return Byte::Escape;
}

// \binN is followed by N raw bytes, braces included, that are no RTF text.
RtfSyntaxCheck::Byte RtfSyntaxCheck::EndControlWord(char delimiter)
{
    ControlWord();
    // \bin0 and a negative \bin are not binary, and their bytes go on as normal RTF.
    const bool binary = word_ == "bin" && !negative_ && parameter_ > 0;
    const uint64_t length = parameter_;
    state_ = State::Text;
    word_.clear();
    negative_ = false;
    digits_ = 0;
    parameter_ = 0;
    if (binary) {
        state_ = State::Binary;
        binaryLeft_ = length;
        // A space delimiter belongs to the control word; any other delimiter is the first payload
        // byte. In "\bin3abc" the 'a' is the first of the three bytes.
        if (delimiter == ' ')
            return Byte::Markup;
        if (--binaryLeft_ == 0)
            state_ = State::Text;
        return Byte::Binary;
    }
    // Any delimiter other than a space is read anew: for example, '\' starts the next control and
    // '{' opens a group.
    if (delimiter == ' ')
        return Byte::Markup;
    return FeedText(delimiter);
}

// What the library needs of a control word: \u and \uc for the fallbacks,
// the character-set words of the header for its code page.
void RtfSyntaxCheck::ControlWord()
{
    CountCharacter(); // a control word counts as one fallback character
    const bool hasParameter = digits_ > 0;
    const long long value = negative_ ? -static_cast<long long>(parameter_) : static_cast<long long>(parameter_);
    if (word_ == "u" && hasParameter) {
        fallbackLeft_ = uint64_t(UnicodeSkip());
    } else if (word_ == "uc") {
        const int skip = value < 0 ? 0 : value > kMaxUnicodeSkip ? kMaxUnicodeSkip : int(value);
        if (!ucChanges_.empty() && ucChanges_.back().first == depth_)
            ucChanges_.back().second = skip;
        else
            ucChanges_.emplace_back(depth_, skip);
    } else if (inHeader_ && depth_ == 1) {
        // \ansicpg overrides an earlier \ansi, \mac, \pc or \pca. Once it is declared, those words
        // no longer change the code page.
        if (word_ == "ansicpg" && hasParameter && value > 0) {
            codePage_ = int(value);
            codePageDeclared_ = true;
        } else if (!codePageDeclared_) {
            if (word_ == "ansi")
                codePage_ = kAnsiCodePage;
            else if (word_ == "mac")
                codePage_ = 10000;
            else if (word_ == "pc")
                codePage_ = 437;
            else if (word_ == "pca")
                codePage_ = 850;
        }
    }
}

void RtfSyntaxCheck::CountCharacter()
{
    wasFallback_ = fallbackLeft_ > 0;
    if (wasFallback_)
        --fallbackLeft_;
}

RtfSyntaxCheck::Fault RtfSyntaxCheck::Finish()
{
    if (requireStart_ && offset_ < kRtfStartLength)
        SetFault(Fault::NotRtf);
    // An open group or an unfinished \bin payload at the end of the input is a fault.
    if (depth_ > 0 || state_ == State::Binary)
        SetFault(Fault::EndsInsideGroup);
    return fault_;
}

// Only the first fault counts.
void RtfSyntaxCheck::SetFault(Fault fault)
{
    if (fault_ != Fault::None)
        return;
    fault_ = fault;
    faultOffset_ = offset_;
}

const char *RtfSyntaxCheck::Describe(Fault fault)
{
    switch (fault) {
    // No fault has an empty description.
    case Fault::None: return "";
    case Fault::UnbalancedBrace: return "nawias zamykający bez otwierającego";
    case Fault::EndsInsideGroup: return "tekst kończy się wewnątrz grupy";
    case Fault::EndlessControlWord: return "słowo sterujące bez końca";
    case Fault::NotRtf: return "to nie jest dokument RTF";
    }
    return "";
}
