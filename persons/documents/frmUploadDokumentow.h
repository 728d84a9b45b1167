#pragma once
// The file of one document: shows it, stores a file from disk (at most one
// per document) and removes it.

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

namespace platform::db {
class Query;
class QueryModel;
} // namespace platform::db

namespace platform::ui {
class DBGrid;
}

class TfrmUploadDokumentow : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUploadDokumentow(QWidget *parent = nullptr);

    int KodDokumentu = 0;

    // The largest file that is stored; a larger one is refused before it is read.
    static constexpr qint64 NajwiekszyPlik = 100LL * 1024 * 1024;

    platform::db::Query *QFiles;
    platform::db::QueryModel *dsFiles;
    platform::ui::DBGrid *DBGrid1;
    QLineEdit *edPlik;
    QPushButton *btPrzegladaj;
    QPushButton *btZapisz;
    QPushButton *btUsun;
    QPushButton *btZamknij;

    void FormShow();
    void btPrzegladajClick();
    void btZapiszClick();
    void btUsunClick();
    void btZamknijClick();

    // Asks for the file to send (the open dialog); tests put their own here.
    static std::function<QString(QWidget *wlasciciel, const QString &katalog)> WybierzPlik;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void OtworzListe();
    void UstawPrzyciski();
};
