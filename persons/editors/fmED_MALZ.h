#pragma once
// The marriage editor: a marriage of two natural persons, kept as its two
// M_GRUPA rows under the marriage's key. A spouse is entered or replaced
// through the natural-person editor; a marriage is saved only when a spouse
// was replaced. The saved marriage's key is left in WybranyKod. With its
// buttons hidden and shown non-modally it is a read-only view.

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;

namespace platform::db {
class Query;
class StoredProc;
} // namespace platform::db

class TfmED_MALZ : public QDialog {
    Q_OBJECT
public:
    explicit TfmED_MALZ(QWidget *parent = nullptr);

    int Kod = 0; // the marriage (its kgr), 0 for a new one; the saved key after a save

    // One spouse's panel.
    struct Panel {
        QGroupBox *gb;
        QLabel *lbNazwa;
        QLabel *lbAdres;
        QLabel *lbPesel;
        QLabel *lbId;
        QLabel *lbPlec;
        QLabel *lbObywatel;
        QLabel *lbUwagi;
    };
    Panel Malzonek1;
    Panel Malzonek2;

    platform::db::Query *QGrupa; // the marriage's rows
    platform::db::StoredProc *sp_czytaj_malzonek;
    platform::db::StoredProc *sp_zapisz_malzenstwo;

    QPushButton *btWymien1; // "&Wymień osobę"
    QPushButton *btWymien2; // "W&Ymień osobę"
    QPushButton *btDane1;   // "Zmień &Dane osobowe"
    QPushButton *btDane2;   // "Z&Mień dane osobowe"
    QPushButton *btZapisz;
    QPushButton *btPorzuc;

    void FormCreate();
    void FormActivate();
    void btWymien1Click();
    void btWymien2Click();
    void btDane1Click();
    void btDane2Click();
    void btZapiszClick();
    void btPorzucClick();

    // Hides the six buttons: the read-only view.
    void UkryjPrzyciski();

    int osoba1() const { return Osoba1; }
    int osoba2() const { return Osoba2; }
    bool zmieniono() const { return Zmieniono; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    Panel utworzPanel(const QString &tytul);
    void czytajMalzonka(int osoba, Panel &panel);
    void wymien(int &osoba, Panel &panel);
    void zmienDane(int osoba, Panel &panel);

    int Osoba1 = 0;
    int Osoba2 = 0;
    int KodGrupy1 = 0;
    int KodGrupy2 = 0;
    QString Wersja_; // version of the marriage's rows as read (malzenstwo_wersja)
    bool Zmieniono = false;
    bool aktywowano_ = false;
};

// Opens the editor modally for a marriage (0 = a new one); the saved key
// comes back in WybranyKod (0 when nothing was saved).
int EdytujMalzenstwo(int kod, QWidget *wlasciciel = nullptr);
// A marriage read-only, non-modal, owned by the owner given.
void PokazMalzenstwoWidok(int kod, QWidget *wlasciciel);
