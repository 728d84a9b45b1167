#pragma once
// The natural-person editor ("Osoba fizyczna"): names, sex, PESEL, one further
// identifier, citizenship, the home address, remarks and a correspondence
// address of one person. A new person's surname is first looked up among the
// persons of the register, so that an existing person is taken instead of a
// duplicate. The saved or chosen person's key is left in WybranyKod (0 when
// the editor was abandoned).

#include "persons/editors/AdresKoresp.h"

#include <QDialog>
#include <QString>
#include <optional>

class KodPocztowyEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;

// Opens the editor modally for the person kod (0 = a new person) and returns
// the saved or chosen person's key, 0 when it was abandoned; the same key is
// left in WybranyKod. The holder list, the marriage editor and the group
// composition add and edit natural persons through it.
int EdytujOsobeFizyczna(int kod, QWidget *wlasciciel = nullptr);

class TfmED_OSOBAF : public QDialog {
    Q_OBJECT
public:
    explicit TfmED_OSOBAF(QWidget *parent = nullptr);

    // The person to edit, 0 for a new one; the saved key after a save.
    int Kod = 0;

    QLineEdit *edNazwisko;
    QLineEdit *edImie1;
    QLineEdit *edImie2;
    QLineEdit *edImieO;
    QLineEdit *edImieM;
    QComboBox *cbPlec;      // "K", "M"
    QLineEdit *edPesel;
    QComboBox *cbRodzaj;    // kinds 1..4 of the further identifier; none selected = 0
    QLineEdit *edDokument;
    QLineEdit *edObywatel;

    // Home address.
    QComboBox *cbMiasto;    // places: name and TERYT
    QComboBox *cbUlica;     // streets of the place; the empty first item = none
    QLineEdit *edNrd;
    QLineEdit *edNrm;
    KodPocztowyEdit *edKodP;
    QPushButton *btUsunAdres;
    QPushButton *btWstawMiasto;
    QPushButton *btWstawMiastoIUlice;
    QPushButton *btWstawAdres;
    QLabel *lbOstMiasto;
    QLabel *lbOstUlica;
    QLabel *lbOstKodP;
    QLabel *lbOstNrd;
    QLabel *lbOstNrm;

    QPlainTextEdit *meUwagi;

    // Correspondence address.
    QComboBox *cbMiastoK;
    QComboBox *cbUlicaK;
    KodPocztowyEdit *edKodPK;
    QLineEdit *edNrdK;
    QLineEdit *edNrlK;
    QPushButton *btUsunAdresK;

    QPushButton *btZapisz;
    QPushButton *btPorzuc;
    QStatusBar *SB;
    QLabel *Panel0;

    void FormCreate();
    void FormShow();
    void FormActivate();
    // Leaving a name box: the name's case; for the surname of a new person the
    // search for persons of that surname.
    void edNazwiskoExit();
    void edNazwaExit(QLineEdit *edit);
    void cbMiastoChange();
    void cbMiastoKChange();
    void ZmianaKoresp();
    void btZapiszClick();
    void btPorzucClick();
    void btUsunAdresClick();
    void btWstawMiastoClick();
    void btWstawMiastoIUliceClick();
    void btWstawAdresClick();
    void btUsunAdresKClick();

    bool NowyAdresKoresp() const { return NowyAdresKoresp_; }
    bool ZmianaAdresuKoresp() const { return ZmianaAdresuKoresp_; }
    int KodUwagi() const { return KodUwagi_; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void WypelnijMiasta();
    void WypelnijUlice(QComboBox *ulice, int km);
    void CzytajAdresKoresp();
    void PokazOstatniAdres();
    void CzyscPola();
    void CzytajOsobe();
    void NormalizujNazwy();
    void WyszukajPoNazwisku(const QString &nazwisko);
    void WstawOstatniAdres(bool ulica, bool numery);
    TAdresKoresp AdresKorespZPol() const;

    bool NowyAdresKoresp_ = false;
    bool ZmianaAdresuKoresp_ = false;
    int KodUwagi_ = 0;
    QString tekstUwag_;
    QString Wersja_; // row version (xmin) of the person as read
    std::optional<WierszAdresuKoresp> adresKoresp_;
    bool pokazany_ = false;
    bool zapisany_ = false;
};
