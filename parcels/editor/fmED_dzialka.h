#pragma once
// The parcel editor "DZIAŁKI": the parcels of a search as a list on the left,
// the current parcel's details in the middle, its holders below, and the
// tool bar. Non-modal, maximised, several at once; it frees itself when
// closed. Only a few descriptive columns and the value of a parcel are edited
// here; parcels are neither inserted nor deleted.
//
// The form builds the list and wires its controls; beside it stand its
// layout and controls (UkladEdytoraDzialek) and its related lists
// (RelacjeDzialki), whose members are the form's own through its base, its
// saving (ZapisEdytoraDzialek) and its commands (WydrukiListyDzialek,
// AkcjeNieruchomosci, AkcjeEwidencji), which take the controls' part only.

#include "app/IRokOplaty.h"
#include "parcels/editor/RelacjeDzialki.h"
#include "parcels/editor/ZapisEdytoraDzialek.h"

#include <QHash>
#include <QMainWindow>
#include <functional>
#include <utility>
#include <vector>

class QAbstractItemView;
class TfmFILTR_dzialka;

class TfmED_dzialka : public QMainWindow, public IRokOplaty, public RelacjeDzialki {
    Q_OBJECT
public:
    using Decimal = platform::db::Decimal;

    explicit TfmED_dzialka(QWidget *parent = nullptr);
    ~TfmED_dzialka() override;

    // Shows the search filter modally and returns its modal result; a test
    // fills the filter's result here instead.
    std::function<int(TfmFILTR_dzialka &)> PokazFiltr;
    // Asks the clerk for the fee year (the default text given); false when
    // cancelled. A test answers here instead.
    std::function<bool(QString &)> PytajRokOplaty;

    // ---- Queries -----------------------------------------------------------
    platform::db::QueryModel *dsD;
    platform::db::Query *QB;       // precincts with their cadastral units
    platform::db::Query *QKOMUNA;  // acquisition modes
    platform::db::StoredProc *SP_rodzaj; // kinds of value

    // ---- State -------------------------------------------------------------
    QString Zapytanie;
    TfmFILTR_dzialka *FiltrDzialek = nullptr;
    QString SzukanyNumer;
    bool PierwszaAktywacja = true;

    // ---- Operations ----------------------------------------------------------
    // The search (first show and "Filtr"); false when it was cancelled.
    bool Szukaj();
    // The activation refresh.
    void FormActivate();
    void FormShow();
    // Builds the list statement from Warunek and opens it.
    void OtworzListe();
    // The identifier of the current parcel.
    QString cID() const;
    void OdswiezRokOplaty() override;

    // ---- Handlers --------------------------------------------------------------
    void QDAfterOpen(platform::db::Query &q);
    void QDAfterScroll(platform::db::Query &q);
    void QDCalcFields(platform::db::Query &q);
    void ActionFiltrExecute();
    void DBEdit2DblClick();
    void DBEdit8DblClick();
    void DBGrid6DblClick();
    void DBGrid2DblClick();
    void DBGrid1DblClick();
    void DBGrid3DblClick();
    void DBGrid5DblClick();
    void gbWladajacyDblClick();
    void btnWartoscKsiegowaClick();
    void gbWartoscDblClick();
    void btnRokOplatyClick();
    void BitBtn1Click();
    // Puts the newest valuation of the kind (M_WYCENA.wycena) into the
    // parcel row, which the next post writes.
    void WstawWycene(int rodzaj);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Esc and closing ask before a parcel being edited is thrown away.
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Obreb {
        int kje = 0;
        QString nazwa;
        QString obreb;
        QString numer;
        QString teryt;
    };
    void UtworzListe(platform::db::Connection *ado);
    void connectHandlers();
    void PodlaczPrzyciski();
    void WczytajObreby();
    void UstawTrybPrzegladania();
    // The buttons that depend on the rights and on the settings file.
    void UstawDostepnosc();
    void UstawSiatkiRelacji();
    void UstawAkcjeRelacji();
    void PokazPodformularz(QWidget *forma);
    void WyczyscDate(const QString &pole);

    QHash<int, Obreb> obreby_;
    // The filter's last condition and order (without the clauses the search
    // appends), kept when a later search is cancelled.
    QString warunekFiltra_;
    QString sortowanie_;
    bool pokazany_ = false;
    // The related lists' grids and what opens their forms.
    std::vector<std::pair<QAbstractItemView *, void (TfmED_dzialka::*)()>> siatkiRelacji_;
    ZapisEdytoraDzialek zapis_;
};

// The main menu's parcel entries: a new editor, owned by the application
// (or by the form given), shown non-modally; browsing when asked.
TfmED_dzialka *PokazEdytorDzialek(bool tylkoOdczyt, QWidget *wlasciciel = nullptr);
