#include "parcels/changes/fmED_ZMIANA.h"

#include "app/EdytorDokumentu.h"
#include "app/Globals.h"
#include "app/TrzymanieZmiany.h"
#include "app/dmRolvana.h"
#include "app/fmED_Slownik_RGR.h"
#include "parcels/changes/DokumentyObiektu.h"
#include "parcels/changes/ZapisWTransakcji.h"
#include "platform/db/DbError.h"
#include "platform/db/ObjectKinds.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/db/TransactionGuard.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbDateEdit.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/Messages.h"

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <QDateTime>
#include <memory>
#include <vector>

using platform::db::DatasetState;
using platform::db::DbError;
using platform::db::Query;

namespace {

platform::db::Connection *polaczenie() { return dmRolvana ? dmRolvana->ADO : nullptr; }

const QString kStan = QStringLiteral("stan");
const QString kKdok = QStringLiteral("kdok");
const QString kRodzaj = QStringLiteral("rodzaj");
const QString kOpis = QStringLiteral("opis");

} // namespace

std::function<void(QWidget *wlasciciel)> &OtwieraczEdytoraDzialek()
{
    static std::function<void(QWidget *)> otwieracz;
    return otwieracz;
}

void PokazFormularzZmiany()
{
    auto *formularz = new TfmED_ZMIANA(nullptr);
    formularz->setAttribute(Qt::WA_DeleteOnClose);
    formularz->exec();
}

