/*
 * Shows the documents attached to one lease (object, parcel, person) in a read-only grid, with the
 * current row's source and description below it. The widgets and the query are built once, on the
 * first show or the first Otworz, whichever comes first. Scrolling the query refreshes the labels
 * and the Podgląd button. Podgląd fetches the row's file by document key through TdmUpload and
 * writes it to a path the clerk picks, which starts in the Temp folder.
 */
#include "fees/leases/DokumentyDzierzawy.h"

#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "fees/leases/ZapytaniaDzierzawy.h"
#include "persons/documents/dmUpload.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/os/FileError.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WaitCursor.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

using platform::db::Query;
namespace ui = platform::ui;

// Static and replaceable. By default it is the save dialog, which returns an empty path when the
// clerk cancels.
std::function<QString(QWidget *, const QString &, const QString &)> TDokumentyDzierzawy::WybierzPlikZapisu =
    [](QWidget *wlasciciel, const QString &sciezka, const QString &filtr) {
        return QFileDialog::getSaveFileName(wlasciciel, QStringLiteral("Zapis dokumentu do pliku"), sciezka, filtr);
    };

TDokumentyDzierzawy::TDokumentyDzierzawy(QWidget *parent)
    : QWidget(parent)
{
}

void TDokumentyDzierzawy::showEvent(QShowEvent *event)
{
    // Built before the base showEvent, so the new children exist when the page appears.
    Zbuduj();
    QWidget::showEvent(event);
}

void TDokumentyDzierzawy::Zbuduj()
{
    // A non-null qrDokumenty marks everything as built; later calls do nothing.
    if (qrDokumenty)
        return;
    qrDokumenty = new Query(dmRolvana->ADO, this);
    dsDokumenty = new platform::db::QueryModel(qrDokumenty, this);
    qrDokumenty->setSql(fees::DokumentyDzierzawySql());
    // The four date columns are displayed as yyyy-MM-dd.
    for (const char *pole : {"data_dok", "data_upraw", "data_wplywu", "data_dodania_dok"})
        qrDokumenty->setDisplayFormat(QLatin1String(pole), QStringLiteral("yyyy-MM-dd"));
    // Only these columns appear in the grid, with these headers.
    dsDokumenty->setColumns({{QStringLiteral("sygnatura"), QStringLiteral("Sygnatura")},
                             {QStringLiteral("data_dok"), QStringLiteral("Data dok.")},
                             {QStringLiteral("data_upraw"), QStringLiteral("Data upraw.")},
                             {QStringLiteral("data_wplywu"), QStringLiteral("Data wpływu")},
                             {QStringLiteral("data_dodania_dok"), QStringLiteral("Data dod. dok.")},
                             {QStringLiteral("file_name"), QStringLiteral("Nazwa pliku")}});
    gridDokumenty = new ui::DBGrid(dsDokumenty, this);
    gridDokumenty->setReadOnly(true);
    lblZrodlo = new QLabel(this);
    lblOpis = new QLabel(this);
    lblOpis->setWordWrap(true);
    btnPodglad = new QPushButton(QStringLiteral("Podgląd"), this);
    btnPodglad->setAutoDefault(false);
    // Enabled only by PokazWiersz, for a row that has a file.
    btnPodglad->setEnabled(false);

    auto *opis = new QFormLayout;
    opis->addRow(QStringLiteral("Źródło dokumentu"), lblZrodlo);
    opis->addRow(QStringLiteral("Opis dokumentu"), lblOpis);
    auto *dol = new QHBoxLayout;
    dol->addLayout(opis, 1);
    dol->addWidget(btnPodglad, 0, Qt::AlignTop);
    auto *uklad = new QVBoxLayout(this);
    uklad->addWidget(gridDokumenty, 1);
    uklad->addLayout(dol);

    // Each move to another row refreshes the labels and the button.
    connect(qrDokumenty, &Query::scrolled, this, &TDokumentyDzierzawy::PokazWiersz);
    connect(btnPodglad, &QPushButton::clicked, this, &TDokumentyDzierzawy::btnPodgladClick);
    // Made while the page is on screen: shown now, not a cycle later.
    if (isVisible())
        for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            w->show();
}

