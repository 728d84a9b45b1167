/*
 * A modal dialog holds a check list of registration sub-groups, where checked means shown and
 * unchecked means switched off. WczytajGrupy fills the list with every group checked.
 * PokazWylaczoneGrupy then unchecks the stored switched-off ones and lists them below. While
 * either runs, wczytywanie_ stops those program-made checks from counting as the clerk's. A
 * clerk's check sets zmienione_ and enables Zastosuj. ZastosujWybor then writes the code and check
 * state of every group through ZapiszPrzelaczniki. "OK" writes any pending checks first and stays
 * open if that fails, while "Anuluj" and Esc close without writing.
 */
#include "parcels/excluded/DataConfigDlg.h"

#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "parcels/excluded/PrzelacznikiGrup.h"
#include "parcels/excluded/RapDzialkiWylaczoneGrupyRej.h"
#include "platform/db/DbError.h"
#include "platform/ui/CheckListBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/WaitCursor.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ui = platform::ui;

TDataConfigDlg::TDataConfigDlg(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Ustawienia - konfigurator danych"));
    resize(640, 520);
    pcUstawienia = new QTabWidget(this);
    auto *strona = new QWidget;
    pcUstawienia->addTab(strona, QStringLiteral("Grupy rej."));
    pnNaglowek = new QLabel(strona);
    clbGrupy = new ui::CheckListBox(strona);
    pnOpis = new QLabel(strona);
    pnOpis->setWordWrap(true);
    pnOpis->setFrameShape(QFrame::StyledPanel);
    cbZaznaczWszystko = new QCheckBox(QStringLiteral("Zaznacz wszystko"), strona);
    lbWylaczone = new QLabel(strona);
    lbxWylaczone = new QListWidget(strona);
    auto *uklad = new QVBoxLayout(strona);
    uklad->addWidget(pnNaglowek);
    uklad->addWidget(clbGrupy, 3);
    uklad->addWidget(pnOpis);
    uklad->addWidget(cbZaznaczWszystko);
    uklad->addWidget(lbWylaczone);
    uklad->addWidget(lbxWylaczone, 1);

    btnRaportDzialek = new QPushButton(QStringLiteral("Raport"), this);
    btnRaportDzialek->setToolTip(QStringLiteral("Raport działek z wyłaczonych grup rejestrowych"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnAnuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    btnZastosuj = new QPushButton(QStringLiteral("Zastosuj"), this);
    auto *przyciski = new QHBoxLayout;
    przyciski->addWidget(btnRaportDzialek);
    przyciski->addStretch();
    przyciski->addWidget(btnOK);
    przyciski->addWidget(btnAnuluj);
    przyciski->addWidget(btnZastosuj);
    auto *glowny = new QVBoxLayout(this);
    glowny->addWidget(pcUstawienia);
    glowny->addLayout(przyciski);

    connect(btnOK, &QPushButton::clicked, this, [this] { done(ui::mrOk); });
    connect(btnAnuluj, &QPushButton::clicked, this, [this] { done(ui::mrCancel); });
    connect(btnZastosuj, &QPushButton::clicked, this, [this] { btnZastosujClick(); });
    connect(btnRaportDzialek, &QPushButton::clicked, this, [this] { btnRaportDzialekClick(); });
    // The description follows the item clicked, on its text or on its box.
    const auto opisz = [this](int wiersz) {
        // The guard covers row -1, which the list reports when it has no current row.
        if (wiersz >= 0 && size_t(wiersz) < grupy_.size())
            pnOpis->setText(QStringLiteral("Opis: ") + grupy_[size_t(wiersz)]->Opis);
    };
    connect(clbGrupy, &ui::CheckListBox::checkChanged, this, [this, opisz](int wiersz) {
        ZmianaWyboru();
        opisz(wiersz);
    });
    // The description also follows a selection made with the keyboard.
    connect(clbGrupy, &QListWidget::currentRowChanged, this, opisz);
    connect(cbZaznaczWszystko, &QCheckBox::clicked, this, [this](bool zaznacz) {
        // This counts as one change, even when every box already had that state.
        clbGrupy->setAllChecked(zaznacz);
        ZmianaWyboru();
    });

    btnZastosuj->setEnabled(false);
    WczytajGrupy();
}

TDataConfigDlg::~TDataConfigDlg() = default;

void TDataConfigDlg::WczytajGrupy()
{
    wczytywanie_ = true;
    // Both are cleared and refilled in the same order, so row i of the list is always grupy_[i],
    // and the other methods rely on that.
    grupy_.clear();
    clbGrupy->clearItems();
    const std::vector<OpisGrupyRej> grupy = CzytajGrupyRej(dmRolvana->ADO);
    clbGrupy->setEnabled(!grupy.empty());
    // With no groups the list is disabled, and the header and the switched-off list are left as
    // they were.
    if (grupy.empty()) {
        wczytywanie_ = false;
        return;
    }
    pnNaglowek->setText(QStringLiteral("Pokazuj działki z podmiotami należącymi do podgrup rejestrowych:"
                                       "\t\t\t\tGrup: %1")
                            .arg(grupy.size()));
    for (const OpisGrupyRej &g : grupy) {
        grupy_.push_back(std::make_unique<TGrupyRej>(g.symbol, g.opis, g.kod));
        // Every group starts checked; PokazWylaczoneGrupy unchecks the stored ones.
        clbGrupy->addItem(QStringLiteral("%1 - %2").arg(g.symbol, g.opis), g.kod, true);
    }
    wczytywanie_ = false;
    PokazWylaczoneGrupy();
}

void TDataConfigDlg::PokazWylaczoneGrupy()
{
    wczytywanie_ = true;
    lbxWylaczone->clear();
    const QList<int> wylaczone = CzytajWylaczoneGrupy(dmRolvana->ADO);
    lbWylaczone->setText(QStringLiteral("Wyłączone podgrupy rejestrowe:\t\t\t\t\t\t\t Grup: %1").arg(wylaczone.size()));
    // The label counts every stored code, but only codes that match a loaded group are unchecked
    // and listed.
    for (int kod : wylaczone)
        for (size_t i = 0; i < grupy_.size(); ++i)
            if (grupy_[i]->Kod == kod) {
                clbGrupy->setChecked(int(i), false);
                lbxWylaczone->addItem(grupy_[i]->Symbol + QStringLiteral(" - ") + grupy_[i]->Opis);
            }
    wczytywanie_ = false;
}

void TDataConfigDlg::ZmianaWyboru()
{
    // Ignores checks made while loading.
    if (wczytywanie_)
        return;
    zmienione_ = true;
    btnZastosuj->setEnabled(true);
}

bool TDataConfigDlg::ZastosujWybor()
{
    std::vector<std::pair<int, bool>> wybor;
    // Every group is written, checked or not, so the store receives the full state.
    for (size_t i = 0; i < grupy_.size(); ++i)
        wybor.emplace_back(grupy_[i]->Kod, clbGrupy->isChecked(int(i)));
    try {
        ui::WaitCursor kursor;
        ZapiszPrzelaczniki(dmRolvana->ADO, wybor);
    } catch (const platform::db::DbError &e) {
        // The error's text is the clerk's already: a server refusal keeps
        // what it named (the change and operator holding a row).
        ui::error(QStringLiteral("Błąd aktualizacji grup rejestrowych!\n") + e.message());
        return false;
    }
    // zmienione_ is left for the callers to clear once the write has succeeded.
    btnZastosuj->setEnabled(false);
    return true;
}

void TDataConfigDlg::btnZastosujClick()
{
    if (!ZastosujWybor())
        return;
    // After the write the switched-off list is reread from the store.
    PokazWylaczoneGrupy();
    zmienione_ = false;
}

void TDataConfigDlg::btnRaportDzialekClick()
{
    // A false result means there was nothing to print.
    if (!PrintDzialkiWylaczoneGrupyRej(this))
        ui::messageBox(QStringLiteral("Brak działek do wydruku!"), QStringLiteral("Raport"), ui::Icon::Information);
}

void TDataConfigDlg::done(int wynik)
{
    // If the write fails, the method returns without closing.
    if (wynik == ui::mrOk && zmienione_) {
        if (!ZastosujWybor())
            return;
        zmienione_ = false;
    }
    QDialog::done(wynik);
}

// The close button and Esc both go through done with "Anuluj", so nothing is written.
void TDataConfigDlg::reject() { done(ui::mrCancel); }

int PokazKonfiguratorDanych()
{
    // The dialog lives on the stack and is freed on return.
    TDataConfigDlg dlg;
    return dlg.exec();
}
