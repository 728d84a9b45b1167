#pragma once
// "Ustawienia - konfigurator danych": switches registration sub-groups of
// holders off and on for all current holder rows at once. A parcel with a
// current holder in a switched-off sub-group leaves the property stock.

#include <QDialog>
#include <QString>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
namespace platform::ui {
class CheckListBox;
}

// One item of the check list.
class TGrupyRej {
public:
    TGrupyRej(const QString &symbol, const QString &opis, int kod) : Kod(kod), Symbol(symbol), Opis(opis) {}
    int Kod;
    QString Symbol;
    QString Opis;
};

class TDataConfigDlg : public QDialog {
    Q_OBJECT
public:
    explicit TDataConfigDlg(QWidget *owner = nullptr);
    ~TDataConfigDlg() override;

    void WczytajGrupy();
    void PokazWylaczoneGrupy();
    // Writes the check list; false (after the message) when the write failed
    // and nothing was written.
    bool ZastosujWybor();
    bool Zmienione() const { return zmienione_; }
    const std::vector<std::unique_ptr<TGrupyRej>> &Grupy() const { return grupy_; }

    QTabWidget *pcUstawienia;
    QLabel *pnNaglowek;
    platform::ui::CheckListBox *clbGrupy;
    QLabel *pnOpis;
    QCheckBox *cbZaznaczWszystko;
    QLabel *lbWylaczone;
    QListWidget *lbxWylaczone;
    QPushButton *btnRaportDzialek, *btnOK, *btnAnuluj, *btnZastosuj;

protected:
    // "OK" writes unwritten checks first and stays open when that fails.
    void done(int wynik) override;
    // Esc is "Anuluj".
    void reject() override;

private:
    void ZmianaWyboru();
    void btnZastosujClick();
    void btnRaportDzialekClick();

    std::vector<std::unique_ptr<TGrupyRej>> grupy_;
    bool zmienione_ = false;
    bool wczytywanie_ = false; // checks set by the program, not the clerk
};

// Shows the configurator modally; its modal result.
int PokazKonfiguratorDanych();
