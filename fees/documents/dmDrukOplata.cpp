/*
 * Reads the fee data of one document run from the selection rows of key Kop. It yields the run's
 * persons (QOSOBA), each with a name, address and fee total, and for one person the parcels with
 * their fees (QDO), the instalments (QRaty) and the postal address rows (QAdresOsoby). Opening
 * QOSOBA fires BeforeOpen, and WczytajOsoby then fills the osoby_ cache with two set-based
 * statements built around QOSOBA's own SQL, so QOSOBA's calculated fields only look that cache up.
 * Each fee row goes through Pozycja into ObliczOplate. Kop must be set before any Otworz call,
 * because every statement binds it.
 */
#include "fees/documents/dmDrukOplata.h"

#include "app/dmRolvana.h"
#include "app/Globals.h"
#include "app/TextFormatting.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"

using platform::db::Decimal;
using platform::db::Query;

namespace {

// A person's parcels for the letter, in one select: the selected parcels
// whose holding pays an annual fee of a selected kind, and the other parcels
// of the selected parcels' real estates (a parcel without a real estate has
// no such neighbours). The person's current holdings are a handful of rows
// found by its index: the statement starts from them, whatever the planner
// takes the key's fresh T_WYBOR rows to be (thousands, read as one). Each
// holding's value, discount, net, VAT and gross are the register's
// (V_OPLATA_ROCZNA), so that a letter says what the holder list and the
// statements say; they are read with the holdings, once, so that the fee
// rule is planned once a person, not once for each kind of parcel.
const char *const kSqlQDO = R"SQL(with osoby as materialized (
  select p.*, b.wartosc as wartosc_oplaty, b.znizka as znizka_oplaty, b.netto, b.kwota_vat, b.brutto,
         exists (select 1 from T_WYBOR t where t.obiekt = p.obiekt and t.co = 85 and t.kop = :kop) as wybrana
    from M_PODMIOT p join V_OPLATA_ROCZNA b on b.kod = p.kod
   where p.osoba = :osoba and p.rodzaj_obiekt = public.rodzaj_dzialka() and p.kz is null)
select d.kod as kd, d.kn,
case when je.teryt ~ '^[0-9]+$' then je.teryt::bigint end as teryt,
o.numer as nobr, o.nazwa as nazwa_obrebu, je.nazwa as nazwa_je,
case o.wyr when 'M' then o.numer else o.nazwa end as obreb,
d.n1::text || coalesce('/' || d.n2::text, '') as dzialka,
d.arkusz, round(d.pow, d.dokl)::text as powD, d.data_akt_oplata,
(select string_agg(concat_ws(' ', m.nazwa,
          nullif(concat_ws(' ', nullif(trim(u.przed), ''), trim(u.nazwa)), ''),
          nullif(trim(a.nrd), '')), chr(13) order by da.kod)
   from M_DZ_ADR da join M_ADRES a on a.kod = da.ka
   left join M_ULICA u on u.kod = a.ku left join M_MIASTO m on m.kod = u.km
  where da.kd = d.kod and da.kz is null) as adres_dz,
case when p.wybrana then p.wartosc_oplaty else p.wartosc end as wartoscDZ,
p.oplata, p.ul, p.um, p.znizka_oplaty as znizka, p.wyliczana, p.netto, p.kwota_vat, p.brutto,
svat.procent as procentVat, case when p.wybrana then sstawka.procent else '0' end as stawka,
p.raty, p.kod as kodp, p.osoba, p.teczka
from osoby p join M_dzialka d on d.kod = p.obiekt
join M_obreby o on o.kod = d.ko join M_je je on je.kod = o.kje
left join M_SLOWNIK sstawka on sstawka.kod = p.stawka
left join M_SLOWNIK svat on svat.kod = p.vat
where case when p.wybrana
           then p.oplaty = 1 and p.cykl = 1 and (p.okres = 0 or p.okres is null)
                and p.kch in (select obiekt from T_WYBOR where co = 83 and kop = :kop1)
           else d.kn > 0
                and exists (select 1 from T_WYBOR t where t.obiekt1 = d.kn and t.obiekt <> d.kod and t.co = 85
                              and t.kop = :kop2) end
order by kn, nazwa_je, obreb, wartoscDZ desc nulls last, dzialka)SQL";

// Field and parameter names are plain Latin-1 literals; this turns them into the QString the query
// API takes.
QString nazwaPola(const char *name) { return QString::fromLatin1(name); }

} // namespace

