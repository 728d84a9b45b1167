/*
 * Lists the parcels of the register, narrowed by unit, precinct and stock kind, and passes them to
 * the print options for a chosen saved snapshot. A change in any of the four lookup combos, or a
 * click on the "all" buttons, closes the list and turns its printout off. Button3Click builds the
 * SQL from kLista plus the conditions of ZapytanieListy, binds only the parameters present and
 * records a text scope. btRapDzialkiClick inserts the parcel codes from the same query as kind-5
 * T_WYBOR rows under kop, opens TfmStanOpcjeDrukDzialki, and removes the rows when the dialog
 * ends.
 */
#include "update/fmStanBazy.h"

#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "app/fmWybOB_formularz.h"
#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DbMemo.h"
#include "platform/ui/Messages.h"
#include "update/fmStanOpcjeDrukDzialki.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

using platform::db::Query;
using platform::db::QueryModel;
namespace ui = platform::ui;

namespace {

// The parcels of the register with their unit and precinct; the choices of
// the window extend the last join condition.
const char *kLista =
    "select d.kod,d.kodSIT,d.arkusz,d.numer,d.wartosc,d.wartosc_rodzaj,d.data_in, d.data_out,d.data_wyceny,"
    "d.karta_INW,s.opis as komuna,\n"
    "je.nazwa,case o.wyr when 'M' then o.numer else o.nazwa end as obreb,\n"
    "case d.wartosc_rodzaj when 1 then 'WYCENA' when 2 then 'NEGOCJACJE' when 3 then 'SZACUNKOWA' end"
    " as cWartosc_rodzaj\n"
    "from M_DZIALKA d left outer join M_SLOWNIK s on s.kod=d.komuna\n"
    "join M_OBREBY o join M_JE je on je.kod=o.kje on d.ko=o.kod";

// Removes every row under the key. It does nothing when there is no key or the connection is
// absent or closed.
void usunWybor(int kop)
{
    if (kop <= 0 || !dmRolvana || !dmRolvana->ADO->isOpen())
        return;
    platform::db::Command c(dmRolvana->ADO);
    c.setCommandText(QStringLiteral("delete from T_WYBOR where kop = :kop"));
    c.setParam(QStringLiteral("kop"), kop);
    c.execute();
}

} // namespace

