#pragma once
// Pages chosen by their titles, the titles in as many rows as the width
// needs: Qt's tab bar keeps one row and hides the titles that do not fit
// behind scroll arrows, where a clerk does not see that they exist. A page
// taller than the room scrolls, the titles stay in view. Reached like a
// QTabWidget (addTab, setCurrentWidget, currentChanged).

#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QScrollArea;
class QStackedWidget;

namespace platform::ui {

class TabRows : public QWidget {
    Q_OBJECT
public:
    explicit TabRows(QWidget *parent = nullptr);

    int addTab(QWidget *page, const QString &title);
    int count() const;
    QWidget *widget(int index) const;
    int indexOf(const QWidget *page) const;
    QString tabText(int index) const;
    // The title a clerk clicks to show the page.
    QAbstractButton *tabButton(int index) const;

    int currentIndex() const;
    QWidget *currentWidget() const;
    void setCurrentIndex(int index);
    void setCurrentWidget(QWidget *page);

signals:
    void currentChanged(int index);

protected:
    // Ctrl+Tab and Ctrl+Shift+Tab move to the next and the previous page,
    // as in a tab widget.
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The titles' bar as tall as their rows at the present width.
    void fitRows();

    QWidget *bar_;
    QButtonGroup *titles_;
    QScrollArea *scroll_;
    QStackedWidget *pages_;
};

// Brings the widget into view: every page around it, of a TabRows or a
// QTabWidget, becomes the current one.
void showPagesOf(QWidget *widget);

} // namespace platform::ui
