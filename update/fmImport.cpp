/*
 * Builds and drives the review window of one import run (Kop). It shows person, parcel and holder
 * lists read from the IMP_ staging tables, with a check-box column for each row's zapisac mark,
 * and the run's counts and report. Lists built by budujListe get buttons that call Zaznacz and
 * Wszystkie, which write marks through server functions and then requery and recount. Lists open
 * only when their page is shown, and AfterScroll handlers reload detail lists and panes for the
 * master row. FormShow, run on the first show, decides from the run's state whether the window is
 * view-only.
 */
#include "update/fmImport.h"

#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "platform/db/Command.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/RelatedLists.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Messages.h"
#include "update/repImport.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

using platform::db::Query;
using platform::db::QueryModel;
using platform::ui::DBGrid;

namespace {

// Parcel identifiers, names and addresses are shown whole where the list has
// room for them, not cut at the default column width; the mark's column is
// as narrow as its title and leaves the room to them.
void szerokieKolumny(platform::ui::DBGrid *siatka, const std::vector<std::pair<QString, QString>> &kolumny)
{
    // Names are compared in lower case, so "egOsoba" and "cDZ" match too. Each matching column is
    // set 260 wide.
    static const QStringList szerokie{QStringLiteral("cdz"), QStringLiteral("egosoba"), QStringLiteral("nazwa"),
                                      QStringLiteral("adres")};
    // Index i is the column's place in kolumny. That is also its place in the grid, because
    // callers pass the same list to setColumns.
    for (int i = 0; i < int(kolumny.size()); ++i) {
        const QString pole = kolumny[size_t(i)].first.toLower();
        if (szerokie.contains(pole))
            siatka->setColumnWidth(i, 260);
        else if (pole == QLatin1String("zaz"))
            siatka->setColumnWidth(i, siatka->horizontalHeader()->sectionSizeHint(i));
    }
}

// The mark as the lists show it: a check box.
const QString kZaz = QStringLiteral("case when zapisac = 1 then '\u2611' else '\u2610' end as zaz");
// Parcel number n1, followed by "/n2" only when n2 is not null. For example, n1 12 and n2 3 give
// "12/3". With n2 null, '/' || null is null and coalesce turns it into '', giving "12".
const QString kDzialka = QStringLiteral("d.n1::text || coalesce('/' || d.n2::text, '')");
// Precincts of kind 'M' show their number alone, and all others show name, a space, then number. A
// null wyr falls to the else branch.
const QString kObreb = QStringLiteral("case o.wyr when 'M' then o.numer else o.nazwa || ' ' || o.numer end");

QString adres(Query *q)
{
    // Postal code, town, street and house number are joined with single spaces, and only the ends
    // are trimmed. A flat number is added after a slash: house 5 and flat 2 end as "5/2".
    QString a = QStringList{q->field("kod_p").toString(), q->field("miasto").toString(),
                            q->field("ulica").toString(), q->field("nrd").toString()}
                    .join(' ')
                    .trimmed();
    const QString nrm = q->field("nrm").toString().trimmed();
    if (!nrm.isEmpty())
        a += '/' + nrm;
    return a;
}

QString pole(Query *q, const char *nazwa)
{
    // Gives an empty string for a closed or empty query, or for a field the query does not have.
    // That lets one template serve staged rows and register rows whose columns differ.
    return q->isActive() && !q->isEmpty() && q->fieldIndex(nazwa) >= 0 ? q->field(nazwa).toString()
                                                                        : QString();
}

// Runs a mark's write; the server's refusal (the run has moved on) is shown
// to the clerk and nothing has been written.
bool zapisz(platform::db::Command &c)
{
    try {
        c.execute();
    } catch (const platform::db::DbError &e) {
        platform::ui::error(e.message());
        return false;
    }
    return true;
}

QString tak(int bit)
{
    // Any nonzero value reads as "tak", and zero reads as "nie".
    return bit ? QStringLiteral("tak") : QStringLiteral("nie");
}

} // namespace

