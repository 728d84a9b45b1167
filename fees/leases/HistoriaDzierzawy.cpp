/*
 * Builds the lease dialog's history page only when it is first needed. Zbuduj makes the query,
 * grid, note box and printout row the first time it is called from Otworz, a show or a click, and
 * returns at once after that. Otworz binds the person, parcel and holder row to the history query,
 * fills the note from the first row and reads the lessee's name and address for the printout.
 * Zamknij closes the query and empties the note. "Podgląd" prints the archive for the chosen day
 * using the kodp_ stored by the last Otworz.
 */
#include "fees/leases/HistoriaDzierzawy.h"

#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "fees/leases/ZapytaniaDzierzawy.h"
#include "fees/leases/fm_RapOplatyCzynszeHist.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/ColumnFit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Messages.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using platform::db::Query;
namespace ui = platform::ui;

THistoriaDzierzawy::THistoriaDzierzawy(QWidget *parent)
    : QWidget(parent)
{
}

void THistoriaDzierzawy::showEvent(QShowEvent *event)
{
    // Zbuduj runs before the base showEvent so that the children exist when the page appears; the
    // column fit runs after it.
    Zbuduj();
    QWidget::showEvent(event);
    // Eleven titles are wider than the dialog was made for.
    ui::roomForTitles(gridHistoria);
}

void THistoriaDzierzawy::Zbuduj()
{
    // The query pointer marks the page as built, so every caller can call Zbuduj without making a
    // second set of widgets.
    if (qrHistoriaOplat)
        return;
    qrHistoriaOplat = new Query(dmRolvana->ADO, this);
    dsHistoriaOplat = new platform::db::QueryModel(qrHistoriaOplat, this);
    qrHistoriaOplat->setSql(fees::HistoriaOplatSql());
    // Display formats are set by column name: two decimals on the rent, a whole number for the
    // area, and dates without a time except the modification stamp.
    qrHistoriaOplat->setDisplayFormat(QStringLiteral("oplata"), QStringLiteral("#.00"));
    qrHistoriaOplat->setDisplayFormat(QStringLiteral("powierzchnia"), QStringLiteral("0"));
    qrHistoriaOplat->setDisplayFormat(QStringLiteral("data1"), QStringLiteral("yyyy-MM-dd"));
    qrHistoriaOplat->setDisplayFormat(QStringLiteral("oplata_od"), QStringLiteral("yyyy-MM-dd"));
    qrHistoriaOplat->setDisplayFormat(QStringLiteral("data_modyfikacji"), QStringLiteral("yyyy-MM-dd hh:mm"));
    // The column names the model shows and the titles it gives them, in this order.
    dsHistoriaOplat->setColumns({{QStringLiteral("okres_dzierzawy"), QStringLiteral("Okres dzier.")},
                                 {QStringLiteral("powierzchnia"), QStringLiteral("Pow.[m2]")},
                                 {QStringLiteral("wyliczana_tekst"), QStringLiteral("Wyliczana")},
                                 {QStringLiteral("oplata"), QStringLiteral("Czynsz")},
                                 {QStringLiteral("data1"), QStringLiteral("Data nal.")},
                                 {QStringLiteral("oplata_od"), QStringLiteral("Czynsz od")},
                                 {QStringLiteral("kto1"), QStringLiteral("Wprowadził")},
                                 {QStringLiteral("kod_stawki"), QStringLiteral("Stawka")},
                                 {QStringLiteral("data_modyfikacji"), QStringLiteral("Data modyfikacji")},
                                 {QStringLiteral("modyfikowal"), QStringLiteral("Modyfikował")},
                                 {QStringLiteral("operacja"), QStringLiteral("Rodzaj operacji")}});
    gridHistoria = new ui::DBGrid(dsHistoriaOplat, this);
    gridHistoria->setReadOnly(true);
    memoOpis = new QPlainTextEdit(this);
    memoOpis->setReadOnly(true);
    memoOpis->setMaximumHeight(70);

    auto *wydruk = new QGroupBox(this);
    // The printout day starts at today.
    dtpDataHist = new QDateEdit(QDate::currentDate(), wydruk);
    dtpDataHist->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpDataHist->setCalendarPopup(true);
    btnDrukujHistOplat = new QPushButton(QStringLiteral("Podgląd"), wydruk);
    // With autoDefault off, the button does not become the default button when it takes focus, so
    // Enter does not start a printout.
    btnDrukujHistOplat->setAutoDefault(false);
    auto *wiersz = new QHBoxLayout(wydruk);
    wiersz->addWidget(new QLabel(QStringLiteral("Wydruk archiwalny na dzień :"), wydruk));
    wiersz->addWidget(dtpDataHist);
    wiersz->addWidget(btnDrukujHistOplat);
    wiersz->addStretch();

    auto *uklad = new QVBoxLayout(this);
    uklad->addWidget(gridHistoria, 1);
    uklad->addWidget(new QLabel(QStringLiteral("Opis"), this));
    uklad->addWidget(memoOpis);
    uklad->addWidget(wydruk);

    // Each time the current row moves, the note shows that row's "uwagi"; an inactive or empty
    // query clears the note.
    connect(qrHistoriaOplat, &Query::scrolled, this, [this] {
        memoOpis->setPlainText(qrHistoriaOplat->isActive() && !qrHistoriaOplat->isEmpty()
                                   ? qrHistoriaOplat->value(QStringLiteral("uwagi")).toString()
                                   : QString());
    });
    connect(btnDrukujHistOplat, &QPushButton::clicked, this, &THistoriaDzierzawy::btnDrukujHistOplatClick);
    // Made while the page is on screen: shown now, not a cycle later.
    if (isVisible())
        for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            w->show();
}

