/*
 * Shows a built report in a modal preview dialog with its own print, PDF, zoom and page buttons.
 * The constructor sets up a high-resolution printer with the report's page layout and a preview
 * widget on it. Whenever the widget asks for pages, the report renders itself onto the printer it
 * is handed. Every page move goes through goTo, which keeps the page within range and refreshes
 * the "Strona x z y" label. showReport prepares the report first, and opens the dialog only when
 * preparation succeeds.
 */
#include "platform/report/ReportPreview.h"

#include "platform/report/PrintOutput.h"
#include "platform/report/Report.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace platform::report {

ReportPreview::ReportPreview(Report &report, QWidget *parent)
    : QDialog(parent), report_(report), printer_(new QPrinter(QPrinter::HighResolution))
{
    setWindowTitle(QStringLiteral("Podgląd wydruku - %1").arg(report.title));
    printer_->setFullPage(true);
    printer_->setPageLayout(report.pageLayout());
    preview_ = new QPrintPreviewWidget(printer_, this);
    // Runs each time the widget rebuilds its pages, which updatePreview triggers. The painter ends
    // its painting on the printer when it goes out of scope.
    connect(preview_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *printer) {
        QPainter painter(printer);
        report_.render(painter, *printer);
    });

    // Buttons in a dialog default to auto-default, so pressing Enter would click one of them, such
    // as "Drukuj". Turning that off leaves Enter without effect.
    auto button = [this](const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setAutoDefault(false);
        return b;
    };
    btDrukuj = button(QStringLiteral("Drukuj"));
    btZapiszPdf = button(QStringLiteral("Zapisz PDF..."));
    btPowieksz = button(QStringLiteral("Powiększ"));
    btPomniejsz = button(QStringLiteral("Pomniejsz"));
    btCalaStrona = button(QStringLiteral("Cała strona"));
    btPierwsza = button(QStringLiteral("<<"));
    btPoprzednia = button(QStringLiteral("<"));
    btNastepna = button(QStringLiteral(">"));
    btOstatnia = button(QStringLiteral(">>"));
    btZamknij = button(QStringLiteral("Zamknij"));
    btPierwsza->setToolTip(QStringLiteral("Pierwsza strona"));
    btPoprzednia->setToolTip(QStringLiteral("Poprzednia strona"));
    btNastepna->setToolTip(QStringLiteral("Następna strona"));
    btOstatnia->setToolTip(QStringLiteral("Ostatnia strona"));
    lbStrona = new QLabel(this);

    auto *bar = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{btDrukuj, btZapiszPdf, btPowieksz, btPomniejsz, btCalaStrona,
                                                       btPierwsza, btPoprzednia, lbStrona, btNastepna, btOstatnia})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(btZamknij);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(preview_, 1);
    resize(900, 700);

    connect(btDrukuj, &QPushButton::clicked, this, [this] { print(report_, this); });
    connect(btZapiszPdf, &QPushButton::clicked, this, [this] { savePdfAs(report_, this); });
    // Using the preview as the connection's context ties these zoom lambdas to the widget they act
    // on.
    connect(btPowieksz, &QPushButton::clicked, preview_, [this] { preview_->zoomIn(); });
    connect(btPomniejsz, &QPushButton::clicked, preview_, [this] { preview_->zoomOut(); });
    connect(btCalaStrona, &QPushButton::clicked, preview_, &QPrintPreviewWidget::fitInView);
    connect(btPierwsza, &QPushButton::clicked, this, [this] { goTo(1); });
    connect(btPoprzednia, &QPushButton::clicked, this, [this] { goTo(preview_->currentPage() - 1); });
    connect(btNastepna, &QPushButton::clicked, this, [this] { goTo(preview_->currentPage() + 1); });
    connect(btOstatnia, &QPushButton::clicked, this, [this] { goTo(preview_->pageCount()); });
    connect(btZamknij, &QPushButton::clicked, this, &QDialog::accept);
    connect(preview_, &QPrintPreviewWidget::previewChanged, this, &ReportPreview::updatePage);
    // Builds the pages at once, so the label can show the real page count before the window
    // appears.
    preview_->updatePreview();
    updatePage();
}

ReportPreview::~ReportPreview()
{
    // The preview widget is built on the printer, so it is deleted first, while the printer it
    // refers to still exists.
    delete preview_;
    delete printer_;
}

int ReportPreview::pageCount() const
{
    return preview_->pageCount();
}

int ReportPreview::currentPage() const
{
    return preview_->currentPage();
}

// The widget tells of a page change only when its view scrolls, which a
// window not yet shown never does: the label follows each move itself.
void ReportPreview::goTo(int page)
{
    // The upper bound is at least 1, so an empty report still gives a valid range. With 5 pages,
    // goTo(7) lands on 5 and goTo(0) lands on 1. With 0 pages, any request becomes 1.
    preview_->setCurrentPage(std::clamp(page, 1, std::max(1, preview_->pageCount())));
    updatePage();
}

void ReportPreview::updatePage()
{
    lbStrona->setText(QStringLiteral("Strona %1 z %2").arg(preview_->currentPage()).arg(preview_->pageCount()));
}

bool ReportPreview::showReport(Report &report, QWidget *parent)
{
    // When prepare returns false, no dialog is built and the caller gets false.
    if (!prepare(report, parent))
        return false;
    ReportPreview preview(report, parent);
    preview.exec();
    return true;
}

} // namespace platform::report
