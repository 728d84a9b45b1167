/*
 * Edits one M_DOKUMENT row through QDOK: either a new row (Kod 0) or the existing row with key
 * Kod. A newly saved document is linked to the object given by RodzajObiektu and Obiekt. Kind and
 * source are chosen from M_SLOWNIK lookups (typ 15 and 11). The calculated fields take their
 * descriptions from the opisy_ map that CzytajSlowniki fills. The navigator's Post button calls
 * Zapisz instead of posting by itself; BeforePost checks the row and AfterPost takes the new key
 * and links it. Search and filter go through the functions installed in wyborDokumentow, and
 * WybranyKod carries a picked key back to the caller.
 */
#include "persons/documents/fmED_dokument.h"

#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "parcels/changes/DokumentyObiektu.h"
#include "parcels/changes/ZapisWTransakcji.h"
#include "persons/documents/SzukanieDokumentu.h"
#include "persons/documents/frmUploadDokumentow.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DbDateEdit.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/Messages.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

using platform::db::DatasetState;
using platform::db::Query;

namespace {

platform::db::Connection *polaczenie() { return dmRolvana ? dmRolvana->ADO : nullptr; }

const QString kKod = QStringLiteral("kod");
const QString kRodzaj = QStringLiteral("rodzaj");
const QString kZrodlo = QStringLiteral("zrodlo");
const QString kSygnatura = QStringLiteral("sygnatura");
const QString kKodSIT = QStringLiteral("kodSIT");
const QString kMaskaDaty = QStringLiteral("9999-99-99;1;_");

} // namespace

