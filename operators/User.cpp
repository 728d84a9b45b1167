/*
 * A panel that shows one operator and prepares its save. wypelnij_User_Window resets the check
 * record Stan and reads the users-table row, the database user, the server logins and the database
 * users from the connection. It then sets the fields, radio buttons, combos and role lists from
 * what it found. Picks in the combo and the radio buttons change the chosen database user in Stan
 * and reload its roles. CreateUpdate_ServerLogin_DBUser_Uzytkownik turns the ticked lists into
 * role masks and passes everything to ZapiszOperatora. A Partner panel follows this one's extended
 * view, and this panel clears the partner's link to it when destroyed.
 */
#include "operators/User.h"

#include "operators/StanBiblioteki.h"
#include "operators/Uzytkownicy.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The role an item stands for, and whether it was ticked when the list was
// filled (Zaznaczona).
constexpr int kZaznaczona = Qt::UserRole;

// Tied as buddy to the field it names.
QLabel *Etykieta(const QString &tekst, QWidget *pole)
{
    auto *l = new QLabel(tekst);
    l->setBuddy(pole);
    return l;
}

} // namespace

TUser::TUser(QWidget *parent)
    : QWidget(parent), Panel1(new QFrame), ED_Login(new QLineEdit), ED_Pass(new QLineEdit), ED_Imie(new QLineEdit),
      ED_Nazwisko(new QLineEdit), CB_AdminBD(new QCheckBox), CB_Aktywny(new QCheckBox(QStringLiteral("Operator aktywny"))),
      CLB_RoleBD(new QListWidget), CLB_RoleApl(new QListWidget), CB_RoleZmienione(new QCheckBox),
      CB_RoleAplZmienione(new QCheckBox), CB_WlExt(new QCheckBox(QStringLiteral("Właściwości rozszerzone"))),
      LB_Modyfikacje(new QLabel(QStringLiteral("Modyfikacje do wykonania: "))), GRBO_Marvik(new QGroupBox),
      RABU_MarvikUserExists(new QRadioButton(QStringLiteral("Istnieje w t. M_Uzytkownicy"))),
      ED_MarvikUser(new QLineEdit), RABU_MarvikUserNotExists(new QRadioButton(QStringLiteral("Nowy"))),
      GRBO_Server(new QGroupBox(QStringLiteral("Login serwera"))),
      RABU_ServerUserExists(new QRadioButton(QStringLiteral("Istnieje w t. syslogins"))), ED_ServerUser(new QLineEdit),
      RABU_ServerUserNotExists(new QRadioButton(QStringLiteral("Nowy"))),
      GRBO_DBUser(new QGroupBox(QStringLiteral("Połączony użytkownik bazy danych"))),
      RABU_NewUser(new QRadioButton(QStringLiteral("Nowy użytkownik bazy danych"))),
      RABU_DBUser(new QRadioButton(QStringLiteral("Użytkownik istniejący"))), COBO_DBUser(new QComboBox),
      CHBO_DBUser(new QCheckBox(QStringLiteral("Użytkownik jest połączony z tab. Użytkownicy"))),
      CHBO_Server(new QCheckBox(QStringLiteral("Inny użytkownik jest połączony z loginem serwera"))),
      COBO_Server(new QComboBox), Rozszerzenie_(new QWidget)
{
    setObjectName(QStringLiteral("User"));
    setWindowFlags(Qt::Widget);
    // Each widget gets its member's name as its object name, so it can be found by name.
    const std::pair<QWidget *, const char *> nazwy[] = {
        {Panel1, "Panel1"},
        {ED_Login, "ED_Login"},
        {ED_Pass, "ED_Pass"},
        {ED_Imie, "ED_Imie"},
        {ED_Nazwisko, "ED_Nazwisko"},
        {CB_AdminBD, "CB_AdminBD"},
        {CB_Aktywny, "CB_Aktywny"},
        {CLB_RoleBD, "CLB_RoleBD"},
        {CLB_RoleApl, "CLB_RoleApl"},
        {CB_RoleZmienione, "CB_RoleZmienione"},
        {CB_RoleAplZmienione, "CB_RoleAplZmienione"},
        {CB_WlExt, "CB_WlExt"},
        {LB_Modyfikacje, "LB_Modyfikacje"},
        {GRBO_Marvik, "GRBO_Marvik"},
        {RABU_MarvikUserExists, "RABU_MarvikUserExists"},
        {ED_MarvikUser, "ED_MarvikUser"},
        {RABU_MarvikUserNotExists, "RABU_MarvikUserNotExists"},
        {GRBO_Server, "GRBO_Server"},
        {RABU_ServerUserExists, "RABU_ServerUserExists"},
        {ED_ServerUser, "ED_ServerUser"},
        {RABU_ServerUserNotExists, "RABU_ServerUserNotExists"},
        {GRBO_DBUser, "GRBO_DBUser"},
        {RABU_NewUser, "RABU_NewUser"},
        {RABU_DBUser, "RABU_DBUser"},
        {COBO_DBUser, "COBO_DBUser"},
        {CHBO_DBUser, "CHBO_DBUser"},
        {CHBO_Server, "CHBO_Server"},
        {COBO_Server, "COBO_Server"},
    };
    for (const auto &[w, n] : nazwy)
        w->setObjectName(QString::fromLatin1(n));

    // The operator: names, flags and roles.
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto *pola = new QGridLayout(Panel1);
    pola->addWidget(Etykieta(QStringLiteral("Nazwa - login "), ED_Login), 0, 0);
    pola->addWidget(ED_Login, 0, 1);
    pola->addWidget(Etykieta(QStringLiteral("Hasło"), ED_Pass), 1, 0);
    pola->addWidget(ED_Pass, 1, 1);
    pola->addWidget(Etykieta(QStringLiteral("Imię / nazwa skrócona"), ED_Imie), 2, 0);
    pola->addWidget(ED_Imie, 2, 1);
    pola->addWidget(Etykieta(QStringLiteral("Nazwisko / nazwa pełna   "), ED_Nazwisko), 3, 0);
    pola->addWidget(ED_Nazwisko, 3, 1);
    pola->addWidget(CB_AdminBD, 4, 0, 1, 2);
    pola->addWidget(CB_Aktywny, 5, 0, 1, 2);
    auto *role = new QHBoxLayout;
    auto *roleBD = new QVBoxLayout;
    roleBD->addWidget(Etykieta(QStringLiteral("Role w bazie danych"), CLB_RoleBD));
    roleBD->addWidget(CLB_RoleBD);
    auto *roleApl = new QWidget;
    auto *ukladApl = new QVBoxLayout(roleApl);
    ukladApl->setContentsMargins(0, 0, 0, 0);
    ukladApl->addWidget(Etykieta(QStringLiteral("Role w aplikacji"), CLB_RoleApl));
    ukladApl->addWidget(CLB_RoleApl);
    roleApl->hide(); // the application roles are not offered
    role->addLayout(roleBD);
    role->addWidget(roleApl);
    pola->addLayout(role, 6, 0, 1, 2);
    pola->addWidget(CB_RoleZmienione, 7, 0);
    pola->addWidget(CB_RoleAplZmienione, 7, 1);
    CB_RoleZmienione->hide();
    CB_RoleAplZmienione->hide();
    pola->addWidget(CB_WlExt, 8, 0, 1, 2);
    // The operator's own fields are shown disabled.
    for (QLineEdit *e : {ED_Login, ED_Pass, ED_Imie, ED_Nazwisko})
        e->setEnabled(false);
    CB_AdminBD->setEnabled(false);
    CB_Aktywny->setEnabled(false);
    // The lists scroll rather than grow: with the extended view the window
    // must still fit a 1366x768 screen.
    UstawWysokoscList(false);

    // The extended view: where each piece of the operator stands, and what a
    // save would change.
    auto *marvik = new QGridLayout(GRBO_Marvik);
    marvik->addWidget(RABU_MarvikUserExists, 0, 0);
    marvik->addWidget(ED_MarvikUser, 0, 1);
    marvik->addWidget(RABU_MarvikUserNotExists, 1, 0);
    auto *serwer = new QGridLayout(GRBO_Server);
    serwer->addWidget(RABU_ServerUserExists, 0, 0);
    serwer->addWidget(ED_ServerUser, 0, 1);
    serwer->addWidget(RABU_ServerUserNotExists, 1, 0);
    ED_MarvikUser->setReadOnly(true);
    ED_ServerUser->setReadOnly(true);
    auto *bd = new QGridLayout(GRBO_DBUser);
    bd->addWidget(RABU_NewUser, 0, 0, 1, 2);
    bd->addWidget(RABU_DBUser, 1, 0);
    bd->addWidget(COBO_DBUser, 1, 1);
    bd->addWidget(CHBO_DBUser, 2, 0, 1, 2);
    bd->addWidget(CHBO_Server, 3, 0, 1, 2);
    bd->addWidget(COBO_Server, 4, 1);
    // This combo appears only when the server login is bound to a database user other than the
    // chosen one (step 9).
    COBO_Server->setEnabled(false);
    COBO_Server->hide();
    auto *rozszerzenie = new QVBoxLayout(Rozszerzenie_);
    rozszerzenie->setContentsMargins(0, 0, 0, 0);
    rozszerzenie->addWidget(LB_Modyfikacje);
    // Side by side, so that the extended window still fits a 1366x768 screen.
    auto *gdzie = new QHBoxLayout;
    gdzie->addWidget(GRBO_Marvik);
    gdzie->addWidget(GRBO_Server);
    rozszerzenie->addLayout(gdzie);
    rozszerzenie->addWidget(GRBO_DBUser);
    Rozszerzenie_->hide();

    auto *uklad = new QVBoxLayout(this);
    uklad->setContentsMargins(4, 4, 4, 4);
    uklad->addWidget(Panel1);
    uklad->addWidget(Rozszerzenie_);
    uklad->addStretch();
    setMinimumWidth(420);

    // itemChanged fires on every tick. WypelnijListeRol blocks signals while filling, so only the
    // user's ticks reach the checks.
    connect(CLB_RoleBD, &QListWidget::itemChanged, this, [this] { CLB_RoleBDClickCheck(); });
    connect(CLB_RoleApl, &QListWidget::itemChanged, this, [this] { CLB_RoleAplClickCheck(); });
    connect(CB_WlExt, &QCheckBox::clicked, this, [this] { CB_WlExtClick(); });
    // activated comes only from the user's choice, so the setCurrentIndex calls during filling do
    // not reload roles.
    connect(COBO_DBUser, &QComboBox::activated, this, [this] { COBO_DBUserSelect(); });
    connect(RABU_NewUser, &QRadioButton::clicked, this, [this] { RABU_NewUserClick(); });
    connect(RABU_DBUser, &QRadioButton::clicked, this, [this] { RABU_DBUserClick(); });
    FormCreate();
}

