/*
 * Edits one M_UMOWA contract and its parcels. On each show FormActivate opens QUM for Kod, or
 * appends a new row when Kod is 0. The navigator's Post is redirected to Zapisz, which checks the
 * dates and saves through ZapiszWTransakcji. QUMAfterPost then links a new contract to Obiekt and
 * makes its key the new Kod. AfterScroll and the query's closed signal keep the Dzialki panel on
 * the saved contract shown, or on 0. btFiltr picks an existing contract instead, links it and
 * shows it.
 */
#include "persons/records/fmED_Umowa.h"

#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "parcels/changes/ZapisWTransakcji.h"
#include "persons/records/DzialkiRekordu.h"
#include "persons/records/LinkiRekordow.h"
#include "persons/records/fmWybUmowa.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DbDateEdit.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/DbMemo.h"
#include "platform/ui/Messages.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using platform::db::DatasetState;
using platform::db::Query;
using platform::ui::DBNavigator;

namespace {

const QString kKod = QStringLiteral("kod");
const QString kMaskaDaty = QStringLiteral("9999-99-99;1;_");

} // namespace

TfmED_Umowa::TfmED_Umowa(QWidget *parent)
    : QDialog(parent),
      QUM(new Query(dmRolvana ? dmRolvana->ADO : nullptr, this)),
      QRodzaj(new Query(dmRolvana ? dmRolvana->ADO : nullptr, this)),
      QSposob(new Query(dmRolvana ? dmRolvana->ADO : nullptr, this)),
      btSkasujData(new QPushButton(QStringLiteral("Skasuj datę"), this)),
      btSkasujKoniec(new QPushButton(QStringLiteral("Skasuj datę"), this)),
      btFiltr(new QPushButton(QStringLiteral("Filtr"), this)),
      lbSposob(new QLabel(QStringLiteral("Sposób wykorzystania przedmiotu umowy :"), this)),
      Dzialki(new DzialkiRekordu(linki_rekordow::Rekord::Umowa, false, this))
{
    setObjectName(QStringLiteral("fmED_Umowa"));
    setWindowTitle(QStringLiteral("UMOWY"));
    QUM->setSql(QStringLiteral("select kod, rodzaj, data, data_koniec, sposob, sygnatura, opis, kz1, data1\n"
                               "from M_UMOWA where kod = :kod"));
    QUM->setParam(kKod, 0);
    // The update table, keyed by kod, is what lets edits made in the bound editors be written back
    // to M_UMOWA.
    QUM->setUpdateTable(QStringLiteral("M_UMOWA"), {kKod});
    for (const char *pole : {"data", "data_koniec"})
        QUM->setDisplayFormat(QString::fromLatin1(pole), QStringLiteral("yyyy-MM-dd"));
    QRodzaj->setSql(QStringLiteral("select kod, opis from M_SLOWNIK where typ=26\norder by opis"));
    QSposob->setSql(QStringLiteral("select kod, opis from M_SLOWNIK where typ=27\norder by opis"));

    dblRodzaj = new platform::ui::DbLookupCombo(QUM, QStringLiteral("rodzaj"), QRodzaj, kKod,
                                                QStringLiteral("opis"), this);
    dblSposob = new platform::ui::DbLookupCombo(QUM, QStringLiteral("sposob"), QSposob, kKod,
                                                QStringLiteral("opis"), this);
    edSygnatura = new platform::ui::DbEdit(QUM, QStringLiteral("sygnatura"), this);
    edSygnatura->setMaxLength(255);
    edData = new platform::ui::DbDateEdit(QUM, QStringLiteral("data"), kMaskaDaty, this);
    edDataKoniec = new platform::ui::DbDateEdit(QUM, QStringLiteral("data_koniec"), kMaskaDaty, this);
    mmOpis = new platform::ui::DbMemo(QUM, QStringLiteral("opis"), this);
    mmOpis->setMaxLength(2000);
    DBNavigator1 = new DBNavigator(QUM, this);
    DBNavigator1->setVisibleButtons({DBNavigator::Edit, DBNavigator::Post, DBNavigator::Cancel});

    auto *pola = new QGridLayout;
    pola->addWidget(new QLabel(QStringLiteral("Rodzaj umowy :"), this), 0, 0);
    pola->addWidget(dblRodzaj, 0, 1, 1, 2);
    pola->addWidget(new QLabel(QStringLiteral("Sygnatura :"), this), 1, 0);
    pola->addWidget(edSygnatura, 1, 1, 1, 2);
    pola->addWidget(new QLabel(QStringLiteral("Data umowy :"), this), 2, 0);
    pola->addWidget(edData, 2, 1);
    pola->addWidget(btSkasujData, 2, 2);
    pola->addWidget(new QLabel(QStringLiteral("Data zakończenia umowy :"), this), 3, 0);
    pola->addWidget(edDataKoniec, 3, 1);
    pola->addWidget(btSkasujKoniec, 3, 2);
    pola->addWidget(lbSposob, 4, 0);
    pola->addWidget(dblSposob, 4, 1, 1, 2);
    pola->addWidget(new QLabel(QStringLiteral("Opis :"), this), 5, 0);
    pola->addWidget(mmOpis, 5, 1, 1, 2);
    auto *przyciski = new QHBoxLayout;
    przyciski->addWidget(DBNavigator1);
    przyciski->addStretch();
    przyciski->addWidget(btFiltr);
    auto *uklad = new QVBoxLayout(this);
    uklad->addLayout(pola);
    uklad->addLayout(przyciski);
    uklad->addWidget(Dzialki, 1);
    resize(600, 640);

    // A new contract takes kz1 from the open change; outside a change the field is left as it is.
    QUM->OnNewRecord = [](Query &q) {
        if (KodZmiany > 0)
            q.field(QStringLiteral("kz1")).setValue(KodZmiany);
    };
    QUM->BeforePost = [this](Query &q) { QUMBeforePost(q); };
    QUM->AfterPost = [this](Query &q) { QUMAfterPost(q); };
    QUM->AfterScroll = [this](Query &q) {
        // While a row is being inserted the panel gets 0, so no parcel can be linked to a contract
        // that has not been saved.
        Dzialki->UstawRekord(q.isActive() && !q.isEmpty() && q.state() != DatasetState::Insert
                                 ? q.value(kKod).toInt()
                                 : 0);
    };
    connect(QUM, &Query::closed, this, [this] { Dzialki->UstawRekord(0); });
    // Post is intercepted: Zapisz does the checked save, and platform::Abort stops the navigator's
    // own post, whatever Zapisz did.
    DBNavigator1->BeforeAction = [this](DBNavigator::Button przycisk) {
        if (przycisk == DBNavigator::Post) {
            Zapisz();
            throw platform::Abort();
        }
    };
    // Enter typed in a field neither clears a date nor opens the picker.
    for (QPushButton *przycisk : {btSkasujData, btSkasujKoniec, btFiltr})
        przycisk->setAutoDefault(false);
    connect(btSkasujData, &QPushButton::clicked, this, [this] { SkasujDate(edData); });
    connect(btSkasujKoniec, &QPushButton::clicked, this, [this] { SkasujDate(edDataKoniec); });
    connect(btFiltr, &QPushButton::clicked, this, &TfmED_Umowa::btFiltrClick);
    // The label receives its double-click through eventFilter, which clears the way of use.
    lbSposob->installEventFilter(this);

    // Without a connection the lookup lists stay closed.
    if (QUM->connection()) {
        QSposob->open();
        QRodzaj->open();
    }
    Dzialki->OtworzJednostki();
    // Kod 0 means a new contract unless the caller sets a code before the window is shown.
    Kod = 0;
}

