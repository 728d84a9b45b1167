#pragma once
// "IMPORT SWDE BAZY EWIDENCJI GRUNTÓW - GMINA": the clerk chooses SWDE files
// and loads them one after another into the land register.

#include <QDialog>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStatusBar;

class TfmM_import_SWDE : public QDialog {
    Q_OBJECT
public:
    explicit TfmM_import_SWDE(QWidget *owner = nullptr);

    QCheckBox *cbUSUN;
    QPushButton *Button1; // "Wskaż pliki SWDE..."
    QListWidget *ListBox1;
    QCheckBox *cbIgnoruj;
    QPushButton *Button3; // "Import"
    QPushButton *Button2; // "Koniec"
    QStatusBar *SB;
    QLabel *SBPanel0;
    QLabel *SBPanel1; // the file in work

    void Button1Click();
    void Button3Click();
    void Button2Click();

    // The files of the list, in order.
    QStringList Pliki() const;
};

// The main menu's "Import - SWDE bazy GMINA".
void PokazImportSWDE();