TfmED_ZMIANA::TfmED_ZMIANA(QWidget *parent)
    : QDialog(parent),
      QS(new Query(polaczenie(), this)),
      QZ(new Query(polaczenie(), this)),
      QD(new Query(polaczenie(), this)),
      sp_m_porzuc_zmiane(new platform::db::StoredProc(polaczenie(), this)),
      MainMenu1(new QMenuBar(this)),
      BitBtn1(new QPushButton(QStringLiteral("&Wprowadź dokument"), this)),
      BitBtn2(new QPushButton(QStringLiteral("&Edycja dokumentu"), this)),
      GroupBox1(new QGroupBox(QStringLiteral("Dokument"), this)),
      trzymanie_(dmRolvana ? dmRolvana->Zmiana : nullptr)
{
    setObjectName(QStringLiteral("fmED_ZMIANA"));
    setWindowTitle(QStringLiteral("ZMIANA"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);

    QS->setSql(QStringLiteral("select kod, opis from M_SLOWNIK where typ=20\n"
                              "order by opis"));
    QZ->setSql(QStringLiteral("select kod, kdok, data_start, data_end, stan, rodzaj, kto, opis "
                              "from M_ZMIANA\n"
                              "where kod=:kz"));
    QZ->setParam(QStringLiteral("kz"), 1);
    QZ->setUpdateTable(QStringLiteral("M_ZMIANA"), {QStringLiteral("kod")});
    QD->setSql(QStringLiteral(
        "select s.opis as rodzaj_dok, d.sygnatura, s1.opis as zrodlo,d.data_dok, d.opis,"
        "d.data_wplywu\n"
        "from M_DOKUMENT d join M_SLOWNIK s on s.kod=d.rodzaj\n"
        "left outer join M_SLOWNIK s1 on s1.kod=d.zrodlo\n"
        "where d.kod=:kdok"));
    QD->setParam(kKdok, 0);
    sp_m_porzuc_zmiane->setProcName(QStringLiteral("M_porzuc_zmiane"));

    mmInna = MainMenu1->addMenu(QStringLiteral("&Obiekty"));
    DZIAKI1 = mmInna->addAction(QStringLiteral("&Działka"));
    RODZAJEUYTKOWANIA1 = mmInna->addAction(QStringLiteral("&Rodzaje użytkowania -grupy rodzajowe"));
    mmZmiana = MainMenu1->addMenu(QStringLiteral("&Zmiana"));
    mmSTART = mmZmiana->addAction(QStringLiteral("&Start"));
    mmZAM = mmZmiana->addAction(QStringLiteral("&Zamrożenie"));
    mmPORZ = mmZmiana->addAction(QStringLiteral("&Porzucenie"));
    mmKON = mmZmiana->addAction(QStringLiteral("&Koniec"));
    mmInna->setEnabled(false);
    mmInna->menuAction()->setEnabled(false);
    DZIAKI1->setEnabled(bool(OtwieraczEdytoraDzialek()));
    mmZAM->setEnabled(false);
    mmZAM->setVisible(false);
    mmPORZ->setEnabled(false);
    mmKON->setEnabled(false);

    dblRZ = new platform::ui::DbLookupCombo(QZ, kRodzaj, QS, QStringLiteral("kod"), kOpis, this);
    QFont pogrubiona = dblRZ->font();
    pogrubiona.setBold(true);
    dblRZ->setFont(pogrubiona);
    dblRZ->installEventFilter(this);
    DBEdit1 = new platform::ui::DbEdit(QZ, kOpis, this);
    DBEdit1->setMaxLength(255);
    BitBtn2->setEnabled(false);

    auto *etykietaRodzaju = new QLabel(QStringLiteral("&Rodzaj zmiany :"), this);
    etykietaRodzaju->setBuddy(dblRZ);
    etykietaRodzaju->setFont(pogrubiona);
    auto *gora = new QFormLayout;
    gora->addRow(etykietaRodzaju, dblRZ);
    gora->addRow(QStringLiteral("Opis zmiany :"), DBEdit1);

    auto tylkoDoOdczytu = [this](platform::ui::DbEdit *edycja) {
        edycja->setDataReadOnly(true);
        edycja->setReadOnly(true);
        edycja->setFocusPolicy(Qt::NoFocus);
        return edycja;
    };
    auto *dokument = new QFormLayout(GroupBox1);
    dokument->addRow(QStringLiteral("Rodzaj :"),
                     tylkoDoOdczytu(new platform::ui::DbEdit(QD, QStringLiteral("rodzaj_dok"), this)));
    dokument->addRow(QStringLiteral("Sygnatura :"),
                     tylkoDoOdczytu(new platform::ui::DbEdit(QD, QStringLiteral("sygnatura"), this)));
    dokument->addRow(QStringLiteral("Źródło :"),
                     tylkoDoOdczytu(new platform::ui::DbEdit(QD, QStringLiteral("zrodlo"), this)));
    dokument->addRow(QStringLiteral("Data dok. :"),
                     tylkoDoOdczytu(new platform::ui::DbDateEdit(QD, QStringLiteral("data_dok"),
                                                                 QStringLiteral("9999-99-99"), this)));
    dokument->addRow(QStringLiteral("Data wpływu dok. :"),
                     tylkoDoOdczytu(new platform::ui::DbDateEdit(QD, QStringLiteral("data_wplywu"),
                                                                 QStringLiteral("9999-99-99"), this)));
    dokument->addRow(QStringLiteral("Opis :"),
                     tylkoDoOdczytu(new platform::ui::DbEdit(QD, kOpis, this)));

    auto *przyciski = new QHBoxLayout;
    przyciski->addWidget(BitBtn1);
    przyciski->addWidget(BitBtn2);
    przyciski->addStretch();
    auto *uklad = new QVBoxLayout(this);
    uklad->setMenuBar(MainMenu1);
    uklad->addLayout(gora);
    uklad->addLayout(przyciski);
    uklad->addWidget(GroupBox1);
    uklad->addStretch();
    resize(560, 380);

    QZ->OnNewRecord = [](Query &q) {
        q.field(kStan).setValue(0);
        q.field(QStringLiteral("kto")).setValue(BazaLogin);
    };
    QZ->AfterPost = [this](Query &q) { QZAfterPost(q); };
    // Enter typed in the description opens no document editor.
    for (QPushButton *przycisk : {BitBtn1, BitBtn2})
        przycisk->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &TfmED_ZMIANA::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfmED_ZMIANA::BitBtn2Click);
    connect(mmSTART, &QAction::triggered, this, &TfmED_ZMIANA::mmSTARTClick);
    connect(mmKON, &QAction::triggered, this, &TfmED_ZMIANA::mmKONClick);
    connect(mmPORZ, &QAction::triggered, this, &TfmED_ZMIANA::mmPORZClick);
    connect(DZIAKI1, &QAction::triggered, this, &TfmED_ZMIANA::DZIAKI1Click);
    connect(RODZAJEUYTKOWANIA1, &QAction::triggered, this, &TfmED_ZMIANA::RODZAJEUYTKOWANIA1Click);
    if (trzymanie_)
        connect(trzymanie_, &TTrzymanieZmiany::Utracona, this, &TfmED_ZMIANA::ZmianaUtracona);

    FormCreate();
}

