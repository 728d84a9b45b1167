#pragma once
// The about box: product name, edition, database version and the product page.

#include <QDialog>

class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);

    QLabel *ProgramIcon;
    QLabel *ProductName;
    QLabel *Version;
    QLabel *lblWersjaBazy;
    QLabel *WWW;
    QPushButton *OKButton;

    // The maker's address the link label shows and opens.
    static QString AdresWWW();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void WWWClick();
};

// The version of the property database, "Brak rekordów!" when it has none.
QString WersjaBazyDanych();
// Shows the about box modally.
void ShowAboutBox();
