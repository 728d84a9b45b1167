#pragma once
// The book value of a parcel (M_WYCENA with wycena 3): the newest one is
// edited, or the first one made, in three plain edits, with one document
// linked to the parcel as its book-value document (link kind
// kRodzajWartoscKsiegowa). Modal; the caller frees it. It never deletes a book value nor changes the parcel's
// own value.

#include "platform/db/ObjectKinds.h"

#include <QDialog>
#include <QSet>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class EdytorDokumentu;
class GrupaDokumentu;

namespace platform::db {
class Query;
}

class TfmED_WartoscKsiegowa : public QDialog {
    Q_OBJECT
public:
    explicit TfmED_WartoscKsiegowa(QWidget *parent = nullptr);
    ~TfmED_WartoscKsiegowa() override;

    // Set by the caller.
    int RodzajObiektu = platform::db::kRodzajDzialka;
    int Obiekt = 0;
    QString Tytul;
    bool TylkoOdczyt = false; // browse mode: nothing is changed here

    platform::db::Query *QW;     // the book values of the object, newest first
    platform::db::Query *QW_DOK; // the object's book-value document link

    QLineEdit *edWartosc;
    QLineEdit *edData;
    QPlainTextEdit *mmOpis;
    GrupaDokumentu *GroupBoxDokument;
    QPushButton *BtDokumentUsun;
    QPushButton *btDokument;
    QPushButton *btnDodajDok;
    QPushButton *btnAnuluj;
    QPushButton *btnOK;

    EdytorDokumentu *fmED_dokument() const;

    void FormShow();
    void EdycjaZmieniona();
    void QWAfterInsert(platform::db::Query &q);
    void QWBeforePost(platform::db::Query &q);
    void btnOKClick();
    void btnDodajDokClick();
    void btDokumentClick();
    void BtDokumentUsunClick();
    void FormClose();

    // The document linked now; 0 for none.
    int Dokument() const;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void WczytajDokument();
    void UstawPrzyciski();
    void Odmowa(const QString &tekst, QWidget *pole);

    bool wypelnianie_ = false;
    bool zamkniety_ = false;
    // Documents linked through this dialog: made here, or picked.
    QSet<int> utworzone_;
    QSet<int> wybrane_;
};
