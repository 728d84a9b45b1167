/*
 * Edits one object's book value: the newest M_WYCENA row with wycena 3, or a new row when there is
 * none, plus at most one document linked to the object. The first show opens QW through FormShow,
 * which copies the current row into three plain edits while wypelnianie_ holds back their change
 * signals. Typing then puts QW into editing, and btnOKClick checks the text, writes it into the
 * fields and posts, with QWBeforePost as a last check. utworzone_ and wybrane_ remember documents
 * linked in this session, so that FormClose, run once from done(), can drop them again when no
 * saved book value exists.
 */
#include "parcels/details/fmED_WartoscKsiegowa.h"

#include "app/EdytorDokumentu.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "parcels/changes/DokumentyObiektu.h"
#include "parcels/changes/GrupaDokumentu.h"
#include "parcels/details/Wyceny.h"
#include "platform/db/DbError.h"
#include "platform/db/Decimal.h"
#include "platform/db/ObjectKinds.h"
#include "platform/db/Query.h"
#include "platform/db/ValueBounds.h"
#include "platform/ui/Messages.h"

#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>
#include <memory>

using platform::db::DatasetState;
using platform::db::Decimal;
using platform::db::Query;

namespace {

// The queries use the data module's connection, or get null when there is no data module.
platform::db::Connection *polaczenie() { return dmRolvana ? dmRolvana->ADO : nullptr; }

// The link kind given to the document editor and to the link deletions, for both the group box and
// its editor.
constexpr int kRodzajDokumentu = platform::db::kRodzajWartoscKsiegowa;
// The longest description stored; btnOKClick cuts longer memo text to this many characters.
constexpr int kMaksOpis = 255;

// Digits and one decimal separator: the Polish comma, or a point.
class WalidatorWartosci : public QValidator {
public:
    using QValidator::QValidator;
    // It answers only Acceptable or Invalid, so a keystroke that makes a text the check refuses is
    // not taken into the edit. The cursor position is ignored.
    State validate(QString &tekst, int &) const override
    {
        // With no Intermediate state, a text that is still being typed must already pass the check
        // to get in.
        return wyceny::TekstWartosciDozwolony(tekst) ? Acceptable : Invalid;
    }
};

} // namespace

