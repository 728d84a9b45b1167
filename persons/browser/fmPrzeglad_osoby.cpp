/*
 * Browses the persons recorded under one selection key (Kop) in T_WYBOR and, on request, their
 * parcels, a summary of shares by resource, a land-use (RGR) window and a fee printout.
 * PrzegladajOsoby runs the filter form for a key and opens the window with it. The person list is
 * read on first show and again on each later activation. Each parcel operation first writes the
 * chosen persons as co 4 rows, runs a stored procedure, reads the result and removes the co 4 rows
 * on every way out through NaKoniec. Focus moving into a criterion closes the lists it makes
 * stale. Closing the window deletes the key's work rows.
 */
#include "persons/browser/fmPrzeglad_osoby.h"

#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/WydrukOplat.h"
#include "app/dmRolvana.h"
#include "app/fmWybOB_formularz.h"
#include "persons/KlasyOsob.h"
#include "persons/browser/OkresPrawa.h"
#include "persons/browser/WyliczeniaPrzegladu.h"
#include "persons/browser/fmFiltr_osoba.h"
#include "persons/browser/fmPrzeglad_osoby_RGR.h"
#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/RelatedLists.h"
#include "platform/db/StoredProc.h"
#include "platform/report/PrintOutput.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <functional>
#include <utility>

using platform::db::Command;
using platform::db::Query;
using platform::db::QueryModel;
using persons::Decimal;
namespace ui = platform::ui;

namespace {

// The persons of the key: natural persons found by their data or holdings
// (co 1, 3), legal persons, institutions and groups found likewise (co 2,
// 3), marriages left out; names and addresses from V_OPIS_OSOBY, so that the
// list is one statement however many persons were found.
const char *const kOsobyKlucza = R"SQL(
  select f.kod, (select min(s.kod) from M_SLOWNIK s where s.typ = 12 and s.kodSIT = 0) as rodzaj,
         0 as kodSIT, 'osoba fizyczna'::varchar(250) as rodzaj_opis,
         concat_ws(' ', n.opis, i.opis)::varchar(250) as nazwa
    from M_OSF f
    left join M_SLOWNIK n on n.kod = f.kn
    left join M_SLOWNIK i on i.kod = f.ki1
   where f.kod in (select w.obiekt from T_WYBOR w where w.kop = :kop and w.co in (1, 3))
  union all
  select p.kod, p.rodzaj_osoby, s.kodSIT, s.opis::varchar(250), p.nazwa::varchar(250)
    from M_OSP p
    left join M_SLOWNIK s on s.kod = p.rodzaj_osoby
   where p.kod in (select w.obiekt from T_WYBOR w where w.kop = :kop and w.co in (2, 3))
     and s.kodSIT is distinct from 1
)SQL";

// The parcel's precinct as the lists show it and its number with the sheet.
const char *const kObrebINumer =
    "case when o.wyr = 'M' then o.numer else o.nazwa end as obreb,\n"
    "d.numer || case when o.nd_ark = 1 then '.AR_' || coalesce(trim(d.arkusz), '') else '' end as numer";

// Adds the resource condition only when asked; a caller that gets the condition must also bind
// :zasob, or the statement is left with an unbound parameter.
QString warunekZasobu(bool uwzgledniac) { return uwzgledniac ? QStringLiteral(" and d.zasob = :zasob") : QString(); }

// Runs one statement on the shared connection with :kop bound and a 300 timeout; parametry, when
// given, binds any further parameters before it runs. Nothing is caught here, so a failure reaches
// the caller.
void wykonaj(const QString &sql, int kop, const std::function<void(Command &)> &parametry = {})
{
    Command c(dmRolvana->ADO);
    c.setTimeout(300);
    c.setCommandText(sql);
    c.setParam(QStringLiteral("kop"), kop);
    if (parametry)
        parametry(c);
    c.execute();
}

// Runs its action when the scope ends, however it ends.
class NaKoniec {
public:
    // The action is moved in and called once, from the destructor.
    explicit NaKoniec(std::function<void()> akcja) : akcja_(std::move(akcja)) {}
    // The catch-all keeps an exception from leaving the destructor; one thrown during stack
    // unwinding would end the program through std::terminate.
    ~NaKoniec()
    {
        try {
            akcja_();
        } catch (...) {
            // the connection is gone: the rows go with the key
        }
    }
    // Copying is deleted so the action cannot run twice from two copies.
    NaKoniec(const NaKoniec &) = delete;
    NaKoniec &operator=(const NaKoniec &) = delete;

private:
    std::function<void()> akcja_;
};

// A field's value as text, read from the current record.
QString tekst(Query &q, const char *pole) { return q.field(QLatin1String(pole)).toString(); }
// A field's value as a Decimal, read through its decimal text rather than a floating value.
Decimal liczba(Query &q, const char *pole)
{
    return persons::LiczbaKolumny(q.field(QLatin1String(pole)).toDecimalString());
}
// Reads a cell by row and column index, so the summing loops can go over every row without moving
// the current record.
Decimal liczbaW(Query *q, int wiersz, int kolumna)
{
    return persons::LiczbaKolumny(q->valueAt(wiersz, kolumna).toString());
}

} // namespace

