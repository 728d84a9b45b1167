/*
 * Runs the backtracking matcher. TPSE walks its items left to right and starts each sub-element
 * fresh at the current position. On a failure, Backtrack steps back to the latest sub-element
 * whose More flag says it can still grow, restores the variables bound after it and retries it in
 * place. Sub-elements read the root's subject through Source, keep their own Start, Cur and Len,
 * and write their bound variable on each Succeed. RozbierzTekstLacza and PodzielTekstNazwy build
 * such trees and read the parts from the bound variables.
 */
#include "operators/Pattern.h"

#include <cstring>

// ---- TPatItem --------------------------------------------------------------

TPatItem::TPatItem(TPattern *sub) : Kind(sub ? Sub : Ignored), SubElement(sub) {}

// Backtrack sums these lengths over the items before the retried one to rebuild the position, so a
// sub-element's Len must still hold its last success.
int TPatItem::Length() const
{
    switch (Kind) {
    case Literal:
        return int(Text.size());
    case Sub:
        return SubElement->Len;
    default:
        return 0;
    }
}

// ---- TPattern --------------------------------------------------------------

TPattern *TPattern::Bind(std::string &target)
{
    Target = &target;
    return this;
}

void TPattern::SetSubject(const std::string &subject)
{
    // A zero byte ends a single-byte text.
    Subject.assign(subject.c_str(), std::strlen(subject.c_str()));
    Source = &Subject;
    Start = Cur = 0;
    Reset();
    Match();
}

bool TPattern::MatchAll()
{
    // Each further Match widens the latest element that still has an alternative. Because the copy
    // ends at the first zero byte, At returns 0 only past the subject's end.
    while (Matched && At(Start + Len) != 0)
        Match();
    return Matched && At(Start + Len) == 0;
}

std::string TPattern::GetMatch() const { return Source->substr(size_t(Start), size_t(Len)); }

unsigned char TPattern::At(int position) const
{
    return position >= 0 && size_t(position) < Source->size()
               ? static_cast<unsigned char>((*Source)[size_t(position)])
               : 0;
}

void TPattern::Reset()
{
    Index = 0;
    Matched = false;
    More = false;
    // RestoreTarget puts this value back when a backtrack passes over the element, so an abandoned
    // branch leaves no stale binding.
    if (Target)
        SavedTarget = *Target;
}

bool TPattern::CompareLiteral(const std::string &text) const
{
    // Past the end only the empty literal matches; otherwise compare takes at most the remaining
    // characters, so a literal cut off by the end fails.
    if (size_t(Cur) > Source->size())
        return text.empty();
    return Source->compare(size_t(Cur), text.size(), text) == 0;
}

void TPattern::Succeed()
{
    Matched = true;
    More = true;
    Len = Cur - Start;
    if (Target)
        *Target = GetMatch();
}

void TPattern::Fail()
{
    Matched = false;
    More = false;
    Len = 0;
    if (Target)
        Target->clear();
}

void TPattern::StartAt(TPattern &sub, int position)
{
    // A sub-element keeps no copy of its own: it reads the parent's Source, which leads back to
    // the root's Subject.
    sub.Subject.clear();
    sub.Source = Source;
    sub.Start = sub.Cur = position;
    sub.Reset();
    sub.Match();
}

void TPattern::RestoreTarget()
{
    if (Target)
        *Target = SavedTarget;
}

// ---- TPSE ------------------------------------------------------------------

TPSE::TPSE(std::vector<TPatItem> items) { Items.Items = std::move(items); }

void TPSE::Match()
{
    if (Index < 0) {
        Fail();
        return;
    }
    // A retry after a success first steps back to the latest sub-element that can still grow;
    // without one there is no further match.
    if (More && !Backtrack()) {
        Fail();
        return;
    }
    const int count = int(Items.Items.size());
    while (Index < count) {
        TPatItem &item = Items.Items[size_t(Index)];
        bool advanced = true;
        if (item.Kind == TPatItem::Literal) {
            if (CompareLiteral(item.Text)) {
                Cur += int(item.Text.size());
                ++Index;
            } else {
                advanced = false;
            }
        } else if (item.Kind == TPatItem::Sub) {
            TPattern &sub = *item.SubElement;
            // Only the sub-element Backtrack stopped at is retried in place at its own Cur. More
            // is cleared straight after, so every later sub-element starts fresh.
            if (!More)
                StartAt(sub, Cur);
            else
                sub.Match(); // retried in place
            More = false;
            if (sub.Matched) {
                Cur += sub.Len;
                ++Index;
            } else {
                advanced = false;
            }
        } else {
            ++Index;
        }
        if (!advanced && !Backtrack()) {
            Fail();
            return;
        }
    }
    Succeed();
}

bool TPSE::Backtrack()
{
    for (;;) {
        // Literals and ignored items are skipped. Every sub-element passed over gets its bound
        // variable restored, including the one that is then retried.
        --Index;
        if (Index < 0) {
            More = false;
            return false;
        }
        TPatItem &item = Items.Items[size_t(Index)];
        if (item.Kind != TPatItem::Sub)
            continue;
        item.SubElement->RestoreTarget();
        if (item.SubElement->More)
            break;
    }
    More = true;
    // For items [run "ab", literal ";", run], retried at the last one, Cur = Start + 2 + 1.
    int offset = 0;
    for (int k = 0; k < Index; ++k)
        offset += Items.Items[size_t(k)].Length();
    Cur = Start + offset;
    return true;
}

