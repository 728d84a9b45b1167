#pragma once
// "OPCJE WYDRUKU DZIAŁEK ZASOBU ROLVANY": the options of the parcel register
// printout over the parcels a caller put under a selection key (T_WYBOR,
// co 5): the stock owner whose shares are printed, the sections of each
// parcel, print or preview. The form stays open after a run, so that the
// clerk may print again with other options.
//
// A caller fills the selection, sets Kop (and the criterion text, when it has
// one) and shows the form modally; PokazOpcjeDrukuDzialek does all of it and
// deletes the key's work rows afterwards.

#include "parcels/register/repDzialki.h"

#include <QDialog>
#include <array>
#include <memory>

class QButtonGroup;
class QGroupBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;

class TfmOpcjeDrukDzialki : public QDialog {
    Q_OBJECT
public:
    explicit TfmOpcjeDrukDzialki(QWidget *owner = nullptr);
    ~TfmOpcjeDrukDzialki() override;

    // The selection key of the parcels, set before the form is shown.
    int Kop = 0;
    // The criterion printed in the title and the footer ("Opis zawartości filtra").
    void UstawKryterium(const QString &tekst);
    QString Kryterium() const;

    enum Tryb { Wydruk = 1, Podglad = 2, DoPliku = 3 };
    // One run with the options as they stand: the shares of the chosen owner,
    // then the report printed (the print dialog), previewed, or saved as PDF
    // (the save dialog). False when nothing was run: options refused, or the
    // preparation cancelled. The share rows and the status text are cleared
    // whatever happens.
    bool Drukuj(int tryb);

    // ---- Controls ------------------------------------------------------------
    QGroupBox *gbFiltr;
    QLineEdit *edKryterium;
    // The sections, indexed by TrepDzialki::Sekcja.
    std::array<QCheckBox *, TrepDzialki::LiczbaSekcji> cbSekcje{};
    QCheckBox *cbUzbrojenie;       // "Uzbrojenie gruntu": no section, disabled
    QCheckBox *cbSposobPozyskania; // "Sposób pozyskania"
    QCheckBox *cbZaznaczWszystko;
    QLabel *lbRok;
    QLineEdit *edRok;
    QButtonGroup *rgRodzajZasobu;  // ids 0..3: "Gmina", "Skarb Państwa", "Powiat", "Województwo"
    QRadioButton *rbGmina, *rbSkarbPanstwa, *rbPowiat, *rbWojewodztwo;
    QCheckBox *cbBezWlasciciela;
    QPushButton *btWydruk, *btPodglad, *btDoPliku;
    QPushButton *btAnuluj; // closes the form as Esc does
    QStatusBar *SB;
    QLabel *Panel1, *Panel2;

    QCheckBox *cb(TrepDzialki::Sekcja s) const { return cbSekcje[size_t(s)]; }

    // The land-register person-kind code of each "Rodzaj zasobu" item.
    static int KodZasobu(int pozycja);

protected:
    // The share rows of the key go when the form closes.
    void done(int wynik) override;
    // The printout a run makes (the register's by default) and the filling
    // of the key's share rows for the owner kind gmRodzaj (M_SLOWNIK typ 12)
    // that it reads: a printout of other tables supplies both.
    virtual std::unique_ptr<TrepDzialki> UtworzRaport();
    virtual void GenerujUdzialy(int gmRodzaj);

private:
    void ZaznaczWszystkoClick(bool zaznacz);
    void UsunUdzialy();
};

// Shows the options form modally over the parcels under kop, with the
// criterion text, and deletes the key's selection and share rows afterwards.
void PokazOpcjeDrukuDzialek(QWidget *owner, int kop, const QString &kryterium = {});
