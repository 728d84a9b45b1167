/*
 * Shared helpers for the forms. They cover server look-ups through the data module's queries and
 * the DMsp stored procedures, building SQL filter fragments from checked list items, and filling
 * combo boxes, list widgets or plain item lists from dictionary tables. They also open dictionary
 * and selection forms, reach person and preview forms through optional installed callbacks, and
 * start programs and find a file type's program. Most database helpers need dmRolvana and DMsp to
 * exist already. The look-ups by code share the scratch query Q, so each one closes it before and
 * after use.
 */
#include "app/GlobalProcedures.h"

#include "app/DMsp.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "app/fmED_SLOWNIK_KCH.h"
#include "app/fmSlownik.h"
#include "app/fmSlownik_VAT.h"
#include "app/fmWybOB_formularz.h"
#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/os/DesktopOpen.h"
#include "platform/os/IniFile.h"
#include "platform/os/Process.h"
#include "platform/ui/Messages.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>
#include <QTextStream>

#include <memory>
#include <stdexcept>

using platform::db::Query;

// The version record of the program's own files, found by WersjaPliku.
extern "C" {
// The attribute keeps the array in the binary even though nothing refers to it. WersjaPliku finds
// it by its marker, and the array's terminating zero byte ends the version record.
__attribute__((used)) const char RolvanaWersjaPliku[] = "RVFILEVERSION=13.4.2.0";
}

namespace {

// Null until the data module exists. Queries created on it get no connection then.
platform::db::Connection *polaczenie() { return dmRolvana ? dmRolvana->ADO : nullptr; }

// Runs a look-up on the scratch query and returns its first row's value of
// the column, or the fallback when there is no row; the query is closed again.
QVariant wartoscZPomocniczego(const QString &sql, const QString &kolumna,
                              const QVariant &brak)
{
    // The shared scratch query is used, so dmRolvana must exist. It is closed first in case an
    // earlier user left it open.
    Query *q = dmRolvana->Q;
    q->close();
    q->setSql(sql);
    q->open();
    const QVariant wynik = q->isEmpty() ? brak : q->field(kolumna).value();
    q->close();
    return wynik;
}

QStringList zaznaczoneTeksty(const QListWidget *lista)
{
    QStringList teksty;
    // Only checked items count, and each is taken by its displayed text.
    for (int i = 0; i < lista->count(); ++i)
        if (lista->item(i)->checkState() == Qt::Checked)
            teksty << lista->item(i)->text();
    return teksty;
}

QString listaLiteralow(const QStringList &teksty)
{
    QStringList literaly;
    for (const QString &t : teksty)
        literaly << platform::db::quote(t);
    // Each text is quoted for SQL. Two texts give "(" followed by both literals, comma-separated,
    // then ")".
    return '(' + literaly.join(',') + ')';
}

} // namespace

QDateTime DataSerwera()
{
    try {
        auto q = std::make_unique<Query>(polaczenie());
        q->setSql(QStringLiteral("select GetDate() as DateTime"));
        q->open();
        // Reads the server's clock, not the local one, as the first column of the single row.
        return q->field(0).toDateTime();
    } catch (...) {
        // Every failure, including a missing connection, is replaced by one database error with a
        // fixed message. The original error's text is not kept.
        throw platform::db::DbError(QStringLiteral("Błąd pobierania daty i czasu z serwera SQL!"));
    }
}

int NowyKod(int co)
{
    // The procedure object is shared and reused, so its parameters are cleared before each call.
    // The new key is the procedure's return value.
    platform::db::StoredProc *sp = DMsp->sp_nowy_kod;
    sp->clearParameters();
    sp->setParameter(QStringLiteral("@co"), co);
    sp->execProc();
    return sp->parameter(QStringLiteral("@RETURN_VALUE")).toInt();
}

void DodajDoWyboru(int obiekt, int co, int kop, int obiekt1)
{
    // The four integers are formatted straight into the statement text. One call inserts one
    // selection row.
    dmRolvana->WYKONAJ->setCommandText(
        QStringLiteral(" insert into T_wybor (obiekt,co,kop,obiekt1) values (%1,%2,%3,%4)")
            .arg(obiekt)
            .arg(co)
            .arg(kop)
            .arg(obiekt1));
    dmRolvana->WYKONAJ->execute();
}

