#pragma once
// The picker of natural persons of one surname ("Wybór osoby fizycznej"),
// which the natural-person editor offers before a duplicate is entered. The
// chosen person's key is left in WybranyKod (0 = abandoned).

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;

namespace platform::db {
class Query;
class QueryModel;
} // namespace platform::db
namespace platform::ui {
class DBGrid;
}

// The name of a row as the picker shows it: "surname first name,second name
// rodzice:father,mother PESEL:pesel", each part only when present.
QString OpisNazwyOsobyF(const QString &nazwisko, const QString &imie1, const QString &imie2,
                        const QString &imieO, const QString &imieM, const QString &pesel);
// The address of a row: "postal-code place przed street nrd.:house nrm.:flat",
// each part only when present; empty without a place.
QString OpisAdresuOsobyF(const QString &miasto, const QString &kodP, const QString &przed,
                         const QString &ulica, const QString &nrd, const QString &nrm);

class TfmWybOF : public QDialog {
    Q_OBJECT
public:
    explicit TfmWybOF(QWidget *parent = nullptr);

    // Natural persons whose surname is the parameter n (letter case ignored)
    // and who have a first name.
    platform::db::Query *QW;
    platform::db::QueryModel *dsQW;
    platform::ui::DBGrid *DBGrid1;
    QLabel *lbNazwa;
    QLabel *lbAdres;
    QLabel *lbPesel;
    QLabel *lbDokument;
    QLabel *lbObywatel;
    QPlainTextEdit *meUwagi;
    QPushButton *btWybierz;
    QPushButton *btPorzuc;
    QStatusBar *SB;
    QLabel *Panel0; // "Osób:" and the number of rows

    void FormActivate();
    void QWCalcFields(platform::db::Query &q);
    void QWAfterScroll();
    void btWybierzClick();
    void btPorzucClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
};
