#pragma once
// "Zmiana udziałów - aktualizacja opłat": after an update run changed shares
// of holders who pay a perpetual-usufruct fee, the clerk looks at the
// affected holders and lets the server recompute their fees and instalments.

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QStatusBar;

class TUpdatePaymentDlg : public QDialog {
    Q_OBJECT
public:
    explicit TUpdatePaymentDlg(QWidget *owner = nullptr);

    int Kop = 0;
    bool AktualizujOplaty = false;
    bool AktualizujRaty = false;
    bool Zastosowano = false;

    QGroupBox *gbOplaty, *gbRaty;
    QCheckBox *cbAktualizujOplaty, *cbAktualizujRaty;
    QPushButton *btPokazOsoby, *btPokazRaty, *btOK, *btAnuluj, *btZastosuj;
    QStatusBar *StatusBar;

    // Runs the ticked updates; false when one failed (its message shown).
    bool UpdatePeymentAll();
    void btPokazOsobyClick();
    void btPokazRatyClick();

    static constexpr int kCzasProcedury = 300; // seconds

protected:
    void accept() override;

private:
    void Zaznaczono();
    void Status(const QString &text);
};

void ShowUpdatePaymentDlg(int kop);

// The reports of the run's holders whose fee follows their new share: those
// without instalments, and those with (the run's recomputed instalments are
// filled for the fee year first and cleared again afterwards, whatever
// happens). False when there was nothing to show (the clerk was told).
// Throw DbError.
bool PokazRaportAktualizacjiOplat(int kop, QWidget *owner = nullptr);
bool PokazRaportAktualizacjiRat(int kop, QWidget *owner = nullptr);
