/*
 * Lists the file stored for the document KodDokumentu (the M_Files row whose File_Id equals that
 * key), stores one chosen from disk through TdmUpload and deletes the listed one. Showing the
 * dialog reopens the list, and every open, reset or close of QFiles recomputes the buttons, so a
 * file can be added only while none is listed. KodDokumentu must be set before the dialog is
 * shown. Saving and deleting reopen the list whether they succeed or throw, and an error is passed
 * on to the caller.
 */
#include "persons/documents/frmUploadDokumentow.h"

#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "persons/documents/dmUpload.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/os/FileError.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WaitCursor.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <memory>

using platform::db::Query;

// Starts in katalog and returns an empty string when the user cancels, which btPrzegladajClick
// treats as no choice.
std::function<QString(QWidget *, const QString &)> TfrmUploadDokumentow::WybierzPlik =
    [](QWidget *wlasciciel, const QString &katalog) {
        return QFileDialog::getOpenFileName(wlasciciel, QStringLiteral("Plik do wyslania"), katalog,
                                            QStringLiteral("Wszystkie pliki (*)"));
    };

// Without dmRolvana the query gets a null connection. Every widget has this dialog as its parent.
TfrmUploadDokumentow::TfrmUploadDokumentow(QWidget *parent)
    : QDialog(parent),
      QFiles(new Query(dmRolvana ? dmRolvana->ADO : nullptr, this)),
      dsFiles(new platform::db::QueryModel(QFiles, this)),
      DBGrid1(new platform::ui::DBGrid(this)),
      edPlik(new QLineEdit(this)),
      btPrzegladaj(new QPushButton(QStringLiteral("Przeglądaj ..."), this)),
      btZapisz(new QPushButton(QStringLiteral("Zapisz"), this)),
      btUsun(new QPushButton(QStringLiteral("Usuń"), this)),
      btZamknij(new QPushButton(QStringLiteral("Zamknij"), this))
{
    setObjectName(QStringLiteral("frmUploadDokumentow"));
    setWindowTitle(QStringLiteral("Dodawanie plików"));
    // The list shows the size in kilobytes and never fetches the content.
    QFiles->setSql(QStringLiteral(
        "select File_Id,File_Name, File_Length, ceil(File_Length / 1024.0)::integer as File_KB,"
        " File_Upload_Date, Person\n"
        "from M_Files where File_Id =:kod_dokumentu"));
    QFiles->setDisplayFormat(QStringLiteral("File_Upload_Date"), QStringLiteral("yyyy-MM-dd hh:mm"));
    dsFiles->setColumns({{QStringLiteral("File_Name"), QStringLiteral("Nazwa pliku")},
                         {QStringLiteral("File_KB"), QStringLiteral("Rozmiar KB")},
                         {QStringLiteral("File_Upload_Date"), QStringLiteral("Data dodania")}});
    DBGrid1->setQueryModel(dsFiles);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    edPlik->setReadOnly(true);
    // Browse is the default button, so Enter picks a file. Save, delete and close are not
    // auto-default, so Enter never stores or deletes.
    btPrzegladaj->setDefault(true);
    // UstawPrzyciski enables Save as soon as the list opens empty, even before a file is picked,
    // so btZapiszClick checks for an empty path itself.
    btZapisz->setEnabled(false);
    btZapisz->setAutoDefault(false);
    btUsun->setAutoDefault(false);
    btZamknij->setAutoDefault(false);

    auto *wiersz = new QHBoxLayout;
    wiersz->addWidget(new QLabel(QStringLiteral("Plik :"), this));
    wiersz->addWidget(edPlik, 1);
    wiersz->addWidget(btPrzegladaj);
    auto *przyciski = new QHBoxLayout;
    przyciski->addWidget(btZapisz);
    przyciski->addWidget(btUsun);
    przyciski->addStretch();
    przyciski->addWidget(btZamknij);
    auto *uklad = new QVBoxLayout(this);
    uklad->addWidget(DBGrid1, 1);
    uklad->addLayout(wiersz);
    uklad->addLayout(przyciski);
    resize(560, 300);

    // The closed signal also fires in btUsunClick, so all three buttons stay disabled while a
    // delete runs.
    connect(QFiles, &Query::opened, this, &TfrmUploadDokumentow::UstawPrzyciski);
    connect(QFiles, &Query::rowsReset, this, &TfrmUploadDokumentow::UstawPrzyciski);
    connect(QFiles, &Query::closed, this, &TfrmUploadDokumentow::UstawPrzyciski);
    connect(btPrzegladaj, &QPushButton::clicked, this, &TfrmUploadDokumentow::btPrzegladajClick);
    connect(btZapisz, &QPushButton::clicked, this, &TfrmUploadDokumentow::btZapiszClick);
    connect(btUsun, &QPushButton::clicked, this, &TfrmUploadDokumentow::btUsunClick);
    connect(btZamknij, &QPushButton::clicked, this, &TfrmUploadDokumentow::btZamknijClick);
}

// The list is reopened on every showing, using the KodDokumentu current at that moment.
void TfrmUploadDokumentow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmUploadDokumentow::FormShow() { OtworzListe(); }

