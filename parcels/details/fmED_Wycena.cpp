/*
 * Browses and edits an object's valuations and negotiations, meaning its M_WYCENA rows other than
 * wycena 3, through a read-only grid, data-aware fields and a navigator over QW. Every scroll,
 * post and cancel reloads the current row's document into the group box through WczytajDokument.
 * Otworz sets the dialog up for a parcel and caches the parcel's own value, kind and date, which
 * QWBeforeDelete uses to decide whether deleting a row must also clear the parcel's value. Browse
 * mode is enforced by read-only widgets and by Before* handlers that abort. KodZmiany marks
 * matching rows in the grid and is stamped into kz1 on insert.
 */
#include "parcels/details/fmED_Wycena.h"

#include "app/EdytorDokumentu.h"
#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "parcels/changes/DokumentyObiektu.h"
#include "parcels/changes/GrupaDokumentu.h"
#include "parcels/ListaWersji.h"
#include "parcels/details/Wyceny.h"
#include "platform/db/DbError.h"
#include "platform/db/Decimal.h"
#include "platform/db/ObjectKinds.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/TransactionGuard.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DbDateEdit.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/DbMemo.h"
#include "platform/ui/DbRadioGroup.h"
#include "platform/ui/Messages.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using platform::db::DatasetState;
using platform::db::Query;

namespace {

// The queries use the data module's connection, or get null when there is no data module.
platform::db::Connection *polaczenie() { return dmRolvana ? dmRolvana->ADO : nullptr; }

const QString kKod = QStringLiteral("kod");
const QString kWycena = QStringLiteral("wycena");
const QString kWartosc = QStringLiteral("wartosc");
const QString kData = QStringLiteral("data");
const QString kObiekt = QStringLiteral("obiekt");
const QString kRodzajObiektu = QStringLiteral("rodzaj_obiekt");
// Money fields show and edit with two decimals.
const QString kFormatWartosci = QStringLiteral("########0.00");
// The link kind for valuation documents, set on the editor and used for link deletion.
constexpr int kRodzajDokumentuWyceny = platform::db::kRodzajWycena;

// The date of a valuation, with the program's message for a text that is no date.
class EdycjaDatyWyceny : public platform::ui::DbDateEdit {
public:
    using DbDateEdit::DbDateEdit;

protected:
    // The \r\n splits the message over two lines.
    QString invalidTextMessage() const override
    {
        return QStringLiteral("Niepoprawny format daty!\r\nPoprawny format: rrrr-mm-dd");
    }
};

} // namespace

