#pragma once
// The read-only texts of a plan contour, its provisions ("Ustalenia :") and
// recommendations ("Zalecenia :") side by side, as the contour lists show
// them under their grids.

class QBoxLayout;
class QGroupBox;
class QString;
class QWidget;

namespace platform::ui {
class DbMemo;
}

// A group box with a title around one widget.
QGroupBox *RamkaZTytulem(QWidget *rodzic, const QString &tytul, QWidget *zawartosc);

// The two memos, made read-only, each in its titled box.
QBoxLayout *UkladTekstowPlanu(QWidget *rodzic, platform::ui::DbMemo *ustalenia,
                              platform::ui::DbMemo *zalecenia);
