#pragma once
// Checks, byte by byte, that an RTF text is well formed as far as the library
// relies on it: braces balance and every control word ends. A template that
// fails would give a document that word processors reject or misread, so it
// is refused instead of being filled.

#include <cstddef>
#include <cstdint>
#include <string>

class RtfSyntaxCheck {
public:
    enum class Fault { None, UnbalancedBrace, EndsInsideGroup, EndlessControlWord };

    // Longest letter sequence and numeric parameter of a control word.
    static constexpr int kMaxWordLetters = 32;
    static constexpr int kMaxParameterDigits = 10;

    void Feed(char c);
    void Feed(const char *data, size_t size);
    // Ends the text; returns the first fault found.
    Fault Finish();

    Fault FirstFault() const { return fault_; }
    // Byte offset (from 0) where the fault was found.
    uint64_t FaultOffset() const { return faultOffset_; }

    // Polish description of a fault, UTF-8.
    static const char *Describe(Fault fault);

private:
    enum class State { Text, Backslash, Letters, Digits, Binary };

    void FeedText(char c);
    void FeedLetters(char c);
    void FeedDigits(char c);
    void EndControlWord(char delimiter);
    void SetFault(Fault fault);

    State state_ = State::Text;
    Fault fault_ = Fault::None;
    uint64_t offset_ = 0;
    uint64_t faultOffset_ = 0;
    uint64_t depth_ = 0;
    int letters_ = 0;
    int digits_ = 0;
    bool negative_ = false;
    std::string word_;
    uint64_t parameter_ = 0;
    uint64_t binaryLeft_ = 0;
};
