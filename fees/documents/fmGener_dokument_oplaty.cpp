/*
 * A modal dialog that builds a fee-document run's selection in T_WYBOR under a fresh key Kop and
 * then passes it to TGeneracjaDokumentow. The user moves holding kinds into the selection (co 83).
 * The parcel filter pass then adds persons (co 84), parcels (co 85) and address rows (co 86 and
 * 87). QD1 lists the chosen parcels and QP1 the chosen persons, and the synchronisation mode can
 * narrow either list to the other's current row. Every change is a statement on dmRolvana's
 * connection followed by a reopen of the affected queries. The key's rows are deleted and the key
 * released once, by done, close or destruction.
 */
#include "fees/documents/fmGener_dokument_oplaty.h"

#include "app/dmRolvana.h"
#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/RokOplaty.h"
#include "app/Settings.h"
#include "app/TextFormatting.h"
#include "fees/documents/GeneracjaDokumentow.h"
#include "fees/documents/ProgressDlg.h"
#include "fees/SettingsDlg.h"
#include "parcels/filter/fmFILTR_dzialka.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/TransactionGuard.h"
#include "platform/os/IniFile.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/OpenFile.h"
#include "platform/ui/WaitCursor.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

using platform::db::Query;
namespace ui = platform::ui;

namespace {

// Turns a UTF-8 literal into a QString, for the Polish texts of the dialog.
QString S(const char *t) { return QString::fromUtf8(t); }

// Parcel codes are written into the two insert statements as a list of literal codes. A pass over
// N parcels therefore runs two inserts per started batch: 1200 parcels give three batches and six
// inserts.
constexpr int kPartia = 500; // parcels per statement of the filter pass

// Runs one statement with each map entry bound by name. Errors pass to the caller.
void Wykonaj(const QString &sql, const QVariantMap &parametry)
{
    Query q(dmRolvana->ADO);
    q.setSql(sql);
    for (auto it = parametry.begin(); it != parametry.end(); ++it)
        q.setParam(it.key(), it.value());
    q.execSql();
}

} // namespace

