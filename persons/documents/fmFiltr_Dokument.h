#pragma once
// The document filter "FILTR DOKUMENTÓW": criteria over the documents
// (M_DOKUMENT), turned into a condition with its parameters for the document
// browser. An empty condition after it is shown means it was cancelled.

#include "persons/documents/FiltrDokumentow.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace platform::db {
class Query;
}

class TfmFiltr_Dokument : public QDialog {
    Q_OBJECT
public:
    explicit TfmFiltr_Dokument(QWidget *parent = nullptr);

    // The condition of the last successful search (" where ..." and its
    // parameters); empty when cancelled or before any search.
    WarunekDokumentow Warunek;

    platform::db::Query *QRodzaj; // kinds, typ 15
    platform::db::Query *QZrodlo; // sources, typ 11

    QComboBox *cbRodzaj;
    QLineEdit *edSygnatura;
    QComboBox *cbZrodlo;
    QLineEdit *edDataDokOd;
    QLineEdit *edDataDokDo;
    QLineEdit *edDataUprawOd;
    QLineEdit *edDataUprawDo;
    QLineEdit *edDataWplywuOd;
    QLineEdit *edDataWplywuDo;
    QLineEdit *edOpis;
    QPushButton *btSzukaj;
    QPushButton *btWyczysc;
    QPushButton *btAnuluj;

    void FormCreate();
    void FormActivate();
    void btSzukajClick();
    void btWyczyscClick();
    void btAnulujClick();

    // The criteria as the edits hold them.
    KryteriaFiltruDokumentow Kryteria() const;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;
};
