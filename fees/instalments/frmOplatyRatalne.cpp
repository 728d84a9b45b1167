/*
 * Runs the instalment dialog for one holder row (person, parcel, subject) and fee year, in one of
 * three modes fixed at construction. The private constructor lays out three amount edits with year
 * spin boxes and four buttons, then FormCreate either opens the query of stored M_Raty rows
 * (editor mode) or seeds the years. Each non-spontaneous show runs FormShow, which fills the edits
 * from Rata1..3 or from the stored rows. Every button ends in done, which validates the typed
 * amounts and, in the editor mode, has SaveRaty write all three in one transaction. Each amount
 * edit keeps its stored row's key in a dynamic property, and wierszKluczy_ names the holder row
 * those keys belong to.
 */
#include "fees/instalments/frmOplatyRatalne.h"

#include "app/dmRolvana.h"
#include "app/Globals.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/db/TransactionGuard.h"
#include "platform/db/ValueBounds.h"
#include "platform/ui/Messages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

using platform::db::Decimal;
using platform::db::Query;
namespace ui = platform::ui;

namespace {

// Name of the dynamic property where each amount edit keeps the kod of its stored M_Raty row; 0
// means the edit has no stored row yet.
const char *const KluczRaty = "kod_raty";

// Error text for the message box: the procedure or step that failed, then the server's message.
QString bladProcedury(const QString &procedura, const QString &komunikat)
{
    return QStringLiteral("Błąd w procedurze %1!\n\r%2").arg(procedura, komunikat);
}

} // namespace

// Four-button question with a fee year of 0. FormCreate then calls setValue(0), (1) and (2) on the
// year spin boxes, and the 2000..2099 range clamps all three to 2000 until CalcRaty sets the
// proposal's years.
TfrmOplatyRatalne::TfrmOplatyRatalne(QWidget *owner) : TfrmOplatyRatalne(owner, Tryb::Pytanie4, 0, 0, 0, 0) {}

TfrmOplatyRatalne *TfrmOplatyRatalne::CreateRaty(bool TylkoRaty, QWidget *owner, int RokOplaty,
                                                 int KodPodmiotu, int KodDzialki, int KodOsoby)
{
    // TylkoRaty true gives the editor of stored instalments; false gives the yes/no question.
    return new TfrmOplatyRatalne(owner, TylkoRaty ? Tryb::Raty : Tryb::Pytanie2, RokOplaty, KodPodmiotu,
                                 KodDzialki, KodOsoby);
}