// Both queries and all the widgets are children of the dialog, so they are freed with it.
TfmED_WartoscKsiegowa::TfmED_WartoscKsiegowa(QWidget *parent)
    : QDialog(parent),
      QW(new Query(polaczenie(), this)),
      QW_DOK(new Query(polaczenie(), this)),
      edWartosc(new QLineEdit(this)),
      edData(new QLineEdit(this)),
      mmOpis(new QPlainTextEdit(this)),
      GroupBoxDokument(new GrupaDokumentu(this)),
      BtDokumentUsun(new QPushButton(QStringLiteral("&Usuń"), this)),
      btDokument(new QPushButton(QStringLiteral("&Edycja"), this)),
      btnDodajDok(new QPushButton(QStringLiteral("&Dodaj"), this)),
      btnAnuluj(new QPushButton(QStringLiteral("Anuluj"), this)),
      btnOK(new QPushButton(QStringLiteral("OK"), this))
{
    setObjectName(QStringLiteral("fmED_WartoscKsiegowa"));
    // Newest first, so after open the current row is the latest book value, with the higher kod
    // winning on equal dates. Reads filter on wycena = 3 while OK writes wyceny::kWartoscKsiegowa,
    // and the two must agree for a saved row to be read back.
    QW->setSql(QStringLiteral("select kod\n"
                              ", rodzaj_obiekt\n"
                              ", obiekt\n"
                              ", wycena\n"
                              ", data\n"
                              ", wartosc\n"
                              ", kdok\n"
                              ", kz\n"
                              ", kz1\n"
                              ", wartoscB\n"
                              ", opis\n"
                              "from M_WYCENA where rodzaj_obiekt=:ro \n"
                              "and obiekt=:obiekt\n"
                              "and wycena = 3\n"
                              "order by data desc, kod desc"));
    // Posts go to M_WYCENA, and rows are found by kod.
    QW->setUpdateTable(QStringLiteral("M_WYCENA"), {QStringLiteral("kod")});
    // Only live links (kz null), lowest kod first; Dokument() reads the first row, so it gives the
    // oldest live link.
    QW_DOK->setSql(QStringLiteral("select kdok from M_DOKUMENT_OBIEKT\n"
                                  "where obiekt_rodzaj= public.rodzaj_wartosc_ksiegowa() and obiekt= :obiekt\n"
                                  "and kz is null\n"
                                  "order by kod"));

    // The edit owns the validator.
    edWartosc->setValidator(new WalidatorWartosci(edWartosc));
    // Ten characters is exactly the yyyy-MM-dd form that FormShow and QWAfterInsert write.
    edData->setMaxLength(10);
    mmOpis->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    BtDokumentUsun->setEnabled(false);
    btnOK->setDefault(true);
    // UstawPrzyciski turns OK on once QW is editing.
    btnOK->setEnabled(false);

    // The buddy lets the label's & mnemonic move focus to its field.
    auto etykieta = [this](const QString &tekst, QWidget *pole) {
        auto *l = new QLabel(tekst, this);
        l->setBuddy(pole);
        return l;
    };
    auto *pola = new QFormLayout;
    pola->addRow(etykieta(QStringLiteral("W&artość :"), edWartosc), edWartosc);
    pola->addRow(etykieta(QStringLiteral("&Data :"), edData), edData);
    pola->addRow(QStringLiteral("Opis :"), mmOpis);
    auto *przyciskiDokumentu = new QHBoxLayout;
    przyciskiDokumentu->addStretch();
    przyciskiDokumentu->addWidget(BtDokumentUsun);
    przyciskiDokumentu->addWidget(btDokument);
    przyciskiDokumentu->addWidget(btnDodajDok);
    auto *dol = new QHBoxLayout;
    dol->addStretch();
    dol->addWidget(btnAnuluj);
    dol->addWidget(btnOK);
    auto *uklad = new QVBoxLayout(this);
    uklad->addLayout(pola);
    uklad->addWidget(GroupBoxDokument);
    uklad->addLayout(przyciskiDokumentu);
    uklad->addLayout(dol);
    resize(480, 440);

    // QWAfterInsert pre-fills today's date. QWBeforePost can refuse the post by throwing.
    QW->AfterInsert = [this](Query &q) { QWAfterInsert(q); };
    QW->BeforePost = [this](Query &q) { QWBeforePost(q); };
    // Any state change of QW recomputes the buttons, including OK and the document edit button.
    connect(QW, &Query::stateChanged, this, &TfmED_WartoscKsiegowa::UstawPrzyciski);
    // Each edit's change signal may put QW into editing; see EdycjaZmieniona.
    connect(edWartosc, &QLineEdit::textChanged, this, &TfmED_WartoscKsiegowa::EdycjaZmieniona);
    connect(edData, &QLineEdit::textChanged, this, &TfmED_WartoscKsiegowa::EdycjaZmieniona);
    connect(mmOpis, &QPlainTextEdit::textChanged, this, &TfmED_WartoscKsiegowa::EdycjaZmieniona);
    connect(btnOK, &QPushButton::clicked, this, &TfmED_WartoscKsiegowa::btnOKClick);
    // Anuluj goes through reject and then done, so FormClose still runs.
    connect(btnAnuluj, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnDodajDok, &QPushButton::clicked, this, &TfmED_WartoscKsiegowa::btnDodajDokClick);
    connect(btDokument, &QPushButton::clicked, this, &TfmED_WartoscKsiegowa::btDokumentClick);
    connect(BtDokumentUsun, &QPushButton::clicked, this, &TfmED_WartoscKsiegowa::BtDokumentUsunClick);
}

TfmED_WartoscKsiegowa::~TfmED_WartoscKsiegowa() = default;

EdytorDokumentu *TfmED_WartoscKsiegowa::fmED_dokument() const { return GroupBoxDokument->Edytor(); }

// FormShow runs only while QW is closed, so showing the dialog again keeps the row and the edits
// in progress.
void TfmED_WartoscKsiegowa::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!QW->isActive())
        FormShow();
}

