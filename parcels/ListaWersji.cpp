/*
 * Implements the row rules of the parcel detail editors: every post is stamped with the open
 * change, and a list that joins history writes the row itself, cancels the pending row and reopens
 * on the written key. A versioned delete runs on the server and then aborts the dataset's own
 * delete. History versions (skad 1) are refused before both edit and delete. The free helpers read
 * numbers, colours and the parcel header for these editors.
 */
#include "parcels/ListaWersji.h"

#include "app/Globals.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

using platform::db::DatasetState;
using platform::db::DbError;
using platform::db::Decimal;
using platform::db::Query;

namespace {

const QString kKod = QStringLiteral("kod");
const QString kSkad = QStringLiteral("skad");

// Any null value becomes an invalid QVariant, so the statement's parameters get a null without the
// field's type.
QVariant wartoscLubNull(const Query &q, const QString &pole)
{
    const QVariant v = q.value(pole);
    return v.isNull() ? QVariant() : v;
}

} // namespace

ListaWersji::ListaWersji(Query *lista, OpisListyWersji opis) : lista_(lista), opis_(std::move(opis)) {}

void ListaWersji::UstawParametry(int kodRodzica) const
{
    // arch and kd1 are set only when the list's statement declares them (names compared
    // case-insensitively); kz is always set. With history off, kd1 is 0 whatever the parent.
    const QStringList parametry = lista_->paramNames();
    lista_->setParam(QStringLiteral("kz"), KodZmiany);
    if (parametry.contains(QStringLiteral("arch"), Qt::CaseInsensitive))
        lista_->setParam(QStringLiteral("arch"), historia_ ? 1 : 0);
    if (parametry.contains(QStringLiteral("kd1"), Qt::CaseInsensitive))
        lista_->setParam(QStringLiteral("kd1"), historia_ ? kodRodzica : 0);
}

bool ListaWersji::WersjaHistoryczna() const
{
    // False on a closed or empty list and on a list without a skad column, so only history lists
    // can ever report a version.
    return lista_->isActive() && !lista_->isEmpty() && lista_->fieldIndex(kSkad) >= 0
           && lista_->value(kSkad).toInt() == 1;
}

void ListaWersji::PrzedEdycja(Query &) const
{
    if (WersjaHistoryczna())
        throw DbError(QStringLiteral("Wersji historycznej nie można zmieniać ani usuwać."));
}

void ListaWersji::PrzedZapisem(Query &q) const
{
    // The stamps go on first, so that Zapisz reads kz1 and kz2 as stamped.
    reguly_zmian::StemplujZapis(q, KodZmiany, true);
    if (!opis_.wlasneZapisy)
        return;
    // The position is taken before the write, since cancel and the reopening move the current row.
    const int pozycja = q.recNo();
    const int klucz = Zapisz(q);
    // Cancel comes after Zapisz because the write reads the pending values and their old values;
    // if Zapisz throws, cancel is skipped and the row stays in its edit state.
    q.cancel();
    OtworzNa(klucz, pozycja);
}

// The row through its own statement; returns its key. An update matches the
// values the row had when read, so that a row another clerk changed or closed
// meanwhile is not overwritten.
int ListaWersji::Zapisz(Query &q) const
{
    Query zapis(q.connection());
    if (q.state() == DatasetState::Edit) {
        if (q.value(kSkad).toInt() == 1)
            throw DbError(QStringLiteral("Wersji historycznej nie można zmieniać ani usuwać."));
        QStringList ustaw, warunek;
        // With pola {"opis"} the statement is "update T set opis = :opis, kz = :kz, kz2 = :kz2
        // where kod = :kod and opis is not distinct from :stare_opis and kz ... and kz2 ...": the
        // null-safe comparison also matches a column that was null and still is.
        const QStringList kolumny = opis_.pola + QStringList{QStringLiteral("kz"), QStringLiteral("kz2")};
        for (const QString &pole : kolumny) {
            ustaw << QStringLiteral("%1 = :%1").arg(pole);
            warunek << QStringLiteral(" and %1 is not distinct from :stare_%1").arg(pole);
        }
        zapis.setSql(QStringLiteral("update %1 set %2 where kod = :kod%3")
                         .arg(opis_.tabela, ustaw.join(QStringLiteral(", ")), warunek.join(QString())));
        for (const QString &pole : kolumny) {
            zapis.setParam(pole, wartoscLubNull(q, pole));
            const QVariant stara = q.field(pole).oldValue();
            zapis.setParam(QStringLiteral("stare_") + pole, stara.isNull() ? QVariant() : stara);
        }
        const int klucz = q.value(kKod).toInt();
        zapis.setParam(kKod, klucz);
        // Any count other than one affected row, zero when a compared column changed, ends the
        // post with the platform's row-changed message.
        if (zapis.execSql() != 1)
            throw DbError(platform::db::rowChangedMessage());
        return klucz;
    }
    // Any state other than Edit is written as a new row: the parent column, the edited columns and
    // both stamps kz1 and kz2.
    const QStringList kolumny = QStringList{opis_.rodzic} + opis_.pola
                                + QStringList{QStringLiteral("kz1"), QStringLiteral("kz2")};
    QStringList wartosci;
    for (const QString &pole : kolumny)
        wartosci << u':' + pole;
    zapis.setSql(QStringLiteral("insert into %1 (%2) values (%3) returning kod")
                     .arg(opis_.tabela, kolumny.join(QStringLiteral(", ")), wartosci.join(QStringLiteral(", "))));
    for (const QString &pole : kolumny)
        zapis.setParam(pole, wartoscLubNull(q, pole));
    // The insert is opened as a query so that its returning clause yields the new key.
    zapis.open();
    return zapis.value(kKod).toInt();
}