TfmGener_dokument_oplaty::TfmGener_dokument_oplaty(QWidget *owner, int kodZmiany)
    : QDialog(owner), kodZmiany_(kodZmiany)
{
    setWindowTitle(S("GENERATOR DOKUMENTÓW "));
    setModal(true);
    // A fresh key, so this window's selection rows never mix with another window's.
    Kop = NowyKod(2);
    // Held while the window is open; what windows that died left goes.
    ZajmijKlucz(Kop);
    FiltrDzialek = new TfmFILTR_dzialka(this);
    // btnFiltrClick shows the filter dialog only through this callable member.
    PokazFiltr = [](TfmFILTR_dzialka &f) { return f.exec(); };

    auto *c = dmRolvana->ADO;
    // QCH lists the kinds (dictionary type 6) not yet chosen under Kop, and QCH1 lists the chosen
    // ones, so each kind is in exactly one of the two lists.
    QCH = new Query(c, this);
    QCH->setSql(QStringLiteral("select kod, opis from M_SLOWNIK s where typ=6 and not exists\n"
                               "(select obiekt from T_WYBOR where co=83 and kop= :kop and obiekt=s.kod)\n"
                               "order by kod"));
    QCH1 = new Query(c, this);
    QCH1->setSql(QStringLiteral("select kod, opis from M_SLOWNIK where typ=6 and\n"
                                "kod in (select obiekt from T_WYBOR where co=83 and kop= :kop)\n"
                                "order by kod"));
    // QD gets its statement from the filter condition in btnFiltrClick.
    QD = new Query(c, this);
    QP = new Query(c, this);
    QD1 = new Query(c, this);
    // With osoba 0 this lists every selected parcel. Otherwise it lists only the selected parcels
    // on which that person has a current fee holding.
    QD1->setSql(QStringLiteral(
        "select je.nazwa || '.' || case o.wyr when 'M' then o.numer else o.nazwa end || '.' ||\n"
        "  d.n1::text || coalesce('/' || d.n2::text, '') as dzialka, d.kod\n"
        "from M_DZIALKA d join M_obreby o on o.kod = d.ko join M_je je on je.kod = o.kje\n"
        "where d.kod in (select obiekt from T_WYBOR where co=85 and kop= :kop) and\n"
        "(:osoba = 0 or d.kod in\n"
        "  (select obiekt from M_PODMIOT where kz is null and oplaty=1 and osoba= :osoba1))\n"
        "order by dzialka"));
    QP1 = new Query(c, this);
    // Names and addresses come with the rows, one statement for the list.
    QP1->setSql(QStringLiteral(
        "select w.rodzaj_osoby, w.osoba, o.opis as cNazwa, o.adres as cAdres\n"
        "from (select distinct obiekt1 as rodzaj_osoby, obiekt as osoba from T_WYBOR\n"
        "      where co=84 and kop=:kop and\n"
        "      (:kd = 0 or obiekt in (select osoba from M_PODMIOT where kz is NULL and obiekt= :kd1))) w\n"
        "left join V_OPIS_OSOBY o on o.kod = w.osoba\n"
        "order by w.rodzaj_osoby, w.osoba"));

    auto siatka = [this](Query *q, const std::vector<platform::db::QueryModel::Column> &kolumny) {
        auto *m = new platform::db::QueryModel(q, this);
        m->setColumns(kolumny);
        auto *siatka = new ui::DBGrid(m, this);
        // Kinds, parcels and addresses whole, across the list's width.
        siatka->horizontalHeader()->setStretchLastSection(true);
        return siatka;
    };
    DBGrid1 = siatka(QCH, {{QStringLiteral("opis"), S("Charakter władania")}});
    // The marks on DBGrid1 choose which kinds btnDopisz adds. The marks on DBGrid3 choose which
    // persons get documents.
    DBGrid1->setMultiSelect(true);
    DBGrid2 = siatka(QCH1, {{QStringLiteral("opis"), S("Wybrane")}});
    DBGrid4 = siatka(QD1, {{QStringLiteral("dzialka"), S("Wybrane działki")}});
    DBGrid3 = siatka(QP1, {{QStringLiteral("cNazwa"), S("Nazwa/Nazwisko")},
                           {QStringLiteral("cAdres"), S("Adres osoby")}});
    DBGrid3->setMultiSelect(true);

    auto przycisk = [this](const char *t) { return new QPushButton(S(t), this); };
    btnDopisz = przycisk("Dopisz >>");
    btnUsun = przycisk("<< Usuń");
    btnWieczysteUz = przycisk("Wieczyste użytkowanie");
    btnFiltr = przycisk("Filtr działki...");
    // Stays off until a kind is chosen (see PrzeliczFiltr and showEvent).
    btnFiltr->setEnabled(false);
    btnUsunOsobe = przycisk("Usuń osobę");
    btnUsunDzialkiOsoby = przycisk("Usuń działki i osoby");
    // These stay off until QP1 has rows (see poOsobach).
    btnUsunOsobe->setEnabled(false);
    btnUsunDzialkiOsoby->setEnabled(false);
    btnPlikWzorcowy = przycisk("...");
    btnPlikUzasadnienia = przycisk("...");
    btnKatalogDocelowy = przycisk("...");
    btnUstawienia = przycisk("Dane do wydruku ...");
    btnGenerujDok = przycisk("Generuj dokumenty");
    btnGenerujDok->setEnabled(false);
    btnPorzuc = przycisk("Porzuć");
    EDplik = new QLineEdit(this);
    edtPlikUzasadnienia = new QLineEdit(this);
    Edit1 = new QLineEdit(this);
    pmUzasadnienie = new QMenu(this);
    QAction *wybierz = pmUzasadnienie->addAction(S("Wybierz..."));
    wybierz->setToolTip(S("Wybierz plik z uzasadnieniem"));
    QAction *edytuj = pmUzasadnienie->addAction(S("Edytuj..."));
    edytuj->setToolTip(S("Edytuj plik z uzasadnieniem"));

    auto *synchro = new QGroupBox(S("Synchronizacja"), this);
    rbBrak = new QRadioButton(S("brak"), synchro);
    rbDzialkaOsoba = new QRadioButton(S("działka -> osoba"), synchro);
    rbOsobaDzialka = new QRadioButton(S("osoba -> działka"), synchro);
    // Mode 2 by default: moving through the persons narrows the parcel list.
    rbOsobaDzialka->setChecked(true);
    auto *ls = new QHBoxLayout(synchro);
    ls->addWidget(rbBrak);
    ls->addWidget(rbDzialkaOsoba);
    ls->addWidget(rbOsobaDzialka);

    SB = new QStatusBar(this);
    // The labels used are 0 (fee year), 2 (number of persons) and 3 (document number or progress
    // text).
    for (QLabel *&p : Panele) {
        p = new QLabel(SB);
        SB->addWidget(p, 1);
    }

    auto *rodzaje = new QGroupBox(S("Wybór charakterów stanu władania"), this);
    auto *lr = new QGridLayout(rodzaje);
    lr->addWidget(DBGrid1, 0, 0, 4, 1);
    lr->addWidget(btnDopisz, 0, 1);
    lr->addWidget(btnUsun, 1, 1);
    lr->addWidget(btnWieczysteUz, 2, 1);
    lr->addWidget(DBGrid2, 0, 2, 4, 1);

    auto *pliki = new QGridLayout;
    pliki->addWidget(new QLabel(S("Plik wzorcowy :"), this), 0, 0);
    pliki->addWidget(EDplik, 0, 1);
    pliki->addWidget(btnPlikWzorcowy, 0, 2);
    pliki->addWidget(new QLabel(S("Plik uzasadnienia :"), this), 1, 0);
    pliki->addWidget(edtPlikUzasadnienia, 1, 1);
    pliki->addWidget(btnPlikUzasadnienia, 1, 2);
    pliki->addWidget(new QLabel(S("Katalog docelowy :"), this), 2, 0);
    pliki->addWidget(Edit1, 2, 1);
    pliki->addWidget(btnKatalogDocelowy, 2, 2);

    auto *listy = new QHBoxLayout;
    listy->addWidget(DBGrid4, 1);
    listy->addWidget(DBGrid3, 2);
    auto *dol = new QHBoxLayout;
    for (QPushButton *b : {btnFiltr, btnUsunOsobe, btnUsunDzialkiOsoby, btnUstawienia, btnGenerujDok,
                           btnPorzuc})
        dol->addWidget(b);
    auto *l = new QVBoxLayout(this);
    l->addWidget(rodzaje);
    l->addWidget(synchro);
    l->addLayout(listy, 1);
    l->addLayout(pliki);
    l->addLayout(dol);
    l->addWidget(SB);
    resize(900, 640);

    {
        TSettings s;
        s.LoadSettings();
        // "BRAK" in the settings means no target directory, so the field is left empty.
        if (s.Katalog() != QStringLiteral("BRAK"))
            Edit1->setText(s.Katalog());
        EDplik->setText(s.Szablon());
        edtPlikUzasadnienia->setText(s.Uzasadnienie());
    }
    OdswiezRokOplaty();

    connect(btnDopisz, &QPushButton::clicked, this, [this] { btnDopiszClick(); });
    connect(btnUsun, &QPushButton::clicked, this, [this] { btnUsunClick(); });
    connect(btnWieczysteUz, &QPushButton::clicked, this, [this] { btnWieczysteUzClick(); });
    connect(btnFiltr, &QPushButton::clicked, this, [this] { btnFiltrClick(); });
    connect(btnUsunOsobe, &QPushButton::clicked, this, [this] { btnUsunOsobeClick(); });
    connect(btnUsunDzialkiOsoby, &QPushButton::clicked, this, [this] { btnUsunDzialkiOsobyClick(); });
    connect(btnGenerujDok, &QPushButton::clicked, this, [this] { btnGenerujDokClick(); });
    connect(btnPorzuc, &QPushButton::clicked, this, [this] { close(); });
    for (QRadioButton *rb : {rbBrak, rbDzialkaOsoba, rbOsobaDzialka})
        connect(rb, &QRadioButton::clicked, this, [this] { RGsynchroClick(); });
    // textEdited fires only on user edits, so the setText inside ZapiszKatalog does not call it
    // again.
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString &t) { ZapiszKatalog(t); });
    connect(btnPlikWzorcowy, &QPushButton::clicked, this, [this] {
        const QString f = QFileDialog::getOpenFileName(this, S("Wybierz plik wzorcowy..."), EDplik->text(),
                                                       S("Pliki RTF (*.rtf);;Wszystkie pliki (*)"));
        if (f.isEmpty())
            return;
        TSettings s;
        s.LoadSettings();
        s.setSzablon(f);
        s.SaveSettings();
        EDplik->setText(f);
    });
    // Edit is offered only when a justification path is shown.
    connect(btnPlikUzasadnienia, &QPushButton::clicked, this, [this, edytuj] {
        edytuj->setEnabled(!edtPlikUzasadnienia->text().isEmpty());
        pmUzasadnienie->popup(btnPlikUzasadnienia->mapToGlobal(QPoint(0, btnPlikUzasadnienia->height())));
    });
    connect(wybierz, &QAction::triggered, this, [this] {
        const QString f = QFileDialog::getOpenFileName(this, S("Wybierz plik z uzasadnieniem..."),
                                                       edtPlikUzasadnienia->text(),
                                                       S("Pliki RTF (*.rtf);;Wszystkie pliki (*)"));
        if (f.isEmpty())
            return;
        TSettings s;
        s.LoadSettings();
        s.setUzasadnienie(f);
        s.SaveSettings();
        edtPlikUzasadnienia->setText(f);
    });
    // Opens the path saved in the settings, not the text in the field.
    connect(edytuj, &QAction::triggered, this, [] {
        TSettings s;
        s.LoadSettings();
        if (s.Uzasadnienie().isEmpty())
            ui::showMessage(S("Nie podano ścieżki do pliku z uzasadnieniem!"));
        else
            ui::openFile(s.Uzasadnienie());
    });
    connect(btnKatalogDocelowy, &QPushButton::clicked, this, [this] {
        const QString k = QFileDialog::getExistingDirectory(
            this, S("Katalog docelowy, w którym umieszczone zostaną dokumenty"), Edit1->text());
        if (!k.isEmpty())
            ZapiszKatalog(k);
    });
    connect(btnUstawienia, &QPushButton::clicked, this, [this] {
        TSettingsDlg dlg(this);
        if (dlg.exec() == QDialog::Accepted)
            PokazNumerDokumentu(dlg.CurrentDocNo);
    });
    // The filter button follows whether any kind is chosen, both after a requery and after an
    // open.
    connect(QCH1, &Query::rowsReset, this, [this] { PrzeliczFiltr(); });
    connect(QCH1, &Query::opened, this, [this] { PrzeliczFiltr(); });
    // The three person buttons are on only while QP1 is open and has rows.
    auto poOsobach = [this] {
        const bool sa = QP1->isActive() && !QP1->isEmpty();
        btnGenerujDok->setEnabled(sa);
        btnUsunDzialkiOsoby->setEnabled(sa);
        btnUsunOsobe->setEnabled(sa);
    };
    connect(QP1, &Query::opened, this, [this, poOsobach] {
        Panele[2]->setText(S("Ilość osób : %1").arg(QP1->recordCount()));
        poOsobach();
    });
    connect(QP1, &Query::rowsReset, this, poOsobach);
    // In mode 1, moving to another parcel reopens the person list for it. Reopens started by
    // OtworzDzialki or OtworzOsoby themselves are ignored while synchronizuje_ is set.
    connect(QD1, &Query::scrolled, this, [this] {
        if (!synchronizuje_ && Synchronizacja() == 1 && QD1->isActive() && !QD1->isEmpty())
            OtworzOsoby(QD1->value(QStringLiteral("kod")).toInt());
    });
    connect(QP1, &Query::scrolled, this, [this] {
        if (!synchronizuje_ && Synchronizacja() == 2 && QP1->isActive() && !QP1->isEmpty())
            OtworzDzialki(QP1->value(QStringLiteral("osoba")).toInt());
    });
    // Clearing the marks makes generation cover every listed person again.
    connect(DBGrid3, &ui::DBGrid::titleClicked, this, [this] { DBGrid3->clearMarks(); });
}

