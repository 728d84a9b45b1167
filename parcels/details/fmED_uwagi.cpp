/*
 * Lists the remarks of one object whose kind is in Rodzaje, one at a time in a memo with a
 * navigator. QMBeforeOpen rebuilds the statement from a checked kind list and binds Obiekt, each
 * scroll decides whether the memo may write, and inserts, posts and deletes fill or check the row
 * before lista_ writes it. FormActivate reopens the list every time the window is shown, so Obiekt
 * and Rodzaje set by the owner take effect then. The status bar holds the count read at opening
 * and the count after the latest save.
 */
#include "parcels/details/fmED_uwagi.h"

#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "platform/db/DbError.h"
#include "platform/db/ObjectKinds.h"
#include "platform/db/Query.h"
#include "platform/db/RelatedLists.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DbMemo.h"
#include "platform/ui/Messages.h"

#include <QLabel>
#include <QRegularExpression>
#include <QStatusBar>
#include <QVBoxLayout>

using platform::db::Query;
using platform::ui::DBNavigator;

namespace {

constexpr int kRodzajOsoby = platform::db::kRodzajOsoba;
const QString kPodpis = QStringLiteral("UWAGI DLA OBIEKTU");

platform::db::Connection *polaczenie() { return dmRolvana ? dmRolvana->ADO : nullptr; }

// The kinds as an SQL list made of numbers only: the list is text the owner
// sets, and it goes into the statement.
QString listaRodzajow(const QString &rodzaje)
{
    // Accepts only a parenthesised, comma-separated list of digits with any spaces; anything else
    // throws before SQL is built. Example: " ( 0, 01 ,10 ) " becomes "(0,1,10)", leading zeros
    // dropped by the conversion.
    static const QRegularExpression wzor(QStringLiteral("^\\s*\\(\\s*\\d+(\\s*,\\s*\\d+)*\\s*\\)\\s*$"));
    if (!wzor.match(rodzaje).hasMatch())
        throw platform::db::DbError(QStringLiteral("Niepoprawna lista rodzajów uwag: %1").arg(rodzaje));
    QStringList liczby;
    static const QRegularExpression liczba(QStringLiteral("\\d+"));
    for (auto it = liczba.globalMatch(rodzaje); it.hasNext();)
        liczby << QString::number(it.next().captured().toInt());
    return u'(' + liczby.join(u',') + u')';
}

} // namespace

TfmED_uwagi::TfmED_uwagi(QWidget *parent)
    : QDialog(parent),
      QM(new Query(polaczenie(), this)),
      DBMemo1(new platform::ui::DbMemo(QM, QStringLiteral("tresc"), this)),
      DBNavigator1(new DBNavigator(QM, this)),
      SB(new QStatusBar(this)),
      lista_(QM, OpisListyWersji{QStringLiteral("M_UWAGI"), QStringLiteral("obiekt"), {}, false, false,
                                 reguly_zmian::PozaZmiana::Usun})
{
    setWindowTitle(kPodpis);
    resize(560, 360);
    // The statement is replaced in QMBeforeOpen; writes go to M_UWAGI keyed by kod.
    QM->setSql(QStringLiteral("select kod, rodzaj, obiekt, tresc, kz2, kz1 from M_UWAGI"));
    QM->setUpdateTable(QStringLiteral("M_UWAGI"), {QStringLiteral("kod")});
    DBMemo1->setMaxLength(8000);
    DBNavigator1->setVisibleButtons({DBNavigator::Prior, DBNavigator::Next, DBNavigator::Insert,
                                     DBNavigator::Delete, DBNavigator::Post, DBNavigator::Cancel});
    DBNavigator1->setConfirmDelete(false);
    for (QLabel *&panel : Panele) {
        panel = new QLabel(this);
        SB->addWidget(panel, 1);
    }

    auto *uklad = new QVBoxLayout(this);
    uklad->addWidget(DBMemo1, 1);
    uklad->addWidget(DBNavigator1);
    uklad->addWidget(SB);

    QM->BeforeOpen = [this](Query &q) { QMBeforeOpen(q); };
    QM->AfterOpen = [this](Query &q) { QMAfterOpen(q); };
    QM->AfterInsert = [this](Query &q) { QMAfterInsert(q); };
    QM->BeforePost = [this](Query &q) { QMBeforePost(q); };
    QM->AfterPost = [this](Query &q) { QMAfterPost(q); };
    QM->BeforeDelete = [this](Query &q) { QMBeforeDelete(q); };
    connect(QM, &Query::scrolled, this, &TfmED_uwagi::QMAfterScroll);
    // The counts go with the remarks they counted.
    platform::db::followList(QM, this, [this] {
        if (!QM->isActive())
            for (QLabel *panel : Panele)
                panel->clear();
    });
}

