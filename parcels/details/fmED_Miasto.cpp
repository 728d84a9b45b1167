/*
 * Builds the dictionary of places and their streets. QM reads every place from M_miasto by name,
 * and QU reads the streets of one place from M_ULICA. QU is bound to QM as its master, so its km
 * parameter follows the current place. Each query has its own grid, edit boxes and navigator. The
 * dataset hooks move focus, give new streets the key of their place, and turn a deletion into a
 * database usage check plus a question. The queries open on the first show and close when the
 * window closes, and both Esc and closing ask before unsaved edits are dropped.
 */
#include "parcels/details/fmED_Miasto.h"

#include "app/SzukanieNazwy.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "platform/ui/DiscardEdit.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/Messages.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

using platform::db::DatasetState;
using platform::db::Query;
using platform::ui::DBNavigator;
using platform::ui::DbEdit;

namespace {

const QString kKod = QStringLiteral("kod");
const QString kNazwa = QStringLiteral("nazwa");

// Yields a null connection while dmRolvana does not exist, so every query built here gets its
// connection only through this data module.
platform::db::Connection *polaczenie() { return dmRolvana ? dmRolvana->ADO : nullptr; }

} // namespace

TfmED_Miasto::TfmED_Miasto(QWidget *parent)
    : QDialog(parent),
      QM(new Query(polaczenie(), this)),
      QU(new Query(polaczenie(), this)),
      dsM(new platform::db::QueryModel(QM, this)),
      dsU(new platform::db::QueryModel(QU, this)),
      GroupBox1(new QGroupBox(QStringLiteral("Miejscowości"), this)),
      GroupBox2(new QGroupBox(QStringLiteral("Ulice"), this)),
      DBGrid1(new platform::ui::DBGrid(GroupBox1)),
      DBGrid2(new platform::ui::DBGrid(GroupBox2)),
      DBEdit1(new DbEdit(QM, kNazwa, GroupBox1)),
      DBEdit2(new DbEdit(QM, QStringLiteral("teryt"), GroupBox1)),
      DBEdit3(new DbEdit(QM, QStringLiteral("poczta"), GroupBox1)),
      DBEdit4(new DbEdit(QM, QStringLiteral("kraj"), GroupBox1)),
      DBEdit5(new DbEdit(QU, kNazwa, GroupBox2)),
      DBEdit6(new DbEdit(QU, QStringLiteral("przed"), GroupBox2)),
      DBNavigator1(new DBNavigator(QM, GroupBox1)),
      DBNavigator2(new DBNavigator(QU, GroupBox2)),
      Label1(new QLabel(GroupBox1)),
      Label2(new QLabel(GroupBox2))
{
    setWindowTitle(QStringLiteral("SŁOWNIK MIEJSCOWOŚCI I ULIC"));
    resize(860, 560);

    QM->setSql(QStringLiteral("select kod, nazwa, teryt, kraj , poczta from M_miasto\norder by nazwa"));
    QM->setUpdateTable(QStringLiteral("M_miasto"), {kKod});
    // The :km parameter is not set by hand anywhere. It is filled from the master link below.
    QU->setSql(QStringLiteral("select kod, km,nazwa, przed from M_ULICA where km=:km\norder by nazwa"));
    QU->setUpdateTable(QStringLiteral("M_ULICA"), {kKod});
    // The link maps QU's km onto QM's kod. When QM moves to another place, the street list is read
    // again for that place.
    QU->setMaster(QM, {QStringLiteral("km=kod")});

    dsM->setColumns({{kNazwa, QStringLiteral("Nazwa miejscowości")}});
    dsU->setColumns({{kNazwa, QStringLiteral("Nazwa ulicy")}, {QStringLiteral("przed"), QStringLiteral("Przedrostek")}});
    // The same setup is applied to both grids: the model, striping and a stretched last column.
    for (auto [siatka, model] : {std::pair{DBGrid1, dsM}, std::pair{DBGrid2, dsU}}) {
        siatka->setQueryModel(model);
        siatka->setStriped(true);
        siatka->horizontalHeader()->setStretchLastSection(true);
    }
    DBGrid2->setColumnWidth(0, 240);
    DBEdit1->setMaxLength(40);
    DBEdit2->setMaxLength(8);
    DBEdit3->setMaxLength(40);
    DBEdit4->setMaxLength(20);
    DBEdit5->setMaxLength(50);
    DBEdit6->setMaxLength(5);
    for (DBNavigator *n : {DBNavigator1, DBNavigator2}) {
        n->setVisibleButtons({DBNavigator::First, DBNavigator::Prior, DBNavigator::Next, DBNavigator::Last,
                              DBNavigator::Insert, DBNavigator::Delete, DBNavigator::Edit, DBNavigator::Post,
                              DBNavigator::Cancel});
        n->setConfirmDelete(false); // the lists ask themselves
    }
    // One search object per list, each tied to its grid, its query, the name field and the label
    // that shows the typed text.
    SzukanieM = new SzukanieNazwy(DBGrid1, QM, kNazwa, Label1);
    SzukanieU = new SzukanieNazwy(DBGrid2, QU, kNazwa, Label2);

    auto *polaM = new QFormLayout;
    polaM->addRow(QStringLiteral("&Miejscowość:"), DBEdit1);
    polaM->addRow(QStringLiteral("&Teryt:"), DBEdit2);
    polaM->addRow(QStringLiteral("&Poczta:"), DBEdit3);
    polaM->addRow(QStringLiteral("P&aństwo:"), DBEdit4);
    auto *ukladM = new QVBoxLayout(GroupBox1);
    ukladM->addWidget(DBGrid1, 1);
    ukladM->addWidget(Label1);
    ukladM->addLayout(polaM);
    ukladM->addWidget(DBNavigator1);

    auto *polaU = new QFormLayout;
    polaU->addRow(QStringLiteral("&Nazwa ulicy:"), DBEdit5);
    polaU->addRow(QStringLiteral("Przedrostek:"), DBEdit6);
    auto *ukladU = new QVBoxLayout(GroupBox2);
    ukladU->addWidget(DBGrid2, 1);
    ukladU->addWidget(Label2);
    ukladU->addLayout(polaU);
    ukladU->addWidget(DBNavigator2);

    auto *uklad = new QHBoxLayout(this);
    uklad->addWidget(GroupBox1, 2);
    uklad->addWidget(GroupBox2, 3);

    // Wires the dataset events to the handlers below. Insert and edit hooks only move focus,
    // insert and delete hooks may throw to stop the operation, and QUAfterInsert also fills the
    // place key.
    QM->AfterInsert = [this](Query &) { QMAfterInsertOrEdit(); };
    QM->AfterEdit = [this](Query &) { QMAfterInsertOrEdit(); };
    QM->BeforeDelete = [this](Query &q) { QMBeforeDelete(q); };
    QU->BeforeInsert = [this](Query &) { QUBeforeInsert(); };
    QU->AfterInsert = [this](Query &q) { QUAfterInsert(q); };
    QU->AfterEdit = [this](Query &) { QUAfterEdit(); };
    QU->BeforeDelete = [this](Query &q) { QUBeforeDelete(q); };
}