TfmImport::TfmImport(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("IMPORT DANYCH Z EWIDENCJI GRUNTÓW"));
    setModal(true);
    resize(1000, 680);
    auto *glowny = new QVBoxLayout(this);
    pageImport = new QTabWidget(this);
    glowny->addWidget(pageImport);
    statusBar = new QStatusBar(this);
    glowny->addWidget(statusBar);

    // Every query of the window runs on the application's main connection.
    auto *c = dmRolvana->ADO;
    // Builds a query owned by the dialog, so it lives as long as the window.
    auto nowa = [&](const QString &sql) {
        auto *q = new Query(c, this);
        q->setSql(sql);
        return q;
    };
    // Builds a read-only grid without mark buttons. Two of its callers pass a query that another
    // grid already shows, so both grids follow the same current row.
    auto siatka = [&](Query *q, const std::vector<std::pair<QString, QString>> &kolumny, QWidget *rodzic) {
        auto *m = new QueryModel(q, this);
        std::vector<QueryModel::Column> k;
        for (const auto &[f, h] : kolumny)
            k.push_back({f, h});
        m->setColumns(k);
        auto *g = new DBGrid(m, rodzic);
        g->setReadOnly(true);
        szerokieKolumny(g, kolumny);
        return g;
    };

    // Persons.
    tsOsoby = new QWidget;
    PageOsoby = new QTabWidget(tsOsoby);
    (new QVBoxLayout(tsOsoby))->addWidget(PageOsoby);
    auto *tsF = new QWidget;
    auto *tsP = new QWidget;
    PageOsoby->addTab(tsF, QStringLiteral("Zmienione &Fizyczne"));
    PageOsoby->addTab(tsP, QStringLiteral("Zmienione &Prawne"));
    new QHBoxLayout(tsF);
    new QHBoxLayout(tsP);
    // Physical persons of this run (osoba_rodzajSIT 0) that are still present, with at least one
    // changed field. concat_ws('' ...) skips null parts, so a person without a second name or
    // PESEL still gets a label.
    budujListe(QFZ, QStringLiteral("QFZ"),
               "select kod, zapisac, " + kZaz + ", osoba, nazwisko, imie1, imie2, imieo, imiem, miasto, teryt,"
               " ulica, nrd, nrm, kod_p, pesel, case rodzaj_dok when 1 then 'NIP' when 2 then 'Nr dowodu'"
               " when 3 then 'Nr paszportu' end as rodzaj_dokumentu, dokument, obywatel,"
               " concat_ws('', nazwisko, ' ', imie1, ',', imie2, ' rodzice:', imieo, ',', imiem, ' PESEL:', pesel) as egOsoba"
               " from IMP_OSOBA where kop = :kop and jest = 1 and osoba_rodzajSIT = 0 and"
               " (zNazwisko = 1 or zImiona = 1 or zRodzice = 1 or zAdres = 1 or zPesel = 1 or zID = 1)"
               " order by nazwisko, imie1, imie2",
               {{"zaz", "Zapisać"}, {"egOsoba", "Osoba"}}, tsF);
    // Legal persons: any kind other than 0 and 1, with the same presence and changed-field rule as
    // QFZ.
    budujListe(QPZ, QStringLiteral("QPZ"),
               "select kod, osoba, osoba_rodzajSIT, zapisac, " + kZaz + ", nazwisko, miasto, teryt, ulica, kod_p,"
               " nrd, nrm, regon, nip, rejestr, nr_rejestr, sad_rejestr, polska"
               " from IMP_OSOBA where kop = :kop and osoba_rodzajSIT not in (0, 1) and jest = 1"
               " and (zNazwisko = 1 or zAdres = 1 or zID = 1 or zSad = 1 or zSklad_spolki = 1) order by nazwisko",
               {{"zaz", "Zapisać"}, {"nazwisko", "Nazwa"}}, tsP);
    // The register's version of a person, keyed by kodSIT. The AfterScroll handler sets kodSIT
    // from the staged row's osoba.
    VF = nowa("select nazwisko, imie1, imie2, imieo, imiem, miasto, ulica, kod_p, nrd, nrm, pesel,"
              " case rodzaj_dok when 1 then 'NIP' when 2 then 'Nr dowodu' when 3 then 'Nr paszportu' end"
              " as rodzaj_dokumentu, dokument from V_OSF where kodSIT = :kodSIT");
    VP = nowa("select nazwa, miasto, ulica, nrd, kod_p, nrm, rejestr, nr_rejestr, sad_rejestr, polska, regon, nip"
              " from V_OSP where kodSIT = :kodSIT");
    // Each group box goes into the page's horizontal layout after the list that budujListe put
    // there. Each page therefore reads: list, EG, ROLVANA.
    auto grupa = [](const QString &tytul, QWidget *rodzic, QLabel *&lb) {
        auto *g = new QGroupBox(tytul, rodzic);
        lb = new QLabel(g);
        lb->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A long name or court breaks into lines instead of widening the
        // window past the screen.
        lb->setWordWrap(true);
        lb->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        (new QVBoxLayout(g))->addWidget(lb);
        rodzic->layout()->addWidget(g);
    };
    grupa(QStringLiteral("EG"), tsF, lbEG);
    grupa(QStringLiteral("ROLVANA"), tsF, lbRolvana);
    grupa(QStringLiteral("EG"), tsP, lbEGP);
    grupa(QStringLiteral("ROLVANA"), tsP, lbRolvanaP);
    // The list and the two panes share the page's width, empty or not: the
    // names in the list, the person's details in the panes. The name takes
    // the list's width beside the mark.
    for (Lista *l : {&QFZ, &QPZ})
        l->grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    for (QWidget *strona : {tsF, tsP}) {
        auto *uklad = qobject_cast<QBoxLayout *>(strona->layout());
        // Index 0 is the list and 1 and 2 are the two panes, so the list takes half of the page's
        // width.
        uklad->setStretch(0, 2);
        uklad->setStretch(1, 1);
        uklad->setStretch(2, 1);
    }
    // A person's register version is read with the move: when it cannot be
    // read (a lost server), its pane is left empty, never with the person
    // shown before.
    QFZ.q->AfterScroll = [this](Query &q) {
        // An empty list closes the register query and clears both panes, so no person from another
        // run is left on screen.
        if (q.isEmpty()) {
            VF->close();
            lbEG->clear();
            lbRolvana->clear();
            return;
        }
        // The EG pane is filled from the staged row itself. Only the ROLVANA pane needs a read
        // from the server.
        lbEG->setText(QStringLiteral("Nazwisko: %1\nPESEL: %2\nImiona: %3 %4\nRodzice: %5 %6\nAdres: %7\n"
                                     "Inny identyfikator: %8 %9")
                          .arg(pole(&q, "nazwisko"), pole(&q, "pesel"), pole(&q, "imie1"), pole(&q, "imie2"),
                               pole(&q, "imieo"), pole(&q, "imiem"), adres(&q), pole(&q, "rodzaj_dokumentu"),
                               pole(&q, "dokument")));
        // Cleared before the read, so a read that throws leaves the pane empty.
        lbRolvana->clear();
        platform::db::followMasterRow({VF}, [&] {
            VF->close();
            // osoba holds the register key the staged row points to.
            VF->setParam("kodSIT", q.field("osoba").value());
            VF->open();
        });
        // An empty VF means the register has no such person, and the pane stays empty.
        lbRolvana->setText(VF->isEmpty() ? QString()
                                         : QStringLiteral("Nazwisko: %1\nPESEL: %2\nImiona: %3 %4\nRodzice: %5 %6\n"
                                                          "Adres: %7\nInny identyfikator: %8 %9")
                                               .arg(pole(VF, "nazwisko"), pole(VF, "pesel"), pole(VF, "imie1"),
                                                    pole(VF, "imie2"), pole(VF, "imieo"), pole(VF, "imiem"),
                                                    adres(VF), pole(VF, "rodzaj_dokumentu"), pole(VF, "dokument")));
    };
    QPZ.q->AfterScroll = [this](Query &q) {
        if (q.isEmpty()) {
            VP->close();
            lbEGP->clear();
            lbRolvanaP->clear();
            return;
        }
        // One template serves both panes. The staged row keeps the name in nazwisko and the
        // register view in nazwa, hence the different field names below.
        const QString wzor = QStringLiteral("Nazwa: %1\nAdres: %2\nREGON: %3\nNIP: %4\nRejestr osób prawnych: %5"
                                            " nr: %6\nSąd rejestrowy: %7\npolska: %8");
        lbEGP->setText(wzor.arg(pole(&q, "nazwisko"), adres(&q), pole(&q, "regon"), pole(&q, "nip"),
                                pole(&q, "rejestr"), pole(&q, "nr_rejestr"), pole(&q, "sad_rejestr"),
                                tak(q.field("polska").toInt())));
        lbRolvanaP->clear();
        platform::db::followMasterRow({VP}, [&] {
            VP->close();
            VP->setParam("kodSIT", q.field("osoba").value());
            VP->open();
        });
        lbRolvanaP->setText(VP->isEmpty() ? QString()
                                          : wzor.arg(pole(VP, "nazwa"), adres(VP), pole(VP, "regon"), pole(VP, "nip"),
                                                     pole(VP, "rejestr"), pole(VP, "nr_rejestr"),
                                                     pole(VP, "sad_rejestr"),
                                                     tak(VP->field("polska").toInt())));
    };

    // Parcels.
    tsDzialki = new QWidget;
    auto *ld = new QVBoxLayout(tsDzialki);
    // Shared FROM clause for QDN and QDZ: the staged parcel with its precinct and unit.
    const QString dzialkiRejestru = " from IMP_DZIALKA d join M_OBREBY o on o.kod = d.ko join M_JE je on je.kod = o.kje";
    // New parcels are staged rows with jest null. powD is rounded to the parcel's own precision,
    // or 4 places when dokl is null. cdz reads parcel-precinct-unit.
    QDN = nowa("select je.nazwa, d.kd, " + kObreb + " as obreb, " + kDzialka + " as dzialka,"
               " round(d.pow, coalesce(d.dokl, 4)) as powD, " + kDzialka + " || '-' || " + kObreb
               + " || '-' || je.nazwa as cdz" + dzialkiRejestru
               + " where d.kop = :kop and d.jest is null order by je.nazwa, obreb, d.n1, d.n2");
    // Changed parcels are those with a changed number or area. cDZ is built the other way round:
    // unit-precinct-parcel.
    QDZ = nowa("select d.kod, je.nazwa, je.teryt, " + kObreb + " as obreb, " + kDzialka + " as dzialka,"
               " round(d.pow, coalesce(d.dokl, 4)) as powD, d.zNumer, d.zPow, je.nazwa || '-' || "
               + kObreb + " || '-' || " + kDzialka + " as cDZ" + dzialkiRejestru
               + " where d.kop = :kop and (d.zNumer = 1 or d.zPow = 1) order by je.nazwa, obreb, d.n1, d.n2");
    // Register parcels with a removal change (kz set) that match a staged parcel of this run
    // through kodSIT = kd. The quoted aliases are the field names that DBGrid13CellClick reads
    // later, such as "Numer działki".
    qrDzialkiDoPrzywrocenia = nowa(
        "select b.kod, j.nazwa as \"Nazwa Je\", o.nazwa as \"Obręb\", b.numer as \"Numer działki\","
        " a.pow as \"Powierzchnia\", a.kz as \"Zmiana usuwająca\", b.kop as \"Nr importu\","
        " i.opis as \"Opis importu\", b.Przywrocic, case when b.Przywrocic = 1 then 'Tak' else 'Nie' end as przyw,"
        " concat_ws('-', b.numer, o.nazwa, j.nazwa) as cDZ"
        " from M_DZIALKA a join IMP_DZIALKA b on a.kodSIT = b.kd join IMPORT i on i.kod = b.kop"
        " join M_OBREBY o on o.kod = a.ko join M_JE j on j.kod = o.kje"
        " where a.kz is not null and b.kop = :kop order by j.nazwa, o.nazwa, b.n1, b.n2");
    auto *gNowe = new QGroupBox(QStringLiteral("Nowe"), tsDzialki);
    // QDN is shown here and again on the holders page as gridQDNP.
    gridQDN = siatka(QDN, {{"cdz", "JE+OBRĘB+DZIAŁKA"}}, gNowe);
    (new QVBoxLayout(gNowe))->addWidget(gridQDN);
    auto *gUsun = new QGroupBox(QStringLiteral("Do usunięcia"), tsDzialki);
    new QVBoxLayout(gUsun);
    // QDU keeps kdM, the register parcel's key, which QPU's filter needs.
    budujListe(QDU, QStringLiteral("QDU"),
               "select kod, nazwa_je, teryt, obreb, nob, kdM, zapisac, " + kZaz + ", " + kDzialka
                   + " as dzialka, " + kDzialka + " || '-' || obreb || '-' || nazwa_je as cDZ"
                     " from IMP_DZIALKA_USUN d where kop = :kop order by nazwa_je, obreb, n1, n2",
               {{"zaz", "Zapisać"}, {"cDZ", "JE+OBRĘB+DZIAŁKA"}}, gUsun);
    auto *gZmien = new QGroupBox(QStringLiteral("Zmienione"), tsDzialki);
    gridQDZ = siatka(QDZ, {{"cDZ", "JE+OBRĘB+DZIAŁKA"}}, gZmien);
    (new QVBoxLayout(gZmien))->addWidget(gridQDZ);
    auto *gPrzyw = new QGroupBox(QStringLiteral("Działki do przywrócenia do zasobu"), tsDzialki);
    // The click handler toggles a row only through the third column, przyw.
    DBGrid13 = siatka(qrDzialkiDoPrzywrocenia,
                      {{"cDZ", "JE+OBRĘB+DZIAŁKA"}, {"Powierzchnia", "Powierzchnia"}, {"przyw", "Przywrócić"}},
                      gPrzyw);
    DBGrid13->setToolTip(QStringLiteral("Działki, które istniały w przeszłości w zasobie i istnieją aktualnie "
                                        "w buforze do zaimportowania"));
    (new QVBoxLayout(gPrzyw))->addWidget(DBGrid13);
    for (auto *g : {gNowe, gUsun, gZmien, gPrzyw})
        ld->addWidget(g);
    connect(DBGrid13, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &i) { DBGrid13CellClick(i.row(), i.column()); });
    pmPrzywroc = new QMenu(this);
    auto *aWszystkie = pmPrzywroc->addAction(QStringLiteral("Przywróć wszystkie działki"));
    auto *aZadna = pmPrzywroc->addAction(QStringLiteral("Nie przywracaj żadnej działki"));
    auto *aPodglad = pmPrzywroc->addAction(QStringLiteral("Podgląd wydruku"));
    auto *aDrukuj = pmPrzywroc->addAction(QStringLiteral("Drukuj"));
    // The restore section alone.
    for (auto [a, drukuj] : {std::pair{aPodglad, false}, std::pair{aDrukuj, true}})
        connect(a, &QAction::triggered, this, [this, drukuj] {
            // Unchecking the boxes fires their toggled signals, which run cbNoweDzialkiClick. The
            // boxes stay as set here until Liczniki next runs.
            cbNoweDzialki->setChecked(false);
            cbDzialkiDoUsuniecia->setChecked(false);
            cbZmienionePodmioty->setChecked(false);
            cbDoPrzywrocenia->setChecked(true);
            WydrukRaportu(drukuj);
        });
    // Menu entries 0 and 1 write all restore marks at once. FormShow disables exactly these two in
    // a view-only window.
    connect(aWszystkie, &QAction::triggered, this, [this] { UpdateStatus(true); });
    connect(aZadna, &QAction::triggered, this, [this] { UpdateStatus(false); });
    // The menu opens at the click point, mapped from the viewport's coordinates to the screen's.
    DBGrid13->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid13, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmPrzywroc->popup(DBGrid13->viewport()->mapToGlobal(p)); });

    // Holders.
    tsPodmioty = new QWidget;
    PagePodmioty = new QTabWidget(tsPodmioty);
    (new QVBoxLayout(tsPodmioty))->addWidget(PagePodmioty);
    auto *tsNowe = new QWidget;
    auto *tsZmien = new QWidget;
    auto *tsUsun = new QWidget;
    PagePodmioty->addTab(tsNowe, QStringLiteral("Nowe"));
    PagePodmioty->addTab(tsZmien, QStringLiteral("Zmienione"));
    PagePodmioty->addTab(tsUsun, QStringLiteral("Do usunięcia"));
    // Every page: the parcels across the page, their holders below it, so
    // that a parcel's text and a holder's name are seen whole.
    for (auto *w : {tsNowe, tsZmien, tsUsun})
        new QVBoxLayout(w);
    auto *podmiotyZmienione = new QHBoxLayout;
    // A column fragment shared by the holder lists. It starts with a comma because each query puts
    // it after kod.
    const QString podmiot = ", nazwa, adres, rodzaj_opis, kch_opis, ul, um, zapisac, " + kZaz;
    // A second grid over QDN. Moving in it moves QDN, and QDN's AfterScroll reloads QPN.
    gridQDNP = siatka(QDN, {{"cdz", "JE-OBRĘB-DZIAŁKA"}, {"powD", "Pow.dz.[ha]"}}, tsNowe);
    tsNowe->layout()->addWidget(gridQDNP);
    // :kd is set by QDN's AfterScroll, and otworz adds :kop.
    budujListe(QPN, QStringLiteral("QPN"),
               "select kod" + podmiot + " from IMP_PODMIOT where kop = :kop and rodzaj_obiekt = public.rodzaj_dzialka() and obiekt = :kd"
               " order by kch_opis, nazwa",
               {{"zaz", "Zapisać"}, {"nazwa", "Osoba"}, {"adres", "adres:"}, {"rodzaj_opis", "rodzaj osoby:"},
                {"kch_opis", "char.st.władania:"}, {"ul", "udział"}, {"um", "/"}},
               tsNowe);
    // Staged parcels still present (jest 1) that have a staged holder, or a holder to delete keyed
    // either by the staged key kd or by the register key kd1.
    QDPZ = nowa("select je.nazwa, d.kd, " + kObreb + " as obreb, d.kd1, " + kDzialka + " as dzialka,"
                " round(d.pow, coalesce(d.dokl, 4)) as powD, " + kDzialka + " || '-' || " + kObreb
                + " || '-' || je.nazwa as cDz"
                  " from IMP_DZIALKA d join gmina.obreby o on o.kod = d.gko join gmina.je je on je.kod = o.kje"
                  " where d.kop = :kop and d.jest = 1 and (d.kd in (select obiekt from IMP_PODMIOT p where p.kop = :kop)"
                  " or d.kd1 in (select obiekt from IMP_PODMIOT_USUN u"
                  " where u.rodzaj_obiekt = public.rodzaj_dzialka_rejestru() and u.kop = :kop) or d.kd in (select obiekt from IMP_PODMIOT_USUN u"
                  " where u.rodzaj_obiekt = public.rodzaj_dzialka() and u.kop = :kop)) order by je.nazwa, obreb, d.n1, d.n2");
    gridQDPZ = siatka(QDPZ, {{"cDz", "JE-OBRĘB-DZIAŁKA"}, {"powD", "Pow.dz.[ha]"}}, tsZmien);
    // The parcel grid gets one part of the height and the holder lists get two.
    qobject_cast<QBoxLayout *>(tsZmien->layout())->addWidget(gridQDPZ, 1);
    qobject_cast<QBoxLayout *>(tsZmien->layout())->addLayout(podmiotyZmienione, 2);
    auto *gNZ = new QGroupBox(QStringLiteral("PODMIOTY NOWE I ZMIENIONE"), tsZmien);
    new QVBoxLayout(gNZ);
    // New and changed holders take three parts of the width, and holders to delete take two.
    podmiotyZmienione->addWidget(gNZ, 3);
    // Status 'N' marks a holder with jest null and 'Z' a changed one. kod_podmM is the register
    // holder's key that DBGrid6DblClick reads.
    budujListe(QPZ1, QStringLiteral("QPZ1"),
               "select case when jest is null then 'N' else 'Z' end as status, kod" + podmiot
                   + ", kod_podmM from IMP_PODMIOT where kop = :kop and rodzaj_obiekt = public.rodzaj_dzialka() and obiekt = :kd"
                     " order by kch_opis, nazwa",
               {{"zaz", "Zapisać"}, {"status", "Status"}, {"nazwa", "Osoba"}, {"ul", "udział"}, {"um", "/"}},
               gNZ);
    DBGrid6 = QPZ1.grid;
    connect(DBGrid6, &QAbstractItemView::doubleClicked, this, [this] { DBGrid6DblClick(); });
    // The register's current holder record, read on demand and closed again at once.
    QP = nowa("select sr.opis as rodzaj_opis, sk.opis as kch_opis, p.ul, p.um from M_PODMIOT p"
              " join M_SLOWNIK sr on sr.kod = p.rodzaj_osoby join M_SLOWNIK sk on sk.kod = p.kch where p.kod = :kod");
    auto *gDU = new QGroupBox(QStringLiteral("PODMIOTY DO USUNIĘCIA"), tsZmien);
    new QVBoxLayout(gDU);
    podmiotyZmienione->addWidget(gDU, 2);
    // The union's halves keep their own keys; the marks are written through them.
    budujListe(QPZ2, QStringLiteral("QPZ2"),
               "select kod" + podmiot + ", kod_podmM from IMP_PODMIOT_USUN where kop = :kop and"
               " ((rodzaj_obiekt = public.rodzaj_dzialka() and obiekt = :kd) or (rodzaj_obiekt = public.rodzaj_dzialka_rejestru() and obiekt = :kd1)) order by nazwa",
               {{"zaz", "zapisać"}, {"nazwa", "osoba"}, {"ul", "udział"}, {"um", "/"}}, gDU);
    // Another grid over QDU's query, so both parcel-deletion grids share a row and QPU follows it.
    gridQDUP = siatka(QDU.q, {{"zaz", "Zapisać"}, {"cDZ", "JE-OBRĘB-DZIAŁKA"}}, tsUsun);
    tsUsun->layout()->addWidget(gridQDUP);
    // Holders to delete, attached to a register parcel; :kd is set from QDU's kdM.
    budujListe(QPU, QStringLiteral("QPU"),
               "select kod" + podmiot + " from IMP_PODMIOT_USUN where kop = :kop and rodzaj_obiekt = public.rodzaj_dzialka_rejestru()"
               " and obiekt = :kd order by kch_opis, nazwa",
               {{"zaz", "Zapisać"}, {"nazwa", "Osoba"}, {"ul", "udział"}, {"um", "/"}}, tsUsun);
    // The holder lists follow their parcel as one step: when one cannot be
    // read, none keeps the rows of the parcel shown before.
    QDN->AfterScroll = [this](Query &q) {
        // An empty parcel list sets kd to null. "obiekt = null" matches nothing, so the holder
        // list opens empty.
        platform::db::followMasterRow({QPN.q}, [&] {
            QPN.q->close();
            QPN.q->setParam("kd", q.isEmpty() ? QVariant() : q.field("kd").value());
            otworz(QPN.q);
        });
    };
    QDPZ->AfterScroll = [this](Query &q) {
        // Both are closed before either reopens, so a read that throws leaves neither showing the
        // last parcel's holders.
        for (Lista *l : {&QPZ1, &QPZ2})
            l->q->close();
        platform::db::followMasterRow({QPZ1.q, QPZ2.q}, [&] {
            for (Lista *l : {&QPZ1, &QPZ2}) {
                // Both lists take kd. Only QPZ2 also takes kd1, since its union half for register
                // parcels matches on the register key.
                l->q->setParam("kd", q.isEmpty() ? QVariant() : q.field("kd").value());
                if (l == &QPZ2)
                    l->q->setParam("kd1", q.isEmpty() ? QVariant() : q.field("kd1").value());
                // otworz closes again, sets :kop and opens.
                otworz(l->q);
            }
        });
    };
    QDU.q->AfterScroll = [this](Query &q) {
        platform::db::followMasterRow({QPU.q}, [&] {
            QPU.q->close();
            // The register key kdM, not the staged kod, because QPU filters on register parcels.
            QPU.q->setParam("kd", q.isEmpty() ? QVariant() : q.field("kdM").value());
            otworz(QPU.q);
        });
    };

    // Counts and the report's options.
    tsStatystyka = new QWidget;
    auto *ls = new QHBoxLayout(tsStatystyka);
    auto *gLiczniki = new QWidget(tsStatystyka);
    auto *ll = new QVBoxLayout(gLiczniki);
    // Each key is a column of IMP_LICZNIKI. Liczniki writes that column's value into the label
    // stored under the same key.
    const std::pair<const char *, const char *> kLiczniki[] = {
        {"nowe_f", "NOWYCH OSÓB FIZYCZNYCH:"},       {"nowe_p", "NOWYCH PRAWNYCH:"},
        {"nowe_g", "NOWYCH PODMIOTÓW GRUPOWYCH:"},   {"zmien_f", "ZMIENIONYCH FIZYCZNYCH:"},
        {"zmien_p", "ZMIENIONYCH PRAWNYCH:"},        {"zmien_g", "ZMIENIONYCH PODM.GRUPOWYCH:"},
        {"nowe_dz", "NOWYCH DZIAŁEK:"},              {"zmien_dz", "DZIAŁEK ZMIENIONYCH:"},
        {"usun_dz", "DZIAŁEK DO USUNIĘCIA:"},        {"nowe_podm", "NOWYCH PODMIOTÓW:"},
        {"zmien_podm", "ZMIENIONYCH PODMIOTÓW:"},    {"usun_podm", "PODMIOTÓW DO USUNIĘCIA:"},
        {"przywroc_dz", "DZIAŁEK DO PRZYWRÓCENIA:"}};
    for (const auto &[klucz, tekst] : kLiczniki) {
        auto *w = new QHBoxLayout;
        w->addWidget(new QLabel(QString::fromUtf8(tekst)));
        auto *lb = new QLabel(QStringLiteral("0"));
        lb->setObjectName(QString::fromUtf8(klucz));
        w->addWidget(lb);
        ll->addLayout(w);
        liczniki.insert(QString::fromUtf8(klucz), lb);
    }
    // The restore counter is also kept apart under its own member.
    lbPrzywrocenie = liczniki.value(QStringLiteral("przywroc_dz"));
    ls->addWidget(gLiczniki);
    auto *gRaport = new QGroupBox(QStringLiteral("Raport z aktualizacji"), tsStatystyka);
    auto *lr = new QVBoxLayout(gRaport);
    cbNoweDzialki = new QCheckBox(QStringLiteral("Nowe działki"));
    cbDzialkiDoUsuniecia = new QCheckBox(QStringLiteral("Działki do usunięcia"));
    cbZmienionePodmioty = new QCheckBox(QStringLiteral("Działki ze zmienionym podmiotem"));
    cbDoPrzywrocenia = new QCheckBox(QStringLiteral("Działki do przywrócenia w zasobie"));
    cbWylaczoneGrupy = new QCheckBox(QStringLiteral("Działki z wyłączonych grup rejestrowych"));
    cbUstawienia = new QCheckBox(QStringLiteral("Ustawienia wydruku"));
    // All five start checked. cbWylaczoneGrupy is not connected because it is the box
    // cbNoweDzialkiClick enables, not one that drives it.
    for (auto *cb : {cbNoweDzialki, cbDzialkiDoUsuniecia, cbZmienionePodmioty, cbDoPrzywrocenia, cbWylaczoneGrupy}) {
        cb->setChecked(true);
        lr->addWidget(cb);
        if (cb != cbWylaczoneGrupy)
            connect(cb, &QCheckBox::toggled, this, [this] { cbNoweDzialkiClick(); });
    }
    lr->addWidget(cbUstawienia);
    btWydruk = new QPushButton(QStringLiteral("Wydruk"));
    btPodglad = new QPushButton(QStringLiteral("Podgląd"));
    lr->addWidget(btWydruk);
    lr->addWidget(btPodglad);
    connect(btWydruk, &QPushButton::clicked, this, [this] { btWydrukClick(); });
    connect(btPodglad, &QPushButton::clicked, this, [this] { btPodgladClick(); });
    ls->addWidget(gRaport);

    pageImport->addTab(tsOsoby, QStringLiteral("&Osoby"));
    pageImport->addTab(tsDzialki, QStringLiteral("&Działki"));
    pageImport->addTab(tsPodmioty, QStringLiteral("&Podmioty"));
    pageImport->addTab(tsStatystyka, QStringLiteral("Statystyka"));
    pageImport->setCurrentWidget(tsStatystyka);
    connect(pageImport, &QTabWidget::currentChanged, this, [this] { pageImportChange(); });
    connect(PageOsoby, &QTabWidget::currentChanged, this, [this] { PageOsobyChange(); });
    // Sets the initial enabled state from the boxes just checked.
    cbNoweDzialkiClick();
}

