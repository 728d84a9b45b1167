#pragma once
// Windows that compute fees from the rate dictionaries ("Stawki procentowe
// opłat", "Stawki VAT") read the rates again when one is saved there, so
// that an open window shows its amounts at the rate now in force.

class IStawkiOplat {
public:
    virtual ~IStawkiOplat() = default;
    // Re-reads the rates and computes the amounts shown with them.
    virtual void OdswiezStawki() = 0;
};

// Calls OdswiezStawki on every window of the program that computes fees.
void OdswiezStawkiWszedzie();
