#pragma once
// The register-change form: opens a register change (M_ZMIANA) on a
// document, keeps it open in KodZmiany while the clerk edits the register in
// the windows opened from its menu, and ends or abandons it.

#include <QDialog>
#include <functional>

class QAction;
class QGroupBox;
class QMenu;
class QMenuBar;
class QPushButton;
class TTrzymanieZmiany;

namespace platform::db {
class Query;
class StoredProc;
} // namespace platform::db

namespace platform::ui {
class DbEdit;
class DbLookupCombo;
} // namespace platform::ui

class TfmED_ZMIANA : public QDialog {
    Q_OBJECT
public:
    explicit TfmED_ZMIANA(QWidget *parent = nullptr);
    ~TfmED_ZMIANA() override;

    platform::db::Query *QS; // kinds of change
    platform::db::Query *QZ; // the change
    platform::db::Query *QD; // its document
    platform::db::StoredProc *sp_m_porzuc_zmiane;

    QMenuBar *MainMenu1;
    QMenu *mmInna;
    QAction *DZIAKI1;
    QAction *RODZAJEUYTKOWANIA1;
    QMenu *mmZmiana;
    QAction *mmSTART;
    QAction *mmZAM;
    QAction *mmPORZ;
    QAction *mmKON;
    platform::ui::DbLookupCombo *dblRZ;
    platform::ui::DbEdit *DBEdit1;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    QGroupBox *GroupBox1;

    void FormCreate();
    void FormActivate();
    void QZAfterPost(platform::db::Query &q);
    void BitBtn1Click();
    void BitBtn2Click();
    void mmSTARTClick();
    void mmKONClick();
    void mmPORZClick();
    void DZIAKI1Click();
    void RODZAJEUYTKOWANIA1Click();
    void dblRZExit();
    bool FormCloseQuery();
    void FormClose();

    // The change's key and state as the form holds them (0 before Start).
    int KodZmianyFormularza() const;
    int Stan() const;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Closes every window opened from this form (the parcel editor, the
    // land-use groups); false when one stays open (its clerk kept an edit).
    bool ZamknijEdytory();
    // Posts QZ with the document's link in one transaction; on a failure
    // nothing is stored and the form keeps the values typed.
    void ZapiszZmiane();
    void ZapiszStan(int stan);
    void OtworzZmiane(int kod);
    // The change in QZ ended ("&Koniec" without closing).
    void ZakonczZmiane();
    // Asks, then abandons change kod through M_porzuc_zmiane; false when not
    // confirmed or refused (the clerk is told), the change then stays open.
    bool PorzucZmiane(int kod);
    // The clerk's changes that a program left open: each offered to be
    // ended, abandoned or left as it is.
    void ZamknijPozostawione();
    void PuscZmiane();
    void ZmianaUtracona(int kod);
    void PokazZmianeJakJest(int kod);
    bool ZmianaWciazOtwarta();
    // The form's change ended, abandoned or taken by another program since
    // the program last wrote in it: the clerk is told what became of it and
    // the form lets it go (true); false while it is still this program's.
    bool ZmianaUtraconaWTle();

    TTrzymanieZmiany *trzymanie_; // of the data module whose connection the form uses
    bool uruchomiona_ = false; // this form has put its change into KodZmiany
    bool utracona_ = false;    // ... and the program lost it on a reconnect
};

// The parcel editor, shown non-modally from "&Działka" with the owner given;
// the parcel part installs it. Without it the item stays disabled.
std::function<void(QWidget *wlasciciel)> &OtwieraczEdytoraDzialek();

// Opens the register-change form modally (the main menu's "&Zmiana").
void PokazFormularzZmiany();
