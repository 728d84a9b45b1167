#pragma once
// Output of a report: PDF written whole or not at all, printing through the
// Polish print dialog (a cancelled dialog prints nothing), the progress window
// while a long report is prepared, and the image of a window on one page.
// Errors come back as Polish messages; the interactive routines show them.

#include <QString>
#include <functional>

class QPrinter;
class QWidget;

namespace platform::report {

class Report;

// Seams for tests, process-wide; an empty function restores the real dialog.
// The print dialog (and the page set-up): return whether it was accepted.
using PrintDialogHook = std::function<bool(QPrinter &printer, QWidget *parent)>;
void setPrintDialogHook(PrintDialogHook hook);
// The save dialog: return the chosen file name, or "" for cancelled.
using SaveFileHook = std::function<QString(const QString &suggested, QWidget *parent)>;
void setSaveFileHook(SaveFileHook hook);

// Lays the report out (Report::build) behind a progress window with "Anuluj";
// false when the clerk cancelled.
bool prepare(Report &report, QWidget *parent = nullptr);

// Writes the built report as PDF to `path`: into a temporary file beside it,
// renamed over `path` only when complete. False with `error` set otherwise.
bool savePdf(const Report &report, const QString &path, QString *error = nullptr);
// Asks for a file name ("Zapisz PDF...") and saves; shows an error box.
bool savePdfAs(const Report &report, QWidget *parent = nullptr);

// Prints the built report on a printer already chosen; false with `error`.
bool printOn(const Report &report, QPrinter &printer, QString *error = nullptr);
// The print dialog, then printing; false when cancelled or failed (the error
// shown). Nothing is printed when the dialog is cancelled.
bool print(const Report &report, QWidget *parent = nullptr);
// The printer set-up dialog for `printer`; false when cancelled.
bool pageSetup(QPrinter &printer, QWidget *parent = nullptr);

// "Druk Form.": the window's image, scaled to fit one page, through the print
// dialog; and the same into a PDF file.
bool printWidgetImage(QWidget *widget, QWidget *parent = nullptr);
bool saveWidgetImagePdf(QWidget *widget, const QString &path, QString *error = nullptr);

} // namespace platform::report
