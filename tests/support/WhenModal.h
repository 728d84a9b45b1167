#pragma once
// Drives a modal window from a test: the step runs once a modal window of the
// kind is up. A step queued with a single-shot timer can run too early when
// the code under test processes pending events before it opens its window;
// this one waits for the window.

#include <QApplication>
#include <QTimer>
#include <functional>

namespace testsupport {

template <class Okno>
void whenModal(std::function<void(Okno *)> step)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        if (auto *okno = qobject_cast<Okno *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            step(okno);
        }
    });
    timer->start(0);
}

} // namespace testsupport
