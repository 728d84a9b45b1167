#include "platform/ui/Messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace platform::ui {

namespace {

Responder &responderSlot()
{
    static Responder responder;
    return responder;
}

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
    for (const ButtonSpec &b : kButtons)
        if (buttons & b.flag)
            return b.result;
    return mrOk;
}

// The result a box gives when it is closed without a button: cancel where
// there is one, else no, else the only choice.
int escapeResult(unsigned buttons)
{
    if (buttons & btCancel) return mrCancel;
    if (buttons & btNo) return mrNo;
    if (buttons & btAbort) return mrAbort;
    return firstResult(buttons);
}

int showReal(const MessageRequest &req, QWidget *parent)
{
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
    for (const auto &[button, result] : map)
        if (box.clickedButton() == button)
            return result;
    return escapeWith;
}

} // namespace

QPushButton *standardButton(Buttons button, QWidget *parent)
{
    for (const ButtonSpec &b : kButtons)
        if (b.flag == button)
            return new QPushButton(QString::fromUtf8(b.caption), parent);
    return new QPushButton(parent);
}

void setResponder(Responder responder) { responderSlot() = std::move(responder); }

bool hasResponder() { return bool(responderSlot()); }

int messageBox(const QString &text, const QString &caption, Icon icon, unsigned buttons,
               int defaultResult, QWidget *parent)
{
    MessageRequest req{caption, text, icon, buttons,
                       defaultResult ? defaultResult : firstResult(buttons)};
    if (Responder &r = responderSlot())
        return r(req);
    if (!qApp)
        return req.defaultResult;
    if (!parent)
        parent = QApplication::activeWindow();
    return showReal(req, parent);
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
    setResponder([this](const MessageRequest &req) {
        shown_.push_back(req);
        if (next_ < answers_.size())
            return answers_[next_++];
        return fallback_ ? fallback_ : req.defaultResult;
    });
}

ScriptedResponder::~ScriptedResponder() { setResponder({}); }

} // namespace platform::ui
