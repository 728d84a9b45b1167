/*
 * Shows one register change, read-only, with the documents that are its basis. The constructor
 * builds the query QZ and binds read-only editors to its columns. Otworz reopens QZ for Kz,
 * showEvent calls it again each time the window appears, and done closes QZ. PokazPrzegladZmiany
 * creates a window that deletes itself on close, opens it once to check that the change exists,
 * and only then shows it.
 */
#include "persons/fmPrzeglad_Zmiana.h"

#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "platform/db/Query.h"
#include "platform/ui/DbDateEdit.h"
#include "platform/ui/DbEdit.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using platform::db::Query;

TfmPrzeglad_Zmiana::TfmPrzeglad_Zmiana(QWidget *parent)
    : QDialog(parent, Qt::Window),
      QZ(new Query(dmRolvana ? dmRolvana->ADO : nullptr, this)),
      GroupBox1(new QGroupBox(QStringLiteral("Dokument - podstawa zmiany"), this))
{
    setObjectName(QStringLiteral("fmPrzeglad_Zmiana"));
    setWindowTitle(QStringLiteral("Informacja o zmianie"));
    // The outer join keeps a change with no linked document as one row with empty document
    // columns. Ordering by "mo.kz is not null" sorts rows with null kz (false) first, so the
    // editors, which show the current row, show a current link's document.
    QZ->setSql(QStringLiteral(
        "select z.kod, s.opis as rodzaj, z.stan, z.data_start, z.data_end, z.kto, z.opis,\n"
        "d.kodSIT, s1.opis as rodzaj_dokumentu, d.sygnatura, s2.opis as zrodlo,\n"
        "d.data_dok, d.data_wplywu, d.data_upraw, d.opis as opis_dokumentu, d.data \n"
        "from M_ZMIANA z left outer join M_SLOWNIK s on z.rodzaj=s.kod\n"
        "left outer join (M_DOKUMENT_OBIEKT mo\n"
        "join M_DOKUMENT d on mo.kdok=d.kod\n"
        "left outer join M_SLOWNIK s1 on s1.kod=d.rodzaj\n"
        "left outer join M_SLOWNIK s2 on s2.kod=d.zrodlo)\n"
        "on z.kod=mo.obiekt and mo.obiekt_rodzaj=public.rodzaj_zmiana()\n"
        "where z.kod= :kz\n"
        "order by mo.kz is not null, mo.kod"));
    // A placeholder until Kz is known; Otworz binds the real code.
    QZ->setParam(QStringLiteral("kz"), 0);
    for (const char *pole : {"data_start", "data_end", "data_dok", "data_wplywu", "data_upraw", "data"})
        QZ->setDisplayFormat(QString::fromLatin1(pole), QStringLiteral("yyyy-MM-dd"));

    // Columns whose name starts with "data" get a masked date edit and all others a plain edit;
    // both are locked at data and widget level, so nothing can be typed or written back.
    auto pole = [this](const char *nazwa, QWidget *rodzic) {
        const QString p = QString::fromLatin1(nazwa);
        auto *e = p.startsWith(QLatin1String("data"))
                      ? new platform::ui::DbDateEdit(QZ, p, QStringLiteral("9999-99-99"), rodzic)
                      : new platform::ui::DbEdit(QZ, p, rodzic);
        e->setDataReadOnly(true);
        e->setReadOnly(true);
        return e;
    };
    auto *zmiana = new QFormLayout;
    zmiana->addRow(QStringLiteral("ID :"), pole("kod", this));
    zmiana->addRow(QStringLiteral("Rodzaj zmiany :"), pole("rodzaj", this));
    zmiana->addRow(QStringLiteral("Data zmiany :"), pole("data_end", this));
    zmiana->addRow(QStringLiteral("Opis zmiany :"), pole("opis", this));
    auto *dokument = new QFormLayout(GroupBox1);
    dokument->addRow(QStringLiteral("Rodzaj :"), pole("rodzaj_dokumentu", GroupBox1));
    dokument->addRow(QStringLiteral("Sygnatura :"), pole("sygnatura", GroupBox1));
    dokument->addRow(QStringLiteral("Źródło :"), pole("zrodlo", GroupBox1));
    dokument->addRow(QStringLiteral("Data dokumentu :"), pole("data_dok", GroupBox1));
    dokument->addRow(QStringLiteral("Data wpływu :"), pole("data_wplywu", GroupBox1));
    dokument->addRow(QStringLiteral("Opis dokumentu :"), pole("opis_dokumentu", GroupBox1));
    auto *zamknij = new QPushButton(QStringLiteral("Zamknij"), this);
    connect(zamknij, &QPushButton::clicked, this, &QDialog::close);
    auto *przyciski = new QHBoxLayout;
    przyciski->addStretch();
    przyciski->addWidget(zamknij);
    auto *uklad = new QVBoxLayout(this);
    uklad->addLayout(zmiana);
    uklad->addWidget(GroupBox1);
    uklad->addLayout(przyciski);
    resize(560, 380);
}

bool TfmPrzeglad_Zmiana::Otworz()
{
    QZ->close();
    QZ->setParam(QStringLiteral("kz"), Kz);
    // Without a connection the query stays closed, isActive is false and Otworz reports no change.
    if (QZ->connection())
        QZ->open();
    // A code with no M_ZMIANA row opens an empty result, so the answer is false and the caller
    // shows nothing.
    return QZ->isActive() && !QZ->isEmpty();
}

void TfmPrzeglad_Zmiana::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TfmPrzeglad_Zmiana::FormActivate() { Otworz(); }

void TfmPrzeglad_Zmiana::done(int result)
{
    // The query is closed whatever the dialog's result, so no open result outlives the window.
    QZ->close();
    QDialog::done(result);
}

void PokazPrzegladZmiany(int kz, QWidget *wlasciciel)
{
    // Codes of 1 and below are not changes (1 is the kz written outside any change), so no window
    // is created.
    if (kz <= 1)
        return;
    auto *widok = new TfmPrzeglad_Zmiana(wlasciciel);
    // The shown window frees itself on close; the failure path below never shows it and so deletes
    // it explicitly.
    widok->setAttribute(Qt::WA_DeleteOnClose);
    widok->Kz = kz;
    if (!widok->Otworz()) {
        delete widok;
        return;
    }
    widok->show();
}