TfmGener_dokument_oplaty::~TfmGener_dokument_oplaty() { UsunWybor(); }

// Runs its work once, however many of the destructor, closeEvent and done call it. It is skipped
// when dmRolvana no longer exists. The flag is set before the delete, so a failed delete is not
// retried and the key is then not released; the error is shown, not thrown, since the destructor
// calls this.
void TfmGener_dokument_oplaty::UsunWybor()
{
    if (wyborUsuniety_ || !dmRolvana)
        return;
    wyborUsuniety_ = true;
    try {
        Wykonaj(QStringLiteral("delete from T_WYBOR where kop=:kop"), {{QStringLiteral("kop"), Kop}});
        ZwolnijKlucz(Kop);
    } catch (const std::exception &e) {
        ui::error(QString::fromUtf8(e.what()));
    }
}

void TfmGener_dokument_oplaty::OdswiezRokOplaty()
{
    TSettings s;
    s.LoadSettings();
    // Shows the fee year saved in the settings in panel 0.
    Panele[0]->setText(TekstRokuOplat(s.RokOplaty()));
}

void TfmGener_dokument_oplaty::PokazNumerDokumentu(const QString &numer)
{
    Panele[3]->setText(S("Bieżący numer dokumentu : %1").arg(numer));
}

// Writes the directory to KXVVelta.ini in KatalogRoboczy, or in the current directory when
// KatalogRoboczy is empty. The field is set only when its text differs, so typing in it does not
// rewrite it.
void TfmGener_dokument_oplaty::ZapiszKatalog(const QString &katalog)
{
    const QString plik = QDir(KatalogRoboczy.isEmpty() ? QDir::currentPath() : KatalogRoboczy)
                             .filePath(QStringLiteral("KXVVelta.ini"));
    platform::os::IniFile(plik).writeString(QStringLiteral("Konfiguracja_Velta"),
                                            QStringLiteral("Katalog"), katalog);
    if (Edit1->text() != katalog)
        Edit1->setText(katalog);
}

