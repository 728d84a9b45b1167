/*
 * Lists the land kinds of M_SLOWNIK_RGR, each with its parent's description, and filters them by
 * KRŚT and description patterns. It builds a summary of the marked kinds through the stored
 * procedure T_RGR_przygotuj. The chosen kind codes are written to T_Wybor with co=6 under this
 * form's key kop, which the constructor takes from NowyKod(2), and the procedure receives the same
 * key. UsunWybor deletes those rows before each summary and when the form is destroyed. SumujRGR
 * then turns the procedure's rows into the lines of the list box and the status text.
 */
#include "update/fmPrzeglad_RGR.h"

#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/WaitCursor.h"
#include "update/StatystykaRGR.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

using platform::db::Query;
using platform::db::QueryModel;
namespace ui = platform::ui;

// Both data sets use the data module's ADO connection and are parented to the form, so they are
// deleted with it.
TfmPrzeglad_RGR::TfmPrzeglad_RGR(QWidget *owner)
    : QDialog(owner),
      QS(new Query(dmRolvana->ADO, this)),
      spZ(new platform::db::StoredProc(dmRolvana->ADO, this))
{
    setObjectName(QStringLiteral("fmPrzeglad_RGR"));
    setWindowTitle(QStringLiteral("STATYSTYKA RODZAJU GRUNTU"));
    // The text stops before any where clause, because OtworzQS adds the conditions and the order.
    // The left outer join keeps kinds whose kodN matches no row, and their parent column is then
    // empty.
    bazaQS_ = QStringLiteral("select s.kod,n.opis as nadrzedne,s.kodn,  s.KRST,s.wartosc,s.opis from M_SLOWNIK_RGR s "
                             "left outer join M_SLOWNIK_RGR n on n.kod=s.kodN");
    QS->setDisplayFormat(QStringLiteral("wartosc"), QStringLiteral("######0.00"));
    spZ->setProcName(QStringLiteral("T_RGR_przygotuj"));

    auto *gbFiltr = new QGroupBox(QStringLiteral("Filtr"), this);
    Edit1 = new QLineEdit(gbFiltr);
    Edit2 = new QLineEdit(gbFiltr);
    btFiltruj = new QPushButton(QStringLiteral("Filtruj"), gbFiltr);
    btWszystkie = new QPushButton(QStringLiteral("Wszystkie"), gbFiltr);
    auto *f = new QGridLayout(gbFiltr);
    f->addWidget(new QLabel(QStringLiteral("KRŚT :"), gbFiltr), 0, 0);
    f->addWidget(Edit1, 0, 1);
    f->addWidget(new QLabel(QStringLiteral("Sposób użytkowania :"), gbFiltr), 0, 2);
    f->addWidget(Edit2, 0, 3);
    f->addWidget(btFiltruj, 0, 4);
    f->addWidget(btWszystkie, 0, 5);
    f->setColumnStretch(3, 1);

    gbRodzaje = new QGroupBox(QStringLiteral("Rodzaje gruntu"), this);
    auto *mS = new QueryModel(QS, this);
    mS->setColumns({{QStringLiteral("KRST"), QStringLiteral("KRŚT")},
                    {QStringLiteral("nadrzedne"), QStringLiteral("Nadrzędne")},
                    {QStringLiteral("opis"), QStringLiteral("Szczegółowy opis rodzaju gruntu")},
                    {QStringLiteral("wartosc"), QStringLiteral("Wartość 1 m2")}});
    DBGrid1 = new ui::DBGrid(mS, gbRodzaje);
    DBGrid1->setReadOnly(true);
    DBGrid1->setStriped(true);
    // Several kinds may be marked, and btZestawienieClick sends only the marked ones.
    DBGrid1->setMultiSelect(true);
    auto *r = new QVBoxLayout(gbRodzaje);
    r->addWidget(DBGrid1);
    // The filter lets a double-click on the group box frame also clear the marks, as a
    // double-click on the grid does.
    gbRodzaje->installEventFilter(this);

    btZestawienie = new QPushButton(QStringLiteral("Zestawienie"), this);
    cb1 = new QComboBox(this);
    // The first, empty choice is every stock.
    cb1->addItems({QString(), QStringLiteral("zasób GMINY"), QStringLiteral("zasób SKARBU PAŃSTWA"),
                   QStringLiteral("zasób POWIATU")});
    cbWU = new QCheckBox(QStringLiteral("Bez wieczyst."), this);
    auto *mZ = new QueryModel(spZ, this);
    spZ->setDisplayFormat(QStringLiteral("pow"), QStringLiteral("#####0.0000"));
    spZ->setDisplayFormat(QStringLiteral("wartosc"), QStringLiteral("#######0.00"));
    mZ->setColumns({{QStringLiteral("nazwa"), QStringLiteral("Jedn. ewid.")},
                    {QStringLiteral("nazwa_obrebu"), QStringLiteral("Obręb")},
                    {QStringLiteral("pow"), QStringLiteral("Pow. [ha]")},
                    {QStringLiteral("wartosc"), QStringLiteral("Wartość")}});
    DBGrid2 = new ui::DBGrid(mZ, this);
    DBGrid2->setReadOnly(true);
    DBGrid2->setStriped(true);
    // These indexes follow the setColumns order: 1 is the parent description and 2 the detailed
    // one.
    DBGrid1->setColumnWidth(1, 170);
    DBGrid1->setColumnWidth(2, 260);
    DBGrid2->setColumnWidth(0, 170);
    DBGrid2->setColumnWidth(1, 150);
    ListBox1 = new QListWidget(this);
    ListBox1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    SB = new QStatusBar(this);
    Panel1 = new QLabel(SB);
    Panel2 = new QLabel(SB);
    SB->addWidget(Panel1);
    SB->addWidget(Panel2, 1);

    auto *wynik = new QHBoxLayout;
    wynik->addWidget(btZestawienie);
    wynik->addWidget(cb1);
    wynik->addWidget(cbWU);
    wynik->addStretch();
    auto *uklad = new QVBoxLayout(this);
    uklad->addWidget(gbFiltr);
    uklad->addWidget(gbRodzaje, 2);
    uklad->addLayout(wynik);
    uklad->addWidget(DBGrid2, 2);
    uklad->addWidget(ListBox1, 1);
    uklad->addWidget(SB);
    resize(900, 700);

    connect(btFiltruj, &QPushButton::clicked, this, &TfmPrzeglad_RGR::btFiltrujClick);
    connect(btWszystkie, &QPushButton::clicked, this, &TfmPrzeglad_RGR::btWszystkieClick);
    connect(btZestawienie, &QPushButton::clicked, this, &TfmPrzeglad_RGR::btZestawienieClick);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1->clearMarks(); });

    // One key per form instance, used for every summary it builds. UsunWybor skips a key that is
    // not positive.
    kop = NowyKod(2);
    Edit1->clear();
    Edit2->clear();
}

