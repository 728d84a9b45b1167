#pragma once
// The user guide, shown in a window of the program: it needs no HTML viewer
// on the computer, so it opens wherever the program runs.

#include <QDialog>

class QTextBrowser;

class TfmDokumentacja : public QDialog {
    Q_OBJECT
public:
    // Shows the guide file; a page of it another link names opens in the same
    // window, any other link with the desktop's program.
    explicit TfmDokumentacja(const QString &plik, QWidget *parent = nullptr);

    QTextBrowser *Tresc;

private:
    void OtworzOdnosnik(const QUrl &adres);
};

// Shows the guide in its window, one for the whole program: a second call
// brings the open window to the front. Says so when the file is missing.
void PokazDokumentacje(const QString &plik, QWidget *parent);
