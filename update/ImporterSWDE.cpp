#include "update/ImporterSWDE.h"

#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QProgressDialog>
#include <QTimer>

namespace {

// Between asking a stopped importer to end and killing it.
constexpr int kCzasNaZakonczenie = 5000;

// The importer's progress lines, "POSTEP <percent> <stage>"; other output is
// read and dropped, so that its pipe never fills.
void CzytajPostep(QProcess &p, QProgressDialog &okno)
{
    const QString znacznik = QStringLiteral("POSTEP ");
    while (p.canReadLine()) {
        const QString linia = QString::fromUtf8(p.readLine()).trimmed();
        if (!linia.startsWith(znacznik))
            continue;
        const QString reszta = linia.mid(znacznik.size());
        const qsizetype spacja = reszta.indexOf(u' ');
        bool liczba = false;
        const int procent = reszta.left(spacja).toInt(&liczba);
        if (!liczba)
            continue;
        if (spacja > 0)
            okno.setLabelText(reszta.mid(spacja + 1));
        okno.setValue(qBound(0, procent, 100));
    }
}

} // namespace

ImporterSWDE::ImporterSWDE(const QString &program, const QStringList &argumenty, const QString &katalog)
    : program_(program), argumenty_(argumenty), katalog_(katalog)
{
}

QString ImporterSWDE::tytul() { return QStringLiteral("Import SWDE"); }
QString ImporterSWDE::przycisk() { return QStringLiteral("Przerwij"); }

WynikImportera ImporterSWDE::uruchom(const QByteArray &wejscie)
{
    QProcess p;
    p.setWorkingDirectory(katalog_);
    p.setProgram(program_);
    p.setArguments(argumenty_);

    QProgressDialog okno(QStringLiteral("Uruchamianie programu importu SWDE"), przycisk(), 0, 100,
                         QApplication::activeWindow());
    okno.setWindowTitle(tytul());
    okno.setWindowModality(Qt::ApplicationModal);
    okno.setAutoClose(false);
    okno.setAutoReset(false);
    okno.setMinimumDuration(0);

    WynikImportera wynik;
    // The end is awaited as the finished signal, never by polling the state:
    // an ending seen by any other event processing meanwhile (a repaint, a
    // timer) would be missed by a poll, which then waits for ever.
    QEventLoop petla;
    QTimer dobicie;
    dobicie.setSingleShot(true);
    QObject::connect(&dobicie, &QTimer::timeout, &p, &QProcess::kill);
    QObject::connect(&p, &QProcess::finished, &petla, &QEventLoop::quit);
    QObject::connect(&p, &QProcess::readyReadStandardOutput, &okno, [&] { CzytajPostep(p, okno); });
    QObject::connect(&okno, &QProgressDialog::canceled, &p, [&] {
        if (wynik.przerwany)
            return;
        wynik.przerwany = true;
        okno.setLabelText(QStringLiteral("Przerywanie importu SWDE..."));
        p.terminate();
        dobicie.start(kCzasNaZakonczenie);
    });

    p.start();
    if (!p.waitForStarted(-1))
        return {-1, p.errorString(), false};
    p.write(wejscie);
    p.closeWriteChannel();
    okno.show();
    // A quit before exec would be lost: an end already handled skips the loop.
    if (p.state() != QProcess::NotRunning)
        petla.exec();
    okno.hide();

    wynik.komunikat = QString::fromUtf8(p.readAllStandardError()).trimmed().left(2000);
    if (wynik.przerwany || p.exitStatus() != QProcess::NormalExit) {
        wynik.kod = -1;
        if (wynik.komunikat.isEmpty() && !wynik.przerwany)
            wynik.komunikat = p.errorString();
        return wynik;
    }
    wynik.kod = p.exitCode();
    return wynik;
}