TUser::~TUser() { FormDestroy(); }

void TUser::FormCreate()
{
    CB_AdminBD->setText(QStringLiteral("Administrator operatorów %1 (sysadmin)").arg(NazwaProduktu));
    GRBO_Marvik->setTitle(QStringLiteral("Użytkownik %1").arg(NazwaProduktu));
}

void TUser::FormDestroy()
{
    // The partner's back link is cleared only when it points to this panel, so the partner's
    // CB_WlExtClick no longer reaches it.
    if (Partner && Partner->Partner == this)
        Partner->Partner = nullptr;
    Partner = nullptr;
}

void TUser::WypelnijCombo(QComboBox *combo, const TListaUzytkownikowBD &lista)
{
    // Signals stay blocked while the items are replaced.
    const QSignalBlocker blokada(combo);
    combo->clear();
    for (const TDBUserParam &p : lista)
        combo->addItem(p.name, QVariant(qlonglong(p.uid)));
    // Only COBO_DBUser's list is remembered. Item k stands for element k of it, which PozycjaCombo
    // relies on, so the list must stay alive while the combo shows it.
    if (combo == COBO_DBUser)
        ListaCombo_ = &lista;
}

const TDBUserParam *TUser::PozycjaCombo(int indeks) const
{
    // Null without a list or out of range, e.g. -1 for an empty combo.
    if (!ListaCombo_ || indeks < 0 || size_t(indeks) >= ListaCombo_->size())
        return nullptr;
    return &(*ListaCombo_)[size_t(indeks)];
}

