#include "platform/ui/Application.h"

#include "platform/db/DbError.h"
#include "platform/ui/ColumnFit.h"
#include "platform/ui/InputFit.h"
#include "platform/ui/Messages.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>

namespace platform::ui {

namespace {

// Qt's own windows (the file dialog's dates, sizes and units among them)
// take their formats from the system's locale, which Qt reads from the
// environment. The C library takes its locale from the same environment
// when the application starts; its numbers are put back to the C locale at
// once, and the environment as it was, so that the workbook and database
// libraries and the programs started later keep a decimal point.
const char *const kPolish = "pl_PL.UTF-8";
const char *const kSystemCategories[] = {"LC_NUMERIC", "LC_MESSAGES"};

int &withPolishDates(int &argc)
{
    const QByteArray all = qgetenv("LC_ALL");
    if (!all.isEmpty()) {
        qunsetenv("LC_ALL");
        qputenv("LANG", all);
    }
    qputenv("LC_TIME", kPolish);
    for (const char *category : kSystemCategories) {
        if (qEnvironmentVariableIsSet(category))
            qputenv(QByteArray("RV_SAVED_") + category, qgetenv(category));
        qputenv(category, kPolish);
    }
    return argc;
}

// Qt has read the system's locale; the C library's numbers and the
// environment are as they were.
void restoreSystemCategories()
{
    (void)QLocale::system();
    std::setlocale(LC_NUMERIC, "C");
    for (const char *category : kSystemCategories) {
        const QByteArray saved = QByteArray("RV_SAVED_") + category;
        if (qEnvironmentVariableIsSet(saved.constData())) {
            qputenv(category, qgetenv(saved.constData()));
            qunsetenv(saved.constData());
        } else {
            qunsetenv(category);
        }
    }
}

} // namespace

Application::Application(int &argc, char **argv) : QApplication(withPolishDates(argc), argv)
{
    restoreSystemCategories();
    usePolishLocale(*this);
    fitFileDialogs(*this);
    fitInputs(*this);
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
