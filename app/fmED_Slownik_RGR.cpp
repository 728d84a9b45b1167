/*
 * Edits the land-use group table M_SLOWNIK_RGR through query Q in a grid. A combo bound to kodN
 * picks each row's superior group from the top-level rows that QN reads. CzytajGrupyNadrzedne
 * fills both the combo and the hash grupyNadrzedne_, from which QCalcFields derives the OpisNadrz
 * column. It runs again after every post or delete, so a new or removed top-level group shows at
 * once. A post that changes a square-metre value enables Przelicz. With KodZmiany above zero,
 * Przelicz runs the stored procedure for that change code and closes the window.
 */
#include "app/fmED_Slownik_RGR.h"

#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "app/fmSlownik.h"
#include "platform/db/DbError.h"
#include "platform/db/FieldLink.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/DiscardEdit.h"
#include "platform/ui/ColumnFit.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

using platform::db::Query;

namespace {

// True when exactly one side is null; two nulls count as equal. Otherwise both are compared as
// numbers read from their text, so "12.50" and 12.5 are equal, and text that is not a number reads
// as 0.
bool rozneWartosci(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() != b.isNull();
    return a.toString().toDouble() != b.toString().toDouble();
}

} // namespace

TfmED_Slownik_RGR::TfmED_Slownik_RGR(QWidget *parent)
    : QDialog(parent),
      Q(new Query(dmRolvana ? dmRolvana->ADO : nullptr, this)),
      QN(new Query(dmRolvana ? dmRolvana->ADO : nullptr, this)),
      spPrzelicz(new platform::db::StoredProc(dmRolvana ? dmRolvana->ADO : nullptr, this)),
      dsQ(new EditableQueryModel(Q, this)),
      DBGrid1(new QTableView(this)),
      DBNavigator1(new platform::ui::DBNavigator(Q, this)),
      DBLookupComboBox1(new QComboBox(this)),
      btPrzelicz(new QPushButton(QStringLiteral("Przelicz"), this)),
      btZamknij(new QPushButton(QStringLiteral("&Zamknij"), this)),
      StatusBar1(new QStatusBar(this)),
      StatusPanel0(new QLabel(this)),
      StatusPanel1(new QLabel(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("GRUPY RODZAJOWE UŻYTKÓW"));
    // QBeforeDelete asks the delete question instead, so it comes only once.
    DBNavigator1->setConfirmDelete(false);
    resize(760, 520);

    Q->setSql(QStringLiteral("select kod,kodN, krst, wartosc, opis, sort,kz2 from\n"
                             "M_slownik_RGR\n"
                             "order by sort"));
    Q->setUpdateTable(QStringLiteral("M_SLOWNIK_RGR"));
    Q->addCalcField(QStringLiteral("OpisNadrz"));
    // Top-level groups are the rows without kodN; only they can be chosen as a superior group.
    QN->setSql(QStringLiteral("select kod, opis from M_slownik_RGR where kodN is NULL\n"
                              "order by krst,opis"));
    spPrzelicz->setProcName(QStringLiteral("Z_PRZELICZ_RGR;1"));

    dsQ->setColumns({{QStringLiteral("krst"), QStringLiteral("KRŚT")},
                     {QStringLiteral("wartosc"), QStringLiteral("Wartość 1m2")},
                     {QStringLiteral("OpisNadrz"), QStringLiteral("Grupa nadrzędna")},
                     {QStringLiteral("opis"), QStringLiteral("Opis sposobu użytkowania")},
                     {QStringLiteral("sort"), QStringLiteral("Sort")}});
    dsQ->setFieldReadOnly(QStringLiteral("OpisNadrz"), true);
    dsQ->bindView(DBGrid1);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // Each title whole beside the stretched last column.
    platform::ui::fitColumnsAlways(DBGrid1);
    DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    kodNLink_ = new platform::db::FieldLink(Q, QStringLiteral("kodN"), DBLookupComboBox1);

    // Visible only when a change code is active; it is enabled later by a post that changes a
    // square-metre value.
    btPrzelicz->setVisible(KodZmiany > 0);
    btPrzelicz->setEnabled(false);
    btPrzelicz->setAutoDefault(false);
    btZamknij->setAutoDefault(false);
    StatusBar1->addWidget(StatusPanel0);
    StatusBar1->addWidget(StatusPanel1, 1);

    auto *grupa = new QFormLayout;
    grupa->addRow(QStringLiteral("Grupa nadrzędna :"), DBLookupComboBox1);
    auto *przyciski = new QHBoxLayout;
    przyciski->addWidget(btPrzelicz);
    przyciski->addStretch();
    przyciski->addWidget(btZamknij);
    auto *uklad = new QVBoxLayout(this);
    uklad->addWidget(DBGrid1, 1);
    uklad->addWidget(DBNavigator1);
    uklad->addLayout(grupa);
    uklad->addLayout(przyciski);
    uklad->addWidget(StatusBar1);

    Q->OnCalcFields = [this](Query &q) { QCalcFields(q); };
    Q->BeforePost = [this](Query &q) { QBeforePost(q); };
    Q->AfterPost = [this](Query &q) { QAfterPost(q); };
    Q->BeforeDelete = [this](Query &q) { QBeforeDelete(q); };
    Q->AfterDelete = [this](Query &q) { QAfterDelete(q); };
    connect(Q, &Query::closed, QN, &Query::close);
    connect(btPrzelicz, &QPushButton::clicked, this, &TfmED_Slownik_RGR::btPrzeliczClick);
    connect(btZamknij, &QPushButton::clicked, this, &TfmED_Slownik_RGR::btZamknijClick);
}

