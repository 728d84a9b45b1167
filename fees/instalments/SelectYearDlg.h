#pragma once
// The fee-year picker ("Wybierz rok naliczenia opłaty"): the fee years for
// which a holder row has instalments.

#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;

class TSelectYearDlg : public QDialog {
    Q_OBJECT
public:
    TSelectYearDlg(int kodOsoby, int kodDzialki, int kodPodmiotu, QWidget *parent = nullptr);

    int KodOsoby = 0;
    int KodDzialki = 0;
    int KodPodmiotu = 0;
    QString WybranyRok;

    QLabel *lblPrompt;
    QListWidget *ListBox1;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    // Fills the list with the fee years of the holder row's instalments, or
    // the current year when there are none.
    void GetYears();
    // Selects the item of the year, else the first one.
    void WybierzPozycje(const QString &rok);

protected:
    void done(int result) override;
};

// Lets the clerk choose the fee year of a holder row's instalments. With
// fewer than two years the only one (or the current year) is taken without
// asking. rok comes in as the year to offer and goes out as the year chosen;
// false when the clerk cancelled.
bool WybierzRokOplaty(const QString &tytul, const QString &pytanie, QString &rok, int kodPodmiotu,
                      int kodDzialki, int kodOsoby);
