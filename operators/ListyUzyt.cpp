/*
 * A panel listing the database users of a connection. Each row has a mark telling whether that
 * user's operator has the connection's link in the user manager. Wypelnij_okno reads the users
 * into Lista and adds one row each in the same order, so row k matches Lista[k]; it then sets the
 * marks. Selecting a row copies the user's data into the panel's fields and calls NaWybor. A click
 * on a mark is undone, so the marks only display state.
 */
#include "operators/ListyUzyt.h"

#include "operators/DaneOperatora.h"
#include "operators/Polaczenia.h"
#include "operators/User.h"

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The link state a row shows.
constexpr int kWlaczona = Qt::UserRole;
// Item data roles. kWlaczona tells whether the mark is enabled; kZaznaczona holds the mark the row
// must show and is used to undo clicks.
constexpr int kZaznaczona = Qt::UserRole + 1;

} // namespace

TListyUzyt::TListyUzyt(std::function<void(const TDBUserParam &)> naWybor, QWidget *parent)
    : QWidget(parent), Panel1(new QFrame), Label1(new QLabel(QStringLiteral("Użytkownicy bazy danych:"))),
      Label2(new QLabel(QStringLiteral("(sysusers)"))), CLB_DBUsers(new QListWidget), NaWybor(std::move(naWybor))
{
    setObjectName(QStringLiteral("ListyUzyt"));
    Panel1->setObjectName(QStringLiteral("Panel1"));
    CLB_DBUsers->setObjectName(QStringLiteral("CLB_DBUsers"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    auto *naglowek = new QHBoxLayout;
    naglowek->addWidget(Label1);
    naglowek->addWidget(Label2);
    naglowek->addStretch();
    auto *panel = new QVBoxLayout(Panel1);
    panel->addLayout(naglowek);
    panel->addWidget(CLB_DBUsers);
    auto *uklad = new QVBoxLayout(this);
    uklad->setContentsMargins(0, 0, 0, 0);
    uklad->addWidget(Panel1);
    setMinimumWidth(220);

    // A click and a change of the current row both reach the same handler, which ignores the user
    // already chosen.
    connect(CLB_DBUsers, &QListWidget::itemClicked, this, [this] { CLB_DBUsersClick(); });
    connect(CLB_DBUsers, &QListWidget::currentRowChanged, this, [this] { CLB_DBUsersClick(); });
    connect(CLB_DBUsers, &QListWidget::itemChanged, this,
            [this](QListWidgetItem *p) { CLB_DBUsersClickCheck(CLB_DBUsers->row(p)); });
    FormCreate();
}

TListyUzyt::~TListyUzyt() { FormDestroy(); }

void TListyUzyt::FormCreate()
{
    Lista.clear();
    Login.clear();
}

void TListyUzyt::FormDestroy() { Lista.clear(); }

// Null for a row outside Lista, so handlers may pass currentRow(), which is -1 when there is no
// current row.
TDBUserParam *TListyUzyt::Pozycja(int wiersz)
{
    return wiersz >= 0 && size_t(wiersz) < Lista.size() ? &Lista[size_t(wiersz)] : nullptr;
}

bool TListyUzyt::Wlaczona(int wiersz) const
{
    const QListWidgetItem *p = CLB_DBUsers->item(wiersz);
    return p && p->data(kWlaczona).toBool();
}

bool TListyUzyt::Zaznaczona(int wiersz) const
{
    const QListWidgetItem *p = CLB_DBUsers->item(wiersz);
    return p && p->checkState() == Qt::Checked;
}

void TListyUzyt::UstawStan(int wiersz, bool wlaczona, bool zaznaczona)
{
    QListWidgetItem *p = CLB_DBUsers->item(wiersz);
    if (!p)
        return;
    // Signals are blocked so that setting the check state here does not reach
    // CLB_DBUsersClickCheck.
    const QSignalBlocker blokada(CLB_DBUsers);
    // A disabled mark stays selectable: only its mark is greyed.
    p->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | (wlaczona ? Qt::ItemIsUserCheckable : Qt::NoItemFlags));
    p->setForeground(wlaczona ? CLB_DBUsers->palette().text() : CLB_DBUsers->palette().brush(QPalette::Disabled, QPalette::Text));
    p->setData(kWlaczona, wlaczona);
    p->setData(kZaznaczona, zaznaczona);
    p->setCheckState(zaznaczona ? Qt::Checked : Qt::Unchecked);
}

void TListyUzyt::Wypelnij_okno(platform::db::Connection *polaczenie)
{
    Lista.clear();
    // The rows are added in Lista's order with signals blocked, keeping the row-to-Lista match
    // that Pozycja relies on.
    ListaUzytkownikowBD(polaczenie, Lista);
    {
        const QSignalBlocker blokada(CLB_DBUsers);
        CLB_DBUsers->clear();
        for (const TDBUserParam &p : Lista)
            CLB_DBUsers->addItem(p.name);
    }
    const TDanePolaczenia *dane = ZnajdzDanePolaczenia(polaczenie);
    const QString N = dane ? dane->Nazwa : QString();
    for (int k = 0; k < CLB_DBUsers->count(); ++k) {
        TDBUserParam &p = Lista[size_t(k)];
        // Every row starts greyed and unmarked. A lookup happens only when the connection has a
        // name and the user has a login; the user's own login is tried first, then the server
        // login.
        UstawStan(k, false, false);
        const QString login = !p.uzytlogin.isEmpty() ? p.uzytlogin : p.servlogin;
        if (login.isEmpty() || N.isEmpty())
            continue;
        // CzyOperatorMaLacze also fills p.rekord. With 1 the row gets an enabled, checked mark;
        // with -1 a greyed, checked mark; with 0 the greyed, empty mark stays.
        const int C = CzyOperatorMaLacze(N, login, p.rekord);
        p.Polaczony = C > 0 ? 1 : C < 0 ? -1 : 0;
        if (C > 0)
            UstawStan(k, true, true);
        else if (C == -1)
            UstawStan(k, false, true);
    }
    CLB_DBUsers->setSelectionMode(QAbstractItemView::SingleSelection);
    // The first row becomes current with signals blocked, and the handler is then called once
    // directly. It still does nothing when the row's text equals the name chosen before the
    // refill.
    if (CLB_DBUsers->count() > 0) {
        const QSignalBlocker blokada(CLB_DBUsers);
        CLB_DBUsers->setCurrentRow(0);
        CLB_DBUsers->item(0)->setSelected(true);
    }
    if (CLB_DBUsers->count() > 0)
        CLB_DBUsersClick();
}

void TListyUzyt::CLB_DBUsersClick()
{
    const int k = CLB_DBUsers->currentRow();
    QListWidgetItem *biezacy = CLB_DBUsers->currentItem();
    TDBUserParam *p = Pozycja(k);
    // Stops when nothing is selected or the row's text equals the last chosen name. This way the
    // itemClicked and currentRowChanged signals for one row call NaWybor only once.
    if (!biezacy || !p || !biezacy->isSelected() || biezacy->text() == Nazwa)
        return;
    Login.clear();
    Uid = p->uid;
    Nazwa = p->name;
    Imie = p->imie;
    Nazwisko = p->nazwisko;
    NaWybor(*p);
}

void TListyUzyt::CLB_DBUsersClickCheck(int wiersz)
{
    QListWidgetItem *p = CLB_DBUsers->item(wiersz);
    if (!p)
        return;
    // Any change of a mark is reverted to the stored kZaznaczona state, with signals blocked so
    // the reversion does not re-enter this handler.
    const bool byla = p->data(kZaznaczona).toBool();
    if ((p->checkState() == Qt::Checked) != byla) {
        const QSignalBlocker blokada(CLB_DBUsers);
        p->setCheckState(byla ? Qt::Checked : Qt::Unchecked);
    }
}
