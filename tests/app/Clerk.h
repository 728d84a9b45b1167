#pragma once
// Plays the clerk through the program's start-up on the offscreen platform:
// closes the splash, fills the login dialog with the next attempt (cancels it
// when no attempt is left), notes what the main window shows and closes it
// (or does what atMenu says instead).

#include "app/SplashForm.h"
#include "app/dmRolvana.h"
#include "app/fmLogin.h"
#include "app/fmMenuG.h"
#include "platform/db/Connection.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <deque>
#include <functional>

namespace testsupport {

struct LoginAttempt {
    QString server, login, password, database;
    bool cancel = false;
};

class Clerk : public QObject {
public:
    std::deque<LoginAttempt> attempts;
    int loginDialogsSeen = 0;
    QStringList databaseFieldOnOpen;
    QStringList menuPanels;
    QString menuCaption;
    bool connectedAtMenu = false;
    // Done at the main window in place of closing it.
    std::function<void()> atMenu;
    // The message loop still ran after atMenu; the clerk then closed every
    // window to end it.
    bool loopOutlivedMenu = false;

    Clerk()
    {
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, this, [this] { step(); });
        timer.start();
    }

private:
    void step()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *splash = qobject_cast<TSplashForm *>(w); splash && splash->isVisible())
                splash->close();
        if (auto *login = qobject_cast<TfmLogin *>(QApplication::activeModalWidget())) {
            answer(login);
            return;
        }
        if (menuDone) {
            loopOutlivedMenu = true;
            for (QWidget *w : QApplication::topLevelWidgets())
                w->close();
            return;
        }
        if (fmMenuG && fmMenuG->isVisible()) {
            menuCaption = fmMenuG->windowTitle();
            for (int i = 0; i < 5; ++i)
                menuPanels << fmMenuG->PanelText(i);
            connectedAtMenu = dmRolvana && dmRolvana->ADO->isOpen();
            menuDone = true;
            if (atMenu)
                atMenu();
            else
                fmMenuG->close();
        }
    }

    void answer(TfmLogin *login)
    {
        if (login != lastDialog) {
            lastDialog = login;
            ++loginDialogsSeen;
            databaseFieldOnOpen << login->Edit4->text();
        }
        if (attempts.empty() || attempts.front().cancel) {
            if (!attempts.empty())
                attempts.pop_front();
            login->BitBtn2->click();
            return;
        }
        const LoginAttempt a = attempts.front();
        attempts.pop_front();
        login->Edit1->setText(a.server);
        login->Edit2->setText(a.login);
        login->Edit3->setText(a.password);
        login->Edit4->setText(a.database);
        login->BitBtn1->click();
    }

    QTimer timer;
    QWidget *lastDialog = nullptr;
    bool menuDone = false;
};

} // namespace testsupport
