#pragma once
// "STANY BAZY": parcels of the register chosen by cadastral unit, precinct
// and stock owner, printed as a chosen snapshot held them (the snapshot
// parcel printout through TfmStanOpcjeDrukDzialki). Not modal; the window's
// selection rows live only while the printout's options are open.

#include <QDialog>

class LookupComboBox;
class QLabel;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QWidget;

namespace platform::db {
class Query;
}
namespace platform::ui {
class DBGrid;
class DbMemo;
} // namespace platform::ui

class TfmStanBazy : public QDialog {
    Q_OBJECT
public:
    explicit TfmStanBazy(QWidget *owner = nullptr);
    ~TfmStanBazy() override;

    QWidget *Panel1;
    LookupComboBox *dblSTAN, *dblJE, *dblOB, *DBLzASOB;
    platform::ui::DbMemo *DBMemo1;
    QPushButton *Button3;                       // "Stan"
    QPushButton *btWszystkieJE, *btWszystkieOBR;
    QTabWidget *PageControl1;
    QWidget *Tdzialki;                          // "&Działki"
    platform::ui::DBGrid *DBGrid1;
    QPushButton *btRapDzialki;                  // "Raport działki"
    QPushButton *btFiltr, *btRaportOplaty, *btPelneDane, *btStanZasobu;
    QStatusBar *SB;
    QLabel *Panel1SB, *Panel2SB;

    platform::db::Query *QSTAN, *QZASOB, *qje, *QOB, *QD;
    int kop = 0;
    QString zakres; // the range text of the list shown

    void Button3Click();
    void btRapDzialkiClick();

private:
    void ZamknijListe();
    void PoOtwarciuListy();
    QString ZapytanieListy() const;
    void UstawParametry(platform::db::Query &q) const;
};

// The main menu's "Stany bazy": the window, not modal, owned by the menu.
void PokazStanyBazy(QWidget *owner);
