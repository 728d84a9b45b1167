#pragma once
// A small backtracking matcher that the operator library takes texts apart
// with: a tree of sequences, optional sequences and character runs with
// literal texts between them. Every element may be bound to a text variable
// of the caller, which receives the part of the subject the element matched.
// Matching is lazy: runs and optional parts try their shortest form first and
// are widened one step at a time, always at the latest element that still has
// an alternative, until the whole subject is matched.
//
// Subjects are single-byte (Windows-1250) texts; character code 0 ends the
// subject and never matches.
//
// Calling order: build the tree bottom-up with Seq/MayBe/CharSet, SetSubject,
// MatchAll, read Matched and the bound variables, delete the root (which owns
// the whole tree).

#include <bitset>
#include <memory>
#include <string>
#include <vector>

class TPattern;

// One item of an element: ignored, a literal text or a sub-element (owned).
struct TPatItem {
    enum : unsigned char { Ignored = 0, Literal = 1, Sub = 2 };

    TPatItem() = default;
    explicit TPatItem(char c) : Kind(Literal), Text(1, c) {}
    explicit TPatItem(const char *text) : Kind(Literal), Text(text ? text : "") {}
    explicit TPatItem(std::string text) : Kind(Literal), Text(std::move(text)) {}
    explicit TPatItem(TPattern *sub);

    // A literal's length, a sub-element's current match length, 0 otherwise.
    int Length() const;

    unsigned char Kind = Ignored;
    std::string Text;
    std::shared_ptr<TPattern> SubElement;
};

struct TPatList {
    std::vector<TPatItem> Items;
    TPattern *Owner = nullptr;
};

class TPattern {
public:
    virtual ~TPattern() = default;
    TPattern(const TPattern &) = delete;
    TPattern &operator=(const TPattern &) = delete;

    // The caller's variable receives this element's match; returns the element.
    TPattern *Bind(std::string &target);
    // Copies the subject (up to its first zero byte) and makes the first attempt.
    void SetSubject(const std::string &subject);
    // Retries until the match ends at the end of the subject or nothing is left.
    bool MatchAll();
    std::string GetMatch() const;

    bool Matched = false;
    int Len = 0;

protected:
    TPattern() { Items.Owner = this; }

    virtual void Reset();
    virtual bool CompareLiteral(const std::string &text) const;
    virtual void Match() = 0;

    void Succeed();
    void Fail();
    void StartAt(TPattern &sub, int position);
    void RestoreTarget();
    // The character at a position of the subject; 0 at and beyond its end.
    unsigned char At(int position) const;

    std::string Subject;
    // The subject matched: the root's own copy, which sub-elements point into.
    const std::string *Source = &Subject;
    int Index = 0;
    TPatList Items;
    std::string *Target = nullptr;
    std::string SavedTarget;
    int Start = 0;
    int Cur = 0;
    bool More = false;

    friend class TPSE;
    friend struct TPatItem;
};

// A sequence of items, all of which must match in turn.
class TPSE : public TPattern {
public:
    explicit TPSE(std::vector<TPatItem> items);

protected:
    void Match() override;
    bool Backtrack();
};

// A sequence that may also match nothing (which it tries first).
class TPSEMayBe : public TPSE {
public:
    using TPSE::TPSE;

protected:
    void Reset() override;
    void Match() override;

private:
    bool Tried = false;
};

// A run of characters from a set, at most MaxLen of them; the bit of code 0
// in the set means that the run may be empty.
class TPSECharSet : public TPattern {
public:
    TPSECharSet(const std::string &setText, int maxLen);

protected:
    void Match() override;

private:
    bool InSet(unsigned char c) const { return Chars.test(c); }

    std::bitset<256> Chars;
    int MaxLen;
};

// Builders: each argument becomes an item (a char or text a literal, a pattern
// element a sub-element, anything else an ignored item).
namespace pattern_detail {
inline TPatItem MakeItem(char c) { return TPatItem(c); }
inline TPatItem MakeItem(const char *text) { return TPatItem(text); }
inline TPatItem MakeItem(const std::string &text) { return TPatItem(text); }
inline TPatItem MakeItem(TPattern *sub) { return TPatItem(sub); }
template <class T> TPatItem MakeItem(const T &) { return TPatItem(); }
} // namespace pattern_detail

template <class... Args> TPattern *Seq(Args &&...args)
{
    return new TPSE({pattern_detail::MakeItem(args)...});
}

template <class... Args> TPattern *MayBe(Args &&...args)
{
    return new TPSEMayBe({pattern_detail::MakeItem(args)...});
}

// The set text: characters, and "x..y" for a range (see the .cpp).
TPattern *CharSet(const std::string &setText, int maxLen = 2147483647);

// ---- The patterns of the library ------------------------------------------

// The parts of a link text "…Data Source=server;Initial Catalog=database;…".
struct TCzesciLacza {
    std::string Prefix, KluczSerwera, KluczBazy, Reszta, Serwer, Baza;
};

// The first form (a ";" after the database, any rest) and, failing it, the
// second (the database runs to the end). Parts of a form that did not match
// stay empty.
TCzesciLacza RozbierzTekstLacza(const std::string &lacze);

// The first word and the rest without trailing blanks; both empty when the
// name begins with a blank or is empty.
void PodzielTekstNazwy(const std::string &nazwa, std::string &pierwsze, std::string &reszta);