TfrmOplatyRatalne::TfrmOplatyRatalne(QWidget *owner, Tryb tryb, int rokOplaty, int kodPodmiotu,
                                     int kodDzialki, int kodOsoby)
    : QDialog(owner),
      KodOsoby(kodOsoby),
      KodDzialki(kodDzialki),
      KodPodmiotu(kodPodmiotu),
      RokOplaty(rokOplaty),
      TylkoRaty(tryb == Tryb::Raty),
      lblPytanie(new QLabel(this)),
      pnlPytanie(new QWidget(this)),
      ckbRatyWyliczane(new QCheckBox(QStringLiteral("Raty wyliczane"), this)),
      grpRaty(new QGroupBox(QStringLiteral("Proponowane raty"), this)),
      btnOK(new QPushButton(QStringLiteral("Tak"), this)),
      btnYesToAll(new QPushButton(QStringLiteral("Tak wszystko"), this)),
      btnNo(new QPushButton(QStringLiteral("Nie przeliczaj"), this)),
      btnAnuluj(new QPushButton(QStringLiteral("Anuluj"), this)),
      qrRaty(new Query(dmRolvana ? dmRolvana->ADO : nullptr, this)),
      tryb_(tryb)
{
    setWindowTitle(QStringLiteral("Opłaty ratalne"));
    // The holder row's stored instalments for one fee year, ordered by the year each instalment is
    // for and then by key. FormShow puts the first three rows into the edits.
    qrRaty->setSql(QStringLiteral("select * from M_Raty where kod_osoba =:kod_osoba and kodd=:kodd\n"
                                  "and rok_oplaty = :rok_oplaty and kodp = :kodp\n"
                                  "order by rata_za_rok, kod"));

    lblPytanie->setWordWrap(true);
    auto *pytanie = new QVBoxLayout(pnlPytanie);
    pytanie->addWidget(lblPytanie);

    auto *raty = new QGridLayout(grpRaty);
    const QString waluta = QLocale().currencySymbol();
    // An amount: digits, one decimal separator and a leading minus.
    const QRegularExpression kwota(QStringLiteral("^-?[0-9]*([.,][0-9]*)?$"));
    for (int i = 0; i < 3; ++i) {
        edtRata[i] = new QLineEdit(grpRaty);
        // The validator also accepts partial text such as "", "-" or "12,", so CzytajKwoty still
        // has to reject empty edits and non-amounts.
        edtRata[i]->setValidator(new QRegularExpressionValidator(kwota, edtRata[i]));
        edtRata[i]->setContextMenuPolicy(Qt::NoContextMenu);
        // Every edit starts with no stored row key.
        edtRata[i]->setProperty(KluczRaty, 0);
        lblWaluta[i] = new QLabel(waluta, grpRaty);
        sedtRok[i] = new QSpinBox(grpRaty);
        // Years outside 2000..2099 that are given to setValue are clamped to these bounds.
        sedtRok[i]->setRange(2000, 2099);
        raty->addWidget(edtRata[i], i, 0);
        raty->addWidget(lblWaluta[i], i, 1);
        raty->addWidget(new QLabel(QStringLiteral("za rok"), grpRaty), i, 2);
        raty->addWidget(sedtRok[i], i, 3);
    }

    auto *przyciski = new QHBoxLayout;
    przyciski->addStretch();
    // With autoDefault off and Anuluj as the default button, Enter in an amount edit presses
    // Anuluj (mrCancel, labelled Nie in the yes/no mode), not the button that has focus.
    for (QPushButton *b : {btnOK, btnYesToAll, btnNo, btnAnuluj}) {
        b->setAutoDefault(false);
        przyciski->addWidget(b);
    }
    btnAnuluj->setDefault(true);
    auto *uklad = new QVBoxLayout(this);
    uklad->addWidget(pnlPytanie);
    uklad->addWidget(ckbRatyWyliczane);
    uklad->addWidget(grpRaty);
    uklad->addLayout(przyciski);

    // Only the four-button question shows Tak wszystko and Nie przeliczaj.
    if (tryb_ != Tryb::Pytanie4) {
        btnYesToAll->hide();
        btnNo->hide();
    }
    if (tryb_ == Tryb::Raty) {
        pnlPytanie->hide();
        btnOK->setText(QStringLiteral("OK"));
    } else if (tryb_ == Tryb::Pytanie2) {
        // Relabelled only; the button still ends the dialog with mrCancel.
        btnAnuluj->setText(QStringLiteral("Nie"));
    }

    // Every button goes through done, so the checks and the save there apply to each way of
    // closing. Escape and the close box reach done through reject.
    connect(btnOK, &QPushButton::clicked, this, [this] { done(ui::mrYes); });
    connect(btnYesToAll, &QPushButton::clicked, this, [this] { done(ui::mrYesToAll); });
    connect(btnNo, &QPushButton::clicked, this, [this] { done(ui::mrNo); });
    connect(btnAnuluj, &QPushButton::clicked, this, [this] { done(ui::mrCancel); });
    connect(ckbRatyWyliczane, &QCheckBox::clicked, this, &TfrmOplatyRatalne::ckbRatyWyliczaneClick);
    // Runs after the constructor has stored the codes and the fee year, because FormCreate binds
    // them or derives years from them.
    FormCreate();
}

void TfrmOplatyRatalne::FormCreate()
{
    if (tryb_ == Tryb::Raty) {
        // Editor mode only: the stored rows are read once, here. LiczbaRat is their count, and
        // FormShow uses it to choose between empty edits, filled edits and the over-three warning.
        qrRaty->setParam(QStringLiteral("kod_osoba"), KodOsoby);
        qrRaty->setParam(QStringLiteral("kodd"), KodDzialki);
        qrRaty->setParam(QStringLiteral("rok_oplaty"), RokOplaty);
        qrRaty->setParam(QStringLiteral("kodp"), KodPodmiotu);
        qrRaty->open();
        LiczbaRat = qrRaty->isEmpty() ? 0 : qrRaty->recordCount();
        if (LiczbaRat == 0)
            grpRaty->setEnabled(true);
    } else {
        // Question modes: the fee year and the two years after it, e.g. 2024, 2025, 2026.
        for (int i = 0; i < 3; ++i)
            sedtRok[i]->setValue(RokOplaty + i);
    }
}

