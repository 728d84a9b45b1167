#pragma once
// A palette's colours as text, for keys of drawings kept between windows:
// each window holds a palette of its own, equal to the others' but with a
// cache key of its own.

#include <QPalette>
#include <QString>

namespace platform::ui {

// The colours of the palette's group in use.
QString paletteKey(const QPalette &palette);

} // namespace platform::ui
