/*
 * A single modeless progress window shared through a guarded pointer. The long pass sets its range
 * and running flag and moves the bar with SetPosition, which also lets an "Anuluj" click arrive;
 * it then polls Running(). Closing while running needs a "Tak" and clears the flag.
 * FreeProgressDlg clears the flag before closing, so no question is asked then.
 */
#include "fees/documents/ProgressDlg.h"

#include "platform/ui/Messages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

// QPointer turns null when the window is deleted, so a freed window counts as none.
QPointer<TProgressDlg> ProgressDlg;

TProgressDlg::TProgressDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Postęp"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint
                   | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setMinimumWidth(320);
    lblStatus = new QLabel(Uplynelo(0), this);
    btnAnuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    auto *uklad = new QVBoxLayout(this);
    uklad->addWidget(ProgressBar);
    uklad->addWidget(lblStatus);
    uklad->addWidget(btnAnuluj, 0, Qt::AlignHCenter);
    connect(btnAnuluj, &QPushButton::clicked, this, &QWidget::close);
}

QString TProgressDlg::Uplynelo(qint64 milisekundy)
{
    // QTime holds less than a day, so the time wraps at 24 hours: 90061000 ms shows 01:01:01.000.
    return QStringLiteral("Upłynęło: ")
           + QTime::fromMSecsSinceStartOfDay(int(milisekundy % 86400000)).toString(QStringLiteral("hh:mm:ss.zzz"));
}

void TProgressDlg::SetCaption(const QString &text) { setWindowTitle(text); }

void TProgressDlg::SetMax(int max) { ProgressBar->setMaximum(max); }

void TProgressDlg::SetPosition(int position)
{
    QApplication::processEvents();
    ProgressBar->setValue(position);
}

void TProgressDlg::SetStatus(const QString &text) { lblStatus->setText(text); }

void TProgressDlg::showEvent(QShowEvent *event)
{
    ProgressBar->setValue(0);
    lblStatus->setText(Uplynelo(0));
    // Centres on the parent's window, or else on the active one, unless that is this window.
    if (QWidget *glowne = parentWidget() ? parentWidget()->window() : QApplication::activeWindow())
        if (glowne != this)
            move(glowne->frameGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

// Esc comes here: it asks like "Anuluj".
void TProgressDlg::reject() { close(); }

void TProgressDlg::closeEvent(QCloseEvent *event)
{
    if (running_) {
        const int odpowiedz = platform::ui::messageBox(QStringLiteral("Czy chcesz przerwać operację?"),
                                                       QStringLiteral("Potwierdzenie"),
                                                       platform::ui::Icon::Question,
                                                       platform::ui::btYesNo, platform::ui::mrNo, this);
        if (odpowiedz != platform::ui::mrYes) {
            event->ignore();
            return;
        }
        running_ = false;
    }
    event->accept();
    // Hidden, not deleted: ShowProgressDlg shows the same instance again.
    hide();
}

void ShowProgressDlg()
{
    if (!ProgressDlg)
        ProgressDlg = new TProgressDlg(nullptr);
    ProgressDlg->show();
}

void FreeProgressDlg()
{
    if (!ProgressDlg)
        return;
    TProgressDlg *okno = ProgressDlg;
    // Cleared first so that close() does not ask the question.
    okno->SetRunning(false);
    okno->close();
    delete okno;
}