TfmED_ZMIANA::~TfmED_ZMIANA()
{
    // However the form goes, its change is no longer the program's.
    if (uruchomiona_) {
        try {
            PuscZmiane();
        } catch (const DbError &) {
            // A lost connection has let go of it already.
        }
        KodZmiany = 0;
    }
}

void TfmED_ZMIANA::FormCreate() { QS->open(); }

void TfmED_ZMIANA::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TfmED_ZMIANA::FormActivate()
{
    if (QZ->isActive())
        return;
    ZamknijPozostawione();
    OtworzZmiane(1);
    QZ->append();
    dblRZ->setFocus();
}

// A change of this clerk that a program left open (it ended without "Koniec"
// or "Porzucenie") keeps what was written in it stamped as unfinished: the
// clerk is offered to end it or abandon it, as the menu does, or to leave it.
void TfmED_ZMIANA::ZamknijPozostawione()
{
    struct Zmiana {
        int kod;
        QString opis, start;
    };
    std::vector<Zmiana> zmiany;
    try {
        Query pozostawione(QZ->connection());
        pozostawione.setSql(QStringLiteral("select kod, opis, data_start from M_zmiany_pozostawione()"));
        pozostawione.open();
        for (pozostawione.first(); !pozostawione.eof(); pozostawione.next()) {
            const int kod = pozostawione.value(QStringLiteral("kod")).toInt();
            if (kod != KodZmiany)
                zmiany.push_back({kod, pozostawione.value(kOpis).toString(),
                                  pozostawione.value(QStringLiteral("data_start"))
                                      .toDateTime()
                                      .toString(QStringLiteral("yyyy-MM-dd hh:mm"))});
        }
    } catch (const DbError &e) {
        platform::ui::messageBox(e.message(), QStringLiteral("BŁĄD"), platform::ui::Icon::Error,
                                 platform::ui::btOk, 0, this);
    }
    for (const Zmiana &z : zmiany) {
        const int odpowiedz = platform::ui::messageBox(
            QStringLiteral("Zmiana nr %1%2, rozpoczęta %3, nie została zakończona ani porzucona.\n"
                           "Tak - zakończ zmianę, Nie - porzuć zmianę (to, co w niej zapisano, zostanie "
                           "cofnięte), Anuluj - pozostaw ją otwartą.")
                .arg(z.kod)
                .arg(z.opis.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(z.opis), z.start),
            QStringLiteral("ZMIANA NIEZAKOŃCZONA"), platform::ui::Icon::Question, platform::ui::btYesNoCancel,
            platform::ui::mrCancel, this);
        if (odpowiedz != platform::ui::mrYes && odpowiedz != platform::ui::mrNo)
            continue;
        try {
            OtworzZmiane(z.kod);
            if (odpowiedz == platform::ui::mrYes)
                ZakonczZmiane();
            else
                PorzucZmiane(z.kod);
        } catch (const DbError &e) {
            platform::ui::messageBox(e.message(), QStringLiteral("BŁĄD"), platform::ui::Icon::Error,
                                     platform::ui::btOk, 0, this);
        }
    }
}

int TfmED_ZMIANA::KodZmianyFormularza() const
{
    return QZ->isActive() ? QZ->value(QStringLiteral("kod")).toInt() : 0;
}

int TfmED_ZMIANA::Stan() const { return QZ->isActive() ? QZ->value(kStan).toInt() : 0; }

