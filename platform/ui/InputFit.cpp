#include "platform/ui/InputFit.h"

#include "platform/ui/Messages.h"

#include "platform/db/FieldLabels.h"
#include "platform/db/FieldLink.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>

#include <algorithm>

namespace platform::ui {

namespace {

// The longest entries are looked for among the first ones only: a list of
// thousands of names opens as fast as one of a few.
constexpr int kItemsMeasured = 500;

const char *const kFormMinWidth = "rvFormMinWidth";
const char *const kFitPending = "rvFitPending";
const char *const kOneLine = "rvOneLine";
const char *const kReadOnlyLook = "rvReadOnlyLook";
const char *const kEditableBase = "rvEditableBase";

// How wide a list may grow for its entries: a share of the screen, so that
// one long entry does not push its window past the edge.
int comboCap(const QComboBox *combo)
{
    const QScreen *screen = combo->screen();
    return screen ? std::max(200, screen->availableGeometry().width() * 2 / 5) : 500;
}

void scheduleFit(QComboBox *combo)
{
    if (combo->property(kFitPending).toBool())
        return;
    combo->setProperty(kFitPending, true);
    const QPointer<QComboBox> guarded(combo);
    // Lists are filled an entry at a time: once, after the last one.
    QTimer::singleShot(0, combo, [guarded] {
        if (!guarded)
            return;
        guarded->setProperty(kFitPending, false);
        fitComboToItems(guarded);
    });
}

void watchCombo(QComboBox *combo)
{
    if (combo->property(kFormMinWidth).isValid())
        return;
    combo->setProperty(kFormMinWidth, combo->minimumWidth());
    QAbstractItemModel *model = combo->model();
    const auto later = [combo] { scheduleFit(combo); };
    QObject::connect(model, &QAbstractItemModel::rowsInserted, combo, later);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, combo, later);
    QObject::connect(model, &QAbstractItemModel::modelReset, combo, later);
    QObject::connect(model, &QAbstractItemModel::dataChanged, combo, later);
    fitComboToItems(combo);
}

// Tabs and line breaks typed or pasted into a one-line edit become spaces,
// the cursor staying as far from the end as it was.
void keepOneLine(QLineEdit *edit)
{
    if (edit->property(kOneLine).toBool())
        return;
    edit->setProperty(kOneLine, true);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        if (!edit->inputMask().isEmpty())
            return;
        const QString line = oneLine(text);
        if (line == text)
            return;
        const int fromEnd = int(text.size()) - edit->cursorPosition();
        edit->setText(line);
        edit->setCursorPosition(std::clamp(int(line.size()) - fromEnd, 0, int(line.size())));
    });
}

// Keeps the keys of a clerk typing on from closing a box he has not read:
// a letter or a space pressed on its button does nothing; Enter, Esc and a
// click close it.
class TypingIgnored : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        return key->key() == Qt::Key_Space || (!key->text().isEmpty() && key->text().at(0).isPrint());
    }
};

// A label's text as a name: without its shortcut mark and closing colon.
QString labelName(const QString &text)
{
    QString name = text;
    name.replace(QLatin1String("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
    name = name.trimmed();
    while (name.endsWith(u':'))
        name.chop(1);
    return name.trimmed();
}

// The label of an edit bound to a field names the field for the server's
// messages, unless the form named it itself.
void nameBoundField(const QLabel *label)
{
    const QWidget *buddy = label->buddy();
    if (!buddy)
        return;
    const QList<platform::db::FieldLink *> links = buddy->findChildren<platform::db::FieldLink *>();
    if (links.size() != 1 || !links[0]->query())
        return;
    platform::db::Query *query = links[0]->query();
    const QString name = labelName(label->text());
    if (!name.isEmpty() && platform::db::fieldLabel(query, links[0]->fieldName()).isEmpty())
        platform::db::setFieldLabel(query, links[0]->fieldName(), name);
}

// A click into a masked edit in which nothing is typed yet (a date's
// "____-__-__") puts the cursor at its first position: Qt leaves it where the
// click fell, past the blanks when it fell right of them, where typed digits
// are lost.
void cursorToFirstPosition(QLineEdit *edit)
{
    if (edit->inputMask().isEmpty() || edit->isReadOnly() || edit->hasSelectedText())
        return;
    const QString text = edit->text();
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); }))
        return;
    edit->setCursorPosition(0);
}

