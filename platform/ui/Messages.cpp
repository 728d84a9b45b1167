/*
 * Turns each box call into a MessageRequest and routes it through ask: a set responder answers it,
 * otherwise showReal builds a QMessageBox or showList a dialog with a scrolling pane. Both take
 * their buttons from kButtons in that table's order, mark the request's defaultResult as the
 * default and map a close without a button to escapeResult. The responder lives in one
 * process-wide slot, which setResponder fills and ScriptedResponder fills for its lifetime.
 */
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace platform::ui {

namespace {

// A function-local static, so the slot exists on first use, whatever order static objects are
// built in.
Responder &responderSlot()
{
    static Responder responder;
    return responder;
}

// One row per standard button: its flag in a Buttons set, the modal result it returns, its caption
// and the role Qt lays it out by.
struct ButtonSpec {
    unsigned flag;
    int result;
    const char *caption;
    QMessageBox::ButtonRole role;
};

// Polish captions of the standard buttons.
const ButtonSpec kButtons[] = {
    {btYes, mrYes, "&Tak", QMessageBox::YesRole},
    {btNo, mrNo, "&Nie", QMessageBox::NoRole},
    {btOk, mrOk, "OK", QMessageBox::AcceptRole},
    {btCancel, mrCancel, "Anuluj", QMessageBox::RejectRole},
    {btAbort, mrAbort, "&Przerwij", QMessageBox::RejectRole},
    {btRetry, mrRetry, "&Ponów", QMessageBox::AcceptRole},
    {btIgnore, mrIgnore, "&Ignoruj", QMessageBox::AcceptRole},
};

QMessageBox::Icon qtIcon(Icon icon)
{
    switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

int firstResult(unsigned buttons)
{
    // The table's order decides: btYesNoCancel gives mrYes, btOkCancel gives mrOk, and a set with
    // no known flag gives mrOk.
    for (const ButtonSpec &b : kButtons)
        if (buttons & b.flag)
            return b.result;
    return mrOk;
}

// The result a box gives when it is closed without a button: cancel where
// there is one, else no, else the only choice.
int escapeResult(unsigned buttons)
{
    // For btYesNo a close means mrNo; for btOk alone it falls through to firstResult, so mrOk.
    if (buttons & btCancel) return mrCancel;
    if (buttons & btNo) return mrNo;
    if (buttons & btAbort) return mrAbort;
    return firstResult(buttons);
}

int showReal(const MessageRequest &req, QWidget *parent)
{
    // NoButton, because the buttons come only from the loop below, in kButtons order and with
    // Polish captions.
    QMessageBox box(qtIcon(req.icon), req.caption, req.text, QMessageBox::NoButton, parent);
    QAbstractButton *escape = nullptr;
    const int escapeWith = escapeResult(req.buttons);
    std::vector<std::pair<QAbstractButton *, int>> map;
    for (const ButtonSpec &b : kButtons) {
        if (!(req.buttons & b.flag))
            continue;
        QPushButton *button = box.addButton(QString::fromUtf8(b.caption), b.role);
        map.emplace_back(button, b.result);
        if (b.result == req.defaultResult)
            box.setDefaultButton(button);
        if (b.result == escapeWith)
            escape = button;
    }
    if (escape)
        box.setEscapeButton(escape);
    box.exec();
    // Each button is matched by pointer to its result; if no button was clicked, the box counts as
    // closed with escapeWith.
    for (const auto &[button, result] : map)
        if (box.clickedButton() == button)
            return result;
    return escapeWith;
}

QStyle::StandardPixmap standardIcon(Icon icon)
{
    switch (icon) {
    case Icon::Warning: return QStyle::SP_MessageBoxWarning;
    case Icon::Error: return QStyle::SP_MessageBoxCritical;
    case Icon::Question: return QStyle::SP_MessageBoxQuestion;
    case Icon::Information:
    case Icon::None: break;
    }
    return QStyle::SP_MessageBoxInformation;
}

// The text above, the list in a read-only pane below it that scrolls, the
// buttons at the foot. The pane is as wide as the longest line and as tall
// as the lines, as far as the screen allows; the box never outgrows the
// screen, so its buttons stay in reach.
int showList(const MessageRequest &req, QWidget *parent)
{
    QDialog box(parent);
    box.setWindowTitle(req.caption);
    box.setObjectName(QStringLiteral("rvListBox"));
    auto *top = new QHBoxLayout;
    if (req.icon != Icon::None) {
        auto *icon = new QLabel(&box);
        const int size = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
        icon->setPixmap(box.style()->standardIcon(standardIcon(req.icon), nullptr, &box).pixmap(size, size));
        icon->setAlignment(Qt::AlignTop);
        top->addWidget(icon);
    }
    auto *text = new QLabel(req.text, &box);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addWidget(text, 1);
    auto *list = new QPlainTextEdit(&box);
    list->setObjectName(QStringLiteral("rvListBoxLines"));
    list->setReadOnly(true);
    list->setPlainText(req.details);
    list->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto *buttons = new QDialogButtonBox(&box);
    const int escapeWith = escapeResult(req.buttons);
    // Stays escapeWith when the dialog is closed by Esc or its title bar rather than by a button.
    int result = escapeWith;
    for (const ButtonSpec &b : kButtons) {
        if (!(req.buttons & b.flag))
            continue;
        QPushButton *button = buttons->addButton(QString::fromUtf8(b.caption),
                                                 static_cast<QDialogButtonBox::ButtonRole>(b.role));
        // Captures box and result by reference; both outlive every click, because exec below runs
        // the dialog before this function returns.
        QObject::connect(button, &QPushButton::clicked, &box, [&box, &result, r = b.result] {
            result = r;
            box.done(r);
        });
        if (b.result == req.defaultResult) {
            button->setDefault(true);
            // The default button also takes the focus, so Enter or Space answers it at once.
            button->setFocus();
        }
    }
    auto *layout = new QVBoxLayout(&box);
    layout->addLayout(top);
    layout->addWidget(list, 1);
    layout->addWidget(buttons);

    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // With no screen known, the size falls back to 800 by 600.
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    const QFontMetrics metrics(list->font());
    int widest = 0;
    const QStringList lines = req.details.split(u'\n');
    for (const QString &line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // Room around the text: both frames, both document margins and one scroll bar's width, so the
    // longest line fits beside a vertical scroll bar.
    const int frame = 2 * list->frameWidth() + 2 * int(list->document()->documentMargin())
                      + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    // The caps are three quarters of the width and half the height. On a screen 1080 high, 40
    // lines of 16 pixels plus the frame ask for over 640 and get 540; the rest scrolls.
    list->setMinimumSize(std::min(widest + frame, room.width() * 3 / 4),
                         std::min(int(lines.size()) * metrics.lineSpacing() + frame, room.height() / 2));
    // adjustSize below then cannot make the box larger than the available area.
    box.setMaximumSize(room.size());
    box.adjustSize();
    box.move(room.center() - box.rect().center());
    box.exec();
    return result;
}

} // namespace

QPushButton *standardButton(Buttons button, QWidget *parent)
{
    // Matches a single flag only: a combined set such as btYesNo finds no row and gets a button
    // without a caption.
    for (const ButtonSpec &b : kButtons)
        if (b.flag == button)
            return new QPushButton(QString::fromUtf8(b.caption), parent);
    return new QPushButton(parent);
}

void setResponder(Responder responder) { responderSlot() = std::move(responder); }

bool hasResponder() { return bool(responderSlot()); }

namespace {

// A box answered by the test seam when one is set, else shown by `show`.
int ask(const MessageRequest &req, QWidget *parent, int (*show)(const MessageRequest &, QWidget *))
{
    // A set responder answers before any check for an application object, so tests without one
    // still see every request.
    if (Responder &r = responderSlot())
        return r(req);
    // Without an application object no box can be shown; the default result stands as the answer.
    if (!qApp)
        return req.defaultResult;
    // With no parent given, the box is owned by the active window, which may be none.
    return show(req, parent ? parent : QApplication::activeWindow());
}

} // namespace

int messageBox(const QString &text, const QString &caption, Icon icon, unsigned buttons,
               int defaultResult, QWidget *parent)
{
    // A defaultResult of 0 (mrNone) means the first button in kButtons order, for example mrYes
    // for btYesNo.
    return ask({caption, text, icon, buttons, defaultResult ? defaultResult : firstResult(buttons), QString()},
               parent, showReal);
}

int listBox(const QString &text, const QString &details, const QString &caption, Icon icon, unsigned buttons,
            int defaultResult, QWidget *parent)
{
    return ask({caption, text, icon, buttons, defaultResult ? defaultResult : firstResult(buttons), details},
               parent, showList);
}

int warning(const QString &text, unsigned buttons)
{
    return messageBox(text, QStringLiteral("Ostrzeżenie"), Icon::Warning, buttons);
}

int error(const QString &text, unsigned buttons)
{
    return messageBox(text, QStringLiteral("Błąd"), Icon::Error, buttons);
}

int information(const QString &text, unsigned buttons)
{
    return messageBox(text, QStringLiteral("Informacja"), Icon::Information, buttons);
}

int confirmation(const QString &text, unsigned buttons)
{
    return messageBox(text, QStringLiteral("Potwierdzenie"), Icon::Question, buttons);
}

void showMessage(const QString &text)
{
    messageBox(text, QApplication::applicationDisplayName(), Icon::None, btOk);
}

ScriptedResponder::ScriptedResponder(std::vector<int> answers, int fallback)
    : answers_(std::move(answers)), fallback_(fallback)
{
    // The lambda keeps this; copying is deleted, so the pointer stays the object's own while it is
    // installed.
    setResponder([this](const MessageRequest &req) {
        shown_.push_back(req);
        // Queued answers go out in order; after them comes fallback_, or the request's own default
        // when fallback_ is 0.
        if (next_ < answers_.size())
            return answers_[next_++];
        return fallback_ ? fallback_ : req.defaultResult;
    });
}

// Empties the slot, so real boxes are shown again once the responder's scope ends.
ScriptedResponder::~ScriptedResponder() { setResponder({}); }

} // namespace platform::ui
