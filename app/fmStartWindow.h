#pragma once
// The start window with its progress bar, shown while the program starts.

#include <QWidget>

class QLabel;
class QProgressBar;

class TfmStartWindow : public QWidget {
    Q_OBJECT
public:
    explicit TfmStartWindow(QWidget *parent = nullptr);
    ~TfmStartWindow() override;

    QLabel *Label1;
    QProgressBar *pb;
    QLabel *Label3;

    void SetStatusText(const QString &text);
    // Advances the bar by n; it stays full once it passes the end.
    void KrokPostepu(int n);
    // A progress step: advance, show the text, repaint at once, pause.
    void Krok(int n, const QString &text);
    // Repaints at once; the message loop is not running yet during start-up.
    void Odswiez();

    // The pause of a step; tests shorten it.
    static int PauzaMs;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The start window while it exists, else null.
extern TfmStartWindow *fmStartWindow;
