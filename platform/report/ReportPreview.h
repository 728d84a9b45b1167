#pragma once
// The print preview of a built report, in Polish: "Drukuj", "Zapisz PDF...",
// zoom, page moves, "Strona x z y", "Zamknij".

#include <QDialog>

class QLabel;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;

namespace platform::report {

class Report;

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    ReportPreview(Report &report, QWidget *parent = nullptr);
    ~ReportPreview() override;

    QPrintPreviewWidget *preview() const { return preview_; }
    Report &report() const { return report_; }
    int pageCount() const;
    int currentPage() const;

    QPushButton *btDrukuj, *btZapiszPdf, *btPowieksz, *btPomniejsz, *btCalaStrona, *btPierwsza, *btPoprzednia,
        *btNastepna, *btOstatnia, *btZamknij;
    QLabel *lbStrona;

    // Builds the report behind the progress window and shows its preview
    // modally. False when the clerk cancelled the preparation.
    static bool showReport(Report &report, QWidget *parent = nullptr);

private:
    void goTo(int page);
    void updatePage();

    Report &report_;
    QPrinter *printer_;
    QPrintPreviewWidget *preview_;
};

} // namespace platform::report
