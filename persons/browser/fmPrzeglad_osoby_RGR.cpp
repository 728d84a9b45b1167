/*
 * Shows the land uses of the browser's key, one row per usage group, and reads them again each
 * time the window is shown or becomes active. FormActivate closes the stored procedure
 * T_OSOBA_RGR_generuj, sets @kop and @GMrodzaj from Kop and RodzajGM, and reopens it. The grid's
 * model is built over that same procedure object, so each reopen also refreshes the rows the grid
 * shows. FormActivate then sums area and value over the rows for the label under the grid. Kop and
 * RodzajGM must be set before the window is shown, because showing it runs FormActivate.
 */
#include "persons/browser/fmPrzeglad_osoby_RGR.h"

#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "persons/browser/WyliczeniaPrzegladu.h"
#include "platform/db/QueryModel.h"
#include "platform/db/StoredProc.h"
#include "platform/report/PrintOutput.h"
#include "platform/ui/DBGrid.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using platform::db::QueryModel;

TfmPrzeglad_osoby_RGR::TfmPrzeglad_osoby_RGR(QWidget *owner)
    : QDialog(owner), spRGR(new platform::db::StoredProc(dmRolvana->ADO, this))
{
    setWindowTitle(QStringLiteral("RODZAJE UŻYTKOWANIA GRUNTU"));
    // The window deletes itself when it is closed, so an owner must not use its pointer after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    spRGR->setProcName(QStringLiteral("T_OSOBA_RGR_generuj"));
    spRGR->setStatementTimeout(300000);
    auto *model = new QueryModel(spRGR, this);
    model->setColumns({{QStringLiteral("krst"), QStringLiteral("KRŚT")},
                       {QStringLiteral("nadrz"), QStringLiteral("Grupa nadrzędna")},
                       {QStringLiteral("opis"), QStringLiteral("Opis użytkowania gruntu")},
                       {QStringLiteral("pow"), QStringLiteral("Pow. [ha]")},
                       {QStringLiteral("wart"), QStringLiteral("Wartość [zł]")}});
    DBGrid1 = new platform::ui::DBGrid(model, this);
    DBGrid1->setReadOnly(true);
    DBGrid1->setStriped(true);
    lbSumy = new QLabel(this);
    btDruk = new QPushButton(QStringLiteral("Druk Form."), this);
    auto *dol = new QHBoxLayout;
    dol->addWidget(lbSumy, 1);
    dol->addWidget(btDruk);
    auto *uklad = new QVBoxLayout(this);
    uklad->addWidget(DBGrid1, 1);
    uklad->addLayout(dol);
    resize(760, 420);
    connect(btDruk, &QPushButton::clicked, this, &TfmPrzeglad_osoby_RGR::btDrukClick);
}

void TfmPrzeglad_osoby_RGR::FormActivate()
{
    lbSumy->clear();
    // Closing and clearing first means no rows and no parameters from an earlier run stay behind
    // when the procedure is opened with the current Kop and RodzajGM.
    spRGR->close();
    spRGR->clearParameters();
    spRGR->setParameter(QStringLiteral("@kop"), Kop);
    spRGR->setParameter(QStringLiteral("@GMrodzaj"), RodzajGM);
    spRGR->openProc();
    // Area is shown with 4 decimals and value with 2. Both formats are set again after every open.
    spRGR->setDisplayFormat(QStringLiteral("pow"), QStringLiteral("######0.0000"));
    spRGR->setDisplayFormat(QStringLiteral("wart"), QStringLiteral("##########0.00"));
    // The area as each row shows it, with 4 decimals.
    persons::Decimal pow, wartosc;
    const int kNadrz = spRGR->fieldIndex(QStringLiteral("nadrz"));
    const int kPow = spRGR->fieldIndex(QStringLiteral("pow"));
    const int kWart = spRGR->fieldIndex(QStringLiteral("wart"));
    for (int w = 0; w < spRGR->recordCount(); ++w) {
        // Only rows that name a parent group enter the sums. A row whose nadrz is empty or only
        // spaces adds nothing.
        if (spRGR->valueAt(w, kNadrz).toString().trimmed().isEmpty())
            continue;
        // Each area is rounded to 4 decimals before it is added, so the sum agrees with the rows
        // as shown. For example, two rows of 0.12346 add up to 0.1235 + 0.1235 = 0.2470, not
        // 0.2469. Values are added unrounded.
        pow += persons::LiczbaKolumny(spRGR->valueAt(w, kPow).toString()).rounded(4);
        wartosc += persons::LiczbaKolumny(spRGR->valueAt(w, kWart).toString());
    }
    lbSumy->setText(persons::OpisSumRGR(pow, wartosc));
}

void TfmPrzeglad_osoby_RGR::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TfmPrzeglad_osoby_RGR::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Coming back to the window from another one reads the data again. On the first showing, the
    // activation that follows showEvent may run FormActivate a second time.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible())
        FormActivate();
}

// Prints an image of the whole window, grid and sums included.
void TfmPrzeglad_osoby_RGR::btDrukClick() { platform::report::printWidgetImage(this, this); }
