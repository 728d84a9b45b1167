#pragma once
// "UMOWY": one contract and the parcels it concerns. A new contract is saved
// together with its link to the caller's object, in one transaction; "Filtr"
// links an existing contract instead (once) and shows it. A contract is
// never deleted.

#include <QDialog>

class QLabel;
class QPushButton;

namespace platform::db {
class Query;
}

namespace platform::ui {
class DbDateEdit;
class DbEdit;
class DbLookupCombo;
class DbMemo;
class DBNavigator;
} // namespace platform::ui

class DzialkiRekordu;

class TfmED_Umowa : public QDialog {
    Q_OBJECT
public:
    explicit TfmED_Umowa(QWidget *parent = nullptr);

    // The object linked to a new or picked contract (obiekt_rodzaj; 0 makes
    // no link).
    int RodzajObiektu = 0;
    int Obiekt = 0;
    // 0: a new contract; else the contract to edit; the picked one after
    // "Filtr".
    int Kod = 0;

    platform::db::Query *QUM;     // the contract
    platform::db::Query *QRodzaj; // kinds, M_SLOWNIK typ 26
    platform::db::Query *QSposob; // ways of use, typ 27
    platform::ui::DbLookupCombo *dblRodzaj, *dblSposob;
    platform::ui::DbEdit *edSygnatura;
    platform::ui::DbDateEdit *edData, *edDataKoniec;
    platform::ui::DbMemo *mmOpis;
    platform::ui::DBNavigator *DBNavigator1;
    QPushButton *btSkasujData, *btSkasujKoniec, *btFiltr;
    QLabel *lbSposob;
    DzialkiRekordu *Dzialki;

    void FormActivate();
    void QUMBeforePost(platform::db::Query &q);
    void QUMAfterPost(platform::db::Query &q);
    void Zapisz();
    void SkasujDate(platform::ui::DbDateEdit *edycja);
    void lbSposobDblClick();
    void btFiltrClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *obiekt, QEvent *zdarzenie) override;

private:
    void Otworz(int kod);
    bool DatyPoprawne();
    bool NowyRekord = false;
};