// All listed buttons follow wlaczone, except that when they are turned back on btnFiltr follows
// only MoznaZmienic.
void TfmGener_dokument_oplaty::UstawPrzyciski(bool wlaczone)
{
    // The files and the office data a run reads are not changed under it.
    for (QPushButton *b : {btnUsunOsobe, btnWieczysteUz, btnKatalogDocelowy, btnPlikWzorcowy,
                           btnPlikUzasadnienia, btnUstawienia, btnDopisz, btnUsun, btnFiltr,
                           btnUsunDzialkiOsoby, btnGenerujDok, btnPorzuc})
        b->setEnabled(wlaczone);
    if (wlaczone)
        btnFiltr->setEnabled(FiltrDzialek->MoznaZmienic);
}

int TfmGener_dokument_oplaty::Synchronizacja() const
{
    // 0 is none, 1 is parcel to person and 2 is person to parcel; the mode 1 and mode 2 scroll
    // handlers and RGsynchroClick compare against these numbers.
    return rbBrak->isChecked() ? 0 : rbDzialkaOsoba->isChecked() ? 1 : 2;
}

// Checks the button for the mode, then applies the mode to both lists.
void TfmGener_dokument_oplaty::UstawSynchronizacje(int tryb)
{
    (tryb == 0 ? rbBrak : tryb == 1 ? rbDzialkaOsoba : rbOsobaDzialka)->setChecked(true);
    RGsynchroClick();
}

