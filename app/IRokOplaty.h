#pragma once
// Forms that show the current fee year re-read it when the settings change.

class IRokOplaty {
public:
    virtual ~IRokOplaty() = default;
    // Re-reads the fee year from the settings file and shows it.
    virtual void OdswiezRokOplaty() = 0;
};

// Calls OdswiezRokOplaty on every top-level window that shows the fee year,
// in the order of the screen's windows.
void OdswiezRokOplatyWszedzie();
