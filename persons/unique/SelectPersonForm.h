#pragma once
// The person multi-select ("Wybór osób") of the unique-name dictionary: finds
// current holders of one kind that have no unique name yet and adds the
// chosen ones, one by one, to the dictionary's entry.

#include "persons/unique/WyborOsobSql.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;

namespace platform::db {
class Query;
class QueryModel;
} // namespace platform::db
namespace platform::ui {
class DBGrid;
}

// The person of the multi-select's current row.
struct TOsoba {
    int RodzajOsoby = 0;
    int KodOsoby = 0;
    QString Nazwa;
    QString Status;
};

class TSelectPersonForm : public QDialog {
    Q_OBJECT
public:
    explicit TSelectPersonForm(QWidget *parent = nullptr);
    ~TSelectPersonForm() override;

    TOsoba *Osoba;
    // The dictionary's element data set that persons are added to, and the
    // entry they are added to; set by the dictionary before each showing.
    platform::db::Query *ZbiorDocelowy = nullptr;
    int KodSlownika = 0;
    // A person was added since the list last changed.
    bool Dodano = false;
    QString ZapytanieBazowe;

    QLineEdit *edOpis;
    QRadioButton *rbFizyczna;
    QRadioButton *rbMalzenstwo;
    QRadioButton *rbPrawna;
    QPushButton *btSzukaj;
    platform::db::Query *Q;
    platform::db::QueryModel *dsQ;
    platform::ui::DBGrid *DBGrid1;
    QPushButton *btWybierz;
    QPushButton *btZamknij;
    QStatusBar *SB;
    QLabel *Panel0; // "Rekordów: n"
    QLabel *Panel1; // "Szukanie..." while searching

    RodzajWyboru Rodzaj() const;
    void btSzukajClick();
    void btWybierzClick();
    void QAfterScroll();
    void QDataChanged();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
