#pragma once
// "Sprawa": one claim (Typ 1) or administrative proceeding (Typ 2) and the
// parcels it concerns. A new record is saved together with its link to the
// caller's object, in one transaction; after that parcels can be added and
// removed. A record is never deleted.

#include <QDialog>

namespace platform::db {
class Query;
}

namespace platform::ui {
class DbLookupCombo;
class DbMemo;
class DBNavigator;
} // namespace platform::ui

class DzialkiRekordu;

class TfmED_sprawa : public QDialog {
    Q_OBJECT
public:
    explicit TfmED_sprawa(QWidget *parent = nullptr);

    int Typ = 1;
    // The object linked to a new record (obiekt_rodzaj; 0 makes no link).
    int RodzajObiektu = 0;
    int Obiekt = 0;
    // 0: a new record; else the record to edit. Holds the new key after the
    // first save.
    int Kod = 0;

    platform::db::Query *QSP;    // the record
    platform::db::Query *QRodzaj; // kinds: M_SLOWNIK typ 24 (claims) or 25
    platform::ui::DbLookupCombo *dblRodzaj;
    platform::ui::DbMemo *mmOpis;
    platform::ui::DBNavigator *DBNavigator1;
    DzialkiRekordu *Dzialki;

    void FormActivate();
    void QSPNewRecord(platform::db::Query &q);
    void QSPBeforePost(platform::db::Query &q);
    void QSPAfterPost(platform::db::Query &q);
    void Zapisz();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool NowyRekord = false;
};