// QSM and QSB are the method and expert dictionaries behind the two lookup combos. They are opened
// at the end of the constructor.
TfmED_Wycena::TfmED_Wycena(QWidget *parent)
    : QDialog(parent),
      QW(new Query(polaczenie(), this)),
      QSM(new Query(polaczenie(), this)),
      QSB(new Query(polaczenie(), this)),
      QW_DOK(new Query(polaczenie(), this)),
      dsW(new platform::db::QueryModel(QW, this)),
      DBGrid1(new platform::ui::DBGrid(this)),
      btBiegly(new QPushButton(QStringLiteral("..."), this)),
      btMetoda(new QPushButton(QStringLiteral("..."), this)),
      DBN(new platform::ui::DBNavigator(QW, this)),
      GroupBoxDokument(new GrupaDokumentu(this)),
      btDokument(new QPushButton(QStringLiteral("Edycja d&okumentu"), this)),
      BtDokumentUsun(new QPushButton(QStringLiteral("Usuń dokument"), this))
{
    setObjectName(QStringLiteral("fmED_Wycena"));
    setWindowTitle(QStringLiteral("WYCENY NEGOCJACJE:"));

    QW->setSql(QStringLiteral("select kod\n"
                              ", rodzaj_obiekt\n"
                              ", obiekt\n"
                              ", wycena\n"
                              ", metoda\n"
                              ", data\n"
                              ", wartosc\n"
                              ", kdok\n"
                              ", kz\n"
                              ", kz1\n"
                              ", biegly\n"
                              ", wartoscB\n"
                              ", wartoscL\n"
                              ", opis\n"
                              "from M_WYCENA where rodzaj_obiekt=:ro and obiekt=:obiekt\n"
                              "and wycena <> 3\n"
                              "order by data desc, kod desc"));
    // Placeholder parameters are set until FormShow sets the real kind and object.
    QW->setParam(QStringLiteral("ro"), 1);
    QW->setParam(kObiekt, 0);
    QW->setUpdateTable(QStringLiteral("M_WYCENA"), {kKod});
    // These fields are not in the table; QWCalcFields fills them for each row.
    for (const char *pole : {"wycena_opis", "Z", "CALY"})
        QW->addCalcField(QString::fromLatin1(pole));
    for (const QString &pole : {kWartosc, QStringLiteral("wartoscB"), QStringLiteral("wartoscL")}) {
        QW->setDisplayFormat(pole, kFormatWartosci);
        QW->setEditFormat(pole, kFormatWartosci);
    }
    QW->setDisplayFormat(kData, QStringLiteral("yyyy-MM-dd"));
    QW->setEditFormat(kData, QStringLiteral("yyyy-MM-dd"));
    // Methods are dictionary type 2, ordered by kod; experts are type 3, ordered by name.
    // btMetodaClick and btBieglyClick open these same types.
    QSM->setSql(QStringLiteral("select kod, opis from M_SLOWNIK where typ=2\norder by kod"));
    QSB->setSql(QStringLiteral("select kod, opis from M_SLOWNIK where typ=3\norder by opis"));
    // With no ORDER BY, WczytajDokument takes whichever live link row comes first.
    QW_DOK->setSql(QStringLiteral("select kdok from M_DOKUMENT_OBIEKT where obiekt_rodzaj=public.rodzaj_wycena() and obiekt= :obiekt\n"
                                  "and kz is null"));

    dsW->setColumns({{QStringLiteral("Z"), QStringLiteral(".")},
                     {kWartosc, QStringLiteral("Wartość")},
                     {kData, QStringLiteral("Data")},
                     {QStringLiteral("wycena_opis"), QStringLiteral("Wycena/Negocjacje")}});
    DBGrid1->setQueryModel(dsW);
    // The grid only navigates; all changes go through the fields and the navigator.
    DBGrid1->setReadOnly(true);
    DBGrid1->setStriped(true);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);

    DBRadioGroup1 = new platform::ui::DbRadioGroup(QString(), QW, kWycena, this);
    DBRadioGroup1->addItem(QStringLiteral("&Wycena"), wyceny::kWycena);
    DBRadioGroup1->addItem(QStringLiteral("&Negocjacje"), wyceny::kNegocjacje);
    edWartosc = new platform::ui::DbEdit(QW, kWartosc, this);
    edData = new EdycjaDatyWyceny(QW, kData, QStringLiteral("9999-99-99;1;_"), this);
    edWartoscB = new platform::ui::DbEdit(QW, QStringLiteral("wartoscB"), this);
    edWartoscL = new platform::ui::DbEdit(QW, QStringLiteral("wartoscL"), this);
    DBMemo1 = new platform::ui::DbMemo(QW, QStringLiteral("opis"), this);
    // The memo allows at most 2000 characters.
    DBMemo1->setMaxLength(2000);
    DBLmetoda = new platform::ui::DbLookupCombo(QW, QStringLiteral("metoda"), QSM, kKod,
                                                QStringLiteral("opis"), this);
    DBLbiegly = new platform::ui::DbLookupCombo(QW, QStringLiteral("biegly"), QSB, kKod,
                                                QStringLiteral("opis"), this);
    btBiegly->setToolTip(QStringLiteral("Słownik biegłych"));
    btMetoda->setToolTip(QStringLiteral("Słownik biegłych"));
    for (QPushButton *b : {btBiegly, btMetoda})
        b->setFixedWidth(28);
    DBN->setVisibleButtons({platform::ui::DBNavigator::First, platform::ui::DBNavigator::Prior,
                            platform::ui::DBNavigator::Next, platform::ui::DBNavigator::Last,
                            platform::ui::DBNavigator::Insert, platform::ui::DBNavigator::Delete,
                            platform::ui::DBNavigator::Edit, platform::ui::DBNavigator::Post,
                            platform::ui::DBNavigator::Cancel});
    DBN->setHint(platform::ui::DBNavigator::Post, QStringLiteral("ZAPISZ "));
    // The navigator does not ask before deleting, because QWBeforeDelete asks itself.
    DBN->setConfirmDelete(false);
    BtDokumentUsun->setEnabled(false);

    auto etykieta = [this](const QString &tekst, QWidget *pole) {
        auto *l = new QLabel(tekst, this);
        l->setBuddy(pole);
        return l;
    };
    auto *pola = new QFormLayout;
    pola->addRow(DBRadioGroup1);
    pola->addRow(etykieta(QStringLiteral("W&artość :"), edWartosc), edWartosc);
    pola->addRow(etykieta(QStringLiteral("&Data :"), edData), edData);
    auto *metoda = new QHBoxLayout;
    metoda->addWidget(DBLmetoda, 1);
    metoda->addWidget(btMetoda);
    pola->addRow(etykieta(QStringLiteral("&Metoda :"), DBLmetoda), metoda);
    auto *biegly = new QHBoxLayout;
    biegly->addWidget(DBLbiegly, 1);
    biegly->addWidget(btBiegly);
    pola->addRow(etykieta(QStringLiteral("&Biegły :"), DBLbiegly), biegly);
    pola->addRow(QStringLiteral("Wartość budynków :"), edWartoscB);
    pola->addRow(QStringLiteral("Wartość lokali :"), edWartoscL);
    pola->addRow(QStringLiteral("Uwagi :"), DBMemo1);

    auto *przyciskiDokumentu = new QHBoxLayout;
    przyciskiDokumentu->addStretch();
    przyciskiDokumentu->addWidget(btDokument);
    przyciskiDokumentu->addWidget(BtDokumentUsun);
    auto *prawa = new QVBoxLayout;
    prawa->addLayout(pola);
    prawa->addWidget(GroupBoxDokument);
    prawa->addLayout(przyciskiDokumentu);
    auto *srodek = new QHBoxLayout;
    srodek->addWidget(DBGrid1, 1);
    srodek->addLayout(prawa, 1);
    auto *uklad = new QVBoxLayout(this);
    uklad->addLayout(srodek, 1);
    uklad->addWidget(DBN);
    resize(820, 520);

    QW->OnCalcFields = [this](Query &q) { QWCalcFields(q); };
    QW->AfterScroll = [this](Query &q) { QWAfterScroll(q); };
    QW->AfterInsert = [this](Query &q) { QWAfterInsert(q); };
    QW->BeforePost = [this](Query &q) { QWBeforePost(q); };
    // After a post or cancel the current row, or its kod, may differ, so the document is reloaded.
    QW->AfterPost = [this](Query &) { WczytajDokument(); };
    QW->AfterCancel = [this](Query &) { WczytajDokument(); };
    QW->BeforeDelete = [this](Query &q) { QWBeforeDelete(q); };
    // Browse mode: nothing puts a valuation into edit, insert or deletion.
    auto tylkoOdczyt = [this](Query &) {
        if (TylkoOdczyt)
            throw platform::Abort();
    };
    // Deletion has its own guard in QWBeforeDelete.
    QW->BeforeEdit = tylkoOdczyt;
    QW->BeforeInsert = tylkoOdczyt;
    connect(QW, &Query::stateChanged, this, &TfmED_Wycena::UstawPrzyciski);
    connect(btDokument, &QPushButton::clicked, this, &TfmED_Wycena::btDokumentClick);
    connect(BtDokumentUsun, &QPushButton::clicked, this, &TfmED_Wycena::BtDokumentUsunClick);
    connect(btBiegly, &QPushButton::clicked, this, &TfmED_Wycena::btBieglyClick);
    connect(btMetoda, &QPushButton::clicked, this, &TfmED_Wycena::btMetodaClick);

    // Creation.
    if (EdytorDokumentu *edytor = fmED_dokument()) {
        edytor->RodzajObiektu = kRodzajDokumentuWyceny;
        // Obiekt -1 stands for "no saved valuation", as in WczytajDokument.
        edytor->Obiekt = -1;
    }
    // The dictionaries are opened now so the lookup combos can show names before the first show.
    QSM->open();
    QSB->open();
}