void TfmGener_dokument_oplaty::PrzeliczFiltr()
{
    btnFiltr->setEnabled(QCH1->isActive() && !QCH1->isEmpty());
}

// Both lists reopen together, because adding or removing a kind moves it from one to the other.
void TfmGener_dokument_oplaty::OtworzRodzaje()
{
    QCH->close();
    QCH->setParam(QStringLiteral("kop"), Kop);
    QCH->open();
    QCH1->close();
    QCH1->setParam(QStringLiteral("kop"), Kop);
    QCH1->open();
}

// synchronizuje_ keeps the scroll handlers quiet while QD1 reopens.
void TfmGener_dokument_oplaty::OtworzDzialki(int osoba)
{
    synchronizuje_ = true;
    QD1->close();
    QD1->setParam(QStringLiteral("kop"), Kop);
    QD1->setParam(QStringLiteral("osoba"), osoba);
    QD1->setParam(QStringLiteral("osoba1"), osoba);
    QD1->open();
    synchronizuje_ = false;
}

// synchronizuje_ keeps the scroll handlers quiet while QP1 reopens.
void TfmGener_dokument_oplaty::OtworzOsoby(int kd)
{
    synchronizuje_ = true;
    QP1->close();
    QP1->setParam(QStringLiteral("kop"), Kop);
    QP1->setParam(QStringLiteral("kd"), kd);
    QP1->setParam(QStringLiteral("kd1"), kd);
    QP1->open();
    synchronizuje_ = false;
}

// The kinds are read when the window shows. Filtering needs both a condition the user may change
// and at least one chosen kind.
void TfmGener_dokument_oplaty::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    OtworzRodzaje();
    btnFiltr->setEnabled(FiltrDzialek->MoznaZmienic && QCH1->recordCount() > 0);
}

// Adds every marked kind as a co 83 row, then refreshes both kind lists and the filter button.
void TfmGener_dokument_oplaty::btnDopiszClick()
{
    if (!QCH->isActive() || QCH->isEmpty() || !DBGrid1->hasMarks())
        return;
    DodajDoWyboru(DBGrid1->markedValues(QStringLiteral("kod")), 83, Kop);
    OtworzRodzaje();
    PrzeliczFiltr();
}

// Removes only QCH1's current kind.
void TfmGener_dokument_oplaty::btnUsunClick()
{
    if (!QCH1->isActive() || QCH1->isEmpty())
        return;
    Wykonaj(QStringLiteral("delete from T_WYBOR where kop=:kop and co=83 and obiekt=:kod"),
            {{QStringLiteral("kop"), Kop}, {QStringLiteral("kod"), QCH1->value(QStringLiteral("kod"))}});
    OtworzRodzaje();
    btnFiltr->setEnabled(FiltrDzialek->MoznaZmienic && QCH1->recordCount() > 0);
}

// Chooses every kind whose upper-cased description contains "WIECZYST". QCH is opened here when it
// is closed, because PokazGeneratorDokumentow calls this before the window shows. The codes are
// all read first and added after the loop.
void TfmGener_dokument_oplaty::btnWieczysteUzClick()
{
    if (!QCH->isActive()) {
        QCH->setParam(QStringLiteral("kop"), Kop);
        QCH->open();
    }
    if (QCH->isEmpty())
        return;
    QList<int> kody;
    for (QCH->first(); !QCH->eof(); QCH->next())
        if (NaWielkieLitery(QCH->value(QStringLiteral("opis")).toString()).contains(QStringLiteral("WIECZYST")))
            kody << QCH->value(QStringLiteral("kod")).toInt();
    for (int k : kody)
        DodajDoWyboru(k, 83, Kop, 0);
    OtworzRodzaje();
    btnFiltr->setEnabled(FiltrDzialek->MoznaZmienic && QCH1->recordCount() > 0);
}