// Gives one row per distinct pair of person and person kind among the run's co 84 rows, so a
// person listed under two kinds appears twice.
const QString TdmDrukOplata::DomyslneOsoby = QStringLiteral(
    "select distinct obiekt as osoba, obiekt1 as rodzaj from T_WYBOR where kop=:kop1 and co=84");

// Builds every query on the given connection, or on dmRolvana's when none is given, and wires the
// handlers. Nothing is opened here.
TdmDrukOplata::TdmDrukOplata(QObject *owner, platform::db::Connection *connection)
    : QObject(owner), connection_(connection ? connection : dmRolvana->ADO)
{
    QOSOBA = new Query(connection_, this);
    QOSOBA->setSql(DomyslneOsoby);
    for (const char *f : {"cNazwa", "cAdres", "cBrutto"})
        QOSOBA->addCalcField(nazwaPola(f));
    QOSOBA->OnCalcFields = [this](Query &q) { QOSOBACalcFields(q); };
    QOSOBA->AfterScroll = [this](Query &q) { QOSOBAAfterScroll(q); };
    // Each open of QOSOBA first rebuilds the person cache, so its calculated fields never see
    // names or totals left from an earlier open.
    QOSOBA->BeforeOpen = [this](Query &) { WczytajOsoby(); };

    QDO = new Query(connection_, this);
    QDO->setSql(QString::fromUtf8(kSqlQDO));
    for (const char *f : {"cAdres", "cIDdz", "cUdzial", "cStawka", "cNetto", "cBrutto", "cKwotaVAT",
                          "cWartoscUdzialu"})
        QDO->addCalcField(nazwaPola(f));
    QDO->OnCalcFields = [this](Query &q) { QDOCalcFields(q); };

    QDA = new Query(connection_, this);
    QDA->setSql(QStringLiteral(
        "select concat_ws(' ', m.nazwa,\n"
        "         nullif(concat_ws(' ', nullif(trim(u.przed), ''), trim(u.nazwa)), ''),\n"
        "         nullif(trim(a.nrd), '')) as adres\n"
        "from M_DZIALKA d join M_DZ_ADR da on da.kd = d.kod and da.kz is null\n"
        "join M_ADRES a on a.kod = da.ka left join M_ULICA u on u.kod = a.ku\n"
        "left join M_MIASTO m on m.kod = u.km\n"
        "where d.kod = :kd and d.kz is null order by da.kod"));

    // QDOsoba gets no SQL here: WczytajOsoby writes it on each load, because the statement embeds
    // QOSOBA's SQL as it stands at that moment.
    QDOsoba = new Query(connection_, this);
    QDOsoba->addCalcField(QStringLiteral("cBrutto"));
    QDOsoba->OnCalcFields = [this](Query &q) { QDOsobaCalcFields(q); };

    QRaty = new Query(connection_, this);
    // Only one of the two or-branches can match, because OtworzRaty binds -1 into the branch it
    // does not use.
    QRaty->setSql(QStringLiteral(
        "select rata_za_rok, sum(kwota_brutto) as razem_kwota_brutto\n"
        "from M_RATY\n"
        "where ((kod_osoba = :kod_osoba and kodd = :kodd)\n"
        "       or (kod_osoba = :kod_osoba1 and 1 = :wiele_dzialek))\n"
        "  and rok_oplaty = :rok_oplaty\n"
        "group by rata_za_rok order by rata_za_rok"));

    QAdresOsoby = new Query(connection_, this);
    // The postal lines come with the rows, one statement per person.
    QAdresOsoby->setSql(QStringLiteral(
        "select t.obiekt1 as ka,\n"
        "  (select w.obiekt2 from T_WYBOR w where w.co = 87 and w.kop = :kop1\n"
        "     and w.obiekt = :osoba1 and w.obiekt2 is not null limit 1) as nrl,\n"
        "  g.ulica, g.poczta, g.adres\n"
        "from T_WYBOR t cross join lateral GetAdres(t.obiekt1, false) g\n"
        "where t.co = 86 and t.kop = :kop and t.obiekt = :osoba"));
    for (const char *f : {"cUlica", "cPoczta", "cAdres"})
        QAdresOsoby->addCalcField(nazwaPola(f));
    QAdresOsoby->OnCalcFields = [this](Query &q) { QAdresOsobyCalcFields(q); };

    // Calls the same GetAdres that QAdresOsoby uses as a row source, but for a single address code
    // and through output parameters.
    spAdresOsoby = new platform::db::StoredProc(connection_, this);
    spAdresOsoby->setProcName(QStringLiteral("GetAdres"));
}

TdmDrukOplata::~TdmDrukOplata() = default;