TfmStanBazy::TfmStanBazy(QWidget *owner)
    : QDialog(owner),
      Panel1(new QWidget(this)),
      QSTAN(new Query(dmRolvana->ADO, this)),
      QZASOB(new Query(dmRolvana->ADO, this)),
      qje(new Query(dmRolvana->ADO, this)),
      QOB(new Query(dmRolvana->ADO, this)),
      QD(new Query(dmRolvana->ADO, this))
{
    setObjectName(QStringLiteral("fmStanBazy"));
    setWindowTitle(QStringLiteral("STANY BAZY"));
    // Snapshots are listed newest first. data_tekst is the text the combo shows.
    QSTAN->setSql(QStringLiteral("SELECT kod, data, to_char(data, 'YYYY-MM-DD HH24:MI:SS') as data_tekst, opis "
                                 "from M_ZESTAW order by data desc, kod desc"));
    QZASOB->setSql(QStringLiteral("select rodzajSIT, case rodzajSIT when 3 then 'SKARB PAŃSTWA' when 4 then 'GMINA'"
                                  " when 36 then 'POWIAT' end as OPIS\n"
                                  "from M_ZASOB where rodzajSIT is not NULL order by rodzajSIT"));
    qje->setSql(QStringLiteral("SELECT KOD,NAZWA,TERYT FROM m_je ORDER BY NAZWA"));
    // :KJE is bound by the unit query's AfterScroll. A precinct is labelled by its number when WYR
    // is 'M' and by its name otherwise.
    QOB->setSql(QStringLiteral("SELECT KOD,NUMER,NAZWA,CASE WYR WHEN 'M' THEN NUMER ELSE NAZWA END AS OBREB FROM \n"
                               "M_OBREBY WHERE KJE=:KJE \n"
                               "ORDER BY OBREB"));

    dblSTAN = new LookupComboBox(QSTAN, QStringLiteral("kod"), {QStringLiteral("data_tekst")}, Panel1);
    dblJE = new LookupComboBox(qje, QStringLiteral("KOD"), {QStringLiteral("NAZWA")}, Panel1);
    dblOB = new LookupComboBox(QOB, QStringLiteral("KOD"), {QStringLiteral("OBREB")}, Panel1);
    DBLzASOB = new LookupComboBox(QZASOB, QStringLiteral("rodzajSIT"), {QStringLiteral("OPIS")}, Panel1);
    // Shows the description from QSTAN's current row. It cannot be edited.
    DBMemo1 = new ui::DbMemo(QSTAN, QStringLiteral("opis"), Panel1);
    DBMemo1->setDataReadOnly(true);
    DBMemo1->setMaximumHeight(48);
    Button3 = new QPushButton(QStringLiteral("Stan"), Panel1);
    btWszystkieJE = new QPushButton(QStringLiteral("Wszystkie JE"), Panel1);
    btWszystkieOBR = new QPushButton(QStringLiteral("Wszystkie OBR."), Panel1);

    auto *p1 = new QGridLayout(Panel1);
    p1->addWidget(new QLabel(QStringLiteral("Wybór stanu bazy :"), Panel1), 0, 0);
    p1->addWidget(dblSTAN, 0, 1);
    // The description spans rows 0 and 1 and columns 2 to 4, beside the snapshot and unit combos.
    p1->addWidget(DBMemo1, 0, 2, 2, 3);
    p1->addWidget(new QLabel(QStringLiteral("JE:"), Panel1), 1, 0);
    p1->addWidget(dblJE, 1, 1);
    p1->addWidget(new QLabel(QStringLiteral("Obręb :"), Panel1), 2, 0);
    p1->addWidget(dblOB, 2, 1);
    p1->addWidget(btWszystkieJE, 2, 2);
    p1->addWidget(btWszystkieOBR, 2, 3);
    p1->addWidget(new QLabel(QStringLiteral("Zasób :"), Panel1), 3, 0);
    p1->addWidget(DBLzASOB, 3, 1);
    p1->addWidget(Button3, 3, 4);
    p1->setColumnStretch(1, 1);
    p1->setColumnStretch(2, 1);

    PageControl1 = new QTabWidget(this);
    Tdzialki = new QWidget(PageControl1);
    auto *model = new QueryModel(QD, this);
    model->setColumns({{QStringLiteral("numer"), QStringLiteral("Numer")},
                       {QStringLiteral("arkusz"), QStringLiteral("Arkusz")},
                       {QStringLiteral("obreb"), QStringLiteral("Obręb")},
                       {QStringLiteral("nazwa"), QStringLiteral("JE")},
                       {QStringLiteral("wartosc"), QStringLiteral("Wartość")},
                       {QStringLiteral("cWartosc_rodzaj"), QStringLiteral(".")},
                       {QStringLiteral("data_wyceny"), QStringLiteral("Data ost. wyceny")},
                       {QStringLiteral("data_in"), QStringLiteral("Data pozysk.")},
                       {QStringLiteral("komuna"), QStringLiteral("Komunalizacja")}});
    // The snapshot keeps dates of valuation and acquisition as timestamps;
    // clerks read them as days.
    QD->setDisplayFormat(QStringLiteral("data_wyceny"), QStringLiteral("yyyy-MM-dd"));
    QD->setDisplayFormat(QStringLiteral("data_in"), QStringLiteral("yyyy-MM-dd"));
    DBGrid1 = new ui::DBGrid(model, Tdzialki);
    DBGrid1->setReadOnly(true);
    DBGrid1->setStriped(true);
    DBGrid1->setColumnWidth(3, 180);
    DBGrid1->setColumnWidth(8, 130);
    btRapDzialki = new QPushButton(QStringLiteral("Raport działki"), Tdzialki);
    btFiltr = new QPushButton(QStringLiteral("Filtr"), Tdzialki);
    btRaportOplaty = new QPushButton(QStringLiteral("Raport opłaty"), Tdzialki);
    btPelneDane = new QPushButton(QStringLiteral("Pełne dane"), Tdzialki);
    btStanZasobu = new QPushButton(QStringLiteral("Stan zasobu"), Tdzialki);
    auto *przyciski = new QHBoxLayout;
    for (QPushButton *b : {btFiltr, btRapDzialki, btRaportOplaty, btPelneDane, btStanZasobu}) {
        b->setAutoDefault(false);
        przyciski->addWidget(b);
    }
    przyciski->addStretch();
    // Nothing stands behind these yet.
    for (QPushButton *b : {btFiltr, btRaportOplaty, btPelneDane, btStanZasobu})
        b->setEnabled(false);
    auto *ukladDzialek = new QVBoxLayout(Tdzialki);
    ukladDzialek->addWidget(DBGrid1, 1);
    ukladDzialek->addLayout(przyciski);
    PageControl1->addTab(Tdzialki, QStringLiteral("&Działki"));

    SB = new QStatusBar(this);
    Panel1SB = new QLabel(SB);
    Panel2SB = new QLabel(SB);
    SB->addWidget(Panel1SB);
    SB->addWidget(Panel2SB, 1);

    auto *uklad = new QVBoxLayout(this);
    uklad->addWidget(Panel1);
    uklad->addWidget(PageControl1, 1);
    uklad->addWidget(SB);
    resize(1000, 650);

    // Moving to another unit reopens its precincts and resets the precinct choice to 0, so a
    // precinct of the previous unit is not left chosen. A key of 0 means "no filter" in
    // ZapytanieListy.
    qje->AfterScroll = [this](Query &q) {
        QOB->close();
        QOB->setParam(QStringLiteral("KJE"), q.isEmpty() ? 0 : q.value(QStringLiteral("KOD")).toInt());
        QOB->open();
        dblOB->setKeyValue(0);
    };
    // Refreshes the count and the printout button after each open of the list.
    QD->AfterOpen = [this](Query &) { PoOtwarciuListy(); };
    // A choice changed: the list shown no longer answers it.
    for (LookupComboBox *l : {dblSTAN, dblJE, dblOB, DBLzASOB})
        connect(l, &QComboBox::activated, this, [this] { ZamknijListe(); });
    connect(btWszystkieJE, &QPushButton::clicked, this, [this] {
        dblJE->setKeyValue(0);
        dblOB->setKeyValue(0);
        ZamknijListe();
    });
    connect(btWszystkieOBR, &QPushButton::clicked, this, [this] {
        dblOB->setKeyValue(0);
        ZamknijListe();
    });
    connect(Button3, &QPushButton::clicked, this, &TfmStanBazy::Button3Click);
    connect(btRapDzialki, &QPushButton::clicked, this, &TfmStanBazy::btRapDzialkiClick);

    // All keys at 0 mean the whole register and every stock kind.
    dblJE->setKeyValue(0);
    dblOB->setKeyValue(0);
    DBLzASOB->setKeyValue(0);
    QSTAN->open();
    // The newest snapshot is preselected. An empty list leaves a null key, and the printout stays
    // disabled.
    dblSTAN->setKeyValue(QSTAN->isEmpty() ? QVariant() : QSTAN->value(QStringLiteral("kod")));
    QZASOB->open();
    qje->open();
    // The key under which the printout's parcel rows are written.
    kop = NowyKod(2);
    // The window starts with the list closed and the printout disabled.
    ZamknijListe();
}

