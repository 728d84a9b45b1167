/*
 * Picks a street from a query the caller supplies through UstawUlice. The list is narrowed by
 * writing a pattern with % wildcards into the query's c1 and c2 parameters and reopening it.
 * SzukanieNazwy handles type-ahead search in the grid and reports through Label1. BitBtn1 toggles
 * between searching and clearing the pattern; WYBIERZ or a double click stores field 0 of the
 * current row in WybranyKod and accepts, and PORZUĆ rejects. Each showing resets the search state
 * and sets WybranyKod to 0, so the caller must read it after the dialog closes.
 */
#include "parcels/details/fmWyb_UL.h"

#include "app/Globals.h"
#include "app/SzukanieNazwy.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DBGrid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using platform::db::Query;

TfmWyb_UL::TfmWyb_UL(QWidget *parent)
    : QDialog(parent),
      Edit1(new QLineEdit(this)),
      RG(new QGroupBox(this)),
      RG0(new QRadioButton(QStringLiteral("Nazwa pełna &Zaczyna się od :"), RG)),
      RG1(new QRadioButton(QStringLiteral("&Nazwa pełna zawiera frazę :"), RG)),
      BitBtn1(new QPushButton(QStringLiteral("&Szukaj"), this)),
      DBGrid1(new platform::ui::DBGrid(this)),
      Label1(new QLabel(this)),
      BitBtn2(new QPushButton(QStringLiteral("&WYBIERZ"), this)),
      BitBtn3(new QPushButton(QStringLiteral("&PORZUĆ"), this))
{
    setWindowTitle(QStringLiteral("Wybierz ulicę/określenie położenia"));
    resize(460, 480);
    // The phrase-anywhere search is the default.
    RG1->setChecked(true);
    DBGrid1->setStriped(true);
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn3})
        b->setAutoDefault(false);

    // Both radios share RG as parent, so Qt makes them mutually exclusive.
    auto *radio = new QVBoxLayout(RG);
    radio->addWidget(RG0);
    radio->addWidget(RG1);
    auto *szukaj = new QHBoxLayout;
    szukaj->addWidget(Edit1, 1);
    szukaj->addWidget(BitBtn1);
    auto *przyciski = new QHBoxLayout;
    przyciski->addStretch();
    przyciski->addWidget(BitBtn2);
    przyciski->addWidget(BitBtn3);
    auto *uklad = new QVBoxLayout(this);
    uklad->addWidget(RG);
    uklad->addLayout(szukaj);
    uklad->addWidget(DBGrid1, 1);
    uklad->addWidget(Label1);
    uklad->addLayout(przyciski);

    connect(BitBtn1, &QPushButton::clicked, this, &TfmWyb_UL::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfmWyb_UL::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TfmWyb_UL::BitBtn3Click);
    for (QRadioButton *r : {RG0, RG1})
        connect(r, &QRadioButton::clicked, this, [this] { Edit1->setFocus(); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &TfmWyb_UL::BitBtn2Click);
}

// The previous SzukanieNazwy is bound to the old grid query, so it is deleted (a no-op the first
// time, when it is null) and rebuilt for the new one.
void TfmWyb_UL::UstawUlice(platform::db::QueryModel *dsU)
{
    dsU->setColumns({{QStringLiteral("przed"), QStringLiteral("Przedrostek")},
                     {QStringLiteral("nazwa"), QStringLiteral("Nazwa ulicy")}});
    DBGrid1->setQueryModel(dsU);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    delete Szukanie;
    Szukanie = new SzukanieNazwy(DBGrid1, dsU->query(), QStringLiteral("nazwa"), Label1);
}

// Null until UstawUlice has given the grid a model.
Query *TfmWyb_UL::ulice() const { return DBGrid1->query(); }

void TfmWyb_UL::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

// The address form sets the list back to every street of the place each
// time it is activated, so the search starts afresh here too.
void TfmWyb_UL::FormActivate()
{
    szukanie_ = false;
    BitBtn1->setText(QStringLiteral("&Szukaj"));
    // A dialog closed without a pick reports 0.
    WybranyKod = 0;
    DBGrid1->setFocus();
}

void TfmWyb_UL::UstawWzorzec(const QString &wzorzec)
{
    Query *q = ulice();
    if (!q)
        return;
    // The query is closed before its parameters change. Both parameters get the same pattern.
    q->close();
    q->setParam(QStringLiteral("c1"), wzorzec);
    q->setParam(QStringLiteral("c2"), wzorzec);
    q->open();
}

void TfmWyb_UL::BitBtn1Click()
{
    const QString tekst = Edit1->text().trimmed();
    // Example: "kos" becomes "%kos%" with RG1 and "kos%" with RG0. A second press, or a press with
    // empty text, sets the empty pattern, restores the button and clears the edit.
    if (!szukanie_ && !tekst.isEmpty()) {
        UstawWzorzec(RG1->isChecked() ? u'%' + tekst + u'%' : tekst + u'%');
        szukanie_ = true;
        BitBtn1->setText(QStringLiteral("w&Szystkie"));
    } else {
        UstawWzorzec(QStringLiteral(""));
        szukanie_ = false;
        BitBtn1->setText(QStringLiteral("&Szukaj"));
        Edit1->clear();
    }
    // The type-ahead state is reset because the rows under it have changed.
    if (Szukanie)
        Szukanie->Wyczysc();
    DBGrid1->setFocus();
}

void TfmWyb_UL::BitBtn2Click()
{
    Query *q = ulice();
    // On a closed or empty list WybranyKod keeps the 0 set on activation, and the dialog still
    // accepts.
    if (q && q->isActive() && !q->isEmpty())
        WybranyKod = q->field(0).toInt();
    accept();
}

void TfmWyb_UL::BitBtn3Click() { reject(); }