// Builds a markable list: query, model, read-only grid and, when asked, three buttons. Together
// they go in a vertical layout added to rodzic's box layout. The list's name goes to the server as
// the list argument of the marking functions.
void TfmImport::budujListe(Lista &l, const QString &nazwa, const QString &sql,
                           const std::vector<std::pair<QString, QString>> &kolumny, QWidget *rodzic,
                           bool zPrzyciskami)
{
    l.nazwa = nazwa;
    l.q = new Query(dmRolvana->ADO, this);
    l.q->setSql(sql);
    l.model = new QueryModel(l.q, this);
    std::vector<QueryModel::Column> k;
    for (const auto &[f, h] : kolumny)
        k.push_back({f, h});
    l.model->setColumns(k);
    l.grid = new DBGrid(l.model, rodzic);
    l.grid->setReadOnly(true);
    szerokieKolumny(l.grid, kolumny);
    auto *pion = new QVBoxLayout;
    pion->addWidget(l.grid);
    if (zPrzyciskami) {
        const bool dzialki = nazwa == QLatin1String("QDU");
        // Labels depend on the list. QDU gets short ones; QPZ1 and QPU differ from the rest only
        // in the case of "odznacz".
        l.btZaznacz = new QPushButton(dzialki ? QStringLiteral("Zazn/odzn")
                                              : nazwa == QLatin1String("QPZ1") || nazwa == QLatin1String("QPU")
                                                    ? QStringLiteral("Zaznacz/odznacz")
                                                    : QStringLiteral("Zaznacz/Odznacz"));
        l.btWszystkie = new QPushButton(dzialki ? QStringLiteral("Zazn. wszyst.") : QStringLiteral("Zaznacz wszystkie"));
        l.btZadne = new QPushButton(dzialki ? QStringLiteral("Odzn. wszyst.") : QStringLiteral("Odznacz wszystkie"));
        auto *przyciski = new QHBoxLayout;
        for (auto *b : {l.btZaznacz, l.btWszystkie, l.btZadne})
            przyciski->addWidget(b);
        pion->addLayout(przyciski);
        // The lambdas capture a pointer to the Lista member. It stays valid because the list lives
        // in the dialog with its buttons.
        Lista *p = &l;
        connect(l.btZaznacz, &QPushButton::clicked, this, [this, p] { Zaznacz(*p); });
        connect(l.btWszystkie, &QPushButton::clicked, this, [this, p] { Wszystkie(*p, true); });
        connect(l.btZadne, &QPushButton::clicked, this, [this, p] { Wszystkie(*p, false); });
    }
    // rodzic must already have a box layout; every caller creates one before calling.
    qobject_cast<QBoxLayout *>(rodzic->layout())->addLayout(pion);
}