void DodajDoWyboru(const QVariantList &obiekty, int co, int kop, const QVariantList &obiekty1)
{
    QStringList kody, drugie;
    // The two lists are paired by position. A non-integer entry is skipped together with its
    // partner. A missing partner counts as 0: for example, [5, "x", 7] with [50, 60] inserts the
    // pairs (5, 50) and (7, 0).
    for (qsizetype i = 0; i < obiekty.size(); ++i) {
        bool liczba = false;
        const int kod = obiekty[i].toInt(&liczba);
        if (!liczba)
            continue;
        kody << QString::number(kod);
        drugie << QString::number(obiekty1.value(i).toInt());
    }
    // Nothing is sent when no entry is an integer.
    if (kody.isEmpty())
        return;
    // The keys are passed as array literals such as "{5,7}", cast to integer arrays and unnested
    // side by side. This inserts all rows in one statement instead of one per key.
    const auto tablica = [](const QStringList &l) { return QStringLiteral("{%1}").arg(l.join(u',')); };
    platform::db::Command *c = dmRolvana->WYKONAJ;
    c->setCommandText(QStringLiteral("insert into T_wybor (obiekt, co, kop, obiekt1)\n"
                                     "select v.obiekt, :co, :kop, v.obiekt1\n"
                                     "from unnest(cast(:obiekty as integer[]), cast(:obiekty1 as integer[])) v(obiekt, obiekt1)"));
    c->setParam(QStringLiteral("co"), co);
    c->setParam(QStringLiteral("kop"), kop);
    c->setParam(QStringLiteral("obiekty"), tablica(kody));
    c->setParam(QStringLiteral("obiekty1"), tablica(drugie));
    c->execute();
}

void OpisOsoby(int osoba, int rodzaj, bool id, bool druk, QString &nazwa, QString &adres)
{
    // The name and address come back through the procedure's output parameters. id and druk are
    // passed through to the procedure unchanged.
    platform::db::StoredProc *sp = DMsp->sp_opis_osoba;
    sp->clearParameters();
    sp->setParameter(QStringLiteral("@osoba"), osoba);
    sp->setParameter(QStringLiteral("@rodzaj"), rodzaj);
    sp->setParameter(QStringLiteral("@id"), id);
    sp->setParameter(QStringLiteral("@druk"), druk);
    sp->execProc();
    nazwa = sp->parameter(QStringLiteral("@nazwa")).toString();
    adres = sp->parameter(QStringLiteral("@adres")).toString();
}

int KodAdresu(int ku, const QString &num, const QString &kodp, int kz1)
{
    // Returns the procedure's return value as the address code.
    platform::db::StoredProc *sp = DMsp->sp_kod_adresu;
    sp->clearParameters();
    sp->setParameter(QStringLiteral("@ku"), ku);
    sp->setParameter(QStringLiteral("@num"), num);
    sp->setParameter(QStringLiteral("@kodp"), kodp);
    sp->setParameter(QStringLiteral("@kz1"), kz1);
    sp->execProc();
    return sp->parameter(QStringLiteral("@RETURN_VALUE")).toInt();
}

int KodBezUlicy(int km)
{
    // This looks up the street row with no name in the town km. With no such row the result is 0.
    return wartoscZPomocniczego(
               QStringLiteral(" select kod,'' as nazwa from M_ulica where (nazwa is null or "
                              "nazwa='') and km=%1")
                   .arg(km),
               QStringLiteral("kod"), 0)
        .toInt();
}

QString NazwaMiasta(int km)
{
    return wartoscZPomocniczego(
               QStringLiteral("select 0 as kod,nazwa from M_miasto where kod=%1").arg(km),
               QStringLiteral("nazwa"), QStringLiteral("?????"))
        .toString();
}

QString KatalogTemp()
{
    // For example, a working directory of "/srv/rv" gives "/srv/rv/Temp". With no working
    // directory set, the current directory is used. The directory is not created here.
    return QDir(KatalogRoboczy.isEmpty() ? QDir::currentPath() : KatalogRoboczy).filePath(QStringLiteral("Temp"));
}