TfmED_dokument::TfmED_dokument(QWidget *parent)
    : EdytorDokumentu(parent),
      QRodzaj(new Query(polaczenie(), this)),
      QZrodlo(new Query(polaczenie(), this)),
      QOBIEKT(new Query(polaczenie(), this)),
      QPodstawa(new Query(polaczenie(), this)),
      edFiltr(new QLineEdit(this)),
      cbPodstawa(new QCheckBox(QStringLiteral("Podstawa przyjęcia do zasobu"), this)),
      btSzukaj(new QPushButton(QStringLiteral("Szuka&j"), this)),
      btFiltr(new QPushButton(QStringLiteral("&Filtr"), this)),
      btSkan(new QPushButton(QStringLiteral("Ska&n"), this)),
      StatusBar1(new QStatusBar(this)),
      StatusPanel0(new QLabel(this))
{
    setObjectName(QStringLiteral("fmED_dokument"));
    setWindowTitle(QStringLiteral("EDYCJA DOKUMENTU"));
    // QDOK reads at most the one document whose kod equals :kod. It writes back to M_DOKUMENT
    // keyed by kod.
    QDOK = new Query(polaczenie(), this);
    QDOK->setSql(QStringLiteral("select kod, rodzaj, zrodlo, sygnatura, data_dok, data_upraw, data_wplywu,\n"
                                "opis, skan, data,kz,kz1, KWOTA,kodSIT from M_DOKUMENT \n"
                                "where kod = :kod"));
    QDOK->setParam(kKod, 0);
    QDOK->setUpdateTable(QStringLiteral("M_DOKUMENT"), {kKod});
    // These fields are not stored. QDOKCalcFields fills them for each row.
    for (const char *pole : {"rodzaj_str", "zrodlo_str", "CALY", "cPodstawa", "cPodstawa1"})
        QDOK->addCalcField(QString::fromLatin1(pole));
    QRodzaj->setSql(QStringLiteral("select kod, opis from M_SLOWNIK where typ=15\n"
                                   "order by opis"));
    // The plain source query is kept so that edFiltrExit can build each filtered query from it.
    ZapytanieZrodel = QStringLiteral("select kod, opis from M_SLOWNIK where typ=11");
    QZrodlo->setSql(ZapytanieZrodel);
    QOBIEKT->setSql(QStringLiteral(
        "select obiekt,kdok,kz,kz1,datax,data1,ktox,kto1, ewid, podstawa, obiekt_rodzaj\n"
        "from \n"
        "M_dokument_obiekt where obiekt_rodzaj=:rodzaj and obiekt=:obiekt and kdok=:kdok and \n"
        "(kz is null)"));
    // Reads whether the link of the document to the parcel Obiekt is marked as podstawa. Only the
    // current link counts (kz is null).
    QPodstawa->setSql(QStringLiteral("select podstawa from M_DOKUMENT_OBIEKT where obiekt_rodzaj=public.rodzaj_dzialka() "
                                     "and obiekt=:kd and kdok=:kdok and kz is null"));

    dblRodzaj = new platform::ui::DbLookupCombo(QDOK, kRodzaj, QRodzaj, kKod,
                                                QStringLiteral("opis"), this);
    edSygnatura = new platform::ui::DbEdit(QDOK, kSygnatura, this);
    edSygnatura->setMaxLength(60);
    dblZrodlo = new platform::ui::DbLookupCombo(QDOK, kZrodlo, QZrodlo, kKod,
                                                QStringLiteral("opis"), this);
    edDataDok = new platform::ui::DbDateEdit(QDOK, QStringLiteral("data_dok"), kMaskaDaty, this);
    edDataUpraw = new platform::ui::DbDateEdit(QDOK, QStringLiteral("data_upraw"), kMaskaDaty, this);
    edDataWplywu = new platform::ui::DbDateEdit(QDOK, QStringLiteral("data_wplywu"), kMaskaDaty, this);
    edOpis = new platform::ui::DbEdit(QDOK, QStringLiteral("opis"), this);
    edOpis->setMaxLength(200);
    edKwota = new platform::ui::DbEdit(QDOK, QStringLiteral("KWOTA"), this);
    DBNavigator1 = new platform::ui::DBNavigator(QDOK, this);
    DBNavigator1->setVisibleButtons({platform::ui::DBNavigator::Edit, platform::ui::DBNavigator::Post,
                                     platform::ui::DBNavigator::Cancel});
    btSkan->setEnabled(false);
    StatusBar1->addWidget(StatusPanel0, 1);

    auto *formularz = new QFormLayout;
    formularz->addRow(QStringLiteral("Rodzaj :"), dblRodzaj);
    formularz->addRow(QStringLiteral("Sygnatura :"), edSygnatura);
    auto *zrodlo = new QHBoxLayout;
    zrodlo->addWidget(new QLabel(QStringLiteral("Filtr:"), this));
    zrodlo->addWidget(edFiltr);
    zrodlo->addWidget(dblZrodlo, 2);
    formularz->addRow(QStringLiteral("Źródło :"), zrodlo);
    formularz->addRow(QStringLiteral("Data dokumentu :"), edDataDok);
    formularz->addRow(QStringLiteral("Data uprawomocnienia :"), edDataUpraw);
    formularz->addRow(QStringLiteral("Data wpływu :"), edDataWplywu);
    formularz->addRow(QStringLiteral("Opis :"), edOpis);
    formularz->addRow(QStringLiteral("Wartość :"), edKwota);
    formularz->addRow(QString(), cbPodstawa);
    auto *przyciski = new QHBoxLayout;
    przyciski->addWidget(DBNavigator1);
    przyciski->addStretch();
    przyciski->addWidget(btSzukaj);
    przyciski->addWidget(btFiltr);
    przyciski->addWidget(btSkan);
    auto *uklad = new QVBoxLayout(this);
    uklad->addLayout(formularz);
    uklad->addLayout(przyciski);
    uklad->addWidget(StatusBar1);
    resize(620, 360);

    // An owner opens the document query directly, without showing the
    // editor: the descriptions of kinds and sources are read then.
    QDOK->BeforeOpen = [this](Query &) {
        if (opisy_.isEmpty())
            CzytajSlowniki();
    };
    QDOK->AfterScroll = [this](Query &q) { QDOKAfterScroll(q); };
    QDOK->OnCalcFields = [this](Query &q) { QDOKCalcFields(q); };
    QDOK->BeforePost = [this](Query &q) { QDOKBeforePost(q); };
    QDOK->AfterPost = [this](Query &q) { QDOKAfterPost(q); };
    // After a new row is appended, the search button shows only when a document browser is
    // installed.
    QDOK->AfterInsert = [this](Query &) { btSzukaj->setVisible(bool(wyborDokumentow().przegladaj)); };
    QDOK->AfterOpen = [this](Query &q) {
        StatusPanel0->setText(QStringLiteral("POZYCJI:") + QString::number(q.recordCount()));
    };
    connect(QDOK, &Query::closed, StatusPanel0, &QLabel::clear);
    // Post is replaced: Zapisz does the saving, and the Abort keeps the navigator from posting the
    // row itself. If Zapisz throws, its exception propagates instead.
    DBNavigator1->BeforeAction = [this](platform::ui::DBNavigator::Button przycisk) {
        if (przycisk == platform::ui::DBNavigator::Post) {
            Zapisz();
            throw platform::Abort();
        }
    };
    connect(cbPodstawa, &QCheckBox::clicked, this, &TfmED_dokument::cbPodstawaClick);
    connect(edFiltr, &QLineEdit::editingFinished, this, &TfmED_dokument::edFiltrExit);
    // Enter typed in a field starts neither a search, a filter nor a scan.
    for (QPushButton *przycisk : {btSzukaj, btFiltr, btSkan})
        przycisk->setAutoDefault(false);
    connect(btSzukaj, &QPushButton::clicked, this, &TfmED_dokument::btSzukajClick);
    connect(btFiltr, &QPushButton::clicked, this, &TfmED_dokument::btFiltrClick);
    connect(btSkan, &QPushButton::clicked, this, &TfmED_dokument::btSkanClick);

    FormCreate();
}

