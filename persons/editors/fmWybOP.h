#pragma once
// The legal-person picker: entities of M_OSP that a duplicate search found.
// The chosen entity's key is left in WybranyKod (0 = abandoned) and its
// person kind is the picker's modal result.

#include <QDialog>
#include <QString>
#include <QVariantHash>

class QLabel;
class QPushButton;

namespace platform::db {
class Query;
class QueryModel;
} // namespace platform::db
namespace platform::ui {
class DBGrid;
}

// The seat address as the picker shows it; empty when there is no place.
QString AdresPodmiotu(const QString &miasto, const QString &przed, const QString &ulica,
                      const QString &nrd, const QString &nrl, const QString &kodP);

class TfmWybOP : public QDialog {
    Q_OBJECT
public:
    explicit TfmWybOP(QWidget *parent = nullptr);

    // Appends a WHERE and ORDER BY tail to the picker's statement, with the
    // values of its parameters, and opens it.
    void Szukaj(const QString &ogon, const QVariantHash &parametry = {});

    platform::db::Query *QOSP;
    platform::db::QueryModel *dsOSP;
    platform::ui::DBGrid *DBGrid1;
    QLabel *lbNazwa;
    QLabel *lbAdres;
    QLabel *lbRegon;
    QLabel *lbNIP;
    QLabel *lbUwagi;
    QLabel *lbNrRejestr;
    QLabel *lbSad;
    QLabel *lbRejestr;
    QLabel *StatusBar1; // panel 0: the number of entities
    QPushButton *btWybierz;
    QPushButton *btPorzuc;

    void FormActivate();
    void QOSPAfterScroll();
    void QOSPCalcFields(platform::db::Query &q);
    void btWybierzClick();
    void btPorzucClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
};
