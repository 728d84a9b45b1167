/*
 * Loads one SWDE file. It opens the data module's connection, runs the clearing procedure, takes a
 * fresh staging key and writes the importer's ini section. It then runs the outside importer and
 * copies its error files into the report. In one transaction it can empty the register, appends
 * the staged objects and records the rejected ones. After the commit it appends a statistics block
 * that compares register counts with counts staged under the key. Each failure shows a message box
 * and returns its enum code, and report write errors throw to the caller.
 */
#include "update/ImportSWDE.h"

#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/os/FileError.h"
#include "platform/os/IniFile.h"
#include "platform/text/Cp1250.h"
#include "platform/ui/Messages.h"
#include "update/ImporterSWDE.h"
#include "update/dmSWDE.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <stdexcept>

namespace ui = platform::ui;

namespace {

const QString kTytulBledu = QStringLiteral("BŁĄD IMPORTU SWDE !");

// Resolves a name in KatalogRoboczy, where the importer runs and where its ini and error files are
// looked for.
QString WKatalogu(const QString &nazwa) { return QDir(KatalogRoboczy).filePath(nazwa); }

void DopiszDoRaportu(const QString &plik, const QStringList &linie)
{
    QFile f(plik);
    // Opens in append mode and creates the file if it is missing, so one report collects the text
    // of several loads. Both open and write failures throw past ImportSWDE to its caller.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        throw std::runtime_error(QStringLiteral("Nie można dopisać do raportu %1: %2")
                                     .arg(plik, platform::os::fileErrorReason(f))
                                     .toStdString());
    // Each line is encoded as UTF-8 and ends with '\n', the last line included; a short write
    // counts as a failure.
    QByteArray tekst;
    for (const QString &l : linie)
        tekst += l.toUtf8() + '\n';
    if (f.write(tekst) != tekst.size())
        throw std::runtime_error(QStringLiteral("Nie można dopisać do raportu %1: %2")
                                     .arg(plik, platform::os::fileErrorReason(f))
                                     .toStdString());
}

// Copies a non-empty error file of the importer into the report under its
// heading; true when it had errors.
bool PrzepiszBledy(const QString &plikBledow, const QString &raport, const QString &naglowek)
{
    QFile f(plikBledow);
    // A missing or empty file means there are no errors: false, and the report is left untouched.
    if (!f.exists() || f.size() == 0)
        return false;
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Nie można odczytać pliku %1: %2")
                                     .arg(plikBledow, platform::os::fileErrorReason(f))
                                     .toStdString());
    QStringList linie{naglowek};
    const QString tekst = platform::text::decodeLocalFile(f.readAll());
    // Splits on LF and strips one trailing CR, so CRLF files give the same lines. For example,
    // "a\r\nb\r\n" gives "a", "b" and "".
    for (QString l : tekst.split(u'\n')) {
        if (l.endsWith(u'\r'))
            l.chop(1);
        linie << l;
    }
    // Drops the one empty entry that a final newline leaves, so the example above reports the
    // heading, "a" and "b".
    if (linie.last().isEmpty())
        linie.removeLast();
    DopiszDoRaportu(raport, linie);
    return true;
}

// The importer gets the login and password through its standard input: a
// command line is visible to every process.
WynikImportera UruchomImporter()
{
    ImporterSWDE importer(ProgramImportuSWDE(), {QStringLiteral("INI=KXVVELTA.INI")}, KatalogRoboczy);
    // Two lines: the login trimmed and lowercased, then the password unchanged, each ending with a
    // newline.
    return importer.uruchom(BazaLogin.trimmed().toLower().toUtf8() + '\n' + BazaHaslo.toUtf8() + '\n');
}

int Licz(platform::db::Query *q, const QString &sql)
{
    q->close();
    q->setSql(sql);
    q->open();
    const int ile = q->isEmpty() ? 0 : q->field(QStringLiteral("ile")).toInt();
    q->close();
    return ile;
}

