/*
 * Loads the SWDE files the clerk picks, one after another, into the land register through
 * ImportSWDE, all under one series lock on the shared connection. Button1Click fills the list with
 * absolute paths in native form, Pliki reads them back in order, and Button3Click takes the lock
 * and calls SWDEI_usun_odrzucone before importing each file with one report file in the working
 * directory. Only the first file of a run is imported with the clear-content flag, and only when
 * the box is ticked. The first file that fails or is interrupted ends the run. PokazImportSWDE
 * shows the form modally and lets it delete itself when closed.
 */
#include "update/fmM_import_SWDE.h"

#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "platform/db/Command.h"
#include "platform/db/DbError.h"
#include "platform/ui/Messages.h"
#include "update/ImportSWDE.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <optional>

namespace ui = platform::ui;

namespace {

// QPointer resets itself to null when the form is deleted on close, so it never points at a freed
// form.
QPointer<TfmM_import_SWDE> fmM_import_SWDE;

// The data module's WYKONAJ command is reused, and its text is replaced on each call; a database
// error goes back to the caller.
void Wykonaj(const QString &sql)
{
    dmRolvana->WYKONAJ->setCommandText(sql);
    dmRolvana->WYKONAJ->execute();
}

// The series lock of this workstation, held on the shared connection from
// the first file to the last: another workstation is refused meanwhile.
class BlokadaSerii {
public:
    // Throws when the server refuses the lock. Button3Click catches that DbError and shows its
    // message before anything is imported.
    BlokadaSerii() { Wykonaj(QStringLiteral("select SWDEI_zablokuj()")); }
    // Swallowing every exception keeps the destructor from throwing while the stack unwinds after
    // a failed import, which would end the program.
    ~BlokadaSerii()
    {
        try {
            Wykonaj(QStringLiteral("select SWDEI_odblokuj()"));
        } catch (...) {
            // A lost connection has released the lock with the session.
        }
    }
    // A copy would unlock a second time.
    BlokadaSerii(const BlokadaSerii &) = delete;
    BlokadaSerii &operator=(const BlokadaSerii &) = delete;
};

} // namespace

TfmM_import_SWDE::TfmM_import_SWDE(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("IMPORT SWDE BAZY EWIDENCJI GRUNTÓW - GMINA"));
    // No border icons: the form ends through "Koniec".
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    cbUSUN = new QCheckBox(QStringLiteral("USUŃ OBECNĄ ZAWARTOŚĆ BAZY GMINA"), this);
    cbUSUN->setChecked(false);
    Button1 = new QPushButton(QStringLiteral("Wskaż pliki SWDE..."), this);
    ListBox1 = new QListWidget(this);
    cbIgnoruj = new QCheckBox(QStringLiteral("Ignoruj błędy"), this);
    // Passed to ImportSWDE for every file of the run.
    cbIgnoruj->setChecked(true);
    Button3 = new QPushButton(QStringLiteral("Import"), this);
    Button2 = new QPushButton(QStringLiteral("Koniec"), this);
    SB = new QStatusBar(this);
    SB->setSizeGripEnabled(false);
    SBPanel0 = new QLabel(this);
    SBPanel0->setMinimumWidth(60);
    SBPanel1 = new QLabel(this);
    SB->addWidget(SBPanel0);
    SB->addWidget(SBPanel1, 1);

    auto *przyciski = new QHBoxLayout;
    przyciski->addWidget(cbIgnoruj);
    przyciski->addStretch(1);
    przyciski->addWidget(Button3);
    przyciski->addWidget(Button2);
    auto *uklad = new QVBoxLayout(this);
    uklad->addWidget(cbUSUN);
    uklad->addWidget(Button1, 0, Qt::AlignLeft);
    uklad->addWidget(ListBox1, 1);
    uklad->addLayout(przyciski);
    uklad->addWidget(SB);
    resize(620, 380);

    connect(Button1, &QPushButton::clicked, this, &TfmM_import_SWDE::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &TfmM_import_SWDE::Button3Click);
    connect(Button2, &QPushButton::clicked, this, &TfmM_import_SWDE::Button2Click);
}

