/*
 * Shows a local HTML guide in a resizable dialog. Links that resolve to an existing local .html or
 * .htm file load into the same browser, and any other link goes to openUrl. PokazDokumentacje
 * keeps at most one window: while one is open, later calls only raise it and do not load their
 * file.
 */
#include "app/fmDokumentacja.h"

#include "platform/ui/Messages.h"
#include "platform/ui/OpenFile.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

bool JestStronaHtml(const QString &plik)
{
    const QString rozszerzenie = QFileInfo(plik).suffix().toLower();
    return rozszerzenie == u"html" || rozszerzenie == u"htm";
}

} // namespace

TfmDokumentacja::TfmDokumentacja(const QString &plik, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmDokumentacja"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    Tresc = new QTextBrowser(this);
    Tresc->setObjectName(QStringLiteral("Tresc"));
    // Links are followed here, so that only the guide's own pages load into it.
    Tresc->setOpenLinks(false);
    connect(Tresc, &QTextBrowser::anchorClicked, this, &TfmDokumentacja::OtworzOdnosnik);
    auto *przyciski = new QDialogButtonBox(QDialogButtonBox::Close, this);
    przyciski->button(QDialogButtonBox::Close)->setText(QStringLiteral("&Zamknij"));
    connect(przyciski, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto *uklad = new QVBoxLayout(this);
    uklad->addWidget(Tresc);
    uklad->addWidget(przyciski);

    // An absolute file URL gives the page a base, so its relative links resolve against its own
    // folder.
    Tresc->setSource(QUrl::fromLocalFile(QFileInfo(plik).absoluteFilePath()));
    const QString tytul = Tresc->documentTitle();
    setWindowTitle(tytul.isEmpty() ? QStringLiteral("Dokumentacja") : tytul);
    const QSize ekran = (parent ? parent->screen() : QGuiApplication::primaryScreen())->availableSize();
    // The width is capped at 960 and the height is nine tenths of the screen. For example, 1280 by
    // 720 gives 960 by 648.
    resize(qMin(960, ekran.width() * 9 / 10), ekran.height() * 9 / 10);
}

void TfmDokumentacja::OtworzOdnosnik(const QUrl &adres)
{
    // A relative link is resolved against the page being shown, not the working folder.
    const QUrl pelny = Tresc->source().resolved(adres);
    if (pelny.isLocalFile() && JestStronaHtml(pelny.toLocalFile())
        && QFileInfo(pelny.toLocalFile()).isFile())
        Tresc->setSource(pelny);
    else
        platform::ui::openUrl(pelny);
}

void PokazDokumentacje(const QString &plik, QWidget *parent)
{
    // QPointer clears itself when the window deletes itself on close, so the next call builds a
    // new one.
    static QPointer<TfmDokumentacja> okno;
    // Both file checks run before the window is reused, so a missing or unreadable file is
    // reported even while a window is open.
    if (!QFileInfo(plik).isFile()) {
        platform::ui::warning(QStringLiteral("Nie znaleziono pliku dokumentacji:\n") + plik);
        return;
    }
    if (!QFileInfo(plik).isReadable()) {
        platform::ui::warning(QStringLiteral("Nie można odczytać pliku dokumentacji:\n") + plik);
        return;
    }
    if (!okno) {
        okno = new TfmDokumentacja(plik, parent);
        okno->setAttribute(Qt::WA_DeleteOnClose);
    }
    okno->show();
    okno->raise();
    okno->activateWindow();
}
