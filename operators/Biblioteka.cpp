/*
 * Loads, initialises and shuts down the library. ZaladujBiblioteke records the module's path,
 * label, log and trace files and the driver name. ZainicjujBiblioteke makes sure a widget-capable
 * application object exists, creates the data module and both dialogs only if they are missing,
 * and sets Zainicjowano. ZakonczBiblioteke releases the user manager and writes an exit trace.
 * Failures during initialisation are written to the message buffer instead of propagating, so
 * callers see only the returned flag.
 */
#include "operators/Biblioteka.h"

#include "operators/DM.h"
#include "operators/MenedzerUzytkownikow.h"
#include "operators/NewConDlg.h"
#include "operators/Polaczenia.h"
#include "operators/UserBDDlg.h"
#include "operators/v_templog.h"

#include <QApplication>
#include <QFileInfo>

#include <dlfcn.h>
#include <exception>

namespace {

// A host without an application object gets one of the library's, kept for
// the life of the process (the library stays mapped).
QApplication *WlasnaAplikacja = nullptr;

// Returns true when a QApplication already exists or has just been made. A host that has only a
// QCoreApplication cannot get one, because Qt allows a single application object per process, so
// the function refuses instead.
bool PrzygotujAplikacje()
{
    if (QCoreApplication::instance()) {
        if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
            DopiszLinie(QStringLiteral(
                "Program wywołujący ma obiekt aplikacji bez okien; biblioteka nie może "
                "pokazać swoich okien."));
            return false;
        }
        return true;
    }
    // These are static because QApplication keeps references to argc and argv for its whole
    // lifetime.
    static int argc = 1;
    static char nazwa[] = "KXVeltaUser";
    static char *argv[] = {nazwa, nullptr};
    WlasnaAplikacja = new QApplication(argc, argv);
    return true;
}

} // namespace

void ZaladujBiblioteke(const QString &sciezkaModulu)
{
    const QFileInfo plik(sciezkaModulu);
    SciezkaModulu = plik.absoluteFilePath();
    EtykietaModulu = plik.fileName();
    OpisModulu = QStringLiteral("M. ") + plik.fileName();
    KatalogModulu = plik.absolutePath() + QLatin1Char('/');
    PlikLogu = SciezkaModulu + QStringLiteral(".log");
    try {
        PlikSledzenia = KatalogModulu + QStringLiteral("debinfo.txt");
        WlaczSledzenie();
        KatalogUserMgrIni = KatalogModulu;
        // Link texts name the driver the library connects through.
        Dostawca = QStringLiteral("QPSQL");
        ZapiszSlad(QStringLiteral("Inicjalizacja dll.\r\n"));
    } catch (...) {
        ZglosBladProcedury(std::current_exception(), QStringLiteral(" :  f. DllMain :"));
    }
}

bool ZainicjujBiblioteke()
{
    try {
        if (!PrzygotujAplikacje())
            throw std::runtime_error("QApplication");
        // Each object is created only when it is missing, so a retry after a failed call does not
        // duplicate the ones already made.
        if (!DM)
            DM = new TDM;
        if (!NewConDlg)
            NewConDlg = new TNewConDlg;
        if (!UserBDDlg)
            UserBDDlg = new TUserBDDlg;
        Zainicjowano = true;
    } catch (const std::exception &e) {
        DopiszLinieZCzasem(QStringLiteral("Błąd w trakcie procedury inicjalizacji : procInicjalizacja."));
        DopiszLinie(QString::fromLatin1(typeid(e).name()));
        DopiszLinie(QString::fromUtf8(e.what()));
        Zainicjowano = false;
    }
    return Zainicjowano;
}

void ZakonczBiblioteke()
{
    PorzucMenedzerUzytkownikow();
    ZapiszSlad(QStringLiteral("Exit dll.\r\n"));
}
