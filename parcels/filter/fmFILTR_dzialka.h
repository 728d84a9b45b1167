#pragma once
// The parcel search filter "FILTR DZIAŁEK": a modal dialog that each caller
// creates once, keeps and shows again, so that its criteria persist. "Szukaj"
// leaves in Warunek a condition over the parcel table under the alias d
// (empty = cancelled) and in Sortowanie an ORDER BY list; the caller puts
// them into its own parcel query. The condition itself is built by
// buildParcelFilter (ParcelFilter.h); the person criteria leave work rows in
// T_WYBOR under the dialog's own selection key, read when the caller runs the
// condition and deleted when the dialog is destroyed.

#include "parcels/filter/ParcelFilter.h"
#include "parcels/filter/UkladFiltraDzialek.h"

#include <QDialog>
#include <functional>

class TfmFILTR_dzialka : public QDialog, public UkladFiltraDzialek {
    Q_OBJECT
public:
    explicit TfmFILTR_dzialka(QWidget *owner = nullptr);
    ~TfmFILTR_dzialka() override;

    // The unique-name dictionary of the persons' part of the program, which
    // installs it; until then "Słownik..." shows nothing.
    static std::function<void(QWidget *owner)> &ShowSlownikUnik();

    // Public fields.
    QString Warunek;
    QString Sortowanie;
    bool MoznaZmienic = true;

    // The dialog's own selection key of its work rows in T_WYBOR.
    int KluczWyboru() const { return kop_; }
    // The criteria as the controls hold them.
    parcels::ParcelFilterCriteria Kryteria() const;

    // Handlers.
    void FormCreate();
    void FormActivate();
    void FormClose();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void WyczyscKryteria();
    void PageControl1Change();
    void QJEAfterScroll();
    void lbJEDblClick();
    void lbZASOBDblClick();
    void CBoplatyClick();
    void RGoplatyClick();
    void rgVATClick();
    void cbCyklClick();
    void cklbStawkiProcClickCheck();
    void ckSelAllUzytkiClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createQueries();
    void wire();
    void wirePair(const ParaKryteriow &p);
    void pair(QCheckBox *z, QCheckBox *bez, QGroupBox *box, QWidget *tab);
    void otherPair(QCheckBox *clicked, QCheckBox *other);
    void landUsePair(QCheckBox *clicked, QCheckBox *other);
    void exclusivePair(QCheckBox *clicked, QCheckBox *other);
    void uniquePair(QCheckBox *clicked, QCheckBox *other);
    void fillHoldingKinds();
    void fillRates();
    void parcelCriteria(parcels::ParcelFilterCriteria &c) const;
    void pageCriteria(parcels::ParcelFilterCriteria &c) const;
    void personCriteria(parcels::ParcelFilterCriteria &c) const;

    int kop_ = 0;
    bool holdingKindsFilled_ = false;
    const QEvent *dotEvent_ = nullptr; // the "." being delivered
};
