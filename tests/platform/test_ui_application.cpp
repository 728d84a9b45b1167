#include "platform/db/DbError.h"
#include "platform/ui/Application.h"
#include "platform/ui/ColumnFit.h"
#include "platform/ui/Messages.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QEvent>
#include <QLocale>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace platform::ui;

namespace {

// A widget whose handler throws, as a form's click handler may.
class ThrowingWidget : public QWidget {
public:
    explicit ThrowingWidget(std::function<void()> thrower) : thrower_(std::move(thrower)) {}

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            thrower_();
        return QWidget::event(e);
    }

private:
    std::function<void()> thrower_;
};

struct Case {
    const char *name;
    std::function<void()> thrower;
    const char *expectedText; // nullptr: no box
};

} // namespace

// The exception leaves the handler, crosses Qt's event delivery and ends in one
// error box (or none for Abort); the event loop never sees it.
TEST(Application, ExceptionFromAnEventHandlerEndsInTheErrorBox)
{
    const Case cases[] = {
        {"database", [] { throw platform::db::DbError("Naruszenie klucza obcego M_DZIALKA"); },
         "Naruszenie klucza obcego M_DZIALKA"},
        {"standard", [] { throw std::runtime_error("Nazwa loga nie może być pusta!"); },
         "Nazwa loga nie może być pusta!"},
        {"unknown", [] { throw 42; }, "Nieznany błąd."},
        {"abort", [] { throw platform::Abort(); }, nullptr},
    };
    for (const Case &c : cases) {
        ScriptedResponder boxes;
        ThrowingWidget widget(c.thrower);
        QEvent event(QEvent::User);
        const bool handled = deliverGuarded([&] { return QApplication::sendEvent(&widget, &event); });
        EXPECT_FALSE(handled) << c.name;
        if (!c.expectedText) {
            EXPECT_TRUE(boxes.shown().empty()) << c.name;
            continue;
        }
        ASSERT_EQ(boxes.shown().size(), 1u) << c.name;
        EXPECT_EQ(boxes.shown()[0].caption, "Błąd");
        EXPECT_EQ(boxes.shown()[0].icon, Icon::Error);
        EXPECT_EQ(boxes.shown()[0].text, QString::fromUtf8(c.expectedText)) << c.name;
    }
}

TEST(Application, NormalDeliveryPassesThroughAndNoErrorShowsNothing)
{
    ScriptedResponder boxes;
    ThrowingWidget widget([] {});
    QEvent event(QEvent::User);
    EXPECT_TRUE(deliverGuarded([&] { return QApplication::sendEvent(&widget, &event); }));
    handleException(nullptr);
    EXPECT_TRUE(boxes.shown().empty());
}

// The program's locale: calendar and file dialog texts, numbers and Qt's own
// buttons in Polish; the C-locale conversions that parse stored numbers stay
// as they are.
TEST(Application, PolishLocaleForQtAndNumbers)
{
    const QLocale before;
    usePolishLocale(*qApp);
    usePolishLocale(*qApp); // a second call installs nothing twice
    EXPECT_EQ(QLocale().language(), QLocale::Polish);
    EXPECT_EQ(QLocale().standaloneMonthName(12), QStringLiteral("grudzień"));
    EXPECT_EQ(QLocale().dayName(1, QLocale::ShortFormat), QStringLiteral("pon."));
    EXPECT_EQ(QLocale().toString(0.5, 'f', 2), QStringLiteral("0,50"));
    QCalendarWidget calendar;
    calendar.setSelectedDate(QDate(2026, 12, 13));
    EXPECT_EQ(calendar.locale().monthName(12), QLocale(QLocale::Polish).monthName(12));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Open"), QStringLiteral("&Otwórz"));
    // Stored numbers and dates are read locale-free.
    EXPECT_EQ(QString::number(0.5), QStringLiteral("0.5"));
    EXPECT_DOUBLE_EQ(QStringLiteral("1234.5").toDouble(), 1234.5);
    EXPECT_EQ(QDate::fromString(QStringLiteral("2026-12-13"), Qt::ISODate), QDate(2026, 12, 13));
    QLocale::setDefault(before);
}

// Qt's own file dialog, shown as any window shows it: its name, size, kind
// and Polish date columns as wide as their values, every column on the
// screen.
TEST(Application, FileDialogShowsItsColumnsWhole)
{
    const QLocale before;
    usePolishLocale(*qApp);
    fitFileDialogs(*qApp);
    fitFileDialogs(*qApp); // once is enough
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("wykaz opłat 2027.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF");
    file.close();
    QFileDialog dialog(nullptr, QStringLiteral("Zapisz PDF"), dir.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.resize(620, 420);
    dialog.show();
    auto *tree = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->model()->rowCount(tree->rootIndex()) > 0; }, 5000));
    QTest::qWait(50);
    QHeaderView *header = tree->header();
    int total = 0;
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        total += header->sectionSize(c);
        const QString value = tree->model()->index(0, c, tree->rootIndex()).data().toString();
        EXPECT_GT(header->sectionSize(c), tree->fontMetrics().horizontalAdvance(value)) << value.toStdString();
    }
    EXPECT_LE(total, tree->viewport()->width());
    QLocale::setDefault(before);
}
