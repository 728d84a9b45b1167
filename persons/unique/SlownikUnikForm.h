#pragma once
// The unique-name dictionary ("Nadawanie nazw unikalnych"): entries, each a
// unique description, and the persons each entry names. The parcel filter
// finds the parcels of all of an entry's persons by its description.

#include <QDialog>
#include <QString>
#include <functional>

class QPushButton;

namespace platform::db {
class Query;
class QueryModel;
} // namespace platform::db
namespace platform::ui {
class DBGrid;
}
class TSelectPersonForm;

// Opens the dictionary modally and returns its modal result; the opener of
// the main menu and of the parcel filter's "Słownik..." button.
int ShowSlownikUnik(QWidget *owner = nullptr);

class TSlownikUnikForm : public QDialog {
    Q_OBJECT
public:
    explicit TSlownikUnikForm(QWidget *parent = nullptr);

    // The input box of "Dodaj" and "Edytuj": caption, prompt, the text to
    // show and change; false when cancelled. Tests answer it in place of the
    // clerk.
    using PytanieOTekst
        = std::function<bool(QWidget *parent, const QString &caption, const QString &prompt, QString &text)>;
    static PytanieOTekst &Pytanie();

    TSelectPersonForm *WyborOsob;

    platform::db::Query *QS;  // entries
    platform::db::Query *QSE; // elements of the current entry
    platform::db::QueryModel *dsQS;
    platform::db::QueryModel *dsQSE;
    platform::ui::DBGrid *gridSlownik;
    platform::ui::DBGrid *gridElementy;
    QPushButton *btDodaj;
    QPushButton *btEdytuj;
    QPushButton *btUsun;
    QPushButton *btDodajElement;
    QPushButton *btUsunElement;
    QPushButton *btZamknij;

    void FormShow();
    void btDodajClick();
    void btEdytujClick();
    void btUsunClick();
    void btDodajElementClick();
    void btUsunElementClick();
    void UstawPrzyciski();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Asks for a description until it is not empty; false when cancelled.
    bool PodajOpis(QString &opis);
    // Writes the description into a new entry or over the current one.
    void ZapiszOpis(const QString &opis, bool nowy);
};
