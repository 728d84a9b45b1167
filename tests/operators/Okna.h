#pragma once
// Answers the modal windows that a call opens, as a user would: while it
// lives, every modal dialog that appears is handed to the answer, which fills
// it and closes it. Works across libraries, since it finds the windows
// through the application object.

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

class OdpowiedziOkien {
public:
    explicit OdpowiedziOkien(std::function<void(QDialog &)> odpowiedz) : odpowiedz_(std::move(odpowiedz))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto *okno = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (okno && okno->isVisible() && okno != ostatnie_) {
                ostatnie_ = okno;
                ++liczba_;
                odpowiedz_(*okno);
                ostatnie_ = nullptr;
            }
        });
        timer_.start(10);
    }
    int liczba() const { return liczba_; }

private:
    std::function<void(QDialog &)> odpowiedz_;
    QTimer timer_;
    QDialog *ostatnie_ = nullptr;
    int liczba_ = 0;
};
