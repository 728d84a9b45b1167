/*
 * Edits one marriage, which is stored as the two M_GRUPA rows sharing its kgr. FormActivate runs
 * after the first show and either clears both panels for a new marriage or reads the two rows in
 * kod order, then fills each panel through sp_czytaj_malzonek. Each spouse's buttons open the
 * natural-person editor, and the WybranyKod value left after it returns decides whether that
 * spouse is replaced. btZapiszClick sends both persons, both row keys and the version that was
 * read to sp_zapisz_malzenstwo. It then places the returned key in Kod and WybranyKod.
 */
#include "persons/editors/fmED_MALZ.h"

#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "persons/editors/PolaOsoby.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/Messages.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

using platform::db::Query;
using platform::db::StoredProc;

TfmED_MALZ::TfmED_MALZ(QWidget *parent)
    : QDialog(parent),
      Malzonek1(utworzPanel(QStringLiteral("Małżonek 1"))),
      Malzonek2(utworzPanel(QStringLiteral("Małżonek 2"))),
      QGrupa(new Query(dmRolvana->ADO, this)),
      sp_czytaj_malzonek(new StoredProc(dmRolvana->ADO, this)),
      sp_zapisz_malzenstwo(new StoredProc(dmRolvana->ADO, this)),
      btWymien1(new QPushButton(QStringLiteral("&Wymień osobę"), this)),
      btWymien2(new QPushButton(QStringLiteral("W&Ymień osobę"), this)),
      btDane1(new QPushButton(QStringLiteral("Zmień &Dane osobowe"), this)),
      btDane2(new QPushButton(QStringLiteral("Z&Mień dane osobowe"), this)),
      btZapisz(new QPushButton(QStringLiteral("&Zapisz małżeństwo"), this)),
      btPorzuc(new QPushButton(QStringLiteral("&Porzuć"), this))
{
    setWindowTitle(QStringLiteral("Małżeństwo"));
    // Wide enough for a name and an address of 110 characters on two lines.
    setMinimumWidth(560);
    // Both rows come back with the same wersja, because it is computed from kgr and not from the
    // row.
    QGrupa->setSql(QStringLiteral(
        "select kod, osoba, malzenstwo_wersja(kgr) as wersja from M_GRUPA where kgr = :kgr order by kod"));
    sp_czytaj_malzonek->setProcName(QStringLiteral("M_czytaj_malzonek;1"));
    sp_zapisz_malzenstwo->setProcName(QStringLiteral("M_zapisz_malzenstwo;1"));

    auto przyciskiPanelu = [](QGroupBox *gb, QPushButton *wymien, QPushButton *dane) {
        auto *rzad = new QHBoxLayout;
        rzad->addWidget(wymien);
        rzad->addWidget(dane);
        rzad->addStretch();
        // The cast holds because utworzPanel gives every group box a QFormLayout.
        static_cast<QFormLayout *>(gb->layout())->addRow(rzad);
    };
    przyciskiPanelu(Malzonek1.gb, btWymien1, btDane1);
    przyciskiPanelu(Malzonek2.gb, btWymien2, btDane2);

    auto *przyciski = new QHBoxLayout;
    przyciski->addStretch();
    przyciski->addWidget(btZapisz);
    przyciski->addWidget(btPorzuc);
    auto *uklad = new QVBoxLayout(this);
    uklad->addWidget(Malzonek1.gb);
    uklad->addWidget(Malzonek2.gb);
    uklad->addLayout(przyciski);
    // With auto-default off, Enter in the dialog does not click a replace or save button.
    for (QPushButton *b : {btWymien1, btWymien2, btDane1, btDane2, btZapisz, btPorzuc})
        b->setAutoDefault(false);

    connect(btWymien1, &QPushButton::clicked, this, &TfmED_MALZ::btWymien1Click);
    connect(btWymien2, &QPushButton::clicked, this, &TfmED_MALZ::btWymien2Click);
    connect(btDane1, &QPushButton::clicked, this, &TfmED_MALZ::btDane1Click);
    connect(btDane2, &QPushButton::clicked, this, &TfmED_MALZ::btDane2Click);
    connect(btZapisz, &QPushButton::clicked, this, &TfmED_MALZ::btZapiszClick);
    connect(btPorzuc, &QPushButton::clicked, this, &TfmED_MALZ::btPorzucClick);
    // This resets WybranyKod to 0, so a window closed without saving leaves 0 there.
    FormCreate();
}