void TfrmOplatyRatalne::SetTytul(const QString &tytul)
{
    // Kept as well as set on the window, because FormShow restores the title from it and names the
    // person from it in the over-three warning.
    Tytul_ = tytul;
    setWindowTitle(tytul);
}

// The four setters only feed the proposal object; nothing is computed until CalcRaty.
void TfrmOplatyRatalne::SetStaryVAT(const Decimal &kwota) { propozycja_.SetStaryVAT(kwota); }

void TfrmOplatyRatalne::SetNowyVAT(const Decimal &kwota) { propozycja_.SetNowyVAT(kwota); }

void TfrmOplatyRatalne::SetStaraBonifikata(const Decimal &kwota) { propozycja_.SetStaraBonifikata(kwota); }

void TfrmOplatyRatalne::SetNowaBonifikata(const Decimal &kwota) { propozycja_.SetNowaBonifikata(kwota); }

void TfrmOplatyRatalne::CalcRaty(const Decimal &nowa, const Decimal &stara)
{
    // The flag and the current amounts go into the proposal before it computes. The three amounts,
    // both gross fees as text and the three instalment years come back, and then they are shown.
    propozycja_.RatyWyliczane = RatyWyliczane;
    propozycja_.RokOplaty = RokOplaty;
    propozycja_.Rata1 = Rata1;
    propozycja_.Rata2 = Rata2;
    propozycja_.Rata3 = Rata3;
    propozycja_.CalcRaty(nowa, stara);
    Rata1 = propozycja_.Rata1;
    Rata2 = propozycja_.Rata2;
    Rata3 = propozycja_.Rata3;
    StaraOplataBrutto = propozycja_.StaraOplataBrutto();
    NowaOplataBrutto = propozycja_.NowaOplataBrutto();
    PokazKwoty();
    const auto lata = propozycja_.LataRat();
    for (int i = 0; i < 3; ++i)
        sedtRok[i]->setValue(lata[i]);
}

void TfrmOplatyRatalne::PokazKwoty()
{
    const std::array<const Decimal *, 3> kwoty{&Rata1, &Rata2, &Rata3};
    for (int i = 0; i < 3; ++i)
        edtRata[i]->setText(kwoty[i]->toPolishString(2));
}

void TfrmOplatyRatalne::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each time the dialog is shown for a holder row, not when the window
    // system merely shows it again.
    if (!event->spontaneous())
        FormShow();
}