void TfmED_Umowa::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

bool TfmED_Umowa::eventFilter(QObject *obiekt, QEvent *zdarzenie)
{
    if (obiekt == lbSposob && zdarzenie->type() == QEvent::MouseButtonDblClick) {
        lbSposobDblClick();
        // Returning true consumes the double-click, so the label does nothing else with it.
        return true;
    }
    return QDialog::eventFilter(obiekt, zdarzenie);
}

void TfmED_Umowa::Otworz(int kod)
{
    QUM->close();
    // A code of 0 or less becomes 0, which matches no contract, so the query opens empty.
    QUM->setParam(kKod, kod > 0 ? kod : 0);
    QUM->open();
}

void TfmED_Umowa::FormActivate()
{
    if (!QUM->connection())
        return;
    Otworz(Kod);
    // With no code, the empty result gets an appended row, so the form opens inserting a new
    // contract.
    if (Kod <= 0)
        QUM->append();
    dblRodzaj->setFocus();
}

void TfmED_Umowa::QUMBeforePost(Query &q)
{
    // The state is recorded before posting because it is no longer Insert afterwards; QUMAfterPost
    // reads it.
    NowyRekord = q.state() == DatasetState::Insert;
}

// A date typed that is no date is never stored as no date: the clerk is told
// which, before anything is written.
bool TfmED_Umowa::DatyPoprawne()
{
    const std::pair<platform::ui::DbDateEdit *, const char *> daty[] = {
        {edData, "Data umowy"}, {edDataKoniec, "Data zakończenia umowy"}};
    for (const auto &[edycja, nazwa] : daty) {
        if (!edycja->isTextValid()) {
            platform::ui::messageBox(QStringLiteral("%1: \"%2\" nie jest poprawną datą!")
                                         .arg(QString::fromUtf8(nazwa), edycja->displayText()),
                                     QStringLiteral("Błąd"), platform::ui::Icon::Error,
                                     platform::ui::btOk, 0, this);
            edycja->setFocus();
            return false;
        }
    }
    return true;
}

