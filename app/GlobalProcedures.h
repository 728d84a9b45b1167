#pragma once
// Plain global routines shared by every subsystem of the program: look-ups on
// the shared connection, the selection table, SQL fragments, pick-list
// fillers, form openers and wrappers around the operating system.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QComboBox;
class QListWidget;
class QTableView;
class QWidget;

namespace platform::db {
class Field;
}

// The server's date and time; any failure raises
// "Błąd pobierania daty i czasu z serwera SQL!".
QDateTime DataSerwera();

// ---- Numbering and look-ups on the shared connection ----------------------

// A new number of the kind co from M_nowy_kod; kind 2 gives selection keys of
// T_WYBOR. Never 0 or 1, never the same twice.
int NowyKod(int co);
// Adds a row to the selection table (obiekt1 0 when the caller has none).
void DodajDoWyboru(int obiekt, int co, int kop, int obiekt1 = 0);
// Adds the objects as rows of the selection table in one statement, each with
// its obiekt1 (0 for all when obiekty1 is empty); a value that is no whole
// number is left out. Nothing is written for no objects.
void DodajDoWyboru(const QVariantList &obiekty, int co, int kop, const QVariantList &obiekty1 = {});
// Name and address of a person through M_opis_osoba (NULL gives "").
void OpisOsoby(int osoba, int rodzaj, bool id, bool druk, QString &nazwa, QString &adres);
// Key of the address row of a street, house number and postal code, created
// when missing (M_kod_adresu).
int KodAdresu(int ku, const QString &num, const QString &kodp, int kz1);
// The street without a name of a place (addresses without a street); 0 when none.
int KodBezUlicy(int km);
// Names of a place and a street; "?????" when there is no such row.
QString NazwaMiasta(int km);
QString NazwaUlicy(int ku);
// The folder "Temp" of the program's working directory (the current one
// when none is set); it need not exist.
QString KatalogTemp();
// Rights set into Uprawnienia and the database user name; errors give no rights.
void CzytajUprawnienia(QString &nazwa);
// The last identity value generated on the shared connection.
int OstatniIdentyfikator();
// The field's value, or a null variant when the field is null.
QVariant WartoscLubNull(const platform::db::Field &field);
// Resets the person filter's remembered criteria.
void CzyscFiltrPodmiotu();

// ---- History marker --------------------------------------------------------

// The marker letter of a register row: "X" live row closed in a register
// change, "x" live row closed outside one, "U" removed history row, "Z" other
// history row; otherwise the text keeps what the caller put in.
// zrodlo: 0 live row, 1 history row.
void ZnacznikZmiany(int zrodlo, int kz, bool usun, QString &tekst);

// ---- SQL fragments from lists ----------------------------------------------

// "AND u.UZYTEK IN ('a','b''c')" (NOT IN without the flag); "" for no items.
QString WarunekUzytkow(const QStringList &uzytki, bool wZbiorze);
// "(k1,k2,...)" of the document kinds (M_SLOWNIK typ 15) whose descriptions
// are ticked (with negacja: all other kinds); "" when nothing is ticked. When
// no kind qualifies the list is "(NULL)", which no key ever equals.
QString WarunekRodzajowDokumentow(const QListWidget *lista, bool negacja);
// "(3,7)" of the integer objects (Qt::UserRole) of the ticked items; "" when none.
QString KodyZaznaczonych(const QListWidget *lista);

// ---- Pick-list fillers -----------------------------------------------------

// An item of a string list with its object.
struct PozycjaListy {
    QString tekst;
    QVariant obiekt;
};

// A pick list that the fillers clear and fill: a combo box, a check list (a
// list widget whose items get unticked check boxes) or a plain string list.
// Objects are kept as Qt::UserRole data.
class ListaPozycji {
public:
    ListaPozycji(QComboBox *combo) : combo_(combo) {}
    ListaPozycji(QListWidget *lista) : lista_(lista) {}
    ListaPozycji(QList<PozycjaListy> *pozycje) : pozycje_(pozycje) {}
    void clear();
    void add(const QString &tekst, const QVariant &obiekt = QVariant());

private:
    QComboBox *combo_ = nullptr;
    QListWidget *lista_ = nullptr;
    QList<PozycjaListy> *pozycje_ = nullptr;
};