void TUser::WybierzUzytkownika(const TDBUserParam &p)
{
    auto &w = Stan.WybranyUzytkownikBD;
    // A uid of 0 or less marks no user as chosen, yet its fields are still copied.
    w.status = p.uid > 0 ? scWybrany : scNieCzytany;
    w.uid = p.uid;
    UstawPole(w.nazwa, p.name);
    UstawPole(w.sid, p.sid);
}

int TUser::wypelnij_User_Window(platform::db::Connection *polaczenie, const QString &login, const QString &nazwisko,
                                const QString &imie, const QString &innyLogin)
{
    // 1.
    ListaUzytkownikowBD_.clear();
    ListaNiepolaczonychUzytkownikowBD_.clear();
    ListaCombo_ = nullptr;
    Polaczenie = polaczenie;
    // The proposed name is the only part of Stan kept across the reset.
    const QString proponowana = TekstPola(Stan.WybranyUzytkownikBD.proponowanaNazwa);
    Stan = TStanOperatora();
    UstawPole(Stan.WybranyUzytkownikBD.proponowanaNazwa, proponowana);
    // 2.
    const bool wiersz = CzytajUzytkownika(polaczenie, login, Stan.Uzytkownik, &Wiersz) == 1;
    CB_Aktywny->setChecked(Stan.Uzytkownik.isactive != 0);
    CB_AdminBD->setChecked(Stan.Uzytkownik.isadmin != 0);
    // 3.
    CzytajUzytkownikaBD(polaczenie, wiersz ? Stan.Uzytkownik.uid : -1, Stan);
    CzytajLoginSerwera(polaczenie, login, Stan);
    if (Stan.LoginSerwera.status == scCzytany) {
        // 1 sets the admin flag and any other non-zero value clears it. 0 leaves the flag from the
        // users table.
        const int admin = CzyLoginJestAdminem(polaczenie, login);
        if (admin != 0) {
            Stan.Uzytkownik.isadmin = admin == 1 ? 1 : 0;
            CB_AdminBD->setChecked(admin == 1);
        }
    }
    // 4.
    const bool tenSamLogin = innyLogin.compare(login, Qt::CaseInsensitive) == 0;
    // A second login is read as well when its name differs from the operator's, case ignored.
    if (!tenSamLogin)
        CzytajLoginSerwera(polaczenie, innyLogin, Stan);
    // 5.
    ListaUzytkownikowBD(polaczenie, ListaUzytkownikowBD_);
    WypelnijCombo(COBO_DBUser, ListaUzytkownikowBD_);
    // Index 0 is selected after every refill. The password is checked only for a found row whose
    // server login has the same name.
    COBO_DBUser->setCurrentIndex(0);
    // 6.
    if (wiersz && Stan.LoginSerwera.status == scCzytany && tenSamLogin)
        SprawdzHaslo(polaczenie, Stan);
    // 7.
    Stan.WybranyUzytkownikBD.status = scNieCzytany;
    // The chosen user is cleared together with the status above. Every part of the extended view
    // starts disabled and unticked before steps 8 to 10.
    Stan.WybranyUzytkownikBD.uid = -1;
    for (QGroupBox *g : {GRBO_Marvik, GRBO_Server, GRBO_DBUser})
        g->setEnabled(false);
    ED_MarvikUser->clear();
    ED_ServerUser->clear();
    CHBO_DBUser->setChecked(false);
    CHBO_DBUser->setEnabled(false);
    CHBO_Server->setText(QStringLiteral("Użytkownik jest połączony z loginem serwera"));
    CHBO_Server->setChecked(false);
    CHBO_Server->setEnabled(false);
    RABU_NewUser->setEnabled(false);
    RABU_DBUser->setEnabled(false);
    COBO_Server->hide();
    COBO_Server->setEnabled(false);
    COBO_DBUser->setEnabled(false);

    // Selects the combo item with that uid and records its user as chosen. Without a match, the
    // selection and Stan stay as they are.
    auto wybierzWCombo = [this](int64_t uid) {
        for (int k = 0; k < COBO_DBUser->count(); ++k)
            if (COBO_DBUser->itemData(k).toLongLong() == uid) {
                COBO_DBUser->setCurrentIndex(k);
                if (const TDBUserParam *p = PozycjaCombo(k))
                    WybierzUzytkownika(*p);
                return;
            }
    };
    // 8.
    if (wiersz) {
        RABU_MarvikUserExists->setChecked(true);
        // Shown as the login followed by the joined names in brackets.
        ED_MarvikUser->setText(TekstPola(Stan.Uzytkownik.login) + QStringLiteral(" (") +
                               PolaczZNazwa(TekstPola(Stan.Uzytkownik.imie), TekstPola(Stan.Uzytkownik.nazwisko)) +
                               QLatin1Char(')'));
        // A database user already linked to the row becomes the chosen one.
        if (Stan.UzytkownikBD.status == scCzytany) {
            wybierzWCombo(Stan.UzytkownikBD.uid);
            RABU_DBUser->setChecked(true);
            CHBO_DBUser->setChecked(true);
        }
    } else {
        RABU_MarvikUserNotExists->setChecked(true);
    }
    // 9.
    if (Stan.LoginSerwera.status == scCzytany) {
        RABU_ServerUserExists->setChecked(true);
        ED_ServerUser->setText(TekstPola(Stan.LoginSerwera.login));
        const int64_t zwiazany = Stan.LoginSerwera.dbUid;
        // A negative dbUid means the login is bound to no database user. Otherwise a chosen user
        // equal to the bound one ticks the box, and a different chosen user shows the bound one in
        // COBO_Server. With none chosen yet, the bound user is chosen.
        if (zwiazany >= 0) {
            if (Stan.WybranyUzytkownikBD.status == scWybrany && Stan.WybranyUzytkownikBD.uid == zwiazany) {
                CHBO_Server->setChecked(true);
            } else if (Stan.WybranyUzytkownikBD.status == scWybrany) {
                CHBO_Server->setText(QStringLiteral("Inny użytkownik jest połączony z loginem serwera"));
                WypelnijCombo(COBO_Server, ListaUzytkownikowBD_);
                for (int k = 0; k < COBO_Server->count(); ++k)
                    if (COBO_Server->itemData(k).toLongLong() == zwiazany)
                        COBO_Server->setCurrentIndex(k);
                COBO_Server->show();
            } else {
                wybierzWCombo(zwiazany);
                RABU_DBUser->setChecked(true);
                CHBO_Server->setChecked(true);
            }
        }
    } else {
        RABU_ServerUserNotExists->setChecked(true);
    }
    // 10.
    if (Stan.WybranyUzytkownikBD.status != scWybrany) {
        // Reached only when neither the row nor the login gave a chosen user. The combo is
        // refilled with the unlinked users, and the proposed name is looked for. Without one, imie
        // and nazwisko joined by a space are looked for ("Jan", "Kowal" gives "Jan Kowal").
        RABU_NewUser->setEnabled(true);
        RABU_DBUser->setEnabled(true);
        ListaNiepolaczonychUzytkownikowBD(polaczenie, ListaNiepolaczonychUzytkownikowBD_);
        WypelnijCombo(COBO_DBUser, ListaNiepolaczonychUzytkownikowBD_);
        COBO_DBUser->setCurrentIndex(0);
        const QString szukana = proponowana.isEmpty() ? imie + QLatin1Char(' ') + nazwisko : proponowana;
        const int k = COBO_DBUser->findText(szukana, Qt::MatchExactly);
        // A match at index 0 counts as no match. Index 0 leads to a new database user, and any
        // other index chooses that user.
        COBO_DBUser->setCurrentIndex(k > 0 ? k : 0);
        GRBO_DBUser->setEnabled(true);
        COBO_DBUser->setEnabled(true);
        if (COBO_DBUser->currentIndex() > 0) {
            RABU_DBUser->setChecked(true);
            // Not null here: the index is above 0 and within the list just put into the combo.
            WybierzUzytkownika(*PozycjaCombo(COBO_DBUser->currentIndex()));
        } else {
            RABU_NewUser->setChecked(true);
        }
    }
    // 11.
    Uaktualnij_Liste_Rol_DBUsera(Stan.WybranyUzytkownikBD.status == scWybrany ? Stan.WybranyUzytkownikBD.uid : -1);
    TListaRol apl;
    // The application roles come from the stored mask alone.
    ListaRolAplZMaski(apl, Stan.Uzytkownik.uprawnienia_apl);
    WypelnijListeRol(CLB_RoleApl, apl);
    CB_RoleAplZmienione->setChecked(false);
    Pogrub(CLB_RoleBD, false);
    Pogrub(CLB_RoleApl, false);
    // The box ends unticked, and CB_WlExtClick is called directly since setChecked emits no
    // clicked. The panel opens in the short view, and the partner follows.
    CB_WlExt->setChecked(true);
    CB_WlExt->setChecked(false);
    CB_WlExtClick();
    return 0;
}