// RodzajObiektu, Obiekt, Tytul and TylkoOdczyt must be set before the first show, because the
// queries and editor are parameterised from them here.
void TfmED_WartoscKsiegowa::FormShow()
{
    QW->close();
    QW->setParam(QStringLiteral("ro"), RodzajObiektu);
    QW->setParam(QStringLiteral("obiekt"), Obiekt);
    QW->open();
    // The guard keeps the setText calls below from starting an edit in EdycjaZmieniona.
    wypelnianie_ = true;
    const std::optional<Decimal> wartosc = Decimal::fromString(QW->value(QStringLiteral("wartosc")).toString());
    // Zero, negative, null or unreadable values show as an empty edit. For example, a stored 0 or
    // an empty dataset gives "", and a positive value is shown with two decimals.
    edWartosc->setText(wartosc && wartosc->sign() > 0 ? wartosc->toPolishString(2) : QString());
    const QDateTime data = QW->value(QStringLiteral("data")).toDateTime();
    // A null or invalid date shows as empty; otherwise the form is yyyy-MM-dd, matching the edit's
    // length of 10.
    edData->setText(data.isValid() ? data.toString(QStringLiteral("yyyy-MM-dd")) : QString());
    mmOpis->setPlainText(QW->value(QStringLiteral("opis")).toString());
    wypelnianie_ = false;
    for (QLineEdit *e : {edWartosc, edData})
        e->setReadOnly(TylkoOdczyt);
    mmOpis->setReadOnly(TylkoOdczyt);
    WczytajDokument();
    setWindowTitle(QStringLiteral("Wartość księgowa : %1").arg(Tytul));
    edWartosc->setFocus();
}

// It returns 0 when QW_DOK is closed or has no rows; otherwise it gives the first live link's
// kdok.
int TfmED_WartoscKsiegowa::Dokument() const
{
    return QW_DOK->isActive() && !QW_DOK->isEmpty() ? QW_DOK->value(QStringLiteral("kdok")).toInt() : 0;
}

// It reopens the link query and then pushes the current mode, kind and object into the group box's
// editor before the document is shown. It ends by recomputing the buttons.
void TfmED_WartoscKsiegowa::WczytajDokument()
{
    QW_DOK->close();
    QW_DOK->setParam(QStringLiteral("obiekt"), Obiekt);
    QW_DOK->open();
    if (EdytorDokumentu *edytor = fmED_dokument()) {
        edytor->TylkoOdczyt = TylkoOdczyt;
        edytor->RodzajObiektu = kRodzajDokumentu;
        edytor->Obiekt = Obiekt;
    }
    GroupBoxDokument->Pokaz(Dokument());
    UstawPrzyciski();
}

// Each button needs the group box's editor to exist.
void TfmED_WartoscKsiegowa::UstawPrzyciski()
{
    const bool jestEdytor = fmED_dokument() != nullptr;
    const bool maDokument = Dokument() > 0;
    BtDokumentUsun->setEnabled(jestEdytor && maDokument && !TylkoOdczyt);
    // Editing a document is blocked while QW is inserting, so a new unsaved book value cannot
    // reach it.
    btDokument->setEnabled(jestEdytor && maDokument && QW->state() != DatasetState::Insert);
    // One book-value document: another is added only when none is linked.
    btnDodajDok->setEnabled(jestEdytor && !maDokument && !TylkoOdczyt);
    // OK is live only while there is something to post.
    btnOK->setEnabled(!TylkoOdczyt && QW->isActive() && QW->isEditing());
}

// It ignores changes made by the code itself, changes in browse mode and changes while QW is
// closed.
void TfmED_WartoscKsiegowa::EdycjaZmieniona()
{
    if (wypelnianie_ || TylkoOdczyt || !QW->isActive())
        return;
    if (!QW->isEditing())
        QW->edit(); // with no book value yet, a new one
    UstawPrzyciski();
}