void TfmED_Miasto::Pokaz()
{
    // The window has no parent. Nothing touches it after exec returns.
    auto *forma = new TfmED_Miasto(nullptr);
    forma->setAttribute(Qt::WA_DeleteOnClose);
    forma->exec();
}

void TfmED_Miasto::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TfmED_Miasto::FormActivate()
{
    // Runs on every show, but the queries are opened only once. QM opens before QU because QU
    // reads its parameter from QM's current row. A later show keeps the rows and positions as they
    // are.
    if (!QM->isActive()) {
        QM->open();
        QU->open();
    }
    DBGrid1->setFocus();
}

void TfmED_Miasto::QMAfterInsertOrEdit() { DBEdit1->setFocus(); }

// A street belongs to a place that is stored: a new place is saved first.
void TfmED_Miasto::QUBeforeInsert()
{
    // If the post fails, it throws out of this hook, and the street insert does not start.
    if (QM->isEditing())
        QM->post();
    // An empty place list, or a current place whose kod is still null, leaves the street without
    // an owner. The DbError cancels the insert, and its text is what the clerk sees.
    if (QM->isEmpty() || QM->value(kKod).isNull())
        throw platform::db::DbError(QStringLiteral("Najpierw wybierz lub dopisz miejscowość."));
}

void TfmED_Miasto::QUAfterInsert(Query &q)
{
    // The new street takes the key of the place currently selected in QM.
    q.field(QStringLiteral("km")).setValue(QM->value(kKod));
    DBEdit5->setFocus();
}

void TfmED_Miasto::QUAfterEdit() { DBEdit5->setFocus(); }

// Lets the database decide whether the row is in use. The function name is pasted into the SQL
// text, so only the two fixed names below are passed in, while the key goes in as a bound
// parameter. An empty reason means the row is free.
void TfmED_Miasto::PotwierdzUsuniecie(const QString &funkcjaUzycia, int kod)
{
    Query uzycie(polaczenie());
    uzycie.setSql(QStringLiteral("select %1(:kod) as powod").arg(funkcjaUzycia));
    uzycie.setParam(kKod, kod);
    uzycie.open();
    const QString powod = uzycie.value(QStringLiteral("powod")).toString();
    if (!powod.isEmpty()) {
        platform::ui::messageBox(powod, QStringLiteral("Usuwanie"), platform::ui::Icon::Warning,
                                 platform::ui::btOk, platform::ui::mrOk, this);
        // Abort cancels the delete without a further error message.
        throw platform::Abort();
    }
    // The question defaults to No. Any answer other than Yes aborts, so closing the box keeps the
    // row.
    const int odpowiedz = platform::ui::messageBox(QStringLiteral("Czy usunąć daną pozycję ze słownika?"),
                                                   QStringLiteral("Usuwanie"), platform::ui::Icon::Question,
                                                   platform::ui::btYesNo, platform::ui::mrNo, this);
    if (odpowiedz != platform::ui::mrYes)
        throw platform::Abort();
}

void TfmED_Miasto::QMBeforeDelete(Query &q)
{
    // A null kod becomes 0 through toInt, so the usage function is asked about key 0.
    PotwierdzUsuniecie(QStringLiteral("M_uzycie_miejscowosci"), q.value(kKod).toInt());
}

void TfmED_Miasto::QUBeforeDelete(Query &q)
{
    PotwierdzUsuniecie(QStringLiteral("M_uzycie_ulicy"), q.value(kKod).toInt());
}

void TfmED_Miasto::reject()
{
    // When the clerk declines to discard pending edits, the dialog stays open.
    if (platform::ui::confirmDiscard({QM, QU}))
        QDialog::reject();
}

void TfmED_Miasto::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open with its edits intact.
    if (!platform::ui::confirmDiscard({QM, QU})) {
        event->ignore();
        return;
    }
    FormClose();
    QDialog::closeEvent(event);
}

void TfmED_Miasto::FormClose()
{
    // The street list is closed before its master, the place list.
    QU->close();
    QM->close();
}