void WypelnijOpisyUnikalne(ListaPozycji lista);
// The VAT rates: "23%" with the rate's kod as object.
void WypelnijStawkiProcentowe(ListaPozycji lista);
void WypelnijUzytki(ListaPozycji lista);
// "(Czynsz dzierżawny)" (0), "(Wszystkie prawa)" (1), then the kinds of
// holding that carry fees on the parcels of set 9 of the key kop.
void WypelnijRodzajePraw(ListaPozycji lista, int kop);

// ---- Form openers ----------------------------------------------------------

// The generic dictionary editor of one type, modal.
void OtworzSlownik(int typ, bool tylkoOdczyt, const QString &tytul);
// The holding-kinds dictionary, non-modal.
void OtworzSlownikWladania(bool tylkoOdczyt);
// The rate dictionary of type 21 or 22, non-modal.
void OtworzSlownikVAT(int typ, bool tylkoOdczyt);
// The precinct picker; the chosen precinct's key, 0 when cancelled.
int WybierzObreb();

// Read-only views that belong to the persons and register-change parts of the
// program. Those parts install their forms here when they are linked in;
// until then the openers show nothing.
struct FormularzePodgladu {
    std::function<void(int kod, QWidget *wlasciciel)> malzenstwo;
    std::function<void(int kod)> skladGrupy;
    std::function<void(int kz, QWidget *wlasciciel)> zmiana;
};
FormularzePodgladu &formularzePodgladu();

// Person editors that forms of the persons part open for their members; the
// persons part installs them at start. Each runs modally for a key (0 = a new
// person) and leaves the saved or chosen person's key in WybranyKod (0 when
// abandoned); while none is installed nothing opens and WybranyKod is 0.
struct EdytoryOsob {
    std::function<void(int kod)> osobaFizyczna;
};
EdytoryOsob &edytoryOsob();

// The natural-person editor, modal, through edytoryOsob().
void OtworzOsobeFizyczna(int kod);

// A marriage, read-only, non-modal.
void PokazMalzenstwo(int kod, QWidget *wlasciciel);
// The members of a group entity, non-modal.
void PokazSkladGrupy(int kod);
// A register change; nothing for 0 and 1, which are no changes.
void PokazZmiane(int kz, QWidget *wlasciciel);

// ---- Operating system and program ------------------------------------------

// Starts a new instance of the program and ends this one normally.
void RestartProgramu();
// Starts a command line in a directory, optionally waiting until it ends.
// A failure to start is silent.
void UruchomProgram(const QString &linia, const QString &katalog, bool czekaj);
// The program the desktop opens files of an extension (".pdf") with: the
// Exec command of its desktop entry, only the path when the command starts
// with a quoted one. Left unchanged when nothing is found.
void ProgramSkojarzony(const QString &rozszerzenie, QString &program);
// Version "a.b.c.d" of one of the program's own files, which carry it as a
// version record; major and minor as texts. A file without one gives three
// empty texts; a file that cannot be read shows "Błąd pobierania wersji pliku.".
QString WersjaPliku(const QString &plik, QString &glowna, QString &podrzedna);
// Whether the shared operator base is used: key Operator of [Konfiguracja_Velta]
// in KXVVelta.ini of the working directory.
bool CzyOperatorWspolny();
// "Operacja zabroniona !" with its reason: what the clerk wanted to change
// or remove (co: "Ten dokument", ...) comes from the land register, whose
// data only an operator allowed to edit them changes.
QString OperacjaZabronionaEGB(const QString &co);
// Stripes a grid's rows: window colour for odd records, $00FBF8F0 for even ones.
void KolorujWierszeSiatki(QTableView *siatka);
