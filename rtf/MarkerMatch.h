#pragma once
// Follows one fixed marker through a text byte by byte. A byte that breaks the
// match resets it without being tried as the marker's first byte again, so a
// marker right after its own first byte ("{{\*...") is not seen; the
// templates and component files in use rely on exactly this.

class MarkerMatch {
public:
    // marker must outlive the object.
    explicit MarkerMatch(const char *marker);

    // True when c completes the marker; the match then starts over.
    bool Feed(char c);

private:
    const char *marker_;
    int length_;
    int count_ = 0;
};
