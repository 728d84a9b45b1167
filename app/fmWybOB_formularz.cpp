/*
 * A dialog that picks a precinct (M_obreby) by first picking a unit (M_JE). Each LookupComboBox
 * rebuilds its items whenever its query opens or closes; picking an item moves that query to the
 * chosen row. A move of QJE reopens QOB for that unit through AfterScroll, which refills the
 * precinct box. The result is WybranyKod, and OstatniaJednostka keeps the unit between dialogs so
 * that the next dialog preselects it.
 */
#include "app/fmWybOB_formularz.h"

#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "platform/db/Query.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using platform::db::Query;

// ---- LookupComboBox --------------------------------------------------------

LookupComboBox::LookupComboBox(Query *list, const QString &keyField, const QStringList &listFields,
                               QWidget *parent)
    : QComboBox(parent), list_(list), keyField_(keyField), listFields_(listFields)
{
    // The box tracks its query: each open or close rebuilds the items.
    connect(list_, &Query::opened, this, &LookupComboBox::refill);
    connect(list_, &Query::closed, this, &LookupComboBox::refill);
    connect(this, &QComboBox::activated, this, &LookupComboBox::pick);
}

void LookupComboBox::setKeyValue(const QVariant &key)
{
    key_ = key;
    const QSignalBlocker blokada(this);
    // findData gives -1 for a key not in the list, so no item shows while key_ still keeps the
    // key.
    setCurrentIndex(key.isNull() ? -1 : findData(key));
}

void LookupComboBox::refill()
{
    {
        // The blocker stops clear and addItem from emitting signals; the braces end it before
        // setKeyValue, which sets its own.
        const QSignalBlocker blokada(this);
        clear();
        if (list_->isActive()) {
            for (int row = 0; row < list_->recordCount(); ++row) {
                QStringList teksty;
                for (const QString &pole : std::as_const(listFields_))
                    teksty << list_->valueAt(row, list_->fieldIndex(pole)).toString();
                // The item text joins the listed fields with two spaces, for example nazwa then
                // teryt; the item data is the key.
                addItem(teksty.join(QStringLiteral("  ")),
                        list_->valueAt(row, list_->fieldIndex(keyField_)));
            }
        }
    }
    // The stored key is selected again in the rebuilt list, or nothing when it is gone.
    setKeyValue(key_);
}

void LookupComboBox::pick(int index)
{
    key_ = itemData(index);
    // Moving the query to the picked row is what makes QJE's AfterScroll hook reload the
    // precincts.
    list_->locate(keyField_, {key_});
}

// ---- TfmWybOB_formularz ----------------------------------------------------

TfmWybOB_formularz::TfmWybOB_formularz(QWidget *parent)
    : QDialog(parent),
      QJE(new Query(dmRolvana ? dmRolvana->ADO : nullptr, this)),
      QOB(new Query(dmRolvana ? dmRolvana->ADO : nullptr, this)),
      Label1(new QLabel(QStringLiteral("&Zmiana JE :"), this)),
      Label2(new QLabel(QStringLiteral("&Obręb :"), this)),
      dblJE(new LookupComboBox(QJE, QStringLiteral("kod"), {QStringLiteral("nazwa"), QStringLiteral("teryt")}, this)),
      dblOB(new LookupComboBox(QOB, QStringLiteral("kod"), {QStringLiteral("obreb")}, this)),
      btWybierz(new QPushButton(QStringLiteral("&Wybierz"), this)),
      btPorzuc(new QPushButton(QStringLiteral("&Porzuć"), this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Wybierz obręb"));
    QJE->setSql(QStringLiteral("select kod, nazwa,teryt from M_JE order by nazwa"));
    QOB->setSql(QStringLiteral("select kod, case wyr when 'M' then numer else nazwa end as obreb\n"
                               "from M_obreby where kje=:kje\n"
                               "order by obreb"));
    Label1->setBuddy(dblJE);
    Label2->setBuddy(dblOB);
    dblJE->setMinimumWidth(260);
    btWybierz->setDefault(true);

    auto *pola = new QGridLayout;
    pola->addWidget(Label1, 0, 0);
    pola->addWidget(dblJE, 0, 1);
    pola->addWidget(Label2, 1, 0);
    pola->addWidget(dblOB, 1, 1);
    auto *przyciski = new QHBoxLayout;
    przyciski->addStretch();
    przyciski->addWidget(btWybierz);
    przyciski->addWidget(btPorzuc);
    auto *uklad = new QVBoxLayout(this);
    uklad->addLayout(pola);
    uklad->addLayout(przyciski);

    QJE->AfterScroll = [this](Query &q) { QJEAfterScroll(q); };
    connect(btWybierz, &QPushButton::clicked, this, &TfmWybOB_formularz::btWybierzClick);
    connect(btPorzuc, &QPushButton::clicked, this, &TfmWybOB_formularz::btPorzucClick);
    FormCreate();
}

void TfmWybOB_formularz::FormCreate()
{
    // Starts with nothing chosen, so closing without a choice leaves WybranyKod at 0.
    WybranyKod = 0;
    dblJE->setKeyValue(0);
    dblOB->setKeyValue(0);
    QJE->open();
    // The unit of the last successful choice is selected in the box and in QJE.
    if (OstatniaJednostka > 0) {
        dblJE->setKeyValue(OstatniaJednostka);
        QJE->locate(QStringLiteral("kod"), {OstatniaJednostka});
    }
}

void TfmWybOB_formularz::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TfmWybOB_formularz::FormActivate()
{
    // With a remembered unit the focus goes straight to the precinct.
    if (OstatniaJednostka < 1)
        dblJE->setFocus();
    else
        dblOB->setFocus();
}

void TfmWybOB_formularz::QJEAfterScroll(Query &q)
{
    QOB->close();
    // kje is 0 when QJE has no current row.
    QOB->setParam(QStringLiteral("kje"), q.isEmpty() ? 0 : q.field(QStringLiteral("kod")).toInt());
    QOB->open();
}

// Only a precinct of the unit shown is taken.
void TfmWybOB_formularz::btWybierzClick()
{
    const int obreb = dblOB->keyValue().toInt();
    // A precinct is taken only when its key is positive and QOB is on that same row, so a key left
    // over from another unit's list is ignored.
    if (obreb <= 0 || QOB->isEmpty() || QOB->field(QStringLiteral("kod")).toInt() != obreb)
        return;
    WybranyKod = obreb;
    accept();
}

void TfmWybOB_formularz::btPorzucClick()
{
    WybranyKod = 0;
    reject();
}

void TfmWybOB_formularz::FormClose()
{
    // The unit is remembered only when a precinct was chosen; a cancel keeps the earlier unit.
    if (WybranyKod > 0)
        OstatniaJednostka = dblJE->keyValue().toInt();
    QJE->close();
    QOB->close();
}

void TfmWybOB_formularz::done(int result)
{
    // Both accept and reject pass through done, so the queries are closed on either path.
    FormClose();
    QDialog::done(result);
}
