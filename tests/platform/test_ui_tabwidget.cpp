// A tab widget whose frame is copied from one drawing looks pixel for pixel
// as Qt's own: painted whole, painted in parts (a region of several
// rectangles, as when a few fields of a page change), after a resize, and in
// a second window of the same size that reuses the drawing.
#include "platform/ui/TabWidget.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A page as the lease dialog's: fields, a grid whose viewport paints itself
// whole (so that the tab widget's region has holes) and captions.
QWidget *page()
{
    auto *p = new QWidget;
    auto *layout = new QVBoxLayout(p);
    layout->addWidget(new QLineEdit(QStringLiteral("12 345,67")));
    layout->addWidget(new QTableWidget(3, 4));
    layout->addWidget(new QLabel(QStringLiteral("Opłata brutto za cały okres")));
    layout->addWidget(new QLineEdit);
    return p;
}

template <class Tabs>
Tabs *filled(QWidget &window)
{
    auto *tabs = new Tabs(&window);
    tabs->addTab(page(), QStringLiteral("Czynsze"));
    tabs->addTab(new QWidget, QStringLiteral("Historia"));
    tabs->addTab(new QWidget, QStringLiteral("Dokumenty"));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(tabs);
    window.resize(520, 400);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    return tabs;
}

// The tab widget alone painted over a plain background, only in region.
QImage painted(QTabWidget *tabs, const QRegion &region)
{
    QImage image(tabs->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x80, 0x40, 0x20));
    tabs->render(&image, QPoint(), region, QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

void expectSame(const QImage &ours, const QImage &qts)
{
    ASSERT_EQ(ours.size(), qts.size());
    int differ = 0;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x)
            if (ours.pixel(x, y) != qts.pixel(x, y))
                ++differ;
    EXPECT_EQ(differ, 0);
}

} // namespace

TEST(TabWidget, looksAsQtsOwnWholeInPartsAndResized)
{
    QWidget qtWindow, ourWindow;
    QTabWidget *qts = filled<QTabWidget>(qtWindow);
    platform::ui::TabWidget *ours = filled<platform::ui::TabWidget>(ourWindow);
    ASSERT_EQ(ours->size(), qts->size());

    expectSame(painted(ours, QRegion(ours->rect())), painted(qts, QRegion(qts->rect())));
    // A few fields far apart, the edges of the frame among them.
    QRegion parts;
    for (const QRect &r : {QRect(0, 30, 60, 25), QRect(100, 90, 200, 22), QRect(300, 200, 219, 60),
                           QRect(ours->width() - 5, 0, 5, ours->height())})
        parts += r;
    expectSame(painted(ours, parts), painted(qts, parts));

    qtWindow.resize(640, 300);
    ourWindow.resize(640, 300);
    QApplication::processEvents();
    ASSERT_EQ(ours->size(), qts->size());
    expectSame(painted(ours, QRegion(ours->rect())), painted(qts, QRegion(qts->rect())));

    QWidget secondWindow;
    platform::ui::TabWidget *second = filled<platform::ui::TabWidget>(secondWindow);
    secondWindow.resize(640, 300);
    QApplication::processEvents();
    expectSame(painted(second, QRegion(second->rect())), painted(qts, QRegion(qts->rect())));
}