void TUser::WypelnijListeRol(QListWidget *lista, const TListaRol &role)
{
    const QSignalBlocker blokada(lista);
    lista->clear();
    for (const TPozycjaRoli &r : role) {
        auto *p = new QListWidgetItem(r.nazwa, lista);
        p->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        p->setCheckState(r.zaznaczona ? Qt::Checked : Qt::Unchecked);
        // The tick as filled is kept under kZaznaczona, which Zmieniona compares against.
        p->setData(kZaznaczona, r.zaznaczona);
    }
}

TListaRol TUser::ListaZaznaczona(const QListWidget *lista)
{
    TListaRol role;
    for (int k = 0; k < lista->count(); ++k)
        role.push_back({lista->item(k)->text(), lista->item(k)->checkState() == Qt::Checked});
    return role;
}

bool TUser::Zmieniona(const QListWidget *lista)
{
    // True as soon as one item's tick differs from the one it was filled with; ticking and then
    // unticking counts as no change.
    for (int k = 0; k < lista->count(); ++k)
        if ((lista->item(k)->checkState() == Qt::Checked) != lista->item(k)->data(kZaznaczona).toBool())
            return true;
    return false;
}

void TUser::Pogrub(QListWidget *lista, bool pogrub)
{
    QFont f = lista->font();
    f.setBold(pogrub);
    lista->setFont(f);
}