// :kop is set only when the SQL names it, in any case, so the same call opens queries with or
// without it. Closing first makes a changed parameter take effect.
void TfmImport::otworz(Query *q)
{
    q->close();
    if (q->paramNames().contains(QStringLiteral("kop"), Qt::CaseInsensitive))
        q->setParam("kop", Kop);
    q->open();
}

// A missing parameter gives 0, which Wszystkie turns into null. For example, QFZ has neither, so
// both go as null.
void TfmImport::parametryListy(Lista &l, int &kd, int &kd1) const
{
    kd = l.q->paramNames().contains(QStringLiteral("kd")) ? l.q->param("kd").toInt() : 0;
    kd1 = l.q->paramNames().contains(QStringLiteral("kd1")) ? l.q->param("kd1").toInt() : 0;
}

void TfmImport::odswiezListe(Lista &l, const QVariant &klucz)
{
    // Requeries and moves back to the marked row by kod, then recounts because the mark changes
    // the counts.
    l.q->requeryAndLocate(QStringLiteral("kod"), {klucz});
    Liczniki();
}

QVariant TfmImport::kluczPodswietlonego(const Lista &l) const
{
    // The row the grid highlights: a mark goes to the row the clerk sees.
    return l.grid->highlightedValue(QStringLiteral("kod"));
}