// Runs inside the save's transaction: a new contract is stored with its link
// or not at all.
void TfmED_Umowa::QUMAfterPost(Query &q)
{
    const int kod = q.value(kKod).toInt();
    // Only a contract that is new in this save is linked; with RodzajObiektu 0 or less nothing is
    // linked.
    if (NowyRekord && RodzajObiektu > 0)
        linki_rekordow::Polacz(q.connection(), linki_rekordow::Rekord::Umowa, kod, RodzajObiektu,
                               Obiekt, KodZmiany);
    NowyRekord = false;
    Kod = kod;
    // The parameter is rebound to the new key, so a later reopen finds the saved row instead of
    // kod 0.
    q.setParam(kKod, kod);
}

void TfmED_Umowa::Zapisz()
{
    // Nothing happens when the contract is not being edited; a bad date stops the save before
    // anything is written.
    if (!QUM->isEditing() || !DatyPoprawne())
        return;
    ZapiszWTransakcji(QUM->connection(), *QUM, kKod,
                      {QStringLiteral("rodzaj"), QStringLiteral("sposob"), QStringLiteral("sygnatura"),
                       QStringLiteral("data"), QStringLiteral("data_koniec"), QStringLiteral("opis")});
    // The panel follows Kod, which QUMAfterPost has just set to the saved row's key.
    Dzialki->UstawRekord(Kod);
}

// While the contract is edited the date is cleared; a contract only shown
// has it cleared and saved at once.
void TfmED_Umowa::SkasujDate(platform::ui::DbDateEdit *edycja)
{
    // An empty query that is not being edited has nothing to clear. During an insert only the
    // field is cleared; the save waits for Post.
    if (!QUM->isActive() || (QUM->isEmpty() && !QUM->isEditing()))
        return;
    const bool zapisz = !QUM->isEditing();
    if (zapisz)
        QUM->edit();
    // Any edit other than edData clears data_koniec.
    QUM->field(edycja == edData ? QStringLiteral("data") : QStringLiteral("data_koniec")).setNull();
    if (zapisz)
        Zapisz();
}

// Only while the contract is edited: a contract only shown keeps its way of
// use.
void TfmED_Umowa::lbSposobDblClick()
{
    if (QUM->isActive() && QUM->isEditing())
        QUM->field(QStringLiteral("sposob")).setNull();
}

void TfmED_Umowa::btFiltrClick()
{
    int wybrany = 0;
    {
        TfmWybUmowa wybor(this);
        WybranyKod = 0;
        wybor.exec();
        // WybranyKod is shared with the picker; it is zeroed before and after the picker runs, so
        // a value left by another use is never taken.
        wybrany = WybranyKod;
    }
    WybranyKod = 0;
    if (wybrany <= 0)
        return;
    // Linked once: a contract the object has already keeps its one link.
    if (RodzajObiektu > 0 && Obiekt > 0)
        linki_rekordow::Polacz(QUM->connection(), linki_rekordow::Rekord::Umowa, wybrany, RodzajObiektu,
                               Obiekt, KodZmiany);
    // Unsaved edits of the contract shown are discarded before the picked contract replaces it.
    if (QUM->isEditing())
        QUM->cancel();
    Kod = wybrany;
    Otworz(Kod);
}