void TfmED_Slownik_RGR::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TfmED_Slownik_RGR::FormActivate()
{
    if (TylkoOdczyt) {
        DBNavigator1->setMovingOnly(true);
        dsQ->setReadOnly(true);
        kodNLink_->setReadOnly(true);
    }
    // Groups are read between close and open, so the hash is full when OpisNadrz is calculated for
    // the reopened rows.
    Q->close();
    CzytajGrupyNadrzedne();
    Q->open();
    DBGrid1->setFocus();
}

// The top-level groups, for the calculated column and the look-up list; the
// current row keeps its superior group while the list is refilled.
void TfmED_Slownik_RGR::CzytajGrupyNadrzedne()
{
    QN->close();
    QN->open();
    grupyNadrzedne_.clear();
    {
        // Blocking the combo's signals keeps clear and addItem from reaching the current row's
        // kodN through its link.
        const QSignalBlocker blokada(DBLookupComboBox1);
        DBLookupComboBox1->clear();
        for (QN->first(); !QN->eof(); QN->next()) {
            const int kod = QN->field(QStringLiteral("kod")).toInt();
            const QString opis = QN->field(QStringLiteral("opis")).toString();
            grupyNadrzedne_.insert(kod, opis);
            DBLookupComboBox1->addItem(opis, kod);
        }
    }
    kodNLink_->refresh();
}

void TfmED_Slownik_RGR::QCalcFields(Query &q)
{
    const int kodN = q.field(QStringLiteral("kodN")).toInt();
    q.field(QStringLiteral("OpisNadrz"))
        .setValue(kodN > 0 ? grupyNadrzedne_.value(kodN, QStringLiteral("?????")) : QString());
}

// Values may be typed with a decimal comma, as the regional settings write them.
void TfmED_Slownik_RGR::QBeforePost(Query &q)
{
    platform::db::Field wartosc = q.field(QStringLiteral("wartosc"));
    if (!wartosc.isNull() && wartosc.toString().contains(u','))
        wartosc.setValue(wartosc.toString().replace(u',', u'.'));
    // Each posted row records the active change code in kz2.
    if (KodZmiany > 0)
        q.field(QStringLiteral("kz2")).setValue(KodZmiany);
    // A new row has a null old value, so any typed value enables Przelicz. Editing 12.5 into
    // "12,5" does not, since the comma has just become a dot.
    if (rozneWartosci(wartosc.value(), wartosc.oldValue()))
        btPrzelicz->setEnabled(true);
}

// Refilled because a post may add, rename or regroup a top-level group.
void TfmED_Slownik_RGR::QAfterPost(Query &) { CzytajGrupyNadrzedne(); }

void TfmED_Slownik_RGR::QBeforeDelete(Query &)
{
    const int answer = platform::ui::messageBox(
        QStringLiteral("Czy usunąć daną pozycję ze słownika?"), QStringLiteral("Usuwanie"),
        platform::ui::Icon::Question, platform::ui::btYesNo);
    // Any answer but Yes aborts the delete by throwing.
    if (answer != platform::ui::mrYes)
        throw platform::Abort();
}

void TfmED_Slownik_RGR::QAfterDelete(Query &) { CzytajGrupyNadrzedne(); }

void TfmED_Slownik_RGR::btPrzeliczClick()
{
    if (KodZmiany <= 0)
        return;
    StatusPanel1->setText(QStringLiteral(" Przeliczanie wartości szacunkowej działek.Proszę czekać..."));
    // Lets the status text paint before the stored procedure blocks the window.
    QApplication::processEvents();
    spPrzelicz->clearParameters();
    spPrzelicz->setParameter(QStringLiteral("@kz"), KodZmiany);
    spPrzelicz->execProc();
    // Closing goes through done, so an unposted edit is still asked about.
    close();
}

void TfmED_Slownik_RGR::btZamknijClick() { close(); }

void TfmED_Slownik_RGR::done(int result)
{
    // A group being typed is not thrown away unasked, whoever closes the window.
    if (!platform::ui::confirmDiscard({Q}))
        return;
    // Closing Q also closes QN through the closed connection.
    Q->close();
    QDialog::done(result);
}
