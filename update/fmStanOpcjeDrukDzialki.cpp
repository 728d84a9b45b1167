/*
 * Adapts the register parcel printout's options form to a snapshot. The constructor hides the
 * sections a snapshot lacks. The caption and the printout carry the snapshot's date. The report it
 * builds is a TrepStanDzialki over the shared connection and the snapshot key Stan. Shares are
 * generated by a stored procedure that is keyed by both the selection key Kop and the snapshot.
 */
#include "update/fmStanOpcjeDrukDzialki.h"

#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "platform/db/StoredProc.h"
#include "update/repStanDzialki.h"

#include <QCheckBox>
#include <QGroupBox>

TfmStanOpcjeDrukDzialki::TfmStanOpcjeDrukDzialki(QWidget *owner) : TfmOpcjeDrukDzialki(owner)
{
    setObjectName(QStringLiteral("fmStanOpcjeDrukDzialki"));
    gbFiltr->setTitle(QStringLiteral("Opis zawartości (filtra)"));
    cb(TrepDzialki::Dokument)->setText(QStringLiteral("Dokumenty działki"));
    // A snapshot keeps no contracts, use plans, limited rights, book values
    // or correspondence addresses: those boxes go, "Umowy" stays greyed as
    // the clerk knows it.
    for (QCheckBox *c : {cb(TrepDzialki::PlanWykorzystania), cb(TrepDzialki::OgraniczonePrawa),
                         cb(TrepDzialki::WartoscKsiegowa), cb(TrepDzialki::AdresKorespondencyjny),
                         cbSposobPozyskania, cbZaznaczWszystko}) {
        c->setChecked(false);
        c->setEnabled(false);
        c->setVisible(false);
    }
    // Umowy is unchecked and greyed but stays visible, unlike the boxes hidden by the loop above.
    cb(TrepDzialki::Umowy)->setChecked(false);
    cb(TrepDzialki::Umowy)->setEnabled(false);
}

QString TfmStanOpcjeDrukDzialki::TekstDaty() const
{
    // Keeps only the date part, as yyyy-MM-dd, and drops the time of day; an invalid DataStanu
    // yields an empty text.
    return DataStanu.date().toString(QStringLiteral("yyyy-MM-dd"));
}

void TfmStanOpcjeDrukDzialki::showEvent(QShowEvent *event)
{
    // The caption is built on each show, so Stan and DataStanu must be set before the form is
    // shown.
    setWindowTitle(QStringLiteral("Opcje wydruku działek zasobu rolvany na dzień:") + TekstDaty());
    TfmOpcjeDrukDzialki::showEvent(event);
}

std::unique_ptr<TrepDzialki> TfmStanOpcjeDrukDzialki::UtworzRaport()
{
    return std::make_unique<TrepStanDzialki>(dmRolvana->ADO, Stan, TekstDaty());
}

void TfmStanOpcjeDrukDzialki::GenerujUdzialy(int gmRodzaj)
{
    platform::db::StoredProc sp(dmRolvana->ADO);
    // With @uwzgledniac_zasob false and @zasob null there is no stock condition; @kopA names the
    // snapshot and @kop the selection key of the parcels.
    sp.setProcName(QStringLiteral("A_DZIALKI_UDZIAL_generuj"));
    sp.setParameter(QStringLiteral("@GMrodzaj"), gmRodzaj);
    sp.setParameter(QStringLiteral("@kop"), Kop);
    sp.setParameter(QStringLiteral("@uwzgledniac_zasob"), false);
    sp.setParameter(QStringLiteral("@zasob"), QVariant());
    sp.setParameter(QStringLiteral("@kopA"), Stan);
    sp.execProc();
}