// A null field and a text that Decimal cannot parse both give a default Decimal instead of
// throwing, so a missing amount adds nothing to a sum.
Decimal TdmDrukOplata::Kwota(Query &q, const QString &pole)
{
    const QVariant v = q.value(pole);
    if (v.isNull())
        return Decimal();
    const auto d = Decimal::fromString(v.toString());
    return d ? *d : Decimal();
}

// Copies the current row of q into a PozycjaOplaty. The column names exist in both QDO and
// QDOsoba, so the same mapping serves both queries.
PozycjaOplaty TdmDrukOplata::Pozycja(Query &q)
{
    // Unlike Kwota, this keeps null apart from zero: a null column gives nullopt, so ObliczOplate
    // can tell a missing figure from 0.
    auto liczba = [&q](const char *name) -> std::optional<Decimal> {
        const QVariant v = q.value(nazwaPola(name));
        if (v.isNull())
            return std::nullopt;
        return Decimal::fromString(v.toString());
    };
    PozycjaOplaty p;
    p.wartosc = liczba("wartoscDZ");
    p.ul = q.value(QStringLiteral("ul")).toInt();
    p.um = q.value(QStringLiteral("um")).toInt();
    p.netto = liczba("netto");
    p.kwotaVat = liczba("kwota_vat");
    p.brutto = liczba("brutto");
    p.wyliczana = q.value(QStringLiteral("wyliczana")).toInt() != 0;
    p.stawka = q.value(QStringLiteral("stawka")).toString();
    p.procentVat = q.value(QStringLiteral("procentVat")).toString();
    return p;
}

// A person who is not in the cache, or whose document name trims to empty, gives "kod 12" for code
// 12. Otherwise the result is the name followed by " (kod 12)".
QString TdmDrukOplata::NazwaOsoby(int osoba) const
{
    const auto it = osoby_.constFind(osoba);
    const QString nazwa = it == osoby_.constEnd() ? QString() : NazwaNaDokument(it->nazwa).trimmed();
    return nazwa.isEmpty() ? QStringLiteral("kod %1").arg(osoba)
                           : QStringLiteral("%1 (kod %2)").arg(nazwa).arg(osoba);
}

// Fills osoby_ for every person of QOSOBA's SQL with two statements, whatever the number of
// persons. The first reads names and addresses; the second sums the register's gross fee per
// person.
void TdmDrukOplata::WczytajOsoby()
{
    osoby_.clear();
    // QOSOBA's own statement, with its parameters, as the set of persons.
    const QString osoby = QStringLiteral("(") + QOSOBA->sql() + QStringLiteral(") q");
    // Copies every parameter QOSOBA has, so a custom QOSOBA statement with its own parameters
    // still binds inside both derived statements.
    auto zParametrami = [this](Query &q) {
        for (const QString &name : QOSOBA->paramNames())
            q.setParam(name, QOSOBA->param(name));
    };
    // This must be set before zParametrami runs, because zParametrami copies QOSOBA's parameter
    // values at the moment it is called.
    QOSOBA->setParam(QStringLiteral("kop1"), Kop);

    Query nazwy(connection_);
    nazwy.setSql(QStringLiteral("select q.osoba, o.opis as nazwa, o.adres from ") + osoby
                 + QStringLiteral(" left join V_OPIS_OSOBY o on o.kod = q.osoba"));
    zParametrami(nazwy);
    nazwy.open();
    for (nazwy.first(); !nazwy.eof(); nazwy.next()) {
        // operator[] creates the entry. A person who appears under two kinds writes the same entry
        // twice with the same values.
        DaneOsoby &d = osoby_[nazwy.value(QStringLiteral("osoba")).toInt()];
        d.nazwa = nazwy.value(QStringLiteral("nazwa")).toString();
        d.adres = nazwy.value(QStringLiteral("adres")).toString();
        // The total starts at zero, so a person with no qualifying holding shows a zero total.
        d.brutto = Decimal::fromUnits(0, 2);
    }
    nazwy.close();

    // The persons' holdings are found by their index, the persons and the
    // kinds of holding read first as arrays: joined as sets, the planner
    // takes the fresh selection to be a few rows and compares every holding
    // of the register with every person (minutes on a large register).
    QDOsoba->setSql(
        QStringLiteral(
            "select p.osoba, b.wartosc as wartoscDZ, p.wyliczana, p.ul, p.um,\n"
            "b.netto, b.kwota_vat, b.brutto, svat.procent as procentVat, sstawka.procent as stawka\n"
            "from M_PODMIOT p\n"
            "join M_dzialka d on d.kod = p.obiekt\n"
            "join V_OPLATA_ROCZNA b on b.kod = p.kod\n"
            "left join M_SLOWNIK sstawka on sstawka.kod = p.stawka\n"
            "left join M_SLOWNIK svat on svat.kod = p.vat\n"
            "where p.osoba = any (array(select q.osoba from ")
        + osoby
        + QStringLiteral(
            "))\n"
            "  and p.rodzaj_obiekt = public.rodzaj_dzialka() and p.kz is null\n"
            "  and p.oplaty = 1 and p.cykl = 1 and (p.okres = 0 or p.okres is null)\n"
            "  and p.kch = any (array(select obiekt from T_WYBOR where co = 83 and kop = :kop))"));
    // The copied parameters come first and kop is set after them, so Kop wins even if QOSOBA's SQL
    // also names a :kop.
    zParametrami(*QDOsoba);
    QDOsoba->setParam(QStringLiteral("kop"), Kop);
    QDOsoba->open();
    for (QDOsoba->first(); !QDOsoba->eof(); QDOsoba->next()) {
        // Matching by "= any" counts each holding once, even when the person appears twice in
        // QOSOBA's rows.
        DaneOsoby &d = osoby_[QDOsoba->value(QStringLiteral("osoba")).toInt()];
        // A fee that fails for one holding is kept as that person's first error, and that holding
        // adds nothing. The loop goes on, so the other holdings and the other persons are still
        // summed.
        try {
            d.brutto += Kwota(*QDOsoba, QStringLiteral("cBrutto"));
        } catch (const EOplataDokumentu &e) {
            if (d.blad.isEmpty())
                d.blad = e.message();
        }
    }
    QDOsoba->close();
}