TfmED_Wycena::~TfmED_Wycena() = default;

// It hands PokazDlaDzialki a setup step for the parcel and returns the dialog. The step sets the
// object kind and code and the title, and reads the parcel's current value, its kind and its
// valuation date from M_DZIALKA.
TfmED_Wycena *TfmED_Wycena::Otworz(int kodDzialki, bool tylkoOdczyt, QWidget *wlasciciel)
{
    return PokazDlaDzialki<TfmED_Wycena>(
        polaczenie(), kodDzialki, tylkoOdczyt, wlasciciel, [](TfmED_Wycena &forma, const DaneDzialki &dzialka) {
            forma.RodzajObiektu = platform::db::kRodzajDzialka;
            forma.Obiekt = dzialka.kod;
            forma.UstawTytul(QStringLiteral("DZIAŁKA:") + dzialka.numer);
            Query wartosc(polaczenie());
            wartosc.setSql(QStringLiteral("select wartosc, wartosc_rodzaj, data_wyceny from M_DZIALKA "
                                          "where kod = :kod"));
            wartosc.setParam(kKod, dzialka.kod);
            wartosc.open();
            // These three cached values are later compared with a row being deleted, in
            // QWBeforeDelete.
            forma.WartoscDzialki = wartosc.value(kWartosc);
            forma.RodzajWartosci = wartosc.value(QStringLiteral("wartosc_rodzaj"));
            forma.DataWyceny = wartosc.value(QStringLiteral("data_wyceny"));
        });
}

