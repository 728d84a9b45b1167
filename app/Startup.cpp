#include "app/Startup.h"

#include "app/BibliotekaIntegracji.h"
#include "app/DMsp.h"
#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/KonfiguracjaBibliotek.h"
#include "app/LastLoginFile.h"
#include "app/Logger.h"
#include "app/SplashForm.h"
#include "app/dmRolvana.h"
#include "app/fmLogin.h"
#include "app/fmMenuG.h"
#include "app/fmStartWindow.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/os/Process.h"
#include "platform/text/Cp1250.h"
#include "platform/ui/Messages.h"
#include "operators/v_templog.h"

#include <QApplication>
#include <QDir>
#include <stdexcept>

namespace {

// The link of the operator login ("Link" of its results); empty on the
// login-dialog path.
QString LinkOperatora;

const QString kNazwaProgramu = QStringLiteral("VELTAEXE");

QString PlikKonfiguracji() { return KatalogRoboczy + QStringLiteral("/KXVVelta.ini"); }

void UsunOknoStartowe()
{
    delete fmStartWindow;
    fmStartWindow = nullptr;
}

void UsunDaneRolvany()
{
    delete dmRolvana;
    dmRolvana = nullptr;
}

void UstawStanPoczatkowy()
{
    QApplication::setApplicationDisplayName(TytulAplikacji());
    Uprawnienia = 0;
    ZwolnijBibliotekeIntegracji();
    WynikPolaczeniaIntegracji = 0;
    LinkOperatora.clear();
    KatalogRoboczy = QDir::currentPath();
    KodZmiany = 0;
    WersjaGlowna = QStringLiteral("13");
    WersjaPodrzedna = QStringLiteral("4");
    WersjaWydania = QStringLiteral("2");
}

// Step 7: the operator login through the operator library. False when the
// program must end; operatorWspolny tells whether the library supplied the
// login data.
bool ZalogujOperatora(bool &operatorWspolny)
{
    operatorWspolny = false;
    if (!CzyOperatorWspolny())
        return true;
    int liczba = 0;
    const int wynik =
        LogujOperatora(PlikKonfiguracji(), platform::os::executablePath(), kNazwaProgramu, liczba);
    if (wynik == 0) {
        QCoreApplication::processEvents();
        platform::ui::showMessage(QStringLiteral("Wykonanie programu przerwane.\r\n\r\nSzczegóły:\r\n") +
                                  BuforKomunikatow);
        TLogger::Log(EventsLogger, BuforKomunikatow);
        CzyscKomunikaty();
        return false;
    }
    LinkOperatora.clear();
    // Any other result means that the shared operator base is not in use
    // (Operator not "1" and no library): the operator logs in through the
    // dialog instead.
    if (wynik != 1)
        return true;
    operatorWspolny = true;
    Pobierz_parametr(QStringLiteral("Link"), LinkOperatora);
    for (int i = 0; i < liczba && i < kLiczbaWynikow; ++i) {
        const TKluczSciezka &para = TablicaWynikow[size_t(i)];
        if (para.Nazwa == QLatin1String("Baza_Login"))
            BazaLogin = para.Wartosc;
        else if (para.Nazwa == QLatin1String("Baza_haslo"))
            BazaHaslo = para.Wartosc;
        else if (para.Nazwa == QLatin1String("Baza_nazwaBazy"))
            NazwaBazy = para.Wartosc;
        else if (para.Nazwa == QLatin1String("Baza_Serwer"))
            BazaSerwer = para.Wartosc;
    }
    return true;
}

// Step 14: the land-register system library, connected with the operator's
// credentials; a library that does not connect is freed again.
void PolaczBibliotekeIntegracji()
{
    if (!LadujBibliotekeIntegracji(true))
        return;
    char *komunikat = nullptr;
    int32_t wynik = 0;
    if (LinkOperatora.isEmpty()) {
        if (EDIConnect) {
            const QByteArray polaczenie = platform::text::toCp1250(
                BazaSerwer + QLatin1Char(';') + BazaLogin + QLatin1Char(';') + BazaHaslo);
            wynik = EDIConnect(polaczenie.constData(), &komunikat);
        }
    } else if (EDIConnectExt) {
        wynik = EDIConnectExt(platform::text::toCp1250(LinkOperatora).constData(),
                              platform::text::toCp1250(BazaLogin).constData(),
                              platform::text::toCp1250(BazaHaslo).constData(),
                              platform::text::toCp1250(KatalogProjektuWersji).constData(),
                              &komunikat);
    }
    WynikPolaczeniaIntegracji = wynik;
    if (wynik != 0)
        return;
    if (komunikat) {
        platform::ui::showMessage(platform::text::fromCp1250(komunikat));
        if (EDIFree)
            EDIFree(komunikat);
    }
    ZwolnijBibliotekeIntegracji();
}

// On the operator-library path: the shared data module connected through the
// operator's link.
void PolaczZLinkuOperatora()
{
    dmRolvana = new TdmRolvana(qApp);
    dmRolvana->ADO->setParams(ParametryZLinku(LinkOperatora, BazaLogin, BazaHaslo));
    dmRolvana->ADO->setKeepConnection(true);
    dmRolvana->ADO->open();
}

// "Key=value;" items of an OLE DB connection string; a value may be quoted
// with " or ' (a doubled quote stands for itself).
QList<QPair<QString, QString>> ElementyLinku(const QString &link)
{
    QList<QPair<QString, QString>> elementy;
    int i = 0;
    const int n = int(link.size());
    while (i < n) {
        const int rowne = int(link.indexOf(QLatin1Char('='), i));
        if (rowne < 0)
            break;
        const QString klucz = link.mid(i, rowne - i).trimmed();
        i = rowne + 1;
        while (i < n && link[i] == QLatin1Char(' '))
            ++i;
        QString wartosc;
        if (i < n && (link[i] == QLatin1Char('"') || link[i] == QLatin1Char('\''))) {
            const QChar cudzyslow = link[i++];
            while (i < n) {
                if (link[i] == cudzyslow) {
                    if (i + 1 < n && link[i + 1] == cudzyslow) {
                        wartosc += cudzyslow;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                wartosc += link[i++];
            }
            const int srednik = int(link.indexOf(QLatin1Char(';'), i));
            i = srednik < 0 ? n : srednik + 1;
        } else {
            const int srednik = int(link.indexOf(QLatin1Char(';'), i));
            wartosc = link.mid(i, (srednik < 0 ? n : srednik) - i).trimmed();
            i = srednik < 0 ? n : srednik + 1;
        }
        elementy.append({klucz, wartosc});
    }
    return elementy;
}

} // namespace

platform::db::ConnectionParams ParametryZLinku(const QString &link, const QString &login,
                                               const QString &haslo)
{
    QString serwer, baza;
    for (const auto &[klucz, wartosc] : ElementyLinku(link)) {
        if (klucz.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0)
            serwer = wartosc;
        else if (klucz.compare(QLatin1String("Initial Catalog"), Qt::CaseInsensitive) == 0)
            baza = wartosc;
    }
    if (serwer.isEmpty() || baza.isEmpty())
        throw std::runtime_error(
            QStringLiteral("Łącze do bazy danych otrzymane od biblioteki operatorów nie podaje "
                           "serwera (Data Source) lub bazy danych (Initial Catalog).")
                .toStdString());
    platform::db::ConnectionParams p;
    p.setServer(serwer);
    // As in the login dialog: server logins and database names are lower case.
    p.user = login.trimmed().toLower();
    p.password = haslo;
    p.database = baza.toLower();
    p.applicationName = QStringLiteral("Rolvana");
    return p;
}

void readDatabaseOptions()
{
    platform::db::Query *q = dmRolvana->QPARAM;
    q->open();
    for (q->first(); !q->eof(); q->next()) {
        const QString nazwa = q->field("nazwa").toString();
        const QString wartosc = q->field("wartosc").toString();
        if (nazwa == QLatin1String("EDYCJA_DANYCH_Z_EGB") && wartosc == QLatin1String("1"))
            EdycjaDanychEGB = true;
        else if (nazwa == QLatin1String("NAZWY_WLASNE") && wartosc == QLatin1String("1"))
            NazwyWlasne = true;
    }
    q->close();
}

int runStartup()
{
    UstawStanPoczatkowy();

    {
        TSplashForm splash;
        splash.ShowSplash();
    }
    EdycjaSlownikow = true;
    fmStartWindow = new TfmStartWindow;

    bool operatorWspolny = false;
    if (!ZalogujOperatora(operatorWspolny)) {
        UsunOknoStartowe();
        return 0;
    }
    if (!ZalogujDoBazy(operatorWspolny)) {
        UsunOknoStartowe();
        return 0;
    }
    fmStartWindow->show();
    fmStartWindow->Odswiez();
    if (!BazaSerwer.isEmpty() && !BazaLogin.isEmpty())
        fmStartWindow->Krok(30, QStringLiteral("Logowanie do bazy danych Rolvany..."));
    if (NazwaBazy.isEmpty() || BazaSerwer.isEmpty() || BazaLogin.isEmpty()) {
        UsunOknoStartowe();
        UsunDaneRolvany();
        return 0;
    }

    fmStartWindow->Krok(40, QStringLiteral("Sprawdzanie wersji programu..."));
    if (TestWersji(PlikKonfiguracji(), platform::os::executablePath(), kNazwaProgramu, BazaLogin,
                   BazaHaslo, NazwaBazy, BazaSerwer) == 0) {
        UsunOknoStartowe();
        UsunDaneRolvany();
        return 0;
    }

    fmStartWindow->Krok(50, QStringLiteral("Ładowanie bibliotek DLL.."));
    PolaczBibliotekeIntegracji();

    try {
        fmStartWindow->Krok(60, QStringLiteral("Tworzenie formularzy..."));
        // On the operator-library path the shared connection is opened before
        // the forms: the main menu reads the fee year, which may need the
        // server's date, as it is created.
        if (!dmRolvana)
            PolaczZLinkuOperatora();
        fmMenuG = new TfmMenuG;
        DMsp = new TDMsp(qApp);
        DMsp->UstawPolaczenie(dmRolvana->ADO);

        fmStartWindow->Krok(70, QStringLiteral("Ustawianie parametrów systemu..."));
        readDatabaseOptions();
    } catch (...) {
        // The error reaches the user through the caller; nothing of the
        // half-started program stays behind.
        UsunOknoStartowe();
        delete fmMenuG;
        fmMenuG = nullptr;
        delete DMsp;
        DMsp = nullptr;
        UsunDaneRolvany();
        throw;
    }

    fmStartWindow->Krok(80, QStringLiteral("Start aplikacji"));
    UsunOknoStartowe();
    fmMenuG->show();
    const int wynik = QApplication::exec();
    runShutdown();
    return wynik;
}

void runShutdown()
{
    // Windows left open (non-modal dictionaries, browsers) go first: they
    // hold queries on the connection that is closed below.
    for (QWidget *okno : QApplication::topLevelWidgets())
        if (okno != fmMenuG && okno->isVisible())
            okno->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    writeLastLogin(KatalogRoboczy,
                   {BazaSerwer, ZapamietajLogin ? BazaLogin : QString(), NazwaBazy});
    delete fmMenuG;
    fmMenuG = nullptr;
    delete DMsp;
    DMsp = nullptr;
    if (dmRolvana)
        dmRolvana->ADO->close();
    UsunDaneRolvany();
}
