/*
 * Searches M_UMOWA by criteria typed into the dialog and returns the chosen contract's key.
 * btSzukajClick gathers the texts into KryteriaFiltruUmow and gets from WarunekFiltruUmow either a
 * condition with its parameters or an error. It then reopens QU on the base statement plus that
 * condition, and the grid shows QU through dsU. btWybierzClick, also run by a double click, reads
 * kod from the current row. The lists of kinds and ways of use are filled once, in the
 * constructor.
 */
#include "persons/records/fmWybUmowa.h"

#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "persons/records/FiltrUmow.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/Messages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using platform::db::Query;

namespace {

// One mask, in the yyyy-MM-dd shape the date columns are shown in, serves all four date edits.
const QString kMaskaDaty = QStringLiteral("9999-99-99;1;_");

} // namespace

TfmWybUmowa::TfmWybUmowa(QWidget *parent)
    : QDialog(parent),
      QU(new Query(dmRolvana ? dmRolvana->ADO : nullptr, this)),
      dsU(new platform::db::QueryModel(QU, this)),
      DBGrid1(new platform::ui::DBGrid(dsU, this)),
      cbRodzaj(new QComboBox(this)),
      cbSposob(new QComboBox(this)),
      edSygnatura(new QLineEdit(this)),
      edOpis(new QLineEdit(this)),
      edDataOd(new platform::ui::DbEdit(this)),
      edDataDo(new platform::ui::DbEdit(this)),
      edKoniecOd(new platform::ui::DbEdit(this)),
      edKoniecDo(new platform::ui::DbEdit(this)),
      btSzukaj(new QPushButton(QStringLiteral("Szukaj"), this)),
      btWybierz(new QPushButton(QStringLiteral("&Wybierz"), this))
{
    setObjectName(QStringLiteral("fmWybUmowa"));
    setWindowTitle(QStringLiteral("Wybór umowy"));
    // The base statement has no where or order by, so each search appends its own and earlier
    // conditions are not kept.
    Zapytanie = QStringLiteral("select u.kod, s.opis as rodzaj, u.sygnatura, u.data,u.data_koniec,\n"
                               "s1.opis as sposob,u.opis,u.data1,u.kz1,u.kto1 from M_UMOWA u\n"
                               "left outer join M_SLOWNIK s on s.kod=u.rodzaj\n"
                               "left outer join M_SLOWNIK s1 on s1.kod=u.sposob");
    QU->setSql(Zapytanie);
    for (const char *pole : {"data", "data_koniec", "data1"})
        QU->setDisplayFormat(QString::fromLatin1(pole), QStringLiteral("yyyy-MM-dd"));
    // kod has no column but stays in the query for btWybierzClick.
    dsU->setColumns({{QStringLiteral("rodzaj"), QStringLiteral("Rodzaj")},
                     {QStringLiteral("sygnatura"), QStringLiteral("Sygnatura")},
                     {QStringLiteral("data"), QStringLiteral("Data")},
                     {QStringLiteral("data_koniec"), QStringLiteral("Data zakończ. umowy")},
                     {QStringLiteral("sposob"), QStringLiteral("Sposób wykorzystania")},
                     {QStringLiteral("opis"), QStringLiteral("Opis")},
                     {QStringLiteral("data1"), QStringLiteral("Data dopisania")},
                     {QStringLiteral("kto1"), QStringLiteral("Login tw.")}});
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editable without insert: any typed text becomes a criterion, and the list is not extended by
    // it.
    for (QComboBox *c : {cbRodzaj, cbSposob}) {
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
    }
    for (platform::ui::DbEdit *e : {edDataOd, edDataDo, edKoniecOd, edKoniecDo})
        e->setEditMask(kMaskaDaty);
    // Enabled only while QU is open with rows; the opened and closed handlers keep it so.
    btWybierz->setEnabled(false);

    auto *kryteria = new QGridLayout;
    kryteria->addWidget(new QLabel(QStringLiteral("Rodzaj umowy :"), this), 0, 0);
    kryteria->addWidget(cbRodzaj, 0, 1, 1, 3);
    kryteria->addWidget(new QLabel(QStringLiteral("Sygnatura :"), this), 1, 0);
    kryteria->addWidget(edSygnatura, 1, 1, 1, 3);
    kryteria->addWidget(new QLabel(QStringLiteral("Data umowy od :"), this), 2, 0);
    kryteria->addWidget(edDataOd, 2, 1);
    kryteria->addWidget(new QLabel(QStringLiteral("do :"), this), 2, 2);
    kryteria->addWidget(edDataDo, 2, 3);
    kryteria->addWidget(new QLabel(QStringLiteral("Data zakończenia od :"), this), 3, 0);
    kryteria->addWidget(edKoniecOd, 3, 1);
    kryteria->addWidget(new QLabel(QStringLiteral("do :"), this), 3, 2);
    kryteria->addWidget(edKoniecDo, 3, 3);
    kryteria->addWidget(new QLabel(QStringLiteral("Sposób wykorzystania :"), this), 4, 0);
    kryteria->addWidget(cbSposob, 4, 1, 1, 3);
    kryteria->addWidget(new QLabel(QStringLiteral("Opis :"), this), 5, 0);
    kryteria->addWidget(edOpis, 5, 1, 1, 3);
    auto *przyciski = new QHBoxLayout;
    przyciski->addWidget(btSzukaj);
    przyciski->addStretch();
    przyciski->addWidget(btWybierz);
    auto *uklad = new QVBoxLayout(this);
    uklad->addLayout(kryteria);
    uklad->addWidget(DBGrid1, 1);
    uklad->addLayout(przyciski);
    // Wide enough for every column of the list at 1366 pixels.
    resize(1240, 520);

    connect(btSzukaj, &QPushButton::clicked, this, &TfmWybUmowa::btSzukajClick);
    connect(btWybierz, &QPushButton::clicked, this, &TfmWybUmowa::btWybierzClick);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &TfmWybUmowa::btWybierzClick);
    connect(QU, &Query::opened, this, [this] { btWybierz->setEnabled(!QU->isEmpty()); });
    connect(QU, &Query::closed, this, [this] { btWybierz->setEnabled(false); });

    // Typ 26 holds kinds and typ 27 ways of use.
    WypelnijSlownik(cbRodzaj, 26);
    WypelnijSlownik(cbSposob, 27);
}

