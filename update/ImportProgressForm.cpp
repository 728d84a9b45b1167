/*
 * Shows the progress of an update step in a modal window that stays on top. SetMsg1 sets the bold
 * phase line and SetMsg2 the message line, whose base text is kept in Msg2 so the once-a-second
 * stopwatch tick can cycle dots after it. KoniecKroku stops the clock, and Zakoncz also reveals
 * the button. The button's visibility is the only finished flag, and reject, closeEvent and done
 * all refuse until it is set. The shared ImportLogger is created by a constructor when none exists
 * and deleted by the destructor.
 */
#include "update/ImportProgressForm.h"

#include "app/Logger.h"
#include "app/StopWatch.h"
#include "app/fmMenuG.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLayout>
#include <QLabel>
#include <QPushButton>

// Null whenever no window has created it; the constructor creates it and the destructor deletes it
// and resets it to null.
TLogger *ImportLogger = nullptr;

TImportProgressForm::TImportProgressForm(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      lblMsg1(new QLabel(this)),
      lblMsg2(new QLabel(this)),
      Label1(new QLabel(QStringLiteral("Czas:"), this)),
      lblTime(new QLabel(QStringLiteral("00:00:00"), this)),
      Button1(new QPushButton(QStringLiteral("Anuluj"), this)),
      StopWatch1(new TStopWatch(this))
{
    setObjectName(QStringLiteral("ImportProgressForm"));
    setWindowTitle(TytulPodstawowy());
    setModal(true);
    setMinimumWidth(420);
    auto *grid = new QGridLayout(this);
    grid->addWidget(lblMsg1, 0, 0, 1, 3);
    grid->addWidget(lblMsg2, 1, 0, 1, 3);
    grid->addWidget(Label1, 2, 0);
    grid->addWidget(lblTime, 2, 1);
    grid->addWidget(Button1, 3, 2);
    grid->setColumnStretch(1, 1);
    QFont pogrubiona = lblMsg1->font();
    pogrubiona.setBold(true);
    lblMsg1->setFont(pogrubiona);
    // A server's message is long: it wraps within the window, never cut.
    for (QLabel *l : {lblMsg1, lblMsg2}) {
        l->setWordWrap(true);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    // The button stays hidden until Zakoncz, and Zakonczony reads exactly this, so showing it
    // earlier would let the window close while the worker runs.
    Button1->setVisible(false);
    // The click goes through done, which does nothing until the window is finished.
    connect(Button1, &QPushButton::clicked, this, [this] { done(Rejected); });

    StopWatch1->setTimeFormats(tfShort);
    StopWatch1->setInterval(1000);
    StopWatch1->setLabelControl(lblTime);
    // Runs on each tick of the stopwatch, whose interval is set to 1000 just above.
    StopWatch1->OnElapsed = [this](QObject *, const QString &) { StopWatch1Elapsed(); };

    if (!ImportLogger)
        ImportLogger = new TLogger(QStringLiteral("Import"));
}

TImportProgressForm::~TImportProgressForm()
{
    delete ImportLogger;
    ImportLogger = nullptr;
}

void TImportProgressForm::SetMsg1(const QString &text)
{
    // Msg1 is stored as given; the window is resized only when it is on screen.
    Msg1 = text;
    lblMsg1->setText(text);
    Dopasuj();
}

void TImportProgressForm::SetMsg2(const QString &text)
{
    // Msg2 is the base text the dot cycle compares the label against, so a new message restarts
    // the cycle from no dots.
    Msg2 = text;
    lblMsg2->setText(text);
    Dopasuj();
}

// A window on show grows by itself to what a wrapped message needs; one on
// screen is made taller here when a longer message comes.
void TImportProgressForm::Dopasuj()
{
    if (!isVisible())
        return;
    // The layout is activated first so that the new label texts count before the height for the
    // current width, with wrapping, is asked for.
    layout()->activate();
    const int potrzebna = layout()->totalHeightForWidth(width());
    // The window only grows; a shorter message never shrinks it.
    if (potrzebna > height())
        resize(width(), potrzebna);
}

void TImportProgressForm::StopWatch1Elapsed()
{
    // For Msg2 "Ładowanie" the label goes "Ładowanie", "Ładowanie.", "Ładowanie..", "Ładowanie..."
    // and back. A label matching none of the four forms is left as it is.
    const QString l = lblMsg2->text();
    if (l == Msg2)
        lblMsg2->setText(Msg2 + QStringLiteral("."));
    else if (l == Msg2 + QStringLiteral("."))
        lblMsg2->setText(Msg2 + QStringLiteral(".."));
    else if (l == Msg2 + QStringLiteral(".."))
        lblMsg2->setText(Msg2 + QStringLiteral("..."));
    else if (l == Msg2 + QStringLiteral("..."))
        lblMsg2->setText(Msg2);
}

void TImportProgressForm::KoniecKroku(const QString &komunikat)
{
    // The clock stops before the message is set, so no later tick adds dots to the step's final
    // message.
    StopWatch1->Stop();
    SetMsg2(komunikat);
}

void TImportProgressForm::Zakoncz(const QString &ostatniKomunikat)
{
    KoniecKroku(ostatniKomunikat);
    Button1->setText(QStringLiteral("Zamknij"));
    Button1->setVisible(true);
    Button1->setDefault(true);
    Button1->setFocus();
    // The button's row takes height: the message keeps all of its lines.
    Dopasuj();
}

// isHidden rather than isVisible, so the flag holds even while the window itself is not shown.
bool TImportProgressForm::Zakonczony() const { return !Button1->isHidden(); }

// Esc and the window manager's close do nothing while the worker runs.
void TImportProgressForm::reject()
{
    if (Zakonczony())
        QDialog::reject();
}

void TImportProgressForm::closeEvent(QCloseEvent *event)
{
    // An ignored event keeps the window open.
    if (!Zakonczony()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TImportProgressForm::done(int result)
{
    if (!Zakonczony())
        return;
    // Clears the main form's status line on closing, but only when the main form exists.
    if (fmMenuG)
        fmMenuG->SetStatusMsg(QString());
    QDialog::done(result);
}