// The title is always the fixed prefix plus Tytul, so calling it again does not stack prefixes.
void TfmED_Wycena::UstawTytul(const QString &tytul)
{
    Tytul = tytul;
    setWindowTitle(QStringLiteral("WYCENY NEGOCJACJE:") + Tytul);
}

EdytorDokumentu *TfmED_Wycena::fmED_dokument() const { return GroupBoxDokument->Edytor(); }

// Every show reruns FormShow, reopening QW and reloading the document.
void TfmED_Wycena::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

// The read-only mode is applied before opening, so the fields are locked before any row shows.
// With Kod set, that valuation becomes current; otherwise the newest one does.
void TfmED_Wycena::FormShow()
{
    UstawTrybOdczytu();
    QW->close();
    QW->setParam(QStringLiteral("ro"), RodzajObiektu);
    QW->setParam(kObiekt, Obiekt);
    QW->open();
    if (Kod > 0)
        QW->locate(kKod, {Kod});
    WczytajDokument();
    UstawTytul(Tytul);
    DBGrid1->setFocus();
}

// It returns 0 when QW is closed or empty, and during insert, where the new row has no kod yet.
// The document functions therefore treat those cases as unsaved.
int TfmED_Wycena::KodWyceny() const
{
    if (!QW->isActive() || QW->isEmpty() || QW->state() == DatasetState::Insert)
        return 0;
    return QW->value(kKod).toInt();
}

// Each field is locked both as data (no writes to the dataset) and as a widget. In browse mode the
// navigator keeps only its moving buttons.
void TfmED_Wycena::UstawTrybOdczytu()
{
    const bool ro = TylkoOdczyt;
    DBN->setMovingOnly(ro);
    // The cast gives the list one element type; the date edit is used through its DbEdit base.
    for (platform::ui::DbEdit *e : {edWartosc, static_cast<platform::ui::DbEdit *>(edData), edWartoscB, edWartoscL}) {
        e->setDataReadOnly(ro);
        e->setReadOnly(ro);
    }
    DBMemo1->setDataReadOnly(ro);
    DBMemo1->setReadOnly(ro);
    DBRadioGroup1->setDataReadOnly(ro);
    DBRadioGroup1->setEnabled(!ro);
    for (platform::ui::DbLookupCombo *c : {DBLmetoda, DBLbiegly}) {
        c->setDataReadOnly(ro);
        c->setEnabled(!ro);
    }
    if (EdytorDokumentu *edytor = fmED_dokument())
        edytor->TylkoOdczyt = ro;
}

// The document of the current valuation: a new row has none yet.
void TfmED_Wycena::WczytajDokument()
{
    // An unsaved row skips the query, so the group box shows no document.
    const int kod = KodWyceny();
    int kdok = 0;
    QW_DOK->close();
    if (kod > 0) {
        QW_DOK->setParam(kObiekt, kod);
        QW_DOK->open();
        if (!QW_DOK->isEmpty())
            kdok = QW_DOK->value(QStringLiteral("kdok")).toInt();
    }
    if (EdytorDokumentu *edytor = fmED_dokument()) {
        edytor->TylkoOdczyt = TylkoOdczyt;
        edytor->RodzajObiektu = kRodzajDokumentuWyceny;
        // The editor is bound to this valuation's kod, or to -1 while there is none.
        edytor->Obiekt = kod > 0 ? kod : -1;
    }
    GroupBoxDokument->Pokaz(kdok);
    UstawPrzyciski();
}

