#pragma once
// The lease dialog's page "Dokumenty": the documents of the shown lease row
// and of the deleted leases of the same parcel and person, and "Podgląd",
// which saves a document's file where the clerk chooses.

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace platform::db {
class Query;
class QueryModel;
} // namespace platform::db

namespace platform::ui {
class DBGrid;
}

class TDokumentyDzierzawy : public QWidget {
    Q_OBJECT
public:
    explicit TDokumentyDzierzawy(QWidget *parent = nullptr);

    // Made when the page is first opened or shown: most dialogs never show it.
    platform::db::Query *qrDokumenty = nullptr;
    platform::db::QueryModel *dsDokumenty = nullptr;
    platform::ui::DBGrid *gridDokumenty = nullptr;
    QLabel *lblZrodlo = nullptr;
    QLabel *lblOpis = nullptr;
    QPushButton *btnPodglad = nullptr;

    // Asks where to save (title, suggested path, filter); empty when the
    // clerk cancels. A test answers here instead of the file dialog.
    static std::function<QString(QWidget *, const QString &, const QString &)> WybierzPlikZapisu;

    // The documents of the lease row obiekt (0 when none is shown) and of
    // the history of the parcel and person.
    void Otworz(int obiekt, int dzialka, int osoba);
    void Zamknij();
    void btnPodgladClick();
    // Saves the document's file where the clerk chooses; false when it was
    // not saved (cancelled, no file, a write error: the clerk is told).
    bool PobierzPlikDokumentu(int kodDokumentu);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Zbuduj();
    void PokazWiersz();
};