void TfmWybUmowa::WypelnijSlownik(QComboBox *combo, int typ)
{
    combo->clear();
    // Without a connection the combo stays empty.
    if (!QU->connection())
        return;
    // A separate query on the same connection, so QU's statement and rows are untouched.
    Query slownik(QU->connection());
    slownik.setSql(QStringLiteral("select opis from M_slownik where typ=:typ order by opis"));
    slownik.setParam(QStringLiteral("typ"), typ);
    slownik.open();
    for (slownik.first(); !slownik.eof(); slownik.next())
        combo->addItem(slownik.value(QStringLiteral("opis")).toString());
    // Neither an index nor a text is left set, so the combo starts blank instead of on its first
    // entry.
    combo->setCurrentIndex(-1);
    combo->setEditText(QString());
}

void TfmWybUmowa::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Reset on each show, so a reused dialog closed without a pick reports 0 rather than an
    // earlier pick.
    WybranyKod = 0;
}

void TfmWybUmowa::btSzukajClick()
{
    KryteriaFiltruUmow k;
    k.rodzaj = cbRodzaj->currentText();
    k.sygnatura = edSygnatura->text();
    k.sposob = cbSposob->currentText();
    k.opis = edOpis->text();
    k.dataOd = edDataOd->text();
    k.dataDo = edDataDo->text();
    k.koniecOd = edKoniecOd->text();
    k.koniecDo = edKoniecDo->text();
    const WynikFiltruUmow warunek = WarunekFiltruUmow(k);
    // On an error the message is shown, and QU keeps its previous statement and rows.
    if (!warunek.blad.isEmpty()) {
        platform::ui::messageBox(warunek.blad, QStringLiteral("Błąd"), platform::ui::Icon::Error,
                                 platform::ui::btOk, 0, this);
        return;
    }
    // The statement is replaced only on a closed query, and the parameters are bound after setSql
    // to the new statement; results come newest contract date first.
    QU->close();
    QU->setSql(Zapytanie + u'\n' + warunek.tekst + QStringLiteral("\n order by u.data desc "));
    for (auto it = warunek.parametry.cbegin(); it != warunek.parametry.cend(); ++it)
        QU->setParam(it.key(), it.value());
    QU->open();
    DBGrid1->setFocus();
}

void TfmWybUmowa::btWybierzClick()
{
    // A double click on an empty or closed grid does nothing.
    if (!QU->isActive() || QU->isEmpty())
        return;
    const int kod = QU->value(QStringLiteral("kod")).toInt();
    // A row with kod below 1 still accepts the dialog, with WybranyKod left at 0.
    if (kod >= 1)
        WybranyKod = kod;
    accept();
}