void TfmED_dokument::FormCreate()
{
    // A new editor starts on a new document. Search stays hidden until a row is being inserted,
    // and the filter shows only when a filter function is installed.
    Kod = 0;
    btSzukaj->setVisible(false);
    btFiltr->setVisible(bool(wyborDokumentow().filtruj));
}

void TfmED_dokument::showEvent(QShowEvent *event)
{
    EdytorDokumentu::showEvent(event);
    FormActivate();
}

void TfmED_dokument::FormActivate()
{
    if (Kod > 0)
        btFiltr->setVisible(false);
    // The podstawa checkbox is offered only for RodzajObiektu 1.
    cbPodstawa->setVisible(RodzajObiektu == 1);
    WybranyKod = 0;
    if (TylkoOdczyt)
        DBNavigator1->setVisible(false);
    // For a new document the query is opened on key 0 and a blank row is appended, so the lookups
    // and fields are ready to fill.
    if (Kod == 0) {
        OtworzDokument(0);
        QDOK->append();
        UstawDostep();
        dblRodzaj->setFocus();
        return;
    }
    OtworzDokument(Kod);
    // An unknown key shows the message. The rejection is queued, so it runs after this activation
    // has returned and not inside showEvent.
    if (QDOK->isEmpty()) {
        platform::ui::messageBox(QStringLiteral("Brak dokumentu: ") + QString::number(Kod),
                                 QStringLiteral("Błąd !"), platform::ui::Icon::Error,
                                 platform::ui::btOk, 0, this);
        WybranyKod = 0;
        QMetaObject::invokeMethod(this, [this] { reject(); }, Qt::QueuedConnection);
        return;
    }
    // For RodzajObiektu 1 the checkbox is set from the document's current link to Obiekt. When
    // there is no link row, the checkbox keeps its state.
    if (RodzajObiektu == 1) {
        QOBIEKT->close();
        QOBIEKT->setParam(QStringLiteral("obiekt"), Obiekt);
        QOBIEKT->setParam(kRodzaj, 1);
        QOBIEKT->setParam(QStringLiteral("kdok"), Kod);
        QOBIEKT->open();
        if (!QOBIEKT->isEmpty())
            cbPodstawa->setChecked(QOBIEKT->value(QStringLiteral("podstawa")).toInt() != 0);
        QOBIEKT->close();
    }
    dblRodzaj->setFocus();
}

// The descriptions of all kinds and sources, so that a document shows its
// own source whatever the source list is narrowed to.
void TfmED_dokument::CzytajSlowniki()
{
    // Kinds (typ 11) and sources (typ 15) are kept in one map keyed by kod. The map is filled from
    // scratch on each call.
    opisy_.clear();
    Query slownik(QDOK->connection());
    slownik.setSql(QStringLiteral("select kod, opis from M_SLOWNIK where typ in (11, 15)"));
    slownik.open();
    for (slownik.first(); !slownik.eof(); slownik.next())
        opisy_.insert(slownik.value(kKod).toInt(), slownik.value(QStringLiteral("opis")).toString());
}

void TfmED_dokument::OtworzDokument(int kod)
{
    QDOK->close();
    QRodzaj->close();
    QZrodlo->close();
    // The descriptions and both lookups are read again on each open, so entries added in the
    // meantime show up.
    CzytajSlowniki();
    QRodzaj->open();
    QZrodlo->open();
    QDOK->setParam(kKod, kod);
    QDOK->open();
}

