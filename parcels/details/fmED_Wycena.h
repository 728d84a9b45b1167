#pragma once
// The valuations and negotiations of a parcel or real estate (M_WYCENA,
// wycena 1 and 0; book values are edited elsewhere), each with one document
// edited through the embedded document editor. An owned sub-form of the
// parcel and real-estate editors, which set the object and may bind their
// own grids to QW; it also opens on its own for a parcel key. Valuations are
// removed physically; removing the one the parcel's value came from clears
// that value.

#include <QDialog>
#include <QVariant>

class QPushButton;
class EdytorDokumentu;
class GrupaDokumentu;

namespace platform::db {
class Query;
class QueryModel;
} // namespace platform::db

namespace platform::ui {
class DBGrid;
class DBNavigator;
class DbDateEdit;
class DbEdit;
class DbLookupCombo;
class DbMemo;
class DbRadioGroup;
} // namespace platform::ui

class TfmED_Wycena : public QDialog {
    Q_OBJECT
public:
    explicit TfmED_Wycena(QWidget *parent = nullptr);
    ~TfmED_Wycena() override;

    // Opened on its own for a parcel, with the parcel's value as stored,
    // non-modal, freed when closed.
    static TfmED_Wycena *Otworz(int kodDzialki, bool tylkoOdczyt, QWidget *wlasciciel = nullptr);

    // Set by the owner.
    int RodzajObiektu = 1; // 1 parcel, 0 real estate
    int Obiekt = 0;
    int Kod = 0;           // the valuation made current when shown
    QString Tytul;
    // Tytul, shown in the caption at once: an owner moving the window to
    // another parcel renames it.
    void UstawTytul(const QString &tytul);
    bool TylkoOdczyt = false; // browse mode: nothing is changed here
    // The parcel's current value, value kind and valuation date (the parcel
    // editor's); null when the object is no parcel.
    QVariant WartoscDzialki;
    QVariant RodzajWartosci;
    QVariant DataWyceny;

    platform::db::Query *QW;     // the valuations (dsW)
    platform::db::Query *QSM;    // methods, typ 2
    platform::db::Query *QSB;    // experts, typ 3
    platform::db::Query *QW_DOK; // the document link of the current valuation
    platform::db::QueryModel *dsW;

    platform::ui::DBGrid *DBGrid1;
    platform::ui::DbRadioGroup *DBRadioGroup1;
    platform::ui::DbEdit *edWartosc;
    platform::ui::DbDateEdit *edData;
    platform::ui::DbEdit *edWartoscB;
    platform::ui::DbEdit *edWartoscL;
    platform::ui::DbMemo *DBMemo1;
    platform::ui::DbLookupCombo *DBLmetoda;
    platform::ui::DbLookupCombo *DBLbiegly;
    QPushButton *btBiegly;
    QPushButton *btMetoda;
    platform::ui::DBNavigator *DBN;
    GrupaDokumentu *GroupBoxDokument;
    QPushButton *btDokument;
    QPushButton *BtDokumentUsun;

    EdytorDokumentu *fmED_dokument() const;

    void FormShow();
    void QWAfterScroll(platform::db::Query &q);
    void QWAfterInsert(platform::db::Query &q);
    void QWBeforePost(platform::db::Query &q);
    void QWBeforeDelete(platform::db::Query &q);
    void QWCalcFields(platform::db::Query &q);
    void btDokumentClick();
    void BtDokumentUsunClick();
    void btBieglyClick();
    void btMetodaClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The document of the current valuation, as QW_DOK finds it.
    void WczytajDokument();
    void UstawPrzyciski();
    void UstawTrybOdczytu();
    int KodWyceny() const;
};