TfmED_uwagi *TfmED_uwagi::Otworz(int kodDzialki, bool tylkoOdczyt, QWidget *wlasciciel)
{
    return PokazDlaDzialki<TfmED_uwagi>(polaczenie(), kodDzialki, tylkoOdczyt, wlasciciel,
                                        [](TfmED_uwagi &forma, const DaneDzialki &dzialka) {
                                            forma.NazwijDzialke(dzialka.numer);
                                            forma.UstawObiekt(dzialka.kod, platform::db::kRodzajUwagaDzialki);
                                            // The same list as the field's default, set again
                                            // explicitly for a window opened on its own.
                                            forma.Rodzaje = QStringLiteral("(0,1,10)");
                                        });
}

void TfmED_uwagi::UstawObiekt(int obiekt, int rodzaj)
{
    Obiekt = obiekt;
    RodzajObiektu = rodzaj;
}

void TfmED_uwagi::NazwijDzialke(const QString &numer) { setWindowTitle(kPodpis + OpisDzialkiOkna(numer)); }

// Kinds 0 and 1 and the person kind are never editable here.
bool TfmED_uwagi::RodzajEdytowalny(int rodzaj) { return rodzaj > 1 && rodzaj != kRodzajOsoby; }

void TfmED_uwagi::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TfmED_uwagi::FormActivate()
{
    if (TylkoOdczyt) {
        DBMemo1->setDataReadOnly(true);
        DBNavigator1->hide();
    }
    // Closing first makes every show re-read the list, even when it is already open.
    QM->close();
    QM->open();
}

void TfmED_uwagi::QMBeforeOpen(Query &q)
{
    q.setSql(QStringLiteral("select kod, rodzaj, obiekt, tresc, kz2, kz1 from M_UWAGI where rodzaj in ")
             + listaRodzajow(Rodzaje) + QStringLiteral(" and obiekt=:obiekt order by kod"));
    q.setParam(QStringLiteral("obiekt"), Obiekt);
}

void TfmED_uwagi::QMAfterOpen(Query &q)
{
    Panele[0]->setText(QStringLiteral("Uwag:") + QString::number(q.recordCount()));
    // The count a save left is of the rows read before.
    Panele[1]->clear();
}

// Remarks taken over from the land register, and those of persons, are read only.
void TfmED_uwagi::QMAfterScroll()
{
    const bool edytowalna =
        QM->isActive() && (QM->isEmpty() || RodzajEdytowalny(QM->value(QStringLiteral("rodzaj")).toInt()));
    DBMemo1->setDataReadOnly(TylkoOdczyt || !edytowalna);
}

void TfmED_uwagi::QMAfterInsert(Query &q)
{
    // The new remark takes RodzajObiektu; unless that kind is in Rodzaje, the next opening does
    // not list it.
    q.field(QStringLiteral("rodzaj")).setValue(RodzajObiektu);
    q.field(QStringLiteral("obiekt")).setValue(Obiekt);
    if (KodZmiany > 0)
        q.field(QStringLiteral("kz1")).setValue(KodZmiany);
}

void TfmED_uwagi::QMBeforePost(Query &q) { lista_.PrzedZapisem(q); }

void TfmED_uwagi::QMAfterPost(Query &q)
{
    Panele[1]->setText(QStringLiteral("Uwag:") + QString::number(q.recordCount()));
}

void TfmED_uwagi::QMBeforeDelete(Query &q)
{
    const int odpowiedz = platform::ui::messageBox(QStringLiteral("Czy usunąć daną uwagę dla obiektu?"),
                                                   QStringLiteral("Usuwanie"), platform::ui::Icon::Question,
                                                   platform::ui::btYesNo, platform::ui::mrNo, this);
    // Abort cancels the delete with no further message, both on No and for a kind that is not
    // editable, which is checked only after the question.
    if (odpowiedz != platform::ui::mrYes || !RodzajEdytowalny(q.value(QStringLiteral("rodzaj")).toInt()))
        throw platform::Abort();
    lista_.PrzedUsunieciem(q);
}
