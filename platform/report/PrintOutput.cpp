/*
 * Sends a built report, or the image of a window, to a printer or a PDF file. The public routines
 * share private helpers: writePdf wraps a QSaveFile and a 600 dpi QPdfWriter around a paint
 * callback, askPrinter and pageSetup show a dialog unless a test hook replaces it, and finishPrint
 * turns a printer error into a message. Reports are painted by Report::render on a device set up
 * with Report::pageLayout, so a report is built (prepare or Report::build) before it is saved or
 * printed. The hooks are function-local statics shared by the whole process.
 */
#include "platform/report/PrintOutput.h"

#include "platform/os/FileError.h"
#include "platform/report/Report.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QSaveFile>
#include <QWidget>

#include <malloc.h>

namespace platform::report {

namespace {

PrintDialogHook &printHook()
{
    // Empty until setPrintDialogHook stores a function; the same hook stands in for both the print
    // dialog and the page set-up dialog.
    static PrintDialogHook hook;
    return hook;
}

SaveFileHook &saveHook()
{
    // Empty until setSaveFileHook stores a function; savePdfAs then calls it instead of the file
    // dialog.
    static SaveFileHook hook;
    return hook;
}

QString writeError(const QString &path, const QString &reason)
{
    return QStringLiteral("Nie można zapisać pliku %1.\n%2").arg(QDir::toNativeSeparators(path), reason);
}

// Every page of a PDF (and of a print, made as PDF) is compressed with
// buffers of some hundred kilobytes, freed again before the next page. By
// default the heap hands such memory back to the system at once and faults
// it in again for the next page, which costs more than the compression; it
// keeps it instead. Set once, for the process.
void keepHeapBetweenPages()
{
    // The lambda runs once per process, on the first call. Blocks under 32 MiB then come from the
    // heap rather than separate mappings, and the heap is trimmed only when more than 256 MiB are
    // free at its top.
    static const bool done = [] {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
        return true;
    }();
    (void)done;
}

// Writes a PDF through `paint` into a temporary file that replaces `path`
// only when everything was written.
bool writePdf(const QString &path, const QPageLayout &layout, const QString &title,
              const std::function<void(QPainter &, QPdfWriter &)> &paint, QString *error)
{
    QSaveFile file(path);
    // Opening fails when the temporary file cannot be created; nothing at path has been touched
    // yet.
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = writeError(path, platform::os::fileErrorReason(file));
        return false;
    }
    keepHeapBetweenPages();
    try {
        QPdfWriter writer(&file);
        // The device resolution; Report::paintPage scales to the device's logical dpi, and
        // saveWidgetImagePdf sizes the image by the writer's width and height in these units.
        writer.setResolution(600);
        writer.setPageLayout(layout);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Rolvana"));
        QPainter painter;
        if (!painter.begin(&writer)) {
            // cancelWriting makes the file discard what was written, so path keeps its old
            // content.
            file.cancelWriting();
            if (error)
                *error = writeError(path, QStringLiteral("Błąd przygotowania dokumentu PDF."));
            return false;
        }
        paint(painter, writer);
        painter.end();
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    // commit replaces path with the temporary file; when it fails, path is left unchanged and the
    // file's error is reported.
    if (!file.commit()) {
        if (error)
            *error = writeError(path, platform::os::fileErrorReason(file));
        return false;
    }
    return true;
}

bool askPrinter(QPrinter &printer, QWidget *parent)
{
    // A test hook replaces the dialog; its result stands for the dialog's acceptance.
    if (printHook())
        return printHook()(printer, parent);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Drukuj"));
    return dialog.exec() == QDialog::Accepted;
}

bool finishPrint(QPainter &painter, QPrinter &printer, QString *error)
{
    // Ending the painter sends the last page; only then does the printer state show whether the
    // job failed.
    painter.end();
    if (printer.printerState() == QPrinter::Error) {
        if (error)
            *error = QStringLiteral("Błąd drukarki %1: wydruk nie został ukończony.").arg(printer.printerName());
        return false;
    }
    return true;
}

QString cannotStart(const QPrinter &printer)
{
    return QStringLiteral("Nie można rozpocząć wydruku na drukarce %1.").arg(printer.printerName());
}

void paintImage(QPainter &painter, const QPixmap &image, const QRectF &page)
{
    if (image.isNull())
        return;
    QSizeF size = image.size();
    // Scaled to fit with its proportions: an image of 1000×500 on a page of 3000×2000 becomes
    // 3000×1500, placed at the page's top left corner.
    size.scale(page.size(), Qt::KeepAspectRatio);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRectF(page.topLeft(), size), image, QRectF(image.rect()));
}

QPageLayout imageLayout(const QPixmap &image)
{
    // Wider than tall gives landscape, so a 1200×800 grab goes across the sheet; a square image
    // stays portrait.
    const auto orientation = image.width() > image.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
    return QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

} // namespace

void setPrintDialogHook(PrintDialogHook hook)
{
    // An empty function makes printHook() false again, which restores the real dialogs.
    printHook() = std::move(hook);
}

void setSaveFileHook(SaveFileHook hook)
{
    saveHook() = std::move(hook);
}

bool prepare(Report &report, QWidget *parent)
{
    // A range of 0..0 shows a busy indicator until the first progress call sets a maximum.
    QProgressDialog progress(QStringLiteral("Przygotowanie wydruku..."), QStringLiteral("Anuluj"), 0, 0, parent);
    progress.setWindowTitle(report.title.isEmpty() ? QStringLiteral("Wydruk") : report.title);
    progress.setWindowModality(Qt::WindowModal);
    // A build that ends within half a second shows no window at all.
    progress.setMinimumDuration(500);
    // Without these the dialog would reset or hide itself when the value reaches the maximum,
    // before build has finished.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    return report.build([&progress](int done, int total) {
        if (progress.maximum() != total)
            progress.setMaximum(total);
        // Clamped so an overshooting count stays within the maximum; on a window-modal dialog
        // setValue also processes events, which lets a click on the cancel button register.
        progress.setValue(std::min(done, total));
        // Returning false tells build to stop, and prepare then returns false.
        return !progress.wasCanceled();
    });
}