TfmED_MALZ::Panel TfmED_MALZ::utworzPanel(const QString &tytul)
{
    Panel p{};
    p.gb = new QGroupBox(tytul, this);
    auto *pola = new QFormLayout(p.gb);
    // A label without a caption is added as a full-width row, which is how the name and address
    // get the whole panel width. Every label is selectable so the clerk can copy values such as
    // the PESEL.
    auto etykieta = [&](const QString &opis) {
        auto *l = new QLabel(p.gb);
        l->setWordWrap(true);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (opis.isEmpty())
            pola->addRow(l);
        else
            pola->addRow(opis, l);
        return l;
    };
    p.lbNazwa = etykieta(QString());
    p.lbAdres = etykieta(QString());
    p.lbPesel = etykieta(QStringLiteral("PESEL:"));
    p.lbId = etykieta(QStringLiteral("INNY ID.:"));
    p.lbPlec = etykieta(QStringLiteral("Płeć:"));
    p.lbObywatel = etykieta(QStringLiteral("Obywatelstwo:"));
    p.lbUwagi = etykieta(QStringLiteral("uwagi:"));
    QFont pogrubiona = p.lbNazwa->font();
    pogrubiona.setBold(true);
    p.lbNazwa->setFont(pogrubiona);
    return p;
}

void TfmED_MALZ::FormCreate()
{
    // The constructor leaves Kod at 0. Callers set Kod after construction and before the window is
    // shown, because activation reads Kod only after the first show.
    WybranyKod = 0;
    Zmieniono = false;
    Kod = Osoba1 = Osoba2 = KodGrupy1 = KodGrupy2 = 0;
    Wersja_.clear();
}

// Activation reads the marriage once, after the window is up, so that a
// marriage that is not there can close the window again.
void TfmED_MALZ::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    AktywujPoPokazaniu(this, aktywowano_, [this] { FormActivate(); });
}

void TfmED_MALZ::FormActivate()
{
    aktywowano_ = true;
    if (Kod <= 0) {
        setWindowTitle(QStringLiteral("Nowe małżeństwo"));
        btWymien1->setText(QStringLiteral("&Wpisz osobę"));
        btWymien2->setText(QStringLiteral("wpi&Sz osobę"));
        for (Panel *p : {&Malzonek1, &Malzonek2})
            for (QLabel *l : {p->lbNazwa, p->lbAdres, p->lbPesel, p->lbId, p->lbPlec, p->lbObywatel,
                              p->lbUwagi})
                l->clear();
        // These buttons are hidden because a new marriage has no spouse whose data could be
        // changed.
        btDane1->hide();
        btDane2->hide();
        return;
    }
    setWindowTitle(QStringLiteral("Edycja małżeństwa"));
    QGrupa->close();
    QGrupa->setParam(QStringLiteral("kgr"), Kod);
    QGrupa->open();
    // Exactly two rows are required. Zero rows means the key is unknown, and one row or three rows
    // cannot be split into two spouses.
    if (QGrupa->recordCount() != 2) {
        QGrupa->close();
        // Not a marriage: this window closes, the program goes on.
        platform::ui::messageBox(QStringLiteral("Brak małżeństwa:") + QString::number(Kod),
                                 QStringLiteral("BłĄD SYTEMU"), platform::ui::Icon::Error);
        WybranyKod = 0;
        reject();
        return;
    }
    // The kod ordering fixes which row belongs to spouse 1, and KodGrupy1 and KodGrupy2 are kept
    // so the save updates those same rows.
    QGrupa->first();
    Wersja_ = QGrupa->field(QStringLiteral("wersja")).toString();
    Osoba1 = QGrupa->field(QStringLiteral("osoba")).toInt();
    KodGrupy1 = QGrupa->field(QStringLiteral("kod")).toInt();
    QGrupa->next();
    Osoba2 = QGrupa->field(QStringLiteral("osoba")).toInt();
    KodGrupy2 = QGrupa->field(QStringLiteral("kod")).toInt();
    QGrupa->close();
    czytajMalzonka(Osoba1, Malzonek1);
    czytajMalzonka(Osoba2, Malzonek2);
}