void TfmImport::Zaznacz(Lista &l)
{
    // Nothing is written in a view-only window or on a closed or empty list.
    if (TylkoPodglad || !l.q->isActive() || l.q->isEmpty())
        return;
    const QVariant klucz = kluczPodswietlonego(l);
    // A null key means no row is highlighted.
    if (klucz.isNull())
        return;
    platform::db::Command c(dmRolvana->ADO);
    c.setCommandText(QStringLiteral("select IMP_ZAZNACZ(:kop, :lista, :klucz, null)"));
    c.setParam("kop", Kop);
    c.setParam("lista", l.nazwa);
    c.setParam("klucz", klucz);
    // On the server's refusal, the error is shown and the list is left as it was.
    if (!zapisz(c))
        return;
    odswiezListe(l, klucz);
}

void TfmImport::Wszystkie(Lista &l, bool wartosc)
{
    if (TylkoPodglad || !l.q->isActive())
        return;
    int kd = 0, kd1 = 0;
    parametryListy(l, kd, kd1);
    platform::db::Command c(dmRolvana->ADO);
    c.setCommandText(QStringLiteral("select IMP_ZAZNACZ_WSZYSTKIE(:kop, :lista, :wartosc, :kd, :kd1)"));
    c.setParam("kop", Kop);
    c.setParam("lista", l.nazwa);
    c.setParam("wartosc", wartosc);
    // Zero goes as null, so lists without parcel parameters are sent no parcel. The holder lists
    // send the keys of the parcel they show.
    c.setParam("kd", kd ? QVariant(kd) : QVariant());
    c.setParam("kd1", kd1 ? QVariant(kd1) : QVariant());
    if (!zapisz(c))
        return;
    l.q->requery();
    // Goes back to the first row, since the marks of many rows may have changed.
    l.q->first();
    Liczniki();
}

