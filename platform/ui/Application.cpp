#include "platform/ui/Application.h"

#include "platform/db/DbError.h"
#include "platform/ui/Messages.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform::ui {

namespace {

// Qt's own windows (the file dialog's dates among them) take their date
// names and formats from the system's locale, which Qt reads from the
// environment when the application starts. Only the dates are made Polish
// there: numbers in the C library stay with their decimal point, as the
// workbook and the database libraries expect.
int &withPolishDates(int &argc)
{
    const QByteArray all = qgetenv("LC_ALL");
    if (!all.isEmpty()) {
        qunsetenv("LC_ALL");
        qputenv("LANG", all);
    }
    qputenv("LC_TIME", "pl_PL.UTF-8");
    return argc;
}

} // namespace

Application::Application(int &argc, char **argv) : QApplication(withPolishDates(argc), argv)
{
    usePolishLocale(*this);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    return deliverGuarded([&] { return QApplication::notify(receiver, event); });
}

void usePolishLocale(QCoreApplication &app)
{
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    QLocale::setDefault(polish);
    // Qt's own dialogs (print, printer set-up, file) in Polish; the
    // translator lives as long as the program.
    static QTranslator qtPolish;
    if (qtPolish.isEmpty() &&
        qtPolish.load(polish, QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtPolish);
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