// Builds the queries, grids, criteria, buttons and layout, connects the handlers, then opens the
// lookups, fills the dictionary lists and restores the criteria from FiltrPodmiotu. With
// WA_DeleteOnClose, closing the window deletes it, so its destructor removes the key's work rows.
TfmPrzeglad_osoby::TfmPrzeglad_osoby(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("PRZEGLĄDANIE DANYCH O OSOBIE/OSOBACH"));
    setAttribute(Qt::WA_DeleteOnClose);
    platform::db::Connection *ado = dmRolvana->ADO;
    // Each query made here is owned by the dialog and shares its connection.
    auto zapytanie = [&](const QString &sql) {
        auto *q = new Query(ado, this);
        q->setSql(sql);
        return q;
    };
    QJE = zapytanie(QStringLiteral("select kod, nazwa from M_JE order by nazwa"));
    QObreb = zapytanie(QStringLiteral("select kod, case when wyr = 'M' then numer else concat_ws(' ', nazwa, numer) "
                                      "end as obreb from M_OBREBY where kje = :kje order by obreb"));
    // The key's query is wrapped as a derived table, so the description join and the ordering
    // apply to both of its branches; :kop is bound in CzytajOsoby before each opening.
    QOsoby = zapytanie(QStringLiteral("select o.kod, o.rodzaj, o.kodSIT, o.rodzaj_opis, o.nazwa, v.opis_id as opis, "
                                      "v.adres\nfrom (")
                       + QString::fromUtf8(kOsobyKlucza)
                       + QStringLiteral(") o\nleft join V_OPIS_OSOBY v on v.kod = o.kod\norder by o.nazwa, o.kod"));
    // klasa is computed per row from kodSIT through KlasaKoduSIT.
    QOsoby->addCalcField(QStringLiteral("klasa"));
    QOsoby->OnCalcFields = [](Query &q) {
        q.field(QStringLiteral("klasa")).setValue(QString(KlasaKoduSIT(q.field(QStringLiteral("kodSIT")).value())));
    };
    // Its SQL is set anew by CzytajDzialki on each reading, because the resource condition is
    // there only when it is asked for.
    QDzialki = new Query(ado, this);
    for (const char *pole : {"cObrebJE", "cUdzial", "cPow", "cPowUdz", "cWartUdz"})
        QDzialki->addCalcField(QLatin1String(pole));
    // For each row, the share comes from ul and um, and the share's area and value from
    // WyliczDzialke. The area shows 2 places when dokl is 2 and 4 places otherwise; for example
    // dokl 4 gives 4. The share's value stays empty when the row has no value.
    QDzialki->OnCalcFields = [](Query &q) {
        const Decimal pow = liczba(q, "pow"), wartosc = liczba(q, "wartosc");
        const persons::UdzialPosiadacza u = persons::Udzial(q.field(QStringLiteral("ul")).toInt(),
                                                             q.field(QStringLiteral("um")).toInt());
        const persons::WierszDzialki w = persons::WyliczDzialke(pow, wartosc, u);
        q.field(QStringLiteral("cObrebJE")).setValue(tekst(q, "obreb").trimmed() + u'-' + tekst(q, "jedn"));
        q.field(QStringLiteral("cUdzial")).setValue(u.tekst);
        q.field(QStringLiteral("cPow")).setValue(persons::Liczba(pow, q.field(QStringLiteral("dokl")).toInt() == 2 ? 2 : 4));
        q.field(QStringLiteral("cPowUdz")).setValue(persons::Liczba(w.powUdzial, 4));
        q.field(QStringLiteral("cWartUdz")).setValue(w.maWartosc ? persons::Liczba(w.wartoscUdzial, 2) : QString());
    };
    QUdzialy = new Query(ado, this);
    // Fixed SQL: the key's T_DZIALKA_UDZIAL rows, joined to the key's co 5 parcels, ordered like
    // the parcel list.
    QUdzialy->setSql(QStringLiteral("select d.kod, d.pow, d.dokl, d.wartosc, je.nazwa as jedn, ")
                     + QLatin1String(kObrebINumer)
                     + QStringLiteral(", t.u_wl_gm, t.u_wu, t.u_in_gm, t.u_wl_in, t.u_wl_wu_gm\n"
                                      "from T_WYBOR w\n"
                                      "join M_DZIALKA d on d.kod = w.obiekt\n"
                                      "join M_OBREBY o on o.kod = d.ko\n"
                                      "join M_JE je on je.kod = o.kje\n"
                                      "join T_DZIALKA_UDZIAL t on t.kop = w.kop and t.kd = d.kod\n"
                                      "where w.kop = :kop and w.co = 5\n"
                                      "order by je.nazwa, obreb, d.n1, d.n2"));
    for (const char *pole : {"cObrebJE", "cPow", "cPowWl", "cPowWu", "cPowWlWu", "cWartWl", "cWartWu", "cWartWlWu"})
        QUdzialy->addCalcField(QLatin1String(pole));
    // Areas take 4 places when dokl is 4 and 2 places otherwise, while values always take 2. ustaw
    // leaves a cell empty when WyliczUdzialy marks that figure as absent.
    QUdzialy->OnCalcFields = [](Query &q) {
        const int dokl = q.field(QStringLiteral("dokl")).toInt();
        const int miejsca = dokl == 4 ? 4 : 2;
        const persons::WierszUdzialow w
            = persons::WyliczUdzialy(liczba(q, "pow"), dokl, liczba(q, "wartosc"), liczba(q, "u_wl_gm"),
                                     liczba(q, "u_wu"), liczba(q, "u_wl_wu_gm"));
        auto ustaw = [&q](const char *pole, bool jest, const Decimal &d, int m) {
            q.field(QLatin1String(pole)).setValue(jest ? persons::Liczba(d, m) : QString());
        };
        q.field(QStringLiteral("cObrebJE")).setValue(tekst(q, "obreb").trimmed() + u'-' + tekst(q, "jedn").trimmed());
        q.field(QStringLiteral("cPow")).setValue(persons::Liczba(liczba(q, "pow"), miejsca));
        ustaw("cPowWl", w.jestPowWl, w.powWl, miejsca);
        ustaw("cPowWu", w.jestPowWu, w.powWu, miejsca);
        ustaw("cPowWlWu", w.jestPowWlWu, w.powWlWu, miejsca);
        ustaw("cWartWl", w.jestWartWl, w.wartWl, 2);
        ustaw("cWartWu", w.jestWartWu, w.wartWu, 2);
        ustaw("cWartWlWu", w.jestWartWlWu, w.wartWlWu, 2);
    };
    // The distinct resource kinds present, read by btZestawDzialek to decide between a direct run
    // and the menu.
    QZasob = zapytanie(QStringLiteral("select distinct rodzajSIT from M_ZASOB where rodzajSIT is not null "
                                      "order by rodzajSIT"));

    // ---- the area and the holding criteria ---------------------------------
    lbJE = new QLabel(QStringLiteral("Jedn. ewid. :"), this);
    lbObreb = new QLabel(QStringLiteral("Obręb :"), this);
    dblJE = new LookupComboBox(QJE, QStringLiteral("kod"), {QStringLiteral("nazwa")}, this);
    dblObreb = new LookupComboBox(QObreb, QStringLiteral("kod"), {QStringLiteral("obreb")}, this);
    cbKCH = new QComboBox(this);
    cbRodzajOsoby = new QComboBox(this);
    for (QComboBox *c : {cbKCH, cbRodzajOsoby}) {
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
    }
    // The period group and its four date edits come from one helper; only the edits are kept as
    // members.
    const persons::OkresPrawa okres = persons::UtworzOkresPrawa(this);
    gbOkres = okres.grupa;
    edPoczatekOd = okres.poczatekOd;
    edPoczatekDo = okres.poczatekDo;
    edKoniecOd = okres.koniecOd;
    edKoniecDo = okres.koniecDo;
    cbJednaOsoba = new QCheckBox(QStringLiteral("Dla jednej osoby"), this);
    cbUwzglWlasnosc = new QCheckBox(QStringLiteral("Uwzg. własn. (GM/SP/POW.)"), this);
    cbWlasnosc = new QCheckBox(QStringLiteral("Własność (GM/SP/POW.)"), this);
    cbBezWU = new QCheckBox(QStringLiteral("Bez WU"), this);

    // ---- grids ---------------------------------------------------------------
    auto siatka = [this](Query *q, const std::vector<QueryModel::Column> &kolumny) {
        auto *m = new QueryModel(q, this);
        m->setColumns(kolumny);
        auto *g = new ui::DBGrid(m, this);
        g->setReadOnly(true);
        g->setStriped(true);
        return g;
    };
    gbOsoby = new QGroupBox(QStringLiteral("Osoby"), this);
    DBGrid1 = siatka(QOsoby, {{QStringLiteral("klasa"), QStringLiteral("Kl.")},
                              {QStringLiteral("opis"), QStringLiteral("Nazwa")},
                              {QStringLiteral("adres"), QStringLiteral("Adres")},
                              {QStringLiteral("rodzaj_opis"), QStringLiteral("Rodzaj osoby")}});
    // Moved into the group box so the box's layout can hold it.
    DBGrid1->setParent(gbOsoby);
    // Multi-select lets marked rows serve as the chosen persons in WybierzOsoby.
    DBGrid1->setMultiSelect(true);
    (new QVBoxLayout(gbOsoby))->addWidget(DBGrid1);
    DBGrid2 = siatka(QDzialki, {{QStringLiteral("cObrebJE"), QStringLiteral("Obręb-Jedn. Ewid.")},
                                {QStringLiteral("numer"), QStringLiteral("Nr działki")},
                                {QStringLiteral("cPow"), QStringLiteral("Pow. [ha]")},
                                {QStringLiteral("cUdzial"), QStringLiteral("Udział")},
                                {QStringLiteral("cPowUdz"), QStringLiteral("Pow. Udz. [ha]")},
                                {QStringLiteral("wartosc"), QStringLiteral("Wartość")},
                                {QStringLiteral("cWartUdz"), QStringLiteral("Wart. udział")},
                                {QStringLiteral("kch_opis"), QStringLiteral("Charakter władania")},
                                {QStringLiteral("rodzaj_opis"), QStringLiteral("Rodzaj osoby")},
                                {QStringLiteral("zasob"), QStringLiteral("Zasób")}});
    DBGrid3 = siatka(QUdzialy, {{QStringLiteral("cObrebJE"), QStringLiteral("DZiałka-Obręb-Jedn. Ewid.")},
                                {QStringLiteral("numer"), QStringLiteral("Nr działki")},
                                {QStringLiteral("cPow"), QStringLiteral("Pow. [ha]")},
                                {QStringLiteral("cPowWl"), QStringLiteral("Pow. Wł. [ha]")},
                                {QStringLiteral("cPowWu"), QStringLiteral("Pow. wu. [ha]")},
                                {QStringLiteral("cPowWlWu"), QStringLiteral("P.Wł-Wu. [ha]")},
                                {QStringLiteral("wartosc"), QStringLiteral("Wartość")},
                                {QStringLiteral("cWartWl"), QStringLiteral("Wart. wł.")},
                                {QStringLiteral("cWartWu"), QStringLiteral("Wart. wu.")},
                                {QStringLiteral("cWartWlWu"), QStringLiteral("Wart. wł-wu.")}});
    // The share grid stays hidden at zero height until a share summary is run, which gives it 250.
    DBGrid3->setFixedHeight(0);
    // Names, addresses and descriptions are read whole, so their columns are
    // wide enough to read them whole.
    DBGrid1->setColumnWidth(0, 40);
    DBGrid1->setColumnWidth(1, 280);
    DBGrid1->setColumnWidth(2, 360);
    DBGrid1->setColumnWidth(3, 160);
    // The first column of both lists holds the joined precinct and unit text.
    for (ui::DBGrid *g : {DBGrid2, DBGrid3})
        g->setColumnWidth(0, 200);
    DBGrid2->setColumnWidth(7, 200);
    DBGrid2->setColumnWidth(8, 160);
    lbGenerowanie = new QLabel(QStringLiteral("GENEROWANIE ZESTAWIENIA. PROSZĘ CZEKAĆ..."), this);
    lbGenerowanie->hide();

    btDzialki = new QPushButton(QStringLiteral("Działki"), this);
    btZestawDzialek = new QPushButton(QStringLiteral("Zestaw. działek"), this);
    btRGR = new QPushButton(QStringLiteral("Zestawienie RGR"), this);
    btOplaty = new QPushButton(QStringLiteral("Wydruk opłat dla OSOBY"), this);
    btDruk = new QPushButton(QStringLiteral("Druk Form."), this);
    pmZasob = new QMenu(this);
    miGmina = pmZasob->addAction(QStringLiteral("zasób &GMINY"));
    miSkarb = pmZasob->addAction(QStringLiteral("zasób &Skarbu Państwa"));
    miPowiat = pmZasob->addAction(QStringLiteral("zasób Powiatu"));

    SB = new QStatusBar(this);
    // Panel 0 holds the person count, panel 1 the parcel count and panel 2 the sums or the
    // progress text; only the last one stretches.
    for (int i = 0; i < 3; ++i) {
        Panele[i] = new QLabel(this);
        SB->addWidget(Panele[i], i == 2 ? 1 : 0);
    }

    auto *obszar = new QGridLayout;
    obszar->addWidget(lbJE, 0, 0);
    obszar->addWidget(dblJE, 0, 1);
    obszar->addWidget(lbObreb, 1, 0);
    obszar->addWidget(dblObreb, 1, 1);
    obszar->addWidget(new QLabel(QStringLiteral("Charakter władania :"), this), 0, 2);
    obszar->addWidget(cbKCH, 0, 3);
    obszar->addWidget(new QLabel(QStringLiteral("Rodzaj osoby :"), this), 1, 2);
    obszar->addWidget(cbRodzajOsoby, 1, 3);
    auto *pola = new QVBoxLayout;
    pola->addWidget(cbJednaOsoba);
    pola->addWidget(cbUwzglWlasnosc);
    pola->addWidget(cbWlasnosc);
    pola->addWidget(cbBezWU);
    auto *gora = new QHBoxLayout;
    gora->addLayout(obszar, 2);
    gora->addWidget(gbOkres, 1);
    gora->addLayout(pola);
    auto *przyciski = new QHBoxLayout;
    for (QPushButton *b : {btDzialki, btZestawDzialek, btRGR, btOplaty})
        przyciski->addWidget(b);
    przyciski->addStretch();
    przyciski->addWidget(btDruk);
    auto *uklad = new QVBoxLayout(this);
    uklad->addLayout(gora);
    uklad->addWidget(gbOsoby, 1);
    uklad->addLayout(przyciski);
    uklad->addWidget(DBGrid2, 2);
    uklad->addWidget(lbGenerowanie);
    uklad->addWidget(DBGrid3);
    uklad->addWidget(SB);
    resize(1100, 720);

    // ---- handlers ------------------------------------------------------------
    connect(dblJE, &QComboBox::activated, this, [this] {
        QObreb->close();
        QObreb->setParam(QStringLiteral("kje"), dblJE->keyValue().toInt());
        QObreb->open();
        dblObreb->setKeyValue(QObreb->isEmpty() ? QVariant(0) : QObreb->value(QStringLiteral("kod")));
    });
    // A double click on the person grid drops all marks, the same as a double click on its group
    // box.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1->clearMarks(); });
    connect(btDzialki, &QPushButton::clicked, this, &TfmPrzeglad_osoby::btDzialkiClick);
    connect(btZestawDzialek, &QPushButton::clicked, this, &TfmPrzeglad_osoby::btZestawDzialekClick);
    connect(btRGR, &QPushButton::clicked, this, &TfmPrzeglad_osoby::btRGRClick);
    connect(btOplaty, &QPushButton::clicked, this, &TfmPrzeglad_osoby::btOplatyClick);
    connect(btDruk, &QPushButton::clicked, this, &TfmPrzeglad_osoby::btDrukClick);
    // The three menu entries pass the same resource codes that btZestawDzialek checks when it
    // enables them.
    connect(miGmina, &QAction::triggered, this, [this] { ZestawienieUdzialow(4); });
    connect(miSkarb, &QAction::triggered, this, [this] { ZestawienieUdzialow(3); });
    connect(miPowiat, &QAction::triggered, this, [this] { ZestawienieUdzialow(36); });
    // The filter handles double-click clearing and focus-driven closing of the lists. cbBezWU is
    // not watched, so focusing it closes nothing.
    for (QObject *o : std::initializer_list<QObject *>{lbJE, lbObreb, gbOsoby, cbKCH, cbRodzajOsoby, edPoczatekOd,
                                                       edPoczatekDo, edKoniecOd, edKoniecDo, cbJednaOsoba,
                                                       cbUwzglWlasnosc, cbWlasnosc})
        o->installEventFilter(this);
    // An editable combo takes focus in its line edit, so that edit is watched too; the null check
    // guards against a combo without one.
    if (cbKCH->lineEdit())
        cbKCH->lineEdit()->installEventFilter(this);
    if (cbRodzajOsoby->lineEdit())
        cbRodzajOsoby->lineEdit()->installEventFilter(this);

    // ---- opening -------------------------------------------------------------
    btOplaty->setEnabled((Uprawnienia & PRAWO_WYDRUKI) != 0 && static_cast<bool>(WydrukOplat()));
    // The precinct query opens with unit 0, and both keys start at 0. A key not above 0 counts as
    // no unit or precinct chosen in btRGRClick.
    QJE->open();
    QObreb->setParam(QStringLiteral("kje"), 0);
    QObreb->open();
    dblJE->setKeyValue(0);
    dblObreb->setKeyValue(0);
    // One dictionary query is reused: it is closed and rebound for type 12 (person kinds) and type
    // 6 (holding kinds).
    Query slownik(ado);
    slownik.setSql(QStringLiteral("select opis from M_SLOWNIK where typ = :typ order by opis"));
    for (auto [typ, lista] : {std::pair{12, cbRodzajOsoby}, std::pair{6, cbKCH}}) {
        slownik.close();
        slownik.setParam(QStringLiteral("typ"), typ);
        slownik.open();
        for (slownik.first(); !slownik.eof(); slownik.next())
            lista->addItem(slownik.field(0).toString());
    }
    // The criteria start from the values held in the global FiltrPodmiotu.
    cbKCH->setEditText(FiltrPodmiotu.RodzajWladania);
    cbRodzajOsoby->setEditText(FiltrPodmiotu.RodzajOsoby);
    edPoczatekOd->setText(FiltrPodmiotu.PoczatekOd);
    edPoczatekDo->setText(FiltrPodmiotu.PoczatekDo);
    edKoniecOd->setText(FiltrPodmiotu.KoniecOd);
    edKoniecDo->setText(FiltrPodmiotu.KoniecDo);
}