void TfmED_Wycena::UstawPrzyciski()
{
    const bool jestEdytor = fmED_dokument() != nullptr;
    // A row counts as saved only with a kod and with QW browsing, so document actions wait until
    // edits are posted or cancelled.
    const bool zapisana = KodWyceny() > 0 && QW->state() == DatasetState::Browse;
    const bool maDokument = QW_DOK->isActive() && !QW_DOK->isEmpty();
    // In browse mode a document can be looked at, never made or removed.
    btDokument->setEnabled(jestEdytor && zapisana && (maDokument || !TylkoOdczyt));
    BtDokumentUsun->setEnabled(jestEdytor && zapisana && maDokument && !TylkoOdczyt);
}

void TfmED_Wycena::QWCalcFields(Query &q)
{
    // Any wycena other than kWycena is labelled NEGOCJACJE.
    const int wycena = q.value(kWycena).toInt();
    const QString opis = wycena == wyceny::kWycena ? QStringLiteral("WYCENA") : QStringLiteral("NEGOCJACJE");
    const QVariant kz = q.value(QStringLiteral("kz"));
    // A row gets "X" only when its kz equals a positive KodZmiany.
    const QString z = KodZmiany > 0 && !kz.isNull() && kz.toInt() == KodZmiany ? QStringLiteral("X") : QString();
    const QVariant wartosc = q.value(kWartosc);
    const QString tekstWartosci =
        wartosc.isNull() ? QString()
                         : platform::db::Decimal::fromString(wartosc.toString())
                               .value_or(platform::db::Decimal())
                               .toPolishString(2);
    const QDateTime data = q.value(kData).toDateTime();
    q.field(QStringLiteral("wycena_opis")).setValue(opis);
    q.field(QStringLiteral("Z")).setValue(z);
    // CALY joins the mark, value, date and label with ';'. A row of the current change gives
    // "X;<value>;<date>;WYCENA", and any other row starts with ';'. An unreadable value is
    // formatted as a default Decimal.
    q.field(QStringLiteral("CALY"))
        .setValue(z + u';' + tekstWartosci.trimmed() + u';'
                  + (data.isValid() ? data.toString(QStringLiteral("yyyy-MM-dd")) : QString()) + u';' + opis);
}

void TfmED_Wycena::QWAfterScroll(Query &) { WczytajDokument(); }

// The new row is tied to the dialog's object and starts as a valuation. The group box is cleared
// because the row cannot have a document yet.
void TfmED_Wycena::QWAfterInsert(Query &q)
{
    btDokument->setEnabled(false);
    q.field(kRodzajObiektu).setValue(RodzajObiektu);
    q.field(kObiekt).setValue(Obiekt);
    q.field(kWycena).setValue(wyceny::kWycena);
    GroupBoxDokument->Pokaz(0);
    DBRadioGroup1->setFocus();
    // kz1 records the change under which the row was made, only when a change code is set.
    if (KodZmiany > 0)
        q.field(QStringLiteral("kz1")).setValue(KodZmiany);
}

// It refuses a post only for a null value or a null date. Because the helper throws, the date is
// not checked once the value has failed.
void TfmED_Wycena::QWBeforePost(Query &q)
{
    auto odmowa = [this](const QString &tekst, QWidget *pole) {
        platform::ui::messageBox(tekst, QStringLiteral("Uwaga"), platform::ui::Icon::Error, platform::ui::btOk,
                                 0, this);
        pole->setFocus();
        throw platform::Abort();
    };
    if (q.value(kWartosc).isNull())
        odmowa(QStringLiteral("Wartość nie może być pusta!\nPodaj wartość działki."), edWartosc);
    if (q.value(kData).isNull())
        odmowa(QStringLiteral("Data wyceny nie może być pusta!\nPodaj datę wyceny."), edData);
}

