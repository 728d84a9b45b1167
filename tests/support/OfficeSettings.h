#pragma once
// The office's settings as the fee documents need them, written to the
// settings file of the working directory (KatalogRoboczy), and the server's
// document number set at 40.

#include "app/Settings.h"
#include "app/SygnaturaDok.h"

#include <QString>

namespace testsupport {

struct OfficeSettings {
    QString miasto{};  // left unset when empty
    QString nrKonta{}; // left unset when empty
};

inline void writeOfficeSettings(const OfficeSettings &office = {})
{
    TSettings s;
    s.setNazwaUrzedu(QStringLiteral("Urząd Gminy Zielonka"));
    if (!office.miasto.isEmpty())
        s.setMiasto(office.miasto);
    s.setRokOplaty(QStringLiteral("2027"));
    if (!office.nrKonta.isEmpty())
        s.setNrKonta(office.nrKonta);
    s.setFormulaDocNo(QStringLiteral("GN.#N.#R"));
    s.SaveSettings();
    TSygnaturaDok().SetCurrentNumber(QStringLiteral("40"));
}

} // namespace testsupport
