#pragma once
// The link choice window ("Wybór połączenia/bazy"); the operator login fills
// and shows it.

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

class TFR_SelDB : public QDialog {
public:
    explicit TFR_SelDB(QWidget *parent = nullptr);

    QLabel *LB_DostepnePolacz;
    // Columns: "Nazwa połączenia", "Domyślne", "Serwer", "Baza danych".
    QTreeWidget *LV_ListaPolaczen;
    QPushButton *BT_OK;
    QPushButton *BT_Cancel;
};
