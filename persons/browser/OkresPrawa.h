#pragma once
// The group "Okres prawa" of the person search and the person browser: the
// start and the end of a right, each from and to, in date boxes with the
// year/month/day mask.

#include <QString>
#include <array>

class QGroupBox;
class QLineEdit;
class QWidget;

namespace persons {

struct OkresPrawa {
    QGroupBox *grupa = nullptr;
    QLineEdit *poczatekOd = nullptr, *poczatekDo = nullptr, *koniecOd = nullptr, *koniecDo = nullptr;
    // The boxes' texts as shown, in the order start from, start to, end
    // from, end to.
    std::array<QString, 4> teksty() const;
    QLineEdit *pole(int ktora) const;
};

OkresPrawa UtworzOkresPrawa(QWidget *rodzic);

} // namespace persons
