/*
 * Shows a frameless, always-on-top splash window painted from a picture drawn in code, and blocks
 * the caller until the window closes. ShowSplash builds the picture, checks its format, sizes and
 * centres the window on it, then runs a local event loop. The window closes after the two-second
 * single-shot timer, a mouse press or a key press; closeEvent stops the timer and emits zamkniety,
 * which quits that loop.
 */
#include "app/SplashForm.h"

#include "app/Globals.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <stdexcept>

TSplashForm::TSplashForm(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      Timer1(new QTimer(this))
{
    setObjectName("SplashForm");
    // Without a translucent background, the transparent corners around the rounded shape would be
    // painted opaque.
    setAttribute(Qt::WA_TranslucentBackground);
    Timer1->setInterval(2000);
    Timer1->setSingleShot(true);
    // The timeout only closes the window; ending the wait in ShowSplash is left to the zamkniety
    // signal from closeEvent.
    connect(Timer1, &QTimer::timeout, this, &QWidget::close);
}

QImage TSplashForm::ObrazSplash()
{
    QImage image(420, 240, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The shape is inset 4 pixels on each side of the 420 by 240 picture so that its antialiased
    // edge stays inside it.
    shape.addRoundedRect(QRectF(4, 4, 412, 232), 24, 24);
    QLinearGradient fill(0, 0, 0, 240);
    fill.setColorAt(0, QColor(28, 84, 140, 235));
    fill.setColorAt(1, QColor(12, 44, 80, 235));
    p.fillPath(shape, fill);
    p.setPen(Qt::white);
    QFont title = p.font();
    title.setPointSize(24);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(0, 60, 420, 60), Qt::AlignCenter, QStringLiteral("Rolvana"));
    QFont sub = p.font();
    sub.setPointSize(11);
    sub.setBold(false);
    p.setFont(sub);
    p.drawText(QRect(0, 120, 420, 30), Qt::AlignCenter,
               QStringLiteral("Ewidencja zasobu nieruchomości"));
    p.drawText(QRect(0, 180, 420, 24), Qt::AlignCenter, TytulAplikacji());
    return image;
}

void TSplashForm::SprawdzFormat(const QImage &image)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        throw std::logic_error("Wrong bitmap format - must be 32 bits/pixel");
}

void TSplashForm::ShowSplash()
{
    obraz_ = ObrazSplash();
    SprawdzFormat(obraz_);
    setFixedSize(obraz_.size());
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    QEventLoop loop;
    // A close that happens before exec quits a loop that is not yet running, which is why the
    // visibility check follows show.
    connect(this, &TSplashForm::zamkniety, &loop, &QEventLoop::quit);
    show();
    // Showing processes events, so the splash may already be closed here.
    if (!isVisible())
        return;
    Timer1->start();
    loop.exec();
}

void TSplashForm::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Source mode writes the premultiplied pixels, alpha included, instead of blending them over
    // what the window already holds.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, obraz_);
}

void TSplashForm::mousePressEvent(QMouseEvent *) { close(); }

void TSplashForm::keyPressEvent(QKeyEvent *) { close(); }

void TSplashForm::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    Timer1->stop();
    emit zamkniety();
}
