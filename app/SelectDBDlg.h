#pragma once
// The developer link chooser: in developer mode the login dialog stays hidden
// and the developer picks one of the database links of the program's own link
// file (working directory + program name + ".ini"); the file is created with
// a test link when missing.

#include "app/Database.h"

#include <QDialog>
#include <memory>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

class TSelectDBDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSelectDBDlg(QWidget *parent = nullptr);
    ~TSelectDBDlg() override;

    QListWidget *ListBox1;
    QLabel *Label1;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QPushButton *btnOpenFile;

    // The chosen link (owned by the chooser), null at first.
    TDatabase *SelectedLink = nullptr;
    bool LinkChosen = false;

    // The link file of the running program.
    static QString PlikLinkow();
    // Why a link of the file cannot connect (no server or no login, as the
    // test link of a new file has none), with what the developer does about
    // it; empty when it has both.
    static QString BrakiLinku(const TDatabase &link, const QString &plik);
    QString FileName() const { return fileName_; }

    void LoadLinks();
    void ListBox1Click();
    void ListBox1DblClick();
    void btnOpenFileClick();
    void EditLinksFile();
    void FreeLinkObjects();

    // Closing with OK needs a chosen link; otherwise the chooser stays open.
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString fileName_;
    std::vector<std::unique_ptr<TDatabase>> links_;
};
