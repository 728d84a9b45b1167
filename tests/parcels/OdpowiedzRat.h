#pragma once
// Answers the instalment dialog of the fee recomputation from a test, each
// time it shows, with one of its buttons, and keeps the questions asked.

#include "fees/instalments/frmOplatyRatalne.h"
#include "platform/ui/ModalResult.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace ui = platform::ui;

// Answers the instalment dialog each time it shows with one of its buttons.
class OdpowiedzRat {
public:
    explicit OdpowiedzRat(int wynik) : wynik_(wynik)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { odpowiedz(); });
        timer_.start(5);
    }
    int pokazane = 0;
    QStringList pytania;
    // Runs while the dialog waits, before it is answered.
    std::function<void()> czekajac;

private:
    void odpowiedz()
    {
        auto *d = qobject_cast<TfrmOplatyRatalne *>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || d == ostatni_)
            return;
        ostatni_ = d;
        ++pokazane;
        pytania << d->lblPytanie->text();
        if (czekajac)
            czekajac();
        QPushButton *b = wynik_ == ui::mrYes ? d->btnOK
            : wynik_ == ui::mrYesToAll       ? d->btnYesToAll
            : wynik_ == ui::mrNo             ? d->btnNo
                                             : d->btnAnuluj;
        QTimer::singleShot(0, b, &QPushButton::click);
        QTimer::singleShot(1, &timer_, [this] { ostatni_ = nullptr; });
    }
    int wynik_;
    QTimer timer_;
    QPointer<TfrmOplatyRatalne> ostatni_;
};