// ---- TPSEMayBe -------------------------------------------------------------

void TPSEMayBe::Reset()
{
    TPSE::Reset();
    Tried = false;
}

void TPSEMayBe::Match()
{
    // After a Reset More is false, so the empty match comes first and Succeed sets More for the
    // next call.
    if (!More) {
        // First attempt after a reset: the empty match.
        Cur = Start;
        Succeed();
        return;
    }
    // The second call runs the sequence from its first item, with Cur still at Start. Later calls,
    // with Tried set, retry it through TPSE's backtracking.
    More = Tried;
    TPSE::Match();
    Tried = true;
}

// ---- TPSECharSet -----------------------------------------------------------

TPSECharSet::TPSECharSet(const std::string &setText, int maxLen)
    : MaxLen(maxLen < 0 ? 0 : maxLen)
{
    // "a..z" adds a range; a ".." that does not stand between two characters
    // is taken literally.
    Items.Items.emplace_back();
    const int length = int(setText.size());
    unsigned char previous = 0;
    int i = 1; // positions counted from 1
    while (i <= length) {
        const auto c = static_cast<unsigned char>(setText[size_t(i - 1)]);
        // A "." opens a range only with a character before it and ".x" after it. For "a..z", i = 2
        // sets 'a' through 'z' and jumps past 'z'. A range ending below its start adds nothing.
        if (c == '.' && i >= 2 && i <= length - 2 && setText[size_t(i)] == '.') {
            const auto to = static_cast<unsigned char>(setText[size_t(i + 1)]);
            for (int k = previous; k <= to; ++k)
                Chars.set(size_t(k));
            previous = to;
            i += 3;
        } else {
            Chars.set(c);
            previous = c;
            ++i;
        }
    }
}

void TPSECharSet::Match()
{
    // A run never grows beyond MaxLen; a MaxLen of 0 fails at once, even for a set that allows the
    // empty run.
    if (Cur - Start >= MaxLen) {
        Fail();
        return;
    }
    if (!More && InSet(0)) {
        Succeed(); // the empty run
        return;
    }
    const unsigned char c = At(Cur);
    if (c == 0 || !InSet(c)) {
        Fail();
        return;
    }
    ++Cur;
    Succeed();
    const unsigned char next = At(Cur);
    // Each retry adds one character, so More stays set only while the next character could still
    // be taken.
    More = Cur - Start < MaxLen && next != 0 && InSet(next);
}

TPattern *CharSet(const std::string &setText, int maxLen) { return new TPSECharSet(setText, maxLen); }

// ---- The patterns of the library ------------------------------------------

namespace {

// Every character but the end marker.
const std::string kDowolne = std::string("\x01..\xFF");
// Every printable character but ";".
const std::string kBezSrednika = std::string(" ..:<..\xFF");

} // namespace

// For "Provider=P;Persist Security Info=True;Data Source=srv;Initial Catalog=DB;", Prefix is
// everything before "Data Source=", Serwer is "srv", Baza is "DB" and Reszta is empty. The prefix
// set holds no code 0, so the prefix takes at least one character.
TCzesciLacza RozbierzTekstLacza(const std::string &lacze)
{
    TCzesciLacza c;
    {
        std::unique_ptr<TPattern> wzorzec(
            Seq(Seq(CharSet(kDowolne))->Bind(c.Prefix), Seq("Data Source=")->Bind(c.KluczSerwera),
                Seq(CharSet(kBezSrednika))->Bind(c.Serwer), Seq(";"),
                Seq("Initial Catalog=")->Bind(c.KluczBazy), Seq(CharSet(kBezSrednika))->Bind(c.Baza),
                Seq(";"), Seq(CharSet(kDowolne + std::string(1, '\0')))->Bind(c.Reszta)));
        wzorzec->SetSubject(lacze);
        if (wzorzec->MatchAll())
            return c;
    }
    c = TCzesciLacza();
    std::unique_ptr<TPattern> wzorzec(
        Seq(Seq(CharSet(kDowolne))->Bind(c.Prefix), Seq("Data Source=")->Bind(c.KluczSerwera),
            Seq(CharSet(kBezSrednika))->Bind(c.Serwer), Seq(";"),
            Seq("Initial Catalog=")->Bind(c.KluczBazy), Seq(CharSet(kBezSrednika))->Bind(c.Baza)));
    wzorzec->SetSubject(lacze);
    if (!wzorzec->MatchAll())
        c = TCzesciLacza();
    return c;
}

void PodzielTekstNazwy(const std::string &nazwa, std::string &pierwsze, std::string &reszta)
{
    pierwsze.clear();
    reszta.clear();
    const std::string slowo = "!..\xFF";
    // A first word, then optionally blanks, the rest (a word and any text) bound to reszta, and
    // trailing blanks. The trailing run is the latest element, so it widens first and takes the
    // blanks at the end: "Ab C  " gives "Ab" and "C".
    std::unique_ptr<TPattern> wzorzec(
        Seq(Seq(CharSet(slowo))->Bind(pierwsze),
            MayBe(CharSet(" "), MayBe(CharSet(slowo), CharSet(std::string(" ..\xFF") + '\0'))->Bind(reszta),
                  CharSet(std::string(" ") + '\0'))));
    wzorzec->SetSubject(nazwa);
    if (!wzorzec->MatchAll()) {
        pierwsze.clear();
        reszta.clear();
    }
}