TfmPrzeglad_RGR::~TfmPrzeglad_RGR()
{
    // Deletes this form's T_Wybor rows when the dialog is destroyed.
    try {
        UsunWybor();
    } catch (const platform::db::DbError &) {
        // Work rows of a key no one uses again.
    }
}

bool TfmPrzeglad_RGR::eventFilter(QObject *obiekt, QEvent *zdarzenie)
{
    // The event is always passed on to the base class, so the filter never consumes it.
    if (obiekt == gbRodzaje && zdarzenie->type() == QEvent::MouseButtonDblClick)
        DBGrid1->clearMarks();
    return QDialog::eventFilter(obiekt, zdarzenie);
}

void TfmPrzeglad_RGR::UsunWybor()
{
    // Nothing is deleted without a key, a data module or an open connection, for example when the
    // destructor runs after the connection is closed.
    if (kop <= 0 || !dmRolvana || !dmRolvana->ADO->isOpen())
        return;
    platform::db::Command c(dmRolvana->ADO);
    // co=6 is the group that btZestawienieClick passes to DodajDoWyboru.
    c.setCommandText(QStringLiteral("delete from T_Wybor where co=6 and kop= :kop"));
    c.setParam(QStringLiteral("kop"), kop);
    c.execute();
}

void TfmPrzeglad_RGR::OtworzQS(const QString &warunki)
{
    QS->close();
    Panel2->clear();
    // Panel2 holds the last summary's status and is cleared whenever the list is read again.
    QS->setSql(bazaQS_ + warunki + QStringLiteral(" order by s.sort, s.krst"));
    // The texts are patterns as typed ("%" and "_" work), bound as values.
    for (const QString &nazwa : QS->paramNames()) {
        if (nazwa == QLatin1String("krst"))
            QS->setParam(nazwa, Edit1->text().trimmed());
        else if (nazwa == QLatin1String("opis"))
            QS->setParam(nazwa, Edit2->text().trimmed());
    }
    QS->open();
}

void TfmPrzeglad_RGR::btFiltrujClick()
{
    // Conditions are joined with "and". When both fields are blank there is no where clause, which
    // gives the same list as btWszystkieClick.
    QStringList warunki;
    if (!Edit1->text().trimmed().isEmpty())
        warunki << QStringLiteral(" s.krst ilike :krst ");
    if (!Edit2->text().trimmed().isEmpty())
        warunki << QStringLiteral(" s.opis ilike :opis ");
    OtworzQS(warunki.isEmpty() ? QString() : QStringLiteral(" where ") + warunki.join(QStringLiteral(" and ")));
}

void TfmPrzeglad_RGR::btWszystkieClick()
{
    // The edit fields keep their text, so a later Filtruj applies them again.
    OtworzQS(QString());
}

void TfmPrzeglad_RGR::btZestawienieClick()
{
    SB->showMessage(QStringLiteral("GENEROWANIE ZESTAWIENIA.PROSZĘ CZEKAĆ..."));
    repaint();
    ui::WaitCursor czekaj;
    // Rows left from the previous summary are removed first, so they cannot count in this one.
    UsunWybor();
    // The groups marked, every group shown when none is.
    DodajDoWyboru(DBGrid1->markedOrAllValues(QStringLiteral("kod")), 6, kop);

    spZ->close();
    spZ->clearParameters();
    spZ->setParameter(QStringLiteral("@kop"), kop);
    spZ->setParameter(QStringLiteral("@rodzajSIT"), RodzajSITZasobu(cb1->currentText()));
    // The value is the opposite of the box: ticking "Bez wieczyst." sends false.
    spZ->setParameter(QStringLiteral("@Z_WU"), !cbWU->isChecked());
    Panel2->setText(QStringLiteral("Generowanie zestawienia.Proszę czekać...."));
    ListBox1->clear();
    // Paints the cleared list and the new status before the procedure blocks the interface.
    repaint();
    spZ->openProc();

    // SumujRGR reads the rows the procedure has just opened.
    const SumyRGR s = SumujRGR(*spZ);
    ListBox1->addItems(s.linie());
    Panel2->setText(s.tekstStatusu());
    SB->clearMessage();
}

void PokazStatystykeRGR(QWidget *owner)
{
    // The dialog lives on the stack, so when exec returns its destructor runs and deletes its
    // T_Wybor rows.
    TfmPrzeglad_RGR okno(owner);
    okno.exec();
}