// Land-register documents keep their land-register columns unless their
// editing is switched on; read-only display leaves only the value editable,
// as it always was.
void TfmED_dokument::UstawDostep()
{
    // egb is true for a document that carries a kodSIT above 0 while EGB editing is off. Read-only
    // display alone leaves only the value editable. egb alone locks kind, source, filter,
    // signature, document date, receipt date and the value, but leaves the validation date and the
    // description editable.
    const bool egb = QDOK->isActive() && QDOK->value(kKodSIT).toInt() > 0 && !EdycjaDanychEGB;
    const bool tylko = TylkoOdczyt;
    auto combo = [](platform::ui::DbLookupCombo *c, bool ro) {
        c->setDataReadOnly(ro);
        c->setEnabled(!ro);
    };
    auto edycja = [](platform::ui::DbEdit *e, bool ro) {
        e->setDataReadOnly(ro);
        e->setReadOnly(ro);
    };
    combo(dblRodzaj, tylko || egb);
    combo(dblZrodlo, tylko || egb);
    edFiltr->setReadOnly(tylko || egb);
    edycja(edSygnatura, tylko || egb);
    edycja(edDataDok, tylko || egb);
    edycja(edDataWplywu, tylko || egb);
    edycja(edDataUpraw, tylko);
    edycja(edOpis, tylko);
    edycja(edKwota, egb);
    cbPodstawa->setEnabled(!tylko);
}

void TfmED_dokument::QDOKAfterScroll(Query &q)
{
    // Applies only when the checkbox is shown and a row exists. Otherwise the checkbox keeps its
    // state.
    if (cbPodstawa->isVisibleTo(this) && q.isActive() && !q.isEmpty())
        cbPodstawa->setChecked(q.value(QStringLiteral("cPodstawa")).toBool());
    UstawDostep();
    // The caption tells whether the skan column of the current row holds anything.
    btSkan->setText(q.isActive() && !q.isEmpty() && !q.value(QStringLiteral("skan")).isNull()
                        ? QStringLiteral("SKA&N - ok")
                        : QStringLiteral("SKA&N - brak"));
}

// Builds, for example, "RODZAJ:Umowa;SYGN:A1;ŹRÓDŁO:" from "Umowa ", " A1" and an empty source. A
// valid document date appends "+;DATA:" followed by the date as yyyy-MM-dd.
QString TfmED_dokument::Caly(const QString &rodzaj, const QString &sygnatura, const QString &zrodlo,
                             const QDate &dataDok)
{
    QString tekst = QStringLiteral("RODZAJ:") + rodzaj.trimmed() + u';' + QStringLiteral("SYGN:")
                    + sygnatura.trimmed() + u';' + QStringLiteral("ŹRÓDŁO:") + zrodlo.trimmed();
    if (dataDok.isValid())
        tekst += QStringLiteral("+;") + QStringLiteral("DATA:")
                 + dataDok.toString(QStringLiteral("yyyy-MM-dd"));
    return tekst;
}

void TfmED_dokument::QDOKCalcFields(Query &q)
{
    const int rodzaj = q.value(kRodzaj).toInt();
    const int zrodlo = q.value(kZrodlo).toInt();
    // A code of 0 or below, or a code missing from opisy_, gives an empty description.
    const QString rodzajStr = rodzaj > 0 ? opisy_.value(rodzaj) : QString();
    const QString zrodloStr = zrodlo > 0 ? opisy_.value(zrodlo) : QString();
    q.field(QStringLiteral("rodzaj_str")).setValue(rodzajStr);
    q.field(QStringLiteral("zrodlo_str")).setValue(zrodloStr);
    q.field(QStringLiteral("CALY"))
        .setValue(Caly(rodzajStr, q.value(kSygnatura).toString(), zrodloStr,
                       q.value(QStringLiteral("data_dok")).toDate()));
    if (RodzajObiektu != 1)
        return;
    // For RodzajObiektu 1 each row runs its own query for the podstawa flag. A row with no key
    // yet, such as a new one, gets false and "N".
    bool podstawa = false;
    const int kod = q.value(kKod).toInt();
    if (kod > 0) {
        QPodstawa->close();
        QPodstawa->setParam(QStringLiteral("kd"), Obiekt);
        QPodstawa->setParam(QStringLiteral("kdok"), kod);
        QPodstawa->open();
        podstawa = !QPodstawa->isEmpty() && QPodstawa->value(QStringLiteral("podstawa")).toInt() != 0;
        QPodstawa->close();
    }
    q.field(QStringLiteral("cPodstawa")).setValue(podstawa);
    q.field(QStringLiteral("cPodstawa1")).setValue(podstawa ? QStringLiteral("T") : QStringLiteral("N"));
}