void TUser::Uaktualnij_Liste_Rol_DBUsera(int64_t uid)
{
    TListaRol role;
    // A chosen user's roles come from the server, and a failed read leaves an empty list.
    // Otherwise the list follows the stored mask uprawnienia_db.
    if (uid > 0)
        WypelnijRoleBD(Polaczenie, uid, role);
    else
        ListaRolZMaski(Stan.Uzytkownik.uprawnienia_db, role);
    WypelnijListeRol(CLB_RoleBD, role);
    // A fresh list has no changes, so the flag and the bold face are reset.
    CB_RoleZmienione->setChecked(false);
    Pogrub(CLB_RoleBD, false);
}

void TUser::CLB_RoleBDClickCheck()
{
    const bool zmieniona = Zmieniona(CLB_RoleBD);
    CB_RoleZmienione->setChecked(zmieniona);
    Pogrub(CLB_RoleBD, zmieniona);
}

void TUser::CLB_RoleAplClickCheck()
{
    const bool zmieniona = Zmieniona(CLB_RoleApl);
    CB_RoleAplZmienione->setChecked(zmieniona);
    Pogrub(CLB_RoleApl, zmieniona);
}

void TUser::Przelacz_komponenty_uzyt_polaczony(bool wlacz)
{
    // CB_AdminBD and GRBO_DBUser are disabled whichever way wlacz goes.
    CB_AdminBD->setEnabled(false);
    GRBO_DBUser->setEnabled(false);
    CLB_RoleBD->setEnabled(wlacz);
    CLB_RoleApl->setEnabled(wlacz);
}