// Setting kop1 here means the default statement needs nothing else; opening the query then runs
// WczytajOsoby through BeforeOpen.
void TdmDrukOplata::OtworzOsoby()
{
    QOSOBA->setParam(QStringLiteral("kop1"), Kop);
    QOSOBA->open();
}

// Only looks the cache up; a person missing from it gets an empty name and address and a default
// total. Texts are cut to 200 and 150 characters.
void TdmDrukOplata::QOSOBACalcFields(Query &q)
{
    const int osoba = q.value(QStringLiteral("osoba")).toInt();
    const DaneOsoby d = osoby_.value(osoba);
    q.field(QStringLiteral("cNazwa")).setValue(NazwaNaDokument(d.nazwa).left(200));
    q.field(QStringLiteral("cAdres")).setValue(d.adres.left(150));
    q.field(QStringLiteral("cBrutto")).setValue(d.brutto.toString(2));
}

// Rethrows a fee error with the procedure name and the person's "name (kod N)" in front of the
// original message.
void TdmDrukOplata::QDOsobaCalcFields(Query &q)
{
    try {
        q.field(QStringLiteral("cBrutto")).setValue(ObliczOplate(Pozycja(q)).brutto.toString(2));
    } catch (const EOplataDokumentu &e) {
        throw EOplataDokumentu(QStringLiteral("Błąd w procedurze TdmDrukOplata.QDOsobaCalcFields\n"
                                              "Osoba: %1\n%2")
                                   .arg(NazwaOsoby(q.value(QStringLiteral("osoba")).toInt()),
                                        e.message()));
    }
}

// Fills one parcel row's display fields. The error handling matches QDOsobaCalcFields.
void TdmDrukOplata::QDOCalcFields(Query &q)
{
    try {
        q.field(QStringLiteral("cAdres")).setValue(q.value(QStringLiteral("adres_dz")).toString());
        const QVariant teryt = q.value(QStringLiteral("teryt"));
        // The parcel id is the TERYT text, the precinct number and the parcel number joined by
        // dots. A null teryt (one that is not all digits in SQL) leaves the first part empty:
        // precinct "0005" and parcel "12/3" give ".0005.12/3".
        q.field(QStringLiteral("cIDdz"))
            .setValue((teryt.isNull() ? QString() : TerytTekst(teryt.toLongLong())) + QLatin1Char('.')
                      + q.value(QStringLiteral("nobr")).toString() + QLatin1Char('.')
                      + q.value(QStringLiteral("dzialka")).toString());
        const WynikOplaty w = ObliczOplate(Pozycja(q));
        q.field(QStringLiteral("cUdzial")).setValue(w.udzial);
        q.field(QStringLiteral("cStawka")).setValue(w.stawka);
        q.field(QStringLiteral("cNetto")).setValue(w.netto.toString(2));
        q.field(QStringLiteral("cBrutto")).setValue(w.brutto.toString(2));
        q.field(QStringLiteral("cKwotaVAT")).setValue(w.kwotaVat.toString(2));
        q.field(QStringLiteral("cWartoscUdzialu")).setValue(w.wartoscUdzialu.toString(2));
    } catch (const EOplataDokumentu &e) {
        throw EOplataDokumentu(QStringLiteral("Błąd w procedurze TdmDrukOplata.QDOCalcFields\n"
                                              "Osoba: %1\n%2")
                                   .arg(NazwaOsoby(q.value(QStringLiteral("osoba")).toInt()),
                                        e.message()));
    }
}

