#pragma once
// Message boxes with the program's Polish captions and buttons, and the seam
// through which tests answer them instead of a person.

#include "platform/ui/ModalResult.h"

#include <QString>
#include <functional>
#include <vector>

class QPushButton;
class QWidget;

namespace platform::ui {

enum class Icon { None, Information, Warning, Error, Question };

// Button sets, as flags.
enum Buttons : unsigned {
    btOk = 1u << 0,
    btCancel = 1u << 1,
    btYes = 1u << 2,
    btNo = 1u << 3,
    btAbort = 1u << 4,
    btRetry = 1u << 5,
    btIgnore = 1u << 6,
    btYesNo = btYes | btNo,
    btYesNoCancel = btYes | btNo | btCancel,
    btOkCancel = btOk | btCancel
};

// A button of a form's own row with the standard caption of one of the
// buttons above ("Anuluj" for btCancel), so that every window names it alike.
QPushButton *standardButton(Buttons button, QWidget *parent = nullptr);

// What a box would show; handed to the test seam.
struct MessageRequest {
    QString caption;
    QString text;
    Icon icon = Icon::None;
    unsigned buttons = btOk;
    int defaultResult = mrOk;
    // The lines a list box shows under its text, in a pane that scrolls.
    QString details;
};

// A responder answers a box in place of the user and returns the modal result.
using Responder = std::function<int(const MessageRequest &)>;

// Installs a process-wide responder; an empty one restores real boxes.
void setResponder(Responder responder);
bool hasResponder();

// Shows a box (or asks the responder) and returns the modal result.
int messageBox(const QString &text, const QString &caption, Icon icon,
               unsigned buttons = btOk, int defaultResult = 0, QWidget *parent = nullptr);

// A box whose text leads a list that may be long (one line per person, per
// file): the list scrolls in a pane of its own, so that the box and its
// buttons stay on the screen however many lines it holds. The responder
// sees the list in MessageRequest::details.
int listBox(const QString &text, const QString &details, const QString &caption, Icon icon,
            unsigned buttons = btOk, int defaultResult = 0, QWidget *parent = nullptr);

// The standard dialogs of the form library with their Polish captions:
// "Ostrzeżenie", "Błąd", "Informacja", "Potwierdzenie".
int warning(const QString &text, unsigned buttons = btOk);
int error(const QString &text, unsigned buttons = btOk);
int information(const QString &text, unsigned buttons = btOk);
int confirmation(const QString &text, unsigned buttons = btYesNo);

// A plain message window captioned with the application's title.
void showMessage(const QString &text);

// Records every box and answers from a queue (then with the default answer).
// Installed for its lifetime; meant for tests.
class ScriptedResponder {
public:
    explicit ScriptedResponder(std::vector<int> answers = {}, int fallback = mrOk);
    ~ScriptedResponder();
    ScriptedResponder(const ScriptedResponder &) = delete;
    ScriptedResponder &operator=(const ScriptedResponder &) = delete;

    void push(int answer) { answers_.push_back(answer); }
    const std::vector<MessageRequest> &shown() const { return shown_; }
    void clear() { shown_.clear(); }

private:
    std::vector<int> answers_;
    size_t next_ = 0;
    int fallback_;
    std::vector<MessageRequest> shown_;
};

} // namespace platform::ui
