#pragma once
// A tab widget whose frame is drawn by the style once for its size and then
// copied: the style draws the frame's fill and its tall edges span by span,
// and the paint engine hands a long run of spans to other threads and waits
// for them, which costs more than the drawing itself each time a page is
// painted. It looks exactly as QTabWidget does.

#include <QPixmap>
#include <QTabWidget>

namespace platform::ui {

class TabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit TabWidget(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The frame as the style draws it for the option, drawn anew only when
    // what it depends on changed.
    const QPixmap &frame(const QStyleOptionTabWidgetFrame &option);

    QPixmap frame_;
    QString frameKey_;
};

} // namespace platform::ui