// The person kinds of this file's legal persons and group entities that the
// dictionary of person kinds lacks: the update run would store such persons
// without a kind.
QList<RodzajSpozaSlownika> RodzajeOsobSpozaSlownika(platform::db::Query *q, int kop)
{
    // Unions the kinds of the staged _INS and _OSZ rows under this key and drops null kinds. It
    // groups what is left with counts, in ascending order of kind.
    q->close();
    q->setSql(QStringLiteral(
        "select s.rodzaj, count(*) as ile"
        "  from (select i.rodzaj from gmina._INS i where i.kop = :kop"
        "        union all select o.rodzaj from gmina._OSZ o where o.kop = :kop) s"
        " where s.rodzaj is not null"
        "   and not exists (select 1 from M_SLOWNIK k where k.typ = 12 and k.kodSIT = s.rodzaj)"
        " group by s.rodzaj order by s.rodzaj"));
    q->setParam(QStringLiteral("kop"), kop);
    q->open();
    QList<RodzajSpozaSlownika> rodzaje;
    for (q->first(); !q->eof(); q->next())
        rodzaje.append({q->field(QStringLiteral("rodzaj")).toInt(), q->field(QStringLiteral("ile")).toInt()});
    q->close();
    return rodzaje;
}

// The load's data module lives for one file.
struct ModulLadowania {
    // The global dmSWDE points at this module only for the load: the destructor body clears it
    // before the member frees the module, on a return and on an exception alike.
    std::unique_ptr<TdmSWDE> dm{new TdmSWDE};
    ModulLadowania() { dmSWDE = dm.get(); }
    ~ModulLadowania() { dmSWDE = nullptr; }
};

} // namespace

QString ProgramImportuSWDE() { return WKatalogu(QStringLiteral("Import")); }

QString TekstRodzajowSpozaSlownika(const QList<RodzajSpozaSlownika> &rodzaje)
{
    if (rodzaje.isEmpty())
        return {};
    QStringList l;
    for (const RodzajSpozaSlownika &r : rodzaje)
        l << QStringLiteral("%1 (osób: %2)").arg(r.rodzaj).arg(r.osob);
    return QStringLiteral("Rodzaje osób spoza słownika rodzajów osób: ") + l.join(QStringLiteral(", ")) + u'.';
}

const QList<WierszStatystykiSWDE> &StatystykaSWDE()
{
    // Built once on the first call. Each row's staging statement is finished by the key and then
    // warunek, e.g. "…_JDR where kop=" + "17" + " and  tjr=1".
    static const QList<WierszStatystykiSWDE> wiersze{
        {QStringLiteral("JRG:"), QStringLiteral("select count(*) as ile from gmina.JR where rodzaj=1"),
         QStringLiteral("select count(*) as ile from gmina._JDR where kop="), QStringLiteral(" and  tjr=1")},
        {QStringLiteral("JRB:"), QStringLiteral("select count(*) as ile from gmina.JR where rodzaj=2"),
         QStringLiteral("select count(*) as ile from gmina._JDR where kop="), QStringLiteral(" and  tjr=2")},
        {QStringLiteral("JRL:"), QStringLiteral("select count(*) as ile from gmina.JR where rodzaj=3"),
         QStringLiteral("select count(*) as ile from gmina._JDR where kop="), QStringLiteral(" and  tjr=3")},
        {QStringLiteral("DZIAŁKI:"), QStringLiteral("select count(*) as ile from gmina.DZIALKA "),
         QStringLiteral("select count(*) as ile from gmina._DZE where kop="), QString()},
        {QStringLiteral("BUDYNKI:"), QStringLiteral("select count(*) as ile from gmina.BUDYNEK "),
         QStringLiteral("select count(*) as ile from gmina._BUD where kop="), QString()},
        {QStringLiteral("LOKALE:"), QStringLiteral("select count(*) as ile from gmina.LOKAL "),
         QStringLiteral("select count(*) as ile from gmina._LKL where kop="), QString()},
        {QStringLiteral("OSOBY FIZYCZNE:"), QStringLiteral("select count(*) as ile from gmina.OSF "),
         QStringLiteral("select count(*) as ile from gmina._OSF where kop="), QString()},
        {QStringLiteral("OSOBY PRAWNE/INSTYTUCJE:"),
         QStringLiteral("select count(*) as ile from gmina.OSP where (not rodzaj in (32,33,34,35)) "),
         QStringLiteral("select count(*) as ile from gmina._INS where kop="), QString()},
        {QStringLiteral("PODMIOTY GRUPOWE:"),
         QStringLiteral("select count(*) as ile from gmina.OSP where rodzaj in (32,33,34,35) "),
         QStringLiteral("select count(*) as ile from gmina._OSZ where kop="), QString()},
        {QStringLiteral("MAŁŻEŃSTWA:"), QStringLiteral("select count(*) as ile from gmina.MALZ "),
         QStringLiteral("select count(*) as ile from gmina._MLZ where kop="), QString()},
    };
    return wiersze;
}