void TfmED_dokument::QDOKBeforePost(Query &q)
{
    // A land-register document cannot be saved while EGB editing is off. The message is shown, the
    // edits are cancelled and the save is stopped.
    if (q.value(kKodSIT).toInt() >= 1 && !EdycjaDanychEGB) {
        platform::ui::messageBox(OperacjaZabronionaEGB(QStringLiteral("Ten dokument")), QStringLiteral("INFO"),
                                 platform::ui::Icon::Information, platform::ui::btOk, 0, this);
        q.cancel();
        throw platform::Abort();
    }
    // A kind above 0 and a non-blank signature are required. The row stays in edit so the clerk
    // can complete it.
    if (q.value(kRodzaj).toInt() <= 0 || q.value(kSygnatura).toString().trimmed().isEmpty()) {
        platform::ui::messageBox(QStringLiteral("Rodzaj dokumentu i sygmatura są wymagane!"),
                                 QStringLiteral("Uwaga"), platform::ui::Icon::Error,
                                 platform::ui::btOk, 0, this);
        throw platform::Abort();
    }
    // Remembered so that AfterPost links only a document that has just been inserted.
    NowyDokument = q.state() == DatasetState::Insert;
}

void TfmED_dokument::QDOKAfterPost(Query &q)
{
    btSzukaj->setVisible(false);
    if (!NowyDokument)
        return;
    NowyDokument = false;
    // The key of the saved row is set as the :kod parameter, so reopening the query finds this
    // document.
    Kod = q.value(kKod).toInt();
    q.setParam(kKod, Kod);
    // The new document is linked to the object. podstawa is passed only for RodzajObiektu 1 with
    // the box checked.
    PolaczDokument(QDOK->connection(), RodzajObiektu, Obiekt, Kod, KodZmiany,
                   RodzajObiektu == 1 && cbPodstawa->isChecked());
    // Scanning becomes possible only once the document has a key.
    btSkan->setEnabled(true);
}

void TfmED_dokument::Zapisz()
{
    // Whether the row is new is taken before saving, because saving changes the state.
    const bool nowy = QDOK->state() == DatasetState::Insert;
    try {
        ZapiszWTransakcji(QDOK->connection(), *QDOK, kKod,
                          {kRodzaj, kZrodlo, kSygnatura, QStringLiteral("data_dok"),
                           QStringLiteral("data_upraw"), QStringLiteral("data_wplywu"),
                           QStringLiteral("opis"), QStringLiteral("KWOTA")});
    } catch (...) {
        // When a new row failed to save and is still being inserted, the key, the parameter and
        // the scan button go back to the new-document state. The exception is rethrown so the
        // caller sees the failure.
        if (nowy && QDOK->state() == DatasetState::Insert) {
            Kod = 0;
            QDOK->setParam(kKod, 0);
            btSkan->setEnabled(false);
        }
        throw;
    }
}

void TfmED_dokument::cbPodstawaClick()
{
    // Only an existing, saved document's link is updated here. For a new document the checkbox is
    // read when AfterPost links it.
    if (QDOK->state() == DatasetState::Insert || RodzajObiektu != 1 || !QDOK->isActive()
        || QDOK->isEmpty())
        return;
    Query zapis(QDOK->connection());
    // The flag is written at once, without waiting for a Post.
    zapis.setSql(QStringLiteral("update M_DOKUMENT_OBIEKT set podstawa=:podstawa where kz is null "
                                "and obiekt_rodzaj=public.rodzaj_dzialka() and obiekt=:obiekt and kdok=:kdok"));
    zapis.setParam(QStringLiteral("podstawa"), cbPodstawa->isChecked() ? 1 : 0);
    zapis.setParam(QStringLiteral("obiekt"), Obiekt);
    zapis.setParam(QStringLiteral("kdok"), QDOK->value(kKod).toInt());
    zapis.execSql();
}

void TfmED_dokument::edFiltrExit()
{
    QZrodlo->close();
    QString sql = ZapytanieZrodel;
    const QString filtr = edFiltr->text().trimmed();
    // A non-blank filter narrows the sources to descriptions containing it, ignoring letter case.
    // A blank filter lists all sources again, ordered by description.
    if (!filtr.isEmpty())
        sql += QStringLiteral("\n and opis ilike :filtr ");
    sql += QStringLiteral(" order by opis ");
    QZrodlo->setSql(sql);
    if (!filtr.isEmpty())
        QZrodlo->setParam(QStringLiteral("filtr"), u'%' + filtr + u'%');
    QZrodlo->open();
}

