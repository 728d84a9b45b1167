#pragma once
// The editor of an institution or legal person, or of a group entity (a set
// of holders registered as one holder), kept in M_OSP. A new entity's REGON,
// NIP or name is first looked up among the stored ones, which the picker
// offers instead of a duplicate. The saved or chosen entity's key is left in
// WybranyKod (0 = abandoned) and its person kind is the modal result.

#include <QDialog>
#include <QString>
#include <QVariantHash>

class KodPocztowyEdit;
class LookupComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace platform::db {
class Query;
class StoredProc;
} // namespace platform::db

class TfmED_OSOBAP : public QDialog {
    Q_OBJECT
public:
    explicit TfmED_OSOBAP(QWidget *parent = nullptr);

    // The entity to edit, 0 for a new one; the saved key after a save.
    int Kod = 0;
    // A group entity: its kinds are offered, "S&Kład" and "Zamkni&J" shown,
    // and the editor stays open after a save for the members.
    bool PodmiotGrupowy = false;

    // Lists.
    platform::db::StoredProc *spRodzaje; // M_rodzaje_osob
    platform::db::Query *QRejestr;       // registers of legal persons, typ 18
    platform::db::Query *QSad;           // registry courts, typ 19
    platform::db::Query *QMiasta;
    platform::db::Query *QUlice; // streets of the place in the place box
    platform::db::Query *QOSP;   // the entity
    platform::db::StoredProc *sp_zapisz_osobaP;
    platform::db::StoredProc *sp_zapisz_uwagi;

    QLineEdit *edNazwa;
    LookupComboBox *dblRodzaj;
    QLineEdit *edRegon;
    QLineEdit *edNIP;
    LookupComboBox *dblRejestr;
    QLineEdit *edNrRejestr;
    LookupComboBox *dblSad;
    LookupComboBox *dblMiasto;
    LookupComboBox *dblUlica;
    QLineEdit *edNrDomu;
    QLineEdit *edNrLokalu;
    KodPocztowyEdit *edKodP;
    QPlainTextEdit *meUwagi;
    QPushButton *btZapisz;
    QPushButton *btPorzuc;
    QPushButton *btSklad;
    QPushButton *btZamknij;
    QPushButton *btKasujRodzaj;
    QPushButton *btUsunAdres;

    void FormCreate();
    void FormActivate();
    void edRegonExit();
    void edNIPExit();
    void edNazwaExit();
    void btZapiszClick();
    void btPorzucClick();
    void btSkladClick();
    void btZamknijClick();
    void btKasujRodzajClick();
    void btUsunAdresClick();
    // Whether the editor may close: a saved group entity needs a member.
    bool FormCloseQuery();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void wyczysc();
    bool wczytaj();
    void ustawMiasto(int km);
    void wczytajUlice();
    int kluczListy(const LookupComboBox *lista) const;
    // Runs a duplicate search; when an entity is chosen the editor closes
    // with it as the result.
    void szukaj(const QString &ogon, const QVariantHash &parametry);
    int czytajKodUwagi() const;
    QString czytajWersje() const;

    int KodUwagi = 0;
    int RodzajWybrany = 0; // the kind of an entity chosen in the duplicate search
    bool aktywowano_ = false;
    bool brakOsoby_ = false; // the entity is gone: the editor closes unasked
    QString regonWczytany_, nipWczytany_, nazwaWczytana_, uwagiWczytane_;
    QString Wersja_; // row version (xmin) of the entity as read
};

// Opens the editor modally for an entity (0 = a new one), as the holder list
// and the group composition do. Returns the modal result: the person kind of
// the saved or chosen entity when WybranyKod is above 0.
int EdytujOsobePrawna(int kod, bool podmiotGrupowy, const QString &tytul = QString(),
                      QWidget *wlasciciel = nullptr);
