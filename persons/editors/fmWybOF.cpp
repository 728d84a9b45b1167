/*
 * A picker lists natural persons whose surname matches the parameter n, ignoring letter case.
 * Nothing in this file sets n or opens QW; FormActivate counts rows only while QW is active.
 * Calculated fields build a display name and an address for each row, and the scrolled and opened
 * signals copy the current row into the detail labels. Choosing a row stores its kod in the global
 * WybranyKod and accepts; abandoning stores 0. The dialog deletes itself once closed, so
 * WybranyKod, not a member, carries the result out.
 */
#include "persons/editors/fmWybOF.h"

#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DBGrid.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

using platform::db::Query;

// Parts are joined without trimming. For example, ("Kowalski", "Jan", "Piotr", "Adam", "", "")
// gives "Kowalski Jan,Piotr rodzice:Adam,", with the comma written even when the mother's name is
// empty. PESEL is added only when it is not blank after trimming.
QString OpisNazwyOsobyF(const QString &nazwisko, const QString &imie1, const QString &imie2,
                        const QString &imieO, const QString &imieM, const QString &pesel)
{
    QString opis = nazwisko + u' ' + imie1;
    if (!imie2.isEmpty())
        opis += u',' + imie2;
    if (!imieO.isEmpty() || !imieM.isEmpty())
        opis += QStringLiteral(" rodzice:") + imieO + u',' + imieM;
    if (!pesel.trimmed().isEmpty())
        opis += QStringLiteral(" PESEL:") + pesel;
    return opis;
}

// The postal code goes in front and the street goes after the place. For example, ("Opole",
// "45-001", "ul.", "Krakowska", "5", "") gives "45-001 Opole ul. Krakowska nrd.:5". Without a
// place the result is empty, whatever else is given.
QString OpisAdresuOsobyF(const QString &miasto, const QString &kodP, const QString &przed,
                         const QString &ulica, const QString &nrd, const QString &nrm)
{
    if (miasto.isEmpty())
        return {};
    QString opis = miasto;
    if (!kodP.isEmpty())
        opis = kodP + u' ' + opis;
    if (!ulica.isEmpty())
        opis += u' ' + przed + u' ' + ulica;
    if (!nrd.isEmpty())
        opis += QStringLiteral(" nrd.:") + nrd;
    if (!nrm.isEmpty())
        opis += QStringLiteral(" nrm.:") + nrm;
    return opis;
}

TfmWybOF::TfmWybOF(QWidget *parent)
    : QDialog(parent),
      QW(new Query(dmRolvana ? dmRolvana->ADO : nullptr, this)),
      dsQW(new platform::db::QueryModel(QW, this)),
      DBGrid1(new platform::ui::DBGrid(this)),
      lbNazwa(new QLabel(this)),
      lbAdres(new QLabel(this)),
      lbPesel(new QLabel(this)),
      lbDokument(new QLabel(this)),
      lbObywatel(new QLabel(this)),
      meUwagi(new QPlainTextEdit(this)),
      btWybierz(new QPushButton(QStringLiteral("&Wybierz"), this)),
      btPorzuc(new QPushButton(QStringLiteral("&Porzuć"), this)),
      SB(new QStatusBar(this)),
      Panel0(new QLabel(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Wybór osoby fizycznej"));
    resize(760, 420);
    // The inner joins keep only persons whose surname and first name are found in M_SLOWNIK, and
    // closed persons (kz set) are left out. The note is joined only when it is open, meaning its
    // kz is empty.
    QW->setSql(QStringLiteral(
        "select o.kod, n.opis as nazwisko, i1.opis as imie1, i2.opis as imie2, io.opis as imieo,\n"
        "       im.opis as imiem, o.pesel, o.rodzaj, o.dokument, o.obywatel,\n"
        "       m.nazwa as miasto, u.przed, u.nazwa as ulica, a.nrd, a.kod_p, o.nrm, uw.tresc\n"
        "from M_OSF o\n"
        "join M_SLOWNIK n on n.kod = o.kn\n"
        "join M_SLOWNIK i1 on i1.kod = o.ki1\n"
        "left join M_SLOWNIK i2 on i2.kod = o.ki2\n"
        "left join M_SLOWNIK io on io.kod = o.kio\n"
        "left join M_SLOWNIK im on im.kod = o.kim\n"
        "left join M_ADRES a on a.kod = o.ka\n"
        "left join M_ULICA u on u.kod = a.ku\n"
        "left join M_miasto m on m.kod = u.km\n"
        "left join M_UWAGI uw on uw.obiekt = o.kod and uw.rodzaj = 236 and uw.kz is null\n"
        "where upper(n.opis) = upper(:n) and o.kz is null\n"
        "order by n.opis, i1.opis, i2.opis, o.kod"));
    // "nazwa" is the only grid column. "adres" appears only in the address label.
    QW->addCalcField(QStringLiteral("nazwa"));
    QW->addCalcField(QStringLiteral("adres"));
    QW->OnCalcFields = [this](Query &q) { QWCalcFields(q); };
    dsQW->setColumns({{QStringLiteral("nazwa"), QStringLiteral("Nazwisko/Imiona")}});
    DBGrid1->setQueryModel(dsQW);
    DBGrid1->setStriped(true);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);

    meUwagi->setReadOnly(true);
    for (QLabel *l : {lbNazwa, lbAdres, lbPesel, lbDokument, lbObywatel})
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    btWybierz->setDefault(true);
    SB->addWidget(Panel0);
    SB->setSizeGripEnabled(false);

    auto *opis = new QFormLayout;
    opis->addRow(QStringLiteral("Nazwisko i imiona:"), lbNazwa);
    opis->addRow(QStringLiteral("Adres:"), lbAdres);
    opis->addRow(QStringLiteral("PESEL:"), lbPesel);
    opis->addRow(QStringLiteral("Dokument:"), lbDokument);
    opis->addRow(QStringLiteral("Obywatelstwo:"), lbObywatel);
    opis->addRow(QStringLiteral("Uwagi:"), meUwagi);
    auto *srodek = new QHBoxLayout;
    srodek->addWidget(DBGrid1, 3);
    srodek->addLayout(opis, 2);
    auto *przyciski = new QHBoxLayout;
    przyciski->addStretch();
    przyciski->addWidget(btWybierz);
    przyciski->addWidget(btPorzuc);
    auto *uklad = new QVBoxLayout(this);
    uklad->addLayout(srodek);
    uklad->addLayout(przyciski);
    uklad->addWidget(SB);

    // Both signals refresh the labels, so they follow the cursor and are also set right after
    // open.
    connect(QW, &Query::scrolled, this, &TfmWybOF::QWAfterScroll);
    connect(QW, &Query::opened, this, &TfmWybOF::QWAfterScroll);
    // A double-click chooses the row, just as "Wybierz" does.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &TfmWybOF::btWybierzClick);
    connect(btWybierz, &QPushButton::clicked, this, &TfmWybOF::btWybierzClick);
    connect(btPorzuc, &QPushButton::clicked, this, &TfmWybOF::btPorzucClick);
}

