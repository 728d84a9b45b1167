#pragma once
// The document browser and picker "Wybierz dokument": the documents of a
// condition, and for the current one the objects it is linked to. In pick
// mode "&Wybierz" leaves the picked document's key in WybranyKod; in browse
// mode "Edycja" opens the document editor.

#include "persons/documents/SzukanieDokumentu.h"

#include <QDialog>
#include <QHash>
#include <QString>

class QPushButton;

namespace platform::db {
class Query;
class QueryModel;
} // namespace platform::db

namespace platform::ui {
class DBGrid;
}

class TfmWyb_dokument : public QDialog {
    Q_OBJECT
public:
    explicit TfmWyb_dokument(QWidget *parent = nullptr);

    // The design statement of the document list, kept at creation.
    QString Zapytanie;
    // The condition appended to it when the form is shown; empty lists every
    // document.
    WarunekDokumentow Warunek;
    // 1 pick mode (at creation), 0 browse mode.
    int TrybWyboru = 1;

    platform::db::Query *QD;   // the documents
    platform::db::QueryModel *dsD;
    platform::db::Query *QO;   // the links of the current document
    platform::db::QueryModel *dsO;
    platform::db::Query *QDzialka; // look-ups of the linked objects
    platform::db::Query *QPodmiot;
    platform::db::Query *QZmiana;

    platform::ui::DBGrid *DBGrid1;
    platform::ui::DBGrid *DBGrid2;
    QPushButton *btWybierz;
    QPushButton *btEdycja;
    QPushButton *btRelacje;

    void FormCreate();
    void FormActivate();
    void QDAfterScroll(platform::db::Query &q);
    void QOCalcFields(platform::db::Query &q);
    void btWybierzClick();
    void btEdycjaClick();
    void btRelacjeClick();

    // "DZIAŁKA.OBRĘB.NUMER" of a parcel: its unit's name, the precinct
    // (number or name) and the number (with the map sheet where the precinct
    // numbers by sheet).
    QString OpisDzialki(int kod);
    // A holder row: kind of holding, share, holder and fee; prefixed by the
    // parcel of a parcel's holder row.
    QString OpisPodmiotu(int kod);
    QString OpisZmiany(int kod);

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void OtworzLinki();
    void UstawPrzyciski();
    QHash<qint64, QString> opisy_; // descriptions of linked objects, by kind and key
};

// The browser over the documents of a condition, modal; returns the picked
// document's key (pick mode), 0 when none was picked.
int PrzegladajDokumenty(QWidget *wlasciciel, const WarunekDokumentow &warunek, int trybWyboru);
// The document filter, then the browser over what it found; the filter is
// kept by its owner between showings. Returns the picked key (pick mode).
int FiltrujDokumenty(QWidget *wlasciciel, int trybWyboru);