TfmStanBazy::~TfmStanBazy()
{
    try {
        usunWybor(kop);
    } catch (const platform::db::DbError &) {
        // Work rows of a key no one uses again.
    }
}

void TfmStanBazy::ZamknijListe()
{
    QD->close();
    btRapDzialki->setEnabled(false);
    zakres.clear();
    Panel1SB->clear();
}

QString TfmStanBazy::ZapytanieListy() const
{
    // kLista ends with the join condition "on d.ko=o.kod", so each line appended with "and"
    // narrows that join. For example, precinct 7 adds "and d.ko= :ko" with :ko bound to 7.
    QString sql = QString::fromUtf8(kLista);
    // Owners and perpetual usufructuaries are told by the kind of holding's
    // class (odliczac 2 and 1), as the share rule tells them, not by its text.
    if (DBLzASOB->keyValue().toInt() > 0)
        sql += QStringLiteral(
            "\n and d.kod in (select obiekt from M_PODMIOT where kz is null and rodzaj_obiekt=public.rodzaj_dzialka() and rodzaj_osoby in "
            "(select kod from M_SLOWNIK where typ=12 and kodSIT= :zasob) and kch in (select kod from M_SLOWNIK "
            "where typ=6 and odliczac in (1, 2)))");
    // A chosen precinct takes precedence. The unit filter applies only when no precinct is chosen.
    if (dblOB->keyValue().toInt() > 0)
        sql += QStringLiteral("\n and d.ko= :ko");
    else if (dblJE->keyValue().toInt() > 0)
        sql += QStringLiteral("\n and d.ko in (select kod from M_OBREBY where kje= :kje)");
    return sql;
}

void TfmStanBazy::UstawParametry(Query &q) const
{
    // Binds only the parameters that appear in the text, since ZapytanieListy adds each condition
    // only when its choice is set.
    for (const QString &nazwa : q.paramNames()) {
        if (nazwa == QLatin1String("zasob"))
            q.setParam(nazwa, DBLzASOB->keyValue().toInt());
        else if (nazwa == QLatin1String("ko"))
            q.setParam(nazwa, dblOB->keyValue().toInt());
        else if (nazwa == QLatin1String("kje"))
            q.setParam(nazwa, dblJE->keyValue().toInt());
    }
}