// Computes the fee afresh from QDO's current row rather than reading the formatted calculated
// fields, so the caller gets exact decimals.
WynikOplaty TdmDrukOplata::OplataWiersza() { return ObliczOplate(Pozycja(*QDO)); }

// The address rows are closed first, so an empty person list leaves them closed instead of showing
// the previous person's rows.
void TdmDrukOplata::QOSOBAAfterScroll(Query &q)
{
    QAdresOsoby->close();
    if (q.isEmpty())
        return;
    const int osoba = q.value(QStringLiteral("osoba")).toInt();
    // Each placeholder in the statement is its own parameter, so both copies of kop and of osoba
    // are bound.
    QAdresOsoby->setParam(QStringLiteral("kop1"), Kop);
    QAdresOsoby->setParam(QStringLiteral("kop"), Kop);
    QAdresOsoby->setParam(QStringLiteral("osoba1"), osoba);
    QAdresOsoby->setParam(QStringLiteral("osoba"), osoba);
    QAdresOsoby->open();
}

// A number from a co 87 row follows the street: street "Polna 1" with number "7" gives "Polna 1
// nrl.:7". The lines are cut to 150, 150 and 300 characters.
void TdmDrukOplata::QAdresOsobyCalcFields(Query &q)
{
    const QString ulica = q.value(QStringLiteral("ulica")).toString();
    const QString nrl = q.value(QStringLiteral("nrl")).toString();
    q.field(QStringLiteral("cUlica"))
        .setValue((nrl.isEmpty() ? ulica : QStringLiteral("%1 nrl.:%2").arg(ulica, nrl)).left(150));
    q.field(QStringLiteral("cPoczta")).setValue(q.value(QStringLiteral("poczta")).toString().left(150));
    q.field(QStringLiteral("cAdres")).setValue(q.value(QStringLiteral("adres")).toString().left(300));
}

void TdmDrukOplata::OtworzDzialki(int osoba)
{
    QDO->close();
    // kSqlQDO uses three differently named placeholders for the same key.
    for (const char *k : {"kop", "kop1", "kop2"})
        QDO->setParam(nazwaPola(k), Kop);
    QDO->setParam(QStringLiteral("osoba"), osoba);
    QDO->open();
}

// For kodd 42 the statement binds osoba and 42 in the first branch and -1 with 1 = -1 in the
// second. For kodd 0 the first branch gets -1 and the second 1 = 1, so the instalments of all the
// person's parcels are summed per instalment year.
void TdmDrukOplata::OtworzRaty(int osoba, int kodd, int rokOplaty)
{
    const bool jednaDzialka = kodd > 0;
    QRaty->close();
    QRaty->setParam(QStringLiteral("kod_osoba"), jednaDzialka ? osoba : -1);
    QRaty->setParam(QStringLiteral("kodd"), jednaDzialka ? kodd : -1);
    QRaty->setParam(QStringLiteral("kod_osoba1"), jednaDzialka ? -1 : osoba);
    QRaty->setParam(QStringLiteral("wiele_dzialek"), jednaDzialka ? -1 : 1);
    QRaty->setParam(QStringLiteral("rok_oplaty"), rokOplaty);
    QRaty->open();
}

void TdmDrukOplata::AdresPocztowy(int ka, QString &ulica, QString &poczta, QString &adres)
{
    // Clearing the parameters stops values from the previous call from carrying over. The three
    // outputs are read after the call.
    spAdresOsoby->clearParameters();
    spAdresOsoby->setParameter(QStringLiteral("@ka"), ka);
    spAdresOsoby->setParameter(QStringLiteral("@druk"), false);
    spAdresOsoby->execProc();
    ulica = spAdresOsoby->parameter(QStringLiteral("@ulica")).toString();
    poczta = spAdresOsoby->parameter(QStringLiteral("@poczta")).toString();
    adres = spAdresOsoby->parameter(QStringLiteral("@adres")).toString();
}