void TfrmOplatyRatalne::FormShow()
{
    // Without a set title the default one is used.
    setWindowTitle(Tytul_.isEmpty() ? QStringLiteral("Opłaty ratalne") : Tytul_);
    // Question modes show the question and Rata1..3, with the group disabled while the amounts are
    // computed. NiePytaj is cleared so that each showing starts out asking.
    if (tryb_ != Tryb::Raty) {
        lblPytanie->setText(Pytanie);
        // Sized for the question just set, so that its last line shows.
        adjustSize();
        PokazKwoty();
        ckbRatyWyliczane->setChecked(RatyWyliczane);
        grpRaty->setEnabled(!RatyWyliczane);
        NiePytaj = false;
        return;
    }
    // Editor with no stored rows: empty edits and years from the fee year on. OK then fails in
    // CzytajKwoty until all three amounts are typed.
    if (LiczbaRat == 0) {
        for (int i = 0; i < 3; ++i) {
            sedtRok[i]->setValue(RokOplaty + i);
            edtRata[i]->clear();
        }
        ckbRatyWyliczane->setChecked(RatyWyliczane);
        grpRaty->setEnabled(!RatyWyliczane);
        return;
    }
    // More than three stored rows: the clerk is warned, and the first three are still shown but
    // nothing can be edited or stored. The title's "Raty - " prefix (7 characters) is cut off, so
    // "Raty - X" names X.
    if (LiczbaRat > 3) {
        QString osoba = Tytul_;
        if (osoba.startsWith(QLatin1String("Raty - ")))
            osoba = osoba.mid(7);
        ui::messageBox(QStringLiteral("Niewłaściwa ilość rat dla osoby %1.\r\nIlość rat %2.").arg(osoba).arg(LiczbaRat),
                       QStringLiteral("Ostrzeżenie"), ui::Icon::Warning);
        grpRaty->setEnabled(false);
        ckbRatyWyliczane->setEnabled(false);
        btnOK->setEnabled(false);
    }
    int i = 0;
    // Each row read sets its edit's amount, key and year; the flag and the fee year end up as
    // those of the last row read. wierszKluczy_ marks the keys as this holder row's, so KodRaty
    // returns them. With one stored row for 2024, i ends at 1, and the loop below gives 2025 and
    // 2026.
    for (qrRaty->first(); !qrRaty->eof() && i < 3; qrRaty->next(), ++i) {
        const Decimal kwota =
            Decimal::fromString(qrRaty->field(QStringLiteral("kwota_brutto")).toDecimalString()).value_or(Decimal());
        edtRata[i]->setText(kwota.toPolishString(2));
        edtRata[i]->setProperty(KluczRaty, qrRaty->field(QStringLiteral("kod")).toInt());
        wierszKluczy_ = wiersz();
        sedtRok[i]->setValue(qrRaty->field(QStringLiteral("rata_za_rok")).toInt());
        RatyWyliczane = qrRaty->field(QStringLiteral("wyliczana")).toBool();
        RokOplaty = qrRaty->field(QStringLiteral("rok_oplaty")).toInt();
    }
    // A set with fewer rows goes on from the last stored year.
    for (; i < 3; ++i)
        sedtRok[i]->setValue(sedtRok[0]->value() + i);
    ckbRatyWyliczane->setChecked(RatyWyliczane);
    // Past three rows the group stays disabled, as set by the warning above.
    if (LiczbaRat <= 3)
        grpRaty->setEnabled(!RatyWyliczane);
}

void TfrmOplatyRatalne::ckbRatyWyliczaneClick()
{
    // In the question modes a click also sets RatyWyliczane and shows Rata1..3 again, which
    // replaces amounts typed but not yet confirmed. In the editor the box is read only when done
    // runs.
    if (tryb_ != Tryb::Raty) {
        RatyWyliczane = ckbRatyWyliczane->isChecked();
        PokazKwoty();
    }
    grpRaty->setEnabled(!ckbRatyWyliczane->isChecked());
    if (!ckbRatyWyliczane->isChecked())
        edtRata[0]->setFocus();
}

int TfrmOplatyRatalne::KodRaty(int i) const
{
    // Keys kept from another holder row (the dialog reused within one post)
    // are no rows of this one.
    return wierszKluczy_ == wiersz() ? edtRata[i]->property(KluczRaty).toInt() : 0;
}

// The amounts typed; false (the clerk told, the edit focused) when one is
// empty or no amount.
bool TfrmOplatyRatalne::CzytajKwoty()
{
    // When several edits are empty, the last one of them gets the focus.
    QLineEdit *pusty = nullptr;
    for (QLineEdit *e : edtRata)
        if (e->text().trimmed().isEmpty())
            pusty = e;
    if (pusty) {
        ui::messageBox(QStringLiteral("Pole rat nie może być puste!"), QStringLiteral("Raty"), ui::Icon::Error);
        pusty->setFocus();
        return false;
    }
    std::array<Decimal, 3> kwoty;
    const platform::db::ValueBound &granica =
        *platform::db::boundOfColumn(QStringLiteral("m_raty"), QStringLiteral("kwota_brutto"));
    for (int i = 0; i < 3; ++i) {
        const std::optional<Decimal> k = fees::KwotaRaty(edtRata[i]->text());
        // Text that parses as a number but is refused by KwotaRaty gets the column's range
        // message; anything else refused, or a negative amount such as "-5", gets "Niepoprawna
        // kwota raty: -5".
        if (!k && platform::db::Decimal::fromUserText(edtRata[i]->text())) {
            ui::messageBox(granica.message(), QStringLiteral("Raty"), ui::Icon::Error);
            edtRata[i]->setFocus();
            return false;
        }
        if (!k || k->isNegative()) {
            ui::messageBox(QStringLiteral("Niepoprawna kwota raty: %1").arg(edtRata[i]->text()),
                           QStringLiteral("Raty"), ui::Icon::Error);
            edtRata[i]->setFocus();
            return false;
        }
        kwoty[i] = *k;
    }
    // Rata1..3 change only when all three amounts pass.
    Rata1 = kwoty[0];
    Rata2 = kwoty[1];
    Rata3 = kwoty[2];
    return true;
}