class InputFitter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonRelease) {
            if (auto *edit = qobject_cast<QLineEdit *>(watched))
                cursorToFirstPosition(edit);
            return false;
        }
        if (type != QEvent::Polish && type != QEvent::ReadOnlyChange)
            return false;
        if (auto *label = qobject_cast<QLabel *>(watched)) {
            if (type == QEvent::Polish)
                nameBoundField(label);
            return false;
        }
        if (auto *combo = qobject_cast<QComboBox *>(watched)) {
            if (type == QEvent::Polish)
                watchCombo(combo);
        } else if (auto *edit = qobject_cast<QLineEdit *>(watched)) {
            if (type == QEvent::Polish)
                keepOneLine(edit);
            showReadOnly(edit);
        }
        return false;
    }
};

} // namespace

void fitInputs(QCoreApplication &app)
{
    const QString name = QStringLiteral("rvInputFit");
    if (app.findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *fitter = new InputFitter(&app);
    fitter->setObjectName(name);
    app.installEventFilter(fitter);
}

QString oneLine(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("[\\t\\r\\n\\v\\f\\x{2028}\\x{2029}]+"));
    static const QRegularExpression atEnds(
        QStringLiteral("^[\\t\\r\\n\\v\\f\\x{2028}\\x{2029}]+|[\\t\\r\\n\\v\\f\\x{2028}\\x{2029}]+$"));
    QString line = text;
    line.remove(atEnds);
    line.replace(breaks, QStringLiteral(" "));
    return line;
}

void fitComboToItems(QComboBox *combo)
{
    const QFontMetrics metrics(combo->font());
    const int items = std::min(combo->count(), kItemsMeasured);
    int widest = 0;
    bool icons = false;
    for (int i = 0; i < items; ++i) {
        widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)));
        icons = icons || !combo->itemIcon(i).isNull();
    }
    if (icons)
        widest += combo->iconSize().width() + 4;
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    // A character to spare: the style's text margins are not all in its size.
    const QSize text(widest + metrics.horizontalAdvance(u'x'), metrics.height());
    const int needed = combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, combo).width();
    const int formMin = combo->property(kFormMinWidth).toInt();
    const int width = std::max(formMin, std::min(needed, comboCap(combo)));
    if (combo->minimumWidth() != width)
        combo->setMinimumWidth(width);
}

void showReadOnly(QLineEdit *edit)
{
    // The edits inside spin boxes and lists, drawn without a frame of their
    // own, look as their box does.
    const bool readOnly = edit->isReadOnly() && edit->hasFrame();
    if (readOnly == edit->property(kReadOnlyLook).toBool())
        return;
    edit->setProperty(kReadOnlyLook, readOnly);
    QPalette palette = edit->palette();
    static constexpr QPalette::ColorGroup groups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};
    if (readOnly) {
        QVariantList editable;
        for (QPalette::ColorGroup group : groups) {
            editable << QVariant::fromValue(palette.brush(group, QPalette::Base));
            palette.setBrush(group, QPalette::Base, palette.brush(group, QPalette::Window));
        }
        edit->setProperty(kEditableBase, editable);
    } else {
        const QVariantList editable = edit->property(kEditableBase).toList();
        for (int g = 0; g < int(editable.size()) && g < 3; ++g)
            palette.setBrush(groups[g], QPalette::Base, editable[g].value<QBrush>());
    }
    edit->setPalette(palette);
}

void inputError(const QString &text, QWidget *field)
{
    const QString caption = QStringLiteral("Błąd");
    const QPointer<QWidget> guarded(field);
    if (hasResponder() || !qApp) {
        messageBox(text, caption, Icon::Error, btOk);
    } else {
        QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::NoButton,
                        field ? field->window() : QApplication::activeWindow());
        QPushButton *ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
        TypingIgnored typing;
        ok->installEventFilter(&typing);
        box.exec();
    }
    if (!guarded || !guarded->isVisible())
        return;
    guarded->setFocus(Qt::OtherFocusReason);
    if (auto *edit = qobject_cast<QLineEdit *>(guarded.data()))
        edit->selectAll();
}

QString tooLongMessage(int limit)
{
    return QStringLiteral("Tekst może mieć najwyżej %1 znaków. Nie przyjęto tego, co wpisano lub wklejono "
                          "ponad tę liczbę.")
        .arg(QLocale().toString(limit));
}

} // namespace platform::ui