// The window grows downwards with the extended view: it moves up as far as
// it must to stay on the screen.
void TUser::NaEkranie()
{
    QWidget *okno = window();
    if (!okno->isVisible())
        return;
    // The layout is activated first so the frame geometry already has the new size.
    if (okno->layout())
        okno->layout()->activate();
    const QScreen *ekran = okno->screen();
    if (!ekran)
        return;
    const QRect wolne = ekran->availableGeometry();
    // E.g. a bottom edge at 800 with the free area ending at 738 moves the window up by 62, but
    // not above the free area's top.
    const int ponizej = okno->frameGeometry().bottom() - wolne.bottom();
    if (ponizej > 0)
        okno->move(okno->x(), qMax(wolne.top(), okno->y() - ponizej));
}

void TUser::UstawWysokoscList(bool rozszerzone)
{
    // The extended view takes the room of the lists, which then scroll.
    for (QWidget *lista : {static_cast<QWidget *>(CLB_RoleBD), static_cast<QWidget *>(CLB_RoleApl)}) {
        // Extended view: 70 to 90 pixels; short view: 120 to 150.
        lista->setMinimumHeight(rozszerzone ? 70 : 120);
        lista->setMaximumHeight(rozszerzone ? 90 : 150);
    }
}

void TUser::CB_WlExtClick()
{
    UstawWysokoscList(CB_WlExt->isChecked());
    Rozszerzenie_->setVisible(CB_WlExt->isChecked());
    adjustSize();
    // The parent may not shrink below the panel's new size.
    if (QWidget *rodzic = parentWidget())
        rodzic->setMinimumSize(size());
    NaEkranie();
    // The partner is synced only when its box differs, so its own call back to this panel finds
    // them equal and stops.
    if (Partner && Partner->CB_WlExt->isChecked() != CB_WlExt->isChecked()) {
        Partner->CB_WlExt->setChecked(CB_WlExt->isChecked());
        Partner->CB_WlExtClick();
    }
}