void TfrmOplatyRatalne::done(int result)
{
    // Tak reads the amounts and the box, then the editor stores them. If reading or storing fails,
    // the dialog stays open. Tak wszystko reads no amounts and sets NiePytaj. Anuluj also sets
    // NiePytaj, and Nie przeliczaj clears it.
    if (result == ui::mrYes) {
        if (!CzytajKwoty())
            return;
        RatyWyliczane = ckbRatyWyliczane->isChecked();
        NiePytaj = false;
        if (TylkoRaty && !SaveRaty())
            return;
    } else if (result == ui::mrYesToAll) {
        NiePytaj = true;
        if (TylkoRaty && !SaveRaty())
            return;
    } else if (result == ui::mrCancel) {
        NiePytaj = true;
    } else if (result == ui::mrNo) {
        NiePytaj = false;
    }
    QDialog::done(result);
}

// Escape and the close box count as Anuluj, so they set NiePytaj as well.
void TfrmOplatyRatalne::reject() { done(ui::mrCancel); }

bool TfrmOplatyRatalne::SaveRaty()
{
    // The amounts are parsed again from the edits' text, because the Tak wszystko path reaches
    // here without CzytajKwoty.
    std::array<Decimal, 3> kwoty;
    for (int i = 0; i < 3; ++i) {
        const std::optional<Decimal> k = fees::KwotaRaty(edtRata[i]->text());
        if (!k) {
            ui::messageBox(QStringLiteral("Niepoprawna kwota raty: %1").arg(edtRata[i]->text()),
                           QStringLiteral("Raty"), ui::Icon::Error);
            return false;
        }
        kwoty[i] = *k;
    }
    // The fee year stored on all three rows is the first spin box's year, not RokOplaty.
    const int rokOplaty = sedtRok[0]->value();
    // Taken before any write. Keys of another holder row come out as 0, so those rows are inserted
    // for this one.
    const std::array<int, 3> klucze{KodRaty(0), KodRaty(1), KodRaty(2)};
    // From here on the keys are this holder row's (none when they were another's).
    for (int i = 0; i < 3; ++i)
        edtRata[i]->setProperty(KluczRaty, klucze[i]);
    wierszKluczy_ = wiersz();
    // Names the step that is running, for the error message.
    QString procedura = QStringLiteral("M_InsertOrUpdateRaty");
    try {
        // The three instalments are one set: all of them or none. A second
        // try starts from the keys the rows had.
        platform::db::saveTriedTwice(dmRolvana->ADO, [&] {
            // Each attempt starts from the snapshot. A key an earlier attempt got from an insert
            // that was then rolled back is dropped, so the row is inserted again instead of being
            // updated under a key that no longer exists.
            for (int i = 0; i < 3; ++i)
                edtRata[i]->setProperty(KluczRaty, klucze[i]);
            platform::db::TransactionGuard transakcja(dmRolvana->ADO);
            for (int i = 0; i < 3; ++i) {
                // A row with a key is updated in place. Its person, parcel and subject codes are
                // left as they are.
                if (KodRaty(i) != 0) {
                    procedura = QStringLiteral("TfrmOplatyRatalne.UpdateRaty()");
                    Query q(dmRolvana->ADO);
                    q.setSql(QStringLiteral("update M_raty set wyliczana=:wyliczana, kwota_brutto =:kwota_brutto,\n"
                                            "rata_za_rok=:rata_za_rok, rok_oplaty=:rok_oplaty where kod=:kod"));
                    q.setParam(QStringLiteral("wyliczana"), RatyWyliczane ? 1 : 0);
                    q.setParam(QStringLiteral("kwota_brutto"), kwoty[i].toSqlValue());
                    q.setParam(QStringLiteral("rata_za_rok"), sedtRok[i]->value());
                    q.setParam(QStringLiteral("rok_oplaty"), rokOplaty);
                    q.setParam(QStringLiteral("kod"), KodRaty(i));
                    q.execSql();
                } else {
                    procedura = QStringLiteral("M_InsertOrUpdateRaty");
                    platform::db::StoredProc sp(dmRolvana->ADO);
                    sp.setProcName(QStringLiteral("M_InsertOrUpdateRaty"));
                    sp.setParameter(QStringLiteral("kod_osoba"), KodOsoby);
                    sp.setParameter(QStringLiteral("kodd"), KodDzialki);
                    sp.setParameter(QStringLiteral("cykl"), 1);
                    sp.setParameter(QStringLiteral("wyliczana"), RatyWyliczane ? 1 : 0);
                    sp.setParameter(QStringLiteral("kwota_brutto"), kwoty[i].toSqlValue());
                    sp.setParameter(QStringLiteral("rata_za_rok"), sedtRok[i]->value());
                    sp.setParameter(QStringLiteral("rok_oplaty"), rokOplaty);
                    sp.setParameter(QStringLiteral("kodp"), KodPodmiotu);
                    sp.execProc();
                    edtRata[i]->setProperty(KluczRaty, sp.parameter(QStringLiteral("@RETURN_VALUE")).toInt());
                }
            }
            // Only the commit makes the three writes final.
            transakcja.commit();
        });
    } catch (const platform::db::DbError &e) {
        // Keys given to rows that were rolled back are no rows.
        for (int i = 0; i < 3; ++i)
            edtRata[i]->setProperty(KluczRaty, klucze[i]);
        ui::messageBox(bladProcedury(procedura, e.message()), QStringLiteral("Błąd"), ui::Icon::Error);
        return false;
    }
    return true;
}

