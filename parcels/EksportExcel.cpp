/*
 * Gathers the details of the parcels selected for a session and writes them as an .xlsx workbook.
 * WierszeSkoroszytu runs four queries over the whole selection at once, for each parcel's first
 * document, latest valuation, first address and all of its holders, and keys the results by parcel
 * code. It then lays out one row per holder, with the parcel's own columns only on the first row
 * and empty entries between parcels. ZapiszSkoroszyt writes these rows in order through
 * libxlsxwriter to a temporary file beside the target, and renames it over the target only once
 * the whole workbook was written.
 */
#include "parcels/EksportExcel.h"

#include "parcels/details/AdresyDzialki.h"
#include "platform/db/Decimal.h"
#include "platform/db/Query.h"
#include "platform/os/FileError.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <xlsxwriter.h>

using platform::db::Connection;
using platform::db::Decimal;
using platform::db::Query;

namespace parcels {

// Shows a save dialog limited to .xlsx that appends the suffix when it is not typed. Returns the
// chosen path, or a null string when cancelled.
std::function<QString(QWidget *)> WybierzPlikExcel = [](QWidget *wlasciciel) {
    QFileDialog d(wlasciciel, QStringLiteral("Export listy działek do programu Excel"));
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setNameFilter(QStringLiteral("Skoroszyt Excel (*.xlsx)"));
    d.setDefaultSuffix(QStringLiteral("xlsx"));
    return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().constFirst()
                                                                          : QString();
};

namespace {

// The objects of the session's selection with co = 9. It is spliced after "in" in each query, so
// every query needs :kop bound.
const QString kZestaw = QStringLiteral("(select w.obiekt from T_WYBOR w where w.kop=:kop and w.co=9)");

struct Szczegoly {
    QString sygnatura, rodzaj;
};

// One holder row of a parcel. oplata stays empty unless that holder row is marked as paying.
struct Podmiot {
    QString nazwa, adres, wladanie, udzial;
    std::optional<double> oplata;
};

// :kz is bound only for a non-negative kodZmiany, so queries that have no :kz pass -1.
Query &otworz(Query &q, const QString &sql, int kop, int kodZmiany)
{
    q.setSql(sql);
    q.setParam(QStringLiteral("kop"), kop);
    if (kodZmiany >= 0)
        q.setParam(QStringLiteral("kz"), kodZmiany);
    q.open();
    return q;
}

QString tekst(const Query &q, int wiersz, int kolumna) { return q.valueAt(wiersz, kolumna).toString(); }

// The area with the parcel's number of decimals and the Polish comma.
QString tekstPowierzchni(const QVariant &pow, int dokl)
{
    // A null area, or one Decimal cannot parse, gives an empty cell.
    if (pow.isNull())
        return QString();
    const auto d = Decimal::fromString(pow.toString());
    return d ? d->toPolishString(dokl) : QString();
}

} // namespace

// Returns rows for the parcels in the order given, where std::nullopt entries stand for the blank
// rows between parcels.
QList<std::optional<WierszSkoroszytu>> WierszeSkoroszytu(Connection *polaczenie, int kop, int kodZmiany,
                                                          const QList<DzialkaEksportu> &dzialki)
{
    // The first row of each list of the editor, for all the parcels at once,
    // in the lists' own orders.
    QHash<int, Szczegoly> dokumenty;
    {
        Query q(polaczenie);
        // distinct on keeps the first row of each parcel under the order by: links with the
        // highest podstawa first, then the newest document, then the lowest link kod. Links of no
        // change count as well as those of change :kz.
        otworz(q,
               QStringLiteral("select distinct on (dd.obiekt) dd.obiekt, d.sygnatura, s.opis as rodzaj_dokumentu\n"
                              "from M_DOKUMENT_OBIEKT dd join M_DOKUMENT d on dd.kdok=d.kod\n"
                              "left outer join M_SLOWNIK s on s.kod=d.rodzaj\n"
                              "where dd.obiekt_rodzaj=public.rodzaj_dzialka() and (dd.kz is null or dd.kz=:kz) and dd.obiekt in ")
                   + kZestaw + QStringLiteral("\norder by dd.obiekt, dd.podstawa desc, d.data_dok desc, dd.kod"),
               kop, kodZmiany);
        for (int i = 0; i < q.recordCount(); ++i)
            dokumenty.insert(q.valueAt(i, 0).toInt(), {tekst(q, i, 1), tekst(q, i, 2)});
    }
    QHash<int, QDate> wyceny;
    {
        Query q(polaczenie);
        // Valuations with wycena 3 are left out. Among the rest, the latest date wins and the
        // highest kod breaks ties.
        otworz(q,
               QStringLiteral("select distinct on (obiekt) obiekt, data from M_WYCENA\n"
                              "where rodzaj_obiekt=public.rodzaj_dzialka() and wycena <> 3 and obiekt in ")
                   + kZestaw + QStringLiteral("\norder by obiekt, data desc, kod desc"),
               kop, -1);
        for (int i = 0; i < q.recordCount(); ++i)
            wyceny.insert(q.valueAt(i, 0).toInt(), q.valueAt(i, 1).toDate());
    }
    QHash<int, QString> adresy;
    {
        Query q(polaczenie);
        // Takes only addresses of no change or of change :kz, keeping the first by street code,
        // then house number, then link kod.
        otworz(q,
               QStringLiteral("select distinct on (l.kd) l.kd, a.nrd, a.kod_p, a.ku, u.nazwa as ulica, m.nazwa as miasto,"
                              " m.kod as km\n"
                              "from M_DZ_ADR l join M_ADRES a on a.kod = l.ka\n"
                              "left join M_ULICA u on u.kod = a.ku left join M_Miasto m on m.kod = u.km\n"
                              "where (l.kz is null or l.kz=:kz) and l.kd in ")
                   + kZestaw + QStringLiteral("\norder by l.kd, a.ku, a.nrd, l.kod"),
               kop, kodZmiany);
        for (int i = 0; i < q.recordCount(); ++i) {
            // As the address list: a street of no known town describes nothing.
            const bool znany = q.valueAt(i, 3).toInt() > 0 && !q.valueAt(i, 6).isNull();
            adresy.insert(q.valueAt(i, 0).toInt(),
                          znany ? adresy_dzialki::OpisAdresu(tekst(q, i, 1), tekst(q, i, 4), tekst(q, i, 5),
                                                             tekst(q, i, 2))
                                : QString());
        }
    }
    // Each holder row with its own fee row: a person holding twice pays twice.
    QHash<int, QList<Podmiot>> podmioty;
    {
        Query q(polaczenie);
        // Takes only holder rows of no change, ordered by holding kind and then kod, which is the
        // order their spreadsheet rows appear in. brutto is 0 where T_WIECZYSCI has no row of this
        // session for the holder.
        otworz(q,
               QStringLiteral("select p.obiekt, p.osoba, o.opis_id, o.adres, p.kch, k.opis as wladanie, p.ul, p.um,"
                              " p.oplaty, coalesce(t.brutto, 0) as brutto\n"
                              "from M_PODMIOT p\n"
                              "left join V_OPIS_OSOBY o on o.kod = p.osoba\n"
                              "left join M_SLOWNIK k on k.kod = p.kch and k.typ = 6\n"
                              "left join T_WIECZYSCI t on t.kop = :kop and t.kodp = p.kod\n"
                              "where p.rodzaj_obiekt = public.rodzaj_dzialka() and p.kz is null and p.obiekt in ")
                   + kZestaw + QStringLiteral("\norder by p.obiekt, p.kch, p.kod"),
               kop, -1);
        for (int i = 0; i < q.recordCount(); ++i) {
            Podmiot p;
            // A holder row with no person (osoba 0 or null) leaves the name and address empty.
            if (q.valueAt(i, 1).toInt() > 0) {
                p.nazwa = tekst(q, i, 2);
                p.adres = tekst(q, i, 3);
            }
            if (q.valueAt(i, 4).toInt() > 0)
                p.wladanie = q.valueAt(i, 5).isNull() ? QStringLiteral("??") : tekst(q, i, 5).trimmed();
            const int ul = q.valueAt(i, 6).toInt();
            const int um = q.valueAt(i, 7).toInt();
            // The share is filled only when both parts are positive, as in "1/4".
            if (ul > 0 && um > 0)
                p.udzial = QStringLiteral("%1/%2").arg(ul).arg(um);
            // The fee is filled only when oplaty is 1, and then with the gross amount, which may
            // be 0.
            if (q.valueAt(i, 8).toInt() == 1)
                p.oplata = q.valueAt(i, 9).toDouble();
            podmioty[q.valueAt(i, 0).toInt()].append(p);
        }
    }

    QList<std::optional<WierszSkoroszytu>> wiersze;
    // Parcels A with two holders, B with none and C with one give A1, A2, blank, B, C1, because a
    // blank follows only a parcel that had holders.
    bool odstep = false;
    for (const DzialkaEksportu &d : dzialki) {
        if (odstep)
            wiersze.append(std::nullopt);
        WierszSkoroszytu w;
        w.jednostka = d.nazwa;
        w.obreb = d.obreb;
        w.id = d.cID;
        w.powierzchnia = tekstPowierzchni(d.pow, d.dokl);
        const Szczegoly s = dokumenty.value(d.kod);
        w.sygnatura = s.sygnatura;
        w.rodzajDokumentu = s.rodzaj;
        w.dataWyceny = wyceny.value(d.kod);
        // A missing value, or one of 0.001 or less, leaves the value column empty.
        const double wartosc = d.wartosc.isNull() ? 0.0 : d.wartosc.toDouble();
        if (wartosc > 0.001)
            w.wartosc = wartosc;
        w.adres = adresy.value(d.kod);
        const QList<Podmiot> lista = podmioty.value(d.kod);
        // A parcel with no holders still gets its one row.
        if (lista.isEmpty())
            wiersze.append(w);
        for (const Podmiot &p : lista) {
            w.nazwa = p.nazwa;
            w.adresPodmiotu = p.adres;
            w.wladanie = p.wladanie;
            w.udzial = p.udzial;
            w.oplata = p.oplata;
            wiersze.append(w);
            // The parcel's columns only on its first row.
            w = WierszSkoroszytu{};
        }
        odstep = !lista.isEmpty();
    }
    return wiersze;
}

namespace {

// Why the workbook library failed, in Polish; a file it could not create
// tells the system's reason.
QString PowodBledu(lxw_error blad)
{
    switch (blad) {
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
        return platform::os::systemErrorReason(errno);
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("brak pamięci");
    default:
        // Codes other than a failed file creation or a failed allocation are shown by their
        // number.
        return QStringLiteral("błąd zapisu skoroszytu nr %1").arg(int(blad));
    }
}

// Owns the libxlsxwriter workbook and closes it once: either through zamknij, which reports the
// result, or on destruction otherwise.
class Skoroszyt {
public:
    explicit Skoroszyt(const QString &plik)
    {
        lxw_workbook_options opcje{};
        // In constant_memory mode the library flushes each row once a later one begins, so rows
        // must be written top to bottom. The writing loop keeps that order.
        opcje.constant_memory = LXW_TRUE;
        // The name is encoded for the file system. A null workbook means it could not be created,
        // and the caller checks for that.
        wb_ = workbook_new_opt(QFile::encodeName(plik).constData(), &opcje);
    }
    ~Skoroszyt()
    {
        // Closing also frees; an abandoned workbook is written to the
        // temporary name that is removed anyway.
        if (wb_)
            workbook_close(wb_);
    }
    Skoroszyt(const Skoroszyt &) = delete;
    Skoroszyt &operator=(const Skoroszyt &) = delete;
    lxw_workbook *wb() const { return wb_; }
    lxw_error zamknij()
    {
        // wb_ is cleared before closing so that the destructor does not close the workbook again.
        lxw_workbook *wb = wb_;
        wb_ = nullptr;
        return workbook_close(wb);
    }

private:
    lxw_workbook *wb_ = nullptr;
};

} // namespace

void ZapiszSkoroszyt(const QList<std::optional<WierszSkoroszytu>> &wiersze, const QString &plik)
{
    const QFileInfo cel(plik);
    // The temporary file sits in the target's directory, hidden by the leading dot, so the final
    // rename stays within one directory.
    QTemporaryFile tymczasowy(cel.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX.tmp").arg(cel.fileName())));
    if (!tymczasowy.open())
        throw BladZapisuSkoroszytu(
            QStringLiteral("Nie można zapisać pliku %1:\n%2").arg(QDir::toNativeSeparators(plik), platform::os::fileErrorReason(tymczasowy)));
    // Closed at once, because only the name is needed: the workbook library writes the file
    // itself, and the QTemporaryFile object removes whatever is left under that name when it goes
    // out of scope.
    tymczasowy.close();
    const QString nazwaTymczasowa = tymczasowy.fileName();

    // Holds the first error of any write. Once it is set, every later write is skipped, and it
    // becomes the reported reason.
    lxw_error blad = LXW_NO_ERROR;
    {
        Skoroszyt s(nazwaTymczasowa);
        if (!s.wb())
            throw BladZapisuSkoroszytu(QStringLiteral("Nie można utworzyć skoroszytu %1.").arg(QDir::toNativeSeparators(plik)));
        lxw_worksheet *ws = workbook_add_worksheet(s.wb(), "DZIAŁKI");
        lxw_format *fTekst = workbook_add_format(s.wb());
        format_set_num_format(fTekst, "@");
        lxw_format *fData = workbook_add_format(s.wb());
        format_set_num_format(fData, "dd.mm.yyyy");
        lxw_format *fKwota = workbook_add_format(s.wb());
        format_set_num_format(fKwota, "0.00");

        // Empty texts are not written, which leaves those cells blank.
        const auto napis = [&](lxw_row_t r, lxw_col_t k, const QString &t, lxw_format *f = nullptr) {
            if (!t.isEmpty() && blad == LXW_NO_ERROR)
                blad = worksheet_write_string(ws, r, k, t.toUtf8().constData(), f);
        };
        const auto liczba = [&](lxw_row_t r, lxw_col_t k, const std::optional<double> &v) {
            if (v && blad == LXW_NO_ERROR)
                blad = worksheet_write_number(ws, r, k, *v, fKwota);
        };
        static const char *const naglowki[] = {
            "JEDN.EWID", "OBRĘB", "ID DZIAŁKI", "POW.DZ.[ha]", "DOKUMENT - SYGN.", "DOKUMENT - RODZAJ",
            "DATA OST.WYCENY", "WARTOŚĆ", "ADRES", "PODMIOT - NAZWA", "PODMIOT - ADRES",
            "PODMIOT - CHAR.WŁAD.", "PODMIOT - UDZIAŁ", "WYSOKOŚĆ OPŁATY"};
        // Puts the 14 headers in row 0, one for each column written below.
        for (lxw_col_t k = 0; k < 14; ++k)
            napis(0, k, QString::fromUtf8(naglowki[k]));
        // Each entry, blank ones included, takes the next row, so a nullopt leaves an empty row.
        lxw_row_t r = 0;
        for (const auto &w : wiersze) {
            ++r;
            if (!w)
                continue;
            napis(r, 0, w->jednostka);
            napis(r, 1, w->obreb);
            napis(r, 2, w->id);
            napis(r, 3, w->powierzchnia, fTekst);
            napis(r, 4, w->sygnatura);
            napis(r, 5, w->rodzajDokumentu);
            if (w->dataWyceny.isValid() && blad == LXW_NO_ERROR) {
                // Date only, with the time fields at zero.
                lxw_datetime dt{w->dataWyceny.year(), w->dataWyceny.month(), w->dataWyceny.day(), 0, 0, 0};
                blad = worksheet_write_datetime(ws, r, 6, &dt, fData);
            }
            liczba(r, 7, w->wartosc);
            napis(r, 8, w->adres);
            napis(r, 9, w->nazwa);
            napis(r, 10, w->adresPodmiotu);
            napis(r, 11, w->wladanie);
            napis(r, 12, w->udzial, fTekst);
            liczba(r, 13, w->oplata);
        }
        // Closing always runs, since that is what completes the file. Its error counts only when
        // no write failed before it.
        const lxw_error zamkniecie = s.zamknij();
        if (blad == LXW_NO_ERROR)
            blad = zamkniecie;
    }
    // On any failure the target is untouched, and the temporary file is left for QTemporaryFile to
    // remove.
    if (blad != LXW_NO_ERROR)
        throw BladZapisuSkoroszytu(QStringLiteral("Nie udało się zapisać skoroszytu %1:\n%2")
                                       .arg(QDir::toNativeSeparators(plik), PowodBledu(blad)));
    // Only a whole workbook replaces the file of that name.
    if (std::rename(QFile::encodeName(nazwaTymczasowa).constData(), QFile::encodeName(plik).constData()) != 0)
        throw BladZapisuSkoroszytu(QStringLiteral("Nie można zapisać pliku %1:\n%2")
                                       .arg(QDir::toNativeSeparators(plik), platform::os::systemErrorReason(errno)));
    // The temporary file is created readable and writable by its owner only. After the rename,
    // group and others are given read access as well.
    QFile::setPermissions(plik, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                    | QFileDevice::ReadOther);
}

} // namespace parcels