void TfmED_dokument::PokazWybrany(int kod)
{
    // The pending new row is dropped before the picked document is shown in its place.
    QDOK->cancel();
    OtworzDokument(kod);
    Kod = kod;
    btSzukaj->setVisible(false);
}

void TfmED_dokument::btSzukajClick()
{
    // Search works only while a new document is being entered, only with a browser installed, and
    // only once kind and signature are filled in.
    if (QDOK->state() != DatasetState::Insert || !wyborDokumentow().przegladaj)
        return;
    KryteriaDokumentu k;
    k.rodzaj = QDOK->value(kRodzaj).toInt();
    k.sygnatura = QDOK->value(kSygnatura).toString().trimmed();
    if (k.rodzaj <= 0 || k.sygnatura.isEmpty())
        return;
    k.zrodlo = QDOK->value(kZrodlo).toInt();
    k.dataDok = QDOK->value(QStringLiteral("data_dok")).toDate();
    k.dataUpraw = QDOK->value(QStringLiteral("data_upraw")).toDate();
    k.dataWplywu = QDOK->value(QStringLiteral("data_wplywu")).toDate();
    k.opis = QDOK->value(QStringLiteral("opis")).toString();
    WybranyKod = 0;
    WybranyKod = wyborDokumentow().przegladaj(this, WarunekSzukania(k));
    if (WybranyKod <= 0)
        return;
    const int wybrany = WybranyKod;
    // For a parcel the picked document is linked and shown here, and WybranyKod is cleared because
    // nothing is left for the caller to do. For kinds 5 and 7 the editor closes, and done passes
    // the key on. With no object the new row is simply dropped. Any other combination leaves the
    // editor as it was.
    if (Obiekt > 0 && RodzajObiektu == 1) {
        // Linked once: a document the parcel has already keeps its one link.
        PolaczDokument(QDOK->connection(), 1, Obiekt, wybrany, KodZmiany, cbPodstawa->isChecked());
        PokazWybrany(wybrany);
        WybranyKod = 0;
    } else if (Obiekt != 0 && (RodzajObiektu == 5 || RodzajObiektu == 7)) {
        QDOK->cancel();
        close();
    } else if (Obiekt == 0) {
        QDOK->cancel();
    }
}

void TfmED_dokument::btFiltrClick()
{
    if (!wyborDokumentow().filtruj)
        return;
    WybranyKod = 0;
    const int wybrany = wyborDokumentow().filtruj(this);
    if (wybrany <= 0)
        return;
    WybranyKod = wybrany;
    // A pending insert or edit is cancelled first. Otherwise the check in FormCloseQuery could
    // refuse the close while a new row with Kod 0 is still being inserted.
    if (QDOK->state() != DatasetState::Browse)
        QDOK->cancel();
    close();
}

void TfmED_dokument::btSkanClick()
{
    const int kod = QDOK->value(kKod).toInt();
    if (kod <= 0)
        return;
    {
        // The file dialog is modal and has no owner. Its scope destroys it before the editor
        // closes.
        TfrmUploadDokumentow pliki(nullptr);
        pliki.KodDokumentu = kod;
        pliki.exec();
    }
    close();
}

bool TfmED_dokument::FormCloseQuery()
{
    // An unsaved new document keeps the editor open. Closing is allowed once it has been saved or
    // cancelled.
    if (Kod == 0 && QDOK->state() == DatasetState::Insert) {
        platform::ui::messageBox(QStringLiteral("Wprowadź i zapisz dokument!"), QStringLiteral("Uwaga"),
                                 platform::ui::Icon::Warning, platform::ui::btOk, 0, this);
        return false;
    }
    return true;
}

void TfmED_dokument::done(int result)
{
    if (!FormCloseQuery())
        return;
    // For kinds 5 and 7 with nothing picked, the current document's key is handed back, or -1 when
    // there is no row.
    if ((RodzajObiektu == 5 || RodzajObiektu == 7) && WybranyKod == 0)
        WybranyKod = QDOK->isActive() && !QDOK->isEmpty() ? QDOK->value(kKod).toInt() : -1;
    // With neither object nor object kind, the document query is closed when the editor goes.
    if (Obiekt == 0 && RodzajObiektu == 0)
        QDOK->close();
    EdytorDokumentu::done(result);
}
