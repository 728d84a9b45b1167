#pragma once
// The members of a group entity (M_GRUPA rows under the entity's key): a
// read-only view, or with Edycja members added (a natural person, a marriage
// or an institution) and removed. Each change is posted at once; a removed
// member's row is closed with the register change, never deleted.

#include <QDialog>

class QLabel;
class QMenu;
class QPushButton;

namespace platform::db {
class Query;
class QueryModel;
} // namespace platform::db
namespace platform::ui {
class DBGrid;
}

class TfmSklad_grupy : public QDialog {
    Q_OBJECT
public:
    explicit TfmSklad_grupy(QWidget *parent = nullptr);
    ~TfmSklad_grupy() override;

    int Kod = 0;         // the group entity
    bool Edycja = false; // members may be added and removed

    platform::db::Query *QSklad; // current members
    platform::db::QueryModel *dsSklad;
    platform::ui::DBGrid *DBGrid1;
    QLabel *lbNazwa;
    QLabel *lbAdres;
    QPushButton *btNowa;
    QPushButton *btUsun;
    QPushButton *btPelneDane;
    QPushButton *btZamknij;
    QMenu *pmRodzaje; // kinds of new members
    QAction *miFizyczna;
    QAction *miMalzenstwo;
    QAction *miInstytucja;

    void FormActivate();
    void QSkladCalcFields(platform::db::Query &q);
    void QSkladAfterScroll();
    void btNowaClick();
    void miFizycznaClick();
    void miMalzenstwoClick();
    void miInstytucjaClick();
    void btUsunClick();
    void btPelneDaneClick();
    void btZamknijClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void czytajSklad();
    void dodajSkladnik(int osoba, int rodzaj);
    bool aktywowano_ = false;
};

// The form's one instance while it is open (cleared when it is destroyed).
extern TfmSklad_grupy *fmSklad_grupy;

// Shows the members of a group entity: modally with editing from the
// legal-person editor, non-modally read-only as a view.
void EdytujSkladGrupy(int kod, bool edycja, QWidget *wlasciciel);
void PokazSkladGrupyWidok(int kod);
