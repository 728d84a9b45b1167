/*
 * A frameless, always-on-top start window centred on the primary screen, whose progress bar and
 * status line move forward through Krok while the program starts. Each step repaints at once and
 * pauses for PauzaMs. The destructor clears fmStartWindow only when it points to this window, so
 * the global does not outlive the window.
 */
#include "app/fmStartWindow.h"

#include "app/Globals.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

TfmStartWindow *fmStartWindow = nullptr;
// Every step pauses 200 ms by default; zero or less skips the pause.
int TfmStartWindow::PauzaMs = 200;

TfmStartWindow::TfmStartWindow(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      Label1(new QLabel(this)),
      pb(new QProgressBar(this)),
      Label3(new QLabel(QStringLiteral("Proszę czekać..."), this))
{
    setObjectName("fmStartWindow");
    setFixedSize(412, 81);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->setText(QStringLiteral("Uruchamianie systemu %1").arg(TytulAplikacji()));
    pb->setRange(0, 100);
    // The bar starts at 10 of 100.
    pb->setValue(10);
    pb->setTextVisible(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addWidget(Label1);
    layout->addWidget(pb);
    layout->addWidget(Label3);

    // Centring uses the fixed size set above; without a primary screen the window keeps its
    // default position.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

TfmStartWindow::~TfmStartWindow()
{
    if (fmStartWindow == this)
        fmStartWindow = nullptr;
}

void TfmStartWindow::SetStatusText(const QString &text) { Label3->setText(text); }

// qMin clamps the bar: at 95, a step of 10 gives 100.
void TfmStartWindow::KrokPostepu(int n) { pb->setValue(qMin(pb->maximum(), pb->value() + n)); }

void TfmStartWindow::Odswiez()
{
    // repaint paints at once rather than waiting; processEvents then handles pending events except
    // user input, so clicks and keys are not handled during start-up.
    if (isVisible())
        repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfmStartWindow::Krok(int n, const QString &text)
{
    KrokPostepu(n);
    SetStatusText(text);
    Odswiez();
    // The pause blocks the calling thread.
    if (PauzaMs > 0)
        QThread::msleep(PauzaMs);
}

void TfmStartWindow::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    // The -1 adjustment keeps the one-pixel frame inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
