#pragma once
// What every input of the program does, whichever form it is on:
// - a pick list is at least as wide as its longest entry (up to a share of
//   the screen), so that two entries that differ at their end ("STREFA I",
//   "STREFA II") never look alike under the arrow;
// - a one-line edit takes one line: tabs and line breaks that come with a
//   pasted text become spaces, so that no field stores a text of several
//   lines that no one-line edit or list can show;
// - a read-only edit looks read-only (the window's colour behind its text),
//   so that no clerk types into a field that ignores him;
// - a click into a masked edit in which nothing is typed yet (an empty date)
//   puts the cursor at its first position, so that the digits typed show;
// - the label of an edit bound to a field names the field in the server's
//   messages (a required field left empty).

#include <QString>

class QComboBox;
class QCoreApplication;
class QLineEdit;
class QWidget;

namespace platform::ui {

// Installs the above for every widget of the application (called by the
// application object when it is made; test programs call it too).
void fitInputs(QCoreApplication &app);

// The text of one line: inner runs of tabs and line breaks as one space,
// those at either end dropped.
QString oneLine(const QString &text);

// Makes the list at least as wide as its longest entry, up to its cap; the
// form's own minimum stays when it is wider.
void fitComboToItems(QComboBox *combo);

// Gives the edit the look of its read-only state.
void showReadOnly(QLineEdit *edit);

// What was typed into the field cannot be taken: the error box (captioned
// "Błąd"), which the clerk's next keys (a letter, a space) do not close
// unseen, only Enter, Esc or a click; then the field has the focus again,
// its text selected, to be mended.
void inputError(const QString &text, QWidget *field);

// What a text edit says when its limit cut what was typed or pasted.
QString tooLongMessage(int limit);

} // namespace platform::ui