// Runs the filter pass: every parcel matching the condition adds its fee holders of the chosen
// kinds as persons, adds itself as a parcel, and then the persons' address rows are rebuilt.
void TfmGener_dokument_oplaty::btnFiltrClick()
{
    // Panel 3 is saved so that it can be restored after the progress text.
    const QString panel3 = Panele[3]->text();
    // A fixed condition, set by PokazGeneratorDokumentow, is used without showing the filter.
    if (FiltrDzialek->MoznaZmienic)
        PokazFiltr(*FiltrDzialek);
    const QString warunek = FiltrDzialek->Warunek;
    if (warunek.isEmpty()) {
        FreeProgressDlg();
        Panele[3]->clear();
        return;
    }
    ui::WaitCursor kursor;
    ShowProgressDlg();
    bool anulowano = false;
    try {
        // One transaction: a cancelled pass leaves nothing it added.
        platform::db::TransactionGuard transakcja(dmRolvana->ADO);
        QD->close();
        // The filter's condition is written into the statement as its where clause.
        QD->setSql(QStringLiteral("select kod, kn, numer from M_DZIALKA d where ") + warunek);
        QD->open();
        ProgressDlg->SetMax(QD->recordCount());
        ProgressDlg->SetRunning(true);
        ProgressDlg->SetCaption(S("GENEROWANIE DZIAŁEK I OSÓB..."));
        // kz 0 puts no limit on the change code; any other value keeps only holdings whose kz1 or
        // kz2 is that code.
        const QVariantMap wspolne{{QStringLiteral("kop"), Kop},
                                  {QStringLiteral("kop1"), Kop},
                                  {QStringLiteral("kz"), kodZmiany_}};
        QStringList partia;
        auto zapiszPartie = [&] {
            if (partia.isEmpty())
                return;
            const QString kody = partia.join(QLatin1Char(','));
            // The predicate shared by both inserts: current fee holdings on a parcel of the batch
            // with a chosen kind.
            const QString holders = QStringLiteral(
                "from M_PODMIOT p where p.oplaty=1 and p.kz is null and p.rodzaj_obiekt=public.rodzaj_dzialka()\n"
                "  and p.obiekt in (") + kody + QStringLiteral(
                ")\n  and p.kch in (select obiekt from T_WYBOR where co=83 and kop=:kop1)\n"
                "  and (:kz = 0 or p.kz1 = :kz or p.kz2 = :kz)");
            // Distinct works only within one batch, so a person holding parcels in two batches
            // gets a row from each; the readers select distinct.
            Wykonaj(QStringLiteral("insert into T_WYBOR (obiekt, co, kop, obiekt1)\n"
                                   "select distinct p.osoba, 84, :kop, p.rodzaj_osoby ") + holders,
                    wspolne);
            // Only parcels with at least one such holding are added. The parcel's kn goes into
            // obiekt1, where kSqlQDO matches the real estate's other parcels.
            Wykonaj(QStringLiteral("insert into T_WYBOR (obiekt, co, kop, obiekt1)\n"
                                   "select d.kod, 85, :kop, d.kn from M_DZIALKA d\n"
                                   "where d.kod in (") + kody + QStringLiteral(
                        ") and exists (select 1 ") + holders + QStringLiteral(" and p.obiekt = d.kod)"),
                    wspolne);
            partia.clear();
        };
        // Cancelling is checked at every row. A cancelled pass leaves the open batch unsaved and
        // skips the commit.
        for (QD->first(); !QD->eof(); QD->next()) {
            ProgressDlg->SetPosition(QD->recNo());
            if (!ProgressDlg->Running()) {
                anulowano = true;
                break;
            }
            ProgressDlg->SetStatus(S("Działka numer: ") + QD->value(QStringLiteral("numer")).toString());
            // The code is written as a number, so the inlined list holds only digits and commas.
            partia << QString::number(QD->value(QStringLiteral("kod")).toLongLong());
            if (partia.size() >= kPartia)
                zapiszPartie();
        }
        QD->close();
        if (!anulowano) {
            // Saves the last batch, which is smaller than kPartia.
            zapiszPartie();
            const QVariantMap kop{{QStringLiteral("kop"), Kop}};
            // The addresses are rebuilt for the whole selection at each pass.
            Wykonaj(QStringLiteral("delete from T_WYBOR where kop=:kop and co in (86, 87)"), kop);
            // The co 86 rows carry an address code in obiekt1 (read as ka) and the co 87 rows
            // carry a number in obiekt2 (read as nrl). Natural and legal persons give their own; a
            // group gives its members' entries from M_OSF.
            const char *const adresy[] = {
                "insert into T_WYBOR (obiekt,co,kop,obiekt1) select kod,86,:kop,ka from M_OSF where kod in "
                "(select obiekt from T_WYBOR where co=84 and kop=:kop) and ka is not null",
                "insert into T_WYBOR (obiekt,co,kop,obiekt1) select kod,86,:kop,ka from M_OSP where kod in "
                "(select obiekt from T_WYBOR where co=84 and kop=:kop) and ka is not null",
                "insert into T_WYBOR (obiekt,co,kop,obiekt2) select kod,87,:kop,nrm from M_OSF where kod in "
                "(select obiekt from T_WYBOR where co=84 and kop=:kop) and nrm is not null",
                "insert into T_WYBOR (obiekt,co,kop,obiekt2) select kod,87,:kop,nrl from M_OSP where kod in "
                "(select obiekt from T_WYBOR where co=84 and kop=:kop) and nrl is not null",
                "insert into T_WYBOR (obiekt,co,kop,obiekt1) select g.kgr,86,:kop,f.ka from M_Grupa g "
                "left join M_OSF f on f.kod = g.osoba where g.kgr in "
                "(select obiekt from T_WYBOR where co=84 and kop=:kop)",
                "insert into T_WYBOR (obiekt,co,kop,obiekt2) select g.kgr,87,:kop,f.nrm from M_Grupa g "
                "left join M_OSF f on f.kod = g.osoba where g.kgr in "
                "(select obiekt from T_WYBOR where co=84 and kop=:kop)"};
            for (const char *sql : adresy)
                Wykonaj(QString::fromLatin1(sql), kop);
            transakcja.commit();
        }
    } catch (...) {
        QD->close();
        FreeProgressDlg();
        Panele[3]->setText(panel3);
        throw;
    }
    // Only a completed pass refreshes the two lists.
    if (!anulowano) {
        Panele[3]->setText(panel3);
        RGsynchroClick();
    }
    FreeProgressDlg();
    Panele[3]->clear();
}

