/*
 * Lets the clerk pick a fee year from the years that already have instalments in M_Raty for one
 * person, parcel and holder. The constructor fills the list through GetYears. WybierzRokOplaty
 * then preselects the caller's year and returns at once when there is no choice to make; otherwise
 * it shows the dialog and reads back the year that done stored on acceptance.
 */
#include "fees/instalments/SelectYearDlg.h"

#include "app/dmRolvana.h"
#include "app/Globals.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/Messages.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

TSelectYearDlg::TSelectYearDlg(int kodOsoby, int kodDzialki, int kodPodmiotu, QWidget *parent)
    : QDialog(parent),
      KodOsoby(kodOsoby),
      KodDzialki(kodDzialki),
      KodPodmiotu(kodPodmiotu),
      lblPrompt(new QLabel(this)),
      ListBox1(new QListWidget(this)),
      btnOK(new QPushButton(QStringLiteral("OK"), this)),
      btnCancel(new QPushButton(QStringLiteral("Anuluj"), this))
{
    setWindowTitle(QStringLiteral("Wybierz rok naliczenia opłaty"));
    btnOK->setDefault(true);
    auto *przyciski = new QHBoxLayout;
    przyciski->addStretch();
    przyciski->addWidget(btnOK);
    przyciski->addWidget(btnCancel);
    auto *uklad = new QVBoxLayout(this);
    uklad->addWidget(lblPrompt);
    uklad->addWidget(ListBox1);
    uklad->addLayout(przyciski);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    GetYears();
}

void TSelectYearDlg::GetYears()
{
    ListBox1->clear();
    try {
        platform::db::Query q(dmRolvana->ADO);
        q.setSql(QStringLiteral("select distinct rok_oplaty from M_Raty\n"
                                "where kod_osoba=:kodo and kodd=:kodd and kodp=:kodp order by rok_oplaty"));
        q.setParam(QStringLiteral("kodo"), KodOsoby);
        q.setParam(QStringLiteral("kodd"), KodDzialki);
        q.setParam(QStringLiteral("kodp"), KodPodmiotu);
        q.open();
        for (q.first(); !q.eof(); q.next())
            ListBox1->addItem(q.field(0).toString());
    } catch (const platform::db::DbError &e) {
        platform::ui::messageBox(QStringLiteral("Błąd w procedurze TSelectYearDlg.GetYears()\r\n") + e.message(),
                                 QStringLiteral("Błąd"), platform::ui::Icon::Error);
    }
    // An empty result, including one after a database error, falls back to the current calendar
    // year, so the list always has at least one row; WybierzRokOplaty relies on item(0) existing.
    if (ListBox1->count() == 0)
        ListBox1->addItem(QString::number(QDate::currentDate().year()));
}

void TSelectYearDlg::WybierzPozycje(const QString &rok)
{
    const QList<QListWidgetItem *> znalezione = ListBox1->findItems(rok.trimmed(), Qt::MatchExactly);
    // A year missing from the list, or blank text, selects the first row: asking for "2019" when
    // only 2021 and 2022 are listed selects 2021.
    ListBox1->setCurrentRow(znalezione.isEmpty() ? 0 : ListBox1->row(znalezione.first()));
}

void TSelectYearDlg::done(int result)
{
    // The year is captured before QDialog::done closes the dialog. A rejection, or no current row,
    // leaves WybranyRok empty, and WybierzRokOplaty treats that as no choice.
    if (result == QDialog::Accepted && ListBox1->currentItem())
        WybranyRok = ListBox1->currentItem()->text();
    QDialog::done(result);
}

bool WybierzRokOplaty(const QString &tytul, const QString &pytanie, QString &rok, int kodPodmiotu,
                      int kodDzialki, int kodOsoby)
{
    const std::unique_ptr<TSelectYearDlg> dlg(new TSelectYearDlg(kodOsoby, kodDzialki, kodPodmiotu));
    dlg->setWindowTitle(tytul);
    dlg->lblPrompt->setText(pytanie);
    dlg->WybierzPozycje(rok);
    // With a single year there is nothing to ask, so that year is returned without showing the
    // dialog and counts as accepted.
    if (dlg->ListBox1->count() < 2) {
        rok = dlg->ListBox1->item(0)->text();
        return true;
    }
    if (dlg->exec() != QDialog::Accepted || dlg->WybranyRok.isEmpty())
        return false;
    rok = dlg->WybranyRok;
    return true;
}