void TfmED_MALZ::czytajMalzonka(int osoba, Panel &panel)
{
    // The procedure returns the spouse's texts in output parameters, which are read back only
    // after execProc.
    StoredProc *sp = sp_czytaj_malzonek;
    sp->clearParameters();
    sp->setParameter(QStringLiteral("@kof"), osoba);
    sp->execProc();
    auto tekst
        = [sp](const char *nazwa) { return sp->parameter(QString::fromLatin1(nazwa)).toString(); };
    panel.lbNazwa->setText(tekst("@nazwa1"));
    panel.lbAdres->setText(tekst("@adres1"));
    panel.lbPesel->setText(tekst("@pesel1"));
    panel.lbId->setText(tekst("@id1"));
    panel.lbPlec->setText(tekst("@plec1"));
    panel.lbObywatel->setText(tekst("@obywatel1"));
    panel.lbUwagi->setText(tekst("@uwagi1"));
    // The window grows with the texts read, so that no address is cut.
    adjustSize();
}

// The natural-person editor on the spouse (a new person while unset); the
// person it returns becomes the spouse.
void TfmED_MALZ::wymien(int &osoba, Panel &panel)
{
    // Only a positive WybranyKod after this call counts as a person returned from the editor. A
    // value of 0 leaves the spouse unchanged.
    OtworzOsobeFizyczna(osoba);
    if (WybranyKod <= 0)
        return;
    // Zmieniono is set only when a different person is returned. For example, with Osoba1 = 0 a
    // returned 57 sets Zmieniono and Osoba1 = 57, while getting 57 back for Osoba1 = 57 leaves
    // Zmieniono as it was.
    if (WybranyKod != osoba)
        Zmieniono = true;
    osoba = WybranyKod;
    // The shared code is reset so that a later check does not mistake it for a fresh choice.
    WybranyKod = 0;
    czytajMalzonka(osoba, panel);
}

// The spouse's personal data changed in the natural-person editor; the
// spouse stays the same.
void TfmED_MALZ::zmienDane(int osoba, Panel &panel)
{
    OtworzOsobeFizyczna(osoba);
    if (WybranyKod <= 0)
        return;
    // Zmieniono stays unset, so editing personal data alone does not make the marriage savable.
    WybranyKod = 0;
    czytajMalzonka(osoba, panel);
}

void TfmED_MALZ::btWymien1Click()
{
    wymien(Osoba1, Malzonek1);
}
void TfmED_MALZ::btWymien2Click()
{
    wymien(Osoba2, Malzonek2);
}
void TfmED_MALZ::btDane1Click()
{
    zmienDane(Osoba1, Malzonek1);
}
void TfmED_MALZ::btDane2Click()
{
    zmienDane(Osoba2, Malzonek2);
}

void TfmED_MALZ::btZapiszClick()
{
    // Returning here keeps the window open without any message, for example when only one spouse
    // has been entered.
    if (Osoba1 <= 0 || Osoba2 <= 0 || !Zmieniono)
        return;
    StoredProc *sp = sp_zapisz_malzenstwo;
    sp->clearParameters();
    sp->setParameter(QStringLiteral("@km"), Kod);
    sp->setParameter(QStringLiteral("@of1"), Osoba1);
    sp->setParameter(QStringLiteral("@of2"), Osoba2);
    sp->setParameter(QStringLiteral("@kod1"), KodGrupy1);
    sp->setParameter(QStringLiteral("@kod2"), KodGrupy2);
    // The version is sent only for an existing marriage. A new marriage sends a null value because
    // there is nothing to compare.
    sp->setParameter(QStringLiteral("@kz"), 1);
    // The version read: a marriage another clerk saved meanwhile is refused.
    sp->setParameter(QStringLiteral("@wersja"), Kod > 0 ? QVariant(Wersja_) : QVariant());
    sp->execProc();
    Kod = sp->parameter(QStringLiteral("@RETURN_VALUE")).toInt();
    WybranyKod = Kod;
    accept();
}

void TfmED_MALZ::btPorzucClick()
{
    reject();
}

void TfmED_MALZ::UkryjPrzyciski()
{
    for (QPushButton *b : {btWymien1, btZapisz, btWymien2, btPorzuc, btDane1, btDane2})
        b->hide();
}

int EdytujMalzenstwo(int kod, QWidget *wlasciciel)
{
    // The unique_ptr deletes the dialog on return, even though it also has a parent.
    auto fm = std::make_unique<TfmED_MALZ>(wlasciciel);
    fm->Kod = kod;
    return fm->exec();
}

void PokazMalzenstwoWidok(int kod, QWidget *wlasciciel)
{
    auto *fm = new TfmED_MALZ(wlasciciel);
    // The window deletes itself on close, because no caller holds it after show().
    fm->setAttribute(Qt::WA_DeleteOnClose);
    fm->Kod = kod;
    // The buttons are hidden before show, so the view is never briefly editable.
    fm->UkryjPrzyciski();
    fm->show();
}
