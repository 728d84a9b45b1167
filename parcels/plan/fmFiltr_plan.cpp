/*
 * Collects a spatial-plan search from an optional cadastral unit (chosen from M_JE) and three text
 * patterns. "&Szukaj" passes them through WarunekFiltruPlanu into Warunek and closes with mrOk.
 * The constructor ends in FormCreate, which zeroes Kje and Warunek and opens the unit list, so a
 * caller must set Kje after constructing and before showing. Each show runs FormActivate, which
 * either locks the list on Kje or leaves it free. Cancelling empties Warunek, so an empty Warunek
 * after the dialog tells the caller there is nothing to search.
 */
#include "parcels/plan/fmFiltr_plan.h"

#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "app/fmWybOB_formularz.h"
#include "platform/db/Query.h"
#include "platform/ui/ModalResult.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using platform::db::Query;

TfmFiltr_plan::TfmFiltr_plan(QWidget *parent)
    : QDialog(parent),
      QJE(new Query(dmRolvana ? dmRolvana->ADO : nullptr, this)),
      Label4(new QLabel(QStringLiteral("Jednostka ewidencyjna :"), this)),
      dblJE(new LookupComboBox(QJE, QStringLiteral("kod"),
                               {QStringLiteral("nazwa"), QStringLiteral("teryt")}, this)),
      edSymbol(new QLineEdit(this)),
      edUstalenia(new QLineEdit(this)),
      edZalecenia(new QLineEdit(this)),
      BitBtn1(new QPushButton(QStringLiteral("&Szukaj"), this)),
      BitBtn2(new QPushButton(QStringLiteral("&Wyczyść"), this)),
      BitBtn3(new QPushButton(QStringLiteral("&Anuluj"), this))
{
    setObjectName(QStringLiteral("fmFiltr_plan"));
    setWindowTitle(QStringLiteral("FILTR PLANU"));
    QJE->setSql(QStringLiteral("select kod, nazwa, teryt from M_JE order by teryt"));
    Label4->setBuddy(dblJE);
    // Double-clicking the label clears the chosen unit. The event filter installed on the next
    // line catches the click, which is why the tooltip describes it.
    Label4->setToolTip(QStringLiteral("Podwójne kliknięcie usuwa wybór jednostki."));
    Label4->installEventFilter(this);
    edSymbol->setMaxLength(50);
    // Only "&Szukaj" is the default button, so Enter in any text field runs the search. The other
    // two buttons never take over Enter, even when they have focus.
    BitBtn1->setDefault(true);
    BitBtn1->setAutoDefault(true);
    BitBtn2->setAutoDefault(false);
    BitBtn3->setAutoDefault(false);

    auto etykieta = [this](const QString &tekst, QWidget *pole) {
        auto *l = new QLabel(tekst, this);
        l->setBuddy(pole);
        return l;
    };
    auto *pola = new QGridLayout;
    pola->addWidget(Label4, 0, 0);
    pola->addWidget(dblJE, 0, 1);
    pola->addWidget(etykieta(QStringLiteral("&Symbol ustaleń :"), edSymbol), 1, 0);
    pola->addWidget(edSymbol, 1, 1);
    pola->addWidget(etykieta(QStringLiteral("&Treść ustaleń szczegółowych"), edUstalenia), 2, 0);
    pola->addWidget(edUstalenia, 2, 1);
    pola->addWidget(etykieta(QStringLiteral("&Informacje - zalecenia:"), edZalecenia), 3, 0);
    pola->addWidget(edZalecenia, 3, 1);
    pola->setColumnStretch(1, 1);
    auto *wskazowka = new QLabel(QStringLiteral("Znak % zastępuje dowolny tekst, znak _ jeden znak."),
                                 this);
    wskazowka->setEnabled(false);
    auto *przyciski = new QHBoxLayout;
    przyciski->addStretch();
    przyciski->addWidget(BitBtn1);
    przyciski->addWidget(BitBtn2);
    przyciski->addWidget(BitBtn3);
    auto *uklad = new QVBoxLayout(this);
    uklad->addLayout(pola);
    uklad->addWidget(wskazowka);
    uklad->addLayout(przyciski);
    resize(520, 200);

    connect(BitBtn1, &QPushButton::clicked, this, &TfmFiltr_plan::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfmFiltr_plan::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TfmFiltr_plan::BitBtn3Click);
    FormCreate();
}

// Clears everything a previous use left behind and opens the unit list. FormActivate and the
// search both need that list open.
void TfmFiltr_plan::FormCreate()
{
    Kje = 0;
    Warunek = {};
    edSymbol->clear();
    edUstalenia->clear();
    edZalecenia->clear();
    dblJE->setKeyValue(QVariant());
    QJE->open();
}

void TfmFiltr_plan::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TfmFiltr_plan::FormActivate()
{
    // Any Kje below 1, negatives included, leaves the unit to the clerk.
    if (Kje < 1) {
        dblJE->setEnabled(true);
        dblJE->setFocus();
        return;
    }
    // Moving the list's current row to Kje is what lets BitBtn1Click accept the unit. If Kje is
    // not in M_JE, the row does not match the key and the search carries no unit. The combo is
    // then disabled so the clerk cannot change the fixed unit.
    QJE->locate(QStringLiteral("kod"), {Kje});
    dblJE->setKeyValue(Kje);
    edSymbol->setFocus();
    dblJE->setEnabled(false);
}

bool TfmFiltr_plan::eventFilter(QObject *watched, QEvent *event)
{
    // Only records the double-click. The event still goes to the base filter and is not consumed.
    if (watched == Label4 && event->type() == QEvent::MouseButtonDblClick)
        Label4DblClick();
    return QDialog::eventFilter(watched, event);
}

void TfmFiltr_plan::Label4DblClick() { dblJE->setKeyValue(QVariant()); }

void TfmFiltr_plan::BitBtn1Click()
{
    KryteriaPlanu k;
    // A unit counts only as the row the list shows.
    const int jednostka = dblJE->keyValue().toInt();
    if (jednostka > 0 && QJE->isActive() && !QJE->isEmpty()
        && QJE->value(QStringLiteral("kod")).toInt() == jednostka)
        k.kje = jednostka;
    k.symbol = edSymbol->text();
    k.ustalenia = edUstalenia->text();
    k.zalecenia = edZalecenia->text();
    Warunek = WarunekFiltruPlanu(k);
    done(platform::ui::mrOk);
}

void TfmFiltr_plan::BitBtn2Click()
{
    // Clears only the patterns. The unit stays, so it is cleared separately by double-clicking its
    // label.
    edSymbol->clear();
    edUstalenia->clear();
    edZalecenia->clear();
    edSymbol->setFocus();
}

void TfmFiltr_plan::BitBtn3Click()
{
    // An empty Warunek is the caller's sign that the dialog was cancelled.
    Warunek = {};
    done(platform::ui::mrCancel);
}