// Static and independent of the dialog. The fee year is passed as text, and an error shows a
// message naming M_DeleteRaty.
bool TfrmOplatyRatalne::DeleteRaty(int kodOsoby, int kodDzialki, int kodPodmiotu, int rokOplaty)
{
    try {
        platform::db::StoredProc sp(dmRolvana->ADO);
        sp.setProcName(QStringLiteral("M_DeleteRaty"));
        sp.setParameter(QStringLiteral("kod_osoba"), kodOsoby);
        sp.setParameter(QStringLiteral("kodd"), kodDzialki);
        sp.setParameter(QStringLiteral("rok_oplaty"), QString::number(rokOplaty));
        sp.setParameter(QStringLiteral("kodp"), kodPodmiotu);
        sp.execProc();
    } catch (const platform::db::DbError &e) {
        ui::messageBox(bladProcedury(QStringLiteral("M_DeleteRaty"), e.message()), QStringLiteral("Błąd"),
                       ui::Icon::Error);
        return false;
    }
    return true;
}

int TfrmOplatyRatalne::GetMaxRataZaRok()
{
    try {
        Query q(dmRolvana->ADO);
        // The maximum over all fee years of the holder row, not just RokOplaty.
        q.setSql(QStringLiteral("select max(rata_za_rok) MaxRataZaRok from M_Raty\n"
                                "where kod_osoba =:kod_osoba and kodd =:kodd and kodp =:kodp"));
        q.setParam(QStringLiteral("kod_osoba"), KodOsoby);
        q.setParam(QStringLiteral("kodd"), KodDzialki);
        q.setParam(QStringLiteral("kodp"), KodPodmiotu);
        q.open();
        // With no rows the maximum is null, and toInt gives 0.
        MaxRokRaty = q.field(0).toInt();
    } catch (const platform::db::DbError &) {
        // The result is also kept in MaxRokRaty.
        MaxRokRaty = RokOplaty;
    }
    return MaxRokRaty;
}