void TfmImport::UpdateStatus(bool value)
{
    if (TylkoPodglad)
        return;
    platform::db::Command c(dmRolvana->ADO);
    // The restore list uses the three-argument form, without parcel keys.
    c.setCommandText(QStringLiteral("select IMP_ZAZNACZ_WSZYSTKIE(:kop, 'PRZYWROC', :wartosc)"));
    c.setParam("kop", Kop);
    c.setParam("wartosc", value);
    if (!zapisz(c))
        return;
    qrDzialkiDoPrzywrocenia->requery();
}

void TfmImport::DBGrid13CellClick(int row, int column)
{
    auto *m = DBGrid13->queryModel();
    // Only clicks on the przyw column mark. The model's field for the clicked column is compared
    // with the query's field index of przyw.
    if (TylkoPodglad || m->fieldIndex(column) != qrDzialkiDoPrzywrocenia->fieldIndex("przyw"))
        return;
    // Grid rows count from 0 and record numbers from 1.
    qrDzialkiDoPrzywrocenia->setRecNo(row + 1);
    // Read before the requery, so the message names the parcel that was clicked.
    const QString numer = qrDzialkiDoPrzywrocenia->field("Numer działki").toString();
    platform::db::Command c(dmRolvana->ADO);
    c.setCommandText(QStringLiteral("select IMP_ZAZNACZ(:kop, 'PRZYWROC', :klucz, null)"));
    c.setParam("kop", Kop);
    c.setParam("klucz", qrDzialkiDoPrzywrocenia->field("kod").value());
    if (!zapisz(c))
        return;
    qrDzialkiDoPrzywrocenia->requery();
    if (qrDzialkiDoPrzywrocenia->field("Przywrocic").toInt() == 1)
        platform::ui::information(QStringLiteral("Działka %1 zostanie przywrócona do zasobu!").arg(numer));
    else
        platform::ui::information(QStringLiteral("Działka o numerze %1 nie bedzie przywracana do zasobu!").arg(numer));
    // The restore counter changes with the mark.
    Liczniki();
}