bool savePdf(const Report &report, const QString &path, QString *error)
{
    return writePdf(path, report.pageLayout(), report.title,
                    [&report](QPainter &painter, QPdfWriter &writer) { report.render(painter, writer); }, error);
}

bool savePdfAs(const Report &report, QWidget *parent)
{
    QString suggested = report.title.isEmpty() ? QStringLiteral("wydruk") : report.title;
    // A slash in the title would turn the suggestion into a path with a directory; it becomes a
    // dash.
    suggested.replace(u'/', u'-');
    suggested += QStringLiteral(".pdf");
    const QString path = saveHook() ? saveHook()(suggested, parent)
                                    : QFileDialog::getSaveFileName(parent, QStringLiteral("Zapisz PDF"), suggested,
                                                                   QStringLiteral("Dokument PDF (*.pdf)"));
    // An empty path means the dialog was cancelled: no message, just false.
    if (path.isEmpty())
        return false;
    QString error;
    if (!savePdf(report, path, &error)) {
        platform::ui::error(error);
        return false;
    }
    return true;
}

bool printOn(const Report &report, QPrinter &printer, QString *error)
{
    keepHeapBetweenPages();
    // Full-page coordinates put the painter's origin at the sheet's corner, as Report::render
    // expects; the report applies its own margins.
    printer.setFullPage(true);
    // Set again after the dialog, so the report's A4 layout with zero margins is used whatever the
    // dialog chose.
    printer.setPageLayout(report.pageLayout());
    printer.setDocName(report.title);
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = cannotStart(printer);
        return false;
    }
    int from = 0, to = 0;
    // Only an explicit page range selects pages; otherwise from and to stay 0, which render takes
    // as every page.
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    report.render(painter, printer, from, to);
    return finishPrint(painter, printer, error);
}

bool print(const Report &report, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(report.pageLayout());
    // Bounds the page range the dialog offers to the report's pages.
    printer.setFromTo(1, report.pageCount());
    if (!askPrinter(printer, parent))
        return false;
    QString error;
    if (!printOn(report, printer, &error)) {
        platform::ui::error(error);
        return false;
    }
    return true;
}

bool pageSetup(QPrinter &printer, QWidget *parent)
{
    if (printHook())
        return printHook()(printer, parent);
    QPageSetupDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Ustawienia strony"));
    return dialog.exec() == QDialog::Accepted;
}

bool printWidgetImage(QWidget *widget, QWidget *parent)
{
    const QPixmap image = widget->grab();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(imageLayout(image));
    printer.setDocName(widget->windowTitle());
    if (!askPrinter(printer, parent))
        return false;
    QPainter painter;
    QString error;
    if (!painter.begin(&printer)) {
        platform::ui::error(cannotStart(printer));
        return false;
    }
    // With full-page off the painter's origin is the printable area's corner, so the page
    // rectangle is moved to start at 0,0 and only its size counts.
    paintImage(painter, image, printer.pageRect(QPrinter::DevicePixel).translated(-printer.pageRect(QPrinter::DevicePixel).topLeft()));
    if (!finishPrint(painter, printer, &error)) {
        platform::ui::error(error);
        return false;
    }
    return true;
}

bool saveWidgetImagePdf(QWidget *widget, const QString &path, QString *error)
{
    const QPixmap image = widget->grab();
    return writePdf(path, imageLayout(image), widget->windowTitle(),
                    [&image](QPainter &painter, QPdfWriter &writer) {
                        // The writer's width and height are its paintable area inside the 10 mm
                        // margins, in device units.
                        paintImage(painter, image, QRectF(QPointF(0, 0), QSizeF(writer.width(), writer.height())));
                    },
                    error);
}

} // namespace platform::report
