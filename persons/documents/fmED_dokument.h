#pragma once
// The document editor: edits one register document (M_DOKUMENT) and links a
// document it creates or picks to the object its owner names
// (M_DOKUMENT_OBIEKT). Shown modally for one document, or kept by an owner
// that binds its own read-only controls to the document query.

#include "app/EdytorDokumentu.h"

#include <QHash>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace platform::db {
class Query;
}

namespace platform::ui {
class DBNavigator;
class DbDateEdit;
class DbEdit;
class DbLookupCombo;
} // namespace platform::ui

class TfmED_dokument : public EdytorDokumentu {
    Q_OBJECT
public:
    explicit TfmED_dokument(QWidget *parent = nullptr);

    // QDOK (of EdytorDokumentu): the document.
    platform::db::Query *QRodzaj;   // kinds, typ 15
    platform::db::Query *QZrodlo;   // sources, typ 11
    platform::db::Query *QOBIEKT;   // the current link of the document to a parcel
    platform::db::Query *QPodstawa; // the basis flag of that link

    platform::ui::DbLookupCombo *dblRodzaj;
    platform::ui::DbEdit *edSygnatura;
    QLineEdit *edFiltr;
    platform::ui::DbLookupCombo *dblZrodlo;
    platform::ui::DbDateEdit *edDataDok;
    platform::ui::DbDateEdit *edDataUpraw;
    platform::ui::DbDateEdit *edDataWplywu;
    platform::ui::DbEdit *edOpis;
    platform::ui::DbEdit *edKwota;
    QCheckBox *cbPodstawa;
    platform::ui::DBNavigator *DBNavigator1;
    QPushButton *btSzukaj;
    QPushButton *btFiltr;
    QPushButton *btSkan;
    QStatusBar *StatusBar1;
    QLabel *StatusPanel0;

    void FormCreate();
    void FormActivate();
    void QDOKAfterScroll(platform::db::Query &q);
    void QDOKCalcFields(platform::db::Query &q);
    void QDOKBeforePost(platform::db::Query &q);
    void QDOKAfterPost(platform::db::Query &q);
    void cbPodstawaClick();
    void edFiltrExit();
    void btSzukajClick();
    void btFiltrClick();
    void btSkanClick();
    bool FormCloseQuery();

    // Posts the document with its link in one transaction (the navigator's
    // post goes here).
    void Zapisz();

    // The one-line summary of a document that owners show (dates as the
    // program writes them, yyyy-MM-dd).
    static QString Caly(const QString &rodzaj, const QString &sygnatura, const QString &zrodlo,
                        const QDate &dataDok);

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void OtworzDokument(int kod);
    void UstawDostep();
    void CzytajSlowniki();
    // Drops the record being entered and shows the picked document.
    void PokazWybrany(int kod);

    QString ZapytanieZrodel;
    QString OstatniWarunek;
    bool NowyDokument = false;
    QHash<int, QString> opisy_; // descriptions of kinds and sources
};