// Reads the current parcel or person before anything reopens. In mode 1 on parcel 42, QD1 reopens
// with every parcel and QP1 with parcel 42's persons. In mode 0 both lists reopen in full.
void TfmGener_dokument_oplaty::RGsynchroClick()
{
    const int tryb = Synchronizacja();
    int kd = 0, osoba = 0;
    if (tryb == 1 && QD1->isActive() && !QD1->isEmpty())
        kd = QD1->value(QStringLiteral("kod")).toInt();
    if (tryb == 2 && QP1->isActive() && !QP1->isEmpty())
        osoba = QP1->value(QStringLiteral("osoba")).toInt();
    OtworzDzialki(osoba);
    OtworzOsoby(kd);
}

// Removes only the person's co 84 rows; parcels and address rows stay.
void TfmGener_dokument_oplaty::btnUsunOsobeClick()
{
    if (!QP1->isActive() || QP1->isEmpty())
        return;
    if (ui::messageBox(S("USUNĄĆ OSOBĘ ?"), S("POTWIERDŹ"), ui::Icon::Question, ui::btYesNo) != ui::mrYes)
        return;
    Wykonaj(QStringLiteral("delete from T_WYBOR where co=84 and obiekt=:osoba and kop=:kop"),
            {{QStringLiteral("osoba"), QP1->value(QStringLiteral("osoba"))}, {QStringLiteral("kop"), Kop}});
    QP1->requery();
}

// Removes every person and parcel of the key but keeps the chosen kinds and the address rows.
void TfmGener_dokument_oplaty::btnUsunDzialkiOsobyClick()
{
    if (ui::messageBox(S("USUNĄĆ WSZYSTKIE DZIAŁKI I OSOBY ?"), S("POTWIERDŹ"), ui::Icon::Question,
                       ui::btYesNo) != ui::mrYes)
        return;
    Wykonaj(QStringLiteral("delete from T_WYBOR where co in (85,84) and kop=:kop"), {{QStringLiteral("kop"), Kop}});
    QD1->requery();
    QP1->requery();
}