void TfmStanBazy::Button3Click()
{
    // The list exists only on the "Działki" tab.
    if (PageControl1->currentWidget() != Tdzialki)
        return;
    ZamknijListe();
    QD->setSql(ZapytanieListy() + QStringLiteral("\n order by je.nazwa,o.numer,d.n1,d.n2"));
    UstawParametry(*QD);
    // The scope text is the unit's name, followed by "." and the NAZWA of QOB's current row when a
    // precinct is chosen. It is empty when no unit is chosen.
    const QString jednostka = dblJE->keyValue().toInt() > 0 ? dblJE->currentText() : QString();
    if (dblOB->keyValue().toInt() > 0)
        zakres = jednostka + u'.' + QOB->value(QStringLiteral("NAZWA")).toString();
    else
        zakres = jednostka;
    QD->open();
    PoOtwarciuListy();
    // The list is still shown when there are no snapshots, but the user is told that none can be
    // printed.
    if (QSTAN->isEmpty())
        ui::messageBox(QStringLiteral("Brak zapisanych stanów bazy."), QStringLiteral("INFO"),
                       ui::Icon::Information, ui::btOk, 0, this);
}

void TfmStanBazy::PoOtwarciuListy()
{
    if (!QD->isActive())
        return;
    // Shows the number of parcels listed, for example "DZ:25".
    Panel1SB->setText(QStringLiteral("DZ:") + QString::number(QD->recordCount()));
    // A printout needs parcels and a snapshot to read them from.
    btRapDzialki->setEnabled(!QD->isEmpty() && dblSTAN->keyValue().toInt() > 0);
}

void TfmStanBazy::btRapDzialkiClick()
{
    const int stan = dblSTAN->keyValue().toInt();
    if (!QD->isActive() || QD->isEmpty())
        return;
    // locate() moves QSTAN to the chosen snapshot, so the description and date read below belong
    // to that snapshot.
    if (stan <= 0 || !QSTAN->locate(QStringLiteral("kod"), {stan})) {
        ui::messageBox(QStringLiteral("Brak zapisanych stanów bazy."), QStringLiteral("INFO"),
                       ui::Icon::Information, ui::btOk, 0, this);
        return;
    }
    // The selection lives only while the options are open, whatever way they end.
    const auto sprzatanie = qScopeGuard([this] {
        try {
            usunWybor(kop);
        } catch (const platform::db::DbError &) {
        }
    });
    // Clears leftover rows before inserting, so that only the parcels now listed are passed on.
    usunWybor(kop);
    // The parcels listed, in one statement.
    platform::db::Command wstaw(dmRolvana->ADO);
    // The list query becomes a subquery with the same conditions, so exactly the listed parcels
    // are inserted. Its key parameter has a name of its own, apart from the list's parameters.
    wstaw.setCommandText(QStringLiteral("insert into T_WYBOR (obiekt, co, kop)\nselect x.kod, 5, :kop_wyboru from (\n") +
                         ZapytanieListy() + QStringLiteral("\n) x"));
    wstaw.setParam(QStringLiteral("kop_wyboru"), kop);
    wstaw.setParam(QStringLiteral("zasob"), DBLzASOB->keyValue().toInt());
    wstaw.setParam(QStringLiteral("ko"), dblOB->keyValue().toInt());
    wstaw.setParam(QStringLiteral("kje"), dblJE->keyValue().toInt());
    wstaw.execute();

    const QString opis = QSTAN->value(QStringLiteral("opis")).toString();
    TfmStanOpcjeDrukDzialki opcje(this);
    opcje.Stan = stan;
    opcje.Kop = kop;
    opcje.DataStanu = QSTAN->value(QStringLiteral("data")).toDateTime();
    // The criterion is the snapshot's description, followed by " zakres danych:" and the scope
    // when a scope was recorded.
    opcje.UstawKryterium(zakres.isEmpty() ? opis : opis + QStringLiteral(" zakres danych:") + zakres);
    // Modal. The scope guard deletes the rows after the dialog returns.
    opcje.exec();
}

void PokazStanyBazy(QWidget *owner)
{
    // Not modal. The window frees itself when closed, and its destructor clears its rows.
    auto *f = new TfmStanBazy(owner);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->show();
}