// In browse mode, or when the user does not answer Yes, it aborts and nothing is removed.
void TfmED_Wycena::QWBeforeDelete(Query &q)
{
    if (TylkoOdczyt)
        throw platform::Abort();
    const int odpowiedz = platform::ui::messageBox(QStringLiteral("Czy usunąć daną wycene?"),
                                                   QStringLiteral("Usuwanie"), platform::ui::Icon::Question,
                                                   platform::ui::btYesNo, platform::ui::mrNo, this);
    if (odpowiedz != platform::ui::mrYes)
        throw platform::Abort();
    const int kod = q.value(kKod).toInt();
    // The parcel's value came from this row: the same value, kind and date.
    const bool zTejWyceny = q.value(kObiekt).toInt() == Obiekt && q.value(kRodzajObiektu).toInt() == 1
                            && wyceny::WartoscZWyceny(WartoscDzialki, RodzajWartosci, DataWyceny,
                                                      q.value(kWartosc), q.value(kWycena).toInt(),
                                                      q.value(kData));
    // Removed here, with the parcel's value, in one transaction; the dataset's
    // own deletion is abandoned and the list read again.
    try {
        // When UsunWycene returns true, the cached parcel value, kind and date are cleared, so a
        // later deletion does not match them again.
        if (wyceny::UsunWycene(q.connection(), kod, zTejWyceny)) {
            WartoscDzialki = QVariant();
            RodzajWartosci = QVariant();
            DataWyceny = QVariant();
        }
    } catch (...) {
        // The list is reread before the error is rethrown, so the grid shows what is actually
        // left.
        q.requery();
        throw;
    }
    q.requery();
    // The abort stops the dataset's own delete, because the row was already removed above.
    throw platform::Abort();
}

// It needs a saved row in browse state. In browse mode it also needs a document already shown,
// since there is nothing to make.
void TfmED_Wycena::btDokumentClick()
{
    EdytorDokumentu *edytor = fmED_dokument();
    const int kod = KodWyceny();
    if (!edytor || kod <= 0 || QW->state() != DatasetState::Browse)
        return;
    if (TylkoOdczyt && edytor->Kod <= 0)
        return;
    edytor->Obiekt = kod;
    edytor->RodzajObiektu = kRodzajDokumentuWyceny;
    edytor->TylkoOdczyt = TylkoOdczyt;
    WybranyKod = 0;
    // The editor is modal; the link handling below runs after it closes.
    edytor->exec();
    // A document picked there instead of a new one becomes this valuation's.
    if (TylkoOdczyt) {
        WybranyKod = 0;
    } else {
        // In edit mode any document picked in the editor is linked to this valuation, and the
        // valuation's document is then brought into line through UzgodnijDokumentWyceny.
        GrupaDokumentu::PolaczWybrany(QW->connection(), kRodzajDokumentuWyceny, kod);
        wyceny::UzgodnijDokumentWyceny(QW->connection(), kod);
    }
    WczytajDokument();
}

// The document to remove is the one the group box's editor holds in Kod.
void TfmED_Wycena::BtDokumentUsunClick()
{
    const int kod = KodWyceny();
    const int kdok = fmED_dokument() ? fmED_dokument()->Kod : 0;
    if (TylkoOdczyt || kod <= 0 || kdok <= 0)
        return;
    if (platform::ui::messageBox(QStringLiteral("Czy chcesz usunać dokument dla wyceny?"), QStringLiteral("Pytanie"),
                                 platform::ui::Icon::Question, platform::ui::btYesNo, 0, this)
        != platform::ui::mrYes)
        return;
    {
        // Only this valuation's link goes; the document only when nothing
        // else links it.
        platform::db::TransactionGuard transakcja(QW->connection());
        UsunDokumentObiektu(QW->connection(), kRodzajDokumentuWyceny, kod, kdok);
        wyceny::UzgodnijDokumentWyceny(QW->connection(), kod);
        // The link removal and the reconciliation are committed together.
        transakcja.commit();
    }
    // The editor's Kod is cleared so it no longer refers to the removed document.
    fmED_dokument()->Kod = 0;
    WczytajDokument();
}

// The expert dictionary (type 3) opens read-only unless EdycjaSlownikow is set. QSB is then
// reopened so the combo lists any new entries.
void TfmED_Wycena::btBieglyClick()
{
    OtworzSlownik(3, !EdycjaSlownikow, QString());
    QSB->close();
    QSB->open();
}

// The method dictionary (type 2) works the same way, with QSM reopened afterwards.
void TfmED_Wycena::btMetodaClick()
{
    OtworzSlownik(2, !EdycjaSlownikow, QString());
    QSM->close();
    QSM->open();
}