// Checks, in order, the template, the justification file, the directory, that all three lists have
// rows, and SprawdzKatalog's verdict. The first failure is reported and the run does not start.
void TfmGener_dokument_oplaty::btnGenerujDokClick()
{
    const QString tytul = windowTitle();
    if (EDplik->text().isEmpty()) {
        ui::messageBox(S("Wybierz plik wzorcowy!"), tytul, ui::Icon::Error);
        btnPlikWzorcowy->setFocus();
        return;
    }
    if (edtPlikUzasadnienia->text().isEmpty()) {
        ui::messageBox(S("Wybierz plik z uzasadnieniem!"), tytul, ui::Icon::Error);
        btnPlikUzasadnienia->setFocus();
        return;
    }
    if (!QFileInfo(Edit1->text()).isDir()) {
        ui::messageBox(S("Podany katalog docelowy nie istnieje."), S("Katalog docelowy"), ui::Icon::Error);
        Edit1->setFocus();
        return;
    }
    if (!QD1->isActive() || QD1->isEmpty() || !QP1->isActive() || QP1->isEmpty() || !QCH1->isActive()
        || QCH1->isEmpty()) {
        ui::messageBox(S("Brak dokumentów do wygenerowania!"), S("Info"), ui::Icon::Warning);
        return;
    }
    const QString brak = TGeneracjaDokumentow::SprawdzKatalog(Edit1->text());
    if (!brak.isEmpty()) {
        ui::messageBox(brak, S("Katalog docelowy"), ui::Icon::Error);
        Edit1->setFocus();
        return;
    }
    ParametryGeneracji p;
    p.kop = Kop;
    p.plikWzorcowy = EDplik->text();
    p.plikUzasadnienia = edtPlikUzasadnienia->text();
    p.katalogDocelowy = Edit1->text();
    // The marked persons, read without moving the list; none marked: all.
    const QVariantList osoby = DBGrid3->markedValues(QStringLiteral("osoba"));
    const QVariantList rodzaje = DBGrid3->markedValues(QStringLiteral("rodzaj_osoby"));
    // The two marked lists are paired by index into (person, kind).
    for (qsizetype i = 0; i < osoby.size(); ++i)
        p.zaznaczone.append({osoby[i].toInt(), rodzaje[i].toInt()});
    TGeneracjaDokumentow run(p);
    // The run asks its yes/no instalment questions through this callback.
    run.pytanieORaty = [](const QString &pytanie) {
        return ui::messageBox(pytanie, S("Raty"), ui::Icon::Warning, ui::btYesNo) == ui::mrYes;
    };
    Panele[3]->setText(S("GENEROWANIE PLIKÓW..."));
    // The controls stay off while files are written.
    UstawPrzyciski(false);
    try {
        const WynikGeneracji w = run.Wykonaj();
        UstawPrzyciski(true);
        PokazNumerDokumentu(w.biezacyNumer);
        // The documents of the others are written; each person left out is
        // named with the reason, in a list that scrolls however long it is.
        const QStringList bledy = w.bledyOplat + w.bledyNazw;
        // The report lists the persons left out, then a blank line and the fee and name errors,
        // then the persons without an address under their own heading. With no one left out, no
        // errors and two persons without an address, the heading is the no-address line and the
        // list holds just those two.
        QStringList linie = w.pominieci;
        if (!linie.isEmpty() && !bledy.isEmpty())
            linie << QString();
        linie += bledy;
        // Persons whose letter went out without an address come last.
        const QString bezAdresu = S("Bez adresu (pismo do uzupełnienia przed wysłaniem):");
        QString naglowek = w.pominieci.isEmpty() ? S("Błędy generatora dokumentów:") : S("Bez dokumentu pozostały osoby:");
        if (linie.isEmpty())
            naglowek = bezAdresu;
        else if (!w.bezAdresu.isEmpty())
            linie << QString() << bezAdresu;
        linie += w.bezAdresu;
        if (!linie.isEmpty())
            ui::listBox(naglowek, linie.join(QLatin1Char('\n')), S("Generator dokumentów"),
                        bledy.isEmpty() ? ui::Icon::Warning : ui::Icon::Error);
    } catch (const EGeneracjaDokumentow &e) {
        UstawPrzyciski(true);
        Panele[3]->setText(S("Błąd generatora dokumentów!"));
        ui::messageBox(S("Błąd generatora dokumentów!\n") + e.message(), S("Generator dokumentów"),
                       ui::Icon::Error);
    }
}

// The user is asked only when kinds or persons are chosen and the filter is changeable. With a
// fixed condition the window closes without asking.
void TfmGener_dokument_oplaty::closeEvent(QCloseEvent *event)
{
    const bool cos = (QCH1->isActive() && !QCH1->isEmpty()) || (QP1->isActive() && !QP1->isEmpty());
    if (cos && FiltrDzialek->MoznaZmienic
        && ui::messageBox(S("Porzucić operację?"), S("Potwierdzenie"), ui::Icon::Question, ui::btYesNo)
               != ui::mrYes) {
        // Ignoring the event keeps the window and its selection.
        event->ignore();
        return;
    }
    UsunWybor();
    QDialog::closeEvent(event);
}

void TfmGener_dokument_oplaty::done(int result)
{
    // Closing through done does not go through closeEvent, so the selection is removed here too.
    UsunWybor();
    QDialog::done(result);
}

// With a condition, the filter is fixed to it. Every perpetual-usufruct kind is chosen and the
// filter pass runs before the window shows; the key is bound because QCH opens before showEvent.
// Returns the dialog's exec result.
int PokazGeneratorDokumentow(const QString &warunek, int kodZmiany, QWidget *wlasciciel)
{
    ui::WaitCursor kursor;
    TfmGener_dokument_oplaty f(wlasciciel, kodZmiany);
    if (!warunek.isEmpty()) {
        f.FiltrDzialek->Warunek = warunek;
        f.FiltrDzialek->MoznaZmienic = false;
        f.QCH->setParam(QStringLiteral("kop"), f.Kop);
        f.QCH1->setParam(QStringLiteral("kop"), f.Kop);
        f.QCH->open();
        f.btnWieczysteUzClick();
        f.btnFiltrClick();
    }
    return f.exec();
}

double DotychczasowaOplataBrutto(int osoba)
{
    try {
        // The amount passes through its text to become a double. On an error the message is shown
        // and 0 returned.
        return OplataDotychczasowa(osoba).toString().toDouble();
    } catch (const std::exception &e) {
        ui::messageBox(S("Błąd w procedurze %1 w module %2.\r\n%3")
                           .arg(QStringLiteral("DotychczasowaOplataBrutto"),
                                QStringLiteral("gener_dokument_oplaty"), QString::fromUtf8(e.what())),
                       S("Generator dokumentów"), ui::Icon::Error);
        return 0;
    }
}
