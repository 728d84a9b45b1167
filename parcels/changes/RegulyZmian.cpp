/*
 * Implements the change-stamp rules: the visibility condition text, the kz1/kz2 stamps on a row
 * before post, and the decision and write of a deletion. RegulaUsuwania is the pure decision;
 * UsunWiersz locks the row, reads kz and kz1, asks RegulaUsuwania and runs one delete or update in
 * the same transaction. Table, column and alias names are matched against a plain-identifier
 * pattern before being spliced into SQL, and a mismatch throws DbError. Without an open change,
 * StemplujZapis first offers to strip the stamps of a lost change, then asks M_ZMIANA whether an
 * edited row's kz2 still names an open change.
 */
#include "parcels/changes/RegulyZmian.h"

#include "app/GlobalProcedures.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/ui/Messages.h"

#include <QRegularExpression>

using platform::db::DbError;

namespace reguly_zmian {

namespace {

// Table and column names come from the editors' code, never from a user;
// anything else than a plain identifier is a programming error.
const QString &identyfikator(const QString &nazwa)
{
    // Anchored at both ends, so "M_ZMIANA" passes but "dd.kz" fails; a passing name is returned
    // unchanged.
    static const QRegularExpression wzor(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!wzor.match(nazwa).hasMatch())
        throw DbError(QStringLiteral("Niepoprawna nazwa obiektu bazy danych: %1").arg(nazwa));
    return nazwa;
}

} // namespace

QString WarunekWidocznosci(const QString &alias, bool zPrzelacznikiemHistorii)
{
    // Empty alias gives bare kz; alias "dd" gives "(dd.kz is null or dd.kz=:kz)", and with the
    // history switch "(kz is null or kz=:kz or :arch >0)" for no alias.
    const QString kz = alias.isEmpty() ? QStringLiteral("kz") : identyfikator(alias) + ".kz";
    QString warunek = QStringLiteral("(%1 is null or %1=:kz").arg(kz);
    if (zPrzelacznikiemHistorii)
        warunek += QStringLiteral(" or :arch >0");
    return warunek + u')';
}

namespace {

// The stamps of a change the row took while it was being typed: on a new
// row any, on a modified one a kz2 it was not read with. Stamp 1 is the
// one of rows written outside any change, never a change of its own.
QStringList StempleWpisane(platform::db::Query &q)
{
    // On Insert both kz1 and kz2 count; on Edit only kz2, and only when it differs from the value
    // read.
    const bool nowy = q.state() == platform::db::DatasetState::Insert;
    QStringList stemple;
    for (const QString &pole : {QStringLiteral("kz1"), QStringLiteral("kz2")}) {
        if (q.fieldIndex(pole) < 0 || (!nowy && pole == u"kz1"))
            continue;
        const platform::db::Field f = q.field(pole);
        // NULL, 0 and 1 name no change; an edited row read with kz2 7 and still 7 yields nothing,
        // one set to 9 yields "kz2".
        if (!f.isNull() && f.toInt() > 1 && (nowy || f.value() != f.oldValue()))
            stemple << pole;
    }
    return stemple;
}

void ZdejmijStempleUtraconejZmiany(platform::db::Query &q)
{
    const QStringList stemple = StempleWpisane(q);
    if (stemple.isEmpty())
        return;
    // The message names the first stamp found, kz1 on a new row when both are set.
    const int kz = q.field(stemple.first()).toInt();
    // Any answer but Yes throws platform::Abort, so the post stops with the row as typed.
    if (platform::ui::messageBox(
            QStringLiteral("Ten wiersz zaczęto wpisywać w zmianie nr %1, która nie jest już otwarta w tym "
                           "programie.\nZapisać go poza zmianą?\n"
                           "Tak - zapisz poza zmianą, Nie - nie zapisuj (wiersz można poprawić albo porzucić).")
                .arg(kz),
            QStringLiteral("ZMIANA"), platform::ui::Icon::Question, platform::ui::btYesNo, 0)
        != platform::ui::mrYes)
        throw platform::Abort();
    const bool nowy = q.state() == platform::db::DatasetState::Insert;
    for (const QString &pole : stemple) {
        platform::db::Field f = q.field(pole);
        // A new row loses the stamp entirely (NULL); an edited one gets back the kz2 it was read
        // with.
        f.setValue(nowy ? QVariant() : f.oldValue());
    }
}

} // namespace

void StemplujZapis(platform::db::Query &q, int kodZmiany, bool stempelKz2NaNowym)
{
    // kodZmiany 0 or below means no change is open.
    if (kodZmiany <= 0) {
        ZdejmijStempleUtraconejZmiany(q);
        // A row modified outside any change says so: left with a change that
        // ended, its history would name that change. One an open change
        // holds keeps it, for the server to judge the write.
        if (q.state() == platform::db::DatasetState::Edit && q.fieldIndex(QStringLiteral("kz2")) >= 0) {
            platform::db::Field kz2 = q.field(QStringLiteral("kz2"));
            bool otwarta = false;
            // Only a kz2 above 1 can name a change, and only then is the server asked for state 0
            // or 1; NULL, 0, 1, or a change in any other state, gives kz2 1.
            if (!kz2.isNull() && kz2.toInt() > 1) {
                platform::db::Query stan(q.connection());
                stan.setSql(QStringLiteral("select 1 from M_ZMIANA where kod = :kz and stan in (0, 1)"));
                stan.setParam(QStringLiteral("kz"), kz2.toInt());
                stan.open();
                otwarta = !stan.isEmpty();
            }
            if (!otwarta)
                kz2.setValue(1);
        }
        return;
    }
    // Browse and any other state are left untouched.
    switch (q.state()) {
    case platform::db::DatasetState::Insert:
        q.field(QStringLiteral("kz1")).setValue(kodZmiany);
        if (stempelKz2NaNowym)
            q.field(QStringLiteral("kz2")).setValue(kodZmiany);
        break;
    case platform::db::DatasetState::Edit:
        q.field(QStringLiteral("kz2")).setValue(kodZmiany);
        break;
    default:
        break;
    }
}

void OznaczEdycjeWZmianie(platform::db::Query &q, int kodZmiany)
{
    // Does nothing without an open change, outside Edit, or when the dataset has no kz2 column.
    if (kodZmiany > 0 && q.state() == platform::db::DatasetState::Edit && q.fieldIndex(QStringLiteral("kz2")) >= 0)
        q.field(QStringLiteral("kz2")).setValue(kodZmiany);
}

Czynnosc RegulaUsuwania(int kodZmiany, const QVariant &kz, const QVariant &kz1, PozaZmiana poza)
{
    // kz NULL and kz 0 both count as a current row.
    const bool biezacy = kz.isNull() || kz.toInt() == 0;
    if (kodZmiany > 0) {
        // Checked first, so a row the change created is removed even if that change also closed
        // it: with kodZmiany 7, kz 7 and kz1 7 give Usun, kz 7 and kz1 3 give Otworz, kz NULL
        // gives Zamknij, kz 5 gives Brak.
        if (!kz1.isNull() && kz1.toInt() == kodZmiany)
            return Czynnosc::Usun;
        if (!biezacy && kz.toInt() == kodZmiany)
            return Czynnosc::Otworz;
        return biezacy ? Czynnosc::Zamknij : Czynnosc::Brak;
    }
    // Outside a change the editor's mode decides; under ZamknijAZamknieteUsun a row with kz 1 is
    // removed and a current one closed.
    switch (poza) {
    case PozaZmiana::Usun:
        return Czynnosc::Usun;
    case PozaZmiana::Zamknij:
        return biezacy ? Czynnosc::Zamknij : Czynnosc::Brak;
    case PozaZmiana::ZamknijAZamknieteUsun:
        return biezacy ? Czynnosc::Zamknij : Czynnosc::Usun;
    }
    // Reached only for a value outside the three enumerators.
    return Czynnosc::Brak;
}

Czynnosc UsunWiersz(platform::db::Connection *polaczenie, const QString &tabela,
                    const QString &kolumnaKlucza, int klucz, int kodZmiany, PozaZmiana poza)
{
    // Names are checked before the retried lambda, so a bad name throws without opening a
    // transaction.
    const QString t = identyfikator(tabela);
    const QString k = identyfikator(kolumnaKlucza);
    return platform::db::saveTriedTwice(polaczenie, [&] {
        platform::db::TransactionGuard transakcja(polaczenie);
        platform::db::Query wiersz(polaczenie);
        // The lock keeps kz and kz1 from changing between the decision and the write in the same
        // transaction.
        wiersz.setSql(QStringLiteral("select kz, kz1 from %1 where %2 = :klucz for update").arg(t, k));
        wiersz.setParam(QStringLiteral("klucz"), klucz);
        wiersz.open();
        // A row already gone is reported with the platform's row-changed message instead of being
        // treated as nothing to do.
        if (wiersz.isEmpty())
            throw DbError(platform::db::rowChangedMessage());
        const Czynnosc czynnosc = RegulaUsuwania(kodZmiany, wiersz.value(QStringLiteral("kz")),
                                                 wiersz.value(QStringLiteral("kz1")), poza);
        wiersz.close();

        platform::db::Query zapis(polaczenie);
        switch (czynnosc) {
        // Returns before any write or commit.
        case Czynnosc::Brak:
            return czynnosc;
        case Czynnosc::Usun:
            zapis.setSql(QStringLiteral("delete from %1 where %2 = :klucz").arg(t, k));
            break;
        case Czynnosc::Zamknij:
        case Czynnosc::Otworz:
            // Closing or reopening inside a change modifies the row (rule 3): kz2.
            zapis.setSql(QStringLiteral("update %1 set kz = :kz, kz2 = coalesce(:kz2, kz2), "
                                        "datax = getdate(), ktox = session_user where %2 = :klucz")
                             .arg(t, k));
            // Otworz binds a typed NULL int, so kz becomes NULL; Zamknij binds the change, or 1
            // outside any change.
            zapis.setParam(QStringLiteral("kz"), czynnosc == Czynnosc::Otworz
                                                     ? QVariant(QMetaType(QMetaType::Int))
                                                     : QVariant(kodZmiany > 0 ? kodZmiany : 1));
            // Outside a change kz2 gets NULL, and coalesce then keeps the row's present kz2.
            zapis.setParam(QStringLiteral("kz2"), kodZmiany > 0 ? QVariant(kodZmiany)
                                                                : QVariant(QMetaType(QMetaType::Int)));
            break;
        }
        zapis.setParam(QStringLiteral("klucz"), klucz);
        zapis.execSql();
        transakcja.commit();
        return czynnosc;
    });
}

QString Znacznik(int skad, const QVariant &kz, bool usun)
{
    QString tekst;
    // A NULL kz is passed as 0, and ZnacznikZmiany fills tekst.
    ZnacznikZmiany(skad, kz.isNull() ? 0 : kz.toInt(), usun, tekst);
    return tekst;
}

} // namespace reguly_zmian
