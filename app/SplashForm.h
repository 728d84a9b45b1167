#pragma once
// The splash window: the program's picture with its transparency, shown for
// two seconds or until a click or a key.

#include <QImage>
#include <QWidget>

class QTimer;

class TSplashForm : public QWidget {
    Q_OBJECT
public:
    explicit TSplashForm(QWidget *parent = nullptr);

    QTimer *Timer1;

    // Shows the splash and returns when it has closed.
    void ShowSplash();
    // The picture; it must be 32 bits per pixel with premultiplied alpha.
    static QImage ObrazSplash();
    static void SprawdzFormat(const QImage &image);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

signals:
    void zamkniety();

private:
    QImage obraz_;
};