void TfmWybOF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TfmWybOF::FormActivate()
{
    // WybranyKod is reset on each show, so a closed picker never leaves an earlier choice behind.
    // The count reads 0 while QW is not open.
    WybranyKod = 0;
    Panel0->setText(QStringLiteral("Osób: %1").arg(QW->isActive() ? QW->recordCount() : 0));
    DBGrid1->setFocus();
}

void TfmWybOF::QWCalcFields(Query &q)
{
    auto t = [&q](const char *pole) { return q.field(QLatin1String(pole)).toString(); };
    q.field(QStringLiteral("nazwa"))
        .setValue(OpisNazwyOsobyF(t("nazwisko"), t("imie1"), t("imie2"), t("imieo"), t("imiem"), t("pesel")));
    q.field(QStringLiteral("adres"))
        .setValue(OpisAdresuOsobyF(t("miasto"), t("kod_p"), t("przed"), t("ulica"), t("nrd"), t("nrm")));
}

void TfmWybOF::QWAfterScroll()
{
    const bool wiersz = QW->isActive() && !QW->isEmpty();
    auto t = [&](const char *pole) { return wiersz ? QW->field(QLatin1String(pole)).toString() : QString(); };
    lbNazwa->setText(t("nazwa"));
    lbAdres->setText(t("adres"));
    lbPesel->setText(t("pesel"));
    // The document line appears only when rodzaj is above 0. It is the raw rodzaj value, a space,
    // then dokument; for example, rodzaj 2 and dokument "ABC" give "2 ABC".
    lbDokument->setText(wiersz && QW->field(QStringLiteral("rodzaj")).toInt() > 0
                            ? t("rodzaj") + u' ' + t("dokument")
                            : QString());
    lbObywatel->setText(t("obywatel"));
    meUwagi->setPlainText(t("tresc"));
}

void TfmWybOF::btWybierzClick()
{
    // With no current row, or a kod below 1, the dialog stays open and nothing is chosen.
    if (!QW->isActive() || QW->isEmpty())
        return;
    const int kod = QW->field(QStringLiteral("kod")).toInt();
    if (kod < 1)
        return;
    WybranyKod = kod;
    accept();
}

void TfmWybOF::btPorzucClick()
{
    WybranyKod = 0;
    reject();
}

void TfmWybOF::done(int result)
{
    // QW is closed on accept, reject and Esc alike, because all of them pass through done.
    QW->close();
    QDialog::done(result);
}
