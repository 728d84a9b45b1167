#pragma once
// The progress window of an update step: the phase, a message line with
// cycling dots and the elapsed time while the worker runs; it can be closed
// only after the worker has ended. It owns the "Import" log.

#include <QDialog>

class QLabel;
class QPushButton;
class TLogger;
class TStopWatch;

// The "Import" log; exists while a progress window does.
extern TLogger *ImportLogger;

class TImportProgressForm : public QDialog {
    Q_OBJECT
public:
    explicit TImportProgressForm(QWidget *owner = nullptr);
    ~TImportProgressForm() override;

    static QString TytulPodstawowy() { return QStringLiteral("Aktualizacja bazy Rolvany"); }

    QLabel *lblMsg1, *lblMsg2, *Label1, *lblTime;
    QPushButton *Button1;
    TStopWatch *StopWatch1;
    QString Msg1, Msg2;

    void SetMsg1(const QString &text);
    void SetMsg2(const QString &text);
    // The step has ended (done or failed), though the worker may still be
    // showing its error box: the clock stops and the message shows whole.
    void KoniecKroku(const QString &komunikat);
    // The worker has ended: the clock stops, the last message shows and the
    // button becomes "Zamknij".
    void Zakoncz(const QString &ostatniKomunikat);
    bool Zakonczony() const;

    // One tick of the dots: "M", "M.", "M..", "M..." and again.
    void StopWatch1Elapsed();

    // Esc and the window manager's close do nothing while the worker runs.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    // Makes the window tall enough for its wrapped messages.
    void Dopasuj();
};