QStringList TfmM_import_SWDE::Pliki() const
{
    QStringList pliki;
    for (int i = 0; i < ListBox1->count(); ++i)
        pliki << ListBox1->item(i)->text();
    return pliki;
}

// A cancelled dialog returns no names and leaves the previous list in place. A new choice replaces
// the list rather than adding to it.
void TfmM_import_SWDE::Button1Click()
{
    const QStringList pliki = QFileDialog::getOpenFileNames(this, QStringLiteral("Wskaż plik(i) SWDE"),
                                                            KatalogRoboczy);
    if (pliki.isEmpty())
        return;
    ListBox1->clear();
    for (const QString &p : pliki)
        ListBox1->addItem(QDir::toNativeSeparators(QFileInfo(p).absoluteFilePath()));
}

void TfmM_import_SWDE::Button3Click()
{
    const bool usun = cbUSUN->isChecked();
    // std::optional lets the lock be taken inside the try and still live to the end of the method.
    // Its destructor unlocks on every return and on the rethrow below.
    std::optional<BlokadaSerii> blokada;
    try {
        blokada.emplace();
    } catch (const platform::db::DbError &e) {
        ui::error(e.message());
        return;
    }
    // Runs under the lock and before the list is checked, so an empty list still makes this call
    // and reports success.
    Wykonaj(QStringLiteral("select SWDEI_usun_odrzucone()"));
    const QStringList pliki = Pliki();
    if (pliki.isEmpty()) {
        ui::showMessage(QStringLiteral("Import zakończony pomyślnie!"));
        return;
    }
    // All files of a run are given this same report path.
    const QString raport = QDir(KatalogRoboczy).filePath(QStringLiteral("rap_importSWDE.txt"));
    // Only the first file gets the clear flag. With three files and the box ticked, the calls get
    // true, false, false. With the box unticked, every call gets false.
    bool pierwszy = true;
    for (const QString &plik : pliki) {
        SBPanel1->setText(plik);
        // Repaints the status label without handling clicks or keys while the import runs.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        int wynik = 0;
        QList<RodzajSpozaSlownika> spozaSlownika;
        try {
            wynik = ImportSWDE(plik, raport, pierwszy && usun, cbIgnoruj->isChecked(), &spozaSlownika);
        } catch (...) {
            SBPanel1->setText(QStringLiteral("Błąd importu!"));
            throw;
        }
        pierwszy = false;
        // Any result other than SWDE_OK stops the loop, so the files after it are not imported.
        // The return releases the lock.
        if (wynik != SWDE_OK) {
            SBPanel1->setText(wynik == SWDE_PRZERWANY ? QStringLiteral("Import przerwany!")
                                                      : QStringLiteral("Błąd importu!"));
            return;
        }
        // Kinds the dictionary lacks are told here too, not in the report only.
        QString tekst = QStringLiteral("Pomyślnie zaimportowano plik ") + SBPanel1->text();
        if (!spozaSlownika.isEmpty())
            tekst += u'\n' + TekstRodzajowSpozaSlownika(spozaSlownika);
        ui::showMessage(tekst);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ui::showMessage(QStringLiteral("Import zakończony pomyślnie!"));
}

void TfmM_import_SWDE::Button2Click() { close(); }

// The active window owns the form, and exec keeps it modal. WA_DeleteOnClose deletes the form
// after it closes, which resets the QPointer.
void PokazImportSWDE()
{
    fmM_import_SWDE = new TfmM_import_SWDE(QApplication::activeWindow());
    fmM_import_SWDE->setAttribute(Qt::WA_DeleteOnClose);
    fmM_import_SWDE->exec();
}