void TDokumentyDzierzawy::Otworz(int obiekt, int dzialka, int osoba)
{
    Zbuduj();
    // Closed before new parameters are set, then reopened. Afterwards the labels follow the row
    // the query is on.
    qrDokumenty->close();
    qrDokumenty->setParam(QStringLiteral("obiekt"), obiekt);
    qrDokumenty->setParam(QStringLiteral("dzialka"), dzialka);
    qrDokumenty->setParam(QStringLiteral("osoba"), osoba);
    qrDokumenty->open();
    PokazWiersz();
}

void TDokumentyDzierzawy::Zamknij()
{
    // Before anything is built there is nothing to close.
    if (!qrDokumenty)
        return;
    qrDokumenty->close();
    PokazWiersz();
}

void TDokumentyDzierzawy::PokazWiersz()
{
    // A closed or empty query clears both labels and disables Podgląd.
    const bool wiersz = qrDokumenty->isActive() && !qrDokumenty->isEmpty();
    lblZrodlo->setText(wiersz ? qrDokumenty->value(QStringLiteral("zrodlo")).toString() : QString());
    lblOpis->setText(wiersz ? qrDokumenty->value(QStringLiteral("opis")).toString() : QString());
    // Podgląd is possible only for a row whose file_name is not null.
    btnPodglad->setEnabled(wiersz && !qrDokumenty->value(QStringLiteral("file_name")).isNull());
}

void TDokumentyDzierzawy::btnPodgladClick()
{
    Zbuduj();
    // The same conditions under which PokazWiersz enables the button.
    if (!qrDokumenty->isActive() || qrDokumenty->isEmpty()
        || qrDokumenty->value(QStringLiteral("file_name")).isNull())
        return;
    // The Temp folder must exist; it is where the save dialog starts.
    if (!QFileInfo(KatalogTemp()).isDir()) {
        ui::messageBox(QStringLiteral("Podgląd niemożliwy ponieważ, nie istnieje katalog Temp \n"
                                      "w katalogu głównym aplikacji."),
                       QStringLiteral("Uwaga"), ui::Icon::Error, ui::btOk, 0, this);
        return;
    }
    PobierzPlikDokumentu(qrDokumenty->value(QStringLiteral("kod")).toInt());
}

bool TDokumentyDzierzawy::PobierzPlikDokumentu(int kodDokumentu)
{
    ui::WaitCursor kursor;
    TdmUpload dmUpload;
    QString nazwa;
    QByteArray zawartosc;
    // Nothing is written when the download fails.
    if (!dmUpload.Pobierz(kodDokumentu, nazwa, zawartosc))
        return false;
    // The stored name is outside input: no folder of its own, no characters
    // a file name may not hold.
    const QString plik = QString::number(NowyKod(2)) + u'_' + fees::BezpiecznaNazwaPliku(nazwa);
    const QString rozszerzenie = QFileInfo(plik).suffix();
    // The filter offers the file's own extension, or no filter when the file has none.
    const QString filtr = rozszerzenie.isEmpty()
                              ? QString()
                              : QStringLiteral("Plik %1 (*.%1)").arg(rozszerzenie);
    QString cel = WybierzPlikZapisu(this, QDir(KatalogTemp()).filePath(plik), filtr);
    if (cel.isEmpty())
        return false;
    // A name typed without an extension gets the document's, so "umowa" becomes "umowa.pdf".
    if (!rozszerzenie.isEmpty() && QFileInfo(cel).suffix().isEmpty())
        cel += u'.' + rozszerzenie;
    // QSaveFile replaces the target only on commit, so an existing file stays as it was when
    // writing fails.
    QSaveFile wyjscie(cel);
    // A short write counts as a failure, just as a failed open or commit does.
    if (!wyjscie.open(QIODevice::WriteOnly) || wyjscie.write(zawartosc) != zawartosc.size() || !wyjscie.commit()) {
        ui::messageBox(QStringLiteral("Nie można zapisać pliku %1:\n%2")
                           .arg(QDir::toNativeSeparators(cel), platform::os::fileErrorReason(wyjscie)),
                       QStringLiteral("Zapis dokumentu do pliku"), ui::Icon::Error, ui::btOk, 0, this);
        return false;
    }
    return true;
}
