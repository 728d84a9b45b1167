/*
 * Generates one RTF fee document per selected person from a template and returns what was written,
 * skipped or failed. Wykonaj takes a server key for the run, clears hidden files left by runs
 * whose key is no longer active, and then works inside one transaction. The persons are listed in
 * code order, and each person's fees are computed. Persons that fail or have nothing to charge are
 * skipped before they take a document number or a file name. Each document is first written under
 * a hidden name built from the key. Only after commit are the files renamed to their final names;
 * on any exception the hidden files are removed instead.
 */
#include "fees/documents/GeneracjaDokumentow.h"

#include "app/dmRolvana.h"
#include "app/Globals.h"
#include "app/Logger.h"
#include "app/Settings.h"
#include "app/SygnaturaDok.h"
#include "fees/documents/dmDrukOplata.h"
#include "fees/documents/OplataDokumentu.h"
#include "fees/documents/ProgressDlg.h"
#include "fees/documents/RtfReport.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <optional>

using platform::db::Decimal;
using platform::db::Query;

// what() carries the message as UTF-8 via toStdString, which the catch in Wykonaj reads back with
// fromUtf8; message_ keeps the QString itself.
EGeneracjaDokumentow::EGeneracjaDokumentow(const QString &message)
    : std::runtime_error(message.toStdString()), message_(message)
{
}

namespace {

// The Polish literals in this file are UTF-8, so they go through fromUtf8 rather than Latin-1.
QString S(const char *text) { return QString::fromUtf8(text); }

// Reads a field of the current row by name as text; a null value gives an empty string.
QString Tekst(Query &q, const char *pole) { return q.value(QString::fromLatin1(pole)).toString(); }

// Amounts are read through TdmDrukOplata::Kwota so every amount here is parsed the same way.
Decimal Liczba(Query &q, const char *pole) { return TdmDrukOplata::Kwota(q, QString::fromLatin1(pole)); }

// Area and rate texts as the documents print them: a decimal comma.
QString ZPrzecinkiem(const QString &tekst)
{
    // Works on a copy because the parameter is const; every dot is replaced, e.g. "12.5" becomes
    // "12,5".
    QString t = tekst;
    return t.replace(QLatin1Char('.'), QLatin1Char(','));
}

// A null value gives an empty string, which callers may turn into a dash. A valid date is printed
// as two-digit day, two-digit month and four-digit year. Any other value is returned as its plain
// text.
QString DataTekst(const QVariant &v)
{
    if (v.isNull())
        return QString();
    const QDate d = v.toDate();
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : v.toString();
}

// "0.00" as the documents write it: a decimal comma, no grouping.
QString ZeroDwa(const Decimal &d) { return ZPrzecinkiem(d.rounded(2).toString(2)); }

// A per cent of the dictionaries as a sentence prints it, with its sign
// ("23 %", "1,5 %"); a text that is no number ("zw") as it is, without one.
QString Procent(const QString &tekst)
{
    // CzytajProcent is asked about the comma form, so "1.5" becomes "1,5" and then "1,5 %", while
    // "zw" stays "zw".
    const QString t = ZPrzecinkiem(tekst.trimmed());
    return CzytajProcent(t) ? t + QStringLiteral(" %") : t;
}

// A value the templates print inside a sentence ("arkusz …", "adres: ….",
// the office's bank, appeal body and departments): none reads as a dash,
// never as a gap before the punctuation.
QString LubKreska(const QString &tekst)
{
    // Whitespace-only text also counts as none, e.g. "  " gives "–".
    const QString t = tekst.trimmed();
    return t.isEmpty() ? QStringLiteral("–") : t;
}

// The values shared by both kinds of document, by bookmark name.
struct WspolneZakladki {
    // Kept in insertion order; names are plain bookmark names such as "bkmk01_data".
    QList<QPair<QString, QString>> pola;
    QString wartosc(const QString &nazwa) const
    {
        // Linear search returning the first pair with the name; a name never added gives an empty
        // string, so the template bookmark is filled with nothing.
        for (const auto &p : pola)
            if (p.first == nazwa)
                return p.second;
        return QString();
    }
};

// The 27 bookmarks of the multi-parcel template; the array order is the bookmark index, and the
// instalment bookmarks are appended after them.
const char *const kZakladkiWielu[] = {
    "bkmk01_data", "bkmk15_sbrutto", "bkmk16_brutto_slownie", "bkmk20_osoba_nazwa",
    "bkmk21_osoba_adres", "bkmk32_miasto", "bkmk33_nazwa_urzedu", "bkmk34_kod_pocztowy",
    "bkmk32_miasto1", "bkmk35_ulica", "bkmk36_wojewodztwo", "bkmk37_nazwa_banku",
    "bkmk38_nr_konta", "bkmk39_osoba_naliczajaca_oplate", "bkmk40_rok_oplaty",
    "bkmk41_rok_oplaty", "bkmk42_operat_do_wgladu", "bkmk43_adres_kolegium_odwolawczego",
    "bkmk44_nazwa_wydzialu_finansow", "bkmk45_rok_oplaty", "bkmk46_wnioski_bonifikata",
    "bkmk47_Odwolanie_oplaty_TZ_do", "bkmk51_sygnatura_doc", "bkmk52_adres_ulica",
    "bkmk53_adres_poczta", "bkmk54_oplata_dotychczasowa", "bkmk55_data_akt_oplaty"};

// The 48 bookmarks of the single-parcel template, in index order; with instalments, 8 more follow,
// giving 56.
const char *const kZakladkiJednej[] = {
    "bkmk00_je", "bkmk01_data", "bkmk02_obreb", "bkmk03_dzialka", "bkmk04_pow",
    "bkmk05_adres_dz", "bkmk06_IDdz", "bkmk07_udzial", "bkmk08_znizka", "bkmk09_procentVAT",
    "bkmk10_stawka", "bkmk11_wartosc_dz", "bkmk12_netto", "bkmk13_brutto", "bkmk14_kwotaVAT",
    "bkmk15_sbrutto", "bkmk16_brutto_slownie", "bkmk17_wszystkie_brutto",
    "bkmk18_wszystkie_brutto_slownie", "bkmk20_osoba_nazwa", "bkmk21_osoba_adres",
    "bkmk22_suma_wartosc_slownie", "bkmk23_suma_wartosc", "bkmk24_sSumaPow",
    "bkmk30_wartosc_udzialu", "bkmk31_arkusz", "bkmk32_miasto", "bkmk33_nazwa_urzedu",
    "bkmk34_kod_pocztowy", "bkmk32_miasto1", "bkmk35_ulica", "bkmk36_wojewodztwo",
    "bkmk37_nazwa_banku", "bkmk38_nr_konta", "bkmk39_osoba_naliczajaca_oplate",
    "bkmk40_rok_oplaty", "bkmk41_rok_oplaty", "bkmk42_operat_do_wgladu",
    "bkmk43_adres_kolegium_odwolawczego", "bkmk44_nazwa_wydzialu_finansow",
    "bkmk45_rok_oplaty", "bkmk46_wnioski_bonifikata", "bkmk47_Odwolanie_oplaty_TZ_do",
    "bkmk51_sygnatura_doc", "bkmk52_adres_ulica", "bkmk53_adres_poczta",
    "bkmk54_oplata_dotychczasowa", "bkmk55_data_akt_oplaty"};

} // namespace