void TUser::COBO_DBUserSelect()
{
    const TDBUserParam *p = PozycjaCombo(COBO_DBUser->currentIndex());
    // Picking the user already chosen reloads nothing.
    if (!p || p->uid == Stan.WybranyUzytkownikBD.uid)
        return;
    WybierzUzytkownika(*p);
    Uaktualnij_Liste_Rol_DBUsera(p->uid);
}

void TUser::RABU_NewUserClick()
{
    // Switching to a new user only matters when one was chosen. The combo goes back to item 0, and
    // that item's user replaces the choice if different. That user counts as chosen only if its
    // uid is above 0.
    if (RABU_NewUser->isChecked() && Stan.WybranyUzytkownikBD.status == scWybrany) {
        COBO_DBUser->setEnabled(false);
        COBO_DBUser->setCurrentIndex(0);
        COBO_DBUserSelect();
    }
}

// This radio just unlocks the combo; the choice changes when an item is picked.
void TUser::RABU_DBUserClick() { COBO_DBUser->setEnabled(true); }

int TUser::CreateUpdate_ServerLogin_DBUser_Uzytkownik(platform::db::Connection *polaczenie,
                                                     const TStanOperatora &stan, const TWierszUzytkownika &cel)
{
    TOpcjeZapisu opcje;
    // Both role sets are always written. Their masks are built from the ticks of the two lists on
    // top of the defaults in TOpcjeZapisu.
    opcje.ustawRoleBD = true;
    MaskaRolZListy(opcje.maskaRolBD, ListaZaznaczona(CLB_RoleBD));
    opcje.ustawRoleApl = true;
    MaskaRolAplZListy(opcje.maskaRolApl, ListaZaznaczona(CLB_RoleApl));
    const int wynik = ZapiszOperatora(polaczenie, stan, cel, opcje, &Decyzje, &NoweHaslo);
    // Only a result of 1 clears the changed flag and the bold face; the lists' stored ticks stay
    // as they were filled.
    if (wynik == 1 && CB_RoleZmienione->isChecked()) {
        CB_RoleZmienione->setChecked(false);
        Pogrub(CLB_RoleBD, false);
    }
    return wynik;
}