QString NazwaUlicy(int ku)
{
    return wartoscZPomocniczego(
               QStringLiteral("select 0 as kod,nazwa  from M_ulica where kod=%1").arg(ku),
               QStringLiteral("nazwa"), QStringLiteral("?????"))
        .toString();
}

void CzytajUprawnienia(QString &nazwa)
{
    // Without the data module, the global permissions are set to 0 and nothing is read.
    if (!dmRolvana) {
        Uprawnienia = 0;
        return;
    }
    dmRolvana->CzytajUprawnienia(nazwa);
}

int OstatniIdentyfikator()
{
    // QID keeps its own statement; it is reopened for each call so that it returns the latest
    // value.
    Query *q = dmRolvana->QID;
    q->close();
    q->open();
    const int ident = q->field(QStringLiteral("ident")).toInt();
    q->close();
    return ident;
}

QVariant WartoscLubNull(const platform::db::Field &field)
{
    // A database null becomes an invalid QVariant, not the field's default value.
    return field.isNull() ? QVariant() : field.value();
}

// The filter is reset by assigning a default-constructed one.
void CzyscFiltrPodmiotu() { FiltrPodmiotu = TFiltr_podmiot(); }

void ZnacznikZmiany(int zrodlo, int kz, bool usun, QString &tekst)
{
    // For source 0, kz 2 or more gives "X", 1 gives "x", and any lower value leaves the text as it
    // was. Source 1 gives "U" or "Z" by usun. Any other source changes nothing.
    if (zrodlo == 0) {
        if (kz >= 2)
            tekst = QStringLiteral("X");
        else if (kz == 1)
            tekst = QStringLiteral("x");
    } else if (zrodlo == 1) {
        tekst = usun ? QStringLiteral("U") : QStringLiteral("Z");
    }
}

QString WarunekUzytkow(const QStringList &uzytki, bool wZbiorze)
{
    // An empty list yields no clause, so the caller's statement stays unfiltered.
    if (uzytki.isEmpty())
        return QString();
    // The clause starts with AND, so the caller appends it after a condition it already has.
    return (wZbiorze ? QStringLiteral("AND u.UZYTEK IN ") : QStringLiteral("AND u.UZYTEK NOT IN "))
        + listaLiteralow(uzytki);
}

QString WarunekRodzajowDokumentow(const QListWidget *lista, bool negacja)
{
    const QStringList zaznaczone = zaznaczoneTeksty(lista);
    // With nothing checked, no filter is returned at all.
    if (zaznaczone.isEmpty())
        return QString();
    Query q(polaczenie());
    // The checked descriptions are mapped to their keys in dictionary type 15. With negacja, the
    // keys of the unchecked kinds are returned instead.
    q.setSql(QStringLiteral("select kod from M_SLOWNIK where typ = 15 and opis ")
             + (negacja ? QStringLiteral("not in ") : QStringLiteral("in "))
             + listaLiteralow(zaznaczone));
    q.open();
    QStringList kody;
    // The rows are collected into a parenthesised list of integer keys, for example "(3,8)".
    for (q.first(); !q.eof(); q.next())
        kody << QString::number(q.field(QStringLiteral("kod")).toInt());
    // An empty "()" would break the caller's statement; NULL equals no key.
    if (kody.isEmpty())
        return QStringLiteral("(NULL)");
    return '(' + kody.join(',') + ')';
}

QString KodyZaznaczonych(const QListWidget *lista)
{
    QStringList kody;
    for (int i = 0; i < lista->count(); ++i) {
        const QListWidgetItem *item = lista->item(i);
        if (item->checkState() == Qt::Checked)
            kody << QString::number(item->data(Qt::UserRole).toInt());
    }
    // With nothing checked the result is an empty string, not "()".
    return kody.isEmpty() ? QString() : '(' + kody.join(',') + ')';
}

// ---- Pick-list fillers -----------------------------------------------------

void ListaPozycji::clear()
{
    // A ListaPozycji may point at a combo box, a list widget, an item list or any mix of them.
    // Each one that is set is cleared, and add writes to each one as well.
    if (combo_)
        combo_->clear();
    if (lista_)
        lista_->clear();
    if (pozycje_)
        pozycje_->clear();
}

