/*
 * Runs the dialog in which an operator connects to a server's administrative database, picks one
 * of its databases and gets back an open connection, registered in ListaPolaczen. NowePolaczenie
 * drives each use: Przygotuj resets the widgets and stores the link record, exec runs the dialog,
 * Zakoncz closes the server connection, and the result comes back through the Polaczenie field.
 * BT_PolaczZserwClick opens ADOConx to BazaSerwera, checks the login's rights and lists the
 * databases with ADOQ1. OKBtnClick then drops that connection, opens a second one to the chosen
 * database, makes sure the users table exists, and fills the link record. A single dialog instance
 * is created on first use and reused.
 */
#include "operators/NewConDlg.h"

#include "operators/DM.h"
#include "operators/Komunikaty.h"
#include "operators/Loginy.h"
#include "operators/Polaczenia.h"
#include "operators/StanBiblioteki.h"
#include "operators/StanOperatora.h"
#include "operators/Uzytkownicy.h"
#include "operators/v_templog.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/WaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

// Created on first use by NowePolaczenie and reused for every later call, so each call must begin
// with Przygotuj to clear what the previous one left.
TNewConDlg *NewConDlg = nullptr;

// The widgets are created without a parent; the layouts installed on the dialog reparent them, so
// the dialog owns them and the destructor needs no code for them.
TNewConDlg::TNewConDlg(QWidget *parent)
    : QDialog(parent), ED_Serwer(new QLineEdit), CB_InnyLogin(new QCheckBox(QStringLiteral("Zmień login"))),
      LB_Login(new QLabel(QStringLiteral("Login"))), ED_Login(new QLineEdit),
      LB_Password(new QLabel(QStringLiteral("Hasło"))), ED_Password(new QLineEdit),
      BT_PolaczZserw(new QPushButton(QStringLiteral("Połącz z serwerem"))),
      LB_WybranaBaza(new QLabel(QStringLiteral("Wybierz bazę"))), CB_BazaDanych(new QComboBox),
      OKBtn(new QPushButton(QStringLiteral("OK"))), CancelBtn(new QPushButton(QStringLiteral("Anuluj"))),
      ADOQ1(std::make_unique<platform::db::Query>())
{
    setObjectName(QStringLiteral("NewConDlg"));
    setWindowTitle(QStringLiteral("Definiowanie połączenia z bazą: "));
    ED_Serwer->setObjectName(QStringLiteral("ED_Serwer"));
    CB_InnyLogin->setObjectName(QStringLiteral("CB_InnyLogin"));
    ED_Login->setObjectName(QStringLiteral("ED_Login"));
    ED_Password->setObjectName(QStringLiteral("ED_Password"));
    ED_Password->setEchoMode(QLineEdit::Password);
    BT_PolaczZserw->setObjectName(QStringLiteral("BT_PolaczZserw"));
    CB_BazaDanych->setObjectName(QStringLiteral("CB_BazaDanych"));
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto *siatka = new QGridLayout;
    siatka->addWidget(new QLabel(QStringLiteral("Serwer")), 0, 0);
    siatka->addWidget(ED_Serwer, 0, 1);
    siatka->addWidget(CB_InnyLogin, 1, 1);
    siatka->addWidget(LB_Login, 2, 0);
    siatka->addWidget(ED_Login, 2, 1);
    siatka->addWidget(LB_Password, 3, 0);
    siatka->addWidget(ED_Password, 3, 1);
    siatka->addWidget(BT_PolaczZserw, 4, 1);
    siatka->addWidget(LB_WybranaBaza, 5, 0);
    siatka->addWidget(CB_BazaDanych, 5, 1);
    auto *przyciski = new QHBoxLayout;
    przyciski->addStretch();
    przyciski->addWidget(OKBtn);
    przyciski->addWidget(CancelBtn);
    auto *uklad = new QVBoxLayout(this);
    uklad->addLayout(siatka);
    uklad->addLayout(przyciski);

    connect(BT_PolaczZserw, &QPushButton::clicked, this, [this] { BT_PolaczZserwClick(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    // Cancel leaves Polaczenie as Przygotuj set it, null, so a cancelled call returns no
    // connection.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(CB_InnyLogin, &QCheckBox::clicked, this, [this] { CB_InnyLoginClick(); });
}

TNewConDlg::~TNewConDlg() = default;

void TNewConDlg::Przygotuj(const TUserRec &operator_, TLinkRec &lacze)
{
    // Only a pointer is kept; the record is written in OKBtnClick, so it must outlive exec, which
    // NowePolaczenie's reference parameter ensures.
    Lacze = &lacze;
    Polaczenie = nullptr;
    BT_PolaczZserw->setEnabled(true);
    CB_InnyLogin->setChecked(false);
    CB_InnyLogin->setEnabled(true);
    // With the box unchecked this disables the login and password fields, so the operator's own
    // stored credentials are used unless the box is ticked.
    CB_InnyLoginClick();
    LB_WybranaBaza->hide();
    CB_BazaDanych->hide();
    CB_BazaDanych->clear();
    ED_Login->setText(TekstPola(operator_.Login));
    ED_Password->setText(TekstPola(operator_.Password));
    setWindowTitle(QStringLiteral("Definiowanie połączenia z bazą programu ") + NazwaProduktu);
    // Clears the result of the previous exec of the reused dialog.
    setResult(0);
}

void TNewConDlg::Zakoncz()
{
    // The query is closed before the connection it runs on, and the password is cleared so it does
    // not stay in the reused dialog between calls.
    ADOQ1->close();
    if (ADOConx)
        ADOConx->close();
    ADOConx.reset();
    ED_Password->clear();
}

void TNewConDlg::WlaczPrzyciskiSerwera()
{
    BT_PolaczZserw->setEnabled(true);
    CB_InnyLogin->setEnabled(true);
    CB_InnyLoginClick();
}

void TNewConDlg::CB_InnyLoginClick()
{
    // Editable only while the box is both checked and enabled; after a successful server
    // connection the box is disabled, which locks the fields to the credentials just used.
    const bool wlacz = CB_InnyLogin->isChecked() && CB_InnyLogin->isEnabled();
    ED_Login->setEnabled(wlacz);
    ED_Password->setEnabled(wlacz);
    LB_Login->setEnabled(wlacz);
    LB_Password->setEnabled(wlacz);
}

void TNewConDlg::ADOConxConnectComplete(const QString &opisBledu) { PokazKomunikat(opisBledu); }

void TNewConDlg::BT_PolaczZserwClick()
{
    ADOQ1->close();
    // A fresh connection object on each click; assigning it destroys any earlier one.
    ADOConx = NowyObiektPolaczenia();
    bool otwarte = false;
    {
        // Scoped so the wait cursor is gone before the message boxes below appear.
        platform::ui::WaitCursor kursor;
        QString blad;
        otwarte = OtworzObiekt(*ADOConx, ED_Serwer->text(), ED_Login->text(), ED_Password->text(),
                               BazaSerwera, &blad);
        if (!otwarte)
            ADOConxConnectComplete(blad);
    }
    if (otwarte) {
        PokazKomunikat(QStringLiteral("   Polaczenie OK   "));
        BT_PolaczZserw->setEnabled(false);
        CB_InnyLogin->setEnabled(false);
        CB_InnyLoginClick();
    } else {
        ADOConx.reset();
        return;
    }

    CzytajNumerWersji(ADOConx.get());
    const int odpowiedz = PytanieBrakUprawnien(ADOConx.get(), ED_Serwer->text(), ED_Login->text());
    // 0 goes on to list the databases; 1 drops the connection and lets the operator try again; any
    // other answer also clears WybranaBaza and closes the dialog as rejected.
    if (odpowiedz != 0) {
        ADOConx.reset();
        WlaczPrzyciskiSerwera();
        if (odpowiedz != 1) {
            WybranaBaza.clear();
            reject();
        }
        return;
    }

    try {
        ADOQ1->setConnection(ADOConx.get());
        // The databases the login may open; the register's templates (no
        // templates in the server's sense: only their owner copies them) neither.
        ADOQ1->setSql(QStringLiteral("select datname as name from pg_catalog.pg_database "
                                     "where datallowconn and not datistemplate "
                                     "and pg_catalog.has_database_privilege(oid, 'connect') "
                                     "and datname !~ '^rolvana_template' order by datname"));
        ADOQ1->open();
        CB_BazaDanych->clear();
        // The list is rebuilt from scratch, in the query's order by datname.
        for (ADOQ1->first(); !ADOQ1->eof(); ADOQ1->next())
            CB_BazaDanych->addItem(ADOQ1->field(QStringLiteral("name")).toString());
        LB_WybranaBaza->show();
        CB_BazaDanych->show();
    } catch (const std::exception &) {
        ADOQ1->close();
        ADOConx.reset();
        WlaczPrzyciskiSerwera();
    }
}

// Without an open server connection, or without an active listing, WybranaBaza stays empty and OK
// just accepts, so Polaczenie stays null.
void TNewConDlg::OKBtnClick()
{
    bool zamknij = true;
    WybranaBaza.clear();
    if (ADOConx && ADOConx->isOpen()) {
        // Only an active query means the list was filled, so only then is the combo text taken as
        // the choice.
        if (ADOQ1->isActive())
            WybranaBaza = CB_BazaDanych->currentText();
        ADOQ1->close();
        ADOConx.reset();
    }
    if (!WybranaBaza.isEmpty()) {
        std::unique_ptr<platform::db::Connection> nowe = NowyObiektPolaczenia();
        // A zero size is treated as unset and given the record's size; a non-zero size is kept.
        if (Lacze->Rozmiar == 0)
            Lacze->Rozmiar = KXU_ROZMIAR_LINKREC;
        std::memset(Lacze->Nazwa, 0, sizeof Lacze->Nazwa);
        UstawPole(Lacze->Lacze, ZbudujLacze(Dostawca, ED_Serwer->text(), WybranaBaza));
        Lacze->TypAplikacji = KXU_APL_MARVIK;
        Lacze->Domyslne = 0;

        QString blad;
        // A second connection to the chosen database with the same credentials; the server
        // connection was already dropped above.
        if (OtworzObiekt(*nowe, ED_Serwer->text(), ED_Login->text(), ED_Password->text(), WybranaBaza,
                         &blad)) {
            // Cleared only here, so the preset error from NowePolaczenie survives any ending
            // without this successful open.
            OstatniBlad.clear();
            // 0 means the table is missing; it is created, and a failed creation drops the
            // connection as if the open had failed.
            if (CzyJestTabelaUzytkownikow(nowe.get()) == 0) {
                PokazKomunikat(QStringLiteral("Brak tabeli \"%1\" w bazie danych.\rTabela zostanie utworzona.")
                                   .arg(NazwaTabeliUzytkownikow));
                if (UtworzTabeleUzytkownikow(nowe.get()) != 1) {
                    nowe.reset();
                    PokazKomunikat(QStringLiteral("Brak tabeli %1. Błąd utworzenia tabeli")
                                       .arg(NazwaTabeliUzytkownikow));
                }
            }
        } else {
            nowe.reset();
            PokazKomunikat(QStringLiteral("Błąd połączenia z wybraną bazą: ") + WybranaBaza +
                           QStringLiteral("\rPrawdopodobnie brak uprawnień dla loginu: ") + ED_Login->text());
        }
        // The dialog stays open, but ADOConx is already gone, so the operator must connect to the
        // server again before choosing.
        if (!nowe) {
            zamknij = false; // the dialog stays open
            WlaczPrzyciskiSerwera();
            WybranaBaza.clear();
        } else {
            // The new entry owns the connection; Polaczenie is a raw pointer into it and stays
            // valid only while the entry stays in ListaPolaczen.
            TDanePolaczenia dane;
            dane.Polaczenie = std::move(nowe);
            dane.Nazwa = QStringLiteral("?Nowe?");
            dane.Lacze = ZbudujLacze(Dostawca, ED_Serwer->text(), WybranaBaza);
            dane.LaczeMaster = ZbudujLacze(Dostawca, ED_Serwer->text(), BazaSerwera);
            dane.Serwer = ED_Serwer->text();
            dane.Baza = WybranaBaza;
            dane.Login = ED_Login->text();
            dane.Haslo = ED_Password->text();
            Polaczenie = dane.Polaczenie.get();
            ListaPolaczen.push_back(std::move(dane));
            // Kept in step with the list, one count per entry pushed.
            ++LiczbaPolaczen;
        }
    }
    LB_WybranaBaza->hide();
    CB_BazaDanych->hide();
    if (zamknij)
        accept();
}

// Returns null when the dialog is cancelled or no connection was made; komunikat then receives a
// copy of the last error, when there is one.
platform::db::Connection *NowePolaczenie(const TUserRec &operator_, TLinkRec &lacze, char **komunikat)
{
    WybranaBaza.clear();
    if (komunikat)
        *komunikat = nullptr;
    // Preset so that any ending without a successful open of a chosen database reports that no
    // database was chosen.
    UstawOstatniBlad(QStringLiteral("Baza danych nie została wskazana!"));
    if (!NewConDlg)
        NewConDlg = new TNewConDlg;
    TNewConDlg &okno = *NewConDlg;
    okno.Przygotuj(operator_, lacze);
    okno.exec();
    okno.Zakoncz();
    if (!OstatniBlad.isEmpty() && komunikat)
        *komunikat = KopiaPChar(OstatniBlad);
    return okno.Polaczenie;
}