void TfmImport::DBGrid6DblClick()
{
    Query *q = QPZ1.q;
    // Only a changed holder ('Z') has a register record to compare. 'N' rows are ignored.
    if (!q->isActive() || q->isEmpty() || q->field("status").toString() != QLatin1String("Z"))
        return;
    QP->close();
    QP->setParam("kod", q->field("kod_podmM").value());
    QP->open();
    if (!QP->isEmpty()) {
        // UdzialTekst formats the share from its two parts, ul and um.
        const QString udzial = UdzialTekst(QP->field("ul").value(), QP->field("um").value());
        platform::ui::messageBox(QStringLiteral("rodzaj:%1\rch.st.wł.:%2\rudział:%3")
                                     .arg(QP->field("rodzaj_opis").toString(), QP->field("kch_opis").toString(), udzial),
                                 QStringLiteral("STAN Z BAZY ROLVANA"), platform::ui::Icon::Information,
                                 platform::ui::btOk);
    }
    QP->close();
}

void TfmImport::cbNoweDzialkiClick()
{
    const bool jakis = cbNoweDzialki->isChecked() || cbDzialkiDoUsuniecia->isChecked()
                       || cbZmienionePodmioty->isChecked() || cbDoPrzywrocenia->isChecked();
    cbWylaczoneGrupy->setEnabled(jakis);
    btWydruk->setEnabled(jakis);
    btPodglad->setEnabled(jakis);
}

