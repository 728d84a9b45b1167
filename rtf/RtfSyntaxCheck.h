#pragma once
// Follows an RTF text byte by byte as a reader does, and checks that it is
// well formed as far as the library relies on it: braces balance and every
// control word ends. A template that fails would give a document that word
// processors reject or misread, so it is refused instead of being filled.
//
// Besides the check, it tells what each byte is to a reader (text, \bin data,
// markup), which \ucN is in force, which characters are the fallbacks of a
// \uN, and which code page the header declares. The lexing goes on after a
// fault, so the library can follow its whole output with it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class RtfSyntaxCheck {
public:
    enum class Fault { None, UnbalancedBrace, EndsInsideGroup, EndlessControlWord, NotRtf };

    // What a byte is to a reader.
    enum class Byte {
        Text,    // a character of the text
        Binary,  // data of \binN, not RTF text
        Markup,  // a brace, a control word or symbol, an ignored line end
        Pending, // the start of a control symbol not yet complete: \ or \' or \'h
        Escape,  // completes \'hh; the byte is EscapedByte()
    };

    // Longest letter sequence and numeric parameter of a control word.
    static constexpr int kMaxWordLetters = 32;
    static constexpr int kMaxParameterDigits = 10;
    // The code page of \ansi, and so of a header that declares none.
    static constexpr int kAnsiCodePage = 1252;

    // The text must begin with "{\rtf" (a template); else NotRtf.
    void RequireRtfStart() { requireStart_ = true; }

    Byte Feed(char c);
    void Feed(const char *data, size_t size);
    // Ends the text; returns the first fault found.
    Fault Finish();

    Fault FirstFault() const { return fault_; }
    // Byte offset (from 0) where the fault was found.
    uint64_t FaultOffset() const { return faultOffset_; }

    // Of the character last fed (Text, Escape): true when it is a fallback
    // after a \uN, which Unicode readers skip.
    bool WasFallback() const { return wasFallback_; }
    unsigned char EscapedByte() const { return escaped_; }
    // The \ucN in force: how many fallback characters follow a \uN.
    int UnicodeSkip() const { return ucChanges_.empty() ? 1 : ucChanges_.back().second; }
    // \ansicpgN of the header, else the code page of \ansi, \mac, \pc or \pca.
    int DeclaredCodePage() const { return codePage_; }

    // Polish description of a fault, UTF-8.
    static const char *Describe(Fault fault);

private:
    enum class State { Text, Backslash, Letters, Digits, Quote, Hex, Binary };

    Byte FeedText(char c);
    Byte FeedLetters(char c);
    Byte FeedDigits(char c);
    Byte FeedHex(char c);
    Byte EndControlWord(char delimiter);
    void ControlWord();
    void CountCharacter();
    void SetFault(Fault fault);

    State state_ = State::Text;
    Fault fault_ = Fault::None;
    bool requireStart_ = false;
    uint64_t offset_ = 0;
    uint64_t faultOffset_ = 0;
    uint64_t depth_ = 0;
    int letters_ = 0;
    int digits_ = 0;
    bool negative_ = false;
    std::string word_;
    uint64_t parameter_ = 0;
    uint64_t binaryLeft_ = 0;
    unsigned char escaped_ = 0;
    bool wasFallback_ = false;
    uint64_t fallbackLeft_ = 0;
    // (depth, N) for each group that set \ucN; the innermost last.
    std::vector<std::pair<uint64_t, int>> ucChanges_;
    bool inHeader_ = true;
    bool codePageDeclared_ = false;
    int codePage_ = kAnsiCodePage;
};
