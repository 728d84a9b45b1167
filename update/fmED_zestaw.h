#pragma once
// "DANE ZESTAWIENIA": saves a dated snapshot of the whole register through
// the server (M_ZESTAW_generuj) and deletes an old one whole (M_ZESTAW_usun,
// administrators only, after a question).

#include <QDialog>

class LookupComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace platform::db {
class Query;
}

class TfmED_zestaw : public QDialog {
    Q_OBJECT
public:
    explicit TfmED_zestaw(QWidget *owner = nullptr);

    QLineEdit *MaskEdit1;  // "Zapis z datą:", date and time
    QLineEdit *Edit1;      // "OPIS:"
    QPushButton *BitBtn2;  // "Zapisz"
    QGroupBox *GroupBox1;  // "Usuwanie zapisu "
    LookupComboBox *DBLookupComboBox1;
    QLabel *DBText1;       // the description of the snapshot chosen
    QPushButton *BitBtn1;  // "Usuń"
    QStatusBar *StatusBar1;
    QLabel *Panel1, *Panel2;
    platform::db::Query *QZ;

    void FormCreate();
    void BitBtn2Click();
    void BitBtn1Click();

private:
    void OdswiezZapisy(const QVariant &klucz = QVariant());
    void PokazOpis();
};

// The main menu's "Zapis stanu bazy danych": the window, modally.
void PokazZapisStanuBazy(QWidget *owner = nullptr);