void THistoriaDzierzawy::Otworz(int osoba, int obiekt, int kodp, int rodzajOsoby)
{
    // kodp_ is stored first so that the printout button uses the holder row of this opening. The
    // query is closed before the parameters change so that open() reads them afresh.
    kodp_ = kodp;
    Zbuduj();
    qrHistoriaOplat->close();
    qrHistoriaOplat->setParam(QStringLiteral("osoba"), osoba);
    qrHistoriaOplat->setParam(QStringLiteral("obiekt"), obiekt);
    qrHistoriaOplat->setParam(QStringLiteral("kodp"), kodp);
    qrHistoriaOplat->open();
    // Fills the note for the first row directly; an empty result clears it.
    memoOpis->setPlainText(qrHistoriaOplat->isEmpty() ? QString()
                                                      : qrHistoriaOplat->value(QStringLiteral("uwagi")).toString());
    // The lessee's name and address for the printout heading are read through OpisOsoby into
    // NazwaOsoby and AdresOsoby.
    OpisOsoby(osoba, rodzajOsoby, true, false, NazwaOsoby, AdresOsoby);
}

void THistoriaDzierzawy::Zamknij()
{
    // There is nothing to close when the page was never built.
    if (!qrHistoriaOplat)
        return;
    qrHistoriaOplat->close();
    memoOpis->clear();
}

void THistoriaDzierzawy::btnDrukujHistOplatClick()
{
    Zbuduj();
    const QDate dzien = dtpDataHist->date();
    // A false result is taken to mean there are no archived fees for that day; the message then
    // names the day in yyyy-MM-dd form.
    if (!PodgladOplatArchiwalnych(kodp_, dzien, NazwaOsoby, AdresOsoby, window()))
        ui::messageBox(QStringLiteral("Brak opłat archiwalnych na podany dzień ")
                           + dzien.toString(QStringLiteral("yyyy-MM-dd")),
                       QStringLiteral("Opłaty - Czynsze"), ui::Icon::Error, ui::btOk, 0, this);
}