void ListaWersji::PrzedUsunieciem(Query &q) const
{
    // A history version is refused before any server work.
    PrzedEdycja(q);
    if (!opis_.wersjonowana)
        return;
    // Key and position are read before the server call because the reopening changes the current
    // row.
    const QVariant klucz = q.value(kKod);
    const int pozycja = q.recNo();
    reguly_zmian::UsunWiersz(q.connection(), opis_.tabela, kKod, klucz.toInt(), KodZmiany,
                             opis_.pozaZmiana);
    OtworzNa(klucz, pozycja);
    // The Abort ends the dataset's own deletion after the server has already handled the row.
    throw platform::Abort();
}

void ListaWersji::OtworzNa(const QVariant &klucz, int pozycja) const
{
    // When the key is no longer listed, the old position is clamped to the rows left: position 7
    // of a list now holding 5 rows lands on row 5; an empty list stays as it is.
    if (!lista_->requeryAndLocate(kKod, {klucz}) && !lista_->isEmpty())
        lista_->setRecNo(qBound(1, pozycja, lista_->recordCount()));
}

void ListaWersji::PrzelaczHistorie()
{
    // The list is closed before the switch flips, so the flag never differs from the rows shown
    // once it is reopened.
    lista_->close();
    historia_ = !historia_;
    lista_->open();
}

Decimal LiczbaPola(const Query &q, int wiersz, const QString &pole)
{
    const QVariant v = q.valueAt(wiersz, q.fieldIndex(pole));
    if (v.isNull())
        return Decimal();
    // The value goes through its text to stay exact; text that does not parse also gives the
    // default Decimal.
    return Decimal::fromString(v.toString()).value_or(Decimal());
}

QString TekstStaly(const Decimal &liczba, int miejsca) { return liczba.toPolishString(miejsca); }

QColor KolorZnacznika(const QString &znacznik)
{
    // Only X has a lower-case variant; U is matched in upper case alone.
    if (znacznik == QLatin1String("X") || znacznik == QLatin1String("x") || znacznik == QLatin1String("U"))
        return QColor(Qt::red);
    if (znacznik == QLatin1String("Z"))
        return QColor(Qt::darkGreen);
    return QColor();
}

DaneDzialki CzytajDzialke(platform::db::Connection *polaczenie, int kod)
{
    Query q(polaczenie);
    q.setSql(QStringLiteral("select d.kod, d.numer, d.arkusz, o.nd_ark, d.pow, d.dokl\n"
                            "from M_DZIALKA d join M_OBREBY o on o.kod = d.ko\n"
                            "where d.kod = :kod"));
    q.setParam(kKod, kod);
    q.open();
    if (q.isEmpty())
        throw DbError(QStringLiteral("Nie znaleziono działki o kodzie %1.").arg(kod));
    DaneDzialki d;
    d.kod = kod;
    d.numer = q.value(QStringLiteral("numer")).toString();
    // For a precinct numbered per sheet, numer "12/3" on sheet "4" becomes "12/3.AR_4".
    if (q.value(QStringLiteral("nd_ark")).toInt() == 1)
        d.numer += QStringLiteral(".AR_") + q.value(QStringLiteral("arkusz")).toString();
    // The area is read as decimal text rather than as a double so that no digits are lost.
    d.pow = Decimal::fromString(q.field(QStringLiteral("pow")).toDecimalString()).value_or(Decimal());
    d.dokl = q.value(QStringLiteral("dokl")).toInt();
    return d;
}

// No number, no parcel: the window's own caption alone.
QString OpisDzialkiOkna(const QString &numer)
{
    return numer.isEmpty() ? QString() : QStringLiteral(" - DZIAŁKA: ") + numer;
}