void TfrmUploadDokumentow::OtworzListe()
{
    // The query is closed first so that the new parameter takes effect when it is reopened.
    QFiles->close();
    QFiles->setParam(QStringLiteral("kod_dokumentu"), KodDokumentu);
    QFiles->open();
}

// A document holds at most one file: a new one only while none is listed.
void TfrmUploadDokumentow::UstawPrzyciski()
{
    // An inactive query counts as neither empty nor filled, so all three buttons are disabled.
    const bool pusta = QFiles->isActive() && QFiles->isEmpty();
    btPrzegladaj->setEnabled(pusta);
    btZapisz->setEnabled(pusta);
    btUsun->setEnabled(QFiles->isActive() && !QFiles->isEmpty());
}

void TfrmUploadDokumentow::btPrzegladajClick()
{
    // The starting folder falls back from the program's temporary folder to Documents and then to
    // the home folder, taking the first one that exists.
    QString katalog = KatalogTemp();
    // Without the program's own folder: the clerk's documents.
    if (!QFileInfo(katalog).isDir())
        katalog = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QFileInfo(katalog).isDir())
        katalog = QDir::homePath();
    // With no chooser installed this acts like a cancel. On a cancel, edPlik and the buttons stay
    // as they were.
    const QString plik = WybierzPlik ? WybierzPlik(this, katalog) : QString();
    if (plik.isEmpty())
        return;
    edPlik->setText(QDir::toNativeSeparators(plik));
    btZapisz->setEnabled(true);
    btZapisz->setFocus();
}

void TfrmUploadDokumentow::btZapiszClick()
{
    const QString sciezka = edPlik->text();
    const QFileInfo info(sciezka);
    // A path that ends in a separator has an empty file name and is refused here as well.
    if (sciezka.trimmed().isEmpty() || info.fileName().isEmpty()) {
        btPrzegladaj->setFocus();
        platform::ui::messageBox(QStringLiteral("Wybierz plik do dodania!"),
                                 QStringLiteral("Wybór pliku"), platform::ui::Icon::Error,
                                 platform::ui::btOk, 0, this);
        return;
    }
    // Only a file that exists is measured. A missing one passes and fails at open. Example: a
    // 157286400-byte file exceeds 104857600, so the message reads 150.0 MB against a limit of 100
    // MB.
    if (info.exists() && info.size() > NajwiekszyPlik) {
        platform::ui::messageBox(
            QStringLiteral("Plik %1 ma %2 MB. Można dodać plik o rozmiarze co najwyżej %3 MB.")
                .arg(info.fileName())
                .arg(QString::number(double(info.size()) / (1024 * 1024), 'f', 1))
                .arg(NajwiekszyPlik / (1024 * 1024)),
            QStringLiteral("Wybór pliku"), platform::ui::Icon::Error, platform::ui::btOk, 0, this);
        return;
    }
    // Save stays disabled while the send runs so that it cannot be started twice.
    btZapisz->setEnabled(false);
    try {
        platform::ui::WaitCursor kursor;
        QFile plik(sciezka);
        if (!plik.open(QIODevice::ReadOnly))
            throw platform::db::DbError(QStringLiteral("Nie można otworzyć pliku %1:\n%2")
                                            .arg(QDir::toNativeSeparators(sciezka), platform::os::fileErrorReason(plik)));
        const QByteArray zawartosc = plik.readAll();
        // A file that changed size while it was read is not stored in part.
        if (plik.error() != QFileDevice::NoError || zawartosc.size() != plik.size())
            throw platform::db::DbError(QStringLiteral("Błąd odczytu pliku %1:\n%2")
                                            .arg(QDir::toNativeSeparators(sciezka), platform::os::fileErrorReason(plik)));
        plik.close();
        // Only the file name, without its folder, is stored under KodDokumentu.
        TdmUpload dmUpload;
        dmUpload.Wyslij(KodDokumentu, info.fileName(), zawartosc);
        // The path is cleared only after a successful send. On failure it stays so that the user
        // can retry.
        edPlik->clear();
    } catch (...) {
        // The list is reopened to show what the database now holds. Save is re-enabled only if no
        // file got stored, and the error is rethrown.
        OtworzListe();
        if (QFiles->isEmpty())
            btZapisz->setEnabled(true);
        throw;
    }
    // The new row makes the list non-empty, so UstawPrzyciski disables Browse and Save and enables
    // Delete.
    OtworzListe();
}

void TfrmUploadDokumentow::btUsunClick()
{
    if (!QFiles->isActive() || QFiles->isEmpty())
        return;
    if (platform::ui::messageBox(QStringLiteral("Czy chcesz usunąć wybrany plik?"),
                                 QStringLiteral("Potwierdzenie"), platform::ui::Icon::Question,
                                 platform::ui::btYesNo, 0, this)
        != platform::ui::mrYes)
        return;
    platform::ui::WaitCursor kursor;
    // The key is read before the close, because closing drops the current row.
    const int kod = QFiles->value(QStringLiteral("File_Id")).toInt();
    TdmUpload dmUpload;
    // The list is reopened whether the delete succeeds or throws.
    QFiles->close();
    try {
        dmUpload.Usun(kod);
    } catch (...) {
        OtworzListe();
        throw;
    }
    OtworzListe();
}

void TfrmUploadDokumentow::btZamknijClick() { close(); }
