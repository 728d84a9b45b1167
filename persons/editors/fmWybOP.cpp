/*
 * A picker lists legal persons from M_OSP. The base statement has no WHERE clause; Szukaj appends
 * a caller's tail, sets its parameters and opens the query. Each row joins the dictionary
 * descriptions of kind, register and court, the seat address, and one open note. A calculated
 * field formats the address, and the opened signal and AfterScroll copy the current row into the
 * labels. Choosing stores kod in WybranyKod, and done then turns the modal result into the row's
 * rodzaj_osoby. Abandoning leaves 0 and the ordinary reject result.
 */
#include "persons/editors/fmWybOP.h"

#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DBGrid.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using platform::db::Query;

namespace {

// Each dictionary join is limited to its own typ. The address is joined only when ka is above 0.
// The lateral subquery takes at most one open note, the one with the lowest w.kod, so each entity
// gives one row. The text ends with a newline so that a tail can follow directly.
const char *const zapytanie
    = "select p.kod, p.nazwa, p.regon, p.nip, p.rodzaj_osoby, p.nr_rejestr, p.nrl,\n"
      " r.opis as rodzaj_opis, rj.opis as rejestr_opis, sd.opis as sad_opis,\n"
      " m.nazwa as miasto, u.nazwa as ulica, coalesce(u.przed, '') as przed, a.nrd, a.kod_p,\n"
      " uw.tresc as uwagi\n"
      "from M_OSP p\n"
      "left join M_SLOWNIK r on r.kod = p.rodzaj_osoby and r.typ = 12\n"
      "left join M_SLOWNIK rj on rj.kod = p.rejestr and rj.typ = 18\n"
      "left join M_SLOWNIK sd on sd.kod = p.sad_rejestr and sd.typ = 19\n"
      "left join M_ADRES a on a.kod = p.ka and p.ka > 0\n"
      "left join M_ULICA u on u.kod = a.ku\n"
      "left join M_miasto m on m.kod = u.km\n"
      "left join lateral (select w.tresc from M_UWAGI w\n"
      "  where w.obiekt = p.kod and w.rodzaj = 236 and w.kz is null\n"
      "  order by w.kod limit 1) uw on true\n";

// Returns a trimmed copy. It is used only to test for emptiness; the untrimmed values are what
// gets appended.
QString niepusty(const QString &s)
{
    return s.trimmed();
}

} // namespace

// przed and ulica are joined with no space between them, and the postal code is put in front last.
// For example, ("Opole", "ul. ", "Krakowska", "5", "3", "45-001") gives "45-001 Opole ul.
// Krakowska 5 nrl.:3". An empty or blank place gives an empty result.
QString AdresPodmiotu(const QString &miasto, const QString &przed, const QString &ulica,
                      const QString &nrd, const QString &nrl, const QString &kodP)
{
    if (niepusty(miasto).isEmpty())
        return QString();
    QString adres = miasto;
    if (!niepusty(ulica).isEmpty())
        adres += ' ' + przed + ulica;
    if (!niepusty(nrd).isEmpty())
        adres += ' ' + nrd;
    if (!niepusty(nrl).isEmpty())
        adres += QStringLiteral(" nrl.:") + nrl;
    if (!niepusty(kodP).isEmpty())
        adres = kodP + ' ' + adres;
    return adres;
}

