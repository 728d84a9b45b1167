/*
 * Runs the snapshot dialog. The constructor lays out the save fields, the deletion group with a
 * lookup over M_ZESTAW and a status bar, then FormCreate puts the current time in the date field,
 * sets the buttons from the rights mask and opens the list. Saving calls M_ZESTAW_generuj and
 * reopens the list on the key it returns. Deleting calls M_ZESTAW_usun for the row QZ stands on,
 * after a question. OdswiezZapisy is the one place that reopens QZ, and PokazOpis shows the
 * current row's description under the lookup.
 */
#include "update/fmED_zestaw.h"

#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "app/fmWybOB_formularz.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

using platform::db::DbError;
using platform::db::Query;
namespace ui = platform::ui;

namespace {

// The date field's mask and its reading: ISO order, so the text never
// depends on the locale's date format.
const char *const kMaska = "0000-00-00 00:00:00;1;_";
// Both the parse in BitBtn2Click and the text FormCreate writes use this format. An incomplete or
// impossible value, such as month 13, gives an invalid QDateTime, and the save refuses it.
const QString kFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

} // namespace

TfmED_zestaw::TfmED_zestaw(QWidget *owner)
    : QDialog(owner),
      MaskEdit1(new QLineEdit(this)),
      Edit1(new QLineEdit(this)),
      BitBtn2(new QPushButton(QStringLiteral("Zapisz"), this)),
      GroupBox1(new QGroupBox(QStringLiteral("Usuwanie zapisu "), this)),
      DBText1(new QLabel(this)),
      BitBtn1(new QPushButton(QStringLiteral("Usuń"), this)),
      StatusBar1(new QStatusBar(this)),
      Panel1(new QLabel(this)),
      Panel2(new QLabel(this)),
      QZ(new Query(dmRolvana->ADO, this))
{
    setWindowTitle(QStringLiteral("DANE ZESTAWIENIA"));
    // The server formats data_tekst in the same order as kFormat, so the lookup and the deletion
    // question show dates the same way the date field does. Rows with equal dates are ordered by
    // the higher kod first.
    QZ->setSql(QStringLiteral("select kod, data, to_char(data, 'YYYY-MM-DD HH24:MI:SS') as data_tekst, opis\n"
                              "from M_ZESTAW order by data desc, kod desc"));
    // The lookup's key is kod and it shows data_tekst. BitBtn1Click compares this key with QZ's
    // current row before it deletes anything.
    DBLookupComboBox1 = new LookupComboBox(QZ, QStringLiteral("kod"), {QStringLiteral("data_tekst")}, GroupBox1);

    MaskEdit1->setInputMask(ui::EditMask(QString::fromLatin1(kMaska)).qtMask());
    Edit1->setMaxLength(500);
    DBText1->setWordWrap(true);
    DBText1->setMinimumWidth(320);

    auto *pola = new QFormLayout;
    pola->addRow(QStringLiteral("Zapis z datą:"), MaskEdit1);
    pola->addRow(QStringLiteral("OPIS:"), Edit1);
    auto *zapis = new QHBoxLayout;
    zapis->addStretch();
    zapis->addWidget(BitBtn2);

    auto *usun = new QVBoxLayout(GroupBox1);
    usun->addWidget(DBLookupComboBox1);
    usun->addWidget(DBText1);
    auto *usunPrzycisk = new QHBoxLayout;
    usunPrzycisk->addStretch();
    usunPrzycisk->addWidget(BitBtn1);
    usun->addLayout(usunPrzycisk);

    StatusBar1->addWidget(Panel1);
    StatusBar1->addWidget(Panel2, 1);
    StatusBar1->setSizeGripEnabled(false);

    auto *uklad = new QVBoxLayout(this);
    uklad->addLayout(pola);
    uklad->addLayout(zapis);
    uklad->addWidget(GroupBox1);
    uklad->addWidget(StatusBar1);

    connect(BitBtn2, &QPushButton::clicked, this, &TfmED_zestaw::BitBtn2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TfmED_zestaw::BitBtn1Click);
    // The description label is redrawn from QZ's current row when an entry is picked.
    connect(DBLookupComboBox1, &QComboBox::activated, this, [this] { PokazOpis(); });
    // Runs last, because it fills and enables widgets that must already exist.
    FormCreate();
}

void TfmED_zestaw::FormCreate()
{
    MaskEdit1->setText(QDateTime::currentDateTime().toString(kFormat));
    // Saving writes the register's snapshot tables; deleting is the
    // administrator's. The server checks the same rights.
    BitBtn2->setEnabled(Uprawnienia & PRAWO_ZMIANY);
    // Each button tests one bit of the global rights mask, and any nonzero result enables it.
    BitBtn1->setEnabled(Uprawnienia & PRAWO_OBIEKTY);
    OdswiezZapisy();
}

