#pragma once
// The application object: the one place where an error that no handler caught
// ends, shown in the default error box, so that no exception reaches Qt's
// event loop.

#include <QApplication>
#include <exception>
#include <functional>

namespace platform::ui {

// It speaks Polish (see usePolishLocale) from its construction on, and
// shows Qt's file dialogs with their columns whole (fitFileDialogs).
class Application : public QApplication {
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// The program speaks Polish: the default locale (numbers, dates, the month
// and day names of Qt's calendars and file dialog) and Qt's own texts. Called
// by the application object when it is made.
void usePolishLocale(QCoreApplication &app);

// Shows what an escaped exception says: nothing for platform::Abort, the
// message for database and standard errors, "Nieznany błąd." for the rest.
void handleException(std::exception_ptr error);

// Runs a delivery and hands whatever it throws to handleException; false then.
bool deliverGuarded(const std::function<bool()> &deliver);

} // namespace platform::ui