// Deleting the window removes the key's work rows.
TfmPrzeglad_osoby::~TfmPrzeglad_osoby() { UsunDaneRoboczych(); }

// Returns without a word when the data module or its connection is gone. Each failure is
// swallowed, so destruction always finishes; a failure in the first delete skips the other two.
void TfmPrzeglad_osoby::UsunDaneRoboczych()
{
    // Every work row of the key goes with the window, whatever left it.
    if (!dmRolvana || !dmRolvana->ADO->isOpen())
        return;
    try {
        wykonaj(QStringLiteral("delete from T_WYBOR where kop = :kop"), Kop);
        wykonaj(QStringLiteral("delete from T_DZIALKA_UDZIAL where kop = :kop"), Kop);
        wykonaj(QStringLiteral("delete from T_WIECZYSCI where kop = :kop"), Kop);
    } catch (...) {
    }
}

// The flag is cleared before the reading, and changeEvent skips activations while the flag is
// still set, so the first reading comes from here.
void TfmPrzeglad_osoby::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (pierwszeOtwarcie_) {
        pierwszeOtwarcie_ = false;
        FormActivate();
    }
}

// Each later activation reads the list again, so it follows any change to the key's rows made
// while another window was active.
void TfmPrzeglad_osoby::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !pierwszeOtwarcie_)
        FormActivate();
}

