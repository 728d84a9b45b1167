#include "platform/ui/Application.h"

#include "platform/db/DbError.h"
#include "platform/ui/Messages.h"

namespace platform::ui {

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

bool Application::notify(QObject *receiver, QEvent *event)
{
    return deliverGuarded([&] { return QApplication::notify(receiver, event); });
}

void handleException(std::exception_ptr error)
{
    if (!error)
        return;
    try {
        std::rethrow_exception(error);
    } catch (const platform::Abort &) {
        // Thrown on purpose to cancel quietly.
    } catch (const platform::db::DbError &e) {
        platform::ui::error(e.message());
    } catch (const std::exception &e) {
        platform::ui::error(QString::fromUtf8(e.what()));
    } catch (...) {
        platform::ui::error(QStringLiteral("Nieznany błąd."));
    }
}

bool deliverGuarded(const std::function<bool()> &deliver)
{
    try {
        return deliver();
    } catch (...) {
        handleException(std::current_exception());
        return false;
    }
}

} // namespace platform::ui