bool TfmED_ZMIANA::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == dblRZ && event->type() == QEvent::FocusOut) {
        try {
            dblRZExit();
        } catch (...) {
            platform::ui::handleException(std::current_exception());
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The document's link to the change, exactly once. A document entered for
// the change before it had a key was linked to object -1; that link becomes
// the change's instead of staying behind.
void TfmED_ZMIANA::QZAfterPost(Query &q)
{
    const int kdok = q.value(kKdok).toInt();
    const int kod = q.value(QStringLiteral("kod")).toInt();
    if (kdok <= 0 || kod <= 0)
        return;
    Query przejmij(QZ->connection());
    przejmij.setSql(QStringLiteral(
        "update M_DOKUMENT_OBIEKT set obiekt = :kod "
        "where kod = (select min(kod) from M_DOKUMENT_OBIEKT "
        "where obiekt_rodzaj = public.rodzaj_zmiana() and obiekt = -1 and kdok = :kdok and kz is null) "
        "and not exists (select 1 from M_DOKUMENT_OBIEKT "
        "where obiekt_rodzaj = public.rodzaj_zmiana() and obiekt = :kod and kdok = :kdok)"));
    przejmij.setParam(QStringLiteral("kod"), kod);
    przejmij.setParam(kKdok, kdok);
    przejmij.execSql();
    PolaczDokument(QZ->connection(), platform::db::kRodzajZmiana, kod, kdok, 0);
}

// The state is among what the clerk gave: a save run once more after a
// deadlock starts or ends the change as the first try was to.
void TfmED_ZMIANA::ZapiszZmiane()
{
    ZapiszWTransakcji(QZ->connection(), *QZ, QStringLiteral("kod"), {kStan, kRodzaj, kKdok, kOpis});
}

// Posts the change with state stan; a failed save leaves the form showing
// the state it had, the rest as typed. The server's row is read back: the
// clerk is never told of a start or an end that did not happen.
void TfmED_ZMIANA::ZapiszStan(int stan)
{
    const QVariant byl = QZ->value(kStan);
    if (QZ->state() == DatasetState::Browse)
        QZ->edit();
    QZ->field(kStan).setValue(stan);
    try {
        ZapiszZmiane();
    } catch (...) {
        if (QZ->state() != DatasetState::Browse)
            QZ->field(kStan).setValue(byl);
        throw;
    }
    const int kod = KodZmianyFormularza();
    Query q(QZ->connection());
    q.setSql(QStringLiteral("select stan from M_ZMIANA where kod = :kz"));
    q.setParam(QStringLiteral("kz"), kod);
    q.open();
    const QVariant naSerwerze = q.isEmpty() ? QVariant() : q.value(kStan);
    if (!naSerwerze.isNull() && naSerwerze.toInt() == stan)
        return;
    OtworzZmiane(kod);
    throw DbError(QStringLiteral("Zmiana nr %1 nie została %2: serwer nie przyjął zapisu. Spróbuj ponownie.")
                      .arg(kod)
                      .arg(stan == 2 ? QStringLiteral("zakończona") : QStringLiteral("rozpoczęta")));
}

void TfmED_ZMIANA::OtworzZmiane(int kod)
{
    QZ->close();
    QZ->setParam(QStringLiteral("kz"), kod);
    QZ->open();
}

void TfmED_ZMIANA::BitBtn1Click()
{
    std::unique_ptr<EdytorDokumentu> edytor(UtworzEdytorDokumentu(this));
    if (!edytor)
        return;
    edytor->TylkoOdczyt = false;
    edytor->RodzajObiektu = platform::db::kRodzajZmiana;
    edytor->Obiekt = -1;
    WybranyKod = 0;
    edytor->exec();
    edytor.reset();
    if (WybranyKod <= 0)
        return;
    if (QZ->state() == DatasetState::Browse)
        QZ->edit();
    QZ->field(kKdok).setValue(WybranyKod);
    BitBtn1->setEnabled(false);
    BitBtn2->setEnabled(true);
    QD->close();
    QD->setParam(kKdok, WybranyKod);
    WybranyKod = 0;
    QD->open();
}

void TfmED_ZMIANA::BitBtn2Click()
{
    const int kdok = QZ->value(kKdok).toInt();
    if (kdok < 1)
        return;
    std::unique_ptr<EdytorDokumentu> edytor(UtworzEdytorDokumentu(this));
    if (!edytor)
        return;
    edytor->TylkoOdczyt = false;
    edytor->Obiekt = KodZmianyFormularza();
    edytor->Kod = kdok;
    edytor->RodzajObiektu = platform::db::kRodzajZmiana;
    edytor->exec();
    edytor.reset();
    WybranyKod = 0;
    QD->close();
    QD->open();
}

void TfmED_ZMIANA::mmSTARTClick()
{
    if (!mmSTART->isEnabled())
        return;
    // A change starts with its kind and its document: the clerk is told
    // which is missing and taken to where it is entered.
    const bool bezRodzaju = QZ->value(kRodzaj).toInt() <= 0;
    const bool bezDokumentu = QZ->value(kKdok).toInt() <= 0;
    if (bezRodzaju || bezDokumentu) {
        QStringList brak;
        if (bezRodzaju)
            brak << QStringLiteral("Nie wybrano rodzaju zmiany: wybierz go w polu „Rodzaj zmiany”.");
        if (bezDokumentu)
            brak << QStringLiteral("Zmiana nie ma dokumentu: wprowadź go przyciskiem „Wprowadź dokument”.");
        platform::ui::messageBox(brak.join(u'\n'), QStringLiteral("INFO"), platform::ui::Icon::Information,
                                 platform::ui::btOk, 0, this);
        if (bezRodzaju)
            dblRZ->setFocus();
        else
            BitBtn1->setFocus();
        return;
    }
    ZapiszStan(1);
    const int kod = KodZmianyFormularza();
    OtworzZmiane(kod);
    if (trzymanie_)
        trzymanie_->Trzymaj(kod);
    KodZmiany = kod;
    uruchomiona_ = true;
    mmSTART->setEnabled(false);
    mmZAM->setEnabled(true);
    mmPORZ->setEnabled(true);
    mmKON->setEnabled(true);
    mmInna->setEnabled(true);
    mmInna->menuAction()->setEnabled(true);
}

void TfmED_ZMIANA::dblRZExit()
{
    if (Stan() == 1 && QZ->state() == DatasetState::Edit)
        ZapiszZmiane();
}

bool TfmED_ZMIANA::ZamknijEdytory()
{
    for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->isWindow() && w->isVisible() && !w->close())
            return false;
    return true;
}

void TfmED_ZMIANA::mmKONClick()
{
    if (!mmKON->isEnabled() || ZmianaUtraconaWTle())
        return;
    // The editors of the change close first, each as Esc closes it: one
    // with an edit not saved asks, and keeping the edit keeps the change open.
    if (!ZamknijEdytory())
        return;
    ZakonczZmiane();
    WybranyKod = 2;
    close();
}

void TfmED_ZMIANA::ZakonczZmiane() { ZapiszStan(2); }

void TfmED_ZMIANA::mmPORZClick()
{
    if (!mmPORZ->isEnabled() || ZmianaUtraconaWTle())
        return;
    if (!PorzucZmiane(KodZmianyFormularza()))
        return;
    WybranyKod = 100;
    close();
}

// The server's procedure undoes the change and marks it abandoned (the state
// is never set by hand): when it fails, nothing of it is kept and the change
// stays open.
bool TfmED_ZMIANA::PorzucZmiane(int kod)
{
    if (platform::ui::messageBox(QStringLiteral("PORZUCIĆ CAŁĄ ZMIANĘ ?"), QStringLiteral("POTWIERDŹ"),
                                 platform::ui::Icon::Question, platform::ui::btYesNo, 0, this)
        != platform::ui::mrYes)
        return false;
    QString blad;
    try {
        platform::db::TransactionGuard transakcja(QZ->connection());
        if (QZ->isActive() && QZ->state() != DatasetState::Browse)
            QZ->cancel();
        sp_m_porzuc_zmiane->clearParameters();
        sp_m_porzuc_zmiane->setParameter(QStringLiteral("@kz"), kod);
        sp_m_porzuc_zmiane->execProc();
        const QVariant wynik = sp_m_porzuc_zmiane->parameter(QStringLiteral("@RETURN_VALUE"));
        if (wynik.isNull() || wynik.toInt() != 0)
            blad = QStringLiteral("Procedura M_porzuc_zmiane zwróciła %1.")
                       .arg(wynik.isNull() ? QStringLiteral("NULL") : wynik.toString());
        else
            transakcja.commit();
    } catch (const DbError &e) {
        blad = e.message();
    }
    OtworzZmiane(kod);
    if (!blad.isEmpty()) {
        platform::ui::messageBox(QStringLiteral("BŁĄD PORZUCANIA ZMIANY !\n") + blad,
                                 QStringLiteral("BŁĄD"), platform::ui::Icon::Error,
                                 platform::ui::btOk, 0, this);
        return false;
    }
    return true;
}

void TfmED_ZMIANA::DZIAKI1Click()
{
    if (ZmianaUtraconaWTle())
        return;
    if (OtwieraczEdytoraDzialek())
        OtwieraczEdytoraDzialek()(this);
}

// The dictionary is a window of this form's own, so that it stays usable
// beside it and closes with it, when the change ends.
void TfmED_ZMIANA::RODZAJEUYTKOWANIA1Click()
{
    if (ZmianaUtraconaWTle())
        return;
    auto *slownik = new TfmED_Slownik_RGR(this);
    slownik->TylkoOdczyt = false;
    slownik->setWindowModality(Qt::NonModal);
    slownik->show();
}

bool TfmED_ZMIANA::FormCloseQuery()
{
    if (Stan() == 0 || WybranyKod != 0 || utracona_ || ZmianaUtraconaWTle() || !ZmianaWciazOtwarta())
        return true;
    platform::ui::messageBox(QStringLiteral("WYJŚCIE Z TEGO OKNA TYLKO PORZEZ MENU !"),
                             QStringLiteral("INFO"), platform::ui::Icon::Information,
                             platform::ui::btOk, 0, this);
    return false;
}

// The form's change as the server has it now: still open and held by this
// program. One ended, abandoned or taken by another program meanwhile, or a
// server that cannot be asked, leaves nothing that "Koniec" or "Porzucenie"
// could do here: the window must not keep the clerk.
bool TfmED_ZMIANA::ZmianaWciazOtwarta()
{
    try {
        Query q(QZ->connection());
        q.setSql(QStringLiteral("select stan in (0, 1) and (not :trzymana or zmiana_trzymajacy(kod) = "
                                "pg_backend_pid()) as otwarta from M_ZMIANA where kod = :kz"));
        q.setParam(QStringLiteral("kz"), KodZmianyFormularza());
        q.setParam(QStringLiteral("trzymana"), trzymanie_ != nullptr);
        q.open();
        return !q.isEmpty() && q.value(QStringLiteral("otwarta")).toBool();
    } catch (const DbError &) {
        return false;
    }
}

bool TfmED_ZMIANA::ZmianaUtraconaWTle()
{
    if (!uruchomiona_ || !trzymanie_ || trzymanie_->Trzymana() != KodZmianyFormularza())
        return false;
    const QString komunikat = trzymanie_->Sprawdz();
    if (komunikat.isEmpty())
        return false;
    PokazZmianeJakJest(KodZmianyFormularza());
    platform::ui::messageBox(komunikat, QStringLiteral("ZMIANA"), platform::ui::Icon::Warning, platform::ui::btOk,
                             0, this);
    return true;
}

void TfmED_ZMIANA::FormClose()
{
    QD->close();
    QS->close();
    if (QZ->isActive() && QZ->state() != DatasetState::Browse)
        QZ->cancel();
    QZ->close();
    if (uruchomiona_) {
        KodZmiany = 0;
        uruchomiona_ = false;
        try {
            PuscZmiane();
        } catch (const DbError &) {
            // A lost connection has let go of it already.
        }
    }
}

// While this program has the change open its session holds it, so that the
// clerk's other programs do not take it for one left open.
void TfmED_ZMIANA::PuscZmiane()
{
    if (trzymanie_)
        trzymanie_->Pusc();
}

// The program no longer holds the change (taken back in vain after a
// reconnect; the clerk was told): it can be neither ended nor abandoned
// here, and the form closes without "Koniec".
void TfmED_ZMIANA::ZmianaUtracona(int kod)
{
    if (!uruchomiona_ || kod != KodZmianyFormularza())
        return;
    uruchomiona_ = false;
    utracona_ = true;
    for (QAction *akcja : {mmPORZ, mmKON, mmInna->menuAction()})
        akcja->setEnabled(false);
    mmInna->setEnabled(false);
    // The change as the server has it now (ended, abandoned), read once the
    // statement that found it lost is over.
    QTimer::singleShot(0, this, [this, kod] { PokazZmianeJakJest(kod); });
}

void TfmED_ZMIANA::PokazZmianeJakJest(int kod)
{
    if (!QZ->isActive() || KodZmianyFormularza() != kod)
        return;
    try {
        if (QZ->state() != DatasetState::Browse)
            QZ->cancel();
        OtworzZmiane(kod);
    } catch (const DbError &) {
        // A server that cannot be asked: the form shows what it had.
    }
}

void TfmED_ZMIANA::done(int result)
{
    if (!FormCloseQuery())
        return;
    FormClose();
    QDialog::done(result);
}