// On a double click, the unit label clears the unit and precinct, the precinct label clears the
// precinct, the group box clears the marks, and a date edit is emptied with the event consumed. On
// focus, the three checkboxes close only the parcel list; every other watched object closes both
// lists. All other events pass on to QDialog.
bool TfmPrzeglad_osoby::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == lbJE) {
            dblJE->setKeyValue(0);
            dblObreb->setKeyValue(0);
        } else if (watched == lbObreb) {
            dblObreb->setKeyValue(0);
        } else if (watched == gbOsoby) {
            DBGrid1->clearMarks();
        } else if (auto *e = qobject_cast<QLineEdit *>(watched);
                   e && (e == edPoczatekOd || e == edPoczatekDo || e == edKoniecOd || e == edKoniecDo)) {
            e->clear();
            return true;
        }
    } else if (event->type() == QEvent::FocusIn) {
        // A change of the criteria makes the lists shown stale.
        if (watched == cbJednaOsoba || watched == cbUwzglWlasnosc || watched == cbWlasnosc) {
            ZamknijDzialki();
        } else if (watched != lbJE && watched != lbObreb && watched != gbOsoby) {
            ZamknijDzialki();
            ZamknijUdzialy();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfmPrzeglad_osoby::FormActivate() { CzytajOsoby(); }

// Keeps the current person and the marks by kod, reopens the list for the key, then finds that
// person and marks those persons again when they are still listed.
void TfmPrzeglad_osoby::CzytajOsoby()
{
    // The clerk's current person and marks survive the reading.
    const QVariant biezaca = QOsoby->isActive() && !QOsoby->isEmpty() ? QOsoby->value(QStringLiteral("kod")) : QVariant();
    const QVariantList zaznaczone = DBGrid1->markedValues(QStringLiteral("kod"));
    QOsoby->close();
    QOsoby->setParam(QStringLiteral("kop"), Kop);
    // Panel 0 is cleared before the opening, so a failed open leaves no stale count on show.
    UstawStatus(0, QString());
    QOsoby->open();
    UstawStatus(0, QStringLiteral("OSÓB:") + QString::number(QOsoby->recordCount()));
    if (biezaca.isValid())
        QOsoby->locate(QStringLiteral("kod"), {biezaca});
    DBGrid1->markValues(QStringLiteral("kod"), zaznaczone);
}

// Returns the key's person query text, the same one the list and WybierzOsoby use.
QString TfmPrzeglad_osoby::OsobyKlucza() { return QString::fromUtf8(kOsobyKlucza); }

// Returns 0 when the list is closed or empty, otherwise the current row's kod.
int TfmPrzeglad_osoby::BiezacaOsoba() const
{
    if (!QOsoby->isActive() || QOsoby->isEmpty())
        return 0;
    return QOsoby->value(QStringLiteral("kod")).toInt();
}

// The repaint shows the text at once, before long work that runs without the event loop.
void TfmPrzeglad_osoby::UstawStatus(int panel, const QString &tekst)
{
    Panele[panel]->setText(tekst);
    Panele[panel]->repaint();
}

// A list's count and sums go with it.
void TfmPrzeglad_osoby::ZamknijDzialki()
{
    if (!QDzialki->isActive())
        return;
    // Panel 2 is cleared with panel 1, since the parcel sums are shown there.
    QDzialki->close();
    UstawStatus(1, QString());
    UstawStatus(2, QString());
}

void TfmPrzeglad_osoby::ZamknijUdzialy()
{
    if (!QUdzialy->isActive())
        return;
    // Panel 1 is left alone, because it holds the parcel count and not the shares.
    QUdzialy->close();
    UstawStatus(2, QString());
}

void TfmPrzeglad_osoby::UsunWybraneOsoby()
{
    // Only the chosen-persons rows (co 4) go; the found persons and the parcels stay.
    wykonaj(QStringLiteral("delete from T_WYBOR where kop = :kop and co = 4"), Kop);
}

// Uses the first of these that applies: the current person when Dla jednej osoby is checked, then
// the marked persons, then every listed person. For example, 3 marked of 10 listed gives 3 co 4
// rows. An empty or closed list leaves none.
void TfmPrzeglad_osoby::WybierzOsoby()
{
    // The persons chosen now replace whatever an earlier operation chose.
    UsunWybraneOsoby();
    if (!QOsoby->isActive() || QOsoby->isEmpty())
        return;
    if (cbJednaOsoba->isChecked()) {
        DodajDoWyboru(BiezacaOsoba(), 4, Kop, 0);
        return;
    }
    const QVariantList zaznaczone = DBGrid1->markedValues(QStringLiteral("kod"));
    if (!zaznaczone.isEmpty()) {
        DodajDoWyboru(zaznaczone, 4, Kop);
        return;
    }
    // Every person of the list, in one statement.
    wykonaj(QStringLiteral("insert into T_WYBOR (obiekt, co, kop, obiekt1) select o.kod, 4, :kop::integer, 0 from (")
                + QString::fromUtf8(kOsobyKlucza) + QStringLiteral(") o"),
            Kop);
}

// Fills daty from the four date edits. When they are not valid, it shows the error text and
// returns false.
bool TfmPrzeglad_osoby::SprawdzDaty(persons::DatyPrawa &daty)
{
    daty = persons::SprawdzDatyPrawa({edPoczatekOd->text(), edPoczatekDo->text(), edKoniecOd->text(),
                                      edKoniecDo->text()});
    if (daty.poprawne())
        return true;
    ui::messageBox(daty.blad, QStringLiteral("Błąd"), ui::Icon::Error, ui::btOk, ui::mrOk, this);
    return false;
}

// The dates are checked before anything is written, so invalid dates leave no co 4 rows behind.
// Then the persons are chosen and M_LISTA_DZ_OSOBA runs with the criteria, the key and the area,
// where 0 means no unit or precinct. The share and wszystkie parameters are fixed. Every caller
// removes the co 4 rows afterwards.
bool TfmPrzeglad_osoby::SzukajDzialek()
{
    persons::DatyPrawa daty;
    if (!SprawdzDaty(daty))
        return false;
    WybierzOsoby();
    platform::db::StoredProc sp(dmRolvana->ADO);
    sp.setProcName(QStringLiteral("M_LISTA_DZ_OSOBA"));
    sp.setStatementTimeout(300000);
    sp.setParameter(QStringLiteral("@kch"), cbKCH->currentText().trimmed());
    sp.setParameter(QStringLiteral("@rodzaj"), cbRodzajOsoby->currentText().trimmed());
    sp.setParameter(QStringLiteral("@ul"), 0);
    sp.setParameter(QStringLiteral("@um"), 0);
    sp.setParameter(QStringLiteral("@udzial"), QString());
    sp.setParameter(QStringLiteral("@prawo_start_od"), daty.iso[0]);
    sp.setParameter(QStringLiteral("@prawo_start_do"), daty.iso[1]);
    sp.setParameter(QStringLiteral("@prawo_koniec_od"), daty.iso[2]);
    sp.setParameter(QStringLiteral("@prawo_koniec_do"), daty.iso[3]);
    sp.setParameter(QStringLiteral("@kop"), Kop);
    sp.setParameter(QStringLiteral("@wszystkie"), false);
    sp.setParameter(QStringLiteral("@kje"), dblJE->keyValue().toInt());
    sp.setParameter(QStringLiteral("@ko"), dblObreb->keyValue().toInt());
    sp.execProc();
    return true;
}

// Closes both lists, hides the share grid and lets the wait text paint before the long reading.
void TfmPrzeglad_osoby::btDzialkiClick()
{
    ZamknijDzialki();
    ZamknijUdzialy();
    DBGrid3->setFixedHeight(0);
    UstawStatus(2, QStringLiteral("PRZYGOTOWANIE DANYCH.PROSZĘ CZEKAĆ..."));
    QApplication::processEvents();
    // The chosen persons go when the handler ends, whether the reading succeeded, failed or
    // stopped at the date check.
    NaKoniec usun([this] { UsunWybraneOsoby(); });
    // A failed read leaves neither the wait nor the last count on show.
    platform::db::followMasterRow({QDzialki}, [this] { CzytajDzialki(); }, [this] {
        UstawStatus(1, QString());
        UstawStatus(2, QString());
    });
}

// Reads the key's co 5 parcels, joined to their active holdings (kz null) whose person is a co 4
// row of the key. The resource condition is added only with Uwzg. własn. checked. It then sets the
// counts and sums in panels 1 and 2.
void TfmPrzeglad_osoby::CzytajDzialki()
{
    if (!SzukajDzialek()) {
        UstawStatus(2, QString());
        return;
    }
    ui::WaitCursor czekaj;
    const bool uwzgledniac = cbUwzglWlasnosc->isChecked();
    // The resource value is 1 with Własność checked and 0 otherwise; it is bound only when the
    // condition is in the SQL.
    const int zasob = cbWlasnosc->isChecked() ? 1 : 0;
    QDzialki->setSql(QStringLiteral("select d.kod, d.wartosc, je.nazwa as jedn, ") + QLatin1String(kObrebINumer)
                     + QStringLiteral(",\nd.pow, d.dokl, k.opis as kch_opis, p.ul, p.um, d.zasob, r.opis as rodzaj_opis\n"
                                      "from T_WYBOR w5\n"
                                      "join M_DZIALKA d on d.kod = w5.obiekt and d.kz is null\n"
                                      "join M_OBREBY o on o.kod = d.ko\n"
                                      "join M_JE je on je.kod = o.kje\n"
                                      "join M_PODMIOT p on p.obiekt = d.kod and p.rodzaj_obiekt = public.rodzaj_dzialka() and p.kz is null\n"
                                      "join T_WYBOR w4 on w4.obiekt = p.osoba and w4.kop = w5.kop and w4.co = 4\n"
                                      "left join M_SLOWNIK k on k.kod = p.kch\n"
                                      "left join M_SLOWNIK r on r.kod = p.rodzaj_osoby\n"
                                      "where w5.kop = :kop and w5.co = 5")
                     + warunekZasobu(uwzgledniac)
                     + QStringLiteral("\norder by je.nazwa, obreb, d.n1, d.n2, d.kod"));
    QDzialki->setParam(QStringLiteral("kop"), Kop);
    if (uwzgledniac)
        QDzialki->setParam(QStringLiteral("zasob"), zasob);
    QDzialki->open();
    QDzialki->setDisplayFormat(QStringLiteral("wartosc"), QStringLiteral("######0.00"));

    // The share sums add each row of the list, so a parcel held by several chosen persons counts
    // once per holding.
    persons::SumyDzialek sumy;
    const int kPow = QDzialki->fieldIndex(QStringLiteral("pow")), kWart = QDzialki->fieldIndex(QStringLiteral("wartosc")),
              kUl = QDzialki->fieldIndex(QStringLiteral("ul")), kUm = QDzialki->fieldIndex(QStringLiteral("um"));
    for (int w = 0; w < QDzialki->recordCount(); ++w) {
        const persons::WierszDzialki d = persons::WyliczDzialke(
            liczbaW(QDzialki, w, kPow), liczbaW(QDzialki, w, kWart),
            persons::Udzial(QDzialki->valueAt(w, kUl).toInt(), QDzialki->valueAt(w, kUm).toInt()));
        sumy.powUdzial += d.powUdzial;
        sumy.wartoscUdzial += d.wartoscUdzial;
    }
    // The totals and the count go over all of the key's co 5 parcels, one row each, so the count
    // in panel 1 can differ from the number of list rows. For example, one parcel with two chosen
    // holders shows DZ:1 but two rows.
    Query suma(dmRolvana->ADO);
    suma.setSql(QStringLiteral("select count(*) as ile, coalesce(sum(d.pow), 0) as pow, coalesce(sum(d.wartosc), 0) as wart\n"
                               "from T_WYBOR w join M_DZIALKA d on d.kod = w.obiekt\n"
                               "where w.kop = :kop and w.co = 5")
                + warunekZasobu(uwzgledniac));
    suma.setParam(QStringLiteral("kop"), Kop);
    if (uwzgledniac)
        suma.setParam(QStringLiteral("zasob"), zasob);
    suma.open();
    // The area total is rounded to 4 places and the value total to 2 before OpisSumDzialek formats
    // them.
    sumy.pow = liczba(suma, "pow").rounded(4);
    sumy.wartosc = liczba(suma, "wart").rounded(2);
    UstawStatus(2, persons::OpisSumDzialek(sumy));
    UstawStatus(1, QStringLiteral("DZ:") + QString::number(suma.field(QStringLiteral("ile")).toInt()));
}

// Does nothing when no resource kind is present and runs the summary directly when there is only
// one. With several, it enables only the present codes among the three menu entries and pops the
// menu below the button. A code outside those three runs only when it is the only one.
void TfmPrzeglad_osoby::btZestawDzialekClick()
{
    QZasob->close();
    QZasob->open();
    QList<int> kody;
    for (QZasob->first(); !QZasob->eof(); QZasob->next())
        kody << QZasob->field(0).toInt();
    QZasob->close();
    if (kody.isEmpty())
        return;
    if (kody.size() == 1) {
        ZestawienieUdzialow(kody.first());
        return;
    }
    miGmina->setEnabled(kody.contains(4));
    miSkarb->setEnabled(kody.contains(3));
    miPowiat->setEnabled(kody.contains(36));
    pmZasob->popup(btZestawDzialek->mapToGlobal(QPoint(0, btZestawDzialek->height())));
}

// Looks up the smallest kind-of-person code (dictionary type 12) whose kodSIT is the resource
// code. When there is none, it reports the error and writes nothing.
void TfmPrzeglad_osoby::ZestawienieUdzialow(int kodZasobu)
{
    // The owner's person kind first: without it nothing is written.
    Query rodzaj(dmRolvana->ADO);
    rodzaj.setSql(QStringLiteral("select min(kod) from M_SLOWNIK where typ = 12 and kodSIT = :kod"));
    rodzaj.setParam(QStringLiteral("kod"), kodZasobu);
    rodzaj.open();
    const int KodRodzajuZasobu = rodzaj.field(0).toInt();
    if (rodzaj.field(0).isNull()) {
        ui::messageBox(QStringLiteral("BRAK KODU RODAJU GMINY !"), QStringLiteral("BŁĄD"), ui::Icon::Error, ui::btOk,
                       ui::mrOk, this);
        return;
    }
    ZamknijDzialki();
    ZamknijUdzialy();
    UstawStatus(2, QStringLiteral("GENEROWANIE ZESTAWIENIA.PROSZĘ CZEKAĆ..."));
    DBGrid3->setFixedHeight(250);
    lbGenerowanie->show();
    QApplication::processEvents();
    // On every way out, this hides the generating label and removes the chosen persons.
    NaKoniec koniec([this] {
        lbGenerowanie->hide();
        UsunWybraneOsoby();
    });
    platform::db::followMasterRow({QUdzialy}, [&] { CzytajUdzialy(KodRodzajuZasobu); },
                                  [this] { UstawStatus(2, QString()); });
}

// After the search, T_DZIALKI_UDZIAL_generuj builds the key's share rows, which QUdzialy then
// reads. The resource value is 1 only when both resource boxes are checked. The six figures are
// summed over all rows into panel 2.
void TfmPrzeglad_osoby::CzytajUdzialy(int KodRodzajuZasobu)
{
    if (!SzukajDzialek()) {
        UstawStatus(2, QString());
        return;
    }
    ui::WaitCursor czekaj;
    platform::db::StoredProc sp(dmRolvana->ADO);
    sp.setProcName(QStringLiteral("T_DZIALKI_UDZIAL_generuj"));
    sp.setStatementTimeout(300000);
    sp.setParameter(QStringLiteral("@GMrodzaj"), KodRodzajuZasobu);
    sp.setParameter(QStringLiteral("@kop"), Kop);
    sp.setParameter(QStringLiteral("@uwzgledniac_zasob"), cbUwzglWlasnosc->isChecked());
    sp.setParameter(QStringLiteral("@zasob"), cbUwzglWlasnosc->isChecked() && cbWlasnosc->isChecked() ? 1 : 0);
    sp.execProc();
    QUdzialy->setParam(QStringLiteral("kop"), Kop);
    QUdzialy->open();
    QUdzialy->setDisplayFormat(QStringLiteral("wartosc"), QStringLiteral("######0.00"));
    // The label is hidden as soon as the rows are read; ZestawienieUdzialow hides it again on its
    // way out.
    lbGenerowanie->hide();

    persons::WierszUdzialow sumy;
    auto k = [this](const char *pole) { return QUdzialy->fieldIndex(QLatin1String(pole)); };
    const int kPow = k("pow"), kDokl = k("dokl"), kWart = k("wartosc"), kWl = k("u_wl_gm"), kWu = k("u_wu"),
              kWlWu = k("u_wl_wu_gm");
    for (int w = 0; w < QUdzialy->recordCount(); ++w) {
        const persons::WierszUdzialow r = persons::WyliczUdzialy(
            liczbaW(QUdzialy, w, kPow), QUdzialy->valueAt(w, kDokl).toInt(), liczbaW(QUdzialy, w, kWart),
            liczbaW(QUdzialy, w, kWl), liczbaW(QUdzialy, w, kWu), liczbaW(QUdzialy, w, kWlWu));
        sumy.powWl += r.powWl;
        sumy.powWu += r.powWu;
        sumy.powWlWu += r.powWlWu;
        sumy.wartWl += r.wartWl;
        sumy.wartWu += r.wartWu;
        sumy.wartWlWu += r.wartWlWu;
    }
    UstawStatus(2, persons::OpisSumUdzialow(sumy));
}

// The inner block removes the chosen persons before the window opens, including when the date
// check fails.
void TfmPrzeglad_osoby::btRGRClick()
{
    {
        // The land uses read the parcels only: the persons chosen for them
        // go at once, so that no later operation finds them.
        NaKoniec usun([this] { UsunWybraneOsoby(); });
        if (!SzukajDzialek())
            return;
    }
    // The RGR window is owned by this dialog, opened without waiting, and reads the same key.
    auto *okno = new TfmPrzeglad_osoby_RGR(this);
    const QString osoba = QOsoby->isActive() && !QOsoby->isEmpty() ? QOsoby->value(QStringLiteral("opis")).toString()
                                                                   : QString();
    // The precinct's name goes into the title only when a unit is chosen too.
    const bool jednostka = dblJE->keyValue().toInt() > 0, obreb = dblObreb->keyValue().toInt() > 0;
    okno->setWindowTitle(persons::TytulRGR(cbJednaOsoba->isChecked(), osoba,
                                           jednostka ? dblJE->currentText() : QString(),
                                           jednostka && obreb ? dblObreb->currentText() : QString()));
    okno->Kop = Kop;
    // RodzajGM is the current person's kind only with Bez WU checked and a non-empty list,
    // otherwise 0.
    okno->RodzajGM = cbBezWU->isChecked() && QOsoby->isActive() && !QOsoby->isEmpty()
        ? QOsoby->value(QStringLiteral("rodzaj")).toInt()
        : 0;
    okno->show();
}

// Works only with a current person and a printout handler. It records the person's holding kinds
// (co 10) and parcels (co 9) from active, fee-bearing holdings of the person and its groups, then
// hands the order to WydrukOplat. When no kind is found, it shows a notice and stops there.
void TfmPrzeglad_osoby::btOplatyClick()
{
    if (!QOsoby->isActive() || QOsoby->isEmpty() || !WydrukOplat())
        return;
    const int osoba = BiezacaOsoba();
    UstawStatus(2, QStringLiteral("Przygotowanie praw dla osoby.Proszę czekać..."));
    QApplication::processEvents();
    // The printout's rows go on every way out, errors included.
    NaKoniec usun([this] {
        UstawStatus(2, QStringLiteral("Usuwanie danych tymczasowych.Proszę czekać..."));
        wykonaj(QStringLiteral("delete from T_WIECZYSCI where kop = :kop"), Kop);
        wykonaj(QStringLiteral("delete from T_WYBOR where kop = :kop and co in (9, 10)"), Kop);
        UstawStatus(2, QString());
    });
    // The person with the marriages and groups it belongs to.
    const auto osobaParam = [osoba](Command &c) { c.setParam(QStringLiteral("osoba"), osoba); };
    wykonaj(QStringLiteral("insert into T_WYBOR (obiekt, co, kop, obiekt1)\n"
                           "select distinct p.kch, 10, :kop::integer, 0 from M_PODMIOT p\n"
                           "where p.kz is null and p.oplaty = 1 and p.kch is not null\n"
                           "and p.osoba in (select M_osoba_z_grupami(:osoba))"),
            Kop, osobaParam);
    Query ile(dmRolvana->ADO);
    ile.setSql(QStringLiteral("select count(*) from T_WYBOR where kop = :kop and co = 10"));
    ile.setParam(QStringLiteral("kop"), Kop);
    ile.open();
    if (ile.field(0).toInt() == 0) {
        ui::messageBox(QStringLiteral("BRAK OPŁAT DLA TEJ OSOBY !"), QStringLiteral("INFO"), ui::Icon::Information,
                       ui::btOk, ui::mrOk, this);
        return;
    }
    UstawStatus(2, QStringLiteral("Przygotowanie działek dla osoby.Proszę czekać..."));
    wykonaj(QStringLiteral("insert into T_WYBOR (obiekt, co, kop, obiekt1)\n"
                           "select distinct p.obiekt, 9, :kop::integer, 0 from M_PODMIOT p\n"
                           "where p.kz is null and p.oplaty = 1 and p.rodzaj_obiekt = public.rodzaj_dzialka()\n"
                           "and p.osoba in (select M_osoba_z_grupami(:osoba))"),
            Kop, osobaParam);
    ZlecenieWydrukuOplat zlecenie;
    zlecenie.kop = Kop;
    zlecenie.kodOsoby = osoba;
    zlecenie.wlasciciel = this;
    // The printout's kinds of right are filled for the key by WypelnijRodzajePraw.
    WypelnijRodzajePraw(&zlecenie.rodzaje, Kop);
    UstawStatus(2, QStringLiteral("Przygotowanie opłat do wydruku.Proszę czekać..."));
    // The wait is over once the options window opens.
    zlecenie.przedOpcjami = [this] { UstawStatus(2, QString()); };
    WydrukOplat()(zlecenie);
}

// Prints an image of the whole window.
void TfmPrzeglad_osoby::btDrukClick() { platform::report::printWidgetImage(this, this); }

// Clears the global filter, then runs the filter form modally. Only a result of 0 (search
// abandoned) opens nothing, so a negative result, given when no criterion was set, still opens a
// window with that key.
void PrzegladajOsoby(QWidget *owner)
{
    CzyscFiltrPodmiotu();
    const int kop = PokazFiltrOsoby(owner);
    if (kop == 0)
        return;
    auto *okno = new TfmPrzeglad_osoby(owner);
    okno->Kop = kop;
    okno->show();
}