// The query is closed and reopened so that it runs with the parameters set just before. An empty
// result returns false and leaves raty untouched. Each row fills the next slot in order, and more
// rows than slots throw. Every amount gets extra added: two rows with 90 and 100 gross and extra
// 10 give 100 and 110. Slots without a row keep their caller-side defaults.
bool WczytajRaty(Query &q, RatyDokumentu &raty, const Decimal &extra)
{
    q.close();
    q.open();
    if (q.isEmpty())
        return false;
    int i = 0;
    for (q.first(); !q.eof(); q.next(), ++i) {
        if (i >= static_cast<int>(raty.size()))
            throw EGeneracjaDokumentow(
                S("Raty obejmują więcej niż trzy lata; dokument przewiduje najwyżej trzy."));
        raty[static_cast<size_t>(i)].rok = q.value(QStringLiteral("rata_za_rok")).toInt();
        raty[static_cast<size_t>(i)].kwota =
            TdmDrukOplata::Kwota(q, QStringLiteral("razem_kwota_brutto")) + extra;
    }
    return true;
}

// Each Polish letter maps to the ASCII letter at the same position of the second string. Other
// ASCII letters and digits are kept, and everything else, spaces and dashes included, is dropped.
// For example "Gmina Łąka-2" becomes "GminaLaka2". A name that leaves nothing becomes "osoba".
QString RdzenNazwyPliku(const QString &nazwa)
{
    static const QString z = S("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    static const QString na = QStringLiteral("acelnoszzACELNOSZZ");
    QString wynik;
    for (const QChar c : nazwa) {
        const qsizetype i = z.indexOf(c);
        if (i >= 0)
            wynik += na.at(i);
        else if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                 || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                 || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            wynik += c;
    }
    return wynik.isEmpty() ? QStringLiteral("osoba") : wynik;
}

// No row for the person gives a default Decimal; otherwise the amount is read from the row the
// query stands on after open.
Decimal OplataDotychczasowa(int osoba)
{
    Query q(dmRolvana->ADO);
    q.setSql(QStringLiteral("select suma_oplat_stara from V_OPLATY where osoba = :osoba"));
    q.setParam(QStringLiteral("osoba"), osoba);
    q.open();
    return q.isEmpty() ? Decimal() : TdmDrukOplata::Kwota(q, QStringLiteral("suma_oplat_stara"));
}

namespace {

// Runs a select only for the server function's effect; the result is not read.
void WykonajFunkcje(const QString &sql, int kop)
{
    Query q(dmRolvana->ADO);
    q.setSql(sql);
    q.setParam(QStringLiteral("kop"), kop);
    q.open();
    q.close();
}

// The run holds its key from before its transaction to its very end.
class KluczRuchu {
public:
    // The key is taken in the constructor and given back in the destructor, so every way out of
    // Wykonaj releases it. The release swallows exceptions because a destructor that throws during
    // unwinding would end the program. The class is not copyable, so the key is released once.
    explicit KluczRuchu(int kop) : kop_(kop) { ZajmijKlucz(kop_); }
    ~KluczRuchu()
    {
        try {
            ZwolnijKlucz(kop_);
        } catch (const std::exception &) {
            // The session's end gives it back.
        }
    }
    KluczRuchu(const KluczRuchu &) = delete;
    KluczRuchu &operator=(const KluczRuchu &) = delete;

private:
    int kop_;
};

} // namespace

void ZajmijKlucz(int kop) { WykonajFunkcje(QStringLiteral("select generator_zajmij(:kop)"), kop); }

void ZwolnijKlucz(int kop) { WykonajFunkcje(QStringLiteral("select generator_zwolnij(:kop)"), kop); }

// Hidden documents are named ".~<key>-<n>.rtf", and the regular expression captures the key. The
// server's list of active keys decides which files are abandoned, and only files whose key is not
// in that list are removed. If no such file exists, the server is not queried. A file that cannot
// be removed is logged, not reported.
void UsunPorzuconeDokumenty(const QString &katalog)
{
    static const QRegularExpression ukryty(QStringLiteral("^\\.~(\\d+)-\\d+\\.rtf$"));
    const QDir cel(katalog);
    QList<QPair<QString, int>> pliki;
    for (const QString &n : cel.entryList({QStringLiteral(".~*-*.rtf")}, QDir::Files | QDir::Hidden)) {
        const auto m = ukryty.match(n);
        if (m.hasMatch())
            pliki.append({n, m.captured(1).toInt()});
    }
    if (pliki.isEmpty())
        return;
    QSet<int> czynne;
    Query q(dmRolvana->ADO);
    q.setSql(QStringLiteral("select k from generator_czynne() k"));
    q.open();
    for (q.first(); !q.eof(); q.next())
        czynne.insert(q.value(QStringLiteral("k")).toInt());
    q.close();
    for (const auto &[nazwa, kop] : pliki)
        if (!czynne.contains(kop) && !QFile::remove(cel.filePath(nazwa)) && EventsLogger)
            EventsLogger->Log(S("Generator dokumentów: nie można usunąć pliku %1").arg(cel.filePath(nazwa)));
}

// Proves the directory writable by creating a real temporary file there, which QTemporaryFile
// deletes when it goes out of scope. Its ".~proba" name does not match the abandoned-document
// pattern. The result is an empty string on success, otherwise the message to show.
QString TGeneracjaDokumentow::SprawdzKatalog(const QString &katalog)
{
    QTemporaryFile proba(QDir(katalog).filePath(QStringLiteral(".~probaXXXXXX")));
    if (!proba.open())
        return S("Nie można zapisywać w katalogu docelowym %1.").arg(katalog);
    return QString();
}

TGeneracjaDokumentow::TGeneracjaDokumentow(ParametryGeneracji parametry) : p_(std::move(parametry)) {}

WynikGeneracji TGeneracjaDokumentow::Wykonaj()
{
    // tymczasowy is the hidden name the document is written under; docelowy is the name it gets
    // after commit; both are relative to the target directory.
    struct Plik {
        QString tymczasowy;
        QString docelowy;
    };
    WynikGeneracji wynik;
    QList<Plik> pliki;
    // Names are stored lower-cased, so two persons whose names differ only by letter case still
    // get distinct files.
    QSet<QString> uzyteNazwy;
    const QDir cel(p_.katalogDocelowy);
    const QFileInfo wzorzec(p_.plikWzorcowy);
    const QString katalogSzablonow = wzorzec.absolutePath();
    const int kop = p_.kop;

    // Removes only this run's hidden files; it is used when the run fails.
    auto usunPliki = [&] {
        for (const Plik &f : pliki)
            QFile::remove(cel.filePath(f.tymczasowy));
    };
    // Called on both the success and the failure path, so the progress window never outlives the
    // run.
    auto zamknijPostep = [&] {
        if (ProgressDlg) {
            ProgressDlg->SetRunning(false);
            FreeProgressDlg();
        }
    };

    // Held until the documents have their names.
    std::optional<KluczRuchu> klucz;
    try {
        if (!wzorzec.exists())
            throw EGeneracjaDokumentow(S("Nie znaleziono pliku szablonu: %1").arg(p_.plikWzorcowy));
        const QString brak = SprawdzKatalog(p_.katalogDocelowy);
        if (!brak.isEmpty())
            throw EGeneracjaDokumentow(brak);
        // The justification copies live only as long as the run.
        QTemporaryDir kopie;
        if (!kopie.isValid())
            throw EGeneracjaDokumentow(S("Nie można utworzyć katalogu tymczasowego."));

        // Taken before anything is written: the documents that dead runs
        // left go, this run's own stay.
        klucz.emplace(kop);
        UsunPorzuconeDokumenty(p_.katalogDocelowy);

        // Everything on the server, the selection rows and the numbering, is committed once at the
        // end; an exception leaves the scope before the commit.
        platform::db::TransactionGuard transakcja(dmRolvana->ADO);
        TdmDrukOplata dm;
        dm.Kop = kop;
        // The selection rows are tagged with this run's key, so concurrent runs do not read each
        // other's persons.
        if (!p_.zaznaczone.isEmpty()) {
            Query ins(dmRolvana->ADO);
            ins.setSql(QStringLiteral(
                "insert into T_WYBOR (obiekt, obiekt1, co, kop) values (:osoba, :rodzaj, 88, :kop)"));
            for (const auto &o : p_.zaznaczone) {
                ins.setParam(QStringLiteral("osoba"), o.first);
                ins.setParam(QStringLiteral("rodzaj"), o.second);
                ins.setParam(QStringLiteral("kop"), kop);
                ins.execSql();
            }
        }
        // In the order of the persons' codes, so that numbers follow it.
        dm.QOSOBA->setSql(QStringLiteral("select distinct obiekt as osoba, obiekt1 as rodzaj "
                                         "from T_WYBOR where kop=:kop1 and co=%1 order by osoba")
                              .arg(p_.zaznaczone.isEmpty() ? 84 : 88));
        dm.OtworzOsoby();
        Query &qo = *dm.QOSOBA;
        // Used both as the progress maximum and as the base of the percentage.
        const int ileOsob = qo.recordCount();

        QElapsedTimer zegar;
        zegar.start();
        if (pokazPostep) {
            ShowProgressDlg();
            ProgressDlg->SetMax(ileOsob);
            ProgressDlg->SetRunning(true);
        }
        // Without a progress window the run always continues; with one, it stops once the window
        // no longer runs or is gone.
        auto trwa = [&] { return !pokazPostep || (ProgressDlg && ProgressDlg->Running()); };

        TSettings ust;
        ust.LoadSettings();
        TSygnaturaDok sygnatura(ust.FormulaDocNo());
        // Computed once, so every document of the run carries the same date.
        const QString dzis = QLocale(QLocale::Polish).toString(QDate::currentDate(), QLocale::ShortFormat);
        // A fee year that is not a number gives 0.
        const int rokOplaty = ust.RokOplaty().toInt();

        for (qo.first(); !qo.eof() && trwa(); qo.next()) {
            // Lets the progress window handle a stop request between persons.
            QCoreApplication::processEvents();
            const int osoba = qo.value(QStringLiteral("osoba")).toInt();
            const QString nazwa = Tekst(qo, "cNazwa");
            const QString adres = Tekst(qo, "cAdres");
            const Decimal wszystkie = Liczba(qo, "cBrutto");
            QString ulica, poczta;
            // Street and post-office lines are filled only when the address query is open and has
            // a row; otherwise they stay empty.
            if (dm.QAdresOsoby->isActive() && !dm.QAdresOsoby->isEmpty()) {
                dm.QAdresOsoby->first();
                ulica = Tekst(*dm.QAdresOsoby, "cUlica");
                poczta = Tekst(*dm.QAdresOsoby, "cPoczta");
            }

            Query &qd = *dm.QDO;
            Decimal sumaBrutto, bruttoBezRat, sumaPow, sumaWartosc;
            bool saRaty = false;
            // Every fee of the person is computed here, before a number is
            // drawn or a file named: one that cannot be leaves this person
            // out, and the others get their documents.
            QString blad = dm.BladOplaty(osoba);
            if (blad.isEmpty()) {
                try {
                    dm.OtworzDzialki(osoba);
                    for (qd.first(); !qd.eof(); qd.next()) {
                        const Decimal b = Liczba(qd, "cBrutto");
                        sumaBrutto += b;
                        // bruttoBezRat sums only the parcels without instalments; it becomes the
                        // extra added to every instalment amount.
                        if (qd.value(QStringLiteral("raty")).toInt() != 0)
                            saRaty = true;
                        else
                            bruttoBezRat += b;
                        // The area text may use a comma, e.g. "0,1234" is read as 0.1234; an area
                        // that does not parse adds zero.
                        sumaPow += Decimal::fromString(Tekst(qd, "powD").replace(QLatin1Char(','), QLatin1Char('.')))
                                       .value_or(Decimal());
                        sumaWartosc += Liczba(qd, "wartoscDZ");
                    }
                } catch (const EOplataDokumentu &e) {
                    blad = e.message();
                }
            }
            // A skipped person has no file and draws no document number.
            if (!blad.isEmpty()) {
                wynik.bledyOplat << blad;
                if (EventsLogger)
                    EventsLogger->Log(blad);
                continue;
            }
            const QString dotychczasowa = KwotaTekst(OplataDotychczasowa(osoba));
            if (qd.isEmpty()) {
                // Leases only, or holdings of another cycle or period:
                // nothing to charge yearly.
                const QString powod = S("%1: brak rocznej opłaty w wybranych działkach (np. tylko dzierżawa)")
                                          .arg(dm.NazwaOsoby(osoba));
                wynik.pominieci << powod;
                if (EventsLogger)
                    EventsLogger->Log(S("Generator dokumentów: ") + powod);
                continue;
            }
            // Single-parcel bookmarks and the file signature are read from the last parcel row.
            qd.last();
            sygnatura.SetText(Tekst(qd, "teczka"));
            // Empty parcel lists were skipped above, so a single-parcel document means exactly one
            // row.
            const bool jedna = qd.recordCount() < 2;

            // The final name: a name on disk or given earlier in the run
            // takes the person's code, whatever the kind of document.
            const QString rdzen = RdzenNazwyPliku(nazwa);
            // A name already on disk or already taken in this run gets the person's code appended:
            // two persons that both reduce to "GminaLaka2" give "GminaLaka2.rtf" and
            // "GminaLaka2_<code>.rtf".
            QString docelowa = rdzen + QStringLiteral(".rtf");
            if (cel.exists(docelowa) || uzyteNazwy.contains(docelowa.toLower())) {
                if (EventsLogger)
                    EventsLogger->Log(cel.filePath(docelowa));
                docelowa = QStringLiteral("%1_%2.rtf").arg(rdzen).arg(osoba);
            }

            // Every question comes before the person's number is drawn: a
            // "Nie" leaves no number without its letter.
            RatyDokumentu raty{};
            const Decimal extra = bruttoBezRat.rounded(4);
            if (saRaty) {
                qd.first();
                // The parcel key is passed only for a single-parcel document; -1 is passed
                // otherwise.
                dm.OtworzRaty(osoba, jedna ? qd.value(QStringLiteral("kd")).toInt() : -1, rokOplaty);
                if (!WczytajRaty(*dm.QRaty, raty, extra)) {
                    const QString pytanie = S("Brak danych o ratach dla osoby:\r\n") + nazwa
                                            + S("\r\nw pliku\r\n") + docelowa
                                            + S("\r\nCzy kontynuować generowanie dokumentów?");
                    // Without a question callback the run continues, and the person's instalment
                    // years and amounts stay at their defaults. A "Nie" stops the run before this
                    // person reserves a name.
                    if (pytanieORaty && !pytanieORaty(pytanie)) {
                        wynik.przerwano = true;
                        break;
                    }
                }
                // Returns to the last row, which the bookmarks below read, after the first-row
                // read above.
                qd.last();
            }

            // The name is reserved only now, after every question, so a stopped person leaves no
            // name in use.
            uzyteNazwy.insert(docelowa.toLower());
            // The hidden name pairs the run key with a 1-based counter, e.g. key 7 and the third
            // document give ".~7-3.rtf"; it matches the pattern that abandoned-document cleanup
            // looks for.
            const QString tymczasowa = QStringLiteral(".~%1-%2.rtf").arg(kop).arg(pliki.size() + 1);
            pliki.append({tymczasowa, docelowa});

            WspolneZakladki w;
            auto dodaj = [&w](const char *n, const QString &v) { w.pola.append({QString::fromLatin1(n), v}); };
            dodaj("bkmk00_je", Tekst(qd, "nazwa_je"));
            dodaj("bkmk01_data", dzis);
            dodaj("bkmk02_obreb", Tekst(qd, "obreb"));
            dodaj("bkmk03_dzialka", Tekst(qd, "dzialka"));
            dodaj("bkmk04_pow", ZPrzecinkiem(Tekst(qd, "powD")));
            dodaj("bkmk05_adres_dz", LubKreska(Tekst(qd, "cAdres")));
            dodaj("bkmk06_IDdz", Tekst(qd, "cIDdz"));
            dodaj("bkmk07_udzial", Tekst(qd, "cUdzial"));
            dodaj("bkmk08_znizka", KwotaTekst(Liczba(qd, "znizka")));
            // With its sign: "VAT 23 %", "VAT zw", "VAT brak".
            const QString vat = Procent(Tekst(qd, "procentVat"));
            dodaj("bkmk09_procentVAT", vat.isEmpty() ? QStringLiteral("brak") : vat);
            // The rate the fee was computed at, with its sign; a fixed fee
            // has none.
            dodaj("bkmk10_stawka", LubKreska(Procent(Tekst(qd, "cStawka"))));
            dodaj("bkmk11_wartosc_dz", KwotaTekst(Liczba(qd, "wartoscDZ")));
            dodaj("bkmk12_netto", KwotaTekst(Liczba(qd, "cNetto")));
            dodaj("bkmk13_brutto", KwotaTekst(Liczba(qd, "cBrutto")));
            dodaj("bkmk14_kwotaVAT", KwotaTekst(Liczba(qd, "cKwotaVAT")));
            dodaj("bkmk15_sbrutto", KwotaTekst(sumaBrutto));
            dodaj("bkmk16_brutto_slownie", KwotaSlownieDokumentu(sumaBrutto));
            dodaj("bkmk17_wszystkie_brutto", KwotaTekst(wszystkie));
            dodaj("bkmk18_wszystkie_brutto_slownie", KwotaSlownieDokumentu(wszystkie));
            dodaj("bkmk20_osoba_nazwa", nazwa);
            // A person without any address gets the letter all the same, to
            // be completed by hand: it says so in the letter and the clerk
            // is told.
            const bool bezAdresu =
                adres.trimmed().isEmpty() && ulica.trimmed().isEmpty() && poczta.trimmed().isEmpty();
            dodaj("bkmk21_osoba_adres", bezAdresu ? S("brak adresu") : adres);
            if (bezAdresu)
                wynik.bezAdresu << S("%1 (kod %2): plik %3").arg(nazwa).arg(osoba).arg(docelowa);
            dodaj("bkmk22_suma_wartosc_slownie", KwotaSlownieDokumentu(sumaWartosc));
            dodaj("bkmk23_suma_wartosc", KwotaTekst(sumaWartosc));
            dodaj("bkmk24_sSumaPow", KwotaTekst(sumaPow, 4));
            dodaj("bkmk30_wartosc_udzialu", KwotaTekst(Liczba(qd, "cWartoscUdzialu")));
            dodaj("bkmk31_arkusz", LubKreska(Tekst(qd, "arkusz")));
            dodaj("bkmk32_miasto", ust.Miasto());
            dodaj("bkmk33_nazwa_urzedu", ust.NazwaUrzedu());
            dodaj("bkmk34_kod_pocztowy", ust.KodP());
            dodaj("bkmk32_miasto1", ust.Miasto());
            dodaj("bkmk35_ulica", ust.Ulica());
            dodaj("bkmk36_wojewodztwo", ust.Wojewodztwo());
            dodaj("bkmk37_nazwa_banku", LubKreska(ust.NazwaBanku()));
            dodaj("bkmk38_nr_konta", LubKreska(ust.NrKonta()));
            dodaj("bkmk39_osoba_naliczajaca_oplate", ust.NazwaStarosty());
            dodaj("bkmk40_rok_oplaty", ust.RokOplaty());
            dodaj("bkmk41_rok_oplaty", ust.RokOplaty());
            dodaj("bkmk42_operat_do_wgladu", LubKreska(ust.OperatDoWgladuPodAdresem()));
            dodaj("bkmk43_adres_kolegium_odwolawczego", LubKreska(ust.AdresKolegiumOdwolawczego()));
            dodaj("bkmk44_nazwa_wydzialu_finansow", LubKreska(ust.NazwaWydzialuFinansow()));
            dodaj("bkmk45_rok_oplaty", ust.RokOplaty());
            dodaj("bkmk46_wnioski_bonifikata", LubKreska(ust.WnioskiBonifikata()));
            dodaj("bkmk47_Odwolanie_oplaty_TZ_do", LubKreska(ust.OdwolanieOplatyTz()));
            // Draws the next document number; it happens once per person that gets a document.
            dodaj("bkmk51_sygnatura_doc", sygnatura.NextSignature());
            dodaj("bkmk52_adres_ulica", ulica);
            dodaj("bkmk53_adres_poczta", poczta);
            dodaj("bkmk54_oplata_dotychczasowa", dotychczasowa);
            dodaj("bkmk55_data_akt_oplaty", LubKreska(DataTekst(qd.value(QStringLiteral("data_akt_oplata")))));

            TRtfReport r(tymczasowa);
            r.SetTemplateDir(katalogSzablonow);
            r.SetTemplateFile(wzorzec.fileName());
            // The template name is chosen by parcel count and instalments: "1nowy.rtf",
            // "1raty.rtf", "2nowy.rtf" or "2raty.rtf".
            r.SetTemplateFile(QStringLiteral("%1%2").arg(jedna ? 1 : 2).arg(
                saRaty ? QStringLiteral("raty.rtf") : QStringLiteral("nowy.rtf")));
            r.SetOutputDir(cel.absolutePath());
            int indeks = 0;
            if (jedna) {
                // Eight instalment bookmarks follow the 48 names: 48 + 8 = 56.
                r.SetBookmarkCount(saRaty ? 56 : 48);
                for (const char *n : kZakladkiJednej) {
                    const QString nazwaZ = QString::fromLatin1(n);
                    r.SetBookmark(indeks++, nazwaZ, w.wartosc(nazwaZ));
                }
            } else {
                // Likewise 27 + 8 = 35 for the multi-parcel template.
                r.SetBookmarkCount(saRaty ? 35 : 27);
                for (const char *n : kZakladkiWielu) {
                    const QString nazwaZ = QString::fromLatin1(n);
                    r.SetBookmark(indeks++, nazwaZ, w.wartosc(nazwaZ));
                }
                // Twelve columns and one row per parcel plus the header row; cells are numbered
                // row by row from 0.
                r.BeginTable(0, QStringLiteral("bkmk10_tabela_dzialki"), 12, qd.recordCount() + 1);
                // The VAT column holds amounts like the others ("1 414,05"): it
                // takes room from the address, which seldom fills its own.
                const int szerokosci[12] = {18, 17, 6, 7, 7, 9, 12, 11, 11, 10, 8, 11};
                for (int c = 0; c < 12; ++c)
                    r.SetColumnWidth(c, szerokosci[c]);
                const char *const naglowki[12] = {"\\b\\qc Identyfikator\\b0", "\\b Jed.ewid.\\b0",
                                                  "\\b Obręb\\b0", "\\b Numer\\b0", "\\b Arkusz\\b0",
                                                  "\\b Pow.[ha]\\b0", "\\b Adres\\b0", "\\b Stawka[%]\\b0",
                                                  "\\b Wartość\\b0", "\\b Opłata\\b0", "\\b VAT\\b0",
                                                  "\\b Wart.udz.\\b0"};
                // Header cells carry their own control words; the texts are
                // plain, so they go in as control words around a plain text.
                for (int c = 0; c < 12; ++c) {
                    QString h = S(naglowki[c]);
                    const qsizetype sp = h.indexOf(QLatin1Char(' '));
                    // The split gives the prefix, the text and "\b0": "\b\qc Identyfikator\b0"
                    // yields "\b\qc ", then "Identyfikator" with its last three characters
                    // removed, then "\b0".
                    r.SetCell(c, h.left(sp + 1), h.mid(sp + 1).chopped(3), QStringLiteral("\\b0"));
                }
                // The header used cells 0–11, so the first parcel's cells start at 12.
                int k = 12;
                for (qd.first(); !qd.eof(); qd.next()) {
                    const QString stawka = ZPrzecinkiem(Tekst(qd, "cStawka"));
                    r.SetCell(k++, QStringLiteral("\\ql "), Tekst(qd, "cIDdz"));
                    r.SetCell(k++, QStringLiteral("\\ql "), Tekst(qd, "nazwa_je"));
                    r.SetCell(k++, QStringLiteral("\\ql "), Tekst(qd, "obreb"));
                    r.SetCell(k++, QStringLiteral("\\ql "), Tekst(qd, "dzialka"));
                    r.SetCell(k++, QStringLiteral("\\qc "), Tekst(qd, "arkusz"));
                    r.SetCell(k++, QStringLiteral("\\qr "), ZPrzecinkiem(Tekst(qd, "powD")));
                    r.SetCell(k++, QStringLiteral("\\ql "), Tekst(qd, "cAdres"));
                    // A rate of exactly "0" prints as an empty cell.
                    r.SetCell(k++, QStringLiteral("\\qc "), stawka == QStringLiteral("0") ? QString() : stawka);
                    r.SetCell(k++, QStringLiteral("\\qr "), KwotaTekst(Liczba(qd, "wartoscDZ")));
                    r.SetCell(k++, QStringLiteral("\\qr "), KwotaTekst(Liczba(qd, "cNetto")));
                    r.SetCell(k++, QStringLiteral("\\qr "), KwotaTekst(Liczba(qd, "cKwotaVAT")));
                    r.SetCell(k++, QStringLiteral("\\qr "), KwotaTekst(Liczba(qd, "cWartoscUdzialu")));
                }
                r.SetTableCount(1);
            }

            if (saRaty) {
                // Only the first year's instalment is halved; the other
                // parcels' gross is added whole.
                const Decimal pierwsza = raty[0].kwota - (raty[0].rok != 0 ? extra : Decimal());
                // WczytajRaty added extra to every row, so it is taken off before halving and
                // added back afterwards. For example, a first amount of 1010 with extra 10 gives
                // (1010 − 10) / 2 + 10 = 510. A year of 0 means no instalment row filled that
                // slot, so nothing is taken off.
                const Decimal stara = pierwsza.divided(Decimal(2), 4) + (raty[0].rok != 0 ? extra : Decimal());
                r.SetBookmark(indeks++, QStringLiteral("bkmk43_stara_oplata"), ZeroDwa(stara));
                r.SetBookmark(indeks++, QStringLiteral("bkmk44_rok1"), QString::number(raty[0].rok));
                r.SetBookmark(indeks++, QStringLiteral("bkmk45_rok2"), QString::number(raty[1].rok));
                r.SetBookmark(indeks++, QStringLiteral("bkmk46_rok3"), QString::number(raty[2].rok));
                r.SetBookmark(indeks++, QStringLiteral("bkmk47_rata1"), ZeroDwa(raty[0].kwota));
                r.SetBookmark(indeks++, QStringLiteral("bkmk48_rata2"), ZeroDwa(raty[1].kwota));
                r.SetBookmark(indeks++, QStringLiteral("bkmk49_rata3"), ZeroDwa(raty[2].kwota));
                // A missing justification file stops the whole run, not just this person.
                if (!QFileInfo::exists(p_.plikUzasadnienia))
                    throw EGeneracjaDokumentow(
                        S("Nie znaleziono pliku z uzasadnieniem: %1").arg(p_.plikUzasadnienia));
                const QString kopia = QStringLiteral("%1.rtf").arg(osoba);
                // The earlier copy is removed first because QFile::copy does not overwrite an
                // existing file.
                QFile::remove(QDir(kopie.path()).filePath(kopia));
                if (!QFile::copy(p_.plikUzasadnienia, QDir(kopie.path()).filePath(kopia)))
                    throw EGeneracjaDokumentow(
                        S("Nie można skopiować pliku z uzasadnieniem: %1").arg(p_.plikUzasadnienia));
                r.SetBookmark(indeks++, QStringLiteral("bkmk50_content"), QString());
                r.SetContentFileCount(1);
                r.SetContentFile(0, kopie.path(), kopia);
            }
            r.MakeDocument(false);

            if (ProgressDlg && pokazPostep) {
                // The cursor position of the person list drives the bar; e.g. the third of 12
                // persons shows 25 %.
                const int nr = qo.recNo();
                ProgressDlg->SetPosition(nr);
                ProgressDlg->SetCaption(QStringLiteral("Postęp %1 %").arg(
                    ileOsob ? qRound(100.0 * nr / ileOsob) : 100));
                if (!jedna)
                    ProgressDlg->SetStatus(TProgressDlg::Uplynelo(zegar.elapsed()));
            }
        }
        // A progress window that stopped running means the clerk stopped the run.
        if (pokazPostep && !trwa())
            wynik.przerwano = true;
        // The persons the run did not reach.
        if (wynik.przerwano)
            for (; !qo.eof(); qo.next())
                wynik.pominieci << S("%1: generowanie przerwano")
                                       .arg(dm.NazwaOsoby(qo.value(QStringLiteral("osoba")).toInt()));
        qo.close();
        // The current number is read inside the transaction, after the last document took its
        // number.
        wynik.biezacyNumer = sygnatura.GetCurrentNumber(QStringLiteral("Current_Doc_No")).trimmed();
        zamknijPostep();
        // Only this run's selection rows are deleted, within the same transaction.
        Query usun(dmRolvana->ADO);
        usun.setSql(QStringLiteral("delete from t_wybor where co=88 and kop=:kop"));
        usun.setParam(QStringLiteral("kop"), kop);
        usun.execSql();
        transakcja.commit();
    } catch (const std::exception &e) {
        zamknijPostep();
        usunPliki();
        throw EGeneracjaDokumentow(QString::fromUtf8(e.what()));
    }

    // Renaming happens only after commit. A file that cannot be renamed keeps its hidden name and
    // is listed in bledyNazw, while the others keep their final names. QFile::rename does not
    // replace an existing target.
    for (const Plik &f : pliki) {
        const QString z = cel.filePath(f.tymczasowy);
        const QString na = cel.filePath(f.docelowy);
        if (QFile::rename(z, na))
            wynik.pliki << na;
        else
            wynik.bledyNazw << S("Nie można zmienić nazwy dokumentu %1 na %2.").arg(z, na);
    }
    return wynik;
}