void TfmImport::WydrukRaportu(bool drukuj)
{
    // Ignores a second request while a report is running, such as a menu print during a preview.
    if (wydruk_)
        return;
    OpcjeRaportuImportu o;
    o.noweDzialki = cbNoweDzialki->isChecked();
    o.dzialkiDoUsuniecia = cbDzialkiDoUsuniecia->isChecked();
    o.zmienionePodmioty = cbZmienionePodmioty->isChecked();
    o.dzialkiDoPrzywrocenia = cbDoPrzywrocenia->isChecked();
    // The box asks to include the excluded groups, so the option to hide them is its negation.
    o.ukryjWylaczoneGrupy = !cbWylaczoneGrupy->isChecked();
    o.ustawieniaWydruku = cbUstawienia->isChecked();
    wydruk_ = true;
    WydrukRaportuImportu(Kop, o, drukuj, this); // shows its own errors
    wydruk_ = false;
}

void TfmImport::btWydrukClick()
{
    WydrukRaportu(true);
}

void TfmImport::btPodgladClick()
{
    WydrukRaportu(false);
}

void TfmImport::Liczniki()
{
    Query q(dmRolvana->ADO);
    q.setSql(QStringLiteral("select * from IMP_LICZNIKI(:kop)"));
    q.setParam("kop", Kop);
    q.open();
    // Each label is set from the column named by its key, as an integer.
    for (auto it = liczniki.begin(); it != liczniki.end(); ++it)
        it.value()->setText(QString::number(q.field(it.key()).toInt()));
    const int nowe = q.field("nowe_dz").toInt();
    // The boxes for new and deleted parcels follow the counts on every reread, which replaces the
    // clerk's choice. The restore box is only forced off at zero, and cbZmienionePodmioty is left
    // alone.
    cbNoweDzialki->setEnabled(nowe > 0);
    cbNoweDzialki->setChecked(nowe > 0);
    const int usun = q.field("usun_dz").toInt();
    cbDzialkiDoUsuniecia->setEnabled(usun > 0);
    cbDzialkiDoUsuniecia->setChecked(usun > 0);
    const int przyw = q.field("przywroc_dz").toInt();
    cbDoPrzywrocenia->setEnabled(przyw > 0);
    if (przyw == 0)
        cbDoPrzywrocenia->setChecked(false);
}

void TfmImport::FormShow()
{
    Query q(dmRolvana->ADO);
    q.setSql(QStringLiteral("select stan from IMPORT where kod = :kop"));
    q.setParam("kop", Kop);
    q.open();
    // The window is view-only when the run cannot be found or its stan is 2.
    TylkoPodglad = q.isEmpty() || q.field("stan").toInt() == 2;
    if (TylkoPodglad)
        statusBar->showMessage(QStringLiteral("Aktualizacja zakończona - tylko podgląd."));
    // Lists built without buttons hold null pointers, hence the check.
    for (Lista *l : {&QFZ, &QPZ, &QPN, &QPZ1, &QPZ2, &QDU, &QPU})
        for (auto *b : {l->btZaznacz, l->btWszystkie, l->btZadne})
            if (b)
                b->setEnabled(!TylkoPodglad);
    // Entries 0 and 1 write marks. The preview and print entries stay enabled.
    pmPrzywroc->actions().at(0)->setEnabled(!TylkoPodglad);
    pmPrzywroc->actions().at(1)->setEnabled(!TylkoPodglad);
    // The restore marks are the clerk's: showing the form keeps them as he left them.
    otworz(qrDzialkiDoPrzywrocenia);
    // Reads the counts, which also sets the report's boxes.
    FormActivate();
}

void TfmImport::FormActivate()
{
    Liczniki();
}

void TfmImport::PageOsobyChange()
{
    // Page 0 holds physical persons. Only the visible list is kept open.
    if (PageOsoby->currentIndex() == 0) {
        otworz(QFZ.q);
        QPZ.q->close();
    } else {
        otworz(QPZ.q);
        QFZ.q->close();
    }
}

void TfmImport::pageImportChange()
{
    QWidget *w = pageImport->currentWidget();
    if (w == tsOsoby) {
        PageOsobyChange();
    } else if (w == tsDzialki) {
        otworz(QDN);
        otworz(QDU.q);
        otworz(QDZ);
    } else if (w == tsPodmioty) {
        otworz(QDPZ);
        otworz(QDN);
        otworz(QDU.q);
        QDZ->close();
    }
}

void TfmImport::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow runs on the first show only, not when the window is shown again.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

bool TfmImport::event(QEvent *event)
{
    // The counts are read again when the clerk comes back from another
    // window; the activation that follows the show finds them just read.
    if (event->type() == QEvent::WindowDeactivate)
        wrocil_ = true;
    // The activation right after the first show is skipped because FormShow has just read the
    // counts. Later activations after a deactivation reread them.
    if (event->type() == QEvent::WindowActivate && shown_ && wrocil_) {
        wrocil_ = false;
        FormActivate();
    }
    return QDialog::event(event);
}

void PokazImport(int kop, QWidget *owner)
{
    // Kop is set after construction and before exec. The constructor never reads it, and FormShow
    // and the page handlers first read it once the window is shown.
    TfmImport okno(owner);
    okno.Kop = kop;
    okno.exec();
}