// The snapshots, newest first; the lookup on `klucz`, else on the newest.
void TfmED_zestaw::OdswiezZapisy(const QVariant &klucz)
{
    // Closing and reopening runs the query again, so a snapshot just saved or deleted shows in the
    // list.
    QZ->close();
    QZ->open();
    if (!klucz.isNull())
        QZ->locate(QStringLiteral("kod"), {klucz});
    // With no snapshots the lookup gets key 0. BitBtn1Click refuses any key at or below 0, so
    // nothing can be deleted.
    DBLookupComboBox1->setKeyValue(QZ->isEmpty() ? QVariant(0) : QZ->value(QStringLiteral("kod")));
    PokazOpis();
}

void TfmED_zestaw::PokazOpis()
{
    // An inactive or empty QZ gives an empty label, not the text of a row read before.
    DBText1->setText(QZ->isActive() && !QZ->isEmpty() ? QZ->value(QStringLiteral("opis")).toString() : QString());
}

void TfmED_zestaw::BitBtn2Click()
{
    const QString tekst = MaskEdit1->text();
    const QDateTime data = QDateTime::fromString(tekst, kFormat);
    if (!data.isValid()) {
        ui::messageBox(QStringLiteral("BŁĄD POLA DATA:CZAS"), QStringLiteral("BŁĄD"), ui::Icon::Error, ui::btOk, 0,
                       this);
        return;
    }
    Panel2->setText(QStringLiteral(" TRWA ZAPIS STANU..."));
    // Repaints now so the status text is visible before the blocking server call starts.
    repaint();
    QVariant kod;
    try {
        // The wait cursor is scoped to the try block, so it is restored on the way out, including
        // when the call throws.
        ui::WaitCursor czekaj;
        platform::db::StoredProc spZ(dmRolvana->ADO);
        spZ.setProcName(QStringLiteral("M_ZESTAW_generuj"));
        spZ.setParameter(QStringLiteral("@data"), data);
        spZ.setParameter(QStringLiteral("@opis"), Edit1->text());
        spZ.execProc();
        // The procedure's return value is the new snapshot's kod. OdswiezZapisy uses it to select
        // the new row.
        kod = spZ.parameter(QStringLiteral("@RETURN_VALUE"));
    } catch (const DbError &e) {
        // The "TRWA ZAPIS" text is cleared on failure, so the panel does not report a save that
        // did not happen.
        Panel2->clear();
        ui::messageBox(QStringLiteral("BŁĄD ZAPISU STANU BAZY !\n") + e.message(), QStringLiteral("BŁĄD"),
                       ui::Icon::Error, ui::btOk, 0, this);
        return;
    }
    Panel2->setText(tekst + QStringLiteral(" ZAPISANY !"));
    // The date field is cleared too, so a second save needs a date typed again; an empty field
    // fails to parse.
    MaskEdit1->clear();
    Edit1->clear();
    OdswiezZapisy(kod);
}

void TfmED_zestaw::BitBtn1Click()
{
    // Nothing to delete when the list is closed or empty.
    if (!QZ->isActive() || QZ->isEmpty())
        return;
    const int kod = QZ->value(QStringLiteral("kod")).toInt();
    // Deletes only when the lookup's key is the row QZ stands on, so the date in the question is
    // the date of the snapshot that gets deleted.
    if (kod <= 0 || DBLookupComboBox1->keyValue().toInt() != kod)
        return;
    // Read before deletion, because the reopen below moves QZ to the newest snapshot and the
    // message still needs this date.
    const QString data = QZ->value(QStringLiteral("data_tekst")).toString();
    // Any answer other than Yes, including closing the box, leaves the snapshot.
    if (ui::messageBox(QStringLiteral("Usunąć zapis stanu bazy z %1?").arg(data), QStringLiteral("Potwierdzenie"),
                       ui::Icon::Question, ui::btYesNo, 0, this) != ui::mrYes)
        return;
    Panel2->setText(QStringLiteral("Usuwanie stanu bazy..."));
    repaint();
    try {
        ui::WaitCursor czekaj;
        platform::db::StoredProc sp(dmRolvana->ADO);
        sp.setProcName(QStringLiteral("M_ZESTAW_usun"));
        sp.setParameter(QStringLiteral("@kod"), kod);
        sp.execProc();
    } catch (const DbError &e) {
        Panel2->clear();
        ui::messageBox(QStringLiteral("BŁĄD USUWANIA STANU BAZY !\n") + e.message(), QStringLiteral("BŁĄD"),
                       ui::Icon::Error, ui::btOk, 0, this);
        return;
    }
    Panel2->clear();
    // Called with no key, so the list goes back to the newest snapshot that remains.
    OdswiezZapisy();
    StatusBar1->showMessage(data + QStringLiteral(" USUNIĘTY !"));
}

void PokazZapisStanuBazy(QWidget *owner)
{
    // The dialog lives on the stack; exec blocks until it is closed, and QZ and the widgets go
    // with it.
    TfmED_zestaw okno(owner);
    okno.exec();
}