void ListaPozycji::add(const QString &tekst, const QVariant &obiekt)
{
    if (combo_)
        combo_->addItem(tekst, obiekt);
    if (lista_) {
        // List items get checkboxes, unchecked at first; KodyZaznaczonych and
        // WarunekRodzajowDokumentow read them back.
        auto *item = new QListWidgetItem(tekst, lista_);
        item->setData(Qt::UserRole, obiekt);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    if (pozycje_)
        pozycje_->append({tekst, obiekt});
}

namespace {

// Adds one item per row of the query, with the integer of kolumnaObiektu as
// the item's object when that column is named.
void wypelnij(ListaPozycji &lista, Query &q, const std::function<QString(Query &)> &tekst,
              const QString &kolumnaObiektu = QString())
{
    // The query is opened, walked from the first row and closed again, so the filler leaves no
    // open result behind.
    q.open();
    for (q.first(); !q.eof(); q.next())
        lista.add(tekst(q), kolumnaObiektu.isEmpty()
                                ? QVariant()
                                : QVariant(q.field(kolumnaObiektu).toInt()));
    q.close();
}

} // namespace

void WypelnijOpisyUnikalne(ListaPozycji lista)
{
    // lista is passed by value, but clear and add go through its members with ->, so they reach
    // the same widgets the caller's copy points to.
    lista.clear();
    Query q(polaczenie());
    q.setSql(QStringLiteral("select\n opis_unikalny\nfrom M_SLOWNIK_UNIK\norder by opis_unikalny "));
    wypelnij(lista, q, [](Query &r) { return r.field(QStringLiteral("opis_unikalny")).toString(); });
}

void WypelnijStawkiProcentowe(ListaPozycji lista)
{
    lista.clear();
    Query q(polaczenie());
    q.setSql(QStringLiteral("select\n kod\n,procent\nfrom M_Slownik\nwhere typ = 22"));
    // Each item is the percentage followed by "%", with the dictionary key as its object.
    wypelnij(
        lista, q,
        [](Query &r) { return r.field(QStringLiteral("procent")).toString() + '%'; },
        QStringLiteral("kod"));
}

void WypelnijUzytki(ListaPozycji lista)
{
    lista.clear();
    Query q(polaczenie());
    q.setSql(QStringLiteral("select distinct uzytek from M_Uzytki"));
    // Items carry no object, so KodyZaznaczonych would give 0 for each; callers filter by text
    // with WarunekUzytkow.
    wypelnij(lista, q, [](Query &r) { return r.field(0).toString(); });
}

void WypelnijRodzajePraw(ListaPozycji lista, int kop)
{
    lista.clear();
    // The two fixed entries come before the dictionary rows, with objects 0 and 1.
    lista.add(QStringLiteral("(Czynsz dzierżawny)"), 0);
    lista.add(QStringLiteral("(Wszystkie prawa)"), 1);
    Query q(polaczenie());
    q.setSql(QStringLiteral(
        "select kod,opis from M_SLOWNIK where typ = 6 and kod in\n"
        "(select distinct kch \n"
        "from M_PODMIOT where kz is null and (oplaty=1 or oplata_dzierzawna is not null)\n"
        "and rodzaj_obiekt=public.rodzaj_dzialka() and obiekt in\n"
        "(select obiekt from T_WYBOR where kop=:kop and co=9))"));
    // Only holdings of parcels in selection kop (co = 9) with fees are offered.
    q.setParam(QStringLiteral("kop"), kop);
    wypelnij(lista, q, [](Query &r) { return r.field(QStringLiteral("opis")).toString(); },
             QStringLiteral("kod"));
}

// ---- Form openers ----------------------------------------------------------

void OtworzSlownik(int typ, bool tylkoOdczyt, const QString &tytul)
{
    // The form is created without a parent, and exec keeps it modal until it is closed.
    auto *fm = new TfmSlownik;
    fm->Typ = typ;
    fm->TylkoOdczyt = tylkoOdczyt;
    fm->Tytul = tytul;
    fm->exec();
}

void OtworzSlownikWladania(bool tylkoOdczyt)
{
    auto *fm = new TfmED_SLOWNIK_KCH;
    fm->TylkoOdczyt = tylkoOdczyt;
    // Unlike OtworzSlownik, this form is shown without waiting, so the call returns at once.
    fm->show();
}

void OtworzSlownikVAT(int typ, bool tylkoOdczyt)
{
    auto *fm = new TfmSlownik_VAT;
    fm->Typ = typ;
    fm->TylkoOdczyt = tylkoOdczyt;
    fm->show();
}

int WybierzObreb()
{
    // The code is reset first, so the result stays 0 unless the form sets a new one.
    WybranyKod = 0;
    auto *fm = new TfmWybOB_formularz;
    fm->exec();
    return WybranyKod;
}

FormularzePodgladu &formularzePodgladu()
{
    static FormularzePodgladu formularze;
    return formularze;
}

EdytoryOsob &edytoryOsob()
{
    static EdytoryOsob edytory;
    return edytory;
}

void OtworzOsobeFizyczna(int kod)
{
    WybranyKod = 0;
    // Without an installed editor nothing opens, and WybranyKod stays 0.
    if (edytoryOsob().osobaFizyczna)
        edytoryOsob().osobaFizyczna(kod);
}

void PokazMalzenstwo(int kod, QWidget *wlasciciel)
{
    if (formularzePodgladu().malzenstwo)
        formularzePodgladu().malzenstwo(kod, wlasciciel);
}

void PokazSkladGrupy(int kod)
{
    if (formularzePodgladu().skladGrupy)
        formularzePodgladu().skladGrupy(kod);
}

void PokazZmiane(int kz, QWidget *wlasciciel)
{
    // kz 0 and 1 open nothing.
    if (kz == 0 || kz == 1)
        return;
    if (formularzePodgladu().zmiana)
        formularzePodgladu().zmiana(kz, wlasciciel);
}

// ---- Operating system and program ------------------------------------------

void RestartProgramu()
{
    // A new instance is started before the event loop is asked to quit, so the restart still
    // happens when this one exits.
    platform::os::startProgram(platform::os::executablePath());
    QCoreApplication::quit();
}

void UruchomProgram(const QString &linia, const QString &katalog, bool czekaj)
{
    // The line is split like a shell command line, so a quoted program path may contain spaces. A
    // blank line starts nothing.
    QStringList argumenty = QProcess::splitCommand(linia);
    if (argumenty.isEmpty())
        return;
    const QString program = argumenty.takeFirst();
    // With czekaj, the call returns only after the program has finished.
    if (czekaj)
        platform::os::runAndWait(program, argumenty, -1, katalog);
    else
        platform::os::startProgram(program, argumenty, katalog);
}

namespace {

// The Exec command of the [Desktop Entry] group of a desktop file.
QString polecenieWpisu(const QString &plikDesktop)
{
    QFile plik(plikDesktop);
    if (!plik.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream in(&plik);
    bool wGrupie = false;
    while (!in.atEnd()) {
        // The Exec line is read from the [Desktop Entry] group only. Exec lines in other groups,
        // such as actions, are ignored.
        const QString linia = in.readLine().trimmed();
        if (linia.startsWith('['))
            wGrupie = linia == QLatin1String("[Desktop Entry]");
        else if (wGrupie && linia.startsWith(QLatin1String("Exec=")))
            return linia.mid(5).trimmed();
    }
    return QString();
}

} // namespace

void ProgramSkojarzony(const QString &rozszerzenie, QString &program)
{
    const QMimeType typ =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("plik") + rozszerzenie, QMimeDatabase::MatchExtension);
    // An unknown extension gives the default type, and program is left unchanged.
    if (!typ.isValid() || typ.isDefault())
        return;
    const QString plik = platform::os::defaultDesktopEntry(typ.name());
    if (plik.isEmpty())
        return;
    QString polecenie = polecenieWpisu(plik);
    if (polecenie.isEmpty())
        return;
    // From a quoted command only the quoted part is kept: "\"/opt/a b/app\" %f" gives "/opt/a
    // b/app". An unquoted command is kept whole, arguments included.
    if (polecenie.startsWith('"')) {
        const int koniec = polecenie.indexOf('"', 1);
        polecenie = koniec < 0 ? polecenie.mid(1) : polecenie.mid(1, koniec - 1);
    }
    program = polecenie;
}

QString WersjaPliku(const QString &plik, QString &glowna, QString &podrzedna)
{
    glowna.clear();
    podrzedna.clear();
    QFile f(plik);
    if (!f.open(QIODevice::ReadOnly)) {
        platform::ui::messageBox(QStringLiteral("Błąd pobierania wersji pliku."),
                                 QStringLiteral("Błąd"), platform::ui::Icon::Error);
        return QString();
    }
    const QByteArray tresc = f.readAll();
    // The record is four dot-separated groups of 1 to 5 digits ending in a zero byte. At most 4 ×
    // 5 + 3 + 1 = 24 bytes, which is why 24 bytes are taken after the marker.
    static const QRegularExpression rekord(
        QStringLiteral("^(\\d{1,5})\\.(\\d{1,5})\\.(\\d{1,5})\\.(\\d{1,5})\\x00"));
    const QByteArray znacznik("RVFILEVERSION=");
    // Every occurrence of the marker is tried in turn, and one not followed by a complete record
    // is skipped.
    for (qsizetype at = tresc.indexOf(znacznik); at >= 0; at = tresc.indexOf(znacznik, at + 1)) {
        const qsizetype od = at + znacznik.size();
        const QString reszta = QString::fromLatin1(tresc.mid(od, 24));
        const QRegularExpressionMatch m = rekord.match(reszta);
        if (!m.hasMatch())
            continue;
        glowna = m.captured(1);
        podrzedna = m.captured(2);
        return QStringList{m.captured(1), m.captured(2), m.captured(3), m.captured(4)}.join('.');
    }
    return QString();
}

QString OperacjaZabronionaEGB(const QString &co)
{
    // The text names what is forbidden and says that only an operator allowed to edit
    // land-register data may change it.
    return QStringLiteral("Operacja zabroniona !\n%1 pochodzi z ewidencji gruntów (EGB). Dane ewidencji może "
                          "zmieniać tylko operator z prawem do ich edycji.")
        .arg(co);
}

bool CzyOperatorWspolny()
{
    const QString plik = QDir(KatalogRoboczy).filePath(QStringLiteral("KXVVelta.ini"));
    platform::os::IniFile ini(plik);
    const QString wartosc = ini.readString(QStringLiteral("Konfiguracja_Velta"),
                                           QStringLiteral("Operator"), QStringLiteral("brak"));
    // A missing key is only reported; the program then works without the shared operator base.
    if (wartosc == QLatin1String("brak")) {
        platform::ui::messageBox(
            QStringLiteral("Brak klucza Operator = 1 w pliku KXVVelta.ini w sekcji "
                           "[Konfiguracja_Velta].\nProgram nie będzie korzystał ze wspólnej "
                           "bazy operatorów."),
            QStringLiteral("Informacja"), platform::ui::Icon::Information);
        return false;
    }
    const QString tekst = wartosc.trimmed();
    bool liczba = false;
    // Any number counts, so "1" and "2.5" give true and "0" gives false. Otherwise "true" or
    // "false" are accepted in any case.
    const double n = tekst.toDouble(&liczba);
    if (liczba)
        return n != 0;
    if (tekst.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (tekst.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    // Any other value raises with a message saying that the program will close.
    throw std::invalid_argument(
        QStringLiteral("Klucz Operator w sekcji [Konfiguracja_Velta] pliku %1 ma wartość '%2', "
                       "a powinien mieć 1 albo 0 (true albo false).\nProgram zostanie zamknięty.")
            .arg(plik, wartosc)
            .toStdString());
}

void KolorujWierszeSiatki(QTableView *siatka)
{
    QPalette paleta = siatka->palette();
    // Only the alternate-row colour is changed; the rest of the view's palette is kept.
    paleta.setColor(QPalette::AlternateBase, QColor(0xF0, 0xF8, 0xFB));
    siatka->setPalette(paleta);
    siatka->setAlternatingRowColors(true);
}