// The date is written into the edit only, not the field. btnOKClick copies it into the field at
// OK.
void TfmED_WartoscKsiegowa::QWAfterInsert(Query &)
{
    btDokument->setEnabled(false);
    // The flag is restored to its earlier value rather than set to false, because the insert may
    // happen during a fill whose own guard must stay on.
    const bool bylo = wypelnianie_;
    wypelnianie_ = true;
    edData->setText(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    wypelnianie_ = bylo;
}

// It shows an error box and puts focus on the offending field. The caller decides whether to
// return or throw.
void TfmED_WartoscKsiegowa::Odmowa(const QString &tekst, QWidget *pole)
{
    platform::ui::messageBox(tekst, QStringLiteral("Uwaga"), platform::ui::Icon::Error, platform::ui::btOk, 0,
                             this);
    pole->setFocus();
}

// It checks the field values, not the edit text. A zero, negative or unreadable value, or a null
// date, is refused with a message and platform::Abort. For example, "0" passes btnOKClick and is
// stopped here.
void TfmED_WartoscKsiegowa::QWBeforePost(Query &q)
{
    const std::optional<Decimal> wartosc = Decimal::fromString(q.value(QStringLiteral("wartosc")).toString());
    if (!wartosc || wartosc->sign() <= 0) {
        Odmowa(QStringLiteral("Wartość księgowa musi być większa od zera!"), edWartosc);
        throw platform::Abort();
    }
    if (q.value(QStringLiteral("data")).isNull()) {
        Odmowa(QStringLiteral("Data nie może być pusta!\nPodaj datę."), edData);
        throw platform::Abort();
    }
}

// The order is: parse the value, set the object keys, check the register bound, parse the date,
// check the date range, and only then write the value, date, kind and description.
void TfmED_WartoscKsiegowa::btnOKClick()
{
    if (QW->isActive() && QW->isEditing()) {
        // Empty or unparsable text is refused here; a sign check is not done until QWBeforePost.
        const std::optional<Decimal> wartosc = Decimal::fromUserText(edWartosc->text());
        if (!wartosc) {
            Odmowa(QStringLiteral("Wartość księgowa nie może być pusta!"), edWartosc);
            return;
        }
        QW->field(QStringLiteral("rodzaj_obiekt")).setValue(RodzajObiektu);
        QW->field(QStringLiteral("obiekt")).setValue(Obiekt);
        // What the register cannot hold is refused before anything is set.
        const platform::db::ValueBound &granica =
            *platform::db::boundOfColumn(QStringLiteral("m_wycena"), QStringLiteral("wartosc"));
        if (*wartosc > granica.highest()) {
            Odmowa(granica.message(), edWartosc);
            return;
        }
        const std::optional<QDate> data = wyceny::DataZTekstu(edData->text());
        if (!data) {
            Odmowa(QStringLiteral("Data nie może być pusta!\nFormat daty RRRR-MM-DD."), edData);
            return;
        }
        // The date must lie within the range the database accepts; the message names the date.
        if (*data < platform::db::earliestDate() || *data > platform::db::latestDate()) {
            Odmowa(platform::db::dateOutOfRangeMessage(*data), edData);
            return;
        }
        // The value is stored rounded to two decimals, the same precision FormShow shows.
        QW->field(QStringLiteral("wartosc")).setValue(wartosc->rounded(2).toSqlValue());
        // The date is stored at midnight.
        QW->field(QStringLiteral("data")).setValue(QDateTime(*data, QTime(0, 0)));
        QW->field(QStringLiteral("wycena")).setValue(wyceny::kWartoscKsiegowa);
        const QString opis = mmOpis->toPlainText();
        // An empty memo becomes NULL. A 300-character memo is stored as its first 255 characters.
        QW->field(QStringLiteral("opis")).setValue(opis.isEmpty() ? QVariant() : QVariant(opis.left(kMaksOpis)));
        QW->post();
        // A post that did not finish leaves QW editing, and the dialog then stays open.
        if (QW->isEditing())
            return;
    }
    // Reached when nothing was being edited, or after a successful post.
    accept();
}

// It works only when no document is linked and browse mode is off. The two edits must merely be
// non-blank, not valid.
void TfmED_WartoscKsiegowa::btnDodajDokClick()
{
    if (TylkoOdczyt || Dokument() > 0)
        return;
    if (edWartosc->text().trimmed().isEmpty()) {
        Odmowa(QStringLiteral("Podaj wartość!"), edWartosc);
        return;
    }
    if (edData->text().trimmed().isEmpty()) {
        Odmowa(QStringLiteral("Podaj datę!"), edData);
        return;
    }
    // The editor is a fresh one owned here and freed on return. Kod 0 asks it for a new document.
    std::unique_ptr<EdytorDokumentu> edytor(UtworzEdytorDokumentu(this));
    if (!edytor)
        return;
    edytor->RodzajObiektu = kRodzajDokumentu;
    edytor->Obiekt = Obiekt;
    edytor->Kod = 0;
    edytor->TylkoOdczyt = false;
    // WybranyKod is cleared before and after, so a pick left from elsewhere is not linked and this
    // one does not outlive the call.
    WybranyKod = 0;
    try {
        edytor->exec();
        // A new document saved there is linked already; one picked there is
        // linked here.
        if (edytor->Kod > 0)
            utworzone_.insert(edytor->Kod);
        else if (const int wybrany = GrupaDokumentu::PolaczWybrany(QW->connection(), kRodzajDokumentu, Obiekt))
            wybrane_.insert(wybrany);
        WybranyKod = 0;
    } catch (...) {
        WybranyKod = 0;
        WczytajDokument();
        throw;
    }
    WczytajDokument();
}

// It uses the group box's editor, which WczytajDokument already loaded with the linked document.
// The view is reloaded afterwards in case the editor changed the link.
void TfmED_WartoscKsiegowa::btDokumentClick()
{
    EdytorDokumentu *edytor = fmED_dokument();
    if (!edytor || Dokument() <= 0)
        return;
    edytor->TylkoOdczyt = TylkoOdczyt;
    edytor->setWindowTitle(QStringLiteral("Edycja dokumentu - wartość księgowa"));
    edytor->exec();
    WczytajDokument();
}

// It asks first, with No as the default.
void TfmED_WartoscKsiegowa::BtDokumentUsunClick()
{
    const int kdok = Dokument();
    if (TylkoOdczyt || kdok <= 0)
        return;
    if (platform::ui::messageBox(QStringLiteral("Czy chcesz usunąć dokument wartości księgowej?"),
                                 QStringLiteral("Pytanie"), platform::ui::Icon::Question, platform::ui::btYesNo,
                                 platform::ui::mrNo, this)
        != platform::ui::mrYes)
        return;
    // Only the parcel's link goes; the document only when nothing else links it.
    UsunDokumentObiektu(QW->connection(), kRodzajDokumentu, Obiekt, kdok);
    // The removed document is forgotten, so FormClose does not try to undo it again.
    utworzone_.remove(kdok);
    wybrane_.remove(kdok);
    WczytajDokument();
}

// A document linked through this dialog to an object that still has no book
// value goes again: a document made here with its link (and its file), a
// picked one by its link only.
void TfmED_WartoscKsiegowa::FormClose()
{
    // Unsaved edits are dropped first, so the check below sees only saved rows.
    if (QW->isActive() && QW->isEditing())
        QW->cancel();
    const int kdok = QW_DOK->isActive() ? Dokument() : 0;
    // Only documents linked during this session are considered; a link that existed before stays.
    if (kdok <= 0 || (!utworzone_.contains(kdok) && !wybrane_.contains(kdok)))
        return;
    // This looks for any live (kz null) book value of the object, not just the row that was shown.
    Query ksiegowa(QW->connection());
    ksiegowa.setSql(QStringLiteral("select 1 from M_WYCENA where rodzaj_obiekt = :ro and obiekt = :obiekt "
                                   "and wycena = 3 and kz is null limit 1"));
    ksiegowa.setParam(QStringLiteral("ro"), RodzajObiektu);
    ksiegowa.setParam(QStringLiteral("obiekt"), Obiekt);
    ksiegowa.open();
    if (!ksiegowa.isEmpty())
        return;
    if (utworzone_.contains(kdok)) {
        UsunDokumentObiektu(QW->connection(), kRodzajDokumentu, Obiekt, kdok);
    } else {
        Query link(QW->connection());
        link.setSql(QStringLiteral("delete from M_DOKUMENT_OBIEKT where obiekt_rodzaj = public.rodzaj_wartosc_ksiegowa() and obiekt = :obiekt "
                                   "and kdok = :kdok"));
        link.setParam(QStringLiteral("obiekt"), Obiekt);
        link.setParam(QStringLiteral("kdok"), kdok);
        link.execSql();
    }
    // The group box is cleared because its document link is gone.
    GroupBoxDokument->Pokaz(0);
}

// zamkniety_ makes FormClose run only once, even if done is reached more than once through accept
// and reject.
void TfmED_WartoscKsiegowa::done(int result)
{
    if (!zamkniety_) {
        zamkniety_ = true;
        FormClose();
    }
    QDialog::done(result);
}