TfmWybOP::TfmWybOP(QWidget *parent)
    : QDialog(parent),
      QOSP(new Query(dmRolvana ? dmRolvana->ADO : nullptr, this)),
      dsOSP(new platform::db::QueryModel(QOSP, this)),
      DBGrid1(new platform::ui::DBGrid(this)),
      lbNazwa(new QLabel(this)),
      lbAdres(new QLabel(this)),
      lbRegon(new QLabel(this)),
      lbNIP(new QLabel(this)),
      lbUwagi(new QLabel(this)),
      lbNrRejestr(new QLabel(this)),
      lbSad(new QLabel(this)),
      lbRejestr(new QLabel(this)),
      StatusBar1(new QLabel(this)),
      btWybierz(new QPushButton(QStringLiteral("&Wybierz"), this)),
      btPorzuc(new QPushButton(QStringLiteral("&Porzuć"), this))
{
    setWindowTitle(QStringLiteral("Wybór osoby prawnej"));
    QOSP->setSql(QString::fromLatin1(zapytanie));
    // Filled by QOSPCalcFields through AdresPodmiotu. nrl comes from M_OSP, not from the address.
    QOSP->addCalcField(QStringLiteral("cAdres"));
    QOSP->OnCalcFields = [this](Query &q) { QOSPCalcFields(q); };
    QOSP->AfterScroll = [this](Query &) { QOSPAfterScroll(); };
    // The labels are also filled or cleared right after each open, not only on scroll.
    connect(QOSP, &Query::opened, this, &TfmWybOP::QOSPAfterScroll);

    dsOSP->setColumns({{QStringLiteral("nazwa"), QStringLiteral("Nazwa")}});
    DBGrid1->setQueryModel(dsOSP);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setMinimumSize(360, 300);

    for (QLabel *l : {lbNazwa, lbAdres, lbUwagi, lbRejestr, lbSad}) {
        l->setWordWrap(true);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    auto *opis = new QFormLayout;
    opis->addRow(QStringLiteral("Nazwa:"), lbNazwa);
    opis->addRow(QStringLiteral("Adres:"), lbAdres);
    opis->addRow(QStringLiteral("REGON:"), lbRegon);
    opis->addRow(QStringLiteral("NIP:"), lbNIP);
    opis->addRow(QStringLiteral("Rejestr:"), lbRejestr);
    opis->addRow(QStringLiteral("Nr w rejestrze:"), lbNrRejestr);
    opis->addRow(QStringLiteral("Sąd:"), lbSad);
    opis->addRow(QStringLiteral("Uwagi:"), lbUwagi);
    auto *gora = new QHBoxLayout;
    gora->addWidget(DBGrid1, 3);
    gora->addLayout(opis, 2);
    auto *przyciski = new QHBoxLayout;
    przyciski->addWidget(StatusBar1, 1);
    przyciski->addWidget(btWybierz);
    przyciski->addWidget(btPorzuc);
    auto *uklad = new QVBoxLayout(this);
    uklad->addLayout(gora, 1);
    uklad->addLayout(przyciski);
    btWybierz->setDefault(true);

    connect(btWybierz, &QPushButton::clicked, this, &TfmWybOP::btWybierzClick);
    connect(btPorzuc, &QPushButton::clicked, this, &TfmWybOP::btPorzucClick);
    // A double-click chooses the row, just as "Wybierz" does.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &TfmWybOP::btWybierzClick);

    // The top left corner of the screen, clear of the editor that asked.
    if (const QScreen *ekran = QGuiApplication::primaryScreen())
        move(ekran->availableGeometry().topLeft());
}

void TfmWybOP::Szukaj(const QString &ogon, const QVariantHash &parametry)
{
    // The query is closed before its SQL changes, and each call rebuilds the SQL from the base
    // text, so an earlier tail never accumulates. Parameters are set by name from the hash; an
    // empty hash sets none.
    QOSP->close();
    QOSP->setSql(QString::fromLatin1(zapytanie) + ogon);
    for (auto it = parametry.begin(); it != parametry.end(); ++it)
        QOSP->setParam(it.key(), it.value());
    QOSP->open();
}

void TfmWybOP::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TfmWybOP::FormActivate()
{
    WybranyKod = 0;
    // Only the bare number is shown. It is 0 while no search has opened the query.
    StatusBar1->setText(QString::number(QOSP->isActive() ? QOSP->recordCount() : 0));
    DBGrid1->setFocus();
}

void TfmWybOP::QOSPCalcFields(Query &q)
{
    q.field(QStringLiteral("cAdres"))
        .setValue(AdresPodmiotu(q.field(QStringLiteral("miasto")).toString(),
                                q.field(QStringLiteral("przed")).toString(),
                                q.field(QStringLiteral("ulica")).toString(),
                                q.field(QStringLiteral("nrd")).toString(),
                                q.field(QStringLiteral("nrl")).toString(),
                                q.field(QStringLiteral("kod_p")).toString()));
}

void TfmWybOP::QOSPAfterScroll()
{
    // Every label is cleared when there is no current row.
    const bool wiersz = QOSP->isActive() && !QOSP->isEmpty();
    auto tekst = [&](const char *pole) {
        return wiersz ? QOSP->field(QString::fromLatin1(pole)).toString() : QString();
    };
    lbNazwa->setText(tekst("nazwa"));
    lbAdres->setText(tekst("cAdres"));
    lbRegon->setText(tekst("regon"));
    lbNIP->setText(tekst("nip"));
    lbUwagi->setText(tekst("uwagi"));
    lbNrRejestr->setText(tekst("nr_rejestr"));
    lbSad->setText(tekst("sad_opis"));
    lbRejestr->setText(tekst("rejestr_opis"));
}

void TfmWybOP::btWybierzClick()
{
    if (!QOSP->isActive() || QOSP->isEmpty())
        return;
    // A kod below 1 is ignored and the picker stays open.
    const int kod = QOSP->field(QStringLiteral("kod")).toInt();
    if (kod < 1)
        return;
    WybranyKod = kod;
    accept();
}

void TfmWybOP::btPorzucClick()
{
    WybranyKod = 0;
    reject();
}

// The chosen entity's kind is the modal result, which the editor stores as
// the holder's person kind.
void TfmWybOP::done(int result)
{
    // The result is replaced only when a key was chosen and a row is current. For example, a row
    // with rodzaj_osoby 3 makes exec() return 3. On abandon, reject's own result is kept.
    if (WybranyKod > 0 && QOSP->isActive() && !QOSP->isEmpty())
        result = QOSP->field(QStringLiteral("rodzaj_osoby")).toInt();
    QOSP->close();
    QDialog::done(result);
}