int ImportSWDE(const QString &NazwaZbioru, const QString &PlikRaportu, bool UsunZawartosc,
               bool IgnorujBledy, QList<RodzajSpozaSlownika> *SpozaSlownika)
{
    // Declared first so that dmSWDE is set for the whole load and cleared on every way out.
    ModulLadowania modul;
    TdmSWDE *dm = modul.dm.get();
    dm->ADOG->open();
    dm->sp_ISWDE_usun_wszystkie->execProc();
    // The key tags this file's staged rows. It goes to the importer through the ini file and into
    // every staging statement below.
    const int kop = NowyKod(2);

    platform::os::IniFile ini(WKatalogu(QStringLiteral("KXVVelta.ini")));
    const QString sekcja = QStringLiteral("Import_SWDE");
    ini.writeString(sekcja, QStringLiteral("Serwer"), BazaSerwer);
    // The land register is the schema gmina of the property database.
    ini.writeString(sekcja, QStringLiteral("Baza_Danych"), NazwaBazy);
    // Absolute, because the importer runs in KatalogRoboczy, where a relative name would resolve
    // differently.
    ini.writeString(sekcja, QStringLiteral("Nazwa_zbioru"), QFileInfo(NazwaZbioru).absoluteFilePath());
    ini.writeString(sekcja, QStringLiteral("kop"), QString::number(kop));

    // Error files of an earlier load must not count as this one's.
    const QString bcperr = WKatalogu(QStringLiteral("bcperr.txt"));
    const QString err = WKatalogu(QStringLiteral("err.txt"));
    QFile::remove(bcperr);
    QFile::remove(err);

    const WynikImportera program = UruchomImporter();
    // Stopped by the clerk before anything was appended: only a report line and a warning.
    if (program.przerwany) {
        DopiszDoRaportu(PlikRaportu, {QStringLiteral("IMPORT SWDE PRZERWANY PRZEZ OPERATORA: %1").arg(NazwaZbioru)});
        ui::messageBox(QStringLiteral("Import SWDE został przerwany. Baza GMINA pozostała bez zmian."),
                       QStringLiteral("PRZERWANIE IMPORTU SWDE"), ui::Icon::Warning, ui::btOk);
        return SWDE_PRZERWANY;
    }
    // Any nonzero code, including -1 when the importer did not start, crashed or ended abnormally.
    // Its standard error text goes to both the report and the box.
    if (program.kod != 0) {
        QStringList linie{QStringLiteral("BŁĄD PROGRAMU IMPORTU SWDE (kod %1): %2").arg(program.kod).arg(NazwaZbioru)};
        if (!program.komunikat.isEmpty())
            linie << program.komunikat;
        DopiszDoRaportu(PlikRaportu, linie);
        QString tekst = QStringLiteral("Program importu SWDE zakończył się błędem (kod %1).").arg(program.kod);
        if (!program.komunikat.isEmpty())
            tekst += u'\n' + program.komunikat;
        ui::messageBox(tekst, kTytulBledu, ui::Icon::Error, ui::btOk);
        return SWDE_BLAD_IMPORTERA;
    }

    // Both error files are always copied, because the call stands left of ||; bledy is true when
    // either had content.
    bool bledy = PrzepiszBledy(bcperr, PlikRaportu, QStringLiteral("BŁEDY TYPU LUB ZAKRESY DANYCH"));
    bledy = PrzepiszBledy(err, PlikRaportu, QStringLiteral("BŁEDY REFERNECYJNE W DANYCH")) || bledy;
    // With IgnorujBledy the load goes on, and the errors stay in the report.
    if (bledy && !IgnorujBledy) {
        ui::messageBox(QStringLiteral("BŁĘDY W DANYCH ŹRÓDŁOWYCH !"), kTytulBledu, ui::Icon::Error, ui::btOk);
        return SWDE_BLEDY_DANYCH;
    }

    // Everything up to the commit is one transaction, so emptying the register is undone when the
    // append fails.
    dm->ADOG->beginTrans();
    if (UsunZawartosc) {
        dm->sp_gmina_usun->clearParameters();
        dm->sp_gmina_usun->setParameter(QStringLiteral("@arch"), true);
        dm->sp_gmina_usun->execProc();
    }
    // The procedure's return value; anything but 0 rolls back and is written to the report with
    // its number.
    int r = 0;
    try {
        dm->sp_ISWDE_init->clearParameters();
        dm->sp_ISWDE_init->setParameter(QStringLiteral("@kop"), kop);
        dm->sp_ISWDE_init->execProc();
        r = dm->sp_ISWDE_init->parameter(QStringLiteral("@RETURN_VALUE")).toInt();
    } catch (const platform::db::DbError &e) {
        dm->ADOG->rollbackTrans();
        ui::messageBox(QStringLiteral("Błąd dopisywania bufora SWDE !\n") + e.message(), kTytulBledu,
                       ui::Icon::Error, ui::btOk);
        return SWDE_BLAD_DOPISANIA;
    }
    if (r != 0) {
        dm->ADOG->rollbackTrans();
        DopiszDoRaportu(PlikRaportu, {QStringLiteral("BŁĄD BUFORA SWDE:") + QString::number(r)});
        ui::messageBox(QStringLiteral("Błąd dopisywania bufora SWDE !"), QStringLiteral("BŁĄD IMPORTU SWDE"),
                       ui::Icon::Error, ui::btOk);
        return SWDE_BLAD_BUFORA;
    }

    // The rejected objects belong to this file's load: in its transaction.
    platform::db::Command wykonaj(dm->ADOG);
    wykonaj.setTimeout(300);
    wykonaj.setCommandText(QStringLiteral("select SWDEI_zapisz_odrzucone(:kop)"));
    wykonaj.setParam(QStringLiteral("kop"), kop);
    wykonaj.execute();
    dm->ADOG->commitTrans();

    // Each line is the label, the register count, " z " and the count staged under the key, e.g.
    // "DZIAŁKI:120 z 125".
    QStringList statystyka;
    for (const WierszStatystykiSWDE &w : StatystykaSWDE())
        statystyka << w.etykieta + QString::number(Licz(dm->Q, w.wRejestrze)) + QStringLiteral(" z ")
                          + QString::number(Licz(dm->Q, w.wBuforze + QString::number(kop) + w.warunek));
    // Missing kinds become extra statistics lines and, when SpozaSlownika is given, are copied to
    // the caller.
    const QList<RodzajSpozaSlownika> spoza = RodzajeOsobSpozaSlownika(dm->Q, kop);
    for (const RodzajSpozaSlownika &r : spoza)
        statystyka << QStringLiteral("RODZAJ OSOBY SPOZA SŁOWNIKA RODZAJÓW OSÓB: %1 (osób: %2)")
                          .arg(r.rodzaj)
                          .arg(r.osob);
    DopiszDoRaportu(PlikRaportu, statystyka);
    if (SpozaSlownika)
        *SpozaSlownika = spoza;
    return SWDE_OK;
}
