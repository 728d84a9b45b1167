/*
 * Edits one M_SPRAWA row in QSP (a kind from M_SLOWNIK and a description) and shows the record's
 * parcels in Dzialki. Each show runs FormActivate, which reopens the kinds for Typ and the record
 * for Kod, and appends a blank row when Kod is 0. The navigator's Post goes to Zapisz, which saves
 * through ZapiszWTransakcji. Posting runs QSPBeforePost, which checks the kind, and QSPAfterPost,
 * which links a new record and keeps its key in Kod.
 */
#include "persons/records/fmED_sprawa.h"

#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "parcels/changes/ZapisWTransakcji.h"
#include "persons/records/DzialkiRekordu.h"
#include "persons/records/LinkiRekordow.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/DbMemo.h"
#include "platform/ui/Messages.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using platform::db::DatasetState;
using platform::db::Query;
using platform::ui::DBNavigator;

namespace {

const QString kKod = QStringLiteral("kod");
const QString kRodzaj = QStringLiteral("rodzaj");

} // namespace

TfmED_sprawa::TfmED_sprawa(QWidget *parent)
    : QDialog(parent),
      QSP(new Query(dmRolvana ? dmRolvana->ADO : nullptr, this)),
      QRodzaj(new Query(dmRolvana ? dmRolvana->ADO : nullptr, this)),
      Dzialki(new DzialkiRekordu(linki_rekordow::Rekord::Sprawa, true, this))
{
    setObjectName(QStringLiteral("fmED_sprawa"));
    setWindowTitle(QStringLiteral("Sprawa"));
    QSP->setSql(QStringLiteral("select kod, typ, rodzaj, opis, kz1,data1,kto1,kz2 from M_SPRAWA\n"
                               "where kod = :kod"));
    QSP->setParam(kKod, 0);
    QSP->setUpdateTable(QStringLiteral("M_SPRAWA"), {kKod});
    QRodzaj->setSql(QStringLiteral("select kod, opis from M_SLOWNIK where typ=:typ\norder by opis"));
    QRodzaj->setParam(QStringLiteral("typ"), 24);

    dblRodzaj = new platform::ui::DbLookupCombo(QSP, kRodzaj, QRodzaj, kKod, QStringLiteral("opis"), this);
    mmOpis = new platform::ui::DbMemo(QSP, QStringLiteral("opis"), this);
    mmOpis->setMaxLength(3000);
    DBNavigator1 = new DBNavigator(QSP, this);
    // Without Insert, Delete or the move buttons, the dialog stays on the one row FormActivate
    // opened.
    DBNavigator1->setVisibleButtons({DBNavigator::Edit, DBNavigator::Post, DBNavigator::Cancel});

    auto *formularz = new QFormLayout;
    formularz->addRow(QStringLiteral("Rodzaj :"), dblRodzaj);
    formularz->addRow(QStringLiteral("Opis :"), mmOpis);
    auto *przyciski = new QHBoxLayout;
    przyciski->addWidget(DBNavigator1);
    przyciski->addStretch();
    auto *uklad = new QVBoxLayout(this);
    uklad->addLayout(formularz);
    uklad->addLayout(przyciski);
    uklad->addWidget(Dzialki, 1);
    resize(560, 560);

    QSP->OnNewRecord = [this](Query &q) { QSPNewRecord(q); };
    QSP->BeforePost = [this](Query &q) { QSPBeforePost(q); };
    QSP->AfterPost = [this](Query &q) { QSPAfterPost(q); };
    // A row being inserted has no key yet, so Dzialki gets 0; an opened record with kod 42 gives
    // 42.
    QSP->AfterScroll = [this](Query &q) {
        Dzialki->UstawRekord(q.isActive() && !q.isEmpty() && q.state() != DatasetState::Insert
                                 ? q.value(kKod).toInt()
                                 : 0);
    };
    connect(QSP, &Query::closed, this, [this] { Dzialki->UstawRekord(0); });
    // Post saves through Zapisz, and the Abort then stops the navigator's own Post, so the row is
    // posted only by Zapisz.
    DBNavigator1->BeforeAction = [this](DBNavigator::Button przycisk) {
        if (przycisk == DBNavigator::Post) {
            Zapisz();
            throw platform::Abort();
        }
    };

    Dzialki->OtworzJednostki();
    Kod = 0;
}

void TfmED_sprawa::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Running FormActivate on each show lets the Typ and Kod the caller sets before exec take
    // effect.
    FormActivate();
}

void TfmED_sprawa::FormActivate()
{
    if (!QSP->connection())
        return;
    QRodzaj->close();
    // Typ 2 lists kinds of typ 25; any other Typ lists typ 24.
    QRodzaj->setParam(QStringLiteral("typ"), Typ == 2 ? 25 : 24);
    QRodzaj->open();
    QSP->close();
    // A negative Kod is treated like 0: the query opens on key 0 and a new row is appended.
    QSP->setParam(kKod, Kod > 0 ? Kod : 0);
    QSP->open();
    if (Kod <= 0)
        QSP->append();
    dblRodzaj->setFocus();
}

void TfmED_sprawa::QSPNewRecord(Query &q)
{
    q.field(QStringLiteral("typ")).setValue(Typ);
    q.field(QStringLiteral("kz1")).setValue(KodZmiany > 0 ? KodZmiany : 1);
    Dzialki->UstawRekord(0);
}

void TfmED_sprawa::QSPBeforePost(Query &q)
{
    // The insert state is read here because it no longer shows once the post has gone through to
    // QSPAfterPost.
    NowyRekord = q.state() == DatasetState::Insert;
    // An empty or non-positive kind shows the message, and the Abort stops the post.
    if (q.value(kRodzaj).toInt() <= 0) {
        platform::ui::messageBox(QStringLiteral("Atrybut rodzaj jest obligatoryjny !"),
                                 QStringLiteral("INFO"), platform::ui::Icon::Information,
                                 platform::ui::btOk, 0, this);
        throw platform::Abort();
    }
    if (KodZmiany > 0)
        q.field(QStringLiteral("kz2")).setValue(KodZmiany);
}

// Runs inside the save's transaction: a new record is stored with its link
// or not at all.
void TfmED_sprawa::QSPAfterPost(Query &q)
{
    const int kod = q.value(kKod).toInt();
    // Only the first save of a new record makes a link, and only when a kind of object is set.
    if (NowyRekord && RodzajObiektu > 0)
        linki_rekordow::Polacz(q.connection(), linki_rekordow::Rekord::Sprawa, kod, RodzajObiektu,
                               Obiekt, KodZmiany);
    NowyRekord = false;
    // Kod and the parameter take the key, so the caller can read it after exec and a reopen
    // fetches this row rather than key 0.
    Kod = kod;
    q.setParam(kKod, kod);
}

void TfmED_sprawa::Zapisz()
{
    if (!QSP->isEditing())
        return;
    ZapiszWTransakcji(QSP->connection(), *QSP, kKod, {kRodzaj, QStringLiteral("opis")});
    // After a first save Kod holds the new key, so the parcels list switches to it.
    Dzialki->UstawRekord(Kod);
}
