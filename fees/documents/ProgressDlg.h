#pragma once
// "Postęp": the progress of a long pass of the fee-document generator, with
// "Anuluj" to stop it. The pass polls Running() between its steps; Esc or
// "Anuluj" while it runs asks "Czy chcesz przerwać operację?" and, on "Tak",
// hides the window and clears Running.
//
// Use:
//   ShowProgressDlg();
//   ProgressDlg->SetMax(n); ProgressDlg->SetRunning(true);
//   for each step while ProgressDlg->Running(): ...; ProgressDlg->SetPosition(i);
//   ProgressDlg->SetRunning(false); FreeProgressDlg();

#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

class TProgressDlg : public QDialog {
    Q_OBJECT
public:
    explicit TProgressDlg(QWidget *parent = nullptr);

    void SetCaption(const QString &text);
    void SetRunning(bool running) { running_ = running; }
    void SetMax(int max);
    // Lets pending events run (so "Anuluj" works), then moves the bar.
    void SetPosition(int position);
    void SetStatus(const QString &text);
    bool Running() const { return running_; }

    QProgressBar *ProgressBar;
    QLabel *lblStatus;
    QPushButton *btnAnuluj;

    // The status of an elapsed time: "Upłynęło: hh:mm:ss.zzz".
    static QString Uplynelo(qint64 milisekundy);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    bool running_ = false;
};

// The one progress window; null when there is none.
extern QPointer<TProgressDlg> ProgressDlg;

// Creates the window when there is none and shows it (not modally).
void ShowProgressDlg();
// Closes and frees the window.
void FreeProgressDlg();
